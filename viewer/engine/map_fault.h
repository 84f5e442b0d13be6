// Reading a mapped file that another program shortens meanwhile.  The pages
// past its new end are gone, and touching them raises SIGBUS, which would end
// the viewer.  ReadMapped runs a reading step with that fault turned into a
// false result: the loaders then treat the file as ending there, as they do
// when a read() comes back short.
#ifndef TRENDEL_ENGINE_MAP_FAULT_H
#define TRENDEL_ENGINE_MAP_FAULT_H

#include <setjmp.h>
#include <cstddef>

namespace trendel {

// Installs the SIGBUS handler for its lifetime (one computation) and puts the
// previous disposition back afterwards.  Nests.
class MapFaultScope {
 public:
  MapFaultScope();
  ~MapFaultScope();
  MapFaultScope(const MapFaultScope&) = delete;
  MapFaultScope& operator=(const MapFaultScope&) = delete;
};

// Arms / disarms the jump taken when a read of [begin, begin + length)
// faults.  Used by ReadMapped only.
void ArmMapFault(sigjmp_buf* env, const void* begin, size_t length);
void DisarmMapFault();

// Runs step() (which may read only [begin, begin + length) from the mapping
// and must own nothing that needs a destructor: a fault leaves it by a jump).
// Returns false when the read faulted; the step then ended part way.  Only
// inside a MapFaultScope; elsewhere a fault ends the program as before.
template <class Step>
bool ReadMapped(const void* begin, size_t length, Step&& step) {
  sigjmp_buf env;
  // The signal mask is not saved (no system call per block): the handler runs
  // with SIGBUS unblocked, so nothing is left blocked after the jump.
  if (sigsetjmp(env, 0) != 0) return false;
  ArmMapFault(&env, begin, length);
  step();
  DisarmMapFault();
  return true;
}

}  // namespace trendel

#endif
