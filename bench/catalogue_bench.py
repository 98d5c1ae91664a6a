#!/usr/bin/env python3
"""The catalogue's costs on collections of 1,000 and 10,000 archives, from one run of each rip.

Usage: bench/catalogue_bench.py [--jobs N] [--rounds N] [--build DIR] [--no-fresh-fs]

Builds voxlet-cli (the native preset unless --build names another build folder), makes the
collections once (bench/make_corpus.py --collection, kept under build/bench/), then at each size
rips the collection with the same options: in each round plainly and with a new catalogue (in
turns, the one first that went second the round before), the latter again with nothing changed;
then once with a new catalogue and --dedupe. Prints a table of wall seconds and peak resident
memory of each rip, and the five figures with their goals. The time figures are the medians of
the rounds' own ratios: each round's catalogue rip against the plain rip beside it, which the
machine's pace over the minutes of a run moves alike.

Each rip writes onto an ext4 file system of its own, made for it on a loop device over a file in
build/bench/ (on this disk, written past the page cache): a file system that fills, or has just
freed many inodes, makes its next rips slower, whichever kind they are. That takes root,
losetup and mkfs.ext4; without them (or with --no-fresh-fs) each rip goes to a folder of its
own under build/bench/catalogue/, removed after it.
"""
import argparse
import contextlib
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


@contextlib.contextmanager
def fresh_file_system(image, mount):
    """A new, empty ext4 at mount, over the file image, for one rip (and its re-run)."""
    if not os.path.exists(image):
        with open(image, "wb") as f:
            f.truncate(4 << 30)  # sparse: making the file system gives back what a rip wrote
    device = subprocess.run(["losetup", "--direct-io=on", "--find", "--show", image], check=True,
                            capture_output=True, text=True).stdout.strip()
    try:
        subprocess.run(["mkfs.ext4", "-q", "-F", device], check=True)
        os.makedirs(mount, exist_ok=True)
        subprocess.run(["mount", device, mount], check=True)
        try:
            subprocess.run(["sync"], check=True)
            yield mount
        finally:
            subprocess.run(["umount", mount], check=True)
    finally:
        subprocess.run(["losetup", "--detach", device], check=True)


@contextlib.contextmanager
def folder_beside(work, name):
    """A folder for one rip, removed afterwards: the --no-fresh-fs way."""
    path = os.path.join(work, name)
    os.makedirs(path)
    try:
        yield path
    finally:
        shutil.rmtree(path, ignore_errors=True)


def can_make_file_systems():
    return os.geteuid() == 0 and all(shutil.which(t) for t in ("losetup", "mkfs.ext4", "mount"))


def query(db, sql):
    return subprocess.run(["sqlite3", db, sql], check=True, capture_output=True, text=True).stdout.strip()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--jobs", type=int, default=4)
    # This machine gives one rip anywhere within some 10% of another's time: five rounds give
    # medians that three did not hold still.
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--build", default=os.path.join(top, "build", "native"))
    parser.add_argument("--no-fresh-fs", action="store_true", help="rip into folders on this file system")
    args = parser.parse_args()
    fresh = not args.no_fresh_fs and can_make_file_systems()
    subprocess.run(["cmake", "--build", args.build, "-j", "6", "--target", "voxlet_cli"], check=True,
                   stdout=subprocess.DEVNULL)
    cli = os.path.join(args.build, "src", "voxlet-cli")
    work = os.path.join(top, "build", "bench", "catalogue")
    shutil.rmtree(work, ignore_errors=True)  # a stopped run's folders
    os.makedirs(work)

    def place(name):
        if fresh:
            return fresh_file_system(os.path.join(work, "fs.img"), os.path.join(work, "mnt"))
        return folder_beside(work, name)

    rows, figures = [], {}
    for n in SIZES:
        collection = os.path.join(top, "build", "bench", "collection-%d" % n)
        subprocess.run([sys.executable, os.path.join(top, "bench", "make_corpus.py"), "--collection", collection, str(n)],
                       check=True)
        rip = [cli, "rip", "-q", "-j", str(args.jobs)]
        made = {"plain": [], "catalogue": [], "unchanged re-run": []}
        facts = {}
        for r in range(args.rounds):
            for name in (("plain", "catalogue") if r % 2 == 0 else ("catalogue", "plain")):
                with place("%s-%d-%d" % (name, n, r)) as folder:
                    out, db = os.path.join(folder, "out"), os.path.join(folder, "out.db")
                    catalogue = ["--catalogue", db] if name == "catalogue" else []
                    made[name].append(timed(rip + ["-o", out] + catalogue + [collection]))
                    if name == "catalogue":
                        made["unchanged re-run"].append(timed(rip + ["-o", out] + catalogue + [collection]))
                        if r == 0:
                            facts = {
                                "pieces": int(query(db, "SELECT COUNT(*) FROM pieces")),
                                "distinct": int(query(db, "SELECT COUNT(DISTINCT sha256) FROM pieces")),
                                "db": os.path.getsize(db),
                                "disk": disk_kib(out),
                            }
        with place("dedupe-%d" % n) as folder:
            out, db = os.path.join(folder, "out"), os.path.join(folder, "out.db")
            made["catalogue --dedupe"] = [timed(rip + ["-o", out, "--catalogue", db, "--dedupe", collection])]
            facts["disk dedupe"] = disk_kib(out)
        # Each round's rips against its plain rip: the rounds meet the machine at different paces.
        paired = {"catalogue": sorted(c[0] / p[0] for c, p in zip(made["catalogue"], made["plain"])),
                  "unchanged re-run": sorted(u[0] / c[0] for u, c in zip(made["unchanged re-run"], made["catalogue"]))}
        runs = {}
        for name, times in made.items():
            for r, (secs, kib) in enumerate(times):
                rows.append((n, name + (" (round %d)" % (r + 1) if len(times) > 1 else ""), secs, kib))
            runs[name] = (statistics.median(t[0] for t in times), statistics.median(t[1] for t in times))
        figures[n] = dict(facts, runs=runs, paired=paired)
    shutil.rmtree(work, ignore_errors=True)  # the file system's image, or the folders
    print("Collections of titles in many builds (bench/make_corpus.py --collection), rip -j %d, %d rounds, %s\n"
          % (args.jobs, args.rounds, "each rip on an ext4 made for it" if fresh else "rips in folders side by side"))
    print("| archives | rip | wall s | peak RSS MiB |")
    print("|---:|---|---:|---:|")
    for n, name, secs, kib in rows:
        print("| %d | %s | %.2f | %.1f |" % (n, name, secs, kib / 1024))
    big, small = figures[SIZES[-1]], figures[SIZES[0]]
    ratio = lambda a, b: a / b if b else float("nan")
    print("\n| figure (%d archives) | value | goal |" % SIZES[-1])
    print("|---|---:|---|")
    print("| catalogue rip / plain rip, time (median of the rounds' ratios) | %.2fx | at most 1.1x |"
          % statistics.median(big["paired"]["catalogue"]))
    print("| the same, round by round | %s | |" % ", ".join("%.2fx" % x for x in big["paired"]["catalogue"]))
    print("| the same, of the medians' times (%.2f s against %.2f s) | %.2fx | |"
          % (big["runs"]["catalogue"][0], big["runs"]["plain"][0],
             ratio(big["runs"]["catalogue"][0], big["runs"]["plain"][0])))
    print("| unchanged re-run / first run, time (median of the rounds' ratios) | %.1f%% | at most 5%% |"
          % (100 * statistics.median(big["paired"]["unchanged re-run"])))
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
