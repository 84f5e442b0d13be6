// The lock over the data file library's global state in the Python module:
// its read context (used while a recording is opened), its write context
// (used by the one open writer) and translation, which uses both.
#ifndef ORVELA_PYTHON_LIBRARY_LOCK_H
#define ORVELA_PYTHON_LIBRARY_LOCK_H

#include <mutex>

namespace orvela::python {

// Held by every call into the library's global state; never while Python
// code runs.
std::mutex& LibraryLock();

}  // namespace orvela::python

#endif
