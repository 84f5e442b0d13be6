// tavio-demo end to end: the recording reads back with the channels, length
// and values it describes; bad command lines fail with a message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tavio.h"
#include "tool_cases.h"

namespace {

// Each test gets its own folder, named by process id and test name, which is removed afterwards,
// so runs and tests do not share files.
class TavioDemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tavio_demo_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
};

TEST_F(TavioDemoTest, RecordingReadsBack) {
  const std::string path = (dir_ / "demo.dat").string();
  // Runs the built tool for 3 seconds and reads the result back through the library in this
  // process.
  const auto run = orvela::tools::testing::RunTool(std::string(ORVELA_BIN_DIR) + "/tavio-demo", {path, "3"}, "");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(TAVIO_ReadDataFile(path.c_str()), 0);
  int value = 0;
  double samples = 0.0;
  EXPECT_EQ(TAVIO_GetChannelCount(&value), 0);
  EXPECT_EQ(value, 16);
  EXPECT_EQ(TAVIO_GetClockRate(&value), 0);
  EXPECT_EQ(value, 1000);
  EXPECT_EQ(TAVIO_GetNumScanSamples(&value), 0);
  EXPECT_EQ(value, 1000);
  EXPECT_EQ(TAVIO_GetSampleCount(&samples), 0);
  // 3 seconds × 1000 sample sets per scan.
  EXPECT_EQ(samples, 3000.0);
  char text[256];
  ASSERT_EQ(TAVIO_GetConversionType(2, text), 0);
  EXPECT_STREQ(text, "type_k");
  ASSERT_EQ(TAVIO_GetChannelTCRef(2, text), 0);
  EXPECT_STREQ(text, "ColdJunction");

  // Engineering units at the first sample set: room temperature at the cold
  // junction, the ovens starting from 25 degrees, the valve at 10 %.
  const struct {
    int ch;
    double eu, tolerance;
  } cases[] = {{1, 23.0, 0.01}, {2, 25.0, 0.5}, {5, 35.0, 1.5}, {10, 10.0, 0.01}, {13, 10.0, 0.01}};
  for (const auto& c : cases) {
    double eu = 0.0;
    // Mode 2 asks for engineering units.
    ASSERT_EQ(TAVIO_GetSingleSampleExtended(2, 0.0, c.ch, &eu), 0);
    EXPECT_NEAR(eu, c.eu, c.tolerance) << "channel " << c.ch;
  }
  EXPECT_EQ(TAVIO_CloseReadFile(), 0);
}

TEST_F(TavioDemoTest, CommandLines) {
  using orvela::tools::testing::CommandCase;
  const std::string demo = std::string(ORVELA_BIN_DIR) + "/tavio-demo";
  // Builds a case run in the test's folder, with the status it must exit with.
  auto row = [&](std::string name, std::vector<std::string> args, int status) {
    CommandCase c;
    c.name = std::move(name);
    c.program = demo;
    c.args = std::move(args);
    c.status = status;
    c.cwd = dir_.string();
    // Options and mistakes never leave a recording under an option's name.
    c.absent = {"--help", "--version", "--frob", "x.dat"};
    return c;
  };
  // The expectations below refer to these cases by position, so inserting or reordering a case
  // means renumbering them.
  std::vector<CommandCase> cases = {
      row("help", {"--help"}, 0),
      row("version", {"--version"}, 0),
      row("unknown option", {"--frob", "x.dat"}, 2),
      row("no OUT", {}, 2),
      row("no seconds", {"x.dat", "0"}, 2),
      row("seconds with a unit", {"x.dat", "2s"}, 2),
      row("too many operands", {"x.dat", "1", "2"}, 2),
      row("-- before a name with a dash", {"--", "-x.dat", "1"}, 0),
      row("missing folder", {"no/such/x.dat", "1"}, 1),
      row("summary", {"one.dat", "1"}, 0),
      row("progress on a terminal", {"two.dat", "2"}, 0),
  };
  cases[0].out_has = {"Usage: tavio-demo [OPTION]... OUT [SECONDS]", "Exit status:"};
  cases[1].out_has = {"tavio-demo (Orvela) "};
  cases[2].err_has = {"tavio-demo: unknown option \"--frob\"", "Usage: tavio-demo"};
  cases[3].err_has = {"expects OUT [SECONDS]"};
  cases[4].err_has = {"SECONDS must be a whole number from 1 to 86400, not \"0\""};
  cases[5].err_has = {"SECONDS must be a whole number"};
  cases[6].err_has = {"expects OUT [SECONDS]"};
  cases[7].exist = {"-x.dat"};
  // The message joins the system's reason, the folder found missing and the library's code.
  cases[8].err_has = {"tavio-demo: cannot write no/such/x.dat: No such file or directory (the folder no/such does "
                      "not exist); tavio code 200"};
  cases[9].out_has = {"one.dat: 16 channels, 1 seconds at 1000 Hz: 1000 sample sets, "};
  // With standard error not a terminal, no progress line (and so no percent sign) appears.
  cases[9].err_lacks = {"%"};
  cases[9].exist = {"one.dat"};
  // Runs with standard error on a terminal, where the progress line must show its first report, 0
  // of 2000.
  cases[10].terminal = true;
  cases[10].err_has = {"tavio-demo:   0% (0 of 2000 sample sets)"};
  cases[10].out_has = {"two.dat: 16 channels, 2 seconds at 1000 Hz: 2000 sample sets, "};
  for (const CommandCase& c : cases) orvela::tools::testing::CheckCase(c);
}

}  // namespace
