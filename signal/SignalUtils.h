// Free signal routines on TVec data: windows and spectrum utilities, filter states, and the
// routines that design filters, generate signals and analyse them (one unit per concern in utils/).
#pragma once

#include <cstdint>

#include "numeric/Kalvo.h"
#include "signal/utils/ArEstimators.h"
#include "signal/utils/Bifrequency.h"
#include "signal/utils/Cepstrum.h"
#include "signal/utils/CircularBuffer.h"
#include "signal/utils/FilterStates.h"
#include "signal/utils/FilterType.h"
#include "signal/utils/FirDesign.h"
#include "signal/utils/FrequencyResponse.h"
#include "signal/utils/PhaseUnwrap.h"
#include "signal/utils/ReportFigures.h"
#include "signal/utils/SavitzkyGolay.h"
#include "signal/utils/FrequencyLines.h"
#include "signal/utils/FrequencyUtils.h"
#include "signal/utils/Tones.h"
#include "signal/utils/Windows.h"

namespace kalvo {

/// Orders complex roots so that conjugate pairs lie together, the member with the negative
/// imaginary part first: the values whose imaginary part is not within Tolerance of 0 come first,
/// by ascending real part, then descending |imaginary part|, then ascending imaginary part (each
/// comparison within Tolerance); the real ones follow, ascending, with their imaginary part set
/// to 0. Real data is sorted ascending.
void SortConjugatePairs(TVec& X, TSample Tolerance);
/// The same over X[Index .. Index+Len-1].
void SortConjugatePairs(TVec& X, int32_t Index, int32_t Len, TSample Tolerance);

}  // namespace kalvo
