// Measuring in the loaded file: the engineering-unit values of one sample
// set, and exact statistics of every sample of channels over a range of
// lines, read from the data file itself (never from the reduced graphs).
//
// Both read through a reader of their own and a buffer of their own, so that
// they leave the file slot's reader and the block buffer of a running
// computation alone.
#ifndef TRENDEL_ENGINE_RANGE_STATS_H
#define TRENDEL_ENGINE_RANGE_STATS_H

#include <cstdint>
#include <span>
#include <vector>

namespace trendel {

// The line (sample set) nearest to time t: t / g_dClockPeriod -
// startsec / g_dClockPeriod rounded, clamped to 0 .. numlines - 1 (0 for a
// file without lines).
uint64_t NearestLine(double t);

// Reads sample set `line` (< numlines) and converts each listed channel
// (indices, already mapped) as Counts2EU does for a displayed value, with
// its reference channel's sample of the same set.  Returns false when the
// data file cannot be read there; `values` then holds nothing.
bool ReadSampleSet(uint64_t line, std::span<const int> channels, std::vector<double>* values);

// Statistics of one channel's engineering-unit values.  NaN values (a
// channel without counts per volt) make mean and rms NaN and take no part in
// min and max; a channel with nothing but NaN values has NaN extremes at the
// first line.
struct ChannelStats {
  double min = 0.0;
  double max = 0.0;
  double mean = 0.0;
  double rms = 0.0;        // square root of the mean of the squares
  uint64_t min_line = 0;   // first line holding the minimum
  uint64_t max_line = 0;   // first line holding the maximum
};

struct RangeStats {
  uint64_t lines = 0;  // sample sets read: last - first + 1 unless stopped
  std::vector<ChannelStats> channels;
};

// How the samples are taken in: kAuto chooses by the size of the range;
// the other two force one way (the tests compare them).
//   kEverySample: each sample converted as it comes;
//   kBulk: straight-line conversions from exact integer sums of the counts,
//       other conversions from a histogram of the counts (each distinct
//       count converted once), thermocouples with a reference sample by
//       sample through a small memory of converted pairs.
enum class StatsMethod { kAuto, kEverySample, kBulk };

// Computes the statistics of the listed channels (indices, already mapped)
// over lines first .. last (first <= last < numlines), reading block by
// block.  Reports "%d of %d" blocks through progressbar when the range spans
// more than three blocks, and stops after the block in which `analyzing`
// was cleared; out->lines then counts what was read.  Returns false when
// nothing could be read (the data file is gone or shorter than it was).
bool ComputeRangeStats(uint64_t first, uint64_t last, std::span<const int> channels, StatsMethod method,
                       RangeStats* out);

}  // namespace trendel

#endif
