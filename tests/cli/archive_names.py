#!/usr/bin/env python3
"""Every printer of voxlet-cli gives valid UTF-8 for an archive whose names are not UTF-8: an
entry named in CP437, one whose name is no encoding at all, a manifest in Windows-1252 mixed with
UTF-8. Such a name is read as Windows-1252, everywhere the same: lines, JSON (where its bytes stay
recoverable), pages, the catalogue, the names of the files and entries written. Run natively,
and as voxlet-cli.exe under Wine.

usage: archive_names.py [EMULATOR] VOXLET_CLI"""
import json
import os
import re
import sqlite3
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "media"))
from support import Checks  # noqa: E402

MANIFEST = (b"Manifest-Version: 1.0\r\nMIDlet-Name: Caf\xc3\xa9 \x80uro\r\n"
            b"MIDlet-Vendor: Soci\xe9t\xe9 \x93Q\x94\r\nMIDlet-Version: 1.0\r\n")
CP437 = b"snd/\x81ber \x82t\x82.png"  # "über été" in CP437: 0x81 is no Windows-1252 character
BROKEN = b"pic/\xc3(\xff\x1b[7m.png"     # a cut UTF-8 sequence, a byte no UTF-8 holds, an ESC


def cp1252(data):
    """data as the tool reads a name that is not UTF-8: the five bytes Windows-1252 leaves out
    stand for the control characters of their value."""
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return "".join(chr(b) if b in (0x81, 0x8D, 0x8F, 0x90, 0x9D) else bytes([b]).decode("cp1252") for b in data)


def shown(text):
    """text as a report line shows it: control characters escaped."""
    names = {"\t": "\\t", "\n": "\\n", "\r": "\\r"}
    return "".join(names.get(c, f"\\x{ord(c):02X}") if ord(c) < 0x20 or 0x7F <= ord(c) < 0xA0 else c for c in text)


def png(width):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + b"\x80" * 4 * width for _ in range(2))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, 2, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def jar(path):
    """Stored entries with their names' bytes as they stand, bit 11 clear; the broken name's entry
    has a wrong CRC. The CP437 entry ends in a picture cut short: a candidate of the scan."""
    entries = [(b"META-INF/MANIFEST.MF", MANIFEST, 0), (CP437, png(3) + png(5)[:40], 0), (BROKEN, png(4), 1)]
    out, central = b"", b""
    for name, data, bad in entries:
        crc = zlib.crc32(data) ^ bad
        fields = struct.pack("<HHHHHIIIHH", 10, 0, 0, 0, 0, crc, len(data), len(data), len(name), 0)
        central += b"PK\1\2" + struct.pack("<H", 20) + fields + struct.pack("<HHHII", 0, 0, 0, 0, len(out)) + name
        out += b"PK\3\4" + fields + name + data
    end = struct.pack("<4sHHHHIIH", b"PK\5\6", 0, 0, len(entries), len(entries), len(central), len(out), 0)
    with open(path, "wb") as f:
        f.write(out + central + end)


VENDOR, NAME = cp1252(b"Soci\xe9t\xe9 \x93Q\x94"), cp1252(b"Caf\xc3\xa9 \x80uro")
BASE = f"{VENDOR} - {NAME} - 1.0"
SHOWN = [shown(cp1252(CP437)), shown(cp1252(BROKEN))]
RAW_CONTROL = re.compile("[\x00-\x08\x0b-\x1f\x7f-\x9f]")  # a tab or a line break only between fields


def main():
    tool = sys.argv[1:]
    sep = "\\" if len(tool) > 1 else "/"  # the system's paths: under the emulator, Windows'
    check = Checks()

    def run(*args):
        r = subprocess.run(tool + list(args), capture_output=True, timeout=300)
        streams = []
        for name, data in (("out", r.stdout), ("err", r.stderr)):
            try:
                text = data.decode("utf-8").replace("\r\n", "\n")
            except UnicodeDecodeError as e:
                check(False, f"{args}: std{name} is not UTF-8: {e}: {data!r}")
                text = data.decode("utf-8", "replace")
            check(not RAW_CONTROL.search(text), f"{args}: a raw control character on std{name}: {text!r}")
            streams.append(text)
        return streams

    def json_lines(args, text):
        try:
            return [json.loads(line) for line in text.splitlines()]
        except ValueError as e:
            check(False, f"{args}: not JSON: {e}: {text!r}")
            return [{}]

    def check_names(what, objects, wanted):
        """The objects name the entries wanted, as the lines do, with the bytes of each."""
        got = {bytes.fromhex(o.get("entry_hex", "")): o.get("entry") for o in objects}
        check(got == {name: cp1252(name) for name in wanted}, f"{what}: {objects}")

    damage = f"g.jar: {SHOWN[1]}: CRC-32 mismatch"
    with tempfile.TemporaryDirectory() as work:
        os.chdir(work)  # relative paths mean the same folder to both systems
        jar("g.jar")
        pieces = lambda *folder: [sep.join([*folder, BASE, "Png's", f"{BASE} - File 0{n}.png"]) for n in (1, 2)]
        # (arguments, lines wanted on standard output, on standard error)
        cases = [
            (["info", "g.jar"], [f"Name: {NAME}\nVendor: {VENDOR}\n"], []),
            (["list", "g.jar"], [f"png\t{SHOWN[0]}\t0\t", f"png\t{SHOWN[1]}\t0\t"] + pieces(), [damage]),
            (["list", "-o", "out", "g.jar"], pieces("out"), [damage]),
            (["list", "--candidates", "g.jar"], [f"truncated\tpng\t{SHOWN[0]}\t"], [damage]),
            (["test", "g.jar"], ["g.jar: 3 entries, 1 damaged"], [damage]),
            (["rip", "-o", "rip", "g.jar"], ["g.jar: 2 pieces (png 2), 1 truncated (png 1), 1 entry damaged"], [damage]),
            (["rip", "--signature", "-k", "png", "-o", "signature", "g.jar"], ["g.jar: 3 pieces (png 3), 1 entry damaged"], [damage]),
            (["rip", "--gallery", "-o", "gallery", "g.jar"], [f"Gallery: gallery{sep}{BASE}{sep}index.html"], [damage]),
            (["rip", "--catalogue", "c.db", "-o", "catalogued", "g.jar"], ["g.jar: 2 pieces"], [damage]),
            (["list", "--catalogue", "c.db", "-o", "catalogued", "g.jar"], pieces("catalogued"), [damage]),
            (["gallery", "c.db"], [f"catalogued{sep}{BASE}{sep}index.html\n"], []),
        ]
        for args, out_wanted, err_wanted in cases:
            out, err = run(*args)
            for want, text, stream in [(w, out, "out") for w in out_wanted] + [(w, err, "err") for w in err_wanted]:
                check(want in text, f"{args}: std{stream} lacks {want!r}: {text!r}")

        # A new archive marks its names as UTF-8: a reader takes them as the tool wrote them.
        run("rip", "-q", "-z", "new.zip", "g.jar")
        with zipfile.ZipFile("new.zip") as z:
            names = z.namelist()
        check(f"{BASE}/Png's/{BASE} - File 02.png" in names, f"the new archive's names: {names}")

        for args in (["info", "--json"], ["list", "--json"], ["test", "--json"], ["rip", "--json", "-o", "json"]):
            out, _ = run(*args, "g.jar")
            o = json_lines(args, out)[0]
            if args[0] == "info":
                check([o.get("name"), o.get("vendor")] == [NAME, VENDOR], f"{args}: {o}")
                continue
            if args[0] == "list":
                check_names(f"{args} pieces", o.get("pieces", []), (CP437, BROKEN))
                check_names(f"{args} candidates", o.get("candidates", []), (CP437,))
            check_names(f"{args} damaged", o.get("damaged", []), (BROKEN,))
            if args[0] == "rip":
                check(o.get("written") == pieces("json"), f"{args}: written {o.get('written')}")

        # Files and folders named from the manifest, in both naming rules.
        for folder in ["rip", "signature", "gallery", "catalogued"]:
            for parent, subfolders, files in os.walk(folder.encode()):
                for name in subfolders + files:
                    try:
                        name.decode("utf-8")
                    except UnicodeDecodeError:
                        check(False, f"{folder}: the file name {os.path.join(parent, name)!r} is not UTF-8")
            check(os.path.isdir(os.path.join(folder, BASE)), f"{folder}: no folder {BASE!r}")

        # The rip's page, and the catalogue's.
        for folder in ["gallery", "catalogued"]:
            page_file = os.path.join(folder, BASE, "index.html")
            page = open(page_file, encoding="utf-8").read() if os.path.exists(page_file) else ""
            check("<title>Caf&#xC3;&#xA9; &#x20AC;uro</title>" in page, f"{folder}: the page's title: {page[:300]!r}")
            check("pic/&#xC3;(&#xFF;&#xFFFD;[7m.png" in page, f"{folder}: the page names the broken entry as the lines do")

        # The catalogue holds the names as the tool prints them.
        db = sqlite3.connect("c.db")
        db.text_factory = bytes  # a column that is not UTF-8 is a fault to report, not an exception
        rows = db.execute("SELECT vendor, name, base_name FROM archives").fetchall()
        check(rows == [tuple(t.encode() for t in (VENDOR, NAME, BASE))], f"catalogued archive {rows}")
        entries = {r[0] for r in db.execute("SELECT entry FROM pieces UNION SELECT entry FROM faults")}
        check(entries == {cp1252(CP437).encode(), cp1252(BROKEN).encode()}, f"catalogued entries {entries}")
        db.close()

    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
