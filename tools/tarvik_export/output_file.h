// The exporter's output file, which appears only complete: it is written
// under a temporary name beside its final place and renamed there at the end.
#ifndef TARVIK_EXPORT_OUTPUT_FILE_H
#define TARVIK_EXPORT_OUTPUT_FILE_H

#include <string>

namespace tarvik_export {

class PendingOutput {
 public:
  PendingOutput() = default;
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;
  // Removes the temporary file unless it was committed.
  ~PendingOutput();

  // Creates the empty temporary file beside `path`: the mode of an earlier
  // file of that name, else what the umask leaves of 0666.  While it exists,
  // an interrupt or termination removes it before the program ends.  Returns
  // false with the system's reason in *error.
  bool Create(const std::string& path, std::string* error);

  // Makes a private folder beside `path` and names the temporary file in
  // it, for a writer that creates the file by its path (a writer truncating
  // an existing temporary file would have the file system write the whole
  // file out at its close).  The file gets the mode Create gives it when it
  // is committed; descriptor() is -1.  Returns false with the system's
  // reason in *error.
  bool CreateInFolder(const std::string& path, std::string* error);

  // The temporary file's descriptor (open for writing) and path.
  int descriptor() const { return fd_; }
  const std::string& temp_path() const { return temp_path_; }

  // Closes the descriptor and renames the temporary file over the output.
  // Returns false with the system's reason in *error; the temporary file is
  // then removed and an earlier output stays as it was.
  bool Commit(std::string* error);

  // Removes the temporary file.
  void Discard();

 private:
  // Closes the descriptor.  Returns false with the system's reason in *error.
  bool CloseDescriptor(std::string* error);

  // Removes CreateInFolder's folder, once the file has left it.
  void RemoveFolder();

  std::string path_;
  std::string temp_path_;
  std::string folder_;  // CreateInFolder's folder, else empty
  int fd_ = -1;
};

}  // namespace tarvik_export

#endif
