// Element-wise loops built for the baseline instruction set (SSE2), run on every x86-64 processor.
#include "platform/prims/loops/ArithLoops.h"
#include "platform/prims/loops/ComplexLoops.h"
#include "platform/prims/loops/ConvertLoops.h"
#include "platform/prims/loops/ExtremeLoops.h"
#include "platform/prims/loops/FilterLoops.h"
#include "platform/prims/loops/LoopTable.h"
#include "platform/prims/loops/StatsLoops.h"
#include "platform/prims/loops/ThresholdLoops.h"

namespace kalvo::prims::detail {
KALVO_LOOP_TABLE(LoopsBase, "baseline")
}  // namespace kalvo::prims::detail
