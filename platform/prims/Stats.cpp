#include "platform/prims/Stats.h"

#include <cmath>
#include <limits>

#include "platform/prims/Accumulate.h"

namespace kalvo::prims {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Extreme of the values by Better (a strict comparison), eight lanes at a time so the loop
// vectorises; NaN values are noted separately because comparisons skip them.
template <class Better>
float Extreme(const float* src, int len, Better better, bool& sawNaN) {
  float acc[8];
  for (int j = 0; j < 8; ++j) acc[j] = src[0];
  int nan = 0;
  int i = 0;
  for (; i + 8 <= len; i += 8)
    for (int j = 0; j < 8; ++j) {
      const float x = src[i + j];
      acc[j] = better(x, acc[j]) ? x : acc[j];
      nan |= x != x;
    }
  for (; i < len; ++i) {
    const float x = src[i];
    acc[0] = better(x, acc[0]) ? x : acc[0];
    nan |= x != x;
  }
  float m = acc[0];
  for (int j = 1; j < 8; ++j) m = better(acc[j], m) ? acc[j] : m;
  sawNaN = nan != 0 || m != m;
  return sawNaN ? kNaN : m;
}

int FirstIndexOf(const float* src, int len, float value, bool isNaN) {
  for (int i = 0; i < len; ++i)
    if (isNaN ? src[i] != src[i] : src[i] == value) return i;
  return -1;
}

const auto kGreater = [](float a, float b) { return a > b; };
const auto kLess = [](float a, float b) { return a < b; };

template <class Better>
float ExtremeIndx(const float* src, int len, Better better, int& index) {
  if (len <= 0) {
    index = -1;
    return kNaN;
  }
  bool sawNaN = false;
  const float m = Extreme(src, len, better, sawNaN);
  index = FirstIndexOf(src, len, m, sawNaN);
  return m;
}

}  // namespace

float Mean_32f(const float* src, int len) {
  if (len <= 0) return kNaN;
  return static_cast<float>(detail::SumD(len, [src](int i) { return double(src[i]); }) / len);
}

Cplx Mean_32fc(const Cplx* src, int len) {
  if (len <= 0) return {kNaN, kNaN};
  const double re = detail::SumD(len, [src](int i) { return double(src[i].Re); });
  const double im = detail::SumD(len, [src](int i) { return double(src[i].Im); });
  return {static_cast<float>(re / len), static_cast<float>(im / len)};
}

float Max_32f(const float* src, int len) {
  int index;
  return MaxIndx_32f(src, len, index);
}

float Min_32f(const float* src, int len) {
  int index;
  return MinIndx_32f(src, len, index);
}

float MaxIndx_32f(const float* src, int len, int& index) { return ExtremeIndx(src, len, kGreater, index); }
float MinIndx_32f(const float* src, int len, int& index) { return ExtremeIndx(src, len, kLess, index); }

void MinMax_32f(const float* src, int len, float& min, float& max) {
  int minIndex, maxIndex;
  MinMaxIndx_32f(src, len, min, minIndex, max, maxIndex);
}

void MinMaxIndx_32f(const float* src, int len, float& min, int& minIndex, float& max, int& maxIndex) {
  min = MinIndx_32f(src, len, minIndex);
  max = MaxIndx_32f(src, len, maxIndex);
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
