// Tests for the command set through a Tcl interpreter: argument counts,
// checks in order, results and exact messages.
#include <gtest/gtest.h>

#include "engine.h"
#include "recording.h"

namespace trendel {
namespace {

using testing::EngineInterp;
using testing::Recording;
using testing::TempDir;

// One row of a command table: the script, the Tcl return code it must give, and its exact result
// or error message.
struct Expect {
  std::string script;
  int code;
  const char* result;
};

// Runs every row in order in one interpreter, so a row sees what earlier rows left behind, such as
// the time range that CalculateTimeRange sets before IsDataPresent is asked. A failing row prints
// the script with the result it got.
void RunTable(EngineInterp& tcl, const std::vector<Expect>& cases) {
  for (const auto& c : cases) {
    std::string result;
    EXPECT_EQ(tcl.Eval(c.script, &result), c.code) << c.script << " -> " << result;
    EXPECT_EQ(result, c.result) << c.script;
  }
}

// With nothing loaded, the argument count is checked before the file is: "CalculateTimeRange a"
// reports wrong args, while "CalculateTimeRange a b" reports "No File Loaded". The count message
// repeats the command name as it was typed, "::" included.
TEST(Commands, WithoutAFile) {
  EngineInterp tcl;
  RunTable(tcl, {
                    {"LoadFileStats", TCL_ERROR, "wrong # of args: LoadFileStats"},
                    {"::LoadFileStats", TCL_ERROR, "wrong # of args: ::LoadFileStats"},
                    {"LoadFileStats /no/such/file.dat", TCL_ERROR, "File /no/such/file.dat Not Found"},
                    {"GetMaxEU", TCL_OK, "11.000000"},
                    {"GetMaxEU a b c", TCL_OK, "11.000000"},
                    {"IsDataPresent", TCL_OK, "0"},
                    {"StopCalc x", TCL_OK, ""},
                    {"GetChannelName 1", TCL_ERROR, "1 is an invalid channel number"},
                    {"IsValidPercentRange 1 0 1", TCL_ERROR, "No File Loaded"},
                    {"GetPercentTime 1 0", TCL_ERROR, "No File Loaded"},
                    {"GetFraction 0:00:00:0", TCL_ERROR, "No File Loaded"},
                    {"GetPixelOffsetTime 0:00:00:0 1", TCL_ERROR, "No File Loaded"},
                    {"GetYVoltage 0.5 1", TCL_ERROR, "No File Loaded"},
                    {"CalculateTimeRange a b", TCL_ERROR, "No File Loaded"},
                    {"CalculateTimeRange a", TCL_ERROR, "wrong # of args: CalculateTimeRange"},
                    {"GetMaxDisplayEU", TCL_ERROR, "wrong # of args: GetMaxDisplayEU"},
                    {"GetMaxDisplayEU {}", TCL_OK, "11.000000"},
                    {"GetChannelData 1 1 100 100", TCL_ERROR, "No File Loaded"},
                    {"DrawChannelImage i 1 100 100 0 1 {1 red}", TCL_ERROR, "No File Loaded"},
                    {"DrawChannelImage i 1 100 100 0 1", TCL_ERROR, "wrong # of args: DrawChannelImage"},
                    {"UseChannelMapping", TCL_ERROR, "wrong # of args: UseChannelMapping"},
                    {"UseChannelMapping 0", TCL_OK, ""},
                    {"ExportTo x 0", TCL_OK, ""},
                    {"ExportTo x", TCL_ERROR, "wrong # of args: ExportTo"},
                });
}

class LoadedCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    Recording r;
    r.channels = 48;
    r.rate = 10;
    r.samples_per_scan = 100;
    r.lines = 1001;  // 100 s
    r.day = 0;
    r.hour = 0;
    r.minute = 0;
    r.second = 0;
    r.ten_thousandths = 0;
    r.names.assign(48, "");
    for (int c = 0; c < 48; ++c) r.names[c] = "N" + std::to_string(c + 1);
    // Channel 5 is named "Slot3" and channel 6 "slot3"; the table below expects "Ch5 (V)" for the
    // first and "slot3 (V)" for the second, so only the capitalised spelling is replaced by a
    // channel number.
    r.names[4] = "Slot3";
    r.names[5] = "slot3";
    r.units.assign(48, "V");
    r.types.assign(48, "volts");
    // Channel c + 1 spans c volts per full count range: its maximum EU is c.
    for (int c = 0; c < 48; ++c) {
      // Channel 2 gets 32767.5 counts per volt, so its 65535 counts span 2 V. GetYVoltage 0.5 2
      // then reads 1.000000, and GetMaxDisplayEU {3 1} reads 4.000000, one above the larger span
      // of the listed channels.
      r.counts_volt.push_back(65535.0 / (c + 1));
      r.offset.push_back(0.0);
    }
    path_ = dir_.Path("run.dat");
    r.Write(path_);
    // The trailing 1 is the integer argument of LoadFileStats, which returns the channel count.
    // The check sits in SetUp, so a load that fails is reported before any row runs.
    EXPECT_EQ(tcl_.Ok("LoadFileStats " + path_ + " 1"), "48");
  }
  // Members are destroyed in reverse order, so the interpreter that loaded the file goes before
  // the temporary folder holding it.
  TempDir dir_;
  std::string path_;
  EngineInterp tcl_;
};

// Rows depend on their order: until the CalculateTimeRange row, GetChannelData and
// DrawChannelImage report "No Data Present"; after it they reach their own argument checks. "2x"
// is read as channel 2, and two equal fractions in GetPercentTime give the whole file, 0 to 100 s.
TEST_F(LoadedCommands, ChecksAndResults) {
  RunTable(tcl_, {
                     {"GetChannelName 0", TCL_ERROR, "0 is an invalid channel number"},
                     {"GetChannelName 49", TCL_ERROR, "49 is an invalid channel number"},
                     {"GetChannelName", TCL_ERROR, "wrong # of args: GetChannelName"},
                     {"GetChannelName 5", TCL_OK, "Ch5 (V)"},
                     {"GetChannelName 6", TCL_OK, "slot3 (V)"},
                     {"GetChannelName 1", TCL_OK, "N1 (V)"},
                     {"GetChannelName abc", TCL_ERROR, "expected integer but got \"abc\""},
                     {"GetChannelName 99999999999", TCL_ERROR, "integer value too large to represent: \"99999999999\""},
                     {"GetChannelName 2x", TCL_OK, "N2 (V)"},
                     {"GetYVoltage 1.5 1", TCL_ERROR, "Y-Fraction 1.500000 is not between 0 and 1"},
                     {"GetYVoltage -0.1 1", TCL_ERROR, "Y-Fraction -0.100000 is not between 0 and 1"},
                     {"GetYVoltage 0.5 0", TCL_ERROR, "0 is an invalid channel number"},
                     {"GetYVoltage x 1", TCL_ERROR, "expected floating-point number but got \"x\""},
                     {"GetYVoltage 1 3", TCL_OK, "3.000000"},
                     {"GetYVoltage 0.5 2", TCL_OK, "1.000000"},
                     {"GetYVoltage 0.5", TCL_ERROR, "wrong # of args: GetYVoltage"},
                     {"GetMaxEU", TCL_OK, "49.000000"},
                     {"GetMaxDisplayEU {3 1}", TCL_OK, "4.000000"},
                     {"GetMaxDisplayEU \" 2\t5 \"", TCL_OK, "6.000000"},
                     {"GetMaxDisplayEU {3 49}", TCL_ERROR, "49 is an invalid channel number"},
                     {"GetMaxDisplayEU {3 0}", TCL_ERROR, "0 is an invalid channel number"},
                     {"GetMaxDisplayEU {3 q}", TCL_ERROR, "expected integer but got \"q\""},
                     {"IsValidPercentRange 1 0.5 0.5", TCL_OK, "0"},
                     {"IsValidPercentRange 1 0 0.5", TCL_OK, "1"},
                     {"IsValidPercentRange 1 0", TCL_ERROR, "wrong # of args: IsValidPercentRange"},
                     {"GetPercentTime 1 0", TCL_OK, "0:00:00:0.000000"},
                     {"GetPercentTime 1 1", TCL_OK, "0:00:01:40.000000"},
                     {"GetPercentTime 1 0.5 0.6", TCL_OK, "0:00:00:50.000000 0:00:01:0.000000"},
                     {"GetPercentTime 1 0.5 0.5", TCL_OK, "0:00:00:0.000000 0:00:01:40.000000"},
                     {"GetPercentTime 1", TCL_ERROR, "wrong # of args: GetPercentTime"},
                     // Fractions as Tcl prints them: a click that centres the span on the
                     // file's start leaves a rounding residue with an exponent.
                     {"GetPercentTime 1 1.3877787807814457e-17 0.01", TCL_OK, "0:00:00:0.000000 0:00:00:1.000000"},
                     {"GetPercentTime 1 5e-1", TCL_OK, "0:00:00:50.000000"},
                     {"IsValidPercentRange 1 0 1e-4", TCL_OK, "0"},
                     {"GetPercentTime 1 inf", TCL_ERROR, "expected floating-point number but got \"inf\""},
                     {"GetFraction 0:00:00:0.000000", TCL_OK, "0.000000"},
                     {"GetFraction 0:00:01:40.000000", TCL_OK, "1.000000"},
                     {"GetFraction 0:00:00:25", TCL_OK, "0.250000"},
                     {"GetFraction 0:00:01:41", TCL_ERROR, "Time 0:00:01:41 is not within file range"},
                     {"GetFraction 0:00:01:40.0000004", TCL_OK, "1.000000"},
                     {"GetPixelOffsetTime 0:00:00:10 5", TCL_OK, "0:00:00:10.500000"},
                     {"GetPixelOffsetTime 0:00:00:10 -500", TCL_OK, "0:00:00:0.000000"},
                     {"GetPixelOffsetTime 0:00:01:35 500", TCL_OK, "0:00:01:40.000000"},
                     {"GetPixelOffsetTime 0:00:00:10 z", TCL_ERROR, "expected integer but got \"z\""},
                     {"GetChannelData 1 1 100 100", TCL_ERROR,
                      "No Data Present: LoadFileStats() OR CalculateTimeRange() has not been called"},
                     {"GetChannelData 1 1 100", TCL_ERROR, "wrong # of args: GetChannelData"},
                     {"DrawChannelImage i 1 100 100 0 1 {1 red}", TCL_ERROR,
                      "No Data Present: LoadFileStats() OR CalculateTimeRange() has not been called"},
                     {"CalculateTimeRange 0:00:00:0 0:00:01:40 50 extra", TCL_OK, ""},
                     {"IsDataPresent", TCL_OK, "1"},
                     {"GetChannelData 1 0 100 100", TCL_ERROR, "0 is an invalid channel number"},
                     {"GetChannelData 1 49 100 100", TCL_ERROR, "49 is an invalid channel number"},
                     {"GetChannelData 1 1 100 100 0 bad", TCL_ERROR, "expected floating-point number but got \"bad\""},
                     // The image command checks its arguments as GetChannelData
                     // does, then the list, and needs Tk for the image.
                     {"DrawChannelImage i 1 100 100 0 x {1 red}", TCL_ERROR,
                      "expected floating-point number but got \"x\""},
                     {"DrawChannelImage i 1 9000 100 0 1 {1 red}", TCL_ERROR,
                      "an image of 9000 x 100 pixels is too large"},
                     {"DrawChannelImage i 1 100 100 0 1 {1 red 2}", TCL_ERROR,
                      "channel list must hold channel and colour pairs"},
                     {"DrawChannelImage i 1 100 100 0 1 {1 \"red}", TCL_ERROR, "unmatched open quote in list"},
                     {"DrawChannelImage i 1 100 100 0 1 {1 red}", TCL_ERROR, "DrawChannelImage needs Tk"},
                     {"CalculateTimeRange 0:00:00:0 0:00:01:40 wide", TCL_ERROR, "expected integer but got \"wide\""},
                     {"LoadFileStats /no/file x", TCL_ERROR, "expected integer but got \"x\""},
                 });
  // The failing commands left the loaded file alone.
  EXPECT_EQ(tcl_.Ok("GetChannelName 1"), "N1 (V)");
}

// Mode 0 measures fractions against the displayed range, and mode 1 against the whole file. With
// 40–50 s shown, -0.5..1.5 gives 35–55 s. A window that would cross an end keeps its 20 s width
// and slides inside the file: 2–12 s gives 0–20 s, and 90–100 s gives 80–100 s. A window wider
// than the file becomes the whole file.
TEST_F(LoadedCommands, PercentWindowsStayInsideTheFile) {
  // A 10 s display range inside the 100 s file.
  tcl_.Ok("CalculateTimeRange 0:00:00:40 0:00:00:50 50");
  EXPECT_EQ(tcl_.Ok("GetPercentTime 0 -0.5 1.5"), "0:00:00:35.000000 0:00:00:55.000000");
  tcl_.Ok("CalculateTimeRange 0:00:00:2 0:00:00:12 50");
  EXPECT_EQ(tcl_.Ok("GetPercentTime 0 -0.5 1.5"), "0:00:00:0.000000 0:00:00:20.000000");
  tcl_.Ok("CalculateTimeRange 0:00:01:30 0:00:01:40 50");
  EXPECT_EQ(tcl_.Ok("GetPercentTime 0 -0.5 1.5"), "0:00:01:20.000000 0:00:01:40.000000");
  EXPECT_EQ(tcl_.Ok("GetPercentTime 0 -5 5"), "0:00:00:0.000000 0:00:01:40.000000");
  // A single fraction 0.5 of the 90–100 s display is its midpoint, 95 s.
  EXPECT_EQ(tcl_.Ok("GetPercentTime 0 0.5"), "0:00:01:35.000000");
  EXPECT_EQ(tcl_.Ok("IsValidPercentRange 0 0 1"), "1");
}

// Under mapping 1, channels 9–16 and 17–24 trade places, while 8 and 25 stay themselves. Listing 9
// reads channel 17's span plus one, 18; listing 17 reads 10, and listing 24 reads channel 16's,
// 17.
TEST_F(LoadedCommands, ChannelMapping) {
  struct Case {
    int mapping;
    const char* list;
    const char* result;
  } cases[] = {
      {0, "9", "10.000000"}, {1, "9", "18.000000"}, {1, "17", "10.000000"},
      {1, "24", "17.000000"}, {1, "25", "26.000000"}, {1, "8", "9.000000"},
  };
  for (const auto& c : cases) {
    tcl_.Ok("UseChannelMapping " + std::to_string(c.mapping));
    EXPECT_EQ(tcl_.Ok(std::string("GetMaxDisplayEU ") + c.list), c.result) << c.mapping << " " << c.list;
  }
  tcl_.Ok("UseChannelMapping 1");
  // GetYVoltage at full height on channel 9 reads channel 17's span, 17 V, so the mapping reaches
  // value scaling as well as GetMaxDisplayEU.
  EXPECT_EQ(tcl_.Ok("GetYVoltage 1 9"), "17.000000");
  EXPECT_EQ(tcl_.Ok("GetChannelName 9"), "N9 (V)");  // names are not mapped
  tcl_.Ok("UseChannelMapping 0");
}

// With 64 channels the mapping has no effect: channel 9 still reads its own span plus one, 10.
TEST(Commands, MappingNeeds32To48Channels) {
  TempDir dir;
  EngineInterp tcl;
  Recording r;
  r.channels = 64;
  for (int c = 0; c < 64; ++c) r.counts_volt.push_back(65535.0 / (c + 1)), r.offset.push_back(0.0);
  r.Write(dir.Path("r.dat"));
  tcl.Ok("LoadFileStats " + dir.Path("r.dat"));
  tcl.Ok("UseChannelMapping 1");
  EXPECT_EQ(tcl.Ok("GetMaxDisplayEU 9"), "10.000000");
}

TEST(Commands, OneLineFileAndPointList) {
  TempDir dir;
  EngineInterp tcl;
  Recording r;
  r.lines = 1;
  r.channels = 1;
  r.types = {"counts"};
  r.value = [](uint64_t, int) { return uint16_t{32768}; };
  r.Write(dir.Path("one.dat"));
  tcl.Ok("LoadFileStats " + dir.Path("one.dat"));
  const std::string t = tcl.Ok("GetPercentTime 1 0");
  EXPECT_EQ(tcl.Ok("GetFraction " + t), "0.000000");
  tcl.Ok("CalculateTimeRange " + t + " " + t + " 100");
  // The last two arguments give the value range that maps to the height.
  EXPECT_EQ(tcl.Ok("GetChannelData 1 1 100 100 0 65536"), "0 50");
  EXPECT_EQ(tcl.Ok("GetChannelData 0 1 100 100 0 65536"), "0 50");
}

// The value range of a display arrives as Tcl prints it: at high gain, and
// for small ranges near 0, with an exponent.  The trace must be scaled for
// exactly that range.  One channel of 1e-10 V per count holds 1e-10 V.
TEST(Commands, ValueRangesAreReadExactly) {
  TempDir dir;
  EngineInterp tcl;
  Recording r;
  r.channels = 1;
  r.lines = 50;
  r.types = {"volts"};
  r.counts_volt = {1e10};
  // An offset of 32768 with 1e10 counts per volt makes the stored 32769 one count, 1e-10 V, above
  // zero.
  r.offset = {32768.0};
  r.value = [](uint64_t, int) { return uint16_t{32769}; };
  r.Write(dir.Path("tiny.dat"));
  tcl.Ok("LoadFileStats " + dir.Path("tiny.dat"));
  tcl.Ok("CalculateTimeRange [GetPercentTime 1 0] [GetPercentTime 1 1] 100");
  // Each y is counted in pixels down from the top. 1e-10 V at 90.5 % of a 1e-9 V range lies 9.5
  // pixels down and is expected as 10. The last row, with a range starting at 2.055e-10, puts the
  // value 105.5 % of the height below the bottom, so y passes 100. The "+" sign and upper-case "E"
  // must parse as well.
  struct Case {
    const char* bottom;
    const char* top;
    const char* y;  // of 100 pixels
  } cases[] = {
      {"-8.05e-10", "1.95e-10", "10"},         // 1e-10 at 90.5 % of the height
      {"-1.55e-10", "8.45e-10", "75"},         // at 25.5 %
      {"0.000000000075", "1.075e-9", "98"},    // no exponent, but ten decimals
      {"2.055e-10", "+3.055E-10", "205"},      // below the range: under the box
  };
  for (const auto& c : cases) {
    const std::string points =
        tcl.Ok(std::string("GetChannelData 1 1 100 100 ") + c.bottom + " " + c.top);
    ASSERT_GE(points.size(), 3u) << c.bottom;
    // Takes the second word of the point list, the y of the first point.
    EXPECT_EQ(points.substr(points.find(' ') + 1, points.find(' ', points.find(' ') + 1) - points.find(' ') - 1), c.y)
        << c.bottom << " " << c.top << ": " << points;
  }
}

// LoadFileStats and CalculateTimeRange run from inside a progress report
// (the script's event processing) are refused instead of pulling the file
// out from under the running computation.
TEST(Commands, NoReentryDuringAComputation) {
  TempDir dir;
  EngineInterp tcl;
  Recording r;
  r.samples_per_scan = 16;
  r.lines = 2000;
  r.Write(dir.Path("r.dat"));
  tcl.Ok("LoadFileStats " + dir.Path("r.dat"));
  // The progress procedure tries a reload on its first call only, guarded by ::inner being empty.
  // It catches the error message into ::inner, so the test can read what the engine said instead
  // of the computation failing.
  tcl.Ok("set ::inner {}; proc progressbar {f m} { if {$::inner eq {}} { catch {LoadFileStats " + dir.Path("r.dat") +
         "} ::inner } }");
  tcl.Ok("CalculateTimeRange [GetPercentTime 1 0] [GetPercentTime 1 1] 20");
  EXPECT_EQ(tcl.Ok("set ::inner"), "Calculation in progress");
  // After the refused inner load, the outer computation still completed and filled the first
  // graph's data.
  EXPECT_EQ(fullgraph[0].numData(), 250u);
}

}  // namespace
}  // namespace trendel
