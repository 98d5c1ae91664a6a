#!/usr/bin/env python3
"""Renders sounds made by real encoders (and MIDI built here) and checks that what comes out is
right: the renderer's length, and the length that ffprobe reads from its Ogg (Opus at 16, 24 and
48 kHz, Vorbis at the other rates), are the source's (MIDI from its tempo map, ringing tones from
their notes and tempo, AMR from its frame count, Sun audio and WAV from their headers, SMAF's wave
data as ffprobe reads it) within 5%, or 0.2 s for short sounds; ffmpeg decodes each Ogg without a
complaint.

A build without the synthesizer (--without-synth) must say so of every MIDI file and ringing tone
instead.

Usage: check_render.py [--run WRAPPER] [--without-synth] RENDER_PROBE WORKDIR
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "media"))
import ringtones  # noqa: E402
import sounds  # noqa: E402
from support import Checks  # noqa: E402
from durations import close, source_seconds  # noqa: E402

check = Checks()
failures = check.failures


def run(args):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE).stdout.decode()


def midi_with_tempo_changes(out):
    """Four beats at 120 a minute, then four at 60 and a chord of one beat: 7 s by the tempo map;
    and a minute of beats."""
    delta = sounds.midi_delta
    events = [b"\x00\xff\x51\x03" + (500000).to_bytes(3, "big"), b"\x00\xc0\x00"]
    for beat in range(8):
        if beat == 4:
            events.append(b"\x00\xff\x51\x03" + (1000000).to_bytes(3, "big"))
        events += [b"\x00\x90\x3c\x60", delta(480) + b"\x80\x3c\x00"]
    events += [b"\x00\x90\x40\x60\x00\x90\x43\x60", delta(480) + b"\x80\x40\x00\x00\x80\x43\x00"]
    path = os.path.join(out, "tempo-changes.mid")
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + sounds.midi_track(events))
    # A minute of notes: more than the encoder takes in one write.
    long = [b"\x00\xff\x51\x03" + (500000).to_bytes(3, "big")]
    for beat in range(120):
        long += [b"\x00\x90" + bytes([60 + beat % 12]) + b"\x60", delta(480) + b"\x80" + bytes([60 + beat % 12]) + b"\x00"]
    long_path = os.path.join(out, "a-minute.mid")
    with open(long_path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + sounds.midi_track(long))
    return [("midi", path, []), ("midi", long_path, [])]


def ott_files(out):
    """Ringing tones built bit by bit."""
    return [(kind, path, []) for kind, path in ringtones.make(os.path.join(out, "ott"))]


def wav_encodings(out):
    """The WAV encodings browsers do not play, by sox."""
    files = []
    for name, encoding in [("alaw.wav", "a-law"), ("ulaw.wav", "u-law"), ("ms-adpcm.wav", "ms-adpcm"),
                           ("ima-long.wav", "ima-adpcm"), ("gsm.wav", "gsm-full-rate")]:
        path = os.path.join(out, name)
        sounds.sox_synth(path, 8000, 16 if encoding == "gsm-full-rate" else 8 if "law" in encoding else 4, 1, "1.5",
                         "-e", encoding)
        files.append(("wav", path, []))
    return files


# The rates whose copies are Opus; the others are Vorbis.
OPUS_RATES = (16000, 24000, 48000)


def copy_codec(ogg):
    """The codec of an Ogg copy and the rate of the sound it was made from: Opus's identification
    header and Vorbis's both hold that rate 12 bytes into the first page's one packet."""
    with open(ogg, "rb") as f:
        first = f.read(64)
    codec = "opus" if first[28:36] == b"OpusHead" else "vorbis" if first[28:35] == b"\x01vorbis" else "?"
    return codec, struct.unpack("<I", first[40:44])[0]


def probe_path(path, windows):
    # A Windows program under Wine sees the root of this system as drive Z:.
    return "Z:" + path.replace("/", "\\") if windows else path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--run", default="", help="a launcher for RENDER_PROBE, such as a Wine wrapper")
    parser.add_argument("--without-synth", action="store_true", help="the build plays no MIDI")
    parser.add_argument("probe")
    parser.add_argument("work")
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    windows = args.probe.lower().endswith(".exe")
    sources = os.path.join(work, "sources")
    rendered = os.path.join(work, "rendered")
    for d in (sources, rendered):
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
    files = []
    for maker in (sounds.wav_files, sounds.au_files, sounds.mp3_files, sounds.amr_files, sounds.midi_files, sounds.mmf_files,
                  sounds.ogg_files, wav_encodings, midi_with_tempo_changes, ott_files):
        files += [(k, p) for k, p, notes in maker(sources) if "unchecked" not in notes]
    wrapper = [args.run] if args.run else []
    lines = run(wrapper + [args.probe, probe_path(rendered, windows)] +
                [a for k, p in files for a in (k, probe_path(p, windows))]).splitlines()
    check(len(lines) == len(files), f"{len(lines)} results for {len(files)} files")
    for (kind, path), line in zip(files, lines):
        name = os.path.basename(path)
        decoded, seconds, slices, top, reason = (line.split("\t") + [""])[:5]
        if kind in ("midi", "ott") and args.without_synth:
            check(decoded == "0" and reason == "not decoded by this build", f"{name}: {decoded} ({reason})")
            continue
        if kind == "mp3" and windows:  # its libsndfile is built without MPEG
            check(decoded == "0" and reason, f"{name}: {decoded} ({reason})")
            continue
        if decoded != "1":
            check(False, f"{name}: not decoded ({reason})")
            continue
        expected = source_seconds(kind, path)
        check(close(float(seconds), expected), f"{name}: rendered {seconds} s, the source is {expected:.3f} s")
        check(int(slices) == 160 and int(top) > 0, f"{name}: an envelope of {slices} slices, the highest {top}")
        ogg = os.path.join(rendered, name + ".ogg")
        heard = run(["ffprobe", "-v", "error", "-select_streams", "a", "-show_entries", "stream=codec_name:format=duration",
                     "-of", "default=nw=1", ogg])
        facts = dict(l.split("=", 1) for l in heard.split())
        codec, rate = copy_codec(ogg)
        check(codec == ("opus" if rate in OPUS_RATES else "vorbis") and facts.get("codec_name") == codec,
              f"{name}: its copy of {rate} Hz holds {facts.get('codec_name')}")
        check(kind not in ("midi", "ott") or (codec, rate) == ("opus", 24000), f"{name}: synthesized as {codec} at {rate} Hz")
        check(close(float(facts.get("duration", "0")), expected),
              f"{name}: ffprobe reads {facts.get('duration')} s of its copy, the source is {expected:.3f} s")
        errors = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", ogg, "-f", "null", "-"],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        check(errors.returncode == 0 and not errors.stderr.strip(), f"{name}: ffmpeg says {errors.stderr!r}")
        print(f"{name}: {seconds} s (source {expected:.3f} s, copy {facts.get('duration')} s)")
    print(f"check_render: {len(failures)} failure(s) in {len(files)} files")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
