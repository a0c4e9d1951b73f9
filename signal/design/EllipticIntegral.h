// Elliptic integrals and Jacobi elliptic functions in double precision for the elliptic designs,
// whose ripple ratio is often far below the single-precision epsilon and whose poles lie close
// to the unit circle. Parameters near 1 are passed with their complement (M1 = 1 − M), which a
// value near 1 cannot carry itself.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kalvo::iir {

/// π / (2·AGM(1, B)): K(1 − B²).
inline double EllipKOfAgm(double B) {
  if (!(B > 0)) return B == 0 ? INFINITY : NAN;
  double a = 1, b = B;
  for (int i = 0; i < 64 && std::fabs(a - b) > 1e-16 * a; ++i) {
    const double next = (a + b) / 2;
    b = std::sqrt(a * b);
    a = next;
  }
  return std::numbers::pi / (2 * a);
}

/// K(m), parameter form.
inline double EllipK(double M) { return EllipKOfAgm(std::sqrt(1 - M)); }

/// K(1 − m) from m itself: a tiny m keeps its digits, where 1 − m would round them away.
inline double EllipKComplement(double M) { return EllipKOfAgm(std::sqrt(M)); }

/// Carlson's symmetric integral R_F(x, y, z) by duplication (x, y, z ≥ 0, at most one zero).
inline long double CarlsonRF(long double X, long double Y, long double Z) {
  for (int i = 0; i < 100; ++i) {
    const long double mu = (X + Y + Z) / 3;
    const long double dx = 1 - X / mu, dy = 1 - Y / mu, dz = 1 - Z / mu;
    // The fifth-order series is then exact to the last bit of the extended format.
    if (std::max({std::fabs(dx), std::fabs(dy), std::fabs(dz)}) < 1e-4L) {
      const long double e2 = dx * dy - dz * dz, e3 = dx * dy * dz;
      return (1 - e2 / 10 + e3 / 14 + e2 * e2 / 24 - 3 * e2 * e3 / 44) / std::sqrt(mu);
    }
    const long double sx = std::sqrt(X), sy = std::sqrt(Y), sz = std::sqrt(Z);
    const long double lambda = sx * sy + sy * sz + sz * sx;
    X = (X + lambda) / 4;
    Y = (Y + lambda) / 4;
    Z = (Z + lambda) / 4;
  }
  return NAN;
}

/// The parameter m, and its complement M1 = 1 − m, with K(m)/K(1 − m) = Ratio (> 0), from the
/// nome q = exp(−π/Ratio): m = (θ₂(q)/θ₃(q))⁴ and 1 − m = (θ₄(q)/θ₃(q))⁴. A ratio above 1 is
/// solved for the complement, so the series always run with q ≤ exp(−π).
inline void ModulusOfRatio(long double Ratio, long double& M, long double& M1) {
  const bool complement = Ratio > 1;
  const long double q = std::exp(-std::numbers::pi_v<long double> * (complement ? Ratio : 1 / Ratio));
  // θ₂ / (2·q^¼), θ₃ and θ₄ by their sums; the terms fall as q^(n²).
  long double t2 = 0, t3 = 1, t4 = 1;
  for (int n = 0; n < 12; ++n) {
    t2 += std::pow(q, static_cast<long double>(n) * (n + 1));
    if (n > 0) {
      const long double term = 2 * std::pow(q, static_cast<long double>(n) * n);
      t3 += term;
      t4 += n % 2 ? -term : term;
    }
  }
  const long double small = 16 * q * std::pow(t2 / t3, 4.0L), large = std::pow(t4 / t3, 4.0L);
  M = complement ? large : small;
  M1 = complement ? small : large;
}

/// sn, cn and dn of (U, M) by the descending Landen sequence, M1 = 1 − M given with its own
/// digits; dn is formed as sqrt(cn² + M1·sn²).
inline void JacobiElliptic(long double U, long double M, long double M1, long double& Sn, long double& Cn,
                           long double& Dn) {
  if (M1 == 0) {
    Sn = std::tanh(U);
    Cn = Dn = 1 / std::cosh(U);
    return;
  }
  constexpr int kMaxSteps = 40;
  long double a[kMaxSteps + 1], c[kMaxSteps + 1];
  a[0] = 1;
  long double b = std::sqrt(M1);
  c[0] = std::sqrt(M);
  int n = 0;
  while (n < kMaxSteps && std::fabs(c[n]) > 1e-19L * a[n]) {
    a[n + 1] = (a[n] + b) / 2;
    c[n + 1] = (a[n] - b) / 2;
    b = std::sqrt(a[n] * b);
    ++n;
  }
  long double phi = std::ldexp(a[n] * U, n);
  for (int i = n; i >= 1; --i) phi = (std::asin(c[i] * std::sin(phi) / a[i]) + phi) / 2;
  Sn = std::sin(phi);
  Cn = std::cos(phi);
  Dn = std::sqrt(Cn * Cn + M1 * Sn * Sn);
}

}  // namespace kalvo::iir
