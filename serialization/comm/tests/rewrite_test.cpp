// Rewriting a file that a rename would change (here: one with a second name):
// the new content is written over the file itself, and a write that fails
// part way puts the old content back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "comm.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The second name, a hard link made to the file, is what makes a rename change the file, so comm
// has to write over the file itself; afterwards both names must show the same text, either all new
// or all old.
TEST(RewriteInPlace, NewContentOrOldContentUnderEveryName) {
  const fs::path dir = fs::temp_directory_path() / ("orvela_comm_rewrite_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "s.xml";
  const fs::path other = dir / "other name.xml";
  const std::string old_text(100, 'o');
  const struct Case {
    const char* name;
    std::string text;
    // For example, 1 makes the transport's first write call write only 150 of the 300 new bytes.
    int short_call;  // the transport's write call that writes half (0: none)
    int code;
  } cases[] = {
      {"shorter", std::string(30, 'n'), 0, COMM_OK},
      {"longer", std::string(300, 'n'), 0, COMM_OK},
      {"the write fails part way", std::string(300, 'n'), 1, COMM_E_CLOSE},
      {"a shorter write fails part way", std::string(60, 'n'), 1, COMM_E_CLOSE},
  };
  for (const Case& c : cases) {
    fs::remove(other);
    std::ofstream(file, std::ios::binary) << old_text;
    fs::create_hard_link(file, other);
    // The test transport reads "?short=N" from the URL's extra part and cuts the N-th write call
    // in half.
    const std::string url = "orvtestshortwrite://" + file.string() + "?short=" + std::to_string(c.short_call);
    void* handle = nullptr;
    ASSERT_EQ(CommGetHandle(url.c_str(), &handle), 0) << c.name;
    auto* h = static_cast<CommHandle*>(handle);
    char buffer[256];
    // Reads to the end before rewriting; the loop stops at COMM_E_END or any negative code.
    while (h->read(h, buffer, sizeof buffer) > 0) {
    }
    ASSERT_EQ(h->prepareRewrite(h), COMM_OK) << c.name;
    ASSERT_EQ(h->rewind(h), COMM_OK) << c.name;
    // During this rewrite the bytes are only collected, so the write reports the full count even
    // in the failing cases; the failure shows only from CommFreeHandle.
    ASSERT_EQ(h->write(h, c.text.data(), static_cast<int>(c.text.size())), static_cast<int>(c.text.size()));
    EXPECT_EQ(h->position(h), static_cast<int64_t>(c.text.size())) << c.name;
    EXPECT_EQ(CommFreeHandle(&handle), c.code) << c.name;
    // A failed write part way must leave the old 100 bytes, also where the new text is shorter
    // than the old.
    const std::string expected = c.code == COMM_OK ? c.text : old_text;
    EXPECT_EQ(Slurp(file), expected) << c.name;
    EXPECT_EQ(Slurp(other), expected) << c.name;
    // Still two links: the file was rewritten, not replaced by a new file.
    EXPECT_EQ(fs::hard_link_count(file), 2u) << c.name;
    // Only the two names remain in the folder, so no temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2) << c.name;
  }
  fs::remove_all(dir);
}

}  // namespace
