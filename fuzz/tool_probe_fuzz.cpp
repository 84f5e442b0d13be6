// Fuzz target for the tools' look at a file's first bytes: any bytes as the
// start of a file, of their own length and of a longer one (a header that
// reaches beyond the bytes probed).  The layout it reports must be one the
// bytes can hold.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "recording_probe.h"

namespace {

void Check(std::span<const uint8_t> head, int64_t file_size) {
  const orvela::tools::RecordingProbe p = orvela::tools::ProbeRecording(head, file_size);
  if (p.block_bytes < 0 || p.trailing_bytes < 0) std::abort();
  if (p.block_bytes > 0 && p.trailing_bytes >= p.block_bytes) std::abort();
  if (p.data_start > file_size) std::abort();
  if (p.calibration_sets.size() > 128) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> head(data, size);
  Check(head, static_cast<int64_t>(size));
  Check(head, static_cast<int64_t>(size) + 4096);
  return 0;
}
