#!/usr/bin/env bash
# Ripping every kind into folders against unzip extracting the same archives (and unzip -t, the
# floor: decompression alone), alternating and repeated, in one run. Prints a table of medians.
# Usage: bench/rip_vs_peers.sh [ROUNDS]   (builds the native preset, makes the corpus once)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=${1:-5}
work=$top/build/bench
mkdir -p "$work"
cmake --preset native > /dev/null && cmake --build --preset native -j "$(nproc)" --target voxlet_cli > /dev/null
cli=$top/build/native/src/voxlet-cli
python3 "$top/bench/make_corpus.py" "$work/corpus" 200 100 >&2
corpus=$work/corpus

# measure NAME COMMAND...: elapsed seconds and peak memory (KiB) of one run, appended to results
measure() {
  local name=$1; shift
  rm -rf "$work/out" && mkdir -p "$work/out"
  sync
  /usr/bin/time -f "$name %e %M" -a -o "$work/results" "$@" > /dev/null 2>&1
}
unzip_all() { for f in "$corpus"/*.jar; do unzip -qq -o -d "$work/out/$(basename "$f" .jar)" "$f"; done; }
unzip_test() { for f in "$corpus"/*.jar; do unzip -qq -t "$f" > /dev/null; done; }
export -f unzip_all unzip_test
export corpus work

: > "$work/results"
for ((r = 0; r < rounds; r++)); do
  measure "voxlet-rip-j1" "$cli" rip -q -k all -j 1 -o "$work/out" "$corpus"
  measure "unzip-o-d" bash -c unzip_all
  measure "unzip-t" bash -c unzip_test
  measure "voxlet-rip-j4" "$cli" rip -q -k all -j 4 -o "$work/out" "$corpus"
done
python3 - "$work/results" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    name, secs, kb = line.split()
    rows.setdefault(name, []).append((float(secs), int(kb)))
med = {n: (statistics.median(s for s, _ in v), max(k for _, k in v)) for n, v in rows.items()}
print("| command | median s | peak MiB | ratio to unzip -o -d |")
print("|---|---|---|---|")
for n, (s, k) in med.items():
    print("| %s | %.2f | %.1f | %.2f |" % (n, s, k / 1024, s / med["unzip-o-d"][0]))
PY
