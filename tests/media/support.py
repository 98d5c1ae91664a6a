"""What the media makers and the check scripts share: writing a set of made files, and keeping
the failures that a check finds."""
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


class Checks:
    """check(ok, what) prints each failure as it is found and keeps it in check.failures, from
    which the script takes its verdict."""

    def __init__(self):
        self.failures = []

    def __call__(self, ok, what):
        if not ok:
            self.failures.append(what)
            print("FAIL:", what)
