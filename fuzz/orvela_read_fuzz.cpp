// Fuzz target for the Python module's bulk reader: any bytes as a recording,
// opened by the module's core and by the data file library's own reader;
// every value the core reads in bulk (counts, volts, EU, times, over the
// whole recording and over a part of it for some channels) must be what
// TAVIO_GetSingleSample gives, bit for bit.  A difference stops the run.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "module_error.h"
#include "recording.h"
#include "tavio.h"

namespace {

// Reading stops after this many sample sets, so that one input stays quick.
constexpr int64_t kMostSets = 2048;

struct ScratchFile {
  std::string path = "/tmp/orvela_read_fuzz_" + std::to_string(getpid()) + ".dat";
  ~ScratchFile() { std::remove(path.c_str()); }
};

const std::string& ScratchPath() {
  static const ScratchFile file;
  return file.path;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void Expect(bool same, const char* what, int64_t k, int channel) {
  if (same) return;
  std::fprintf(stderr, "orvela_read: %s differs from the library's at sample set %lld, channel %d\n", what,
               static_cast<long long>(k), channel + 1);
  __builtin_trap();
}

// The library's value at sample set k and channel `index` in `mode`.
double LibraryValue(int mode, int64_t k, int index) {
  double value = 0.0;
  TAVIO_GetSingleSampleExtended(mode, static_cast<double>(k), index + 1, &value);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using orvela::python::Recording;
  using orvela::python::ValueKind;
  const std::string& path = ScratchPath();
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return 0;
  const bool written = std::fwrite(data, 1, size, out) == size;
  std::fclose(out);
  if (!written) return 0;
  std::unique_ptr<Recording> rec;
  try {
    rec = Recording::Open(path);
  } catch (const orvela::python::ModuleError&) {
    return 0;
  }
  Expect(TAVIO_ReadDataFile(path.c_str()) == 0, "opening", 0, 0);
  const int n = rec->ChannelCount();
  const int64_t sets = std::min(rec->SampleCount(), kMostSets);
  std::vector<int> all(static_cast<size_t>(n));
  for (int c = 0; c < n; ++c) all[static_cast<size_t>(c)] = c;
  std::vector<int32_t> counts(static_cast<size_t>(sets * n));
  std::vector<double> volts(counts.size()), eu(counts.size()), times(static_cast<size_t>(sets));
  rec->ReadCounts(0, sets, all, counts.data());
  rec->ReadValues(ValueKind::kVolts, 0, sets, all, volts.data());
  rec->ReadValues(ValueKind::kEu, 0, sets, all, eu.data());
  rec->ReadTimes(0, sets, times.data());
  for (int64_t k = 0; k < sets; ++k) {
    TAVIO_SetSample(static_cast<double>(k));
    double seconds = 0.0;
    if (TAVIO_GetCurrentSampleTimeInSeconds(&seconds) == 0)
      Expect(SameBits(seconds, times[static_cast<size_t>(k)]), "the time", k, 0);
    for (int c = 0; c < n; ++c) {
      const size_t i = static_cast<size_t>(k * n + c);
      Expect(LibraryValue(0, k, c) == counts[i], "the count", k, c);
      Expect(SameBits(LibraryValue(1, k, c), volts[i]), "the volts", k, c);
      Expect(SameBits(LibraryValue(2, k, c), eu[i]), "the EU", k, c);
    }
  }
  // A part of the recording for the last channel and the first, chosen by
  // the input's size: runs that cover part of a scan.
  if (sets > 0) {
    const int64_t first = static_cast<int64_t>(size % static_cast<size_t>(sets));
    const int64_t count = std::min<int64_t>(sets - first, 1 + static_cast<int64_t>(size / 7 % 97));
    const std::vector<int> some = {n - 1, 0};
    std::vector<double> part(static_cast<size_t>(count) * some.size());
    rec->ReadValues(ValueKind::kEu, first, count, some, part.data());
    for (int64_t k = 0; k < count; ++k) {
      for (size_t j = 0; j < some.size(); ++j)
        Expect(SameBits(LibraryValue(2, first + k, some[j]), part[static_cast<size_t>(k) * some.size() + j]),
               "the EU of a part", first + k, some[j]);
    }
  }
  TAVIO_CloseReadFile();
  return 0;
}
