// Rounding to the nearest whole number with halves to even, as the floating-point unit rounds in
// its default mode: the rounding the charts, palettes and edit boxes share.
#pragma once

#include <cmath>

namespace kalvo {

/// X rounded to the nearest whole number, halves to even.
inline double RoundEven(double X) { return std::nearbyint(X); }

/// X rounded as RoundEven, as an int; X must lie within int's range. Adding and taking away
/// 1.5·2⁵² leaves the nearest integer without a library call, which keeps pixel loops fast.
inline int RoundEvenInt(double X) {
  constexpr double kMagic = 6755399441055744.0;
  return static_cast<int>((X + kMagic) - kMagic);
}

}  // namespace kalvo
