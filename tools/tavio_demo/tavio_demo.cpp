// tavio-demo: writes a demonstration recording through the data file library,
// 16 channels at 1 kHz in the "Velmont" layout with one-second scans.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "command_line.h"
#include "demo_signals.h"
#include "library_codes.h"
#include "path_checks.h"
#include "progress_line.h"
#include "tavio.h"

namespace {

// The length written when SECONDS is not given, and the largest SECONDS accepted (one day at one
// scan per second).
constexpr long kDefaultSeconds = 300;
constexpr long kMaxSeconds = 86400;

// The help text spells out the defaults, channel count and clock rate in words, so it must change
// with the constants below.
constexpr orvela::tools::ToolText kText = {
    "tavio-demo",
    "Usage: tavio-demo [OPTION]... OUT [SECONDS]\n",
    "Write a demonstration recording of SECONDS seconds (default 300, at most 86400)\n"
    "to OUT through the data file library: 16 channels at 1000 Hz in the \"Velmont\"\n"
    "layout, one scan per second, among them type K thermocouples with a\n"
    "\"TC_Reference\" cold-junction channel, polynomial and linear sensors, a sine\n"
    "sweep, steps, slow drifts and noise with short spikes.\n"
    "\n"
    "On a terminal, standard error shows the progress; at the end a line on\n"
    "standard output gives the sample sets written and the size of OUT.\n"
    "\n"
    "Options:\n"
    "  --help       print this help and exit\n"
    "  --version    print the version and exit\n"
    "  --           end the options (for an OUT whose name starts with \"-\")\n"
    "\n"
    "Exit status:\n"
    "  0  OUT was written\n"
    "  1  OUT cannot be written\n"
    "  2  bad usage\n",
};

// Stops the build if the default, the limit, the clock rate or the channel count changes while the
// help text still names the old value.
static_assert(kDefaultSeconds == 300 && kMaxSeconds == 86400 && orvela::demo::kDemoClockRate == 1000 &&
                  orvela::demo::kDemoChannels == 16,
              "the help text names these values");

// Reports a failed library call and gives the exit status.
int Fail(const std::string& path, int code) {
  // The reason joins what WriteProblem finds wrong with the path and the library's code; the
  // status 1 is the help text's "OUT cannot be written".
  std::fprintf(stderr, "tavio-demo: cannot write %s: %s\n", path.c_str(),
               orvela::tools::ReasonAndCode(orvela::tools::WriteProblem(path), code).c_str());
  return 1;
}
// Creates OUT in the "Velmont" layout and describes each channel from DemoChannels, stopping at
// the first nonzero library code and returning it (0 when every call succeeds).
int Configure(const char* path) {
  using orvela::demo::DemoChannels;
  int rc = TAVIO_CreateVelmontDataFile(path, 0, orvela::demo::kDemoChannels, orvela::demo::kDemoClockRate,
                                       orvela::demo::kDemoScanSamples);
  if (rc != 0) return rc;
  TAVIO_UseSystemTimeStamp();
  for (int ch = 1; ch <= orvela::demo::kDemoChannels && rc == 0; ++ch) {
    // Channels are numbered from 1 in the library, the table from 0.
    const orvela::demo::DemoChannel& c = DemoChannels()[static_cast<std::size_t>(ch - 1)];
    // The order is one less than the number of coefficients, and the library numbers coefficients
    // from 1: three coefficients give order 2, set as coefficients 1, 2 and 3.
    const int order = static_cast<int>(c.coefficients.size()) - 1;
    if (rc == 0) rc = TAVIO_SetChannelName(ch, c.name);
    if (rc == 0) rc = TAVIO_SetChannelUnits(ch, c.units);
    if (rc == 0) rc = TAVIO_SetConversionType(ch, c.conversion);
    if (rc == 0) rc = TAVIO_SetChannelTCRef(ch, c.reference);
    if (rc == 0) rc = TAVIO_SetCountsPerVolt(ch, c.counts_per_volt);
    if (rc == 0) rc = TAVIO_SetOffsetCount(ch, c.offset_count);
    if (rc == 0) rc = TAVIO_SetPolynomialOrder(ch, order);
    for (int i = 0; i <= order && rc == 0; ++i) rc = TAVIO_SetPolynomialCoeff(ch, i + 1, c.coefficients[static_cast<std::size_t>(i)]);
  }
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  const orvela::tools::CommandLine line = orvela::tools::ParseCommandLine(argc, argv, {});
  // A status of 0 or more means the command line was answered (help, version or a bad option) and
  // is the exit status; a negative one lets the run go on.
  if (const int status = orvela::tools::AnswerCommandLine(kText, line); status >= 0) return status;
  if (line.operands.empty() || line.operands.size() > 2) return orvela::tools::UsageError(kText, "expects OUT [SECONDS]");
  const std::string& path = line.operands[0];
  if (path.empty()) return orvela::tools::UsageError(kText, "OUT is empty");
  long seconds = kDefaultSeconds;
  if (line.operands.size() == 2) {
    const std::string& text = line.operands[1];
    char* end = nullptr;
    errno = 0;
    // Rejects an overflow (errno), no digits, trailing text such as "2s", and values outside 1 to
    // kMaxSeconds, so "0" and "2s" both give a usage error.
    seconds = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0' || seconds < 1 || seconds > kMaxSeconds) {
      return orvela::tools::UsageError(
          kText, "SECONDS must be a whole number from 1 to " + std::to_string(kMaxSeconds) + ", not \"" + text + "\"");
    }
  }
  // Checked before anything is created, so an over-long OUT leaves no file.
  if (path.size() > orvela::tools::kLibraryPathRoom) {
    return orvela::tools::UsageError(kText, "OUT is longer than the " +
                                                std::to_string(orvela::tools::kLibraryPathRoom) +
                                                " characters the data file library keeps");
  }

  int rc = Configure(path.c_str());
  if (rc != 0) return Fail(path, rc);
  // The header goes out after every channel is described and before any sample data.
  rc = TAVIO_WriteHeader();
  if (rc != 0) return Fail(path, rc);

  orvela::demo::DemoSignals signals(static_cast<double>(seconds));
  const int per_scan = orvela::demo::kDemoScanSamples;
  // Sample sets in the whole recording: 3 seconds at 1000 per scan gives 3000.
  const double total = static_cast<double>(seconds) * per_scan;
  // One scan, channel-interleaved: sample set i's words start at i × kDemoChannels.
  std::vector<uint16_t> scan(static_cast<std::size_t>(per_scan) * orvela::demo::kDemoChannels);
  std::vector<uint8_t> bytes(scan.size() * 2);
  orvela::tools::ProgressLine progress(kText.name, orvela::tools::ProgressLine::StandardErrorIsTerminal());
  // k runs across all scans, so each signal continues from one scan into the next.
  uint64_t k = 0;
  for (long s = 0; s < seconds; ++s) {
    // Updated before each scan, so the first report is 0 of total.
    progress.Update(static_cast<double>(k), total);
    for (int i = 0; i < per_scan; ++i, ++k)
      signals.SampleSet(k, &scan[static_cast<std::size_t>(i) * orvela::demo::kDemoChannels]);
    // The file holds little-endian words whatever the host's byte order.
    for (std::size_t i = 0; i < scan.size(); ++i) {
      bytes[2 * i] = static_cast<uint8_t>(scan[i]);
      bytes[2 * i + 1] = static_cast<uint8_t>(scan[i] >> 8);
    }
    // One write per scan: with the help text's values, 1000 sample sets × 16 channels × 2 bytes
    // gives 32000 bytes.
    rc = TAVIO_WriteBytes(bytes.data(), static_cast<int>(bytes.size()));
    if (rc != 0) {
      // The progress line is ended and the write file closed before the failure is reported.
      progress.Finish();
      TAVIO_CloseWriteFile();
      return Fail(path, rc);
    }
  }
  progress.Finish();
  rc = TAVIO_CloseWriteFile();
  if (rc != 0) return Fail(path, rc);
  struct stat st {};
  // A failed stat passes -1 as the size.
  const int64_t size = stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
  // The count of sample sets is the double total, printed with no decimals.
  std::printf("%s: %d channels, %ld seconds at %u Hz: %.0f sample sets, %s\n", path.c_str(),
              orvela::demo::kDemoChannels, seconds, orvela::demo::kDemoClockRate, total,
              orvela::tools::ByteSize(size).c_str());
  return 0;
}
