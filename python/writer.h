// A recording being written from the Python module, through the data file
// library's writer.  The library holds one write file at a time, so the
// module allows one open writer.
#ifndef ORVELA_PYTHON_WRITER_H
#define ORVELA_PYTHON_WRITER_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvela::python {

// What a writer sets on one channel; unset fields keep the library's
// defaults.
struct ChannelSettings {
  std::optional<std::string> name;
  std::optional<std::string> units;
  std::optional<std::string> conversion_type;
  std::optional<std::string> reference;
  std::optional<double> counts_per_volt;
  std::optional<int64_t> offset_count;
  std::optional<double> adder;
  std::optional<double> shunt_cal_factor;
  std::optional<double> gauge_factor;
  std::optional<std::vector<double>> polynomial;
  std::optional<std::vector<double>> voltage_points;
  std::optional<std::vector<double>> eu_points;
};

struct WriterSettings {
  std::string path;
  std::string format;  // "Velmont", "VelmontEnhanced" or "KEPR"
  bool is_signed = false;
  double clock_rate = 0.0;
  std::optional<int64_t> samples_per_scan;  // recorded data layouts only
  std::vector<ChannelSettings> channels;
};

class Writer {
 public:
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Configures the library's write context and writes the header.  Throws
  // ModuleError: kRuntime while another writer is open, kValue for settings
  // the library or the format refuses, kOs when the file cannot be created.
  static std::unique_ptr<Writer> Create(const WriterSettings& settings);

  // Appends `sets` sample sets of little-endian 16-bit words, one per
  // channel.  Throws ModuleError when the writer is closed or the library
  // reports a failure.
  void Write(const uint8_t* words, int64_t sets);

  // Finishes the file (an incomplete last scan is padded).  A second close
  // does nothing.  Throws ModuleError when the library reports a failure;
  // the writer is closed either way.
  void Close();

  bool IsClosed() const { return closed_; }
  const std::string& Path() const { return path_; }
  const std::string& Format() const { return format_; }
  int ChannelCount() const { return channel_count_; }
  int64_t SamplesPerScan() const { return samples_per_scan_; }
  int64_t SetsWritten() const { return sets_written_; }

 private:
  Writer() = default;

  std::string path_;
  std::string format_;
  int channel_count_ = 0;
  int64_t samples_per_scan_ = 0;
  int64_t sets_written_ = 0;
  bool closed_ = false;
};

// True while a writer holds the library's write context; call with
// LibraryLock held.
bool AnyWriterOpen();

}  // namespace orvela::python

#endif
