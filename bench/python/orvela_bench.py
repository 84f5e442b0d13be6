"""Speed of the Python module orvela, with its baselines measured in the
same run:

  counts() of a whole 16-channel "Velmont" recording in the page cache, in GB/s
      of sample data, against NumPy reading the same samples from a memory map
      (targets: at least 1 GB/s, and at least 0.5 of NumPy);
  eu() of its volts, linear and polynomial channels, and of its thermocouple
      channels (targets: 100 and 20 million values per second);
  counts() and eu() against a ctypes loop over TAVIO_GetSingleSample (modes 0
      and 2) on a small recording of the same kind.

Times are the process's processor time (the kernel's time included, such as
zeroing the pages of new arrays), best of a few runs, as the other benchmarks
count them; the wall-clock time of the best run follows in brackets.

    orvela_bench.py BIG_RECORDING SMALL_RECORDING
"""

import ctypes
import os
import sys
import time

import numpy as np

import orvela

RUNS = 3


def best(function):
    """(processor seconds, wall seconds) of the fastest of RUNS calls, and the
    last result."""
    timings = []
    result = None
    for _ in range(RUNS):
        result = None
        cpu, wall = time.process_time(), time.perf_counter()
        result = function()
        timings.append((time.process_time() - cpu, time.perf_counter() - wall))
    return min(timings), result


def header_bytes(path, channels):
    data = open(path, "rb").read(65536)
    pos = 1015
    for _ in range(4):
        pos = data.index(b"\v", pos) + 1
    return pos + 266 * channels


def warm(path):
    with open(path, "rb") as f:
        while f.read(64 << 20):
            pass


def main(big, small):
    warm(big)
    with orvela.open(big) as rec:
        n, channels, per_scan = rec.sample_count, rec.channel_count, rec.samples_per_scan
        data_bytes = n * channels * 2
        (cpu, wall), counts = best(rec.counts)
        ours = data_bytes / cpu / 1e9

        block = np.dtype([("stamp", "V24"), ("d", "<u2", (per_scan, channels))])
        offset = header_bytes(big, channels)

        def numpy_read():
            mapped = np.memmap(big, dtype=block, mode="r", offset=offset, shape=(rec.scan_count,))
            return mapped["d"].reshape(-1, channels)[:n].astype(np.int32)

        (np_cpu, np_wall), baseline = best(numpy_read)
        same = np.array_equal(counts, baseline)
        del counts, baseline
        theirs = data_bytes / np_cpu / 1e9
        print("counts(), %.2f GiB, %d channels: %.2f GB/s [%.2f s] (>= 1)   NumPy memmap %.2f GB/s [%.2f s]   "
              "ratio %.2f (>= 0.5)%s" % (data_bytes / 2 ** 30, channels, ours, wall, theirs, np_wall, ours / theirs,
                                         "" if same else "   VALUES DIFFER"))

        kinds = {}
        for c in rec.channels:
            kinds.setdefault(c.conversion_type.lower(), []).append(c.number)
        plain = kinds.get("volts", []) + kinds.get("linear", []) + kinds.get("polynomial", [])
        thermocouples = [number for kind, numbers in kinds.items() if kind.startswith("type_") for number in numbers]
        for name, selected, target in (("volts, linear and polynomial", plain, 100),
                                       ("thermocouple", thermocouples, 20)):
            (cpu, wall), values = best(lambda: rec.eu(channels=selected))
            count = values.size
            del values
            print("eu(), %d %s channels: %.0f M values/s [%.2f s] (>= %d)" % (len(selected), name, count / cpu / 1e6,
                                                                              wall, target))

    tavio = ctypes.CDLL(os.path.join(os.environ["ORVELA_BIN_DIR"], "tavio.so"))
    tavio.TAVIO_ReadDataFile.argtypes = (ctypes.c_char_p,)
    tavio.TAVIO_SetSampleAndChannel.argtypes = (ctypes.c_double, ctypes.c_int)
    tavio.TAVIO_GetSingleSample.argtypes = (ctypes.c_int, ctypes.POINTER(ctypes.c_double))
    assert tavio.TAVIO_ReadDataFile(os.fsencode(small)) == 0
    with orvela.open(small) as rec:
        n, channels = rec.sample_count, rec.channel_count

        def ctypes_loop(mode):
            out = np.empty((n, channels))
            value = ctypes.c_double()
            for k in range(n):
                for ch in range(1, channels + 1):
                    tavio.TAVIO_SetSampleAndChannel(k, ch)
                    tavio.TAVIO_GetSingleSample(mode, ctypes.byref(value))
                    out[k, ch - 1] = value.value
            return out

        global RUNS
        for mode, name, method in ((0, "counts", rec.counts), (2, "eu", rec.eu)):
            runs, RUNS = RUNS, 1
            (loop_cpu, loop_wall), looped = best(lambda: ctypes_loop(mode))
            RUNS = runs
            (cpu, wall), values = best(method)
            same = np.array_equal(values, looped) if mode == 0 else np.array_equal(values.view(np.uint64),
                                                                                   looped.view(np.uint64))
            print("%s() of %d values: %.1f M values/s [%.3f s]   ctypes loop over TAVIO_GetSingleSample mode %d: "
                  "%.2f M values/s [%.2f s]   ratio %.0f%s"
                  % (name, values.size, values.size / cpu / 1e6, wall, mode, values.size / loop_cpu / 1e6, loop_wall,
                     loop_cpu / cpu, "" if same else "   VALUES DIFFER"))
    tavio.TAVIO_CloseReadFile()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
