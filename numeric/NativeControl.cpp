#include "numeric/NativeControl.h"

#include <atomic>

namespace kalvo {

namespace {
std::atomic<int32_t> GNativeThreadCount{0};
}

// The BLAS layer's thread control is wired in here; until it is linked, the count is recorded.
void SetNativeThreadCount(int32_t N) { GNativeThreadCount.store(N, std::memory_order_relaxed); }

int32_t NativeThreadCount() { return GNativeThreadCount.load(std::memory_order_relaxed); }

// The BLAS layer's buffer release is wired in here; until it is linked there is nothing to free.
void FreeNativeBuffers() {}

}  // namespace kalvo
