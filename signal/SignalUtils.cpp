// Free signal routines on TVec data.
#include "signal/SignalUtils.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kalvo {

namespace {

// A before B when A < B by more than the tolerance; values within it, and NaN, tie.
bool LessTol(TSample A, TSample B, TSample Tolerance) {
  return !SampleEqualTol(A, B, Tolerance) && A < B;
}

// Order of the non-real roots: real part up, |imaginary part| down, imaginary part up, so that
// each conjugate pair lies together with its negative member first.
struct TConjugateOrder {
  TSample Tolerance;
  bool operator()(const TCplx& A, const TCplx& B) const {
    if (!SampleEqualTol(A.Re, B.Re, Tolerance)) return A.Re < B.Re;
    const TSample ma = std::fabs(A.Im), mb = std::fabs(B.Im);
    if (!SampleEqualTol(ma, mb, Tolerance)) return ma > mb;
    return LessTol(A.Im, B.Im, Tolerance);
  }
};

}  // namespace

void SortConjugatePairs(TVec& X, TSample Tolerance) {
  SortConjugatePairs(X, 0, X.Length(), Tolerance);
}

void SortConjugatePairs(TVec& X, int32_t Index, int32_t Len, TSample Tolerance) {
  if (!X.Complex()) {
    X.SortAscend(Index, Len);
    return;
  }
  X.CheckRange(Index, Len);
  TCplx* values = X.CplxPtr(Index);
  std::vector<TCplx> pairs, reals;
  for (int32_t i = 0; i < Len; ++i) {
    if (SampleEqualTol(values[i].Im, 0.0f, Tolerance)) reals.push_back(values[i]);
    else pairs.push_back(values[i]);
  }
  // The tolerant comparison is not a strict weak order; a merge sort stays inside the data
  // whatever the comparison answers.
  std::stable_sort(pairs.begin(), pairs.end(), TConjugateOrder{Tolerance});
  std::stable_sort(reals.begin(), reals.end(), [](const TCplx& A, const TCplx& B) { return A.Re < B.Re; });
  std::copy(pairs.begin(), pairs.end(), values);
  for (size_t i = 0; i < reals.size(); ++i) values[pairs.size() + i] = TCplx{reals[i].Re, 0.0f};
}

}  // namespace kalvo
