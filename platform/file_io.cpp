// Low-level file handles through the POSIX calls.
#include "file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvela::platform {

int OpenFile(const char* path, const FileOpenMode& mode) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  // O_CLOEXEC is set on every descriptor, so programs this process starts do not inherit it.
  int flags = O_CLOEXEC;
  // With neither read nor write set, the file opens read-only.
  if (mode.read && mode.write) {
    flags |= O_RDWR;
  } else if (mode.write) {
    flags |= O_WRONLY;
  } else {
    flags |= O_RDONLY;
  }
  if (mode.create) flags |= O_CREAT;
  if (mode.truncate) flags |= O_TRUNC;
  if (mode.append) flags |= O_APPEND;
  int fd;
  do {
    // The mode bits matter only when O_CREAT creates the file; an open interrupted by a signal is
    // retried.
    fd = open(path, flags, S_IRUSR | S_IWUSR);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

long ReadFile(int fd, void* buffer, size_t count) {
  ssize_t n;
  do {
    n = read(fd, buffer, count);
  } while (n < 0 && errno == EINTR);
  return static_cast<long>(n);
}

long ReadFileAt(int fd, void* buffer, size_t count, int64_t offset) {
  auto* bytes = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    // Each pass asks for what is left at offset plus done: with count 100 and a first read of 60,
    // the next asks for 40 at offset + 60.
    const ssize_t n = pread(fd, bytes + done, count - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      // A failure after some bytes returns that count, with errno left by the failed call.
      return done > 0 ? static_cast<long>(done) : -1;
    }
    // End of file ends the loop with a short count.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<long>(done);
}

long WriteFile(int fd, const void* buffer, size_t count) {
  const auto* bytes = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < count) {
    const ssize_t n = write(fd, bytes + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? static_cast<long>(done) : -1;
    }
    // A write of 0 bytes ends the loop instead of retrying forever.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<long>(done);
}

int64_t FilePosition(int fd) { return static_cast<int64_t>(lseek(fd, 0, SEEK_CUR)); }

// lseek returns the resulting offset, which equals the requested one on success.
bool SeekFile(int fd, int64_t offset) { return lseek(fd, static_cast<off_t>(offset), SEEK_SET) == offset; }

bool TruncateFile(int fd, int64_t length) { return ftruncate(fd, static_cast<off_t>(length)) == 0; }

bool ReserveFile(int fd, int64_t length) {
  // A length of zero or less needs no room.
  if (length <= 0) return true;
  // posix_fallocate reports its failure as a return value, not through errno.
  const int rc = posix_fallocate(fd, 0, static_cast<off_t>(length));
  // Without support for reserving, the caller's writes find out themselves.
  return rc == 0 || rc == EOPNOTSUPP || rc == ENOSYS;
}

bool ReadWholeFile(int fd, std::string* bytes) {
  struct stat st {};
  if (bytes == nullptr || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::string content;
  char block[64 * 1024];
  off_t at = 0;
  try {
    for (;;) {
      // Reading with pread from a running offset leaves the descriptor's position where it was.
      const ssize_t n = pread(fd, block, sizeof block, at);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (n == 0) break;
      content.append(block, static_cast<size_t>(n));
      at += n;
    }
  } catch (...) {
    return false;  // no memory for the content
  }
  // *bytes changes only on success; every failure leaves it as it was.
  bytes->swap(content);
  return true;
}

bool SyncFile(int fd) { return fsync(fd) == 0; }

bool IsReadOnly(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  // O_ACCMODE picks out the access bits from the status flags.
  return flags >= 0 && (flags & O_ACCMODE) == O_RDONLY;
}

// The new descriptor is the lowest free number.
int DuplicateFile(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 0); }

bool IsRegularFile(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

bool CloseFile(int fd) { return close(fd) == 0; }

}  // namespace orvela::platform
