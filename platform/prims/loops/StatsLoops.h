// Internal: loop bodies of the reductions, included by each instruction-set unit (Loops*.cpp) into
// its own anonymous namespace; builtins only (see ArithLoops.h). Each keeps one fixed order of
// operations whatever the vector width, so every build gives the same result.
#pragma once

#include <immintrin.h>

namespace {
namespace loops {

// Eight running sums in double, element i going to sum i mod 8, added up pairwise at the end.
float Mean_32f(const float* src, int len) {
  if (len <= 0) return __builtin_nanf("");
  double acc[8] = {};
  int i = 0;
  for (; i + 8 <= len; i += 8)
    for (int j = 0; j < 8; ++j) acc[j] += static_cast<double>(src[i + j]);
  double tail = 0;
  for (; i < len; ++i) tail += static_cast<double>(src[i]);
  const double sum = ((acc[0] + acc[1]) + (acc[2] + acc[3])) + ((acc[4] + acc[5]) + (acc[6] + acc[7])) + tail;
  return static_cast<float>(sum / len);
}

// The lanes of one pass of MinMaxIndx_32f: lane k sees the values at k, k + W, k + 2W ... of the
// first n (a multiple of W) and keeps the smallest and largest with the first index of each, and
// whether a NaN passed. A lane takes a value only when it is strictly better, so it keeps the first
// of equal values.
#if defined(__AVX512F__)
constexpr int kExtremeLanes = 16;
inline void ExtremeLanes(const float* src, int n, float* mn, int* mni, float* mx, int* mxi, int* nan) {
  __m512 lo = _mm512_loadu_ps(src), hi = lo;
  __m512i idx = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15), loi = idx, hii = idx;
  __mmask16 bad = _mm512_cmp_ps_mask(lo, lo, _CMP_UNORD_Q);
  const __m512i step = _mm512_set1_epi32(16);
  for (int i = 16; i < n; i += 16) {
    const __m512 x = _mm512_loadu_ps(src + i);
    idx = _mm512_add_epi32(idx, step);
    const __mmask16 lt = _mm512_cmp_ps_mask(x, lo, _CMP_LT_OQ), gt = _mm512_cmp_ps_mask(x, hi, _CMP_GT_OQ);
    lo = _mm512_mask_mov_ps(lo, lt, x);
    loi = _mm512_mask_mov_epi32(loi, lt, idx);
    hi = _mm512_mask_mov_ps(hi, gt, x);
    hii = _mm512_mask_mov_epi32(hii, gt, idx);
    bad = static_cast<__mmask16>(bad | _mm512_cmp_ps_mask(x, x, _CMP_UNORD_Q));
  }
  _mm512_storeu_ps(mn, lo);
  _mm512_storeu_ps(mx, hi);
  _mm512_storeu_si512(mni, loi);
  _mm512_storeu_si512(mxi, hii);
  for (int k = 0; k < 16; ++k) nan[k] = (bad >> k) & 1;
}
#elif defined(__AVX2__)
constexpr int kExtremeLanes = 8;
inline void ExtremeLanes(const float* src, int n, float* mn, int* mni, float* mx, int* mxi, int* nan) {
  __m256 lo = _mm256_loadu_ps(src), hi = lo;
  __m256i idx = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), loi = idx, hii = idx;
  __m256 bad = _mm256_cmp_ps(lo, lo, _CMP_UNORD_Q);
  const __m256i step = _mm256_set1_epi32(8);
  for (int i = 8; i < n; i += 8) {
    const __m256 x = _mm256_loadu_ps(src + i);
    idx = _mm256_add_epi32(idx, step);
    const __m256 lt = _mm256_cmp_ps(x, lo, _CMP_LT_OQ), gt = _mm256_cmp_ps(x, hi, _CMP_GT_OQ);
    lo = _mm256_blendv_ps(lo, x, lt);
    loi = _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(loi), _mm256_castsi256_ps(idx), lt));
    hi = _mm256_blendv_ps(hi, x, gt);
    hii = _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(hii), _mm256_castsi256_ps(idx), gt));
    bad = _mm256_or_ps(bad, _mm256_cmp_ps(x, x, _CMP_UNORD_Q));
  }
  _mm256_storeu_ps(mn, lo);
  _mm256_storeu_ps(mx, hi);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(mni), loi);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(mxi), hii);
  const int b = _mm256_movemask_ps(bad);
  for (int k = 0; k < 8; ++k) nan[k] = (b >> k) & 1;
}
#else
constexpr int kExtremeLanes = 4;
inline void ExtremeLanes(const float* src, int n, float* mn, int* mni, float* mx, int* mxi, int* nan) {
  __m128 lo = _mm_loadu_ps(src), hi = lo;
  __m128i idx = _mm_setr_epi32(0, 1, 2, 3), loi = idx, hii = idx;
  __m128 bad = _mm_cmpunord_ps(lo, lo);
  const __m128i step = _mm_set1_epi32(4);
  for (int i = 4; i < n; i += 4) {
    const __m128 x = _mm_loadu_ps(src + i);
    idx = _mm_add_epi32(idx, step);
    const __m128i lt = _mm_castps_si128(_mm_cmplt_ps(x, lo)), gt = _mm_castps_si128(_mm_cmpgt_ps(x, hi));
    lo = _mm_min_ps(x, lo);  // x where x < lo, else lo (also when either is NaN)
    hi = _mm_max_ps(x, hi);
    loi = _mm_or_si128(_mm_and_si128(lt, idx), _mm_andnot_si128(lt, loi));
    hii = _mm_or_si128(_mm_and_si128(gt, idx), _mm_andnot_si128(gt, hii));
    bad = _mm_or_ps(bad, _mm_cmpunord_ps(x, x));
  }
  _mm_storeu_ps(mn, lo);
  _mm_storeu_ps(mx, hi);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(mni), loi);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(mxi), hii);
  const int b = _mm_movemask_ps(bad);
  for (int k = 0; k < 4; ++k) nan[k] = (b >> k) & 1;
}
#endif

// Smallest and largest value, each with the first index where it occurs, in one pass over the
// lanes of this build; the lanes then combine by value and, among equal values, by the smaller
// index, so every build gives the same result. Where a NaN occurs, both extremes are NaN at the
// first NaN's index; an empty run gives NaN at -1.
void MinMaxIndx_32f(const float* src, int len, float& min, int& minIndex, float& max, int& maxIndex) {
  constexpr int W = kExtremeLanes;
  float mn[W], mx[W];
  int mni[W], mxi[W], nan[W];
  int lanes = 0, i = 0;
  if (len >= W) {
    lanes = W;
    i = len - len % W;
    ExtremeLanes(src, i, mn, mni, mx, mxi, nan);
  } else if (len > 0) {
    lanes = 1, i = 1;
    mn[0] = mx[0] = src[0];
    mni[0] = mxi[0] = 0;
    nan[0] = src[0] != src[0];
  }
  int anyNaN = 0;
  for (int k = 0; k < lanes; ++k) anyNaN |= nan[k];
  for (int j = i; j < len; ++j) anyNaN |= src[j] != src[j];
  if (len <= 0 || anyNaN) {
    int first = -1;
    for (int j = 0; j < len && first < 0; ++j)
      if (src[j] != src[j]) first = j;
    min = max = __builtin_nanf("");
    minIndex = maxIndex = first;
    return;
  }
  float bmn = mn[0], bmx = mx[0];
  int bmni = mni[0], bmxi = mxi[0];
  for (int k = 1; k < lanes; ++k) {
    if (mn[k] < bmn || (mn[k] == bmn && mni[k] < bmni)) bmn = mn[k], bmni = mni[k];
    if (mx[k] > bmx || (mx[k] == bmx && mxi[k] < bmxi)) bmx = mx[k], bmxi = mxi[k];
  }
  for (; i < len; ++i) {
    const float x = src[i];
    if (x < bmn) bmn = x, bmni = i;
    if (x > bmx) bmx = x, bmxi = i;
  }
  min = bmn;
  minIndex = bmni;
  max = bmx;
  maxIndex = bmxi;
}

}  // namespace loops
}  // namespace
