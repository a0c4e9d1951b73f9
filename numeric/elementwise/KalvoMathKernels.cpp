// Complex element-wise functions composed from whole-array real primitives on the split parts.
//
// Each kernel splits a block of complex values into real and imaginary parts, runs the real
// vector-math primitives over the block, combines the results in plain loops the compiler
// vectorises, and joins the parts into the destination. The combining loops work in double
// precision: products and sums of single-precision values are then (nearly) exact, so the
// formulas neither overflow nor cancel on the way; only the primitives' own rounding remains.
#include "numeric/elementwise/KalvoMathKernels.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "numeric/Kalvo.h"
#include "platform/prims/Arith.h"
#include "platform/prims/Complex.h"
#include "platform/prims/Move.h"
#include "platform/prims/Threshold.h"
#include "platform/prims/VectorMath.h"

namespace kalvo::mathfn {

namespace {

using prims::AsCplx;

/// Elements per block: the scratch arrays of a block fit a cache buffer of the object cache (and
/// the processor's first-level cache), so long vectors need no allocation.
constexpr int32_t kBlock = 1024;

/// K real scratch arrays of up to kBlock elements, taken from the object cache and given back
/// when the scratch goes.
template <int K>
class TScratch {
public:
  explicit TScratch(int32_t N) {
    for (auto& t : FTemps) t->Size(std::min(N, kBlock));
  }
  float* operator[](int I) const { return FTemps[I]->Values(); }

private:
  TKalvoTemp<TVec> FTemps[K];
};

template <class F>
void ForBlocks(int32_t N, F&& Block) {
  for (int32_t i = 0; i < N; i += kBlock) Block(i, std::min(kBlock, N - i));
}

/// Which part of the argument enters the circular and which the hyperbolic functions: sin and
/// cos of z = x + iy take (x, y); sinh z = swap(sin(y + ix)), cosh z = conj(cos(y + ix)).
enum TTrigKind { tkSin, tkCos, tkSinh, tkCosh };

/// Splits N values into the scratch arrays 0 (x) and 1 (y) and evaluates sin and cos of the
/// circular part a into arrays 2 and 3, sinh and cosh of the hyperbolic part b into 4 and 5;
/// (a, b) = (x, y), or (y, x) for the hyperbolic functions. Returns the arrays of a and b.
std::pair<float*, float*> TrigHypBlock(const TCplx* Src, int32_t N, bool Hyperbolic, const TScratch<6>& T) {
  prims::CplxToReal_32fc(AsCplx(Src), T[0], T[1], N);
  float* a = Hyperbolic ? T[1] : T[0];
  float* b = Hyperbolic ? T[0] : T[1];
  prims::SinCos_32f_A24(a, T[2], T[3], N);
  prims::Sinh_32f_A24(b, T[4], N);
  prims::Cosh_32f_A24(b, T[5], N);
  return {a, b};
}

/// sin(a + ib) = (sin a cosh b, cos a sinh b), cos(a + ib) = (cos a cosh b, -sin a sinh b).
/// sinh and cosh come from their own primitives: forming them as (e -+ 1/e)/2 from one
/// exponential loses every digit of sinh near 0.
void CplxTrig(const TCplx* Src, TCplx* Dst, int32_t N, TTrigKind Kind) {
  if (N <= 0) return;
  TScratch<6> t(N);
  float *x = t[0], *y = t[1], *s = t[2], *c = t[3], *sh = t[4], *ch = t[5];
  const bool sine = Kind == tkSin || Kind == tkSinh;
  ForBlocks(N, [&](int32_t i0, int32_t n) {
    auto [a, b] = TrigHypBlock(Src + i0, n, Kind == tkSinh || Kind == tkCosh, t);
    // p + iq = sin(a + ib) or cos(a + ib). Where a = 0 the factor sin a is an exact zero and
    // stays one (0 times an overflowed cosh would give NaN).
    for (int32_t k = 0; k < n; ++k) {
      float p, q;
      if (sine) {
        p = a[k] == 0 ? a[k] : s[k] * ch[k];
        q = c[k] * sh[k];
      } else {
        p = c[k] * ch[k];
        q = a[k] == 0 ? -a[k] * std::copysign(1.0f, b[k]) : -s[k] * sh[k];
      }
      a[k] = p;
      b[k] = q;
    }
    // (a, b) now hold (p, q). sin, cos: (x, y) = (p, q) is the result. sinh: (x, y) = (q, p) is
    // the result. cosh: (x, y) = (q, p) and the result is (p, -q) = (y, -x).
    if (Kind == tkCosh)
      for (int32_t k = 0; k < n; ++k) x[k] = -x[k];
    prims::RealToCplx_32f(Kind == tkCosh ? y : x, Kind == tkCosh ? x : y, AsCplx(Dst + i0), n);
  });
}

/// tan(a + ib) = (sin a cos a + i sinh b cosh b)/(sinh^2 b + cos^2 a), the half-argument form of
/// (sin 2a + i sinh 2b)/(cos 2a + cosh 2b) (cos 2a + cosh 2b = 2(cos^2 a + sinh^2 b)): its
/// denominator does not cancel near the poles, and it does not overflow where cosh 2b does.
/// tanh z = swap(tan(y + ix)).
void CplxTanKind(const TCplx* Src, TCplx* Dst, int32_t N, bool Hyperbolic) {
  if (N <= 0) return;
  TScratch<6> t(N);
  float *x = t[0], *y = t[1], *s = t[2], *c = t[3], *sh = t[4], *ch = t[5];
  ForBlocks(N, [&](int32_t i0, int32_t n) {
    auto [a, b] = TrigHypBlock(Src + i0, n, Hyperbolic, t);
    for (int32_t k = 0; k < n; ++k) {
      const double shd = sh[k], chd = ch[k], cd = c[k];
      const double d = shd * shd + cd * cd;
      a[k] = static_cast<float>(double{s[k]} * cd / d);
      // Beyond the range of cosh the quotient has reached its limit +-1.
      b[k] = std::isinf(ch[k]) ? std::copysign(1.0f, b[k]) : static_cast<float>(shd * chd / d);
    }
    prims::RealToCplx_32f(x, y, AsCplx(Dst + i0), n);
  });
}

/// The arcsine on split parts (X, Y) into (Re, Im). With r1 = |z + 1|, r2 = |z - 1| (of |x|),
/// alpha = (r1 + r2)/2 >= 1 and beta = x/alpha = (r1 - r2)/2 in [-1, 1]: Re = asin(beta), Im =
/// +-acosh(alpha), the sign being the complex sign of y - ix. alpha - 1 is summed from
/// r1 - (1 + |x|) and r2 - (1 - |x|), each formed without cancellation, and acosh(alpha) is taken
/// as asinh(sqrt((alpha - 1)(alpha + 1))): near the real axis alpha is 1 within rounding, and
/// acosh of a rounded alpha would lose half the digits or give NaN.
void ArcSinParts(const float* X, const float* Y, float* Re, float* Im, int32_t N) {
  for (int32_t k = 0; k < N; ++k) {
    const double x = X[k], y = Y[k];
    const double xa = std::fabs(x), y2 = y * y;
    const double r1 = std::sqrt((xa + 1) * (xa + 1) + y2);
    const double r2 = std::sqrt((xa - 1) * (xa - 1) + y2);
    const double alpha = (r1 + r2) / 2;
    const double d1 = y2 / (r1 + xa + 1);
    const double d2 = xa < 1 ? y2 / (r2 + 1 - xa) : r2 + (xa - 1);
    const double am1 = (d1 + d2) / 2;
    Re[k] = static_cast<float>(std::clamp(x / alpha, -1.0, 1.0));
    Im[k] = static_cast<float>(std::sqrt(am1 * (am1 + 2)));
  }
  prims::Asin_32f_A24(Re, Re, N);
  prims::Asinh_32f_A24(Im, Im, N);
  for (int32_t k = 0; k < N; ++k) {
    const float sign = Y[k] > 0 ? 1.0f : Y[k] < 0 ? -1.0f : X[k] > 0 ? -1.0f : X[k] < 0 ? 1.0f : 0.0f;
    Im[k] *= sign;
  }
}

/// The arctangent on split parts: Re = atan2(2x, 1 - |z|^2)/2 (both arguments scaled by 1/|z|^2
/// when |z| > 1, which keeps them finite), Im = atanh(2y/(1 + |z|^2))/2, which equals
/// ln((1 + |z|^2 + 2y)/(1 + |z|^2 - 2y))/4 and keeps its digits where the quotient is near 1.
void ArcTanParts(const float* X, const float* Y, float* Re, float* Im, float* Tmp, int32_t N) {
  for (int32_t k = 0; k < N; ++k) {
    const double x = X[k], y = Y[k];
    const double n = x * x + y * y;
    const double scale = n > 1 ? 1 / n : 1;
    Tmp[k] = static_cast<float>(2 * x * scale);
    Re[k] = static_cast<float>((1 - n) * scale);
    Im[k] = static_cast<float>(2 * y / (1 + n));
  }
  prims::Atan2_32f_A24(Tmp, Re, Re, N);
  prims::Atanh_32f_A24(Im, Im, N);
  prims::MulC_32f_I(Re, N, 0.5f);
  prims::MulC_32f_I(Im, N, 0.5f);
}

/// Runs an inverse function Parts(x, y) on blocks; Rotate evaluates -i F(i z) instead.
template <class F>
void CplxInverse(const TCplx* Src, TCplx* Dst, int32_t N, bool Rotate, F&& Parts) {
  if (N <= 0) return;
  TScratch<5> t(N);
  float *x = t[0], *y = t[1], *re = t[2], *im = t[3], *tmp = t[4];
  ForBlocks(N, [&](int32_t i0, int32_t n) {
    prims::CplxToReal_32fc(AsCplx(Src + i0), x, y, n);
    if (!Rotate) {
      Parts(x, y, re, im, tmp, n);
      prims::RealToCplx_32f(re, im, AsCplx(Dst + i0), n);
      return;
    }
    // i z = (-y, x); -i (re + i im) = (im, -re).
    for (int32_t k = 0; k < n; ++k) y[k] = -y[k];
    Parts(y, x, re, im, tmp, n);
    for (int32_t k = 0; k < n; ++k) re[k] = -re[k];
    prims::RealToCplx_32f(im, re, AsCplx(Dst + i0), n);
  });
}

void ArcSinPartsT(const float* X, const float* Y, float* Re, float* Im, float*, int32_t N) {
  ArcSinParts(X, Y, Re, Im, N);
}

}  // namespace

void CplxExp(const TCplx* Src, TCplx* Dst, int32_t N) {
  if (N <= 0) return;
  TScratch<5> t(N);
  float *x = t[0], *y = t[1], *e = t[2], *s = t[3], *c = t[4];
  ForBlocks(N, [&](int32_t i0, int32_t n) {
    prims::CplxToReal_32fc(AsCplx(Src + i0), x, y, n);
    prims::Exp_32f_A24(x, e, n);
    prims::SinCos_32f_A24(y, s, c, n);
    // A zero imaginary part stays zero, also when e^x overflowed (inf times 0 would be NaN).
    // Where e^x alone overflows single precision (x > 88.72) the products with cos y and sin y
    // may still be finite: there e^x is formed in double, whose range holds it up to x = 709.
    for (int32_t k = 0; k < n; ++k) {
      const double ek = std::isinf(e[k]) && x[k] > 0 ? std::exp(double{x[k]}) : double{e[k]};
      x[k] = static_cast<float>(ek * c[k]);
      y[k] = y[k] == 0 ? y[k] : static_cast<float>(ek * s[k]);
    }
    prims::RealToCplx_32f(x, y, AsCplx(Dst + i0), n);
  });
}

// ln|z| is the logarithm of the magnitude; near |z| = 1, where it is small, the magnitude
// rounded to single would leave only a few correct digits, so there it is formed as
// log1p(|z|^2 - 1)/2 with |z|^2 - 1 from the exact double squares and log1p(h) as
// ln(u) h/(u - 1), u = 1 + h rounded (u - 1 is exact; the quotient corrects u's rounding).
void CplxLn(const TCplx* Src, TCplx* Dst, int32_t N) {
  if (N <= 0) return;
  TScratch<5> t(N);
  float *x = t[0], *y = t[1], *u = t[2], *arg = t[3], *l = t[4];
  ForBlocks(N, [&](int32_t i0, int32_t n) {
    prims::CplxToReal_32fc(AsCplx(Src + i0), x, y, n);
    prims::Atan2_32f_A24(y, x, arg, n);
    for (int32_t k = 0; k < n; ++k) {
      const double xd = x[k], yd = y[k];
      const double h = (xd * xd - 1) + yd * yd;
      u[k] = static_cast<float>(std::fabs(h) < 0.5 ? 1 + h : std::sqrt(xd * xd + yd * yd));
    }
    prims::Ln_32f_A24(u, l, n);
    for (int32_t k = 0; k < n; ++k) {
      const double xd = x[k], yd = y[k];
      const double r2 = xd * xd + yd * yd;
      const double h = (xd * xd - 1) + yd * yd;
      if (std::fabs(h) < 0.5) {
        const double um1 = double{u[k]} - 1;
        l[k] = static_cast<float>(um1 == 0 ? h / 2 : double{l[k]} * h / um1 / 2);
      } else if (std::isfinite(r2) && r2 > 0 && !std::isnormal(u[k])) {
        // |z| beyond the single range, or subnormal: its square is exact enough in double (the
        // squares of singles are exact there), and so is its logarithm.
        l[k] = static_cast<float>(std::log(r2) / 2);
      }
    }
    prims::RealToCplx_32f(l, arg, AsCplx(Dst + i0), n);
  });
}

void CplxSin(const TCplx* Src, TCplx* Dst, int32_t N) { CplxTrig(Src, Dst, N, tkSin); }
void CplxCos(const TCplx* Src, TCplx* Dst, int32_t N) { CplxTrig(Src, Dst, N, tkCos); }
void CplxSinh(const TCplx* Src, TCplx* Dst, int32_t N) { CplxTrig(Src, Dst, N, tkSinh); }
void CplxCosh(const TCplx* Src, TCplx* Dst, int32_t N) { CplxTrig(Src, Dst, N, tkCosh); }
void CplxTan(const TCplx* Src, TCplx* Dst, int32_t N) { CplxTanKind(Src, Dst, N, false); }
void CplxTanh(const TCplx* Src, TCplx* Dst, int32_t N) { CplxTanKind(Src, Dst, N, true); }

void CplxArcSin(const TCplx* Src, TCplx* Dst, int32_t N) { CplxInverse(Src, Dst, N, false, ArcSinPartsT); }
void CplxArcSinh(const TCplx* Src, TCplx* Dst, int32_t N) { CplxInverse(Src, Dst, N, true, ArcSinPartsT); }
void CplxArcTan(const TCplx* Src, TCplx* Dst, int32_t N) { CplxInverse(Src, Dst, N, false, ArcTanParts); }
void CplxArcTanh(const TCplx* Src, TCplx* Dst, int32_t N) { CplxInverse(Src, Dst, N, true, ArcTanParts); }

void CplxArcCos(const TCplx* Src, TCplx* Dst, int32_t N) {
  CplxArcSin(Src, Dst, N);
  if (N > 0) prims::SubCRev_32fc_I(AsCplx(Dst), N, {pidiv2, 0});
}

void CplxArcCosh(const TCplx* Src, TCplx* Dst, int32_t N) {
  CplxArcCos(Src, Dst, N);
  // i (a + ib) = (-b, a)
  for (int32_t k = 0; k < N; ++k) Dst[k] = {-Dst[k].Im, Dst[k].Re};
}

void CplxInv(const TCplx* Src, TCplx* Dst, int32_t N) {
  if (N > 0) prims::Threshold_LTInv_32fc(AsCplx(Src), AsCplx(Dst), N, 0);
}

// ---- Helpers of the function families ----

void FillOne(TKalvo& Self) {
  const int32_t n = Self.Length();
  if (n <= 0) return;
  if (Self.Complex())
    prims::Set_32fc(AsCplx(Self.CValues()), n, {1, 0});
  else
    prims::Set_32f(Self.Values(), n, 1);
}

const TKalvo& ShapeOf(const TKalvo& A, const TKalvo& B) {
  return dynamic_cast<const TKal*>(&A) ? A : B;
}

}  // namespace kalvo::mathfn
