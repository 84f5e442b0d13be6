// Parsing the exporter's command line and naming its default output.
#include "export_options.h"

#include <cerrno>
#include <cstdlib>
#include <tuple>

namespace tarvik_export {

namespace {

// -F, -S1, -S2 and -O take a value; -X, -E and -B are flags, as the usage text shows.
constexpr orvela::tools::OptionSpec kOptions[] = {
    {"-F", true}, {"-S1", true}, {"-S2", true}, {"-O", true}, {"-X", false}, {"-E", false}, {"-B", false},
};

// A whole decimal number, nothing else in the text.
bool ParseWholeNumber(const std::string& text, int64_t* value) {
  // An empty text is refused; a lone sign passes the digit loop but strtoll consumes nothing, so
  // end equals the start and it is refused too.
  if (text.empty()) return false;
  // Only an optional sign and then digits pass, so " 5", "5x" and "0x10" are refused before
  // strtoll, which would otherwise skip leading blanks.
  for (size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  // errno is cleared so that an overflow is seen: "99999999999999999999" sets ERANGE and is
  // refused.
  errno = 0;
  char* end = nullptr;
  const long long n = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str() || *end != '\0') return false;
  *value = n;
  return true;
}

}  // namespace

const orvela::tools::ToolText kToolText = {
    kProgramName,
    "Usage: TarvikExport.exe -F PATH -S1 FIRST -S2 LAST [-X] [-E] [-B] [-O OUT]\n",
    "Export sample sets FIRST to LAST (numbered from 1, both included) of a\n"
    "recorded data file or KEPR container, as tab-separated text or as a\n"
    "recording of its own.  The viewer runs it for File -> Export.\n"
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
    "  --help      print this help and exit\n"
    "  --version   print the version and exit\n"
    "\n"
    "Text output has one row per sample set: the time in seconds from the\n"
    "recording's first sample set, then one value per channel, separated by\n"
    "TABs; every number is written in the shortest form that reads back as the\n"
    "same double.  An earlier output of the same name is replaced; the output\n"
    "appears only once it is complete, and the recording itself is never\n"
    "written.\n"
    "\n"
    "Exit status:\n"
    "  0  the output was written; its path is printed on standard output\n"
    "  1  the recording cannot be read, the range lies outside it or is\n"
    "     reversed, or the output cannot be written (a message on standard\n"
    "     error, and no output file)\n"
    "  2  wrong command line\n",
};

// Returns an exit status (0 or more) when the program should stop now, for --help, --version or a
// bad command line, and -1 when *options is filled and the export should go on; *options is
// written only in that last case.
int ParseOptions(int argc, char** argv, ExportOptions* options) {
  const orvela::tools::CommandLine line = orvela::tools::ParseCommandLine(argc, argv, kOptions);
  if (const int status = orvela::tools::AnswerCommandLine(kToolText, line); status >= 0) return status;
  if (!line.operands.empty())
    return orvela::tools::UsageError(kToolText, "unexpected argument \"" + line.operands[0] + "\"");
  ExportOptions o;
  // An empty value such as -F "" is refused by its option's name, before the -F check below, which
  // would otherwise report no recording.
  for (const char* name : {"-F", "-O"}) {
    const std::string* value = line.Option(name);
    if (value != nullptr && value->empty()) {
      return orvela::tools::UsageError(kToolText, std::string("option ") + name + " needs a file name");
    }
  }
  if (const std::string* v = line.Option("-F")) o.source = *v;
  if (const std::string* v = line.Option("-O")) o.output = *v;
  o.header_row = line.Option("-X") != nullptr;
  o.eu = line.Option("-E") != nullptr;
  o.binary = line.Option("-B") != nullptr;
  if (o.source.empty()) return orvela::tools::UsageError(kToolText, "no recording given (-F PATH)");
  const std::string* first = line.Option("-S1");
  const std::string* last = line.Option("-S2");
  if (first == nullptr || last == nullptr) {
    return orvela::tools::UsageError(kToolText, "no range of sample sets given (-S1 FIRST -S2 LAST)");
  }
  // Both numbers are checked here only for their form: a range such as -S1 5 -S2 2 passes and is
  // left to later checks.
  for (const auto& [name, text, value] :
       {std::tuple{"-S1", first, &o.first}, std::tuple{"-S2", last, &o.last}}) {
    if (!ParseWholeNumber(*text, value)) {
      return orvela::tools::UsageError(
          kToolText,
          std::string("option ") + name + " needs a whole sample-set number, not \"" + *text + "\"");
    }
  }
  *options = o;
  return -1;
}

// The extension is cut only from the file name: "/data/rec.dat" with 1, 5 and text gives
// "/data/rec_1-5.txt", while "/data/run.v2/rec" has its dot in a folder name and gives
// "/data/run.v2/rec_1-5.txt". A name with no dot is kept whole; ".hidden" has its dot at the
// name's start, which leaves "dir/_1-5.txt".
std::string DefaultOutputPath(const std::string& source, int64_t first, int64_t last, bool binary) {
  const size_t slash = source.rfind('/');
  const size_t name_at = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = source.rfind('.');
  const size_t end = (dot != std::string::npos && dot >= name_at) ? dot : source.size();
  return source.substr(0, end) + "_" + std::to_string(first) + "-" + std::to_string(last) +
         (binary ? ".bin" : ".txt");
}

}  // namespace tarvik_export
