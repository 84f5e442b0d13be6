// Progress of a translation, watched from beside it: the data file library
// translates in one call, so the position of its read in the source file
// tells how far it has come.
#ifndef ORVELA_TAVIO_TOOLS_TRANSLATION_PROGRESS_H
#define ORVELA_TAVIO_TOOLS_TRANSLATION_PROGRESS_H

#include <sys/types.h>

#include <atomic>
#include <string>
#include <thread>

#include "progress_line.h"
#include "recording_probe.h"

namespace orvela::tools {

/*
 * TranslationProgress --
 *   While it lives, a thread of its own reads, a few times a second, the
 *   position of the source file in the process's open files (the kernel's
 *   account of them, so nothing of the library is touched from this
 *   thread) and shows the sample sets it stands for on a ProgressLine.
 *   Without a terminal on standard error it starts no thread.
 */
class TranslationProgress {
 public:
  // For sample sets first .. end - 1 of `source` (described by `probe`,
  // holding `sample_count` sample sets).
  TranslationProgress(const char* tool, const std::string& source, const RecordingProbe& probe, double sample_count,
                      double first, double end, bool shown);
  ~TranslationProgress();
  TranslationProgress(const TranslationProgress&) = delete;
  TranslationProgress& operator=(const TranslationProgress&) = delete;

  // Stops the thread and erases the line.
  void Finish();

 private:
  void Watch();
  // The source's read position in this process, or -1.
  int64_t SourcePosition();
  // The sample set a read position stands for.
  double SetAt(int64_t position) const;

  ProgressLine line_;
  RecordingProbe probe_;
  double sample_count_;
  double first_;
  double end_;
  int64_t size_ = 0;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  int fd_ = -1;  // the source's descriptor, once found
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace orvela::tools

#endif
