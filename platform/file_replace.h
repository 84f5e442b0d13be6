// Replacing a file safely: the new content is written to a temporary file in
// the same folder and renamed over the old file only once it is complete, so
// a failure at any point leaves the old file as it was.  The rename gives the
// name a new file, so it is used only where that new file is the old one in
// all that matters: the same owner, group and permission bits, and no other
// name (hard link) that would keep the old content.
#ifndef ORVELA_PLATFORM_FILE_REPLACE_H
#define ORVELA_PLATFORM_FILE_REPLACE_H

#include <string>

namespace orvela::platform {

// Returns the path of the file an open descriptor refers to, or an empty
// string when it has none (a pipe, a deleted file).
std::string DescriptorPath(int fd);

// Creates the temporary file that is to replace the regular file open as
// `fd` and named `path`: new and empty, beside it (same folder, name
// ".<file name>.XXXXXX"), with the file's owner, group and permission bits.
// Returns its descriptor, opened for reading and writing, and stores its path
// in *temp_path; -1 when replacing by a rename is not possible or would
// change the file: `fd` is no regular file or has more than one name, the
// folder takes no new file, or the new file cannot be given the owner or group
// (another user's file, a group the process is not in).
int CreateReplacement(int fd, const std::string& path, std::string* temp_path);

// Creates a new, empty file beside `path` (same folder, name
// ".<file name>.XXXXXX") that is to become `path` once it is complete: a
// file made anew, with the permission bits of an earlier file of that name,
// else those the umask leaves of 0666.  Returns its descriptor, opened for
// reading and writing, and stores its path in *temp_path; -1 with errno set
// when the folder takes no new file.
int CreateSiblingFile(const std::string& path, std::string* temp_path);

// The permission bits a file that is to become `path` gets: those of an
// earlier file of that name, else those the umask leaves of 0666.
unsigned int ReplacementMode(const std::string& path);

// Creates a new, empty folder beside `path` (same folder, name
// ".<file name>.XXXXXX", readable by the owner only), for a file that a
// writer opening files by name creates in it and that is then renamed to
// `path`.  Such a file is created anew: a writer that truncated an existing
// temporary file instead would have the file system write it out at its
// close (which halves the speed of writing a large file).  Returns true and
// stores the folder's path in *folder; false with errno set when the folder
// takes no new folder.
bool CreateSiblingFolder(const std::string& path, std::string* folder);

// Renames `temp_path` over `path` in one step and makes the rename durable.
// Returns true on success; on failure `path` is unchanged.
bool CommitReplacement(const std::string& temp_path, const std::string& path);

// Removes the file `path`.  Returns true on success.
bool RemoveFile(const std::string& path);

}  // namespace orvela::platform

#endif
