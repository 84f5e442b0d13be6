// Encoding and decoding of the BCD time stamps.
#include "bcd_stamp.h"

#include <cmath>

namespace orvela::tavio {

namespace {

// Writes value little-endian into bytes word*4 to word*4+3, so word must be 0 to 5 to stay inside
// the 24-byte stamp.
void StoreWord(BcdStamp& stamp, int word, uint32_t value) {
  for (int i = 0; i < 4; ++i) stamp[static_cast<std::size_t>(word * 4 + i)] = static_cast<uint8_t>(value >> (8 * i));
}

// Reads the little-endian u32 at byte word*4, so the caller needs at least word*4+4 readable
// bytes.
uint32_t LoadWord(const uint8_t* bytes, int word) {
  const uint8_t* p = bytes + word * 4;
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Decimal digits of value as nibbles, units in bits 3-0 (at most 8 digits).
uint32_t ToBcd(unsigned long value) {
  uint32_t bcd = 0;
  // Stops once value runs out or after eight digits, and any higher digits are dropped; for
  // example 1234 gives 0x1234, and 0 gives 0.
  for (int shift = 0; shift < 32 && value != 0; shift += 4) {
    bcd |= static_cast<uint32_t>(value % 10) << shift;
    value /= 10;
  }
  return bcd;
}

// The number whose decimal digits are the nibbles of bcd.
double FromBcd(uint32_t bcd) {
  double value = 0.0;
  // Walks all eight nibbles from the top, each one weighing as a decimal digit, so 0x1234 gives
  // 1234.
  for (int shift = 28; shift >= 0; shift -= 4) value = value * 10.0 + ((bcd >> shift) & 0xFu);
  return value;
}

// Negative input becomes 0 and only the last two digits survive, so 123 gives 0x23.
uint32_t TwoDigits(int value) { return ToBcd(static_cast<unsigned long>(value < 0 ? 0 : value % 100)); }

}  // namespace

BcdStamp StampFromFields(long day, int hour, int minute, int second, int ten_thousandths) {
  BcdStamp stamp{};
  if (day < 0) day = 0;
  // Negative days were already clamped to 0; for day 245, word 0 holds 0x2 and the 45 goes to word
  // 1.
  StoreWord(stamp, 0, ToBcd(static_cast<unsigned long>(day / 100)));
  // Word 1 has day units in bits 15-8 and hour in bits 7-0, so day 245 at hour 13 gives 0x4513.
  StoreWord(stamp, 1, TwoDigits(static_cast<int>(day % 100)) << 8 | TwoDigits(hour));
  StoreWord(stamp, 2, TwoDigits(minute) << 8 | TwoDigits(second));
  const int fraction = ten_thousandths < 0 ? 0 : ten_thousandths % 10000;
  StoreWord(stamp, 3, ToBcd(static_cast<unsigned long>(fraction)));
  return stamp;
}

BcdStamp StampFromLocalTime(const std::tm& local) {
  return StampFromFields(local.tm_yday, local.tm_hour, local.tm_min, local.tm_sec, 0);
}

BcdStamp StampFromClock() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return BcdStamp{};
  return StampFromLocalTime(local);
}

BcdStamp StampFromSeconds(double seconds) {
  // The negated comparison also sends zero and NaN to the zero stamp.
  if (!(seconds > 0.0)) return StampFromFields(0, 0, 0, 0, 0);
  // Round to ten-thousandths first so that a carry reaches the seconds.
  double units = std::round(seconds * 10000.0);
  if (units > 9.0e17) units = 9.0e17;  // beyond eight day digits; keeps the casts defined
  const long long total = static_cast<long long>(units);
  const int fraction = static_cast<int>(total % 10000);
  long long whole = total / 10000;
  // For example 90061.5 s gives total 900615000, fraction 5000, whole 90061, day 1, and remainder
  // 3661, which is 1:01:01.
  const long day = static_cast<long>(whole / 86400);
  whole %= 86400;
  return StampFromFields(day, static_cast<int>(whole / 3600), static_cast<int>(whole % 3600 / 60),
                         static_cast<int>(whole % 60), fraction);
}

BcdStamp StampFromEpochSeconds(double seconds) {
  if (!(seconds > 0.0)) return StampFromFields(0, 0, 0, 0, 0);
  // Round to ten-thousandths first so that a carry reaches the seconds.
  double units = std::round(seconds * 10000.0);
  if (units > 9.0e17) units = 9.0e17;  // keeps the casts defined
  const long long total = static_cast<long long>(units);
  // Only whole seconds go to localtime_r, and the fraction comes from total % 10000.
  const std::time_t whole = static_cast<std::time_t>(total / 10000);
  std::tm local{};
  if (localtime_r(&whole, &local) == nullptr) return StampFromFields(0, 0, 0, 0, 0);
  return StampFromFields(local.tm_yday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(total % 10000));
}

double StampSeconds(const uint8_t* bytes) {
  const uint32_t w0 = LoadWord(bytes, 0);
  const uint32_t w1 = LoadWord(bytes, 1);
  const uint32_t w2 = LoadWord(bytes, 2);
  const uint32_t w3 = LoadWord(bytes, 3);
  const double days = FromBcd(w0) * 100.0 + FromBcd(w1 >> 8 & 0xFFu);
  const double hours = FromBcd(w1 & 0xFFu);
  const double minutes = FromBcd(w2 >> 8 & 0xFFu);
  const double secs = FromBcd(w2 & 0xFFu);
  // Only the low 16 bits, four digits, of word 3 count.
  const double fraction = FromBcd(w3 & 0xFFFFu);
  return days * 86400.0 + hours * 3600.0 + minutes * 60.0 + secs + fraction * 0.0001;
}

// Looks at word 1 alone, and words 0, 2 and 3 do not affect the result.
bool StampIsSet(const uint8_t* bytes) { return LoadWord(bytes, 1) != 0; }

}  // namespace orvela::tavio
