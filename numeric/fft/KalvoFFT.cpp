// TVec: Fourier and cosine transforms. Each sizes Self and hands the values to the transforms of
// numeric/fft/FftCache.h, which lend a committed descriptor from the process-wide cache.
#include <algorithm>

#include "numeric/Kalvo.h"

namespace kalvo {

namespace {

constexpr const char* KFFTPrefix = "TVec.FFT: ";

[[noreturn]] void Invalid(const std::string& Msg) { throw EKalvoInvalidArgument(Msg); }

// Out-of-place transforms refuse Self as source whatever ConditionCheck says: sizing Self would
// destroy the source's values before the transform could refuse the overlap.
void RefuseSelf(const TKalvo& Self, const TKalvo& Vec, const char* Msg) {
  if (&Self == &Vec) Invalid(Msg);
}

}  // namespace

TVec& TVec::FFT(bool ConjExtend) {
  if (FLength == 0) {
    SetComplex(true);
    return *this;
  }
  if (FComplex) {
    kalvo::FFTCplx(CValues(), FLength, FFFTScrambled, KFFTPrefix);
    return *this;
  }
  if (!ConjExtend) return FFTFromReal();
  // The N samples stay in the first N floats of 2N; the real transform writes the half spectrum
  // over them in place and conjugate symmetry completes it.
  const int32_t n = FLength;
  Resize(2 * n, false);
  SetComplex(true);
  FFFTScrambled = false;
  kalvo::FFTRealConjExtend(Values(), n, KFFTPrefix);
  return *this;
}

TVec& TVec::FFT(const TDenseKalvo& Vec, bool ConjExtend) {
  RefuseSelf(*this, Vec, "Self = Vec");
  if (!Vec.Complex() && !ConjExtend) return FFTFromReal(Vec);
  Size(Vec.Length(), true);
  if (FLength == 0) return *this;
  if (Vec.Complex()) {
    kalvo::FFTCplx(Vec.CValues(), CValues(), FLength, FFFTScrambled, KFFTPrefix);
  } else {
    FFFTScrambled = false;
    kalvo::FFTRealConjExtend(Vec.Values(), CValues(), FLength, KFFTPrefix);
  }
  return *this;
}

TVec& TVec::FFTFromReal() {
  if (FConditionCheck && FComplex) Invalid("FFTFromReal: Self is Complex");
  int32_t n = FLength;
  if (FFFTStorageFormat == fsfCCS) {
    // The vector holds the samples and the 2 (odd length: 1) floats more that the half spectrum
    // needs. An odd Length is refused also without ConditionCheck when the spectrum would not
    // fit (odd signal length), since the transform would write past the values.
    const bool invalid = FLength > 0 && (FLength < 2 || FLength % 2 != 0);
    if (invalid && (FConditionCheck || FRealFFTOddLength))
      Invalid(Format("TVec.FFTFromReal: Invalid Length: %d", FLength));
    n = FLength - 2 + (FRealFFTOddLength ? 1 : 0);
    SetComplex(true);
    if (FLength == 0) return *this;
    if (n <= 0) {
      // A spectrum of no samples: the one (empty) sum is zero.
      *CValues() = CplxZero;
      return *this;
    }
  }
  if (FLength == 0) return *this;
  kalvo::FFTFromReal(Values(), n, FFFTStorageFormat, FFFTScrambled, KFFTPrefix);
  return *this;
}

TVec& TVec::FFTFromReal(const TDenseKalvo& Vec) {
  RefuseSelf(*this, Vec, "Self = Vec");
  if (FConditionCheck && Vec.Complex()) Invalid("FFTFromReal: Vec is Complex");
  const int32_t n = Vec.Length();
  if (FFFTStorageFormat == fsfCCS) {
    FRealFFTOddLength = n % 2 != 0;
    Size(n > 0 ? n / 2 + 1 : 0, true);
  } else {
    Size(n, false);
  }
  if (FLength == 0) return *this;
  kalvo::FFTFromReal(Vec.Values(), Values(), n, FFFTStorageFormat, FFFTScrambled, KFFTPrefix);
  return *this;
}

TVec& TVec::IFFT(const TDenseKalvo& Vec, bool NoScale) {
  RefuseSelf(*this, Vec, "Self = Vec");
  Size(Vec.Length(), true);
  FFFTScrambled = Vec.FFTScrambled();
  if (FLength == 0) return *this;
  if (Vec.Complex()) {
    kalvo::IFFTCplx(Vec.CValues(), CValues(), FLength, NoScale, FFFTScrambled, "TVec.IFFT: ");
  } else {
    kalvo::IFFTRealToCplx(Vec.Values(), CValues(), FLength, NoScale, FFFTScrambled, "TVec.IFFT: ");
  }
  return *this;
}

TVec& TVec::IFFTToReal(const TDenseKalvo& Vec, bool NoScale) {
  RefuseSelf(*this, Vec, "TVec.IFFTToReal: Self = Vec");
  const bool ccs = FFFTStorageFormat == fsfCCS;
  if (FConditionCheck && !ccs && Vec.Complex()) Invalid("TVec.IFFTToReal: Vec is Complex");
  // A real Vec holds half the floats a CCS spectrum of that length needs: refused always.
  if (ccs && !Vec.Complex()) Invalid("TVec.IFFTToReal: Vec is not Complex");
  int32_t n = Vec.Length();
  if (ccs) {
    FRealFFTOddLength = Vec.RealFFTOddLength();
    n = std::max(FRealFFTOddLength ? 2 * n - 1 : 2 * n - 2, 0);
  }
  Size(n, false);
  FFFTScrambled = Vec.FFTScrambled();
  if (FLength == 0) return *this;
  kalvo::IFFTToReal(Vec.Values(), Values(), n, FFFTStorageFormat, NoScale, FFFTScrambled, "TVec.IFFTToReal: ");
  return *this;
}

TVec& TVec::DCT(const TDenseKalvo& Vec) {
  if (Vec.Complex()) Invalid("TVec.DCT: Vec.Complex is True");
  RefuseSelf(*this, Vec, "TVec.DCT: Self = Vec");
  Size(Vec.Length(), false);
  kalvo::DCTForward(Vec.Values(), Values(), FLength, "TVec.DCT: ");
  return *this;
}

TVec& TVec::IDCT(const TDenseKalvo& Vec) {
  if (Vec.Complex()) Invalid("TVec.IDCT: Vec.Complex is True");
  RefuseSelf(*this, Vec, "TVec.IDCT: Self = Vec");
  Size(Vec.Length(), false);
  kalvo::DCTInverse(Vec.Values(), Values(), FLength, "TVec.IDCT: ");
  return *this;
}

}  // namespace kalvo
