// TarvikExport.exe: exports a range of sample sets of a recording, read
// through the data file library, as tab-separated text or as a "Velmont"
// recording.  The viewer starts it for its Export command; it is as much a
// command-line tool.
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "export_options.h"
#include "library_codes.h"
#include "output_file.h"
#include "source_file.h"
#include "tavio.h"
#include "text_export.h"

namespace {

using tarvik_export::ExportOptions;
using tarvik_export::kProgramName;

constexpr int kFormatVelmont = 1;

int Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgramName, message.c_str());
  return 1;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// The binary form: the library translates the range into a "Velmont"
// recording, keeping the channels, the counts and the time of sample set
// FIRST.
bool WriteBinary(const ExportOptions& o, tarvik_export::PendingOutput& out, std::string* error) {
  errno = 0;
  const int rc = TAVIO_TranslateSubFile(out.temp_path().c_str(), o.source.c_str(), kFormatVelmont,
                                        static_cast<double>(o.first - 1), static_cast<double>(o.last));
  if (rc == 0) return true;
  const int reason = errno;
  *error = "cannot write the output: " + orvela::tools::CodeText(rc);
  // The library reports a failed write by its code; the system's reason
  // (a full disk, a file size limit) is still in errno.
  if (reason == ENOSPC || reason == EFBIG || reason == EDQUOT || reason == EIO || reason == EROFS)
    *error += ": " + std::string(std::strerror(reason));
  return false;
}

int Export(const ExportOptions& o) {
  orvela::tools::SourceFile source;
  if (!orvela::tools::OpenSource(kProgramName, o.source, &source)) return 1;
  double count = 0.0;
  TAVIO_GetSampleCount(&count);
  const auto sets = static_cast<int64_t>(count);
  if (o.first > o.last) {
    TAVIO_CloseReadFile();
    return Fail("sample sets " + std::to_string(o.first) + " to " + std::to_string(o.last) +
                " are reversed: FIRST must not be above LAST");
  }
  if (o.first < 1 || o.last > sets) {
    TAVIO_CloseReadFile();
    return Fail("sample sets " + std::to_string(o.first) + " to " + std::to_string(o.last) + " lie outside " +
                o.source + ", which holds " +
                (sets > 0 ? "sample sets 1 to " + std::to_string(sets) : std::string("no sample sets")));
  }
  const std::string output =
      o.output.empty() ? tarvik_export::DefaultOutputPath(o.source, o.first, o.last, o.binary) : o.output;
  struct stat info {};
  if (SameFile(output, o.source)) {
    TAVIO_CloseReadFile();
    return Fail("the output " + output + " is the recording itself");
  }
  if (stat(output.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    TAVIO_CloseReadFile();
    return Fail("cannot write " + output + ": it is a folder");
  }

  tarvik_export::PendingOutput out;
  std::string error;
  if (!(o.binary ? out.CreateInFolder(output, &error) : out.Create(output, &error))) {
    TAVIO_CloseReadFile();
    return Fail("cannot create " + output + ": " + error);
  }
  bool ok = false;
  if (o.binary) {
    TAVIO_CloseReadFile();
    ok = WriteBinary(o, out, &error);
  } else {
    tarvik_export::TextRequest request;
    request.first = o.first - 1;
    request.last = o.last - 1;
    request.eu = o.eu;
    request.header_row = o.header_row;
    ok = tarvik_export::WriteTextExport(out.descriptor(), request, &error);
    TAVIO_CloseReadFile();
  }
  if (!ok) {
    out.Discard();
    return Fail(output + ": " + error);
  }
  if (!out.Commit(&error)) return Fail("cannot write " + output + ": " + error);
  std::printf("%s\n", output.c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A file size limit then fails the write (and is reported) instead of
  // ending the program with a half-written file left behind.
  signal(SIGXFSZ, SIG_IGN);
  ExportOptions options;
  if (const int status = tarvik_export::ParseOptions(argc, argv, &options); status >= 0) return status;
  return Export(options);
}
