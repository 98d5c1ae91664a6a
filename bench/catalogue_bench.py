#!/usr/bin/env python3
"""The catalogue's costs on collections of 1,000 and 10,000 archives, from one run of each rip.

Usage: bench/catalogue_bench.py [--jobs N] [--rounds N] [--build DIR]

Builds voxlet-cli (the native preset unless --build names another build folder), makes the
collections once (bench/make_corpus.py --collection, kept under build/bench/), then at each size
rips the collection with the same options into fresh folders: in each round plainly and with a
new catalogue (in turns, the one first that went second the round before) and again with nothing
changed; then once with a new catalogue and --dedupe. Prints a table of wall seconds and peak
resident memory of each rip, and the five figures with their goals, from the rounds' medians
(with each round's catalogue rip against the plain rip of its round, to show their spread).

The folders are removed at the end (and any left by a stopped run at the start, before any rip):
a file system that has just freed many inodes allocates new ones more slowly for a while, and the
rounds in turns share that between the plain and the catalogue rips instead of giving it to
whichever came first.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIZES = [1000, 10000]


def timed(cmd):
    """Wall seconds and peak resident KiB of one command."""
    res = subprocess.run(["/usr/bin/time", "-f", "%e %M"] + cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         text=True)
    if res.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(cmd), res.stderr))
    secs, kib = res.stderr.strip().splitlines()[-1].split()
    return float(secs), int(kib)


def disk_kib(folder):
    # du counts a file with several names once.
    return int(subprocess.run(["du", "-sk", folder], check=True, capture_output=True, text=True).stdout.split()[0])


def query(db, sql):
    return subprocess.run(["sqlite3", db, sql], check=True, capture_output=True, text=True).stdout.strip()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--jobs", type=int, default=4)
    # This machine's disk gives one rip anywhere within some 10% of another's time: five rounds
    # give medians that three did not hold still.
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--build", default=os.path.join(top, "build", "native"))
    args = parser.parse_args()
    subprocess.run(["cmake", "--build", args.build, "-j", "6", "--target", "voxlet_cli"], check=True,
                   stdout=subprocess.DEVNULL)
    cli = os.path.join(args.build, "src", "voxlet-cli")
    work = os.path.join(top, "build", "bench", "catalogue")
    shutil.rmtree(work, ignore_errors=True)  # the last run's folders
    rows, figures = [], {}
    for n in SIZES:
        collection = os.path.join(top, "build", "bench", "collection-%d" % n)
        subprocess.run([sys.executable, os.path.join(top, "bench", "make_corpus.py"), "--collection", collection, str(n)],
                       check=True)
        rip = [cli, "rip", "-q", "-j", str(args.jobs)]
        rounds = [{name: os.path.join(work, "%s-%d-%d" % (name, n, r)) for name in ("plain", "catalogue")}
                  for r in range(args.rounds)]
        dedupe = os.path.join(work, "dedupe-%d" % n)
        made = {"plain": [], "catalogue": [], "unchanged re-run": []}
        for r, folders in enumerate(rounds):
            for name in (("plain", "catalogue") if r % 2 == 0 else ("catalogue", "plain")):
                out = folders[name]
                catalogue = ["--catalogue", out + ".db"] if name == "catalogue" else []
                made[name].append(timed(rip + ["-o", out] + catalogue + [collection]))
                if name == "catalogue":
                    made["unchanged re-run"].append(timed(rip + ["-o", out] + catalogue + [collection]))
        made["catalogue --dedupe"] = [timed(rip + ["-o", dedupe, "--catalogue", dedupe + ".db", "--dedupe", collection])]
        # Each round's catalogue rip against the plain rip beside it: how far the rounds spread.
        paired = sorted(c[0] / p[0] for c, p in zip(made["catalogue"], made["plain"]))
        runs = {}
        for name, times in made.items():
            for r, (secs, kib) in enumerate(times):
                rows.append((n, name + (" (round %d)" % (r + 1) if len(times) > 1 else ""), secs, kib))
            runs[name] = (statistics.median(t[0] for t in times), statistics.median(t[1] for t in times))
        cat, plain = rounds[0]["catalogue"], rounds[0]["plain"]
        pieces = int(query(cat + ".db", "SELECT COUNT(*) FROM pieces"))
        figures[n] = {
            "runs": runs,
            "paired": paired,
            "pieces": pieces,
            "distinct": int(query(cat + ".db", "SELECT COUNT(DISTINCT sha256) FROM pieces")),
            "db": os.path.getsize(cat + ".db"),
            "disk": disk_kib(cat),
            "disk dedupe": disk_kib(dedupe),
        }
    shutil.rmtree(work, ignore_errors=True)  # some GiB; and a later run starts on a settled file system
    print("Collections of titles in many builds (bench/make_corpus.py --collection), rip -j %d, %d rounds\n"
          % (args.jobs, args.rounds))
    print("| archives | rip | wall s | peak RSS MiB |")
    print("|---:|---|---:|---:|")
    for n, name, secs, kib in rows:
        print("| %d | %s | %.2f | %.1f |" % (n, name, secs, kib / 1024))
    big, small = figures[SIZES[-1]], figures[SIZES[0]]
    ratio = lambda a, b: a / b if b else float("nan")
    print("\n| figure (%d archives, medians of the rounds) | value | goal |" % SIZES[-1])
    print("|---|---:|---|")
    print("| catalogue rip / plain rip, time | %.2fx | at most 1.1x |"
          % ratio(big["runs"]["catalogue"][0], big["runs"]["plain"][0]))
    print("| the same, round by round (each against the plain rip of its round) | %s | |"
          % ", ".join("%.2fx" % x for x in big["paired"]))
    print("| unchanged re-run / first run, time | %.1f%% | at most 5%% |"
          % (100 * ratio(big["runs"]["unchanged re-run"][0], big["runs"]["catalogue"][0])))
    print("| catalogue rip's peak memory, %d / %d archives | %.2fx | at most 1.2x |"
          % (SIZES[-1], SIZES[0], ratio(big["runs"]["catalogue"][1], small["runs"]["catalogue"][1])))
    print("| plain rip's peak memory, %d / %d archives (for comparison) | %.2fx | |"
          % (SIZES[-1], SIZES[0], ratio(big["runs"]["plain"][1], small["runs"]["plain"][1])))
    print("| catalogue bytes per piece (%d pieces, %d distinct) | %.0f | |"
          % (big["pieces"], big["distinct"], ratio(big["db"], big["pieces"])))
    print("| disk without / with --dedupe | %.1f / %.1f MiB (%.0f%% saved) | |"
          % (big["disk"] / 1024, big["disk dedupe"] / 1024, 100 * (1 - ratio(big["disk dedupe"], big["disk"]))))


if __name__ == "__main__":
    main()
