/*
 * Computes convolutions and correlations directly, one output at a time, at a cost that grows with
 * the product of the lengths. The correlation entry points only choose a first lag and a divisor
 * for one shared template, which finds the overlap, sums it in double and narrows once. Real and
 * complex data share that template through overloads. Outputs are written while the inputs are
 * still needed, so dst must not overlap them.
 */
#include "platform/prims/Correlation.h"

#include <algorithm>

#include "platform/prims/Accumulate.h"

namespace kalvo::prims {
namespace {

// Sums stay in double precision until the final scale; one rounding per output value.
struct CplxD {
  double Re, Im;
};

double DotW(const float* a, const float* b, int len) { return detail::DotD(a, b, len); }

// sum_n a[n]*conj(b[n])
CplxD DotW(const Cplx* a, const Cplx* b, int len) {
  // For a = 1+2i and b = 3+4i the real sum gets 1*3 + 2*4 = 11 and the imaginary one 2*3 - 1*4 =
  // 2. Conjugating a instead would flip the sign of the imaginary part.
  const double re = detail::SumD(len, [a, b](int n) {
    return double(a[n].Re) * b[n].Re + double(a[n].Im) * b[n].Im;
  });
  const double im = detail::SumD(len, [a, b](int n) {
    return double(a[n].Im) * b[n].Re - double(a[n].Re) * b[n].Im;
  });
  return {re, im};
}

float Narrow(double x, double divisor) { return static_cast<float>(x / divisor); }
Cplx Narrow(CplxD z, double divisor) {
  return {static_cast<float>(z.Re / divisor), static_cast<float>(z.Im / divisor)};
}

// Divisor of lag k: 1, n (biased) or n - k (unbiased).
enum Norm { kNone, kBiased, kUnbiased };

// dst[j] at lag = lowLag + j sums over the n with 0 <= n < vLen and 0 <= n + lag < aLen.
template <class T>
void Correlate(const T* a, int aLen, const T* v, int vLen, T* dst, int dstLen, int lowLag, Norm norm) {
  for (int j = 0; j < dstLen; ++j) {
    const int lag = lowLag + j;
    // A negative lag skips the start of v, so that a is not read before its first element. With
    // both lengths 3, lag -2 gives first 2 and last 3, the single product a[0]*v[2]; lag 1 gives
    // two products.
    const int first = std::max(0, -lag);
    const int last = std::min(vLen, aLen - lag);  // one past the end
    // No overlap gives zero, empty inputs included. Past this test aLen - lag is positive, so the
    // unbiased divisor cannot be zero.
    if (last <= first) {
      dst[j] = T{};
      continue;
    }
    // With aLen 4 and lag 1 the divisor is 4 biased and 3 unbiased. The latter equals the number
    // of products only for lags from 0 with vLen >= aLen, as in the autocorrelations.
    const double divisor = norm == kBiased ? aLen : norm == kUnbiased ? aLen - lag : 1;
    dst[j] = Narrow(DotW(a + first + lag, v + first, last - first), divisor);
  }
}

}  // namespace

void Conv_32f(const float* x, int xLen, const float* h, int hLen, float* dst) {
  // An empty input leaves dst untouched.
  if (xLen <= 0 || hLen <= 0) return;
  for (int k = 0; k < xLen + hLen - 1; ++k) {
    // These bounds keep both i and k - i inside their arrays: x = {1, 2} and h = {3, 4} give 3, 4
    // + 6 = 10, and 8.
    const int first = std::max(0, k - hLen + 1);
    const int last = std::min(k, xLen - 1);
    const float* hk = h + k;  // h[k - i] = hk[-i]
    dst[k] = static_cast<float>(detail::SumD(
        last - first + 1, [x, hk, first](int n) { return double(x[first + n]) * hk[-(first + n)]; }));
  }
}

// For {1, 2, 3} the lags give 14, 8, 3; the unbiased form divides them by 3, 2, 1.
void AutoCorr_32f(const float* src, int srcLen, float* dst, int dstLen) {
  Correlate(src, srcLen, src, srcLen, dst, dstLen, 0, kNone);
}
void AutoCorr_32fc(const Cplx* src, int srcLen, Cplx* dst, int dstLen) {
  Correlate(src, srcLen, src, srcLen, dst, dstLen, 0, kNone);
}
void AutoCorr_NormA_32f(const float* src, int srcLen, float* dst, int dstLen) {
  Correlate(src, srcLen, src, srcLen, dst, dstLen, 0, kBiased);
}
void AutoCorr_NormA_32fc(const Cplx* src, int srcLen, Cplx* dst, int dstLen) {
  Correlate(src, srcLen, src, srcLen, dst, dstLen, 0, kBiased);
}
void AutoCorr_NormB_32f(const float* src, int srcLen, float* dst, int dstLen) {
  Correlate(src, srcLen, src, srcLen, dst, dstLen, 0, kUnbiased);
}
void AutoCorr_NormB_32fc(const Cplx* src, int srcLen, Cplx* dst, int dstLen) {
  Correlate(src, srcLen, src, srcLen, dst, dstLen, 0, kUnbiased);
}

// Starting at lowLag = 1 - vLen with dstLen = aLen + vLen - 1 covers every overlap: {1, 2, 3}
// against {1, 1} gives 1, 3, 5, 3.
void CrossCorr_32f(const float* a, int aLen, const float* v, int vLen, float* dst, int dstLen, int lowLag) {
  Correlate(a, aLen, v, vLen, dst, dstLen, lowLag, kNone);
}

void CrossCorr_32fc(const Cplx* a, int aLen, const Cplx* v, int vLen, Cplx* dst, int dstLen, int lowLag) {
  Correlate(a, aLen, v, vLen, dst, dstLen, lowLag, kNone);
}

}  // namespace kalvo::prims
