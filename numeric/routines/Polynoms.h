// Polynomials held in TVec objects, coefficients highest power first:
// p(x) = c[0]·x^(n−1) + c[1]·x^(n−2) + … + c[n−1]. Every routine sizes and types its output
// itself and never changes its input.
#pragma once

#include <cstdint>

#include "numeric/Kalvo.h"

namespace kalvo {

/// Coefficients := the monic polynomial whose roots are Roots (n + 1 coefficients, complex when
/// Roots is complex; (1) for no roots).
void PolyFromRoots(const TVec& Roots, TVec& Coefficients);

/// Dst := Src[First..Last], the part between the first and the last non-zero coefficient (a NaN
/// counts as zero). An all-zero Src raises "TVec.Length can not be smaller than zero!".
void StripZeros(const TVec& Src, TVec& Dst, int32_t& First, int32_t& Last);

/// Dst := Src from its first non-zero coefficient to its end; empty for an all-zero Src.
void StripLeadingZeros(const TVec& Src, TVec& Dst);

/// Roots := all roots of the polynomial, the zero roots first, the others as the eigenvalues of
/// its companion matrix (complex). A polynomial of degree one after stripping gives its root as
/// a real vector for real coefficients; one with zero roots only gives a real vector of zeros.
/// Needs at least one non-zero coefficient.
void PolyRoots(const TVec& Coefficients, TVec& Roots);

}  // namespace kalvo
