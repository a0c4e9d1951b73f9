/*
 * Converts complex arrays between interleaved, split and polar forms, and computes their
 * conjugates and power. Simple rearrangements are plain loops, while the magnitude goes to the
 * loop table. Phase and the polar-to-Cartesian conversion use the vector-math table, passing
 * through stack buffers block by block, so they allocate nothing whatever the length. A length of
 * zero or less leaves the loops here without a pass.
 */
#include "platform/prims/Complex.h"

#include <cmath>

#include "platform/prims/VmTable.h"
#include "platform/prims/loops/LoopTable.h"

namespace kalvo::prims {
namespace {

// The vector-math loops take separate arrays; complex data goes through them in blocks of this
// many elements held on the stack.
constexpr int kBlock = 256;

// Widening comes before squaring: the largest single squared is about 1.2e77, far inside the range
// of a double, where a float product would overflow.
inline double Norm2(Cplx z) {
  const double x = z.Re, y = z.Im;
  return x * x + y * y;
}

}  // namespace

void Conj_32fc(const Cplx* src, Cplx* dst, int len) {
  for (int i = 0; i < len; ++i) dst[i] = {src[i].Re, -src[i].Im};
}
// Sharing the array works because both parts are read before the element is assigned.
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

void Magnitude_32fc(const Cplx* src, float* dst, int len) { detail::Loops().Magnitude_32fc(src, dst, len); }

void PowerSpectr_32fc(const Cplx* src, float* dst, int len) {
  for (int i = 0; i < len; ++i) dst[i] = static_cast<float>(Norm2(src[i]));
}

void Phase_32fc(const Cplx* src, float* dst, int len) {
  const auto& vm = detail::Vm();
  float re[kBlock], im[kBlock];
  for (int start = 0; start < len; start += kBlock) {
    // The last block may be short: 600 elements run as 256, 256 and 88.
    const int n = len - start < kBlock ? len - start : kBlock;
    CplxToReal_32fc(src + start, re, im, n);
    // The imaginary part goes first, as in atan2(y, x), so the value i gives pi/2.
    vm.Atan2(im, re, dst + start, n);
  }
}

// src is read again for the magnitudes after the phases are written, so dstPhase must not overlap
// it.
void CartToPolar_32fc(const Cplx* src, float* dstMag, float* dstPhase, int len) {
  Phase_32fc(src, dstPhase, len);
  Magnitude_32fc(src, dstMag, len);
}

void PolarToCart_32fc(const float* mag, const float* phase, Cplx* dst, int len) {
  const auto& vm = detail::Vm();
  float s[kBlock], c[kBlock];
  for (int start = 0; start < len; start += kBlock) {
    const int n = len - start < kBlock ? len - start : kBlock;
    // Only the sines and cosines are buffered; magnitudes are read straight from the caller's
    // array.
    vm.SinCos(phase + start, s, c, n);
    for (int k = 0; k < n; ++k) dst[start + k] = {mag[start + k] * c[k], mag[start + k] * s[k]};
  }
}

}  // namespace kalvo::prims
