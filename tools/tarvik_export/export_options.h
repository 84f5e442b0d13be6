// The exporter's command line: which recording, which sample sets, which
// form of output and where it goes.
#ifndef TARVIK_EXPORT_EXPORT_OPTIONS_H
#define TARVIK_EXPORT_EXPORT_OPTIONS_H

#include <cstdint>
#include <string>

#include "command_line.h"

namespace tarvik_export {

inline constexpr char kProgramName[] = "TarvikExport.exe";

// What the command line asks for.
struct ExportOptions {
  std::string source;       // -F: the recording
  int64_t first = 0;        // -S1: 1-based number of the first sample set
  int64_t last = 0;         // -S2: 1-based number of the last sample set (included)
  bool header_row = false;  // -X: a first row naming the columns (text)
  bool eu = false;          // -E: engineering units instead of counts (text)
  bool binary = false;      // -B: a "Velmont" recording instead of text
  std::string output;       // -O: the output file; empty for the default name
};

// What the program prints about itself (--help, --version, usage errors).
extern const orvela::tools::ToolText kToolText;

/*
 * ParseOptions --
 *   Reads the command line: -F PATH, -S1 FIRST, -S2 LAST (whole numbers),
 *   -X, -E, -B and -O OUT, in any order, besides --help and --version.
 * Results:
 *   -1 with *options filled when there is an export to run; else the exit
 *   status, after --help or --version was answered (0) or a mistake was
 *   reported with the usage on standard error (2).
 * Side effects:
 *   May print.
 */
int ParseOptions(int argc, char** argv, ExportOptions* options);

// The output path when -O is not given: beside the recording, its file name
// up to the last "." followed by "_FIRST-LAST.txt" or ".bin".
std::string DefaultOutputPath(const std::string& source, int64_t first, int64_t last, bool binary);

}  // namespace tarvik_export

#endif
