#!/usr/bin/env python3
"""Fails when a source file breaks the layering: a layer that includes one above it, a portable
layer that includes a system header, or anything outside rtl/ that reaches into its back ends.

Usage: check_layers.py SRC_DIR   (the folder that holds rtl/, zip/, ripper/ ...)
"""
import pathlib
import re
import sys

# What each layer may include besides itself. Bottom up: rtl, zip, ripper, render and catalogue, then
# cli on the portable side and forms, components | dialogs, app on the window side.
BELOW = {
    "rtl": set(),
    "zip": {"rtl"},
    "ripper": {"rtl", "zip"},
    "render": {"rtl", "zip", "ripper"},
    "catalogue": {"rtl", "zip", "ripper"},
    "cli": {"rtl", "zip", "ripper", "render", "catalogue"},
    "forms": {"rtl", "zip", "ripper"},
    "components": {"rtl", "zip", "ripper", "forms"},
    "dialogs": {"rtl", "zip", "ripper", "forms"},
    "app": {"rtl", "zip", "ripper", "forms", "components", "dialogs"},
}
PORTABLE = {"rtl", "zip", "ripper", "render", "catalogue", "cli"}
BACK_ENDS = ("rtl/win32/", "rtl/posix/")

# The headers a portable layer may take from outside the tree: the C++ and C standard libraries
# and the libraries the core is built on.
CXX_HEADERS = """
algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex concepts
condition_variable coroutine deque exception execution expected filesystem format forward_list fstream
functional future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale
map memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio regex
scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept stop_token
streambuf string string_view syncstream system_error thread tuple type_traits typeindex typeinfo
unordered_map unordered_set utility valarray variant vector version
""".split()
C_HEADERS = """
assert complex ctype errno fenv float inttypes iso646 limits locale math setjmp signal stdalign stdarg
stdbool stddef stdint stdio stdlib string tgmath time uchar wchar wctype
""".split()
LIBRARY_HEADERS = {"zlib.h", "bzlib.h", "lzma.h", "CLI/CLI.hpp"}
# Libraries that one layer alone is built on: the decoders and the encoder for the layer that
# renders sounds, SQLite for the catalogue; and the compiler's headers of the processor's own
# instructions, for rtl's SHA-256 (no system calls: the same on every system).
LAYER_HEADERS = {"render": {"fluidsynth.h", "sndfile.h", "mpg123.h", "opencore-amrnb/interf_dec.h", "opencore-amrwb/dec_if.h",
                            "opus/opus.h", "ogg/ogg.h"},
                 "catalogue": {"sqlite3.h"}, "rtl": {"cpuid.h", "immintrin.h"}}
STANDARD = set(CXX_HEADERS) | {"c" + h for h in C_HEADERS} | {h + ".h" for h in C_HEADERS} | LIBRARY_HEADERS

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCES = {".h", ".hpp", ".cpp", ".cc", ".c"}
# The project's own generated headers and resource scripts: version/ holds their templates.
GENERATED = "version"


def layer_of(relative):
    first = relative.split("/", 1)[0]
    return first if first in BELOW else None


def check(src):
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in SOURCES or not path.is_file():
            continue
        relative = path.relative_to(src).as_posix()
        layer = layer_of(relative)
        if layer is None:
            continue
        in_back_end = relative.startswith(BACK_ENDS)
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            bracket, name = match.groups()
            where = f"{relative}:{number}"
            target = name
            if bracket == '"' and layer_of(name) is None:
                # A quoted name relative to the including file, one the build makes from
                # version/, or a system header in quotes.
                beside = path.parent / name
                if beside.exists():
                    target = beside.resolve().relative_to(src.resolve()).as_posix()
                elif (src / GENERATED / (name + ".in")).exists() or (src / GENERATED / name).exists():
                    continue
                else:
                    target = None
            if target is None or (bracket == "<"):
                if (layer in PORTABLE and not in_back_end and name not in STANDARD
                        and name not in LAYER_HEADERS.get(layer, ())):
                    faults.append(f"{where}: the portable layer {layer} includes the system header {name}"
                                  " (system calls belong in rtl/win32 and rtl/posix)")
                continue
            other = layer_of(target)
            if other is None:
                continue
            if target.startswith(BACK_ENDS) and not relative.startswith(target[:10]):
                faults.append(f"{where}: includes {target}, a back end of the platform layer; use the "
                              "portable header in rtl/ instead")
            elif other != layer and other not in BELOW[layer]:
                faults.append(f"{where}: includes {target}, but {layer} may include only "
                              f"{', '.join(sorted(BELOW[layer])) or 'itself'}")
    return faults


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    src = pathlib.Path(sys.argv[1])
    if not src.is_dir():
        sys.exit(f"check_layers: no folder {src}")
    faults = check(src)
    for fault in faults:
        print(fault)
    print(f"check_layers: {len(faults)} fault(s) in {src}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
