// Real and complex cepstra.
#include "signal/utils/Cepstrum.h"

#include <cmath>

#include "signal/utils/FrequencyResponse.h"
#include "signal/utils/PhaseUnwrap.h"

namespace kalvo {

namespace {

// ln of every real value, with NaN and infinities (the logarithm of 0) replaced by 0.
void LogOrZero(TVec& V) {
  TSample* v = V.Values();
  for (int32_t i = 0; i < V.Length(); ++i) {
    const TSample l = std::log(v[i]);
    v[i] = std::isfinite(l) ? l : 0;
  }
}

void RemoveMeanOf(TVec& V) {
  if (V.Length() == 0) return;
  if (V.Complex()) {
    TCplx m;
    V.Mean(m);
    V.Add(TCplx{-m.Re, -m.Im});
  } else {
    V.Add(-V.Mean());
  }
}

}  // namespace

void RealCepstrum(const TVec& X, TVec& Dst, bool RemoveMean, TSignalWindowType WindowType, bool PowerCepstrum) {
  auto [b, s, r] = CreateTemps<TVec, TVec, TVec>();
  b->Copy(X);
  if (RemoveMean) RemoveMeanOf(*b);
  FrequencyResponse(*b, nullptr, *s, 1, false, WindowType, 40);
  b->Mag(*s);
  LogOrZero(*b);
  if (RemoveMean) RemoveMeanOf(*b);
  if (PowerCepstrum) {
    b->Resize(b->Length() - 1);
    FrequencyResponse(*b, nullptr, *s, 1, false, WindowType, 40);
    Dst.Mag(*s);
    return;
  }
  // The logarithm as the real parts of a half spectrum, its last bin 0.
  s->Size(b->Length(), true);
  s->SetZero();
  for (int32_t i = 0; i + 1 < b->Length(); ++i) s->CValues()[i].Re = b->Values()[i];
  s->SetRealFFTOddLength(false);
  r->IFFTToReal(*s);
  const int32_t half = r->Length() / 2;
  Dst.Size(half, false);
  Dst.Copy(*r, 0, 0, half);
}

int32_t ComplexCepstrum(const TVec& X, TVec& Dst, int32_t ZeroPadding) {
  auto [s, mag, ph, r] = CreateTemps<TVec, TVec, TVec, TVec>();
  const TSample ratio = FrequencyResponse(X, nullptr, *s, ZeroPadding, false, wtRectangular, 0);
  s->CartToPolar(*mag, *ph);
  const int32_t bins = s->Length();
  // A real signal's Nyquist bin is real: its phase (0 or pi) stays out of the unwrapping and
  // becomes 0.
  const int32_t span = X.Complex() ? bins : bins - 1;
  TKalvoTemp<TVec> u;
  u->Size(span, false);
  u->Copy(*ph, 0, 0, span);
  const TSample lag = UnwrapPhase(*u, *u, rpIntegerLag, 180, true, ratio);
  ph->Copy(*u, 0, 0, span);
  if (span < bins) ph->Values()[bins - 1] = 0;
  LogOrZero(*mag);
  r->RealToCplx(*mag, *ph);
  if (X.Complex()) {
    Dst.IFFT(*r);
  } else {
    r->SetRealFFTOddLength(false);
    TKalvoTemp<TVec> t;
    t->IFFTToReal(*r);
    Dst.Copy(*t);
  }
  return static_cast<int32_t>(lag);
}

}  // namespace kalvo
