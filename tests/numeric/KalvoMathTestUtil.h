// Helpers of the tests of the element-wise math functions.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <initializer_list>
#include <vector>

#include "numeric/Kalvo.h"

namespace kalvo::testing {

/// A real vector with the given values.
inline void SetReal(TVec& V, const std::vector<float>& Values) {
  V.Size(static_cast<int32_t>(Values.size()), false);
  for (size_t i = 0; i < Values.size(); ++i) V.Values()[i] = Values[i];
}

/// A complex vector with the given values.
inline void SetCplx(TVec& V, const std::vector<TCplx>& Values) {
  V.Size(static_cast<int32_t>(Values.size()), true);
  for (size_t i = 0; i < Values.size(); ++i) V.CValues()[i] = Values[i];
}

/// Error in units of 2^-24 |Ref| (at least 2^-150): a correctly rounded single is within 1.
inline double Units(double Err, double Ref) { return Err / std::max(std::fabs(Ref) * 0x1p-24, 0x1p-150); }

/// Normwise error of a complex result in the same units.
inline double CplxUnits(const TCplx& Got, std::complex<double> Ref) {
  const std::complex<double> g(Got.Re, Got.Im);
  return Units(std::abs(g - Ref), std::abs(Ref));
}

/// Both parts within Tol of (Re, Im).
inline ::testing::AssertionResult Near(const TCplx& Got, double Re, double Im, double Tol) {
  auto close = [Tol](double G, double E) { return G == E || std::fabs(G - E) <= Tol; };
  if (close(Got.Re, Re) && close(Got.Im, Im)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << Got.Re << ", " << Got.Im << ") is not (" << Re << ", " << Im
                                       << ") within " << Tol;
}

}  // namespace kalvo::testing
