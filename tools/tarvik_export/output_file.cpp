// The temporary output file, its rename into place, and its removal on
// failure or when the program is interrupted.
#include "output_file.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "file_io.h"
#include "file_replace.h"

namespace tarvik_export {

namespace {

// The temporary file's path for the signal handler, which may only use
// what is async-signal-safe: a fixed buffer and unlink.
char g_pending_path[4096];
volatile sig_atomic_t g_pending = 0;

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

void RemovePendingAndExit(int sig) {
  if (g_pending != 0) unlink(g_pending_path);
  _exit(128 + sig);
}

void WatchSignals(const std::string& temp_path) {
  if (temp_path.size() >= sizeof g_pending_path) return;  // the file is still removed on every other path
  std::memcpy(g_pending_path, temp_path.c_str(), temp_path.size() + 1);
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
  WatchSignals(temp_path_);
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
  if (!orvela::platform::CommitReplacement(temp_path_, path_)) {
    *error = std::strerror(errno);
    Discard();
    return false;
  }
  StopWatching();
  temp_path_.clear();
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
}

}  // namespace tarvik_export
