// Values of one sample set and exact statistics of a range of lines, read
// from the data file and converted to engineering units sample by sample
// (or by means that give the same extremes and the same sums).
#include "range_stats.h"

#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "engine.h"
#include "fast_eu.h"
#include "progress.h"
#include "range_fold.h"

namespace trendel {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr uint32_t kCounts = 65536;
// kAuto takes every sample as it comes below this many lines: the bulk
// means cost a fixed setup (histograms, a check of the conversion over every
// count) that only a longer range repays.
constexpr uint64_t kEverySampleLines = 8192;
// Histograms take 640 KiB each; channels beyond this many are taken sample
// by sample instead.
constexpr int kMaxHistograms = 64;
// Entries of a channel's memory of converted values (16 bytes each).
constexpr int kMemoBits = 12;
// Reference counts counted at a time for a thermocouple (640 KiB each), and
// how often a slot may be emptied for a new one before the thermocouple is
// taken sample by sample instead: a reference that drifts through its counts
// empties a slot once per count; one whose noise spans more counts than
// there are slots would empty them for nearly every sample.
constexpr size_t kReferenceSlots = 8;
constexpr uint64_t kMaxEvictions = 4096;
// Thermocouples counted so at a time; more are taken sample by sample.
constexpr int kMaxReferencedHistograms = 16;

// Where channel c's samples lie in a scan block read from its start: the
// sample of row s at byte base + s * stride (the layouts of the reader).
struct Column {
  uint32_t base;
  uint32_t stride;
};

Column ColumnOf(int c) {
  if (enhanced == 0) return {kStampSize + 2u * static_cast<uint32_t>(c), 2u * ChannelCount};
  return {channelOffset[c], sampleOffset[c]};
}

// The channel whose sample compensates thermocouple channel c, or -1.  A
// reference named among more types than the file has channels has no
// samples: its channel then converts uncompensated.
int ReferenceOf(int c) {
  const int code = iConversionType[c];
  if (code < CONV_TYPE_B || code > CONV_TYPE_T) return -1;
  const int r = iRefChannel[c];
  return r >= 0 && r < ChannelCount ? r : -1;
}

bool OpenData(cFileParse* rd) {
  if (!rd->openFile(fileParse.fname, "rb")) return false;
  rd->size = UsableSize(rd->size);
  return true;
}

// The smallest and largest values and the first lines holding them.  NaN
// values take no part; of equal values the one of the earlier line stays
// (values may come in any order of lines).
struct Extremes {
  double min = kNaN;
  double max = kNaN;
  uint64_t min_line = 0;
  uint64_t max_line = 0;

  void Start(uint64_t line) { min_line = max_line = line; }
  void Add(double x, uint64_t line) {
    if (x != x) return;
    if (min != min || x < min || (x == min && line < min_line)) {
      min = x;
      min_line = line;
    }
    if (max != max || x > max || (x == max && line < max_line)) {
      max = x;
      max_line = line;
    }
  }
  // Fills *out from these extremes and the sums of the n values and of
  // their squares.
  void Store(long double sum, long double sum2, uint64_t n, ChannelStats* out) const {
    out->min = min;
    out->max = max;
    out->min_line = min_line;
    out->max_line = max_line;
    out->mean = static_cast<double>(sum / static_cast<long double>(n));
    out->rms = static_cast<double>(std::sqrt(sum2 / static_cast<long double>(n)));
  }
};

// How often each (count, reference count) pair came, and its first line: a
// thermocouple with a reference converts each distinct pair once.  A
// reference channel (the temperature of the cold junction) holds a few
// neighbouring counts at a time, so each of them gets a dense histogram over
// the counts, in one of kReferenceSlots slots.  A reference count that finds
// the slots taken empties the slot taken first into `absorb`; a reference
// that keeps doing so (noise over many counts) makes AddColumn give up.
class ReferencedHistogram {
 public:
  // absorb(v, r, how often, first line) takes a pair out of the histogram.
  using Absorb = std::function<void(uint16_t, uint16_t, uint64_t, uint64_t)>;

  ReferencedHistogram() { std::fill(std::begin(map_), std::end(map_), -1); }

  // Adds `rows` pairs: counts `step` words apart from p, reference counts
  // `ref_step` apart from q (getVal's values: the words ^ flip); row r is
  // line + r.  Returns the rows taken: fewer when it gives up.
  __attribute__((noinline)) uint32_t AddColumn(const uint16_t* __restrict p, size_t step, const uint16_t* __restrict q,
                                               size_t ref_step, uint32_t rows, uint16_t flip, uint64_t line,
                                               const Absorb& absorb) {
    for (uint32_t r = 0; r < rows; ++r) {
      const uint16_t v = static_cast<uint16_t>(p[r * step] ^ flip);
      const uint16_t rv = static_cast<uint16_t>(q[r * ref_step] ^ flip);
      int s = map_[rv & 0xFF];
      if (s < 0 || slots_[static_cast<size_t>(s)].r != rv) {
        s = SlotFor(rv, absorb);
        if (s < 0) return r;
      }
      Slot& slot = slots_[static_cast<size_t>(s)];
      if (++slot.count[v] <= 1) slot.Note(v, line + r);
    }
    return rows;
  }
  // Empties every slot into `absorb`.
  void Flush(const Absorb& absorb) {
    for (auto& slot : slots_) slot.Empty(absorb);
  }

 private:
  struct Slot {
    int32_t r = -1;                // the reference count held; -1: none
    std::vector<uint16_t> count;   // wraps into `wide`
    std::unique_ptr<uint64_t[]> first;
    std::vector<uint64_t> wide;
    uint32_t lo = kCounts, hi = 0;  // the counts that have come since the slot was taken

    // A counter that has just reached 1 (a new count) or wrapped to 0.
    void Note(uint16_t v, uint64_t line) {
      if (count[v] == 0) {
        if (wide.empty()) wide.assign(kCounts, 0);
        wide[v] += 65536;
      } else if (wide.empty() || wide[v] == 0) {
        first[v] = line;
        lo = std::min<uint32_t>(lo, v);
        hi = std::max<uint32_t>(hi, v);
      }
    }
    void Empty(const Absorb& absorb) {
      if (r < 0) return;
      for (uint32_t v = lo; v <= hi && lo <= hi; ++v) {
        const uint64_t n = count[v] + (wide.empty() ? 0 : wide[v]);
        if (n == 0) continue;
        absorb(static_cast<uint16_t>(v), static_cast<uint16_t>(r), n, first[v]);
        count[v] = 0;
        if (!wide.empty()) wide[v] = 0;
      }
      lo = kCounts;
      hi = 0;
      r = -1;
    }
  };

  // The slot of reference count rv: found, free, or emptied.  -1 when the
  // slots have been emptied so often that counting pairs does not pay.
  int SlotFor(uint16_t rv, const Absorb& absorb) {
    int s = -1;
    for (size_t k = 0; k < slots_.size() && s < 0; ++k)
      if (slots_[k].r == rv) s = static_cast<int>(k);
    if (s < 0) {
      for (size_t k = 0; k < slots_.size() && s < 0; ++k)
        if (slots_[k].r < 0) s = static_cast<int>(k);
      if (s < 0) {
        if (++evictions_ > kMaxEvictions) return -1;
        s = static_cast<int>(next_evict_);
        next_evict_ = (next_evict_ + 1) % slots_.size();
        slots_[static_cast<size_t>(s)].Empty(absorb);
      }
      Slot& slot = slots_[static_cast<size_t>(s)];
      if (slot.count.empty()) {
        slot.count.assign(kCounts, 0);
        slot.first.reset(new uint64_t[kCounts]);
      }
      slot.r = rv;
    }
    map_[rv & 0xFF] = static_cast<int8_t>(s);
    return s;
  }

  std::array<Slot, kReferenceSlots> slots_;
  int8_t map_[256];  // low byte of a reference count -> its slot, a guess checked against Slot::r
  size_t next_evict_ = 0;
  uint64_t evictions_ = 0;
};

// A memory of recently converted (count, reference count) pairs: recorded
// signals repeat their values, and a thermocouple or polynomial conversion
// costs far more than a look-up.
class ConversionMemo {
 public:
  ConversionMemo() : entries_(size_t{1} << kMemoBits) {}
  template <typename Convert>
  double Get(uint16_t v, uint16_t ref, Convert convert) {
    const uint32_t key = v | static_cast<uint32_t>(ref) << 16;
    Entry& e = entries_[(key * 0x9E3779B97F4A7C15ull) >> (64 - kMemoBits)];
    if (e.tag != key + 1ull) {
      e.tag = key + 1ull;
      e.value = convert();
    }
    return e.value;
  }

 private:
  struct Entry {
    uint64_t tag = 0;  // key + 1; 0 is empty
    double value = 0.0;
  };
  std::vector<Entry> entries_;
};

// ---- The three ways of taking samples in --------------------------------

// Each sample converted as it comes, or, with `pairs`, each distinct pair
// of count and reference count once (until that does not pay).
struct EverySample {
  int c;
  int ref;
  ChannelConverter conv;
  std::unique_ptr<ConversionMemo> memo;
  std::unique_ptr<ReferencedHistogram> pairs;
  ReferencedHistogram::Absorb absorb;
  Extremes ext;
  long double sum = 0.0L;
  long double sum2 = 0.0L;

  EverySample(int channel, bool count_pairs) : c(channel), ref(ReferenceOf(channel)), conv(channel) {
    const int code = iConversionType[c];
    if (conv.thermocouple() || code == CONV_POLYNOMIAL) memo = std::make_unique<ConversionMemo>();
    if (count_pairs) {
      pairs = std::make_unique<ReferencedHistogram>();
      absorb = [this](uint16_t v, uint16_t r, uint64_t n, uint64_t first) {
        const double x = conv.Convert(v, r);
        ext.Add(x, first);
        sum += static_cast<long double>(n) * x;
        sum2 += static_cast<long double>(n) * x * x;
      };
    }
  }
  // Converts the pairs counted so far into the extremes and sums, and takes
  // samples one by one from then on.
  void Drain() {
    if (pairs == nullptr) return;
    pairs->Flush(absorb);
    pairs.reset();
  }
  double Convert(uint16_t v, uint16_t r) {
    if (memo == nullptr) return conv.Convert(v, r);
    return memo->Get(v, r, [&] { return conv.Convert(v, r); });
  }
  // Takes `rows` samples; sample(r, &v, &ref) reads row r's count and its
  // reference count.
  template <typename Sample>
  void Take(uint32_t rows, uint64_t line, Sample sample) {
    double bsum = 0.0, bsum2 = 0.0;
    for (uint32_t r = 0; r < rows; ++r, ++line) {
      uint16_t v, ref;
      sample(r, &v, &ref);
      const double x = Convert(v, ref);
      ext.Add(x, line);
      bsum += x;
      bsum2 += x * x;
    }
    sum += bsum;
    sum2 += bsum2;
  }
  void Finish(uint64_t n, ChannelStats* out) {
    Drain();
    ext.Store(sum, sum2, n, out);
  }
};

// A histogram of the counts: each distinct count is converted once at the
// end and weighted by how often it came.  The first line of each count is
// kept, so that the first line of an extreme value is known whichever counts
// convert to it.  The counters are 16 bits wide, so that the histograms of
// many channels stay in the processor's cache; a counter that wraps carries
// 65536 into `wide`.
struct Histogram {
  int c;
  std::vector<uint16_t> count;
  std::unique_ptr<uint64_t[]> first;  // valid where a count has come
  std::vector<uint64_t> wide;         // the carries, once a counter has wrapped

  explicit Histogram(int channel) : c(channel), count(kCounts, 0), first(new uint64_t[kCounts]) {}

  // Takes `rows` words `step` apart (getVal's value: the word ^ flip).
  // Kept out of line: inlined into the block loop, its pointers were kept in
  // memory, and every sample waited for them.
  __attribute__((noinline)) void AddColumn(const uint16_t* __restrict p, size_t step, uint32_t rows, uint16_t flip,
                                           uint64_t line) {
    uint16_t* __restrict n = count.data();
    for (uint32_t r = 0; r < rows; ++r, p += step, ++line) {
      const uint16_t v = static_cast<uint16_t>(*p ^ flip);
      if (++n[v] <= 1) {
        if (n[v] == 0) Carry(v);
        else if (wide.empty() || wide[v] == 0) first[v] = line;
      }
    }
  }
  void Carry(uint16_t v) {
    if (wide.empty()) wide.assign(kCounts, 0);
    wide[v] += 65536;
  }
  void Finish(uint64_t n, uint64_t first_line, ChannelStats* out) const {
    ChannelConverter conv(c);
    Extremes ext;
    ext.Start(first_line);
    long double sum = 0.0L, sum2 = 0.0L;
    for (uint32_t v = 0; v < kCounts; ++v) {
      const uint64_t k = count[v] + (wide.empty() ? 0 : wide[v]);
      if (k == 0) continue;
      const double x = conv.Convert(v, 0.0);
      ext.Add(x, first[v]);
      sum += static_cast<long double>(k) * x;
      sum2 += static_cast<long double>(k) * x * x;
    }
    ext.Store(sum, sum2, n, out);
  }
};

// A conversion that is a straight line in the counts and strictly monotonic
// over all of them: the extremes are those of the counts, and the mean and
// the mean square follow from the exact integer sums of the counts and of
// their squares.  Counts are kept as d = getVal value - 32768.
struct StraightLine {
  int c;
  bool increasing;
  double slope;  // EU per count
  int16_t lo = INT16_MAX;
  int16_t hi = INT16_MIN;
  uint64_t lo_line = 0;
  uint64_t hi_line = 0;
  __int128 s1 = 0;
  __int128 s2 = 0;

  void Finish(uint64_t n, ChannelStats* out) const {
    const double at_lo = Counts2EU(lo + 32768.0, 0.0, c);
    const double at_hi = Counts2EU(hi + 32768.0, 0.0, c);
    out->min = increasing ? at_lo : at_hi;
    out->max = increasing ? at_hi : at_lo;
    out->min_line = increasing ? lo_line : hi_line;
    out->max_line = increasing ? hi_line : lo_line;
    const long double count = static_cast<long double>(n);
    // The line evaluated at the mean count is the mean of the values; the
    // variance of the values is slope^2 times that of the counts, which the
    // integers give exactly: (n * s2 - s1^2) / n^2.
    const double mean_count = static_cast<double>(32768.0L + static_cast<long double>(s1) / count);
    const double mean = Counts2EU(mean_count, 0.0, c);
    const long double var = static_cast<long double>(static_cast<__int128>(n) * s2 - s1 * s1) / (count * count);
    out->mean = mean;
    out->rms = static_cast<double>(
        std::sqrt(static_cast<long double>(mean) * mean + static_cast<long double>(slope) * slope * var));
  }
};

bool IsStraightLineCode(int code) {
  switch (code) {
    case CONV_DEFAULT:
    case CONV_NONE:
    case CONV_COUNTS:
    case CONV_VOLTS:
    case CONV_LINEAR:
    case CONV_TC_REFERENCE:
    case CONV_RTD_REFERENCE:
      return true;
    default:
      return false;
  }
}

// EU per count of a straight-line conversion (see Counts2EU).
double SlopeOf(int c) {
  switch (iConversionType[c]) {
    case CONV_VOLTS:
      return 1.0 / dCounts_Volt[c];
    case CONV_LINEAR:
      return dPolyCoeff[c][1] / dCounts_Volt[c];
    case CONV_TC_REFERENCE:
      return (iUnits[c] == UNIT_DEG_F ? 1.8 : 1.0) / dCounts_Volt[c];
    default:
      return 1.0;
  }
}

// +1 or -1 when Counts2EU of channel c strictly rises or falls from each
// count to the next over all counts, else 0 (a flat line, rounding that
// merges neighbouring counts, or values that are not numbers).
int StrictDirection(int c) {
  double previous = Counts2EU(0.0, 0.0, c);
  int direction = 0;
  for (uint32_t v = 1; v < kCounts; ++v) {
    const double x = Counts2EU(static_cast<double>(v), 0.0, c);
    const int step = x > previous ? 1 : (x < previous ? -1 : 0);
    if (step == 0 || (direction != 0 && step != direction)) return 0;
    direction = step;
    previous = x;
  }
  return direction;
}

// ---- The computation ------------------------------------------------------

// A block read into the buffer: row s of column (base, stride) lies at byte
// base + s * stride - skip of the buffer; rows s_begin .. rows_ok - 1 are
// wholly inside the bytes read.
struct BlockView {
  const uint8_t* bytes;
  uint32_t skip;
  uint32_t got;

  bool Holds(uint32_t base, uint32_t stride, uint32_t span, uint32_t s) const {
    const uint64_t end = uint64_t{base} + uint64_t{s} * stride + span;
    return end >= skip && end - skip <= got;
  }
  const uint16_t* Words(uint32_t base, uint32_t stride, uint32_t s) const {
    return reinterpret_cast<const uint16_t*>(bytes + (uint64_t{base} + uint64_t{s} * stride - skip));
  }
};

// A run of channels whose samples lie side by side in every row: the whole
// row of a plain file, or one segment of an enhanced one.
struct Segment {
  int first;
  int width;
  uint32_t base;
  uint32_t stride;
};

class RangeComputation {
 public:
  RangeComputation(std::span<const int> channels, bool bulk) : bulk_(bulk) {
    for (int c : channels)
      if (std::find(unique_.begin(), unique_.end(), c) == unique_.end()) unique_.push_back(c);
    int histograms = 0, referenced = 0;
    for (int c : unique_) {
      Plan p{c, Way::kEverySample, 0};
      const int code = iConversionType[c];
      if (bulk_ && IsStraightLineCode(code)) {
        const int direction = StrictDirection(c);
        if (direction != 0) {
          p.way = Way::kStraightLine;
          p.index = static_cast<int>(straight_.size());
          straight_.push_back({c, direction > 0, SlopeOf(c)});
          plans_.push_back(p);
          continue;
        }
      }
      if (bulk_ && ReferenceOf(c) < 0 && histograms < kMaxHistograms) {
        p.way = Way::kHistogram;
        p.index = static_cast<int>(histogram_.size());
        histogram_.push_back(std::make_unique<Histogram>(c));
        ++histograms;
        plans_.push_back(p);
        continue;
      }
      const bool count_pairs = bulk_ && ReferenceOf(c) >= 0 && referenced < kMaxReferencedHistograms;
      referenced += count_pairs ? 1 : 0;
      p.index = static_cast<int>(every_.size());
      every_.push_back(std::make_unique<EverySample>(c, count_pairs));
      plans_.push_back(p);
    }
    if (!straight_.empty()) {
      if (enhanced == 0) {
        segments_.push_back({0, ChannelCount, kStampSize, 2u * ChannelCount});
      } else {
        int first = 0;
        for (int j = 0; j < numMbSegments; ++j) {
          const int nj = channelsInMbSegment[j];
          if (nj > 0) segments_.push_back({first, nj, channelOffset[first], sampleOffset[first]});
          first += nj;
        }
      }
    }
  }

  /*
   * Run --
   *   Reads lines first .. last block by block and takes them in.
   * Results:
   *   The number of lines taken in (fewer when stopped or when the file
   *   ends early).
   * Side effects:
   *   Progress reports; reads the data file.
   */
  uint64_t Run(uint64_t first, uint64_t last) {
    for (auto& e : every_) e->ext.Start(first);
    for (auto& st : straight_) st.lo_line = st.hi_line = first;
    cFileParse rd;
    if (!OpenData(&rd)) return 0;
    // One block at most (the header check keeps it within the block
    // buffer's size); not cleared, since only the bytes read are used.
    const uint32_t capacity = std::min(BlockSize(), kBlockBufferSize);
    std::unique_ptr<uint16_t[]> buffer(new uint16_t[capacity / 2 + 1]);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(buffer.get());
    const uint64_t S = SamplesPerChannel;
    const uint64_t first_block = first / S;
    const uint64_t last_block = last / S;
    const uint64_t blocks = last_block - first_block + 1;
    ProgressReports progress(blocks, blocks > 3);
    progress.Force(0);
    uint64_t lines = 0;
    for (uint64_t b = first_block; b <= last_block; ++b) {
      const uint32_t s_begin = b == first_block ? static_cast<uint32_t>(first % S) : 0;
      const uint32_t s_end = b == last_block ? static_cast<uint32_t>(last % S + 1) : static_cast<uint32_t>(S);
      // Plain files are read from the first row needed up to the last;
      // enhanced files whole, since their segments lie one after another.
      uint32_t skip = 0, want = BlockSize();
      if (enhanced == 0) {
        skip = kStampSize + s_begin * 2u * ChannelCount;
        want = (s_end - s_begin) * 2u * ChannelCount;
      }
      want = std::min(want, capacity);
      if (!rd.seekAbs(startpos + b * BlockSize() + skip)) break;
      const BlockView view{bytes, skip, rd.readBytes(bytes, want)};
      const uint32_t s_stop = std::min(s_end, RowsHeld(view, s_begin, s_end));
      if (s_stop > s_begin) TakeRows(view, s_begin, s_stop, b * S);
      lines += s_stop - s_begin;
      if (s_stop < s_end) break;  // the file is shorter than when it was loaded
      progress.Update(b - first_block + 1);
      if (!analyzing) break;
    }
    progress.Close();
    return lines;
  }

  void Finish(uint64_t first, uint64_t lines, std::span<const int> channels, RangeStats* out) {
    out->lines = lines;
    out->channels.clear();
    for (int c : channels) {
      const auto at = std::find(unique_.begin(), unique_.end(), c) - unique_.begin();
      const Plan& p = plans_[static_cast<size_t>(at)];
      ChannelStats s;
      switch (p.way) {
        case Way::kStraightLine:
          straight_[static_cast<size_t>(p.index)].Finish(lines, &s);
          break;
        case Way::kHistogram:
          histogram_[static_cast<size_t>(p.index)]->Finish(lines, first, &s);
          break;
        case Way::kEverySample:
          every_[static_cast<size_t>(p.index)]->Finish(lines, &s);
          break;
      }
      out->channels.push_back(s);
    }
  }

 private:
  enum class Way { kStraightLine, kHistogram, kEverySample };
  struct Plan {
    int c;
    Way way;
    int index;
  };

  // Rows from s_begin up to which every sample this computation reads lies
  // inside the bytes read.
  uint32_t RowsHeld(const BlockView& view, uint32_t s_begin, uint32_t s_end) const {
    uint32_t held = s_end;
    // Whether a row is held falls from true to false once along the rows:
    // the first row not held is found by halving.
    auto limit = [&](uint32_t base, uint32_t stride, uint32_t span) {
      if (held <= s_begin || view.Holds(base, stride, span, held - 1)) return;
      uint32_t lo = s_begin, hi = held - 1;
      while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (view.Holds(base, stride, span, mid)) lo = mid + 1;
        else hi = mid;
      }
      held = lo;
    };
    for (const auto& seg : segments_) limit(seg.base, seg.stride, 2u * static_cast<uint32_t>(seg.width));
    for (const auto& p : plans_) {
      const Column col = ColumnOf(p.c);
      limit(col.base, col.stride, 2);
      const int r = ReferenceOf(p.c);
      if (r >= 0) {
        const Column rc = ColumnOf(r);
        limit(rc.base, rc.stride, 2);
      }
    }
    return held;
  }

  /*
   * TakeRows --
   *   Takes rows s_begin .. s_end - 1 of a block whose row 0 is line
   *   `line0` into every channel's accumulation.
   * Results:
   *   None.
   * Side effects:
   *   The accumulations.
   */
  void TakeRows(const BlockView& view, uint32_t s_begin, uint32_t s_end, uint64_t line0) {
    const uint32_t rows = s_end - s_begin;
    // getVal's value of a word: style 5 turns signed samples into offset binary.
    const uint16_t flip = m_iXferStyle == 5 ? 0x8000 : 0;
    if (!straight_.empty()) TakeStraightLines(view, s_begin, rows, line0);
    for (auto& h : histogram_) {
      const Column col = ColumnOf(h->c);
      h->AddColumn(view.Words(col.base, col.stride, s_begin), col.stride / 2, rows, flip, line0 + s_begin);
    }
    for (auto& e : every_) {
      const Column col = ColumnOf(e->c);
      const Column rc = e->ref >= 0 ? ColumnOf(e->ref) : Column{0, 0};
      if (bulk_) {
        // Whole 16-bit words: read them directly.
        const uint16_t* p = view.Words(col.base, col.stride, s_begin);
        const uint16_t* q = e->ref >= 0 ? view.Words(rc.base, rc.stride, s_begin) : nullptr;
        const size_t step = col.stride / 2, ref_step = rc.stride / 2;
        uint32_t taken = 0;
        if (e->pairs != nullptr) {
          taken = e->pairs->AddColumn(p, step, q, ref_step, rows, flip, line0 + s_begin, e->absorb);
          if (taken == rows) continue;
          e->Drain();  // the reference moves too much: sample by sample from here on
          p += taken * step;
          q += taken * ref_step;
        }
        e->Take(rows - taken, line0 + s_begin + taken, [&](uint32_t r, uint16_t* v, uint16_t* ref) {
          *v = static_cast<uint16_t>(p[r * step] ^ flip);
          *ref = q != nullptr ? static_cast<uint16_t>(q[r * ref_step] ^ flip) : 0;
        });
      } else {
        e->Take(rows, line0 + s_begin, [&](uint32_t r, uint16_t* v, uint16_t* ref) {
          const uint32_t s = s_begin + r;
          *v = getVal(view.bytes, col.base + s * col.stride - view.skip);
          *ref = e->ref >= 0 ? getVal(view.bytes, rc.base + s * rc.stride - view.skip) : 0;
        });
      }
    }
  }

  // The straight-line channels, segment by segment: the extremes and sums of
  // the whole segment's columns in one pass, then the first row of a new
  // extreme looked up in its column.
  void TakeStraightLines(const BlockView& view, uint32_t s_begin, uint32_t rows, uint64_t line0) {
    const bool is_signed = m_iXferStyle == 5;
    const uint16_t to_signed = is_signed ? 0 : 0x8000;
    for (const auto& seg : segments_) {
      bool wanted = false;
      for (const auto& st : straight_) wanted = wanted || (st.c >= seg.first && st.c < seg.first + seg.width);
      if (!wanted) continue;
      const size_t w = static_cast<size_t>(seg.width);
      lo_.assign(w, INT16_MAX);
      hi_.assign(w, INT16_MIN);
      s1_.assign(w, 0.0);
      s2_.assign(w, 0.0);
      const uint16_t* p = view.Words(seg.base, seg.stride, s_begin);
      const size_t stride = seg.stride / 2;
      FoldMoments(p, rows, stride, w, is_signed, lo_.data(), hi_.data(), s1_.data(), s2_.data());
      for (auto& st : straight_) {
        const int i = st.c - seg.first;
        if (i < 0 || i >= seg.width) continue;
        const size_t k = static_cast<size_t>(i);
        st.s1 += static_cast<int64_t>(s1_[k]);
        st.s2 += static_cast<int64_t>(s2_[k]);
        if (lo_[k] < st.lo) {
          st.lo = lo_[k];
          st.lo_line = line0 + s_begin + FirstRow(p + k, stride, rows, lo_[k], to_signed);
        }
        if (hi_[k] > st.hi) {
          st.hi = hi_[k];
          st.hi_line = line0 + s_begin + FirstRow(p + k, stride, rows, hi_[k], to_signed);
        }
      }
    }
  }

  static uint32_t FirstRow(const uint16_t* p, size_t stride, uint32_t rows, int16_t value, uint16_t to_signed) {
    for (uint32_t r = 0; r < rows; ++r, p += stride)
      if (static_cast<int16_t>(*p ^ to_signed) == value) return r;
    return 0;
  }

  bool bulk_;
  std::vector<int> unique_;
  std::vector<Plan> plans_;
  std::vector<StraightLine> straight_;
  std::vector<std::unique_ptr<Histogram>> histogram_;
  std::vector<std::unique_ptr<EverySample>> every_;
  std::vector<Segment> segments_;
  std::vector<int16_t> lo_, hi_;
  std::vector<double> s1_, s2_;
};

}  // namespace

uint64_t NearestLine(double t) {
  if (numlines == 0 || !(g_dClockPeriod > 0.0)) return 0;
  const double x = t / g_dClockPeriod - startsec / g_dClockPeriod;
  if (!(x > 0.0)) return 0;
  const double last = static_cast<double>(numlines - 1);
  if (x >= last) return numlines - 1;
  return std::min(static_cast<uint64_t>(std::floor(x + 0.5)), numlines - 1);
}

/*
 * ReadSampleSet --
 *   Reads one sample set of the listed channels (and of their reference
 *   channels) and converts it.
 * Results:
 *   True with one value per listed channel; false when the file cannot be
 *   read at that line.
 * Side effects:
 *   None (the file is read through a reader of its own).
 */
bool ReadSampleSet(uint64_t line, std::span<const int> channels, std::vector<double>* values) {
  values->clear();
  if (SamplesPerChannel == 0 || line >= numlines) return false;
  cFileParse rd;
  if (!OpenData(&rd)) return false;
  const uint64_t S = SamplesPerChannel;
  const uint64_t block = startpos + line / S * BlockSize();
  const uint32_t s = static_cast<uint32_t>(line % S);
  auto sample = [&](int c, uint16_t* out) {
    const Column col = ColumnOf(c);
    uint8_t raw[2];
    if (!rd.seekAbs(block + col.base + uint64_t{s} * col.stride) || rd.readBytes(raw, 2) != 2) return false;
    *out = getVal(raw, 0);
    return true;
  };
  for (int c : channels) {
    uint16_t v = 0, r = 0;
    if (!sample(c, &v)) return false;
    const int ref = ReferenceOf(c);
    if (ref >= 0 && !sample(ref, &r)) return false;
    values->push_back(Counts2EU(v, r, c));
  }
  return true;
}

/*
 * ComputeRangeStats --
 *   Statistics of every sample of the listed channels over a range of lines.
 * Results:
 *   False when nothing could be read; else *out holds the line count and one
 *   entry per listed channel.
 * Side effects:
 *   Progress reports into the script (which may run StopCalc).
 */
bool ComputeRangeStats(uint64_t first, uint64_t last, std::span<const int> channels, StatsMethod method,
                       RangeStats* out) {
  out->lines = 0;
  out->channels.clear();
  if (SamplesPerChannel == 0 || first > last || last >= numlines) return false;
  // The bulk means read whole 16-bit rows; other transfer styles are taken
  // sample by sample through getVal.
  const bool words = (m_iXferStyle == 4 || m_iXferStyle == 5) && dataSize == 2;
  bool bulk = method == StatsMethod::kBulk || (method == StatsMethod::kAuto && last - first + 1 >= kEverySampleLines);
  bulk = bulk && words;
  RangeComputation computation(channels, bulk);
  const uint64_t lines = computation.Run(first, last);
  if (lines == 0) return false;
  computation.Finish(first, lines, channels, out);
  return true;
}

}  // namespace trendel
