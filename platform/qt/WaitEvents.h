// Waiting on the main thread while the event loop keeps running, so that notices delivered on
// the main thread (queued calls, posted messages, timers) still arrive during the wait.
#pragma once

#include <functional>

namespace kalvo {

/// Delivers pending Qt events and queued messages once, then sleeps SleepMs milliseconds.
void ProcessEventsAndSleep(int SleepMs);
/// Repeats ProcessEventsAndSleep(SleepMs) until Done() is true or MaxWaits rounds have passed
/// (MaxWaits < 0: no limit). Returns Done() as it stands at the end.
bool WaitWithEvents(const std::function<bool()>& Done, int SleepMs = 20, int MaxWaits = -1);

}  // namespace kalvo
