// Tests of the low-level file handle calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "file_io.h"

namespace fs = std::filesystem;
using namespace orvela::platform;

namespace {

// Tests the descriptor calls of file_io.h, each in a fresh folder under the system temp folder
// that SetUp makes and TearDown removes. A test opens a file with a flag struct, writes, reads,
// seeks, truncates, duplicates and closes through these calls, then checks what the file holds by
// reading it back by name with Slurp, which returns every byte of it. Descriptors are compared
// against -1 for failure throughout, including after they have been closed.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at once out of each other's
    // folders.
    dir_ = fs::temp_directory_path() / ("orvela_file_io_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    path_ = dir_ / "f.txt";
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_, path_;
};

TEST_F(FileIoTest, OpenModesCreateTruncateAndAppend) {
  EXPECT_EQ(OpenFile(path_.c_str(), {.read = true}), -1);  // missing, no create
  int fd = OpenFile(path_.c_str(), {.read = true, .write = true, .create = true});
  ASSERT_GE(fd, 0);
  // Only the bits in perms::all are compared; a file OpenFile creates is expected to have exactly
  // owner read and write (0600).
  EXPECT_EQ(fs::status(path_).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(WriteFile(fd, "0123456789", 10), 10);
  EXPECT_EQ(FilePosition(fd), 10);
  ASSERT_TRUE(CloseFile(fd));

  // With append each write lands at the end: the 10 bytes already there plus "ab" make 12.
  fd = OpenFile(path_.c_str(), {.write = true, .append = true});
  EXPECT_EQ(WriteFile(fd, "ab", 2), 2);
  ASSERT_TRUE(CloseFile(fd));
  EXPECT_EQ(Slurp(path_), "0123456789ab");

  fd = OpenFile(path_.c_str(), {.read = true});
  EXPECT_TRUE(IsReadOnly(fd));
  char buffer[32];
  // A 32-byte buffer takes all 12 bytes in one read; the next read, at the end, gives 0 and not
  // -1.
  EXPECT_EQ(ReadFile(fd, buffer, sizeof buffer), 12);
  EXPECT_EQ(ReadFile(fd, buffer, sizeof buffer), 0);
  // A descriptor opened only for reading refuses a write with -1.
  EXPECT_EQ(WriteFile(fd, "x", 1), -1);
  ASSERT_TRUE(CloseFile(fd));

  fd = OpenFile(path_.c_str(), {.read = true, .write = true, .truncate = true});
  EXPECT_FALSE(IsReadOnly(fd));
  ASSERT_TRUE(CloseFile(fd));
  EXPECT_EQ(fs::file_size(path_), 0u);
}

TEST_F(FileIoTest, SeekAndTruncate) {
  const int fd = OpenFile(path_.c_str(), {.read = true, .write = true, .create = true});
  ASSERT_EQ(WriteFile(fd, "0123456789", 10), 10);
  ASSERT_TRUE(SeekFile(fd, 4));
  EXPECT_EQ(FilePosition(fd), 4);
  // Truncating at the position just reached, 4, keeps "0123" of "0123456789".
  ASSERT_TRUE(TruncateFile(fd, FilePosition(fd)));
  EXPECT_TRUE(SyncFile(fd));
  ASSERT_TRUE(CloseFile(fd));
  EXPECT_EQ(Slurp(path_), "0123");
  // A second close of the same descriptor reports failure.
  EXPECT_FALSE(CloseFile(fd));
}

TEST_F(FileIoTest, PositionedReadsAndDuplicates) {
  int fd = OpenFile(path_.c_str(), {.read = true, .write = true, .create = true});
  ASSERT_EQ(WriteFile(fd, "0123456789", 10), 10);
  ASSERT_TRUE(SeekFile(fd, 2));
  char buffer[16] = {};
  EXPECT_EQ(ReadFileAt(fd, buffer, 4, 5), 4);
  EXPECT_EQ(std::string(buffer, 4), "5678");
  EXPECT_EQ(FilePosition(fd), 2);                  // the position is not moved
  // From offset 7 only 3 of the 10 bytes are left, so 8 asked for gives 3.
  EXPECT_EQ(ReadFileAt(fd, buffer, 8, 7), 3);      // short only at the end
  EXPECT_EQ(ReadFileAt(fd, buffer, 8, 10), 0);
  EXPECT_TRUE(IsRegularFile(fd));
  const int copy = DuplicateFile(fd);
  ASSERT_GE(copy, 0);
  ASSERT_TRUE(CloseFile(fd));
  EXPECT_EQ(ReadFileAt(copy, buffer, 2, 0), 2);    // the copy outlives the original
  EXPECT_EQ(std::string(buffer, 2), "01");
  ASSERT_TRUE(CloseFile(copy));
  EXPECT_EQ(ReadFileAt(copy, buffer, 2, 0), -1);
  EXPECT_EQ(DuplicateFile(copy), -1);

  // A folder can be opened for reading; IsRegularFile and ReadFileAt tell it apart from a file.
  fd = OpenFile(dir_.c_str(), {.read = true});
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(IsRegularFile(fd));
  EXPECT_EQ(ReadFileAt(fd, buffer, 2, 0), -1);     // a folder has no bytes
  ASSERT_TRUE(CloseFile(fd));
}

}  // namespace
