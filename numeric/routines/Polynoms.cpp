// Polynomials from roots, zero stripping and roots through the companion matrix.
#include "numeric/routines/Polynoms.h"

#include <algorithm>
#include <cstring>

namespace kalvo {

namespace {

// Only a value that compares unequal to zero counts, so a NaN coefficient counts as zero.
bool NonZero(const TVec& V, int32_t I) {
  if (!V.Complex()) {
    const TSample x = V.Values()[I];
    return x < 0 || x > 0;
  }
  const TCplx z = V.CValues()[I];
  return z.Re < 0 || z.Re > 0 || z.Im < 0 || z.Im > 0;
}

// Dst := Src[First..Last] of Src's kind; a negative span is refused by the sizing.
void CopySpan(const TVec& Src, TVec& Dst, int32_t First, int32_t Last) {
  const int32_t len = Last - First + 1;
  if (&Src == &Dst) {
    TKalvoTemp<TVec> keep;
    CopySpan(Src, *keep, First, Last);
    CopySpan(*keep, Dst, 0, len - 1);
    return;
  }
  Dst.Size(len, Src.Complex());
  const size_t elem = Src.Complex() ? sizeof(TCplx) : sizeof(TSample);
  if (len > 0) std::memcpy(Dst.Values(), reinterpret_cast<const char*>(Src.Values()) + First * elem, len * elem);
}

int32_t FirstNonZero(const TVec& V) {
  int32_t i = 0;
  while (i < V.Length() && !NonZero(V, i)) ++i;
  return i;
}

int32_t LastNonZero(const TVec& V) {
  int32_t i = V.Length() - 1;
  while (i >= 0 && !NonZero(V, i)) --i;
  return i;
}

}  // namespace

void PolyFromRoots(const TVec& Roots, TVec& Coefficients) {
  TKalvoTemp<TVec> r;  // the roots, apart from Coefficients even when both are one vector
  CopySpan(Roots, *r, 0, Roots.Length() - 1);
  const int32_t n = r->Length();
  const bool cplx = r->Complex();
  Coefficients.Size(n + 1, cplx);
  // Each turn multiplies by (x − root): c[k+1] −= root·c[k], from the top down so that every
  // c[k] is read before it changes.
  if (cplx) {
    TCplx* c = Coefficients.CValues();
    std::fill(c, c + n + 1, CplxZero);
    c[0] = CplxOne;
    for (int32_t i = 0; i < n; ++i)
      for (int32_t k = i; k >= 0; --k) c[k + 1] = CplxSub(c[k + 1], CplxMul(c[k], r->CValues()[i]));
  } else {
    TSample* c = Coefficients.Values();
    std::fill(c, c + n + 1, 0.0f);
    c[0] = 1;
    for (int32_t i = 0; i < n; ++i)
      for (int32_t k = i; k >= 0; --k) c[k + 1] = c[k + 1] - c[k] * r->Values()[i];
  }
}

void StripZeros(const TVec& Src, TVec& Dst, int32_t& First, int32_t& Last) {
  const int32_t last = LastNonZero(Src);
  const int32_t first = FirstNonZero(Src);
  CopySpan(Src, Dst, first, last);
  First = first;
  Last = last;
}

void StripLeadingZeros(const TVec& Src, TVec& Dst) {
  CopySpan(Src, Dst, FirstNonZero(Src), Src.Length() - 1);
}

void PolyRoots(const TVec& Coefficients, TVec& Roots) {
  auto [p, d, c] = CreateTemps<TVec, TVec, TKal>();
  const int32_t count = Coefficients.Length();
  if (count == 0) Roots.Size(-1, true);  // refused: no coefficient at all
  const bool cplx = Coefficients.Complex();
  int32_t first = 0, last = 0;
  StripZeros(Coefficients, *p, first, last);
  const int32_t zeros = count - 1 - last;  // trailing zero coefficients: roots at zero

  // Normalise to P[0] = −1, so that P[k] = −c[First+k] / c[First].
  const int32_t len = p->Length();
  if (cplx) {
    const TCplx f = CplxDiv(-1.0f, p->CValues()[0]);
    for (int32_t k = 0; k < len; ++k) p->CValues()[k] = CplxMul(p->CValues()[k], f);
  } else {
    const TSample f = -1.0f / p->Values()[0];
    for (int32_t k = 0; k < len; ++k) p->Values()[k] = p->Values()[k] * f;
  }

  if (len >= 3) {
    // Companion matrix: the first row holds P[1..L−1], ones on the first sub-diagonal.
    const int32_t order = len - 1;
    c->SetAutoKalType(false);
    c->Size(order, order, cplx);
    const size_t elem = cplx ? sizeof(TCplx) : sizeof(TSample);
    std::memset(c->Values(), 0, static_cast<size_t>(order) * order * elem);
    std::memcpy(c->Values(), reinterpret_cast<const char*>(p->Values()) + elem, order * elem);
    for (int32_t r = 0; r + 1 < order; ++r) {
      const int64_t at = int64_t{r + 1} * order + r;
      if (cplx) c->CValues()[at] = CplxOne;
      else c->Values()[at] = 1;
    }
    c->Eig(*d, ktGeneral);
    // A failed eigenvalue search leaves garbage in d: refuse it rather than return it as roots.
    if (c->SolveInfo() > 0) RaiseKalvoError(c->SolveErrorText());
    Roots.Size(zeros + order, true);
    TCplx* out = Roots.CValues();
    std::fill(out, out + zeros, CplxZero);
    for (int32_t i = 0; i < order; ++i)
      out[zeros + i] = d->Complex() ? d->CValues()[i] : TCplx{d->Values()[i], 0.0f};
  } else if (len == 2) {
    Roots.Size(zeros + 1, cplx);
    if (cplx) {
      std::fill(Roots.CValues(), Roots.CValues() + zeros, CplxZero);
      Roots.CValues()[zeros] = p->CValues()[1];
    } else {
      std::fill(Roots.Values(), Roots.Values() + zeros, 0.0f);
      Roots.Values()[zeros] = p->Values()[1];
    }
  } else {
    Roots.Size(zeros, false);
    std::fill(Roots.Values(), Roots.Values() + zeros, 0.0f);
  }
}

}  // namespace kalvo
