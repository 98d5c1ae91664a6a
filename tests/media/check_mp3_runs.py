#!/usr/bin/env python3
"""MP3 files of real encoders back to back in a game's sound bank, ripped whole one by one.

Usage: check_mp3_runs.py [--run WRAPPER] CLI WORKDIR

Each case is a pair: a file that says where it ends (its first frame's VBR tag counts it, or an
ID3v1 or APE tag closes it), then a file with no tag at all in the same MPEG version and sample
rate, whose frames go on where the first one's stop. The pairs go into one entry with other bytes
between them, and the first files into another entry back to back, as one bank. `CLI rip -k mp3`
must write exactly the files packed, byte for byte, each one decoding in ffmpeg.
"""
import argparse
import os
import shutil
import subprocess
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import decoders  # noqa: E402
import recovery  # noqa: E402
from check_exact_rip import cli_path, from_folders  # noqa: E402

BARE = ["-write_xing", "0", "-id3v2_version", "0"]  # ffmpeg's mp3 muxer writes no tag
# rate, channels, then the first file and the second as (encoder, options); "mp3gain" stores its
# analysis in an APE tag after the frames.
CASES = [
    (44100, 2, ("lame", ["-b", "128"]), ("lame", ["-t", "-b", "128"])),  # MPEG 1, Info frame
    (48000, 2, ("lame", ["-V", "4"]), ("lame", ["-t", "-V", "4"])),  # VBR: Xing frame
    (22050, 1, ("lame", ["-b", "64", "-m", "m"]), ("lame", ["-t", "-b", "64", "-m", "m"])),  # MPEG 2 mono
    (24000, 2, ("lame", ["-V", "5"]), ("lame", ["-t", "-V", "5"])),  # MPEG 2 stereo, VBR
    (24000, 2, ("lame", ["-t", "-b", "64", "--id3v1-only", "--tt", "Jump"]), ("lame", ["-t", "-b", "64"])),
    (44100, 2, ("mp3gain", ["-t", "-b", "96"]), ("lame", ["-t", "-b", "96"])),
    (44100, 2, ("ffmpeg", ["-c:a", "libmp3lame", "-b:a", "128k"]),  # ID3v2, then an Info frame
     ("ffmpeg", ["-c:a", "libmp3lame", "-b:a", "128k", *BARE])),
    (22050, 1, ("ffmpeg", ["-c:a", "libmp3lame", "-q:a", "5"]), ("ffmpeg", ["-c:a", "libmp3lame", "-q:a", "5", *BARE])),
    (32000, 1, ("ffmpeg", ["-c:a", "libshine", "-b:a", "64k"]), ("ffmpeg", ["-c:a", "libshine", "-b:a", "64k", *BARE])),
    (44100, 2, ("lame", ["-b", "128"]), ("sox", ["-C", "128"])),  # sox writes no tag through LAME
]
GAP = b"level data of the next resource; "


def run(args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def encode(work, name, rate, channels, encoder, options):
    """A sweep encoded to work/name; its bytes, once ffmpeg has decoded them."""
    wav = os.path.join(work, "input.wav")
    run(["sox", "-D", "-n", "-r", str(rate), "-b", "16", "-c", str(channels), wav, "synth", "0.4", "sine",
         "300-900"])
    path = os.path.join(work, name)
    if encoder == "ffmpeg":
        run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", wav, *options, path])
    elif encoder == "sox":
        run(["sox", wav, *options, path])
    else:
        run(["lame", "--quiet", "--noreplaygain", *options, wav, path])
        if encoder == "mp3gain":
            run(["mp3gain", "-q", path])
    os.remove(wav)
    why = decoders.check("mp3", path)
    if why:
        raise SystemExit(f"{name} does not decode: {why}")
    with open(path, "rb") as f:
        return f.read()


def make_pairs(work):
    """[(first, second)], each as (name, bytes)."""
    pairs = []
    for i, (rate, channels, first, second) in enumerate(CASES):
        pairs.append(tuple((f"{i}-{part}.mp3", encode(work, f"{i}-{part}.mp3", rate, channels, *made))
                           for part, made in (("first", first), ("bare", second))))
    return pairs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--run", default="", help="a launcher for CLI, such as a Wine wrapper")
    parser.add_argument("cli")
    parser.add_argument("work")
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    media, out = os.path.join(work, "media"), os.path.join(work, "out")
    os.makedirs(media)
    os.makedirs(out)
    pairs = make_pairs(media)
    packed = [f for pair in pairs for f in pair] + [first for first, _ in pairs]
    jar = os.path.join(work, "bank.jar")
    with zipfile.ZipFile(jar, "w") as z:
        z.writestr("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nMIDlet-Name: Bank\r\nMIDlet-Vendor: Voxlet\r\n"
                                           "MIDlet-Version: 1.0\r\n\r\n")
        z.writestr(zipfile.ZipInfo("res/pairs.bin"), GAP.join(a + b for (_, a), (_, b) in pairs))
        z.writestr("res/bank.bin", b"".join(a for (_, a), _ in pairs), zipfile.ZIP_DEFLATED)
    windows = args.cli.lower().endswith(".exe")
    res = subprocess.run(([args.run] if args.run else []) + [args.cli, "rip", "-q", "-k", "mp3", "-j", "1", "-o",
                         cli_path(out, windows), cli_path(jar, windows)], capture_output=True, text=True)
    if res.returncode != 0:
        raise SystemExit(f"rip ended with {res.returncode}:\n{res.stderr}")
    got = from_folders(out, {"extensions": {"mp3": ".mp3"}})
    pieces = [p for kinds in got.values() for p in kinds.get("mp3", [])]
    r = recovery.recover(packed, pieces)
    problems = [f"{name} not written" for name in r.missed] + \
               [f"the piece of {name} runs past its end" for name in r.extra] + \
               [f"{label} is no packed file" for label in r.junk]
    for label, data in pieces:
        path = os.path.join(out, label)
        why = decoders.check("mp3", path)
        if why:
            problems.append(f"{label} does not decode: {why}")
    print(f"{len(packed)} files packed, {len(pieces)} pieces written, {len(r.exact)} byte-exact")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
