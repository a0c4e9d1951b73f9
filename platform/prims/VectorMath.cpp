/*
 * Applies elementary functions to arrays of singles. The real routines forward to a table of
 * vector loops, chosen once on first use from what the processor supports and shared by every
 * later call. The complex root and power bypass the table and run as scalar loops here. The
 * table's loops in turn call back the Exact functions for arguments their vector versions handle
 * poorly.
 */
#include "platform/prims/VectorMath.h"

#include <cmath>

#include "platform/prims/VmTable.h"

namespace kalvo::prims {
namespace detail {
namespace {

// __builtin_cpu_supports also checks that the operating system saves the wider registers.
bool HasAvx2() {
  __builtin_cpu_init();
  // Both features are needed because the AVX2 unit is compiled with FMA as well.
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

bool HasAvx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f");
}

}  // namespace

// Double keeps intermediates in range: exp(89) is about 4.5e38, too large for a single, yet
// sinh(89), about 2.2e38, still fits.
float SinhExact(float x) { return static_cast<float>(std::sinh(static_cast<double>(x))); }
float CoshExact(float x) { return static_cast<float>(std::cosh(static_cast<double>(x))); }
float TanhExact(float x) { return static_cast<float>(std::tanh(static_cast<double>(x))); }
float AsinhExact(float x) { return static_cast<float>(std::asinh(static_cast<double>(x))); }
float AcoshExact(float x) { return static_cast<float>(std::acosh(static_cast<double>(x))); }
float AtanhExact(float x) { return static_cast<float>(std::atanh(static_cast<double>(x))); }

// Null when the processor lacks the features; the check comes first because even the Unchecked
// accessor is built with the wider instructions.
const VmTable* VmAvx2() {
  static const VmTable* const t = HasAvx2() ? &VmTableAvx2Unchecked() : nullptr;
  return t;
}

const VmTable* VmAvx512() {
  static const VmTable* const t = HasAvx512() ? &VmTableAvx512Unchecked() : nullptr;
  return t;
}

const VmTable& Vm() {
  // Widest first; the SSE table is the fallback, so the reference always binds.
  static const VmTable& t = VmAvx512() ? *VmAvx512() : VmAvx2() ? *VmAvx2() : VmTableSse();
  return t;
}

}  // namespace detail

#define KALVO_VM_UNARY(Name, Entry) \
  void Name(const float* src, float* dst, int len) { if (len > 0) detail::Vm().Entry(src, dst, len); }
KALVO_VM_UNARY(Sqrt_32f_A24, Sqrt)
KALVO_VM_UNARY(Cbrt_32f_A24, Cbrt)
KALVO_VM_UNARY(Exp_32f_A24, Exp)
KALVO_VM_UNARY(Ln_32f_A24, Ln)
KALVO_VM_UNARY(Log10_32f_A24, Log10)
KALVO_VM_UNARY(Sin_32f_A24, Sin)
KALVO_VM_UNARY(Cos_32f_A24, Cos)
KALVO_VM_UNARY(Tan_32f_A24, Tan)
KALVO_VM_UNARY(Asin_32f_A24, Asin)
KALVO_VM_UNARY(Acos_32f_A24, Acos)
KALVO_VM_UNARY(Atan_32f_A24, Atan)
KALVO_VM_UNARY(Sinh_32f_A24, Sinh)
KALVO_VM_UNARY(Cosh_32f_A24, Cosh)
KALVO_VM_UNARY(Tanh_32f_A24, Tanh)
KALVO_VM_UNARY(Asinh_32f_A24, Asinh)
KALVO_VM_UNARY(Acosh_32f_A24, Acosh)
KALVO_VM_UNARY(Atanh_32f_A24, Atanh)
#undef KALVO_VM_UNARY

void SinCos_32f_A24(const float* src, float* dstSin, float* dstCos, int len) {
  // src may equal one of the outputs, since each block is loaded before either result is stored.
  if (len > 0) detail::Vm().SinCos(src, dstSin, dstCos, len);
}

void Atan2_32f_A24(const float* y, const float* x, float* dst, int len) {
  if (len > 0) detail::Vm().Atan2(y, x, dst, len);
}

void Pow_32f_A24(const float* base, const float* exponent, float* dst, int len) {
  if (len > 0) detail::Vm().Pow(base, exponent, dst, len);
}

void Powx_32f_A24(const float* src, float* dst, int len, float exponent) {
  if (len > 0) detail::Vm().Powx(src, dst, len, exponent);
}

// The complex routines work in double precision and round once at the end: the square of a
// single and the sum of two such squares are then (nearly) exact, so nothing overflows or
// cancels on the way.

void Sqrt_32fc_A24(const Cplx* src, Cplx* dst, int len) {
  for (int i = 0; i < len; ++i) {
    const double x = src[i].Re, y = src[i].Im;
    if (std::isinf(y)) {  // sqrt(x + i*inf) = inf + i*inf for every x, NaN included
      dst[i] = {INFINITY, src[i].Im};
      continue;
    }
    const double m = std::sqrt(x * x + y * y);
    // The larger part comes from a sum without cancellation, the other from y / (2t): 3+4i has m =
    // 5, t = 2 and gives 2+1i. t is 0 only for a zero input, where returning y avoids 0/0 and
    // keeps its sign.
    if (x >= 0) {
      const double t = std::sqrt((m + x) * 0.5);
      dst[i] = {static_cast<float>(t), static_cast<float>(t == 0 ? y : y / (2 * t))};
    } else {  // NaN x lands here and gives NaN
      // Here m - x is positive for x < 0, so t cannot be 0: -3+4i gives t = 2 and 1+2i.
      const double t = std::sqrt((m - x) * 0.5);
      dst[i] = {static_cast<float>(std::fabs(y) / (2 * t)), static_cast<float>(std::copysign(t, y))};
    }
  }
}

namespace {

// Polar form: i squared has lnMag = 0 and arg = pi/2, so im = pi and the result is -1 with an
// imaginary part near 1e-16. A zero base makes lnMag -inf, and a real exponent then yields NaN
// through 0 * -inf.
Cplx CPow(Cplx z, Cplx w) {
  const double x = z.Re, y = z.Im, a = w.Re, b = w.Im;
  const double lnMag = std::log(std::sqrt(x * x + y * y));
  const double arg = std::atan2(y, x);
  const double re = a * lnMag - b * arg;
  const double im = a * arg + b * lnMag;
  const double e = std::exp(re);
  return {static_cast<float>(e * std::cos(im)), static_cast<float>(e * std::sin(im))};
}

}  // namespace

void Pow_32fc_A24(const Cplx* base, const Cplx* exponent, Cplx* dst, int len) {
  // Operands are passed by value, so dst may equal base or exponent.
  for (int i = 0; i < len; ++i) dst[i] = CPow(base[i], exponent[i]);
}

void Powx_32fc_A24(const Cplx* src, Cplx* dst, int len, Cplx exponent) {
  for (int i = 0; i < len; ++i) dst[i] = CPow(src[i], exponent);
}

}  // namespace kalvo::prims
