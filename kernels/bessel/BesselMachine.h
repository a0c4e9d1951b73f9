// Complex Bessel and Airy family: the complex type, machine constants, the derived parameter set
// every driver computes, the range test on |z| and the order, and the input usability checks.
#pragma once

#include <complex>
#include <cstdint>

namespace kalvo::bessel {

/// Complex value of the family: two IEEE doubles, real part first (layout-compatible with
/// double[2]).
using TComplex = std::complex<double>;

/// Double-precision machine constant I (1..5); a quiet NaN outside that range.
double D1MACH(int32_t I);
/// Single-precision machine constant I (1..5); a quiet NaN outside that range.
float R1MACH(int32_t I);
/// Integer machine constant I (1..16); 0 outside that range.
int32_t I1MACH(int32_t I);

/// The parameters every Bessel driver derives from the machine constants at the start of a call.
struct TBesselParameters {
  double TOL;    ///< relative accuracy aimed at
  double ELIM;   ///< exponent bound of exponential over- and underflow
  double ALIM;   ///< exponent bound at which scaling starts
  double DIG;    ///< decimal digits of the arithmetic
  double RL;     ///< |z| from which the large-|z| asymptotic expansion is used
  double FNUL;   ///< order from which the uniform asymptotic expansions are used
  double UFL;    ///< smallest |z| the K and H drivers accept
  double ASCLE;  ///< scaled-underflow bound of the final loops and continuations
};

/// Computes the derived parameter set from the machine constants.
TBesselParameters BesselParameters();

/// Range test of the Bessel drivers: 0, 3 (half the digits lost) or 4 (all digits lost) from |z|
/// and the highest order FN = FNU + N - 1.
int32_t BesselRangeCode(double AZ, double FN, double TOL);
/// Range test of the Airy drivers (|z| > 1 only): 0, 3 or 4 from |z|.
int32_t AiryRangeCode(double AZ, double TOL);

/// Largest order the family computes: orders enter integer arithmetic as 32-bit values.
inline constexpr double kLargestOrder = 2147483647.0;

/// True when both parts of z are finite numbers.
bool FiniteArgument(TComplex Z);
/// True when FNU is a number and FNU + N - 1 does not exceed the largest 32-bit integer. The
/// drivers answer arguments failing this or FiniteArgument with the input-error code without
/// computing.
bool OrderRepresentable(double FNU, int32_t N);

}  // namespace kalvo::bessel
