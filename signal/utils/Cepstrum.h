// Real and complex cepstra.
#pragma once

#include <cstdint>

#include "numeric/Kalvo.h"
#include "signal/utils/Windows.h"

namespace kalvo {

/// Dst := the real cepstrum of X: the logarithm of the magnitude of X's windowed spectrum
/// (window WindowType, parameter 40, over NextPow2(X.Length) points; X and the logarithm less
/// their means with RemoveMean), transformed back (the first half of the real inverse of that
/// half spectrum, its last bin zeroed), or transformed once more with PowerCepstrum (the
/// magnitudes of the spectrum of the logarithm without its last value).
void RealCepstrum(const TVec& X, TVec& Dst, bool RemoveMean, TSignalWindowType WindowType, bool PowerCepstrum);
/// Dst := the complex cepstrum of X: the inverse transform of ln|S| + i·arg S, S the spectrum of X
/// zero-padded ZeroPadding times (to a power of two), its phase unwrapped and freed of the
/// linear phase of a whole number of samples. Real X gives a real cepstrum of the transform
/// length, complex X a complex one. Returns the lag removed.
int32_t ComplexCepstrum(const TVec& X, TVec& Dst, int32_t ZeroPadding);

}  // namespace kalvo
