#include "platform/prims/Complex.h"

#include <immintrin.h>

#include <cmath>
#include <limits>

#include "platform/prims/VmTable.h"

namespace kalvo::prims {
namespace {

// The vector-math loops take separate arrays; complex data goes through them in blocks of this
// many elements held on the stack.
constexpr int kBlock = 256;

inline double Norm2(Cplx z) {
  const double x = z.Re, y = z.Im;
  return x * x + y * y;
}

}  // namespace

void Conj_32fc(const Cplx* src, Cplx* dst, int len) {
  for (int i = 0; i < len; ++i) dst[i] = {src[i].Re, -src[i].Im};
}
void Conj_32fc_I(Cplx* srcDst, int len) { Conj_32fc(srcDst, srcDst, len); }

void Real_32fc(const Cplx* src, float* dstRe, int len) {
  for (int i = 0; i < len; ++i) dstRe[i] = src[i].Re;
}

void Imag_32fc(const Cplx* src, float* dstIm, int len) {
  for (int i = 0; i < len; ++i) dstIm[i] = src[i].Im;
}

void CplxToReal_32fc(const Cplx* src, float* dstRe, float* dstIm, int len) {
  for (int i = 0; i < len; ++i) {
    dstRe[i] = src[i].Re;
    dstIm[i] = src[i].Im;
  }
}

void RealToCplx_32f(const float* re, const float* im, Cplx* dst, int len) {
  for (int i = 0; i < len; ++i) dst[i] = {re[i], im[i]};
}

namespace {

// |z|^2 is formed in double and rounded once to single, whose square root then errs by at most
// 0.75 ulp; that is twice as fast as a double square root. Only where the single |z|^2 would
// overflow, lose bits as a subnormal, or be NaN is the element redone in double.
inline bool SingleNormFits(Cplx z, float n) {
  return (n >= std::numeric_limits<float>::min() && n <= std::numeric_limits<float>::max()) ||
         (z.Re == 0 && z.Im == 0);
}

// Four elements at a time: the parts split, widened, squared and summed in double, rounded to
// single, and the correctly rounded single square root: the steps of the scalar form below.
int MagnitudeBlocks(const Cplx* src, float* dst, int len, int& redo) {
  const __m128 lo = _mm_set1_ps(std::numeric_limits<float>::min());
  const __m128 hi = _mm_set1_ps(std::numeric_limits<float>::max());
  const __m128 zero = _mm_setzero_ps();
  int i = 0;
  for (; i + 4 <= len; i += 4) {
    const __m128 a = _mm_loadu_ps(&src[i].Re), b = _mm_loadu_ps(&src[i + 2].Re);
    const __m128 re = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 im = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128d x0 = _mm_cvtps_pd(re), x1 = _mm_cvtps_pd(_mm_movehl_ps(re, re));
    const __m128d y0 = _mm_cvtps_pd(im), y1 = _mm_cvtps_pd(_mm_movehl_ps(im, im));
    const __m128d n0 = _mm_add_pd(_mm_mul_pd(x0, x0), _mm_mul_pd(y0, y0));
    const __m128d n1 = _mm_add_pd(_mm_mul_pd(x1, x1), _mm_mul_pd(y1, y1));
    const __m128 n = _mm_movelh_ps(_mm_cvtpd_ps(n0), _mm_cvtpd_ps(n1));
    _mm_storeu_ps(dst + i, _mm_sqrt_ps(n));
    const __m128 fits = _mm_or_ps(_mm_and_ps(_mm_cmpge_ps(n, lo), _mm_cmple_ps(n, hi)),
                                  _mm_and_ps(_mm_cmpeq_ps(re, zero), _mm_cmpeq_ps(im, zero)));
    redo |= _mm_movemask_ps(fits) != 0xF;
  }
  return i;
}

}  // namespace

void Magnitude_32fc(const Cplx* src, float* dst, int len) {
  int redo = 0;
  for (int i = MagnitudeBlocks(src, dst, len, redo); i < len; ++i) {
    const float n = static_cast<float>(Norm2(src[i]));
    dst[i] = std::sqrt(n);
    redo |= !SingleNormFits(src[i], n);
  }
  if (!redo) return;
  for (int i = 0; i < len; ++i)
    if (!SingleNormFits(src[i], static_cast<float>(Norm2(src[i]))))
      dst[i] = static_cast<float>(std::hypot(double(src[i].Re), double(src[i].Im)));  // |inf + i NaN| = inf
}

void PowerSpectr_32fc(const Cplx* src, float* dst, int len) {
  for (int i = 0; i < len; ++i) dst[i] = static_cast<float>(Norm2(src[i]));
}

void Phase_32fc(const Cplx* src, float* dst, int len) {
  const auto& vm = detail::Vm();
  float re[kBlock], im[kBlock];
  for (int start = 0; start < len; start += kBlock) {
    const int n = len - start < kBlock ? len - start : kBlock;
    CplxToReal_32fc(src + start, re, im, n);
    vm.Atan2(im, re, dst + start, n);
  }
}

void CartToPolar_32fc(const Cplx* src, float* dstMag, float* dstPhase, int len) {
  Phase_32fc(src, dstPhase, len);
  Magnitude_32fc(src, dstMag, len);
}

void PolarToCart_32fc(const float* mag, const float* phase, Cplx* dst, int len) {
  const auto& vm = detail::Vm();
  float s[kBlock], c[kBlock];
  for (int start = 0; start < len; start += kBlock) {
    const int n = len - start < kBlock ? len - start : kBlock;
    vm.SinCos(phase + start, s, c, n);
    for (int k = 0; k < n; ++k) dst[start + k] = {mag[start + k] * c[k], mag[start + k] * s[k]};
  }
}

}  // namespace kalvo::prims
