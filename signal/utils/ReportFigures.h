// Two small figures of the reports.
#pragma once

#include "numeric/KalMath.h"

namespace kalvo {

/// A/B, or 0 when B is 0 or not a number.
TSample SafeDivide(TSample A, TSample B);
/// max(|C - A|, |A - B|).
TSample MaxAbsDifference(TSample A, TSample B, TSample C);

}  // namespace kalvo
