// Windowed frequency response.
#include "signal/utils/FrequencyResponse.h"

#include <algorithm>

namespace kalvo {

namespace {

// Dst := Src zero-padded to N values; real data gets the two floats more that its half spectrum
// needs. The first WindowLen values are windowed.
void PaddedSpectrum(const TVec& Src, TVec& Dst, int32_t N, int32_t WindowLen, TSignalWindowType WindowType,
                    TSample WindowParam) {
  const bool cplx = Src.Complex();
  Dst.SetFFTStorageFormat(fsfCCS);
  Dst.SetRealFFTOddLength(false);
  Dst.Size(cplx ? N : N + 2, cplx);
  Dst.SetZero();
  Dst.Copy(Src, 0, 0, Src.Length());
  ApplyWindow(Dst, WindowType, true, 0, WindowLen, false, WindowParam);
  Dst.FFT();
}

}  // namespace

TSample FrequencyResponse(const TVec& Num, const TVec* Den, TVec& Dst, int32_t ZeroPadding, bool Normalize,
                          TSignalWindowType WindowType, TSample WindowParam) {
  if (ZeroPadding < 1) RaiseKalvoError("ZeroPadding < 1");
  const int32_t len = Num.Length();
  if (len == 0) RaiseKalvoError("Num.Length = 0");
  if (Den) {
    const int32_t n = NextPow2(ZeroPadding * std::max(len, Den->Length()));
    auto [num, den] = CreateTemps<TVec, TVec>();
    PaddedSpectrum(Num, *num, n, n, WindowType, WindowParam);
    PaddedSpectrum(*Den, *den, n, n, WindowType, WindowParam);
    Dst.Divide(*num, *den);
    return static_cast<TSample>(n) / len;
  }
  const int32_t n = NextPow2(ZeroPadding * len);
  TKalvoTemp<TVec> spec;
  PaddedSpectrum(Num, *spec, n, len, WindowType, WindowParam);
  Dst.Copy(*spec);
  if (Normalize) Dst.Mul(1.0f / len);
  return static_cast<TSample>(n) / len;
}

}  // namespace kalvo
