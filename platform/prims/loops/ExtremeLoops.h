// Internal: loop of the segment extremes, included by each instruction-set unit (Loops*.cpp) into
// its own anonymous namespace. Four lanes (SSE) in every build, eight (AVX2) where the unit is
// built for them. The lanes' order never shows in a result: the extremes of a set of values do
// not depend on it, NaN lanes are noted apart, and a zero extreme (where +0 and -0 tie) is
// replaced by the first zero of its channel, as the one-by-one loop gives it.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace {
namespace loops {

/// Four lanes.
struct V4 {
  using T = __m128;
  static constexpr int W = 4;
  static T Load(const float* p) { return _mm_loadu_ps(p); }
  static T Max(T a, T b) { return _mm_max_ps(a, b); }
  static T Min(T a, T b) { return _mm_min_ps(a, b); }
  static T Unord(T a, T b) { return _mm_cmpunord_ps(a, b); }
  static T Or(T a, T b) { return _mm_or_ps(a, b); }
  static int Mask(T a) { return _mm_movemask_ps(a); }
  /// The lanes of each of C (1, 2 or 4) channels folded together; channel k's results to Hi[k]
  /// and Lo[k]. Returns the channels with a zero result as bits.
  static int Store(T mx, T mn, int C, float* Hi, float* Lo) {
    if (C <= 2) {
      mx = _mm_max_ps(_mm_movehl_ps(mx, mx), mx);
      mn = _mm_min_ps(_mm_movehl_ps(mn, mn), mn);
    }
    if (C == 1) {
      mx = _mm_max_ps(_mm_shuffle_ps(mx, mx, 1), mx);
      mn = _mm_min_ps(_mm_shuffle_ps(mn, mn, 1), mn);
    }
    if (C == 4) {
      _mm_storeu_ps(Hi, mx);
      _mm_storeu_ps(Lo, mn);
    } else if (C == 2) {
      _mm_storel_pi(reinterpret_cast<__m64*>(Hi), mx);
      _mm_storel_pi(reinterpret_cast<__m64*>(Lo), mn);
    } else {
      _mm_store_ss(Hi, mx);
      _mm_store_ss(Lo, mn);
    }
    const __m128 zero = _mm_setzero_ps();
    return _mm_movemask_ps(_mm_or_ps(_mm_cmpeq_ps(mx, zero), _mm_cmpeq_ps(mn, zero))) & ((1 << C) - 1);
  }
};

#ifdef __AVX2__
/// Eight lanes.
struct V8 {
  using T = __m256;
  static constexpr int W = 8;
  static T Load(const float* p) { return _mm256_loadu_ps(p); }
  static T Max(T a, T b) { return _mm256_max_ps(a, b); }
  static T Min(T a, T b) { return _mm256_min_ps(a, b); }
  static T Unord(T a, T b) { return _mm256_cmp_ps(a, b, _CMP_UNORD_Q); }
  static T Or(T a, T b) { return _mm256_or_ps(a, b); }
  static int Mask(T a) { return _mm256_movemask_ps(a); }
  /// As V4::Store, for C of 1, 2, 4 or 8.
  static int Store(T mx, T mn, int C, float* Hi, float* Lo) {
    if (C == 8) {
      _mm256_storeu_ps(Hi, mx);
      _mm256_storeu_ps(Lo, mn);
      const __m256 zero = _mm256_setzero_ps();
      return _mm256_movemask_ps(
          _mm256_or_ps(_mm256_cmp_ps(mx, zero, _CMP_EQ_OQ), _mm256_cmp_ps(mn, zero, _CMP_EQ_OQ)));
    }
    return V4::Store(_mm_max_ps(_mm256_extractf128_ps(mx, 1), _mm256_castps256_ps128(mx)),
                     _mm_min_ps(_mm256_extractf128_ps(mn, 1), _mm256_castps256_ps128(mn)), C, Hi, Lo);
  }
};
#endif

/// The first zero among Rows values Step apart from S (there is one).
inline float FirstZero(const float* S, int Step) {
  while (*S != 0) S += Step;
  return *S;
}

/// One by one: the extremes of each of C channels of Rows interleaved rows from S.
inline void ChannelExtremes(const float* S, int C, int Rows, float* Hi, float* Lo) {
  for (int k = 0; k < C; ++k) {
    float hi = S[k], lo = S[k];
    bool nan = false;
    for (int r = 0; r < Rows; ++r) {
      const float x = S[r * C + k];
      hi = x > hi ? x : hi;
      lo = x < lo ? x : lo;
      nan |= x != x;
    }
    Hi[k] = nan ? __builtin_nanf("") : hi;
    Lo[k] = nan ? __builtin_nanf("") : lo;
  }
}

/// Channels with a NaN lane (lane l holds channel l mod C) get NaN extremes, zero extremes
/// become the first zero of their channel. Out of line: the loops rarely come here.
[[gnu::noinline]] void FixExtremes(const float* S, int C, int NaNLanes, float* Hi, float* Lo) {
  int nanChannels = 0;
  for (int l = 0; NaNLanes; ++l, NaNLanes >>= 1) nanChannels |= (NaNLanes & 1) << (l % C);
  for (int k = 0; k < C; ++k) {
    if (nanChannels >> k & 1) {
      Hi[k] = Lo[k] = __builtin_nanf("");
      continue;
    }
    if (Hi[k] == 0) Hi[k] = FirstZero(S + k, C);
    if (Lo[k] == 0) Lo[k] = FirstZero(S + k, C);
  }
}

/// ChannelExtremes of a segment of N = Rows·C values, N >= V::W, C dividing V::W. Pairs of
/// vectors share one NaN test; a tail shorter than a vector is read as the segment's last
/// V::W values, which overlap ones already taken (the same channel in the same lane).
template <class V>
inline void SegmentExtremes(const float* S, int C, int N, float* Hi, float* Lo) {
  using T = typename V::T;
  constexpr int W = V::W;
  const T first = V::Load(S);
  T mx = first, mn = first, nan = V::Unord(first, first);
  int i = W;
  for (; i + 2 * W <= N; i += 2 * W) {
    const T a = V::Load(S + i), b = V::Load(S + i + W);
    mx = V::Max(V::Max(a, b), mx);
    mn = V::Min(V::Min(a, b), mn);
    nan = V::Or(nan, V::Unord(a, b));
  }
  if (N - i > W) {
    const T a = V::Load(S + i), b = V::Load(S + N - W);
    mx = V::Max(V::Max(a, b), mx);
    mn = V::Min(V::Min(a, b), mn);
    nan = V::Or(nan, V::Unord(a, b));
  } else if (N > i) {
    const T a = V::Load(S + N - W);
    mx = V::Max(a, mx);
    mn = V::Min(a, mn);
    nan = V::Or(nan, V::Unord(a, a));
  }
  const int zeros = V::Store(mx, mn, C, Hi, Lo), nanLanes = V::Mask(nan);
  if (zeros | nanLanes) FixExtremes(S, C, nanLanes, Hi, Lo);
}

template <class V>
void SegmentsOf(const float* src, int channels, int rows, int count, float* max, float* min, int64_t step) {
  const int n = rows * channels;
  for (int j = 0; j < count; ++j)
    SegmentExtremes<V>(src + int64_t{j} * n, channels, n, max + j * step, min + j * step);
}

void SegmentMinMax_32f(const float* src, int channels, int rows, int count, float* max, float* min,
                       int64_t step) {
  if (channels < 1 || rows < 1) return;
  const int n = rows * channels;
#ifdef __AVX2__
  if (V8::W % channels == 0 && n >= V8::W) return SegmentsOf<V8>(src, channels, rows, count, max, min, step);
#endif
  if (V4::W % channels == 0 && n >= V4::W) return SegmentsOf<V4>(src, channels, rows, count, max, min, step);
  for (int j = 0; j < count; ++j) ChannelExtremes(src + int64_t{j} * n, channels, rows, max + j * step, min + j * step);
}

}  // namespace loops
}  // namespace
