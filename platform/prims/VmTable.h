// Internal: the single-precision vector-math loops, built once per instruction set
// (VectorMath*.cpp) and chosen at run time by Vm(). Kept free of standard-library headers,
// because the wider instruction-set units include it.
#pragma once

namespace kalvo::prims::detail {

/// dst[i] = f(src[i]) for i < len.
using VmUnary = void (*)(const float* src, float* dst, int len);
/// dst[i] = f(a[i], b[i]) for i < len.
using VmBinary = void (*)(const float* a, const float* b, float* dst, int len);

/// One set of loops over SLEEF's 1-ulp functions (square root: the correctly rounded
/// instruction).
struct VmTable {
  const char* Name;
  VmUnary Sqrt, Cbrt, Exp, Ln, Log10, Sin, Cos, Tan, Asin, Acos, Atan, Sinh, Cosh, Tanh, Asinh,
      Acosh, Atanh;
  void (*SinCos)(const float* src, float* dstSin, float* dstCos, int len);  ///< both in one pass
  VmBinary Atan2;  ///< (y, x, dst, len)
  VmBinary Pow;    ///< (base, exponent, dst, len)
  void (*Powx)(const float* src, float* dst, int len, float exponent);  ///< one exponent for all
};

/// Values in double precision, rounded once, for the arguments where SLEEF's single-precision
/// function leaves the accuracy class or the range (defined in the baseline unit).
float SinhExact(float x);
float CoshExact(float x);
float TanhExact(float x);
float AsinhExact(float x);
float AcoshExact(float x);
float AtanhExact(float x);

/// 4 lanes through SLEEF's own dispatcher (SSE2, SSE4.1 or AVX2 with 128-bit registers).
const VmTable& VmTableSse();
/// The wider tables; only call them when the processor has the instructions (see Vm...).
const VmTable& VmTableAvx2Unchecked();
const VmTable& VmTableAvx512Unchecked();

/// The AVX2+FMA table, or nullptr when the processor lacks these instructions.
const VmTable* VmAvx2();
/// The AVX-512F table, or nullptr when the processor lacks these instructions.
const VmTable* VmAvx512();
/// The widest table this processor runs.
const VmTable& Vm();

}  // namespace kalvo::prims::detail
