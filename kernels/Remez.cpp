#include "kernels/Remez.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kIterationLimit = 50;
constexpr double kTwoPi = 6.283185307179586476925286766559;

// The classic exchange program wrote these constants as single-precision literals; they are kept
// at exactly those values, widened to double, so that the choice of extremals is the same.
constexpr double kEndMargin = static_cast<double>(1.00001f);   // extra extremal at a grid end
constexpr double kCoincident = static_cast<double>(1.0e-6f);  // abscissa equals an extremal's
constexpr double kLowEdge = static_cast<double>(0.01f);
constexpr double kHighEdge = static_cast<double>(0.49f);

// A caller's array addressed 1-based, as the exchange is formulated.
template <class T>
struct OneBased {
  T* p;
  T& operator[](int i) const { return p[i - 1]; }
};

// The arguments of one exchange.
struct Problem {
  OneBased<double> ad, x, y, grid, alpha, iext, a, p, q;
  OneBased<const double> des, wt;
  double* err;
  int nfcns, ngrid, nz, nzz;

  int Position(int j) const { return static_cast<int>(iext[j]); }
  void SetPosition(int j, int l) const { iext[j] = l; }
};

// 1 / product of 2 (X[k] - X[j]) over j != k, j = 1 .. n. The factors are taken in m interleaved
// strides (j = l, l + m, l + 2m, ...) so that the running product neither overflows nor
// underflows for many extremals.
double Lagrange(int k, int n, int m, OneBased<const double> x) {
  double d = 1.0;
  const double xk = x[k];
  for (int l = 1; l <= m; ++l) {
    for (int j = l; j <= n; j += m) {
      if (j != k) d = 2.0 * d * (xk - x[j]);
    }
  }
  return 1.0 / d;
}

// Four doubles processed together; GCC and Clang map this onto whatever vector registers the
// target offers (two SSE2 registers, or one AVX register in the AVX2 build below). The helpers
// are always inlined: a call between the AVX2 build and a baseline helper would pass the vector
// in different registers on each side (-Wpsabi).
using Lanes = double __attribute__((vector_size(32)));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

[[gnu::always_inline]] inline Lanes LoadLanes(const double* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

[[gnu::always_inline]] inline double SumLanes(Lanes v) { return (v[0] + v[1]) + (v[2] + v[3]); }

// Value at grid point k of the polynomial through (X[j], Y[j]), j = 1 .. n, in barycentric form.
// The sums run over eight partial sums, which shortens the dependency chains and lets the
// divisions proceed side by side; only the last bits differ from a single running sum. Built for
// AVX2 as well as for the baseline, chosen at load time.
__attribute__((target_clones("avx2", "default")))
double Barycentric(int k, int n, const Problem& r) {
  const double xf = std::cos(kTwoPi * r.grid[k]);
  const double* ad = &r.ad[1];
  const double* x = &r.x[1];
  const double* y = &r.y[1];
  Lanes num0{}, num1{}, den0{}, den1{};
  int j = 0;
  for (; j + 8 <= n; j += 8) {
    const Lanes c0 = LoadLanes(ad + j) / (xf - LoadLanes(x + j));
    const Lanes c1 = LoadLanes(ad + j + 4) / (xf - LoadLanes(x + j + 4));
    den0 += c0;
    den1 += c1;
    num0 += c0 * LoadLanes(y + j);
    num1 += c1 * LoadLanes(y + j + 4);
  }
  double num = SumLanes(num0 + num1), den = SumLanes(den0 + den1);
  for (; j < n; ++j) {
    const double c = ad[j] / (xf - x[j]);
    den += c;
    num += c * y[j];
  }
  return num / den;
}
#pragma GCC diagnostic pop

// Weighted error of the current interpolant at grid point l; recorded as the last one examined.
double WeightedError(const Problem& r, int l) {
  const double e = (Barycentric(l, r.nz, r) - r.des[l]) * r.wt[l];
  *r.err = e;
  return e;
}

// Deviation of a reference set and the sign of the error at its first extremal.
struct Reference {
  double dev;
  int nu;
};

// The interpolant whose weighted error on the current extremals is +-DEV with alternating sign.
// Fills X, AD and Y.
Reference Interpolate(const Problem& r, int jet) {
  for (int j = 1; j <= r.nz; ++j) r.x[j] = std::cos(kTwoPi * r.grid[r.Position(j)]);
  const OneBased<const double> x{r.x.p};
  for (int j = 1; j <= r.nz; ++j) r.ad[j] = Lagrange(j, r.nz, jet, x);

  double num = 0.0, den = 0.0;
  int sign = 1;
  for (int j = 1; j <= r.nz; ++j) {
    const int l = r.Position(j);
    num += r.ad[j] * r.des[l];
    den += sign * r.ad[j] / r.wt[l];
    sign = -sign;
  }
  double dev = num / den;
  const int nu = dev > 0.0 ? -1 : 1;
  dev = -nu * dev;

  sign = nu;
  for (int j = 1; j <= r.nz; ++j) {
    const int l = r.Position(j);
    r.y[j] = r.des[l] + sign * dev / r.wt[l];
    sign = -sign;
  }
  return {dev, nu};
}

// The search for the next extremal set. Every comparison is against a running value comp_, the
// largest signed error met so far for the extremal being placed.
class ExtremalSearch {
 public:
  ExtremalSearch(const Problem& r, Reference ref) : r_(r), ref_(ref) {}

  // Moves the extremals to the local maxima of the signed error and looks for an extra extremal
  // beyond either end of the set. Returns true when the set changed (another iteration is due).
  bool Run() {
    int lowest = r_.Position(1);
    int highest = r_.Position(r_.nz);
    const bool moved = MoveExtremals();
    lowest = std::min(lowest, r_.Position(1));
    highest = std::max(highest, r_.Position(r_.nz));
    if (AddExtremalAtEnds(lowest, highest)) return true;
    return moved;
  }

 private:
  // Signed error at l; when it exceeds comp it becomes the new comp.
  bool Exceeds(int l) {
    const double v = nut_ * WeightedError(r_, l);
    if (!(v > comp_)) return false;
    comp_ = v;
    return true;
  }

  // From a point l that exceeded, go up while the error keeps growing (below kup); returns the
  // last point that exceeded.
  int ClimbUp(int l, int kup) {
    while (l + 1 < kup && Exceeds(l + 1)) ++l;
    return l;
  }

  // As ClimbUp, downwards and above klow.
  int ClimbDown(int l, int klow) {
    while (l - 1 > klow && Exceeds(l - 1)) --l;
    return l;
  }

  // New position of the extremal at `start`, searched between klow and kup (both exclusive):
  // first just above it, then downwards, then (only while no extremal has moved yet) the rest
  // of the way up.
  int PlaceExtremal(int start, int klow, int kup, bool anyMoved) {
    if (start + 1 < kup && Exceeds(start + 1)) return ClimbUp(start + 1, kup);
    for (int l = start - 1; l > klow; --l) {
      if (Exceeds(l)) return ClimbDown(l, klow);
      if (anyMoved) return start;
    }
    if (anyMoved) return start;
    for (int l = start + 2; l < kup; ++l) {
      if (Exceeds(l)) return ClimbUp(l, kup);
    }
    return start;
  }

  // Places each extremal in turn, with alternating sign. Records the comparison values reached
  // at the first and the last extremal, which the search at the grid ends compares against.
  bool MoveExtremals() {
    bool moved = false;
    int klow = 0;
    nut_ = -ref_.nu;
    for (int j = 1; j <= r_.nz; ++j) {
      nut_ = -nut_;
      if (j == 2) compFirst_ = comp_;
      comp_ = ref_.dev;
      const int start = r_.Position(j);
      const int kup = r_.Position(j + 1);  // IEXT[NZZ] = NGRID + 1 bounds the last one
      const int l = PlaceExtremal(start, klow, kup, moved);
      if (l != start) {
        r_.SetPosition(j, l);
        moved = true;
      }
      klow = std::max(l, start);
    }
    compLast_ = comp_;
    return moved;
  }

  // An extra extremal below the lowest or above the highest position the set held. A candidate
  // must beat the error of the extremal that the shifted set would drop by the factor kEndMargin.
  // Found above: the set drops its first extremal and ends with the new one; else found below:
  // it drops its last and starts with the new one.
  bool AddExtremalAtEnds(int lowest, int highest) {
    const int nutLast = nut_;

    nut_ = -ref_.nu;
    comp_ = compLast_ * kEndMargin;
    int below = 0;
    for (int l = 1; l < lowest; ++l) {
      if (Exceeds(l)) {
        below = ClimbUp(l, lowest);
        break;
      }
    }
    if (below != 0) compFirst_ = std::max(compFirst_, comp_);

    nut_ = -nutLast;
    comp_ = compFirst_ * kEndMargin;
    int above = 0;
    for (int l = r_.ngrid; l > highest; --l) {
      if (Exceeds(l)) {
        above = ClimbDown(l, highest);
        break;
      }
    }

    if (above != 0) {
      for (int j = 1; j <= r_.nfcns; ++j) r_.iext[j] = r_.iext[j + 1];
      r_.SetPosition(r_.nz, above);
      return true;
    }
    if (below != 0) {
      for (int j = r_.nz; j >= 2; --j) r_.iext[j] = r_.iext[j - 1];
      r_.SetPosition(1, below);
      return true;
    }
    return false;
  }

  const Problem& r_;
  const Reference ref_;
  int nut_ = 0;
  double comp_ = 0.0;
  double compFirst_ = 0.0;
  double compLast_ = 0.0;
};

// The final cosine coefficients: the best approximation sampled at NFCNS equally spaced points
// of the cosine variable, then an inverse discrete cosine transform. When the grid covers only
// part of [0, 0.5], the samples are taken in a variable mapped onto the grid's span and the
// coefficients converted back afterwards.
void ComputeCoefficients(const Problem& r) {
  const int nfcns = r.nfcns, nm1 = nfcns - 1;
  r.x[r.nzz] = -2.0;  // below every cosine: ends the walk through the extremals
  const double cn = 2.0 * nfcns - 1.0;
  const double delf = 1.0 / cn;
  const bool plain = (r.grid[1] < kLowEdge && r.grid[r.ngrid] > kHighEdge) || nfcns <= 3;
  double aa = 0.0, bb = 0.0;
  if (!plain) {
    const double c1 = std::cos(kTwoPi * r.grid[1]);
    const double c2 = std::cos(kTwoPi * r.grid[r.ngrid]);
    aa = 2.0 / (c1 - c2);
    bb = -(c1 + c2) / (c1 - c2);
  }

  // Samples of the approximation; where a sample point coincides with an extremal its value Y
  // is taken as it stands. Grid element 1 carries the sample frequency for the evaluation.
  const double grid1 = r.grid[1];
  int l = 1;
  for (int j = 1; j <= nfcns; ++j) {
    double ft = (j - 1) * delf;
    double xt = std::cos(kTwoPi * ft);
    if (!plain) {
      xt = (xt - bb) / aa;
      // Rounding can put xt a hair outside [-1, 1] at the span's ends; its sine is then 0.
      ft = std::atan2(std::sqrt(std::max(0.0, 1.0 - xt * xt)), xt) / kTwoPi;
    }
    while (l < r.nzz && !(xt > r.x[l]) && !(r.x[l] - xt < kCoincident)) ++l;
    if (l <= r.nz && std::abs(r.x[l] - xt) < kCoincident) {
      r.a[j] = r.y[l];
    } else {
      r.grid[1] = ft;
      r.a[j] = Barycentric(1, r.nz, r);
    }
    if (l > 1) --l;
  }
  r.grid[1] = grid1;

  // Inverse discrete cosine transform.
  const double step = kTwoPi / cn;
  for (int j = 1; j <= nfcns; ++j) {
    double sum = 0.0;
    const double phase = (j - 1) * step;
    for (int k = 1; k <= nm1; ++k) sum += r.a[k + 1] * std::cos(phase * k);
    r.alpha[j] = (2.0 * sum + r.a[1]) / cn;
  }
  for (int j = 2; j <= nfcns; ++j) r.alpha[j] = 2.0 * r.alpha[j];

  if (!plain) {
    // Back from the mapped variable t = aa x + bb: expand the cosine series in t by the
    // three-term recurrence of the Chebyshev polynomials, a power of the map at a time.
    OneBased<double> alpha = r.alpha, a = r.a, p = r.p, q = r.q;
    p[1] = 2.0 * alpha[nfcns] * bb + alpha[nm1];
    p[2] = 2.0 * aa * alpha[nfcns];
    q[1] = alpha[nfcns - 2] - alpha[nfcns];
    for (int j = 2; j <= nm1; ++j) {
      if (j == nm1) {
        aa = 0.5 * aa;
        bb = 0.5 * bb;
      }
      p[j + 1] = 0.0;
      for (int k = 1; k <= j; ++k) {
        a[k] = p[k];
        p[k] = 2.0 * bb * a[k];
      }
      p[2] = p[2] + a[1] * 2.0 * aa;
      for (int k = 1; k <= j - 1; ++k) p[k] = p[k] + q[k] + aa * a[k + 1];
      for (int k = 3; k <= j + 1; ++k) p[k] = p[k] + aa * a[k - 1];
      if (j != nm1) {
        for (int k = 1; k <= j; ++k) q[k] = -a[k];
        q[1] = q[1] + alpha[nfcns - 1 - j];
      }
    }
    for (int j = 1; j <= nfcns; ++j) alpha[j] = p[j];
  }

  if (nfcns <= 3) {
    r.alpha[nfcns + 1] = 0.0;
    r.alpha[nfcns + 2] = 0.0;
  }
}

// A position given by the caller as a double: truncated toward zero and kept on the grid, so
// that no value (NaN, huge, fractional) can address outside it.
double GridIndex(double v, int ngrid) {
  if (!(v >= 1.0)) return 1.0;
  if (v >= ngrid) return ngrid;
  return std::trunc(v);
}

}  // namespace

void REMEZ(double* AD, double* DEV, double* X, double* Y, double* GRID, const double* DES,
           const double* WT, double* ALPHA, double* IEXT, const int32_t* NFCNS, const int32_t* NGRID,
           double* A, double* P, double* Q, double* ERR, int32_t* NITER) {
  const int nfcns = *NFCNS, ngrid = *NGRID;
  if (nfcns < 1 || ngrid < 1 || nfcns > INT32_MAX - 2 || ngrid > INT32_MAX - 2) {
    *NITER = 0;
    return;
  }
  const Problem r{{AD}, {X}, {Y}, {GRID}, {ALPHA}, {IEXT}, {A}, {P}, {Q}, {DES}, {WT}, ERR,
                  nfcns, ngrid, nfcns + 1, nfcns + 2};
  for (int j = 1; j <= r.nz; ++j) r.iext[j] = GridIndex(r.iext[j], ngrid);

  // The Lagrange products run in strides of jet so that they stay in range for many extremals.
  const int jet = (nfcns - 1) / 15 + 1;
  double devl = -1.0;
  int niter = 0;
  for (;;) {
    r.SetPosition(r.nzz, ngrid + 1);
    ++niter;
    if (niter > kIterationLimit) break;
    const Reference ref = Interpolate(r, jet);
    *DEV = ref.dev;
    if (!(ref.dev > devl)) break;  // the deviation stopped growing: keep this set
    devl = ref.dev;
    if (!ExtremalSearch(r, ref).Run()) break;  // no extremal moved: converged
  }
  *NITER = niter;
  ComputeCoefficients(r);
}
