// Translation of a recording into another format: the data file library's
// translator, run under the module's lock.
#ifndef ORVELA_PYTHON_TRANSLATION_H
#define ORVELA_PYTHON_TRANSLATION_H

#include <string>

namespace orvela::python {

// The translator's code of an output format name ("Velmont" 1,
// "VelmontEnhanced" 2, "KEPR" 5, "DIZ" 6, "DIZ_NOHEADER" 7, without regard
// to case), or 0.
int OutputFormatCode(const std::string& name);

// Translates sample sets first .. end - 1 of `source` (end -1: to the last)
// into `destination` in the output format `format` (1 to 7).  Throws
// ModuleError: kRuntime while a writer is open, else the library's failure.
void Translate(const std::string& source, const std::string& destination, int format, double first, double end);

}  // namespace orvela::python

#endif
