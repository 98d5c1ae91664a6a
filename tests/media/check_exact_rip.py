#!/usr/bin/env python3
"""Rips the media corpus by structure, into folders and into new archives, and checks the result.

Usage: check_exact_rip.py [--run WRAPPER] CLI WORKDIR

Makes the corpus of corpus.py in WORKDIR/corpus, runs `CLI rip --exact -k all` over its archives
into WORKDIR/folders and with -z into WORKDIR/zips (through WRAPPER, such as a Wine launcher, when
given), and checks per archive and kind that exactly the packed files came out, byte for byte,
that nothing came out of the decoys, and that every piece written opens in a real decoder.
"""
import argparse
import collections
import json
import os
import shutil
import subprocess
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corpus  # noqa: E402
import decoders  # noqa: E402
import recovery  # noqa: E402


def cli_path(path, windows):
    # A Windows program under Wine sees the root of this system as drive Z:.
    return "Z:" + path.replace("/", "\\") if windows else path


def rip(wrapper, cli, args):
    res = subprocess.run(wrapper + [cli, "rip", "--exact", "-k", "all", "--json", "-j", "4"] + args,
                         capture_output=True, text=True)
    if res.returncode != 0:
        raise SystemExit(f"rip {' '.join(args)} ended with {res.returncode}:\n{res.stderr}")
    return [json.loads(line) for line in res.stdout.splitlines() if line.startswith("{")]


def kind_of(name, manifest):
    ext = os.path.splitext(name)[1].lower()
    kinds = [k for k, e in manifest["extensions"].items() if e == ext]
    return kinds[0] if kinds else None


def from_folders(root, manifest):
    """base -> kind -> [(name, bytes)] of the pieces written under root."""
    got = collections.defaultdict(lambda: collections.defaultdict(list))
    for base in os.listdir(root):
        for folder, _, files in os.walk(os.path.join(root, base)):
            for f in sorted(files):
                with open(os.path.join(folder, f), "rb") as h:
                    got[base][kind_of(f, manifest)].append((os.path.relpath(os.path.join(folder, f), root), h.read()))
    return got


def from_zips(root, manifest):
    got = collections.defaultdict(lambda: collections.defaultdict(list))
    for f in os.listdir(root):
        with zipfile.ZipFile(os.path.join(root, f)) as z:
            if z.testzip() is not None:
                raise SystemExit(f"{f}: a bad entry")
            for info in z.infolist():
                if not info.filename.endswith("/"):
                    got[f[:-4]][kind_of(info.filename, manifest)].append((f + ":" + info.filename, z.read(info)))
    return got


def compare(what, got, manifest, work, problems):
    """Each archive's pieces per kind against what it packs."""
    cache = {}

    def packed_bytes(rel):
        if rel not in cache:
            with open(os.path.join(work, rel), "rb") as f:
                cache[rel] = f.read()
        return cache[rel]

    bases = {a["base"]: file for file, a in manifest["archives"].items()}
    for base in sorted(set(got) - set(bases)):
        problems.append(f"{what}: pieces of no archive in the corpus: {base}")
    for base, file in sorted(bases.items()):
        entry = manifest["archives"][file]
        for kind in manifest["kinds"]:
            packed = [(rel, packed_bytes(rel)) for rel in entry["packed"].get(kind, [])]
            pieces = got.get(base, {}).get(kind, [])
            r = recovery.recover(packed, pieces)
            for rel in r.missed:
                problems.append(f"{what}: {file} ({entry['archiver']}): {kind} {rel} not written")
            for label in r.junk:
                problems.append(f"{what}: {file}: {kind} piece {label} is no packed file")
            for rel in r.extra:
                problems.append(f"{what}: {file}: the {kind} piece of {rel} runs past its end")
        unknown = got.get(base, {}).get(None, [])
        for label, _ in unknown:
            problems.append(f"{what}: {file}: a piece of no known kind: {label}")


def decode_all(got_sets, problems):
    """Every distinct piece through its kind's decoder, once."""
    seen = {}
    for what, got in got_sets:
        for base in got:
            for kind, pieces in got[base].items():
                for label, data in pieces:
                    key = (kind, recovery.digest(data))
                    if key not in seen:
                        seen[key] = (what, label, data)
    scratch = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"voxlet-decode-{os.getpid()}")
    os.makedirs(scratch, exist_ok=True)
    try:
        for (kind, key), (what, label, data) in sorted(seen.items(), key=lambda s: s[0]):
            if kind is None:
                continue
            path = os.path.join(scratch, key + corpus.EXTENSIONS[kind])
            with open(path, "wb") as f:
                f.write(data)
            why = decoders.check(kind, path)
            if why:
                problems.append(f"{what}: {label} does not decode as {kind}: {why}")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return len(seen)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--run", default="", help="a launcher for CLI, such as a Wine wrapper")
    parser.add_argument("--makers", default=here)
    parser.add_argument("cli")
    parser.add_argument("work")
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    built = os.path.join(work, "corpus")
    manifest = corpus.build(built, 1, os.path.abspath(args.makers))
    games = os.path.join(built, "games")
    wrapper = [args.run] if args.run else []
    windows = args.cli.lower().endswith(".exe")

    folders, zips = os.path.join(work, "folders"), os.path.join(work, "zips")
    os.makedirs(zips)
    os.makedirs(folders)
    reports = rip(wrapper, args.cli, ["-o", cli_path(folders, windows), cli_path(games, windows)])
    rip(wrapper, args.cli, ["-z", cli_path(zips, windows), cli_path(games, windows)])
    problems = []
    got_folders, got_zips = from_folders(folders, manifest), from_zips(zips, manifest)
    compare("folders", got_folders, manifest, built, problems)
    compare("-z", got_zips, manifest, built, problems)
    decoded = decode_all([("folders", got_folders), ("-z", got_zips)], problems)

    packed = sum(len(v) for a in manifest["archives"].values() for v in a["packed"].values())
    rejected = sum(sum(r["rejected"].values()) + sum(r["truncated"].values()) for r in reports)
    print(f"{len(manifest['archives'])} archives, {packed} packed files, {decoded} distinct pieces decoded, "
          f"{rejected} candidates rejected or truncated")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
