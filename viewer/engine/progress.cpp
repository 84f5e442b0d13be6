// Progress reports of a long computation, spaced in time.
#include "progress.h"

#include <cstdio>

#include "engine.h"

namespace trendel {

void ProgressReports::Update(uint64_t done) {
  if (!shown_) return;
  if (reported_ && std::chrono::steady_clock::now() - last_ < kProgressInterval) return;
  Force(done);
}

void ProgressReports::Force(uint64_t done) {
  if (!shown_) return;
  char text[64];
  std::snprintf(text, sizeof text, "%llu of %llu", static_cast<unsigned long long>(done),
                static_cast<unsigned long long>(total_));
  progressbar(total_ > 0 ? static_cast<double>(done) / static_cast<double>(total_) : 0.0, text);
  reported_ = true;
  last_ = std::chrono::steady_clock::now();
}

void ProgressReports::Close() {
  if (shown_) progressbar(-1.0, "");
}

}  // namespace trendel
