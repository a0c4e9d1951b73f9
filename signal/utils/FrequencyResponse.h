// Windowed frequency response of a filter or a signal.
#pragma once

#include <cstdint>

#include "numeric/Kalvo.h"
#include "signal/utils/Windows.h"

namespace kalvo {

/// Dst := the spectrum of Num over n = NextPow2(ZeroPadding·length) points, divided by that of
/// Den when Den is given (length: the longer of the two). With Den both are zero-padded to n
/// and windowed over the padded length; without Den only Num's own values are windowed, and
/// Normalize divides the spectrum by Num.Length. Windows are periodic, with parameter
/// WindowParam. Real data gives the half spectrum (n/2 + 1 values). Returns n/Num.Length.
TSample FrequencyResponse(const TVec& Num, const TVec* Den, TVec& Dst, int32_t ZeroPadding, bool Normalize,
                          TSignalWindowType WindowType, TSample WindowParam);

}  // namespace kalvo
