#!/usr/bin/env python3
"""SMAF files built here by the format's layout (and one by ffmpeg's encoder) converted by
smaf_probe, and what it wrote read by real decoders: mido counts the MIDI's notes and takes its
length, which must be the file's own timing within 5% or 0.2 s; ffprobe reads the decoded wave
data's length; ffmpeg's own decoding of the ADPCM is ours sample for sample.

Usage: check_smaf.py SMAF_PROBE WORKDIR
"""
import math
import os
import shutil
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "media"))
import sounds  # noqa: E402
from support import Checks  # noqa: E402
from durations import close  # noqa: E402
import mido  # noqa: E402

PROBE, WORK = sys.argv[1], sys.argv[2]
check = Checks()
failures = check.failures


def chunk(name, body):
    return name + struct.pack(">I", len(body)) + body


def number(v):
    """SMAF's variable-length number, of one or two bytes."""
    return bytes([v]) if v < 128 else bytes([0x80 | (v // 128 - 1), v % 128])


def smaf(*tracks):
    body = chunk(b"CNTI", b"\x00\x32\x01\x00\x00") + b"".join(tracks)
    data = b"MMMD" + struct.pack(">I", len(body) + 2) + body
    return data + struct.pack(">H", sounds.smaf_crc(data))


# Time base codes and their milliseconds.
MS = {0x00: 1, 0x02: 4, 0x10: 10}


def handy_phone():
    """Track 1: a program, then three notes 500, 500 and 1000 ms apart; gates in 1 ms ticks."""
    seq = (b"\x00\x00\x30\x05" +                    # program 5 on channel 0
           b"\x00" + b"\x11" + number(400) +         # C sharp, octave 1: gate 400 ms
           number(125) + b"\x55" + number(400) +     # channel 1
           number(125) + b"\x28" + number(800) +     # D, octave 2
           number(250) + b"\x00\x00\x00")            # the end, 2 s in
    track = b"\x00\x00\x02\x00\x00\x00" + chunk(b"Mtsu", b"\xff\xf0\x00") + chunk(b"Mtsq", seq)
    return smaf(chunk(b"MTR\x01", track)), 3, 2.0, 0.4


def mobile_standard():
    """Uncompressed Mobile Standard in 10 ms ticks: program, volume, bend, three notes, 2 s."""
    seq = (b"\x00\xc0\x05" + b"\x00\xb0\x07\x64" + b"\x00\xe0\x00\x40" +
           b"\x00\x90\x3c\x64" + number(30) +        # with velocity: gate 300 ms
           number(50) + b"\x80\x40" + number(50) +   # without
           number(50) + b"\x93\x45\x70" + number(100) +
           number(100) + b"\xff\x2f\x00")
    track = b"\x02\x00\x10\x10" + bytes(16) + chunk(b"Mtsq", seq)
    return smaf(chunk(b"MTR\x00", track)), 3, 2.0, 0.3


def compressed():
    track = b"\x01\x00\x10\x10" + bytes(16) + chunk(b"Mtsq", b"\x12\x34\x56")
    return smaf(chunk(b"MTR\x00", track)), None, 0.0, None


def pcm8():
    """8-bit PCM at 8000 Hz, 0.5 s of it started at once and played for its gate, 500 ms."""
    wave = bytes((round(100 * math.sin(2 * math.pi * 440 * i / 8000)) & 0xFF) for i in range(4000))
    seq = b"\x00\x01" + number(125) + number(125) + b"\x00\x00\x00"
    track = b"\x00\x00\x01\x01\x02\x02" + chunk(b"Atsq", seq) + chunk(b"Awa\x01", wave)
    return smaf(chunk(b"ATR\x00", track)), None, 0.5, None


def build(name, maker):
    data, *expected = maker()
    path = os.path.join(WORK, name + ".mmf")
    with open(path, "wb") as f:
        f.write(data)
    return path, expected


def convert(path):
    out = subprocess.run([PROBE, path, path[:-4]], check=True, stdout=subprocess.PIPE).stdout.decode()
    seconds, rate, samples, limits = out.rstrip("\n").split("\t")
    return float(seconds), int(rate), int(samples), limits


def check_score(name, path, notes, seconds, gate):
    got, _, _, limits = convert(path)
    check(close(got, seconds), f"{name}: {got} s from the timing, want {seconds}")
    mid = path[:-4] + ".mid"
    if notes is None:
        check(not os.path.exists(mid), f"{name}: a MIDI file for a track that does not play")
        check(limits != "", f"{name}: no word of what is not played")
        return
    check(limits == "", f"{name}: limits {limits!r}")
    m = mido.MidiFile(mid)
    check(close(m.length, seconds), f"{name}: mido's length {m.length}, want {seconds}")
    ons = [msg for msg in m.tracks[0] if msg.type == "note_on" and msg.velocity > 0]
    check(len(ons) == notes, f"{name}: {len(ons)} notes, want {notes}")
    # The first note's gate: from its start to its end.
    now, start = 0.0, None
    for msg in m:
        now += msg.time
        if msg.type == "note_on" and msg.velocity > 0 and start is None:
            start, key = now, msg.note
        elif start is not None and msg.type in ("note_off", "note_on") and msg.note == key:
            check(abs(now - start - gate) < 0.01, f"{name}: first note lasts {now - start}, want {gate}")
            break


def duration(path):
    return float(subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0",
                                 path], check=True, stdout=subprocess.PIPE).stdout)


def check_wave(name, path, seconds, reference=None):
    got, rate, samples, limits = convert(path)
    check(limits == "", f"{name}: limits {limits!r}")
    check(close(got, seconds), f"{name}: {got} s from the timing, want {seconds}")
    wav = path[:-4] + ".wav"
    check(os.path.exists(wav) and close(duration(wav), seconds), f"{name}: decoded wave data not {seconds} s")
    if reference is not None:
        with open(wav, "rb") as f:
            ours = f.read()[44:]
        check(ours[:len(reference)] == reference and len(ours) >= len(reference),
              f"{name}: not ffmpeg's samples ({len(ours)} bytes against {len(reference)})")


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    for name, maker in (("handy-phone", handy_phone), ("mobile-standard", mobile_standard),
                        ("compressed", compressed)):
        path, (notes, seconds, gate) = build(name, maker)
        check_score(name, path, notes, seconds, gate)
    path, (_, seconds, _) = build("pcm8", pcm8)
    check_wave("pcm8", path, seconds)

    # ADPCM by ffmpeg's encoder from a quarter second that sox makes; ffmpeg decodes it too.
    wav = os.path.join(WORK, "tone.wav")
    sounds.sox_synth(wav, 8000, 16, 1, "0.25")
    adpcm = os.path.join(WORK, "adpcm.mmf")
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", wav, "-fflags", "+bitexact", "-c:a",
                    "adpcm_yamaha", adpcm], check=True)
    reference = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", adpcm, "-f", "s16le", "-"], check=True,
                               stdout=subprocess.PIPE).stdout
    check_wave("adpcm", adpcm, 0.25, reference)

    if failures:
        sys.exit(f"{len(failures)} failures")
    print("all SMAF conversions read right")


main()
