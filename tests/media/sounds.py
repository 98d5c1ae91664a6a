#!/usr/bin/env python3
"""Makes small sound files with real encoders, each checked by a real decoder.

Usage: sounds.py OUTDIR

make(outdir) returns [(kind, path)], kind one of wav, midi, mp3, amr, mmf, ogg, au. The command
also writes OUTDIR/index.txt: one line per file, "kind name [note...]", where the notes say what a
reader needs to know of the file:
  open    its header leaves the data size unknown (a Sun audio file written to a pipe)
  id3v2   it starts with an ID3v2 tag
  crc     it closes with a check sum
The files are the same on every run.
"""
import ctypes
import ctypes.util
import math
import os
import shutil
import struct
import subprocess
import sys


def run(args, **kw):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw).stdout


def sox_synth(path, rate, bits, channels, length, *extra, effect=("sine", "300-900")):
    run(["sox", "-D", "-n", "-r", str(rate), "-b", str(bits), "-c", str(channels), *extra, path,
         "synth", length, *effect])


def wav_files(out):
    files = []
    for name, rate, bits, channels, length, extra in [
        ("u8-mono-odd.wav", 8000, 8, 1, "1601s", ()),     # odd data: a pad byte counted in the RIFF size
        ("u8-stereo.wav", 11025, 8, 2, "0.1", ()),
        ("s16-mono.wav", 16000, 16, 1, "0.08", ()),
        ("s16-stereo.wav", 22050, 16, 2, "0.05", ()),
        ("ima-adpcm.wav", 8000, 4, 1, "0.2", ("-e", "ima-adpcm")),  # not PCM, with a "fact" chunk
    ]:
        path = os.path.join(out, name)
        sox_synth(path, rate, bits, channels, length, *extra)
        files.append(("wav", path, []))
    return files


def au_files(out):
    files = []
    for name, extra in [("mulaw.au", ("-e", "mu-law")), ("s16.au", ("-e", "signed"))]:
        path = os.path.join(out, name)
        sox_synth(path, 8000, 16 if "s16" in name else 8, 1, "0.1", *extra)
        files.append(("au", path, []))
    # Through pipes at both ends sox cannot know the length and writes the size as unknown.
    raw = run(["sox", "-D", "-n", "-r", "8000", "-b", "16", "-c", "2", "-e", "signed", "-t", "raw", "-",
               "synth", "0.05", "sine", "500"])
    path = os.path.join(out, "open.au")
    with open(path, "wb") as f:
        f.write(run(["sox", "-D", "-t", "raw", "-r", "8000", "-b", "16", "-c", "2", "-e", "signed", "-",
                     "-t", "au", "-"], input=raw))
    files.append(("au", path, ["open"]))
    return files


def mp3_files(out):
    files = []
    for name, rate, channels, length, args in [
        ("cbr128-44k-tags.mp3", 44100, 2, "0.5",
         ["-b", "128", "--add-id3v2", "--tt", "Theme", "--ta", "Voxlet"]),   # ID3v2 at the start, ID3v1 at the end
        ("cbr32-22k-mono.mp3", 22050, 1, "0.4", ["-b", "32", "-m", "m"]),  # MPEG 2, frames too short for an Info frame
        ("vbr-48k.mp3", 48000, 2, "0.3", ["-V", "4"]),                        # Xing frame
        ("vbr-16k-crc.mp3", 16000, 1, "0.3", ["-V", "6", "-p", "-m", "m"]),   # MPEG 2 with CRCs
        ("cbr8-8k-bare.mp3", 8000, 1, "0.3", ["-b", "8", "-t", "-m", "m"]),   # MPEG 2.5, no Info frame
        ("cbr64-32k-v2only.mp3", 32000, 2, "0.2",
         ["-b", "64", "--id3v2-only", "--tt", "Jump", "-p"]),
        ("short-44k.mp3", 44100, 1, "0.02", ["-b", "96", "-m", "m"]),        # a few frames
        ("short-24k-bare.mp3", 24000, 1, "0.1", ["-b", "48", "-t", "-m", "m"]),
    ]:
        wav = os.path.join(out, "lame-input.wav")
        sox_synth(wav, rate, 16, channels, length)
        path = os.path.join(out, name)
        run(["lame", "--quiet", "--noreplaygain", *args, wav, path])
        os.remove(wav)
        files.append(("mp3", path, ["id3v2"] if "--add-id3v2" in args or "--id3v2-only" in args else []))
    # ffmpeg's muxer: an ID3v2 tag, then an Xing frame of its own.
    wav = os.path.join(out, "ffmpeg-input.wav")
    sox_synth(wav, 22050, 16, 1, "0.3")
    path = os.path.join(out, "ffmpeg-vbr-22k.mp3")
    run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", wav, "-fflags", "+bitexact", "-c:a", "libmp3lame", "-q:a", "5",
         path])
    os.remove(wav)
    files.append(("mp3", path, ["id3v2"]))
    # mp3gain's analysis in an APE tag, before the ID3v1 tag.
    wav = os.path.join(out, "lame-input.wav")
    sox_synth(wav, 44100, 16, 2, "0.2")
    path = os.path.join(out, "cbr96-44k-ape.mp3")
    run(["lame", "--quiet", "--noreplaygain", "-b", "96", "--id3v1-only", "--tt", "Gain", wav, path])
    os.remove(wav)
    run(["mp3gain", "-q", path])
    files.append(("mp3", path, []))
    return files


def ogg_pages(data):
    pages, at = [], 0
    while at < len(data):
        assert data[at:at + 4] == b"OggS"
        n = data[at + 26]
        length = 27 + n + sum(data[at + 27:at + 27 + n])
        pages.append(data[at:at + length])
        at += length
    return pages


def ogg_files(out):
    files = []
    for name, rate, channels, length, serial in [
        ("mono-22k.ogg", 22050, 1, "0.3", 11),
        ("stereo-44k.ogg", 44100, 2, "4", 12),
    ]:
        wav = os.path.join(out, "oggenc-input.wav")
        sox_synth(wav, rate, 16, channels, length)
        path = os.path.join(out, name)
        run(["oggenc", "-Q", "-q", "0", "--serial", str(serial), "-o", path, wav])
        os.remove(wav)
        files.append(("ogg", path, ["crc"]))
    # Two streams multiplexed: first pages together, then the pages of both in turn. The second
    # stream ends before the first, so the first stream's last page closes the file.
    with open(os.path.join(out, "stereo-44k.ogg"), "rb") as f:
        a = ogg_pages(f.read())
    with open(os.path.join(out, "mono-22k.ogg"), "rb") as f:
        b = ogg_pages(f.read())
    assert len(a) > len(b) >= 2
    pages = [a[0], b[0]]
    for i in range(1, len(a)):
        pages.append(a[i])
        if i < len(b):
            pages.append(b[i])
    path = os.path.join(out, "multiplexed.ogg")
    with open(path, "wb") as f:
        f.write(b"".join(pages))
    files.append(("ogg", path, ["crc"]))
    return files


def amr_frames(library, init, encode, exit_, frame_samples, rate, modes, dtx):
    """Frames of a sweep with a silent middle, through the codec library's own interface."""
    lib = ctypes.CDLL(library)
    getattr(lib, init).restype = ctypes.c_void_p
    state = getattr(lib, init)(*([dtx] if init == "Encoder_Interface_init" else []))
    frames = b""
    out = (ctypes.c_ubyte * 64)()
    count = 60
    for i in range(count):
        pcm = (ctypes.c_short * frame_samples)()
        if not (count // 3 <= i < 2 * count // 3):  # silence in the middle: comfort noise with DTX
            for n in range(frame_samples):
                t = (i * frame_samples + n) / rate
                pcm[n] = int(8000 * math.sin(2 * math.pi * (300 + 400 * t) * t))
        mode = modes[i % len(modes)]
        written = getattr(lib, encode)(ctypes.c_void_p(state), mode, pcm, out, dtx if init != "Encoder_Interface_init" else 0)
        frames += bytes(out[:written])
    getattr(lib, exit_)(ctypes.c_void_p(state))
    return frames


def amr_files(out):
    files = []
    nb = ctypes.util.find_library("opencore-amrnb") or "libopencore-amrnb.so.0"
    wb = ctypes.util.find_library("vo-amrwbenc") or "libvo-amrwbenc.so.0"
    for name, header, args in [
        ("nb-122.amr", b"#!AMR\n", (nb, "Encoder_Interface_init", "Encoder_Interface_Encode",
                                    "Encoder_Interface_exit", 160, 8000, [7], 0)),
        ("nb-modes-dtx.amr", b"#!AMR\n", (nb, "Encoder_Interface_init", "Encoder_Interface_Encode",
                                          "Encoder_Interface_exit", 160, 8000, [0, 2, 4, 6], 1)),
        ("wb-2385.awb", b"#!AMR-WB\n", (wb, "E_IF_init", "E_IF_encode", "E_IF_exit", 320, 16000, [8], 0)),
        ("wb-modes-dtx.awb", b"#!AMR-WB\n", (wb, "E_IF_init", "E_IF_encode", "E_IF_exit", 320, 16000,
                                             [0, 2, 5, 7], 1)),
    ]:
        path = os.path.join(out, name)
        with open(path, "wb") as f:
            f.write(header + amr_frames(*args))
        files.append(("amr", path, []))
    return files


def midi_delta(n):
    """A delta time as MIDI writes it: seven bits a byte, the high bit set on all but the last."""
    b = [n & 0x7F]
    while n > 0x7F:
        n >>= 7
        b.insert(0, 0x80 | (n & 0x7F))
    return bytes(b)


def midi_track(events):
    body = b"".join(events) + b"\x00\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(body)) + body


def midi_files(out):
    files = []
    abc = os.path.join(out, "tune.abc")
    with open(abc, "w") as f:
        f.write("X:1\nT:Level\nM:4/4\nL:1/8\nQ:1/4=140\nK:G\n"
                "V:1\nGABc d2B2|c2A2 G4|\nV:2\nG,2D2 G,2D2|C2E2 D4|\n")
    path = os.path.join(out, "abc-two-voices.mid")
    run(["abc2midi", abc, "-o", path, "-silent"])
    os.remove(abc)
    files.append(("midi", path, []))
    notes = [b"\x00\x90\x3c\x60", b"\x60\x80\x3c\x00", b"\x00\x90\x40\x60", b"\x60\x80\x40\x00"]
    # Format 0, one track, with a tempo.
    path = os.path.join(out, "format0.mid")
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + midi_track([b"\x00\xff\x51\x03\x07\xa1\x20"] + notes))
    files.append(("midi", path, []))
    # The abc2midi tune with a chunk of another name between its tracks, and an odd SMPTE division.
    with open(files[0][1], "rb") as f:
        data = f.read()
    first = 14 + 8 + struct.unpack(">I", data[18:22])[0]
    path = os.path.join(out, "foreign-chunk.mid")
    with open(path, "wb") as f:
        f.write(data[:12] + struct.pack(">bB", -25, 40) + data[14:first] + b"XFIH" + struct.pack(">I", 5) +
                b"hello" + data[first:])
    # mido stops at a chunk of another name, which the format tells readers to skip: the tracks
    # were checked in the file this one was made from.
    files.append(("midi", path, ["unchecked"]))
    return files


def smaf_crc(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b << 8
        for _ in range(8):
            crc = (crc << 1 ^ 0x1021) & 0xFFFF if crc & 0x8000 else crc << 1 & 0xFFFF
    return crc ^ 0xFFFF


def mmf_files(out):
    files = []
    wav = os.path.join(out, "mmf-input.wav")
    sox_synth(wav, 8000, 16, 1, "0.25")
    plain = os.path.join(out, "adpcm.mmf")
    run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", wav, "-fflags", "+bitexact", "-c:a", "adpcm_yamaha",
         plain])
    os.remove(wav)
    files.append(("mmf", plain, []))
    # The same closed with its CRC, as the format's own tools write it.
    with open(plain, "rb") as f:
        data = f.read()
    data = b"MMMD" + struct.pack(">I", len(data) - 8 + 2) + data[8:]
    path = os.path.join(out, "adpcm-crc.mmf")
    with open(path, "wb") as f:
        f.write(data + struct.pack(">H", smaf_crc(data)))
    files.append(("mmf", path, ["crc"]))
    # A score track, as ring tones mostly are, laid out by the format's public description: the
    # contents info, then track 1 (handyphone format, a stream sequence, time bases, channel
    # status) with its set-up and sequence chunks. Nothing here plays score tracks, so no decoder
    # checks it; its chunks and CRC are what the recogniser reads.
    def chunk(name, body):
        return name + struct.pack(">I", len(body)) + body
    track = b"\x00\x00\x02\x02\x00\x00" + chunk(b"Mtsu", b"\xff\xf0\x00") + \
        chunk(b"Mtsq", b"\x00\x01\x3c\x30\x00\x02\x40\x30\x00\x00\x00\x00")
    body = chunk(b"CNTI", b"\x00\x32\x01\x00\x00") + chunk(b"MTR\x01", track)
    data = b"MMMD" + struct.pack(">I", len(body) + 2) + body
    path = os.path.join(out, "score-track.mmf")
    with open(path, "wb") as f:
        f.write(data + struct.pack(">H", smaf_crc(data)))
    files.append(("mmf", path, ["crc", "unchecked"]))
    return files


def check(kind, path):
    """A real decoder reads the whole file without a complaint."""
    if kind == "midi":
        # Debian's mido, with whichever interpreter runs this.
        python = sys.executable
        if subprocess.run([python, "-c", "import mido"], stderr=subprocess.DEVNULL).returncode != 0:
            python = "/usr/bin/python3"
        run([python, "-c", "import mido, sys; mido.MidiFile(sys.argv[1])", path])
        return
    if kind == "amr":
        # ffmpeg's own decoder takes no comfort noise frames; sox decodes with the codec libraries.
        result = subprocess.run(["sox", "-V2", path, "-n", "stat"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        report = result.stderr.decode(errors="replace")
        samples = [int(l.split()[-1]) for l in report.splitlines() if l.startswith("Samples read")]
        if result.returncode != 0 or "WARN" in report or "FAIL" in report or not samples or samples[0] == 0:
            raise RuntimeError("%s does not decode: %s" % (path, report))
        return
    errors = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "null", "-"],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if errors.returncode != 0 or errors.stderr.strip():
        raise RuntimeError("%s does not decode: %s" % (path, errors.stderr.decode(errors="replace")))


def make_noted(outdir):
    os.makedirs(outdir, exist_ok=True)
    files = []
    for maker in (wav_files, midi_files, mp3_files, amr_files, mmf_files, ogg_files, au_files):
        files += maker(outdir)
    for kind, path, notes in files:
        if "unchecked" not in notes:
            check(kind, path)
    return [(kind, path, [n for n in notes if n != "unchecked"]) for kind, path, notes in files]


def make(outdir):
    return [(kind, path) for kind, path, _ in make_noted(outdir)]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    outdir = sys.argv[1]
    shutil.rmtree(outdir, ignore_errors=True)
    files = make_noted(outdir)
    with open(os.path.join(outdir, "index.txt"), "w") as f:
        for kind, path, notes in files:
            f.write(" ".join([kind, os.path.basename(path)] + notes) + "\n")


if __name__ == "__main__":
    main()
