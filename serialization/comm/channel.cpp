// Channels: opening through a transport or in memory, reading, writing,
// rewriting through a temporary file, and releasing.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "channel_state.h"
#include "dynlib.h"
#include "file_io.h"
#include "file_replace.h"

namespace comm {
namespace {

namespace platform = orvela::platform;

// A rewrite collects this much before it hands the bytes to the transport:
// the sensor file is written a line at a time.
constexpr size_t kRewriteBuffer = 64 * 1024;

// Hands the collected bytes of a rewrite to the transport.  Returns false
// (and spoils the rewrite) when the transport takes fewer.
bool FlushPending(Channel* c) {
  if (c->pending_.empty()) return !c->write_failed_;
  const int size = static_cast<int>(c->pending_.size());
  if (c->write_(&c->handle_, c->pending_.data(), size) != size) c->write_failed_ = true;
  c->pending_.clear();
  return !c->write_failed_;
}

int Read(CommHandle* handle, void* buffer, int count) {
  Channel* c = ChannelOf(handle);
  if (c == nullptr || buffer == nullptr || count < 0) return COMM_E_ARGUMENT;
  if (!c->memory_) {
    if (c->rewrite_ == Rewrite::kActive) {
      // Over the file itself nothing is written before the end: what lies
      // there now is the old content.
      if (c->in_place_) return COMM_E_REWRITE;
      if (!FlushPending(c)) return -1;
    }
    return c->read_(handle, buffer, count);
  }
  if (c->at_ >= c->bytes_.size()) return COMM_E_END;
  const size_t n = std::min(static_cast<size_t>(count), c->bytes_.size() - c->at_);
  std::memcpy(buffer, c->bytes_.data() + c->at_, n);
  c->at_ += n;
  return static_cast<int>(n);
}

int Write(CommHandle* handle, const void* buffer, int count) {
  Channel* c = ChannelOf(handle);
  if (c == nullptr || buffer == nullptr || count < 0) return COMM_E_ARGUMENT;
  if (c->rewrite_ == Rewrite::kRefused) return COMM_E_REWRITE;
  c->written_ = true;
  if (c->memory_) {
    try {
      const size_t end = c->at_ + static_cast<size_t>(count);
      if (end > c->bytes_.size()) c->bytes_.resize(end);
      std::memcpy(c->bytes_.data() + c->at_, buffer, static_cast<size_t>(count));
      c->at_ = end;
    } catch (...) {
      c->write_failed_ = true;
      return COMM_E_NOMEM;
    }
    return count;
  }
  if (c->rewrite_ == Rewrite::kActive) {
    // One short write spoils the whole new content; it must not replace the
    // old.  A failure found while flushing shows at the next write.
    if (c->write_failed_) return COMM_E_REWRITE;
    try {
      c->pending_.append(static_cast<const char*>(buffer), static_cast<size_t>(count));
    } catch (...) {
      c->write_failed_ = true;
      return COMM_E_NOMEM;
    }
    // Over the file itself the whole new content waits for the end.
    if (!c->in_place_ && c->pending_.size() >= kRewriteBuffer && !FlushPending(c)) return COMM_E_REWRITE;
    return count;
  }
  return c->write_(handle, buffer, count);
}

int64_t Position(CommHandle* handle) {
  Channel* c = ChannelOf(handle);
  if (c == nullptr) return -1;
  if (c->memory_) return static_cast<int64_t>(c->at_);
  if (handle->fd < 0) return -1;
  const int64_t at = platform::FilePosition(handle->fd);
  return at < 0 ? -1 : at + static_cast<int64_t>(c->pending_.size());
}

/*
 *----------------------------------------------------------------------
 * PrepareRewrite --
 *   First of the two rewrite calls.  For a file, opens a temporary file
 *   beside it that collects the new content, when renaming it over the
 *   file keeps what the file is (owner, group, mode, its only name);
 *   otherwise keeps the file's content, so that the new one can be written
 *   over the file itself and the old one put back should that fail.
 * Results:
 *   COMM_OK, or COMM_E_REWRITE for a file opened read-only, one that is
 *   not a regular file, or one whose content cannot be read (every later
 *   write then fails).
 * Side effects:
 *   With a temporary file, the handle's descriptor is the temporary
 *   file's until CommFreeHandle.
 *----------------------------------------------------------------------
 */
int PrepareRewrite(CommHandle* handle) {
  Channel* c = ChannelOf(handle);
  if (c == nullptr) return COMM_E_ARGUMENT;
  if (c->rewrite_ == Rewrite::kActive) return COMM_OK;
  if (c->rewrite_ == Rewrite::kRefused) return COMM_E_REWRITE;
  c->write_failed_ = false;
  if (c->memory_) {
    try {
      c->saved_bytes_ = c->bytes_;
    } catch (...) {
      c->rewrite_ = Rewrite::kRefused;
      return COMM_E_REWRITE;
    }
    c->rewrite_ = Rewrite::kActive;
    return COMM_OK;
  }
  // A file opened for reading only is not rewritten behind its reader's back.
  if (handle->fd < 0 || platform::IsReadOnly(handle->fd)) {
    c->rewrite_ = Rewrite::kRefused;
    return COMM_E_REWRITE;
  }
  std::string path = platform::DescriptorPath(handle->fd);
  const int temp_fd = path.empty() ? -1 : platform::CreateReplacement(handle->fd, path, &c->temp_path_);
  if (temp_fd >= 0) {
    c->original_fd_ = handle->fd;
    c->original_path_ = std::move(path);
    handle->fd = temp_fd;
  } else if (platform::ReadWholeFile(handle->fd, &c->saved_bytes_)) {
    // Written where it is: the change is saved wherever the user could save
    // it by editing the file.
    c->in_place_ = true;
  } else {
    c->rewrite_ = Rewrite::kRefused;
    return COMM_E_REWRITE;
  }
  c->rewrite_ = Rewrite::kActive;
  return COMM_OK;
}

int Rewind(CommHandle* handle) {
  Channel* c = ChannelOf(handle);
  if (c == nullptr) return COMM_E_ARGUMENT;
  if (c->rewrite_ == Rewrite::kRefused) return COMM_E_REWRITE;
  if (c->memory_) {
    if (c->rewrite_ == Rewrite::kActive) c->bytes_.clear();
    c->at_ = 0;
    return COMM_OK;
  }
  if (c->rewrite_ == Rewrite::kActive) c->pending_.clear();
  if (handle->fd < 0 || !platform::SeekFile(handle->fd, 0)) return COMM_E_REWRITE;
  return COMM_OK;
}

int AbandonRewrite(CommHandle* handle) {
  Channel* c = ChannelOf(handle);
  if (c == nullptr) return COMM_E_ARGUMENT;
  if (c->rewrite_ == Rewrite::kActive) {
    if (c->memory_) {
      c->bytes_.swap(c->saved_bytes_);
    } else if (c->in_place_) {
      // Nothing of the new content has reached the file yet.
      c->pending_.clear();
      c->saved_bytes_.clear();
      c->in_place_ = false;
    } else {
      c->pending_.clear();
      platform::CloseFile(handle->fd);
      platform::RemoveFile(c->temp_path_);
      handle->fd = c->original_fd_;
      c->original_fd_ = -1;
    }
  }
  c->rewrite_ = Rewrite::kRefused;
  return COMM_OK;
}

std::unique_ptr<Channel> NewChannel() {
  auto c = std::unique_ptr<Channel>(new (std::nothrow) Channel);
  if (c == nullptr) return nullptr;
  CommHandle& h = c->handle_;
  h.magic = COMM_MAGIC;
  h.read = Read;
  h.write = Write;
  h.position = Position;
  h.prepareRewrite = PrepareRewrite;
  h.rewind = Rewind;
  h.abandonRewrite = AbandonRewrite;
  h.fd = -1;
  h.impl = c.get();
  return c;
}

// Hands `bytes` to the transport from the start of the file.  Returns true
// when the transport took them all.
bool WriteFromStart(Channel* c, const std::string& bytes) {
  CommHandle* handle = &c->handle_;
  if (!platform::SeekFile(handle->fd, 0)) return false;
  for (size_t at = 0; at < bytes.size();) {
    const int size = static_cast<int>(std::min(bytes.size() - at, kRewriteBuffer));
    if (c->write_(handle, bytes.data() + at, size) != size) return false;
    at += static_cast<size_t>(size);
  }
  return true;
}

/*
 *----------------------------------------------------------------------
 * FinishInPlace --
 *   Writes the new content over the file itself: room for it first (so
 *   that a full disk stops the rewrite before any old byte is touched),
 *   then the bytes, then the cut at their end.  When a write fails part
 *   way, the old content is written back and the file cut to its length.
 * Results:
 *   true when the new content is in the file.
 * Side effects:
 *   Moves the descriptor's position.
 *----------------------------------------------------------------------
 */
bool FinishInPlace(Channel* c) {
  CommHandle* handle = &c->handle_;
  const std::string& text = c->pending_;
  const std::string& old = c->saved_bytes_;
  const auto old_size = static_cast<int64_t>(old.size());
  if (c->write_failed_) return false;
  if (text.size() > old.size() && !platform::ReserveFile(handle->fd, static_cast<int64_t>(text.size()))) {
    platform::TruncateFile(handle->fd, old_size);  // drops whatever part was reserved
    return false;
  }
  if (WriteFromStart(c, text) && platform::TruncateFile(handle->fd, static_cast<int64_t>(text.size())) &&
      platform::SyncFile(handle->fd)) {
    return true;
  }
  // Part of the old content may be overwritten: it is put back whole.
  if (WriteFromStart(c, old)) platform::TruncateFile(handle->fd, old_size);
  platform::SyncFile(handle->fd);
  return false;
}

/*
 *----------------------------------------------------------------------
 * FinishRewrite --
 *   Completes a rewrite in progress: the temporary file takes the old
 *   one's place only when every write succeeded, it reached the disk and
 *   it closed; a rewrite over the file itself leaves either the new
 *   content or the old one.
 * Results:
 *   COMM_OK, or COMM_E_CLOSE when the new content was not put in place.
 * Side effects:
 *   The temporary file is renamed over the old file or removed; the
 *   descriptors are closed.
 *----------------------------------------------------------------------
 */
int FinishRewrite(Channel* c) {
  CommHandle* handle = &c->handle_;
  if (c->in_place_) {
    bool ok = FinishInPlace(c);
    const size_t end = ok ? c->pending_.size() : c->saved_bytes_.size();
    c->pending_.clear();
    c->saved_bytes_.clear();
    // The transport's close cuts the file at the position: it must be the end
    // of the content the file now holds, whatever step failed.
    if (!platform::SeekFile(handle->fd, static_cast<int64_t>(end))) ok = false;
    if (c->close_(handle) != 0) ok = false;
    if (handle->fd >= 0) {
      platform::CloseFile(handle->fd);
      handle->fd = -1;
    }
    return ok ? COMM_OK : COMM_E_CLOSE;
  }
  bool ok = FlushPending(c) && platform::SyncFile(handle->fd);
  // The transport's close cuts the temporary file at its end and closes it.
  if (c->close_(handle) != 0) ok = false;
  if (handle->fd >= 0) {
    platform::CloseFile(handle->fd);
    handle->fd = -1;
  }
  if (ok) ok = platform::CommitReplacement(c->temp_path_, c->original_path_);
  if (!ok) platform::RemoveFile(c->temp_path_);
  platform::CloseFile(c->original_fd_);
  return ok ? COMM_OK : COMM_E_CLOSE;
}

/*
 *----------------------------------------------------------------------
 * CloseChannel --
 *   Closes the channel as CommFreeHandle describes (the handle record
 *   itself stays alive, so that the transport still recognises it).
 * Results:
 *   CommFreeHandle's result.
 * Side effects:
 *   The descriptor is closed; a file only read is not cut.
 *----------------------------------------------------------------------
 */
int CloseChannel(Channel* c) {
  if (c->memory_) return COMM_OK;
  CommHandle* h = &c->handle_;
  switch (c->rewrite_) {
    case Rewrite::kActive:
      return FinishRewrite(c);
    case Rewrite::kRefused:
      // The old content stays as it is: no cut at the reading position.
      if (h->fd >= 0) platform::CloseFile(h->fd);
      return COMM_E_REWRITE;
    case Rewrite::kNone:
      break;
  }
  if (!c->written_ && h->fd >= 0) {
    // Only read: a cut at the reading position would lose the rest of the file.
    return platform::CloseFile(h->fd) ? COMM_OK : COMM_E_CLOSE;
  }
  return c->close_(h) == 0 ? COMM_OK : COMM_E_CLOSE;
}

}  // namespace
}  // namespace comm

extern "C" int CommGetHandle(const char* url, void** handle) {
  if (url == nullptr || handle == nullptr) return COMM_E_ARGUMENT;
  DecodedUrl decoded;
  if (decodeurl(&decoded, url) != 0) return COMM_E_URL;
  void* module = LibLoader(decoded.scheme);
  if (module == nullptr) return COMM_E_TRANSPORT;
  namespace platform = orvela::platform;
  auto open = reinterpret_cast<CommOpenFn>(platform::ResolveSymbol(module, "CommOpen"));
  auto read = reinterpret_cast<CommReadFn>(platform::ResolveSymbol(module, "CommRead"));
  auto write = reinterpret_cast<CommWriteFn>(platform::ResolveSymbol(module, "CommWrite"));
  auto close = reinterpret_cast<CommCloseFn>(platform::ResolveSymbol(module, "CommClose"));
  if (open == nullptr || read == nullptr || write == nullptr || close == nullptr) return COMM_E_TRANSPORT;
  std::unique_ptr<comm::Channel> c = comm::NewChannel();
  if (c == nullptr) return COMM_E_NOMEM;
  c->read_ = read;
  c->write_ = write;
  c->close_ = close;
  const int rc = open(&c->handle_, url);
  if (rc < 0) return rc;
  *handle = &c.release()->handle_;
  return rc;
}

extern "C" int CommGetMemoryHandle(const void* bytes, int size, void** handle) {
  if (handle == nullptr || size < 0 || (bytes == nullptr && size > 0)) return COMM_E_ARGUMENT;
  std::unique_ptr<comm::Channel> c = comm::NewChannel();
  if (c == nullptr) return COMM_E_NOMEM;
  c->memory_ = true;
  try {
    if (size > 0) c->bytes_.assign(static_cast<const char*>(bytes), static_cast<size_t>(size));
  } catch (...) {
    return COMM_E_NOMEM;
  }
  c->handle_.state[0] = 1;
  *handle = &c.release()->handle_;
  return COMM_OK;
}

extern "C" int CommMemoryContents(void* handle, const char** bytes, int* size) {
  comm::Channel* c = comm::ChannelOf(static_cast<CommHandle*>(handle));
  if (c == nullptr || !c->memory_ || bytes == nullptr || size == nullptr) return COMM_E_ARGUMENT;
  *bytes = c->bytes_.data();
  *size = static_cast<int>(c->bytes_.size());
  return COMM_OK;
}

extern "C" int CommFreeHandle(void** handle) {
  if (handle == nullptr || *handle == nullptr) return COMM_OK;
  comm::Channel* c = comm::ChannelOf(static_cast<CommHandle*>(*handle));
  if (c == nullptr) return COMM_E_ARGUMENT;
  std::unique_ptr<comm::Channel> owned(c);
  *handle = nullptr;
  const int rc = comm::CloseChannel(c);
  c->handle_.magic = 0;
  return rc;
}
