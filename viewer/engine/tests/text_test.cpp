// Tests for the engine's text helpers.
#include "text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trendel {
namespace {

// fval does not read the exponent or skip a leading blank, and in the last two rows the expected
// value keeps only ten digits.
TEST(Fval, Table) {
  struct Case {
    const char* text;
    double value;
    int digits;
  } cases[] = {
      {"-12.5e3", -12.5, 3},   {" 5", 0.0, 0},          {"+7", 7.0, 1},
      {"3.25abc", 3.25, 3},    {"", 0.0, 0},            {"abc", 0.0, 0},
      {".5", 0.5, 1},          {"-", 0.0, 0},           {"1.1234567899", 1.123456789, 11},
      {"12345678901", 1234567890.0, 10},
  };
  for (const auto& c : cases) {
    // Set to -1 first, so a call that never writes the digit count fails the check.
    int digits = -1;
    EXPECT_DOUBLE_EQ(fval(c.text, &digits), c.value) << c.text;
    EXPECT_EQ(digits, c.digits) << c.text;
  }
}

// Numbers as Tcl prints them, exponent included, read exactly; a text
// without a number is refused rather than read as 0.
TEST(ScanReal, Table) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"-4.9998879e-07", true, -4.9998879e-07},
      {"1.3877787807814457e-17", true, 1.3877787807814457e-17},
      {"+2.5E3", true, 2500.0},
      {"12.5", true, 12.5},
      {"1.1234567899", true, 1.1234567899},
      {"12345678901", true, 12345678901.0},
      {".5", true, 0.5},
      {"-.25", true, -0.25},
      {"3.25abc", true, 3.25},
      {"7e", true, 7.0},
      {"0x10", true, 0.0},
      {"", false, 0},
      {" 5", false, 0},
      {"-", false, 0},
      {".", false, 0},
      {"abc", false, 0},
      {"inf", false, 0},
      {"-Inf", false, 0},
      {"nan", false, 0},
      {"1e999", false, 0},
  };
  for (const auto& c : cases) {
    // Set to -99 first, so each refused text also shows that v was left unchanged.
    double v = -99.0;
    EXPECT_EQ(ScanReal(c.text, &v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : -99.0) << c.text;
  }
}

TEST(Trim, Table) {
  const std::pair<std::string, std::string> cases[] = {
      {"  a b \t\r\n", "a b"}, {" \t ", ""}, {"", ""}, {"x", "x"}};
  for (const auto& [in, out] : cases) {
    // trim works in place, so each case is first copied into a writable buffer; 32 bytes hold
    // every input.
    char buf[32];
    CopyText(buf, sizeof buf, in.c_str());
    trim(buf);
    EXPECT_EQ(std::string(buf), out) << '"' << in << '"';
  }
}

// With limit 3, "1:2:3:4:5" stops after three words and keeps "4:5" whole; a run of delimiters
// gives no empty word, but a leading one gives an empty first word.
TEST(Dword, SplitsAndKeepsTheRest) {
  struct Case {
    const char* text;
    const char* delims;
    int limit;
    std::vector<std::string> words;
  } cases[] = {
      {"1:2:3:4.5", ":", 3, {"1", "2", "3", "4.5"}},
      {"1:2:3:4:5", ":", 3, {"1", "2", "3", "4:5"}},
      {"1:2:3", ":", 3, {"1", "2", "3"}},
      {"a,,b", ",", 2, {"a", "b"}},
      {",a", ",", 2, {"", "a"}},
      {"0, 0.039, x", ",", 2, {"0", " 0.039", " x"}},
      {"1 \t 2  3", " \t", 99, {"1", "2", "3"}},
      {"", ":", 3, {""}},
  };
  for (const auto& c : cases) {
    // The 100 slots hold more words than any case returns.
    STR words[100];
    const int n = dword(c.text, c.delims, words, c.limit);
    std::vector<std::string> got(words, words + n);
    EXPECT_EQ(got, c.words) << c.text;
  }
}

TEST(Compare, Table) {
  // The third argument chooses whether case is ignored; results are -1, 0 or 1, and a string that
  // is a prefix of the other sorts first.
  EXPECT_EQ(cmpstr("TYPE_K", "type_k", true), 0);
  EXPECT_EQ(cmpstr("TYPE_K", "type_k", false), -1);
  EXPECT_EQ(cmpstr("b", "a", false), 1);
  EXPECT_EQ(cmpstr("a", "ab", true), -1);
  // Only the first 7 characters count, with case ignored; " Tab" ends within the 6 and so sorts
  // first.
  EXPECT_EQ(cmpnstr(" its-90 table", " ITS-90", 7), 0);
  EXPECT_EQ(cmpnstr(" Tab", " Table", 6), -1);
}

TEST(FileExt, SplitsAtTheLastDot) {
  char base[kStrSize], ext[kStrSize];
  // The dot in the directory "a.b" is not taken as the split.
  file_ext("/a.b/run1.bin", base, ext);
  EXPECT_STREQ(base, "/a.b/run1");
  EXPECT_STREQ(ext, "bin");
  file_ext("noext", base, ext);
  EXPECT_STREQ(base, "noext");
  EXPECT_STREQ(ext, "");
}

// freadln drops the newline but keeps the '\r' and returns the length, and it still returns a last
// line with no newline; at the end it returns -1, empties the line and sets the FILE pointer to
// null.
TEST(Freadln, LinesCrAndEnd) {
  FILE* fp = tmpfile();
  std::fputs("one\r\ntwo\nlast", fp);
  std::rewind(fp);
  char line[8];
  EXPECT_EQ(freadln(&fp, line, sizeof line), 4);
  EXPECT_STREQ(line, "one\r");
  EXPECT_EQ(freadln(&fp, line, sizeof line), 3);
  EXPECT_EQ(freadln(&fp, line, sizeof line), 4);
  EXPECT_STREQ(line, "last");
  EXPECT_EQ(freadln(&fp, line, sizeof line), -1);
  EXPECT_EQ(fp, nullptr);
  EXPECT_STREQ(line, "");
}

}  // namespace
}  // namespace trendel
