// What the engine's command files share: the messages of the command set,
// argument reading, the file-range check of time arguments and the mark of
// a running computation.  Defined in commands.cpp.
#ifndef TRENDEL_ENGINE_COMMAND_SUPPORT_H
#define TRENDEL_ENGINE_COMMAND_SUPPORT_H

#include <tcl.h>

#include <exception>

#include "et.h"

namespace trendel {

inline constexpr char kNoFile[] = "No File Loaded";
inline constexpr char kBusy[] = "Calculation in progress";

// Sets "wrong # of args: %s" with the command name as invoked; TCL_ERROR.
int WrongArgs(Tcl_Interp* interp, const char* const argv[]);
// Sets `message` as the result; TCL_ERROR.
int Fail(Tcl_Interp* interp, const char* message);
// Sets "%d is an invalid channel number"; TCL_ERROR.
int InvalidChannel(Tcl_Interp* interp, int channel);

// Reads an integer argument (leading blanks, a sign, decimal digits up to the
// first non-digit).  False, with a message set, for a text without digits or
// beyond an int.
bool ReadInt(Tcl_Interp* interp, const char* text, int* out);
// Reads a real argument exactly, exponent included.  False, with a message
// set, for a text without a number.
bool ReadReal(Tcl_Interp* interp, const char* text, double* out);

// True while a file is loaded (ChannelCount != 0).
bool FileLoaded();
// Sets the time text of `t` as the result.
void SetTimeResult(Tcl_Interp* interp, double t);
// True when `t` lies within startsec..endsec, or its "%f" text equals the
// "%f" text of either end (a time text read back from a result may differ
// from the end in the last bits).
bool TimeWithinFile(double t);

// True while a computation that reports progress runs: its reports run the
// script, which must then neither load a file nor start another one.
bool CalculationRunning();
// Marks such a computation for its lifetime: CalculationRunning() is true
// and `analyzing` is 1 (StopCalc clears it) until the scope ends.
class CalculationScope {
 public:
  CalculationScope();
  ~CalculationScope();
  CalculationScope(const CalculationScope&) = delete;
  CalculationScope& operator=(const CalculationScope&) = delete;
};

// Runs `body` with every exception turned into a Tcl error: nothing may
// unwind into the interpreter.
template <typename Body>
int Guard(Tcl_Interp* interp, Body body) {
  try {
    return body();
  } catch (const std::exception& e) {
    Et_SetResultF(interp, "%s", e.what());
  } catch (...) {
    Et_SetResultF(interp, "%s", "internal error");
  }
  return TCL_ERROR;
}

}  // namespace trendel

#endif
