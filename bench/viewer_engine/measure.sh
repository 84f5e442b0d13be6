#!/usr/bin/env bash
# Runs the measuring benchmark and prints its figures against the plain read
# of the same recording, measured in the same run:
#   GetRangeStats over a whole 1 GiB, 16-channel recording
#     volts, linear, polynomial channels   (target >= 1 GB/s)
#     thermocouples with their references  (target >= 0.3 GB/s)
#   GetCursorValues of 16 channels         (target < 1 ms)
# Usage: bench/viewer_engine/measure.sh [build dir]   (default: build)
# One 1 GiB recording at a time lies in $VIEWER_BENCH_DIR (default /tmp); it
# is removed at the end unless VIEWER_BENCH_KEEP=1.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target viewer_measure_bench -j2 >/dev/null
json=$(mktemp)
"$build/bin/viewer_measure_bench" --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json >/dev/null
/usr/bin/python3 - "$json" <<'PY'
import json, sys
runs = {b["name"].split("/min_time")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
gb = lambda name: runs[name]["bytes_per_second"] / 1e9
print("GetRangeStats over a whole 1 GiB 16-channel recording (CPU time; baseline: read() of the same file)")
for kind, target in (("volts", 1.0), ("linear", 1.0), ("polynomial", 1.0), ("thermocouple", 0.3),
                     ("thermocouple_sweep", None), ("polynomial_noise", None)):
    stats, read = runs["BM_MeasureRangeStats/" + kind], gb("BM_MeasureRead/" + kind)
    complete = "" if stats["lines"] == stats["file_lines"] else "  (NOT every line read)"
    goal = "(>= %.1f)" % target if target else "(no target)"
    print("  %-19s %.2f GB/s %-9s read %.2f GB/s  ratio %.2f%s"
          % (kind, gb("BM_MeasureRangeStats/" + kind), goal, read, gb("BM_MeasureRangeStats/" + kind) / read, complete))
cursor = runs["BM_MeasureCursor"]
us = cursor["cpu_time"] * {"ms": 1e3, "us": 1, "ns": 1e-3}[cursor["time_unit"]]
print("GetCursorValues of 16 channels: %.1f us (< 1000)" % us)
PY
rm -f "$json"
