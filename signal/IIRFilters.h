// Recursive (IIR) filter design of the classic families: Butterworth, Chebyshev type I and II,
// elliptic and Bessel, as lowpass, highpass, bandpass or bandstop, analog or digital, in
// zero-pole-gain, transfer-function or state-space form; and minimum-order estimates.
//
// Every design starts from an analog lowpass prototype with cutoff 1 rad/s, transforms it to the
// wanted type and edge(s) and, for digital designs, applies the bilinear transform with a
// sampling frequency of 2 after pre-warping the cutoffs, so that the digital edges land where
// asked.
//
// FilterType: 0 lowpass, 1 highpass (one cutoff), 2 bandpass, 3 bandstop (two cutoffs, lower
// then upper). Analog = false: frequencies normalised so that 1 is half the sampling rate, the
// result a digital filter; Analog = true: frequencies in rad/s, an analog filter. Ripples in dB:
// Rp the passband ripple, Rs the stopband attenuation. Designs return the natural frequency Wn
// that the lowpass-to-type transformation used. Failures raise EKalvoException.
#pragma once

#include <cstdint>
#include <span>

#include "numeric/Kalvo.h"

namespace kalvo {

/// Design method of the IIR filters (fimDC and fimNotch are designed by the filter component).
KALVO_ENUM(TIirFilterMethod, fimButter, fimChebyshevI, fimChebyshevII, fimElliptic, fimDC, fimNotch, fimBessel)
/// Route by which a zero-pole-gain (and transfer-function) design is computed: through the
/// analog state space, through analog zeros and poles, or through a digital lowpass and the
/// digital frequency transformations.
KALVO_ENUM(TIirFrequencyTransform, ftStateSpaceAnalog, ftZeroPoleAnalog, ftZeroPoleDiscrete)

/// Highest order the designs accept.
inline constexpr int32_t MaxIirOrder = 50;

// Analog lowpass prototypes with cutoff 1 rad/s: zeros Z, poles P (complex), gain K.

void ButterPrototype(int32_t Order, TVec& Z, TVec& P, TSample& K);
void ChebyshevIPrototype(int32_t Order, TVec& Z, TVec& P, TSample Rp, TSample& K);
void ChebyshevIIPrototype(int32_t Order, TVec& Z, TVec& P, TSample Rs, TSample& K);
/// Orders 1..MaxIirOrder; Rp must lie below Rs.
void EllipticPrototype(int32_t Order, TVec& Z, TVec& P, TSample Rp, TSample Rs, TSample& K);
/// Poles scaled so that their product has magnitude 1 (the phase midpoint at 1 rad/s).
void BesselPrototype(int32_t Order, TVec& Z, TVec& P, TSample& K);

// Designs in zero-pole-gain form.

TSample ButterZp(int32_t Order, std::span<const TSample> CutoffFreq, uint8_t FilterType, bool Analog, TVec& Z,
                 TVec& P, TSample& K, TIirFrequencyTransform Transform);
TSample ChebyshevIZp(int32_t Order, std::span<const TSample> CutoffFreq, TSample Rp, uint8_t FilterType, bool Analog,
                     TVec& Z, TVec& P, TSample& K, TIirFrequencyTransform Transform);
TSample ChebyshevIIZp(int32_t Order, std::span<const TSample> CutoffFreq, TSample Rs, uint8_t FilterType,
                      bool Analog, TVec& Z, TVec& P, TSample& K, TIirFrequencyTransform Transform);
TSample EllipticZp(int32_t Order, std::span<const TSample> CutoffFreq, TSample Rp, TSample Rs, uint8_t FilterType,
                   bool Analog, TVec& Z, TVec& P, TSample& K, TIirFrequencyTransform Transform);
TSample BesselZp(int32_t Order, std::span<const TSample> CutoffFreq, uint8_t FilterType, bool Analog, TVec& Z,
                 TVec& P, TSample& K, TIirFrequencyTransform Transform);

// Designs in transfer-function form: Num and Den real, highest power first, of equal length.

TSample ButterTf(int32_t Order, std::span<const TSample> CutoffFreq, uint8_t FilterType, bool Analog, TVec& Num,
                 TVec& Den, TIirFrequencyTransform Transform);
TSample ChebyshevITf(int32_t Order, std::span<const TSample> CutoffFreq, TSample Rp, uint8_t FilterType, bool Analog,
                     TVec& Num, TVec& Den, TIirFrequencyTransform Transform);
TSample ChebyshevIITf(int32_t Order, std::span<const TSample> CutoffFreq, TSample Rs, uint8_t FilterType,
                      bool Analog, TVec& Num, TVec& Den, TIirFrequencyTransform Transform);
TSample EllipticTf(int32_t Order, std::span<const TSample> CutoffFreq, TSample Rp, TSample Rs, uint8_t FilterType,
                   bool Analog, TVec& Num, TVec& Den, TIirFrequencyTransform Transform);
TSample BesselTf(int32_t Order, std::span<const TSample> CutoffFreq, uint8_t FilterType, bool Analog, TVec& Num,
                 TVec& Den, TIirFrequencyTransform Transform);

// Designs in state-space form: A square, B and C of the system's order, D a scalar.

TSample ButterSs(int32_t Order, std::span<const TSample> CutoffFreq, uint8_t FilterType, bool Analog, TKal& A,
                 TVec& B, TVec& C, TSample& D);
TSample ChebyshevISs(int32_t Order, std::span<const TSample> CutoffFreq, TSample Rp, uint8_t FilterType, bool Analog,
                     TKal& A, TVec& B, TVec& C, TSample& D);
TSample ChebyshevIISs(int32_t Order, std::span<const TSample> CutoffFreq, TSample Rs, uint8_t FilterType,
                      bool Analog, TKal& A, TVec& B, TVec& C, TSample& D);
TSample EllipticSs(int32_t Order, std::span<const TSample> CutoffFreq, TSample Rp, TSample Rs, uint8_t FilterType,
                   bool Analog, TKal& A, TVec& B, TVec& C, TSample& D);
TSample BesselSs(int32_t Order, std::span<const TSample> CutoffFreq, uint8_t FilterType, bool Analog, TKal& A,
                 TVec& B, TVec& C, TSample& D);

// Minimum orders. BEdges: [Wp, Ws] for lowpass, [Ws, Wp] for highpass (as the bands lie),
// [Ws1, Wp1, Wp2, Ws2] for bandpass, [Wp1, Ws1, Ws2, Wp2] for bandstop. CutoffFreq (1 or 2
// values) receives the natural frequencies for the design. Returns the order; 0 when the edges
// admit no finite order.

/// Butterworth (and Bessel) order.
int32_t ButterOrder(std::span<const TSample> BEdges, uint8_t FilterType, TSample Rp, TSample Rs,
                    std::span<TSample> CutoffFreq, bool Analog);
int32_t ChebyshevIOrder(std::span<const TSample> BEdges, uint8_t FilterType, TSample Rp, TSample Rs,
                        std::span<TSample> CutoffFreq, bool Analog);
int32_t ChebyshevIIOrder(std::span<const TSample> BEdges, uint8_t FilterType, TSample Rp, TSample Rs,
                         std::span<TSample> CutoffFreq, bool Analog);
int32_t EllipticOrder(std::span<const TSample> BEdges, uint8_t FilterType, TSample Rp, TSample Rs,
                      std::span<TSample> CutoffFreq, bool Analog);

}  // namespace kalvo
