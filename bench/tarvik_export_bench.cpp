// Speed of the exporter TarvikExport.exe, run as a program the way the
// viewer runs it.
//
// Binary: a 1 GiB range of a 16-channel "Velmont" recording exported with -B,
// against copying the same bytes (the range's part of the file, read and
// written in 1 MiB pieces) into a file in the same folder.  Target: at least
// 0.5 of the copy's rate.
// Text: a range of the same recording exported with -X -E (engineering units:
// volts, linear and polynomial channels) and in counts, in values per second.
// Target: at least 20 million values per second.  A recording whose channels
// include thermocouples with a cold-junction reference (converted value by
// value) is measured too and reported without a target.
//
// Runs alternate and the best of each is kept.
//
//   tarvik_export_bench [--mib N] [--text-mib N] [--runs N] [--dir DIR]
//   (defaults: a 1024 MiB range, 64 MiB for text, 3 runs, $TMPDIR or /tmp)
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dynlib.h"
#include "process.h"
#include "tavio.h"

namespace {

constexpr int kChannels = 16;
constexpr int kScanSamples = 1000;
constexpr int kStampBytes = 24;
constexpr std::size_t kCopyBytes = 1 << 20;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Writes `mib` MiB of 16-channel sample sets (whole scans) of noisy signals
// around a level of its own per channel, as an acquisition would record
// them.  With thermocouples, channels 13 to 16 are type K referenced to
// channel 12.
bool MakeRecording(const std::string& path, long mib, bool thermocouples) {
  if (TAVIO_CreateVelmontDataFile(path.c_str(), 0, kChannels, 1000, kScanSamples) != 0) return false;
  for (int ch = 1; ch <= kChannels; ++ch) {
    const int kind = ch % 3;
    TAVIO_SetConversionType(ch, kind == 0 ? "volts" : kind == 1 ? "linear" : "polynomial");
    TAVIO_SetPolynomialOrder(ch, kind == 2 ? 3 : 1);
    TAVIO_SetPolynomialCoeff(ch, 1, 0.5 * ch);
    TAVIO_SetPolynomialCoeff(ch, 2, 1.0 + 0.01 * ch);
    if (kind == 2) {
      TAVIO_SetPolynomialCoeff(ch, 3, 0.02);
      TAVIO_SetPolynomialCoeff(ch, 4, -0.001);
    }
  }
  if (thermocouples) {
    TAVIO_SetChannelName(12, "ColdJunction");
    TAVIO_SetConversionType(12, "TC_Reference");
    TAVIO_SetCountsPerVolt(12, 100.0);
    for (int ch = 13; ch <= 16; ++ch) {
      TAVIO_SetConversionType(ch, "type_k");
      TAVIO_SetChannelTCRef(ch, "ColdJunction");
      TAVIO_SetCountsPerVolt(ch, 3200.0 * 100.0);
    }
  }
  if (TAVIO_WriteHeader() != 0) return false;
  std::vector<uint16_t> scan(static_cast<std::size_t>(kChannels) * kScanSamples);
  uint32_t x = 12345;
  const long scans = mib * 1024 * 1024 / static_cast<long>(scan.size() * 2);
  for (long s = 0; s < scans; ++s) {
    for (int k = 0; k < kScanSamples; ++k) {
      for (int c = 0; c < kChannels; ++c) {
        x = x * 1103515245u + 12345u;
        const int level = 32767 + 1500 * (c - 8) + static_cast<int>((s * kScanSamples + k) % 4000) - 2000;
        scan[static_cast<std::size_t>(k * kChannels + c)] =
            static_cast<uint16_t>(level + static_cast<int>(x >> 24) - 128);
      }
    }
    if (TAVIO_WriteBytes(scan.data(), static_cast<int>(scan.size() * 2)) != 0) return false;
  }
  return TAVIO_CloseWriteFile() == 0;
}

// Copies `bytes` bytes from offset `from` of one file into a new file.
double CopyRun(const std::string& source, int64_t from, int64_t bytes, const std::string& to) {
  const auto start = std::chrono::steady_clock::now();
  const int in = open(source.c_str(), O_RDONLY);
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  bool ok = in >= 0 && out >= 0 && lseek(in, from, SEEK_SET) == from;
  std::vector<char> buffer(kCopyBytes);
  while (ok && bytes > 0) {
    const ssize_t n = read(in, buffer.data(), static_cast<std::size_t>(std::min<int64_t>(bytes, kCopyBytes)));
    ok = n > 0 && write(out, buffer.data(), static_cast<std::size_t>(n)) == n;
    bytes -= n;
  }
  if (in >= 0) close(in);
  if (out >= 0) ok = close(out) == 0 && ok;
  return ok ? Seconds(start) : -1.0;
}

// Runs the exporter and waits for it; the time it took, or -1.
double ExportRun(const std::string& exporter, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"TarvikExport.exe"};
  argv.insert(argv.end(), args.begin(), args.end());
  // The exporter prints its output's path; the figures below are what
  // this program prints.
  std::fflush(stdout);
  const int saved = dup(1);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  close(null);
  const auto start = std::chrono::steady_clock::now();
  const int status = orvela::platform::RunProgramFileAndWait(exporter, argv);
  const double seconds = Seconds(start);
  dup2(saved, 1);
  close(saved);
  return status == 0 ? seconds : -1.0;
}

struct Best {
  double seconds = 0.0;
  void Add(double s) {
    if (seconds == 0.0 || s < seconds) seconds = s;
  }
};

}  // namespace

int main(int argc, char** argv) {
  long mib = 1024;
  long text_mib = 64;
  int runs = 3;
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mib") == 0 && i + 1 < argc)
      mib = std::atol(argv[++i]);
    else if (std::strcmp(argv[i], "--text-mib") == 0 && i + 1 < argc)
      text_mib = std::atol(argv[++i]);
    else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
      runs = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc)
      dir = argv[++i];
    else {
      std::fprintf(stderr, "usage: tarvik_export_bench [--mib N] [--text-mib N] [--runs N] [--dir DIR]\n");
      return 2;
    }
  }
  if (mib < 1 || text_mib < 1 || runs < 1) {
    std::fprintf(stderr, "tarvik_export_bench: sizes and --runs must be positive\n");
    return 2;
  }
  const std::string self = orvela::platform::ProgramFileName();
  const std::string exporter = self.substr(0, self.rfind('/') + 1) + "TarvikExport.exe";
  if (access(exporter.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "tarvik_export_bench: no exporter at %s\n", exporter.c_str());
    return 1;
  }
  const std::string source = dir + "/tarvik_export_bench.bin";
  const std::string output = dir + "/tarvik_export_bench.out";
  const std::string copy = dir + "/tarvik_export_bench.copy";
  // One scan more than the range, so that the range starts inside the file.
  if (!MakeRecording(source, mib + 1, false) || TAVIO_ReadDataFile(source.c_str()) != 0) {
    std::fprintf(stderr, "tarvik_export_bench: cannot write %s\n", source.c_str());
    return 1;
  }
  double sets = 0.0;
  TAVIO_GetSampleCount(&sets);
  TAVIO_CloseReadFile();
  const int64_t set_bytes = kChannels * 2;
  const int64_t range_sets = mib * 1024 * 1024 / set_bytes;
  const int64_t first = 501;  // 1-based, in the middle of the first scan
  const int64_t last = first + range_sets - 1;
  // The range's bytes in the file, stamps included: its scans' blocks.
  const int64_t block = kStampBytes + set_bytes * kScanSamples;
  const int64_t range_bytes = range_sets / kScanSamples * block;
  const int64_t data_start = 0;  // where the copy reads from does not change its speed
  const std::vector<std::string> binary_args = {
      "-F", source, "-S1", std::to_string(first), "-S2", std::to_string(last), "-X", "-E",
      "-B", "-O",   output};
  Best copy_best, binary_best;
  for (int r = 0; r < runs; ++r) {
    // Each starts with nothing of the other's left to write out, so that
    // neither pays for the other's writeback.
    sync();
    const double c = CopyRun(source, data_start, range_bytes, copy);
    std::remove(copy.c_str());
    sync();
    const double b = ExportRun(exporter, binary_args);
    std::remove(output.c_str());
    if (c < 0.0 || b < 0.0) {
      std::fprintf(stderr, "tarvik_export_bench: copying or exporting into %s failed\n", dir.c_str());
      return 1;
    }
    copy_best.Add(c);
    binary_best.Add(b);
  }
  const double copy_rate = range_bytes / copy_best.seconds / 1e6;
  const double binary_rate = range_sets * set_bytes / binary_best.seconds / 1e6;
  std::printf("binary export of %ld MiB (%lld sample sets): %.3f s, %.0f MB/s\n", mib,
              static_cast<long long>(range_sets), binary_best.seconds, binary_rate);
  std::printf("copying the same bytes:                %.3f s, %.0f MB/s\n", copy_best.seconds, copy_rate);
  std::printf("  ratio %.2f of the copy's rate (target >= 0.50)\n", binary_rate / copy_rate);

  const int64_t text_sets = text_mib * 1024 * 1024 / set_bytes;
  const double values = static_cast<double>(text_sets) * kChannels;
  auto text_rate = [&](const std::string& path, const std::vector<std::string>& flags, double* best) {
    std::vector<std::string> args = {"-F", path, "-S1", "1", "-S2", std::to_string(text_sets), "-O", output};
    args.insert(args.end(), flags.begin(), flags.end());
    Best b;
    for (int r = 0; r < runs; ++r) {
      const double s = ExportRun(exporter, args);
      std::remove(output.c_str());
      if (s < 0.0) return false;
      b.Add(s);
    }
    *best = b.seconds;
    return true;
  };
  double eu_s = 0.0, counts_s = 0.0, tc_s = 0.0;
  if (!text_rate(source, {"-X", "-E"}, &eu_s) || !text_rate(source, {}, &counts_s)) {
    std::fprintf(stderr, "tarvik_export_bench: text export failed\n");
    return 1;
  }
  std::remove(source.c_str());
  const std::string tc_source = dir + "/tarvik_export_bench_tc.bin";
  if (!MakeRecording(tc_source, text_mib + 1, true) || !text_rate(tc_source, {"-X", "-E"}, &tc_s)) {
    std::fprintf(stderr, "tarvik_export_bench: text export with thermocouples failed\n");
    return 1;
  }
  std::remove(tc_source.c_str());
  std::printf("text export of %lld sample sets x %d channels (%.0f values):\n",
              static_cast<long long>(text_sets), kChannels, values);
  std::printf("  EU, header row:      %.3f s, %.1f million values/s (target >= 20)\n", eu_s,
              values / eu_s / 1e6);
  std::printf("  counts:              %.3f s, %.1f million values/s (target >= 20)\n", counts_s,
              values / counts_s / 1e6);
  std::printf("  EU, 4 thermocouples with a reference: %.3f s, %.1f million values/s\n", tc_s,
              values / tc_s / 1e6);
  return 0;
}
