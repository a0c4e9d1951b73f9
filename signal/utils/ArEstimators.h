// Autoregressive model estimators of the parametric spectrum methods.
//
// A model of order p is the coefficient vector A = [1, a1, ..., ap] (complex when the data is)
// of the prediction-error filter x[n] + a1 x[n-1] + ... + ap x[n-p], and the variance of the
// driving noise.
#pragma once

#include <cstdint>

#include "numeric/Kalvo.h"

namespace kalvo {

/// Burg's estimate: the reflection coefficients minimise the forward and backward prediction
/// errors stage by stage; K receives the Order reflection coefficients.
void BurgAR(const TVec& X, int32_t Order, TVec& A, TSample& Variance, TVec& K);
/// Least-squares fit of the forward prediction error (covariance method).
void CovarianceAR(const TVec& X, int32_t Order, TVec& A, TSample& Variance);
/// Least-squares fit of the forward and backward prediction errors together (modified
/// covariance, or forward-backward, method).
void ModifiedCovarianceAR(const TVec& X, int32_t Order, TVec& A, TSample& Variance);

}  // namespace kalvo
