// Phase unwrapping with removal or addition of a linear phase.
#pragma once

#include "numeric/Kalvo.h"

namespace kalvo {

/// What UnwrapPhase does after unwrapping: nothing more, add a linear phase, remove the linear
/// phase of an integer number of half turns, or (without unwrapping) add a sawtooth phase.
KALVO_ENUM(TRunningPhase, rpDefault, rpConstPhase, rpIntegerLag, rpPartial)

/// Dst := the real phases of Src with every jump beyond a turn minus Threshold (given in degrees)
/// taken out, in radians or degrees, followed by the RunningPhase step with the slope
/// turn/(2·Scale) per sample. Returns the linear term the step added (rpConstPhase: its value at
/// the last sample; rpPartial: the slope) or removed (rpIntegerLag: the lag in half turns); 0
/// for rpDefault. Dst may be Src.
TSample UnwrapPhase(const TVec& Src, TVec& Dst, TRunningPhase RunningPhase, TSample Threshold, bool Radians,
                    TSample Scale);

}  // namespace kalvo
