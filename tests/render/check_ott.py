#!/usr/bin/env python3
"""Ringing tones built bit by bit converted by ott_probe, and the MIDI it wrote read by mido: its
notes are the tone's, and its length is the tone's by this test's own reading and by the
recogniser's, within 5% or 0.2 s. A tone that breaks off converts to nothing and says why.

Usage: check_ott.py OTT_PROBE WORKDIR
"""
import io
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "media"))
import ringtones  # noqa: E402
from support import Checks  # noqa: E402
from durations import close  # noqa: E402
import mido  # noqa: E402

PROBE, WORK = sys.argv[1], sys.argv[2]
check = Checks()
failures = check.failures


def notes(midi):
    return sum(1 for track in midi.tracks for m in track if m.type == "note_on" and m.velocity > 0)


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    tones = ringtones.make(os.path.join(WORK, "tones"))
    # An endless pattern plays once, after one looped three times at a new tempo.
    endless = os.path.join(WORK, "tones", "endless.ott")
    with open(endless, "wb") as f:
        f.write(ringtones.tone([(0, 15, [("tempo", 12), ringtones.note(1, 1), ringtones.note(0, 2)]),
                                (1, 2, [("style", 1), ringtones.note(10, 2, 1)])], title=b"On"))
    tones.append(("ott", endless))
    for _, path in tones:
        name = os.path.basename(path)
        with open(path, "rb") as f:
            data = f.read()
        out = os.path.join(WORK, name + ".mid")
        seconds, reason = subprocess.run([PROBE, path, out], check=True, stdout=subprocess.PIPE).stdout.decode() \
            .rstrip("\n").split("\t")
        if not os.path.exists(out):
            check(False, f"{name}: not converted ({reason})")
            continue
        expected_midi, expected = ringtones.to_midi(data)
        ours, theirs = mido.MidiFile(out), mido.MidiFile(file=io.BytesIO(expected_midi))
        check(notes(ours) == notes(theirs), f"{name}: {notes(ours)} notes, the tone has {notes(theirs)}")
        check(close(ours.length, expected), f"{name}: {ours.length:.3f} s, the tone is {expected:.3f} s")
        check(close(float(seconds), expected), f"{name}: the recogniser says {seconds} s, the tone is {expected:.3f} s")
        print(f"{name}: {notes(ours)} notes, {ours.length:.3f} s (the tone {expected:.3f} s)")
    # Cut inside its song: nothing to play, and the reason.
    cut = os.path.join(WORK, "cut.ott")
    with open(tones[0][1], "rb") as f:
        data = f.read()
    with open(cut, "wb") as f:
        f.write(data[:len(data) // 2])
    _, reason = subprocess.run([PROBE, cut, cut + ".mid"], check=True, stdout=subprocess.PIPE).stdout.decode() \
        .rstrip("\n").split("\t")
    check(not os.path.exists(cut + ".mid") and reason, f"a cut tone converted (reason {reason!r})")
    print(f"check_ott: {len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
