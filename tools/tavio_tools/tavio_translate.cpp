// tavio-translate: translates a recorded data file or KEPR container into
// another format through the data file library, whole or in part.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "command_line.h"
#include "library_checks.h"
#include "library_codes.h"
#include "progress_line.h"
#include "source_file.h"
#include "tavio.h"
#include "translation_progress.h"
#include "translation_warnings.h"

namespace {

using orvela::tools::CommandLine;
using orvela::tools::OptionSpec;

constexpr orvela::tools::ToolText kText = {
    "tavio-translate",
    "Usage: tavio-translate [OPTION]... SRC DST FORMAT [FIRST [END]]\n"
    "  or:  tavio-translate [OPTION]... --from SECONDS --to SECONDS SRC DST FORMAT\n",
    "Translate the recorded data file or KEPR container SRC into DST in FORMAT,\n"
    "whole or in part.\n"
    "\n"
    "FORMAT is a name or its code: Velmont (1), KEPR (5), DIZ (6: tab-separated\n"
    "EU values with a header block), DIZ_NOHEADER (7); codes 2 to 4 and the name\n"
    "VelmontEnhanced also write Velmont (translation writes no segmented scans).\n"
    "\n"
    "FIRST and END are whole sample set numbers, counted from 0: the sample sets\n"
    "FIRST to END - 1 are translated; without END (or with END below 0) up to the\n"
    "last.  A reversed or empty range is refused.\n"
    "\n"
    "On a terminal, standard error shows the progress (percent and sample sets);\n"
    "at the end a line on standard output gives the sample sets written and the\n"
    "size of DST.  Translating into KEPR warns on standard error about what the\n"
    "container cannot keep: polynomial and linear calibrations (each channel\n"
    "named), texts longer than 31 characters, the data type of signed samples,\n"
    "and the start time, which becomes the time of translation.  The container\n"
    "library kepr.so is taken from the working folder, else from the folder of\n"
    "tavio.so.\n"
    "\n"
    "Options:\n"
    "  --from SECONDS  start at the first sample set at or after SECONDS, counted\n"
    "                  from the first sample set of SRC (default 0)\n"
    "  --to SECONDS    end before the first sample set at or after SECONDS (default:\n"
    "                  up to the last)\n"
    "  --help          print this help and exit\n"
    "  --version       print the version and exit\n"
    "  --              end the options (for a file whose name starts with \"-\")\n"
    "\n"
    "Exit status:\n"
    "  0  DST was written\n"
    "  1  SRC cannot be read or DST cannot be written\n"
    "  2  bad usage, or a range that holds no sample set\n",
};

constexpr OptionSpec kOptions[] = {{"--from", true}, {"--to", true}};

struct FormatName {
  const char* name;
  int code;
};

constexpr FormatName kFormats[] = {
    {"Velmont", 1}, {"VelmontEnhanced", 2}, {"KEPR", 5}, {"DIZ", 6}, {"DIZ_NOHEADER", 7},
};

constexpr int kKeprFormat = 5;
// Sample set numbers are doubles in the library: whole numbers up to 2^53.
constexpr double kLargestIndex = 9007199254740992.0;

// The format code of a name or a number from 1 to 7, or 0.
int ParseFormat(const std::string& text) {
  for (const FormatName& f : kFormats)
    if (strcasecmp(text.c_str(), f.name) == 0) return f.code;
  if (text.size() == 1 && text[0] >= '1' && text[0] <= '7') return text[0] - '0';
  return 0;
}

// The format the library writes for a code: 1 to 4 all give "Velmont".
const char* FormatLabel(int code) {
  switch (code) {
    case 5: return "KEPR";
    case 6: return "DIZ";
    case 7: return "DIZ_NOHEADER";
    default: return "Velmont";
  }
}

// A whole sample set number: digits only, at most 2^53; a leading "-"
// (END only) gives -1, "up to the last".
std::optional<double> ParseIndex(const std::string& text, bool negative_allowed) {
  std::string digits = text;
  bool negative = false;
  if (negative_allowed && !digits.empty() && digits[0] == '-') {
    negative = true;
    digits.erase(0, 1);
  }
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const double value = std::strtod(digits.c_str(), nullptr);
  if (value > kLargestIndex) return std::nullopt;
  return negative ? -1.0 : value;
}

// A time in seconds: a finite number, 0 or more.
std::optional<double> ParseSeconds(const std::string& text) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || errno != 0 || *end != '\0' || !std::isfinite(value) || value < 0.0) return std::nullopt;
  return value;
}

// The first sample set at or after `seconds` from the first one; a product
// a rounding step away from a whole number counts as that number.
double SetAtOrAfter(double seconds, double rate) {
  const double x = seconds * rate;
  const double nearest = std::nearbyint(x);
  if (std::fabs(x - nearest) <= 1e-9 * std::fmax(1.0, std::fabs(x))) return nearest;
  return std::ceil(x);
}

// The range asked for: sample set numbers, or times to be turned into them
// once the clock rate is known.
struct Range {
  std::optional<double> first, end;      // FIRST and END (END < 0: up to the last)
  std::optional<double> from, to;        // --from and --to, in seconds
  bool given() const { return first || end || from || to; }
};

// Parses FIRST, END, --from and --to; returns the exit status of a usage
// error, or -1.
int ParseRange(const CommandLine& line, Range* range) {
  const auto& ops = line.operands;
  if (ops.size() > 3) {
    range->first = ParseIndex(ops[3], false);
    if (!range->first)
      return orvela::tools::UsageError(kText, "FIRST must be a whole sample set number (0 or more), not \"" + ops[3] + "\"");
  }
  if (ops.size() > 4) {
    range->end = ParseIndex(ops[4], true);
    if (!range->end)
      return orvela::tools::UsageError(kText, "END must be a whole sample set number, not \"" + ops[4] + "\"");
  }
  for (const char* name : {"--from", "--to"}) {
    const std::string* text = line.Option(name);
    if (text == nullptr) continue;
    if (range->first) return orvela::tools::UsageError(kText, "give FIRST and END or --from and --to, not both");
    const std::optional<double> seconds = ParseSeconds(*text);
    if (!seconds) return orvela::tools::UsageError(kText, std::string(name) + " takes seconds (0 or more), not \"" + *text + "\"");
    (name[2] == 'f' ? range->from : range->to) = seconds;
  }
  if (range->first && range->end && *range->end >= 0.0 && *range->end <= *range->first) {
    return orvela::tools::UsageError(
        kText, "the range " + ops[3] + " to " + ops[4] + " holds no sample set (END must be above FIRST)");
  }
  if (range->from && range->to && *range->to <= *range->from) {
    return orvela::tools::UsageError(kText, "the range --from " + *line.Option("--from") + " --to " +
                                                *line.Option("--to") + " holds no time (--to must be above --from)");
  }
  return -1;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

int64_t FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// Why the translation into dst failed: the output's problem, said as well as
// the tools can find it.
std::string OutputProblem(const std::string& src, const std::string& dst, int format) {
  if (format == kKeprFormat) {
    const std::string problem = orvela::tools::ContainerLibraryProblem();
    if (!problem.empty()) return problem;
  }
  struct stat a {}, b {};
  if (stat(src.c_str(), &a) == 0 && stat(dst.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino)
    return "it is the source file itself";
  return orvela::tools::WriteProblem(dst);
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine line = orvela::tools::ParseCommandLine(argc, argv, kOptions, /*numbers_are_operands=*/true);
  if (const int status = orvela::tools::AnswerCommandLine(kText, line); status >= 0) return status;
  const auto& ops = line.operands;
  if (ops.size() < 3 || ops.size() > 5) return orvela::tools::UsageError(kText, "expects SRC DST FORMAT [FIRST [END]]");
  const std::string& src = ops[0];
  const std::string& dst = ops[1];
  const int format = ParseFormat(ops[2]);
  if (format == 0) return orvela::tools::UsageError(kText, "unknown output format \"" + ops[2] + "\"");
  Range range;
  if (const int status = ParseRange(line, &range); status >= 0) return status;

  orvela::tools::SourceFile source;
  if (!orvela::tools::OpenSource(kText.name, src, &source)) return 1;
  double rate = 0.0, count = 0.0;
  TAVIO_GetClockRateEx(&rate);
  TAVIO_GetSampleCount(&count);
  double first = range.first.value_or(0.0);
  double end = range.end && *range.end >= 0.0 ? *range.end : count;
  if (range.from || range.to) {
    if (!(rate > 0.0)) {
      std::fprintf(stderr, "%s: %s records no clock rate, so --from and --to cannot be turned into sample sets\n",
                   kText.name, src.c_str());
      TAVIO_CloseReadFile();
      return 1;
    }
    first = range.from ? SetAtOrAfter(*range.from, rate) : 0.0;
    end = range.to ? SetAtOrAfter(*range.to, rate) : count;
  }
  if (end > count) end = count;
  if (range.given() && first >= end) {
    std::fprintf(stderr,
                 "%s: the range holds no sample set of %s, which has %.0f (numbered 0 to %.0f)\n%s"
                 "Run \"%s --help\" for more.\n",
                 kText.name, src.c_str(), count, count - 1.0, kText.synopsis, kText.name);
    TAVIO_CloseReadFile();
    return 2;
  }
  if (format == kKeprFormat) {
    // Without the container library nothing can be written: said before the
    // warnings about what a container would lose.  (Creating the write
    // configuration loads the library and makes no file yet.)
    if (const int rc = TAVIO_CreateKEPRFile(dst.c_str(), 0, 1, 1.0); rc != 0) {
      std::fprintf(stderr, "%s: cannot write %s: %s\n", kText.name, dst.c_str(),
                   orvela::tools::ReasonAndCode(OutputProblem(src, dst, format), rc).c_str());
      TAVIO_CloseReadFile();
      return 1;
    }
    for (const std::string& warning : orvela::tools::ContainerLosses(source.probe))
      std::fprintf(stderr, "%s: warning: %s\n", kText.name, warning.c_str());
  }
  TAVIO_CloseReadFile();

  const bool existed = Exists(dst);
  orvela::tools::TranslationProgress progress(kText.name, src, source.probe, count, first, end,
                                              orvela::tools::ProgressLine::StandardErrorIsTerminal());
  const int rc = TAVIO_TranslateSubFile(dst.c_str(), src.c_str(), format, first, end);
  progress.Finish();
  if (rc != 0) {
    // The source was read a moment ago; unless it changed since, the output
    // is what failed (code 200 also stands for an output that cannot be made).
    const orvela::tools::SourceFile again = orvela::tools::InspectSource(src);
    if (rc == TAVIO_E_FORMAT_NAME || !again.problem.empty()) {
      std::fprintf(stderr, "%s: cannot read %s: %s\n", kText.name, src.c_str(),
                   orvela::tools::ReasonAndCode(again.problem, rc).c_str());
      return 1;
    }
    std::fprintf(stderr, "%s: cannot write %s: %s\n", kText.name, dst.c_str(),
                 orvela::tools::ReasonAndCode(OutputProblem(src, dst, format), rc).c_str());
    struct stat st {};
    if (!existed && stat(dst.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(dst.c_str()) == 0)
      std::fprintf(stderr, "%s: removed the incomplete %s\n", kText.name, dst.c_str());
    return 1;
  }
  std::printf("translated %s into %s (format %d, %s): %.0f sample sets, %s\n", src.c_str(), dst.c_str(), format,
              FormatLabel(format), end - first, orvela::tools::ByteSize(FileSize(dst)).c_str());
  return 0;
}
