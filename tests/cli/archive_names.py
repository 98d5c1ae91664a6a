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


def zip_bytes(entries, sharer=None):
    """Stored entries (name, data, CRC flip) with their names' bytes as they stand, bit 11 clear;
    with sharer, one more central record of that name on the last entry's local header."""
    def fields(name, data, bad):
        return struct.pack("<HHHHHIIIHH", 10, 0, 0, 0, 0, zlib.crc32(data) ^ bad, len(data), len(data), len(name), 0)

    def record(name, data, bad, at):
        return b"PK\1\2" + struct.pack("<H", 20) + fields(name, data, bad) + struct.pack("<HHHII", 0, 0, 0, 0, at) + name

    out, central, last = b"", b"", 0
    for name, data, bad in entries:
        last = len(out)
        central += record(name, data, bad, last)
        out += b"PK\3\4" + fields(name, data, bad) + name + data
    if sharer:
        central += record(sharer, *entries[-1][1:], last)
    count = len(entries) + bool(sharer)
    end = struct.pack("<4sHHHHIIH", b"PK\5\6", 0, 0, count, count, len(central), len(out), 0)
    return out + central + end


def jar(path):
    """The broken name's entry has a wrong CRC. The CP437 entry ends in a picture cut short: a
    candidate of the scan."""
    with open(path, "wb") as f:
        f.write(zip_bytes([(b"META-INF/MANIFEST.MF", MANIFEST, 0), (CP437, png(3) + png(5)[:40], 0), (BROKEN, png(4), 1)]))


def parts(data, separator):
    """data as the tool reads a nested name or a path: each part by itself."""
    return "".join(cp1252(p) if i % 2 == 0 else p.decode() for i, p in enumerate(re.split(b"(" + separator + b")", data)))


VENDOR, NAME = cp1252(b"Soci\xe9t\xe9 \x93Q\x94"), cp1252(b"Caf\xc3\xa9 \x80uro")
BASE = f"{VENDOR} - {NAME} - 1.0"
SHOWN = [shown(cp1252(CP437)), shown(cp1252(BROKEN))]
RAW_CONTROL = re.compile("[\x00-\x08\x0b-\x1f\x7f-\x9f]")  # a tab or a line break only between fields


# The user's own paths and values, in Latin-1 where the system passes bytes (one with a byte pair
# that UTF-8 would take): each folder of a path is read by itself, as each part of a nested
# entry's name is.
FOLDER, OUT, ZIPS, CATALOGUE, ELAN = b"d\xe9p\xf4t \xc3\xa9", b"s\xfbr", b"z\xeep.zip", b"c\xe0t.db", b"\xc9lan"
GAME = "caf\u00e9.jar".encode()  # UTF-8, as the entry holding an archive is named
INNER = GAME + b"!/\xfcber.png"    # a member named in Latin-1 inside it
SHARED = b"\xe9t\xe9.bin"


def user_paths(native, sep, check, run, json_lines):
    """Paths and names given on the command line that are not UTF-8 (on Windows the arguments
    come as UTF-16: the same names in Unicode) are shown by the rule of entry names, the JSON
    giving their bytes; the files are found and written at their bytes."""
    # What the command line carries, and the name on disk.
    arg = (lambda raw: raw) if native else (lambda raw: parts(raw, b"/"))
    disk = (lambda raw: raw) if native else (lambda raw: parts(raw, b"/").encode())
    path = lambda *raw: b"/".join(raw)
    source = path(FOLDER, GAME)
    os.mkdir(disk(FOLDER))
    manifest = "Manifest-Version: 1.0\nMIDlet-Name: Jeu \u30b2\u30fc\u30e0\nMIDlet-Vendor: V\nMIDlet-Version: 1.0\n"
    inner = zip_bytes([(INNER.split(b"!/")[1], png(2), 0)])
    with open(disk(source), "wb") as f:
        # The last entry's local header is another record's too: damage whose detail quotes its name.
        f.write(zip_bytes([(b"META-INF/MANIFEST.MF", manifest.encode(), 0), (b"a.png", png(3), 0), (GAME, inner, 0),
                           (SHARED, b"data", 0)], b"copy.bin"))
    game, shown = arg(source), parts(source, b"/")
    base = lambda vendor="V": f"{vendor} - Jeu \u30b2\u30fc\u30e0 - 1.0"
    piece = lambda folder, n, b=base(): sep.join([cp1252(folder), b, "Png's", f"{b} - File 0{n}.png"])
    summary = f"{shown}: 2 pieces (png 2)"
    # (arguments, lines wanted on standard output, on standard error, files wanted on disk)
    cases = [
        (["info", game], [f"File: {shown}\n"], [], []),
        (["list", game], [f"png\t{parts(INNER, b'!/')}\t0\t"], [], []),
        (["list", "-o", arg(OUT), game], [piece(OUT, 2)], [], []),
        (["test", arg(path(FOLDER, b"none.jar"))], [],
         [f"{cp1252(FOLDER)}/none.jar: cannot open '{cp1252(FOLDER)}{sep}none.jar': "], []),
        (["rip", "-o", arg(OUT), game], [summary], [], [path(OUT, base().encode())]),
        (["rip", "-o", arg(FOLDER), "--vendor", arg(ELAN), game], [summary], [],
         [path(FOLDER, base(cp1252(ELAN)).encode())]),
        (["rip", "-o", arg(b"walked"), arg(FOLDER)], [f"{cp1252(FOLDER)}{sep}{GAME.decode()}: 2 pieces"],
         [], [b"walked/" + base().encode()]),
        (["rip", "-z", arg(ZIPS), game], [summary, f" -> {cp1252(ZIPS)}\n"], [], [ZIPS]),
        (["rip", "-z", arg(ZIPS), game], [], [f"{shown}: '{cp1252(ZIPS)}' exists (use --overwrite to replace it)"], []),
        (["rip", "--catalogue", arg(CATALOGUE), "--gallery", "-o", arg(OUT), game],
         [summary, f"Gallery: {cp1252(OUT)}{sep}{base()}{sep}index.html"], [], [disk(CATALOGUE)]),
        (["rip", "--catalogue", arg(CATALOGUE), "-o", arg(OUT), game], [f"{shown}: unchanged, 2 pieces"], [], []),
        (["rip", "--catalogue", arg(CATALOGUE), "--vendor", arg(ELAN), "-o", arg(b"v\xe9"), game], [summary], [], []),
    ]
    for args, out_wanted, err_wanted, files in cases:
        out, err = run(*args)
        for want, text, stream in [(w, out, "out") for w in out_wanted] + [(w, err, "err") for w in err_wanted]:
            check(want in text, f"{args}: std{stream} lacks {want!r}: {text!r}")
        for f in files:
            check(os.path.exists(disk(f)), f"{args}: nothing at {f!r}")

    page = open(os.path.join(disk(OUT), base().encode(), b"index.html"), encoding="utf-8").read()
    for want in ["d&#xE9;p&#xF4;t &#xC3;&#xA9;/caf&#xE9;.jar", "caf&#xE9;.jar!/&#xFC;ber.png"]:
        check(want in page, f"the page lacks {want!r}")

    def utf8(raw):
        try:
            raw.decode("utf-8")
        except UnicodeDecodeError:
            return False
        return True

    def check_bytes(what, o, key, raw):
        """o[key] reads raw as the lines do; o[key_hex] gives its bytes where they are not UTF-8."""
        check(o.get(key) == parts(raw, b"!/" if key == "entry" else rb"[/\\]"), f"{what}: {key} {o.get(key)!r}")
        check(o.get(key + "_hex") == (None if utf8(raw) else raw.hex()), f"{what}: {key}_hex {o.get(key + '_hex')!r}")

    # A path's bytes as the tool has them: under Windows, in UTF-8 with its separators.
    seen = lambda separator, *raw: (b"/".join(raw) if native else separator.join(map(cp1252, raw)).encode())
    (info,) = json_lines("info", run("info", "--json", game)[0])
    check_bytes("info", info, "file", seen("/", FOLDER, GAME))
    (listed,) = json_lines("list", run("list", "--json", "-o", arg(OUT), game)[0])
    check_bytes("list", listed, "source", seen("/", FOLDER, GAME))
    nested = [p for p in listed.get("pieces", []) if p.get("entry") == parts(INNER, b"!/")]
    check(len(nested) == 1, f"list: the nested entry: {listed}")
    for p in nested:
        check_bytes("list", p, "entry", INNER)
        check_bytes("list", p, "path", seen(sep, OUT, base().encode(), b"Png's", f"{base()} - File 02.png".encode()))
    (zipped,) = json_lines("rip", run("rip", "--json", "--overwrite", "-z", arg(ZIPS), game)[0])
    check_bytes("rip -z", zipped, "archive", seen(sep, ZIPS))
    (ripped,) = json_lines("rip", run("rip", "--json", "--vendor", arg(ELAN), "-o", arg(OUT), game)[0])
    written = [bytes.fromhex(h) for h in ripped.get("written_hex", [])] if native else [
        w.encode() for w in ripped.get("written", [])]
    check(len(written) == 2 and all(os.path.exists(w.replace(sep.encode(), b"/")) for w in written),
          f"rip: written {ripped}")
    check([parts(w, rb"[/\\]") for w in written] == ripped.get("written"), f"rip: written {ripped.get('written')}")

    # The catalogue keeps the archive's path as the system has it, to find the archive again; a
    # fault's detail is text as the tool prints it.
    db = sqlite3.connect(os.fsdecode(disk(CATALOGUE)))
    db.text_factory = bytes
    stored = db.execute("SELECT path FROM archives").fetchall()
    options = db.execute("SELECT options FROM archives").fetchall()
    details = db.execute("SELECT detail FROM faults").fetchall()
    db.close()
    if native:
        check(stored == [(os.path.abspath(source),)], f"the catalogue's archive path: {stored}")
    check(f"; vendor={cp1252(ELAN)}".encode() in options[0][0], f"the catalogue's options: {options}")
    check(details == [(f"'{cp1252(SHARED)}' uses it".encode(),)], f"the catalogue's fault details: {details}")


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

    with tempfile.TemporaryDirectory() as work:
        os.chdir(work)
        user_paths(len(tool) == 1, sep, check, run, json_lines)
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
