// The lock over the data file library's global state.
#include "library_lock.h"

namespace orvela::python {

std::mutex& LibraryLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace orvela::python
