// The sums and extremes of rows of samples, vectorised across the columns.
// The function is built for the baseline instruction set and for the wider
// vector sets, and the loader picks the widest one the processor has.  All
// its arithmetic is exact (integers well below 2^53), so the instruction set
// chosen cannot change a result.
#include "range_fold.h"

namespace trendel {

namespace {

template <uint16_t kFlip>
inline void FoldRowsOf(const uint16_t* __restrict p, size_t rows, size_t stride, size_t width, int16_t* __restrict lo,
                       int16_t* __restrict hi, double* __restrict s1, double* __restrict s2) {
  for (size_t r = 0; r < rows; ++r, p += stride) {
    for (size_t c = 0; c < width; ++c) {
      const int16_t v = static_cast<int16_t>(p[c] ^ kFlip);
      lo[c] = v < lo[c] ? v : lo[c];
      hi[c] = v > hi[c] ? v : hi[c];
      const double d = v;
      s1[c] += d;
      s2[c] += d * d;
    }
  }
}

}  // namespace

__attribute__((target_clones("avx512f", "avx2", "default")))
void FoldMoments(const uint16_t* p, size_t rows, size_t stride, size_t width, bool signed_samples, int16_t* lo,
                 int16_t* hi, double* s1, double* s2) {
  if (signed_samples)
    FoldRowsOf<0>(p, rows, stride, width, lo, hi, s1, s2);
  else
    FoldRowsOf<0x8000>(p, rows, stride, width, lo, hi, s1, s2);
}

}  // namespace trendel
