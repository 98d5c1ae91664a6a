#!/usr/bin/env python3
"""Mobile 3D Graphics (JSR-184) files built in code, and a walk of their structure.

make(outdir) -> [("m3g", path)]. walk(data) -> None when the file is whole and sound (identifier,
header object, every section's length and Adler-32, the total size the header gives), else why.
"""
import struct
import zlib

from support import write_files

IDENTIFIER = b"\xabJSR184\xbb\r\n\x1a\n"


def section(objects, compressed=False):
    body = zlib.compress(objects) if compressed else objects
    head = struct.pack("<BII", 1 if compressed else 0, 13 + len(body), len(objects))
    return head + body + struct.pack("<I", zlib.adler32(head + body))


def obj(kind, data):
    return struct.pack("<BI", kind, len(data)) + data


def m3g(sections, authoring=b"Voxlet", external=False):
    """A file of the header section and the given sections' objects (each bytes, or (bytes, True) to compress)."""
    built = [section(s[0], True) if isinstance(s, tuple) else section(s) for s in sections]
    header_len = 13 + 5 + 11 + len(authoring) + 1
    total = len(IDENTIFIER) + header_len + sum(map(len, built))
    header = obj(0, bytes([1, 0, int(external)]) + struct.pack("<II", total, total) + authoring + b"\x00")
    out = IDENTIFIER + section(header) + b"".join(built)
    assert len(out) == total
    return out


def make(outdir):
    # Objects as bytes: the recogniser reads sections, not the scene graph inside them.
    mesh = obj(14, bytes(range(200)) * 3)
    image = obj(10, b"\x63\x00" + struct.pack("<II", 4, 4) + bytes(48))
    files = {
        "scene.m3g": m3g([mesh + image]),
        "compressed.m3g": m3g([(mesh * 4, True), image]),
        "header-only.m3g": m3g([], authoring=b""),
    }
    return write_files(outdir, "m3g", files)


def walk(data):
    if data[:12] != IDENTIFIER:
        return "no identifier"
    at, total = 12, None
    while at < len(data):
        if at + 13 > len(data):
            return f"a section cut at {at}"
        scheme, length, uncompressed = struct.unpack_from("<BII", data, at)
        if scheme > 1 or length < 13 or at + length > len(data):
            return f"section at {at}: scheme {scheme}, length {length}"
        body = data[at + 9:at + length - 4]
        if zlib.adler32(data[at:at + length - 4]) != struct.unpack_from("<I", data, at + length - 4)[0]:
            return f"section at {at}: its checksum"
        objects = zlib.decompress(body) if scheme == 1 else body
        if len(objects) != uncompressed:
            return f"section at {at}: {len(objects)} bytes of objects, {uncompressed} said"
        o = 0
        while o < len(objects):
            kind, n = struct.unpack_from("<BI", objects, o)
            if o + 5 + n > len(objects):
                return f"section at {at}: an object runs past it"
            if total is None:
                if kind != 0 or objects[o + 5:o + 7] != b"\x01\x00":
                    return "no header object of version 1.0 first"
                total = struct.unpack_from("<I", objects, o + 8)[0]
            o += 5 + n
        at += length
    if total != len(data):
        return f"the header says {total} bytes, the file has {len(data)}"
    return None
