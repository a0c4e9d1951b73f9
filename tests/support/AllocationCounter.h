// Counting the heap allocations of the calling thread through the address sanitizer's hooks
// (available only in sanitized builds: KALVO_COUNTS_ALLOCATIONS is then defined).
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KALVO_COUNTS_ALLOCATIONS 1

#include <atomic>
#include <cstddef>
#include <cstdint>

// The address sanitizer's allocation hooks (its runtime exports them; GCC ships no header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*Malloc)(const volatile void*, size_t),
                                                          void (*Free)(const volatile void*));

namespace kalvo::testing {

inline std::atomic<bool> GCountAllocations{false};
inline std::atomic<int64_t> GAllocations{0};
inline thread_local bool TCountThisThread = false;

inline void CountMalloc(const volatile void*, size_t) {
  if (GCountAllocations.load(std::memory_order_relaxed) && TCountThisThread) GAllocations.fetch_add(1);
}
inline void IgnoreFree(const volatile void*) {}

/// Installs the hooks once; false when the runtime refused them.
inline bool InstallAllocationHooks() {
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(CountMalloc, IgnoreFree) != 0;
  return installed;
}

/// Starts counting the calling thread's allocations from 0.
inline void StartCountingAllocations() {
  TCountThisThread = true;
  GAllocations = 0;
  GCountAllocations = true;
}

/// Stops counting; returns the allocations counted since the start.
inline int64_t StopCountingAllocations() {
  GCountAllocations = false;
  TCountThisThread = false;
  return GAllocations.load();
}

}  // namespace kalvo::testing
#endif
