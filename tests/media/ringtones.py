#!/usr/bin/env python3
"""Nokia Smart Messaging ringing tones (OTT), written bit by bit as the Smart Messaging format lays
them out, and a reader that turns one into a Standard MIDI File, so that mido can open what a rip wrote.

make(outdir) -> [("ott", path)]. to_midi(data) -> (bytes of a MIDI file, seconds), or raises
ValueError where the tone breaks its structure.
"""
import io

from support import write_files

# Quarter notes a minute by tempo code.
TEMPOS = [25, 28, 31, 35, 40, 45, 50, 56, 63, 70, 80, 90, 100, 112, 125, 140, 160, 180, 200, 225, 250, 285, 320, 355,
          400, 450, 500, 565, 635, 715, 800, 900]
SPECIFIERS = [(1, 1), (3, 2), (7, 4), (2, 3)]  # none, dotted, double dotted, 2/3


class Bits:
    def __init__(self):
        self.bits = []

    def put(self, value, count):
        self.bits += [(value >> (count - 1 - i)) & 1 for i in range(count)]

    def octets(self):
        bits = self.bits + [0] * (-len(self.bits) % 8)  # the filler
        return bytes(int("".join(map(str, bits[i:i + 8])), 2) for i in range(0, len(bits), 8))


def note(value, duration, specifier=0):
    return ("note", value, duration, specifier)


def tone(patterns, title=b"", unicode=False, temporary=False):
    """patterns: [(id, loop, instructions)] with instructions as note(...), ("tempo", code),
    ("scale", n), ("style", n), ("volume", n); instructions None repeats the pattern of that id."""
    b = Bits()
    b.put(3 if unicode else 2, 8)   # command parts
    b.put(0b0100101, 7)             # ringing tone programming
    b.put(0, 1)                     # its filler bit
    if unicode:
        b.put(0b0100010, 7)
        b.put(0, 1)
    b.put(0b0011101, 7)             # sound
    if temporary:
        b.put(0b010, 3)
    else:
        b.put(0b001, 3)             # basic song: a title
        chars = title.decode("latin-1")
        b.put(len(chars), 4)
        for c in chars:
            b.put(ord(c), 16 if unicode else 8)
    b.put(len(patterns), 8)
    for pid, loop, instructions in patterns:
        b.put(0, 3)
        b.put(pid, 2)
        b.put(loop, 4)
        b.put(len(instructions or []), 8)
        for ins in instructions or []:
            kind = ins[0]
            if kind == "note":
                b.put(0b001, 3), b.put(ins[1], 4), b.put(ins[2], 3), b.put(ins[3], 2)
            else:
                code, width = {"scale": (0b010, 2), "style": (0b011, 2), "tempo": (0b100, 5), "volume": (0b101, 4)}[kind]
                b.put(code, 3), b.put(ins[1], width)
    return b.octets() + b"\x00"  # the command end


def make(outdir):
    scale = [note(v, 2) for v in (1, 3, 5, 6, 8, 10, 12)]
    tones = {
        "scale.ott": tone([(0, 0, [("tempo", 16)] + scale)], title=b"Scale"),
        "loops.ott": tone([(0, 2, [("style", 2), note(5, 3), note(0, 3, 1), note(8, 4, 2)]),
                           (1, 0, [("volume", 9), ("scale", 2), note(12, 1, 3), note(1, 0)]),
                           (0, 1, None)], title=b"Loops"),
        "unicode.ott": tone([(0, 0, [("tempo", 20), note(3, 2), note(7, 5), note(0, 1)])], title=b"Caf\xe9",
                            unicode=True),
        "temporary.ott": tone([(2, 0, [note(9, 2), note(10, 3), ("tempo", 8), note(11, 0)])], temporary=True),
    }
    return write_files(outdir, "ott", tones)


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, count):
        if self.at + count > len(self.data) * 8:
            raise ValueError("the tone ends inside its song")
        v = 0
        for _ in range(count):
            v = v << 1 | (self.data[self.at // 8] >> (7 - self.at % 8)) & 1
            self.at += 1
        return v


def to_midi(data):
    """The tone as a MIDI file of one track at 480 ticks a quarter note, and its length in seconds."""
    import mido
    r = Reader(data)
    parts = r.take(8)
    if r.take(8) != 0b01001010:
        raise ValueError("no ringing tone programming command")
    unicode = data[2] == 0b01000100
    if unicode:
        r.take(8)
    if parts != (3 if unicode else 2) or r.take(7) != 0b0011101:
        raise ValueError("no sound command")
    song = r.take(3)
    if song == 1:
        r.take(r.take(4) * (16 if unicode else 8))
    elif song != 2:
        raise ValueError(f"song type {song}")
    events, bpm, octave, defined, seconds = [], 63, 1, {}, 0.0
    for _ in range(r.take(8)):
        if r.take(3) != 0:
            raise ValueError("no pattern header")
        pid, loop, count = r.take(2), r.take(4), r.take(8)
        if count == 0:
            body = defined[pid]
        else:
            body = []
            for _ in range(count):
                kind = r.take(3)
                if kind == 1:
                    value, duration, specifier = r.take(4), r.take(3), r.take(2)
                    if value > 12 or duration > 5:
                        raise ValueError("a reserved note")
                    num, den = SPECIFIERS[specifier]
                    quarters = 4 / 2 ** duration * num / den
                    body.append((value, octave, quarters, bpm))
                elif kind == 2:
                    octave = r.take(2)
                elif kind == 3:
                    if r.take(2) == 3:
                        raise ValueError("a reserved style")
                elif kind == 4:
                    bpm = TEMPOS[r.take(5)]
                elif kind == 5:
                    r.take(4)
                else:
                    raise ValueError(f"instruction {kind}")
            defined[pid] = body
        events += body * (1 if loop == 15 else 1 + loop)
    if r.at % 8 and r.take(8 - r.at % 8):
        raise ValueError("filler bits that are not zero")
    end = r.at // 8
    if end < len(data) and data[end] != 0:
        raise ValueError("no command end")
    track = mido.MidiTrack()
    rest = 0
    for value, scale, quarters, tempo in events:
        ticks = round(quarters * 480)
        track.append(mido.MetaMessage("set_tempo", tempo=round(60000000 / tempo), time=rest))
        rest = 0
        seconds += quarters * 60 / tempo
        if value == 0:
            rest += ticks
            continue
        pitch = 57 + 12 * scale + value - 10 + 12  # scale 0 has A at 440 Hz
        track.append(mido.Message("note_on", note=pitch, velocity=100, time=0))
        track.append(mido.Message("note_off", note=pitch, velocity=0, time=ticks))
    track.append(mido.MetaMessage("end_of_track", time=rest))
    midi = mido.MidiFile(ticks_per_beat=480)
    midi.tracks.append(track)
    out = io.BytesIO()
    midi.save(file=out)
    return out.getvalue(), seconds
