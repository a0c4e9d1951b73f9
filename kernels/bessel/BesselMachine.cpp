/*
 * Serves floating-point limits from constant tables and turns them into the thresholds and
 * argument checks of the family. BesselParameters reads the tables through D1MACH and I1MACH; the
 * range codes take TOL from the caller but read the integer limit themselves. Nothing is cached or
 * modified, so calls may come in any order.
 */
#include "kernels/bessel/BesselMachine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kalvo::bessel {

namespace {

// IEEE double: smallest normalised, largest finite, smallest and largest relative spacing,
// log10(2).
constexpr double kDoubleConstants[5] = {2.2250738585072014e-308, 1.7976931348623157e+308,
                                        1.1102230246251565e-16, 2.220446049250313e-16,
                                        0.3010299956639812};

// The same quantities for IEEE single; log10(2) is the single-precision value.
constexpr float kSingleConstants[5] = {1.1754943508222875e-38f, 3.4028234663852886e+38f,
                                       5.960464477539063e-08f, 1.1920928955078125e-07f, 0.30103f};

// I/O units, integer word, single and double floating-point format.
constexpr int32_t kIntegerConstants[16] = {5,          6, 7,  6,    32,  4,  2,     31,
                                           2147483647, 2, 24, -125, 128, 53, -1021, 1024};

}  // namespace

double D1MACH(int32_t I) {
  if (I < 1 || I > 5) return std::numeric_limits<double>::quiet_NaN();
  return kDoubleConstants[I - 1];
}

float R1MACH(int32_t I) {
  if (I < 1 || I > 5) return std::numeric_limits<float>::quiet_NaN();
  return kSingleConstants[I - 1];
}

int32_t I1MACH(int32_t I) {
  if (I < 1 || I > 16) return 0;
  return kIntegerConstants[I - 1];
}

TBesselParameters BesselParameters() {
  TBesselParameters P{};
  P.TOL = std::max(D1MACH(4), 1.0e-18);
  const double R1M5 = D1MACH(5);
  const double K = std::min(std::abs(I1MACH(15)), std::abs(I1MACH(16)));
  // The smaller exponent magnitude, 1021, keeps both e^ELIM and e^(-ELIM) in range; 2.303
  // approximates ln 10 and the 3 spares three decades, giving about 700.9.
  P.ELIM = 2.303 * (K * R1M5 - 3.0);
  const double K1 = I1MACH(14) - 1;
  const double AA = R1M5 * K1;
  P.DIG = std::min(AA, 18.0);
  // Lower than ELIM by the working precision as an exponent: 700.9 - 36.05 = about 664.9.
  P.ALIM = P.ELIM + std::max(-2.303 * AA, -41.45);
  P.FNUL = 10.0 + 6.0 * (P.DIG - 3.0);
  P.RL = 1.2 * P.DIG + 3.0;
  P.UFL = 1000.0 * D1MACH(1);
  P.ASCLE = 1000.0 * D1MACH(1) / P.TOL;
  return P;
}

int32_t BesselRangeCode(double AZ, double FN, double TOL) {
  // With double TOL the integer limit decides, about 1.07e9, so code 3 starts above about 32768.
  double AA = std::min(0.5 / TOL, 0.5 * I1MACH(9));
  if (AZ > AA || FN > AA) return 4;
  AA = std::sqrt(AA);
  if (AZ > AA || FN > AA) return 3;
  return 0;
}

int32_t AiryRangeCode(double AZ, double TOL) {
  // Here the bound is about 2^20, and code 3 starts above about 1024.
  double AA = std::pow(std::min(0.5 / TOL, 0.5 * I1MACH(9)), 0.6666666666666666);
  if (AZ > AA) return 4;
  AA = std::sqrt(AA);
  if (AZ > AA) return 3;
  return 0;
}

bool FiniteArgument(TComplex Z) { return std::isfinite(Z.real()) && std::isfinite(Z.imag()); }

bool OrderRepresentable(double FNU, int32_t N) {
  // N becomes a double before the subtraction, so the sum cannot overflow an integer.
  return std::isfinite(FNU) && FNU + (static_cast<double>(N) - 1.0) <= kLargestOrder;
}

}  // namespace kalvo::bessel
