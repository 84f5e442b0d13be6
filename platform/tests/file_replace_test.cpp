// Tests of safe file replacement.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "file_io.h"
#include "file_replace.h"

namespace fs = std::filesystem;
using namespace orvela::platform;

namespace {

// Tests file replacement in a per-process folder under the system temp folder, where SetUp writes
// "old" to sensor.xml with permission bits 0640. The usual path is: CreateReplacement or
// CreateSiblingFile makes a temporary file beside the target, the test writes and closes it, and
// CommitReplacement renames it over the target. The tests check that the target keeps its old
// content until the commit, and that owner, group and mode carry over. They check that refused
// calls leave *temp_path unchanged and no file behind, that ReserveFile grows a file without
// shortening it, and what names and modes the sibling file and folder get under umask 027.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FileReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("orvela_file_replace_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    path_ = dir_ / "sensor.xml";
    // The ofstream temporary writes and closes at the end of this statement, so the file is
    // complete before chmod runs.
    std::ofstream(path_) << "old";
    chmod(path_.c_str(), 0640);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_, path_;
};

TEST_F(FileReplaceTest, DescriptorPathNamesTheOpenFile) {
  const int fd = OpenFile(path_.c_str(), {.read = true});
  EXPECT_EQ(DescriptorPath(fd), fs::canonical(path_).string());
  CloseFile(fd);
  EXPECT_EQ(DescriptorPath(-1), "");
}

TEST_F(FileReplaceTest, TempBesideIsRenamedOverTheFileKeepingWhatItIs) {
  // Another owner and group only where this process may give them away.
  const bool root = geteuid() == 0;
  if (root) {
    // Only root may give a file away; otherwise the owner and group checked below are the
    // process's own.
    ASSERT_EQ(chown(path_.c_str(), 65534, 65534), 0);
  }
  struct stat before {};
  ASSERT_EQ(stat(path_.c_str(), &before), 0);
  const int fd = OpenFile(path_.c_str(), {.read = true, .write = true});
  std::string temp;
  const int temp_fd = CreateReplacement(fd, path_.string(), &temp);
  ASSERT_GE(temp_fd, 0);
  EXPECT_EQ(fs::path(temp).parent_path(), dir_);
  EXPECT_EQ(Slurp(path_), "old");  // nothing changes before the commit
  ASSERT_EQ(WriteFile(temp_fd, "new", 3), 3);
  ASSERT_TRUE(CloseFile(temp_fd));
  ASSERT_TRUE(CommitReplacement(temp, path_.string()));
  // The target stays open through the commit and is closed only after it.
  CloseFile(fd);
  EXPECT_EQ(Slurp(path_), "new");
  EXPECT_FALSE(fs::exists(temp));
  struct stat after {};
  ASSERT_EQ(stat(path_.c_str(), &after), 0);
  // The 0640 set in SetUp must reach the new file.
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
}

// Where a rename would make the name another file, there is no replacement.
TEST_F(FileReplaceTest, NoReplacementForWhatARenameWouldChange) {
  // A value that the refused calls must leave as it is.
  std::string temp = "untouched";
  const fs::path link = dir_ / "other name.xml";
  // A second name would keep the old content after a rename, so replacement is refused; the link
  // is removed before the next case so that the file has one name again.
  fs::create_hard_link(path_, link);
  int fd = OpenFile(path_.c_str(), {.read = true, .write = true});
  EXPECT_LT(CreateReplacement(fd, path_.string(), &temp), 0) << "a file with a second name";
  CloseFile(fd);
  fs::remove(link);
  fd = OpenFile(dir_.c_str(), {.read = true});
  EXPECT_LT(CreateReplacement(fd, dir_.string(), &temp), 0) << "a folder";
  CloseFile(fd);
  fd = OpenFile(path_.c_str(), {.read = true, .write = true});
  // The descriptor is a suitable file, but the path's folder does not exist.
  EXPECT_LT(CreateReplacement(fd, (dir_ / "missing" / "x").string(), &temp), 0) << "a folder that is not there";
  CloseFile(fd);
  EXPECT_EQ(temp, "untouched");
  // Only sensor.xml remains.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "no temporary file left";
}

TEST_F(FileReplaceTest, RemovedTempLeavesTheFile) {
  std::string temp;
  const int fd = OpenFile(path_.c_str(), {.read = true, .write = true});
  const int temp_fd = CreateReplacement(fd, path_.string(), &temp);
  ASSERT_GE(temp_fd, 0);
  CloseFile(temp_fd);
  CloseFile(fd);
  // Removing the unused temporary file is how a replacement is abandoned; the target keeps "old".
  EXPECT_TRUE(RemoveFile(temp));
  EXPECT_EQ(Slurp(path_), "old");
}

// The room for a longer text is reserved before any of the old one is
// overwritten; the bytes already there stay as they are.
TEST_F(FileReplaceTest, ReserveKeepsTheContentAndReadWholeFileReadsIt) {
  const int fd = OpenFile(path_.c_str(), {.read = true, .write = true});
  ASSERT_TRUE(SeekFile(fd, 1));
  // From 3 bytes to 4096: the 4093 bytes added read as NULs, while the position stays at 1.
  ASSERT_TRUE(ReserveFile(fd, 4096));
  EXPECT_EQ(fs::file_size(path_), 4096u);
  std::string content;
  ASSERT_TRUE(ReadWholeFile(fd, &content));
  EXPECT_EQ(content, std::string("old") + std::string(4093, '\0'));
  EXPECT_EQ(FilePosition(fd), 1) << "the position stays";
  // 2 is below the current size, so the file stays at 4096 bytes.
  ASSERT_TRUE(ReserveFile(fd, 2));
  EXPECT_EQ(fs::file_size(path_), 4096u) << "reserving never shortens";
  CloseFile(fd);
  EXPECT_FALSE(ReadWholeFile(-1, &content));
}

// A file made anew beside its place: an earlier file's permission bits, else
// what the umask leaves; a missing folder is refused.
TEST_F(FileReplaceTest, SiblingFileForANewOrEarlierFile) {
  // 0666 with umask 027 gives 0640.
  const mode_t old_mask = umask(027);
  struct Case {
    fs::path path;
    int mode;  // -1: refused
  } cases[] = {{path_, 0640}, {dir_ / "new.txt", 0640}, {dir_ / "no folder" / "x.txt", -1}};
  // SetUp's 0640 equals what the umask gives, so 0604 is set to show that the earlier file's bits
  // win.
  chmod(path_.c_str(), 0604);
  cases[0].mode = 0604;
  for (const auto& c : cases) {
    std::string temp;
    const int fd = CreateSiblingFile(c.path.string(), &temp);
    if (c.mode < 0) {
      EXPECT_EQ(fd, -1) << c.path;
      EXPECT_EQ(errno, ENOENT);
      continue;
    }
    ASSERT_GE(fd, 0) << c.path;
    struct stat info {};
    fstat(fd, &info);
    EXPECT_EQ(info.st_mode & 0777, static_cast<mode_t>(c.mode)) << c.path;
    EXPECT_EQ(fs::path(temp).parent_path(), c.path.parent_path());
    EXPECT_EQ(fs::path(temp).filename().string().rfind("." + c.path.filename().string() + ".", 0), 0u) << temp;
    CloseFile(fd);
    // The empty temporary file replaces sensor.xml and creates new.txt.
    EXPECT_TRUE(CommitReplacement(temp, c.path.string()));
  }
  EXPECT_EQ(Slurp(path_), "") << "the committed new file replaced the old one";
  umask(old_mask);
}

TEST_F(FileReplaceTest, SiblingFolderAndTheModeOfAReplacement) {
  const mode_t old_mask = umask(027);
  chmod(path_.c_str(), 0604);
  EXPECT_EQ(ReplacementMode(path_.string()), 0604u);
  // No earlier new.txt, so the umask result 0640 applies.
  EXPECT_EQ(ReplacementMode((dir_ / "new.txt").string()), 0640u);
  umask(old_mask);
  std::string folder;
  ASSERT_TRUE(CreateSiblingFolder(path_.string(), &folder));
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  // 0700 is expected although the umask was restored first.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(fs::path(folder).parent_path(), dir_);
  EXPECT_EQ(fs::path(folder).filename().string().rfind(".sensor.xml.", 0), 0u) << folder;
  // A missing parent folder fails with ENOENT.
  EXPECT_FALSE(CreateSiblingFolder((dir_ / "no folder" / "x.txt").string(), &folder));
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
