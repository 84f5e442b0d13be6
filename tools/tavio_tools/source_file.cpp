// Opening the file a tool reads.
#include "source_file.h"

#include <cstdio>

#include "library_checks.h"
#include "library_codes.h"
#include "tavio.h"

namespace orvela::tools {

// *file is filled from InspectSource first, so it describes the path even when the open fails. A
// refused path (a FIFO or device, for example) never reaches TAVIO_ReadDataFile.
bool OpenSource(const char* tool, const std::string& path, SourceFile* file) {
  *file = InspectSource(path);
  if (file->refused) {
    std::fprintf(stderr, "%s: cannot read %s: %s\n", tool, path.c_str(), file->problem.c_str());
    return false;
  }
  const int rc = TAVIO_ReadDataFile(path.c_str());
  if (rc != 0) {
    std::string reason = file->problem;
    // The container library is only blamed when the probe found no fault and saw a container. The
    // reason can still stay empty.
    if (reason.empty() && file->probe.form == RecordingForm::kContainer) reason = ContainerLibraryProblem();
    std::fprintf(stderr, "%s: cannot read %s: %s\n", tool, path.c_str(), ReasonAndCode(reason, rc).c_str());
    return false;
  }
  // The library read what the probe doubted: its own reading stands.
  if (!file->problem.empty()) {
    file->problem.clear();
    // A data_start of -1 keeps tavio-info from reporting the probe's count of unread bytes.
    file->probe.data_start = -1;
  }
  for (const std::string& warning : CalibrationWarnings(file->probe))
    std::fprintf(stderr, "%s: warning: %s\n", tool, warning.c_str());
  return true;
}

}  // namespace orvela::tools
