// Failures of the Python module: a data file library result code or an
// operating-system error number, with the message the Python exception
// carries.  The bindings turn each kind into its Python exception class.
#ifndef ORVELA_PYTHON_MODULE_ERROR_H
#define ORVELA_PYTHON_MODULE_ERROR_H

#include <stdexcept>
#include <string>

namespace orvela::python {

// The Python exception class a failure becomes.
enum class ErrorKind {
  kOs,       // OSError (its subclass follows from the error number)
  kValue,    // ValueError
  kKey,      // KeyError
  kIndex,    // IndexError
  kRuntime,  // RuntimeError
};

class ModuleError : public std::runtime_error {
 public:
  // `code` is the library's result code (0 when none applies); `error_number`
  // the system's errno for kOs (0 when none); `filename` the file concerned.
  ModuleError(ErrorKind kind, const std::string& message, int code = 0, int error_number = 0,
              std::string filename = {})
      : std::runtime_error(message), kind_(kind), code_(code), errno_(error_number), filename_(std::move(filename)) {}

  ErrorKind Kind() const { return kind_; }
  int Code() const { return code_; }
  int ErrorNumber() const { return errno_; }
  const std::string& Filename() const { return filename_; }

 private:
  ErrorKind kind_;
  int code_;
  int errno_;
  std::string filename_;
};

// "tavio code N: <the code's message>", or for the container library's own
// negative results "container library result N".
std::string LibraryReason(int code);

// The exception for a failed library call: kOs for codes that report a file
// that could not be opened, created, written or closed (200, 201, 219, 221,
// 222, the container library's negative results), kValue for the others.
// The message is `what`, a colon and the library's reason.
ModuleError LibraryError(const std::string& what, int code, const std::string& filename = {});

}  // namespace orvela::python

#endif
