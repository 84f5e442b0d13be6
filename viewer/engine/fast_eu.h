// Conversion of raw samples to engineering units at the rate of whole
// recordings: the same values as Counts2EU, bit for bit, without its linear
// search through a thermocouple table for every value.
#ifndef TRENDEL_ENGINE_FAST_EU_H
#define TRENDEL_ENGINE_FAST_EU_H

#include <cstdint>
#include <memory>
#include <vector>

namespace trendel {

// The millivolt-to-degree interpolation of one thermocouple table
// (QelConvertMvToDegC), finding the table entry through a bucket index over
// the running maximum of the millivolt column instead of scanning from the
// start.  The first entry above a value is the first entry whose running
// maximum is above it, so the entry found, and therefore the result, is the
// one the scan finds even for a table that is not ordered.
class MvToDegCTable {
 public:
  // Indexes table t as it is now; the table must not change while the
  // object is used.
  explicit MvToDegCTable(int t);
  // Equals QelConvertMvToDegC(t, mv).
  double Convert(double mv) const;

 private:
  int t_;
  int n_ = 0;
  std::vector<double> running_max_;
  std::vector<uint16_t> bucket_start_;
  double low_ = 0.0;
  double scale_ = 0.0;  // buckets per millivolt; 0 without an index
};

// The conversion of one channel (index c, already mapped), for every
// conversion code.  Thermocouple channels go through an MvToDegCTable;
// every other code through Counts2EU itself.
class ChannelConverter {
 public:
  explicit ChannelConverter(int c);
  // Equals Counts2EU(counts, refcounts, c).
  double Convert(double counts, double refcounts) const;
  bool thermocouple() const { return table_ != nullptr; }

 private:
  int c_;
  std::unique_ptr<MvToDegCTable> table_;
};

}  // namespace trendel

#endif
