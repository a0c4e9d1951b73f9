// Recursive filter loops.
#pragma once

namespace kalvo::prims {

/// Lanes of IirSectionsLanes_64f: stretches of a signal filtered side by side.
constexpr int kIirLanes = 4;

/// A cascade of Sections (1..8) second-order sections in double, run over kIirLanes stretches
/// of Len samples at once: lane k reads Src[k·Len ..] and writes Dst[k·Len ..]. Section s has
/// the coefficients Coeffs[5s ..] = B0, B1, B2, A1, A2 and, per sample,
/// y = (B0·x + q) − A1·yp, q ← B1·x + z2, z2 ← B2·x − A2·y, yp ← y; its memory is
/// State[12s ..] = q, z2, yp of every lane (lane fastest), read at the start and left at the end.
/// Every table computes the same operations in the same order (bit-identical results).
void IirSectionsLanes_64f(const double* Coeffs, int Sections, double* State, const float* Src, float* Dst, int Len);

}  // namespace kalvo::prims
