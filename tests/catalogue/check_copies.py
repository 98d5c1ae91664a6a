#!/usr/bin/env python3
"""The playable copies of a rip with --gallery and --catalogue, recorded in the catalogue and
kept by the pages made again from it (`gallery FILE`, and a re-run over the unchanged archive):
the catalogue holds each copy's path, size and SHA-256 as they stand on disk; ffprobe reads each
copy at its source's length; a copy that still holds those bytes is not written again (same
inode and time) and its page plays it; one changed on disk, or missing, is made again, and what
is not a regular file (a link, a FIFO) is neither followed nor opened. An archive written with
--playable alone records its copies by their entry names.

Usage: check_copies.py [--run WRAPPER] VOXLET_CLI WORKDIR
"""
import hashlib
import os
import shutil
import subprocess
import sys
import urllib.parse
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "media"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gallery"))
from collection import midi  # noqa: E402
from durations import close, source_seconds  # noqa: E402
from make_game import amr  # noqa: E402
from support import Checks, tool_arguments  # noqa: E402

WRAPPER, CLI, WORK, WINDOWS = tool_arguments()
check = Checks()
BASE = "Acme - Tune - 1.0"


def tool_path(path):
    return "Z:" + path.replace("/", "\\") if WINDOWS and path.startswith("/") else path


def host_path(path):
    return path[2:].replace("\\", "/") if WINDOWS and path.startswith("Z:\\") else path


def tool(*args):
    r = subprocess.run(WRAPPER + [CLI, *map(tool_path, args)], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       timeout=120)
    check(r.returncode == 0, f"{args}: status {r.returncode}: {r.stderr.decode(errors='replace')}")
    return r.stdout.decode(errors="replace")


def sql(db, query):
    out = subprocess.run(["sqlite3", "-batch", "-noheader", "-separator", "\t", db, query], check=True,
                         stdout=subprocess.PIPE).stdout.decode()
    return [[host_path(c) for c in line.split("\t")] for line in out.splitlines()]


def sha(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def seconds(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        return float(out.stdout)
    except ValueError:
        return None


def stamp(path):
    st = os.lstat(path)
    return st.st_ino, st.st_mtime_ns


def sources():
    """The sounds of the game, by kind: made here and by sox; the Windows build renders no MIDI."""
    folder = os.path.join(WORK, "sources")
    os.makedirs(folder)
    made = {"amr": os.path.join(folder, "b.amr"), "au": os.path.join(folder, "c.au")}
    with open(made["amr"], "wb") as f:
        f.write(amr(40))
    subprocess.run(["sox", "-n", "-r", "8000", "-c", "1", "-e", "mu-law", made["au"], "synth", "0.7", "sine", "440"],
                   check=True)
    made["midi"] = os.path.join(folder, "a.mid")
    with open(made["midi"], "wb") as f:
        f.write(midi([60, 64, 67, 72]))
    return made


def game(made):
    path = os.path.join(WORK, "tune.jar")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("META-INF/MANIFEST.MF",
                   "Manifest-Version: 1.0\nMIDlet-Name: Tune\nMIDlet-Vendor: Acme\nMIDlet-Version: 1.0\n")
        for kind, source in made.items():
            z.write(source, "snd/" + os.path.basename(source))
    return path


def copies(db):
    """kind -> (path, size, sha256) of each copy the catalogue records."""
    return {kind: (path, int(size), digest) for kind, path, size, digest in
            sql(db, "SELECT kind, copy_path, copy_size, copy_sha256 FROM pieces WHERE copy_path IS NOT NULL")}


def plays(page, copy):
    """The page has a player of the copy (linked by its name, quoted)."""
    return f'{urllib.parse.quote(os.path.basename(copy))}"' in page and "<audio" in page


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    made = sources()
    jar = game(made)
    rendered = {"amr", "au"} | (set() if WINDOWS else {"midi"})

    # Without pages there are no copies, and none is recorded.
    plain = os.path.join(WORK, "plain.db")
    tool("rip", "-q", "-o", os.path.join(WORK, "plain"), "--catalogue", plain, jar)
    check(sql(plain, "SELECT COUNT(*) FROM pieces WHERE copy_path IS NULL AND copy_size IS NULL AND copy_sha256 "
                     "IS NULL") == [[str(len(made))]], "no gallery: copies recorded")

    # Into an archive with --playable alone, the copies are entries of it, recorded by their names.
    alone = os.path.join(WORK, "alone.db")
    tool("rip", "-q", "--playable", "-z", os.path.join(WORK, "alone.zip"), "--catalogue", alone, jar)
    with zipfile.ZipFile(os.path.join(WORK, "alone.zip")) as z:
        entries = {kind: (path, len(z.read(path)), hashlib.sha256(z.read(path)).hexdigest())
                   for kind, (path, _, _) in copies(alone).items() if path in z.namelist()}
    check(entries == copies(alone) and set(entries) == rendered,
          f"--playable -z: the copies recorded are not the archive's entries: {copies(alone)}")

    outputs = [("folder", ["-o", os.path.join(WORK, "out")], os.path.join(WORK, "out", BASE, "index.html")),
               ("new archive", ["-z", os.path.join(WORK, "new.zip")], os.path.join(WORK, "new.html"))]
    for name, output, page in outputs:
        db = os.path.join(WORK, name.replace(" ", "-") + ".db")
        tool("rip", "-q", "--gallery", *output, "--catalogue", db, jar)
        recorded = copies(db)
        check(set(recorded) == rendered, f"{name}: copies recorded of {sorted(recorded)}, not {sorted(rendered)}")
        for kind, (path, size, digest) in recorded.items():
            check(os.path.isfile(path) and os.path.getsize(path) == size and sha(path) == digest,
                  f"{name}: {kind}: the copy at {path} is not the one recorded")
            length = seconds(path)
            check(length is not None and close(length, source_seconds(kind, made[kind])),
                  f"{name}: {kind}: ffprobe reads {length} s of its copy")
        before = {kind: stamp(path) for kind, (path, _, _) in recorded.items()}

        # Kept by the pages written from the catalogue and by the re-run, and played.
        for how, args in [("gallery", ["gallery", db]), ("unchanged re-run", ["rip", "--gallery", *output,
                                                                             "--catalogue", db, jar])]:
            out = tool(*args)
            check(how == "gallery" or "unchanged" in out, f"{name}: the re-run ripped again: {out}")
            check({kind: stamp(path) for kind, (path, _, _) in recorded.items()} == before,
                  f"{name}: {how} wrote the recorded copies again")
            text = open(page, encoding="utf-8").read()
            for kind, (path, _, _) in recorded.items():
                check(plays(text, path), f"{name}: {how}: the page does not play the {kind} copy")

        # The AMR's copy, which both builds make, as something else stands in its place.
        path, size, digest = recorded["amr"]
        aside = os.path.join(WORK, "aside.ogg")
        shutil.copyfile(path, aside)
        aside_sha = sha(aside)

        def other_bytes():
            data = bytearray(open(path, "rb").read())
            data[size // 2] ^= 0xFF
            open(path, "wb").write(bytes(data))

        def link():
            os.remove(path)
            os.symlink(aside, path)

        def fifo():
            os.remove(path)
            os.mkfifo(path)

        faults = [("other bytes of the same size", other_bytes, True), ("missing", lambda: os.remove(path), True)]
        if not WINDOWS:  # Wine takes the system's links and FIFOs for what they lead to
            faults += [("a link to its bytes", link, False), ("a FIFO", fifo, False)]
        for fault, make, again in faults:
            if os.path.lexists(path):
                os.remove(path)
            shutil.copyfile(aside, path)
            make()
            there = sha(path) if again and os.path.exists(path) else None
            tool("gallery", db)
            text = open(page, encoding="utf-8").read()
            if again:
                # Not always the same bytes: an Ogg stream's serial number may be drawn at random.
                check(not os.path.islink(path) and os.path.isfile(path) and sha(path) != there,
                      f"{name}: {fault}: not made again")
                length = seconds(path)
                check(length is not None and close(length, source_seconds("amr", made["amr"])),
                      f"{name}: {fault}: ffprobe reads {length} s of the copy made again")
                check(plays(text, path), f"{name}: {fault}: the page does not play the copy made again")
            else:
                # Refused as before: the page says so, and what stands there is left alone.
                check("no copy to play: cannot " in text, f"{name}: {fault}: the page does not say it has no copy")
                check(not os.path.isfile(path) or os.path.islink(path), f"{name}: {fault}: replaced")
                check(sha(aside) == aside_sha, f"{name}: {fault}: the file it leads to was changed")
            for kind in rendered - {"amr"}:
                check(stamp(recorded[kind][0]) == before[kind], f"{name}: {fault}: the {kind} copy was written again")

    if check.failures:
        sys.exit(f"{len(check.failures)} failures")
    print("copies check out")


if __name__ == "__main__":
    main()
