#!/usr/bin/env python3
"""Rips a generated collection with --catalogue and reads the catalogue back with the real
sqlite3 command: what it records is what stands on disk, re-runs rip only what is new, moved
archives are known by their bytes, --dedupe stores each piece once, a run killed at any point
leaves whole archives for the next to complete, and an older catalogue is brought to the new
schema.

Usage: check_catalogue.py [--run WRAPPER] VOXLET_CLI WORKDIR
"""
import hashlib
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "media"))
from support import Checks, tool_arguments  # noqa: E402
from collection import Collection, midi  # noqa: E402

WRAPPER, CLI, WORK, WINDOWS = tool_arguments()
check = Checks()
failures = check.failures


def tool_path(path):
    return "Z:" + path.replace("/", "\\") if WINDOWS and path.startswith("/") else path


def host_path(path):
    return path[2:].replace("\\", "/") if WINDOWS and path.startswith("Z:\\") else path


def tool(*args):
    """The command line that runs the tool with these arguments, its paths as it takes them."""
    return WRAPPER + [CLI, *map(tool_path, args)]


def rip(*args, kinds="all"):
    """The run's JSON objects, by source."""
    r = subprocess.run(tool("rip", "--exact", "-k", kinds, "--json", *args), stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE)
    check(r.returncode == 0, f"rip {args}: status {r.returncode}: {r.stderr.decode(errors='replace')}")
    runs = {}
    for o in map(json.loads, r.stdout.decode().splitlines()):
        for key in ("written", "shared"):
            if key in o:
                o[key] = [host_path(p) if isinstance(p, str) else p for p in o[key]]
        runs[host_path(o["source"])] = o
    return runs


def sql(db, query):
    out = subprocess.run(["sqlite3", "-batch", "-noheader", "-separator", "\t", db, query], check=True,
                         stdout=subprocess.PIPE).stdout.decode()
    return [[host_path(c) for c in line.split("\t")] for line in out.splitlines()]


# What a catalogue says, without the times of the run and the ids it gave.
DUMP = """
SELECT a.path, a.size, a.sha256, a.vendor, a.name, a.version, a.base_name, a.options, a.scan, a.output_mode,
       a.output_folder, a.output_archive, p.kind, p.sha256, p.size, p.entry, p.offset, p.width, p.height,
       p.duration_ms, p.path, p.flags, (SELECT f.path FROM pieces f WHERE f.id = p.first_copy)
FROM archives a LEFT JOIN pieces p ON p.archive = a.id ORDER BY 1, 16, 17, 21;
"""


def dump(db):
    return sql(db, DUMP)


def files(folder):
    return sorted(os.path.join(r, f) for r, _, fs in os.walk(folder) for f in fs)


def sha(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def snapshot(folder):
    return {p: (os.stat(p).st_ino, os.stat(p).st_mtime_ns) for p in files(folder)}


def check_on_disk(db, out, what):
    """Every piece recorded stands on disk with its bytes, and every file on disk is recorded."""
    rows = sql(db, "SELECT path, sha256, size FROM pieces")
    for path, digest, size in rows:
        check(os.path.isfile(path) and sha(path) == digest and os.path.getsize(path) == int(size),
              f"{what}: {path} is not the piece recorded")
    check(sorted(r[0] for r in rows) == files(out), f"{what}: {len(rows)} pieces recorded, {len(files(out))} on disk")


def kill_delays(coll):
    """When to kill a run of the collection. A program under Wine takes a second or more to start:
    there the kills are spread over the time a whole run takes."""
    if not WINDOWS:
        return (0.005, 0.01, 0.015, 0.02, 0.025, 0.03, 0.035, 0.04, 0.05, 0.06)
    start = time.monotonic()
    rip("-j", "2", "-o", os.path.join(WORK, "timed"), "--catalogue", os.path.join(WORK, "timed.db"), coll)
    whole = time.monotonic() - start
    return tuple(whole * k / 10 for k in range(1, 11))


def damaged_game(path):
    """A game whose one tune is stored with a byte that its CRC-32 does not match."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tune = bytearray(midi([60, 64]))
    tune[tune.index(b"\x90") + 2] ^= 1  # a note's velocity: the tune is still found
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("META-INF/MANIFEST.MF", "MIDlet-Name: Broken\r\nMIDlet-Vendor: Acme\r\nMIDlet-Version: 1.0\r\n")
        z.writestr("snd/tune.mid", bytes(midi([60, 64])))
    data = open(path, "rb").read()
    open(path, "wb").write(data.replace(midi([60, 64]), bytes(tune)))
    return path


def check_unchanged_reports(maker):
    """An archive not ripped again reports what its rip found: its counts, its damaged entries
    and the archive its pieces went into, in text and in JSON, with the same status."""
    games = os.path.join(WORK, "reports")
    jars = [maker.game(os.path.join(games, "a.jar"), 1, 0), damaged_game(os.path.join(games, "broken.jar"))]
    # What the re-run leaves out: the counts of candidates not taken, and what this run wrote.
    dropped = re.compile(r", \d+ (rejected|truncated) \([^)]*\)")
    for mode, fmt in [(m, f) for m in ("-o", "-z") for f in ("text", "json")]:
        where = os.path.join(WORK, f"reports{mode}-{fmt}")
        args = tool("rip", "--exact", "-k", "all", *(["--json"] if fmt == "json" else []), mode, where,
                    "--catalogue", where + ".db", *jars)
        first, again = (subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE) for _ in range(2))
        what = f"unchanged report {mode} {fmt}"
        check(first.returncode == again.returncode == 1, f"{what}: status {first.returncode}, {again.returncode}")
        check(again.stderr == first.stderr and b"CRC-32 mismatch" in again.stderr, f"{what}: {again.stderr!r}")
        lines = [first.stdout.decode().splitlines(), again.stdout.decode().splitlines()]
        check(len(lines[0]) == len(lines[1]) == 2, f"{what}: {lines}")
        for was, now in zip(*lines):
            if fmt == "text":
                source, rest = was.split(": ", 1)
                check(now == f"{source}: unchanged, {dropped.sub('', rest)}", f"{what}: {now!r} after {was!r}")
                continue
            was, now = json.loads(was), json.loads(now)
            for key in ("rejected", "truncated"):
                was[key] = dict.fromkeys(was[key], 0)
            expected = dict(was, candidates=[], written=[], unchanged=True)
            check(now == expected, f"{what}: {now} after {was}")
        if mode == "-z" and fmt == "text":
            check(all(" -> " in line for line in lines[1]), f"{what}: no archive named")


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    maker = Collection()
    coll, out, db = os.path.join(WORK, "coll"), os.path.join(WORK, "out"), os.path.join(WORK, "c.db")
    jars = maker.make(coll, titles=3, variants=3)

    # The first run records every archive and every piece it wrote.
    first = rip("-o", out, "--catalogue", db, coll)
    check(len(first) == 9 and not any(o.get("unchanged") for o in first.values()), f"first run: {first.keys()}")
    check(sql(db, "SELECT COUNT(*) FROM archives") == [["9"]], "first run: archives recorded")
    check_on_disk(db, out, "first run")
    check(sql(db, "PRAGMA user_version") == [["6"]] and sql(db, "PRAGMA journal_mode") == [["wal"]],
          "first run: schema and journal")
    before = dump(db)

    # Nothing changed: nothing ripped, nothing on disk touched, the same catalogue.
    disk = snapshot(out)
    again = rip("-o", out, "--catalogue", db, coll)
    check(all(o.get("unchanged") and o["written"] == [] for o in again.values()), "re-run: something was ripped")
    check(snapshot(out) == disk, "re-run: files on disk changed")
    check(dump(db) == before, "re-run: the catalogue changed")

    check_unchanged_reports(maker)

    # Other options are another rip (into another folder, not to number on past the first).
    shutil.copy(db, os.path.join(WORK, "other.db"))
    other = rip("-o", os.path.join(WORK, "png"), "--catalogue", os.path.join(WORK, "other.db"), jars[0], kinds="png")
    check(not other[jars[0]].get("unchanged"), "other options: taken for unchanged")

    # One archive added: only it is ripped.
    added = maker.game(os.path.join(coll, "t09", "v0.jar"), 9, 0)
    runs = rip("-o", out, "--catalogue", db, coll)
    check([s for s, o in runs.items() if not o.get("unchanged")] == [added], f"one added: ripped {runs.keys()}")
    check_on_disk(db, out, "one added")

    # Moved and renamed, or only touched: known by its bytes, its records kept under its new path.
    moved = os.path.join(coll, "elsewhere", "renamed.jar")
    os.makedirs(os.path.dirname(moved))
    os.rename(jars[0], moved)
    os.utime(jars[1], (1e9, 1e9))
    runs = rip("-o", out, "--catalogue", db, coll)
    check(all(o.get("unchanged") for o in runs.values()), f"moved: ripped {[s for s, o in runs.items() if not o.get('unchanged')]}")
    check(sql(db, "SELECT COUNT(*) FROM archives WHERE path = '" + tool_path(moved) + "'") == [["1"]] and
          sql(db, "SELECT COUNT(*) FROM archives WHERE path = '" + tool_path(jars[0]) + "'") == [["0"]], "moved: path not updated")
    check(sql(db, "SELECT COUNT(*) FROM archives") == [["10"]], "moved: archives")
    check(sql(db, "SELECT COUNT(*) FROM pieces") == [[str(len(files(out)))]], "moved: pieces")

    # Windows finds a file by its name in any letter case: so spelled, an archive is the same one.
    if WINDOWS:
        runs = rip("-o", tool_path(out).upper(), "--catalogue", db, tool_path(moved).upper())
        check([o.get("unchanged") for o in runs.values()] == [True], f"another spelling: ripped {runs.keys()}")
        check(sql(db, "SELECT COUNT(*) FROM archives") == [["10"]], "another spelling: archives")

    # --force rips all again.
    runs = rip("-o", out, "--catalogue", db, "--force", coll)
    check(not any(o.get("unchanged") for o in runs.values()), "force: an archive was skipped")
    check(sql(db, "SELECT COUNT(*) FROM archives") == [["10"]], "force: archives")

    # Titles and variants: each build alone holds its own tune.
    titles = sql(db, "SELECT name, variants FROM titles ORDER BY name")
    check(titles == [["Title 0", "3"], ["Title 1", "3"], ["Title 2", "3"], ["Title 9", "1"]], f"titles: {titles}")
    only = sql(db, "SELECT name, version, entry FROM variant_only_pieces WHERE name <> 'Title 9' ORDER BY 1, 2")
    check(only == [[f"Title {t}", f"1.{v}", "snd/build.mid"] for t in range(3) for v in range(3)], f"variant only: {only}")

    # Workers in parallel write the catalogue that one writes.
    for jobs in ("1", "4"):
        rip("-j", jobs, "-o", os.path.join(WORK, "j" + jobs), "--catalogue", os.path.join(WORK, f"j{jobs}.db"), coll)
    one, four = (dump(os.path.join(WORK, f"j{j}.db")) for j in ("1", "4"))
    # The options name the output folder in the tool's own form.
    strip = lambda rows: [[re.sub(r"([/\\])j[14]\b", r"\1j", c) for c in r] for r in rows]
    check(strip(one) == strip(four), "-j 4: another catalogue than -j 1")

    # Stored once: every distinct piece has one file, every other name of it is a link to it.
    dd, ddb = os.path.join(WORK, "dedupe"), os.path.join(WORK, "dedupe.db")
    runs = rip("-o", dd, "--catalogue", ddb, "--dedupe", coll)
    check_on_disk(ddb, dd, "dedupe")
    inodes = {os.stat(p).st_ino for p in files(dd)}
    distinct = sql(ddb, "SELECT COUNT(DISTINCT sha256) FROM pieces")[0][0]
    check(len(inodes) == int(distinct), f"dedupe: {len(inodes)} files for {distinct} distinct pieces")
    shared = sum(len(o.get("shared", [])) for o in runs.values())
    flagged = sql(ddb, "SELECT COUNT(*) FROM pieces WHERE first_copy IS NOT NULL AND flags LIKE '%shared%'")[0][0]
    total = sql(ddb, "SELECT COUNT(*) FROM pieces")[0][0]
    check(shared == int(flagged) == int(total) - int(distinct), f"dedupe: {shared} said shared, {flagged} recorded")
    wrong = sql(ddb, "SELECT p.path FROM pieces p JOIN pieces f ON f.id = p.first_copy "
                     "WHERE f.sha256 <> p.sha256 OR f.first_copy IS NOT NULL")
    check(wrong == [], f"dedupe: pieces pointing at another's bytes: {wrong}")

    # list says which pieces of a new build a rip would store once: all but the build's own tune.
    build = maker.game(os.path.join(WORK, "new", "v7.jar"), 1, 7)
    listed = subprocess.run(tool("list", "--catalogue", ddb, "--json", "-o", dd, build), stdout=subprocess.PIPE,
                            check=True).stdout
    pieces = json.loads(listed)["pieces"]
    firsts = {r[0] for r in sql(ddb, "SELECT path FROM pieces WHERE first_copy IS NULL")}
    check([p["entry"] for p in pieces if "shared" not in p] == ["snd/build.mid"] and
          all(host_path(p["shared"]) in firsts for p in pieces if "shared" in p), f"list: shared {pieces}")
    text = subprocess.run(tool("list", "--catalogue", ddb, build), stdout=subprocess.PIPE, check=True).stdout.decode()
    check(sum("\tshared " in line for line in text.splitlines()) == len(pieces) - 1, f"list: {text}")
    if WINDOWS:
        # A catalogued archive in another letter case is itself: its own first copies are not shared.
        def own(spelling):
            listed = subprocess.run(tool("list", "--catalogue", ddb, "--json", "-o", dd, spelling), stdout=subprocess.PIPE,
                                    check=True).stdout
            return [p["entry"] for p in json.loads(listed)["pieces"] if "shared" not in p]
        check(own(tool_path(jars[2]).upper()) == own(jars[2]) != [], f"list in another spelling: {own(jars[2])}")
    missing = subprocess.run(tool("list", "--catalogue", os.path.join(WORK, "none.db"), build), capture_output=True)
    check(missing.returncode == 1 and not os.path.exists(os.path.join(WORK, "none.db")), "list: a missing catalogue")

    # Where no link can be made (another file system), the piece is only recorded, at its first copy.
    if os.path.isdir("/dev/shm") and os.stat("/dev/shm").st_dev != os.stat(WORK).st_dev:
        shm = os.path.join("/dev/shm", f"voxlet-catalogue-{os.getpid()}")
        try:
            xdb = os.path.join(WORK, "cross.db")
            rip("-o", shm, "--catalogue", xdb, "--dedupe", jars[1])
            xout = os.path.join(WORK, "cross")
            runs = rip("-o", xout, "--catalogue", xdb, "--dedupe", jars[2])
            mine = sql(xdb, "SELECT p.path, p.sha256 FROM pieces p JOIN archives a ON a.id = p.archive WHERE a.path = '"
                       + tool_path(jars[2]) + "' AND p.first_copy IS NOT NULL")
            # All but the build's own tune.
            pieces = int(sql(xdb, "SELECT COUNT(*) FROM pieces p JOIN archives a ON a.id = p.archive WHERE a.path = '"
                             + tool_path(jars[2]) + "'")[0][0])
            check(len(mine) == pieces - 1 and all(p.startswith(shm) and sha(p) == d for p, d in mine),
                  f"no links: shared pieces {mine}")
            check(len(files(xout)) == 1 and runs[jars[2]]["written"] == files(xout),
                  f"no links: written {files(xout)}")
        finally:
            shutil.rmtree(shm, ignore_errors=True)

    # Into new archives: each piece is its entry, recorded with the entry's bytes.
    zdb, zout = os.path.join(WORK, "zip.db"), os.path.join(WORK, "zips")
    rip("-z", zout, "--catalogue", zdb, "--dedupe", jars[1], jars[2])
    rows = sql(zdb, "SELECT a.output_archive, p.path, p.sha256, p.first_copy FROM pieces p JOIN archives a ON a.id = p.archive")
    check(len({r[0] for r in rows}) == 2 and all(r[3] == "" for r in rows), f"zip: {len(rows)} pieces recorded")
    for archive, entry, digest, _ in rows:
        with zipfile.ZipFile(archive) as z:
            check(hashlib.sha256(z.read(entry)).hexdigest() == digest, f"zip: {archive} {entry} is not the piece recorded")

    # An archive whose records the catalogue refuses fails the run, named; the others are recorded.
    fdb, fout = os.path.join(WORK, "refused.db"), os.path.join(WORK, "refused")
    rip("-o", fout, "--catalogue", fdb, jars[1])
    sql(fdb, "CREATE TRIGGER refuse BEFORE INSERT ON archives WHEN NEW.path = '" + tool_path(jars[2]) +
        "' BEGIN SELECT RAISE(ABORT, 'refused'); END")
    r = subprocess.run(tool("rip", "--exact", "-k", "all", "-q", "-j", "2", "-o", fout, "--catalogue", fdb, coll),
                       capture_output=True)
    err = r.stderr.decode(errors="replace")
    check(r.returncode == 1 and any(line.startswith(tool_path(jars[2]) + ": ") and "refused" in line
                                    for line in err.splitlines()), f"refused: status {r.returncode}: {err}")
    jar_count = sum(f.endswith(".jar") for _, _, fs in os.walk(coll) for f in fs)
    check(sql(fdb, "SELECT COUNT(*) FROM archives") == [[str(jar_count - 1)]], "refused: the other archives")

    # Killed at any point: the catalogue opens and holds whole archives only, each as the
    # uninterrupted run recorded it; the next run completes it, each piece where that run put it
    # (a piece is written whole under its name or not at all).
    reference = os.path.join(WORK, "j1.db")
    whole = {}
    for row in sql(reference, "SELECT a.path, group_concat(p.kind || p.sha256 || p.entry || p.offset, ' ') FROM archives a "
                              "JOIN pieces p ON p.archive = a.id GROUP BY a.id"):
        whole[row[0]] = sorted(row[1].split())
    content = ("SELECT a.path, a.sha256, a.vendor, a.name, a.version, p.kind, p.sha256, p.size, p.entry, p.offset, "
               "p.flags, p.path FROM archives a JOIN pieces p ON p.archive = a.id ORDER BY 1, 9, 10, 6, 7")
    # Each piece's path within its rip's folder.
    within = lambda db, folder: [r[:-1] + [os.path.relpath(r[-1], folder)] for r in sql(db, content)]
    kdb, kout = os.path.join(WORK, "killed.db"), os.path.join(WORK, "killed")
    for delay in kill_delays(coll):
        run = subprocess.Popen(tool("rip", "--exact", "-k", "all", "-q", "-j", "2", "-o", kout, "--catalogue", kdb, coll),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(delay)
        run.send_signal(signal.SIGKILL)
        run.wait()
        if not os.path.exists(kdb):
            continue
        check(sql(kdb, "PRAGMA integrity_check") == [["ok"]], f"killed after {delay} s: the catalogue is damaged")
        # Killed before its schema was made: an empty database, which the next run takes.
        if sql(kdb, "PRAGMA user_version") == [["0"]]:
            check(sql(kdb, "SELECT COUNT(*) FROM sqlite_master") == [["0"]], f"killed after {delay} s: half a schema")
            continue
        for row in sql(kdb, "SELECT a.path, group_concat(p.kind || p.sha256 || p.entry || p.offset, ' ') FROM archives a "
                            "LEFT JOIN pieces p ON p.archive = a.id GROUP BY a.id"):
            check(sorted((row[1] or "").split()) == whole.get(row[0]), f"killed after {delay} s: {row[0]} is not whole")
    rip("-j", "2", "-o", kout, "--catalogue", kdb, coll)
    check(within(kdb, kout) == within(reference, os.path.join(WORK, "j1")),
          "killed: the next run did not complete the catalogue as one run makes it")
    for path, digest in sql(kdb, "SELECT path, sha256 FROM pieces"):
        check(os.path.isfile(path) and sha(path) == digest, f"killed: {path} is not the piece recorded")

    # An older catalogue is brought to this schema and keeps what it held.
    old = os.path.join(WORK, "v1.db")
    subprocess.run(["sqlite3", old], input=open(os.path.join(os.path.dirname(__file__), "schema-v1.sql"), "rb").read(),
                   check=True)
    runs = rip("-o", os.path.join(WORK, "v1"), "--catalogue", old, jars[1])
    check(sql(old, "PRAGMA user_version") == [["6"]], "migration: version")
    check(sql(old, "SELECT path FROM archives ORDER BY id") == [["/games/old.jar"], [jars[1]]], "migration: archives")
    check(sql(old, "SELECT archive, COUNT(*) FROM pieces WHERE first_copy IS NULL GROUP BY 1") ==
          [["1", "1"], ["2", str(len(runs[jars[1]]["written"]))]], "migration: pieces")
    check(sql(old, "SELECT name, variants FROM titles ORDER BY name") == [["Old", "1"], ["Title 0", "1"]],
          "migration: titles")
    check(sql(old, "SELECT COUNT(*) FROM variant_only_pieces") == sql(old, "SELECT COUNT(*) FROM pieces"),
          "migration: the pieces of titles of one variant are that variant's alone")
    check(sql(old, "SELECT COUNT(*) FROM pieces WHERE copy_path IS NULL AND copy_size IS NULL AND copy_sha256 IS NULL")
          == sql(old, "SELECT COUNT(*) FROM pieces"), "migration: copies")

    if failures:
        sys.exit(f"{len(failures)} failures")
    print("catalogue checks out")


if __name__ == "__main__":
    main()
