// Bulk reads of a recording: runs of sample sets taken straight from the file
// into the caller's array, as counts, volts or engineering units, each value
// what the data file library's TAVIO_GetSingleSample gives for it.
#include <bit>
#include <cstring>

#include "eu_column.h"
#include "module_error.h"
#include "read_internal.h"
#include "recording.h"

namespace orvela::python {

namespace {

// The 16-bit little-endian word at `p`, in one load on little-endian hosts.
inline uint16_t LoadWord(const uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    uint16_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
  } else {
    return WordAt(p);
  }
}

// Where one asked-for channel's words lie within a scan's samples.
struct Column {
  int64_t offset;  // -1: the channel has no word and reads as 0
  int64_t stride;
  int bit;  // digital files: the channel's bit in its word
};

// Counts as the library reads a word: its bit in digital files, else the
// word as a signed or unsigned number.
template <typename T>
inline T CountOf(uint16_t word, const SetLayout& layout, int bit) {
  if (layout.digital) return static_cast<T>((word >> bit) & 1);
  if (layout.is_signed) return static_cast<T>(static_cast<int16_t>(word));
  return static_cast<T>(word);
}

std::vector<Column> ColumnsOf(const SetLayout& layout, std::span<const int> channels) {
  std::vector<Column> columns;
  columns.reserve(channels.size());
  for (const int c : channels)
    columns.push_back({layout.offset[static_cast<size_t>(c)], layout.stride[static_cast<size_t>(c)], c % 16});
  return columns;
}

// True when the channels asked for are all channels in order and each
// sample set's words lie side by side, so that a run is one row of words.
bool IsWholeSets(const SetLayout& layout, std::span<const int> channels) {
  if (layout.digital) return false;
  const auto n = static_cast<int>(layout.offset.size());
  if (static_cast<int>(channels.size()) != n) return false;
  for (int c = 0; c < n; ++c) {
    if (channels[static_cast<size_t>(c)] != c || layout.offset[static_cast<size_t>(c)] != 2 * c ||
        layout.stride[static_cast<size_t>(c)] != 2 * n)
      return false;
  }
  return true;
}

// The word of a column at sample set `set` of a run.
inline uint16_t WordOf(const ScanRun& run, const Column& column, int64_t set) {
  return LoadWord(run.bytes + (column.offset - run.origin) + set * column.stride);
}

}  // namespace

/*
 * Recording::ReadCounts --
 *   Counts of a range of sample sets and channels, as TAVIO_GetSingleSample
 *   gives them in mode 0.
 * Results:
 *   None; `out` is filled.
 * Side effects:
 *   Reads the file; throws ModuleError when the recording is closed or the
 *   file cannot be read.
 */
void Recording::ReadCounts(int64_t first, int64_t count, std::span<const int> channels, int32_t* out) const {
  std::shared_lock<std::shared_mutex> lock(state_mutex_);
  if (closed_) throw ModuleError(ErrorKind::kValue, "I/O operation on a closed recording");
  const auto m = static_cast<int64_t>(channels.size());
  if (m == 0 || count <= 0) return;
  const std::vector<Column> columns = ColumnsOf(layout_, channels);
  const bool whole_sets = IsWholeSets(layout_, channels);
  const SetLayout& layout = layout_;
  ForEachScanRun(layout_, first, count, channels, [&](const ScanRun& run) {
    const int64_t sets = run.end_set - run.first_set;
    int32_t* row = out + run.row * m;
    if (whole_sets) {
      const uint8_t* p = run.bytes + (run.first_set * 2 * m - run.origin);
      const int64_t words = sets * m;
      if (layout.is_signed) {
        for (int64_t t = 0; t < words; ++t) row[t] = static_cast<int16_t>(LoadWord(p + 2 * t));
      } else {
        for (int64_t t = 0; t < words; ++t) row[t] = LoadWord(p + 2 * t);
      }
      return;
    }
    for (int64_t set = run.first_set; set < run.end_set; ++set, row += m) {
      for (int64_t j = 0; j < m; ++j) {
        const Column& column = columns[static_cast<size_t>(j)];
        row[j] = column.offset < 0 ? 0 : CountOf<int32_t>(WordOf(run, column, set), layout, column.bit);
      }
    }
  });
}

/*
 * Recording::ReadValues --
 *   Volts or engineering units of a range of sample sets and channels, as
 *   TAVIO_GetSingleSample gives them in modes 1 and 2: digital channels give
 *   their bit, a thermocouple with a reference channel reads the reference's
 *   word of the same sample set.
 * Results:
 *   None; `out` is filled.
 * Side effects:
 *   Reads the file; throws ModuleError when the recording is closed or the
 *   file cannot be read.
 */
void Recording::ReadValues(ValueKind kind, int64_t first, int64_t count, std::span<const int> channels,
                           double* out) const {
  std::shared_lock<std::shared_mutex> lock(state_mutex_);
  if (closed_) throw ModuleError(ErrorKind::kValue, "I/O operation on a closed recording");
  const auto m = static_cast<int64_t>(channels.size());
  if (m == 0 || count <= 0) return;
  if (kind == ValueKind::kCounts) {
    std::vector<int32_t> counts(static_cast<size_t>(m * count));
    lock.unlock();
    ReadCounts(first, count, channels, counts.data());
    for (size_t i = 0; i < counts.size(); ++i) out[i] = counts[i];
    return;
  }
  const SetLayout& layout = layout_;
  const tavio::FileDescription& d = *description_;
  const std::vector<Column> columns = ColumnsOf(layout_, channels);
  std::vector<const tavio::ChannelRecord*> records;
  for (const int c : channels) records.push_back(&d.channels[static_cast<size_t>(c)]);
  // The conversions of the EU read, and the reference channels they need,
  // which must be read too.
  std::vector<EuColumn> eu_columns;
  std::vector<Column> references;
  std::vector<int> needed(channels.begin(), channels.end());
  if (kind == ValueKind::kEu && !layout.digital) {
    eu_columns.reserve(channels.size());
    for (const int c : channels) {
      eu_columns.emplace_back(d, c, layout.is_signed);
      const int r = eu_columns.back().Reference();
      references.push_back(r < 0 ? Column{-1, 0, 0}
                                 : Column{layout.offset[static_cast<size_t>(r)], layout.stride[static_cast<size_t>(r)], 0});
      if (r >= 0) needed.push_back(r);
    }
  }
  // Column by column within each scan's run: one channel's conversion (and
  // its remembered readings) stays in the cache while its words are taken.
  ForEachScanRun(layout_, first, count, needed, [&](const ScanRun& run) {
    const int64_t sets = run.end_set - run.first_set;
    double* const base = out + run.row * m;
    for (int64_t j = 0; j < m; ++j) {
      const Column& column = columns[static_cast<size_t>(j)];
      double* o = base + j;
      if (column.offset < 0) {
        for (int64_t s = 0; s < sets; ++s) o[s * m] = 0.0;  // a digital channel past the last whole word
        continue;
      }
      const uint8_t* p = run.bytes + (column.offset - run.origin) + run.first_set * column.stride;
      const int64_t stride = column.stride;
      if (layout.digital) {
        for (int64_t s = 0; s < sets; ++s) o[s * m] = (LoadWord(p + s * stride) >> column.bit) & 1;
      } else if (kind == ValueKind::kVolts) {
        const tavio::ChannelRecord& rec = *records[static_cast<size_t>(j)];
        if (layout.is_signed) {
          for (int64_t s = 0; s < sets; ++s)
            o[s * m] = tavio::VoltsFromCount(rec, static_cast<int16_t>(LoadWord(p + s * stride)));
        } else {
          for (int64_t s = 0; s < sets; ++s) o[s * m] = tavio::VoltsFromCount(rec, LoadWord(p + s * stride));
        }
      } else {
        EuColumn& convert = eu_columns[static_cast<size_t>(j)];
        const Column& reference = references[static_cast<size_t>(j)];
        if (reference.offset < 0) {
          for (int64_t s = 0; s < sets; ++s) o[s * m] = convert(LoadWord(p + s * stride), 0);
        } else {
          const uint8_t* q = run.bytes + (reference.offset - run.origin) + run.first_set * reference.stride;
          for (int64_t s = 0; s < sets; ++s)
            o[s * m] = convert(LoadWord(p + s * stride), LoadWord(q + s * reference.stride));
        }
      }
    }
  });
}

}  // namespace orvela::python
