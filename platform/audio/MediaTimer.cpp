/*
 * Runs a callback on a background thread at steady-clock deadlines until the destructor sets
 * FStop, wakes the wait and joins.
 */
#include "platform/audio/MediaTimer.h"

#include <chrono>

namespace kalvo {

namespace {

std::atomic<uint64_t> Generations{0};

}  // namespace

TMediaTimer::TMediaTimer(uint32_t IntervalMs, TTickProc Tick)
    : FInterval(IntervalMs ? IntervalMs : 1), FTick(std::move(Tick)), FGeneration(++Generations) {
  FThread = std::thread([this] { Run(); });
}

TMediaTimer::~TMediaTimer() {
  {
    std::lock_guard<std::mutex> g(FLock);
    FStop = true;
  }
  FWake.notify_all();
  if (FThread.joinable()) FThread.join();
}

uint64_t TMediaTimer::LastGeneration() { return Generations.load(); }

void TMediaTimer::Run() {
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::milliseconds(FInterval);
  auto next = Clock::now() + period;
  std::unique_lock<std::mutex> g(FLock);
  while (!FStop) {
    if (FWake.wait_until(g, next, [this] { return FStop; })) break;
    // The callback runs unlocked, so the destructor can set FStop during a tick.
    g.unlock();
    FTick(FGeneration);
    g.lock();
    // After a slow callback, overdue ticks follow at once until the schedule is caught up.
    next += period;
  }
}

}  // namespace kalvo
