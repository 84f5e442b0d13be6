// Text export: rows of times and values read through the data file library,
// written with std::to_chars into a large buffer.
//
// A channel's engineering units depend only on the sample's count (and, for
// a thermocouple with a reference channel, on the reference's count), so
// each channel keeps the text of every count it has met (of the count itself,
// for an export of counts): a recording repeats its counts many times, and
// converting and formatting a number are the costliest steps of a row.
#include "text_export.h"

#include <strings.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "file_io.h"
#include "library_codes.h"
#include "tavio.h"

namespace tarvik_export {

namespace {

constexpr size_t kBufferBytes = 1 << 20;
// Room for the longest row item: a TAB and a double in its shortest form
// ("-2.2250738585072014e-308" is 24 characters), with margin.
constexpr size_t kItemRoom = 40;
// A value's text in the per-channel caches, with room to spare.
constexpr size_t kSlotBytes = 32;
constexpr int kFormatVelmont = 1;
constexpr int kFormatVelmontEnhanced = 2;

// Output through a buffer; the first failed write is kept.
class RowWriter {
 public:
  explicit RowWriter(int fd) : fd_(fd), buffer_(kBufferBytes) {}
  // Makes room for n more bytes.
  bool Reserve(size_t n) { return used_ + n <= buffer_.size() || Flush(); }
  char* At() { return buffer_.data() + used_; }
  void Advance(size_t n) { used_ += n; }
  void Put(char ch) { buffer_[used_++] = ch; }
  void Put(const char* text, size_t n) {
    std::memcpy(buffer_.data() + used_, text, n);
    used_ += n;
  }
  // Puts the first n bytes of a text held in a slot of kSlotBytes: the whole
  // slot is copied, which is one fixed-size move instead of a call.
  void PutSlot(const char* slot, size_t n) {
    std::memcpy(buffer_.data() + used_, slot, kSlotBytes);
    used_ += n;
  }
  bool PutText(const std::string& text) {
    for (size_t at = 0; at < text.size(); at += kItemRoom) {
      const size_t n = std::min(kItemRoom, text.size() - at);
      if (!Reserve(n)) return false;
      Put(text.data() + at, n);
    }
    return true;
  }
  void PutDouble(double value) {
    const auto r = std::to_chars(At(), At() + kItemRoom, value);
    used_ = static_cast<size_t>(r.ptr - buffer_.data());
  }
  bool Flush() {
    if (used_ == 0) return true;
    const long n = orvela::platform::WriteFile(fd_, buffer_.data(), used_);
    if (n < 0 || static_cast<size_t>(n) != used_) {
      if (n >= 0) errno = errno != 0 ? errno : EIO;
      error_ = std::strerror(errno);
      return false;
    }
    used_ = 0;
    return true;
  }
  const std::string& error() const { return error_; }

 private:
  int fd_;
  std::vector<char> buffer_;
  size_t used_ = 0;
  std::string error_;
};

// The texts of one channel's values by count (the 16-bit word, signed or
// not), filled as counts are met.  Each text takes kSlotBytes in the arena;
// the index holds its offset (upper bits) and its length (lower 5 bits), and
// counts as met only when its generation is the current one.
class CountTexts {
 public:
  CountTexts()
      : slots_(std::make_unique<uint32_t[]>(kSlots)), generations_(std::make_unique<uint32_t[]>(kSlots)) {}
  // The text for `count`, or nullptr when it is not known yet.
  const char* Find(double count, size_t* length) const {
    const size_t key = Key(count);
    if (generations_[key] != generation_) return nullptr;
    const uint32_t slot = slots_[key];
    *length = slot & kLengthMask;
    return arena_.data() + (slot >> kLengthBits);
  }
  // Forgets every text (what they depend on besides the count has changed).
  void Clear() {
    ++generation_;
    arena_.clear();
  }
  // Records the text of `value` for `count` and returns it.
  const char* Add(double count, double value, size_t* length) {
    char text[kItemRoom];
    const auto r = std::to_chars(text, text + sizeof text, value);
    const size_t n = static_cast<size_t>(r.ptr - text);
    const size_t offset = arena_.size();
    arena_.resize(offset + kSlotBytes);
    std::memcpy(arena_.data() + offset, text, n);
    slots_[Key(count)] = static_cast<uint32_t>(offset << kLengthBits | n);
    generations_[Key(count)] = generation_;
    *length = n;
    return arena_.data() + offset;
  }

 private:
  static constexpr size_t kSlots = 65536;
  static constexpr int kLengthBits = 5;
  static constexpr uint32_t kLengthMask = (1u << kLengthBits) - 1;
  // Counts are whole numbers from -32768 to 65535: their low 16 bits tell
  // them apart within one channel.
  static size_t Key(double count) { return static_cast<uint16_t>(static_cast<int32_t>(count)); }
  std::unique_ptr<uint32_t[]> slots_;
  std::unique_ptr<uint32_t[]> generations_;
  uint32_t generation_ = 1;  // the tables start at 0: nothing met
  std::vector<char> arena_;
};

// A channel's value texts and what else they depend on: a thermocouple with
// a reference channel also depends on the reference's count.  The reference
// is named by its channel name; every channel of that name is watched, which
// holds the one the library resolves, and the texts are forgotten when any of
// their counts changes.
struct ChannelTexts {
  CountTexts texts;
  std::vector<int> watched;    // channels (from 1) whose counts the values depend on
  std::vector<double> counts;  // their counts when the texts were made
  // Forgets the texts unless the watched channels still hold the same
  // counts at sample set k.  Returns 0, or the library's code when a count
  // cannot be read.
  int Follow(int64_t k) {
    for (size_t i = 0; i < watched.size(); ++i) {
      double count = 0.0;
      const int rc = TAVIO_GetSingleSampleExtended(0, static_cast<double>(k), watched[i], &count);
      if (rc != 0) return rc;
      if (count != counts[i]) {
        counts[i] = count;
        texts.Clear();
      }
    }
    return 0;
  }
};

// Names and units may come from files that allow any byte; a TAB or line
// break inside one would shift the columns.
std::string ColumnText(const char* text) {
  std::string s(text);
  for (char& ch : s) {
    if (ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v') ch = ' ';
  }
  return s;
}

bool IsThermocoupleType(const char* type) {
  static const char* const kTypes[] = {"type_b", "type_e", "type_j", "type_k",
                                       "type_n", "type_r", "type_s", "type_t"};
  for (const char* t : kTypes) {
    if (strcasecmp(type, t) == 0) return true;
  }
  return false;
}

// The channels besides ch whose counts ch's EU depends on: none, except for
// a thermocouple compensated by a reference channel, which depends on the
// channels of the reference's name.
std::vector<int> EuDependsOn(int ch, int n) {
  char type[256] = "";
  char reference[256] = "";
  TAVIO_GetConversionType(ch, type);
  TAVIO_GetChannelTCRef(ch, reference);
  std::vector<int> channels;
  if (!IsThermocoupleType(type) || reference[0] == '\0') return channels;
  for (int other = 1; other <= n; ++other) {
    char name[256] = "";
    if (TAVIO_GetChannelName(other, name) == 0 && std::strcmp(name, reference) == 0)
      channels.push_back(other);
  }
  return channels;
}

// The time of sample set k from the recording's first sample set.  A
// "Velmont" recording may set the time stamp of a later scan, which restarts
// the library's time base there; every other form counts clock periods.
class SampleTimes {
 public:
  bool Init(std::string* error) {
    if (TAVIO_GetClockRateEx(&rate_) != 0 || TAVIO_GetFormatType(&format_) != 0 ||
        TAVIO_GetNumScanSamples(&scan_samples_) != 0) {
      *error = "cannot read the recording's description";
      return false;
    }
    if (format_ == kFormatVelmont || format_ == kFormatVelmontEnhanced) {
      if (TAVIO_SetSample(0.0) != 0 || TAVIO_GetCurrentSampleTimeInSeconds(&start_) != 0) {
        *error = "cannot read the recording's first time stamp";
        return false;
      }
    }
    return true;
  }
  // Call at every sample set, before its values; moves the read cursor only
  // at the first sample set of a "Velmont" scan.
  double At(int64_t k, bool first_row) {
    if (format_ == kFormatVelmont && scan_samples_ > 0 && (first_row || k % scan_samples_ == 0)) {
      offset_ = 0.0;
      double t = 0.0;
      if (TAVIO_SetSample(static_cast<double>(k)) == 0 && TAVIO_GetCurrentSampleTimeInSeconds(&t) == 0) {
        // The stamps' own resolution is 0.1 ms: anything far below it is
        // rounding, and the times stay exact multiples of the period.
        const double offset = (t - start_) - static_cast<double>(k) / rate_;
        if (std::fabs(offset) > 1e-6) offset_ = offset;
      }
    }
    const double t = static_cast<double>(k) / rate_;
    return offset_ == 0.0 ? t : t + offset_;
  }

 private:
  double rate_ = 0.0;
  int format_ = 0;
  int scan_samples_ = 0;
  double start_ = 0.0;
  double offset_ = 0.0;
};

}  // namespace

bool WriteTextExport(int fd, const TextRequest& request, std::string* error) {
  int n = 0;
  if (TAVIO_GetChannelCount(&n) != 0 || n < 1) {
    *error = "the recording has no channels";
    return false;
  }
  SampleTimes times;
  if (!times.Init(error)) return false;
  RowWriter out(fd);
  auto write_failed = [&] {
    *error = "cannot write the output: " + out.error();
    return false;
  };

  if (request.header_row) {
    std::string row = "Time (s)";
    for (int ch = 1; ch <= n; ++ch) {
      char name[256] = "";
      char units[256] = "";
      TAVIO_GetChannelName(ch, name);
      TAVIO_GetChannelUnits(ch, units);
      row += "\t" + ColumnText(name) + " (" + ColumnText(units) + ")";
    }
    row += "\n";
    if (!out.PutText(row)) return write_failed();
  }

  // Per channel: the texts of its values by count (a count's text is its
  // shortest form as well).
  std::vector<ChannelTexts> texts(static_cast<size_t>(n) + 1);
  for (int ch = 1; ch <= n; ++ch) {
    ChannelTexts& t = texts[static_cast<size_t>(ch)];
    if (request.eu) t.watched = EuDependsOn(ch, n);
    t.counts.assign(t.watched.size(), -1e9);
  }

  const size_t row_room = (static_cast<size_t>(n) + 2) * kItemRoom;
  for (int64_t k = request.first; k <= request.last; ++k) {
    const double time = times.At(k, k == request.first);
    if (!out.Reserve(row_room)) return write_failed();
    out.PutDouble(time);
    for (int ch = 1; ch <= n; ++ch) {
      ChannelTexts& cache = texts[static_cast<size_t>(ch)];
      double count = 0.0;
      int rc = cache.watched.empty() ? 0 : cache.Follow(k);
      if (rc == 0) rc = TAVIO_GetSingleSampleExtended(0, static_cast<double>(k), ch, &count);
      if (rc != 0) {
        *error = "cannot read sample set " + std::to_string(k + 1) + ": " + orvela::tools::CodeText(rc);
        return false;
      }
      out.Put('\t');
      size_t length = 0;
      const char* text = cache.texts.Find(count, &length);
      if (text == nullptr) {
        double value = count;
        if (request.eu) TAVIO_GetSingleSample(2, &value);
        text = cache.texts.Add(count, value, &length);
      }
      out.PutSlot(text, length);
    }
    out.Put('\n');
  }
  if (!out.Flush()) return write_failed();
  return true;
}

}  // namespace tarvik_export
