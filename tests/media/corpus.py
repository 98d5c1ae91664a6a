#!/usr/bin/env python3
"""Game archives that pack real encoders' media in the ways games pack them, decoys among them.

Usage: corpus.py [--scale N] [--makers DIR] OUTDIR
       corpus.py --seeds [--makers DIR] OUTDIR

OUTDIR/media/           the files of images.py and sounds.py (DIR, default: this script's folder)
OUTDIR/games/*.jar      the archives, each with a manifest naming its game "Corpus NNN"
OUTDIR/manifest.json    per archive: its game name, the media files packed in it per kind (paths
                        relative to OUTDIR, a file packed twice listed twice), the decoys per kind,
                        and how each entry was packed

The ways of packing: one file per entry; back to back in one resource; in a container with a
count and a table of offsets and lengths, each file aligned with padding; after a Java
DataOutputStream header (a name and a length) each; between blocks of unrelated binary data.
Archives are made by Info-ZIP zip (deflate and store), Python's zipfile (deflate and store),
fastjar (data descriptors) and jar, in turn. Decoys are byte strings that start as a kind starts
and are no file of it: a signature followed by junk, a broken checksum, a nonsense size, a file cut
short. A rip by structure must write exactly the packed files and nothing for the decoys.

--seeds writes, flat in OUTDIR, the media files, the decoys and one resource of each way of
packing, as seed inputs for the recognisers' fuzz target (those of 128 KiB at most).

Scale 1 is the test corpus (a dozen archives); a larger scale makes more archives with more
filler, for the benchmarks. Same arguments and same media, same archives.
"""
import argparse
import importlib
import json
import os
import random
import shutil
import struct
import subprocess
import sys
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import models  # noqa: E402
import ringtones  # noqa: E402

KINDS = ["wav", "midi", "png", "bmp", "jpg", "mp3", "amr", "gif", "mmf", "ogg", "au", "ott", "m3g"]
EXTENSIONS = {"wav": ".wav", "midi": ".mid", "png": ".png", "bmp": ".bmp", "jpg": ".jpg", "mp3": ".mp3",
              "amr": ".amr", "gif": ".gif", "mmf": ".mmf", "ogg": ".ogg", "au": ".au", "ott": ".ott", "m3g": ".m3g"}
ALIASES = {"mid": "midi", "jpeg": "jpg", "smaf": "mmf", "snd": "au", "vorbis": "ogg"}
STAMP = (2024, 5, 17, 12, 0, 0)
# Text that no kind starts with, to keep decoys apart from each other and from real files. Its
# first byte is no AMR frame header either (a frame type that no mode has), so an AMR file that it
# follows still ends where its frames do.
FILLER = b"data of this level, and no media at all; "


def kind_word(word):
    word = word.lower()
    word = ALIASES.get(word, word)
    if word not in KINDS:
        raise SystemExit(f"corpus.py: unknown kind '{word}' from a media maker")
    return word


# --- media -----------------------------------------------------------------------------------

def load_media(out, makers):
    """The makers' files copied under OUT/media, as (kind, relative path, bytes), in a fixed order."""
    sys.path.insert(0, makers)
    made = []
    for module in ("images", "sounds", "ringtones", "models"):
        folder = os.path.join(out, "media", module)
        os.makedirs(folder, exist_ok=True)
        for kind, path in importlib.import_module(module).make(folder):
            made.append((kind_word(kind), os.path.abspath(path)))
    media = []
    for kind, path in sorted(made, key=lambda m: (KINDS.index(m[0]), m[1])):
        rel = os.path.relpath(path, out)
        if rel.startswith(".."):
            raise SystemExit(f"corpus.py: {path} is not under {out}/media")
        with open(path, "rb") as f:
            media.append((kind, rel, f.read()))
    return media + png_forms(out, media)


# --- pictures as games keep them -------------------------------------------------------------

def png_chunks(data):
    """(offset, type) of each chunk of a PNG file."""
    at, out = 8, []
    while at + 12 <= len(data):
        out.append((at, data[at + 4:at + 8]))
        at += 12 + struct.unpack(">I", data[at:at + 4])[0]
    return out


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def crc_flipped(data, chunk):
    """The PNG with the CRC of its chunk at offset chunk made wrong."""
    out = bytearray(data)
    out[chunk + 8 + struct.unpack(">I", data[chunk:chunk + 4])[0]] ^= 0x5A
    return bytes(out)


def png_forms(out, media):
    """PNGs in the forms that games give them, as (kind, rel, packed bytes): the file at rel holds
    what a rip must write of the bytes packed. Runs of chunks without the signature, with and
    without IEND, are written as the PNG they come from; a file with a wrong CRC in an ancillary
    chunk, or in a critical one whose image data still inflate, as it was packed."""
    pngs = [(rel, data) for kind, rel, data in media if kind == "png"]
    if not pngs:
        return []
    folder = os.path.join(out, "media", "shapes")
    os.makedirs(folder, exist_ok=True)
    forms = []

    def add(name, written, packed):
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(written)
        forms.append(("png", os.path.relpath(path, out), packed))

    for rel, data in pngs[:3]:
        name = os.path.basename(rel)
        add("run-" + name, data, data[8:])
        add("run-without-end-" + name, data, data[8:-12])
    for rel, data in pngs:
        ancillary = [at for at, kind in png_chunks(data) if kind[0] & 0x20]
        if ancillary:
            damaged = crc_flipped(data, ancillary[0])
            add("ancillary-crc-" + os.path.basename(rel), damaged, damaged)
            break
    for rel, data in pngs:
        if data[8 + 8 + 12] == 1:  # interlaced: the image size counts the seven passes
            damaged = crc_flipped(data, 8)
            add("header-crc-" + os.path.basename(rel), damaged, damaged)
            break
    return forms


# --- decoys ----------------------------------------------------------------------------------

def junk(rng, n):
    return bytes(rng.getrandbits(8) for _ in range(n))


def open_ended(kind, data):
    """A Sun audio file whose header leaves its size unknown runs to the end of its entry."""
    return kind == "au" and data[8:12] == b"\xff\xff\xff\xff"


def first_of(media, kind):
    return next((data for k, _, data in media if k == kind and not open_ended(k, data)), None)


def decoys(rng, media):
    """(kind, bytes) pairs: each starts as its kind starts and is no file of it."""
    out = []
    add = lambda kind, data: out.append((kind, data))
    add("png", b"\x89PNG\r\n\x1a\n" + junk(rng, 200))
    png = first_of(media, "png")
    if png:
        chunks = png_chunks(png)
        idat = next(at for at, kind in chunks if kind == b"IDAT")
        broken = bytearray(png)
        broken[29] ^= 0x5A  # the IHDR chunk's CRC, and image data that no longer inflate
        broken[idat + 8 + 20] ^= 0x5A
        add("png", bytes(broken))
        # Chunk runs that are no picture: a palette alone, image data alone, a header whose CRC
        # is wrong, a header and palette without image data.
        palette = next((png[at:at + 12 + struct.unpack(">I", png[at:at + 4])[0]] for at, kind in chunks
                        if kind == b"PLTE"), png_chunk(b"PLTE", bytes(range(48))))
        add("png", palette + FILLER)
        add("png", png[idat:-12] + FILLER)
        add("png", png[8:29] + bytes([png[29] ^ 0x01]) + png[30:])
        add("png", png_chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 16, 8, 3, 0, 0, 0)) + palette + FILLER)
    add("wav", b"RIFF" + struct.pack("<I", 0xFFFFFFF0) + b"WAVE" + junk(rng, 300))
    add("wav", b"RIFF" + struct.pack("<I", 2) + b"WAVEfmt " + junk(rng, 40))
    add("jpg", b"\xff\xd8\xff\xe0" + junk(rng, 400))
    jpg = first_of(media, "jpg")
    if jpg:
        add("jpg", jpg[: len(jpg) * 2 // 3])  # no end of image
    add("midi", b"MThd" + struct.pack(">IHHH", 7, 0, 1, 96) + junk(rng, 60))
    add("midi", b"MThd" + struct.pack(">IHHH", 6, 1, 3, 96) + b"MTrk" + struct.pack(">I", 4) + b"\x00\xff\x2f\x00" +
        b"XXXX" + junk(rng, 40))  # three tracks announced, one there
    add("mp3", b"\xff\xfb\x90\x64" + junk(rng, 40))  # one frame header alone
    add("mp3", b"ID3\x03\x00\x00\x00\x00\x02\x00" + junk(rng, 256) + junk(rng, 100))  # a tag before no frames
    add("amr", b"#!AMR\n" + bytes([0x64, 0x6C]) + junk(rng, 30))  # frame types left for future use
    add("amr", b"#!AMR-WB\n" + bytes([0x54, 0x6C]) + junk(rng, 30))
    add("gif", b"GIF89a" + struct.pack("<HH", 16, 16) + b"\x80\x00\x00" + junk(rng, 120))
    gif = first_of(media, "gif")
    if gif:
        add("gif", gif[:-1])  # no trailer
    add("bmp", b"BM" + struct.pack("<IHHI", 5000, 7, 7, 54) + struct.pack("<IiiHH", 40, 16, 16, 1, 24) + junk(rng, 80))
    add("bmp", b"BM" + struct.pack("<IHHI", 120, 0, 0, 54) + struct.pack("<IiiHH", 77, 4, 4, 1, 24) + junk(rng, 66))
    ogg = first_of(media, "ogg")
    if ogg:
        broken = bytearray(ogg)
        broken[22] ^= 0xFF  # the first page's CRC
        add("ogg", bytes(broken))
    add("ogg", b"OggS\x00\x02" + junk(rng, 80))
    add("mmf", b"MMMD" + struct.pack(">I", 0x7FFFFFF0) + b"CNTI" + junk(rng, 50))
    add("mmf", b"MMMD" + struct.pack(">I", 40) + junk(rng, 40))
    # A ringing tone of a song type that does not exist, one with a note value left for future use,
    # one cut inside its song.
    add("ott", b"\x02\x4a\x3a\xff" + junk(rng, 30))
    add("ott", ringtones.tone([(0, 0, [ringtones.note(13, 2)])], title=b"Odd"))
    tone = first_of(media, "ott")
    if tone:
        add("ott", tone[:len(tone) // 2])
    # A 3D file's identifier before junk, a section whose checksum is wrong, a file that its header
    # says is longer.
    add("m3g", models.IDENTIFIER + junk(rng, 60))
    scene = first_of(media, "m3g")
    if scene:
        broken = bytearray(scene)
        broken[-1] ^= 0x5A
        add("m3g", bytes(broken))
        add("m3g", scene[:-20])
    add("au", b".snd" + struct.pack(">IIIII", 3, 100, 99, 8000, 1) + junk(rng, 100))
    add("au", b".snd" + struct.pack(">IIIII", 24, 0x10000000, 2, 8000, 1) + junk(rng, 100))
    return out


# --- ways of packing -------------------------------------------------------------------------
# Each takes the files to pack as (kind, rel, bytes) and gives the resource's bytes.
# An AMR file's end is wherever its frames stop: padding or a header behind it could read as more
# frames. Where something other than another file follows a file, AMR files go last, back to back.

def amr_last(files):
    return [f for f in files if f[0] != "amr"], [f for f in files if f[0] == "amr"]


def mp3_bounds(data):
    """(opens, closes) of an MP3 file: whether its start shows as one (an ID3v2 tag, or a VBR tag
    in its first frame), and whether it tells its own end (an ID3v1 or APE tag after its frames,
    or the byte count of a VBR tag)."""
    tagged = data[:3] == b"ID3"
    f = data[10 + sum(data[6 + i] << 7 * (3 - i) for i in range(4)) + (10 if data[5] & 0x10 else 0):] if tagged else data
    mpeg1, mono, crc = f[1] >> 3 & 3 == 3, f[3] >> 6 == 3, not f[1] & 1
    at = 4 + (2 if crc else 0) + ((17 if mono else 32) if mpeg1 else (9 if mono else 17))
    xing, vbri = f[at:at + 4] in (b"Xing", b"Info"), f[36:40] == b"VBRI"
    closed = data[-128:-125] == b"TAG" or b"APETAGEX" in data[-160:]
    return tagged or xing or vbri, bool(xing and f[at + 7] & 2) or vbri or closed


def mp3_apart(files):
    """The frames of two MP3 files back to back read as one run when nothing tells where the
    first ends or the second starts: such a file goes after a file of another kind (not AMR, whose
    frames could take it in). The others stay where they are, back to back as in a sound bank."""
    def may_follow(a, b):
        return a[0] != "amr" and (a[0] != "mp3" or mp3_bounds(a[2])[1] or mp3_bounds(b[2])[0])

    out, held = [], []
    for f in files:
        if f[0] == "mp3" and out and not may_follow(out[-1], f):
            held.append(f)
            continue
        out.append(f)
        if held and may_follow(f, held[0]):
            out.append(held.pop(0))
    return held + out


def back_to_back(rng, files):
    return b"".join(d for _, _, d in mp3_apart(files))


def offset_table(rng, files):
    # A count, then offset and length of each, then each file on a 16-byte boundary.
    rest, amrs = amr_last(files)
    parts = [d for _, _, d in rest] + [b"".join(d for _, _, d in amrs)] if amrs else [d for _, _, d in rest]
    pad = rng.choice([b"\x00", b"\xff"])
    at = 8 + 8 * len(parts)
    table, body = b"", b""
    for p in parts:
        gap = (-(at + len(body))) % 16
        body += pad * gap
        table += struct.pack("<II", at + len(body), len(p))
        body += p
    return b"PAK\x01" + struct.pack("<I", len(parts)) + table + body


def data_output(rng, files):
    # As a game's own tool writes it with DataOutputStream: writeUTF(name), writeInt(length), bytes.
    rest, amrs = amr_last(files)
    out = b""
    for i, (kind, _, d) in enumerate(rest):
        name = f"snd{i}{EXTENSIONS[kind]}".encode()
        out += struct.pack(">H", len(name)) + name + struct.pack(">I", len(d)) + d
    return out + b"".join(d for _, _, d in amrs)


def between_blocks(rng, files):
    # Files among blocks of unrelated data: a level map, a table of numbers, noise.
    rest, amrs = amr_last(files)
    out = b""
    for _, _, d in rest:
        out += rng.choice([junk(rng, rng.randrange(1, 700)), bytes(rng.randrange(64) for _ in range(300)),
                           struct.pack(">32H", *[rng.randrange(1000) for _ in range(32)])])
        out += d
    return out + junk(rng, rng.randrange(1, 200)) + b"".join(d for _, _, d in amrs)


LAYOUTS = {"back to back": back_to_back, "offset table": offset_table, "DataOutputStream": data_output,
           "between blocks": between_blocks}


# --- inside entries --------------------------------------------------------------------------
# Each takes the files as the layouts do, and gives the entries that hold them.

def lzma(data):
    """A stream in the .lzma layout, as `xz --format=lzma` writes it."""
    return subprocess.run(["xz", "--format=lzma", "-6", "-c"], input=data, check=True, capture_output=True).stdout


def zip_archive(members, info_zip):
    """An archive of members (name -> bytes), by Info-ZIP zip or by Python's zipfile."""
    scratch = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"voxlet-corpus-{os.getpid()}")
    path = scratch + ".zip"
    if info_zip:
        shutil.rmtree(scratch, ignore_errors=True)
        write_tree(scratch, members)
        quiet(["zip", "-q", "-X", "-r", path, "."], scratch)
        shutil.rmtree(scratch)
    else:
        python_zip(path, members, zipfile.ZIP_DEFLATED)
    with open(path, "rb") as f:
        data = f.read()
    os.remove(path)
    return data


def series(rng, index, files):
    # One resource cut into parts of one size: i0, i1, ... of 4 KiB, or 3.1, 3.2, ... of 10,000 bytes.
    rest, amrs = amr_last(files)
    data = back_to_back(rng, rest + amrs)
    size, name, first = (4096, "res/i{}", 0) if index % 2 == 0 else (10000, "res/3.{}", 1)
    return {name.format(first + n): data[at:at + size] for n, at in enumerate(range(0, len(data), size))}


def lzma_pack(rng, index, files):
    # A count and a table of offsets and lengths, then the streams: one per file, and the last
    # files back to back in one stream.
    rest, amrs = amr_last(files)
    alone = rest[: (len(rest) + 1) // 2]
    together = back_to_back(rng, rest[len(alone):] + amrs)
    streams = [lzma(d) for _, _, d in alone] + ([lzma(together)] if together else [])
    at = 8 + 8 * len(streams)
    table, body = b"", b""
    for st in streams:
        table += struct.pack("<II", at + len(body), len(st))
        body += st
    return {"res/pack.lzp": b"LZP\x01" + struct.pack("<I", len(streams)) + table + body}


def nested_zip(rng, index, files):
    # An archive of the files, half of them in an archive inside it, as an entry of its own or
    # embedded among other bytes.
    half = (len(files) + 1) // 2
    names = lambda fs: {f"gfx/{i}{EXTENSIONS[k]}": d for i, (k, _, d) in enumerate(fs)}
    members = names(files[:half])
    if files[half:]:
        members["more.jar"] = zip_archive(names(files[half:]), index % 2 == 1)
    outer = zip_archive(members, index % 2 == 0)
    if index % 2 == 0:
        return {"other": outer}
    return {"res/data.pak": junk(rng, rng.randrange(16, 300)) + outer + junk(rng, rng.randrange(1, 100))}


INSIDE = {"series": series, "LZMA pack": lzma_pack, "nested zip": nested_zip}


def class_file(rng, size):
    words = [b"java/lang/Object", b"javax/microedition/lcdui/Canvas", b"paint", b"run", b"keyPressed",
             b"javax/microedition/media/Player", b"getResourceAsStream", b"()V", b"Code", b"StackMapTable"]
    body = b"".join(rng.choice(words) + bytes([rng.randrange(256), rng.randrange(8)]) for _ in range(size // 14))
    return b"\xca\xfe\xba\xbe\x00\x00\x00\x2e" + body


# --- archives --------------------------------------------------------------------------------

def write_tree(root, entries):
    for name, data in entries.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        os.utime(path, (1715947200, 1715947200))


def quiet(args, cwd):
    subprocess.run(args, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def python_zip(path, entries, method):
    with zipfile.ZipFile(path, "w") as z:
        for name, data in entries.items():
            info = zipfile.ZipInfo(name, STAMP)
            info.compress_type = method
            z.writestr(info, data)


def archivers():
    have = lambda tool: shutil.which(tool) is not None
    made = []
    if have("zip"):
        made += [("zip deflate", lambda p, t, e: quiet(["zip", "-q", "-X", "-r", p, "."], t)),
                 ("zip store", lambda p, t, e: quiet(["zip", "-q", "-X", "-0", "-r", p, "."], t))]
    made += [("zipfile deflate", lambda p, t, e: python_zip(p, e, zipfile.ZIP_DEFLATED)),
             ("zipfile store", lambda p, t, e: python_zip(p, e, zipfile.ZIP_STORED))]
    if have("fastjar"):
        made.append(("fastjar", lambda p, t, e: quiet(["fastjar", "-cMf", p, "-C", t, "."], t)))
    if have("jar"):
        made.append(("jar", lambda p, t, e: quiet(["jar", "cfM", p, "-C", t, "."], t)))
    return made


def game(index, rng, media, scale):
    """One archive's entries and what it packs."""
    name = f"Corpus {index:03d}"
    entries = {"META-INF/MANIFEST.MF": f"Manifest-Version: 1.0\r\nMIDlet-Name: {name}\r\nMIDlet-Vendor: Voxlet\r\n"
                                       f"MIDlet-Version: 1.0\r\n\r\n".encode()}
    for c in range(rng.randrange(2, 5) * scale):
        entries[f"c{c}.class"] = class_file(rng, rng.randrange(500, 6000))
    packed = {}
    how = {}

    def pack(files):
        for kind, rel, _ in files:
            packed.setdefault(kind, []).append(rel)

    # Every archive packs every file once, each way in turn taking a share of them; decoys go in
    # archives of their own, where nothing real hides them.
    files = list(media)
    rng.shuffle(files)
    ways = ["one per entry"] + list(LAYOUTS) + list(INSIDE)
    shares = {w: [] for w in ways}
    for i, f in enumerate(files):
        shares["one per entry" if open_ended(f[0], f[2]) else ways[(i + index) % len(ways)]].append(f)
    for i, (kind, rel, data) in enumerate(shares["one per entry"]):
        # Half of them under a name that says nothing of what they are.
        entry = f"res/{i}{EXTENSIONS[kind]}" if i % 2 == 0 else f"r{i}"
        entries[entry] = data
        how[entry] = "one per entry"
    pack(shares["one per entry"])
    for w in LAYOUTS:
        if shares[w]:
            entry = f"res/{w.replace(' ', '_').lower()}.bin"
            entries[entry] = LAYOUTS[w](rng, shares[w])
            how[entry] = w
            pack(shares[w])
    for w, make in INSIDE.items():
        if shares[w]:
            for entry, data in make(rng, index, shares[w]).items():
                entries[entry] = data
                how[entry] = w
            pack(shares[w])
    return name, entries, packed, how


def decoy_game(index, rng, media):
    name = f"Corpus {index:03d}"
    entries = {"META-INF/MANIFEST.MF": f"Manifest-Version: 1.0\r\nMIDlet-Name: {name}\r\nMIDlet-Vendor: Voxlet\r\n"
                                       f"MIDlet-Version: 1.0\r\n\r\n".encode()}
    made = decoys(rng, media)
    counts = {}
    packed = {}
    how = {}
    # Each decoy alone in an entry, where it ends at the entry's end...
    for i, (kind, data) in enumerate(made):
        entries[f"d/{i}{EXTENSIONS[kind]}"] = data
        how[f"d/{i}{EXTENSIONS[kind]}"] = "decoy alone"
        counts[kind] = counts.get(kind, 0) + 1
    # ...all of them in one resource with text between them...
    entries["d/all.bin"] = b"".join(data + FILLER * 8 for _, data in made)
    how["d/all.bin"] = "decoys between text"
    for kind, _ in made:
        counts[kind] = counts.get(kind, 0) + 1
    # ...cut into a series of parts, and inside what looks like an LZMA stream or an archive.
    for n, at in enumerate(range(0, len(entries["d/all.bin"]), 700)):
        entries[f"d/s{n}"] = entries["d/all.bin"][at:at + 700]
        how[f"d/s{n}"] = "decoys in a series"
    entries["d/lzma.bin"] = b"".join(
        b"\x5d" + struct.pack("<IQ", 1 << 23, size) + b"\x00" + junk(rng, 300)
        for size in (0xFFFFFFFFFFFFFFFF, 5000, 1 << 20)) + lzma(entries["d/all.bin"])
    entries["d/lzma.bin"] += lzma(first_of(media, "png") or b"png")[:60] + FILLER
    how["d/lzma.bin"] = "LZMA headers before junk, the decoys packed, a stream cut short"
    entries["d/zip.bin"] = (b"PK\x03\x04" + junk(rng, 60) + b"PK\x01\x02" + junk(rng, 50) + b"PK\x05\x06" +
                            struct.pack("<HHHHIIH", 0, 0, 1, 1, 50, 64, 0) + FILLER)
    how["d/zip.bin"] = "records of an archive that is none"
    # ...and each right before a real file of its kind, which must still be found whole.
    before = b""
    for kind, data in made:
        real = next(((k, rel, d) for k, rel, d in media if k == kind and not open_ended(k, d)), None)
        if real is None:
            continue
        before += data + real[2] + FILLER
        packed.setdefault(kind, []).append(real[1])
        counts[kind] = counts.get(kind, 0) + 1
    if before:
        entries["d/before.bin"] = before
        how["d/before.bin"] = "each decoy before a real file"
    return name, entries, packed, how, counts


def build(out, scale, makers):
    media = load_media(out, makers)
    if not media:
        raise SystemExit("corpus.py: the media makers made nothing")
    games_dir = os.path.join(out, "games")
    shutil.rmtree(games_dir, ignore_errors=True)
    os.makedirs(games_dir)
    tools = archivers()
    manifest = {"kinds": KINDS, "extensions": EXTENSIONS, "media": {rel: kind for kind, rel, _ in media},
                "archives": {}}
    count = len(tools) * 2 * scale
    for index in range(count + 2):
        rng = random.Random(20261224 * 1000 + index)
        tool_name, tool = tools[index % len(tools)]
        if scale > 1 and tool_name == "jar" and index >= len(tools):
            tool_name, tool = tools[0]  # the JDK starts slowly; a few of its archives are enough
        if index < count:
            name, entries, packed, how = game(index, rng, media, scale)
            counts = {}
        else:
            name, entries, packed, how, counts = decoy_game(index, rng, media)
        file = f"corpus{index:03d}.jar"
        path = os.path.join(games_dir, file)
        tree = os.path.join(out, "tree")
        shutil.rmtree(tree, ignore_errors=True)
        write_tree(tree, entries)
        tool(path, tree, entries)
        shutil.rmtree(tree)
        manifest["archives"][file] = {"game": name, "base": f"Voxlet - {name} - 1.0", "archiver": tool_name,
                                      "packed": packed, "decoys": counts, "entries": how}
    with open(os.path.join(out, "manifest.json"), "w") as f:
        json.dump(manifest, f, indent=1, sort_keys=True)
    return manifest


def seeds(out, makers):
    media = load_media(os.path.join(out, "made"), makers)
    rng = random.Random(20261224)
    inputs = [d for _, _, d in media] + [d for _, d in decoys(rng, media)]
    closed = [m for m in media if not open_ended(m[0], m[2])]
    inputs += [layout(rng, closed) for layout in LAYOUTS.values()]
    for i, data in enumerate(inputs):
        if len(data) <= 131072:
            with open(os.path.join(out, f"seed{i:03d}"), "wb") as f:
                f.write(data)
    shutil.rmtree(os.path.join(out, "made"))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--scale", type=int, default=1)
    parser.add_argument("--seeds", action="store_true")
    parser.add_argument("--makers", default=here, help="the folder holding images.py and sounds.py")
    parser.add_argument("outdir")
    args = parser.parse_args()
    out = os.path.abspath(args.outdir)
    os.makedirs(out, exist_ok=True)
    if args.seeds:
        return seeds(out, os.path.abspath(args.makers))
    manifest = build(out, args.scale, os.path.abspath(args.makers))
    files = sum(len(v) for a in manifest["archives"].values() for v in a["packed"].values())
    print(f"made {len(manifest['archives'])} archives packing {files} media files")


if __name__ == "__main__":
    main()
