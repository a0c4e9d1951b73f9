// Vector-math loops with 4 lanes; SLEEF's dispatching entry points pick SSE2, SSE4.1 or AVX2
// code inside, so this table runs on every x86-64 processor.
#include <immintrin.h>
#include <sleef.h>

namespace {
struct Isa {
  using V = __m128;
  static constexpr int W = 4;
  static V Load(const float* p) { return _mm_loadu_ps(p); }
  static void Store(float* p, V v) { _mm_storeu_ps(p, v); }
  static V Set1(float x) { return _mm_set1_ps(x); }
  static V Sqrt(V v) { return _mm_sqrt_ps(v); }
  static constexpr bool kFma = false;
  /// One bit per lane: its sign bit (all ones in a comparison mask).
  static int SignBits(V v) { return _mm_movemask_ps(v); }
};
}  // namespace

#define KALVO_SLEEF(fn) Sleef_##fn##f4_u10
#include "platform/prims/VmLoops.h"

namespace kalvo::prims::detail {
KALVO_VM_TABLE(VmTableSse, "sse")
}  // namespace kalvo::prims::detail
