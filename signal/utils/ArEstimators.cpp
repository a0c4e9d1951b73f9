// Autoregressive model estimators. Sums over the data run in double; the vectors hold singles.
#include "signal/utils/ArEstimators.h"

#include <complex>
#include <vector>

namespace kalvo {

namespace {

using TDCplx = std::complex<double>;

TDCplx At(const TVec& X, int32_t I) {
  return X.Complex() ? TDCplx(X.CValues()[I].Re, X.CValues()[I].Im) : TDCplx(X.Values()[I], 0);
}

void Put(TVec& X, int32_t I, TDCplx V) {
  if (X.Complex())
    X.CValues()[I] = {static_cast<TSample>(V.real()), static_cast<TSample>(V.imag())};
  else
    X.Values()[I] = static_cast<TSample>(V.real());
}

// The check every estimator makes after its own length check.
void CheckData(const TVec& X) {
  if (X.Length() == 0) throw Exception("X.Length = 0");
}

void CheckOrder(int32_t Order) {
  if (Order < 0) throw Exception("Order < 0");
}

double Energy(const TVec& X) {
  double e = 0;
  for (int32_t i = 0; i < X.Length(); ++i) e += std::norm(At(X, i));
  return e;
}

// One Burg stage over the forward errors f[0..len-1] and backward errors b[0..len-1], in place:
// f'[j] = f[j+1] + k b[j], b'[j] = b[j] + conj(k) f[j+1] for j < len - 1. Returns k.
TDCplx BurgStage(TDCplx* f, TDCplx* b, int32_t len) {
  TDCplx num = 0;
  double den = 0;
  for (int32_t j = 0; j + 1 < len; ++j) {
    num += f[j + 1] * std::conj(b[j]);
    den += std::norm(f[j + 1]) + std::norm(b[j]);
  }
  const TDCplx k = -2.0 * num / den;
  for (int32_t j = 0; j + 1 < len; ++j) {
    const TDCplx f1 = f[j + 1], b0 = b[j];
    f[j] = f1 + k * b0;
    b[j] = b0 + std::conj(k) * f1;
  }
  return k;
}

// The real stage. The sums run in four interleaved partial sums, so that they do not wait on
// one another; their order is fixed, so the result does not depend on the build.
double BurgStage(double* __restrict f, double* __restrict b, int32_t len) {
  const int32_t m = len - 1;
  double num[4] = {}, den[4] = {};
  int32_t j = 0;
  for (; j + 4 <= m; j += 4)
    for (int32_t l = 0; l < 4; ++l) {
      const double fj = f[j + l + 1], bj = b[j + l];
      num[l] += fj * bj;
      den[l] += fj * fj + bj * bj;
    }
  for (; j < m; ++j) {
    num[0] += f[j + 1] * b[j];
    den[0] += f[j + 1] * f[j + 1] + b[j] * b[j];
  }
  const double k = -2.0 * ((num[0] + num[1]) + (num[2] + num[3])) / ((den[0] + den[1]) + (den[2] + den[3]));
  for (j = 0; j < m; ++j) {
    const double f1 = f[j + 1], b0 = b[j];
    f[j] = f1 + k * b0;
    b[j] = b0 + k * f1;
  }
  return k;
}

}  // namespace

void BurgAR(const TVec& X, int32_t Order, TVec& A, TSample& Variance, TVec& K) {
  CheckOrder(Order);
  const int32_t n = X.Length();
  if (n < 2 * Order) throw Exception("Burg: Order*2 > c.Length");
  CheckData(X);
  const bool cplx = X.Complex();
  // The errors are kept in double: they pass through every stage.
  std::vector<TDCplx> fc, bc;
  std::vector<double> fr, br;
  if (cplx) {
    fc.resize(n);
    for (int32_t i = 0; i < n; ++i) fc[i] = At(X, i);
    bc = fc;
  } else {
    fr.assign(X.Values(), X.Values() + n);
    br = fr;
  }
  std::vector<TDCplx> a(Order + 1, 0.0), old;
  a[0] = 1;
  double e = Energy(X) / n;
  K.Size(Order, cplx);
  for (int32_t i = 0; i < Order; ++i) {
    const TDCplx k = cplx ? BurgStage(fc.data(), bc.data(), n - i) : TDCplx(BurgStage(fr.data(), br.data(), n - i));
    old = a;
    for (int32_t j = 1; j <= i + 1; ++j) a[j] = old[j] + k * std::conj(old[i + 1 - j]);
    e *= 1 - std::norm(k);
    Put(K, i, k);
  }
  A.Size(Order + 1, cplx);
  for (int32_t j = 0; j <= Order; ++j) Put(A, j, a[j]);
  Variance = static_cast<TSample>(e);
}

void CovarianceAR(const TVec& X, int32_t Order, TVec& A, TSample& Variance) {
  CheckOrder(Order);
  const int32_t n = X.Length(), p = Order;
  if (n < 2 * p) throw Exception("x.Length < 2*Order");
  CheckData(X);
  const bool cplx = X.Complex();
  A.Size(p + 1, cplx);
  A.SetZero();
  Put(A, 0, 1.0);
  auto [m, c, sol] = CreateTemps<TKal, TVec, TVec>();
  c->Size(n - p, cplx);
  for (int32_t i = 0; i < n - p; ++i) Put(*c, i, At(X, p + i));
  // Residual energy |c - M·a|² = c'c - c'M·a at the least-squares a (M'(c - M·a) = 0).
  double energy = Energy(*c);
  if (p > 0) {
    m->Size(n - p, p, cplx);
    for (int32_t i = 0; i < n - p; ++i)
      for (int32_t j = 0; j < p; ++j) {
        const TDCplx v = At(X, p + i - j - 1);
        if (cplx)
          m->SetCplxValue(i, j, {static_cast<TSample>(v.real()), static_cast<TSample>(v.imag())});
        else
          m->SetValue(i, j, static_cast<TSample>(v.real()));
      }
    m->LeastSquaresSolve(*c, *sol, nullptr, opNone);
    for (int32_t i = 0; i < n - p; ++i) {
      TDCplx ma = 0;
      for (int32_t j = 0; j < p; ++j) ma += At(X, p + i - j - 1) * At(*sol, j);
      energy -= (std::conj(At(*c, i)) * ma).real();
    }
    for (int32_t j = 0; j < p; ++j) Put(A, j + 1, -At(*sol, j));
  }
  Variance = static_cast<TSample>(energy / (n - p));
}

void ModifiedCovarianceAR(const TVec& X, int32_t Order, TVec& A, TSample& Variance) {
  CheckOrder(Order);
  const int32_t n = X.Length(), p = Order;
  if (2 * n < 3 * p) throw Exception("Order*3/2 > x.Length");
  CheckData(X);
  const bool cplx = X.Complex();
  auto [m, r, u] = CreateTemps<TKal, TKal, TKal>();
  // M[i][j] = x[i + p - j]; R = M^H·M, R[i][j] = sum conj(x[n + p - i])·x[n + p - j].
  m->Size(n - p, p + 1, cplx);
  for (int32_t i = 0; i < n - p; ++i)
    for (int32_t j = 0; j <= p; ++j) {
      if (cplx)
        m->SetCplxValue(i, j, X.CValues()[i + p - j]);
      else
        m->SetValue(i, j, X.Values()[i + p - j]);
    }
  r->MulKal(*m, *m, opHerm, opNone);
  auto R = [&](int32_t i, int32_t j) {
    return cplx ? TDCplx(r->GetCplxValue(i, j).Re, r->GetCplxValue(i, j).Im) : TDCplx(r->GetValue(i, j), 0);
  };
  // Normal equations of the forward and backward errors together, for l = 1..p:
  //   sum over k = 1..p of a_k (R[l][k] + R[p-k][p-l]) = -(R[l][0] + R[p][p-l]).
  // (Real data: R is symmetric and the second term is R[p-l][p-k].)
  A.Size(p + 1, cplx);
  Put(A, 0, 1.0);
  std::vector<TDCplx> w(p);
  if (p > 0) {
    auto [v, sol] = CreateTemps<TVec, TVec>();
    u->Size(p, p, cplx);
    v->Size(p, cplx);
    for (int32_t l = 1; l <= p; ++l) {
      for (int32_t k = 1; k <= p; ++k) {
        const TDCplx x = R(l, k) + R(p - k, p - l);
        if (cplx)
          u->SetCplxValue(l - 1, k - 1, {static_cast<TSample>(x.real()), static_cast<TSample>(x.imag())});
        else
          u->SetValue(l - 1, k - 1, static_cast<TSample>(x.real()));
      }
      Put(*v, l - 1, -(R(l, 0) + R(p, p - l)));
    }
    u->SetRefineSolution(true);
    u->Solve(*v, *sol, ktGeneral, opNone);
    for (int32_t k = 0; k < p; ++k) {
      w[k] = At(*sol, k);
      Put(A, k + 1, w[k]);
    }
  }
  // Forward and backward residual energies at the solution: sum of a_k (R[0][k] + R[p-k][p]).
  TDCplx e = R(0, 0) + R(p, p);
  for (int32_t k = 1; k <= p; ++k) e += w[k - 1] * (R(0, k) + R(p - k, p));
  Variance = static_cast<TSample>(e.real() * 0.5 / (n - p));
}

}  // namespace kalvo
