// Tests for the vectorised min/max folds against a plain loop, with every
// instruction set the processor runs.
#include "block_fold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace trendel {
namespace {

// Widths around the lane count of the wide folds (64 words), widths whose
// wide row is a multiple of it (12, 24, 48), widths folded row by row (100,
// 300), and widths beyond one band of converted columns (1024).  Rows
// around the number that fills one wide row.  The samples start at an odd
// address as often as not: a mapped file need not be aligned to words.
TEST(FoldRows, MatchesAPlainLoopForEveryWidthAndInstructionSet) {
  std::mt19937 rng(7);
  for (FoldIsa isa : {FoldIsa::kBaseline, FoldIsa::kAvx2, FoldIsa::kAvx512}) {
    if (!FoldIsaSupported(isa)) continue;
    for (bool is_signed : {false, true}) {
      for (size_t width : {1u, 2u, 3u, 4u, 5u, 8u, 12u, 16u, 17u, 24u, 32u, 33u, 48u, 64u, 100u, 300u, 1100u, 2048u}) {
        for (size_t rows : {0u, 1u, 3u, 7u, 65u, 130u}) {
          const size_t skew = (width + rows) % 2;
          std::vector<uint8_t> bytes(skew + rows * width * 2);
          for (auto& b : bytes) b = static_cast<uint8_t>(rng());
          const uint8_t* m = bytes.data() + skew;
          std::vector<uint16_t> lo(width), hi(width);
          for (size_t c = 0; c < width; ++c) {
            lo[c] = c % 3 == 0 ? 0xFFFF : static_cast<uint16_t>(rng());  // running values from an earlier fold
            hi[c] = c % 3 == 0 ? 0 : static_cast<uint16_t>(rng());
          }
          std::vector<uint16_t> elo(lo), ehi(hi);
          FoldRowsWith(isa, m, rows, width, is_signed, lo.data(), hi.data());
          for (size_t r = 0; r < rows; ++r)
            for (size_t c = 0; c < width; ++c) {
              uint16_t v;
              std::memcpy(&v, m + 2 * (r * width + c), 2);
              if (is_signed) v ^= 0x8000;
              elo[c] = std::min(elo[c], v);
              ehi[c] = std::max(ehi[c], v);
            }
          const auto where = ::testing::Message() << "isa " << static_cast<int>(isa) << " width " << width << " rows "
                                                  << rows << " signed " << is_signed;
          EXPECT_EQ(lo, elo) << where;
          EXPECT_EQ(hi, ehi) << where;
        }
      }
    }
  }
}

}  // namespace
}  // namespace trendel
