// The temporary output file, its rename into place, and its removal on
// failure or when the program is interrupted.
#include "output_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "file_io.h"
#include "file_replace.h"

namespace tarvik_export {

namespace {

// The temporary file's path (and its private folder's, when it has one) for
// the signal handler, which may only use what is async-signal-safe: fixed
// buffers, unlink and rmdir.
char g_pending_path[4096];
char g_pending_folder[4096];
volatile sig_atomic_t g_pending = 0;

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

void RemovePendingAndExit(int sig) {
  if (g_pending != 0) {
    unlink(g_pending_path);
    if (g_pending_folder[0] != '\0') rmdir(g_pending_folder);
  }
  _exit(128 + sig);
}

void WatchSignals(const std::string& temp_path, const std::string& folder) {
  // Too long a name: the file is still removed on every other path.
  if (temp_path.size() >= sizeof g_pending_path || folder.size() >= sizeof g_pending_folder) return;
  std::memcpy(g_pending_path, temp_path.c_str(), temp_path.size() + 1);
  std::memcpy(g_pending_folder, folder.c_str(), folder.size() + 1);
  g_pending = 1;
  struct sigaction action {};
  action.sa_handler = RemovePendingAndExit;
  sigemptyset(&action.sa_mask);
  for (int sig : kCleanupSignals) sigaction(sig, &action, nullptr);
}

void StopWatching() {
  g_pending = 0;
}

}  // namespace

PendingOutput::~PendingOutput() {
  Discard();
}

bool PendingOutput::Create(const std::string& path, std::string* error) {
  path_ = path;
  fd_ = orvela::platform::CreateSiblingFile(path, &temp_path_);
  if (fd_ < 0) {
    *error = std::strerror(errno);
    temp_path_.clear();
    return false;
  }
  WatchSignals(temp_path_, folder_);
  return true;
}

bool PendingOutput::CreateInFolder(const std::string& path, std::string* error) {
  path_ = path;
  if (!orvela::platform::CreateSiblingFolder(path, &folder_)) {
    *error = std::strerror(errno);
    folder_.clear();
    return false;
  }
  const size_t slash = path.rfind('/');
  temp_path_ = folder_ + "/" + (slash == std::string::npos ? path : path.substr(slash + 1));
  WatchSignals(temp_path_, folder_);
  return true;
}

bool PendingOutput::CloseDescriptor(std::string* error) {
  if (fd_ < 0) return true;
  const bool ok = orvela::platform::CloseFile(fd_);
  fd_ = -1;
  if (!ok) *error = std::strerror(errno);
  return ok;
}

bool PendingOutput::Commit(std::string* error) {
  if (!CloseDescriptor(error)) {
    Discard();
    return false;
  }
  if (!folder_.empty() && chmod(temp_path_.c_str(), orvela::platform::ReplacementMode(path_)) != 0) {
    *error = std::strerror(errno);
    Discard();
    return false;
  }
  if (!orvela::platform::CommitReplacement(temp_path_, path_)) {
    *error = std::strerror(errno);
    Discard();
    return false;
  }
  StopWatching();
  temp_path_.clear();
  RemoveFolder();
  return true;
}

void PendingOutput::Discard() {
  if (fd_ >= 0) {
    orvela::platform::CloseFile(fd_);
    fd_ = -1;
  }
  if (!temp_path_.empty()) {
    orvela::platform::RemoveFile(temp_path_);
    StopWatching();
    temp_path_.clear();
  }
  RemoveFolder();
}

void PendingOutput::RemoveFolder() {
  if (folder_.empty()) return;
  rmdir(folder_.c_str());
  folder_.clear();
}

}  // namespace tarvik_export
