// The vectorised min/max folds over whole rows of samples.
//
// Style 4 samples are compared as unsigned words and style 5 samples as
// signed ones, each in one vector instruction per register of samples; the
// running values are kept in that form inside a fold and in getVal's form
// (offset binary) outside it.  A row of few channels is too short for a
// vector, so several rows are folded as one wide row whose lane j belongs to
// channel j % width, and the lanes are combined per channel at the end.
#include "block_fold.h"

#include <cstring>

namespace trendel {
namespace {

#define FOLD_INLINE inline __attribute__((always_inline))

// Words of a wide row kept in registers: two AVX-512, four AVX2 registers
// each for the minima and the maxima.
constexpr size_t kLanes = 64;
// The longest wide row (lcm(width, kLanes) words) kept in memory; beyond it
// rows are folded one at a time.
constexpr size_t kMaxPeriod = 1024;
// Columns converted to the signed form at a time.
constexpr size_t kColumns = 1024;

// Bytes ahead of the fold that are asked for early: when the samples come
// straight from the page cache, the processor's own prefetching stops at
// every page boundary and the fold would wait for memory.
constexpr size_t kPrefetchAhead = 4096;

template <typename T>
FOLD_INLINE T Load(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);  // the mapping need not be aligned to words
  return v;
}

// Folds `rows` rows of `n` words, `stride` bytes apart, into l/h[0 .. n-1].
template <typename T>
FOLD_INLINE void FoldSpan(const uint8_t* p, size_t rows, size_t stride, size_t n, T* __restrict l, T* __restrict h) {
  for (size_t r = 0; r < rows; ++r, p += stride) {
    for (size_t at = 0; at < 2 * n; at += 64) __builtin_prefetch(p + kPrefetchAhead + at);
    for (size_t c = 0; c < n; ++c) {
      const T v = Load<T>(p + 2 * c);
      l[c] = v < l[c] ? v : l[c];
      h[c] = v > h[c] ? v : h[c];
    }
  }
}

// Folds the running values sl/sh[0 .. n-1] of another fold into l/h.
template <typename T>
FOLD_INLINE void FoldSpanOf(const T* sl, const T* sh, size_t n, T* __restrict l, T* __restrict h) {
  for (size_t c = 0; c < n; ++c) {
    l[c] = sl[c] < l[c] ? sl[c] : l[c];
    h[c] = sh[c] > h[c] ? sh[c] : h[c];
  }
}

// Wide rows of exactly kLanes words, the running values in registers.
template <typename T>
FOLD_INLINE void FoldLanes(const uint8_t* p, size_t rows, T* l_out, T* h_out) {
  T l[kLanes];
  T h[kLanes];
  for (size_t j = 0; j < kLanes; ++j) {
    l[j] = l_out[j];
    h[j] = h_out[j];
  }
  FoldSpan<T>(p, rows, 2 * kLanes, kLanes, l, h);
  for (size_t j = 0; j < kLanes; ++j) {
    l_out[j] = l[j];
    h_out[j] = h[j];
  }
}

constexpr size_t Gcd(size_t a, size_t b) { return b == 0 ? a : Gcd(b, a % b); }

// Folds `rows` contiguous rows of `width` words (width <= kColumns) into
// l/h[0 .. width-1], in the compare form T.
template <typename T>
FOLD_INLINE void FoldTyped(const uint8_t* p, size_t rows, size_t width, T* l, T* h) {
  const size_t period = width / Gcd(width, kLanes) * kLanes;  // lcm(width, kLanes)
  const size_t per = period / width;                         // rows per wide row
  const size_t wide = period <= kMaxPeriod ? rows / per : 0;
  if (wide > 1) {
    T wl[kMaxPeriod];
    T wh[kMaxPeriod];
    for (size_t j = 0, c = 0; j < period; ++j, c = c + 1 == width ? 0 : c + 1) {
      wl[j] = l[c];
      wh[j] = h[c];
    }
    if (period == kLanes)
      FoldLanes<T>(p, wide, wl, wh);
    else
      FoldSpan<T>(p, wide, 2 * period, period, wl, wh);
    // Lane j belongs to channel j % width: fold the copies back row by row.
    for (size_t j = 0; j < period; j += width) FoldSpanOf<T>(wl + j, wh + j, width, l, h);
    p += wide * 2 * period;
    rows -= wide * per;
  }
  FoldSpan<T>(p, rows, 2 * width, width, l, h);
}

// FoldRows for one instruction set: every function below is inlined into the
// entry point compiled for that set.
FOLD_INLINE void FoldAny(const uint8_t* p, size_t rows, size_t width, bool signed_samples, uint16_t* lo,
                         uint16_t* hi) {
  if (rows == 0 || width == 0) return;
  if (!signed_samples && width <= kColumns) {
    FoldTyped<uint16_t>(p, rows, width, lo, hi);  // getVal's form is the unsigned one
    return;
  }
  // Signed samples compare as int16_t; getVal's form is theirs with the top
  // bit inverted.  Wide rows are also folded here, in column bands.
  for (size_t base = 0; base < width; base += kColumns) {
    const size_t n = width - base < kColumns ? width - base : kColumns;
    const uint8_t* band = p + 2 * base;
    if (!signed_samples) {
      for (size_t r = 0; r < rows; ++r)
        FoldSpan<uint16_t>(band + r * 2 * width, 1, 0, n, lo + base, hi + base);
      continue;
    }
    int16_t l[kColumns];
    int16_t h[kColumns];
    for (size_t c = 0; c < n; ++c) {
      l[c] = static_cast<int16_t>(lo[base + c] ^ 0x8000);
      h[c] = static_cast<int16_t>(hi[base + c] ^ 0x8000);
    }
    if (n == width) {
      FoldTyped<int16_t>(band, rows, n, l, h);
    } else {
      FoldSpan<int16_t>(band, rows, 2 * width, n, l, h);
    }
    for (size_t c = 0; c < n; ++c) {
      lo[base + c] = static_cast<uint16_t>(static_cast<uint16_t>(l[c]) ^ 0x8000);
      hi[base + c] = static_cast<uint16_t>(static_cast<uint16_t>(h[c]) ^ 0x8000);
    }
  }
}

void FoldBaseline(const uint8_t* p, size_t rows, size_t width, bool signed_samples, uint16_t* lo, uint16_t* hi) {
  FoldAny(p, rows, width, signed_samples, lo, hi);
}

#if defined(__x86_64__)
#define TRENDEL_FOLD_X86 1

__attribute__((target("avx2"))) void FoldAvx2(const uint8_t* p, size_t rows, size_t width, bool signed_samples,
                                              uint16_t* lo, uint16_t* hi) {
  FoldAny(p, rows, width, signed_samples, lo, hi);
}

__attribute__((target("avx512f,avx512bw"))) void FoldAvx512(const uint8_t* p, size_t rows, size_t width,
                                                            bool signed_samples, uint16_t* lo, uint16_t* hi) {
  FoldAny(p, rows, width, signed_samples, lo, hi);
}
#endif

using FoldFn = void (*)(const uint8_t*, size_t, size_t, bool, uint16_t*, uint16_t*);

FoldFn FoldFor(FoldIsa isa) {
#ifdef TRENDEL_FOLD_X86
  if (isa == FoldIsa::kAvx512) return FoldAvx512;
  if (isa == FoldIsa::kAvx2) return FoldAvx2;
#endif
  (void)isa;
  return FoldBaseline;
}

FoldFn WidestFold() {
  if (FoldIsaSupported(FoldIsa::kAvx512)) return FoldFor(FoldIsa::kAvx512);
  if (FoldIsaSupported(FoldIsa::kAvx2)) return FoldFor(FoldIsa::kAvx2);
  return FoldBaseline;
}

}  // namespace

bool FoldIsaSupported(FoldIsa isa) {
  switch (isa) {
    case FoldIsa::kBaseline:
      return true;
#ifdef TRENDEL_FOLD_X86
    case FoldIsa::kAvx2:
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2");
    case FoldIsa::kAvx512:
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx512bw");
#endif
    default:
      return false;
  }
}

/*
 * FoldRows --
 *   Folds rows of samples into running minima and maxima, with the widest
 *   instruction set the processor offers.
 * Results:
 *   None.
 * Side effects:
 *   Updates lo and hi.
 */
void FoldRows(const uint8_t* p, size_t rows, size_t width, bool signed_samples, uint16_t* lo, uint16_t* hi) {
  static const FoldFn fold = WidestFold();
  fold(p, rows, width, signed_samples, lo, hi);
}

void FoldRowsWith(FoldIsa isa, const uint8_t* p, size_t rows, size_t width, bool signed_samples, uint16_t* lo,
                  uint16_t* hi) {
  if (!FoldIsaSupported(isa)) isa = FoldIsa::kBaseline;
  FoldFor(isa)(p, rows, width, signed_samples, lo, hi);
}

}  // namespace trendel
