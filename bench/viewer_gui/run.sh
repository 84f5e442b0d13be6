#!/usr/bin/env bash
# Times the viewer program on the demonstration recording (16 channels, five
# minutes, as tools/demo.sh writes it) under a private Xvfb server and prints
# each figure against its target:
#   start to first complete draw, no min/max cache   (target <= 1.5 s)
#   start to first complete draw, with the cache     (target <= 0.5 s)
#   full redraw of four displays, 16 channels        (target <= 50 ms)
#   scroll step ">", new time range and redraw       (target <= 100 ms)
# Then, on recordings of 256 and 2048 channels (gd_recording, 2000 s and
# 1000 s at 100 Hz, 100 MB and 400 MB in a temporary folder) with every
# channel in each display ("All"):
#   256 channels:  full redraw (target <= 250 ms), scroll step (<= 100 ms)
#   2048 channels: every step, the chooser's opening included (<= 1 s)
# With TRENDEL_BASELINE set to another trendel program, the many-channel
# figures are measured with it first, in the same run, for comparison.
# Every figure is the best of RUNS runs (default 3).  Exit status 1 when a
# target is missed.
#
# Then, unless LARGE=0, on recordings written for it under /tmp (removed at
# the end; LARGE_GIB GiB, default 8, plus 2 GiB), viewer_gui_large.tcl:
#   start to first draw, no cache, against cat of the same file (target >= 0.5)
#   start to first draw with the cache, scaled to 20 GiB        (target < 1 s)
#   Cancel clicked during a computation and a cache read         (target < 200 ms)
#   scroll and zoom steps over 200 MB                            (target < 300 ms)
# Usage: bench/viewer_gui/run.sh [build dir]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cmake --build "$build" --target trendel tavio-demo tctables gd_recording -j2 >/dev/null
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$build/bin/tctables.txt" "$dir/"
"$build/bin/tavio-demo" "$dir/demo.bin" 300
status=0
bash "$root/viewer/scripts/tests/run_xvfb.sh" \
  wish8.6 "$root/bench/viewer_gui/viewer_gui_bench.tcl" "$build/bin/trendel" "$dir/demo.bin" "${RUNS:-3}" || status=1

# Many channels: each recording through the baseline program (when given,
# figures only), then through this build's, against the targets.
writer=$(find "$build" -name gd_recording -type f -perm -u+x | head -n 1)
"$writer" "$dir/ch256.bin" 256 2000
"$writer" "$dir/ch2048.bin" 2048 1000
for row in "ch256 256 250 100 -" "ch2048 2048 1000 1000 1000"; do
  set -- $row
  if [ -n "${TRENDEL_BASELINE:-}" ]; then
    bash "$root/viewer/scripts/tests/run_xvfb.sh" \
      wish8.6 "$root/bench/viewer_gui/viewer_gui_channels_bench.tcl" "$TRENDEL_BASELINE" "$dir/$1.bin" \
      "${RUNS:-3}" "$2 baseline" - - - || true
  fi
  bash "$root/viewer/scripts/tests/run_xvfb.sh" \
    wish8.6 "$root/bench/viewer_gui/viewer_gui_channels_bench.tcl" "$build/bin/trendel" "$dir/$1.bin" \
    "${RUNS:-3}" "$2" "$3" "$4" "$5" || status=1
done

if [ "${LARGE:-1}" != 0 ]; then
  # 16 channels each: 32 KiB scans (the common test-bench layout), 2-line
  # scans (a cache of 12 million records, read long enough to be
  # cancelled) and 2 MiB scans (full graphs too coarse for 200 MB).
  cmake --build "$build" --target viewer_engine_bench -j2 >/dev/null
  "$build/bin/viewer_engine_bench" --make "$dir/large.bin" "${LARGE_GIB:-8}" 1024
  "$build/bin/viewer_engine_bench" --make "$dir/many.bin" 1 2
  "$build/bin/viewer_engine_bench" --make "$dir/coarse.bin" 1 65536
  bash "$root/viewer/scripts/tests/run_xvfb.sh" \
    wish8.6 "$root/bench/viewer_gui/viewer_gui_large.tcl" "$build/bin/trendel" \
    "$dir/large.bin" "$dir/many.bin" "$dir/coarse.bin" "${RUNS:-3}" || status=1
fi
exit $status
