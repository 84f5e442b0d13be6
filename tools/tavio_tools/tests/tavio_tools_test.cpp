// tavio-info and tavio-translate run as programs, from a folder of their own
// (not the programs' folder): tables of command lines with the exit status,
// what they print and which files exist afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tavio.h"
#include "tool_cases.h"

namespace {

namespace fs = std::filesystem;
using orvela::tools::testing::CheckCase;
using orvela::tools::testing::CommandCase;

// Both tools are run from the build's binary folder, and the tests run them as separate processes.
const std::string kInfo = std::string(ORVELA_BIN_DIR) + "/tavio-info";
const std::string kTranslate = std::string(ORVELA_BIN_DIR) + "/tavio-translate";
// Every failure to open or create a file is expected to end with this code text after the reason.
constexpr const char* kCode200 = "; tavio code 200: a file could not be opened or created";
// At 40 characters, the name is longer than the 31 a container keeps.
constexpr const char* kLongName = "Strain gauge on the left rear axle mount";  // 40 characters

// The temporary stream truncates the file and closes it at the end of the statement, so the bytes
// are on disk before the next line runs.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as bytes. A file that cannot be opened gives an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test gets a fresh folder holding "two channels.dat" and the stamp day of its first time
// stamp.
class TavioToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name make the folder unique to one run of one test. remove_all
    // first clears anything left by an earlier run.
    dir_ = fs::temp_directory_path() / ("tavio_tools_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Two channels at 50 Hz, scans of 10 sample sets, 25 sample sets.
    src_ = (dir_ / "two channels.dat").string();
    ASSERT_EQ(TAVIO_CreateVelmontDataFile(src_.c_str(), 0, 2, 50, 10), 0);
    TAVIO_SetChannelName(1, "Pressure");
    TAVIO_SetChannelUnits(1, "mbar");
    ASSERT_EQ(TAVIO_WriteHeader(), 0);
    // 2 × 25 values of 33000 make 25 sample sets of two channels. The byte count is twice the
    // value count because each value takes 2 bytes.
    std::vector<unsigned short> sets(2 * 25, 33000);
    ASSERT_EQ(TAVIO_WriteBytes(sets.data(), static_cast<int>(sets.size() * 2)), 0);
    ASSERT_EQ(TAVIO_CloseWriteFile(), 0);
    // The file is read back only to learn its stamp day, which other tests use to expect "day of
    // year" = stamp day + 1.
    ASSERT_EQ(TAVIO_ReadDataFile(src_.c_str()), 0);
    int hours = 0, minutes = 0;
    double seconds = 0.0;
    ASSERT_EQ(TAVIO_GetCurrentSampleTime(&stamp_day_, &hours, &minutes, &seconds), 0);
    TAVIO_CloseReadFile();
  }
  void TearDown() override {
    std::error_code ignored;
    // Gives locked.dat its owner's permissions back before the folder is removed. Errors are
    // collected in `ignored` rather than thrown, so a missing file or folder does not fail the
    // test.
    fs::permissions(dir_ / "locked.dat", fs::perms::owner_all, ignored);
    fs::remove_all(dir_, ignored);
  }

  // A case run in the test's folder.
  CommandCase Case(std::string name, const std::string& program, std::vector<std::string> args, int status) const {
    CommandCase c;
    c.name = std::move(name);
    c.program = program;
    c.args = std::move(args);
    c.status = status;
    // Each case runs in the test's folder, so the relative file names in args and in the expected
    // messages resolve there.
    c.cwd = dir_.string();
    return c;
  }

  // Three channels at 100 Hz: a polynomial, a linear one and one with a
  // name longer than a container holds; 20 sample sets.
  void WriteCalibrated(const fs::path& path, int data_type) {
    // A data_type of 1 gives the source that the signed-samples warning is expected for, and 0
    // gives one without it.
    ASSERT_EQ(TAVIO_CreateVelmontDataFile(path.c_str(), data_type, 3, 100, 10), 0);
    TAVIO_SetChannelName(1, "Pressure");
    TAVIO_SetChannelUnits(1, "mbar");
    TAVIO_SetConversionType(1, "polynomial");
    // Order 2 takes three coefficients, 1, 2 and 0.5, which the container warning is expected to
    // list as "1 2 0.5".
    TAVIO_SetPolynomialOrder(1, 2);
    const double coefficients[] = {1.0, 2.0, 0.5};
    for (int j = 1; j <= 3; ++j) TAVIO_SetPolynomialCoeff(1, j, coefficients[j - 1]);
    TAVIO_SetChannelName(2, "Load");
    TAVIO_SetChannelUnits(2, "kN");
    TAVIO_SetConversionType(2, "linear");
    // The linear channel's two coefficients, -1 and 5, appear in its warning as "coefficients -1
    // 5".
    TAVIO_SetPolynomialCoeff(2, 1, -1.0);
    TAVIO_SetPolynomialCoeff(2, 2, 5.0);
    TAVIO_SetChannelName(3, kLongName);
    TAVIO_SetConversionType(3, "volts");
    ASSERT_EQ(TAVIO_WriteHeader(), 0);
    // 3 × 20 values make 20 sample sets of three channels, matching "sample sets: 20" when the
    // container is read.
    std::vector<unsigned short> sets(3 * 20, 33000);
    ASSERT_EQ(TAVIO_WriteBytes(sets.data(), static_cast<int>(sets.size() * 2)), 0);
    ASSERT_EQ(TAVIO_CloseWriteFile(), 0);
  }

  // A folder holding copies of the two tools and every library of the build
  // but the container library: tavio.so has no kepr.so beside it.
  fs::path MakeFolderWithoutContainerLibrary() {
    // With kepr.so left out of lonely/bin, tavio.so there has no container library beside it.
    // lonely also has no program_files folder, so the sensor file derived from eu.so there does
    // not exist.
    const fs::path bin = dir_ / "lonely" / "bin";
    fs::create_directories(bin);
    for (const auto& entry : fs::directory_iterator(ORVELA_BIN_DIR)) {
      const fs::path& p = entry.path();
      // Every other library is linked rather than copied, so the copies of the tools load the same
      // builds.
      if (p.extension() == ".so" && p.filename() != "kepr.so") fs::create_symlink(p, bin / p.filename());
    }
    // The programs are copied: a program finds its libraries beside its real file.
    fs::copy_file(kInfo, bin / "tavio-info");
    fs::copy_file(kTranslate, bin / "tavio-translate");
    return bin;
  }

  fs::path dir_;
  std::string src_;
  int stamp_day_ = 0;
};

// Each case checks the exit status, the text that must or must not appear, and which files exist
// afterwards.
TEST_F(TavioToolsTest, OptionsComeFirst) {
  fs::copy_file(src_, dir_ / "-named.dat");
  // --version is expected to print the program name followed by " (Orvela) ", the build's version
  // and a newline.
  const std::string version = std::string(" (Orvela) ") + ORVELA_VERSION + "\n";
  std::vector<CommandCase> cases = {
      Case("info help", kInfo, {"--help"}, 0),
      Case("info version", kInfo, {"--version"}, 0),
      Case("info unknown option", kInfo, {"--frob", "two channels.dat"}, 2),
      Case("info no file", kInfo, {}, 2),
      Case("info two files", kInfo, {"two channels.dat", "two channels.dat"}, 2),
      Case("info -- before a name with a dash", kInfo, {"--", "-named.dat"}, 0),
      Case("translate help", kTranslate, {"--help"}, 0),
      Case("translate version", kTranslate, {"--version"}, 0),
      Case("translate unknown option", kTranslate, {"--frob", "two channels.dat", "out.dat", "1"}, 2),
      Case("translate option without its value", kTranslate, {"two channels.dat", "out.dat", "1", "--from"}, 2),
      Case("translate too few operands", kTranslate, {"two channels.dat", "out.dat"}, 2),
      Case("translate unknown format", kTranslate, {"two channels.dat", "out.dat", "Excel"}, 2),
      Case("translate format code out of range", kTranslate, {"two channels.dat", "out.dat", "9"}, 2),
      Case("translate -- before a name with a dash", kTranslate, {"--", "-named.dat", "-out.dat", "1"}, 0),
  };
  // The expectations are attached by position in `cases`, so inserting a case shifts every index
  // after it.
  cases[0].out_has = {"Usage: tavio-info [OPTION]... FILE", "--version", "Exit status:"};
  cases[1].out_has = {"tavio-info" + version};
  cases[2].err_has = {"tavio-info: unknown option \"--frob\"", "Usage: tavio-info"};
  cases[3].err_has = {"expects one FILE", "Usage: tavio-info"};
  cases[4].err_has = {"expects one FILE"};
  cases[5].out_has = {"file:             -named.dat"};
  cases[6].out_has = {"Usage: tavio-translate [OPTION]... SRC DST FORMAT [FIRST [END]]", "--from SECONDS"};
  cases[7].out_has = {"tavio-translate" + version};
  cases[8].err_has = {"unknown option \"--frob\""};
  cases[9].err_has = {"option --from needs a value"};
  cases[10].err_has = {"expects SRC DST FORMAT"};
  cases[11].err_has = {"unknown output format \"Excel\""};
  cases[12].err_has = {"unknown output format \"9\""};
  cases[13].exist = {"-out.dat"};
  for (CommandCase& c : cases) {
    // Options are never taken for files: nothing is written under their names.
    c.absent.insert(c.absent.end(), {"--help", "--version", "--frob", "out.dat"});
    if (c.status != 0) c.quiet_out = true;
  }
  for (const CommandCase& c : cases) CheckCase(c);
  // The version is one line and nothing else.
  for (const std::string& program : {kInfo, kTranslate}) {
    // Compares the whole of standard output, so any extra line after the version fails the test.
    const auto r = orvela::tools::testing::RunTool(program, {"--version"}, dir_.string());
    EXPECT_EQ(r.out, fs::path(program).filename().string() + version);
  }
}

TEST_F(TavioToolsTest, FailuresSayWhatIsWrongWithThePath) {
  // Kept so that the end of the test can show that the source was left byte for byte unchanged.
  const std::string whole = ReadBytes(src_);
  // The two-channel file has 3 scan blocks of 24 + 10 x 2 x 2 bytes.
  const size_t header = whole.size() - 3 * 64;
  WriteBytes(dir_ / "notes.txt", "channel,value\n1,2.5\n");
  WriteBytes(dir_ / "empty.dat", "");
  WriteBytes(dir_ / "cut header.dat", whole.substr(0, 700));
  WriteBytes(dir_ / "cut lists.dat", whole.substr(0, 1020));
  // One whole scan and 30 more bytes, which tavio-info is expected to read as "scans: 1" with 30
  // unread bytes.
  WriteBytes(dir_ / "cut scan.dat", whole.substr(0, header + 64 + 30));
  // The explicit length of 12 keeps the embedded null bytes, which a string built from the literal
  // alone would stop at.
  WriteBytes(dir_ / "stream.kepr", std::string("FORM\0\0\0\4STRM", 12));
  // A keyed header naming a format there is not.
  const char keyed[] = "\xFF\x7F\xFF\xFF\xFF\x7F\x06" "Format\x08\0\0\0" "Velmont3\0";
  // sizeof keyed - 1 leaves out the null that the literal adds at its end, and the explicit length
  // keeps the null bytes inside it.
  WriteBytes(dir_ / "keyed.dat", std::string(keyed, sizeof keyed - 1));
  fs::create_directory(dir_ / "folder");
  // The FIFO is expected to be refused by its type before the library opens it.
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  WriteCalibrated(dir_ / "calibrated.dat", 0);
  // Format 5 writes a container in the test process, using the build's own container library.
  ASSERT_EQ(TAVIO_TranslateFile((dir_ / "calibrated.kepr").c_str(), (dir_ / "calibrated.dat").c_str(), 5), 0);
  // Keeps the first 200 bytes, which the expected message reports as "the file holds 200".
  WriteBytes(dir_ / "cut.kepr", ReadBytes(dir_ / "calibrated.kepr").substr(0, 200));
  const fs::path lonely = MakeFolderWithoutContainerLibrary();
  // A working folder with the container library but beside a tavio.so whose
  // install has no program_files folder for the sensor file.
  fs::create_directory(dir_ / "work");
  // In "work", the copy of tavio-info in lonely finds kepr.so in its working folder, but still has
  // no sensor file beside its own libraries.
  fs::create_symlink(fs::path(ORVELA_BIN_DIR) / "kepr.so", dir_ / "work" / "kepr.so");
  // canonical resolves any links, so the expected path matches the one the tool derives from the
  // file of the eu library it loaded.
  const std::string sensor = (fs::canonical(ORVELA_BIN_DIR).parent_path() / "program_files" / "sensor.xml").string();
  const std::string lonely_sensor = (dir_ / "lonely" / "program_files" / "sensor.xml").string();

  std::vector<CommandCase> cases = {
      Case("missing file", kInfo, {"missing.dat"}, 1),
      Case("folder", kInfo, {"folder"}, 1),
      Case("text file", kInfo, {"notes.txt"}, 1),
      Case("empty file", kInfo, {"empty.dat"}, 1),
      Case("header cut in its first part", kInfo, {"cut header.dat"}, 1),
      Case("header cut in its lists", kInfo, {"cut lists.dat"}, 1),
      Case("recording cut inside a scan", kInfo, {"cut scan.dat"}, 0),
      Case("container cut short", kInfo, {"cut.kepr"}, 1),
      Case("stream recording", kInfo, {"stream.kepr"}, 1),
      Case("keyed header naming no known format", kInfo, {"keyed.dat"}, 1),
      Case("FIFO is not opened", kInfo, {"fifo"}, 1),
      Case("container from another folder", kInfo, {"calibrated.kepr"}, 0),
      Case("no container library", lonely / "tavio-info", {"calibrated.kepr"}, 1),
      Case("no folder for the sensor file", lonely / "tavio-info", {"../calibrated.kepr"}, 0),
      Case("translate a missing file", kTranslate, {"missing.dat", "out.dat", "1"}, 1),
      Case("translate into a missing folder", kTranslate, {"two channels.dat", "no/such/out.dat", "1"}, 1),
      Case("translate into a folder", kTranslate, {"two channels.dat", "folder", "1"}, 1),
      Case("translate into the source", kTranslate, {"two channels.dat", "two channels.dat", "1"}, 1),
      Case("translate without a container library", lonely / "tavio-translate",
           {"two channels.dat", "out.kepr", "KEPR"}, 1),
      Case("translate into a container from another folder", kTranslate, {"two channels.dat", "out.kepr", "KEPR"}, 0),
  };
  cases[0].err_has = {"tavio-info: cannot read missing.dat: No such file or directory", kCode200};
  cases[1].err_has = {"cannot read folder: Is a directory", kCode200};
  cases[2].err_has = {"cannot read notes.txt: not a recorded data file or container", kCode200};
  cases[3].err_has = {"cannot read empty.dat: empty file", kCode200};
  cases[4].err_has = {"cannot read cut header.dat: truncated header (the file ends at byte 700", kCode200};
  cases[5].err_has = {"truncated header (the file ends inside the list of channel names)", kCode200};
  cases[6].out_has = {"scans:            1\n", "unread bytes:     30 at the end, less than a whole scan"};
  cases[7].err_has = {"cannot read cut.kepr: truncated container (its FORM chunk claims", "the file holds 200)",
                      kCode200};
  cases[8].err_has = {"a STRM stream recording, not a KEPR recording", kCode200};
  cases[9].err_has = {"the keyed header names the format \"Velmont3\"; tavio code 212"};
  cases[10].err_has = {"cannot read fifo: not a regular file (a FIFO)"};
  cases[11].out_has = {"format:           5, KEPR container", "sample sets:      20"};
  // The build's sensor file is expected to have no data set named "mbar", so the "Pressure"
  // channel keeps EU = volts and is named in a warning.
  cases[11].err_has = {"warning: channel 1 \"Pressure\" (polynomial) gives EU = volts: the sensor file " + sensor +
                       " has no calibration data set \"mbar\""};
  cases[12].err_has = {"cannot read calibrated.kepr: container library kepr.so not found in " + dir_.string() +
                           " or beside tavio.so",
                       kCode200};
  // This case runs from "work" so that it can load kepr.so there, and reaches the container
  // through "../".
  cases[13].cwd = (dir_ / "work").string();
  cases[13].err_has = {"warning: channel 1 \"Pressure\" (polynomial) gives EU = volts: the sensor file " +
                       lonely_sensor + " cannot be used: No such file or directory (the folder " +
                       (dir_ / "lonely" / "program_files").string() + " does not exist)"};
  cases[14].err_has = {"tavio-translate: cannot read missing.dat: No such file or directory", kCode200};
  cases[15].err_has = {"cannot write no/such/out.dat: No such file or directory (the folder no/such does not exist)",
                       kCode200};
  cases[16].err_has = {"cannot write folder: Is a directory"};
  // Refusing to translate into the source gives tavio code 219 rather than 200.
  cases[17].err_has = {"cannot write two channels.dat: it is the source file itself; tavio code 219"};
  cases[18].err_has = {"cannot write out.kepr: container library kepr.so not found in " + dir_.string() +
                           " or beside tavio.so",
                       kCode200};
  // The missing container library is reported before the warnings about what a container loses, so
  // none of those warnings may appear.
  cases[18].err_lacks = {"warning"};
  cases[19].out_has = {"25 sample sets"};
  cases[19].exist = {"out.kepr"};
  // A failed translation must leave no output file, and no folder named "no" either.
  for (int i : {14, 15, 18}) cases[i].absent = {"out.dat", "no", "out.kepr"};
  // Skipped for the superuser, whom file permissions do not stop, since the read would then
  // succeed.
  if (geteuid() != 0) {
    // Permissions do not bind the superuser.
    fs::copy_file(src_, dir_ / "locked.dat");
    // perms::none leaves the owner unable to read the copy, so opening it fails with EACCES.
    fs::permissions(dir_ / "locked.dat", fs::perms::none);
    cases.push_back(Case("unreadable file", kInfo, {"locked.dat"}, 1));
    cases.back().err_has = {"cannot read locked.dat: Permission denied", kCode200};
  }
  for (const CommandCase& c : cases) CheckCase(c);
  // The source's file is unchanged by a translation refused into it.
  EXPECT_EQ(ReadBytes(src_), whole);
}

TEST_F(TavioToolsTest, TranslatingIntoAContainerWarnsOfWhatIsLost) {
  WriteCalibrated(dir_ / "calibrated.dat", 0);
  WriteCalibrated(dir_ / "signed.dat", 1);
  std::vector<CommandCase> cases = {
      Case("calibrations, long name, start time", kTranslate, {"calibrated.dat", "cal.kepr", "KEPR"}, 0),
      Case("signed samples", kTranslate, {"signed.dat", "signed.kepr", "5"}, 0),
      Case("no warning for a recorded data file", kTranslate, {"calibrated.dat", "cal.dat", "Velmont"}, 0),
  };
  cases[0].err_has = {
      "tavio-translate: warning: channel 1 \"Pressure\" (polynomial): its calibration (coefficients 1 2 0.5) is not "
      "carried over, a KEPR container keeps no coefficients; reading the container looks for a calibration data set "
      "named \"mbar\" in the sensor file instead",
      "warning: channel 2 \"Load\" (linear): its calibration (coefficients -1 5) is not carried over",
      "warning: channel 3 \"" + std::string(kLongName) + "\": its name \"" + kLongName +
          "\" is cut to 31 characters in a KEPR container",
      "warning: a KEPR container records the time of translation as its start time, not the source's (its first time "
      "stamp, day of year " + std::to_string(stamp_day_ + 1)};
  // Channel 3's conversion is "volts", so its warning carries no "(conversion)" part. Data type 0
  // is unsigned, so the word "signed" must not appear.
  cases[0].err_lacks = {"channel 3 \"" + std::string(kLongName) + "\" (", "signed"};
  cases[0].exist = {"cal.kepr"};
  cases[1].err_has = {"warning: the source holds signed samples; a KEPR container records no data type"};
  // Translating into Velmont loses nothing the tool warns about.
  cases[2].err_lacks = {"warning"};
  for (const CommandCase& c : cases) CheckCase(c);
}

TEST_F(TavioToolsTest, RangesAreWholeSampleSetsOrTimes) {
  struct Row {
    // args go after SRC DST FORMAT, or in front of SRC when options_first is true.
    std::vector<std::string> args;  // after SRC DST FORMAT, or options before them
    bool options_first;
    int status;
    std::string says;  // on standard output when 0, on standard error otherwise
  };
  // 25 sample sets at 50 Hz: sample set k lies at k / 50 seconds.
  const Row rows[] = {
      {{"5", "15"}, false, 0, ": 10 sample sets, "},
      {{"20"}, false, 0, ": 5 sample sets, "},
      {{"20", "-1"}, false, 0, ": 5 sample sets, "},
      {{"20", "1000"}, false, 0, ": 5 sample sets, "},
      {{"15", "5"}, false, 2, "the range 15 to 5 holds no sample set (END must be above FIRST)"},
      {{"5", "5"}, false, 2, "the range 5 to 5 holds no sample set"},
      {{"25"}, false, 2, "the range holds no sample set of two channels.dat, which has 25 (numbered 0 to 24)"},
      {{"1.5", "3"}, false, 2, "FIRST must be a whole sample set number (0 or more), not \"1.5\""},
      {{"2", "1e1"}, false, 2, "END must be a whole sample set number, not \"1e1\""},
      {{"-2", "5"}, false, 2, "FIRST must be a whole sample set number"},
      {{"--from", "0.1", "--to", "0.3"}, true, 0, ": 10 sample sets, "},
      {{"--from=0.11", "--to=0.3"}, true, 0, ": 9 sample sets, "},
      {{"--to", "0.2"}, true, 0, ": 10 sample sets, "},
      {{"--from", "0.3"}, true, 0, ": 10 sample sets, "},
      {{"--from", "0.3", "--to", "0.1"}, true, 2, "holds no time (--to must be above --from)"},
      {{"--from", "0.5"}, true, 2, "the range holds no sample set of two channels.dat"},
      {{"--from", "-1"}, true, 2, "--from takes seconds (0 or more), not \"-1\""},
      {{"--from", "ten"}, true, 2, "--from takes seconds"},
  };
  for (const Row& row : rows) {
    std::vector<std::string> args = {"two channels.dat", "part.dat", "1"};
    // Options are put before SRC when options_first is true, and numbers are appended after FORMAT
    // otherwise. For example, {"5", "15"} gives "two channels.dat part.dat 1 5 15".
    args.insert(row.options_first ? args.begin() : args.end(), row.args.begin(), row.args.end());
    std::string name;
    // The case's name is its arguments joined by spaces, so a failing row names its own command
    // line.
    for (const std::string& a : args) name += a + " ";
    CommandCase c = Case(name, kTranslate, args, row.status);
    (row.status == 0 ? c.out_has : c.err_has).push_back(row.says);
    (row.status == 0 ? c.exist : c.absent).push_back("part.dat");
    CheckCase(c);
    // The output is removed after each row, so the next row's exist or absent check does not see
    // it.
    fs::remove(dir_ / "part.dat");
  }
  // The part read back holds the sample sets asked for.
  CheckCase(Case("cut", kTranslate, {"two channels.dat", "part.dat", "2", "5", "15"}, 0));
  CommandCase info = Case("part read back", kInfo, {"part.dat"}, 0);
  info.out_has = {"sample sets:      10\n"};
  CheckCase(info);
}

TEST_F(TavioToolsTest, ProgressOnATerminalAndASummaryAlways) {
  std::vector<CommandCase> cases = {
      Case("not a terminal", kTranslate, {"two channels.dat", "out.dat", "VelmontEnhanced"}, 0),
      Case("terminal", kTranslate, {"two channels.dat", "out.txt", "DIZ"}, 0),
  };
  // Code 2 writes Velmont, so the summary gives "format 2, Velmont".
  const std::string summary = "translated two channels.dat into out.dat (format 2, Velmont): 25 sample sets, ";
  // When standard error is not a terminal, no progress percent or count may appear there.
  cases[0].err_lacks = {"%", "sample sets"};
  // Only this case runs with a terminal on standard error, and it expects the progress line to
  // start at 0%.
  cases[1].terminal = true;
  cases[1].err_has = {"tavio-translate:   0% (0 of 25 sample sets)"};
  cases[1].out_has = {"translated two channels.dat into out.txt (format 6, DIZ): 25 sample sets, "};
  for (const CommandCase& c : cases) CheckCase(c);
  // The summary's size is the output's.
  const auto r = orvela::tools::testing::RunTool(kTranslate, {"two channels.dat", "out.dat", "2"}, dir_.string());
  // The size is expected in whole bytes, followed by " bytes" and a newline, and must equal the
  // size of out.dat on disk.
  EXPECT_EQ(r.out, summary + std::to_string(fs::file_size(dir_ / "out.dat")) + " bytes\n");
}

TEST_F(TavioToolsTest, TheFirstStampNamesItsDayOfYear) {
  CommandCase c = Case("info", kInfo, {"two channels.dat"}, 0);
  // The stamp day comes from SetUp, and the expected day of year is one more than it.
  c.out_has = {"first time stamp: day of year " + std::to_string(stamp_day_ + 1) + " (stamp day " +
                   std::to_string(stamp_day_) + "), ",
               "format:           1, Velmont (fixed header)", "sample sets:      25", "Pressure"};
  CheckCase(c);
}

}  // namespace
