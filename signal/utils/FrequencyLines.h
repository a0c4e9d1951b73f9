// Spectrum values at chosen frequencies: Goertzel lines and the chirp-z transform.
#pragma once

#include "numeric/Kalvo.h"

namespace kalvo {

/// Value := the spectrum of X at Freq (cycles per sample): the sum of X[n]·exp(-i 2 pi Freq n).
/// Freq must lie in (0, 1), below 0.5 for real X. An empty X leaves Value unchanged.
void Goertzel(const TVec& X, TCplx& Value, TSample Freq);
/// Two lines in one pass; both frequencies checked as in Goertzel, Freq0 first.
void GoertzelTwo(const TVec& X, TCplx& Value0, TCplx& Value1, TSample Freq0, TSample Freq1);
/// Dst (complex, as long as Freqs) := the lines at every frequency of Freqs; an empty X gives
/// zeros.
void GoertzelAt(const TVec& X, const TVec& Freqs, TVec& Dst);

/// Dst := M points of the z-transform of X on the spiral from StartRadius·exp(i 2 pi
/// StartFreq/Fs) in steps of W = (EndRadius/StartRadius)^(-1/M)·exp(-i 2 pi (StopFreq -
/// StartFreq)/(M Fs)): Dst[k] = sum X[n]·A^-n·W^(n k).
void ChirpZTransform(const TVec& X, int32_t M, TVec& Dst, double EndRadius, double StartRadius, double Fs,
                     double StopFreq, double StartFreq);
/// Dst[k] = sum X[n]·A^-n·W^(n k) for k = 0..M-1 (Bluestein's algorithm).
void ChirpZ(const TVec& X, int32_t M, const TCplx& A, TVec& Dst, const TCplx& W);

}  // namespace kalvo
