// ExportTo: runs the outside exporter on the display range of the loaded
// file.  The exporter is started directly (no shell), each word of its
// command line one argument and the data file path one argument whatever
// characters it holds, and the command waits for it.  It is looked for beside
// the running program first, so that an installed viewer finds its own
// exporter, then on PATH.  GetDisplayLines tells a script which sample sets
// an export would take.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "commands.h"
#include "engine.h"
#include "et.h"
#include "process.h"

namespace trendel {

namespace {

constexpr char kExporter[] = "TarvikExport.exe";

struct ExportRange {
  bool valid;
  uint64_t first;
  uint64_t last;
};

ExportRange CurrentRange() {
  if (endtime < starttime || starttime < startsec || endtime > endsec) return {false, 0, 0};
  return {true, TimeToLine(starttime), TimeToLine(endtime)};
}

// The exporter's arguments after its name; the path goes in as it is (the
// Windows form's "/" to "\" step is the identity here).
std::vector<std::string> ExportArguments(const char* path, int mode, const ExportRange& range) {
  std::vector<std::string> args = {kExporter, "-F", path, "-S1", std::to_string(range.first + 1), "-S2",
                                   std::to_string(range.last + 1)};
  if (mode != 2) {
    args.push_back("-X");
    args.push_back("-E");
    if (mode == 0) args.push_back("-B");
  }
  return args;
}

// The folder searched for the exporter before PATH.
std::string& ExporterFolder() {
  static std::string folder = ProgramFolder();
  return folder;
}

}  // namespace

void SetExporterFolder(const std::string& folder) { ExporterFolder() = folder; }

std::string ExporterFile() {
  const std::string& folder = ExporterFolder();
  if (!folder.empty()) {
    const std::string beside = folder + "/" + kExporter;
    if (access(beside.c_str(), X_OK) == 0) return beside;
  }
  return kExporter;
}

std::string ExportCommandLine(const char* path, int mode) {
  const ExportRange range = CurrentRange();
  if (!range.valid) return {};
  std::string line;
  for (const auto& arg : ExportArguments(path, mode, range)) {
    if (!line.empty()) line += ' ';
    line += arg;
  }
  return line;
}

/* ExportTo path mode -- runs the exporter on the display range; the command
 * succeeds whether or not the exporter could be started. */
int ExportToCmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]) {
  try {
    if (argc != 3) {
      Et_SetResultF(interp, "wrong # of args: %s", argv[0]);
      return TCL_ERROR;
    }
    const char* p = argv[2];
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '+' || *p == '-') ++p;
    if (*p < '0' || *p > '9') {
      Et_SetResultF(interp, "expected integer but got \"%s\"", argv[2]);
      return TCL_ERROR;
    }
    const int mode = static_cast<int>(std::strtol(argv[2], nullptr, 10));
    const ExportRange range = CurrentRange();
    if (range.valid) {
      orvela::platform::RunProgramFileAndWait(ExporterFile(), ExportArguments(argv[1], mode, range));
    }
    Tcl_ResetResult(interp);
    return TCL_OK;
  } catch (...) {
    Et_SetResultF(interp, "%s", "export failed");
    return TCL_ERROR;
  }
}

/* GetDisplayLines -- the numbers (from 1) of the first and last sample sets
 * of the display range, as ExportTo passes them to the exporter; empty when
 * the range lies outside the file (ExportTo then does nothing). */
int GetDisplayLinesCmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]) {
  try {
    if (argc != 1) {
      Et_SetResultF(interp, "wrong # of args: %s", argv[0]);
      return TCL_ERROR;
    }
    if (ChannelCount == 0) {
      Et_SetResultF(interp, "%s", "No File Loaded");
      return TCL_ERROR;
    }
    const ExportRange range = CurrentRange();
    if (range.valid) {
      Et_SetResultF(interp, "%llu %llu", static_cast<unsigned long long>(range.first + 1),
                    static_cast<unsigned long long>(range.last + 1));
    } else {
      Tcl_ResetResult(interp);
    }
    return TCL_OK;
  } catch (...) {
    Et_SetResultF(interp, "%s", "export failed");
    return TCL_ERROR;
  }
}

}  // namespace trendel
