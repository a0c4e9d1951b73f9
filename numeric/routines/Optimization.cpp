// Brent's minimiser and the downhill simplex. Values are singles; each expression is formed in
// extended precision and rounded once when it is stored, so that the iterates are reproducible.
#include "numeric/routines/Optimization.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "numeric/scalar/KalMathExt.h"
#include "numeric/scalar/KalMathText.h"
#include "platform/rtl/StringList.h"

namespace kalvo {

namespace {

using detail::Ext;

TSample St(Ext X) { return static_cast<TSample>(X); }

/// Significant digits of the log: |round(log10 Tol)|; a Tol without a finite logarithm logs
/// with the full single precision.
int LogDigits(TSample Tol) {
  const TSample l = Log10(Tol);
  if (!std::isfinite(l)) return 7;
  return static_cast<int>(std::fabs(std::nearbyint(std::clamp(l, -40.0f, 40.0f))));
}

void LogLine(TStringList* Verbose, int32_t Counter, TSample Value, int Digits) {
  Verbose->Add(FormatSample("0000", static_cast<TSample>(Counter)) + "\t" + SampleToStr(Value, Digits, Digits));
}

/// A with the sign of B, zero B counting as positive.
TSample SignOf(TSample A, Ext B) { return B >= 0 ? A : -A; }

}  // namespace

int32_t MinBrent(const TMinFunction& Fun, std::span<const TSample> Consts, TSample Ax, TSample Bx,
                 std::span<TObject* const> ObjConsts, TSample& XMin, int32_t MaxIter, TSample Tol,
                 TStringList* Verbose) {
  constexpr TSample SqrtEps = 0.0003452670062f;  // square root of the single-precision epsilon
  const int digits = Verbose ? LogDigits(Tol) : 0;
  if (Verbose) {
    Verbose->Add("MinBrent");
    Verbose->Add("Iteration x");
  }
  if (!(Bx >= Ax)) std::swap(Ax, Bx);
  TSample a = Ax;
  TSample b = Bx;
  const TSample c = cgold;
  TKalvoTemp<TVec> point;
  auto eval = [&](TSample At) {
    point->Size(1);
    point->Values()[0] = At;
    return static_cast<TSample>(Fun(*point, Consts, ObjConsts));
  };

  TSample x = St(a + Ext{c} * (Ext{b} - a));
  TSample w = x, v = x;
  TSample e = 0, d = 0;
  TSample fx = eval(x);
  TSample fw = fx, fv = fx;
  int32_t k = 0;
  for (;;) {
    const TSample xm = St((Ext{a} + b) / 2);
    const TSample tol1 = St(SqrtEps * std::fabs(Ext{x}) + Ext{Tol} / 3);
    const TSample tol2 = St(2 * Ext{tol1});
    if (std::fabs(Ext{x} - xm) <= Ext{tol2} - (Ext{b} - a) / 2) break;
    // The limit is tested before the count goes up: MaxIter + 1 iterations at most.
    if (k > MaxIter) break;
    ++k;
    if (Verbose) LogLine(Verbose, k + 1, x, digits);

    bool parabolic = false;
    if (std::fabs(e) > tol1) {
      const TSample r = St((Ext{x} - w) * (Ext{fx} - fv));
      TSample q = St((Ext{x} - v) * (Ext{fx} - fw));
      TSample p = St((Ext{x} - v) * q - (Ext{x} - w) * r);
      q = St(2 * (Ext{q} - r));
      if (q > 0) p = -p;
      q = std::fabs(q);
      const TSample e0 = e;
      e = d;
      if (std::fabs(Ext{p}) < std::fabs(Ext{q} * e0 / 2) && Ext{p} > Ext{q} * (Ext{a} - x) &&
          Ext{p} < Ext{q} * (Ext{b} - x)) {
        d = St(Ext{p} / q);
        const TSample u = St(Ext{x} + d);
        if (Ext{u} - a < tol2 || Ext{b} - u < tol2) d = SignOf(tol1, Ext{xm} - x);
        parabolic = true;
      }
    }
    if (!parabolic) {
      e = x >= xm ? St(Ext{a} - x) : St(Ext{b} - x);
      d = St(Ext{c} * e);
    }
    const TSample u = std::fabs(d) >= tol1 ? St(Ext{x} + d) : St(Ext{x} + SignOf(tol1, d));
    const TSample fu = eval(u);
    if (fu <= fx) {
      if (u >= x) a = x; else b = x;
      v = w, fv = fw;
      w = x, fw = fx;
      x = u, fx = fu;
    } else {
      if (u < x) a = u; else b = u;
      if (fu <= fw || w == x) {
        v = w, fv = fw;
        w = u, fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u, fv = fu;
      }
    }
  }
  XMin = x;
  return k;
}

int32_t Simplex(const TMinFunction& Fun, std::span<TSample> Pars, std::span<const TSample> Consts,
                std::span<TObject* const> ObjConsts, TSample& FMin, uint8_t& StopReason, int32_t MaxIter,
                TSample Tol, TStringList* Verbose) {
  const int32_t n = static_cast<int32_t>(Pars.size());
  const int digits = Verbose ? LogDigits(Tol) : 0;
  if (Verbose) {
    Verbose->Add("Simplex");
    Verbose->Add("Iteration\tFun");
  }
  auto [S, y, centroid, xr, xe, arg] = CreateTemps<TKal, TVec, TVec, TVec, TVec, TVec>();
  S->Size(n + 1, n);
  y->Size(n + 1);
  centroid->Size(n);
  xr->Size(n);
  xe->Size(n);
  TSample* const Y = y->Values();
  TSample* const C = centroid->Values();
  TSample* const R = xr->Values();
  TSample* const X = xe->Values();
  auto row = [&](int32_t i) { return S->Values() + static_cast<int64_t>(i) * n; };
  // The callback gets its own copy of each point, so nothing it does to the vector can disturb
  // the simplex.
  auto eval = [&](const TSample* Point) {
    arg->Size(n);
    std::copy_n(Point, n, arg->Values());
    return static_cast<TSample>(Fun(*arg, Consts, ObjConsts));
  };

  // Start vertices: row i moves coordinate i by 5 % (to 0.0025 from zero); row n is the start.
  for (int32_t i = 0; i <= n; ++i) std::copy(Pars.begin(), Pars.end(), row(i));
  for (int32_t i = 0; i < n; ++i) {
    TSample& s = row(i)[i];
    s = s == 0 ? 0.0025f : St(Ext{s} * 1.05L);
  }
  for (int32_t i = 0; i <= n; ++i) Y[i] = eval(row(i));

  StopReason = 0;
  int32_t iterations = 0;
  TSample best = 3.402823E38f;
  int32_t ilo = 0;
  while (StopReason == 0) {
    ilo = 0;
    int32_t ihi = 0;
    for (int32_t i = 1; i <= n; ++i) {
      if (Y[i] < Y[ilo]) ilo = i;
      else if (Y[i] > Y[ihi]) ihi = i;
    }
    if (Y[ilo] < best) best = Y[ilo];
    if (Verbose) LogLine(Verbose, iterations, best, digits);

    for (int32_t j = 0; j < n; ++j) {
      Ext sum = 0;
      for (int32_t i = 0; i <= n; ++i)
        if (i != ihi) sum += row(i)[j];
      C[j] = St(sum / n);
    }
    TSample* const worst = row(ihi);
    for (int32_t j = 0; j < n; ++j) R[j] = St(2 * Ext{C[j]} - worst[j]);
    const TSample fr = eval(R);

    if (fr < Y[ilo]) {
      // Expansion to three times the worst vertex's distance, kept only if it beats the best.
      for (int32_t j = 0; j < n; ++j) X[j] = St(3 * Ext{R[j]} - 2 * Ext{C[j]});
      const TSample fe = eval(X);
      if (fe < Y[ilo]) {
        std::copy_n(X, n, worst);
        Y[ihi] = fe;
      } else {
        std::copy_n(R, n, worst);
        Y[ihi] = fr;
      }
    } else {
      bool betterThanOne = false;
      for (int32_t i = 0; i <= n && !betterThanOne; ++i) betterThanOne = i != ihi && fr < Y[i];
      if (betterThanOne) {
        std::copy_n(R, n, worst);
        Y[ihi] = fr;
      } else {
        if (fr <= Y[ihi]) {
          std::copy_n(R, n, worst);
          Y[ihi] = fr;
        }
        for (int32_t j = 0; j < n; ++j) X[j] = St((Ext{worst[j]} + C[j]) / 2);
        const TSample fc = eval(X);
        if (fc > Y[ihi]) {
          // Shrink toward the best vertex; the moved vertices keep their old values.
          const TSample* const lo = row(ilo);
          for (int32_t i = 0; i <= n; ++i) {
            if (i == ilo) continue;
            TSample* const ri = row(i);
            for (int32_t j = 0; j < n; ++j) ri[j] = St((Ext{ri[j]} + lo[j]) / 2);
          }
        } else {
          std::copy_n(X, n, worst);
          Y[ihi] = fc;
        }
      }
    }

    Ext size = 0;
    for (int32_t j = 0; j < n; ++j) size = std::max(size, std::fabs(Ext{row(ihi)[j]} - row(ilo)[j]));
    ++iterations;
    if (Tol > St(size)) StopReason = SimplexConverged;
    else if (iterations > MaxIter) StopReason = SimplexMaxIter;
  }
  std::copy_n(row(ilo), n, Pars.begin());
  FMin = Y[ilo];
  if (iterations > MaxIter) StopReason = SimplexMaxIter;
  return iterations;
}

}  // namespace kalvo
