// Internal: loop bodies of one vector-math table. The including unit first defines
//   struct Isa { using V; static constexpr int W; Load, Store, Set1, Sqrt, SignBits,
//                kFma and, where it is true, Fma; };
//   #define KALVO_SLEEF(fn)  the SLEEF function of that width, e.g. Sleef_##fn##f8_u10avx2
// and then expands KALVO_VM_TABLE(FunctionName). Everything here has internal linkage, so
// code built for a wider instruction set never stands in for the baseline one at link time.
#pragma once

#include "platform/prims/VmTable.h"

namespace {

using V = Isa::V;
constexpr int W = Isa::W;

}  // namespace

#include "platform/prims/VmTrig.h"

namespace {

// The last, partial block goes through a zero-padded buffer, so every element is computed by
// the same vector function, whatever its position.
template <class F>
inline void Unary(const float* src, float* dst, int len, F f) {
  int i = 0;
  for (; i + W <= len; i += W) Isa::Store(dst + i, f(Isa::Load(src + i)));
  if (i < len) {
    alignas(64) float buf[W] = {};
    const int r = len - i;
    for (int k = 0; k < r; ++k) buf[k] = src[i + k];
    Isa::Store(buf, f(Isa::Load(buf)));
    for (int k = 0; k < r; ++k) dst[i + k] = buf[k];
  }
}

template <class F>
inline void Binary(const float* a, const float* b, float* dst, int len, F f) {
  int i = 0;
  for (; i + W <= len; i += W) Isa::Store(dst + i, f(Isa::Load(a + i), Isa::Load(b + i)));
  if (i < len) {
    alignas(64) float ba[W] = {};
    alignas(64) float bb[W] = {};
    const int r = len - i;
    for (int k = 0; k < r; ++k) {
      ba[k] = a[i + k];
      bb[k] = b[i + k];
    }
    Isa::Store(ba, f(Isa::Load(ba), Isa::Load(bb)));
    for (int k = 0; k < r; ++k) dst[i + k] = ba[k];
  }
}

// Unary with repairs: chunks that hold an argument where SLEEF's function overflows early or
// loses the last bit (Bad) are computed from a copy, and those elements then get Fix. Other
// chunks cost one extra vectorised scan.
template <class F, class Bad>
inline void UnaryRepaired(const float* src, float* dst, int len, F f, Bad bad, float (*fix)(float)) {
  constexpr int kChunk = 256;
  for (int start = 0; start < len; start += kChunk) {
    const int n = len - start < kChunk ? len - start : kChunk;
    int any = 0;
    for (int k = 0; k < n; ++k) any |= bad(src[start + k]);
    if (!any) {
      Unary(src + start, dst + start, n, f);
      continue;
    }
    float x[kChunk];
    for (int k = 0; k < n; ++k) x[k] = src[start + k];
    Unary(x, dst + start, n, f);
    for (int k = 0; k < n; ++k)
      if (bad(x[k])) dst[start + k] = fix(x[k]);
  }
}

#define KALVO_VM_UNARY(Name, fn) \
  void Name(const float* s, float* d, int n) { Unary(s, d, n, [](V v) { return KALVO_SLEEF(fn)(v); }); }

// sinh and cosh overflow beyond 88.7 although the result stays finite up to 89.4; asinh and
// acosh overflow from about 1.8e19 (the square of the argument); sinh, tanh, asinh and atanh
// of tiny arguments come out one step off the argument.
#define KALVO_VM_REPAIRED(Name, fn, badExpr)                                                  \
  void Name(const float* s, float* d, int n) {                                               \
    UnaryRepaired(                                                                           \
        s, d, n, [](V v) { return KALVO_SLEEF(fn)(v); }, [](float x) { return int(badExpr); }, \
        kalvo::prims::detail::Name##Exact);                                                  \
  }

void Sqrt(const float* s, float* d, int n) { Unary(s, d, n, [](V v) { return Isa::Sqrt(v); }); }
KALVO_VM_UNARY(Cbrt, cbrt)
KALVO_VM_UNARY(Exp, exp)
KALVO_VM_UNARY(Ln, log)
KALVO_VM_UNARY(Log10, log10)
KALVO_VM_UNARY(Tan, tan)
KALVO_VM_UNARY(Asin, asin)
KALVO_VM_UNARY(Acos, acos)
KALVO_VM_UNARY(Atan, atan)
KALVO_VM_REPAIRED(Sinh, sinh, __builtin_fabsf(x) > 88.0f || __builtin_fabsf(x) < 0x1p-12f)
KALVO_VM_REPAIRED(Cosh, cosh, __builtin_fabsf(x) > 88.0f)
KALVO_VM_REPAIRED(Tanh, tanh, __builtin_fabsf(x) < 0x1p-12f)
KALVO_VM_REPAIRED(Asinh, asinh, __builtin_fabsf(x) > 1e18f || __builtin_fabsf(x) < 0x1p-12f)
KALVO_VM_REPAIRED(Acosh, acosh, x > 1e18f)
KALVO_VM_REPAIRED(Atanh, atanh, __builtin_fabsf(x) < 0x1p-12f)
#undef KALVO_VM_UNARY
#undef KALVO_VM_REPAIRED

// Sine and cosine: arguments of moderate size in double precision (VmTrig.h), where the
// library's single-precision reduction is slow; the others through the library.
template <bool Cosine>
inline V SinCosV(V x) {
  using trig::VF;
  return (V)SinCosBlend<Cosine>((VF)x, [](VF v) { return (VF)(Cosine ? KALVO_SLEEF(cos)((V)v) : KALVO_SLEEF(sin)((V)v)); });
}

void Sin(const float* s, float* d, int n) { Unary(s, d, n, [](V v) { return SinCosV<false>(v); }); }
void Cos(const float* s, float* d, int n) { Unary(s, d, n, [](V v) { return SinCosV<true>(v); }); }

// Both in one pass, each value as Sin and Cos compute it.
void SinCos(const float* src, float* dstSin, float* dstCos, int len) {
  int i = 0;
  for (; i + W <= len; i += W) {
    const V x = Isa::Load(src + i);
    Isa::Store(dstSin + i, SinCosV<false>(x));
    Isa::Store(dstCos + i, SinCosV<true>(x));
  }
  if (i < len) {
    alignas(64) float bs[W] = {};
    alignas(64) float bc[W] = {};
    const int r = len - i;
    for (int k = 0; k < r; ++k) bs[k] = src[i + k];
    const V x = Isa::Load(bs);
    Isa::Store(bs, SinCosV<false>(x));
    Isa::Store(bc, SinCosV<true>(x));
    for (int k = 0; k < r; ++k) {
      dstSin[i + k] = bs[k];
      dstCos[i + k] = bc[k];
    }
  }
}

void Atan2(const float* y, const float* x, float* d, int n) {
  Binary(y, x, d, n, [](V a, V b) { return KALVO_SLEEF(atan2)(a, b); });
}

void Pow(const float* a, const float* b, float* d, int n) {
  Binary(a, b, d, n, [](V a, V b) { return KALVO_SLEEF(pow)(a, b); });
}

void Powx(const float* s, float* d, int n, float e) {
  const V ev = Isa::Set1(e);
  Unary(s, d, n, [ev](V v) { return KALVO_SLEEF(pow)(v, ev); });
}

}  // namespace

#define KALVO_VM_TABLE(FunctionName, TableName)                                                  \
  const kalvo::prims::detail::VmTable& FunctionName() {                                          \
    static constexpr kalvo::prims::detail::VmTable t = {                                         \
        TableName, Sqrt,  Cbrt, Exp,   Ln,    Log10, Sin,   Cos,    Tan,   Asin, Acos, Atan,     \
        Sinh,      Cosh,  Tanh, Asinh, Acosh, Atanh, SinCos, Atan2, Pow,  Powx};                 \
    return t;                                                                                    \
  }
