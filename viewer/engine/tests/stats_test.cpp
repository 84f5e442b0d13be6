// Tests for the statistics engine: group sizes, the full and sub graphs
// against minima and maxima computed here, the cache file, and cancellation.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine.h"
#include "progress.h"
#include "recording.h"

namespace trendel {
namespace {

using testing::EngineInterp;
using testing::Recording;
using testing::TempDir;

uint16_t Scrambled(uint64_t k, int c) {
  uint64_t x = (k + 1) * 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(c) << 40);
  x ^= x >> 29;
  return static_cast<uint16_t>(x * 0xBF58476D1CE4E5B9ull >> 48);
}

// Minimum/maximum pairs of groups of d lines, in getVal's value domain.
std::vector<std::vector<uint16_t>> ExpectedPairs(const Recording& r, uint32_t d, bool drop_partial) {
  std::vector<std::vector<uint16_t>> out(r.channels);
  for (int c = 0; c < r.channels; ++c) {
    for (uint64_t start = 0; start < r.lines; start += d) {
      const uint64_t end = std::min<uint64_t>(start + d, r.lines);
      if (drop_partial && end - start < d) break;
      uint16_t lo = 0xFFFF, hi = 0;
      for (uint64_t k = start; k < end; ++k) {
        uint16_t v = r.value(k, c);
        if (r.style == 5) v ^= 0x8000;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
      out[c].push_back(lo);
      out[c].push_back(hi);
    }
  }
  return out;
}

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(Decimation, GroupSizes) {
  struct Case {
    uint64_t lines;
    uint32_t S;
    int width;
    uint32_t expected;
  } cases[] = {
      {500, 100, 1000, 0}, {1000000, 1000, 1000, 1000}, {1000000, 4096, 1000, 512},
      {300, 100, 10, 25},  {1000, 1, 10, 1},            {1000, 64, 2000, 0},
  };
  for (const auto& c : cases) {
    numlines = c.lines;
    SamplesPerChannel = c.S;
    fullgraph[0].sx = c.width;
    ComputeFullDecimation();
    EXPECT_EQ(fullDecimate, c.expected) << c.lines << " " << c.S << " " << c.width;
  }
}

struct FullCase {
  const char* name;
  bool enhanced;
  std::vector<uint16_t> segments;
  uint16_t style;
  int channels;
  uint32_t S;
  uint64_t lines;
  int width;
  uint32_t decimate;
  bool dropped_tail;  // enhanced part-block files drop a partly filled last group
};

class FullStatsTest : public ::testing::TestWithParam<FullCase> {
 protected:
  void TearDown() override { SetFileMapping(true); }
  TempDir dir_;
};

// Reports of a computation that took `ms` milliseconds: the first, the
// closing ones, and at most one per interval in between.
size_t MostReports(double ms) { return 3 + static_cast<size_t>(ms / kProgressInterval.count()); }

double MillisecondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Every layout is reduced twice: with the file mapped (the usual way) and
// read into the block buffer (file systems without mappings).
TEST_P(FullStatsTest, PairsMatchAndTheCacheHoldsThem) {
  const FullCase& c = GetParam();
  for (bool mapped : {true, false}) {
    SCOPED_TRACE(mapped ? "mapped" : "read");
    SetFileMapping(mapped);
    EngineInterp tcl;
    Recording r;
    r.enhanced = c.enhanced;
    r.segments = c.segments;
    r.style = c.style;
    r.channels = c.channels;
    r.samples_per_scan = c.S;
    r.lines = c.lines;
    r.value = Scrambled;
    const std::string path = dir_.Path("rec.dat");
    const std::string cache = dir_.Path("rec.mm");
    r.Write(path);
    std::filesystem::remove(cache);
    EXPECT_EQ(tcl.Ok("LoadFileStats " + path), std::to_string(c.channels));
    auto t0 = std::chrono::steady_clock::now();
    tcl.Ok("CalculateTimeRange [GetPercentTime 1 0] [GetPercentTime 1 1] " + std::to_string(c.width));
    EXPECT_LE(tcl.Progress().size(), MostReports(MillisecondsSince(t0)));
    ASSERT_EQ(fullDecimate, c.decimate);
    if (c.decimate == 0) {
      for (int ch = 0; ch < c.channels; ++ch) {
        ASSERT_EQ(fullgraph[ch].numData(), c.lines);
        for (uint64_t k = 0; k < c.lines; ++k) {
          uint16_t v = r.value(k, ch);
          if (c.style == 5) v ^= 0x8000;
          ASSERT_EQ(fullgraph[ch].data[k], v);
        }
        EXPECT_EQ(fullgraph[ch].calcMinMax, 0);
      }
      EXPECT_FALSE(std::filesystem::exists(cache));
      continue;
    }
    const auto expected = ExpectedPairs(r, c.decimate, c.dropped_tail);
    for (int ch = 0; ch < c.channels; ++ch) {
      EXPECT_EQ(fullgraph[ch].data, expected[ch]) << "channel " << ch;
      EXPECT_EQ(fullgraph[ch].calcMinMax, 1);
    }
    // The cache: three text lines, then per group N minima and N maxima.
    const std::string bytes = ReadAll(cache);
    char head[128];
    std::snprintf(head, sizeof head, "T2\n%f\n%u %u 0 1\n", starttotalsec, c.decimate, c.S);
    ASSERT_EQ(bytes.substr(0, std::strlen(head)), head);
    const std::string body = bytes.substr(std::strlen(head));
    const size_t groups = expected[0].size() / 2;
    ASSERT_EQ(body.size(), groups * 4 * c.channels);
    for (size_t g = 0; g < groups; ++g)
      for (int ch = 0; ch < c.channels; ++ch) {
        uint16_t lo, hi;
        std::memcpy(&lo, body.data() + (g * 2 * c.channels + ch) * 2, 2);
        std::memcpy(&hi, body.data() + (g * 2 * c.channels + c.channels + ch) * 2, 2);
        ASSERT_EQ(lo, expected[ch][2 * g]);
        ASSERT_EQ(hi, expected[ch][2 * g + 1]);
      }

    // A second load reads the cache: the same pairs, reported from "0 of"
    // the records to all of them, then the window closed.
    std::filesystem::last_write_time(cache, std::filesystem::file_time_type::clock::now());
    tcl.Ok("LoadFileStats " + path);
    t0 = std::chrono::steady_clock::now();
    tcl.Ok("CalculateTimeRange [GetPercentTime 1 0] [GetPercentTime 1 1] " + std::to_string(c.width));
    const auto progress = tcl.Progress();
    const std::string of = " of " + std::to_string(groups);
    ASSERT_GE(progress.size(), 3u);
    EXPECT_LE(progress.size(), MostReports(MillisecondsSince(t0)));
    EXPECT_EQ(progress.front(), "0.000000 0" + of);
    EXPECT_EQ(progress[progress.size() - 2], "1.000000 " + std::to_string(groups) + of);
    EXPECT_EQ(progress.back(), "-1.000000 ");
    for (int ch = 0; ch < c.channels; ++ch) EXPECT_EQ(fullgraph[ch].data, expected[ch]) << "channel " << ch;
    EXPECT_EQ(ReadAll(cache), bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, FullStatsTest,
    ::testing::Values(FullCase{"plain_part_block", false, {}, 4, 4, 100, 300, 10, 25, false},
                      FullCase{"plain_whole_block", false, {}, 4, 4, 10, 250, 20, 10, false},
                      FullCase{"plain_padded_whole_block", false, {}, 4, 3, 16, 250, 10, 16, false},
                      FullCase{"plain_padded_part_block", false, {}, 4, 16, 64, 1000, 20, 32, false},
                      FullCase{"plain_style5", false, {}, 5, 5, 64, 1000, 20, 32, false},
                      FullCase{"enhanced_segments_part_block", true, {3, 5}, 4, 8, 64, 1000, 20, 32, true},
                      FullCase{"enhanced_padded_whole_block", true, {2, 2}, 5, 4, 16, 250, 10, 16, false},
                      FullCase{"enhanced_one_segment", true, {}, 4, 16, 128, 2000, 30, 64, true},
                      FullCase{"every_sample", false, {}, 4, 4, 100, 50, 100, 0, false}),
    [](const ::testing::TestParamInfo<FullCase>& info) { return std::string(info.param.name); });

class CacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    r_.channels = 4;
    r_.samples_per_scan = 64;
    r_.lines = 1000;
    r_.value = Scrambled;
    path_ = dir_.Path("rec.dat");
    cache_ = dir_.Path("rec.mm");
    r_.Write(path_);
  }
  void Load(EngineInterp& tcl) {
    tcl.Ok("LoadFileStats " + path_);
    tcl.Ok("CalculateTimeRange [GetPercentTime 1 0] [GetPercentTime 1 1] 20");
  }
  TempDir dir_;
  Recording r_;
  std::string path_, cache_;
};

// The records of a cache file of `channels` channels, as (minimum, maximum)
// pairs per channel; empty when the file is missing or malformed.
std::vector<std::vector<uint16_t>> CacheRecords(const std::string& path, int channels) {
  const std::string bytes = ReadAll(path);
  size_t body = 0;
  for (int line = 0; line < 3; ++line) {
    body = bytes.find('\n', body);
    if (body == std::string::npos) return {};
    ++body;
  }
  const size_t record = 4 * static_cast<size_t>(channels);
  if ((bytes.size() - body) % record != 0) return {};
  std::vector<std::vector<uint16_t>> out(channels);
  for (size_t at = body; at < bytes.size(); at += record)
    for (int ch = 0; ch < channels; ++ch) {
      uint16_t lo, hi;
      std::memcpy(&lo, bytes.data() + at + ch * 2, 2);
      std::memcpy(&hi, bytes.data() + at + (channels + ch) * 2, 2);
      out[ch].push_back(lo);
      out[ch].push_back(hi);
    }
  return out;
}

// A cache is keyed by the first stamp, the group size and the scan size
// only.  A recording that grew since its cache was written (viewed while it
// is being recorded, then reloaded) or that was rewritten in place with the
// same first stamp keeps all three, and must still not show the old data:
// a cache whose record count no longer matches the file, or that is older
// than the file, is recomputed and written again.  The record count alone
// must catch a changed length, also when the file's time says nothing (the
// file copied back with its old time).
TEST_F(CacheTest, StaleCachesAreRecomputedAndRewritten) {
  struct Case {
    const char* name;
    uint64_t lines;  // of the file as reloaded
    bool appended;   // scans appended to the first file, else rewritten whole
    uint16_t salt;   // rewritten samples differ from the first file's
    bool newer;      // the file's time after the cache's, else before it
  } cases[] = {
      {"scans appended while recording", 1152, true, 0, false},
      {"rewritten shorter", 800, false, 0x1234, false},
      {"rewritten longer", 1200, false, 0x4321, false},
      {"rewritten with a padded last scan", 1100, false, 0x0F0F, false},
      {"rewritten with as many records", 950, false, 0x5A5A, true},
  };
  for (const auto& c : cases) {
    EngineInterp tcl;
    r_.lines = 960;  // 15 whole scans of 64
    r_.value = Scrambled;
    r_.Write(path_);
    Load(tcl);
    ASSERT_EQ(fullDecimate, 32u) << c.name;
    ASSERT_EQ(CacheRecords(cache_, 4)[0].size(), 2u * 30) << c.name;

    Recording now = r_;
    now.lines = c.lines;
    const uint16_t salt = c.salt;
    now.value = [salt](uint64_t k, int ch) { return static_cast<uint16_t>(Scrambled(k, ch) ^ salt); };
    if (c.appended) {
      const auto whole = now.Bytes();
      const auto first = r_.Bytes();
      ASSERT_TRUE(std::equal(first.begin(), first.end(), whole.begin())) << c.name;
      std::ofstream(path_, std::ios::binary | std::ios::app)
          .write(reinterpret_cast<const char*>(whole.data() + first.size()),
                 static_cast<std::streamsize>(whole.size() - first.size()));
    } else {
      now.Write(path_);
    }
    using std::chrono_literals::operator""s;
    if (c.newer)
      std::filesystem::last_write_time(cache_, std::filesystem::last_write_time(path_) - 2s);
    else
      std::filesystem::last_write_time(path_, std::filesystem::last_write_time(cache_) - 2s);
    tcl.Progress();
    Load(tcl);
    EXPECT_EQ(numlines, c.lines) << c.name;
    ASSERT_EQ(fullDecimate, 32u) << c.name;  // same key as the cache: stamp, group size, scan size
    const auto expected = ExpectedPairs(now, 32, false);
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(fullgraph[ch].data, expected[ch]) << c.name << " channel " << ch;
    EXPECT_EQ(CacheRecords(cache_, 4), expected) << c.name;
    // The file was read, not the cache: no report counts the 30 old records.
    for (const auto& p : tcl.Progress()) EXPECT_EQ(p.find(" of 30"), std::string::npos) << c.name << ": " << p;
    // And the rewritten cache serves the next load.
    Load(tcl);
    EXPECT_EQ(fullgraph[0].data, expected[0]) << c.name;
    const auto progress = tcl.Progress();
    ASSERT_FALSE(progress.empty()) << c.name;
    EXPECT_EQ(progress.front(), "0.000000 0 of " + std::to_string(expected[0].size() / 2)) << c.name;
  }
}

TEST_F(CacheTest, MismatchedOrDamagedCachesAreIgnoredAndRewritten) {
  EngineInterp tcl;
  Load(tcl);
  const std::string good = ReadAll(cache_);
  const auto expected = ExpectedPairs(r_, 32, false)[0];
  struct Case {
    const char* name;
    std::function<std::string(std::string)> edit;
  } cases[] = {
      {"other group size", [](std::string s) { return s.replace(s.find("\n32 64"), 6, "\n16 64"); }},
      {"other scan size", [](std::string s) { return s.replace(s.find("\n32 64"), 6, "\n32 65"); }},
      {"fourth number not 1", [](std::string s) { return s.replace(s.find(" 0 1\n"), 5, " 0 2\n"); }},
      {"other version", [](std::string s) { return s.replace(0, 2, "T3"); }},
      {"other first stamp", [](std::string s) { return s.replace(s.find('\n') + 1, 1, "9"); }},
      {"truncated record", [](std::string s) { return s.substr(0, s.size() - 3); }},
      {"one record short", [](std::string s) { return s.substr(0, s.size() - 16); }},
      {"text only", [](std::string s) { return s.substr(0, s.find(" 0 1\n") + 5); }},
      {"empty", [](std::string) { return std::string(); }},
  };
  for (const auto& c : cases) {
    std::string damaged = c.edit(good);
    // Poison the records so that a wrongly accepted cache shows.
    if (damaged.size() > good.find(" 0 1\n") + 5)
      for (size_t i = good.find(" 0 1\n") + 5; i < damaged.size(); ++i) damaged[i] = 0x11;
    std::ofstream(cache_, std::ios::binary) << damaged;
    Load(tcl);
    EXPECT_EQ(fullgraph[0].data, expected) << c.name;
    EXPECT_EQ(ReadAll(cache_), good) << c.name;
  }
}

// Something other than a regular file under the cache's name is neither
// read nor written (a FIFO would make both wait for ever).
TEST_F(CacheTest, FifoInPlaceOfTheCache) {
  ASSERT_EQ(mkfifo(cache_.c_str(), 0600), 0);
  EngineInterp tcl;
  Load(tcl);
  EXPECT_EQ(fullgraph[0].data, ExpectedPairs(r_, 32, false)[0]);
  EXPECT_TRUE(std::filesystem::is_fifo(cache_));
}

// A clock that moves 3/8 of the report interval each time it is read.  The
// loaders read it once per block (and a report once more), so that they
// report after every third block, however fast the machine: two steps stay
// below the interval, three reach it.
std::chrono::steady_clock::time_point StepClock() {
  static std::chrono::steady_clock::time_point now{};
  now += std::chrono::duration_cast<std::chrono::microseconds>(kProgressInterval) * 3 / 8;
  return now;
}

class SteppedProgress : public CacheTest {
 protected:
  void SetUp() override {
    CacheTest::SetUp();
    SetProgressClock(StepClock);
  }
  void TearDown() override { SetProgressClock(nullptr); }
  // Times as the engine's time text, half a line after line `line`.
  static std::string At(uint64_t line) {
    char t[64];
    FormatSeconds(startsec + (static_cast<double>(line) + 0.5) * g_dClockPeriod, t, sizeof t);
    return t;
  }
};

// Progress comes after every third block only, yet a Cancel (StopCalc run
// from inside a report, as the progress window's button does) stops every
// loader and the cache reader before their next block.  The cancelled
// computation keeps what it folded and writes no cache; the cancelled cache
// read keeps nothing, leaves the cache as it was, is not started again by
// the next time range, and the next load reads the cache again.
TEST_F(SteppedProgress, ReportsAreSpacedAndCancelActsWithinOneBlock) {
  struct Case {
    const char* name;
    int channels;
    uint32_t S;
    uint64_t lines;
    int width;
    bool from_cache;       // load once uncancelled, then cancel the second load's cache read
    std::string range;     // empty: the whole file; else a sub range read on its own
    const char* stop_at;   // StopCalc when this report comes
    std::vector<std::string> reports;
    uint32_t entries;      // per graph after the cancel
  } cases[] = {
      // 125 blocks, one pair each; stopped after block 6.
      {"whole-block loader", 4, 16, 2000, 20, false, "", "6 of 125",
       {"0.000000 0 of 125", "0.024000 3 of 125", "0.048000 6 of 125", "-1.000000 "}, 12},
      // 100 blocks, groups of 32 lines: two pairs per block.
      {"part-block loader", 4, 64, 6400, 200, false, "", "6 of 100",
       {"0.000000 0 of 100", "0.030000 3 of 100", "0.060000 6 of 100", "-1.000000 "}, 24},
      // Lines 100 to 399 in groups of 8 from scan position 4: 12 lines of the
      // first block and 5 whole blocks make 11 groups and a partial one, which
      // is reported as the end and kept.
      {"sub pair loader", 4, 16, 2000, 20, false, "100 399", "6 of 19",
       {"0.000000 0 of 19", "0.157895 3 of 19", "0.315789 6 of 19", "1.000000 19 of 19", "-1.000000 "}, 24},
      // 5000 records of 64 bytes, 1024 to a read.
      {"cache reader", 16, 16, 80000, 1000, true, "", "3072 of 5000",
       {"0.000000 0 of 5000", "0.614400 3072 of 5000", "-1.000000 "}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineInterp tcl;
    r_.channels = c.channels;
    r_.samples_per_scan = c.S;
    r_.lines = c.lines;
    r_.Write(path_);
    std::filesystem::remove(cache_);
    const std::string whole = "CalculateTimeRange [GetPercentTime 1 0] [GetPercentTime 1 1] " + std::to_string(c.width);
    tcl.Ok("LoadFileStats " + path_);
    if (c.from_cache || !c.range.empty()) tcl.Ok(whole);
    if (c.from_cache) tcl.Ok("LoadFileStats " + path_);
    const std::string cache_before = ReadAll(cache_);
    tcl.Progress();
    tcl.Ok(std::string("proc progressbar {f m} { lappend ::progress \"$f $m\"; if {$m eq {") + c.stop_at +
           "}} StopCalc }");
    if (c.range.empty()) {
      tcl.Ok(whole);
    } else {
      std::istringstream lines(c.range);
      uint64_t first, last;
      lines >> first >> last;
      tcl.Ok("CalculateTimeRange " + At(first) + " " + At(last) + " " + std::to_string(c.width));
    }
    EXPECT_EQ(tcl.Progress(), c.reports);
    const cGraph& g = c.range.empty() ? fullgraph[1] : graph[1];
    EXPECT_EQ(g.numData(), c.entries);
    EXPECT_EQ(ReadAll(cache_), cache_before);  // no cache after a cancelled computation; a read one unchanged
    if (!c.from_cache) continue;
    EXPECT_EQ(tcl.Ok("IsDataPresent"), "0");
    tcl.Ok("proc progressbar {f m} { lappend ::progress \"$f $m\" }");
    tcl.Ok(whole);
    EXPECT_EQ(tcl.Progress(), std::vector<std::string>{});
    EXPECT_EQ(tcl.Ok("IsDataPresent"), "0");
    tcl.Ok("LoadFileStats " + path_);
    tcl.Ok(whole);
    const auto progress = tcl.Progress();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), "0.000000 0 of 5000");
    EXPECT_EQ(progress.back(), "-1.000000 ");
    EXPECT_EQ(fullgraph[1].data, ExpectedPairs(r_, 16, false)[1]);
  }
}

// A recording shortened by another program while it is reduced (here from
// inside the first progress report) ends where it now ends: no crash on the
// pages of the mapping that are gone, the pairs of the blocks still there,
// and no cache of the partial result.
TEST_F(CacheTest, RecordingShortenedDuringTheLoad) {
  r_.samples_per_scan = 16;
  r_.lines = 2000;  // 125 blocks of 152 bytes
  r_.Write(path_);
  for (bool mapped : {true, false}) {
    SCOPED_TRACE(mapped ? "mapped" : "read");
    SetFileMapping(mapped);
    r_.Write(path_);
    std::filesystem::remove(cache_);
    EngineInterp tcl;
    tcl.Ok("LoadFileStats " + path_);
    const uint64_t cut = 8192;  // a page boundary inside block (8192 - startpos) / 152
    ASSERT_GT(cut, startpos);
    const uint64_t whole_blocks = (cut - startpos) / 152;
    // Truncated in place: a new file under the name would leave the one
    // the engine has open as it was.
    tcl.Ok("proc progressbar {f m} { if {$m eq {0 of 125}} { set f [open " + path_ +
           " r+]; chan truncate $f " + std::to_string(cut) + "; close $f } }");
    tcl.Ok("CalculateTimeRange [GetPercentTime 1 0] [GetPercentTime 1 1] 20");
    SetFileMapping(true);
    ASSERT_EQ(fullDecimate, 16u);
    const auto expected = ExpectedPairs(r_, 16, false)[0];
    const uint64_t pairs = fullgraph[0].numData() / 2;
    EXPECT_GE(pairs, whole_blocks);
    EXPECT_LE(pairs, whole_blocks + 1);  // read: the rows of the cut block make a last pair
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 2 * whole_blocks, fullgraph[0].data.begin()));
    EXPECT_FALSE(std::filesystem::exists(cache_));
  }
}

// The cache takes the place of the extension of the recording's own name
// only: a dot in a folder name, or a name without an extension, must not
// make it replace another file ("work/run.v2/recording" once wrote
// "work/run.mm", "./recording" a hidden ".mm").  Ordinary names keep the
// caches they have.
TEST_F(CacheTest, CachePathReplacesOnlyTheExtensionOfTheFilesName) {
  struct Case {
    const char* data;
    const char* cache;
  } cases[] = {
      {"/data/run1.bin", "/data/run1.mm"},
      {"run1.bin", "run1.mm"},
      {"/x.y/run.dat", "/x.y/run.mm"},
      {"/x/run", "/x/run.mm"},
      {"work/run.v2/recording", "work/run.v2/recording.mm"},
      {"./recording", "./recording.mm"},
      {"recording", "recording.mm"},
      {"/d/a.b.c", "/d/a.b.mm"},
      {"/d/.hidden", "/d/.hidden.mm"},
      {"/d/run.", "/d/run.mm"},
      {"/d/run.mm", "/d/run.mm.mm"},  // never the recording itself
  };
  for (const auto& c : cases) EXPECT_EQ(MinMaxCachePath(c.data), c.cache) << c.data;

  // Viewing work/run.v2/recording leaves the user's work/run.mm alone.
  std::filesystem::create_directories(dir_.Path("run.v2"));
  const std::string data = dir_.Path("run.v2/recording");
  r_.Write(data);
  std::ofstream(dir_.Path("run.mm")) << "the user's own file\n";
  EngineInterp tcl;
  tcl.Ok("LoadFileStats " + data);
  tcl.Ok("CalculateTimeRange [GetPercentTime 1 0] [GetPercentTime 1 1] 20");
  EXPECT_EQ(ReadAll(dir_.Path("run.mm")), "the user's own file\n");
  EXPECT_EQ(CacheRecords(data + ".mm", 4), ExpectedPairs(r_, 32, false));
}

// Sets an environment variable for the life of the object, then restores it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_.c_str(), old_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

// The user's cache folder: $XDG_CACHE_HOME/orvela when that is absolute
// (a relative one is ignored), else ~/.cache/orvela; the name keyed by the
// recording's full path, so that one name in two folders gets two caches.
TEST(UserCachePath, FolderAndKey) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* prefix;
  } cases[] = {
      {"/var/tmp/c", "/home/u", "/var/tmp/c/orvela/run1-"},
      {nullptr, "/home/u", "/home/u/.cache/orvela/run1-"},
      {"", "/home/u", "/home/u/.cache/orvela/run1-"},
      {"relative/c", "/home/u", "/home/u/.cache/orvela/run1-"},
  };
  for (const auto& c : cases) {
    ScopedEnv xdg("XDG_CACHE_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    const std::string path = UserCachePath("/data/run1.bin");
    EXPECT_EQ(path.substr(0, std::strlen(c.prefix)), c.prefix) << path;
    EXPECT_EQ(path.size(), std::strlen(c.prefix) + 16 + 3) << path;  // 16 hex digits, ".mm"
    EXPECT_EQ(path.substr(path.size() - 3), ".mm") << path;
  }
  ScopedEnv xdg("XDG_CACHE_HOME", "/c");
  EXPECT_NE(UserCachePath("/data/a/run1.bin"), UserCachePath("/data/b/run1.bin"));
  // A relative path names the same recording as its full path.
  TempDir dir;
  Recording().Write(dir.Path("rec.dat"));
  const std::string cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path(""));
  const std::string relative = UserCachePath("rec.dat");
  std::filesystem::current_path(cwd);
  EXPECT_EQ(relative, UserCachePath(dir.Path("rec.dat").c_str()));
}

// Makes a folder one that this process cannot write: its mode bits for a
// user, a read-only bind mount in a mount namespace of its own for root
// (whom the mode bits do not stop).  False when neither can be done.
bool MakeReadOnly(const std::string& folder) {
  if (geteuid() != 0) return chmod(folder.c_str(), 0555) == 0;
  if (unshare(CLONE_NEWNS) != 0) return false;
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
  return mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

void MakeWritable(const std::string& folder) {
  if (geteuid() != 0)
    chmod(folder.c_str(), 0755);
  else
    umount(folder.c_str());
}

// A recording whose folder cannot be written keeps its cache in the user's
// cache folder and reads it back from there, checked as the cache beside a
// recording is: the second load reads the cache, not the recording, and a
// recording changed since is computed again.
TEST_F(CacheTest, UnwritableFolderKeepsTheCacheInTheUserCacheFolder) {
  ScopedEnv xdg("XDG_CACHE_HOME", dir_.Path("user-cache").c_str());
  struct Case {
    const char* name;
    bool read_only;  // else a folder takes the cache's name
  } cases[] = {{"read-only", true}, {"name-taken", false}};
  for (const auto& c : cases) {
    const std::string folder = dir_.Path(c.name);
    std::filesystem::create_directories(folder);
    path_ = folder + "/rec.dat";
    r_.lines = 960;
    r_.value = Scrambled;
    r_.Write(path_);
    if (c.read_only) {
      if (!MakeReadOnly(folder)) {
        std::printf("%s: cannot make a folder read-only here; case skipped\n", c.name);
        continue;
      }
    } else {
      std::filesystem::create_directories(folder + "/rec.mm");
    }
    EngineInterp tcl;
    Load(tcl);
    const std::string user = UserCachePath(path_.c_str());
    EXPECT_EQ(user.rfind(dir_.Path("user-cache/orvela/rec-"), 0), 0u) << c.name << ": " << user;
    const auto expected = ExpectedPairs(r_, 32, false);
    EXPECT_EQ(CacheRecords(user, 4), expected) << c.name;
    EXPECT_FALSE(std::filesystem::is_regular_file(folder + "/rec.mm")) << c.name;
    tcl.Progress();
    Load(tcl);
    EXPECT_EQ(fullgraph[0].data, expected[0]) << c.name;
    auto progress = tcl.Progress();
    ASSERT_FALSE(progress.empty()) << c.name;
    EXPECT_EQ(progress.front(), "0.000000 0 of 30") << c.name;  // read from the cache
    if (c.read_only) {
      MakeWritable(folder);
      continue;
    }
    // Rewritten in place with the same first stamp: older cache, new data.
    Recording now = r_;
    now.value = [](uint64_t k, int ch) { return static_cast<uint16_t>(Scrambled(k, ch) ^ 0x5A5A); };
    now.Write(path_);
    using std::chrono_literals::operator""s;
    std::filesystem::last_write_time(user, std::filesystem::last_write_time(path_) - 2s);
    Load(tcl);
    const auto again = ExpectedPairs(now, 32, false);
    EXPECT_EQ(fullgraph[0].data, again[0]) << c.name;
    for (const auto& p : tcl.Progress()) EXPECT_EQ(p.find(" of 30"), std::string::npos) << c.name << ": " << p;
    EXPECT_EQ(CacheRecords(user, 4), again) << c.name;
  }
}

// Sub ranges: from the full graphs, from the last loaded range without
// reading the file, or read again with a smaller group size.
TEST_F(CacheTest, SubRanges) {
  EngineInterp tcl;
  r_.samples_per_scan = 100;
  r_.lines = 100000;
  r_.Write(path_);
  tcl.Ok("LoadFileStats " + path_);
  tcl.Ok("CalculateTimeRange [GetPercentTime 1 0] [GetPercentTime 1 1] 100");
  ASSERT_EQ(fullDecimate, 100u);  // 1000 groups
  // Half the file still has 500 full groups >= 100: drawn from the full graphs.
  tcl.Ok("CalculateTimeRange [GetPercentTime 1 0] [GetPercentTime 1 0.5] 100");
  EXPECT_EQ(graph[0].useFullGraph, 1);
  // Lines 1000 to 5999: 50 full groups < 100, so read in groups of 50.
  auto at = [&](uint64_t line) {
    char t[64];
    FormatSeconds(startsec + (static_cast<double>(line) + 0.5) * g_dClockPeriod, t, sizeof t);
    return std::string(t);
  };
  tcl.Ok("CalculateTimeRange " + at(1000) + " " + at(5999) + " 100");
  EXPECT_EQ(graph[0].useFullGraph, 0);
  EXPECT_EQ(subDecimate, 50u);
  EXPECT_EQ(subFirstLine, 1000u);
  EXPECT_EQ(subLastLine, 5999u);
  Recording part = r_;
  part.lines = 5000;
  part.value = [](uint64_t k, int c) { return Scrambled(k + 1000, c); };
  EXPECT_EQ(graph[1].data, ExpectedPairs(part, 50, false)[1]);
  // Inside it with still >= 100 groups: reused without reading (the file is gone).
  std::filesystem::rename(path_, path_ + ".away");
  tcl.Ok("CalculateTimeRange " + at(1000) + " " + at(5999) + " 100");
  tcl.Ok("CalculateTimeRange " + at(1000) + " " + at(5999) + " 100");
  EXPECT_EQ(graph[1].data, ExpectedPairs(part, 50, false)[1]);
  tcl.Ok("CalculateTimeRange " + at(1500) + " " + at(6999) + " 100");  // outside it: read (nothing now)
  EXPECT_EQ(graph[1].numData(), 0u);
  std::filesystem::rename(path_ + ".away", path_);
  // A range shorter than the width is read sample by sample, from mid-block.
  tcl.Ok("CalculateTimeRange " + at(1234) + " " + at(1283) + " 100");
  EXPECT_EQ(subDecimate, 0u);
  ASSERT_EQ(graph[2].numData(), 50u);
  for (int k = 0; k < 50; ++k) EXPECT_EQ(graph[2].data[k], Scrambled(1234 + k, 2));
  // A range starting mid-block read in groups of 3 (100 / 2 / 2 / 2 / 2 / 2).
  tcl.Ok("CalculateTimeRange " + at(1234) + " " + at(1633) + " 100");
  EXPECT_EQ(subDecimate, 3u);
  Recording shifted = r_;
  shifted.lines = 400;
  shifted.value = [](uint64_t k, int c) { return Scrambled(k + 1234, c); };
  EXPECT_EQ(graph[3].data, ExpectedPairs(shifted, 3, false)[3]);
}

TEST_F(CacheTest, EnhancedSubRangeFromMidBlock) {
  EngineInterp tcl;
  r_.enhanced = true;
  r_.channels = 5;
  r_.segments = {2, 3};
  r_.samples_per_scan = 100;
  r_.lines = 20000;
  r_.Write(path_);
  tcl.Ok("LoadFileStats " + path_);
  tcl.Ok("CalculateTimeRange [GetPercentTime 1 0] [GetPercentTime 1 1] 100");
  auto at = [&](uint64_t line) {
    char t[64];
    FormatSeconds(startsec + (static_cast<double>(line) + 0.5) * g_dClockPeriod, t, sizeof t);
    return std::string(t);
  };
  tcl.Ok("CalculateTimeRange " + at(1234) + " " + at(1283) + " 100");
  for (int ch = 0; ch < 5; ++ch) {
    ASSERT_EQ(graph[ch].numData(), 50u);
    for (int k = 0; k < 50; ++k) ASSERT_EQ(graph[ch].data[k], Scrambled(1234 + k, ch)) << ch << " " << k;
  }
  tcl.Ok("CalculateTimeRange " + at(1234) + " " + at(1633) + " 100");
  EXPECT_EQ(subDecimate, 3u);
  Recording shifted = r_;
  shifted.lines = 400;
  shifted.value = [](uint64_t k, int c) { return Scrambled(k + 1234, c); };
  const auto expected = ExpectedPairs(shifted, 3, false);
  for (int ch = 0; ch < 5; ++ch) EXPECT_EQ(graph[ch].data, expected[ch]) << ch;
}

}  // namespace
}  // namespace trendel

namespace trendel {
namespace {

// An enhanced recording cut short inside its padded last scan: only the
// sample positions whose bytes are present in every segment count, and no
// bytes left in the buffer from the block before are taken for samples.
TEST(ShortLastBlock, EnhancedUsesOnlyTheBytesRead) {
  TempDir dir;
  EngineInterp tcl;
  Recording r;
  r.enhanced = true;
  r.channels = 5;
  r.segments = {2, 3};
  r.samples_per_scan = 64;
  r.lines = 1000;  // 15 scans and 40 lines, 24 pad sets
  r.value = Scrambled;
  auto bytes = r.Bytes();
  bytes.resize(bytes.size() - 200);  // segment 1 of the last scan keeps 30 positions
  const std::string path = dir.Path("cut.dat");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  tcl.Ok("LoadFileStats " + path);
  EXPECT_EQ(numlines, 15u * 64 + 30);
  tcl.Ok("CalculateTimeRange [GetPercentTime 1 0] [GetPercentTime 1 1] 20");
  ASSERT_EQ(fullDecimate, 32u);
  Recording present = r;
  present.lines = numlines;
  const auto expected = ExpectedPairs(present, 32, true);
  for (int ch = 0; ch < 5; ++ch) EXPECT_EQ(fullgraph[ch].data, expected[ch]) << ch;
}

}  // namespace
}  // namespace trendel

namespace trendel {
namespace {

TEST(TimeToFilePos, PlainAndEnhancedOffsets) {
  struct Case {
    uint8_t enhanced;
    double t;
    uint64_t line;
    uint32_t scan;
    uint64_t offset;
  } cases[] = {
      // startpos 2000, S = 100, N = 4 (ChannelSize 8), period 0.01, startsec 10.
      {0, 10.0, 0, 0, 2000 + 24},
      {0, 10.555, 55, 55, 2000 + 55 * 8 + 24},
      {0, 11.5, 150, 50, 2000 + (100 * 8 + 24) + 50 * 8 + 24},
      {1, 11.5, 150, 50, 2000 + 100 * 8 + 50 * 6},  // stride of channel 1: 3 channels in segment 0
      {0, 9.0, 0, 0, 2000 + 24},                    // before the start
  };
  for (const auto& c : cases) {
    enhanced = c.enhanced;
    startpos = 2000;
    SamplesPerChannel = 100;
    ChannelSize = 8;
    g_dClockPeriod = 0.01;
    startsec = 10.0;
    sampleOffset[0] = 6;
    const FilePos fp = TimeToFilePos(c.t);
    EXPECT_EQ(fp.line, c.line) << c.t;
    EXPECT_EQ(fp.scan, c.scan) << c.t;
    EXPECT_EQ(fp.offset, c.offset) << c.t;
  }
  enhanced = 0;
}

}  // namespace
}  // namespace trendel
