// Progress reports of a long computation, spaced in time.
#include "progress.h"

#include <cstdio>

#include "engine.h"

namespace trendel {

namespace {

// The clock shared by every ProgressReports object; SetProgressClock swaps it.
ProgressClock progress_clock = &std::chrono::steady_clock::now;

}  // namespace

void SetProgressClock(ProgressClock clock) {
  progress_clock = clock != nullptr ? clock : &std::chrono::steady_clock::now;
}

void ProgressReports::Update(uint64_t done) {
  if (!shown_) return;
  // The first report always passes; later ones wait kProgressInterval since `last_`.
  if (reported_ && progress_clock() - last_ < kProgressInterval) return;
  Force(done);
}

void ProgressReports::Force(uint64_t done) {
  if (!shown_) return;
  char text[64];
  std::snprintf(text, sizeof text, "%llu of %llu", static_cast<unsigned long long>(done),
                static_cast<unsigned long long>(total_));
  // A zero total reports fraction 0 instead of dividing by zero.
  progressbar(total_ > 0 ? static_cast<double>(done) / static_cast<double>(total_) : 0.0, text);
  reported_ = true;
  // Stamped after progressbar returns, so the interval starts once its event processing ends.
  last_ = progress_clock();
}

void ProgressReports::Close() {
  // A fraction of -1.0 with empty text closes the progress window.
  if (shown_) progressbar(-1.0, "");
}

}  // namespace trendel
