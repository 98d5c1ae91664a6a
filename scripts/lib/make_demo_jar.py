#!/usr/bin/env python3
"""Writes a small demo game archive: make_demo_jar.py OUTPUT.jar

A manifest that names the game, two MIDI tunes packed in one resource file as games do, an AMR
sound, a WAV beep, two PNG pictures and a GIF: enough for every quick-select of the window to find
something. Everything is made here, byte by byte."""
import math
import struct
import sys
import zipfile
import zlib


def midi(notes):
    track = b""
    for n in notes:
        track += bytes([0x00, 0x90, n, 0x60, 0x60, 0x80, n, 0x40])
    track += b"\x00\xFF\x2F\x00"
    return b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + b"MTrk" + struct.pack(">I", len(track)) + track


def png(size, rgb):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b""
    for y in range(size):
        raw += b"\x00"
        for x in range(size):
            raw += bytes(rgb) if (x // 4 + y // 4) % 2 == 0 else b"\xFF\xFF\xFF"
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def wav(ms=120, freq=880, rate=8000):
    count = rate * ms // 1000
    data = bytes(128 + int(100 * math.sin(2 * math.pi * freq * i / rate)) for i in range(count))
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate, 1, 8)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def amr(frames=10):
    # AMR-NB 12.2 kbit/s frames of silence: a header byte and 31 bytes of speech bits.
    return b"#!AMR\n" + (b"\x3C" + bytes(31)) * frames


def gif():
    # One white pixel.
    return (b"GIF89a" + struct.pack("<HHBBB", 1, 1, 0x80, 0, 0) + b"\xFF\xFF\xFF\x00\x00\x00" +
            b"\x2C" + struct.pack("<HHHHB", 0, 0, 1, 1, 0) + b"\x02\x02\x44\x01\x00\x3B")


def main():
    manifest = ("Manifest-Version: 1.0\r\n"
                "MIDlet-1: Space Run, /icon.png, SpaceRun\r\n"
                "MIDlet-Name: Space Run\r\n"
                "MIDlet-Vendor: Acme\r\n"
                "MIDlet-Version: 1.0.2\r\n"
                "MicroEdition-Profile: MIDP-2.0\r\n"
                "MicroEdition-Configuration: CLDC-1.1\r\n\r\n")
    entries = [
        ("META-INF/MANIFEST.MF", manifest.encode("ascii")),
        ("SpaceRun.class", b"\xCA\xFE\xBA\xBE" + bytes(300)),
        ("icon.png", png(16, (0x2A, 0x6F, 0xD6))),
        ("music.bin", midi([60, 64, 67, 72]) + midi([72, 67, 64, 60, 55])),
        ("sfx/shot.amr", amr()),
        ("sfx/beep.wav", wav()),
        ("gfx.bin", png(32, (0xD6, 0x4A, 0x2A)) + gif()),
    ]
    with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2025, 1, 11, 12, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)


if __name__ == "__main__":
    main()
