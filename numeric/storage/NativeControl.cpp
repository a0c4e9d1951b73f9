/*
 * Passes thread count and buffer release on to MKL, remembering the last count exactly as given,
 * even when below 1.
 */
#include "numeric/storage/NativeControl.h"

#include <atomic>

#include "platform/lapack/Lapack.h"

namespace kalvo {

namespace {
std::atomic<int32_t> GNativeThreadCount{0};
}

void SetNativeThreadCount(int32_t N) {
  GNativeThreadCount.store(N, std::memory_order_relaxed);
  MKL_Set_Num_Threads(N);
}

int32_t NativeThreadCount() { return GNativeThreadCount.load(std::memory_order_relaxed); }

void FreeNativeBuffers() { MKL_FreeBuffers(); }

}  // namespace kalvo
