// The test recordings and the test interpreter.
#include "recording.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "commands.h"
#include "engine.h"
#include "et.h"

namespace trendel::testing {

namespace {

// Writes the value little-endian, low byte first: 0x1234 becomes 34 12.
void PutU16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// Writes four bytes, low byte first, the same order as PutU16.
void PutU32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Copies the double's bytes as they sit in memory, so the eight bytes follow the host's byte
// order.
void PutF64(std::vector<uint8_t>& b, double v) {
  uint8_t raw[8];
  std::memcpy(raw, &v, 8);
  b.insert(b.end(), raw, raw + 8);
}
void PutText(std::vector<uint8_t>& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

// Returns v[i] while i is inside v, else the fallback, so a per-channel vector may be shorter than
// the channel count or empty and the missing channels take defaults.
template <typename T>
T At(const std::vector<T>& v, int i, T fallback) {
  return i < static_cast<int>(v.size()) ? v[i] : fallback;
}

// Packs two decimal digits into one byte, tens in the high nibble: 59 gives 0x59. Only values 0 to
// 99 fit.
unsigned Bcd2(int v) { return static_cast<unsigned>((v / 10) << 4 | (v % 10)); }

}  // namespace

// Builds six 32-bit words, 24 bytes in all. The day's hundreds go in binary, the other fields in
// BCD pairs. For day 1, hour 9, fraction 2500 the second word is 0x0109 and the fourth 0x2500; the
// last two words stay zero.
std::vector<uint8_t> Stamp(int day, int hour, int minute, int second, int frac) {
  std::vector<uint8_t> s;
  PutU32(s, static_cast<uint32_t>(day / 100));
  PutU32(s, (Bcd2(day % 100) << 8) | Bcd2(hour));
  PutU32(s, (Bcd2(minute) << 8) | Bcd2(second));
  PutU32(s, (Bcd2(frac / 100) << 8) | Bcd2(frac % 100));
  PutU32(s, 0);
  PutU32(s, 0);
  return s;
}

// Counts the sample sets that fill the last scan: 1000 lines with 64 per scan leave 40, so 24 are
// padded. 300 lines with 100 per scan give 0. A zero scan size returns 0 before the modulo can
// divide by it.
uint32_t Recording::Pad() const {
  if (samples_per_scan == 0) return 0;
  const uint64_t rem = lines % samples_per_scan;
  return rem == 0 ? 0 : static_cast<uint32_t>(samples_per_scan - rem);
}

std::vector<uint8_t> Recording::Header() const {
  std::vector<uint8_t> b;
  PutU16(b, static_cast<uint16_t>(channels));
  PutU32(b, samples_per_scan);
  PutU16(b, style);
  PutU16(b, 0);
  PutU32(b, rate);
  // The block from here is cut or zero-filled to exactly 1000 bytes below, so the channel text
  // starts at the same offset whatever the enhanced and reference fields take.
  const size_t block_start = b.size();
  b.push_back(enhanced ? 1 : 0);
  // With no segments given, one segment holds every channel.
  std::vector<uint16_t> segs = segments.empty() ? std::vector<uint16_t>{static_cast<uint16_t>(channels)} : segments;
  if (enhanced) {
    b.push_back(static_cast<uint8_t>(segs.size()));
    for (uint16_t n : segs) PutU16(b, n);
  }
  b.push_back(ref_kind);
  if (ref_kind == 1) {
    PutF64(b, 1.0);
    b.push_back(0);
  }
  PutU32(b, Pad());
  b.resize(block_start + 1000, 0);
  b.push_back(0);
  // Names are separated by tabs. Units, types and references each take a leading tab, and every
  // list ends in a vertical tab.
  for (int c = 0; c < channels; ++c) {
    if (c > 0) b.push_back('\t');
    PutText(b, At(names, c, "Ch" + std::to_string(c + 1)));
  }
  b.push_back('\v');
  for (int c = 0; c < channels; ++c) {
    b.push_back('\t');
    PutText(b, At(units, c, std::string("Volts")));
  }
  b.push_back('\v');
  for (int c = 0; c < channels; ++c) {
    b.push_back('\t');
    PutText(b, At(types, c, std::string("volts")));
  }
  b.push_back('\v');
  if (tc_ref_list) {
    PutText(b, "TC_Ref");
    for (int c = 0; c < channels; ++c) {
      b.push_back('\t');
      PutText(b, At(refs, c, std::string()));
    }
    b.push_back('\v');
  }
  for (int c = 0; c < channels; ++c) PutF64(b, At(counts_volt, c, 3276.8));
  for (int c = 0; c < channels; ++c) PutF64(b, At(offset, c, 32768.0));
  for (int k = 0; k < 20 * channels; ++k) PutF64(b, 0.0);
  // The polynomial is written coefficient by coefficient: every channel's coefficient m comes
  // before any coefficient m+1, ten per channel, and missing ones are written as 0.
  for (int m = 0; m < 10; ++m)
    for (int c = 0; c < channels; ++c) {
      const auto p = At(poly, c, std::vector<double>{});
      PutF64(b, m < static_cast<int>(p.size()) ? p[m] : 0.0);
    }
  for (int c = 0; c < channels; ++c) PutU16(b, At(order, c, uint16_t{0}));
  for (int c = 0; c < channels; ++c) PutF64(b, At(adder, c, 0.0));
  return b;
}

// The plain layout puts a 24-byte stamp before each block, the first block's stamp real and the
// later ones zero. The enhanced layout writes one stamp only, then, in each block, each segment's
// S sample sets in turn.
std::vector<uint8_t> Recording::Bytes() const {
  std::vector<uint8_t> b = Header();
  const std::vector<uint8_t> first = Stamp(day, hour, minute, second, ten_thousandths);
  const std::vector<uint8_t> zero(24, 0);
  // Positions past the last line get this pad word: 0 for style 5, 32767 otherwise.
  const uint16_t pad = style == 5 ? 0 : 32767;
  const uint64_t S = samples_per_scan;
  // Rounds up, so a partly filled last scan still gets a block: 1000 lines of 64 make 16 blocks.
  const uint64_t blocks = S == 0 ? 0 : (lines + S - 1) / S;
  std::vector<uint16_t> segs = segments.empty() ? std::vector<uint16_t>{static_cast<uint16_t>(channels)} : segments;
  if (enhanced) b.insert(b.end(), first.begin(), first.end());
  for (uint64_t blk = 0; blk < blocks; ++blk) {
    if (!enhanced) b.insert(b.end(), blk == 0 ? first.begin() : zero.begin(), blk == 0 ? first.end() : zero.end());
    int seg_first = 0;
    for (size_t j = 0; j < (enhanced ? segs.size() : 1); ++j) {
      const int n = enhanced ? segs[j] : channels;
      for (uint64_t s = 0; s < S; ++s) {
        const uint64_t line = blk * S + s;
        // With segments {2, 3}, a block holds channels 0 and 1 for all S lines, then channels 2 to
        // 4.
        for (int i = 0; i < n; ++i) PutU16(b, line < lines ? value(line, seg_first + i) : pad);
      }
      seg_first += n;
    }
  }
  return b;
}

void Recording::Write(const std::string& path) const {
  const auto bytes = Bytes();
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

namespace {

// The engine writes a cache it cannot put beside its recording into the
// user's cache folder: the tests' recordings must never leave files in the
// real one.  Every test program runs with a cache folder of its own.
struct TestCacheFolder {
  TempDir dir;
  // Runs during static initialisation, before any test, and the member dir is built first, so its
  // path exists. The folder lives until the program ends.
  TestCacheFolder() { setenv("XDG_CACHE_HOME", dir.Path("cache").c_str(), 1); }
};
const TestCacheFolder test_cache_folder;

}  // namespace

TempDir::TempDir() {
  char pattern[] = "/tmp/trendel_engine_XXXXXX";
  const char* made = mkdtemp(pattern);
  // mkdtemp fills in the X's in place; if it fails the directory falls back to /tmp.
  dir_ = made != nullptr ? made : "/tmp";
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps remove_all from throwing out of the destructor.
  std::filesystem::remove_all(dir_, ec);
}

namespace {

struct CommandEntry {
  const char* name;
  Tcl_CmdProc* proc;
};

const CommandEntry kCommands[] = {
    {"LoadFileStats", LoadFileStatsCmd},
    {"GetChannelName", GetChannelNameCmd},
    {"IsValidPercentRange", IsValidPercentRangeCmd},
    {"GetPercentTime", GetPercentTimeCmd},
    {"GetFraction", GetFractionCmd},
    {"StopCalc", StopCalcCmd},
    {"GetPixelOffsetTime", GetPixelOffsetTimeCmd},
    {"GetYVoltage", GetYVoltageCmd},
    {"GetMaxEU", GetMaxEUCmd},
    {"GetMaxDisplayEU", GetMaxDisplayEUCmd},
    {"CalculateTimeRange", CalculateTimeRangeCmd},
    {"IsDataPresent", IsDataPresentCmd},
    {"GetChannelData", GetChannelDataCmd},
    {"UseChannelMapping", UseChannelMappingCmd},
    {"ExportTo", ExportToCmd},
    {"DrawChannelImage", DrawChannelImageCmd},
    {"GetDisplayLines", GetDisplayLinesCmd},
    {"GetCursorValues", GetCursorValuesCmd},
    {"GetRangeStats", GetRangeStatsCmd},
};

}  // namespace

EngineInterp::EngineInterp() : interp_(Tcl_CreateInterp()) {
  for (const auto& c : kCommands) Tcl_CreateCommand(interp_, c.name, c.proc, nullptr, nullptr);
  // The engine's global interpreter is pointed at this one before the engine is reset.
  Et_Interp = interp_;
  ResetEngine();
  usemapping = 0;
  // ::progress starts as an empty list, so Progress works before any report arrives.
  Eval("set ::progress {}; proc progressbar {f m} { lappend ::progress \"$f $m\" }");
}

EngineInterp::~EngineInterp() {
  // The global is cleared before the interpreter it points to is deleted.
  Et_Interp = nullptr;
  Tcl_DeleteInterp(interp_);
}

int EngineInterp::Eval(const std::string& script, std::string* result) {
  const int code = Tcl_Eval(interp_, script.c_str());
  if (result != nullptr) *result = Tcl_GetStringResult(interp_);
  return code;
}

std::string EngineInterp::Ok(const std::string& script) {
  std::string r;
  // EXPECT rather than ASSERT, so the test goes on and the caller still gets the result.
  EXPECT_EQ(Eval(script, &r), TCL_OK) << script << ": " << r;
  return r;
}

std::string EngineInterp::Err(const std::string& script) {
  std::string r;
  EXPECT_EQ(Eval(script, &r), TCL_ERROR) << script << ": " << r;
  return r;
}

std::vector<std::string> EngineInterp::Progress() {
  std::vector<std::string> out;
  Tcl_Obj* list = Tcl_GetVar2Ex(interp_, "progress", nullptr, TCL_GLOBAL_ONLY);
  int n = 0;
  Tcl_Obj** items = nullptr;
  // A missing variable or one that is not a list yields an empty vector. No interpreter is passed,
  // so no error message is left behind.
  if (list != nullptr && Tcl_ListObjGetElements(nullptr, list, &n, &items) == TCL_OK)
    for (int i = 0; i < n; ++i) out.emplace_back(Tcl_GetString(items[i]));
  // Clearing the list makes each call return only the reports since the previous call.
  Tcl_SetVar(interp_, "progress", "", TCL_GLOBAL_ONLY);
  return out;
}

void LoadSmallTables(const std::string& path) {
  std::ofstream f(path);
  // Table 3 (type K) gets the three-row example; the others one row each.
  const char* names[] = {"B", "E", "J", "K"};
  for (const char* n : names) {
    f << " ITS-90 Table for type " << n << " thermocouples\n";
    f << "temp,mv\n----\n";
    if (std::strcmp(n, "K") == 0)
      f << "0, 0.000\n1, 0.039\n2, 0.079\n";
    else
      f << "0, 0.0\n";
  }
  // The file is closed so its contents are flushed before the engine parses it. The flag is set
  // only after the parse has returned 0.
  f.close();
  ASSERT_EQ(ParseTcTablesFrom(path.c_str()), 0);
  QelThermoTablesRead = 1;
}

}  // namespace trendel::testing
