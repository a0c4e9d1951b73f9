// The Levinson recursion on autocorrelation sequences, through the Toeplitz solvers of the
// kernel library.
#pragma once

#include "numeric/Kalvo.h"

namespace kalvo {

/// A := the prediction-error filter (1, a[1], …, a[m]) of order m = Length(R) − 1 for the
/// autocorrelation sequence R (R[0] the zero lag; Hermitian Toeplitz for complex R): the solution
/// of the Yule–Walker equations. Fewer than two lags leave A unchanged. A complex R[0] with a
/// non-zero imaginary part raises "Levinson: R[0] must be real". A singular leading submatrix is
/// not detected and gives infinities or NaN.
void Levinson(const TVec& R, TVec& A);

}  // namespace kalvo
