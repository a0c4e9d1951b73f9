#include "kernels/OmpControl.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {
std::atomic<int32_t> gBlockTime{-1};
}

// The BLAS that carries the library's parallel regions reads its spin setting from the environment
// when its thread pool starts; the value is recorded and handed to the environment so that a pool
// started afterwards honours it.
void okmp_set_blocktime(int32_t Milliseconds) {
  if (gBlockTime.exchange(Milliseconds) == Milliseconds) return;
  char text[16];
  std::snprintf(text, sizeof text, "%dms", static_cast<int>(Milliseconds));
  setenv("KMP_BLOCKTIME", text, 1);
}
