// What the first bytes of a file say about it as a recording: its form, where
// its samples start, and, when the data file library refuses it, why.
#ifndef ORVELA_TOOLS_RECORDING_PROBE_H
#define ORVELA_TOOLS_RECORDING_PROBE_H

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvela::tools {

// Bytes a tool reads from the start of a file for the probe: more than the
// largest fixed header (128 channels with 255-character texts) or container
// configuration takes.
inline constexpr int64_t kProbeBytes = 1 << 20;

enum class RecordingForm { kUnknown, kFixedHeader, kKeyedHeader, kContainer };

struct RecordingProbe {
  RecordingForm form = RecordingForm::kUnknown;
  // Why the library cannot read the file ("truncated header (...)", "not a
  // recorded data file or container", ...); empty when the bytes show
  // nothing wrong, or when the header reaches beyond the bytes probed.
  std::string problem;
  // First byte after the header (a container: the first sample byte); -1
  // when unknown.
  int64_t data_start = -1;
  int64_t data_header_bytes = 0;  // the one time stamp of "VelmontEnhanced"
  int64_t block_bytes = 0;        // scan header and one scan (a container: one sample set); 0 unknown
  int64_t sets_per_block = 0;     // sample sets of one block
  int64_t trailing_bytes = 0;     // bytes after the last whole block, which readers ignore
  // A container's creation time (its "TIME" chunk), seconds since 1970.
  bool has_creation_time = false;
  uint32_t creation_time = 0;
  // A container's calibration data set name of each channel ("MCAL"), in
  // channel order; empty for other forms.
  std::vector<std::string> calibration_sets;
};

/*
 * ProbeRecording --
 *   Reads `head`, the first bytes of a file of `file_size` bytes, the way
 *   the data file library reads a recorded data file (fixed or keyed header)
 *   or a KEPR container, checking every length against the bytes there.
 * Results:
 *   The form, the layout of the samples, and the problem found, worded for
 *   the user.
 * Side effects:
 *   None.
 */
RecordingProbe ProbeRecording(std::span<const uint8_t> head, int64_t file_size);

}  // namespace orvela::tools

#endif
