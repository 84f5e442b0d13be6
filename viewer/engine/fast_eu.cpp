// Engineering-unit conversion at the rate of whole recordings, equal to
// Counts2EU bit for bit: the set-up of the thermocouple index and the rare
// cases that leave the index.
#include "fast_eu.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace trendel {

namespace {

bool IsThermocouple(int code) { return code >= CONV_TYPE_B && code <= CONV_TYPE_T; }

}  // namespace

MvToDegCTable::MvToDegCTable(int t) : t_(t) {
  if (t < 0 || t >= kNumTables) return;
  n_ = std::clamp(QelNumThermoTableEntries[t], 0, kTableEntries);
  if (n_ == 0) return;
  const QELTHERMOCOUPLE* e = QelThermoTables[t];
  running_max_.resize(static_cast<size_t>(n_) + 3, std::numeric_limits<double>::infinity());
  double m = e[0].mv;
  for (int i = 0; i < n_; ++i) {
    if (e[i].mv > m) m = e[i].mv;
    running_max_[static_cast<size_t>(i)] = m;
  }
  low_ = running_max_.front();
  const double span = running_max_[static_cast<size_t>(n_) - 1] - low_;
  if (!(span > 0.0) || !std::isfinite(span)) return;  // no index: halving only
  scale_ = kBuckets / span;
  bucket_start_.resize(kBuckets);
  // Bucket b starts at the first entry above the start of bucket b - 1: one
  // bucket of margin for the rounding of the bucket number of a value.
  const auto end = running_max_.begin() + n_;
  for (int b = 0; b < kBuckets; ++b) {
    const double from = low_ + (b - 1) / scale_;
    bucket_start_[static_cast<size_t>(b)] =
        static_cast<uint16_t>(b == 0 ? 0 : std::upper_bound(running_max_.begin(), end, from) - running_max_.begin());
  }
}

/*
 * MvToDegCTable::Search --
 *   QelConvertMvToDegC for the values the index does not place: below the
 *   table, NaN (no entry is above it), or beyond the index's margin.
 * Results:
 *   QelConvertMvToDegC(t, mv), bit for bit.
 * Side effects:
 *   None.
 */
double MvToDegCTable::Search(double mv) const {
  const QELTHERMOCOUPLE* e = QelThermoTables[t_];
  if (!(mv == mv)) return e[n_ - 1].temp;
  const double* rm = running_max_.data();
  const int i = static_cast<int>(std::upper_bound(rm, rm + n_, mv) - rm);
  if (i == n_) return e[n_ - 1].temp;
  if (i == 0) return e[0].temp;
  return e[i - 1].temp + (mv - e[i - 1].mv) * (e[i].temp - e[i - 1].temp) / (e[i].mv - e[i - 1].mv);
}

ChannelConverter::ChannelConverter(int c) : c_(c) {
  if (c < 0 || c >= MAX_CHANNELS || !IsThermocouple(iConversionType[c])) return;
  table_ = std::make_unique<MvToDegCTable>(iConversionType[c] - CONV_TYPE_B);
  style5_ = m_iXferStyle == 5;
  const int r = iRefChannel[c];
  has_ref_ = r >= 0 && r < MAX_CHANNELS;
  unit_ = iUnits[c];
  offset_ = dOffset_Volts[c];
  counts_volt_ = dCounts_Volt[c];
  adder_ = dEUAddr[c];
  ref_memo_.resize(kRefMemo);
}

/*
 * ChannelConverter::RefMvOf --
 *   The millivolts of the reference junction: the reference channel's volts
 *   read as degrees C, converted back through the channel's table.
 * Results:
 *   As GetThermocoupleTemperature computes them.
 * Side effects:
 *   None.
 */
double ChannelConverter::RefMvOf(double refcounts) const {
  const int r = iRefChannel[c_];
  if (style5_) refcounts -= 32768.0;
  const double ref_degc = (refcounts - dOffset_Volts[r]) / dCounts_Volt[r];
  return QelConvertDegCToMv(iConversionType[c_] - CONV_TYPE_B, ref_degc);
}

}  // namespace trendel
