// FIR design by window: ideal (sinc-based) impulse responses, also at fractional positions for
// band-limited interpolation, and the Kaiser length and beta estimates.
//
// Band edges W are 1, 2 or 4 frequencies in the units of the sampling frequency Fs (Nyquist =
// Fs/2). Low- and high-pass filters take one cut-off or a transition band (cut at its middle);
// band filters take the two cut-offs or two transition bands. Hilbert and differentiator kinds
// ignore W.
#pragma once

#include <cstdint>
#include <span>

#include "numeric/Kalvo.h"
#include "signal/utils/FilterType.h"
#include "signal/utils/Windows.h"

namespace kalvo {

/// H (real, its current length N) := the ideal impulse response of FilterType sampled at
/// t = n - (N - 1)/2. Only the kinds up to fltDifferentiatorIV are supported.
void FirImpulse(TVec& H, std::span<const double> W, double Fs, TFilterType FilterType);
/// H := the same response at the fractional positions t = Offset + Step·i - (N - 1)/2, for the
/// round((N - 1)/Step) + 1 values of i from 0.
void FirImpulseFractional(int32_t N, TVec& H, std::span<const double> W, double Fs, TFilterType FilterType,
                          double Step, double Offset);
/// Kaiser window beta for a linear (not dB) Ripple.
TSample KaiserBetaFromRipple(double Ripple);
/// Estimated filter length for the transition band W = [w0, w1] and Ripple; 0 for an empty W.
int32_t KaiserFirLength(std::span<const double> W, double Fs, double Ripple);

/// H := the ideal response of its own length (grown by one where FilterType needs the other
/// parity, at most 10000 taps), times WindowType (symmetric, not normalised, parameter
/// WindowParam), times Gain.
void FirDesignByWindow(TVec& H, std::span<const double> W, double Fs, double Gain, TSignalWindowType WindowType,
                       TFilterType FilterType, TSample WindowParam);
/// H := the ideal response of the length the Kaiser estimate gives for W (one transition band,
/// or two with four edges) and Ripple, times the Kaiser window of that ripple, times Gain.
/// ForceOdd makes the length odd.
void KaiserFirDesign(TVec& H, std::span<const double> W, bool ForceOdd, double Fs, double Gain,
                     TFilterType FilterType, double Ripple);
/// H := the Kaiser design sampled at fractional steps (an interpolation table); with Extend the
/// table covers one more tap. Returns the design length before the extension.
int32_t KaiserFirDesignFractional(TVec& H, std::span<const double> W, double Fs, double Gain, bool Extend,
                                  TFilterType FilterType, double Step, double Offset, double Ripple);

}  // namespace kalvo
