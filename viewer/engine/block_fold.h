// The inner loops of the reduction: folding rows of 16-bit samples into
// per-channel minima and maxima.  The loops are compiled for the baseline
// instruction set and, on x86-64, also for AVX2 and AVX-512; the widest the
// processor offers is chosen when the program runs (the build does not
// depend on the machine it runs on).
#ifndef TRENDEL_ENGINE_BLOCK_FOLD_H
#define TRENDEL_ENGINE_BLOCK_FOLD_H

#include <cstddef>
#include <cstdint>

namespace trendel {

// Folds `rows` rows of a contiguous row-major matrix of `width` little-endian
// 16-bit samples at `p` (any alignment) into lo[0 .. width-1] and
// hi[0 .. width-1].  With `signed_samples` the samples are signed words and
// lo/hi hold them in offset binary (the value getVal gives: the top bit
// inverted), so that both styles compare alike.
void FoldRows(const uint8_t* p, size_t rows, size_t width, bool signed_samples, uint16_t* lo, uint16_t* hi);

// The instruction sets a fold is compiled for.
enum class FoldIsa { kBaseline, kAvx2, kAvx512 };

// Whether this processor runs folds of that set (kBaseline always).
bool FoldIsaSupported(FoldIsa isa);

// FoldRows with a given set, which must be supported; FoldRows uses the
// widest supported one.  For tests that compare the sets.
void FoldRowsWith(FoldIsa isa, const uint8_t* p, size_t rows, size_t width, bool signed_samples, uint16_t* lo,
                  uint16_t* hi);

}  // namespace trendel

#endif
