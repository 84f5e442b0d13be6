// Translation of a recording into another format from the Python module,
// through the library's own translator.
#include "translation.h"

#include <strings.h>

#include "library_lock.h"
#include "module_error.h"
#include "recording.h"
#include "tavio.h"
#include "writer.h"

namespace orvela::python {

namespace {

// Output formats by name, with the codes the translator takes.
struct OutputFormat {
  const char* name;
  int code;
};
constexpr OutputFormat kOutputFormats[] = {
    {"Velmont", 1}, {"VelmontEnhanced", 2}, {"KEPR", 5}, {"DIZ", 6}, {"DIZ_NOHEADER", 7},
};

}  // namespace

int OutputFormatCode(const std::string& name) {
  for (const OutputFormat& format : kOutputFormats) {
    if (strcasecmp(name.c_str(), format.name) == 0) return format.code;
  }
  return 0;
}

void Translate(const std::string& source, const std::string& destination, int format, double first, double end) {
  CheckReadableFile(source);
  std::lock_guard<std::mutex> lock(LibraryLock());
  // Translation writes through the write context the open writer holds.
  if (AnyWriterOpen())
    throw ModuleError(ErrorKind::kRuntime, "a Writer is open: the data file library writes one file at a time; "
                                           "close it before translating");
  const int rc = TAVIO_TranslateSubFile(destination.c_str(), source.c_str(), format, first, end);
  if (rc != 0) throw LibraryError("cannot translate " + source + " into " + destination, rc, source);
}

}  // namespace orvela::python
