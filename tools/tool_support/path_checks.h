// What stands in the way of reading or writing a path, in the words a user
// needs: the system's reason, or what the file's first bytes show.
#ifndef ORVELA_TOOLS_PATH_CHECKS_H
#define ORVELA_TOOLS_PATH_CHECKS_H

#include <cstdint>
#include <string>

#include "recording_probe.h"

namespace orvela::tools {

// Characters of a path the data file library keeps (its text fields hold 256
// with the terminating NUL).
inline constexpr size_t kLibraryPathRoom = 255;

// A file to be read, as it stands before the library opens it.
struct SourceFile {
  // Why it cannot be read: the system's reason (strerror) when it cannot be
  // opened, "not a regular file (...)", or the probe's problem; empty when
  // nothing is found.
  std::string problem;
  // True for a FIFO, socket or device: the library is not handed such a
  // file, whose reads may wait forever or never end.
  bool refused = false;
  int64_t size = -1;  // bytes, when it could be opened
  RecordingProbe probe;  // of its first bytes, when it could be opened
};

/*
 * InspectSource --
 *   Looks at the file `path` without giving it to the library: whether it
 *   exists and can be opened, and what its first kProbeBytes bytes show.
 * Results:
 *   The file as it stands.
 * Side effects:
 *   Opens and reads the file (never a FIFO or device).
 */
SourceFile InspectSource(const std::string& path);

/*
 * WriteProblem --
 *   Finds why `path` cannot be created or written, without creating it: a
 *   path longer than the library keeps, a folder in the way, a folder that
 *   does not exist, missing permission.
 * Results:
 *   The reason, or an empty string when nothing is found.
 * Side effects:
 *   None.
 */
std::string WriteProblem(const std::string& path);

// The folder part of `path` ("." for a bare name, "/" for the root).
std::string FolderOf(const std::string& path);

}  // namespace orvela::tools

#endif
