// Complete elliptic integrals and Jacobi elliptic functions of single-precision arguments, by the
// arithmetic-geometric mean. m is the parameter (the square of the modulus), 0 <= m <= 1.
#pragma once

#include "numeric/KalMath.h"

namespace kalvo {

/// K(m), with E(m) in E, iterated until the AGM correction falls to Tol. K(1) = +INF, E(1) = 1.
/// m outside [0, 1] (or NaN) raises Exception "EllipComplete: (m < 0) or (1 < m)".
TSample EllipComplete(TSample m, TSample Tol, TSample& E);
/// K(m) with Tol = SampleEps.
TSample EllipComplete(TSample m);

/// sn, cn and dn of (u, m) by the descending Landen sequence, run until |c| <= Tol. m = 1 gives
/// tanh u, sech u, sech u. m outside [0, 1] (or NaN) raises Exception
/// "EllipJacoby: (m < 0) or (1 < m)" and leaves the outputs untouched.
void EllipJacoby(TSample u, TSample m, TSample Tol, TSample& sn, TSample& cn, TSample& dn);

}  // namespace kalvo
