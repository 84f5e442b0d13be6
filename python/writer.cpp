// Writing a recording from the Python module through the library's write
// context: the channel setters, the header, the samples and the close.
#include "writer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "library_lock.h"
#include "file_access.h"
#include "module_error.h"
#include "tavio.h"
#include "tavio_state.h"

namespace orvela::python {

namespace {

// The writer whose file the library's write context holds, if any.
// Guarded by LibraryLock.
Writer* g_open_writer = nullptr;

// The fixed header keeps ten polynomial values per channel: order 9.
constexpr size_t kMostRecordedValues = 10;
// Most clock rate the fixed header's u32 holds once rounded up.
constexpr double kMostRecordedRate = 4294967295.0;

void Check(int rc, const std::string& what, const std::string& path) {
  if (rc != 0) throw LibraryError(what, rc, path);
}

std::string ChannelWhat(size_t index, const char* field) {
  return "channel " + std::to_string(index + 1) + ": cannot set " + field;
}

/*
 * CreateFailure --
 *   The exception for a recording whose file could not be created: the
 *   system's reason when its folder is missing or not writable or the path
 *   names a folder, else the library's.
 */
ModuleError CreateFailure(const std::string& path, int code) {
  namespace fs = std::filesystem;
  const std::string reason = " (" + LibraryReason(code) + ")";
  std::error_code ec;
  if (code == TAVIO_E_FILE && fs::is_directory(path, ec))
    return ModuleError(ErrorKind::kOs, std::strerror(EISDIR) + reason, code, EISDIR, path);
  std::string folder = fs::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  if (code == TAVIO_E_FILE &&
      orvela::platform::CheckAccess(folder.c_str(), orvela::platform::kAccessWrite | orvela::platform::kAccessExecute) !=
          0) {
    const int error = errno;
    return ModuleError(ErrorKind::kOs, std::strerror(error) + reason, code, error, path);
  }
  return LibraryError("cannot create " + path, code, path);
}

// Applies the settings of channel index + 1 of the write context.
void ConfigureChannel(size_t index, const ChannelSettings& c, bool recorded, const std::string& path) {
  const int ch = static_cast<int>(index) + 1;
  if (c.name) Check(TAVIO_SetChannelName(ch, c.name->c_str()), ChannelWhat(index, "name"), path);
  if (c.units) Check(TAVIO_SetChannelUnits(ch, c.units->c_str()), ChannelWhat(index, "units"), path);
  if (c.conversion_type)
    Check(TAVIO_SetConversionType(ch, c.conversion_type->c_str()),
          ChannelWhat(index, "conversion type") + " '" + *c.conversion_type + "'", path);
  if (c.reference) Check(TAVIO_SetChannelTCRef(ch, c.reference->c_str()), ChannelWhat(index, "reference"), path);
  if (c.counts_per_volt)
    Check(TAVIO_SetCountsPerVolt(ch, *c.counts_per_volt), ChannelWhat(index, "counts per volt"), path);
  if (c.offset_count) {
    // The library keeps the low 16 bits: another value would be recorded as
    // a different offset.
    if (*c.offset_count < 0 || *c.offset_count > 65535)
      throw ModuleError(ErrorKind::kValue, ChannelWhat(index, "offset count") + ": " +
                                               std::to_string(*c.offset_count) + " is not within 0 to 65535");
    Check(TAVIO_SetOffsetCount(ch, static_cast<int>(*c.offset_count)), ChannelWhat(index, "offset count"), path);
  }
  if (c.adder) Check(TAVIO_SetManualEuAdder(ch, *c.adder), ChannelWhat(index, "adder"), path);
  if (c.shunt_cal_factor)
    Check(TAVIO_SetShuntCalCF(ch, *c.shunt_cal_factor), ChannelWhat(index, "shunt calibration factor"), path);
  if (c.gauge_factor) Check(TAVIO_SetGaugeFactor(ch, *c.gauge_factor), ChannelWhat(index, "gauge factor"), path);
  if (c.polynomial) {
    const std::vector<double>& p = *c.polynomial;
    if (p.empty() || p.size() > 65536)
      throw ModuleError(ErrorKind::kValue, ChannelWhat(index, "polynomial") + ": it needs 1 to 65536 coefficients");
    if (recorded && p.size() > kMostRecordedValues)
      throw ModuleError(ErrorKind::kValue, ChannelWhat(index, "polynomial") +
                                               ": a recorded data file holds at most 10 coefficients (order 9)");
    Check(TAVIO_SetPolynomialOrder(ch, static_cast<int>(p.size()) - 1), ChannelWhat(index, "polynomial order"), path);
    for (size_t j = 0; j < p.size(); ++j)
      Check(TAVIO_SetPolynomialCoeff(ch, static_cast<int>(j) + 1, p[j]), ChannelWhat(index, "polynomial"), path);
  }
  if (c.voltage_points) {
    for (size_t j = 0; j < c.voltage_points->size(); ++j)
      Check(TAVIO_SetCalibrationVoltagePoint(ch, static_cast<int>(j) + 1, (*c.voltage_points)[j]),
            ChannelWhat(index, "calibration voltage point ") + std::to_string(j + 1), path);
  }
  if (c.eu_points) {
    for (size_t j = 0; j < c.eu_points->size(); ++j)
      Check(TAVIO_SetEuCalibrationPoint(ch, static_cast<int>(j) + 1, (*c.eu_points)[j]),
            ChannelWhat(index, "EU calibration point ") + std::to_string(j + 1), path);
  }
}

/*
 * ConfigureScans --
 *   Sample sets per scan: by default one second of samples, as translation
 *   writes, or as many as a readable block holds.
 * Results:
 *   The sample sets per scan.
 * Side effects:
 *   Sets the write context; throws ModuleError (kValue) for a layout that
 *   readers could not hold.
 */
int64_t ConfigureScans(const WriterSettings& s, bool enhanced) {
  const auto n = static_cast<int64_t>(s.channels.size());
  const int64_t header = enhanced ? 0 : tavio::kStampBytes;
  const int64_t most = (static_cast<int64_t>(tavio::kWorkBufferBytes) - header) / (2 * n);
  int64_t per_scan = 0;
  if (s.samples_per_scan) {
    per_scan = *s.samples_per_scan;
    if (per_scan < 1 || per_scan > most)
      throw ModuleError(ErrorKind::kValue, "samples_per_scan must be 1 to " + std::to_string(most) + " for " +
                                               std::to_string(n) + " channels (readers hold blocks of at most " +
                                               std::to_string(tavio::kWorkBufferBytes) + " bytes), not " +
                                               std::to_string(per_scan));
  } else {
    per_scan = std::clamp(static_cast<int64_t>(std::ceil(s.clock_rate)), int64_t{1}, most);
  }
  TAVIO_SetNumScanSamples(static_cast<int>(per_scan));
  return per_scan;
}

}  // namespace

bool AnyWriterOpen() { return g_open_writer != nullptr; }

/*
 * Writer::Create --
 *   Selects the format, configures every channel, the clock and the scans,
 *   and writes the header.
 * Results:
 *   The open writer.
 * Side effects:
 *   Creates the file; takes the library's write context until Close.
 */
std::unique_ptr<Writer> Writer::Create(const WriterSettings& s) {
  std::lock_guard<std::mutex> lock(LibraryLock());
  if (g_open_writer != nullptr)
    throw ModuleError(ErrorKind::kRuntime, "another Writer is open (" + g_open_writer->Path() +
                                               "): the data file library writes one file at a time; close it first");
  if (s.channels.empty()) throw ModuleError(ErrorKind::kValue, "a recording needs at least one channel");
  if (!(s.clock_rate > 0.0) || !std::isfinite(s.clock_rate))
    throw ModuleError(ErrorKind::kValue, "the clock rate must be a positive number of Hz");
  Check(TAVIO_CreateDataFile(s.format.c_str(), s.is_signed ? 1 : 0, s.path.c_str()),
        "cannot create " + s.path + " in the format '" + s.format + "'", s.path);
  const int format = tavio::WriteContext().format;
  const bool recorded = format == tavio::kFormatVelmont || format == tavio::kFormatVelmontEnhanced;
  if (format == tavio::kFormatDiz || format == tavio::kFormatDizNoHeader)
    throw ModuleError(ErrorKind::kValue, "text output holds the EU values of a recording being read: make it with "
                                         "orvela.translate");
  if (format == tavio::kFormatKepr && s.is_signed)
    throw ModuleError(ErrorKind::kValue, "a KEPR container records no data type: its words read back as unsigned");
  if (format == tavio::kFormatKepr && s.samples_per_scan)
    throw ModuleError(ErrorKind::kValue, "a KEPR container has no scans: samples_per_scan does not apply");
  if (recorded && s.clock_rate > kMostRecordedRate)
    throw ModuleError(ErrorKind::kValue, "a recorded data file holds clock rates up to 4294967295 Hz");
  TAVIO_UseSystemTimeStamp();  // not the stamp a translation saved
  Check(TAVIO_SetChannelCount(static_cast<int>(std::min<size_t>(s.channels.size(), INT_MAX))),
        "cannot make " + std::to_string(s.channels.size()) + " channels", s.path);
  for (size_t i = 0; i < s.channels.size(); ++i) ConfigureChannel(i, s.channels[i], recorded, s.path);
  TAVIO_SetClockRateEx(s.clock_rate);
  const int64_t per_scan = recorded ? ConfigureScans(s, format == tavio::kFormatVelmontEnhanced) : 0;
  const int rc = TAVIO_WriteHeader();
  if (rc != 0) throw CreateFailure(s.path, rc);
  // The writer exists only with its file open: its destructor closes it.
  std::unique_ptr<Writer> writer(new Writer());
  writer->samples_per_scan_ = per_scan;
  writer->path_ = s.path;
  writer->format_ = format == tavio::kFormatKepr ? "KEPR" : format == tavio::kFormatVelmont ? "Velmont" : "VelmontEnhanced";
  writer->channel_count_ = static_cast<int>(s.channels.size());
  g_open_writer = writer.get();
  return writer;
}

Writer::~Writer() {
  try {
    Close();
  } catch (...) {
    // A destructor cannot report; close() does.
  }
}

void Writer::Write(const uint8_t* words, int64_t sets) {
  std::lock_guard<std::mutex> lock(LibraryLock());
  if (closed_) throw ModuleError(ErrorKind::kValue, "I/O operation on a closed writer");
  const int64_t set_bytes = 2 * static_cast<int64_t>(channel_count_);
  // The library takes an int byte count.
  const int64_t most = INT_MAX / set_bytes;
  while (sets > 0) {
    const int64_t piece = std::min(sets, most);
    const int rc = TAVIO_WriteBytes(words, static_cast<int>(piece * set_bytes));
    if (rc != 0) throw LibraryError("cannot write " + path_, rc, path_);
    sets_written_ += piece;
    sets -= piece;
    words += piece * set_bytes;
  }
}

void Writer::Close() {
  std::lock_guard<std::mutex> lock(LibraryLock());
  if (closed_) return;
  closed_ = true;
  if (g_open_writer == this) g_open_writer = nullptr;
  const int rc = TAVIO_CloseWriteFile();
  if (rc != 0) throw LibraryError("cannot finish " + path_, rc, path_);
}

}  // namespace orvela::python
