#include <cmath>
#include <system_error>

#include "signalio/sound/AudioSignal.h"

namespace kalvo {

namespace {

// A tick posted to the main thread; WParam is the generation of the timer that posted it.
constexpr uint32_t WM_TIMER = 0x113;
// A handler raised on the timer's thread; reported on the main thread like a raising tick.
constexpr uint32_t WM_TIMER_FAILED = 0x401;

}  // namespace

TSignalTimer::TSignalTimer(TComponent* AOwner)
    : TKalComponent(AOwner), FWindow([this](TMessage& M) { HandleMessage(M); }) {}

TSignalTimer::~TSignalTimer() {
  FEnabled = false;
  UpdateTimer();
}

void TSignalTimer::DeclareProperties(TPropertyBuilder<TSignalTimer>& P) {
  P.Bool("Enabled", &TSignalTimer::Enabled, &TSignalTimer::SetEnabled, false);
  P.Int("Interval", &TSignalTimer::Interval, &TSignalTimer::SetInterval, 1000);
  P.Int("Resolution", &TSignalTimer::Resolution, &TSignalTimer::SetResolution, 10);
  P.Single("Frequency", &TSignalTimer::Frequency, &TSignalTimer::SetFrequency);
  P.Event("OnTimer");
  P.Bool("InThread", &TSignalTimer::InThread, &TSignalTimer::SetInThread, false);
}

void TSignalTimer::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  UpdateTimer();
}

void TSignalTimer::SetInterval(uint32_t Value) {
  if (Value == FInterval) return;
  FInterval = Value;
  FFrequency = Value ? std::round(1000.0f / TSample(Value)) : 0;
  UpdateTimer();
}

void TSignalTimer::SetResolution(uint32_t Value) {
  if (Value == FResolution) return;
  FResolution = Value;
  UpdateTimer();
}

void TSignalTimer::SetFrequency(TSample Value) {
  if (Value == FFrequency) return;
  FFrequency = Value;
  const double interval = Value > 0 ? std::round(1000.0 / double(Value)) : 0;
  FInterval = interval < 4294967295.0 ? static_cast<uint32_t>(interval) : 0;
  UpdateTimer();
}

void TSignalTimer::SetOnTimer(TNotifyEvent Value) {
  // The timer's thread may be calling the handler: it is stopped before the handler changes.
  FTimer.reset();
  FOnTimer = std::move(Value);
  UpdateTimer();
}

void TSignalTimer::UpdateTimer() {
  FTickCount = 0;
  FTimer.reset();
  if (FInterval == 0 || !FEnabled || !FOnTimer) return;
  try {
    FTimer = std::make_unique<TMediaTimer>(FInterval, [this](uint64_t Generation) { Tick(Generation); });
  } catch (const std::system_error&) {
    throw EOutOfResources("Unable to create MM timer!");
  }
  FGeneration = FTimer->Generation();
}

void TSignalTimer::Tick(uint64_t Generation) {
  if (FInThread) {
    if (ComponentState() != TComponentState{csDestroying} && FOnTimer) {
      // Nothing may leave the timer's thread: a raising handler is reported on the main thread.
      try {
        FOnTimer(this);
      } catch (const std::exception& e) {
        {
          std::lock_guard<std::mutex> g(FErrorLock);
          FThreadError = e.what();
        }
        FWindow.Post(WM_TIMER_FAILED, Generation);
      } catch (...) {
        {
          std::lock_guard<std::mutex> g(FErrorLock);
          FThreadError = "Unknown exception in timer handler";
        }
        FWindow.Post(WM_TIMER_FAILED, Generation);
      }
    }
  } else {
    FWindow.Post(WM_TIMER, Generation);
  }
  ++FTickCount;
}

void TSignalTimer::HandleMessage(TMessage& Message) {
  // Ticks of a killed timer are still queued: only the current timer's count.
  if (!FTimer || Message.WParam != FGeneration) return;
  if (Message.Msg == WM_TIMER) {
    if (ComponentState().Contains(csDestroying) || !FOnTimer) return;
    try {
      FOnTimer(this);
    } catch (const Exception& e) {
      SetEnabled(false);
      RaiseKalvoError(e.Message());
    }
  } else if (Message.Msg == WM_TIMER_FAILED) {
    std::string text;
    {
      std::lock_guard<std::mutex> g(FErrorLock);
      text = FThreadError;
    }
    SetEnabled(false);
    RaiseKalvoError(text);
  }
}

}  // namespace kalvo
