// Internal: loop bodies of the element-wise arithmetic, included by each instruction-set unit
// (Loops*.cpp) into its own anonymous namespace. Plain loops that the compiler vectorises; no
// restrict, so in-place calls are fine. Only builtins, no standard-library inline functions:
// a copy of those built for a wider instruction set could stand in for the baseline one at link
// time.
//
// A unit that defines KALVO_COMPLEX_PRODUCTS_ELSEWHERE brings its own Mul_32fc, Mul_32fc_I and
// MulC_32fc_I.
#pragma once

#include "platform/prims/Types.h"

namespace {
namespace loops {

using kalvo::prims::Cplx;

// Elements before Dst's next 64-byte boundary (at most Len): the loops do these one by one, so
// that the wide stores after them never split a cache line. Each element is computed alone, so
// where the split falls changes no result.
template <class T>
inline int Head(const T* dst, int len) {
  const auto misalign = reinterpret_cast<unsigned long>(dst) % 64;
  const int head = misalign % sizeof(T) ? 0 : static_cast<int>((64 - misalign) % 64 / sizeof(T));
  return head < len ? head : len;
}

template <class T, class Op>
inline void Map1(const T* src, T* dst, int len, Op op) {
  const int head = Head(dst, len);
  for (int i = 0; i < head; ++i) dst[i] = op(src[i]);
  for (int i = head; i < len; ++i) dst[i] = op(src[i]);
}

template <class T, class Op>
inline void Map2(const T* a, const T* b, T* dst, int len, Op op) {
  const int head = Head(dst, len);
  for (int i = 0; i < head; ++i) dst[i] = op(a[i], b[i]);
  for (int i = head; i < len; ++i) dst[i] = op(a[i], b[i]);
}

inline Cplx CMul(Cplx a, Cplx b) { return {a.Re * b.Re - a.Im * b.Im, a.Re * b.Im + a.Im * b.Re}; }

const auto kAdd = [](auto a, auto b) { return a + b; };
const auto kSub = [](auto a, auto b) { return a - b; };
const auto kMul = [](auto a, auto b) { return a * b; };
const auto kCAdd = [](Cplx a, Cplx b) { return Cplx{a.Re + b.Re, a.Im + b.Im}; };
const auto kCSub = [](Cplx a, Cplx b) { return Cplx{a.Re - b.Re, a.Im - b.Im}; };

void Add_32f(const float* a, const float* b, float* dst, int len) { Map2(a, b, dst, len, kAdd); }
void Add_32fc(const Cplx* a, const Cplx* b, Cplx* dst, int len) { Map2(a, b, dst, len, kCAdd); }
void Add_32f_I(const float* src, float* srcDst, int len) { Map2(srcDst, src, srcDst, len, kAdd); }
void Add_32fc_I(const Cplx* src, Cplx* srcDst, int len) { Map2(srcDst, src, srcDst, len, kCAdd); }

void Sub_32f(const float* a, const float* b, float* dst, int len) { Map2(a, b, dst, len, kSub); }
void Sub_32fc(const Cplx* a, const Cplx* b, Cplx* dst, int len) { Map2(a, b, dst, len, kCSub); }
void Sub_32f_I(const float* src, float* srcDst, int len) { Map2(srcDst, src, srcDst, len, kSub); }
void Sub_32fc_I(const Cplx* src, Cplx* srcDst, int len) { Map2(srcDst, src, srcDst, len, kCSub); }

void Mul_32f(const float* a, const float* b, float* dst, int len) { Map2(a, b, dst, len, kMul); }
#ifndef KALVO_COMPLEX_PRODUCTS_ELSEWHERE
void Mul_32fc(const Cplx* a, const Cplx* b, Cplx* dst, int len) { Map2(a, b, dst, len, CMul); }
#endif
void Mul_32f_I(const float* src, float* srcDst, int len) { Map2(srcDst, src, srcDst, len, kMul); }
#ifndef KALVO_COMPLEX_PRODUCTS_ELSEWHERE
void Mul_32fc_I(const Cplx* src, Cplx* srcDst, int len) { Map2(srcDst, src, srcDst, len, CMul); }
#endif

void Div_32f_A24(const float* num, const float* den, float* dst, int len) {
  Map2(num, den, dst, len, [](float a, float b) { return a / b; });
}

void Inv_32f_A24(const float* src, float* dst, int len) {
  Map1(src, dst, len, [](float x) { return 1.0f / x; });
}

void AddC_32fc_I(Cplx* srcDst, int len, Cplx val) {
  Map1(srcDst, srcDst, len, [val](Cplx z) { return kCAdd(z, val); });
}

void SubC_32fc_I(Cplx* srcDst, int len, Cplx val) {
  Map1(srcDst, srcDst, len, [val](Cplx z) { return kCSub(z, val); });
}

void SubCRev_32fc_I(Cplx* srcDst, int len, Cplx val) {
  Map1(srcDst, srcDst, len, [val](Cplx z) { return kCSub(val, z); });
}

void MulC_32f(const float* src, float* dst, int len, float val) {
  Map1(src, dst, len, [val](float x) { return x * val; });
}

void MulC_32f_I(float* srcDst, int len, float val) { MulC_32f(srcDst, srcDst, len, val); }

#ifndef KALVO_COMPLEX_PRODUCTS_ELSEWHERE
void MulC_32fc_I(Cplx* srcDst, int len, Cplx val) {
  Map1(srcDst, srcDst, len, [val](Cplx z) { return CMul(z, val); });
}
#endif

void DivC_32f_I(float* srcDst, int len, float val) {
  Map1(srcDst, srcDst, len, [val](float x) { return x / val; });
}

void MulCAdd_32f(const float* src, const float* add, float* dst, int len, float val) {
  Map2(src, add, dst, len, [val](float x, float y) { return x * val + y; });
}

void MulCSub_32f(const float* src, const float* sub, float* dst, int len, float val) {
  Map2(src, sub, dst, len, [val](float x, float y) { return x * val - y; });
}

void MulCAddC_32f(const float* src, float* dst, int len, float val, float add) {
  Map1(src, dst, len, [val, add](float x) { return x * val + add; });
}

void Sqr_32f(const float* src, float* dst, int len) {
  Map1(src, dst, len, [](float x) { return x * x; });
}
void Sqr_32fc(const Cplx* src, Cplx* dst, int len) {
  Map1(src, dst, len, [](Cplx z) { return CMul(z, z); });
}

void Abs_32f(const float* src, float* dst, int len) {
  Map1(src, dst, len, [](float x) { return __builtin_fabsf(x); });
}

void Normalize_32f(const float* src, float* dst, int len, float sub, float div) {
  Map1(src, dst, len, [sub, div](float x) { return (x - sub) / div; });
}

}  // namespace loops
}  // namespace
