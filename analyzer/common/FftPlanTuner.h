// Measures, while a program runs, the FFT plans of transforms that started on quick plans: their
// next transforms run on the measured plans, and the wisdom file keeps them for later starts.
// The measuring runs on a thread of its own at the lowest priority, so the window stays
// responsive and the program's own work goes first; every round has a small time budget, so
// closing the program waits for at most one measurement.
#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <thread>

namespace kalvo {

class TFftPlanTuner : public QObject {
public:
  /// Looks for plans to measure every IntervalMs while the event loop runs.
  explicit TFftPlanTuner(int IntervalMs = 5000, double BudgetSeconds = 1.0);
  /// Waits for a measurement that runs.
  ~TFftPlanTuner() override;

  /// Plans measured so far.
  int32_t Measured() const { return FMeasured.load(); }
  /// True while a round of measuring runs.
  bool Measuring() const { return FMeasuring.load(); }

private:
  void Tick();

  QTimer FTimer;
  double FBudget;
  std::thread FThread;
  std::atomic<bool> FMeasuring{false};
  std::atomic<int32_t> FMeasured{0};
};

}  // namespace kalvo
