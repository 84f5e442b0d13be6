// A recording open for reading in the Python module: the description that the
// data file library read from its header, an open descriptor of its file, and
// bulk reads of whole runs of sample sets as counts, volts, engineering units
// or times.  Every recording keeps its own state, so that several stay open at
// once; the library's single read context is used only while one is opened.
#ifndef ORVELA_PYTHON_RECORDING_H
#define ORVELA_PYTHON_RECORDING_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "sample_sets.h"
#include "tavio_state.h"

namespace orvela::python {

// What a bulk read turns each sample into.
enum class ValueKind { kCounts, kVolts, kEu };

// Refuses, with the system's reason (ModuleError kOs), a path that names
// nothing, a folder, or a file that is not a regular one (a FIFO would block
// the library's reader).
void CheckReadableFile(const std::string& path);

class Recording {
 public:
  ~Recording();
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  // Opens `path` through the data file library.  Throws ModuleError: an
  // operating-system failure (with its errno) when the file cannot be opened
  // or is not a regular file, else the library's code (200, 212).
  static std::unique_ptr<Recording> Open(const std::string& path);

  // Releases the file.  Later reads throw; the description stays readable.
  void Close();
  bool IsClosed() const;

  const std::string& Path() const { return path_; }
  // Read format code: 1 "Velmont", 2 "VelmontEnhanced", 3 and 4 the same
  // with a keyed header, 5 KEPR container.
  int FormatCode() const { return format_; }
  const tavio::FileDescription& Description() const { return *description_; }
  int ChannelCount() const { return description_->channel_count; }
  int64_t SampleCount() const { return sample_count_; }
  double ScanCount() const { return scan_count_; }
  // The time of the first sample set, where the library gives sample times
  // ("Velmont" and "VelmontEnhanced" with a fixed header).
  bool HasTime() const { return has_time_; }
  double Start() const { return start_; }

  // Fill `out` (count rows of channels.size() values, row-major) with sample
  // sets first .. first + count - 1 of the 0-based channels listed.  Each
  // value is what TAVIO_GetSingleSample gives at that sample set and channel
  // in mode 0 (counts), 1 (volts) or 2 (EU).  The range must lie within the
  // recording and the channels within its channel count (callers check).
  // Throw ModuleError when the recording is closed or the file cannot be read.
  void ReadCounts(int64_t first, int64_t count, std::span<const int> channels, int32_t* out) const;
  void ReadValues(ValueKind kind, int64_t first, int64_t count, std::span<const int> channels, double* out) const;

  // Fills out[0 .. count) with the time in seconds of sample sets first ..
  // first + count - 1: what TAVIO_GetCurrentSampleTimeInSeconds gives at each
  // when the recording is read in order, or the time since the first sample
  // set where the library gives no times.
  void ReadTimes(int64_t first, int64_t count, double* out);

 private:
  Recording() = default;

  // The time base (index, seconds) that holds for `scan` when the scans are
  // read in order: the last set scan stamp at or before it.
  std::pair<double, double> TimeBaseOf(int64_t scan);

  std::string path_;
  int format_ = 0;
  std::unique_ptr<tavio::FileDescription> description_;
  tavio::ReadCursor time_base_;  // the time base after opening (sample 0)
  int64_t sample_count_ = 0;
  double scan_count_ = 0.0;
  bool has_time_ = false;
  double start_ = 0.0;
  SetLayout layout_;

  // Reads hold it shared; Close holds it alone, so that the descriptor is not
  // closed under a read running on another thread.
  mutable std::shared_mutex state_mutex_;
  bool closed_ = false;

  // Set scan stamps of a "Velmont" file, found scan by scan as times are
  // asked for: (first index of the scan, seconds), in scan order.
  std::mutex stamps_mutex_;
  std::vector<std::pair<double, double>> stamps_;
  int64_t stamps_scanned_ = 0;  // scans examined so far
};

}  // namespace orvela::python

#endif
