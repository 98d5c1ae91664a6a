#!/usr/bin/env python3
"""check_version_info.py WRESTOOL EXPECTED RUNNER CLI EXE...: the version resource of each EXE
(read by icoutils' wrestool) holds the version that `CLI --version` prints, run through RUNNER
(Wine), and that is EXPECTED, the project's: in the fixed part as numbers and in the strings of
the properties, with a description, the product name and the file's own name; and its manifest's
assembly identity carries the same version."""
import os
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree


def align(n):
    return (n + 3) & ~3


def node(data, off):
    """One VS_VERSIONINFO node at Off: (key, value bytes, is text, children) and its end."""
    length, value_length, is_text = struct.unpack_from("<HHH", data, off)
    end = off + 6
    while data[end:end + 2] != b"\0\0":
        end += 2
    key = data[off + 6:end].decode("utf-16-le")
    p = align(end + 2)
    size = value_length * 2 if is_text else value_length
    value = data[p:p + size]
    p = align(p + size)
    children = []
    while p < off + length:
        child, p = node(data, p)
        children.append(child)
        p = align(p)
    return (key, value, is_text, children), off + length


def version_info(exe):
    raw = subprocess.run([wrestool, "--extract", "--raw", "--type=16", exe], check=True,
                         capture_output=True).stdout
    if not raw:
        raise SystemExit("%s: no version resource" % exe)
    (key, fixed, _, children), _ = node(raw, 0)
    assert key == "VS_VERSION_INFO", key
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    assert signature == 0xFEEF04BD, hex(signature)
    numbers = {"file": (file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16, file_ls & 0xFFFF),
               "product": (product_ms >> 16, product_ms & 0xFFFF, product_ls >> 16, product_ls & 0xFFFF)}
    strings = {}
    for key, _, _, tables in children:
        if key == "StringFileInfo":
            for _, _, _, values in tables:
                for name, value, _, _ in values:
                    strings[name] = value.decode("utf-16-le").rstrip("\0")
    return numbers, strings


def manifest_version(exe):
    raw = subprocess.run([wrestool, "--extract", "--raw", "--type=24", exe], check=True,
                         capture_output=True).stdout
    if not raw:
        raise SystemExit("%s: no manifest" % exe)
    identity = ElementTree.fromstring(raw).find("{urn:schemas-microsoft-com:asm.v1}assemblyIdentity")
    return None if identity is None else identity.get("version")


wrestool, expected, runner, cli, exes = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:]
printed = subprocess.run([runner, cli, "--version"], check=True, capture_output=True, text=True).stdout
failures = []
if printed.replace("\r", "") != "voxlet-cli %s\n" % expected:
    failures.append("%s --version printed %r, not voxlet-cli %s" % (cli, printed, expected))
parts = tuple(int(p) for p in expected.split(".")) + (0,) * (4 - len(expected.split(".")))
for exe in exes:
    numbers, strings = version_info(exe)
    print(os.path.basename(exe), numbers, strings)
    for which in ("file", "product"):
        if numbers[which] != parts:
            failures.append("%s: fixed %s version %s, not %s" % (exe, which, numbers[which], parts))
    for name, want in (("FileVersion", expected), ("ProductVersion", expected), ("ProductName", "Voxlet"),
                       ("OriginalFilename", os.path.basename(exe))):
        if strings.get(name) != want:
            failures.append("%s: %s is %r, not %r" % (exe, name, strings.get(name), want))
    if not strings.get("FileDescription"):
        failures.append("%s: no FileDescription" % exe)
    assembly = manifest_version(exe)
    if assembly != ".".join(map(str, parts)):
        failures.append("%s: the manifest's assembly version is %r, not %s" % (exe, assembly, ".".join(map(str, parts))))
for f in failures:
    print("version resource:", f)
sys.exit(1 if failures else 0)
