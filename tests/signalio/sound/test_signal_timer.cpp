#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "signalio/sound/AudioSignal.h"

namespace kalvo::test {
namespace {

using namespace std::chrono_literals;

// Pumps the message queue for about Ms milliseconds.
void PumpFor(int Ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
  while (std::chrono::steady_clock::now() < end) {
    TMessageQueue::WaitMessage(5);
    ProcessMessages();
  }
}

TEST(SignalTimer, IntervalAndFrequencyDeriveEachOther) {
  TSignalTimer t(nullptr);
  EXPECT_EQ(t.Interval(), 1000u);
  EXPECT_EQ(t.Frequency(), 1.0f);
  t.SetFrequency(30);
  EXPECT_EQ(t.Interval(), 33u);
  EXPECT_EQ(t.Frequency(), 30.0f);
  t.SetInterval(30);
  EXPECT_EQ(t.Frequency(), 33.0f);
  t.SetFrequency(7.5f);
  EXPECT_EQ(t.Interval(), 133u);
  EXPECT_EQ(t.Frequency(), 7.5f);
}

// An event exists only with Enabled, a handler and a non-zero Interval; equal values do not
// re-arm, a handler assignment always does.
TEST(SignalTimer, ArmsOnlyWhenComplete) {
  TSignalTimer t(nullptr);
  t.SetEnabled(true);
  EXPECT_FALSE(t.Armed());
  t.SetOnTimer([](TObject*) {});
  EXPECT_TRUE(t.Armed());
  t.SetInterval(0);
  EXPECT_FALSE(t.Armed());
  t.SetInterval(50);
  const uint64_t armed = TMediaTimer::LastGeneration();
  t.SetInterval(50);
  t.SetResolution(10);
  t.SetFrequency(20);  // 1000/50: unchanged
  t.SetEnabled(true);
  EXPECT_EQ(TMediaTimer::LastGeneration(), armed);
  t.SetOnTimer([](TObject*) {});
  EXPECT_GT(TMediaTimer::LastGeneration(), armed);
  t.SetEnabled(false);
  EXPECT_FALSE(t.Armed());
  ProcessMessages();
}

// 10 ms ticks against a handler that stays busy until four more ticks are posted: the ticks
// queue up and run one after another.
TEST(SignalTimer, BusyHandlerQueuesTicks) {
  ProcessMessages();
  TSignalTimer t(nullptr);
  t.SetInterval(10);
  int calls = 0;
  t.SetOnTimer([&](TObject*) {
    if (++calls == 1)
      while (TMessageQueue::PendingCount() < 4) std::this_thread::sleep_for(1ms);
  });
  t.SetEnabled(true);
  while (TMessageQueue::PendingCount() == 0) TMessageQueue::WaitMessage(1000);
  ASSERT_TRUE(TMessageQueue::ProcessOneMessage());
  EXPECT_EQ(calls, 1);
  EXPECT_GE(TMessageQueue::PendingCount(), 4);
  ProcessMessages();
  EXPECT_GE(calls, 5);
  t.SetEnabled(false);
  // Ticks of the killed timer still queued are dropped.
  const int before = calls;
  PumpFor(30);
  EXPECT_EQ(calls, before);
}

// A raising handler disables the timer and its message reaches the message loop; a raising
// handler on the timer's thread is reported the same way and never leaves the thread.
TEST(SignalTimer, RaisingHandlerDisablesTimer) {
  for (bool inThread : {false, true}) {
    ProcessMessages();
    TSignalTimer t(nullptr);
    t.SetInterval(5);
    t.SetInThread(inThread);
    t.SetOnTimer([](TObject*) { throw Exception("handler failed"); });
    t.SetEnabled(true);
    bool caught = false;
    // The deadline only guards against a hang: each round waits for the next message.
    const auto guard = std::chrono::steady_clock::now() + 60s;
    while (!caught && std::chrono::steady_clock::now() < guard) {
      TMessageQueue::WaitMessage(10);
      try {
        ProcessMessages();
      } catch (const EKalvoException& e) {
        EXPECT_EQ(e.Message(), "handler failed");
        caught = true;
      }
    }
    EXPECT_TRUE(caught) << "InThread " << inThread;
    EXPECT_FALSE(t.Enabled());
    EXPECT_FALSE(t.Armed());
  }
}

// InThread runs the handler on the timer's thread.
TEST(SignalTimer, InThreadCallsOnTimerThread) {
  TSignalTimer t(nullptr);
  t.SetInterval(2);
  t.SetInThread(true);
  std::mutex m;
  std::condition_variable called;
  int calls = 0;
  bool otherThread = false;
  const auto main = std::this_thread::get_id();
  t.SetOnTimer([&](TObject*) {
    std::lock_guard lock(m);
    otherThread = std::this_thread::get_id() != main;
    ++calls;
    called.notify_one();
  });
  t.SetEnabled(true);
  {
    // Waits for the third call; the minute only guards against a hang.
    std::unique_lock lock(m);
    EXPECT_TRUE(called.wait_for(lock, 60s, [&] { return calls >= 3; })) << calls;
  }
  t.SetEnabled(false);
  std::lock_guard lock(m);
  EXPECT_TRUE(otherThread);
  EXPECT_EQ(TMessageQueue::PendingCount(), 0);
}

}  // namespace
}  // namespace kalvo::test
