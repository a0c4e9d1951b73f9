// Registration of the built-in families of comparisons, logic and if, element-wise functions,
// reductions and statistics, shape and random values, each called once by RegisterDefaults.
#pragma once

#include <cstdint>

namespace kalvo {

class TKalExpression;

/// ">", "<", ">=", "<=", "==" and "<>".
void RegisterComparisons(TKalExpression& E);
/// if, not, and, or, xor.
void RegisterLogic(TKalExpression& E);
/// sqr, sqrt, abs, round, trunc, the two-argument max and min, "!" and "%".
void RegisterElementwise(TKalExpression& E);
/// sum, product, the one-argument min and max, mean, rms, stddev, sizes, kurtosis, skewness.
void RegisterStatistics(TKalExpression& E);
/// reverse, rotate, ramp, random, randomg, randg and the transpose "'".
void RegisterShape(TKalExpression& E);

/// Restarts the process's generator of random and Gaussian expression values at Seed, so that a
/// run can be repeated; without a call it starts from the clock.
void SetExprRandomSeed(uint32_t Seed);

}  // namespace kalvo
