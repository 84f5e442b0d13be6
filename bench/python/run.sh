#!/usr/bin/env bash
# Runs the benchmark of the Python module orvela and prints its figures and
# ratios against baselines measured in the same run:
#   counts() of a 1 GiB 16-channel "Velmont" recording   (>= 1 GB/s)
#   counts() / NumPy reading a memory map                 (>= 0.5)
#   eu() of volts, linear, polynomial channels            (>= 100 M values/s)
#   eu() of thermocouple channels                         (>= 20 M values/s)
#   eu() / a ctypes loop over TAVIO_GetSingleSample       (printed)
# Usage: bench/python/run.sh [build dir]   (default: build)
# The recordings (1 GiB in $PYTHON_BENCH_DIR, default /tmp, written by
# tavio-demo) are removed at the end unless PYTHON_BENCH_KEEP=1.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
dir=${PYTHON_BENCH_DIR:-/tmp}
cmake --build "$build" --target _orvela tavio kepr tavio-demo -j2 >/dev/null
big=$dir/orvela_bench_1g.bin
small=$dir/orvela_bench_small.bin
# 33554 seconds of 16 channels at 1 kHz: 1 GiB of samples.
[ -f "$big" ] || "$build/bin/tavio-demo" "$big" 33554 >/dev/null
[ -f "$small" ] || "$build/bin/tavio-demo" "$small" 60 >/dev/null
status=0
PYTHONPATH=$build/python ORVELA_BIN_DIR=$build/bin /usr/bin/python3 "$root/bench/python/orvela_bench.py" "$big" "$small" ||
  status=$?
if [ "${PYTHON_BENCH_KEEP:-0}" != 1 ]; then
  rm -f "$big" "$small"
fi
exit $status
