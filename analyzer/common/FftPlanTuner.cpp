#include "analyzer/common/FftPlanTuner.h"

#include <sys/resource.h>
#include <unistd.h>

#include "platform/fft/FftDescriptor.h"

namespace kalvo {

TFftPlanTuner::TFftPlanTuner(int IntervalMs, double BudgetSeconds) : FBudget(BudgetSeconds) {
  FTimer.setInterval(IntervalMs);
  QObject::connect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
  FTimer.start();
}

TFftPlanTuner::~TFftPlanTuner() {
  FTimer.stop();
  if (FThread.joinable()) FThread.join();
}

void TFftPlanTuner::Tick() {
  if (FMeasuring.load()) return;
  if (FThread.joinable()) FThread.join();  // the last round has ended
  if (FftPendingPlanCount() == 0) return;
  FMeasuring = true;
  FThread = std::thread([this] {
    // Lowest priority for this thread only: a measurement times transforms, and the program's
    // own work should not wait for it.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
    try {
      FMeasured += FftMeasurePendingPlans(FBudget);
    } catch (...) {
      // Plans not measured stay quick plans; nothing else depends on them.
    }
    FMeasuring = false;
  });
}

}  // namespace kalvo
