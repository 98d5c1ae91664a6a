#!/usr/bin/env python3
"""voxlet-cli against the file system: its messages (English, the system's path and reason),
archives it may read but not write, and runs that end early.

usage: file_faults.py VOXLET_CLI"""
import glob
import json
import os
import random
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile
import zlib

TOOL = None
NOBODY = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
IS_ROOT = os.geteuid() == 0
# strace stops the tool as it names its fifth piece (a link to a file made without a name, or a
# rename where the system cannot make one), on whichever thread names them: a rip caught in the
# middle at the same point however loaded the machine is, where watching for files to appear may
# miss the moment. Its log says when every thread stands stopped.
def stop_at_fifth_name(log):
    return ["strace", "-f", "-qq", "-o", log, "-e", "trace=renameat2,linkat",
            "-e", "inject=renameat2,linkat:signal=SIGSTOP:when=5"]


def png(seed, size=16):
    """A whole PNG picture: every scan mode finds it."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    noise = random.Random(seed)  # nothing a compressor can shrink
    rows = b"".join(b"\0" + noise.randbytes(size * 3) for _ in range(size))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def jar(path, pictures=1, size=16):
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("META-INF/MANIFEST.MF",
                   "Manifest-Version: 1.0\nMIDlet-Name: Game\nMIDlet-Vendor: Acme\nMIDlet-Version: 1.0\n")
        for i in range(pictures):
            z.writestr(f"res/{i}.png", png(i, size), zipfile.ZIP_STORED)
    return path


PIECES = "Acme - Game - 1.0/Png's"


def pictures_in(source):
    with zipfile.ZipFile(source) as z:
        return {z.read(n) for n in z.namelist() if n.endswith(".png")}


def check_whole(test, folder, source):
    """Every file under a final name holds one of the source's pictures, none twice, and no
    temporary file is left: what stands there is whole."""
    wanted = pictures_in(source)
    files = sorted(glob.glob(os.path.join(folder, "*")))
    seen = set()
    for f in files:
        with open(f, "rb") as h:
            data = h.read()
        test.assertIn(data, wanted, f"{f} is not whole")
        test.assertNotIn(data, seen, f"{f} twice")
        seen.add(data)
    return len(files)


def leftovers(folder):
    return glob.glob(os.path.join(folder, ".*.tmp"))


def run(*args, prefix=(), **kw):
    r = subprocess.run(list(prefix) + [TOOL] + list(args), capture_output=True, timeout=300, **kw)
    # Errors are always UTF-8 (strict); the output shows names as they were given.
    return r.returncode, r.stdout.decode("utf-8", "surrogateescape"), r.stderr.decode("utf-8")


def can_mount():
    r = subprocess.run(["unshare", "-m", "mount", "-t", "tmpfs", "tmpfs", "/mnt"], capture_output=True)
    return r.returncode == 0


class InFolder(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        os.chmod(self.work.name, 0o755)  # other users may look in
        self.old = os.getcwd()
        os.chdir(self.work.name)  # relative paths: the message shows them as given

    def tearDown(self):
        os.chdir(self.old)
        for folder, dirs, _ in os.walk(self.work.name):
            for d in dirs:
                os.chmod(os.path.join(folder, d), 0o755)
        self.work.cleanup()


class Messages(InFolder):
    def test_each_error_says_what_failed_on_which_path_and_why(self):
        jar("game.jar")
        os.mkdir("games")
        with open("plain.txt", "w") as f:
            f.write("a file, not a folder")
        pieces = "out/Acme - Game - 1.0/Png's"
        os.makedirs(pieces)
        os.chmod(pieces, 0o555)
        as_other = NOBODY if IS_ROOT else []  # root may write anywhere
        cases = [
            (["info", "sub/missing.jar"], [], "sub/missing.jar: cannot open 'sub/missing.jar': No such file or directory"),
            (["info", "games"], [], "games: cannot open 'games': it is a folder"),
            (["test", "games"], [], "games: cannot open 'games': it is a folder"),
            (["rip", "-o", "plain.txt/sub", "game.jar"], [],
             "game.jar: cannot create 'plain.txt/sub/Acme - Game - 1.0/Png's': Not a directory"),
            (["rip", "-o", "out", "game.jar"], as_other,
             "game.jar: cannot create 'out/Acme - Game - 1.0/Png's/Acme - Game - 1.0 - File 01.png': Permission denied"),
        ]
        for args, prefix, said in cases:
            with self.subTest(args=args):
                status, _, err = run(*args, prefix=prefix)
                self.assertEqual(status, 1, err)
                self.assertIn(said, err)
                self.assertNotIn("\\", err)

    def test_a_name_that_is_not_utf8_is_reported_in_utf8(self):
        status, _, err = run(os.fsdecode(b"info"), os.fsdecode(b"caf\xe9.jar"))
        self.assertEqual(status, 1)
        self.assertEqual(err, "caf\u00e9.jar: cannot open 'caf\u00e9.jar': No such file or directory\n")


class ReadOnlyInput(InFolder):
    """Every command reads an archive that it cannot write: info, list, test and rip."""

    def read_all(self, game, prefix=()):
        os.mkdir("ripped")
        os.chmod("ripped", 0o777)
        for args in (["info", game], ["list", game], ["test", game], ["rip", "-q", "-o", "ripped", game]):
            with self.subTest(args=args):
                status, out, err = run(*args, prefix=prefix)
                self.assertEqual(status, 0, err)
                self.assertEqual(err, "")
        self.assertEqual(os.listdir("ripped/Acme - Game - 1.0/Png's"), ["Acme - Game - 1.0 - File 01.png"])

    def test_a_file_without_write_permission(self):
        os.chmod(jar("game.jar"), 0o444)
        self.read_all("game.jar")

    def test_a_file_of_another_users(self):
        if not IS_ROOT:
            self.skipTest("needs root, to read a file of root's as another user")
        os.chmod(jar("game.jar"), 0o644)
        self.read_all("game.jar", prefix=NOBODY)

    def test_a_file_on_a_read_only_mount(self):
        if not IS_ROOT or not can_mount():
            self.skipTest("needs root and a mount namespace")
        os.mkdir("media")
        jar("media/game.jar")
        # Root may write any file, but nothing on a read-only mount.
        script = ("mount --bind media media && mount -o remount,bind,ro media && "
                  f"! touch media/game.jar 2>/dev/null && '{TOOL}' test media/game.jar && "
                  f"'{TOOL}' rip -q -o ripped media/game.jar")
        r = subprocess.run(["unshare", "-m", "sh", "-c", script], capture_output=True, timeout=300)
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        self.assertEqual(os.listdir("ripped/Acme - Game - 1.0/Png's"), ["Acme - Game - 1.0 - File 01.png"])


def traced_tool(tracer):
    """The process id of the tool that strace runs, once it runs it; strace first forks probes of
    its own."""
    with open(f"/proc/{tracer}/task/{tracer}/children") as f:
        for pid in f.read().split():
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as c:
                    if c.read().split(b"\0")[0] == os.fsencode(TOOL):
                        return int(pid)
            except OSError:  # a probe that ended meanwhile
                pass
    return None


def all_stopped(pid, log):
    """Every thread of the tool stands stopped, as strace's log says."""
    try:
        threads = set(os.listdir(f"/proc/{pid}/task"))
        with open(log) as f:
            stopped = {line.split()[0] for line in f if "--- stopped by SIGSTOP ---" in line}
    except OSError:  # the tool, or strace's log, not there yet: the caller looks again
        return False
    return bool(threads) and threads <= stopped


class EndedEarly(InFolder):
    """However a run ends, no piece or archive stands under its final name unless it is whole,
    and a re-run completes the rip."""
    COUNT = 1200

    def setUp(self):
        super().setUp()
        self.logs = tempfile.TemporaryDirectory()  # apart from every folder the tests look in
        self.addCleanup(self.logs.cleanup)

    def start(self, *args):
        return subprocess.Popen([TOOL, "rip", "-q"] + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def start_stopped_midway(self, *args, prefix=(), env=None):
        """The rip under strace, and the tool's process id once it stands stopped as it names its
        fifth piece, with the rest to come."""
        log = os.path.join(self.logs.name, "strace.log")
        if os.path.exists(log):
            os.remove(log)
        proc = subprocess.Popen(stop_at_fifth_name(log) + list(prefix) + [TOOL, "rip", "-q"] + list(args),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        tool = None
        while proc.poll() is None and (tool is None or not all_stopped(tool, log)):
            tool = tool or traced_tool(proc.pid)
            time.sleep(0.01)
        if proc.poll() is not None:
            self.fail(f"the rip ended before it was stopped: {proc.returncode} {proc.communicate()}")
        return proc, tool

    def rerun_completes(self, source, out):
        status, _, err = run("rip", "-q", "-o", out, source)
        self.assertEqual(status, 0, err)
        self.assertEqual(check_whole(self, os.path.join(out, PIECES), source), self.COUNT)

    def test_an_interrupt_or_a_kill_during_a_folder_rip(self):
        source = jar("game.jar", self.COUNT, size=8)
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGKILL):
            with self.subTest(signal=sig.name):
                out = f"out-{sig.name}"
                proc, tool = self.start_stopped_midway("-o", out, source)
                os.kill(tool, sig)
                os.kill(tool, signal.SIGCONT)
                proc.communicate(timeout=60)
                self.assertEqual(proc.returncode, -sig)  # strace ends as the tool did
                folder = os.path.join(out, PIECES)
                self.assertLess(check_whole(self, folder, source), self.COUNT)
                if sig != signal.SIGKILL:
                    self.assertEqual(leftovers(folder), [])
                self.rerun_completes(source, out)  # a leftover of a kill is in nobody's way

    def test_an_interrupt_or_a_kill_during_a_rip_into_an_archive(self):
        source = jar("game.jar", 300, size=96)
        for sig in (signal.SIGINT, signal.SIGKILL):
            for delay in (0.05, 0.3, 0.6):
                with self.subTest(signal=sig.name, delay=delay):
                    target = f"{sig.name}-{delay}.zip"
                    proc = self.start("-z", target, source)
                    time.sleep(delay)
                    proc.send_signal(sig)
                    proc.communicate(timeout=60)
                    if os.path.exists(target):  # it came before the signal: then it is whole
                        with zipfile.ZipFile(target) as z:
                            self.assertIsNone(z.testzip())
                    if sig != signal.SIGKILL and proc.returncode != 0:
                        self.assertEqual(leftovers("."), [])
                    status, _, err = run("rip", "-q", "--overwrite", "-z", target, source)
                    self.assertEqual(status, 0, err)
                    with zipfile.ZipFile(target) as z:
                        self.assertEqual(len([n for n in z.namelist() if not n.endswith("/")]), 300)

    def test_an_output_folder_made_read_only_during_the_rip(self):
        source = jar("game.jar", self.COUNT, size=8)
        folder = os.path.join("out", PIECES)
        os.makedirs(folder)
        os.chmod("out", 0o777)
        for f in (os.path.dirname(folder), folder):
            os.chmod(f, 0o777)
        as_other = NOBODY if IS_ROOT else []  # root may write anywhere
        # The leak check at the end cannot stop the threads of a process that strace traces.
        asan = os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        proc, tool = self.start_stopped_midway("-o", "out", source, prefix=as_other, env=dict(os.environ, ASAN_OPTIONS=asan))
        os.chmod(folder, 0o555)
        os.kill(tool, signal.SIGCONT)
        _, err = proc.communicate(timeout=120)
        self.assertEqual(proc.returncode, 1)
        self.assertIn("Permission denied", err.decode())
        self.assertLess(check_whole(self, folder, source), self.COUNT)
        # The pieces not yet named could not be, nor removed from a folder that takes no change;
        # no name of a piece stands for one that is not whole.
        self.assertLessEqual(check_whole(self, folder, source) + len(leftovers(folder)), self.COUNT)
        os.chmod(folder, 0o777)
        self.rerun_completes(source, "out")


class FullDisk(unittest.TestCase):
    """A small file system that fills up during the rip."""

    def test_a_full_file_system(self):
        if not IS_ROOT or not can_mount():
            self.skipTest("needs root and a mount namespace, to mount a small tmpfs")
        with tempfile.TemporaryDirectory() as work:
            source = jar(os.path.join(work, "game.jar"), 40, size=48)  # about 7 KiB a piece
            disk = os.path.join(work, "disk")
            os.mkdir(disk)
            r = subprocess.run(["unshare", "-m", "sh", "-c",
                                f"mount -t tmpfs -o size=160k tmpfs '{disk}' && "
                                f"exec '{sys.executable}' '{__file__}' '{TOOL}' FullDiskInside '{disk}' '{source}'"],
                               capture_output=True, timeout=300)
            self.assertEqual(r.returncode, 0, r.stdout.decode() + r.stderr.decode())


@unittest.skipUnless("FULL_DISK" in os.environ, "run by FullDisk in its mount namespace")
class FullDiskInside(unittest.TestCase):
    def setUp(self):
        os.chdir(os.environ["FULL_DISK"])

    def test_pieces_and_archives_on_a_full_disk(self):
        source = os.environ["FULL_DISK_SOURCE"]
        status, out, err = run("rip", "--json", "-o", "out", source)
        self.assertEqual(status, 1)
        self.assertRegex(err, r"cannot (write|create) 'out/Acme - Game - 1\.0/Png's/Acme - Game - 1\.0 - File \d+\.png': "
                              r"No space left on device")
        folder = os.path.join("out", PIECES)
        whole = check_whole(self, folder, source)
        self.assertLess(whole, 40)
        self.assertEqual(leftovers(folder), [])
        written = json.loads(out)["written"]
        self.assertEqual(len(written), whole)  # what the report names is what stands there
        self.assertTrue(all(os.path.exists(w) for w in written))

        status, _, err = run("rip", "-q", "-z", "all.zip", source)
        self.assertEqual(status, 1)
        self.assertIn("cannot write 'all.zip': No space left on device", err)
        self.assertFalse(os.path.exists("all.zip"))
        self.assertEqual(leftovers("."), [])

        subprocess.run(["mount", "-o", "remount,size=1m", "."], check=True)
        status, _, err = run("rip", "-q", "-o", "out", source)
        self.assertEqual(status, 0, err)
        self.assertEqual(check_whole(self, folder, source), 40)


class NotARegularFile(InFolder):
    def test_overwrite_replaces_only_a_regular_file(self):
        source = jar("game.jar")
        os.mkfifo("fifo")
        os.symlink("game.jar", "link")
        os.symlink("nowhere", "dangling")
        nodes = ["fifo", "link", "dangling"]
        if IS_ROOT:
            os.mknod("full", stat.S_IFCHR | 0o666, os.makedev(1, 7))  # a copy of /dev/full's node
            nodes.append("full")
        for node in nodes:
            with self.subTest(node=node):
                before = os.lstat(node)
                status, _, err = run("rip", "-q", "--overwrite", "-z", node, source)
                self.assertEqual(status, 1)
                self.assertIn(f"game.jar: cannot replace '{node}': it is not a regular file", err)
                after = os.lstat(node)
                self.assertEqual((after.st_mode, after.st_ino, after.st_rdev), (before.st_mode, before.st_ino, before.st_rdev))
        self.assertEqual(leftovers("."), [])
        with open("plain.zip", "w") as f:
            f.write("old")
        self.assertEqual(run("rip", "-q", "--overwrite", "-z", "plain.zip", source)[0], 0)
        with zipfile.ZipFile("plain.zip") as z:
            self.assertIsNone(z.testzip())

    def test_a_dangling_link_at_a_pieces_name_takes_that_name(self):
        source = jar("game.jar", 2)
        os.makedirs(os.path.join("out", PIECES))
        first = os.path.join("out", PIECES, "Acme - Game - 1.0 - File 01.png")
        os.symlink("nowhere", first)
        status, _, err = run("rip", "-q", "-o", "out", source)
        self.assertEqual(status, 0, err)
        self.assertEqual(os.readlink(first), "nowhere")
        self.assertEqual(sorted(os.listdir(os.path.join("out", PIECES))),
                         ["Acme - Game - 1.0 - File 01.png", "Acme - Game - 1.0 - File 02.png",
                          "Acme - Game - 1.0 - File 03.png"])


if __name__ == "__main__":
    TOOL = os.path.abspath(sys.argv.pop(1))
    if len(sys.argv) > 1 and sys.argv[1] == "FullDiskInside":
        os.environ["FULL_DISK"], os.environ["FULL_DISK_SOURCE"] = sys.argv.pop(2), sys.argv.pop(2)
    unittest.main(verbosity=2)
