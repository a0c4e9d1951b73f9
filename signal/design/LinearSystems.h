// Single-input single-output linear systems in their three descriptions and the frequency
// transformations between them.
//
//  - Zero-pole-gain: Z and P complex vectors (zeros at infinity are not stored, so Z is never
//    longer than P), K a gain.
//  - Transfer function: Num and Den, polynomial coefficients highest power first.
//  - State space: A square, B and C of the order's length, D a scalar.
//
// Analog frequencies are in rad/s; digital frequencies are normalised so that 1 is half the
// sampling rate. Routines that say "in place" change their system arguments.
#pragma once

#include "numeric/Kalvo.h"

namespace kalvo {

/// Analog frequency of the digital frequency F: 2·Fs·tan(π·F/2).
TSample PreWarp(TSample F, TSample Fs);
/// Digital frequency of the analog frequency W: (2/π)·arctan(W/(2·Fs)).
TSample UnWarp(TSample W, TSample Fs);

/// State space as a series connection of first- and second-order sections.
void ZpToSs(const TVec& Z, const TVec& P, TSample K, TKal& A, TVec& B, TVec& C, TSample& D);
/// Poles (eigenvalues of A), zeros and gain of a state-space system; an empty A gives K := D.
void SsToZp(const TKal& A, const TVec& B, const TVec& C, TSample D, TVec& Z, TVec& P, TSample& K);
/// Invariant zeros and gain of a state-space system, by reduction of its system matrix.
void SsZeros(const TKal& A, const TVec& B, const TVec& C, TSample D, TVec& Z, TSample& K);
/// Controller companion form of Num/Den (equal lengths).
void TfToSs(const TVec& Num, const TVec& Den, TKal& A, TVec& B, TVec& C, TSample& D);
/// Zeros, poles and gain of Num/Den (coefficients in ascending powers of 1/z).
void TfToZp(const TVec& Num, const TVec& Den, TVec& Z, TVec& P, TSample& K);
/// Num and Den (real, of equal length) of a zero-pole-gain system.
void ZpToTf(const TVec& Z, const TVec& P, TSample K, TVec& Num, TVec& Den);

/// Bilinear transform with sampling frequency Fs, in place; FillZeros appends the zeros at -1
/// that the missing zeros at infinity map to.
void BilinearZp(TVec& Z, TVec& P, TSample& K, TSample Fs, bool FillZeros);
/// Bilinear transform of a state-space system, in place.
void BilinearSs(TKal& A, TVec& B, TVec& C, TSample& D, TSample Fs);

/// Analog lowpass (cutoff 1 rad/s) to lowpass with cutoff Wo, in place.
void LpToLpZp(TVec& Z, TVec& P, TSample& K, TSample Wo);
/// Analog lowpass to highpass with cutoff Wo, in place.
void LpToHpZp(TVec& Z, TVec& P, TSample& K, TSample Wo);
/// Analog lowpass to bandpass with centre Wo and width Bw, in place.
void LpToBpZp(TVec& Z, TVec& P, TSample& K, TSample Wo, TSample Bw);
/// Analog lowpass to bandstop with centre Wo and width Bw, in place.
void LpToBsZp(TVec& Z, TVec& P, TSample& K, TSample Wo, TSample Bw);
/// The same four transformations of a state-space system.
void LpToLpSs(TKal& A, TVec& B, TVec& C, TSample& D, TSample Wo);
void LpToHpSs(TKal& A, TVec& B, TVec& C, TSample& D, TSample Wo);
void LpToBpSs(TKal& A, TVec& B, TVec& C, TSample& D, TSample Wo, TSample Bw);
void LpToBsSs(TKal& A, TVec& B, TVec& C, TSample& D, TSample Wo, TSample Bw);

/// Digital lowpass with cutoff Wc to lowpass with cutoff Wn, in place; K gives gain 1 at z = 1.
void DigitalLpToLp(TVec& Z, TVec& P, TSample& K, TSample Wn, TSample Wc);
/// Digital lowpass with cutoff Wc to highpass with cutoff Wn; K gives gain 1 at z = -1.
void DigitalLpToHp(TVec& Z, TVec& P, TSample& K, TSample Wn, TSample Wc);
/// Digital lowpass with cutoff Wc to the band with centre Wn = sqrt(f1·f2) and width
/// Bw = f2 - f1; K gives gain 1 at the band centre.
void DigitalLpToBp(TVec& Z, TVec& P, TSample& K, TSample Wn, TSample Bw, TSample Wc);
/// The same to a bandstop; K gives gain 1 at z = 1.
void DigitalLpToBs(TVec& Z, TVec& P, TSample& K, TSample Wn, TSample Bw, TSample Wc);

/// Re(∏(S - z) / ∏(S - p)); an empty set contributes 1.
TSample ZpResponseAt(const TVec& Z, const TVec& P, TCplx S);
/// ZpResponseAt at S = X + 0j.
TSample ZpGainAt(const TVec& Z, const TVec& P, TSample X);
/// Replaces every zero, then every pole, r by the roots of N(z) - r·D(z), in place (N and D
/// highest power first). K is left to the caller.
void SubstituteAllPass(TVec& Z, TVec& P, const TVec& N, const TVec& D);

}  // namespace kalvo
