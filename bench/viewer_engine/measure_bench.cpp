// Speed of the viewer's measuring commands on 1 GiB, 16-channel recordings
// held in the page cache: GetRangeStats over the whole recording, by the kind
// of its channels, against a plain sequential read of the same file measured
// in the same run; and GetCursorValues of 16 channels.
//
//   viewer_measure_bench [benchmark options]
//       The recordings are written to $VIEWER_BENCH_DIR (default /tmp) when
//       missing, one kind at a time: the file of another kind is removed
//       first, so that at most 1 GiB lies there.  bench/viewer_engine/
//       measure.sh runs this and prints the figures.
//
// The recordings hold what acquisition hardware records: each channel a
// wave over a good part of the count range (periods of 0.5 to 1.6 s at
// 10 kHz) with a few counts of noise; thermocouples a few millivolts
// (10 to 235 degrees, periods of one to three minutes), compensated by a
// reference channel at about 25 degrees.  Two more kinds are the cases that
// repeat few values: thermocouples sweeping their range with the periods of
// the other channels, and white noise over every count.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <tcl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commands.h"
#include "engine.h"
#include "et.h"

namespace {

constexpr int kChannels = 16;
constexpr uint32_t kScan = 4096;
constexpr uint32_t kRate = 10000;

enum Kind { kVolts, kLinear, kPolynomial, kThermocouple, kSweep, kNoise };
const char* const kKindNames[] = {"volts",        "linear",            "polynomial",
                                  "thermocouple", "thermocouple_sweep", "polynomial_noise"};
constexpr int kKinds = 6;

void Put(std::vector<uint8_t>& b, const void* p, size_t n) {
  const auto* c = static_cast<const uint8_t*>(p);
  b.insert(b.end(), c, c + n);
}
void PutF64(std::vector<uint8_t>& b, double v) { Put(b, &v, 8); }

struct Channel {
  std::string name, unit, type, ref;
  double counts_volt = 3276.8, offset = 32768.0, adder = 0.0;
  std::vector<double> poly;
  uint16_t order = 0;
};

std::vector<Channel> ChannelsOf(Kind kind) {
  std::vector<Channel> chans(kChannels);
  for (int c = 0; c < kChannels; ++c) {
    Channel& ch = chans[c];
    ch.name = "Ch" + std::to_string(c + 1);
    ch.unit = "V";
    switch (kind) {
      case kVolts:
        ch.type = "volts";
        break;
      case kLinear:
        ch.type = "linear";
        ch.poly = {1.0, 2.5};
        ch.unit = "bar";
        break;
      case kPolynomial:
      case kNoise:
        ch.type = "polynomial";
        ch.poly = {0.5, 2.0, -0.1, 0.01};
        ch.order = 3;
        ch.unit = "N";
        break;
      case kThermocouple:
      case kSweep:
        // Two modules of eight: a reference, then seven type K thermocouples
        // on a +-100 mV range.
        if (c % 8 == 0) {
          ch.type = "TC_Reference";
          ch.unit = "degC";
          ch.counts_volt = 1000.0;  // its "volts" are degrees C
        } else {
          ch.type = "type_k";
          ch.unit = "degC";
          ch.ref = "Ch" + std::to_string(c / 8 * 8 + 1);
          ch.counts_volt = 65536.0 / 0.2;
        }
        break;
    }
  }
  return chans;
}

std::vector<uint8_t> Header(const std::vector<Channel>& chans) {
  std::vector<uint8_t> h;
  const uint16_t n = kChannels, style = 4, zero16 = 0;
  const uint32_t scan = kScan, rate = kRate;
  Put(h, &n, 2);
  Put(h, &scan, 4);
  Put(h, &style, 2);
  Put(h, &zero16, 2);
  Put(h, &rate, 4);
  h.insert(h.end(), 1000, 0);  // plain layout, reference kind 0, no padding
  h.push_back(0);
  std::string lists;
  for (int c = 0; c < n; ++c) lists += (c ? "\t" : "") + chans[c].name;
  lists += "\v";
  for (int c = 0; c < n; ++c) lists += "\t" + chans[c].unit;
  lists += "\v";
  for (int c = 0; c < n; ++c) lists += "\t" + chans[c].type;
  lists += "\vTC_Ref";
  for (int c = 0; c < n; ++c) lists += "\t" + chans[c].ref;
  lists += "\v";
  h.insert(h.end(), lists.begin(), lists.end());
  for (const auto& ch : chans) PutF64(h, ch.counts_volt);
  for (const auto& ch : chans) PutF64(h, ch.offset);
  for (int k = 0; k < 20 * n; ++k) PutF64(h, 0.0);
  for (int m = 0; m < 10; ++m)
    for (const auto& ch : chans) PutF64(h, m < static_cast<int>(ch.poly.size()) ? ch.poly[m] : 0.0);
  for (const auto& ch : chans) Put(h, &ch.order, 2);
  for (const auto& ch : chans) PutF64(h, ch.adder);
  return h;
}

// Writes about 1 GiB of whole scans.
void MakeRecording(const std::string& path, Kind kind) {
  const std::vector<uint8_t> header = Header(ChannelsOf(kind));
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (fp == nullptr) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::fwrite(header.data(), 1, header.size(), fp);
  const uint64_t block = 24 + uint64_t{kScan} * kChannels * 2;
  const uint64_t blocks = (1ull << 30) / block;
  std::vector<uint16_t> buf(block / 2);
  std::vector<double> wave(4096);
  for (size_t i = 0; i < wave.size(); ++i) wave[i] = std::sin(2.0 * M_PI * static_cast<double>(i) / 4096.0);
  uint64_t x = 88172645463325252ull;
  auto next = [&] {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
  };
  uint64_t line = 0;
  for (uint64_t b = 0; b < blocks; ++b) {
    std::memset(buf.data(), 0, 24);
    if (b == 0) {
      const uint32_t stamp[6] = {0, 0x0110, 0x0000, 0, 0, 0};  // day 1, 10:00:00
      std::memcpy(buf.data(), stamp, 24);
    }
    size_t at = 12;
    for (uint32_t s = 0; s < kScan; ++s, ++line) {
      for (int c = 0; c < kChannels; ++c) {
        // Channel c: a wave of period 5000 + 731 c sample sets, or
        // 600000 + 73000 c for thermocouples.
        const uint64_t period = kind == kThermocouple ? 600000 + 73000 * c : 5000 + 731 * c;
        const double w = wave[(line * 4096 / period) % 4096];
        const int noise = static_cast<int>(next() & 127) - 64;
        int v;
        if (kind == kNoise) {
          v = static_cast<int>(next() & 0xFFFF);
        } else if (kind == kThermocouple || kind == kSweep) {
          v = c % 8 == 0 ? 32768 + 25000 + noise / 32                          // 25 degrees
                         : 32768 + 1700 + static_cast<int>(1500 * w) + noise / 8;  // 0.6 to 9.8 mV
        } else {
          v = 32768 + static_cast<int>((4000 + 1500 * c) * w) + noise;
        }
        buf[at++] = static_cast<uint16_t>(v < 0 ? 0 : (v > 65535 ? 65535 : v));
      }
    }
    std::fwrite(buf.data(), 1, block, fp);
  }
  std::fclose(fp);
}

std::string BenchDir() {
  const char* d = std::getenv("VIEWER_BENCH_DIR");
  return d != nullptr ? d : "/tmp";
}

std::string PathOf(Kind kind) { return BenchDir() + "/viewer_measure_" + kKindNames[kind] + ".dat"; }

const std::string& Recording(Kind kind) {
  static std::string paths[kKinds];
  std::string& p = paths[kind];
  if (p.empty()) {
    for (int k = 0; k < kKinds; ++k)
      if (k != kind) {
        std::remove(PathOf(static_cast<Kind>(k)).c_str());
        paths[k].clear();
      }
    p = PathOf(kind);
    struct stat st {};
    if (stat(p.c_str(), &st) != 0) MakeRecording(p, kind);
  }
  return p;
}

uint64_t FileSize(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return static_cast<uint64_t>(st.st_size);
}

Tcl_Interp* Interp() {
  static Tcl_Interp* interp = [] {
    Tcl_Interp* i = Tcl_CreateInterp();
    // The viewer's progress window processes events; here the report only
    // runs a script procedure, as it must (the reports are on the path).
    Tcl_Eval(i, "proc progressbar {f m} {}");
    Tcl_CreateCommand(i, "LoadFileStats", trendel::LoadFileStatsCmd, nullptr, nullptr);
    Tcl_CreateCommand(i, "GetRangeStats", trendel::GetRangeStatsCmd, nullptr, nullptr);
    Tcl_CreateCommand(i, "GetCursorValues", trendel::GetCursorValuesCmd, nullptr, nullptr);
    Tcl_CreateCommand(i, "StopCalc", trendel::StopCalcCmd, nullptr, nullptr);
    Et_Interp = i;
    // The thermocouple tables the build writes beside the programs.
    const auto tables = std::filesystem::canonical("/proc/self/exe").parent_path() / "tctables.txt";
    if (trendel::ParseTcTablesFrom(tables.c_str()) != 0) std::fprintf(stderr, "no %s\n", tables.c_str());
    trendel::QelThermoTablesRead = 1;
    return i;
  }();
  return interp;
}

void Load(const std::string& path) {
  if (Tcl_Eval(Interp(), ("LoadFileStats " + path).c_str()) != TCL_OK) {
    std::fprintf(stderr, "%s\n", Tcl_GetStringResult(Interp()));
    std::exit(2);
  }
}

std::string TimeAt(double fraction) {
  char t[96];
  trendel::FormatSeconds(trendel::startsec + (trendel::endsec - trendel::startsec) * fraction, t, sizeof t);
  return t;
}

std::string AllChannels() {
  std::string list;
  for (int c = 1; c <= kChannels; ++c) list += (c > 1 ? " " : "") + std::to_string(c);
  return "{" + list + "}";
}

// The baseline: the same file read from start to end.
void MeasureRead(benchmark::State& state, Kind kind) {
  const std::string& path = Recording(kind);
  std::vector<char> buf(4 << 20);
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY);
    while (read(fd, buf.data(), buf.size()) > 0) benchmark::DoNotOptimize(buf.data());
    close(fd);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileSize(path)));
}

void MeasureRangeStats(benchmark::State& state, Kind kind) {
  const std::string& path = Recording(kind);
  Load(path);
  const std::string script = "GetRangeStats " + TimeAt(0.0) + " " + TimeAt(1.0) + " " + AllChannels();
  std::string count;
  for (auto _ : state) {
    if (Tcl_Eval(Interp(), script.c_str()) != TCL_OK) state.SkipWithError(Tcl_GetStringResult(Interp()));
    count = Tcl_GetStringResult(Interp());
  }
  // Every line was read (the result begins with the count).
  state.counters["lines"] = std::strtod(count.c_str(), nullptr);
  state.counters["file_lines"] = static_cast<double>(trendel::numlines);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileSize(path)));
}

// Sixteen thermocouple and reference channels at a time in the middle.
void MeasureCursor(benchmark::State& state) {
  Load(Recording(kThermocouple));
  const std::string script = "GetCursorValues " + TimeAt(0.5) + " " + AllChannels();
  for (auto _ : state)
    if (Tcl_Eval(Interp(), script.c_str()) != TCL_OK) state.SkipWithError(Tcl_GetStringResult(Interp()));
}

}  // namespace

int main(int argc, char** argv) {
  // Kind by kind, so that each recording is written once.
  for (int k = 0; k < kKinds; ++k) {
    const Kind kind = static_cast<Kind>(k);
    const std::string name = kKindNames[k];
    benchmark::RegisterBenchmark(("BM_MeasureRead/" + name).c_str(), MeasureRead, kind)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
    benchmark::RegisterBenchmark(("BM_MeasureRangeStats/" + name).c_str(), MeasureRangeStats, kind)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    if (kind == kThermocouple)
      benchmark::RegisterBenchmark("BM_MeasureCursor", MeasureCursor)->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const char* keep = std::getenv("VIEWER_BENCH_KEEP");
  if (keep == nullptr || std::strcmp(keep, "1") != 0)
    for (int k = 0; k < kKinds; ++k) std::remove(PathOf(static_cast<Kind>(k)).c_str());
  return 0;
}
