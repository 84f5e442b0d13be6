// The text form of an export: one tab-separated row per sample set of the
// recording open for reading in the data file library.
#ifndef TARVIK_EXPORT_TEXT_EXPORT_H
#define TARVIK_EXPORT_TEXT_EXPORT_H

#include <cstdint>
#include <string>

namespace tarvik_export {

struct TextRequest {
  int64_t first = 0;        // 0-based index of the first sample set
  int64_t last = 0;         // 0-based index of the last sample set (included)
  bool eu = false;          // values in engineering units, else counts
  bool header_row = false;  // a first row naming the columns
};

// Writes the rows for sample sets request.first to request.last of the
// library's read file to the descriptor fd: the time in seconds from the
// recording's first sample set, then each channel's value (counts, or EU as
// TAVIO_GetSingleSample mode 2 gives them), each in the shortest form that
// reads back as the same double.  Returns true, or false with a one-line
// reason in *error (a write failure gives the system's reason).
bool WriteTextExport(int fd, const TextRequest& request, std::string* error);

}  // namespace tarvik_export

#endif
