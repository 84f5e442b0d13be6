// mktctables: writes the viewer's thermocouple table file "tctables.txt" from
// eu's ITS-90 tables.
//
// The file holds eight sections in the order B, E, J, K, N, R, S, T (the
// order in which the viewer fills its tables).  Each section is a header line
// starting with " ITS-90" (leading blank included) that names the type, two
// column-heading lines the viewer skips, then one "degC,mV" row per whole
// degree.  Both numbers are plain decimals, because the viewer's number
// reader takes no exponent; the millivolts carry five decimals.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "command_line.h"
#include "tc_tables.h"

namespace {

using orvela::eu::kTcTableCount;
using orvela::eu::kTcTables;

constexpr orvela::tools::ToolText kText = {
    "mktctables",
    "Usage: mktctables [OPTION]... [OUTPUT]\n",
    "Write the viewer's thermocouple table file OUTPUT (default \"tctables.txt\" in\n"
    "the working folder) from the ITS-90 tables of the engineering-units library:\n"
    "for each of the types B, E, J, K, N, R, S and T a header line, two column\n"
    "headings and one \"degC,mV\" row per whole degree.  The file is written beside\n"
    "OUTPUT first and renamed into place, so that a reader never sees half of it.\n"
    "The build writes it into the folder of the programs; installed, it lies beside\n"
    "the viewer, which reads it from its working folder.\n"
    "\n"
    "Options:\n"
    "  --help       print this help and exit\n"
    "  --version    print the version and exit\n"
    "  --           end the options (for an OUTPUT whose name starts with \"-\")\n"
    "\n"
    "Exit status:\n"
    "  0  OUTPUT was written\n"
    "  1  OUTPUT cannot be written\n"
    "  2  bad usage\n",
};

std::string Row(double celsius, double millivolts) {
  // Rows hold whole degrees and values of exactly five decimals, so %.0f and
  // %.5f print them as stored; a zero is written without a sign.
  char line[64];
  if (millivolts == 0.0) millivolts = 0.0;
  std::snprintf(line, sizeof line, "%.0f,%.5f\n", celsius, millivolts);
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  const orvela::tools::CommandLine line = orvela::tools::ParseCommandLine(argc, argv, {});
  if (const int status = orvela::tools::AnswerCommandLine(kText, line); status >= 0) return status;
  if (line.operands.size() > 1) return orvela::tools::UsageError(kText, "expects at most one OUTPUT");
  const std::string path = line.operands.empty() ? "tctables.txt" : line.operands[0];
  if (path.empty()) return orvela::tools::UsageError(kText, "OUTPUT is empty");
  std::string text;
  for (int i = 0; i < kTcTableCount; ++i) {
    const auto& t = kTcTables[i];
    text += std::string(" ITS-90 Table for type ") + t.letter + " thermocouples\n";
    text += "Reference junction at 0 degC\n";
    text += "degC,mV\n";
    for (int r = 0; r < t.rows; ++r) text += Row(t.row[r].celsius, t.row[r].millivolts);
  }
  // Written beside the target and renamed into place, so that a reader never
  // sees half a file.
  const std::string temporary = path + ".tmp";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (f == nullptr) {
    std::fprintf(stderr, "mktctables: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return 1;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  int error = written ? 0 : (errno != 0 ? errno : EIO);
  if (std::fclose(f) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    std::fprintf(stderr, "mktctables: cannot write %s: %s\n", path.c_str(), std::strerror(error));
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
