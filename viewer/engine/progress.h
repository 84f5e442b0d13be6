// Progress reports of a long computation, spaced in time.  Each report runs
// the script's progressbar procedure, which processes pending window events;
// one report per scan block made that cost ten times the reduction itself.
// Reports are therefore made at most once per kProgressInterval, while the
// computation still looks at `analyzing` after every block, so that Cancel
// acts within one block whatever the spacing.
#ifndef TRENDEL_PROGRESS_H
#define TRENDEL_PROGRESS_H

#include <chrono>
#include <cstdint>

namespace trendel {

// The least time between two "%d of %d" reports of one computation, counted
// from the end of one report (its event processing included) to the next,
// so that even a slow window costs the computation a small share of its time.
inline constexpr std::chrono::milliseconds kProgressInterval{80};

// The clock reports are spaced by.  Tests put in a clock of their own to make
// the spacing independent of the machine's speed; nullptr restores
// std::chrono::steady_clock::now.
using ProgressClock = std::chrono::steady_clock::time_point (*)();
void SetProgressClock(ProgressClock clock);

class ProgressReports {
 public:
  // `total`: the count the texts are "of"; `shown`: whether this computation
  // reports at all (a short one opens no progress window).
  ProgressReports(uint64_t total, bool shown) : total_(total), shown_(shown) {}

  bool shown() const { return shown_; }

  // Reports "done of total" when it is the first report or the interval has
  // passed since the last one; otherwise does nothing.
  void Update(uint64_t done);

  // Reports "done of total" now, whatever the time (the first and closing
  // reports).
  void Force(uint64_t done);

  // Closes the progress window (fraction -1.0, empty text) when shown.
  void Close();

 private:
  uint64_t total_;
  bool shown_;
  bool reported_ = false;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace trendel

#endif
