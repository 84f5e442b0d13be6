// The registry file reader: keys, value types, sizes, case and a missing file.
#include "registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace orvela::platform {
namespace {

// The key spelled here as "Software" reads a file whose first section is headed "SOFTWARE", so the
// cases that expect kOk there show that key paths match without regard to case.
constexpr const char* kJre = "HKEY_LOCAL_MACHINE\\Software\\JavaSoft\\Java Runtime Environment";

// Each test gets its own file in the temporary folder, named after the process id. SetUp points
// ORVELA_REGISTRY at that file, so ReadRegistryString reads it rather than the default path
// checked in DefaultPathWithoutEnvironment.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() / ("registry_test_" + std::to_string(getpid()) + ".reg");
    setenv("ORVELA_REGISTRY", path_.c_str(), 1);
  }
  void TearDown() override {
    // MissingFileIsMissingKey never writes the file; remove then returns false instead of
    // throwing, so TearDown also works for a file that was never created.
    std::filesystem::remove(path_);
    unsetenv("ORVELA_REGISTRY");
  }
  // Binary mode writes the bytes exactly as given, so CRLF line ends, byte order marks and odd
  // trailing bytes reach the reader unchanged; each call truncates and replaces the previous
  // contents.
  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::filesystem::path path_;
};

TEST_F(RegistryTest, ReadsValuesByKeyAndName) {
  // The first section ends its lines with CRLF and the second with bare LF, so both line ends are
  // read. With the limit of 256 passed below, the 254-character value reads and the 255-character
  // one gives kTooLarge: the boundary lies between them.
  Write(
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Java Runtime Environment]\r\n"
      "\"CurrentVersion\"=\"1.3\"\r\n"
      "\"Expanded\"=hex(2):25,00\r\n"
      "\"Number\"=dword:00000001\r\n"
      "\"Quoted\"=\"a \\\"b\\\" c:\\\\d\"\r\n"
      "\"Long\"=\"" + std::string(254, 'x') + "\"\r\n"
      "\"TooLong\"=\"" + std::string(255, 'x') + "\"\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\JavaSoft\\Java Runtime Environment\\1.3]\n"
      "\"JavaHome\"=\"/usr/lib/jvm/java-17-openjdk-amd64\"\n");
  // One lookup: the key is kJre plus key_suffix, and the expected result and value for the named
  // entry.
  struct Case {
    const char* key_suffix;
    const char* name;
    RegistryResult result;
    std::string value;
  } cases[] = {
      {"", "CurrentVersion", RegistryResult::kOk, "1.3"},
      {"", "currentversion", RegistryResult::kOk, "1.3"},
      {"\\1.3", "JavaHome", RegistryResult::kOk, "/usr/lib/jvm/java-17-openjdk-amd64"},
      {"", "Quoted", RegistryResult::kOk, "a \"b\" c:\\d"},
      {"", "Long", RegistryResult::kOk, std::string(254, 'x')},
      {"", "TooLong", RegistryResult::kTooLarge, ""},
      {"", "Expanded", RegistryResult::kWrongType, ""},
      {"", "Number", RegistryResult::kWrongType, ""},
      {"", "JavaHome", RegistryResult::kNoValue, ""},
      {"\\1.4", "JavaHome", RegistryResult::kNoKey, ""},
  };
  for (const Case& c : cases) {
    // The sentinel shows that every result other than kOk leaves the output string as it was.
    std::string out = "untouched";
    const RegistryResult r = ReadRegistryString(std::string(kJre) + c.key_suffix, c.name, 256, &out);
    EXPECT_EQ(r, c.result) << c.name << " in key" << c.key_suffix;
    EXPECT_EQ(out, r == RegistryResult::kOk ? c.value : "untouched") << c.name;
  }
}

// UTF-16LE text of an ASCII or UTF-8 string (each code point below 0x10000
// one unit, above it a surrogate pair).
std::string Utf16Le(const std::u32string& text) {
  std::string out;
  // Writes one 16-bit unit low byte first.
  auto unit = [&](uint32_t u) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  };
  for (char32_t c : text) {
    if (c < 0x10000) {
      unit(c);
    } else {
      // Worked example for U+1D11E: c - 0x10000 = 0xD11E; 0xD11E >> 10 = 0x34 gives the high unit
      // 0xD834, and 0xD11E & 0x3FF = 0x11E gives the low unit 0xDD1E.
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return out;
}

// Files as the Windows registry editor and text editors save them: with a
// UTF-8 byte order mark, or in UTF-16LE with its mark.  The first key is read
// as any other, and text beyond ASCII arrives as UTF-8.
TEST_F(RegistryTest, ByteOrderMarksAndUtf16) {
  const std::u32string text =
      U"Windows Registry Editor Version 5.00\r\n\r\n"
      U"[HKEY_LOCAL_MACHINE\\Software\\JavaSoft\\Java Runtime Environment]\r\n"
      U"\"CurrentVersion\"=\"1.3\"\r\n\r\n"
      U"[HKEY_LOCAL_MACHINE\\Software\\JavaSoft\\Java Runtime Environment\\1.3]\r\n"
      U"\"JavaHome\"=\"/opt/j\u00fcrgen/\U0001D11E\"\r\n";
  // UTF-8 of the text with one, two or four bytes per code point. For example, U+00FC gives 0xC0|3
  // = C3 and 0x80|0x3C = BC. U+1D11E gives F0, 0x80|0x1D = 9D, 0x80|0x04 = 84 and 0x80|0x1E = 9E,
  // the bytes expected in java_home below.
  std::string utf8;
  for (char32_t c : text) {
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (c >> 18));
      utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  const std::string java_home = "/opt/j\xC3\xBCrgen/\xF0\x9D\x84\x9E";
  // The third case removes the editor's header line, so the mark sits directly before the first
  // "[" of a key.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"UTF-8 without a mark", utf8},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8},
      {"UTF-8 with its mark right before the first key", "\xEF\xBB\xBF" + utf8.substr(utf8.find('['))},
      {"UTF-16LE with its mark", "\xFF\xFE" + Utf16Le(text)},
  };
  for (const Case& c : cases) {
    Write(c.bytes);
    std::string version;
    std::string home;
    EXPECT_EQ(ReadRegistryString(kJre, "CurrentVersion", 256, &version), RegistryResult::kOk) << c.name;
    EXPECT_EQ(version, "1.3") << c.name;
    EXPECT_EQ(ReadRegistryString(std::string(kJre) + "\\1.3", "JavaHome", 256, &home), RegistryResult::kOk)
        << c.name;
    EXPECT_EQ(home, java_home) << c.name;
  }
  // A file cut inside a UTF-16 unit, or with a lone surrogate, still reads
  // what it holds before that.
  Write("\xFF\xFE" + Utf16Le(text.substr(0, text.find(U"[HKEY_LOCAL_MACHINE\\Software\\JavaSoft\\Java Runtime Environment\\1.3]"))) +
        Utf16Le(U"\"Broken\"=\"") + std::string("\x00\xD8", 2) + Utf16Le(U"\"\r\n") + "\x41");
  // The text is cut before the "\1.3" key header, so "Broken" falls in the first key. Its value
  // holds an unpaired high surrogate, and the single 0x41 after it is half of a UTF-16 unit.
  std::string version;
  EXPECT_EQ(ReadRegistryString(kJre, "CurrentVersion", 256, &version), RegistryResult::kOk);
  std::string broken;
  EXPECT_EQ(ReadRegistryString(kJre, "Broken", 256, &broken), RegistryResult::kOk);
  EXPECT_EQ(broken, "\xEF\xBF\xBD") << "a lone surrogate reads as U+FFFD";
}

// With no file written, the reader reports kNoKey rather than a separate file error.
TEST_F(RegistryTest, MissingFileIsMissingKey) {
  std::string out;
  EXPECT_EQ(ReadRegistryString(kJre, "CurrentVersion", 256, &out), RegistryResult::kNoKey);
}

TEST_F(RegistryTest, DefaultPathWithoutEnvironment) {
  // The variable set by SetUp is removed first; TearDown removing it again has no further effect.
  unsetenv("ORVELA_REGISTRY");
  EXPECT_EQ(RegistryFilePath(), "/etc/orvela/registry.reg");
}

}  // namespace
}  // namespace orvela::platform
