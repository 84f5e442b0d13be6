// A file transport for the tests whose writes can fail part way: the URL's
// extra information "?short=N" makes the N-th write call (counted from 1)
// write only half of its bytes and report that.  Files are named as by the
// file transport (host, then path) and opened for reading and writing.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "comm.h"

namespace {

int g_calls = 0;      // write calls since the last open
int g_short_call = 0; // the call that writes half, 0 for none

}  // namespace

extern "C" __attribute__((visibility("default"))) int CommOpen(CommHandle* handle, const char* url) {
  if (decodeurl(&handle->url, url) != 0) return -1;
  const std::string name = std::string(handle->url.host) + handle->url.path;
  g_calls = 0;
  g_short_call = 0;
  std::sscanf(handle->url.extra, "?short=%d", &g_short_call);
  handle->fd = open(name.c_str(), O_RDWR | O_CLOEXEC);
  return handle->fd < 0 ? -4 : 0;
}

extern "C" __attribute__((visibility("default"))) int CommRead(CommHandle* handle, void* buffer, int count) {
  const ssize_t n = read(handle->fd, buffer, static_cast<size_t>(count));
  if (n < 0) return -1;
  return n == 0 ? COMM_E_END : static_cast<int>(n);
}

extern "C" __attribute__((visibility("default"))) int CommWrite(CommHandle* handle, const void* buffer, int count) {
  const int size = ++g_calls == g_short_call ? count / 2 : count;
  return static_cast<int>(write(handle->fd, buffer, static_cast<size_t>(size)));
}

extern "C" __attribute__((visibility("default"))) int CommClose(CommHandle* handle) {
  const off_t at = lseek(handle->fd, 0, SEEK_CUR);
  if (at >= 0 && ftruncate(handle->fd, at) != 0) return -8;
  const int rc = close(handle->fd);
  handle->fd = -1;
  return rc == 0 ? 0 : -8;
}
