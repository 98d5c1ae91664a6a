#!/usr/bin/env bash
# Adding 1000 pieces of 8 KiB (FastSave, ctMaximum, into memory) against Info-ZIP's zip -9 over
# the same 1000 files, in one run. Usage: bench/zip_vs_infozip.sh [build folder]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$top/build/native}
bench=$build/bench/voxlet_bench
[ -x "$bench" ] || { echo "build the native preset first: $bench is missing"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Our side; the benchmark also writes the pieces it uses, so both sides compress the same bytes.
VOXLET_BENCH_WRITE_PIECES="$work/pieces" "$bench" --benchmark_filter=BM_AddPiecesFastSaveMaximum \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=json \
  > "$work/ours.json"
read -r ours oursize < <(python3 -c 'import json,sys; d=json.load(open(sys.argv[1]));
b=next(b for b in d["benchmarks"] if b["name"].endswith("_median")); print(b["real_time"], int(b["archive_bytes"]))' \
  "$work/ours.json")

# zip -9 over the files, best of five (the files stay in the page cache after the first).
cd "$work/pieces"
best=""
for i in 1 2 3 4 5; do
  rm -f "$work/out.zip"
  start=$(date +%s%N)
  zip -9 -q -r "$work/out.zip" .
  end=$(date +%s%N)
  ms=$(( (end - start) / 1000000 ))
  if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
done
files=$(find . -type f | wc -l)
python3 - "$ours" "$best" "$files" "$(stat -c %s "$work/out.zip")" "$oursize" <<'PY'
import sys
ours, theirs, files, size, oursize = float(sys.argv[1]), float(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
print(f"files: {files}")
print(f"voxlet AddStream, FastSave, ctMaximum (median of 5): {ours:8.1f} ms, archive {oursize} bytes")
print(f"zip -9 -q -r (best of 5):                            {theirs:8.1f} ms, archive {size} bytes")
print(f"ratio ours / zip -9: {ours / theirs:.2f} (target <= 1.20)")
PY
