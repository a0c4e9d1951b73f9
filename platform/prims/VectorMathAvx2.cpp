// Vector-math loops for AVX2 with FMA (8 lanes); this unit is compiled with -mavx2 -mfma and is
// only entered after the processor check in VectorMath.cpp.
#include <immintrin.h>
#include <sleef.h>

namespace {
struct Isa {
  using V = __m256;
  static constexpr int W = 8;
  static V Load(const float* p) { return _mm256_loadu_ps(p); }
  static void Store(float* p, V v) { _mm256_storeu_ps(p, v); }
  static V Set1(float x) { return _mm256_set1_ps(x); }
  static V Sqrt(V v) { return _mm256_sqrt_ps(v); }
  static constexpr bool kFma = true;
  static V Fma(V a, V b, V c) { return _mm256_fmadd_ps(a, b, c); }
  /// One bit per lane: its sign bit (all ones in a comparison mask).
  static int SignBits(V v) { return _mm256_movemask_ps(v); }
};
}  // namespace

#define KALVO_SLEEF(fn) Sleef_##fn##f8_u10avx2
#include "platform/prims/VmLoops.h"

namespace kalvo::prims::detail {
KALVO_VM_TABLE(VmTableAvx2Unchecked, "avx2")
}  // namespace kalvo::prims::detail
