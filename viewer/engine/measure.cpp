// The measuring commands: the values of the channels at one time (a cursor)
// and exact statistics of the channels between two times.  Their numbers
// are written in the shortest form that reads back as the same double, since
// they are for measuring, and their times as the viewer's time texts.
#include <charconv>
#include <string>
#include <vector>

#include "command_support.h"
#include "commands.h"
#include "engine.h"
#include "range_stats.h"

namespace trendel {

namespace {

// Appends a number as the shortest text that reads back as the same double
// ("inf", "-inf" and "nan" for values that are not finite).
void AppendNumber(std::string* out, double v) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, v);
  out->append(text, result.ptr);
}

void AppendTime(std::string* out, double t) {
  char text[96];
  FormatSeconds(t, text, sizeof text);
  out->append(text);
}

double LineTime(uint64_t line) { return startsec + static_cast<double>(line) * g_dClockPeriod; }

// Reads a time argument that must lie within the file.
bool ReadTime(Tcl_Interp* interp, const char* text, double* t) {
  cBcdTime parser;
  *t = parser.parseTimeStamp(text);
  if (TimeWithinFile(*t)) return true;
  Et_SetResultF(interp, "Time %s is not within file range", text);
  return false;
}

// Reads a list of channel numbers (words separated by white space) into
// table indices, applying the channel mapping.
bool ReadChannels(Tcl_Interp* interp, const char* text, std::vector<int>* indices) {
  indices->clear();
  const char* p = text;
  std::string word;
  while (*p != '\0') {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    if (*p == '\0') break;
    word.clear();
    while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') word += *p++;
    int channel = 0;
    if (!ReadInt(interp, word.c_str(), &channel)) return false;
    if (channel < 1 || channel > ChannelCount) {
      InvalidChannel(interp, channel);
      return false;
    }
    indices->push_back(mapped_channel(channel) - 1);
  }
  return true;
}

void SetResult(Tcl_Interp* interp, const std::string& text) { Et_SetResultF(interp, "%s", text.c_str()); }

}  // namespace

/* GetCursorValues time channels -- the time text of the sample set nearest
 * to the time, then the EU value of each listed channel in it. */
int GetCursorValuesCmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]) {
  return Guard(interp, [&] {
    if (argc != 3) return WrongArgs(interp, argv);
    if (!FileLoaded()) return Fail(interp, kNoFile);
    double t = 0.0;
    std::vector<int> channels;
    if (!ReadTime(interp, argv[1], &t) || !ReadChannels(interp, argv[2], &channels)) return TCL_ERROR;
    std::string text;
    if (numlines == 0) {
      // No sample set: the file's start, and no value for any channel.
      AppendTime(&text, startsec);
      for (size_t i = 0; i < channels.size(); ++i) text += " {}";
      SetResult(interp, text);
      return TCL_OK;
    }
    const uint64_t line = NearestLine(t);
    std::vector<double> values;
    if (!ReadSampleSet(line, channels, &values)) {
      Et_SetResultF(interp, "File %s Not Found", fileParse.fname);
      return TCL_ERROR;
    }
    AppendTime(&text, LineTime(line));
    for (double v : values) {
      text += ' ';
      AppendNumber(&text, v);
    }
    SetResult(interp, text);
    return TCL_OK;
  });
}

/* GetRangeStats start end channels -- the number of sample sets from the one
 * nearest to start to the one nearest to end, then per listed channel
 * {min max mean rms mintime maxtime}. */
int GetRangeStatsCmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]) {
  return Guard(interp, [&] {
    if (argc != 4) return WrongArgs(interp, argv);
    if (!FileLoaded()) return Fail(interp, kNoFile);
    if (CalculationRunning()) return Fail(interp, kBusy);
    double t1 = 0.0, t2 = 0.0;
    std::vector<int> channels;
    if (!ReadTime(interp, argv[1], &t1) || !ReadTime(interp, argv[2], &t2) ||
        !ReadChannels(interp, argv[3], &channels))
      return TCL_ERROR;
    std::string text;
    if (numlines == 0) {
      text = "0";
      for (size_t i = 0; i < channels.size(); ++i) text += " {}";
      SetResult(interp, text);
      return TCL_OK;
    }
    uint64_t first = NearestLine(t1);
    uint64_t last = NearestLine(t2);
    if (first > last) std::swap(first, last);
    if (channels.empty()) {
      // Nothing to read: the count of the whole range.
      SetResult(interp, std::to_string(last - first + 1));
      return TCL_OK;
    }
    RangeStats stats;
    {
      const CalculationScope scope;
      if (!ComputeRangeStats(first, last, channels, StatsMethod::kAuto, &stats)) {
        Et_SetResultF(interp, "File %s Not Found", fileParse.fname);
        return TCL_ERROR;
      }
    }
    text = std::to_string(stats.lines);
    for (const ChannelStats& s : stats.channels) {
      text += " {";
      AppendNumber(&text, s.min);
      text += ' ';
      AppendNumber(&text, s.max);
      text += ' ';
      AppendNumber(&text, s.mean);
      text += ' ';
      AppendNumber(&text, s.rms);
      text += ' ';
      AppendTime(&text, LineTime(s.min_line));
      text += ' ';
      AppendTime(&text, LineTime(s.max_line));
      text += '}';
    }
    SetResult(interp, text);
    return TCL_OK;
  });
}

}  // namespace trendel
