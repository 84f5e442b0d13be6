// What the first bytes of a file say about it as a recording.  Every length
// and offset read from the bytes is checked against what is there before it
// is used; a header that reaches beyond the bytes probed is left unjudged.
#include "recording_probe.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string_view>

namespace orvela::tools {

namespace {

constexpr int kMaxChannels = 128;            // channels the data file library holds
constexpr int64_t kLibraryBlockBytes = 4096100;  // the library's block buffer
constexpr int64_t kStampBytes = 24;
constexpr int64_t kFixedHeaderStart = 1015;  // first part, 1000-byte block, separator
constexpr int64_t kNumericBytesPerChannel = 266;
constexpr uint16_t kKeyedMarkerCount = 0x7FFF;
constexpr uint32_t kKeyedMarkerSamples = 0x7FFFFFFF;
constexpr uint8_t kVerticalTab = 11;
constexpr size_t kContainerTextRoom = 31;   // characters of a container channel text

// The probed bytes, read only after a bounds check.
class Bytes {
 public:
  explicit Bytes(std::span<const uint8_t> bytes) : b_(bytes) {}
  int64_t Size() const { return static_cast<int64_t>(b_.size()); }
  bool Has(int64_t offset, int64_t count) const {
    return offset >= 0 && count >= 0 && offset <= Size() && count <= Size() - offset;
  }
  uint8_t U8(int64_t at) const { return b_[static_cast<size_t>(at)]; }
  uint16_t U16(int64_t at) const { return static_cast<uint16_t>(U8(at) | (U8(at + 1) << 8)); }
  uint32_t U32(int64_t at) const {
    return static_cast<uint32_t>(U16(at)) | (static_cast<uint32_t>(U16(at + 2)) << 16);
  }
  uint32_t U32BE(int64_t at) const {
    return (static_cast<uint32_t>(U8(at)) << 24) | (static_cast<uint32_t>(U8(at + 1)) << 16) |
           (static_cast<uint32_t>(U8(at + 2)) << 8) | U8(at + 3);
  }
  std::string_view Text(int64_t at, int64_t count) const {
    return {reinterpret_cast<const char*>(b_.data()) + at, static_cast<size_t>(count)};
  }
  // Offset of the first `byte` at or after `from`, or -1.
  int64_t Find(uint8_t byte, int64_t from) const {
    for (int64_t i = from; i < Size(); ++i)
      if (U8(i) == byte) return i;
    return -1;
  }

 private:
  std::span<const uint8_t> b_;
};

// A four-character tag or format text as the user should see it: printable
// characters kept, others as \xNN.
std::string Printable(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) {
      out += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
      out += escaped;
    }
  }
  return out;
}

std::string Quoted(std::string_view text) { return "\"" + Printable(text) + "\""; }

// Equal without regard to case, as the library compares keys and formats.
bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string ChannelCountProblem(int64_t channels, const char* where) {
  if (channels == 0) return std::string(where) + " gives no channels";
  return std::string(where) + " gives " + std::to_string(channels) + " channels, more than the " +
         std::to_string(kMaxChannels) + " the library holds";
}

// Fills the sample layout of a recorded data file and checks its block size.
void SetLayout(RecordingProbe& p, int64_t file_size, int64_t data_start, int64_t data_header, int64_t scan_header,
               int64_t words, int64_t sets_per_scan) {
  p.data_start = data_start;
  p.data_header_bytes = data_header;
  p.sets_per_block = sets_per_scan;
  p.block_bytes = scan_header + words * sets_per_scan * 2;
  if (p.block_bytes > kLibraryBlockBytes) {
    p.problem = "a scan block of " + std::to_string(p.block_bytes) + " bytes, more than the " +
                std::to_string(kLibraryBlockBytes) + " the library holds";
    return;
  }
  const int64_t span = file_size - data_start - data_header;
  if (span > 0 && p.block_bytes > 0) p.trailing_bytes = span % p.block_bytes;
}

/*
 * ProbeFixedHeader --
 *   Walks the fixed header: first part, 1000-byte block, the four text lists
 *   and the numeric blocks.
 * Results:
 *   None.
 * Side effects:
 *   Fills *p.
 */
void ProbeFixedHeader(const Bytes& b, int64_t file_size, bool whole, RecordingProbe* p) {
  const int64_t channels = b.U16(0);
  const int64_t samples = b.U32(2);
  const uint16_t style = b.U16(6);
  // Transfer styles 4 and 5 (bit 7 marks digital inputs) are all a recorded
  // data file holds; anything else there is some other kind of file.
  if ((style & 0x7F) != 4 && (style & 0x7F) != 5) {
    p->problem = "not a recorded data file or container";
    return;
  }
  p->form = RecordingForm::kFixedHeader;
  if (channels == 0 || channels > kMaxChannels) {
    p->problem = ChannelCountProblem(channels, "the header");
    return;
  }
  if (samples == 0) {
    p->problem = "the header gives 0 samples per scan";
    return;
  }
  const bool digital = (style & 0x80) != 0;
  if (digital && channels < 16) {
    p->problem = "a digital file with fewer than 16 channels";
    return;
  }
  if (file_size < kFixedHeaderStart) {
    p->problem = "truncated header (the file ends at byte " + std::to_string(file_size) +
                 ", inside the first 1015 bytes of the header)";
    return;
  }
  if (!b.Has(0, kFixedHeaderStart)) return;
  const bool enhanced = b.U8(14) != 0;
  const int64_t words = digital ? channels / 16 : channels;
  if (enhanced) {
    // The segment table sits in the 1000-byte block: at most 255 entries.
    const int segments = b.U8(15);
    int64_t named = 0;
    for (int j = 0; j < segments; ++j) named += b.U16(16 + 2 * j);
    if (named > words) {
      p->problem = "the segment table names " + std::to_string(named) + " channels, more than the file's " +
                   std::to_string(words);
      return;
    }
  }
  // Lists of names, units and conversion types, each up to its VT, with one
  // byte before the second and third; then the optional reference list.
  static constexpr const char* kLists[] = {"channel names", "units", "conversion types"};
  int64_t at = kFixedHeaderStart;
  for (int list = 0; list < 3; ++list) {
    if (list > 0) ++at;
    const int64_t vt = b.Find(kVerticalTab, at);
    if (vt < 0) {
      if (whole) p->problem = std::string("truncated header (the file ends inside the list of ") + kLists[list] + ")";
      return;
    }
    at = vt + 1;
  }
  if (b.Has(at, 6) && b.Text(at, 6) == "TC_Ref") {
    const int64_t vt = b.Find(kVerticalTab, at + 7);
    if (vt < 0) {
      if (whole) p->problem = "truncated header (the file ends inside the list of thermocouple references)";
      return;
    }
    at = vt + 1;
  } else if (!b.Has(at, 6) && !whole) {
    return;
  }
  const int64_t data_start = at + kNumericBytesPerChannel * channels;
  if (data_start > file_size) {
    p->problem = "truncated header (the file ends inside the channels' numeric blocks)";
    return;
  }
  SetLayout(*p, file_size, data_start, enhanced ? kStampBytes : 0, enhanced ? 0 : kStampBytes, words, samples);
}

/*
 * ProbeKeyedHeader --
 *   Walks the records of a keyed header after its 6-byte marker.
 * Results:
 *   None.
 * Side effects:
 *   Fills *p.
 */
void ProbeKeyedHeader(const Bytes& b, int64_t file_size, RecordingProbe* p) {
  p->form = RecordingForm::kKeyedHeader;
  bool enhanced = false;
  bool named_format = false;
  int64_t channels = -1;
  int64_t samples = -1;
  int64_t data_header = -1;
  int64_t scan_header = -1;
  int64_t at = 6;
  for (;;) {
    if (at >= file_size) {
      p->problem = "truncated header (the file ends inside the keyed header)";
      return;
    }
    if (!b.Has(at, 1)) return;
    const int64_t key_length = b.U8(at);
    ++at;
    if (key_length == 0) break;
    if (at + key_length + 4 > file_size) {
      p->problem = "truncated header (the file ends inside the keyed header)";
      return;
    }
    if (!b.Has(at, key_length + 4)) return;
    std::string_view key = b.Text(at, key_length);
    key = key.substr(0, key.find('\0'));  // the library ends a key at a NUL
    const int64_t length = b.U32(at + key_length);
    at += key_length + 4;
    if (length > file_size - at) {
      p->problem = "truncated header (the keyed header's record " + Quoted(key) + " runs past the end of the file)";
      return;
    }
    if (!b.Has(at, length)) return;
    auto is = [&](const char* name) { return SameText(key, name); };
    auto short_record = [&](int64_t need) {
      if (length >= need) return false;
      p->problem = "damaged header (the keyed header's record " + Quoted(key) + " is too short)";
      return true;
    };
    if (is("Format")) {
      // The library refuses a format it does not know at this very record.
      const std::string_view format = b.Text(at, length);
      enhanced = SameText(format, "VelmontEnhanced");
      if (!enhanced && !SameText(format, "Velmont")) {
        p->problem = "the keyed header names the format " + Quoted(format);
        return;
      }
      named_format = true;
    } else if (is("ChannelCount")) {
      if (short_record(2)) return;
      channels = b.U16(at);
    } else if (is("ScanNumSamples")) {
      if (short_record(4)) return;
      samples = b.U32(at);
    } else if (is("DataHeaderSize")) {
      if (short_record(4)) return;
      data_header = b.U32(at);
    } else if (is("ScanHeaderSize")) {
      if (short_record(4)) return;
      scan_header = b.U32(at);
    } else if (is("DataType") && short_record(2)) {
      return;
    } else if (is("ClockRate") && short_record(4)) {
      return;
    }
    at += length;
    if (is("End")) break;
  }
  if (!named_format) {
    p->problem = "the keyed header names no format";
    return;
  }
  if (channels < 1 || channels > kMaxChannels) {
    p->problem = channels < 0 ? "the keyed header gives no channel count" : ChannelCountProblem(channels, "the keyed header");
    return;
  }
  if (samples <= 0) {
    p->problem = "the keyed header gives no samples per scan";
    return;
  }
  SetLayout(*p, file_size, at, data_header >= 0 ? data_header : (enhanced ? kStampBytes : 0),
            scan_header >= 0 ? scan_header : (enhanced ? 0 : kStampBytes), channels, samples);
}

// One chunk of a container: identifier, payload offset and length.
struct Chunk {
  std::string_view id;
  int64_t payload;
  int64_t length;
  int64_t next;  // offset after the payload and its pad byte
};

/*
 * WalkChunks --
 *   Calls visit(chunk) for each chunk from `begin` to `end`.
 * Results:
 *   1 when the chunks fill the range exactly, 0 when the bytes probed end
 *   first (nothing to judge), -1 when a chunk runs past `end`.
 * Side effects:
 *   Whatever visit does; visit returns false to stop the walk (result 1).
 */
template <typename Visit>
int WalkChunks(const Bytes& b, int64_t begin, int64_t end, Visit visit) {
  int64_t at = begin;
  while (at < end) {
    if (at + 8 > end) return -1;
    if (!b.Has(at, 8)) return 0;
    const int64_t length = b.U32BE(at + 4);
    const Chunk chunk{b.Text(at, 4), at + 8, length, at + 8 + length + (length & 1)};
    if (chunk.payload + length > end) return -1;
    if (!visit(chunk)) return 1;
    at = chunk.next;
  }
  return at == end ? 1 : -1;
}

/*
 * ProbeContainer --
 *   Walks a KEPR container: the FORM chunk, its configuration (channels,
 *   creation time, calibration data set names) and its DATA chunk.
 * Results:
 *   None.
 * Side effects:
 *   Fills *p.
 */
void ProbeContainer(const Bytes& b, int64_t file_size, RecordingProbe* p) {
  p->form = RecordingForm::kContainer;
  const std::string_view tag = b.Text(0, 4);
  if (tag != "FORM") {
    p->problem = "a " + Printable(tag.substr(0, tag == "CAT " ? 3 : 4)) + " container, not a KEPR recording";
    return;
  }
  if (file_size < 12) {
    p->problem = "truncated container (" + std::to_string(file_size) + " bytes)";
    return;
  }
  if (!b.Has(0, 12)) return;
  const std::string_view type = b.Text(8, 4);
  if (type == "STRM") {
    p->problem = "a STRM stream recording, not a KEPR recording";
    return;
  }
  if (type != "KEPR") {
    p->problem = "a FORM of type " + Quoted(type) + ", not a KEPR recording";
    return;
  }
  const int64_t form_end = 8 + static_cast<int64_t>(b.U32BE(4));
  if (form_end > file_size) {
    p->problem = "truncated container (its FORM chunk claims " + std::to_string(form_end) + " bytes, the file holds " +
                 std::to_string(file_size) + ")";
    return;
  }
  int64_t channels = 0;
  bool damaged = false;
  auto walk_channel = [&](const Chunk& c) {
    if (c.id == "MCAL" && b.Has(c.payload, c.length)) {
      std::string_view text = b.Text(c.payload, c.length < static_cast<int64_t>(kContainerTextRoom) ? c.length : kContainerTextRoom);
      text = text.substr(0, text.find('\0'));
      if (!p->calibration_sets.empty()) p->calibration_sets.back() = std::string(text);
    }
    return true;
  };
  auto walk_channels = [&](const Chunk& c) {
    if (c.id == "CHAN") {
      ++channels;
      if (channels <= kMaxChannels) {
        p->calibration_sets.emplace_back();
        if (WalkChunks(b, c.payload, c.payload + c.length, walk_channel) < 0) damaged = true;
      }
    }
    return true;
  };
  auto walk_conf = [&](const Chunk& c) {
    if (c.id == "CHNS") {
      if (WalkChunks(b, c.payload, c.payload + c.length, walk_channels) < 0) damaged = true;
    } else if (c.id == "TIME" && c.length == 4 && b.Has(c.payload, 4)) {
      p->has_creation_time = true;
      p->creation_time = b.U32BE(c.payload);
    }
    return true;
  };
  int64_t data_length = -1;
  auto walk_form = [&](const Chunk& c) {
    if (c.id == "CONF") {
      if (WalkChunks(b, c.payload, c.payload + c.length, walk_conf) < 0) damaged = true;
    } else if (c.id == "DATA") {
      p->data_start = c.payload;
      data_length = c.length;
    }
    return true;
  };
  const int walked = WalkChunks(b, 12, form_end, walk_form);
  if (walked < 0 || damaged) {
    p->problem = "damaged container (a chunk runs past the chunk that holds it)";
    return;
  }
  if (walked == 0) return;
  if (channels == 0 || channels > kMaxChannels) {
    p->problem = ChannelCountProblem(channels, "the container");
    return;
  }
  if (data_length < 0) {
    p->problem = "damaged container (no DATA chunk)";
    return;
  }
  p->block_bytes = 2 * channels;
  p->sets_per_block = 1;
  p->trailing_bytes = data_length % p->block_bytes;
}

}  // namespace

RecordingProbe ProbeRecording(std::span<const uint8_t> head, int64_t file_size) {
  RecordingProbe p;
  if (static_cast<int64_t>(head.size()) > file_size) head = head.first(static_cast<size_t>(file_size > 0 ? file_size : 0));
  const Bytes b(head);
  const bool whole = b.Size() == file_size;
  if (file_size <= 0) {
    p.problem = "empty file";
    return p;
  }
  if (b.Size() < 4 || file_size < 4) {
    p.problem = "too short for a recorded data file or container (" + std::to_string(file_size) + " bytes)";
    return p;
  }
  const std::string_view tag = b.Text(0, 4);
  if (tag == "FORM" || tag == "CAT " || tag == "LIST") {
    ProbeContainer(b, file_size, &p);
    return p;
  }
  if (b.Size() < 8) {
    p.problem = "too short for a recorded data file or container (" + std::to_string(file_size) + " bytes)";
    return p;
  }
  if (b.U16(0) == kKeyedMarkerCount && b.U32(2) == kKeyedMarkerSamples) {
    ProbeKeyedHeader(b, file_size, &p);
  } else {
    ProbeFixedHeader(b, file_size, whole, &p);
  }
  return p;
}

}  // namespace orvela::tools
