// Equiripple (minimax) linear-phase FIR design by the Remez exchange: band filters, Hilbert
// transformers, differentiators and integrators (single and double), a general multiband design
// with per-band gains and weights, and filter-length estimates.
//
// Frequencies are in Hz together with the sampling frequency Fs. Errors raise EKalvoException.
#pragma once

#include <cstdint>
#include <span>

#include "numeric/Kalvo.h"
#include "signal/utils/FilterType.h"

namespace kalvo {

/// Exchange type of Remez: multiband (symmetric impulse response) or one of the antisymmetric
/// responses.
enum TRemezType : int32_t {
  rtMultiband = 0,
  rtDifferentiator = 1,
  rtHilbert = 2,
  rtIntegrator = 3,
  rtDoubleDifferentiator = 4,
  rtDoubleIntegrator = 5
};

/// Grid points per extremal of the following designs on this thread (initially 16). Each thread
/// has its own value, so designs on several threads never see each other's density.
extern thread_local int32_t RemezGridDensity;

/// The exchange's iteration limit; Remez reports RemezIterLimit + 1 when it did not converge.
inline constexpr int32_t RemezIterLimit = 50;

/// Equiripple filter of kind Kind into H (its Length is the filter length) with band edges W (2
/// or 4, Hz) and gain G, every band weighted 1. True when the exchange converged in fewer than
/// 50 iterations; False when it stopped at its limit or stalled on an extremal set whose error is
/// not levelled (H then holds the coefficients of the last set and misses the bands).
bool RemezFir(TVec& H, std::span<const TSample> W, TSample Fs, TSample G, TFilterType Kind);

/// Filter length estimated for kind Kind, edges W (Hz) and linear deviation Delta; within
/// 4..10001, even for the even-length kinds and odd for the odd-length antisymmetric kinds.
int32_t RemezLength(std::span<const TSample> W, TFilterType Kind, TSample Fs, TSample Delta);

/// Sizes H by RemezLength (one more tap when MakeOdd and the length is even, unless the kind is
/// of even length) and designs it with RemezFir.
void RemezFirAutoLength(TVec& H, std::span<const TSample> W, bool MakeOdd, TSample Fs, TSample G,
                        TFilterType Kind, TSample Delta);

/// Equiripple design into H (length N = H.Length) over Bands (Hz, two edges per band) with one
/// gain and weight per band. KeepWeights skips the frequency-dependent weighting of the
/// differentiator and integrator types. Returns the exchange's iteration count, or
/// RemezIterLimit + 1 when it stopped at its limit or stalled on a set whose weighted error is
/// not levelled.
int32_t Remez(TVec& H, std::span<const TSample> Bands, bool KeepWeights, TSample Fs, TRemezType ExchangeType,
              std::span<const TSample> Weights, std::span<const TSample> Gains);

/// Filter length estimated for a multiband design: Bands (Hz, two per band, from 0 to
/// Fs/2), Gains and linear deviations Devs (one per band). Weights receives max(Devs)/Devs. The
/// result is at least 3 and odd when the last band has a gain; 0 when no finite estimate exists
/// (a zero-width transition or a deviation that is not positive).
int32_t RemezOrder(std::span<const TSample> Bands, std::span<const TSample> Gains, std::span<const TSample> Devs,
                   TSample Fs, TVec& Weights);

/// Real-valued length estimate for the transition F1..F2 (normalised to the sampling rate) with
/// deviations Delta1 and Delta2 on its two sides.
double FirLengthFormula(double F1, double F2, double Delta1, double Delta2);

}  // namespace kalvo
