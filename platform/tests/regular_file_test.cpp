// Tests of opening regular files only: what is refused, and that nothing
// waits for the other end of a FIFO.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "regular_file.h"

namespace fs = std::filesystem;
using orvela::platform::OpenRegularFile;

namespace {

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(RegularFile, OnlyRegularFilesOpen) {
  const fs::path dir = fs::temp_directory_path() / ("orvela_regular_file_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "data.bin") << "kept";
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_symlink(dir / "data.bin", dir / "link");
  struct Case {
    std::string path;
    const char* mode;
    bool opens;
  } cases[] = {
      {(dir / "data.bin").string(), "rb", true},
      {(dir / "link").string(), "r", true},
      {(dir / "missing").string(), "rb", false},
      {dir.string(), "rb", false},                 // a folder
      {(dir / "pipe").string(), "rb", false},      // no writer: refused at once
      {(dir / "pipe").string(), "wb", false},      // no reader
      {"/dev/null", "rb", false},                  // a device
      {"/dev/null", "wb", false},
  };
  for (const Case& c : cases) {
    std::FILE* f = OpenRegularFile(c.path.c_str(), c.mode);
    EXPECT_EQ(f != nullptr, c.opens) << c.path << " " << c.mode;
    if (f != nullptr) std::fclose(f);
  }
  EXPECT_EQ(Slurp(dir / "data.bin"), "kept");

  // Writing creates a missing file and empties an existing one.
  std::FILE* f = OpenRegularFile((dir / "data.bin").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("new", f);
  std::fclose(f);
  EXPECT_EQ(Slurp(dir / "data.bin"), "new");
  f = OpenRegularFile((dir / "made.bin").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(fs::is_regular_file(dir / "made.bin"));
  fs::remove_all(dir);
}

}  // namespace
