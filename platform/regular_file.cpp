// Regular files opened without blocking on FIFOs.
#include "regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvela::platform {

std::FILE* OpenRegularFile(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  const bool write = std::strchr(mode, 'w') != nullptr;
  const int flags = write ? O_WRONLY | O_CREAT : O_RDONLY;
  // O_NONBLOCK keeps the open of a FIFO from waiting for its other end; it
  // is cleared again once the file is known to be regular.  A file to write
  // is emptied only then, so a FIFO or device is never truncated.
  int fd;
  do {
    fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EINVAL;
    return nullptr;
  }
  if (fcntl(fd, F_SETFL, 0) != 0 || (write && ftruncate(fd, 0) != 0)) {
    const int saved = errno;
    close(fd);
    errno = saved;
    return nullptr;
  }
  std::FILE* stream = fdopen(fd, mode);
  if (stream == nullptr) close(fd);
  return stream;
}

}  // namespace orvela::platform
