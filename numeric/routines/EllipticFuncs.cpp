// Elliptic integrals and functions. Every step is formed in extended precision and stored as a
// single, so the sequences are those of single-precision arithmetic.
#include "numeric/routines/EllipticFuncs.h"

#include <algorithm>
#include <cmath>

#include "numeric/scalar/KalMathExt.h"
#include "numeric/Kalvo.h"

namespace kalvo {

namespace {

using detail::Ext;

bool ParameterInRange(TSample m) { return m >= 0 && m <= 1; }  // false for NaN

/// Doubles V (zeroing the new half) when Index has reached its length.
void GrowFor(TVec& V, int32_t Index) {
  if (Index >= V.Length()) V.Resize(2 * V.Length(), true);
}

}  // namespace

TSample EllipComplete(TSample m, TSample Tol, TSample& E) {
  if (!ParameterInRange(m)) throw Exception("EllipComplete: (m < 0) or (1 < m)");
  if (m == 1) {
    E = 1;
    return inf;
  }
  TSample a = 1;
  TSample b = static_cast<TSample>(std::sqrt(Ext{1} - m));
  TSample s = m;
  TSample w = 1;
  TSample aNext = 1;
  int32_t i = 0;
  while (w > Tol) {
    aNext = static_cast<TSample>((Ext{a} + b) / 2);
    const TSample bNext = static_cast<TSample>(std::sqrt(Ext{a} * b));
    const TSample c = static_cast<TSample>((Ext{a} - b) / 2);
    ++i;
    w = static_cast<TSample>(std::ldexp(Ext{c} * c, i));
    s = static_cast<TSample>(Ext{s} + w);
    // Once a and b stop changing, w only grows: with Tol <= 0 (or below what single precision
    // can reach) the loop would never end.
    const bool stuck = aNext == a && bNext == b;
    a = aNext;
    b = bNext;
    if (stuck) break;
  }
  const TSample K = static_cast<TSample>(detail::PiExt / (2 * Ext{aNext}));
  E = static_cast<TSample>(Ext{K} * (1 - Ext{s} / 2));
  return K;
}

TSample EllipComplete(TSample m) {
  TSample E;
  return EllipComplete(m, SampleEps, E);
}

void EllipJacoby(TSample u, TSample m, TSample Tol, TSample& sn, TSample& cn, TSample& dn) {
  if (!ParameterInRange(m)) throw Exception("EllipJacoby: (m < 0) or (1 < m)");
  auto [a, b, c, phi] = CreateTemps<TVec, TVec, TVec, TVec>();
  for (TVec* v : {a, b, c, phi}) {
    v->Size(8);
    std::fill_n(v->Values(), 8, TSample{0});
  }
  a->Values()[0] = 1;
  b->Values()[0] = static_cast<TSample>(std::sqrt(Ext{1} - m));
  c->Values()[0] = static_cast<TSample>(std::sqrt(Ext{m}));
  int32_t N = 0;
  while (std::fabs(c->Values()[N]) > Tol) {
    const TSample a0 = a->Values()[N];
    const TSample b0 = b->Values()[N];
    ++N;
    for (TVec* v : {a, b, c, phi}) GrowFor(*v, N);
    const TSample a1 = static_cast<TSample>((Ext{a0} + b0) / 2);
    const TSample b1 = static_cast<TSample>(std::sqrt(Ext{a0} * b0));
    a->Values()[N] = a1;
    b->Values()[N] = b1;
    c->Values()[N] = static_cast<TSample>((Ext{a0} - b0) / 2);
    // A sequence that stopped changing keeps |c| for ever: stop rather than loop without end
    // (only a Tol <= 0 or below single-precision reach gets here).
    if (a1 == a0 && b1 == b0) break;
  }
  TSample* const A = a->Values();
  TSample* const C = c->Values();
  TSample* const Phi = phi->Values();
  Phi[N] = static_cast<TSample>(std::ldexp(Ext{A[N]} * u, N));
  for (int32_t i = N; i >= 1; --i) {
    const Ext s = std::sin(Ext{FixAngle(Phi[i])});
    Phi[i - 1] = static_cast<TSample>((std::asin(C[i] * s / A[i]) + Phi[i]) / 2);
  }
  const TSample phi0 = FixAngle(Phi[0]);
  if (m == 1) {
    sn = Tanh(u);
    cn = Sech(u);
    dn = cn;
    return;
  }
  sn = static_cast<TSample>(std::sin(Ext{phi0}));
  cn = static_cast<TSample>(std::cos(Ext{phi0}));
  dn = static_cast<TSample>(std::sqrt(1 - Ext{m} * sn * sn));
}

}  // namespace kalvo
