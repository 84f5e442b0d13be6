// Progress of a long run on standard error, and the sizes its summary names.
#ifndef ORVELA_TOOLS_PROGRESS_LINE_H
#define ORVELA_TOOLS_PROGRESS_LINE_H

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace orvela::tools {

/*
 * ProgressLine --
 *   One line of standard error, rewritten in place: "NAME: 42% (4200 of
 *   10000 sample sets)".  It is shown only on a terminal, first at once and
 *   then at most every kInterval, so that a run shows it moving a few times a
 *   second without slowing down; Finish erases it.  Not shown anywhere else
 *   (a log or a pipe gets only the summary).
 */
class ProgressLine {
 public:
  static constexpr std::chrono::milliseconds kInterval{250};

  // Shown when `shown` is true (usually: standard error is a terminal).
  ProgressLine(const char* name, bool shown);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Reports `done` of `total` sample sets; printed when the line is shown
  // and kInterval has passed since the last print (the first always is).
  void Update(double done, double total);

  // Erases the line; later updates print nothing.
  void Finish();

  // True when standard error is a terminal.
  static bool StandardErrorIsTerminal();

 private:
  const char* name_;
  bool shown_;
  bool printed_ = false;
  size_t width_ = 0;  // characters of the last line printed
  std::chrono::steady_clock::time_point last_{};
};

// "N bytes", with the size in kB, MB or GB added from 10 kB on:
// "9600000 bytes (9.6 MB)".
std::string ByteSize(int64_t bytes);

}  // namespace orvela::tools

#endif
