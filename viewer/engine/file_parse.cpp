// cFileParse: bounded reads of the loaded data file.
#include "file_parse.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstring>

#include "regular_file.h"

namespace trendel {

static_assert(std::endian::native == std::endian::little, "the reader assumes a little-endian host");

// The platform's open of regular files, which never waits on a FIFO.
FILE* OpenRegularFile(const char* path, const char* mode) { return orvela::platform::OpenRegularFile(path, mode); }

namespace {

// Bytes mapped at a time: large enough that mapping costs nothing next to
// reading, small enough that the pages counted as the viewer's own while
// mapped stay few.
constexpr uint64_t kMapWindow = 16u << 20;
// Bytes of the window whose page tables are filled at a time ahead of the
// reader: one call instead of a fault every few pages, in steps small enough
// that a file read from a slow disk does not keep Cancel waiting.
constexpr uint64_t kPopulateStep = 4u << 20;

bool mapping_on = true;

}  // namespace

void SetFileMapping(bool on) { mapping_on = on; }

bool cFileParse::openFile(const char* path, const char* open_mode) {
  CopyText(fname, sizeof fname, path);
  CopyText(mode, sizeof mode, open_mode);
  return reopen();
}

/*
 * cFileParse::reopen --
 *   Opens the stored path again from its start.
 * Results:
 *   True when the stream is open.
 * Side effects:
 *   Closes any open stream; pos and size are reset.
 */
bool cFileParse::reopen() {
  closeFile();
  pos = 0;
  size = 0;
  if (fname[0] == '\0' || mode[0] == '\0') return false;
  fp_ = OpenRegularFile(fname, mode);
  if (fp_ == nullptr) return false;
  struct stat st {};
  if (fstat(fileno(fp_), &st) != 0) {
    closeFile();
    return false;
  }
  size = static_cast<uint64_t>(st.st_size);
  return true;
}

bool cFileParse::openAtLastPos() {
  const uint64_t last = pos;
  if (!reopen()) return false;
  return seekAbs(last);
}

void cFileParse::closeFile() {
  Unmap();
  map_failed_ = false;
  stream_behind_ = false;
  if (fp_ != nullptr) std::fclose(fp_);
  fp_ = nullptr;
}

void cFileParse::Unmap() {
  if (map_ != nullptr) munmap(const_cast<uint8_t*>(map_), map_length_);
  map_ = nullptr;
  map_length_ = 0;
}

bool cFileParse::SyncStream() {
  if (!stream_behind_) return true;
  if (fp_ == nullptr || fseeko(fp_, static_cast<off_t>(pos), SEEK_SET) != 0) return false;
  stream_behind_ = false;
  return true;
}

/*
 * cFileParse::viewBytes --
 *   Hands out the next bytes of the file in place, from a mapped window that
 *   moves along the file.
 * Results:
 *   A pointer to min(n, bytesRemaining()) bytes and their count in *got; null
 *   with *got = 0 at the end or when the file cannot be mapped.
 * Side effects:
 *   Moves pos past the bytes; may map a new window and unmap the old one.
 */
const uint8_t* cFileParse::viewBytes(uint32_t n, uint32_t* got) {
  *got = 0;
  if (fp_ == nullptr || map_failed_ || !mapping_on || eof() || n == 0) return nullptr;
  const uint64_t want = n < bytesRemaining() ? n : bytesRemaining();
  if (map_ == nullptr || pos < map_offset_ || pos + want > map_offset_ + map_length_) {
    Unmap();
    static const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    const uint64_t start = pos - pos % page;
    uint64_t length = pos - start + (want > kMapWindow ? want : kMapWindow);
    if (length > size - start) length = size - start;
    void* m = mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_SHARED, fileno(fp_), static_cast<off_t>(start));
    if (m == MAP_FAILED) {
      map_failed_ = true;  // a file system without mappings: read instead
      return nullptr;
    }
    map_ = static_cast<const uint8_t*>(m);
    map_offset_ = start;
    map_length_ = static_cast<size_t>(length);
    map_populated_ = 0;
  }
  const uint64_t end = pos + want - map_offset_;  // within the window
  if (end > map_populated_) {
    // Kernels before 5.14 refuse this advice; the pages then fault in.
    const uint64_t step = end - map_populated_ > kPopulateStep ? end - map_populated_ : kPopulateStep;
    const uint64_t to = map_populated_ + step < map_length_ ? map_populated_ + step : map_length_;
#ifdef MADV_POPULATE_READ
    madvise(const_cast<uint8_t*>(map_) + map_populated_, static_cast<size_t>(to - map_populated_), MADV_POPULATE_READ);
#endif
    map_populated_ = to;
  }
  const uint8_t* bytes = map_ + (pos - map_offset_);
  pos += want;
  stream_behind_ = true;
  *got = static_cast<uint32_t>(want);
  return bytes;
}

bool cFileParse::seekPos(int64_t delta) {
  uint64_t target;
  if (delta < 0) {
    const uint64_t back = static_cast<uint64_t>(-(delta + 1)) + 1;
    target = back > pos ? 0 : pos - back;
  } else {
    target = pos + static_cast<uint64_t>(delta);
    if (target < pos || target > size) target = size;
  }
  seekAbs(target);
  return true;
}

bool cFileParse::seekAbs(uint64_t offset) {
  if (offset > size || fp_ == nullptr) return false;
  if (fseeko(fp_, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
  pos = offset;
  stream_behind_ = false;
  return true;
}

bool cFileParse::ReadExact(void* out, size_t n) {
  if (fp_ == nullptr || n > bytesRemaining() || !SyncStream()) return false;
  unsigned char tmp[8];
  const size_t got = std::fread(tmp, 1, n, fp_);
  pos += got;
  if (got != n) return false;  // the file shrank under us
  std::memcpy(out, tmp, n);
  return true;
}

bool cFileParse::getUByte(uint8_t* out) { return ReadExact(out, 1); }
bool cFileParse::getUShort(uint16_t* out) { return ReadExact(out, 2); }
bool cFileParse::getULong(uint32_t* out) { return ReadExact(out, 4); }
bool cFileParse::getDouble(double* out) { return ReadExact(out, 8); }

uint32_t cFileParse::readBytes(void* buffer, uint32_t n) {
  if (fp_ == nullptr || eof() || !SyncStream()) return 0;
  const uint64_t want = n < bytesRemaining() ? n : bytesRemaining();
  const size_t got = std::fread(buffer, 1, static_cast<size_t>(want), fp_);
  pos += got;
  return static_cast<uint32_t>(got);
}

/*
 * cFileParse::getDelimStr --
 *   Reads one delimited item of a text list.
 * Results:
 *   The number of text bytes read; *delim holds the delimiter or 0.
 * Side effects:
 *   Consumes the item and its delimiter.
 */
int cFileParse::getDelimStr(char* out, size_t out_size, const char* delims, char* delim) {
  size_t stored = 0;
  int length = 0;
  *delim = 0;
  if (!SyncStream()) {
    if (out_size > 0) out[0] = '\0';
    return 0;
  }
  while (fp_ != nullptr && pos < size) {
    const int c = std::getc(fp_);
    if (c == EOF) break;
    ++pos;
    if (c != 0 && std::strchr(delims, c) != nullptr) {
      *delim = static_cast<char>(c);
      break;
    }
    if (stored + 1 < out_size) out[stored++] = static_cast<char>(c);
    ++length;
  }
  if (out_size > 0) out[stored] = '\0';
  return length;
}

bool cFileParse::peek(const char* text) {
  const size_t n = std::strlen(text);
  if (n == 0) return true;
  if (fp_ == nullptr || n > bytesRemaining() || !SyncStream()) return false;
  char tmp[64];
  if (n > sizeof tmp) return false;
  const uint64_t start = pos;
  const size_t got = std::fread(tmp, 1, n, fp_);
  pos += got;
  const bool same = got == n && std::memcmp(tmp, text, n) == 0;
  seekAbs(start);
  return same;
}

}  // namespace trendel
