// Tests of the thermocouple table file the build writes for the viewer: read
// back the way the viewer reads it, it must give eu's tables row for row; and
// of mktctables' command line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tc_tables.h"
#include "tool_cases.h"

namespace {

// One section as the viewer sees it: its header line and the data rows that follow.
struct Section {
  std::string header;
  std::vector<std::string> rows;
};

// Reads the way the viewer does: a line starting with " ITS-90" opens a section and the two lines
// after it are skipped; lines before the first header are dropped, and a missing file gives no
// sections.
std::vector<Section> ReadSections(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<Section> sections;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(" ITS-90", 0) == 0) {
      sections.push_back({line, {}});
      std::getline(in, line);  // two column-heading lines
      std::getline(in, line);
    } else if (!sections.empty()) {
      sections.back().rows.push_back(line);
    }
  }
  return sections;
}

TEST(TcTablesFile, MatchesTheTablesOfEu) {
  // The file checked is the one the build wrote into ORVELA_BIN_DIR, not one written by this test.
  const std::vector<Section> sections = ReadSections(std::string(ORVELA_BIN_DIR) + "/tctables.txt");
  ASSERT_EQ(sections.size(), 8u);
  const char letters[] = "BEJKNRST";
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(letters[i]);
    const Section& s = sections[i];
    EXPECT_NE(s.header.find(std::string("type ") + letters[i]), std::string::npos) << s.header;
    const orvela::eu::TcTable* t = orvela::eu::FindTcTable(3 + i);
    ASSERT_EQ(s.rows.size(), static_cast<size_t>(t->rows));
    for (int r = 0; r < t->rows; ++r) {
      const std::string& row = s.rows[r];
      // Plain decimals only: digits, one comma, a point, a leading minus.
      ASSERT_EQ(row.find_first_not_of("0123456789,.-"), std::string::npos) << row;
      const size_t comma = row.find(',');
      ASSERT_NE(comma, std::string::npos) << row;
      // Counts the characters after the point that follows the comma: for "100,4.09623" the point
      // is at index 5 and the row has 11 characters, so 11 - 5 - 1 = 5.
      ASSERT_EQ(row.size() - row.find('.', comma) - 1, 5u) << row;  // five decimals of mV
      // strtod stops at the comma, giving the degrees; exact equality is expected because rows are
      // printed with %.0f and %.5f from values that have whole degrees and five decimals.
      EXPECT_EQ(std::strtod(row.c_str(), nullptr), t->row[r].celsius) << row;
      EXPECT_EQ(std::strtod(row.c_str() + comma + 1, nullptr), t->row[r].millivolts) << row;
    }
  }
  // Row index counts degrees from the table's first row: row 370 of K being 100 degC means K
  // starts at -270 degC. For B, row 0 is 0 degC with its zero written unsigned, and 20 degC gives
  // a negative value.
  EXPECT_EQ(sections[3].rows[370], "100,4.09623");
  EXPECT_EQ(sections[0].rows[20], "20,-0.00258");
  EXPECT_EQ(sections[0].rows[0], "0,0.00000");
}

// Each case runs the built program with a fresh temporary folder as its working folder.
TEST(MktctablesCommandLine, OptionsFirstAndFailuresNamed) {
  namespace fs = std::filesystem;
  using orvela::tools::testing::CommandCase;
  const fs::path dir = fs::temp_directory_path() / ("mktctables_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "folder");
  auto row = [&](std::string name, std::vector<std::string> args, int status) {
    CommandCase c;
    c.name = std::move(name);
    c.program = std::string(ORVELA_BIN_DIR) + "/mktctables";
    c.args = std::move(args);
    c.status = status;
    c.cwd = dir.string();
    return c;
  };
  // "no/such/t.txt" fails when its temporary file is opened; "folder" fails only at the rename
  // over the directory, after which the temporary must be removed. Both messages name OUTPUT, not
  // the temporary file.
  std::vector<CommandCase> cases = {
      row("help", {"--help"}, 0),
      row("version", {"--version"}, 0),
      row("unknown option", {"--frob"}, 2),
      row("two outputs", {"a.txt", "b.txt"}, 2),
      row("missing folder", {"no/such/t.txt"}, 1),
      row("a folder in the way", {"folder"}, 1),
      row("-- before a name with a dash", {"--", "-t.txt"}, 0),
      row("default output", {}, 0),
  };
  cases[0].out_has = {"Usage: mktctables [OPTION]... [OUTPUT]", "Exit status:"};
  cases[1].out_has = {"mktctables (Orvela) "};
  cases[2].err_has = {"mktctables: unknown option \"--frob\"", "Usage: mktctables"};
  cases[3].err_has = {"expects at most one OUTPUT"};
  cases[4].err_has = {"mktctables: cannot write no/such/t.txt: No such file or directory"};
  cases[5].err_has = {"mktctables: cannot write folder: Is a directory"};
  cases[6].exist = {"-t.txt"};
  cases[7].exist = {"tctables.txt"};
  // The first six cases must leave no file: options are not taken as output names, help and
  // refused command lines write nothing, and failed writes leave neither output nor "folder.tmp".
  for (size_t i = 0; i < 6; ++i) cases[i].absent = {"--help", "--version", "--frob", "tctables.txt", "a.txt", "folder.tmp"};
  for (const CommandCase& c : cases) orvela::tools::testing::CheckCase(c);
  fs::remove_all(dir);
}

}  // namespace
