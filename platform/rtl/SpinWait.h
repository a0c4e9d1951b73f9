// The waiting side of a spin lock, shared by the spin locks of the object cache and the FFT cache.
#pragma once

#include <thread>

#include <immintrin.h>

namespace kalvo {

/// Takes a spin lock found held: spins on a plain read of IsFree (no bus traffic while the lock is
/// held), pausing, then yields the processor after a while so that a preempted holder can run.
template <class L> void SpinUntilLocked(L& Lock) {
  for (int spins = 0;; ++spins) {
    if (Lock.IsFree() && Lock.try_lock()) return;
    if (spins < 64)
      _mm_pause();
    else
      std::this_thread::yield();
  }
}

}  // namespace kalvo
