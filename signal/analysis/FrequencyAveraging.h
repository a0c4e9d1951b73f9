// Averaging of successive spectra: linear, exponential, peak hold and peak-and-decay, with
// optional per-bin standard deviations and confidence limits.
#pragma once

#include <cstdint>
#include <memory>

#include "numeric/Kalvo.h"
#include "signal/analysis/AnalysisTypes.h"
#include "signal/tools/FrequencyDomain.h"

namespace kalvo {


/// The averaging engine of a spectrum analyzer: combines the owner's amplitude and phase
/// spectra into an averaged spectrum, either after every spectrum (Recursive) or as sums that
/// Finish turns into means at the end of a run.
class TSpectrumStats : public TPersistent {
  KALVO_CLASS(TSpectrumStats, TPersistent)

  /// Owner: the analyzer whose spectra are averaged.
  explicit TSpectrumStats(TSpectrum* AOwner);
  ~TSpectrumStats() override;

  static void DeclareProperties(TPropertyBuilder<TSpectrumStats>& P);
  TPersistent* GetOwner() override { return FOwner; }

  /// Combines the owner's current spectrum: the running update or, without Recursive, the sums.
  virtual void Update();
  /// Block mode: turns the sums into the mean, standard deviations and limits.
  virtual void Finish();
  /// Restarts: Averaged 0; the peak modes also zero their hold counters and the held spectrum.
  void Reset();

  /// The averaged spectrum.
  TSpectrum* AveragedSpectrum() const { return FAverage.get(); }

  TAveraging Averaging() const { return FAveraging; }
  /// On change restarts averaging.
  void SetAveraging(TAveraging Value);
  /// Target count of the finite modes, hold time of peak hold.
  uint32_t Averages() const { return FAverages; }
  void SetAverages(uint32_t Value) { FAverages = Value; }
  /// Spectra combined so far.
  uint32_t Averaged() const { return FAveraged; }
  void SetAveraged(uint32_t Value) { FAveraged = Value; }
  /// Time constant (in spectra) of the exponential and decaying modes; on change stores at
  /// least 1 and restarts averaging.
  int ExpDecay() const { return FExpDecay; }
  void SetExpDecay(int Value);
  bool Recursive() const { return FRecursive; }
  void SetRecursive(bool Value) { FRecursive = Value; }
  bool CalcStdDev() const { return FCalcStdDev; }
  /// On change stores; True restarts averaging.
  void SetCalcStdDev(bool Value);
  bool CalcLimits() const { return FCalcLimits; }
  void SetCalcLimits(bool Value) { FCalcLimits = Value; }
  /// Percent; stored clamped to 1..99.99999, and the limit factor derived from it.
  TSample ConfidenceInterval() const { return FConfidenceInterval; }
  void SetConfidenceInterval(TSample Value);
  /// Factor of the standard deviation that gives the limits (2.5758 for 99 %).
  TSample LimitFactor() const { return FLimitFactor; }

  /// Amplitude and phase standard deviations while CalcStdDev is set.
  TVecList* StdDev() const { return FStdDev.get(); }
  TVecList* LowerLimit() const { return FLowerLimit.get(); }
  TVecList* UpperLimit() const { return FUpperLimit.get(); }
  void IgnoreList(TVecList*) {}

private:
  /// The analyzer averages complex values itself and counts them.
  bool ComplexMode() const;
  void RunningUpdate();
  void BlockUpdate();
  /// Steps shared by both updates: a change of length or sampling frequency restarts, and the
  /// deviation lists are emptied without CalcStdDev.
  void CheckFormat(const TSpectrum& A);
  /// The first spectrum of a linear or exponential average (and of the sums).
  void StartMean(TSpectrum& A);
  /// Adds A's squared amplitude and phase to the sums.
  void AddSquares(TSpectrum& A);
  /// StdDev from the sums and M (holding the sum of N spectra).
  void DeviationsFromSums(uint32_t N);
  /// Upper and lower limits about the mean M.
  void Limits();
  /// M takes A's format and is cleared; with Counters the hold counters are sized and zeroed.
  void StartHold(const TSpectrum& A, bool Counters);
  void PeakHold(TSpectrum& A);
  void PeakAndDecay(TSpectrum& A);

  TSpectrum* FOwner;
  std::unique_ptr<TSpectrum> FAverage;
  std::unique_ptr<TVecList> FSums;
  std::unique_ptr<TVecList> FStdDev;
  std::unique_ptr<TVecList> FLowerLimit;
  std::unique_ptr<TVecList> FUpperLimit;
  TAveraging FAveraging = avNone;
  uint32_t FAverages = 30;
  uint32_t FAveraged = 0;
  int FExpDecay = 5;
  bool FRecursive = true;
  bool FCalcStdDev = false;
  bool FCalcLimits = false;
  TSample FConfidenceInterval = 99;
  TSample FLimitFactor = 0;
};

}  // namespace kalvo
