// Element-wise loops built for AVX2 (compiled with -mavx2); only entered after the processor check in
// LoopTable.cpp.
#include "platform/prims/loops/ArithLoops.h"
#include "platform/prims/loops/ComplexLoops.h"
#include "platform/prims/loops/ConvertLoops.h"
#include "platform/prims/loops/ExtremeLoops.h"
#include "platform/prims/loops/FilterLoops.h"
#include "platform/prims/loops/LoopTable.h"
#include "platform/prims/loops/StatsLoops.h"
#include "platform/prims/loops/ThresholdLoops.h"

namespace kalvo::prims::detail {
KALVO_LOOP_TABLE(LoopsAvx2Unchecked, "avx2")
}  // namespace kalvo::prims::detail
