// Complex arithmetic, complex elementary functions, complex rounding and the complex order.
#include <bit>
#include <cmath>

#include "numeric/KalMath.h"
#include "numeric/scalar/KalMathExt.h"

namespace kalvo {

using detail::Ext;
using detail::XCplx;
using detail::Store;

namespace {

XCplx Load(const TCplx& Z) { return {Z.Re, Z.Im}; }

XCplx Mul(const XCplx& A, const XCplx& B) { return {A.Re * B.Re - A.Im * B.Im, A.Im * B.Re + A.Re * B.Im}; }

/// 1/z = conj(z)/abs(z)^2, unscaled (float operands cannot overflow the extended square).
XCplx Inv(const XCplx& Z) {
  const Ext d = Z.Re * Z.Re + Z.Im * Z.Im;
  return {Z.Re / d, -Z.Im / d};
}

XCplx Div(const XCplx& A, const XCplx& B) {
  const Ext d = B.Re * B.Re + B.Im * B.Im;
  return {(A.Re * B.Re + A.Im * B.Im) / d, (A.Im * B.Re - A.Re * B.Im) / d};
}

XCplx MulI(const XCplx& Z) { return {-Z.Im, Z.Re}; }
XCplx MulNegI(const XCplx& Z) { return {Z.Im, -Z.Re}; }

XCplx Ln(const XCplx& Z) { return {std::log(Z.Re * Z.Re + Z.Im * Z.Im) / 2, std::atan2(Z.Im, Z.Re)}; }

XCplx Exp(const XCplx& Z) {
  const Ext e = std::exp(Z.Re);
  return {e * std::cos(Z.Im), e * std::sin(Z.Im)};
}

XCplx Polar(Ext R, Ext Phi) { return {R * std::cos(Phi), R * std::sin(Phi)}; }

XCplx Sqrt(const XCplx& Z) {
  const Ext t = std::sqrt((std::sqrt(Z.Re * Z.Re + Z.Im * Z.Im) + std::fabs(Z.Re)) / 2);
  if (t == 0) return {0, 0};
  const Ext h = Z.Im / (2 * t);
  if (Z.Re >= 0) return {t, h};
  // A zero imaginary part counts as positive (also -0): CplxSqrt(-4 - 0i) = 2i.
  return {std::fabs(h), Z.Im >= 0 ? t : -t};
}

/// For z = x + iy with c = x^2 + y^2 + 1, d = 2x, f = sqrt(c + d)/2 = |z + 1|/2,
/// g = sqrt(c - d)/2 = |z - 1|/2, A = f + g, B = f - g:
/// Re = ArcTan2(B, sqrt(1 - B^2)), Im = +-ln(A + sqrt(A^2 - 1)).
/// B is formed as x/A (f^2 - g^2 = x) and ln(A + sqrt(A^2 - 1)) through log1p of A - 1, which is
/// summed from the two differences |z +- 1| - (1 +- x) without cancellation.
XCplx ArcSin(const XCplx& Z) {
  const Ext x = Z.Re;
  const Ext y = Z.Im;
  const Ext xa = std::fabs(x);
  const Ext y2 = y * y;
  const Ext r1 = std::sqrt((xa + 1) * (xa + 1) + y2);  // 2f for |x|
  const Ext r2 = std::sqrt((xa - 1) * (xa - 1) + y2);  // 2g for |x|
  const Ext a = (r1 + r2) / 2;
  const Ext b = x / a;
  Ext q = 1 - b * b;
  if (q < 0) q = 0;  // abs(b) <= 1 exactly; guards the last bit
  const Ext d1 = y2 / (r1 + xa + 1);                          // r1 - (1 + |x|)
  const Ext d2 = xa < 1 ? y2 / (r2 + 1 - xa) : r2 + (xa - 1);  // r2 - (1 - |x|)
  const Ext am1 = (d1 + d2) / 2;                              // A - 1
  const Ext m = std::log1p(am1 + std::sqrt(am1 * (am1 + 2)));
  Ext im;
  if (y > 0) im = m;
  else if (y < 0) im = -m;
  else if (x > 0) im = -m;  // on the real axis beyond 1: (pi/2, -m)
  else if (x < 0) im = m;
  else im = 0;
  return {std::atan2(b, std::sqrt(q)), im};
}

/// pi/2 - CplxArcSin(z).
XCplx ArcCos(const XCplx& Z) {
  const XCplx s = ArcSin(Z);
  return {detail::PiDiv2Ext - s.Re, -s.Im};
}

/// (ArcTan2(2x, 1 - x^2 - y^2)/2, ln((x^2 + (y + 1)^2)/(x^2 + (y - 1)^2))/4), the logarithm as
/// log1p(4y/(x^2 + (y - 1)^2)) so that it keeps its digits near the real axis and near +-i.
XCplx ArcTan(const XCplx& Z) {
  const Ext x = Z.Re;
  const Ext y = Z.Im;
  const Ext x2 = x * x;
  const Ext den = x2 + (y - 1) * (y - 1);
  return {std::atan2(2 * x, 1 - x2 - y * y) / 2, std::log1p(4 * y / den) / 4};
}

// The hyperbolic parts come from one exponential each (SinhCoshExt). The doubled-argument
// quotients of tanh and coth are evaluated through
//   cosh 2x + cos 2y = 2(sinh^2 x + cos^2 y),  cosh 2x - cos 2y = 2(sinh^2 x + sin^2 y),
//   sinh 2x = 2 sinh x cosh x,  sin 2y = 2 sin y cos y,
// which do not cancel near the poles and zeros; tan z = -i tanh(iz) and cot z = i coth(iz) are
// the same quotients. Beyond HyperbolicLimit the squares overflow the extended range; the
// quotients have long reached their limits (+-1, 0) there.

/// tanh: (sinh x cosh x, sin y cos y)/(sinh^2 x + cos^2 y);
/// coth: (sinh x cosh x, -sin y cos y)/(sinh^2 x + sin^2 y).
XCplx TanhOrCoth(const XCplx& Z, bool Coth) {
  const Ext sy = std::sin(Z.Im);
  const Ext cy = std::cos(Z.Im);
  if (std::fabs(Z.Re) > HyperbolicLimit) return {Z.Re > 0 ? Ext{1} : Ext{-1}, 0 * sy * cy};
  Ext sx, cx;
  detail::SinhCoshExt(Z.Re, sx, cx);
  const Ext d = sx * sx + (Coth ? sy * sy : cy * cy);
  return {sx * cx / d, (Coth ? -sy : sy) * cy / d};
}

/// (sinh x cos y, cosh x sin y).
XCplx Sinh(const XCplx& Z) {
  Ext s, c;
  detail::SinhCoshExt(Z.Re, s, c);
  return {s * std::cos(Z.Im), c * std::sin(Z.Im)};
}

/// (cosh x cos y, sinh x sin y).
XCplx Cosh(const XCplx& Z) {
  Ext s, c;
  detail::SinhCoshExt(Z.Re, s, c);
  return {c * std::cos(Z.Im), s * std::sin(Z.Im)};
}

/// Reciprocal of a sinh or cosh value; beyond HyperbolicLimit its square would overflow and the
/// reciprocal is 0 in single precision anyway.
XCplx InvHyperbolic(const XCplx& Z, const XCplx& H) {
  if (std::fabs(Z.Re) > HyperbolicLimit) return {0 * std::cos(Z.Im), 0 * std::sin(Z.Im)};
  return Inv(H);
}

bool HasNaN(const TCplx& Z) { return std::isnan(Z.Re) || std::isnan(Z.Im); }
bool HasInf(const TCplx& Z) { return std::isinf(Z.Re) || std::isinf(Z.Im); }

/// Squared magnitude rounded to single precision: the key of the complex order.
TSample Norm(const TCplx& Z) { return static_cast<TSample>(Ext{Z.Re} * Z.Re + Ext{Z.Im} * Z.Im); }

/// (Re < 0, Im < 0) = 1, (Re >= 0, Im < 0) = 2, (Re >= 0, Im >= 0) = 3, (Re < 0, Im >= 0) = 4:
/// increasing phase over (-pi, pi].
int Quadrant(const TCplx& Z) {
  if (Z.Im < 0) return Z.Re < 0 ? 1 : 2;
  return Z.Re < 0 ? 4 : 3;
}

TCplx Real(TSample X) { return {X, 0}; }

}  // namespace

// ---- Construction and arithmetic ----

TCplx Cplx(TSample Re, TSample Im) { return {Re, Im}; }

TCplx CplxAdd(const TCplx& A, const TCplx& B) { return {A.Re + B.Re, A.Im + B.Im}; }
TCplx CplxAdd(const TCplx& A, TSample X) { return {A.Re + X, A.Im}; }
TCplx CplxAdd(TSample X, const TCplx& A) { return CplxAdd(A, X); }

TCplx CplxSub(const TCplx& A, const TCplx& B) { return {A.Re - B.Re, A.Im - B.Im}; }
TCplx CplxSub(const TCplx& A, TSample X) { return {A.Re - X, A.Im}; }
TCplx CplxSub(TSample X, const TCplx& A) { return {X - A.Re, -A.Im}; }

TCplx CplxMul(const TCplx& A, const TCplx& B) { return Store(Mul(Load(A), Load(B))); }
TCplx CplxMul(const TCplx& A, TSample X) { return {A.Re * X, A.Im * X}; }
TCplx CplxMul(TSample X, const TCplx& A) { return CplxMul(A, X); }

TCplx CplxDiv(const TCplx& A, const TCplx& B) { return Store(Div(Load(A), Load(B))); }

TCplx CplxDiv(TSample X, const TCplx& A) {
  const XCplx r = Inv(Load(A));
  return Store({X * r.Re, X * r.Im});
}

TCplx CplxDiv(const TCplx& A, TSample X) {
  const Ext r = 1 / Ext{X};
  return Store({A.Re * r, A.Im * r});
}

TCplx CplxInv(const TCplx& Z) { return Store(Inv(Load(Z))); }
void CplxInv(const TCplx& Z, TCplx& Result) { Result = CplxInv(Z); }

TCplx CplxConj(const TCplx& Z) { return {Z.Re, -Z.Im}; }
TCplx CplxSqr(const TCplx& Z) { return Store(Mul(Load(Z), Load(Z))); }
TCplx CplxMulI(const TCplx& Z) { return {-Z.Im, Z.Re}; }
TCplx CplxMulNegI(const TCplx& Z) { return {Z.Im, -Z.Re}; }

TSample CplxArg(const TCplx& Z) { return static_cast<TSample>(std::atan2(Ext{Z.Im}, Ext{Z.Re})); }

TCplx CplxCartToPolar(const TCplx& Z) {
  const Ext x = Z.Re;
  const Ext y = Z.Im;
  return Store({std::sqrt(x * x + y * y), std::atan2(y, x)});
}

TCplx CplxPolarToCart(const TCplx& Z) { return Store(Polar(Z.Re, Z.Im)); }

TCplx CplxExpj(TSample Angle) { return Store(Polar(1, Angle)); }

TCplx CplxPythag(const TCplx& A, const TCplx& B) {
  const XCplx a2 = Mul(Load(A), Load(A));
  const XCplx b2 = Mul(Load(B), Load(B));
  return Store(Sqrt({a2.Re + b2.Re, a2.Im + b2.Im}));
}

void CplxSwap(TCplx& A, TCplx& B) { std::swap(A, B); }

// ---- Logarithms, exponentials, powers and roots ----

TCplx CplxLn(const TCplx& Z) { return Store(Ln(Load(Z))); }

TCplx CplxLog2(const TCplx& Z) {
  const XCplx l = Ln(Load(Z));
  return Store({l.Re * invln2, l.Im * invln2});
}

TCplx CplxLog10(const TCplx& Z) {
  const XCplx l = Ln(Load(Z));
  return Store({l.Re * invln10, l.Im * invln10});
}

TCplx CplxLogN(TSample Base, const TCplx& X) {
  const XCplx l = Ln(Load(X));
  const Ext b = std::log(Ext{Base});
  return Store({l.Re / b, l.Im / b});
}

TCplx CplxLogN(const TCplx& Base, TSample X) {
  const XCplx r = Inv(Ln(Load(Base)));
  const Ext l = std::log(Ext{X});
  return Store({l * r.Re, l * r.Im});
}

TCplx CplxLogN(const TCplx& Base, const TCplx& X) { return Store(Div(Ln(Load(X)), Ln(Load(Base)))); }

TCplx CplxExp(const TCplx& Z) { return Store(Exp(Load(Z))); }
TCplx CplxExp2(const TCplx& Z) { return Store(Exp({Z.Re * Ext{ln2}, Z.Im * Ext{ln2}})); }
TCplx CplxExp10(const TCplx& Z) { return Store(Exp({Z.Re * Ext{ln10}, Z.Im * Ext{ln10}})); }

TCplx CplxSqrt(const TCplx& Z) { return Store(Sqrt(Load(Z))); }

TCplx CplxPower(TSample Base, const TCplx& Exponent) {
  if (Exponent.Re == 0 && Exponent.Im == 0) return CplxOne;
  if (Base == 0) return CplxZero;
  // A negative base has the logarithm ln abs(Base) + i pi.
  const XCplx l = Base < 0 ? XCplx{std::log(-Ext{Base}), detail::PiExt} : XCplx{std::log(Ext{Base}), 0};
  return Store(Exp(Mul(Load(Exponent), l)));
}

TCplx CplxPower(const TCplx& Base, TSample Exponent) {
  if (Exponent == 0) return CplxOne;
  if (Base.Re == 0 && Base.Im == 0) return CplxZero;
  const XCplx l = Ln(Load(Base));
  return Store(Polar(std::exp(Exponent * l.Re), Exponent * l.Im));
}

TCplx CplxPower(const TCplx& Base, const TCplx& Exponent) {
  if (Exponent.Re == 0 && Exponent.Im == 0) return CplxOne;
  if (Base.Re == 0 && Base.Im == 0) return CplxZero;
  const TCplx w = Store(Mul(Load(Exponent), Ln(Load(Base))));  // rounded to single
  return Store(Exp(Load(w)));
}

TCplx CplxIntPower(const TCplx& Z, int32_t N) {
  if (N == 0) return CplxOne;
  const Ext x = Z.Re;
  const Ext y = Z.Im;
  return Store(Polar(detail::IntPowerExt(std::sqrt(x * x + y * y), N), N * std::atan2(y, x)));
}

TCplx CplxRoot(const TCplx& Z, int32_t K, int32_t N) {
  const Ext x = Z.Re;
  const Ext y = Z.Im;
  const TSample r = static_cast<TSample>(std::sqrt(x * x + y * y));
  const TSample invN = static_cast<TSample>(Ext{1} / N);
  const Ext angle = detail::FixAngleExt((std::atan2(y, x) + detail::TwoPiExt * K) / N);
  return Store(Polar(Power(r, invN), angle));
}

// ---- Trigonometric and hyperbolic functions and their inverses ----

TCplx CplxSin(const TCplx& Z) {
  Ext s, c;
  detail::SinhCoshExt(Z.Im, s, c);
  return Store({std::sin(Ext{Z.Re}) * c, std::cos(Ext{Z.Re}) * s});
}

TCplx CplxCos(const TCplx& Z) {
  Ext s, c;
  detail::SinhCoshExt(Z.Im, s, c);
  return Store({std::cos(Ext{Z.Re}) * c, -std::sin(Ext{Z.Re}) * s});
}

TCplx CplxTan(const TCplx& Z) { return Store(MulNegI(TanhOrCoth(MulI(Load(Z)), false))); }
TCplx CplxCot(const TCplx& Z) { return Store(MulI(TanhOrCoth(MulI(Load(Z)), true))); }
TCplx CplxSinh(const TCplx& Z) { return Store(Sinh(Load(Z))); }
TCplx CplxCosh(const TCplx& Z) { return Store(Cosh(Load(Z))); }
TCplx CplxTanh(const TCplx& Z) { return Store(TanhOrCoth(Load(Z), false)); }
TCplx CplxCoth(const TCplx& Z) { return Store(TanhOrCoth(Load(Z), true)); }
TCplx CplxSech(const TCplx& Z) { return Store(InvHyperbolic(Load(Z), Cosh(Load(Z)))); }
TCplx CplxCsch(const TCplx& Z) { return Store(InvHyperbolic(Load(Z), Sinh(Load(Z)))); }

TCplx CplxArcSin(const TCplx& Z) { return Store(ArcSin(Load(Z))); }
TCplx CplxArcCos(const TCplx& Z) { return Store(ArcCos(Load(Z))); }
TCplx CplxArcTan(const TCplx& Z) { return Store(ArcTan(Load(Z))); }
TCplx CplxArcCot(const TCplx& Z) { return Store(ArcTan(Inv(Load(Z)))); }
TCplx CplxArcSec(const TCplx& Z) { return Store(ArcCos(Inv(Load(Z)))); }
TCplx CplxArcCsc(const TCplx& Z) { return Store(ArcSin(Inv(Load(Z)))); }
TCplx CplxArcSinh(const TCplx& Z) { return Store(MulNegI(ArcSin(MulI(Load(Z))))); }
TCplx CplxArcCosh(const TCplx& Z) { return Store(MulI(ArcCos(Load(Z)))); }
TCplx CplxArcTanh(const TCplx& Z) { return Store(MulNegI(ArcTan(MulI(Load(Z))))); }
TCplx CplxArcCoth(const TCplx& Z) { return Store(MulNegI(ArcTan(MulI(Inv(Load(Z)))))); }
TCplx CplxArcSech(const TCplx& Z) { return Store(MulNegI(ArcCos(Inv(Load(Z))))); }
TCplx CplxArcCsch(const TCplx& Z) { return Store(MulNegI(ArcSin(MulI(Inv(Load(Z)))))); }

// ---- Rounding ----

// Part by part in single precision: values beyond the 32-bit range, infinities and NaN stay
// themselves instead of passing through a 32-bit integer.
TCplx CplxCeil(const TCplx& Z) { return {std::ceil(Z.Re), std::ceil(Z.Im)}; }
TCplx CplxFloor(const TCplx& Z) { return {std::floor(Z.Re), std::floor(Z.Im)}; }
// Start-up sets rounding to nearest: nearbyint rounds ties to even.
TCplx CplxRound(const TCplx& Z) { return {std::nearbyint(Z.Re), std::nearbyint(Z.Im)}; }
TCplx CplxTrunc(const TCplx& Z) { return {std::trunc(Z.Re), std::trunc(Z.Im)}; }

TCplx CplxRem(const TCplx& A, const TCplx& B) {
  // The quotient is truncated in extended precision: rounding it to single first could carry it
  // across an integer.
  const XCplx q = Div(Load(A), Load(B));
  const XCplx t = {std::trunc(q.Re), std::trunc(q.Im)};
  const XCplx bt = Mul(Load(B), t);
  return Store({A.Re - bt.Re, A.Im - bt.Im});
}

// ---- Equality and order ----

bool CplxEqual(const TCplx& A, const TCplx& B) {
  if (HasNaN(A)) return HasNaN(B);
  if (HasInf(A)) return HasInf(B);
  if (HasNaN(B) || HasInf(B)) return false;
  return A.Re == B.Re && A.Im == B.Im;
}

bool CplxEqual(const TCplx& A, TSample X) { return CplxEqual(A, Real(X)); }
bool CplxEqual(TSample X, const TCplx& A) { return CplxEqual(Real(X), A); }

bool CplxGreater(const TCplx& A, const TCplx& B) {
  const TSample pa = Norm(A);
  const TSample pb = Norm(B);
  if (pa > pb) return true;
  if (pa < pb) return false;
  return CplxPhaseGreater(A, B);
}

bool CplxGreater(const TCplx& A, TSample X) { return CplxGreater(A, Real(X)); }
bool CplxGreater(TSample X, const TCplx& A) { return CplxGreater(Real(X), A); }

bool CplxLess(const TCplx& A, const TCplx& B) {
  const TSample pa = Norm(A);
  const TSample pb = Norm(B);
  if (pa < pb) return true;
  if (pa > pb) return false;
  return CplxPhaseLess(A, B);
}

bool CplxLess(const TCplx& A, TSample X) { return CplxLess(A, Real(X)); }
bool CplxLess(TSample X, const TCplx& A) { return CplxLess(Real(X), A); }

bool CplxGreaterEqual(const TCplx& A, TSample X) { return CplxGreater(A, X) || CplxEqual(A, X); }
bool CplxLessEqual(const TCplx& A, TSample X) { return CplxLess(A, X) || CplxEqual(A, X); }

// With equal quadrants and equal magnitudes the real part orders the phase: in the lower half
// plane the phase grows with Re, in the upper half plane it falls.
bool CplxPhaseGreater(const TCplx& A, const TCplx& B) {
  const int qa = Quadrant(A);
  const int qb = Quadrant(B);
  if (qa != qb) return qa > qb;
  return qa <= 2 ? A.Re > B.Re : A.Re < B.Re;
}

bool CplxPhaseLess(const TCplx& A, const TCplx& B) {
  const int qa = Quadrant(A);
  const int qb = Quadrant(B);
  if (qa != qb) return qa < qb;
  return qa <= 2 ? A.Re < B.Re : A.Re > B.Re;
}

}  // namespace kalvo
