// Opening regular files only: the counterpart of the C runtime's fopen for
// callers that must not wait on a FIFO or take a folder or device for a file.
#ifndef ORVELA_PLATFORM_REGULAR_FILE_H
#define ORVELA_PLATFORM_REGULAR_FILE_H

#include <cstdio>

namespace orvela::platform {

// Opens `path` as a buffered stream when it names a regular file (a symbolic
// link to one is followed).  `mode` is "r"/"rb" (reading) or "w"/"wb"
// (writing: created when missing, else emptied).  The open never blocks: a
// FIFO without a writer is refused at once instead of waiting for one.
// Returns the stream, or null when the path cannot be opened or is not a
// regular file (then nothing was created or emptied, except a new file the
// open itself created).
std::FILE* OpenRegularFile(const char* path, const char* mode);

}  // namespace orvela::platform

#endif
