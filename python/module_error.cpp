// Messages of the module's failures, from the data file library's code table.
#include "module_error.h"

#include "tavio_codes.h"

namespace orvela::python {

// Gives the reason text that every library failure message of the module ends with, for codes with
// and without an entry in the library's table.
std::string LibraryReason(int code) {
  const char* message = tavio_code_message(code);
  // With no message for the code only the number remains, e.g. code 7 without an entry gives
  // "container library result 7".
  if (message == nullptr) return "container library result " + std::to_string(code);
  return "tavio code " + std::to_string(code) + ": " + message;
}

ModuleError LibraryError(const std::string& what, int code, const std::string& filename) {
  // Every negative code counts as a file failure along with the listed file codes, so it becomes
  // kOs; all other codes become kValue.
  const bool file_failure = code < 0 || code == TAVIO_E_FILE || code == TAVIO_E_NOT_OPEN || code == TAVIO_E_CLOSE ||
                            code == TAVIO_E_TEXT_WRITE || code == TAVIO_E_WRITE;
  return ModuleError(file_failure ? ErrorKind::kOs : ErrorKind::kValue, what + ": " + LibraryReason(code), code, 0,
                     filename);
}

}  // namespace orvela::python
