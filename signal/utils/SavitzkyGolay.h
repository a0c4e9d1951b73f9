// Savitzky-Golay smoothing: least-squares polynomial fits over a frame.
#pragma once

#include <cstdint>

#include "numeric/Kalvo.h"

namespace kalvo {

/// Fits of polynomials of degree Order over FrameSize (odd) points x = -(FrameSize div 2) ..
/// FrameSize div 2. Diff ((Order+1) x FrameSize): row k maps the frame's values to the
/// coefficient of x^k. B (FrameSize x FrameSize): row r maps them to the fitted value at point r.
/// Weights (optional, FrameSize positive values) weight the squared residuals.
void SavGolayDesign(TKal& B, TKal* Diff, int32_t FrameSize, const TVec* Weights, int32_t Order);
/// H := the centre row of B: the taps of the smoothing filter.
void SavGolayImpulse(TVec& H, int32_t FrameSize, int32_t Order, const TVec* Weights = nullptr);

}  // namespace kalvo
