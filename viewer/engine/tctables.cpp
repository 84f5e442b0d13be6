// The thermocouple table file "tctables.txt": where it is looked for, its
// parser, the message when it is found nowhere, and the table lookups.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "dynlib.h"
#include "engine.h"
#include "et.h"
#include "message_box.h"

namespace trendel {

QELTHERMOCOUPLE QelThermoTables[kNumTables][kTableEntries];
int QelNumThermoTableEntries[kNumTables];
QELRTD QelRtdTables[kNumTables][kTableEntries];
int QelNumRtdTableEntries[kNumTables];
int QelThermoTablesRead = 0;
bool tablesMissingTold = false;

namespace {

enum class Section { kNone, kThermo, kRtd };

}  // namespace

std::string ProgramFolder() {
  const std::string self = orvela::platform::ProgramFileName();
  const size_t slash = self.rfind('/');
  return slash == std::string::npos ? std::string() : self.substr(0, slash == 0 ? 1 : slash);
}

/*
 * ParseTcTablesIn --
 *   Reads "tctables.txt" from the working folder, or, when it is not there,
 *   from `program_folder` (the folder that holds the program, where the
 *   build and the install put it), so that the viewer started from any
 *   folder finds its tables.
 * Results:
 *   0 when one of the two was read, -1 when neither can be opened.
 * Side effects:
 *   Refills the tables from the file read.
 */
int ParseTcTablesIn(const std::string& program_folder) {
  if (ParseTcTablesFrom("tctables.txt") == 0) return 0;
  if (program_folder.empty()) return -1;
  return ParseTcTablesFrom((program_folder + "/tctables.txt").c_str());
}

int ParseTcTables() { return ParseTcTablesIn(ProgramFolder()); }

std::string MissingTablesMessage(const std::string& program_folder) {
  char cwd[PATH_MAX];
  const std::string work = getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".";
  return "The thermocouple tables \"tctables.txt\" were found neither in the working folder " + work +
         " nor in the program's folder " + (program_folder.empty() ? "(unknown)" : program_folder) +
         ". Thermocouple channels are shown as 0 degrees C plus their adder until the file is in one of"
         " these folders and the recording is loaded again.";
}

/*
 * TellMissingTables --
 *   Tells the user, once in the program's life, that no table file was
 *   found, when the file just loaded has a thermocouple channel (other
 *   files do not need the tables).  The script's procedure tables_missing
 *   shows the message; without it (a script of its own) it goes to
 *   standard error, so that it is never lost.
 * Results:
 *   None.
 * Side effects:
 *   Sets tablesMissingTold; runs the script.
 */
void TellMissingTables(const std::string& program_folder) {
  if (tablesMissingTold || QelThermoTablesRead) return;
  bool thermocouple = false;
  for (int c = 0; c < ChannelCount && c < MAX_CHANNELS; ++c)
    if (iConversionType[c] >= CONV_TYPE_B && iConversionType[c] <= CONV_TYPE_T) thermocouple = true;
  if (!thermocouple) return;
  tablesMissingTold = true;
  const std::string text = MissingTablesMessage(program_folder);
  if (Et_Interp == nullptr || Et_EvalF(Et_Interp, "tables_missing \"%q\"", text.c_str()) != TCL_OK)
    orvela::platform::ShowMessageOnStderr("Trendel", text.c_str());
}

/*
 * ParseTcTablesFrom --
 *   Reads a table file of " ITS-90" (thermocouple) and " Table" (RTD)
 *   sections of "temperature, value" rows.
 * Results:
 *   0 when the file was read, -1 when it cannot be opened.
 * Side effects:
 *   Refills the tables.  Rows before the first section, sections beyond the
 *   tenth of a kind and rows beyond the 2000th of a section are dropped.
 */
int ParseTcTablesFrom(const char* path) {
  FILE* fp = OpenRegularFile(path, "r");
  if (fp == nullptr) return -1;
  for (int t = 0; t < kNumTables; ++t) QelNumThermoTableEntries[t] = QelNumRtdTableEntries[t] = 0;
  int thermo_sections = 0;
  int rtd_sections = 0;
  Section section = Section::kNone;
  int table = -1;  // -1: rows are dropped
  char line[1024];
  char skipped[1024];
  while (freadln(&fp, line, sizeof line) >= 0) {
    if (cmpnstr(line, " ITS-90", 7) == 0 || cmpnstr(line, " Table", 6) == 0) {
      const bool thermo = cmpnstr(line, " ITS-90", 7) == 0;
      freadln(&fp, skipped, sizeof skipped);
      freadln(&fp, skipped, sizeof skipped);
      int& count = thermo ? thermo_sections : rtd_sections;
      section = thermo ? Section::kThermo : Section::kRtd;
      table = count < kNumTables ? count : -1;
      ++count;
      if (table >= 0) (thermo ? QelNumThermoTableEntries : QelNumRtdTableEntries)[table] = 0;
      if (fp == nullptr) break;
      continue;
    }
    trim(line);
    if (line[0] == '\0') continue;
    STR words[3];
    if (dword(line, ",", words, 2) < 2) continue;
    trim(words[0]);
    trim(words[1]);
    if (section == Section::kNone || table < 0) continue;
    const double temp = fval(words[0]);
    const double value = fval(words[1]);
    if (section == Section::kThermo) {
      int& n = QelNumThermoTableEntries[table];
      if (n >= kTableEntries) continue;
      QelThermoTables[table][n++] = QELTHERMOCOUPLE{temp, value};
    } else {
      int& n = QelNumRtdTableEntries[table];
      if (n >= kTableEntries) continue;
      QelRtdTables[table][n++] = QELRTD{temp, value};
    }
  }
  if (fp != nullptr) std::fclose(fp);
  return 0;
}

/*
 * QelConvertMvToDegC --
 *   Interpolates a temperature from millivolts in thermocouple table t.
 * Results:
 *   Degrees C; the last entry's temperature above the table, the first
 *   entry's below it, 0.0 for an empty or unknown table.
 * Side effects:
 *   None.
 */
double QelConvertMvToDegC(int t, double mv) {
  if (t < 0 || t >= kNumTables) return 0.0;
  const int n = QelNumThermoTableEntries[t];
  if (n <= 0) return 0.0;
  const QELTHERMOCOUPLE* e = QelThermoTables[t];
  for (int i = 0; i < n; ++i) {
    if (e[i].mv > mv) {
      if (i == 0) return e[0].temp;  // below the table: clamp to its first entry
      return e[i - 1].temp + (mv - e[i - 1].mv) * (e[i].temp - e[i - 1].temp) / (e[i].mv - e[i - 1].mv);
    }
  }
  return e[n - 1].temp;
}

/*
 * QelConvertDegCToMv --
 *   Interpolates millivolts from degrees C in table t, whose entries run in
 *   steps of one degree from its first temperature.
 * Results:
 *   Millivolts; 0.0 at or above the table's end or for an empty table; the
 *   first segment extended down to one degree below the first entry; the
 *   first entry's millivolts further below.
 * Side effects:
 *   None.
 */
double QelConvertDegCToMv(int t, double degc) {
  if (t < 0 || t >= kNumTables) return 0.0;
  const int n = QelNumThermoTableEntries[t];
  if (n <= 0) return 0.0;
  const QELTHERMOCOUPLE* e = QelThermoTables[t];
  if (!(degc == degc)) return 0.0;
  // Truncation toward zero selects the segment: for a negative temperature
  // with a fraction the one above it, so that down to one degree below the
  // first entry the first segment is extended (-270.5 with a table from
  // -270 uses the entries for -270 and -269).  Only further below does the
  // lookup clamp to the first entry.
  const double steps = static_cast<double>(static_cast<long long>(degc > 1e15 ? 1e15 : (degc < -1e15 ? -1e15 : degc))) - e[0].temp;
  if (steps >= n) return 0.0;
  const long long i = static_cast<long long>(steps) + 1;
  if (i >= n) return 0.0;
  if (i < 1) return e[0].mv;  // below the table: clamp to its first entry
  const double span = e[i].temp - e[i - 1].temp;
  if (span == 0.0) return e[i - 1].mv;
  return e[i - 1].mv + (degc - e[i - 1].temp) * (e[i].mv - e[i - 1].mv) / span;
}

}  // namespace trendel
