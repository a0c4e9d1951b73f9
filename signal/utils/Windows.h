// Time windows applied in place to a range of a real or complex vector (complex values: both
// parts by the same real factor). To get the window itself, fill the vector with 1 first.
//
// Every routine has a whole-vector and a ranged form (Len = -1: to the end; the range is checked
// by TKalvo.CheckRange). Periodic windows of N points are the first N points of the symmetric
// window of N + 1 points.
#pragma once

#include <cstdint>
#include <string>

#include "numeric/Kalvo.h"

namespace kalvo {

/// The windows of spectrum analysis and windowed FIR design (ordinals are stored).
KALVO_ENUM(TSignalWindowType, wtRectangular, wtHanning, wtHamming, wtFlatTop, wtBartlett, wtBlackman,
           wtBlackmanHarris, wtBlackmanExact, wtCosineTappered, wtKaiser, wtChebyshev, wtExponent)

/// Display name of a window type ("Flat top", "Blackman-Harris", ...); empty outside the type.
std::string WindowName(TSignalWindowType WindowType);

/// 0.5 - 0.5 cos(2 pi n/(N-1)); ranges of 2 points or fewer are left alone.
void HanningWindow(TVec& Vec, bool Periodic);
void HanningWindow(TVec& Vec, bool Periodic, int32_t Index, int32_t Len);
/// 0.54 - 0.46 cos(2 pi n/(N-1)); ranges of 2 points or fewer are left alone.
void HammingWindow(TVec& Vec, bool Periodic);
void HammingWindow(TVec& Vec, bool Periodic, int32_t Index, int32_t Len);
/// Three-term flat top 0.2810639 - 0.5208972 cos(2 pi n/D) + 0.1980399 cos(4 pi n/D).
void FlatTopWindow(TVec& Vec, bool Periodic);
void FlatTopWindow(TVec& Vec, bool Periodic, int32_t Index, int32_t Len);
/// Symmetric triangle with zero ends; ranges of 2 points or fewer are left alone.
void BartlettWindow(TVec& Vec);
void BartlettWindow(TVec& Vec, int32_t Index, int32_t Len);
/// (Alpha+1)/2 - 0.5 cos(2 pi n/(N-1)) - (Alpha/2) cos(4 pi n/(N-1)); Alpha = -0.16 is the
/// classic Blackman window. Ranges of 3 points or fewer are left alone.
void BlackmanWindow(TVec& Vec, bool Periodic, TSample Alpha);
void BlackmanWindow(TVec& Vec, bool Periodic, TSample Alpha, int32_t Index, int32_t Len);
/// Three-term Blackman-Harris 0.42323 - 0.49755 cos + 0.07922 cos(2·).
void BlackmanHarrisWindow(TVec& Vec, bool Periodic);
void BlackmanHarrisWindow(TVec& Vec, bool Periodic, int32_t Index, int32_t Len);
/// Exact Blackman 0.42659071 - 0.49656062 cos + 0.07684867 cos(2·).
void BlackmanExactWindow(TVec& Vec, bool Periodic);
void BlackmanExactWindow(TVec& Vec, bool Periodic, int32_t Index, int32_t Len);
/// Cosine ramps over Percent/2 percent of the points at each end, 1 between; Percent in 0..100.
void CosineTaperedWindow(TVec& Vec, TSample Percent);
void CosineTaperedWindow(TVec& Vec, TSample Percent, int32_t Index, int32_t Len);
/// I0(Beta·sqrt(1 - ((n - c)/c)²))/I0(Beta), c = (N-1)/2; both ends are exactly 0.
void KaiserWindow(TVec& Vec, TSample Beta);
void KaiserWindow(TVec& Vec, TSample Beta, int32_t Index, int32_t Len);
/// Dolph-Chebyshev-type window of the given sidelobe attenuation in dB, by its series, peak 1.
void ChebyshevWindow(TVec& Vec, TSample Attenuation);
void ChebyshevWindow(TVec& Vec, TSample Attenuation, int32_t Index, int32_t Len);
/// FinalValue^(n/(N-1)): from 1 down (or up) to FinalValue.
void ExponentWindow(TVec& Vec, TSample FinalValue);
void ExponentWindow(TVec& Vec, TSample FinalValue, int32_t Index, int32_t Len);

/// Applies WindowType with its parameter (Alpha, Beta, attenuation or final value; the cosine
/// taper always uses 20 percent). Normalize then divides the range by its own mean.
void ApplyWindow(TVec& Vec, TSignalWindowType WindowType, bool Periodic, bool Normalize, TSample Param);
void ApplyWindow(TVec& Vec, TSignalWindowType WindowType, bool Periodic, int32_t Index, int32_t Len, bool Normalize,
                 TSample Param);

/// Modified Bessel function of order 0 by its power series.
double BesselI0(double X);
/// Kaiser Beta giving a sidelobe level of A dB (A clamped to 13..300).
TSample KaiserBetaFromSidelobeAtt(TSample A);

}  // namespace kalvo
