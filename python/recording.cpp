// Opening and closing a recording in the Python module, and the times of its
// sample sets.  The module holds its own copy of the data file library; a
// recording is opened through the library's own reader into the library's
// read context, and what the reader found (the description, the layout of the
// samples, the time base) is then copied out together with a duplicate of the
// file's descriptor, and the library's read file closed again.
#include "recording.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "bcd_stamp.h"
#include "file_access.h"
#include "file_io.h"
#include "kepr.h"
#include "kepr_library.h"
#include "library_lock.h"
#include "module_error.h"
#include "read_internal.h"
#include "tavio.h"

namespace orvela::python {

namespace {

namespace fs = std::filesystem;
using tavio::DataFileContext;

// Looking for set scan stamps: blocks of up to kSmallBlockBytes are read
// whole, kStampSpanBytes at a time; of larger ones only the stamp is read.
constexpr int64_t kSmallBlockBytes = 4096;
constexpr int64_t kStampSpanBytes = 1 << 20;

/*
 * OpenFailure --
 *   The exception for a file the library could not read: the system's
 *   reason when the file cannot be opened for reading or is a container
 *   whose library cannot be loaded, else the library's reason.
 * Results:
 *   The exception.
 * Side effects:
 *   None.
 */
ModuleError OpenFailure(const std::string& path, int code) {
  if (orvela::platform::CheckAccess(path.c_str(), orvela::platform::kAccessRead) != 0) {
    const int error = errno;
    return ModuleError(ErrorKind::kOs, std::strerror(error) + (" (" + LibraryReason(code) + ")"), code, error, path);
  }
  char tag[4] = {};
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    const size_t got = std::fread(tag, 1, sizeof tag, file);
    std::fclose(file);
    if (got == sizeof tag && std::memcmp(tag, "FORM", 4) == 0 && !tavio::LoadKeprLibrary())
      return ModuleError(ErrorKind::kOs,
                         "cannot read the container " + path + ": the container library kepr.so cannot be loaded (" +
                             LibraryReason(code) + ")",
                         code, 0, path);
  }
  return ModuleError(ErrorKind::kValue, "cannot read " + path + " as a recording: " + LibraryReason(code), code, 0,
                     path);
}

// The layout of the samples of the file open in the library's read context.
SetLayout LayoutOf(const DataFileContext& ctx, int* source_fd) {
  SetLayout layout;
  const int n = ctx.description.channel_count;
  layout.offset.resize(static_cast<size_t>(n));
  layout.stride.resize(static_cast<size_t>(n));
  if (ctx.format == tavio::kFormatKepr) {
    // One sample set per read, the channels' words in order (what
    // KEPRSetSample reads), from the start of the DATA payload.
    const auto* handle = static_cast<const KEPRReadHandle*>(ctx.cursor.kepr_parse);
    *source_fd = handle->handle;
    layout.base = handle->result.kepr.dataOffset;
    layout.block_bytes = 2 * static_cast<int64_t>(n);
    layout.header_bytes = 0;
    layout.samples_per_scan = 1;
    for (int c = 0; c < n; ++c) {
      layout.offset[static_cast<size_t>(c)] = 2 * c;
      layout.stride[static_cast<size_t>(c)] = 2 * n;
    }
  } else {
    *source_fd = fileno(ctx.cursor.stream);
    layout.base = static_cast<int64_t>(ctx.cursor.data_start) + ctx.data_header_size;
    layout.block_bytes = static_cast<int64_t>(ctx.cursor.block_bytes);
    layout.header_bytes = ctx.scan_header_size;
    layout.samples_per_scan = ctx.description.samples_per_scan;
    for (int c = 0; c < n; ++c) {
      const tavio::ChannelRecord& rec = ctx.description.channels[static_cast<size_t>(c)];
      layout.offset[static_cast<size_t>(c)] = rec.scan_offset;
      layout.stride[static_cast<size_t>(c)] = rec.stride;
    }
  }
  layout.digital = ctx.description.digital != 0;
  layout.is_signed = ctx.description.data_type != 0;
  return layout;
}

}  // namespace

void CheckReadableFile(const std::string& path) {
  const std::string reason = LibraryReason(TAVIO_E_FILE);
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec) throw ModuleError(ErrorKind::kOs, ec.message() + " (" + reason + ")", TAVIO_E_FILE, ec.value(), path);
  if (fs::is_directory(status))
    throw ModuleError(ErrorKind::kOs, std::strerror(EISDIR) + (" (" + reason + ")"), TAVIO_E_FILE, EISDIR, path);
  if (!fs::is_regular_file(status))
    throw ModuleError(ErrorKind::kOs, "cannot read " + path + ": not a regular file (" + reason + ")", TAVIO_E_FILE, 0,
                      path);
}

/*
 * Recording::Open --
 *   Reads the header of a recording with the library's reader and keeps
 *   what the reader found.
 * Results:
 *   The open recording.
 * Side effects:
 *   Uses (and leaves closed) the library's read context; throws ModuleError
 *   when the file cannot be read.
 */
std::unique_ptr<Recording> Recording::Open(const std::string& path) {
  CheckReadableFile(path);
  std::lock_guard<std::mutex> lock(LibraryLock());
  const int rc = TAVIO_ReadDataFile(path.c_str());
  if (rc != 0) {
    TAVIO_CloseReadFile();
    throw OpenFailure(path, rc);
  }
  DataFileContext& ctx = tavio::ReadContext();
  std::unique_ptr<Recording> recording(new Recording());
  recording->path_ = path;
  recording->format_ = ctx.format;
  recording->description_ = std::make_unique<tavio::FileDescription>(ctx.description);
  recording->time_base_ = ctx.cursor;
  recording->time_base_.stream = nullptr;
  recording->time_base_.kepr_parse = nullptr;
  recording->time_base_.kepr_handle = -1;
  recording->sample_count_ = static_cast<int64_t>(ctx.cursor.sample_count);
  recording->scan_count_ = ctx.cursor.scan_count;
  recording->has_time_ = ctx.format == tavio::kFormatVelmont || ctx.format == tavio::kFormatVelmontEnhanced;
  // The reader leaves the cursor at sample 0.
  recording->start_ = tavio::CurrentSampleSeconds(ctx);
  int source_fd = -1;
  recording->layout_ = LayoutOf(ctx, &source_fd);
  recording->layout_.fd = orvela::platform::DuplicateFile(source_fd);
  const int error = errno;
  TAVIO_CloseReadFile();
  if (recording->layout_.fd < 0)
    throw ModuleError(ErrorKind::kOs, std::string("cannot keep the recording open: ") + std::strerror(error), 0,
                      error, path);
  return recording;
}

Recording::~Recording() { Close(); }

void Recording::Close() {
  std::unique_lock<std::shared_mutex> lock(state_mutex_);
  if (closed_) return;
  closed_ = true;
  if (layout_.fd >= 0) orvela::platform::CloseFile(layout_.fd);
  layout_.fd = -1;
}

bool Recording::IsClosed() const {
  std::shared_lock<std::shared_mutex> lock(state_mutex_);
  return closed_;
}

/*
 * Recording::TimeBaseOf --
 *   The time base of a "Velmont" scan as reading the file in order sets it:
 *   every loaded block whose scan stamp is set restarts it at the block's
 *   first sample set; before the first such block it is unset (index -1).
 * Results:
 *   (index, seconds) of the time base.
 * Side effects:
 *   Reads the scan headers up to `scan` that were not examined before and
 *   remembers the set stamps among them.  Called with the state held shared.
 */
std::pair<double, double> Recording::TimeBaseOf(int64_t scan) {
  std::lock_guard<std::mutex> lock(stamps_mutex_);
  const int64_t block = layout_.block_bytes;
  const double s = static_cast<double>(layout_.samples_per_scan);
  std::vector<uint8_t> bytes;
  const bool whole_blocks = block <= kSmallBlockBytes;
  while (stamps_scanned_ <= scan) {
    const int64_t per_read = whole_blocks ? std::min(scan + 1 - stamps_scanned_, kStampSpanBytes / block) : 1;
    const int64_t length = whole_blocks ? per_read * block : tavio::kStampBytes;
    bytes.resize(static_cast<size_t>(length));
    ReadBytesAt(layout_.fd, bytes.data(), length, layout_.base + stamps_scanned_ * block);
    for (int64_t j = 0; j < per_read; ++j, ++stamps_scanned_) {
      const uint8_t* stamp = bytes.data() + j * (whole_blocks ? block : 0);
      if (tavio::StampIsSet(stamp))
        stamps_.emplace_back(static_cast<double>(stamps_scanned_) * s, tavio::StampSeconds(stamp));
    }
  }
  const double first = static_cast<double>(scan) * s;
  // The last set stamp at or before the scan.
  auto it = std::upper_bound(stamps_.begin(), stamps_.end(), first,
                             [](double value, const std::pair<double, double>& stamp) { return value < stamp.first; });
  if (it == stamps_.begin()) return {-1.0, 0.0};
  --it;
  return *it;
}

void Recording::ReadTimes(int64_t first, int64_t count, double* out) {
  std::shared_lock<std::shared_mutex> lock(state_mutex_);
  if (closed_) throw ModuleError(ErrorKind::kValue, "I/O operation on a closed recording");
  const double period = description_->clock_period;
  tavio::ReadCursor base = time_base_;
  if (format_ == tavio::kFormatVelmont) {
    const int64_t s = layout_.samples_per_scan;
    int64_t scan = -1;
    for (int64_t i = 0; i < count; ++i) {
      const int64_t k = first + i;
      if (k / s != scan) {
        scan = k / s;
        std::tie(base.time_base_index, base.time_base_seconds) = TimeBaseOf(scan);
      }
      out[i] = tavio::SampleSeconds(base, period, static_cast<double>(k));
    }
    return;
  }
  if (!has_time_) {
    // No time stamp: the time since the first sample set.
    base.time_base_index = 0.0;
    base.time_base_seconds = 0.0;
  }
  for (int64_t i = 0; i < count; ++i) out[i] = tavio::SampleSeconds(base, period, static_cast<double>(first + i));
}

}  // namespace orvela::python
