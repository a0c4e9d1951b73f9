#include "platform/qt/WaitEvents.h"

#include <QCoreApplication>
#include <chrono>
#include <thread>

#include "platform/rtl/MessageQueue.h"

namespace kalvo {

void ProcessEventsAndSleep(int SleepMs) {
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
  TMessageQueue::ProcessMessages();
  if (SleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(SleepMs));
}

bool WaitWithEvents(const std::function<bool()>& Done, int SleepMs, int MaxWaits) {
  for (int i = 0; !Done() && (MaxWaits < 0 || i < MaxWaits); ++i) ProcessEventsAndSleep(SleepMs);
  // One last round: the notice that ends the wait may have been queued during the final sleep.
  if (!Done()) ProcessEventsAndSleep(0);
  return Done();
}

}  // namespace kalvo
