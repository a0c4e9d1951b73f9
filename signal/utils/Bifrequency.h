// Rows of the bispectrum B(i, j) = X[i]·X[j]·conj(X[i + j]) of a spectrum X.
#pragma once

#include <cstdint>

#include "numeric/Kalvo.h"

namespace kalvo {

/// Dst := row Index of the bispectrum of the N values of X. Full false: B(Index, j) for j up to
/// Index (Index below N div 2) or up to N - Index - 1. Full true: N div 2 values, B(Index, j)
/// for j up to Index followed by the mirrored row B(Index + N div 2 + 1, j). Dst takes X's
/// complexity.
void BispectrumRow(TVec& Dst, const TVec& X, int32_t Index, bool Full);
/// Dst := X[Index]·X[k]·conj(X[Index + k]) along the triangle of the bispectrum: for k = Index ..
/// N - Index - 1 (Full false), or over all N places with zeros outside that span (Full true).
void BispectrumTriangleRow(TVec& Dst, const TVec& X, int32_t Index, bool Full);

}  // namespace kalvo
