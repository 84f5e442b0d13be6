// What stands in the way of reading or writing a path.
#include "path_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace orvela::tools {

namespace {

// Called only once directories and regular files are ruled out, so the last line covers whatever
// kind the four tests do not name.
const char* KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return "not a file";
}

// A file descriptor closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads up to `count` bytes from the start of fd; fewer at the end of the file.
std::vector<uint8_t> ReadHead(int fd, int64_t count) {
  // The buffer is sized first and then shrunk to what was read, so a short file or a read error
  // gives fewer bytes, never unread ones; EINTR is retried, end of file or any other error stops.
  std::vector<uint8_t> bytes(static_cast<size_t>(count));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace

// Examples: "a/b/c" gives "a/b", "name" gives ".", "/x" gives "/".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

SourceFile InspectSource(const std::string& path) {
  SourceFile f;
  if (path.empty()) {
    f.problem = "no file name given";
    return f;
  }
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    f.problem = std::strerror(errno);
    return f;
  }
  // A folder is reported with the system's text but not marked refused.
  if (S_ISDIR(st.st_mode)) {
    f.problem = std::strerror(EISDIR);
    return f;
  }
  // Refused before any open, because opening a FIFO for reading can wait for a writer.
  if (!S_ISREG(st.st_mode)) {
    f.problem = std::string("not a regular file (") + KindOf(st.st_mode) + ")";
    f.refused = true;
    return f;
  }
  const Descriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    f.problem = std::strerror(errno);
    return f;
  }
  // The size comes from stat; ProbeRecording compares it with the bytes read to tell a whole file
  // from a head, e.g. a 300-byte file reads all 300, a larger file only kProbeBytes.
  f.size = static_cast<int64_t>(st.st_size);
  const std::vector<uint8_t> head = ReadHead(fd.get(), f.size < kProbeBytes ? f.size : kProbeBytes);
  f.probe = ProbeRecording(head, f.size);
  f.problem = f.probe.problem;
  return f;
}

std::string WriteProblem(const std::string& path) {
  if (path.empty()) return "no file name given";
  // Checked before touching the file system, so an overlong path is named as such and not as a
  // system error.
  if (path.size() > kLibraryPathRoom) {
    return "the path is longer than the " + std::to_string(kLibraryPathRoom) + " characters the library keeps";
  }
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    if (access(path.c_str(), W_OK) != 0) return std::strerror(errno);
    return "";
  }
  // Only "does not exist" means the file would be created; any other stat failure is the reason
  // itself.
  if (errno != ENOENT) return std::strerror(errno);
  const std::string folder = FolderOf(path);
  if (stat(folder.c_str(), &st) != 0) {
    const int error = errno;
    return std::string(std::strerror(error)) + " (the folder " + folder + " " +
           (error == ENOENT ? "does not exist)" : "cannot be reached)");
  }
  if (!S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR) + std::string(" (") + folder + " is not a folder)";
  // Creating an entry needs both write and search permission on the folder.
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    return std::string(std::strerror(errno)) + " (no new file can be made in " + folder + ")";
  }
  return "";
}

}  // namespace orvela::tools
