// The exporter's command line: which recording, which sample sets, which
// form of output and where it goes.
#ifndef TARVIK_EXPORT_EXPORT_OPTIONS_H
#define TARVIK_EXPORT_EXPORT_OPTIONS_H

#include <cstdint>
#include <string>

namespace tarvik_export {

inline constexpr char kProgramName[] = "TarvikExport.exe";

// What the command line asks for.
struct ExportOptions {
  enum class Action { kExport, kHelp, kVersion };
  Action action = Action::kExport;
  std::string source;       // -F: the recording
  int64_t first = 0;        // -S1: 1-based number of the first sample set
  int64_t last = 0;         // -S2: 1-based number of the last sample set (included)
  bool header_row = false;  // -X: a first row naming the columns (text)
  bool eu = false;          // -E: engineering units instead of counts (text)
  bool binary = false;      // -B: a "Velmont" recording instead of text
  std::string output;       // -O: the output file; empty for the default name
};

// Parses argv[1..argc-1].  Returns true and fills *options, or false with a
// one-line reason in *error (the caller adds the usage and exits with 2).
bool ParseOptions(int argc, const char* const argv[], ExportOptions* options, std::string* error);

// The usage text that --help prints.
const char* UsageText();

// The one-line synopsis, for messages about a wrong command line.
const char* Synopsis();

// The output path when -O is not given: beside the recording, its file name
// up to the last "." followed by "_FIRST-LAST.txt" or ".bin".
std::string DefaultOutputPath(const std::string& source, int64_t first, int64_t last, bool binary);

}  // namespace tarvik_export

#endif
