// Plain loops: the compiler vectorises them; no restrict, so in-place calls are fine.
#include "platform/prims/Arith.h"

#include <cmath>

namespace kalvo::prims {
namespace {

template <class T, class Op>
inline void Map1(const T* src, T* dst, int len, Op op) {
  for (int i = 0; i < len; ++i) dst[i] = op(src[i]);
}

template <class T, class Op>
inline void Map2(const T* a, const T* b, T* dst, int len, Op op) {
  for (int i = 0; i < len; ++i) dst[i] = op(a[i], b[i]);
}

inline Cplx CMul(Cplx a, Cplx b) {
  return {a.Re * b.Re - a.Im * b.Im, a.Re * b.Im + a.Im * b.Re};
}

const auto kAdd = [](auto a, auto b) { return a + b; };
const auto kSub = [](auto a, auto b) { return a - b; };
const auto kMul = [](auto a, auto b) { return a * b; };
const auto kCAdd = [](Cplx a, Cplx b) { return Cplx{a.Re + b.Re, a.Im + b.Im}; };
const auto kCSub = [](Cplx a, Cplx b) { return Cplx{a.Re - b.Re, a.Im - b.Im}; };

}  // namespace

void Add_32f(const float* a, const float* b, float* dst, int len) { Map2(a, b, dst, len, kAdd); }
void Add_32fc(const Cplx* a, const Cplx* b, Cplx* dst, int len) { Map2(a, b, dst, len, kCAdd); }
void Add_32f_I(const float* src, float* srcDst, int len) { Map2(srcDst, src, srcDst, len, kAdd); }
void Add_32fc_I(const Cplx* src, Cplx* srcDst, int len) { Map2(srcDst, src, srcDst, len, kCAdd); }

void Sub_32f(const float* a, const float* b, float* dst, int len) { Map2(a, b, dst, len, kSub); }
void Sub_32fc(const Cplx* a, const Cplx* b, Cplx* dst, int len) { Map2(a, b, dst, len, kCSub); }
void Sub_32f_I(const float* src, float* srcDst, int len) { Map2(srcDst, src, srcDst, len, kSub); }
void Sub_32fc_I(const Cplx* src, Cplx* srcDst, int len) { Map2(srcDst, src, srcDst, len, kCSub); }

void Mul_32f(const float* a, const float* b, float* dst, int len) { Map2(a, b, dst, len, kMul); }
void Mul_32fc(const Cplx* a, const Cplx* b, Cplx* dst, int len) { Map2(a, b, dst, len, CMul); }
void Mul_32f_I(const float* src, float* srcDst, int len) { Map2(srcDst, src, srcDst, len, kMul); }
void Mul_32fc_I(const Cplx* src, Cplx* srcDst, int len) { Map2(srcDst, src, srcDst, len, CMul); }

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

void MulC_32f_I(float* srcDst, int len, float val) {
  Map1(srcDst, srcDst, len, [val](float x) { return x * val; });
}

void MulC_32fc_I(Cplx* srcDst, int len, Cplx val) {
  Map1(srcDst, srcDst, len, [val](Cplx z) { return CMul(z, val); });
}

void DivC_32f_I(float* srcDst, int len, float val) {
  Map1(srcDst, srcDst, len, [val](float x) { return x / val; });
}

void Sqr_32f(const float* src, float* dst, int len) {
  Map1(src, dst, len, [](float x) { return x * x; });
}
void Sqr_32fc(const Cplx* src, Cplx* dst, int len) {
  Map1(src, dst, len, [](Cplx z) { return CMul(z, z); });
}
void Sqr_32f_I(float* srcDst, int len) { Sqr_32f(srcDst, srcDst, len); }
void Sqr_32fc_I(Cplx* srcDst, int len) { Sqr_32fc(srcDst, srcDst, len); }

void Abs_32f(const float* src, float* dst, int len) {
  Map1(src, dst, len, [](float x) { return std::fabs(x); });
}
void Abs_32f_I(float* srcDst, int len) { Abs_32f(srcDst, srcDst, len); }

void Normalize_32f(const float* src, float* dst, int len, float sub, float div) {
  Map1(src, dst, len, [sub, div](float x) { return (x - sub) / div; });
}

}  // namespace kalvo::prims
