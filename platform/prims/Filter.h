// Recursive filter loops and the dot products of interpolated phase filters.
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

/// Resampling by interpolated phase filters: Dst[i] = sum over k < Stride of
/// (Taps[Phase[i]·Stride + k] + Frac[i]·Slopes[Phase[i]·Stride + k]) · Src[Start[i] + k]. Stride is
/// a multiple of 8 (taps past a filter's length are zeros) and Src holds Stride values from every
/// Start. The sum runs in eight partial sums (k mod 8), added pairwise at the end, in every table.
void PhaseInterpDot_32f(const float* Taps, const float* Slopes, int Stride, const int* Phase, const float* Frac,
                        const int* Start, const float* Src, float* Dst, int Len);

/// The read positions of outputs First .. First + Len - 1 of a band-limited interpolator over a
/// block of N inputs, in PhaseInterpDot_32f's terms: output i reads the input at
/// x = (First + i)·Step − Base (x >= 0; First + i below 2^53); with j = trunc(x) and f = x − j,
/// Start[i] = j + (f > 0) and c = f > 0 ? 1 − f : 0, a Start past N being N with c = 0;
/// Phase[i] = min(trunc(P·c), P − 1) and Frac[i] = float(c − Phase[i]/P), all in double.
/// Every table computes the same operations (bit-identical results).
void PhasePositions_64f(double First, double Step, double Base, int N, int P, int* Start, int* Phase, float* Frac,
                        int Len);

}  // namespace kalvo::prims
