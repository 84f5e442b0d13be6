// Engineering-unit conversion at the rate of whole recordings, equal to
// Counts2EU bit for bit.  The arithmetic below repeats that of Counts2EU,
// GetThermocoupleTemperature and QelConvertMvToDegC operation for operation
// (the file is compiled without floating-point contraction, as those are);
// the tests compare the two over every count.
#include "fast_eu.h"

#include <algorithm>
#include <cmath>

#include "engine.h"

namespace trendel {

namespace {

// Buckets of the index over a table's millivolt range: about two per entry
// of a full table, so that the scan from a bucket's first candidate takes a
// step or two.
constexpr int kBuckets = 4096;

bool IsThermocouple(int code) { return code >= CONV_TYPE_B && code <= CONV_TYPE_T; }

}  // namespace

MvToDegCTable::MvToDegCTable(int t) : t_(t) {
  if (t < 0 || t >= kNumTables) return;
  n_ = std::clamp(QelNumThermoTableEntries[t], 0, kTableEntries);
  if (n_ == 0) return;
  const QELTHERMOCOUPLE* e = QelThermoTables[t];
  running_max_.resize(static_cast<size_t>(n_));
  double m = e[0].mv;
  for (int i = 0; i < n_; ++i) {
    if (e[i].mv > m) m = e[i].mv;
    running_max_[static_cast<size_t>(i)] = m;
  }
  low_ = running_max_.front();
  const double span = running_max_.back() - low_;
  if (!(span > 0.0) || !std::isfinite(span)) return;  // no index: binary search only
  scale_ = kBuckets / span;
  bucket_start_.resize(kBuckets);
  // Bucket b starts at the first entry above the start of bucket b - 1: one
  // bucket of margin for the rounding of the bucket number of a value.
  for (int b = 0; b < kBuckets; ++b) {
    const double from = low_ + (b - 1) / scale_;
    const auto it = std::upper_bound(running_max_.begin(), running_max_.end(), from);
    bucket_start_[static_cast<size_t>(b)] = static_cast<uint16_t>(b == 0 ? 0 : it - running_max_.begin());
  }
}

/*
 * MvToDegCTable::Convert --
 *   Interpolates a temperature from millivolts.
 * Results:
 *   QelConvertMvToDegC(t, mv), bit for bit.
 * Side effects:
 *   None.
 */
double MvToDegCTable::Convert(double mv) const {
  if (n_ <= 0) return 0.0;
  const QELTHERMOCOUPLE* e = QelThermoTables[t_];
  if (!(mv == mv)) return e[n_ - 1].temp;  // no entry is above NaN
  const double* rm = running_max_.data();
  int i = 0;
  bool found = false;
  if (scale_ > 0.0 && mv >= low_) {
    const double position = (mv - low_) * scale_;
    const int b = position < kBuckets ? static_cast<int>(position) : kBuckets - 1;
    i = bucket_start_[static_cast<size_t>(b)];
    // The margin makes every entry before the start lie at or below mv; a
    // table whose range defeats it is searched whole.
    if (i == 0 || !(rm[i - 1] > mv)) {
      while (i < n_ && !(rm[i] > mv)) ++i;
      found = true;
    }
  }
  if (!found) i = static_cast<int>(std::upper_bound(rm, rm + n_, mv) - rm);
  if (i == n_) return e[n_ - 1].temp;
  if (i == 0) return e[0].temp;  // below the table: its first entry
  return e[i - 1].temp + (mv - e[i - 1].mv) * (e[i].temp - e[i - 1].temp) / (e[i].mv - e[i - 1].mv);
}

ChannelConverter::ChannelConverter(int c) : c_(c) {
  if (c >= 0 && c < MAX_CHANNELS && IsThermocouple(iConversionType[c]))
    table_ = std::make_unique<MvToDegCTable>(iConversionType[c] - CONV_TYPE_B);
}

/*
 * ChannelConverter::Convert --
 *   Converts a raw count (as getVal gives it) with the reference channel's
 *   count of the same sample set.
 * Results:
 *   Counts2EU(counts, refcounts, c), bit for bit.
 * Side effects:
 *   None.
 */
double ChannelConverter::Convert(double counts, double refcounts) const {
  if (table_ == nullptr) return Counts2EU(counts, refcounts, c_);
  if (m_iXferStyle == 5) counts -= 32768.0;
  const double volts = (counts - dOffset_Volts[c_]) / dCounts_Volt[c_];
  const double mv = volts * 1000.0;
  const int r = iRefChannel[c_];
  double degc;
  if (refcounts != 0.0 && r >= 0 && r < MAX_CHANNELS) {
    if (m_iXferStyle == 5) refcounts -= 32768.0;
    const double ref_degc = (refcounts - dOffset_Volts[r]) / dCounts_Volt[r];
    degc = table_->Convert(mv + QelConvertDegCToMv(iConversionType[c_] - CONV_TYPE_B, ref_degc)) + dEUAddr[c_];
  } else {
    degc = table_->Convert(mv) + dEUAddr[c_];
  }
  return GetThermocoupleTemperatureEU(degc, iUnits[c_]);
}

}  // namespace trendel
