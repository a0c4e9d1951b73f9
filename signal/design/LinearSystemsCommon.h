// Helpers shared by the linear-system units: extended-precision complex values of vectors and
// 1-based access to row-major matrices.
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

#include "numeric/Kalvo.h"

namespace kalvo::linsys {

/// Complex value in the x87 extended format, in which the conversions accumulate.
using TCplxX = std::complex<long double>;

/// Element I of a real or complex vector as an extended complex value.
inline TCplxX ValueAt(const TVec& V, int32_t I) {
  if (V.Complex()) return {V.CValues()[I].Re, V.CValues()[I].Im};
  return {V.Values()[I], 0.0L};
}

/// X rounded once to single precision.
inline TCplx ToCplx(const TCplxX& X) {
  return {static_cast<TSample>(X.real()), static_cast<TSample>(X.imag())};
}

/// 1-based element access to the values of a real matrix, as the reduction is written.
class TOneBased {
public:
  explicit TOneBased(TKal& M) : FValues(M.Values()), FCols(M.Cols()) {}
  /// Element (Row, Col), both counted from 1.
  TSample& operator()(int32_t Row, int32_t Col) const {
    return FValues[static_cast<int64_t>(Row - 1) * FCols + (Col - 1)];
  }

private:
  TSample* FValues;
  int32_t FCols;
};

/// Raises the error text of the last failed solve, inverse or eigenvalue search of M.
void CheckSolved(const TKal& M);

/// q ± sqrt(q² − Wo²) computed as q·(1 ± sqrt(1 − (Wo/q)²)) for every root, the "+" values in
/// the first half of the result, the "−" values in the second.
std::vector<TCplxX> SplitRoots(const std::vector<TCplxX>& Q, long double Wo);

/// Edges of a digital band from its centre and width: f1·f2 = Wn², f2 − f1 = Bw.
void BandEdges(long double Wn, long double Bw, long double& F1, long double& F2);

/// Coefficients a1, a2 of the second-order all-pass substitution from a digital lowpass with
/// cutoff Wc to the band of centre Wn and width Bw (Stop: to that bandstop), and the band's
/// edges F1 and F2.
void BandTransform(long double Wn, long double Bw, long double Wc, bool Stop, long double& A1, long double& A2,
                   long double& F1, long double& F2);

}  // namespace kalvo::linsys
