"""Recovery of real encoders' media packed the ways games pack them.

voxlet-cli rips the archives of tests/media/corpus.py (at a larger scale) by structure and by
signature; PhotoRec, binwalk and foremost carve the same entries' bytes, uncompressed: one image
per archive, its entries one after another as `unzip -p` gives them. Every tool's outputs for an
archive are matched against the files that archive packs (tests/media/recovery.py): byte-exact,
with extra bytes (an output that starts with a packed file and goes on), missed, and junk (an
output that is no packed file and looks like media of some kind). Outputs that look like no media
kind (class files, say) are counted apart.
"""
import collections
import os
import shutil
import subprocess
import sys
import time

SCALE = 10  # the test corpus is scale 1

# What an output looks like, from its first bytes; the carvers name their outputs their own way.
SNIFF = [(b"\x89PNG", "png"), (b"\xff\xd8\xff", "jpg"), (b"GIF8", "gif"), (b"BM", "bmp"), (b"MThd", "midi"),
         (b"ID3", "mp3"), (b"#!AMR", "amr"), (b"MMMD", "mmf"), (b"OggS", "ogg"), (b".snd", "au"),
         (b"\xabJSR184\xbb", "m3g"), (b"\x02\x4a\x3a", "ott"), (b"\x03\x4a\x44", "ott")]


def sniff(data):
    if data[:4] == b"RIFF" and data[8:12] == b"WAVE":
        return "wav"
    for magic, kind in SNIFF:
        if data.startswith(magic):
            return kind
    if len(data) >= 2 and data[0] == 0xFF and data[1] & 0xE0 == 0xE0:
        return "mp3"
    return None


class TBench:
    def __init__(self, top, cli, work):
        self.top, self.cli = top, cli
        self.root = os.path.join(work, "media")
        self.corpus = os.path.join(self.root, "corpus")
        self.games = os.path.join(self.corpus, "games")
        self.images = os.path.join(self.root, "images")
        self.out = os.path.join(self.root, "out")
        sys.path.insert(0, os.path.join(top, "tests", "media"))
        import recovery
        self.recovery = recovery

    def prepare(self):
        """The corpus (deterministic, so made once) and one image of entry bytes per archive."""
        import json
        done = os.path.join(self.root, f".done-{SCALE}")
        if not os.path.exists(done):
            shutil.rmtree(self.root, ignore_errors=True)
            subprocess.run(["/usr/bin/python3", os.path.join(self.top, "tests", "media", "corpus.py"), "--scale",
                            str(SCALE), self.corpus], check=True, stdout=subprocess.DEVNULL)
            os.makedirs(self.images)
            for game in sorted(os.listdir(self.games)):
                path = os.path.join(self.games, game)
                names = subprocess.run(["zipinfo", "-1", path], check=True, capture_output=True).stdout.decode("latin-1")
                with open(os.path.join(self.images, game[:-4] + ".img"), "wb") as image:
                    for name in names.splitlines():
                        if name and not name.endswith("/"):
                            image.write(subprocess.run(["unzip", "-p", path, name], check=True,
                                                       capture_output=True).stdout)
            open(done, "w").close()
        with open(os.path.join(self.corpus, "manifest.json")) as f:
            self.manifest = json.load(f)

    def size(self):
        return (sum(os.path.getsize(os.path.join(self.games, g)) for g in os.listdir(self.games)),
                sum(os.path.getsize(os.path.join(self.images, i)) for i in os.listdir(self.images)))

    def packed(self, game):
        files = []
        for kind, rels in self.manifest["archives"][game]["packed"].items():
            for rel in rels:
                with open(os.path.join(self.corpus, rel), "rb") as f:
                    files.append(((kind, rel), f.read()))
        return files

    @staticmethod
    def outputs(folder, skip=()):
        found = []
        for root, _, files in os.walk(folder):
            for f in sorted(files):
                if f in skip:
                    continue
                with open(os.path.join(root, f), "rb") as h:
                    found.append((os.path.join(root, f), h.read()))
        return found

    def tally(self, counts, packed, outputs):
        r = self.recovery.recover(packed, outputs)
        for what, labels in (("exact", r.exact), ("extra", r.extra), ("missed", r.missed)):
            for kind, _ in labels:
                counts[kind][what] += 1
        data = dict(outputs)
        for label in r.junk:
            kind = sniff(data[label])
            counts[kind or "other"]["junk"] += 1

    def voxlet(self, exact):
        shutil.rmtree(self.out, ignore_errors=True)
        args = [self.cli, "rip", "-q", "-k", "all", "-j", "1", "-o", self.out, self.games]
        args.insert(2, "--exact" if exact else "--signature")
        start = time.monotonic()
        subprocess.run(args, check=True)
        elapsed = time.monotonic() - start
        counts = collections.defaultdict(collections.Counter)
        for game, entry in sorted(self.manifest["archives"].items()):
            self.tally(counts, self.packed(game), self.outputs(os.path.join(self.out, entry["base"])))
        shutil.rmtree(self.out, ignore_errors=True)
        return elapsed, counts

    def carver(self, command, skip):
        """command(image, outdir) for each archive's image, timed; its outputs matched."""
        elapsed = 0.0
        counts = collections.defaultdict(collections.Counter)
        for game in sorted(self.manifest["archives"]):
            image = os.path.join(self.images, game[:-4] + ".img")
            shutil.rmtree(self.out, ignore_errors=True)
            os.makedirs(self.out)
            start = time.monotonic()
            subprocess.run(command(image, self.out), cwd=self.out, check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            elapsed += time.monotonic() - start
            self.tally(counts, self.packed(game), self.outputs(self.out, skip))
        shutil.rmtree(self.out, ignore_errors=True)
        return elapsed, counts

    def run(self):
        tools = collections.OrderedDict()
        tools["voxlet --exact"] = self.voxlet(True)
        tools["voxlet (signatures)"] = self.voxlet(False)
        tools["PhotoRec"] = self.carver(
            lambda image, out: ["photorec", "/log", "/d", os.path.join(out, "recup"), "/cmd", image,
                                "partition_none,blocksize,1,options,paranoid,fileopt,everything,enable,search"],
            ("report.xml", "photorec.log"))
        tools["binwalk"] = self.carver(
            lambda image, out: ["binwalk", "--run-as=root", "-q", "--dd=.*", "-C", out, image], ())
        tools["foremost"] = self.carver(
            lambda image, out: ["foremost", "-Q", "-t", "all", "-i", image, "-o", os.path.join(out, "carved")],
            ("audit.txt",))
        return tools

    def report(self, tools, kinds):
        """Markdown lines: the table, and where a peer does better than the rip by structure."""
        packed = collections.Counter()
        for entry in self.manifest["archives"].values():
            for kind, rels in entry["packed"].items():
                packed[kind] += len(rels)
        decoys = collections.Counter()
        for entry in self.manifest["archives"].values():
            decoys.update(entry["decoys"])
        zipped, image = self.size()
        names = list(tools)
        lines = [f"Corpus: `tests/media/corpus.py --scale {SCALE}`, {len(self.manifest['archives'])} archives "
                 f"({zipped / 1048576:.1f} MiB; {image / 1048576:.1f} MiB of entry bytes), packing "
                 f"{sum(packed.values())} files of real encoders' media "
                 f"({len(self.manifest['media'])} distinct) and {sum(decoys.values())} decoys. "
                 "voxlet-cli rips the archives (`-k all -j 1`); the carvers read one image per archive, its "
                 "entries' bytes uncompressed, each carver in its everything mode. "
                 "Each cell: byte-exact / with extra bytes (an output that starts with a packed file and goes on) / "
                 "missed / junk (an output that looks like media of the kind and is no packed file); outputs that "
                 "look like no media kind (class files and the like) are counted apart. Times are one run each.", "",
                 "| kind | packed | " + " | ".join(names) + " |", "|---|---|" + "---|" * len(names)]
        for kind in kinds + ["other"]:
            cells = []
            for n in names:
                c = tools[n][1][kind]
                cells.append(f"{c['junk']} outputs" if kind == "other" else
                             f"{c['exact']} / {c['extra']} / {c['missed']} / {c['junk']}")
            label = "no media kind" if kind == "other" else kind
            lines.append(f"| {label} | {packed[kind] if kind != 'other' else ''} | " + " | ".join(cells) + " |")
        total = lambda n, what: sum(c[what] for k, c in tools[n][1].items() if k != "other")
        lines.append("| all media | " + str(sum(packed.values())) + " | " + " | ".join(
            f"{total(n, 'exact')} / {total(n, 'extra')} / {total(n, 'missed')} / {total(n, 'junk')}"
            for n in names) + " |")
        lines.append("| time, s | | " + " | ".join(f"{tools[n][0]:.2f}" for n in names) + " |")
        lines.append("")
        ours = tools[names[0]][1]
        better, level = [], []
        for n in names[2:]:  # the carvers
            for kind in kinds:
                theirs, mine = tools[n][1][kind], ours[kind]
                if theirs["exact"] > mine["exact"]:
                    better.append(f"{n} recovers more {kind} files byte-exact ({theirs['exact']} against "
                                  f"{mine['exact']})")
                elif packed[kind] and theirs["exact"] == mine["exact"]:
                    level.append(f"{n} recovers as many {kind} files byte-exact ({mine['exact']})")
                if theirs["junk"] < mine["junk"]:
                    better.append(f"{n} writes fewer {kind} junk files ({theirs['junk']} against {mine['junk']})")
        lines.append("Where a carver does better than the rip by structure: " +
                     ("; ".join(better) if better else "nowhere") + ".")
        if level:
            lines.append("Where one does as well: " + "; ".join(level) + ".")
        return lines


def main():
    """recovery_bench.py WORK CLI...: the rip by structure of each voxlet-cli build side by side
    (a build before and after a change, say), on the corpus made once under WORK; no carvers."""
    import argparse
    parser = argparse.ArgumentParser(description=main.__doc__)
    parser.add_argument("work")
    parser.add_argument("cli", nargs="+")
    args = parser.parse_args()
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    tools = collections.OrderedDict()
    for cli in args.cli:
        bench = TBench(top, os.path.abspath(cli), os.path.abspath(args.work))
        bench.prepare()
        tools[f"{cli} --exact"] = bench.voxlet(True)
    lines = bench.report(tools, ["wav", "midi", "png", "bmp", "jpg", "mp3", "amr", "gif", "mmf", "ogg", "au", "ott",
                                 "m3g"])
    print("\n".join(line for line in lines if line.startswith("|")))


if __name__ == "__main__":
    main()
