// Internal: sums in double precision with eight independent partial sums. The compiler may
// vectorise such a loop without reordering any one sum, so it stays fast without fast-math.
#pragma once

namespace kalvo::prims::detail {

/// Sum of term(i) for i in [0, len), each term a double.
template <class Term>
inline double SumD(int len, Term term) {
  double acc[8] = {};
  int i = 0;
  for (; i + 8 <= len; i += 8)
    for (int j = 0; j < 8; ++j) acc[j] += term(i + j);
  double tail = 0;
  for (; i < len; ++i) tail += term(i);
  return ((acc[0] + acc[1]) + (acc[2] + acc[3])) + ((acc[4] + acc[5]) + (acc[6] + acc[7])) + tail;
}

/// Sum of a[i]*b[i]; the products of singles are exact in double precision.
inline double DotD(const float* a, const float* b, int len) {
  return SumD(len, [a, b](int i) { return static_cast<double>(a[i]) * b[i]; });
}

}  // namespace kalvo::prims::detail
