#include "kernels/Toeplitz.h"

namespace {

using Cplx = TKernelCplx;

// Complex single-precision arithmetic for the recursion. Nothing is ever conjugated except inside
// the quotient, where conj(d) / |d|^2 is simply how the division is formed.
Cplx operator+(Cplx a, Cplx b) { return {a.Re + b.Re, a.Im + b.Im}; }
Cplx operator-(Cplx a, Cplx b) { return {a.Re - b.Re, a.Im - b.Im}; }
Cplx operator-(Cplx a) { return {-a.Re, -a.Im}; }
Cplx operator*(Cplx a, Cplx b) { return {a.Re * b.Re - a.Im * b.Im, a.Re * b.Im + a.Im * b.Re}; }

float Quotient(float a, float d) { return a / d; }

// a * conj(d) / |d|^2 in double and rounded once: no finite single operand can overflow or
// underflow |d|^2 in double, and a zero divisor gives NaN in both parts.
Cplx Quotient(Cplx a, Cplx d) {
  const double dr = d.Re, di = d.Im, ar = a.Re, ai = a.Im;
  const double den = dr * dr + di * di;
  return {static_cast<float>((ar * dr + ai * di) / den), static_cast<float>((ai * dr - ar * di) / den)};
}

// Sum of a[i] * b[-i] for i = 0 .. n-1 (b runs backwards from bLast). Four partial sums keep the
// inner loop free of one long dependency chain; only the rounding differs from a single sum.
template <class T>
T DotReversed(const T* a, const T* bLast, int n) {
  T s0{}, s1{}, s2{}, s3{};
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    s0 = s0 + a[i] * bLast[-i];
    s1 = s1 + a[i + 1] * bLast[-i - 1];
    s2 = s2 + a[i + 2] * bLast[-i - 2];
    s3 = s3 + a[i + 3] * bLast[-i - 3];
  }
  for (; i < n; ++i) s0 = s0 + a[i] * bLast[-i];
  return (s0 + s1) + (s2 + s3);
}

// Sum of a[i] * b[i] for i = 0 .. n-1, blocked like DotReversed.
template <class T>
T Dot(const T* a, const T* b, int n) {
  T s0{}, s1{}, s2{}, s3{};
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    s0 = s0 + a[i] * b[i];
    s1 = s1 + a[i + 1] * b[i + 1];
    s2 = s2 + a[i + 2] * b[i + 2];
    s3 = s3 + a[i + 3] * b[i + 3];
  }
  for (; i < n; ++i) s0 = s0 + a[i] * b[i];
  return (s0 + s1) + (s2 + s3);
}

// Levinson-type recursion over the leading k x k systems, k = 1 .. M. alpha is the pivot of the
// current order, e the value carried to the next order. C2[0 .. k-1] and C1[1 .. k-1] hold the
// corrections that extend the solution in X by one order.
template <class T>
void SolveToeplitz(const T* A1, const T* A2, const T* B, T* X, T* C1, T* C2, int32_t M) {
  if (M < 1) return;  // an empty system: nothing to read, nothing to store
  T alpha = A1[0];
  X[0] = Quotient(B[0], alpha);
  T e{};
  for (int k = 1; k < M; ++k) {
    // Residuals of the two auxiliary vectors against the next row and column of T.
    T f = A2[k - 1];
    T g = A1[k];
    if (k >= 2) {
      C1[k - 1] = e;
      f = f + DotReversed(A2, C1 + (k - 1), k - 1);
      g = g + Dot(A1 + 1, C2, k - 1);
    }
    g = -Quotient(g, alpha);
    e = -Quotient(f, alpha);

    // Extend the corrections by one order. Each new C2[j] and C1[j] needs the old C2[j - 1];
    // running j downwards reads it before it is overwritten.
    for (int j = k - 1; j >= 1; --j) {
      const T o = C2[j - 1];
      C2[j] = o + C1[j] * g;
      C1[j] = C1[j] + o * e;
    }
    C2[0] = g;

    // New pivot, then the new solution component and the correction of the older ones.
    const T s = DotReversed(A2, X + (k - 1), k);
    alpha = alpha + f * g;
    const T x = Quotient(B[k] - s, alpha);
    for (int j = 0; j < k; ++j) X[j] = X[j] + C2[j] * x;
    X[k] = x;
  }
}

}  // namespace

void TSLS1(const float* A1, const float* A2, const float* B, float* X, float* C1, float* C2,
           const int32_t* M) {
  SolveToeplitz(A1, A2, B, X, C1, C2, *M);
}

void TSLC1(const TKernelCplx* A1, const TKernelCplx* A2, const TKernelCplx* B, TKernelCplx* X,
           TKernelCplx* C1, TKernelCplx* C2, const int32_t* M) {
  SolveToeplitz(A1, A2, B, X, C1, C2, *M);
}
