// Periodic timer on a thread of its own that sleeps to absolute times (period k ends at
// start + k·Interval, so lateness does not accumulate) and calls its callback once per period.
// Every timer carries a generation number: the callback receives it, so that ticks a killed
// timer had already posted can be told apart from those of the timer armed after it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace kalvo {

/// One periodic event.
class TMediaTimer {
public:
  /// Called on the timer's thread with the timer's generation.
  using TTickProc = std::function<void(uint64_t Generation)>;

  /// Starts ticking every IntervalMs milliseconds (at least 1). Raises std::system_error when
  /// the thread cannot be started.
  TMediaTimer(uint32_t IntervalMs, TTickProc Tick);
  /// Stops the thread and waits for it; no tick runs after this returns.
  ~TMediaTimer();
  TMediaTimer(const TMediaTimer&) = delete;
  TMediaTimer& operator=(const TMediaTimer&) = delete;

  uint64_t Generation() const { return FGeneration; }
  /// Every generation number handed out so far is at most this.
  static uint64_t LastGeneration();

private:
  void Run();

  uint32_t FInterval;
  TTickProc FTick;
  uint64_t FGeneration;
  std::mutex FLock;
  std::condition_variable FWake;
  bool FStop = false;
  std::thread FThread;
};

}  // namespace kalvo
