// Progress of a translation, watched from beside it.
#include "translation_progress.h"

#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orvela::tools {

namespace {

// Fifty milliseconds between reads, so the line moves about twenty times a second.
constexpr std::chrono::milliseconds kPoll{50};

// True when /proc/self/fd/<fd> is the file (device, inode).
bool IsFile(int fd, dev_t device, ino_t inode) {
  // stat on the /proc link follows it to the open file itself, so a matching device and inode
  // finds the source whatever path it was opened by.
  struct stat st {};
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  return stat(link.c_str(), &st) == 0 && st.st_dev == device && st.st_ino == inode;
}

// The read position the kernel keeps for descriptor fd, or -1.
int64_t DescriptorPosition(int fd) {
  // Scans the fdinfo text for its "pos:" line; a missing fdinfo file or a missing "pos:" line both
  // give -1.
  const std::string info = "/proc/self/fdinfo/" + std::to_string(fd);
  std::FILE* f = std::fopen(info.c_str(), "r");
  if (f == nullptr) return -1;
  long long position = -1;
  char line[128];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::sscanf(line, "pos: %lld", &position) == 1) break;
  }
  std::fclose(f);
  return position;
}

}  // namespace

TranslationProgress::TranslationProgress(const char* tool, const std::string& source, const RecordingProbe& probe,
                                         double sample_count, double first, double end, bool shown)
    : line_(tool, shown), probe_(probe), sample_count_(sample_count), first_(first), end_(end) {
  // If the line is not shown or the source cannot be stat'ed, no thread starts and the line is
  // never updated from here.
  struct stat st {};
  if (!shown || stat(source.c_str(), &st) != 0) return;
  size_ = static_cast<int64_t>(st.st_size);
  device_ = st.st_dev;
  inode_ = st.st_ino;
  // Shows zero done before the first poll, which comes only after kPoll.
  line_.Update(0.0, end_ - first_);
  // Started last, because Watch reads size_, device_ and inode_ set just above.
  thread_ = std::thread([this] { Watch(); });
}

TranslationProgress::~TranslationProgress() { Finish(); }

void TranslationProgress::Finish() {
  // Watch checks stop_ once per poll, so the join waits at most about one kPoll plus one read.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  line_.Finish();
}

int64_t TranslationProgress::SourcePosition() {
  // The cached number is checked again on every call, because the library may close it and the
  // number may then name another file.
  if (fd_ >= 0 && IsFile(fd_, device_, inode_)) return DescriptorPosition(fd_);
  fd_ = -1;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  while (const dirent* entry = readdir(dir)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    // Skips entries that are not plain numbers (such as "." and "..") and the descriptor opendir
    // itself holds open.
    if (end == entry->d_name || *end != '\0' || fd == dirfd(dir)) continue;
    if (IsFile(static_cast<int>(fd), device_, inode_)) {
      fd_ = static_cast<int>(fd);
      break;
    }
  }
  closedir(dir);
  return fd_ >= 0 ? DescriptorPosition(fd_) : -1;
}

double TranslationProgress::SetAt(int64_t position) const {
  const RecordingProbe& p = probe_;
  // With the layout, whole blocks past the data header times sets per block: data_start 512,
  // header 16, block_bytes 4096, sets_per_block 1024 and position 8720 give floor(8192 / 4096) = 2
  // blocks, so 2048 sets.
  if (p.data_start >= 0 && p.block_bytes > 0) {
    const double blocks = std::floor(static_cast<double>(position - p.data_start - p.data_header_bytes) /
                                     static_cast<double>(p.block_bytes));
    return blocks * static_cast<double>(p.sets_per_block);
  }
  // Without the layout, the share of the file read so far.
  return size_ > 0 ? sample_count_ * static_cast<double>(position) / static_cast<double>(size_) : 0.0;
}

void TranslationProgress::Watch() {
  while (!stop_) {
    std::this_thread::sleep_for(kPoll);
    const int64_t position = SourcePosition();
    // An unknown position leaves the line at its last value.
    if (position < 0) continue;
    double done = SetAt(position) - first_;
    // Positions before the first wanted set, header reads included, would count below zero.
    if (done < 0.0) done = 0.0;
    line_.Update(done, end_ - first_);
  }
}

}  // namespace orvela::tools
