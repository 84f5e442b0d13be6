// BCD stamps from local times and from seconds, and their decoding.
#include "bcd_stamp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace orvela::tavio {
namespace {

// Checks that BCD stamps built from local times, from plain seconds and from epoch seconds come
// out as the expected six 32-bit words, and that StampSeconds decodes them back. Words regroups
// the 24-byte stamp into those words so the expected values can be written in hex. The epoch test
// pins TZ to UTC so the local day of the year is fixed, and restores TZ afterwards.
std::vector<uint32_t> Words(const BcdStamp& s) {
  std::vector<uint32_t> w(6);
  // Bytes 4i..4i+3 of the stamp form word i, least significant byte first.
  for (int i = 0; i < 6; ++i)
    w[static_cast<std::size_t>(i)] = static_cast<uint32_t>(s[i * 4]) | static_cast<uint32_t>(s[i * 4 + 1]) << 8 |
                                     static_cast<uint32_t>(s[i * 4 + 2]) << 16 | static_cast<uint32_t>(s[i * 4 + 3]) << 24;
  return w;
}

TEST(BcdStampTest, LocalTimeStamps) {
  const struct {
    int yday, hour, min, sec;
    std::vector<uint32_t> words;
  } cases[] = {
      {31, 9, 5, 7, {0, 0x3109, 0x0507, 0, 0, 0}},      // 1 February 09:05:07
      {0, 0, 0, 0, {0, 0, 0, 0, 0, 0}},                 // 1 January midnight
      {365, 23, 59, 60, {3, 0x6523, 0x5960, 0, 0, 0}},  // 31 December of a leap year, leap second
      {100, 12, 30, 45, {1, 0x0012, 0x3045, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    // Only the day of the year and the time of day are set. The expected words put the day's
    // hundreds digit in word 0 and its last two digits before the hour in word 1: day 365 at hour
    // 23 gives 3 and 0x6523.
    std::tm t{};
    t.tm_yday = c.yday;
    t.tm_hour = c.hour;
    t.tm_min = c.min;
    t.tm_sec = c.sec;
    EXPECT_EQ(Words(StampFromLocalTime(t)), c.words) << c.yday;
  }
}

TEST(BcdStampTest, SecondsStampsAndDecoding) {
  const struct {
    double seconds;
    std::vector<uint32_t> words;
    double decoded;
  } cases[] = {
      {31 * 86400.0 + 9 * 3600 + 5 * 60 + 7.25, {0, 0x3109, 0x0507, 0x2500, 0, 0}, 31 * 86400.0 + 32707.25},
      {59.99996, {0, 0x0000, 0x0100, 0, 0, 0}, 60.0},  // rounding carries into the minute
      {-3.0, {0, 0, 0, 0, 0, 0}, 0.0},
      {20000 * 86400.0 + 1.0001, {0x200, 0, 0x0001, 0x0001, 0, 0}, 20000 * 86400.0 + 1.0001},
  };
  for (const auto& c : cases) {
    // The fraction of a second lands in word 3 as BCD digits (7.25 s gives 0x2500). A negative
    // time gives an all-zero stamp.
    const BcdStamp s = StampFromSeconds(c.seconds);
    EXPECT_EQ(Words(s), c.words) << c.seconds;
    EXPECT_NEAR(StampSeconds(s.data()), c.decoded, 1e-6) << c.seconds;
  }
  EXPECT_FALSE(StampIsSet(BcdStamp{}.data()));
  EXPECT_TRUE(StampIsSet(StampFromFields(0, 1, 0, 0, 0).data()));
  EXPECT_FALSE(StampIsSet(StampFromFields(100, 0, 0, 0, 0).data())) << "word 1 alone marks a stamp as set";
}

TEST(BcdStampTest, EpochSecondsStampTheLocalDayOfTheYear) {
  const char* saved = std::getenv("TZ");
  const std::string before = saved != nullptr ? saved : "";
  // With UTC as the local zone, each epoch value falls on a known local day of the year.
  setenv("TZ", "UTC", 1);
  tzset();
  const struct {
    double seconds;
    std::vector<uint32_t> words;
  } cases[] = {
      {2711107.25, {0, 0x3109, 0x0507, 0x2500, 0, 0}},          // 1 February 1970 09:05:07.25
      {1765611656.5, {3, 0x4607, 0x4056, 0x5000, 0, 0}},        // 13 December 2025 07:40:56.5
      {1709251199.99996, {0, 0x6000, 0x0000, 0, 0, 0}},         // rounds into 1 March 2024 (leap year)
      {-5.0, {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(Words(StampFromEpochSeconds(c.seconds)), c.words) << c.seconds;
  // Restore the caller's TZ, or remove it when none was set, so later tests see the original zone.
  if (saved != nullptr)
    setenv("TZ", before.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace orvela::tavio
