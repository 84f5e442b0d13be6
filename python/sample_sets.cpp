// Reading runs of sample sets from a recording's file.
#include "sample_sets.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "file_io.h"
#include "module_error.h"

namespace orvela::python {

namespace {

// Bytes read at once where sets cover whole scans: large enough that the
// system calls cost nothing next to the copying, small enough to stay in the
// processor's cache while the values are taken out.
constexpr int64_t kSpanBytes = 1 << 20;

}  // namespace

void ReadBytesAt(int fd, uint8_t* buffer, int64_t count, int64_t offset) {
  int64_t done = 0;
  // The platform read takes a size_t and returns a long: pieces of at most
  // 1 GiB keep both exact.
  constexpr int64_t kPiece = int64_t{1} << 30;
  while (done < count) {
    const int64_t want = std::min(count - done, kPiece);
    const long got = orvela::platform::ReadFileAt(fd, buffer + done, static_cast<size_t>(want), offset + done);
    if (got < 0) {
      const int error = errno;
      throw ModuleError(ErrorKind::kOs, std::string("cannot read the recording: ") + std::strerror(error), 0, error);
    }
    done += got;
    if (got < want) break;
  }
  if (done < count) std::memset(buffer + done, 0, static_cast<size_t>(count - done));
}

/*
 * ForEachScanRun --
 *   Reads the sample sets asked for scan by scan.  Runs of whole scans are
 *   read a span of blocks at a time; a run that covers part of a scan reads
 *   the bytes from the first word of a needed channel in its first set to
 *   the last word in its last set.
 * Results:
 *   None.
 * Side effects:
 *   Calls `sink` once per scan touched, in order.
 */
void ForEachScanRun(const SetLayout& layout, int64_t first, int64_t count, std::span<const int> needed,
                    const std::function<void(const ScanRun&)>& sink) {
  const int64_t s = layout.samples_per_scan;
  const int64_t block = layout.block_bytes;
  if (count <= 0 || s <= 0 || block <= 0) return;
  std::vector<uint8_t> buffer;
  const int64_t end = first + count;
  int64_t k = first;
  while (k < end) {
    const int64_t scan = k / s;
    const int64_t begin_set = k % s;
    const int64_t end_set = std::min(s, begin_set + (end - k));
    if (begin_set == 0 && end_set == s) {
      const int64_t scans = std::min((end - k) / s, std::max<int64_t>(1, kSpanBytes / block));
      buffer.resize(static_cast<size_t>(scans * block));
      ReadBytesAt(layout.fd, buffer.data(), scans * block, layout.base + scan * block);
      for (int64_t j = 0; j < scans; ++j) {
        const ScanRun run{buffer.data() + j * block + layout.header_bytes, 0, 0, s, k - first + j * s};
        sink(run);
      }
      k += scans * s;
      continue;
    }
    int64_t lo = -1;
    int64_t hi = -1;
    for (const int c : needed) {
      const int offset = layout.offset[static_cast<size_t>(c)];
      if (offset < 0) continue;
      const int64_t stride = layout.stride[static_cast<size_t>(c)];
      const int64_t from = offset + begin_set * stride;
      const int64_t to = offset + (end_set - 1) * stride + 2;
      lo = lo < 0 ? from : std::min(lo, from);
      hi = std::max(hi, to);
    }
    if (lo < 0) {
      lo = 0;
      hi = 0;
    }
    buffer.resize(static_cast<size_t>(std::max<int64_t>(hi - lo, 1)));
    ReadBytesAt(layout.fd, buffer.data(), hi - lo, layout.base + scan * block + layout.header_bytes + lo);
    sink(ScanRun{buffer.data(), lo, begin_set, end_set, k - first});
    k += end_set - begin_set;
  }
}

}  // namespace orvela::python
