// Frequency responses of linear systems in zero-pole-gain and state-space form, evaluated in
// double precision from the singles a routine returned.
#pragma once

#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <vector>

#include "numeric/Kalvo.h"
#include "tests/support/RootSets.h"

namespace kalvo::testing {

using Cd = std::complex<double>;
using CdVec = std::vector<Cd>;

/// K·∏(s - z)/∏(s - p) at every s.
inline CdVec ZpkAt(const CdVec& Z, const CdVec& P, double K, const CdVec& S) {
  CdVec h;
  for (const Cd& s : S) {
    Cd v = K;
    for (const Cd& z : Z) v *= s - z;
    for (const Cd& p : P) v /= s - p;
    h.push_back(v);
  }
  return h;
}

inline CdVec ZpkAt(const TVec& Z, const TVec& P, double K, const CdVec& S) {
  return ZpkAt(ElementsOf(Z), ElementsOf(P), K, S);
}

/// C·(sI - A)⁻¹·B + D at every s, by Gaussian elimination with partial pivoting.
inline CdVec SsAt(const TKal& A, const TVec& B, const TVec& C, double D, const CdVec& S) {
  const int32_t n = A.Rows();
  EXPECT_EQ(A.Cols(), n);
  EXPECT_EQ(B.Length(), n);
  EXPECT_EQ(C.Length(), n);
  CdVec h;
  if (A.Cols() != n || B.Length() != n || C.Length() != n) return h;
  for (const Cd& s : S) {
    std::vector<std::vector<Cd>> m(n, std::vector<Cd>(n + 1));
    for (int32_t i = 0; i < n; ++i) {
      for (int32_t j = 0; j < n; ++j) m[i][j] = (i == j ? s : Cd(0)) - double(*A.RealPtr(i, j));
      m[i][n] = B.Values()[i];
    }
    for (int32_t k = 0; k < n; ++k) {
      int32_t piv = k;
      for (int32_t i = k + 1; i < n; ++i)
        if (std::abs(m[i][k]) > std::abs(m[piv][k])) piv = i;
      std::swap(m[k], m[piv]);
      for (int32_t i = k + 1; i < n; ++i) {
        const Cd f = m[i][k] / m[k][k];
        for (int32_t j = k; j <= n; ++j) m[i][j] -= f * m[k][j];
      }
    }
    std::vector<Cd> x(n);
    for (int32_t i = n - 1; i >= 0; --i) {
      Cd v = m[i][n];
      for (int32_t j = i + 1; j < n; ++j) v -= m[i][j] * x[j];
      x[i] = v / m[i][i];
    }
    Cd v = D;
    for (int32_t i = 0; i < n; ++i) v += double(C.Values()[i]) * x[i];
    h.push_back(v);
  }
  return h;
}

}  // namespace kalvo::testing
