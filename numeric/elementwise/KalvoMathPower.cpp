// TKalvo: complex exponentials of phases, integer powers and real and complex powers.
#include <cmath>
#include <cstdlib>
#include <string>

#include "numeric/Kalvo.h"
#include "numeric/elementwise/KalvoFrame.h"
#include "numeric/elementwise/KalvoMathKernels.h"
#include "platform/prims/Arith.h"
#include "platform/prims/Complex.h"
#include "platform/prims/Move.h"
#include "platform/prims/Threshold.h"
#include "platform/prims/VectorMath.h"

namespace kalvo {

namespace {

using prims::AsCplx;

[[noreturn]] void Refuse(const std::string& Msg) { throw EKalvoInvalidArgument(Msg); }

bool IsZero(const TCplx& Z) { return Z.Re == 0 && Z.Im == 0; }

/// The power of a zero base: an exponent with a nonzero imaginary part gives cnan; otherwise
/// Re e > 0 gives 0, Re e = 0 gives 1 and Re e < 0 gives +INF (a NaN exponent gives cnan).
TCplx ZeroBasePower(const TCplx& E) {
  if (E.Im != 0 || std::isnan(E.Re)) return cnan;
  if (E.Re > 0) return CplxZero;
  if (E.Re < 0) return {inf, 0};
  return CplxOne;
}

/// cos w + i sin w of N real phases into Dst (one sine-cosine pass per block).
void ExpjKernel(const float* Omega, TCplx* Dst, int32_t N) {
  if (N <= 0) return;
  TKalvoTemp<TVec> s, c;
  s->Size(N);
  c->Size(N);
  prims::SinCos_32f_A24(Omega, s->Values(), c->Values(), N);
  prims::RealToCplx_32f(c->Values(), s->Values(), AsCplx(Dst), N);
}

/// Dst := Dst times Base^N (N >= 1) by repeated squaring of Base in place: while N > 0, an odd N
/// multiplies Dst by Base and decreases by 1, an even N squares Base and halves.
void SquareAndMultiply(TKalvo& Dst, TKalvo& Base, int64_t N) {
  const int32_t len = Dst.Length();
  while (N > 0) {
    if (N % 2 == 1) {
      if (Dst.Complex())
        prims::Mul_32fc_I(AsCplx(Base.CValues()), AsCplx(Dst.CValues()), len);
      else
        prims::Mul_32f_I(Base.Values(), Dst.Values(), len);
      --N;
    } else {
      if (Base.Complex())
        prims::Sqr_32fc_I(AsCplx(Base.CValues()), len);
      else
        prims::Sqr_32f_I(Base.Values(), len);
      N /= 2;
    }
  }
}

/// Self := 1/Self (a complex zero gives (+INF, 0)).
void Reciprocal(TKalvo& Self) {
  const int32_t n = Self.Length();
  if (n <= 0) return;
  if (Self.Complex())
    mathfn::CplxInv(Self.CValues(), Self.CValues(), n);
  else
    prims::Inv_32f_A24(Self.Values(), Self.Values(), n);
}

/// Self := Src^Exponent in polar form: the magnitudes to the power |Exponent| by repeated
/// squaring (their reciprocal for a negative Exponent), the phases times Exponent. Self has
/// Src's length and is complex; Src may be Self.
void PolarIntPower(TKalvo& Self, const TCplx* Src, int32_t Exponent) {
  const int32_t n = Self.Length();
  auto [mag, phase, power] = CreateTemps<TVec, TVec, TVec>();
  mag->Size(n);
  phase->Size(n);
  power->Size(n);
  prims::CartToPolar_32fc(AsCplx(Src), mag->Values(), phase->Values(), n);
  mathfn::FillOne(*power);
  SquareAndMultiply(*power, *mag, std::abs(int64_t{Exponent}));
  prims::MulC_32f_I(phase->Values(), n, static_cast<float>(Exponent));
  if (Exponent < 0) Reciprocal(*power);
  prims::PolarToCart_32fc(power->Values(), phase->Values(), AsCplx(Self.CValues()), n);
}

/// Self := Self^Exponent by repeated squaring from a copy of Self's values.
void SquaringIntPower(TKalvo& Self, const TKalvo& Src, int32_t Exponent) {
  const int32_t n = Self.Length();
  TKalvoTemp<TVec> base;
  base->Size(n, Src.Complex());
  prims::Copy_32f(Src.Values(), base->Values(), frame::FloatCount(Src));
  mathfn::FillOne(Self);
  SquareAndMultiply(Self, *base, std::abs(int64_t{Exponent}));
  if (Exponent < 0) Reciprocal(Self);
}

/// exp(W) in place of a complex Self holding W.
void ExpInPlace(TKalvo& Self) { mathfn::CplxExp(Self.CValues(), Self.CValues(), Self.Length()); }

/// Dst[i] := (E[i] Re L, E[i] Im L) for real E and complex L, or E[i] L for complex E.
void TimesCplx(const TKalvo& E, const TCplx& L, TCplx* Dst, int32_t N) {
  if (E.Complex()) {
    if (Dst != E.CValues()) prims::Copy_32fc(AsCplx(E.CValues()), AsCplx(Dst), N);
    prims::MulC_32fc_I(AsCplx(Dst), N, {L.Re, L.Im});
  } else {
    const float* e = E.Values();
    for (int32_t k = 0; k < N; ++k) Dst[k] = {e[k] * L.Re, e[k] * L.Im};
  }
}

/// Element I of an exponent vector as a complex value.
TCplx ElementOf(const TKalvo& E, int32_t I) { return E.Complex() ? E.CValues()[I] : TCplx{E.RealValue(I), 0}; }

/// The elements of a real-base power that exp/ln cannot give: a zero exponent gives 1, a zero
/// base the zero rule, a negative or NaN base the scalar complex power of (base, 0).
TCplx RealBaseSpecial(TSample B, const TCplx& E, const TCplx& Computed) {
  if (IsZero(E)) return CplxOne;
  if (B == 0) return ZeroBasePower(E);
  if (B < 0 || std::isnan(B)) return CplxPower(TCplx{B, 0}, E);
  return Computed;
}

}  // namespace

// ---- Complex exponentials of phases ----

TKalvo& TKalvo::Expj() {
  if (FComplex) Refuse("Complex = True");
  const int32_t n = FLength;
  TKalvoTemp<TVec> omega;
  omega->Size(n);
  if (n > 0) prims::Copy_32f(Values(), omega->Values(), n);
  Size(*this, true);
  ExpjKernel(omega->Values(), CValues(), n);
  return *this;
}

TKalvo& TKalvo::Expj(const TKalvo& Omega) {
  if (FConditionCheck) {
    if (Omega.Complex()) Refuse("TKalvo.Expj: Omega.Complex = True");
    if (&Omega == this) Refuse("TKalvo.Expj: Omega = Self");
  }
  if (&Omega == this) return Expj();
  Size(Omega, true);
  ExpjKernel(Omega.Values(), CValues(), FLength);
  return *this;
}

TKalvo& TKalvo::Expj(const TKalvo& Omega, int32_t OmegaIndex, int32_t Index, int32_t Len) {
  CheckRange(Omega, OmegaIndex, Index, Len);
  if (FConditionCheck) {
    if (Omega.Complex()) Refuse("TKalvo.Expj: Omega.Complex = True");
    if (!FComplex) Refuse("TKalvo.Expj: Complex = False");
  }
  // Without the checks a real Self becomes complex first: complex values never go into the
  // floats of a real range.
  ExtendToComplex(true);
  ExpjKernel(Omega.RealPtr(OmegaIndex), CplxPtr(Index), Len);
  return *this;
}

// ---- Integer powers ----

TKalvo& TKalvo::IntPower(const TKalvo& Base, int32_t Exponent) {
  if (&Base == this) Refuse("Self = Base");
  Size(Base);
  if (Exponent == 0 || FLength == 0) {
    mathfn::FillOne(*this);
    return *this;
  }
  if (FComplex)
    PolarIntPower(*this, Base.CValues(), Exponent);
  else
    SquaringIntPower(*this, Base, Exponent);
  return *this;
}

TKalvo& TKalvo::IntPower(int32_t Exponent) {
  if (FLength == 0) return *this;
  if (Exponent == 0)
    mathfn::FillOne(*this);
  else if (FComplex && std::abs(int64_t{Exponent}) > 4)
    PolarIntPower(*this, CValues(), Exponent);
  else
    SquaringIntPower(*this, *this, Exponent);
  return *this;
}

// ---- Real and complex powers ----

TKalvo& TKalvo::Power(const TKalvo& Base, TSample Exponent) {
  if (&Base == this) Refuse("Self = Base");
  Size(Base);
  if (Exponent == 0) {
    mathfn::FillOne(*this);
    return *this;
  }
  const int32_t n = FLength;
  if (n == 0) return *this;
  if (!Base.Complex()) {
    prims::Powx_32f_A24(Base.Values(), Values(), n, Exponent);
    return *this;
  }
  // exp(Exponent ln z); the zero bases, whose logarithm is -INF, are set afterwards.
  mathfn::CplxLn(Base.CValues(), CValues(), n);
  prims::MulC_32f_I(Values(), 2 * n, Exponent);
  ExpInPlace(*this);
  const TCplx* b = Base.CValues();
  TCplx* dst = CValues();
  for (int32_t k = 0; k < n; ++k)
    if (IsZero(b[k]) && !std::isnan(Exponent)) dst[k] = Exponent > 0 ? CplxZero : TCplx{inf, 0};
  return *this;
}

TKalvo& TKalvo::Power(const TKalvo& Base, const TCplx& Exponent) {
  if (&Base == this) Refuse("Self = Base");
  const bool realBase = !Base.Complex();
  Size(Base, true);
  if (CplxEqual(Exponent, 0.0f)) {
    mathfn::FillOne(*this);
    return *this;
  }
  const int32_t n = FLength;
  if (n == 0) return *this;
  TCplx* dst = CValues();
  if (!realBase) {
    prims::Powx_32fc_A24(AsCplx(Base.CValues()), AsCplx(dst), n, {Exponent.Re, Exponent.Im});
    const TCplx* b = Base.CValues();
    for (int32_t k = 0; k < n; ++k)
      if (IsZero(b[k])) dst[k] = ZeroBasePower(Exponent);
    return *this;
  }
  // exp(Exponent ln b); negative (and NaN) bases take the scalar complex power, zero bases the
  // zero rule.
  TKalvoTemp<TVec> l;
  l->Size(n);
  prims::Ln_32f_A24(Base.Values(), l->Values(), n);
  TimesCplx(*l, Exponent, dst, n);
  ExpInPlace(*this);
  const float* b = Base.Values();
  for (int32_t k = 0; k < n; ++k)
    if (b[k] <= 0 || std::isnan(b[k])) dst[k] = RealBaseSpecial(b[k], Exponent, dst[k]);
  return *this;
}

TKalvo& TKalvo::Power(TSample Base, const TKalvo& Exponent) {
  if (&Exponent == this) Refuse("Self = Exponent");
  Size(Exponent);
  const int32_t n = FLength;
  if (n == 0) return *this;
  if (!Exponent.Complex()) {
    prims::Set_32f(Values(), n, Base);
    prims::Pow_32f_A24(Values(), Exponent.Values(), Values(), n);
    return *this;
  }
  // exp(e ln Base) with the scalar logarithm; then the zero exponents, and for a negative base
  // every element from the scalar complex power.
  TCplx* dst = CValues();
  TimesCplx(Exponent, {kalvo::Ln(Base), 0}, dst, n);
  ExpInPlace(*this);
  const TCplx* e = Exponent.CValues();
  for (int32_t k = 0; k < n; ++k) {
    if (Base == 0)
      dst[k] = ZeroBasePower(e[k]);
    else if (IsZero(e[k]))
      dst[k] = CplxOne;
    else if (Base < 0)
      dst[k] = CplxPower(TCplx{Base, 0}, e[k]);
  }
  return *this;
}

TKalvo& TKalvo::Power(const TCplx& Base, const TKalvo& Exponent) {
  if (&Exponent == this) Refuse("Self = Exponent");
  const TKalvo& e = Exponent;
  Size(e, true);
  const int32_t n = FLength;
  if (n == 0) return *this;
  TCplx* dst = CValues();
  TimesCplx(e, CplxLn(Base), dst, n);
  ExpInPlace(*this);
  const bool zeroBase = IsZero(Base);
  for (int32_t k = 0; k < n; ++k) {
    const TCplx ek = ElementOf(e, k);
    if (zeroBase)
      dst[k] = ZeroBasePower(ek);
    else if (IsZero(ek))
      dst[k] = CplxOne;
  }
  return *this;
}

TKalvo& TKalvo::Power(const TKalvo& Base, const TKalvo& Exponent) {
  if (&Base == this) Refuse("Self = Base");
  if (&Exponent == this) Refuse("Self = Exponent");
  if (Base.Length() != Exponent.Length()) Refuse("Base.Length <> Exponent.Length");
  const bool cb = Base.Complex();
  const bool ce = Exponent.Complex();
  Size(mathfn::ShapeOf(Base, Exponent), cb || ce);
  const int32_t n = FLength;
  if (n == 0) return *this;
  if (!cb && !ce) {
    prims::Pow_32f_A24(Base.Values(), Exponent.Values(), Values(), n);
    return *this;
  }
  TCplx* dst = CValues();
  if (cb && ce) {
    prims::Pow_32fc_A24(AsCplx(Base.CValues()), AsCplx(Exponent.CValues()), AsCplx(dst), n);
  } else if (cb) {
    // exp(e ln z) for real exponents e: both parts of the logarithm scaled by e.
    mathfn::CplxLn(Base.CValues(), dst, n);
    const float* e = Exponent.Values();
    for (int32_t k = 0; k < n; ++k) dst[k] = {dst[k].Re * e[k], dst[k].Im * e[k]};
    ExpInPlace(*this);
  } else {
    // exp(e ln b) for real bases b through a temporary with the logarithms.
    TKalvoTemp<TVec> l;
    l->Size(n);
    prims::Ln_32f_A24(Base.Values(), l->Values(), n);
    const TCplx* e = Exponent.CValues();
    const float* lv = l->Values();
    for (int32_t k = 0; k < n; ++k) dst[k] = {e[k].Re * lv[k], e[k].Im * lv[k]};
    ExpInPlace(*this);
  }
  if (cb) {
    const TCplx* b = Base.CValues();
    for (int32_t k = 0; k < n; ++k) {
      const TCplx ek = ElementOf(Exponent, k);
      if (IsZero(b[k]))
        dst[k] = ZeroBasePower(ek);
      else if (IsZero(ek))
        dst[k] = CplxOne;
    }
  } else {
    const float* b = Base.Values();
    const TCplx* e = Exponent.CValues();
    for (int32_t k = 0; k < n; ++k) dst[k] = RealBaseSpecial(b[k], e[k], dst[k]);
  }
  return *this;
}

}  // namespace kalvo
