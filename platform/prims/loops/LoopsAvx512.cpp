// Element-wise loops built for AVX-512F (compiled with -mavx512f); only entered after the
// processor check in LoopTable.cpp.
//
// The complex products come from the AVX2 build: GCC 12 vectorises them here with fused
// multiply-adds (its complex-multiplication pattern ignores -ffp-contract=off), which would round
// differently from the other builds.
#define KALVO_COMPLEX_PRODUCTS_ELSEWHERE
#include "platform/prims/loops/ArithLoops.h"
#include "platform/prims/loops/ComplexLoops.h"
#include "platform/prims/loops/ConvertLoops.h"
#include "platform/prims/loops/ExtremeLoops.h"
#include "platform/prims/loops/FilterLoops.h"
#include "platform/prims/loops/LoopTable.h"
#include "platform/prims/loops/StatsLoops.h"
#include "platform/prims/loops/ThresholdLoops.h"

namespace {
namespace loops {
// Every processor with AVX-512F has AVX2 (LoopsAvx512 checks both).
void Mul_32fc(const Cplx* a, const Cplx* b, Cplx* dst, int len) {
  kalvo::prims::detail::LoopsAvx2Unchecked().Mul_32fc(a, b, dst, len);
}
void Mul_32fc_I(const Cplx* src, Cplx* srcDst, int len) {
  kalvo::prims::detail::LoopsAvx2Unchecked().Mul_32fc_I(src, srcDst, len);
}
void MulC_32fc_I(Cplx* srcDst, int len, Cplx val) {
  kalvo::prims::detail::LoopsAvx2Unchecked().MulC_32fc_I(srcDst, len, val);
}
}  // namespace loops
}  // namespace

namespace kalvo::prims::detail {
KALVO_LOOP_TABLE(LoopsAvx512Unchecked, "avx512")
}  // namespace kalvo::prims::detail
