#!/usr/bin/env python3
"""Makes archives with real archivers, and what `unzip -p` says each entry holds.

Usage: make_archives.py [--seeds] OUTDIR

OUTDIR/<name>.zip           an archive made by one tool in one way
OUTDIR/<name>.expected/     entry N's bytes (as unzip -p gives them) in file N
OUTDIR/<name>.expected/names  the entry names, one per line, N counting from 0
A tool that is not installed is left out; the set-up installs all of them.

--seeds makes the same archives from small contents and without the expected bytes: seed inputs
for the fuzz targets, which run faster on small inputs.
"""
import os
import random
import shutil
import subprocess
import sys
import zipfile


def content(root, scale):
    rng = random.Random(20261222)
    files = {
        "META-INF/MANIFEST.MF": b"Manifest-Version: 1.0\r\nMIDlet-Name: Interop Run\r\nMIDlet-Vendor: Peers\r\n"
                                b"MIDlet-Version: 1.2.3\r\n",
        "res/noise.bin": bytes(rng.getrandbits(8) for _ in range(150_000 // scale)),
        "res/text.txt": b"".join(b"line %d of some text that repeats\n" % i for i in range(8000 // scale)),
        "res/empty.dat": b"",
        "res/sub dir/with space.png": b"\x89PNG\r\n\x1a\n" + bytes(rng.getrandbits(8) for _ in range(3000 // scale)),
        "tiny.mid": b"MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60MTrk\x00\x00\x00\x04\x00\xff\x2f\x00",
    }
    for name, data in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    return sorted(files)


def run(args, cwd):
    subprocess.run(args, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def python_zip(path, names, src, method, comment=b"", stub=b""):
    mode = "w"
    if stub:
        with open(path, "wb") as f:
            f.write(stub)
        mode = "a"  # appended behind the stub, offsets counted from the file's start
    with zipfile.ZipFile(path, mode, compression=method) as z:
        for n in names:
            z.write(os.path.join(src, n), n)
        z.comment = comment


def record_expected(archive):
    out = archive[:-4] + ".expected"
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    names = subprocess.run(["zipinfo", "-1", archive], check=True, capture_output=True).stdout.decode("latin-1")
    names = [n for n in names.splitlines() if n and not n.endswith("/")]
    for i, n in enumerate(names):
        data = subprocess.run(["unzip", "-p", archive, n.replace("[", "[[]")], check=True, capture_output=True).stdout
        with open(os.path.join(out, str(i)), "wb") as f:
            f.write(data)
    with open(os.path.join(out, "names"), "w", encoding="latin-1", newline="\n") as f:
        f.write("".join(n + "\n" for n in names))


def main():
    seeds = sys.argv[1] == "--seeds"
    out = os.path.abspath(sys.argv[-1])
    shutil.rmtree(out, ignore_errors=True)
    src = os.path.join(out, "src")
    os.makedirs(src)
    names = content(src, 100 if seeds else 1)
    have = lambda tool: shutil.which(tool) is not None
    made = []

    def make(name, build):
        path = os.path.join(out, name + ".zip")
        build(path)
        made.append(path)

    if have("zip"):
        make("infozip-deflate", lambda p: run(["zip", "-q", "-r", p, "."], src))
        make("infozip-store", lambda p: run(["zip", "-q", "-0", "-r", p, "."], src))
        make("infozip-bzip2", lambda p: run(["zip", "-q", "-Z", "bzip2", "-r", p, "."], src))
        make("infozip-comment", lambda p: (run(["zip", "-q", "-r", p, "."], src),
                                           subprocess.run(["zip", "-q", "-z", p], input=b"An archive comment\n",
                                                          check=True, stdout=subprocess.DEVNULL)))
    make("python-deflate", lambda p: python_zip(p, names, src, zipfile.ZIP_DEFLATED))
    make("python-stored", lambda p: python_zip(p, names, src, zipfile.ZIP_STORED))
    make("python-bzip2", lambda p: python_zip(p, names, src, zipfile.ZIP_BZIP2))
    make("python-stub", lambda p: python_zip(p, names, src, zipfile.ZIP_DEFLATED, comment=b"behind a stub",
                                             stub=b"MZ" + bytes(4094)))
    if have("fastjar"):
        # Data descriptors behind every entry, zero sizes in the local headers.
        make("fastjar", lambda p: run(["fastjar", "-cMf", p, "-C", src, "."], src))
    if have("jar"):
        make("jdk-jar", lambda p: run(["jar", "cf", p, "-C", src, "."], src))
    if have("7z"):
        make("7zip-deflate", lambda p: run(["7z", "a", "-tzip", "-mx=9", p, "."], src))
    if have("bsdtar"):
        make("bsdtar", lambda p: run(["bsdtar", "--format", "zip", "-cf", p, "."], src))

    for path in made if not seeds else []:
        record_expected(path)
    shutil.rmtree(src)
    print("made", len(made), "archives")


if __name__ == "__main__":
    main()
