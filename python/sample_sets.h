// Where the words of a recording's sample sets lie in its file, and reading
// runs of sample sets straight from the file with positioned reads: a whole
// span of scans at once where the sets cover whole scans, only the bytes the
// wanted channels occupy where they cover part of one.
#ifndef ORVELA_PYTHON_SAMPLE_SETS_H
#define ORVELA_PYTHON_SAMPLE_SETS_H

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace orvela::python {

// The layout of the sample data, as the data file library derived it from the
// header.  A container is one scan of one set per block, without a header.
struct SetLayout {
  int fd = -1;
  int64_t base = 0;              // file offset of the first block
  int64_t block_bytes = 0;       // scan header and one scan of samples
  int64_t header_bytes = 0;      // the scan header that starts each block
  int64_t samples_per_scan = 1;  // sample sets per scan
  bool digital = false;          // sixteen 1-bit channels per word
  bool is_signed = false;        // words are signed counts
  // Per channel (0-based): byte offset of its word within a scan's samples
  // (-1: the channel has no word) and bytes between its successive words.
  std::vector<int> offset;
  std::vector<int> stride;
};

// A run of sample sets of one scan, as read from the file: the byte at offset
// `pos` of the scan's samples is bytes[pos - origin], for the positions of the
// run's sets of the channels it was read for.
struct ScanRun {
  const uint8_t* bytes;
  int64_t origin;
  int64_t first_set;  // index within the scan of the run's first set
  int64_t end_set;    // one past the index of its last set
  int64_t row;        // position of its first set among those asked for
};

// The 16-bit little-endian word at `p`.
inline uint16_t WordAt(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Reads sample sets first .. first + count - 1 (all within the file's whole
// scans as the library counted them) and hands each scan's run to `sink`, in
// order.  Only the words of the `needed` channels (0-based) are guaranteed to
// be in a run.  Bytes the file no longer holds (it was cut since it was
// opened) read as zeros, as the library reads them.
// Throws ModuleError (kOs) when the file cannot be read.
void ForEachScanRun(const SetLayout& layout, int64_t first, int64_t count, std::span<const int> needed,
                    const std::function<void(const ScanRun&)>& sink);

// Reads `count` bytes at `offset` into `buffer`, zero-filling what the file
// does not hold.  Throws ModuleError (kOs) when the read fails.
void ReadBytesAt(int fd, uint8_t* buffer, int64_t count, int64_t offset);

}  // namespace orvela::python

#endif
