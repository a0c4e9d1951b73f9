/*
 * Exercises the message queue through receivers whose handlers record what reaches them. Posts go
 * in through a receiver, and ProcessMessages or ProcessOneMessage then runs the handlers on the
 * calling thread. The queue and its pump callback are reached by static calls, so the tests share
 * them and the fixture resets both.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/rtl/MessageQueue.h"

namespace kalvo {

namespace {

// Each test starts from an empty queue and no pump.
class MessageQueueTest : public ::testing::Test {
protected:
  void SetUp() override {
    TMessageQueue::SetPump(nullptr);
    ProcessMessages();
  }
  // A pump may capture a test's locals by reference, so it has to go before anything else is
  // posted.
  void TearDown() override { TMessageQueue::SetPump(nullptr); }
};

}  // namespace

TEST_F(MessageQueueTest, DeliversEveryPostInOrderWithoutCoalescing) {
  std::vector<std::pair<uint32_t, intptr_t>> got;
  TMessageReceiver r([&](TMessage& m) { got.emplace_back(m.Msg, m.LParam); });
  r.Post(1, 0, 10);
  r.Post(1, 0, 10);  // the same message again is a second message
  r.Post(2, 0, 20);
  EXPECT_TRUE(got.empty());  // nothing happens before the queue is processed
  EXPECT_EQ(TMessageQueue::PendingCount(), 3);
  EXPECT_EQ(ProcessMessages(), 3);
  EXPECT_EQ(got, (std::vector<std::pair<uint32_t, intptr_t>>{{1, 10}, {1, 10}, {2, 20}}));
  EXPECT_EQ(ProcessMessages(), 0);
}

TEST_F(MessageQueueTest, MessagesPostedWhileProcessingAreDeliveredInTheSameCall) {
  int n = 0;
  std::unique_ptr<TMessageReceiver> r;
  // The handler captures the pointer r by reference and so can post only once make_unique has
  // returned. Message 1 posts 2, 2 posts 3, and 3 posts nothing: three deliveries.
  r = std::make_unique<TMessageReceiver>([&](TMessage& m) {
    ++n;
    if (m.Msg < 3) r->Post(m.Msg + 1);
  });
  r->Post(1);
  EXPECT_EQ(ProcessMessages(), 3);
  EXPECT_EQ(n, 3);
}

TEST_F(MessageQueueTest, DestroyedReceiverGetsNothing) {
  int a = 0, b = 0;
  auto ra = std::make_unique<TMessageReceiver>([&](TMessage&) { ++a; });
  TMessageReceiver rb([&](TMessage&) { ++b; });
  ra->Post(1);
  rb.Post(1);
  ra->Post(1);
  ra.reset();
  EXPECT_EQ(ProcessMessages(), 1);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
}

TEST_F(MessageQueueTest, HandlerMayDestroyItsReceiver) {
  int n = 0;
  std::unique_ptr<TMessageReceiver> r;
  r = std::make_unique<TMessageReceiver>([&](TMessage&) {
    ++n;
    // Nothing captured is used after this line, since the closure may be gone with its receiver.
    r.reset();
  });
  r->Post(1);
  r->Post(2);
  EXPECT_EQ(ProcessMessages(), 1);  // the second message went with the receiver
  EXPECT_EQ(n, 1);
}

TEST_F(MessageQueueTest, PostsFromOtherThreadsKeepTheirOrderAndWakeThePump) {
  constexpr int kThreads = 4, kPerThread = 500;
  std::atomic<int> wakes{0};
  TMessageQueue::SetPump([&] { ++wakes; });
  std::vector<std::vector<int>> seen(kThreads);
  // WParam is the posting thread's index and LParam its running number, so order is checked per
  // thread; the interleaving between threads is not fixed.
  TMessageReceiver r([&](TMessage& m) { seen[m.WParam].push_back(static_cast<int>(m.LParam)); });
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&r, t] {
      for (int i = 0; i < kPerThread; ++i) r.Post(7, static_cast<uintptr_t>(t), i);
    });
  int delivered = 0;
  while (delivered < kThreads * kPerThread) {
    // A wait that finds nothing ends the loop, so a lost message fails the counts below instead of
    // hanging the test.
    if (TMessageQueue::WaitMessage(1000)) delivered += ProcessMessages();
    else break;
  }
  for (auto& th : threads) th.join();
  delivered += ProcessMessages();
  EXPECT_EQ(delivered, kThreads * kPerThread);
  // The pump is called once for each post, 4 * 500 = 2000 times, however many messages are already
  // pending.
  EXPECT_EQ(wakes.load(), kThreads * kPerThread);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread));
    for (int i = 0; i < kPerThread; ++i) EXPECT_EQ(seen[t][i], i);
  }
}

TEST_F(MessageQueueTest, WaitMessageTimesOutOnAnEmptyQueue) {
  EXPECT_FALSE(TMessageQueue::WaitMessage(10));
  TMessageReceiver r([](TMessage&) {});
  r.Post(1);
  // A pending message satisfies even a zero timeout, and waiting does not consume it:
  // ProcessOneMessage still finds it.
  EXPECT_TRUE(TMessageQueue::WaitMessage(0));
  EXPECT_TRUE(TMessageQueue::ProcessOneMessage());
  EXPECT_FALSE(TMessageQueue::ProcessOneMessage());
}

}  // namespace kalvo
