// Runs a tool as its own process and checks what it did, for the tools'
// tables of command-line cases: arguments, exit status, what standard output
// and standard error say, and which files exist afterwards.
#ifndef ORVELA_TOOLS_TESTS_TOOL_CASES_H
#define ORVELA_TOOLS_TESTS_TOOL_CASES_H

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace orvela::tools::testing {

struct ToolResult {
  int status = -1;  // exit status; -1 when it did not exit normally or ran too long
  std::string out;  // standard output
  std::string err;  // standard error
};

// A run that takes longer than this is killed: a tool must never wait on
// its input (a FIFO, a terminal).
inline constexpr std::chrono::seconds kToolTimeout{60};

/*
 * RunTool --
 *   Runs `program` with `args` in the folder `cwd`, with no standard input.
 *   Standard output goes to a pipe; standard error to another pipe, or with
 *   `terminal` to a pseudo-terminal, as when a user runs the tool.
 * Results:
 *   The exit status and both outputs.
 * Side effects:
 *   Runs the program.
 */
inline ToolResult RunTool(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                          bool terminal = false) {
  ToolResult r;
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  if (pipe(out) != 0) return r;
  if (terminal ? openpty(&err[0], &err[1], nullptr, nullptr, nullptr) != 0 : pipe(err) != 0) {
    close(out[0]);
    close(out[1]);
    return r;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  const auto deadline = std::chrono::steady_clock::now() + kToolTimeout;
  bool killed = false;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&r.out, &r.err};
  int open_count = 2;
  while (open_count > 0 && pid > 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    if (poll(fds, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        // End of the pipe, or EIO once the pseudo-terminal's last writer has gone.
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  for (const pollfd& p : fds)
    if (p.fd >= 0) close(p.fd);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && !killed && WIFEXITED(status)) r.status = WEXITSTATUS(status);
  return r;
}

// One row of a table of command-line cases.
struct CommandCase {
  std::string name;
  std::string program;  // path of the program
  std::vector<std::string> args;
  int status;
  std::vector<std::string> out_has;  // texts standard output contains
  std::vector<std::string> err_has;  // texts standard error contains
  std::vector<std::string> err_lacks;
  std::vector<std::string> exist;   // files (relative to cwd) that exist afterwards
  std::vector<std::string> absent;  // files that do not
  std::string cwd;                  // the folder it runs in
  bool terminal = false;            // standard error is a terminal
  bool quiet_out = false;           // nothing at all on standard output
};

// Runs one row and reports every difference, naming the row.
inline void CheckCase(const CommandCase& c) {
  SCOPED_TRACE(c.name);
  const ToolResult r = RunTool(c.program, c.args, c.cwd, c.terminal);
  EXPECT_EQ(r.status, c.status) << "stdout:\n" << r.out << "stderr:\n" << r.err;
  for (const std::string& text : c.out_has) EXPECT_NE(r.out.find(text), std::string::npos) << text << "\nin stdout:\n" << r.out;
  for (const std::string& text : c.err_has) EXPECT_NE(r.err.find(text), std::string::npos) << text << "\nin stderr:\n" << r.err;
  for (const std::string& text : c.err_lacks) EXPECT_EQ(r.err.find(text), std::string::npos) << text << "\nin stderr:\n" << r.err;
  if (c.quiet_out) {
    EXPECT_EQ(r.out, "");
  }
  for (const std::string& f : c.exist) EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(c.cwd) / f)) << f;
  for (const std::string& f : c.absent) EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(c.cwd) / f)) << f;
}

}  // namespace orvela::tools::testing

#endif
