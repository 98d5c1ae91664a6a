"""What the media makers and the check scripts share: writing a set of made files, reading a
check's command line, and keeping the failures that a check finds."""
import argparse
import os


def write_files(outdir, kind, files):
    """Each name's bytes written under outdir, the folder made; the (kind, path) of each."""
    os.makedirs(outdir, exist_ok=True)
    made = []
    for name, data in files.items():
        path = os.path.join(outdir, name)
        with open(path, "wb") as f:
            f.write(data)
        made.append((kind, path))
    return made


def tool_arguments():
    """The command line [--run WRAPPER] VOXLET_CLI WORKDIR of a check that runs the tool: the
    launcher as a list (empty without one), the tool, the work folder made absolute, and whether
    the tool is the Windows one (run under Wine, which sees this system's root as drive Z:)."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--run", default="", help="a launcher for VOXLET_CLI, such as a Wine wrapper")
    parser.add_argument("cli")
    parser.add_argument("work")
    args = parser.parse_args()
    return [args.run] if args.run else [], args.cli, os.path.abspath(args.work), args.cli.lower().endswith(".exe")


class Checks:
    """check(ok, what) prints each failure as it is found and keeps it in check.failures, from
    which the script takes its verdict."""

    def __init__(self):
        self.failures = []

    def __call__(self, ok, what):
        if not ok:
            self.failures.append(what)
            print("FAIL:", what)
