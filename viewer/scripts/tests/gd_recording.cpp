// gd_recording: writes the recordings the viewer's GUI tests and the GUI
// benchmark open: any channel count up to the viewer's 2048, 100 samples per
// second in one-second scans, channel n a sine of n / 2 volts (so that every
// channel has its own value range), "Velmont" layout.
//
// Up to 128 channels the file is written through the data file library.  Its
// data model holds no more than 128 channels, so wider recordings are laid
// out here, field for field as the library writes its own (a fixed first
// time stamp in place of the clock's).
//
// Usage: gd_recording OUT CHANNELS SECONDS [TYPE]
// SECONDS 0 writes the header only: a recording without data.  TYPE is the
// conversion type of every channel, "volts" when not given (a thermocouple
// type such as "type_k" gives channels in degrees C).
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tavio.h"

namespace {

constexpr unsigned kRate = 100;
constexpr int kScan = 100;
constexpr double kCountsPerVolt = 3276.8;
constexpr int kMidScale = 32768;
// The data file library's channel limit, and the viewer's.
constexpr long kLibraryChannels = 128;
constexpr long kViewerChannels = 2048;

// Reads a whole decimal number from lo to hi; false for anything else.
bool Number(const char* text, long lo, long hi, long* out) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

int Fail(const char* what, int code) {
  const char* message = tavio_code_message(code);
  std::fprintf(stderr, "gd_recording: %s: %s (code %d)\n", what, message != nullptr ? message : "failure", code);
  return 1;
}

std::string Name(int ch) { return "Signal " + std::to_string(ch); }

// The samples of scan s, little-endian 16-bit words, channel by channel
// within each sample set.
void FillScan(std::vector<uint8_t>& bytes, long s, int n) {
  std::size_t at = 0;
  for (int i = 0; i < kScan; ++i) {
    const double t = static_cast<double>(s) + static_cast<double>(i) / kRate;
    for (int ch = 1; ch <= n; ++ch) {
      // Amplitude ch / 2 volts, at most 9.5 V so that the counts stay in range.
      const double volts = std::fmin(ch * 0.5, 9.5) * std::sin(t * (0.2 + 0.05 * ch) + ch);
      const long counts = std::lround(kMidScale + volts * kCountsPerVolt);
      const auto word = static_cast<uint16_t>(counts < 0 ? 0 : (counts > 65535 ? 65535 : counts));
      bytes[at++] = static_cast<uint8_t>(word);
      bytes[at++] = static_cast<uint8_t>(word >> 8);
    }
  }
}

// The conversion type every channel gets, and its units text.
struct Conversion {
  std::string type;
  std::string units;
};

int WriteThroughLibrary(const char* path, int n, long seconds, const Conversion& conversion) {
  int rc = TAVIO_CreateVelmontDataFile(path, 0, n, kRate, kScan);
  for (int ch = 1; ch <= n && rc == 0; ++ch) {
    rc = TAVIO_SetChannelName(ch, Name(ch).c_str());
    if (rc == 0) rc = TAVIO_SetChannelUnits(ch, conversion.units.c_str());
    if (rc == 0) rc = TAVIO_SetConversionType(ch, conversion.type.c_str());
    if (rc == 0) rc = TAVIO_SetCountsPerVolt(ch, kCountsPerVolt);
    if (rc == 0) rc = TAVIO_SetOffsetCount(ch, kMidScale);
  }
  if (rc != 0) return Fail("cannot configure", rc);
  TAVIO_UseSystemTimeStamp();
  rc = TAVIO_WriteHeader();
  if (rc != 0) return Fail("cannot create", rc);

  std::vector<uint8_t> bytes(static_cast<std::size_t>(kScan) * static_cast<std::size_t>(n) * 2);
  for (long s = 0; s < seconds && rc == 0; ++s) {
    FillScan(bytes, s, n);
    rc = TAVIO_WriteBytes(bytes.data(), static_cast<int>(bytes.size()));
  }
  if (rc != 0) {
    TAVIO_CloseWriteFile();
    return Fail("cannot write", rc);
  }
  rc = TAVIO_CloseWriteFile();
  if (rc != 0) return Fail("cannot complete", rc);
  return 0;
}

void PutU16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& b, uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

void PutF64(std::vector<uint8_t>& b, double v) {
  uint8_t raw[8];
  std::memcpy(raw, &v, sizeof raw);
  b.insert(b.end(), raw, raw + sizeof raw);
}

// The fixed header the library writes for n channels of one conversion
// type: counts, lists, then the per-channel numbers (calibration points
// -10 V to -10 and 10 V to 10, the identity polynomial of order 1, no adder).
std::vector<uint8_t> WideHeader(int n, const Conversion& conversion) {
  std::vector<uint8_t> b;
  PutU16(b, static_cast<uint16_t>(n));
  PutU32(b, kScan);
  PutU16(b, 4);  // unsigned 16-bit samples
  PutU16(b, 0);
  PutU32(b, kRate);
  const std::size_t block = b.size();
  b.push_back(0);  // "Velmont"
  b.push_back(1);  // reference conversion 1.0, option 0
  PutF64(b, 1.0);
  b.push_back(0);
  PutU32(b, 0);  // whole scans only: no pad sample sets
  b.resize(block + 1000, 0);
  b.push_back(0);
  std::string lists;
  for (int ch = 1; ch <= n; ++ch) lists += (ch > 1 ? "\t" : "") + Name(ch);
  lists += '\v';
  for (int ch = 1; ch <= n; ++ch) lists += "\t" + conversion.units;
  lists += '\v';
  for (int ch = 1; ch <= n; ++ch) lists += "\t" + conversion.type;
  lists += "\vTC_Ref";
  for (int ch = 1; ch <= n; ++ch) lists += '\t';
  lists += '\v';
  b.insert(b.end(), lists.begin(), lists.end());
  for (int ch = 0; ch < n; ++ch) PutF64(b, kCountsPerVolt);
  for (int ch = 0; ch < n; ++ch) PutF64(b, kMidScale);
  for (int block_of_points = 0; block_of_points < 2; ++block_of_points)
    for (int m = 0; m < 10; ++m)
      for (int ch = 0; ch < n; ++ch) PutF64(b, m == 0 ? -10.0 : (m == 1 ? 10.0 : 0.0));
  for (int m = 0; m < 10; ++m)
    for (int ch = 0; ch < n; ++ch) PutF64(b, m == 1 ? 1.0 : 0.0);
  for (int ch = 0; ch < n; ++ch) PutU16(b, 1);
  for (int ch = 0; ch < n; ++ch) PutF64(b, 0.0);
  return b;
}

int WriteWide(const char* path, int n, long seconds, const Conversion& conversion) {
  FILE* out = std::fopen(path, "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "gd_recording: cannot create %s: %s\n", path, std::strerror(errno));
    return 1;
  }
  std::vector<uint8_t> bytes = WideHeader(n, conversion);
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // Day 100, 10:00:00.0000 before the first scan; zero stamps before the
  // later ones, as the library writes them.
  std::vector<uint8_t> first;
  for (uint32_t word : {0x1u, 0x0010u, 0x0000u, 0x0000u, 0x0u, 0x0u}) PutU32(first, word);
  const std::vector<uint8_t> zero(24, 0);
  bytes.assign(static_cast<std::size_t>(kScan) * static_cast<std::size_t>(n) * 2, 0);
  for (long s = 0; s < seconds && ok; ++s) {
    const std::vector<uint8_t>& stamp = s == 0 ? first : zero;
    FillScan(bytes, s, n);
    ok = std::fwrite(stamp.data(), 1, stamp.size(), out) == stamp.size() &&
         std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  }
  if (std::fclose(out) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "gd_recording: cannot write %s: %s\n", path, std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  long channels = 0;
  long seconds = 0;
  if ((argc != 4 && argc != 5) || !Number(argv[2], 1, kViewerChannels, &channels) ||
      !Number(argv[3], 0, 36000, &seconds)) {
    std::fprintf(stderr, "usage: gd_recording OUT CHANNELS(1-2048) SECONDS(0-36000) [TYPE]\n");
    return 2;
  }
  Conversion conversion;
  conversion.type = argc == 5 ? argv[4] : "volts";
  conversion.units = conversion.type == "volts" ? "V" : "degC";
  const int n = static_cast<int>(channels);
  if (channels <= kLibraryChannels) return WriteThroughLibrary(argv[1], n, seconds, conversion);
  return WriteWide(argv[1], n, seconds, conversion);
}
