// Conversion of raw samples to engineering units at the rate of whole
// recordings: the same values as Counts2EU, bit for bit, without its linear
// search through a thermocouple table for every value.
//
// The arithmetic repeats that of Counts2EU, GetThermocoupleTemperature and
// QelConvertMvToDegC operation for operation; every file that includes this
// header for that arithmetic is compiled without floating-point contraction,
// as those are.  The tests compare the two over every count.
#ifndef TRENDEL_ENGINE_FAST_EU_H
#define TRENDEL_ENGINE_FAST_EU_H

#include <cstdint>
#include <memory>
#include <vector>

#include "engine.h"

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
  double Convert(double mv) const {
    if (n_ <= 0) return 0.0;
    const QELTHERMOCOUPLE* e = QelThermoTables[t_];
    if (!(scale_ > 0.0) || !(mv >= low_)) return Search(mv);  // below the table, NaN, or no index
    const double position = (mv - low_) * scale_;
    const int b = position < kBuckets ? static_cast<int>(position) : kBuckets - 1;
    int i = bucket_start_[static_cast<size_t>(b)];
    const double* rm = running_max_.data();
    // The running maximum rises, and three entries past the end stand at
    // infinity: the first entry above mv is i plus those at or below mv
    // among entries i and i + 1, unless entry i + 2 is still at or below mv,
    // or the margin of the index fails.
    if (rm[i + 2] <= mv || (i > 0 && rm[i - 1] > mv)) return Search(mv);
    i += (rm[i] <= mv) + (rm[i + 1] <= mv);
    if (i >= n_) return e[n_ - 1].temp;
    if (i == 0) return e[0].temp;  // below the table: its first entry
    return e[i - 1].temp + (mv - e[i - 1].mv) * (e[i].temp - e[i - 1].temp) / (e[i].mv - e[i - 1].mv);
  }

 private:
  static constexpr int kBuckets = 4096;
  // The entry found by halving the running maximum (the rare cases).
  double Search(double mv) const;

  int t_;
  int n_ = 0;
  std::vector<double> running_max_;  // n_ entries and three at infinity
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
  double Convert(double counts, double refcounts) {
    if (table_ == nullptr) return Counts2EU(counts, refcounts, c_);
    if (style5_) counts -= 32768.0;
    const double volts = (counts - offset_) / counts_volt_;
    const double mv = volts * 1000.0;
    double degc;
    if (refcounts != 0.0 && has_ref_) degc = table_->Convert(mv + ReferenceMv(refcounts)) + adder_;
    else degc = table_->Convert(mv) + adder_;
    if (unit_ == UNIT_DEG_F) return QelDegCToF(degc);
    if (unit_ == UNIT_DEG_K) return degc + 273.15;
    return degc;
  }
  bool thermocouple() const { return table_ != nullptr; }

 private:
  // The reference junction's millivolts for a reference count: a reference
  // channel holds few distinct counts at a time, so they are remembered.
  double ReferenceMv(double refcounts) {
    if (!(refcounts >= 0.0 && refcounts < 65536.0)) return RefMvOf(refcounts);
    RefEntry& e = ref_memo_[static_cast<uint32_t>(refcounts) % kRefMemo];
    if (e.refcounts != refcounts) {
      e.mv = RefMvOf(refcounts);
      e.refcounts = refcounts;
    }
    return e.mv;
  }
  double RefMvOf(double refcounts) const;

  static constexpr uint32_t kRefMemo = 64;
  struct RefEntry {
    double refcounts = -1.0;  // no count is negative: empty
    double mv = 0.0;
  };
  int c_;
  std::unique_ptr<MvToDegCTable> table_;
  bool style5_ = false;
  bool has_ref_ = false;
  int unit_ = 0;
  double offset_ = 0.0;
  double counts_volt_ = 1.0;
  double adder_ = 0.0;
  std::vector<RefEntry> ref_memo_;
};

}  // namespace trendel

#endif
