// Internal: loop bodies of the reductions, included by each instruction-set unit (Loops*.cpp) into
// its own anonymous namespace; builtins only (see ArithLoops.h). Each keeps one fixed order of
// operations whatever the vector width, so every build gives the same result.
#pragma once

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

// Smallest and largest value, each with the first index where it occurs, in one pass over 16
// lanes. A lane takes a value only when it is strictly better, so it keeps the first of equal
// values; the lanes then combine by value and, among equal values, by the smaller index. Where a
// NaN occurs, both extremes are NaN at the first NaN's index; an empty run gives NaN at -1.
void MinMaxIndx_32f(const float* src, int len, float& min, int& minIndex, float& max, int& maxIndex) {
  constexpr int W = 16;
  float mn[W], mx[W];
  int mni[W], mxi[W], nan[W];
  const int lanes = len < W ? len : W;
  for (int k = 0; k < lanes; ++k) {
    mn[k] = mx[k] = src[k];
    mni[k] = mxi[k] = k;
    nan[k] = src[k] != src[k];
  }
  int i = lanes;
  for (; i + W <= len; i += W)
    for (int k = 0; k < W; ++k) {
      const float x = src[i + k];
      const bool lt = x < mn[k], gt = x > mx[k];
      mn[k] = lt ? x : mn[k];
      mni[k] = lt ? i + k : mni[k];
      mx[k] = gt ? x : mx[k];
      mxi[k] = gt ? i + k : mxi[k];
      nan[k] |= x != x;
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
