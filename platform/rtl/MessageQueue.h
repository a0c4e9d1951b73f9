// Main-thread message queue: any thread posts a message to a receiver, the main thread delivers
// pending messages in posting order. Every post is one queued message; nothing is coalesced.
// The host decides how the queue is pumped: the GUI programs install a pump that schedules
// ProcessMessages on their event loop, tests call ProcessMessages themselves.
#pragma once

#include <cstdint>
#include <functional>

namespace kalvo {

/// A posted message: a number and two pointer-sized arguments.
struct TMessage {
  uint32_t Msg = 0;
  uintptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;
};

/// Handles messages posted to it, on the thread that processes the queue (the hidden window of
/// a component that receives device notifications). Destroying a receiver drops the messages
/// still queued for it.
class TMessageReceiver {
public:
  /// Handler runs for every message posted or sent to this receiver.
  explicit TMessageReceiver(std::function<void(TMessage& Message)> Handler);
  ~TMessageReceiver();
  TMessageReceiver(const TMessageReceiver&) = delete;
  TMessageReceiver& operator=(const TMessageReceiver&) = delete;

  /// Queues a message for this receiver (any thread).
  void Post(uint32_t Msg, uintptr_t WParam = 0, intptr_t LParam = 0);
  /// Delivers a message at once, on the calling thread.
  void Send(TMessage& Message);

private:
  friend class TMessageQueue;
  std::function<void(TMessage&)> FHandler;
};

/// The process-wide queue.
class TMessageQueue {
public:
  /// Called after every post, on the posting thread: wakes the host's event loop so that it
  /// calls ProcessMessages on the main thread. Empty: nothing is woken (callers pump by hand).
  static void SetPump(std::function<void()> Wake);
  /// Queues Message for Receiver (any thread).
  static void Post(TMessageReceiver* Receiver, const TMessage& Message);
  /// Delivers pending messages in posting order until none is left, also those posted while
  /// it runs; returns how many were delivered. Main thread only.
  static int ProcessMessages();
  /// Delivers the oldest pending message, if any; true when one was delivered.
  static bool ProcessOneMessage();
  /// Waits up to TimeoutMs milliseconds for a message to be pending; true when one is.
  static bool WaitMessage(int TimeoutMs);
  /// Number of pending messages.
  static int PendingCount();
  /// Drops the pending messages of Receiver.
  static void RemoveMessages(TMessageReceiver* Receiver);
};

/// Shorthand for TMessageQueue::ProcessMessages.
inline int ProcessMessages() { return TMessageQueue::ProcessMessages(); }

}  // namespace kalvo
