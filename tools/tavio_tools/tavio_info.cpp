// tavio-info: describes a recorded data file or KEPR container through the
// data file library: format, clock, scans, samples, time span and channels.
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "command_line.h"
#include "source_file.h"
#include "tavio.h"

namespace {

using orvela::tools::CommandLine;

// kText holds the name, the synopsis and the help text. --help and --version are answered from it,
// and usage errors repeat its synopsis.
constexpr orvela::tools::ToolText kText = {
    "tavio-info",
    "Usage: tavio-info [OPTION]... FILE\n",
    "Describe a recorded data file (\"Velmont\" or \"VelmontEnhanced\", fixed or keyed\n"
    "header) or a KEPR container: its format, clock rate, scans, sample sets, first\n"
    "time stamp, duration, and per channel the name, units, conversion type, counts\n"
    "per volt, offset count and polynomial.\n"
    "\n"
    "When FILE cannot be read, the message says why (the system's reason, or what\n"
    "its first bytes show: not a recording, a truncated header, ...), then the data\n"
    "file library's code and its meaning.\n"
    "\n"
    "A container is read through the container library kepr.so, taken from the\n"
    "working folder, else from the folder of tavio.so.  Its polynomial channels\n"
    "take their calibration from the data sets of the sensor file\n"
    "(program_files/sensor.xml in the parent of the folder of eu.so); a channel\n"
    "whose data set cannot be read is named in a warning.\n"
    "\n"
    "Options:\n"
    "  --help       print this help and exit\n"
    "  --version    print the version and exit\n"
    "  --           end the options (for a FILE whose name starts with \"-\")\n"
    "\n"
    "Exit status:\n"
    "  0  FILE was described\n"
    "  1  FILE cannot be read\n"
    "  2  bad usage\n",
};

// Takes the codes of TAVIO_GetFormatType: 1 to 4 are the two formats with fixed or keyed headers,
// and 5 is the container. Any other code prints as "unknown".
const char* FormatName(int format) {
  switch (format) {
    case 1: return "Velmont (fixed header)";
    case 2: return "VelmontEnhanced (fixed header)";
    case 3: return "Velmont (keyed header)";
    case 4: return "VelmontEnhanced (keyed header)";
    case 5: return "KEPR container";
    default: return "unknown";
  }
}

// Getter results are ignored. The buffers start empty and the numbers start at zero, so a failed
// getter shows as a blank or a 0 in the row.
void PrintChannel(int ch) {
  char name[256] = "", units[256] = "", type[256] = "", ref[256] = "";
  double cpv = 0.0;
  unsigned short offset = 0, order = 0;
  TAVIO_GetChannelName(ch, name);
  TAVIO_GetChannelUnits(ch, units);
  TAVIO_GetConversionType(ch, type);
  TAVIO_GetChannelTCRef(ch, ref);
  TAVIO_GetCountsPerVolt(ch, &cpv);
  TAVIO_GetOffsetCount(ch, &offset);
  TAVIO_GetPolynomialOrder(ch, &order);
  std::string poly;
  // The loop reads order + 1 coefficients, computed as an int so that order 65535 does not wrap
  // around. It stops at the first coefficient that fails. Order 2 with coefficients 1, 2 and 0.5
  // gives "1 2 0.5".
  for (int j = 1; j <= order + 1; ++j) {
    double c = 0.0;
    if (TAVIO_GetPolynomialCoeff(ch, j, &c) != 0) break;
    char item[64];
    std::snprintf(item, sizeof item, "%s%.6g", j == 1 ? "" : " ", c);
    poly += item;
  }
  std::printf("%4d  %-20s %-10s %-14s %12.4f %6u  order %u: %s", ch, name, units, type, cpv, offset, order,
              poly.c_str());
  // The reference only appears when the library returned a non-empty one.
  if (ref[0] != '\0') std::printf("  (reference %s)", ref);
  std::printf("\n");
}

// The start of the recording: the first time stamp of a recorded data file
// (its day counted from 0 on 1 January, shown counted from 1), or a
// container's creation time.
void PrintStart(int format, const orvela::tools::RecordingProbe& probe) {
  // A time stamp wins whenever the library gives one, and the container's creation time is only
  // the fallback.
  int days = 0, hours = 0, minutes = 0;
  double seconds = 0.0;
  if (TAVIO_GetCurrentSampleTime(&days, &hours, &minutes, &seconds) == 0) {
    // A stamp day of 41 prints as day of year 42. %07.4f pads seconds such as 5.25 to "05.2500".
    std::printf("first time stamp: day of year %d (stamp day %d), %02d:%02d:%07.4f local time\n", days + 1, days,
                hours, minutes, seconds);
  } else if (format == 5 && probe.has_creation_time) {
    const std::time_t t = static_cast<std::time_t>(probe.creation_time);
    char text[64] = "";
    std::tm local {};
    // If localtime_r fails, text stays empty and the line shows a blank time.
    if (localtime_r(&t, &local) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    std::printf("created:          %s local time (the container's creation time)\n", text);
  } else if (format == 3 || format == 4) {
    std::printf("first time stamp: none (a keyed header records no time stamp)\n");
  } else {
    std::printf("first time stamp: none\n");
  }
}

}  // namespace

// Exit statuses are 0 for a file described, 1 for a file that cannot be read, and 2 for bad usage.
int main(int argc, char** argv) {
  const CommandLine line = orvela::tools::ParseCommandLine(argc, argv, {});
  // A non-negative status means help, version or a usage error has already been answered, and the
  // tool exits with it. A negative status means the tool goes on.
  if (const int status = orvela::tools::AnswerCommandLine(kText, line); status >= 0) return status;
  if (line.operands.size() != 1) return orvela::tools::UsageError(kText, "expects one FILE");
  const std::string& path = line.operands[0];
  orvela::tools::SourceFile source;
  // OpenSource has already printed why, so the tool exits with 1 and prints nothing more.
  if (!orvela::tools::OpenSource(kText.name, path, &source)) return 1;

  // The getter results are not checked, so a failed getter leaves its value at 0.
  int format = 0, channels = 0, scan_samples = 0, scans = 0, data_type = 0, digital = 0;
  double rate = 0.0, samples = 0.0;
  TAVIO_GetFormatType(&format);
  TAVIO_GetChannelCount(&channels);
  TAVIO_GetClockRateEx(&rate);
  TAVIO_GetNumScanSamples(&scan_samples);
  TAVIO_GetScanCount(&scans);
  TAVIO_GetSampleCount(&samples);
  TAVIO_GetDataType(&data_type);
  TAVIO_GetInputType(&digital);
  std::printf("file:             %s\n", path.c_str());
  std::printf("format:           %d, %s\n", format, FormatName(format));
  // A digital input ignores the data type. For analogue input, data type 0 prints as unsigned and
  // any other value as signed.
  std::printf("samples:          %s%s\n", digital ? "digital, 16 channels per word" : "analogue, ",
              digital ? "" : (data_type == 0 ? "unsigned 16-bit" : "signed 16-bit"));
  std::printf("channels:         %d\n", channels);
  std::printf("clock rate:       %.6g Hz\n", rate);
  std::printf("samples per scan: %d\n", scan_samples);
  std::printf("scans:            %d\n", scans);
  std::printf("sample sets:      %.0f\n", samples);
  // The cut-short line only appears while data_start is still 0 or more. OpenSource sets it to -1
  // when the library read a file the probe doubted.
  if (source.probe.trailing_bytes > 0 && source.probe.data_start >= 0) {
    std::printf("unread bytes:     %lld at the end, less than a whole %s (the recording was cut short)\n",
                static_cast<long long>(source.probe.trailing_bytes), format == 5 ? "sample set" : "scan");
  }
  PrintStart(format, source.probe);
  // A clock rate of zero or below is never divided by. 25 sample sets at 50 Hz give 0.500000 s.
  if (rate > 0.0) {
    std::printf("duration:         %.6f s\n", samples / rate);
  } else {
    std::printf("duration:         unknown (no clock rate)\n");
  }
  std::printf("\n   #  %-20s %-10s %-14s %12s %6s  polynomial\n", "name", "units", "conversion", "counts/volt",
              "offset");
  for (int ch = 1; ch <= channels; ++ch) PrintChannel(ch);
  // Closes the read file that OpenSource opened.
  TAVIO_CloseReadFile();
  return 0;
}
