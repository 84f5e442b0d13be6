// Starting programs with posix_spawnp and waiting for them.
#include "process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace orvela::platform {

int RunProgramAndWait(const std::vector<std::string>& args) {
  if (args.empty()) return -1;
  return RunProgramFileAndWait(args[0], args);
}

int RunProgramFileAndWait(const std::string& file, const std::vector<std::string>& args) {
  if (file.empty() || args.empty() || args[0].empty()) return -1;
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp takes a name with a slash as a path and searches PATH for a
  // bare one; it reports a program that cannot be found or run as an error of
  // its own, so no child is left to wait for in that case.
  if (posix_spawnp(&pid, file.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace orvela::platform
