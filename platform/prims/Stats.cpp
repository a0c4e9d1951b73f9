#include "platform/prims/Stats.h"

#include <immintrin.h>

#include <cmath>
#include <limits>

#include "platform/prims/Accumulate.h"
#include "platform/prims/loops/LoopTable.h"

namespace kalvo::prims {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Extreme of the values, eight lanes at a time in two SSE registers. maxps(x, acc) is exactly
// x > acc ? x : acc (minps likewise), so NaN values are skipped by the comparisons and noted
// separately. Plain loops of this form do not vectorise: the compiler may not reorder a
// floating-point max reduction without leave to ignore NaN.
template <bool Largest>
float Extreme(const float* src, int len, bool& sawNaN) {
  const auto pick = [](__m128 x, __m128 acc) { return Largest ? _mm_max_ps(x, acc) : _mm_min_ps(x, acc); };
  __m128 a0 = _mm_set1_ps(src[0]), a1 = a0;
  __m128 nan = _mm_setzero_ps();
  int i = 0;
  for (; i + 8 <= len; i += 8) {
    const __m128 x0 = _mm_loadu_ps(src + i), x1 = _mm_loadu_ps(src + i + 4);
    a0 = pick(x0, a0);
    a1 = pick(x1, a1);
    nan = _mm_or_ps(nan, _mm_cmpunord_ps(x0, x1));
  }
  float acc[8];
  _mm_storeu_ps(acc, a0);
  _mm_storeu_ps(acc + 4, a1);
  bool anyNaN = _mm_movemask_ps(nan) != 0;
  const auto better = [](float x, float m) { return Largest ? x > m : x < m; };
  for (; i < len; ++i) {
    const float x = src[i];
    acc[0] = better(x, acc[0]) ? x : acc[0];
    anyNaN |= x != x;
  }
  float m = acc[0];
  for (int j = 1; j < 8; ++j) m = better(acc[j], m) ? acc[j] : m;
  sawNaN = anyNaN || m != m;
  return sawNaN ? kNaN : m;
}

int FirstIndexOf(const float* src, int len, float value, bool isNaN) {
  for (int i = 0; i < len; ++i)
    if (isNaN ? src[i] != src[i] : src[i] == value) return i;
  return -1;
}

template <bool Largest>
float ExtremeIndx(const float* src, int len, int& index) {
  if (len <= 0) {
    index = -1;
    return kNaN;
  }
  bool sawNaN = false;
  const float m = Extreme<Largest>(src, len, sawNaN);
  index = FirstIndexOf(src, len, m, sawNaN);
  return m;
}

}  // namespace

float Mean_32f(const float* src, int len) { return detail::Loops().Mean_32f(src, len); }

Cplx Mean_32fc(const Cplx* src, int len) {
  if (len <= 0) return {kNaN, kNaN};
  const double re = detail::SumD(len, [src](int i) { return double(src[i].Re); });
  const double im = detail::SumD(len, [src](int i) { return double(src[i].Im); });
  return {static_cast<float>(re / len), static_cast<float>(im / len)};
}

// The extremes without their indexes skip the search for the first occurrence.
float Max_32f(const float* src, int len) {
  bool sawNaN = false;
  return len > 0 ? Extreme<true>(src, len, sawNaN) : kNaN;
}

float Min_32f(const float* src, int len) {
  bool sawNaN = false;
  return len > 0 ? Extreme<false>(src, len, sawNaN) : kNaN;
}

float MaxIndx_32f(const float* src, int len, int& index) { return ExtremeIndx<true>(src, len, index); }
float MinIndx_32f(const float* src, int len, int& index) { return ExtremeIndx<false>(src, len, index); }

// Two passes of the vectorised extreme, without the searches for the indexes.
void MinMax_32f(const float* src, int len, float& min, float& max) {
  min = Min_32f(src, len);
  max = Max_32f(src, len);
}

// The loop of the widest instruction set this processor has (loops/).
void SegmentMinMax_32f(const float* src, int channels, int rows, int count, float* max, float* min, int64_t step) {
  detail::Loops().SegmentMinMax_32f(src, channels, rows, count, max, min, step);
}

void MinMaxIndx_32f(const float* src, int len, float& min, int& minIndex, float& max, int& maxIndex) {
  detail::Loops().MinMaxIndx_32f(src, len, min, minIndex, max, maxIndex);
}

float Norm_L2_32f(const float* src, int len) {
  return static_cast<float>(std::sqrt(detail::DotD(src, src, len)));
}

double Norm_L2_32fc64f(const Cplx* src, int len) {
  const double s = detail::SumD(len, [src](int i) {
    const double x = src[i].Re, y = src[i].Im;
    return x * x + y * y;
  });
  return std::sqrt(s);
}

float StdDev_32f(const float* src, int len) {
  if (len < 2) return kNaN;
  const double mean = detail::SumD(len, [src](int i) { return double(src[i]); }) / len;
  const double ss = detail::SumD(len, [src, mean](int i) {
    const double d = src[i] - mean;
    return d * d;
  });
  return static_cast<float>(std::sqrt(ss / (len - 1)));
}

float DotProd_32f(const float* a, const float* b, int len) {
  return static_cast<float>(detail::DotD(a, b, len));
}

}  // namespace kalvo::prims
