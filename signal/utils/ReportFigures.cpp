// Two small figures of the reports.
#include "signal/utils/ReportFigures.h"

#include <algorithm>
#include <cmath>

namespace kalvo {

TSample SafeDivide(TSample A, TSample B) {
  if (B == 0 || std::isnan(B)) return 0;
  return A / B;
}

TSample MaxAbsDifference(TSample A, TSample B, TSample C) { return std::max(std::fabs(C - A), std::fabs(A - B)); }

}  // namespace kalvo
