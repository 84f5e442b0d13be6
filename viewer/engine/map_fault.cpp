// The SIGBUS handler behind ReadMapped.
#include "map_fault.h"

#include <signal.h>

#include <cstdint>

namespace trendel {

namespace {

// One thread: the engine's.  Volatile because the handler reads them.
sigjmp_buf* volatile armed_env = nullptr;
const char* volatile armed_begin = nullptr;
const char* volatile armed_end = nullptr;
int scopes = 0;
struct sigaction previous_action;

void RestorePrevious() { sigaction(SIGBUS, &previous_action, nullptr); }

/*
 * OnBusError --
 *   SIGBUS handler: a fault inside the armed range jumps back into
 *   ReadMapped; any other is handed to the previous disposition by putting
 *   it back and returning, so that the faulting access runs again under it.
 * Results:
 *   None.
 * Side effects:
 *   May jump; may restore the previous handler.
 */
void OnBusError(int, siginfo_t* info, void*) {
  const char* at = static_cast<const char*>(info->si_addr);
  sigjmp_buf* env = armed_env;
  if (env != nullptr && at >= armed_begin && at < armed_end) {
    armed_env = nullptr;
    siglongjmp(*env, 1);
  }
  RestorePrevious();
}

}  // namespace

MapFaultScope::MapFaultScope() {
  if (scopes++ > 0) return;
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  // SA_NODEFER: the jump out of the handler leaves SIGBUS unblocked although
  // ReadMapped does not save and restore the signal mask.
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &previous_action);
}

MapFaultScope::~MapFaultScope() {
  if (--scopes > 0) return;
  armed_env = nullptr;
  RestorePrevious();
}

void ArmMapFault(sigjmp_buf* env, const void* begin, size_t length) {
  armed_begin = static_cast<const char*>(begin);
  armed_end = static_cast<const char*>(begin) + length;
  armed_env = env;
}

void DisarmMapFault() { armed_env = nullptr; }

}  // namespace trendel
