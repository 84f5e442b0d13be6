// Parsing the exporter's command line and naming its default output.
#include "export_options.h"

#include <cerrno>
#include <cstdlib>

namespace tarvik_export {

namespace {

constexpr char kSynopsis[] = "TarvikExport.exe -F PATH -S1 FIRST -S2 LAST [-X] [-E] [-B] [-O OUT]";

constexpr char kUsage[] =
    "Usage: TarvikExport.exe -F PATH -S1 FIRST -S2 LAST [-X] [-E] [-B] [-O OUT]\n"
    "Exports sample sets FIRST to LAST (numbered from 1, both included) of a\n"
    "recorded data file or KEPR container, as tab-separated text or as a\n"
    "recording of its own.\n"
    "\n"
    "Options:\n"
    "  -F PATH     the recording to export from\n"
    "  -S1 FIRST   number of the first sample set to export (from 1)\n"
    "  -S2 LAST    number of the last sample set to export (included)\n"
    "  -B          binary: write a \"Velmont\" recording of those sample sets with\n"
    "              the source's channels and the time of sample set FIRST; counts\n"
    "              are copied unchanged (-X and -E have no effect)\n"
    "  -E          text: values in engineering units (without it, raw counts)\n"
    "  -X          text: a first row naming the columns, \"Time (s)\" and\n"
    "              \"NAME (UNITS)\" for each channel\n"
    "  -O OUT      the output file (default: beside the recording, its name up to\n"
    "              the last \".\" followed by _FIRST-LAST.txt or _FIRST-LAST.bin)\n"
    "  --help      print this text and exit\n"
    "  --version   print the version and exit\n"
    "\n"
    "Text output has one row per sample set: the time in seconds from the\n"
    "recording's first sample set, then one value per channel, separated by\n"
    "TABs; every number is written in the shortest form that reads back as the\n"
    "same double.  An earlier output of the same name is replaced; the output\n"
    "appears only once it is complete, and the recording itself is never\n"
    "written.\n"
    "\n"
    "Exit status: 0 and the output's path on standard output; 1 when the\n"
    "recording cannot be read, the range lies outside it or is reversed, or the\n"
    "output cannot be written (a message on standard error, and no output\n"
    "file); 2 for a wrong command line.\n";

// A whole decimal number, nothing else in the text.
bool ParseWholeNumber(const char* text, int64_t* value) {
  if (text == nullptr || *text == '\0') return false;
  for (const char* p = (*text == '-' || *text == '+') ? text + 1 : text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  errno = 0;
  char* end = nullptr;
  const long long n = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0') return false;
  *value = n;
  return true;
}

}  // namespace

const char* UsageText() {
  return kUsage;
}

const char* Synopsis() {
  return kSynopsis;
}

bool ParseOptions(int argc, const char* const argv[], ExportOptions* options, std::string* error) {
  ExportOptions o;
  bool have_first = false;
  bool have_last = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options->action = ExportOptions::Action::kHelp;
      return true;
    }
    if (arg == "--version") {
      options->action = ExportOptions::Action::kVersion;
      return true;
    }
    if (arg == "-X") {
      o.header_row = true;
    } else if (arg == "-E") {
      o.eu = true;
    } else if (arg == "-B") {
      o.binary = true;
    } else if (arg == "-F" || arg == "-O" || arg == "-S1" || arg == "-S2") {
      if (i + 1 >= argc) {
        *error = "option " + arg + " needs a value";
        return false;
      }
      const char* value = argv[++i];
      if ((arg == "-F" || arg == "-O") && *value == '\0') {
        *error = "option " + arg + " needs a file name";
        return false;
      }
      if (arg == "-F") {
        o.source = value;
      } else if (arg == "-O") {
        o.output = value;
      } else {
        int64_t n = 0;
        if (!ParseWholeNumber(value, &n)) {
          *error = "option " + arg + " needs a whole sample-set number, not \"" + value + "\"";
          return false;
        }
        (arg == "-S1" ? o.first : o.last) = n;
        (arg == "-S1" ? have_first : have_last) = true;
      }
    } else {
      *error = "unknown option \"" + arg + "\"";
      return false;
    }
  }
  if (o.source.empty()) {
    *error = "no recording given (-F PATH)";
    return false;
  }
  if (!have_first || !have_last) {
    *error = "no range of sample sets given (-S1 FIRST -S2 LAST)";
    return false;
  }
  *options = o;
  return true;
}

std::string DefaultOutputPath(const std::string& source, int64_t first, int64_t last, bool binary) {
  const size_t slash = source.rfind('/');
  const size_t name_at = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = source.rfind('.');
  const size_t end = (dot != std::string::npos && dot >= name_at) ? dot : source.size();
  return source.substr(0, end) + "_" + std::to_string(first) + "-" + std::to_string(last) +
         (binary ? ".bin" : ".txt");
}

}  // namespace tarvik_export
