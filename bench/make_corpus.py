#!/usr/bin/env python3
"""Writes a deterministic corpus of game-like archives for the benchmarks.

Usage: make_corpus.py OUTDIR [COUNT] [MIN_TOTAL_MB]
       make_corpus.py --collection OUTDIR COUNT

Each archive looks like a small Java ME game: a manifest, class files, and resource entries that
pack several media files back to back (PNG, GIF, JPEG, BMP, MIDI, WAV, AMR, MP3), the way games
store them; every tenth archive also carries one large entry. Same arguments, same bytes.

A collection is COUNT archives of titles in many builds (collection() says how they share pieces).
"""
import glob
import hashlib
import json
import os
import random
import struct
import sys
import zipfile
import zlib

STAMP = (2024, 5, 17, 12, 0, 0)


def png(rng, size):
    body = bytes(rng.getrandbits(8) for _ in range(size))
    ihdr = struct.pack(">IIBBBBB", 16, 16, 8, 2, 0, 0, 0)
    chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", body) + chunk(b"IEND", b"")


def midi(rng, events, division=96):
    """A tune of chords, each note ended on its own key as sequencers write it: 8 bytes a note.

    Chords of 1 to 5 notes last a sixteenth or an eighth at the default 120 beats a minute, so with
    division 96 a tune plays about 0.06 s a note (50 notes: 3 s, 2000: two minutes); a larger
    division plays the same notes faster. Phrases of four chords now and then play the one before
    again, as tunes do (11 in 50 of them): that share keeps the archives about as large as with the
    tunes of earlier corpora.
    """
    pairs = [(rng.randrange(40, 90), rng.randrange(40, 90)) for _ in range(events)]
    chords, phrase, used, notes = [], [], 0, 0
    while notes < events:
        if phrase and pairs[used][0] % 50 < 11:
            used += 1
        else:
            phrase = []
            for _ in range(4):
                if used == len(pairs):
                    break
                size, ticks = 1 + pairs[used][1] % 5, 24 if pairs[used][1] // 5 % 2 == 0 else 48
                keys = []
                for key, _ in pairs[used:used + size]:
                    while key in keys:
                        key += 1
                    keys.append(key)
                used += len(keys)
                phrase.append((keys, ticks))
        chords += phrase
        notes += sum(len(keys) for keys, _ in phrase)
    track, left = b"", events
    for keys, ticks in chords:
        keys = keys[:left]
        left -= len(keys)
        track += b"".join(bytes([0x00, 0x90, key, 0x60]) for key in keys)
        track += b"".join(bytes([ticks if i == 0 else 0, 0x80, key, 0x00]) for i, key in enumerate(keys))
    track += b"\x00\xff\x2f\x00"
    return b"MThd" + struct.pack(">IHHH", 6, 0, 1, division) + b"MTrk" + struct.pack(">I", len(track)) + track


def wav(rng, samples):
    data = bytes((128 + int(60 * ((i * 7) % 50 - 25) / 25) + rng.randrange(-3, 4)) & 0xFF for i in range(samples))
    fmt = struct.pack("<HHIIHH", 1, 1, 8000, 8000, 1, 8)
    return b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack("<I", 16) + fmt + \
        b"data" + struct.pack("<I", len(data)) + data


def amr(rng, frames):
    return b"#!AMR\n" + b"".join(b"\x3c" + bytes(rng.getrandbits(8) for _ in range(31)) for _ in range(frames))


def mp3(rng, frames):
    return b"".join(b"\xff\xfb\xb0\x64" + bytes(rng.getrandbits(8) for _ in range(622)) for _ in range(frames))


def gif(rng, size):
    return b"GIF89a" + struct.pack("<HH", 16, 16) + b"\x80\x00\x00" + bytes(rng.getrandbits(8) for _ in range(size)) + b";"


def jpg(rng, size):
    return b"\xff\xd8\xff\xe1" + struct.pack(">H", 16) + b"Exif\x00\x00" + bytes(rng.getrandbits(8) for _ in range(size)) + \
        b"\xff\xd9"


def bmp(rng):
    pixels = bytes(rng.getrandbits(8) for _ in range(694 - 54))
    return b"BM" + struct.pack("<IHHI", 694, 0, 0, 54) + struct.pack("<IiiHHIIiiII", 40, 16, 10, 1, 32, 0, 640, 0, 0, 0, 0) + pixels


def class_file(rng, size):
    # Class files are fairly compressible: a constant pool of names and some code.
    words = [b"java/lang/Object", b"javax/microedition/lcdui/Canvas", b"paint", b"run", b"keyPressed", b"Image"]
    body = b"".join(rng.choice(words) + bytes([rng.randrange(256)]) for _ in range(size // 12))
    return b"\xca\xfe\xba\xbe\x00\x00\x00\x2e" + body


KINDS = ["png", "gif", "jpg", "bmp", "midi", "wav", "amr", "mp3"]


def media(rng, kind):
    """One media file of the kind, and how many signatures of its kind it carries."""
    if kind == "png":
        return png(rng, rng.randrange(500, 20000)), 1
    if kind == "gif":
        return gif(rng, rng.randrange(300, 8000)), 1
    if kind == "jpg":
        return jpg(rng, rng.randrange(1000, 30000)), 1
    if kind == "bmp":
        return bmp(rng), 1
    if kind == "midi":
        return midi(rng, rng.randrange(50, 2000)), 1
    if kind == "wav":
        return wav(rng, rng.randrange(4000, 60000)), 1
    if kind == "amr":
        return amr(rng, rng.randrange(20, 400)), 1
    frames = rng.randrange(5, 60)  # every MP3 frame header is a signature of its own
    return mp3(rng, frames), frames


def archive(path, index):
    """Writes one archive; returns how many media files of each kind it planted."""
    counts = dict.fromkeys(KINDS, 0)
    rng = random.Random(index * 7919 + 1)
    entries = [("META-INF/MANIFEST.MF",
                ("Manifest-Version: 1.0\r\nMIDlet-Name: Game %d\r\nMIDlet-Vendor: Studio %d\r\n"
                 "MIDlet-Version: 1.%d\r\nMIDlet-1: Game, /icon.png, Main\r\n" % (index, index % 17, index % 5)).encode())]
    for c in range(rng.randrange(3, 12)):
        entries.append(("%s.class" % chr(97 + c), class_file(rng, rng.randrange(2000, 20000))))
    for r in range(rng.randrange(2, 6)):
        pack = b""
        for _ in range(rng.randrange(3, 12)):
            kind = KINDS[rng.randrange(8)]
            data, n = media(rng, kind)
            pack += data
            counts[kind] += n
        entries.append(("res/pack%d.bin" % r, pack))
    entries.append(("icon.png", png(rng, 800)))
    counts["png"] += 1
    if index % 10 == 0:
        entries.append(("res/music.bin", wav(rng, 2_000_000) + midi(rng, 20000, division=960)))
        counts["wav"] += 1
        counts["midi"] += 1
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, STAMP)
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)
    return counts


FAMILIES = 7  # phone families a title is built for
SCREENS = [(128, 128), (128, 160), (176, 208), (176, 220), (240, 320)]


def picture(rng, width, height):
    """A picture of that size: PNG or GIF, its bytes growing with its area."""
    body = rng.randbytes(200 + width * height // 12)
    if rng.randrange(3):
        ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
        chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", body) + chunk(b"IEND", b"")
    return b"GIF89a" + struct.pack("<HH", width, height) + b"\x80\x00\x00" + body + b";"


def sound(rng):
    kind = rng.choice(["midi", "midi", "wav", "amr", "mp3"])
    if kind == "midi":
        return midi(rng, rng.randrange(50, 400))
    if kind == "wav":
        return wav(rng, rng.randrange(2000, 12000))
    if kind == "amr":
        return b"#!AMR\n" + b"".join(b"\x3c" + rng.randbytes(31) for _ in range(rng.randrange(20, 200)))
    return b"".join(b"\xff\xfb\xb0\x64" + rng.randbytes(622) for _ in range(rng.randrange(3, 12)))


def title_builds(title):
    """The builds of one title, as (family, screen): a few dozen at most, at least three."""
    rng = random.Random(title * 104729 + 3)
    builds = [(f, s) for f in range(FAMILIES) for s in range(len(SCREENS))]
    return rng.sample(builds, rng.randrange(3, len(builds) + 1))


def build(path, title, family, screen):
    """One build of a title. Every build has the title's sounds; its pictures are the title's drawn
    for its screen size (so builds of one size share them), some of them encoded again for its
    family; its own splash picture; the class files of its family; and a version of its own."""
    width, height = SCREENS[screen]
    seed = lambda *parts: random.Random("-".join(map(str, parts)))
    rng = seed("title", title)
    sounds = [sound(rng) for _ in range(rng.randrange(3, 9))]
    pictures = rng.randrange(4, 12)
    again = set(seed("again", title, family).sample(range(pictures), 2))
    drawn = []
    for p in range(pictures):
        w, h = max(8, width * (p + 1) // (pictures + 1)), max(8, height * (p + 1) // (pictures + 1))
        drawn.append(picture(seed("picture", title, p, screen, family if p in again else -1), w, h))
    splash = picture(seed("splash", title, family, screen), width, height)
    vendor, name = "Studio %d" % (title % 37), "Title %d" % title
    manifest = ("Manifest-Version: 1.0\r\nMIDlet-Name: %s\r\nMIDlet-Vendor: %s\r\nMIDlet-Version: 1.%d.%d\r\n"
                "MIDlet-1: %s, /icon.png, Main\r\n" % (name, vendor, family, screen, name)).encode()
    code = seed("code", title, family)
    entries = [("META-INF/MANIFEST.MF", manifest)]
    entries += [("%s.class" % chr(97 + c), class_file(code, code.randrange(1000, 6000))) for c in range(code.randrange(2, 6))]
    entries.append(("icon.png", drawn[0]))
    entries.append(("res/img.bin", b"".join(drawn[1:])))
    entries.append(("res/splash.png", splash))
    entries.append(("res/snd.bin", b"".join(sounds)))
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for entry, data in entries:
            info = zipfile.ZipInfo(entry, STAMP)
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data, compresslevel=1)


def collection(out, count):
    """COUNT builds of titles one after another, each title with its builds (3 to 35), made once;
    the collection of fewer archives is the first titles of a larger one."""
    os.makedirs(out, exist_ok=True)
    stamp_path = os.path.join(out, "maker.sha256")
    with open(__file__, "rb") as f:
        stamp = hashlib.sha256(f.read()).hexdigest() + " %d" % count
    if os.path.exists(stamp_path) and open(stamp_path).read() == stamp:
        return
    for old in glob.glob(os.path.join(out, "*.jar")):
        os.remove(old)
    made, title = 0, 0
    while made < count:
        for family, screen in title_builds(title)[:count - made]:
            build(os.path.join(out, "t%04d-f%d-s%d.jar" % (title, family, screen)), title, family, screen)
            made += 1
        title += 1
    with open(stamp_path, "w") as f:
        f.write(stamp)


def main():
    if sys.argv[1] == "--collection":
        collection(sys.argv[2], int(sys.argv[3]))
        return
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    min_mb = float(sys.argv[3]) if len(sys.argv) > 3 else 100
    os.makedirs(out, exist_ok=True)
    # Archives are made once and kept; those of another version of this maker are made anew.
    stamp_path = os.path.join(out, "maker.sha256")
    with open(__file__, "rb") as f:
        stamp = hashlib.sha256(f.read()).hexdigest()
    if not os.path.exists(stamp_path) or open(stamp_path).read() != stamp:
        for old in glob.glob(os.path.join(out, "game*.jar")) + glob.glob(os.path.join(out, "game*.counts.json")):
            os.remove(old)
    total, index = 0, 0
    planted = dict.fromkeys(KINDS, 0)
    while index < count or total < min_mb * 1024 * 1024:
        path = os.path.join(out, "game%04d.jar" % index)
        sidecar = path[:-4] + ".counts.json"
        if not (os.path.exists(path) and os.path.exists(sidecar)):
            with open(sidecar, "w") as f:
                json.dump(archive(path, index), f)
        with open(sidecar) as f:
            for kind, n in json.load(f).items():
                planted[kind] += n
        total += os.path.getsize(path)
        index += 1
    with open(os.path.join(out, "planted.json"), "w") as f:
        json.dump(planted, f)
    with open(stamp_path, "w") as f:
        f.write(stamp)
    print("%d archives, %.1f MB" % (index, total / 1024 / 1024))


if __name__ == "__main__":
    main()
