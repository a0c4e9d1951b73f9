// Internal: loop bodies of the complex-to-real loops, included by each instruction-set unit
// (Loops*.cpp) into its own anonymous namespace; builtins only (see ArithLoops.h).
#pragma once

#include "platform/prims/Types.h"

namespace {
namespace loops {

using kalvo::prims::Cplx;

// |z|^2 is formed in double and rounded once to single, whose square root then errs by at most
// 0.75 ulp; that is twice as fast as a double square root. Only where the single |z|^2 would
// overflow, lose bits as a subnormal, or be NaN is the element redone in double (hypot gives
// |inf + i NaN| = inf).
void Magnitude_32fc(const Cplx* src, float* dst, int len) {
  constexpr float kMin = 1.17549435e-38f, kMax = 3.40282347e38f;
  int redo = 0;
  for (int i = 0; i < len; ++i) {
    const double x = src[i].Re, y = src[i].Im;
    const float n = static_cast<float>(x * x + y * y);
    dst[i] = __builtin_sqrtf(n);
    redo |= !((n >= kMin) & (n <= kMax)) & !((x == 0) & (y == 0));
  }
  if (!redo) return;
  for (int i = 0; i < len; ++i) {
    const double x = src[i].Re, y = src[i].Im;
    const float n = static_cast<float>(x * x + y * y);
    if (!((n >= kMin) & (n <= kMax)) & !((x == 0) & (y == 0))) dst[i] = static_cast<float>(__builtin_hypot(x, y));
  }
}

}  // namespace loops
}  // namespace
