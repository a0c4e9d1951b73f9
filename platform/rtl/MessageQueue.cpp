/*
 * Keeps posted messages in one mutex-guarded deque shared by the whole process and runs their
 * handlers on the thread that drains it. Post appends at the back, wakes threads blocked in
 * WaitMessage and calls the pump; ProcessOneMessage takes from the front. Handlers and the pump
 * run with the lock released, because either may call back into the queue.
 */
#include "platform/rtl/MessageQueue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace kalvo {

namespace {

struct TPending {
  TMessageReceiver* Receiver;
  TMessage Message;
};

struct TQueueState {
  std::mutex Lock;
  std::condition_variable Posted;
  std::deque<TPending> Messages;
  std::function<void()> Pump;
};

TQueueState& State() {
  static TQueueState s;
  return s;
}

}  // namespace

TMessageReceiver::TMessageReceiver(std::function<void(TMessage&)> Handler) : FHandler(std::move(Handler)) {}

TMessageReceiver::~TMessageReceiver() { TMessageQueue::RemoveMessages(this); }

void TMessageReceiver::Post(uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
  TMessage m;
  m.Msg = Msg;
  m.WParam = WParam;
  m.LParam = LParam;
  TMessageQueue::Post(this, m);
}

void TMessageReceiver::Send(TMessage& Message) {
  if (FHandler) FHandler(Message);
}

void TMessageQueue::SetPump(std::function<void()> Wake) {
  auto& s = State();
  std::lock_guard<std::mutex> g(s.Lock);
  s.Pump = std::move(Wake);
}

void TMessageQueue::Post(TMessageReceiver* Receiver, const TMessage& Message) {
  auto& s = State();
  std::function<void()> pump;
  {
    std::lock_guard<std::mutex> g(s.Lock);
    s.Messages.push_back({Receiver, Message});
    pump = s.Pump;
  }
  s.Posted.notify_all();
  // Runs the copy after unlocking: a pump that processes or posts at once would otherwise block on
  // the non-recursive mutex.
  if (pump) pump();
}

bool TMessageQueue::ProcessOneMessage() {
  auto& s = State();
  TPending p;
  std::function<void(TMessage&)> handler;
  {
    // A receiver's destructor needs this same lock to drop its entries, so FHandler still exists
    // while it is copied here.
    std::lock_guard<std::mutex> g(s.Lock);
    if (s.Messages.empty()) return false;
    p = s.Messages.front();
    s.Messages.pop_front();
    // A handler may destroy its own receiver: call a copy, not the receiver's member.
    handler = p.Receiver->FHandler;
  }
  if (handler) handler(p.Message);
  return true;
}

int TMessageQueue::ProcessMessages() {
  // Deliveries made by a nested call from within a handler count in that call's result, not in
  // this one.
  int n = 0;
  while (ProcessOneMessage()) ++n;
  return n;
}

bool TMessageQueue::WaitMessage(int TimeoutMs) {
  auto& s = State();
  std::unique_lock<std::mutex> g(s.Lock);
  // The predicate is tested before sleeping, so an already queued message returns true at once.
  return s.Posted.wait_for(g, std::chrono::milliseconds(TimeoutMs), [&] { return !s.Messages.empty(); });
}

int TMessageQueue::PendingCount() {
  auto& s = State();
  std::lock_guard<std::mutex> g(s.Lock);
  return static_cast<int>(s.Messages.size());
}

void TMessageQueue::RemoveMessages(TMessageReceiver* Receiver) {
  auto& s = State();
  std::lock_guard<std::mutex> g(s.Lock);
  std::erase_if(s.Messages, [Receiver](const TPending& p) { return p.Receiver == Receiver; });
}

}  // namespace kalvo
