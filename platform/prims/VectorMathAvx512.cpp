// Vector-math loops for AVX-512F (16 lanes); this unit is compiled with -mavx512f and is only
// entered after the processor check in VectorMath.cpp.
#include <immintrin.h>
#include <sleef.h>

namespace {
struct Isa {
  using V = __m512;
  static constexpr int W = 16;
  static V Load(const float* p) { return _mm512_loadu_ps(p); }
  static void Store(float* p, V v) { _mm512_storeu_ps(p, v); }
  static V Set1(float x) { return _mm512_set1_ps(x); }
  // The masked form: the plain one trips a false uninitialised-value warning in GCC 12.
  static V Sqrt(V v) { return _mm512_mask_sqrt_ps(v, 0xFFFF, v); }
  static constexpr bool kFma = true;
  static V Fma(V a, V b, V c) { return _mm512_fmadd_ps(a, b, c); }
  /// One bit per lane: its sign bit (all ones in a comparison mask).
  static int SignBits(V v) { return _mm512_cmplt_epi32_mask(_mm512_castps_si512(v), _mm512_setzero_si512()); }
};
}  // namespace

#define KALVO_SLEEF(fn) Sleef_##fn##f16_u10avx512f
#include "platform/prims/VmLoops.h"

namespace kalvo::prims::detail {
KALVO_VM_TABLE(VmTableAvx512Unchecked, "avx512")
}  // namespace kalvo::prims::detail
