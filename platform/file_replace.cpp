// Safe file replacement through a sibling temporary file and rename.
#include "file_replace.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orvela::platform {

std::string DescriptorPath(int fd) {
  if (fd < 0) return {};
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  const ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return {};
  std::string path(target, static_cast<size_t>(n));
  // Pipes, sockets and removed files have no name to replace.
  if (path[0] != '/' || path.ends_with(" (deleted)")) return {};
  return path;
}

namespace {

// The name template ".<file name>.XXXXXX" beside `path`, NUL-terminated,
// for mkostemp and mkdtemp.
std::vector<char> SiblingTemplate(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string pattern = folder + "." + name + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  return buffer;
}

// Creates a new, empty file ".<file name>.XXXXXX" beside `path`; its
// descriptor (read and write, close-on-exec), or -1.
int MakeSibling(const std::string& path, std::string* temp_path) {
  std::vector<char> buffer = SiblingTemplate(path);
  const int temp = mkostemp(buffer.data(), O_CLOEXEC);
  if (temp >= 0) temp_path->assign(buffer.data());
  return temp;
}

}  // namespace

unsigned int ReplacementMode(const std::string& path) {
  struct stat earlier {};
  if (stat(path.c_str(), &earlier) == 0) return earlier.st_mode & 0777;
  // What any other new file would get.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool CreateSiblingFolder(const std::string& path, std::string* folder) {
  if (path.empty() || folder == nullptr) return false;
  std::vector<char> buffer = SiblingTemplate(path);
  if (mkdtemp(buffer.data()) == nullptr) return false;
  folder->assign(buffer.data());
  return true;
}

int CreateSiblingFile(const std::string& path, std::string* temp_path) {
  if (path.empty() || temp_path == nullptr) return -1;
  std::string made;
  const int temp = MakeSibling(path, &made);
  if (temp < 0) return -1;
  if (fchmod(temp, ReplacementMode(path)) != 0) {
    const int reason = errno;
    close(temp);
    unlink(made.c_str());
    errno = reason;
    return -1;
  }
  *temp_path = made;
  return temp;
}

int CreateReplacement(int fd, const std::string& path, std::string* temp_path) {
  struct stat original {};
  if (path.empty() || temp_path == nullptr || fstat(fd, &original) != 0 || !S_ISREG(original.st_mode) ||
      original.st_nlink != 1) {
    return -1;
  }
  std::string made_path;
  const int temp = MakeSibling(path, &made_path);
  if (temp < 0) return -1;
  struct stat made {};
  bool same = fstat(temp, &made) == 0;
  // The owner first: changing it may clear the set-user and set-group bits,
  // which the mode then puts back.
  if (same && (made.st_uid != original.st_uid || made.st_gid != original.st_gid))
    same = fchown(temp, original.st_uid, original.st_gid) == 0;
  if (same) same = fchmod(temp, original.st_mode & 07777) == 0;
  if (!same) {
    close(temp);
    unlink(made_path.c_str());
    return -1;
  }
  *temp_path = made_path;
  return temp;
}

bool CommitReplacement(const std::string& temp_path, const std::string& path) {
  if (rename(temp_path.c_str(), path.c_str()) != 0) return false;
  // The rename lives in the folder; sync it so that it survives a crash.
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

}  // namespace orvela::platform
