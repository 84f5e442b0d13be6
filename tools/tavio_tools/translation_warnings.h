// What a translation into a KEPR container cannot carry over, said before it
// starts.
#ifndef ORVELA_TAVIO_TOOLS_TRANSLATION_WARNINGS_H
#define ORVELA_TAVIO_TOOLS_TRANSLATION_WARNINGS_H

#include <string>
#include <vector>

#include "recording_probe.h"

namespace orvela::tools {

/*
 * ContainerLosses --
 *   For the source open for reading: what a KEPR container made from it
 *   loses.  The container keeps no polynomial coefficients (so linear and
 *   polynomial calibrations go, each channel named), holds texts of at most
 *   31 characters, records no data type (signed samples read back as
 *   unsigned) and records the time of translation as its start.
 * Results:
 *   The warnings, one per line, without the tool's name.
 * Side effects:
 *   Reads the library's read description (and positions nothing).
 */
std::vector<std::string> ContainerLosses(const RecordingProbe& source_probe);

}  // namespace orvela::tools

#endif
