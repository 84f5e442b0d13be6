// Progress of a long run on standard error, and the sizes its summary names.
#include "progress_line.h"

#include <cmath>
#include <unistd.h>

namespace orvela::tools {

ProgressLine::ProgressLine(const char* name, bool shown) : name_(name), shown_(shown) {}

ProgressLine::~ProgressLine() { Finish(); }

bool ProgressLine::StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void ProgressLine::Update(double done, double total) {
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  // printed_ is false until the first print, so the first update always prints.
  if (printed_ && now - last_ < kInterval) return;
  last_ = now;
  // The negated tests also turn NaN into 0; done is then held within 0..total. Example: 4200 of
  // 10000 gives floor(42.0) = 42.
  if (!(total > 0.0)) total = 0.0;
  if (!(done > 0.0)) done = 0.0;
  if (done > total) done = total;
  const int percent = total > 0.0 ? static_cast<int>(std::floor(100.0 * done / total)) : 0;
  char line[160];
  const int n = std::snprintf(line, sizeof line, "%s: %3d%% (%.0f of %.0f sample sets)", name_, percent, done, total);
  if (n <= 0) return;
  // snprintf returns the untruncated length, so a line past the buffer counts as 159 characters.
  const size_t width = static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1;
  // A shorter line than the last one is padded, so that nothing of it stays.
  std::fprintf(stderr, "\r%s%*s", line, width_ > width ? static_cast<int>(width_ - width) : 0, "");
  std::fflush(stderr);
  // The widest line so far is kept, so Finish blanks all of it.
  width_ = width > width_ ? width : width_;
  printed_ = true;
}

void ProgressLine::Finish() {
  if (printed_) {
    // Finish may run twice (also from the destructor); the second run prints nothing, as printed_
    // is reset.
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(width_), "");
    std::fflush(stderr);
  }
  printed_ = false;
  shown_ = false;
}

std::string ByteSize(int64_t bytes) {
  std::string text = std::to_string(bytes) + " bytes";
  // Units are tried largest first: 9600000 is below 1e9 but reaches 1e6, giving "(9.6 MB)"; 10000
  // gives "(10.0 kB)".
  if (bytes < 10000) return text;
  static constexpr struct {
    double size;
    const char* unit;
  } kUnits[] = {{1e9, "GB"}, {1e6, "MB"}, {1e3, "kB"}};
  for (const auto& u : kUnits) {
    if (static_cast<double>(bytes) >= u.size) {
      char scaled[32];
      std::snprintf(scaled, sizeof scaled, " (%.1f %s)", static_cast<double>(bytes) / u.size, u.unit);
      return text + scaled;
    }
  }
  return text;
}

}  // namespace orvela::tools
