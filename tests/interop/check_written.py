#!/usr/bin/env python3
"""Checks the archives that zip_peer_writer wrote with real peers.

Usage: check_written.py FOLDER

For every FOLDER/<name>.zip with its <name>.expected/ (names, attrs, entry N's bytes in file N):
Info-ZIP's `unzip -t` passes, `zipinfo` lists the same names with matching DOS attributes, and
Python's zipfile reads every entry back byte for byte with the same external attributes.
"""
import os
import subprocess
import sys
import zipfile


def zipinfo_attributes(archive):
    """Name -> the attribute column of zipinfo's long listing."""
    out = subprocess.run(["zipinfo", "-l", archive], check=True, capture_output=True).stdout.decode("latin-1")
    found = {}
    for line in out.splitlines():
        parts = line.split(None, 9)
        if len(parts) == 10 and parts[2] == "fat":
            found[parts[9]] = parts[0]
    return found


def check(archive, expected):
    problems = []
    with open(os.path.join(expected, "names"), "rb") as f:
        names = f.read().decode("latin-1").splitlines()
    with open(os.path.join(expected, "attrs")) as f:
        attrs = [int(a) for a in f.read().split()]

    t = subprocess.run(["unzip", "-t", "-q", archive], capture_output=True)
    if t.returncode != 0:
        problems.append("unzip -t: " + (t.stdout + t.stderr).decode("latin-1").strip())

    listed = subprocess.run(["zipinfo", "-1", archive], check=True, capture_output=True).stdout.decode("latin-1")
    if listed.splitlines() != names:
        problems.append("zipinfo names %r, expected %r" % (listed.splitlines(), names))
    columns = zipinfo_attributes(archive)
    for name, attr in zip(names, attrs):
        col = columns.get(name)
        want = ("d" if attr & 0x10 else "-", "-" if attr & 0x01 else "w", "a" if attr & 0x20 else "-")
        if not col or (col[0], col[2], col[4]) != want:
            problems.append("zipinfo attributes of %s: %r for 0x%02x" % (name, col, attr))

    try:
        problems += read_back(archive, names, attrs, expected)
    except (zipfile.BadZipFile, OSError, ValueError) as e:
        problems.append("zipfile: %s" % e)
    return problems


def read_back(archive, names, attrs, expected):
    problems = []
    with zipfile.ZipFile(archive) as z:
        bad = z.testzip()
        if bad is not None:
            problems.append("zipfile: bad CRC in " + bad)
        infos = z.infolist()
        if [i.filename for i in infos] != names:
            problems.append("zipfile names %r" % [i.filename for i in infos])
        for n, info in enumerate(infos[: len(names)]):
            with open(os.path.join(expected, str(n)), "rb") as f:
                want = f.read()
            if z.read(info) != want:
                problems.append("zipfile: bytes of %s differ" % info.filename)
            if info.external_attr != attrs[n]:
                problems.append("zipfile: attributes of %s: 0x%x" % (info.filename, info.external_attr))
    return problems


def main():
    folder = sys.argv[1]
    archives = sorted(f for f in os.listdir(folder) if f.endswith(".zip"))
    if not archives:
        print("no archives in " + folder)
        return 1
    failed = 0
    for a in archives:
        path = os.path.join(folder, a)
        problems = check(path, path[:-4] + ".expected")
        print("%s: %s" % (a, "ok" if not problems else "; ".join(problems)))
        failed += bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
