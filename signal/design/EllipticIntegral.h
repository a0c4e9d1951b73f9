// The complete elliptic integral of the first kind in double precision, for the elliptic designs
// whose ripple ratio is far below the single-precision epsilon.
#pragma once

#include <cmath>
#include <numbers>

namespace kalvo::iir {

/// π / (2·AGM(1, B)): K(1 − B²).
inline double EllipKOfAgm(double B) {
  if (!(B > 0)) return B == 0 ? INFINITY : NAN;
  double a = 1, b = B;
  for (int i = 0; i < 64 && std::fabs(a - b) > 1e-16 * a; ++i) {
    const double next = (a + b) / 2;
    b = std::sqrt(a * b);
    a = next;
  }
  return std::numbers::pi / (2 * a);
}

/// K(m), parameter form.
inline double EllipK(double M) { return EllipKOfAgm(std::sqrt(1 - M)); }

/// K(1 − m) from m itself: a tiny m keeps its digits, where 1 − m would round them away.
inline double EllipKComplement(double M) { return EllipKOfAgm(std::sqrt(M)); }

}  // namespace kalvo::iir
