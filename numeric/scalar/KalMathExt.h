// Extended-precision helpers shared by the scalar routines of KalMath (not part of the interface).
#pragma once

#include "numeric/KalMath.h"

#if !defined(__x86_64__) && !defined(__i386__)
#error "The scalar core relies on the x87 extended format for its intermediate results"
#endif

namespace kalvo::detail {

/// The x87 extended format (64-bit mantissa) in which the scalar routines compute.
using Ext = long double;
static_assert(std::numeric_limits<Ext>::digits == 64);

inline constexpr Ext PiExt = 3.141592653589793238462643383279502884L;
inline constexpr Ext TwoPiExt = 2 * PiExt;
inline constexpr Ext PiDiv2Ext = PiExt / 2;

/// A complex intermediate in extended precision.
struct XCplx {
  Ext Re;
  Ext Im;
};

/// Rounds both parts once to single precision.
inline TCplx Store(const XCplx& Z) { return {static_cast<TSample>(Z.Re), static_cast<TSample>(Z.Im)}; }

/// sinh t and cosh t from one exponential (expm1 near 0, where e - 1/e would cancel).
void SinhCoshExt(Ext T, Ext& S, Ext& C);
/// Base^N by binary exponentiation on abs(N), the reciprocal for N < 0; 1 for N = 0.
Ext IntPowerExt(Ext Base, int32_t N);
/// Exponent = 0 gives 1, Base = 0 gives 0 or +INF by the sign of Exponent, else exp(E ln B).
Ext PowerExt(Ext Base, Ext Exponent);
/// X - 2 pi Trunc(X/(2 pi)) with the exact quotient.
Ext FixAngleExt(Ext X);

}  // namespace kalvo::detail
