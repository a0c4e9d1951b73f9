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

/// The lanes' extremes of a segment of N values, N >= V::W, and its NaN lanes. Pairs of vectors
/// share one NaN test; a tail shorter than a vector is read as the segment's last V::W values,
/// which overlap ones already taken (with C dividing V::W, in the same lanes).
template <class V>
inline void Accumulate(const float* S, int N, typename V::T& Mx, typename V::T& Mn, typename V::T& NaN) {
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
  Mx = mx, Mn = mn, NaN = nan;
}

/// ChannelExtremes of a segment of N = Rows·C values, N >= V::W, C dividing V::W.
template <class V>
inline void SegmentExtremes(const float* S, int C, int N, float* Hi, float* Lo) {
  typename V::T mx, mn, nan;
  Accumulate<V>(S, N, mx, mn, nan);
  const int zeros = V::Store(mx, mn, C, Hi, Lo), nanLanes = V::Mask(nan);
  if (zeros | nanLanes) FixExtremes(S, C, nanLanes, Hi, Lo);
}

template <class V>
void SegmentsOf(const float* src, int channels, int rows, int count, float* max, float* min, int64_t step) {
  const int n = rows * channels;
  for (int j = 0; j < count; ++j)
    SegmentExtremes<V>(src + int64_t{j} * n, channels, n, max + j * step, min + j * step);
}

#ifdef __AVX2__
/// The extremes of four segments' eight lanes folded to their C channels together (fewer
/// shuffles than one segment at a time); segment q's to Hi[q] and Lo[q]. Returns whether a
/// result is zero.
template <int C>
inline bool Store4(const __m256* Mx, const __m256* Mn, float* const* Hi, float* const* Lo) {
  const __m256 zero = _mm256_setzero_ps();
  const auto zeros = [&](__m256 a, __m256 b) {
    return _mm256_movemask_ps(_mm256_or_ps(_mm256_cmp_ps(a, zero, _CMP_EQ_OQ), _mm256_cmp_ps(b, zero, _CMP_EQ_OQ)));
  };
  int z = 0;
  if constexpr (C == 8) {
    for (int q = 0; q < 4; ++q) {
      _mm256_storeu_ps(Hi[q], Mx[q]);
      _mm256_storeu_ps(Lo[q], Mn[q]);
      z |= zeros(Mx[q], Mn[q]);
    }
  } else if constexpr (C == 4) {
    // [q.lo | r.lo] against [q.hi | r.hi]: segment q's channels in the low half, r's in the high.
    for (int q = 0; q < 4; q += 2) {
      const __m256 mx = _mm256_max_ps(_mm256_permute2f128_ps(Mx[q], Mx[q + 1], 0x20),
                                      _mm256_permute2f128_ps(Mx[q], Mx[q + 1], 0x31));
      const __m256 mn = _mm256_min_ps(_mm256_permute2f128_ps(Mn[q], Mn[q + 1], 0x20),
                                      _mm256_permute2f128_ps(Mn[q], Mn[q + 1], 0x31));
      _mm_storeu_ps(Hi[q], _mm256_castps256_ps128(mx));
      _mm_storeu_ps(Hi[q + 1], _mm256_extractf128_ps(mx, 1));
      _mm_storeu_ps(Lo[q], _mm256_castps256_ps128(mn));
      _mm_storeu_ps(Lo[q + 1], _mm256_extractf128_ps(mn, 1));
      z |= zeros(mx, mn);
    }
  } else {
    static_assert(C == 1 || C == 2);
    // Pairs of lanes: segments 0 and 1 side by side in each half, then the halves of 0, 1 against
    // those of 2, 3, which leaves one pair per segment: [0 1 | 2 3].
    const auto fold = [](const __m256* X, auto Pick) {
      const auto pairs = [&](__m256 a, __m256 b) {
        const __m256d da = _mm256_castps_pd(a), db = _mm256_castps_pd(b);
        return Pick(_mm256_castpd_ps(_mm256_unpacklo_pd(da, db)), _mm256_castpd_ps(_mm256_unpackhi_pd(da, db)));
      };
      const __m256 ab = pairs(X[0], X[1]), cd = pairs(X[2], X[3]);
      __m256 r = Pick(_mm256_permute2f128_ps(ab, cd, 0x20), _mm256_permute2f128_ps(ab, cd, 0x31));
      if constexpr (C == 1) r = Pick(r, _mm256_permute_ps(r, 0xB1));  // both lanes of a pair
      return r;
    };
    const __m256 mx = fold(Mx, [](__m256 a, __m256 b) { return _mm256_max_ps(a, b); });
    const __m256 mn = fold(Mn, [](__m256 a, __m256 b) { return _mm256_min_ps(a, b); });
    const __m128 x[2] = {_mm256_castps256_ps128(mx), _mm256_extractf128_ps(mx, 1)};
    const __m128 n[2] = {_mm256_castps256_ps128(mn), _mm256_extractf128_ps(mn, 1)};
    for (int h = 0; h < 2; ++h) {
      if constexpr (C == 2) {
        _mm_storel_pi(reinterpret_cast<__m64*>(Hi[2 * h]), x[h]);
        _mm_storeh_pi(reinterpret_cast<__m64*>(Hi[2 * h + 1]), x[h]);
        _mm_storel_pi(reinterpret_cast<__m64*>(Lo[2 * h]), n[h]);
        _mm_storeh_pi(reinterpret_cast<__m64*>(Lo[2 * h + 1]), n[h]);
      } else {
        _mm_store_ss(Hi[2 * h], x[h]);
        _mm_store_ss(Hi[2 * h + 1], _mm_movehl_ps(x[h], x[h]));
        _mm_store_ss(Lo[2 * h], n[h]);
        _mm_store_ss(Lo[2 * h + 1], _mm_movehl_ps(n[h], n[h]));
      }
    }
    z = zeros(mx, mn);
  }
  return z != 0;
}

/// SegmentsOf eight lanes, four segments at a time.
template <int C>
void SegmentsOf8(const float* src, int rows, int count, float* max, float* min, int64_t step) {
  const int n = rows * C;
  int j = 0;
  for (; j + 4 <= count; j += 4) {
    __m256 mx[4], mn[4], nan[4];
    float* hi[4];
    float* lo[4];
    for (int q = 0; q < 4; ++q) {
      Accumulate<V8>(src + int64_t{j + q} * n, n, mx[q], mn[q], nan[q]);
      hi[q] = max + (j + q) * step;
      lo[q] = min + (j + q) * step;
    }
    const bool zeros = Store4<C>(mx, mn, hi, lo);
    if (zeros || V8::Mask(V8::Or(V8::Or(nan[0], nan[1]), V8::Or(nan[2], nan[3]))))
      for (int q = 0; q < 4; ++q) FixExtremes(src + int64_t{j + q} * n, C, V8::Mask(nan[q]), hi[q], lo[q]);
  }
  for (; j < count; ++j) SegmentExtremes<V8>(src + int64_t{j} * n, C, n, max + j * step, min + j * step);
}
#endif

void SegmentMinMax_32f(const float* src, int channels, int rows, int count, float* max, float* min,
                       int64_t step) {
  if (channels < 1 || rows < 1) return;
  const int n = rows * channels;
#ifdef __AVX2__
  if (n >= V8::W) switch (channels) {
      case 1: return SegmentsOf8<1>(src, rows, count, max, min, step);
      case 2: return SegmentsOf8<2>(src, rows, count, max, min, step);
      case 4: return SegmentsOf8<4>(src, rows, count, max, min, step);
      case 8: return SegmentsOf8<8>(src, rows, count, max, min, step);
      default: break;
    }
#endif
  if (V4::W % channels == 0 && n >= V4::W) return SegmentsOf<V4>(src, channels, rows, count, max, min, step);
  for (int j = 0; j < count; ++j) ChannelExtremes(src + int64_t{j} * n, channels, rows, max + j * step, min + j * step);
}

}  // namespace loops
}  // namespace
