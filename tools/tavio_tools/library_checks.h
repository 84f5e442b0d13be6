// Checks of what the data file library loads and opens on its own: the
// container library and the sensor file that calibrates a container's
// polynomial channels.  They run after the library refused or fell back, to
// say why.
#ifndef ORVELA_TAVIO_TOOLS_LIBRARY_CHECKS_H
#define ORVELA_TAVIO_TOOLS_LIBRARY_CHECKS_H

#include <string>
#include <vector>

#include "recording_probe.h"

namespace orvela::tools {

/*
 * ContainerLibraryProblem --
 *   Tries to load the container library the way the data file library does:
 *   "./kepr.so" in the working folder, else kepr.so beside tavio.so.
 * Results:
 *   An empty string when one of them loads; else "container library kepr.so
 *   not found in FOLDER or beside tavio.so (in FOLDER)", or, for a file that
 *   is there but does not load, the loader's reason.
 * Side effects:
 *   May load the container library into the process (it stays loaded, as
 *   the data file library's own copy does).
 */
std::string ContainerLibraryProblem();

// The default sensor file of the loaded eu.so: program_files/sensor.xml in
// the parent of its folder; empty when eu.so is not found.
std::string SensorFilePath();

/*
 * CalibrationWarnings --
 *   For the container open for reading (described by `probe`): the
 *   polynomial channels that kept the library's default calibration (EU =
 *   volts) because their calibration data set could not be read, each with
 *   the reason, naming the sensor file.
 * Results:
 *   One warning per such channel (none for other forms).
 * Side effects:
 *   Opens the sensor file through eu when it can be opened, which writes it
 *   back when closed, as the library's own reading did.
 */
std::vector<std::string> CalibrationWarnings(const RecordingProbe& probe);

}  // namespace orvela::tools

#endif
