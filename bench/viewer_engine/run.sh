#!/usr/bin/env bash
# Runs the viewer engine benchmarks and prints the figures and ratios, each
# baseline measured in the same run on the same file:
#   first load / `cat FILE > /dev/null` and / a 4 MiB read() loop  (target >= 0.9)
#   first load / NumPy                                             (target >= 5)
#   first load / cached second load (both show the progress window)
#   cached load, scaled to 20 GiB of 16 channels in 32 KiB scans   (target < 1000 ms)
#   Cancel during the computation and the cache read to the close  (target < 200 ms)
#   scroll step over 200 MB + 16 point lists                       (target < 300 ms)
#   zoom + 16 point lists                                          (target <= 2 ms)
#   peak memory loading 4 GiB                                      (target <= 100 MB)
# The loads run with the viewer's own progressbar procedure on a real Tk under
# a private Xvfb (without Xvfb: a procedure that enters Tcl's event loop).
# Rates are wall-clock rates: what the user waits for.  On a shared machine
# the processor-time rates (also printed) are steadier.
# Usage: bench/viewer_engine/run.sh [build dir]   (default: build)
# The recordings (7.5 GiB in $VIEWER_BENCH_DIR, default /tmp) are removed at
# the end unless VIEWER_BENCH_KEEP=1.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
bench=$build/bin/viewer_engine_bench
dir=${VIEWER_BENCH_DIR:-/tmp}
export VIEWER_BENCH_DIR=$dir
py=/usr/bin/python3
if ! $py -c 'import numpy' 2>/dev/null; then
  apt-get install -y python3-numpy >/dev/null
fi
cmake --build "$build" --target viewer_engine_bench -j2 >/dev/null
run=()
if command -v Xvfb >/dev/null; then
  run=(bash "$root/viewer/scripts/tests/run_xvfb.sh")
fi
json=$(mktemp)
"${run[@]}" "$bench" --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json >/dev/null
header=$($py - "$dir/viewer_bench_4096.dat" <<'PY'
import struct, sys
# The header ends 266 bytes per channel after the four lists (16 channels).
data = open(sys.argv[1], "rb").read(8192)
pos = 1015
for _ in range(4):
    pos = data.index(b"\v", pos) + 1
print(pos + 266 * 16)
PY
)
np_whole=$($py "$root/bench/viewer_engine/numpy_minmax.py" "$dir/viewer_bench_4096.dat" 4096 4096 "$header")
np_part=$($py "$root/bench/viewer_engine/numpy_minmax.py" "$dir/viewer_bench_65536.dat" 65536 32768 "$header")
big=$dir/viewer_bench_4g.dat
[ -f "$big" ] || "$bench" --make "$big" 4 4096
peak=$("${run[@]}" "$bench" --peak "$big" | awk '/peak_rss_mb/ {print $2}')
$py - "$json" "$np_whole" "$np_part" "$peak" <<'PY'
import json, sys
runs = {b["name"].split("/iterations")[0].split("/min_time")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
def ok(good):
    return "ok" if good else "MISSED"
label = runs["BM_FullVsRead/1024"].get("label", "")
print("progress reports: %s" % label)
np_rates = {4096: float(sys.argv[2]), 65536: float(sys.argv[3])}
for s, kind in ((1024, "32 KiB scans"), (4096, "128 KiB scans"), (65536, "part-block")):
    r = runs["BM_FullVsRead/%d" % s]
    full, cat, loop = r["full_GBps"], r["cat_GBps"], r["read_GBps"]
    base = max(cat, loop)
    print("%-13s first load %.2f GB/s  cat %.2f GB/s  4 MiB read %.2f GB/s  ratio %.2f / %.2f (>= 0.9) %s"
          % (kind, full, cat, loop, full / cat, full / loop, ok(full >= 0.9 * base)))
    print("%-13s   processor time: first load %.2f GB/s  cat %.2f GB/s  ratio %.2f;  %d reports in %.0f ms"
          % ("", r["full_cpu_GBps"], r["cat_cpu_GBps"], r["full_cpu_GBps"] / r["cat_cpu_GBps"],
             r["reports"], r["full_ms"]))
    if s in np_rates:
        print("%-13s   NumPy %.2f GB/s  ratio %.1f (>= 5) %s"
              % ("", np_rates[s], r["full_cpu_GBps"] / np_rates[s], ok(r["full_cpu_GBps"] >= 5 * np_rates[s])))
    c = runs["BM_CacheLoad/%d" % s]
    print("%-13s   first load %.1f ms  cached load %.2f ms (the progress window alone %.2f ms)  ratio %.0f"
          % ("", r["full_ms"], c["cached_ms"], c["window_ms"], r["full_ms"] / c["cached_ms"]))
c = runs["BM_CacheLoad/1024"]
print("cached load, 32 KiB scans: %.1f ms for %d records; scaled to 20 GiB: %.0f ms (< 1000) %s"
      % (c["cached_ms"], c["records"], c["ms_per_20GiB"], ok(c["ms_per_20GiB"] < 1000)))
c = runs["BM_CacheLoad/16"]
print("cached load, 16-line scans: %.1f ms for %d records (%.1f million records/s)"
      % (c["cached_ms"], c["records"], c["records"] / c["cached_ms"] / 1e3))
for arg, what in ((0, "computation"), (1, "cache read")):
    c = runs["BM_CancelLatency/%d" % arg]
    print("Cancel during the %-11s (at %d of %.0f ms): window closed after %.1f ms at most, %.1f mean, %d of %d cancelled (< 200) %s"
          % (what, c["cancel_at_ms"], c["whole_ms"], c["latency_max_ms"], c["latency_mean_ms"], c["cancelled"], c["runs"],
             ok(c["cancelled"] > 0 and c["latency_max_ms"] < 200)))
for s, how in ((65536, "read from the file"), (1024, "from the full graphs")):
    st = runs["BM_RangeStep/%d" % s]
    print("scroll step over 200 MB + 16 point lists, %5d scans (%s): %.1f ms mean, %.1f ms slowest (< 300) %s"
          % (s, "read from the file" if st["read_from_file"] else "from the full graphs",
             st["step_mean_ms"], st["step_max_ms"], ok(st["step_max_ms"] < 300)))
z = runs["BM_ZoomDraw"]
zms = z["real_time"] * {"ms": 1, "us": 1e-3, "ns": 1e-6}[z["time_unit"]]
print("zoom + 16 point lists: %.2f ms (<= 2) %s" % (zms, ok(zms <= 2)))
print("peak memory loading 4 GiB: %s MB (<= 100) %s" % (sys.argv[4], ok(float(sys.argv[4]) <= 100)))
PY
rm -f "$json"
if [ "${VIEWER_BENCH_KEEP:-0}" != 1 ]; then
  rm -f "$dir"/viewer_bench_1024.* "$dir"/viewer_bench_4096.* "$dir"/viewer_bench_65536.* \
    "$dir"/viewer_bench_16.* "$dir"/viewer_bench_4g.*
fi
# The measuring commands (GetRangeStats, GetCursorValues): their own section.
bash "$root/bench/viewer_engine/measure.sh" "$build"
