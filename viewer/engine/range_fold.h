// The inner loop of the range statistics of channels whose engineering
// units are a straight line in their counts: per channel, the smallest and
// largest sample and the sums of the samples and of their squares, over rows
// of 16-bit samples.
#ifndef TRENDEL_ENGINE_RANGE_FOLD_H
#define TRENDEL_ENGINE_RANGE_FOLD_H

#include <cstddef>
#include <cstdint>

namespace trendel {

// Column sums of `rows` rows at `p`, `stride` words apart, over columns
// 0 .. width-1.  A sample d is taken in signed form: the signed word itself
// with `signed_samples`, else the unsigned word minus 32768 (so d is the
// value getVal gives, minus 32768, in both cases).  Folds d into lo/hi and
// adds d and d * d to s1/s2.  The sums stay exact integers as long as they
// stay below 2^53: rows * 2^30 must be below 2^53, that is rows below 2^23.
void FoldMoments(const uint16_t* p, size_t rows, size_t stride, size_t width, bool signed_samples, int16_t* lo,
                 int16_t* hi, double* s1, double* s2);

}  // namespace trendel

#endif
