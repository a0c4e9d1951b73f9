// Complex Bessel family: log gamma, the small complex routines, and the scale levels that every
// recurrence near the exponent limits shares.
#pragma once

#include <cmath>
#include <cstdint>

#include "kernels/bessel/BesselMachine.h"

namespace kalvo::bessel {

/// ln Gamma(Z) for Z > 0 with IERR = 0; for Z <= 0 returns NaN with IERR = 1.
double GAMLN(double Z, int32_t& IERR);

/// |z| formed without squaring beyond range.
double ZABS(TComplex Z);

/// Underflow test of a member carried times 1/TOL: 1 when Y is to be counted as underflowed, else
/// 0.
int32_t CUCHK(TComplex Y, double ASCLE, double TOL);

/// Complex hyperbolic sine and cosine.
void CSHCH(TComplex Z, TComplex& CSH, TComplex& CCH);

/// z with a negative zero in either part replaced by +0: a zero imaginary part counts as positive
/// at every branch cut.
inline TComplex NoNegativeZero(TComplex Z) { return {Z.real() + 0.0, Z.imag() + 0.0}; }
/// Principal complex logarithm, with -0 parts read as +0.
inline TComplex CLog(TComplex Z) { return std::log(NoNegativeZero(Z)); }
/// Principal complex square root, with -0 parts read as +0.
inline TComplex CSqrt(TComplex Z) { return std::sqrt(NoNegativeZero(Z)); }
/// cos t + i sin t.
inline TComplex Cis(double T) { return {std::cos(T), std::sin(T)}; }
/// Parity of an integer held exactly in a double.
inline bool IsOddInteger(double n) { return std::fmod(n, 2.0) != 0.0; }
/// max(|Re z|, |Im z|).
inline double MaxPart(TComplex Z) { return std::fmax(std::abs(Z.real()), std::abs(Z.imag())); }

/// Scale states of recurrences near the exponent limits, indexed 1..3 (near underflow, normal, near
/// overflow): a carried member c stands for the true value c * CSR[s].
struct TScaleLevels {
  double CSS[4];  ///< carry factor: 1/TOL, 1, TOL
  double CSR[4];  ///< store factor: TOL, 1, 1/TOL
  double BRY[4];  ///< bound of the state: 1000*D1MACH(1)/TOL, its inverse, D1MACH(2)
  /// The three levels for the tolerance TOL of the recurrence.
  explicit TScaleLevels(double TOL);
};

/// Rule of state advance after a new member S2 of a forward recurrence: in state 1 or 2, when the
/// stored value of S2 exceeds the state's bound, both carried members move to the next state.
void AdvanceScaleState(const TScaleLevels& L, TComplex& S1, TComplex& S2, int32_t& KFLAG);

/// Precondition of the inner routines that turn orders and moduli into integers: finite z and an
/// order within the 32-bit range. The drivers never pass anything else; the inner routines report
/// such arguments as a failure instead of computing.
inline bool UsableArguments(TComplex Z, double FNU) {
  return FiniteArgument(Z) && FNU >= 0.0 && FNU <= kLargestOrder;
}

}  // namespace kalvo::bessel
