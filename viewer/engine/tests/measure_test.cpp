// Tests for the measuring commands GetCursorValues and GetRangeStats and the
// computation behind them: values and statistics of small recordings (both
// layouts, padded last scans, signed samples, thermocouples with a reference
// channel) checked against values computed here from the recording's own
// samples, cancellation, and every message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine.h"
#include "fast_eu.h"
#include "range_stats.h"
#include "recording.h"

namespace trendel {
namespace {

using testing::EngineInterp;
using testing::Recording;
using testing::TempDir;

// ---- The conversion, computed here from the recording's header ----------

// A type K table in one-degree steps, 0 to 400 degrees, and one-row tables
// of the types before it.
void WriteTables(const std::string& path) {
  std::ofstream f(path);
  for (const char* name : {"B", "E", "J"}) f << " ITS-90 Table for type " << name << "\ndegC,mV\n--\n0, 0.0\n";
  f << " ITS-90 Table for type K\ndegC,mV\n--\n";
  for (int t = 0; t <= 400; ++t) f << t << ", " << 0.0395 * t + 2.5e-5 * t * t << "\n";
}

// The type K rows as the engine read them from the file (the parsing is
// tested elsewhere; the interpolation is done here).
struct TestTable {
  std::vector<double> temp, mv;
  void Take() {
    temp.clear();
    mv.clear();
    for (int i = 0; i < QelNumThermoTableEntries[3]; ++i) {
      temp.push_back(QelThermoTables[3][i].temp);
      mv.push_back(QelThermoTables[3][i].mv);
    }
  }
  double ToDegC(double x) const {
    for (size_t i = 0; i < mv.size(); ++i)
      if (mv[i] > x) return i == 0 ? temp[0] : temp[i - 1] + (x - mv[i - 1]) * (temp[i] - temp[i - 1]) / (mv[i] - mv[i - 1]);
    return temp.back();
  }
  double ToMv(double degc) const {  // one-degree steps from temp[0]
    const long long i = static_cast<long long>(static_cast<double>(static_cast<long long>(degc)) - temp[0]) + 1;
    if (i >= static_cast<long long>(mv.size())) return 0.0;
    if (i < 1) return mv[0];
    return mv[i - 1] + (degc - temp[i - 1]) * (mv[i] - mv[i - 1]) / (temp[i] - temp[i - 1]);
  }
};

std::string At(const std::vector<std::string>& v, int i, const std::string& fallback) {
  return i < static_cast<int>(v.size()) ? v[i] : fallback;
}

// The EU value of channel c at line k of a recording, by the rules of the
// viewer's conversion, written out here for the types the tests use.
double Expected(const Recording& r, const TestTable& table, uint64_t k, int c) {
  auto word = [&](int ch) {
    const uint16_t raw = r.value(k, ch);
    return static_cast<double>(r.style == 5 ? raw ^ 0x8000 : raw);
  };
  const std::string type = At(r.types, c, "volts");
  double counts = word(c);
  if (type == "counts") return counts;
  if (r.style == 5) counts -= 32768.0;
  const double cpv = c < static_cast<int>(r.counts_volt.size()) ? r.counts_volt[c] : 3276.8;
  const double off = c < static_cast<int>(r.offset.size()) ? r.offset[c] : 32768.0;
  const double adder = c < static_cast<int>(r.adder.size()) ? r.adder[c] : 0.0;
  const std::vector<double> poly = c < static_cast<int>(r.poly.size()) ? r.poly[c] : std::vector<double>{};
  auto coeff = [&](size_t m) { return m < poly.size() ? poly[m] : 0.0; };
  const double volts = (counts - off) / cpv;
  const std::string unit = At(r.units, c, "Volts");
  auto in_unit = [&](double degc) { return unit.back() == 'F' ? degc * 1.8 + 32.0 : degc; };
  if (type == "none") return counts;
  if (type == "volts") return volts + adder;
  if (type == "linear") return volts * coeff(1) + coeff(0) + adder;
  if (type == "polynomial") {
    double sum = coeff(0);
    for (int m = 1; m <= r.order[c]; ++m) sum += std::pow(volts, m) * coeff(m);
    return sum + adder;
  }
  if (type == "TC_Reference") return in_unit(volts);
  if (type == "type_k") {
    const std::string ref = At(r.refs, c, "");
    const double mv = volts * 1000.0;
    if (!ref.empty()) {
      const int rc = std::stoi(ref.substr(2)) - 1;  // refs name channels "ChN"
      double refcounts = word(rc);
      if (refcounts != 0.0) {
        if (r.style == 5) refcounts -= 32768.0;
        const double ref_degc = (refcounts - r.offset[rc]) / r.counts_volt[rc];
        return in_unit(table.ToDegC(mv + table.ToMv(ref_degc)) + adder);
      }
    }
    return in_unit(table.ToDegC(mv) + adder);
  }
  ADD_FAILURE() << "no test conversion for " << type;
  return 0.0;
}

struct ExpectedStats {
  std::vector<ChannelStats> channels;
};

ExpectedStats Compute(const Recording& r, const TestTable& table, uint64_t first, uint64_t last) {
  ExpectedStats e;
  for (int c = 0; c < r.channels; ++c) {
    ChannelStats s;
    s.min = s.max = std::numeric_limits<double>::quiet_NaN();
    s.min_line = s.max_line = first;
    long double sum = 0.0L, sum2 = 0.0L;
    for (uint64_t k = first; k <= last; ++k) {
      const double x = Expected(r, table, k, c);
      if (x == x) {
        if (s.min != s.min || x < s.min) s.min = x, s.min_line = k;
        if (s.max != s.max || x > s.max) s.max = x, s.max_line = k;
      }
      sum += x;
      sum2 += static_cast<long double>(x) * x;
    }
    const long double n = static_cast<long double>(last - first + 1);
    s.mean = static_cast<double>(sum / n);
    s.rms = static_cast<double>(std::sqrt(sum2 / n));
    e.channels.push_back(s);
  }
  return e;
}

// Same number, NaN included; the sums may differ in their last bits from the
// order of adding.
bool Close(double a, double b, double tolerance) {
  if (a != a || b != b) return a != a && b != b;
  if (std::isinf(a) || std::isinf(b)) return a == b;
  return std::fabs(a - b) <= tolerance * std::max(1.0, std::fabs(b));
}

std::string TimeText(uint64_t line) {
  char t[96];
  FormatSeconds(startsec + static_cast<double>(line) * g_dClockPeriod, t, sizeof t);
  return t;
}

std::vector<std::string> Split(Tcl_Interp* interp, const std::string& list) {
  int n = 0;
  const char** items = nullptr;
  std::vector<std::string> out;
  if (Tcl_SplitList(interp, list.c_str(), &n, &items) != TCL_OK) {
    ADD_FAILURE() << "not a list: " << list;
    return out;
  }
  for (int i = 0; i < n; ++i) out.emplace_back(items[i]);
  Tcl_Free(reinterpret_cast<char*>(items));
  return out;
}

// ---- Recordings --------------------------------------------------------------

// Samples that repeat their extremes (so that the first line of a minimum is
// a real choice) and differ per channel.
uint16_t Wavy(uint64_t k, int c) { return static_cast<uint16_t>(9000 + c * 3000 + (k * 37 + c * 11) % 251 * 97); }

// A thermocouple module: channel 1 the cold-junction reference (degrees C
// read directly as its volts, about 25), thermocouples of a few millivolts
// compensated by it, one not compensated, and a voltage.  Line 17 of the
// reference holds an exact 0, which switches compensation off there.
Recording Thermocouples(int style) {
  Recording r;
  r.style = static_cast<uint16_t>(style);
  r.channels = 5;
  r.types = {"TC_Reference", "type_k", "type_k", "type_k", "volts"};
  r.units = {"degC", "degC", "degF", "degC", "V"};
  r.refs = {"", "Ch1", "Ch1", "", ""};
  r.counts_volt = {1000.0, 1e6, 1e6, 1e6, 3276.8};
  r.offset = {32768.0, 32768.0, 32768.0, 32768.0, 32768.0};
  r.adder = {0.0, 0.5, 0.0, 0.0, 0.0};
  r.value = [style](uint64_t k, int c) {
    uint16_t v;  // the value getVal gives
    if (c == 0) v = k == 17 ? 0 : static_cast<uint16_t>(32768 + 25000 + k % 5);
    else if (c == 4) v = Wavy(k, c);
    else v = static_cast<uint16_t>(32768 + 2000 + (k * 13 + c) % 97 * 30);
    return static_cast<uint16_t>(style == 5 ? v ^ 0x8000 : v);
  };
  return r;
}

struct RecordingCase {
  const char* name;
  Recording r;
};

std::vector<RecordingCase> Recordings() {
  std::vector<RecordingCase> cases;
  {
    Recording r;  // plain, whole scans, volts
    r.channels = 4;
    r.samples_per_scan = 100;
    r.lines = 300;
    r.value = Wavy;
    cases.push_back({"plain volts", r});
  }
  {
    Recording r;  // plain, padded last scan; rising, falling and flat lines, a polynomial
    r.channels = 5;
    r.samples_per_scan = 64;
    r.lines = 250;
    r.types = {"linear", "linear", "linear", "polynomial", "volts"};
    r.poly = {{1.0, 2.5}, {-3.0, -0.75}, {4.0, 0.0}, {1.0, 2.0, 3.0, -0.5}, {}};
    r.order = {1, 1, 1, 3, 0};
    r.adder = {0.0, 0.25, 0.0, -1.0, 0.125};
    r.value = Wavy;
    cases.push_back({"plain padded linear and polynomial", r});
  }
  {
    Recording r;  // enhanced, segments of 3 and 5, padded last scan
    r.enhanced = true;
    r.channels = 8;
    r.segments = {3, 5};
    r.samples_per_scan = 10;
    r.lines = 95;
    r.types = {"volts", "polynomial", "volts", "linear", "volts", "polynomial", "volts", "volts"};
    r.poly = {{}, {0.5, 1.0, -0.25}, {}, {2.0, -4.0}, {}, {0.0, 0.0, 1.0}, {}, {}};
    r.order = {0, 2, 0, 1, 0, 2, 0, 0};
    r.value = Wavy;
    cases.push_back({"enhanced padded", r});
  }
  {
    Recording r;  // signed samples (style 5); counts, none, and no counts per volt
    r.style = 5;
    r.channels = 4;
    r.samples_per_scan = 32;
    r.lines = 130;
    r.types = {"counts", "none", "volts", "volts"};
    r.counts_volt = {3276.8, 3276.8, 3276.8, 0.0};
    r.offset = {32768.0, 32768.0, 0.0, 1000.0};
    r.value = [](uint64_t k, int c) { return static_cast<uint16_t>(Wavy(k, c) * 7 + 40000); };
    cases.push_back({"signed counts", r});
  }
  {
    Recording r = Thermocouples(4);
    r.samples_per_scan = 50;
    r.lines = 200;
    cases.push_back({"thermocouples", r});
  }
  {
    Recording r = Thermocouples(5);
    r.enhanced = true;
    r.segments = {2, 3};
    r.samples_per_scan = 40;
    r.lines = 173;
    cases.push_back({"enhanced signed thermocouples", r});
  }
  {
    Recording r = Thermocouples(4);  // long enough for the bulk means through the command
    r.samples_per_scan = 4096;
    r.lines = 20000;
    r.types[3] = "polynomial";
    r.poly = {{}, {}, {}, {0.0, 10.0, -2.0}};
    r.order = {0, 0, 0, 2};
    cases.push_back({"long thermocouples", r});
  }
  return cases;
}

class MeasureTest : public ::testing::Test {
 protected:
  void Load(const Recording& r) {
    r.Write(path_);
    WriteTables(dir_.Path("tctables.txt"));
    ASSERT_EQ(ParseTcTablesFrom(dir_.Path("tctables.txt").c_str()), 0);
    QelThermoTablesRead = 1;
    table_.Take();
    ASSERT_EQ(tcl_.Ok("LoadFileStats " + path_), std::to_string(r.channels));
  }
  std::string AllChannels(int n) {
    std::string list;
    for (int c = 1; c <= n; ++c) list += (c > 1 ? " " : "") + std::to_string(c);
    return list;
  }
  TempDir dir_;
  std::string path_ = dir_.Path("run.dat");
  EngineInterp tcl_;
  TestTable table_;
};

// ---- Values and statistics ---------------------------------------------------

void CheckStats(const ChannelStats& got, const ChannelStats& want, const std::string& where) {
  EXPECT_TRUE(Close(got.min, want.min, 0.0)) << where << " min " << got.min << " " << want.min;
  EXPECT_TRUE(Close(got.max, want.max, 0.0)) << where << " max " << got.max << " " << want.max;
  EXPECT_EQ(got.min_line, want.min_line) << where;
  EXPECT_EQ(got.max_line, want.max_line) << where;
  EXPECT_TRUE(Close(got.mean, want.mean, 1e-12)) << where << " mean " << got.mean << " " << want.mean;
  EXPECT_TRUE(Close(got.rms, want.rms, 1e-12)) << where << " rms " << got.rms << " " << want.rms;
}

// Every recording, over one sample set, the whole file, the last (partial)
// scan and a range across blocks given end first: the command's result, and
// both ways of taking samples in, against the values computed here.
TEST_F(MeasureTest, StatisticsMatchTheSamples) {
  for (const auto& rc : Recordings()) {
    SCOPED_TRACE(rc.name);
    const Recording& r = rc.r;
    Load(r);
    ASSERT_EQ(numlines, r.lines);
    const uint64_t L = r.lines, S = r.samples_per_scan;
    const struct {
      const char* name;
      uint64_t from, to;
    } ranges[] = {{"one", L / 2, L / 2}, {"whole", 0, L - 1}, {"last scan", (L - 1) / S * S, L - 1}, {"reversed", L - 40, 37}};
    const std::string channels = AllChannels(r.channels);
    for (const auto& range : ranges) {
      const uint64_t first = std::min(range.from, range.to), last = std::max(range.from, range.to);
      const std::string where = std::string(rc.name) + " / " + range.name;
      const ExpectedStats want = Compute(r, table_, first, last);
      // The command.
      const auto result =
          Split(tcl_.interp(), tcl_.Ok("GetRangeStats " + TimeText(range.from) + " " + TimeText(range.to) + " {" + channels + "}"));
      ASSERT_EQ(result.size(), static_cast<size_t>(r.channels) + 1) << where;
      EXPECT_EQ(result[0], std::to_string(last - first + 1)) << where;
      for (int c = 0; c < r.channels; ++c) {
        const auto f = Split(tcl_.interp(), result[c + 1]);
        ASSERT_EQ(f.size(), 6u) << where;
        const ChannelStats& w = want.channels[c];
        const std::string at = where + " channel " + std::to_string(c + 1);
        EXPECT_TRUE(Close(std::strtod(f[0].c_str(), nullptr), w.min, 0.0)) << at << " " << f[0];
        EXPECT_TRUE(Close(std::strtod(f[1].c_str(), nullptr), w.max, 0.0)) << at << " " << f[1];
        EXPECT_TRUE(Close(std::strtod(f[2].c_str(), nullptr), w.mean, 1e-12)) << at << " " << f[2] << " " << w.mean;
        EXPECT_TRUE(Close(std::strtod(f[3].c_str(), nullptr), w.rms, 1e-12)) << at << " " << f[3];
        EXPECT_EQ(f[4], TimeText(w.min_line)) << at;
        EXPECT_EQ(f[5], TimeText(w.max_line)) << at;
      }
      // Both ways of taking samples in.
      std::vector<int> indices;
      for (int c = 0; c < r.channels; ++c) indices.push_back(c);
      for (StatsMethod method : {StatsMethod::kEverySample, StatsMethod::kBulk}) {
        RangeStats got;
        analyzing = 1;  // as the command sets it; StopCalc would clear it
        ASSERT_TRUE(ComputeRangeStats(first, last, indices, method, &got)) << where;
        analyzing = 0;
        EXPECT_EQ(got.lines, last - first + 1) << where;
        for (int c = 0; c < r.channels; ++c)
          CheckStats(got.channels[c], want.channels[c],
                     where + (method == StatsMethod::kBulk ? " bulk" : " every") + " channel " + std::to_string(c + 1));
      }
      // The cursor at the range's start reads the values of its first line.
      const auto values = Split(tcl_.interp(), tcl_.Ok("GetCursorValues " + TimeText(first) + " {" + channels + "}"));
      ASSERT_EQ(values.size(), static_cast<size_t>(r.channels) + 1) << where;
      EXPECT_EQ(values[0], TimeText(first)) << where;
      for (int c = 0; c < r.channels; ++c) {
        const double want_value = Expected(r, table_, first, c);
        EXPECT_TRUE(Close(std::strtod(values[c + 1].c_str(), nullptr), want_value, 0.0))
            << where << " cursor channel " << c + 1 << " " << values[c + 1] << " " << want_value;
      }
    }
  }
}

// A range of one sample set holds exactly the values the cursor reads there,
// at every line: the time text of a line names that line in both commands,
// although its six decimals often fall a hair before the line's time.
TEST_F(MeasureTest, OneSampleSetRangesAgreeWithTheCursor) {
  Recording r = Thermocouples(4);
  r.rate = 1000;
  r.samples_per_scan = 64;
  r.lines = 300;
  Load(r);
  for (uint64_t k = 0; k < r.lines; ++k) {
    const std::string t = TimeText(k);
    const auto values = Split(tcl_.interp(), tcl_.Ok("GetCursorValues " + t + " {1 2 3 4 5}"));
    const auto stats = Split(tcl_.interp(), tcl_.Ok("GetRangeStats " + t + " " + t + " {1 2 3 4 5}"));
    ASSERT_EQ(values[0], t);
    ASSERT_EQ(stats[0], "1") << t;
    for (int c = 1; c <= 5; ++c) {
      const auto f = Split(tcl_.interp(), stats[c]);
      ASSERT_EQ(f[0], values[c]) << t << " channel " << c;
      ASSERT_EQ(f[1], values[c]) << t << " channel " << c;
      ASSERT_EQ(f[4], t);
    }
  }
}

// Times between lines go to the nearest line; the numbers are the shortest
// texts that read back as the same double; a channel listed twice is
// answered twice; the channel mapping applies.
TEST_F(MeasureTest, CursorTimesNumbersAndMapping) {
  Recording r;
  r.channels = 40;
  r.lines = 300;
  r.types.assign(40, "volts");
  r.counts_volt.assign(40, 10.0);
  r.offset.assign(40, 0.0);
  r.value = [](uint64_t k, int c) { return static_cast<uint16_t>(k + 1000 * c + 1); };
  Load(r);
  auto time = [](double line) {
    char t[96];
    FormatSeconds(startsec + line * g_dClockPeriod, t, sizeof t);
    return std::string(t);
  };
  // Line k of channel c holds (k + 1000 c + 1) / 10 volts.
  EXPECT_EQ(tcl_.Ok("GetCursorValues " + time(10.4) + " {1 2 1}"), TimeText(10) + " 1.1 101.1 1.1");
  EXPECT_EQ(tcl_.Ok("GetCursorValues " + time(10.6) + " 1"), TimeText(11) + " 1.2");
  EXPECT_EQ(tcl_.Ok("GetCursorValues " + time(299) + " 1"), TimeText(299) + " 30");
  EXPECT_EQ(tcl_.Ok("GetCursorValues " + time(0) + " {}"), TimeText(0));
  tcl_.Ok("UseChannelMapping 1");
  EXPECT_EQ(tcl_.Ok("GetCursorValues " + time(0) + " {9 17 30}"), TimeText(0) + " 1600.1 800.1 2900.1");
  tcl_.Ok("UseChannelMapping 0");
  // 1/3 V: seventeen digits are needed to read back the same double.
  r.counts_volt.assign(40, 3.0);
  Load(r);
  EXPECT_EQ(tcl_.Ok("GetCursorValues " + time(0) + " 1"), TimeText(0) + " 0.3333333333333333");
}

// Past what the bulk means hold: more distinct (count, reference) pairs than
// the pair table takes, and a count that comes more than 65535 times.  The
// bulk means then agree with taking every sample.
TEST_F(MeasureTest, BulkMeansBeyondTheirTables) {
  Recording r;
  r.channels = 3;
  r.samples_per_scan = 1000;
  r.lines = 150000;
  r.types = {"TC_Reference", "type_k", "polynomial"};
  r.units = {"degC", "degC", "N"};
  r.refs = {"", "Ch1", ""};
  r.counts_volt = {1000.0, 1e6, 3276.8};
  r.poly = {{}, {}, {1.0, 2.0, 3.0}};
  r.order = {0, 0, 2};
  r.value = [](uint64_t k, int c) {
    const uint64_t x = (k + 1) * 0x9E3779B97F4A7C15ull;
    if (c == 0) return static_cast<uint16_t>(32768 + 20000 + (x >> 40) % 1000);  // 20 to 21 degrees
    if (c == 1) return static_cast<uint16_t>(32768 + (x >> 20) % 9000);          // 0 to 9 mV
    return uint16_t{40000};
  };
  Load(r);
  const std::vector<int> channels = {0, 1, 2};
  RangeStats bulk, every;
  analyzing = 1;
  ASSERT_TRUE(ComputeRangeStats(0, r.lines - 1, channels, StatsMethod::kBulk, &bulk));
  ASSERT_TRUE(ComputeRangeStats(0, r.lines - 1, channels, StatsMethod::kEverySample, &every));
  analyzing = 0;
  for (int c = 0; c < 3; ++c) CheckStats(bulk.channels[c], every.channels[c], "channel " + std::to_string(c + 1));
  const double value = Expected(r, table_, 0, 2);
  EXPECT_EQ(bulk.channels[2].mean, value);
  EXPECT_EQ(bulk.channels[2].rms, std::fabs(value));
  EXPECT_EQ(bulk.channels[2].max_line, 0u);
  // A reference drifting through hundreds of counts and back, with noise.
  r.value = [](uint64_t k, int c) {
    const uint64_t x = (k + 1) * 0x9E3779B97F4A7C15ull;
    const uint64_t drift = k < 75000 ? k / 200 : (150000 - k) / 200;
    if (c == 0) return static_cast<uint16_t>(32768 + 20000 + drift + (x >> 62));
    if (c == 1) return static_cast<uint16_t>(32768 + 3000 + (k / 7) % 400 + (x >> 61));
    return static_cast<uint16_t>(40000 + (x >> 63));
  };
  Load(r);
  analyzing = 1;
  ASSERT_TRUE(ComputeRangeStats(0, r.lines - 1, channels, StatsMethod::kBulk, &bulk));
  ASSERT_TRUE(ComputeRangeStats(0, r.lines - 1, channels, StatsMethod::kEverySample, &every));
  analyzing = 0;
  for (int c = 0; c < 3; ++c) CheckStats(bulk.channels[c], every.channels[c], "drifting, channel " + std::to_string(c + 1));
}

// ---- Cancelling, progress and messages -----------------------------------------

TEST_F(MeasureTest, ProgressAndCancelling) {
  Recording r;
  r.channels = 3;
  r.samples_per_scan = 16;
  r.lines = 2000;  // 125 blocks
  r.value = Wavy;
  Load(r);
  const std::string whole = TimeText(0) + " " + TimeText(1999) + " {1 2 3}";
  // Stopped at the first report: the first block is read, and the count says so.
  tcl_.Ok("proc progressbar {f m} { lappend ::progress \"$f $m\"; if {$m eq {0 of 125}} StopCalc }");
  const auto stopped = Split(tcl_.interp(), tcl_.Ok("GetRangeStats " + whole));
  EXPECT_EQ(stopped[0], "16");
  const ExpectedStats first_block = Compute(r, table_, 0, 15);
  EXPECT_EQ(Split(tcl_.interp(), stopped[2])[4], TimeText(first_block.channels[1].min_line));
  auto progress = tcl_.Progress();
  ASSERT_GE(progress.size(), 2u);
  EXPECT_EQ(progress.front(), "0.000000 0 of 125");
  EXPECT_EQ(progress.back(), "-1.000000 ");
  // Started from mid-block: what the first block held of the range.
  EXPECT_EQ(Split(tcl_.interp(), tcl_.Ok("GetRangeStats " + TimeText(5) + " " + TimeText(1999) + " 1"))[0], "11");
  tcl_.Progress();
  // The next range runs to its end; three blocks or fewer report nothing.
  tcl_.Ok("proc progressbar {f m} { lappend ::progress \"$f $m\" }");
  EXPECT_EQ(Split(tcl_.interp(), tcl_.Ok("GetRangeStats " + whole))[0], "2000");
  progress = tcl_.Progress();
  EXPECT_EQ(progress.front(), "0.000000 0 of 125");
  EXPECT_EQ(progress.back(), "-1.000000 ");
  EXPECT_EQ(Split(tcl_.interp(), tcl_.Ok("GetRangeStats " + TimeText(0) + " " + TimeText(47) + " 1"))[0], "48");
  EXPECT_TRUE(tcl_.Progress().empty());
  // No channels: the count of the range, without reading.
  EXPECT_EQ(tcl_.Ok("GetRangeStats " + TimeText(3) + " " + TimeText(1000) + " {}"), "998");
}

// Neither computation may start inside the other's progress reports, and a
// file may not be loaded under them; the cursor may read meanwhile.
TEST_F(MeasureTest, NoComputationInsideAnother) {
  Recording r;
  r.channels = 2;
  r.samples_per_scan = 16;
  r.lines = 20000;
  r.value = Wavy;
  Load(r);
  const std::string range = TimeText(0) + " " + TimeText(19999) + " {1 2}";
  tcl_.Ok("proc progressbar {f m} { if {$f == 0} { lappend ::inner [catch {GetRangeStats " + range +
          "} e] $e [catch {GetCursorValues " + TimeText(3) + " 1} e] $e } }");
  tcl_.Ok("set ::inner {}; CalculateTimeRange " + TimeText(0) + " " + TimeText(19999) + " 1000");
  EXPECT_EQ(tcl_.Ok("lrange $::inner 0 2"), "1 {Calculation in progress} 0");
  tcl_.Ok("proc progressbar {f m} { if {$f == 0} { lappend ::inner [catch {CalculateTimeRange " + TimeText(0) + " " +
          TimeText(9) + "} e] $e [catch {LoadFileStats " + path_ + "} e] $e } }");
  tcl_.Ok("set ::inner {}; GetRangeStats " + range);
  EXPECT_EQ(tcl_.Ok("set ::inner"), "1 {Calculation in progress} 1 {Calculation in progress}");
  // Afterwards both run again.
  tcl_.Ok("proc progressbar {f m} {}");
  EXPECT_EQ(Split(tcl_.interp(), tcl_.Ok("GetRangeStats " + range))[0], "20000");
}

TEST_F(MeasureTest, Messages) {
  // Before any file.
  EXPECT_EQ(tcl_.Err("GetCursorValues 0:00:00:0 1"), "No File Loaded");
  EXPECT_EQ(tcl_.Err("GetRangeStats 0:00:00:0 0:00:00:1 1"), "No File Loaded");
  EXPECT_EQ(tcl_.Err("GetCursorValues 0:00:00:0"), "wrong # of args: GetCursorValues");
  EXPECT_EQ(tcl_.Err("GetRangeStats 0:00:00:0 1"), "wrong # of args: GetRangeStats");
  Recording r;
  r.channels = 4;
  r.value = Wavy;
  Load(r);
  const std::string start = TimeText(0), end = TimeText(299);
  char past[96];
  FormatSeconds(endsec + 1.0, past, sizeof past);
  const struct {
    std::string script;
    std::string message;
  } cases[] = {
      {"GetCursorValues " + start + " 1 extra", "wrong # of args: GetCursorValues"},
      {"::GetRangeStats " + start + " " + end, "wrong # of args: ::GetRangeStats"},
      {"GetRangeStats " + start + " " + end + " 1 2", "wrong # of args: GetRangeStats"},
      {"GetCursorValues " + std::string(past) + " 1", "Time " + std::string(past) + " is not within file range"},
      {"GetCursorValues 1:2:3 1", "Time 1:2:3 is not within file range"},
      {"GetRangeStats 0:00:00:0 " + end + " 1", "Time 0:00:00:0 is not within file range"},
      {"GetRangeStats " + start + " " + std::string(past) + " 1", "Time " + std::string(past) + " is not within file range"},
      {"GetCursorValues " + start + " {1 0}", "0 is an invalid channel number"},
      {"GetRangeStats " + start + " " + end + " {1 5}", "5 is an invalid channel number"},
      {"GetRangeStats " + start + " " + end + " {1 x}", "expected integer but got \"x\""},
      {"GetRangeStats " + start + " " + std::string(past) + " {0}", "Time " + std::string(past) + " is not within file range"},
  };
  for (const auto& c : cases) EXPECT_EQ(tcl_.Err(c.script), c.message) << c.script;
  // The ends of the file pass as their texts.
  EXPECT_EQ(Split(tcl_.interp(), tcl_.Ok("GetRangeStats " + start + " " + end + " 1"))[0], "300");
  // A file that has gone since it was loaded.
  std::filesystem::remove(path_);
  EXPECT_EQ(tcl_.Err("GetCursorValues " + start + " 1"), "File " + path_ + " Not Found");
  EXPECT_EQ(tcl_.Err("GetRangeStats " + start + " " + end + " 1"), "File " + path_ + " Not Found");
}

// A file cut short since it was loaded: the statistics cover the lines still
// there and say so by their count.
TEST_F(MeasureTest, FileCutShortAfterLoading) {
  Recording r;
  r.channels = 3;
  r.samples_per_scan = 100;
  r.lines = 1000;
  r.value = Wavy;
  Load(r);
  const uint64_t keep = std::filesystem::file_size(path_) - 4 * (24 + 100 * 3 * 2) - 50 * 3 * 2;
  std::filesystem::resize_file(path_, keep);  // 550 lines left
  const auto result = Split(tcl_.interp(), tcl_.Ok("GetRangeStats " + TimeText(0) + " " + TimeText(999) + " {1 3}"));
  EXPECT_EQ(result[0], "550");
  EXPECT_EQ(std::strtod(Split(tcl_.interp(), result[1])[1].c_str(), nullptr), Compute(r, table_, 0, 549).channels[0].max);
}

TEST_F(MeasureTest, FileWithoutSampleSets) {
  Recording r;
  r.channels = 2;
  r.lines = 0;
  Load(r);
  EXPECT_EQ(tcl_.Ok("GetCursorValues " + TimeText(0) + " {1 2}"), TimeText(0) + " {} {}");
  EXPECT_EQ(tcl_.Ok("GetRangeStats " + TimeText(0) + " " + TimeText(0) + " {1 2}"), "0 {} {}");
}

// ---- The fast conversion equals Counts2EU ------------------------------------

// Every count of every thermocouple type of the tables the build writes (and
// of an unordered table), with and without a reference sample, in both
// transfer styles and with each unit.
TEST(FastConversion, EqualsCounts2EUBitForBit) {
  const std::string path = std::string(ORVELA_BIN_DIR) + "/tctables.txt";
  if (ParseTcTablesFrom(path.c_str()) != 0) GTEST_SKIP() << "no " << path;
  // Table 8 (unused by any type) is made unordered to stand in below.
  ResetEngine();
  ChannelCount = 2;
  iNumRef = 0;
  CopyText(sChannelName[0], kSstrSize, "Ref");
  CopyText(sUnits[0], kSstrSize, "degC");
  ClassifyConversion(0, "TC_Reference");
  dCounts_Volt[0] = 1000.0;
  dOffset_Volts[0] = 32768.0;
  const char* const types[] = {"type_b", "type_e", "type_j", "type_k", "type_n", "type_r", "type_s", "type_t"};
  auto check = [](const char* type, const char* unit, int style, std::initializer_list<double> refs) {
    m_iXferStyle = static_cast<uint16_t>(style);
    CopyText(sUnits[1], kSstrSize, unit);
    iUnits[1] = 0;
    ClassifyConversion(1, type);
    ResolveReference(1, "Ref");
    dCounts_Volt[1] = 65535.0 / 0.2;  // the count range spans -100 .. 100 mV
    dOffset_Volts[1] = 32768.0;
    dEUAddr[1] = 0.125;
    ChannelConverter conv(1);
    for (double ref : refs)
      for (uint32_t v = 0; v < 65536; ++v) {
        const double want = Counts2EU(v, ref, 1);
        const double got = conv.Convert(v, ref);
        ASSERT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want))
            << type << " " << unit << " style " << style << " ref " << ref << " count " << v;
      }
  };
  for (int style : {4, 5})
    for (const char* type : types) check(type, "degC", style, {0.0, 32768.0 + 25000.0, 32768.0 - 30000.0});
  check("type_k", "degF", 4, {32768.0 + 25000.0});
  check("type_t", "K", 5, {1.0});
  // An unordered table, values below, inside and above it, and NaN.
  QelNumThermoTableEntries[3] = 6;
  const QELTHERMOCOUPLE rows[] = {{0, 1.0}, {1, 0.5}, {2, 2.0}, {3, 1.5}, {4, 3.0}, {5, 3.0}};
  std::copy(std::begin(rows), std::end(rows), QelThermoTables[3]);
  const MvToDegCTable table(3);
  for (double mv : {-1.0, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0, std::nan(""), 1e300, -1e300})
    EXPECT_EQ(std::bit_cast<uint64_t>(table.Convert(mv)), std::bit_cast<uint64_t>(QelConvertMvToDegC(3, mv))) << mv;
  ResetEngine();
}

}  // namespace
}  // namespace trendel
