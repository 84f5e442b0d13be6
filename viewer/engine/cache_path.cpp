// Where the min/max cache of a recording lives: beside the recording, its
// own name with ".mm" in place of its extension; when that folder cannot be
// written (a read-only recording folder), in the user's cache folder
// $XDG_CACHE_HOME/orvela (default ~/.cache/orvela), under a name made from
// the recording's full path.  Both places hold the same content and are
// checked alike before use (minmax_cache.cpp).
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine.h"

namespace trendel {

namespace {

// The longest part of the recording's own name kept in a user cache name, so
// that the name (with its key) stays well within a folder entry's limit.
constexpr size_t kNameKept = 100;

// A 64-bit FNV-1a hash: small, and the same in every build and run, so that
// a cache written by one run is found by the next.
uint64_t PathKey(const std::string& text) {
  uint64_t h = 14695981039346656037ull;
  for (const unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// The recording's full path: symbolic links and "." or ".." resolved when the
// file exists, else the path made absolute against the working folder.
std::string FullPath(const char* data_path) {
  char resolved[PATH_MAX];
  if (realpath(data_path, resolved) != nullptr) return resolved;
  if (data_path[0] == '/') return data_path;
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return data_path;
  return std::string(cwd) + "/" + data_path;
}

// $XDG_CACHE_HOME when it is an absolute path (a relative one is to be
// ignored), else $HOME/.cache, else the account's home folder/.cache; empty
// when there is no home to be found.
std::string UserCacheHome() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    const struct passwd* pw = getpwuid(getuid());
    home = pw != nullptr ? pw->pw_dir : nullptr;
  }
  if (home == nullptr || home[0] != '/') return {};
  return std::string(home) + "/.cache";
}

// Creates a folder and its missing parents, each new one readable by the
// user only (the cache names tell which recordings were viewed).
bool MakeFolders(const std::string& folder) {
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at != folder.size() && folder[at] != '/') continue;
    const std::string part = folder.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

/*
 * MinMaxCachePath --
 *   The cache's place beside a recording: the recording's own name with
 *   its extension replaced by "mm" ("run1.bin" gives "run1.mm"), or with
 *   ".mm" added when the name has no extension ("recording"), starts with
 *   its only dot (".recording") or already ends in ".mm" (the cache must
 *   never be the recording itself).  Dots in folder names do not count.
 * Results:
 *   The path.
 * Side effects:
 *   None.
 */
std::string MinMaxCachePath(const char* data_path) {
  std::string path(data_path);
  const size_t slash = path.rfind('/');
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && dot > name && path.compare(dot, std::string::npos, ".mm") != 0)
    path.resize(dot);
  return path + ".mm";
}

/*
 * UserCachePath --
 *   The cache's place in the user's cache folder:
 *   CACHE/orvela/NAME-KEY.mm, NAME the cache name beside the recording
 *   without its folder, KEY sixteen hexadecimal digits of a hash of the
 *   recording's full path (two recordings of one name in different folders
 *   get different caches).
 * Results:
 *   The path, or empty when no cache folder can be named.
 * Side effects:
 *   None.
 */
std::string UserCachePath(const char* data_path) {
  const std::string home = UserCacheHome();
  if (home.empty()) return {};
  std::string name = MinMaxCachePath(data_path);
  const size_t slash = name.rfind('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  name.resize(name.size() - 3);  // the ".mm" put back after the key
  if (name.size() > kNameKept) name.resize(kNameKept);
  char key[24];
  std::snprintf(key, sizeof key, "-%016llx.mm", static_cast<unsigned long long>(PathKey(FullPath(data_path))));
  return home + "/orvela/" + name + key;
}

/*
 * OpenMinMaxCacheForWriting --
 *   Creates the cache file of a recording: beside it when its folder can
 *   be written, else in the user's cache folder (made when missing).
 * Results:
 *   The stream, or null when neither place can be written; *path receives
 *   the file's path.
 * Side effects:
 *   Creates or empties the file; may create the user's cache folders.
 */
FILE* OpenMinMaxCacheForWriting(const char* data_path, std::string* path) {
  *path = MinMaxCachePath(data_path);
  if (FILE* fp = OpenRegularFile(path->c_str(), "wb")) return fp;
  *path = UserCachePath(data_path);
  if (path->empty()) return nullptr;
  if (!MakeFolders(path->substr(0, path->rfind('/')))) return nullptr;
  return OpenRegularFile(path->c_str(), "wb");
}

}  // namespace trendel
