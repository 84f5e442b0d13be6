// Opening the file a tool reads, with a message that says why it cannot be
// read.
#ifndef ORVELA_TAVIO_TOOLS_SOURCE_FILE_H
#define ORVELA_TAVIO_TOOLS_SOURCE_FILE_H

#include <string>

#include "path_checks.h"

namespace orvela::tools {

/*
 * OpenSource --
 *   Opens `path` for reading through the data file library.  When it
 *   cannot, prints "TOOL: cannot read PATH: REASON (tavio code N: ...)" on
 *   standard error, the reason being the system's (the file cannot be
 *   opened), the file's (its first bytes fit no form, its header is cut
 *   short, ...) or the container library's.  A FIFO or device is not handed
 *   to the library.  For a container, warns about each polynomial channel
 *   whose calibration data set could not be read, naming the sensor file.
 * Results:
 *   true with the file open for reading; *file describes it either way.
 * Side effects:
 *   Replaces the library's read file; prints.
 */
bool OpenSource(const char* tool, const std::string& path, SourceFile* file);

}  // namespace orvela::tools

#endif
