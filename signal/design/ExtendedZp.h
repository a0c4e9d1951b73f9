// Zero-pole designs carried in extended precision from the prototype to the digital filter, and
// rounded to single precision once at the end. The elliptic designs take this road: rounding
// every step to single moves their zeros and poles, which lie close to the unit circle, far
// enough for the filter to miss the ripple and attenuation it was designed for.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "signal/IIRFilters.h"
#include "signal/design/LinearSystemsCommon.h"

namespace kalvo::iir {

using linsys::TCplxX;

/// Zeros (those at infinity left out), poles and gain.
struct TZpX {
  std::vector<TCplxX> Z, P;
  long double K = 1;
};

/// The elliptic analog lowpass prototype (cutoff 1 rad/s) of the given order, pass-band ripple
/// Rp and stop-band attenuation Rs (dB). Raises "not (1 < Order < MaxIirOrder)" for an order
/// outside 1..MaxIirOrder and "Ripple out of range!" unless 0 < Rp < Rs.
TZpX EllipticPrototypeX(int32_t Order, double Rp, double Rs);

/// The elliptic design of EllipticZp by each route, all in extended precision: the state-space
/// route gives the system its transformations stand for (the analog transformation with its true
/// gain, then the bilinear transform). Wn receives the natural frequency of the transformation.
TZpX EllipticZpX(int32_t Order, std::span<const TSample> CutoffFreq, double Rp, double Rs, uint8_t FilterType,
                 bool Analog, TIirFrequencyTransform Transform, long double& Wn);

/// Z, P (complex) and K rounded to single precision.
void StoreZp(const TZpX& Zp, TVec& Z, TVec& P, TSample& K);
/// Num and Den (real, of the length of Den) of Zp, expanded in extended precision and rounded
/// once.
void StoreTf(const TZpX& Zp, TVec& Num, TVec& Den);

}  // namespace kalvo::iir
