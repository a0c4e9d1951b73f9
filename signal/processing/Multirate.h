// Multirate filters of a single-channel signal: power-of-two interpolation and decimation by
// cascades of two-times half-band stages and one final low-pass stage, and resampling by any
// real factor with a polyphase table interpolated linearly between phases.
//
// Every component keeps its filter memory between blocks, so consecutive blocks form one
// continuous stream. Frequencies are normalised to the Nyquist frequency (1.0) of the rate at
// which a filter runs. Delays are group delays in output samples.
#pragma once

#include <memory>
#include <vector>

#include "signal/tools/Signal.h"
#include "signal/utils/FilterStates.h"

namespace kalvo {

/// Largest rate-change factor of the cascades (and of the rate converters): 2^20.
inline constexpr int MaxRateFactor = 1 << 20;

/// H := the equiripple half-band low-pass (edges 0.25 and 0.75 of Nyquist, odd length) for the
/// linear deviation Ripple; a negligible first and last tap are dropped.
void DesignHalfBandTaps(TVec& H, double Ripple);
/// H := the Kaiser low-pass (odd length) with the transition band Pass..Stop (1 = Nyquist) for
/// Ripple; a negligible first and last tap are dropped.
void DesignMultirateLowpass(TVec& H, double Pass, double Stop, double Ripple);

/// Base of the interpolator and the decimator: designs the half-band and the low-pass filter and
/// owns the stage table.
class TSignalMultiRate : public TSignal {
  KALVO_CLASS(TSignalMultiRate, TSignal)

  explicit TSignalMultiRate(TComponent* AOwner);
  ~TSignalMultiRate() override;
  static void DeclareProperties(TPropertyBuilder<TSignalMultiRate>& P);

  /// Clears the initialised flag (and, with ExternalTaps, the designed flag, so that
  /// OnGetFilterTaps fires again).
  void Reset() override;

  /// Builds the stages for the current settings (designs first when needed); nothing without an
  /// input. A multichannel input raises.
  virtual void Initialize();
  /// Below 2 gives 1, else the smallest power of two not below Value.
  virtual void SetFactor(int Value);
  virtual void SetHalfBand(bool Value);
  /// Runs Src through the component outside a graph; Dst gets the output.
  virtual void Process(const TVec& Src, TVec& Dst);
  /// HalfBandTaps and LowpassTaps (unless ExternalTaps), then OnGetFilterTaps.
  virtual void DesignFilters();
  /// Group delay of the whole cascade in output samples (initialises when needed).
  virtual double GetDelay();

  int Factor() const { return FFactor; }
  bool HalfBand() const { return FHalfBand; }
  float Ripple() const { return FRipple; }
  void SetRipple(float Value);
  float TransBW() const { return FTransBW; }
  /// Clamped to [1.192093e-7, 1].
  void SetTransBW(float Value);
  float ScaleFactor() const { return FScaleFactor; }
  /// 0 is stored as 1.
  void SetScaleFactor(float Value);
  bool AudioSignal() const { return FAudioSignal; }
  void SetAudioSignal(bool Value);
  bool ExternalTaps() const { return FExternalTaps; }
  /// When set the filters are not designed: the taps come from OnGetFilterTaps or the caller.
  void SetExternalTaps(bool Value);
  TVec* HalfBandTaps() const { return FHalfBandTaps.get(); }
  TVec* LowpassTaps() const { return FLowpassTaps.get(); }
  /// Number of stages: log2(Factor), one more with HalfBand.
  int StageCount() const { return static_cast<int>(FStages.size()); }
  bool Initialized() const { return FInitialized; }

  /// Fired at the end of every filter design (Sender: the component).
  TNotifyEvent OnGetFilterTaps;

protected:
  struct TStage {
    std::unique_ptr<TVec> Work;  ///< the stage's output (none for the last stage, which writes Data)
    TFirState State;
  };

  virtual void InitStages() = 0;
  virtual void FreeStages();
  /// log2 of Factor, plus one with HalfBand.
  int CountStages() const;
  /// Parameter change: redesign and rebuild at the next update.
  void Changed();

  std::vector<TStage> FStages;
  std::unique_ptr<TVec> FHalfBandTaps;
  std::unique_ptr<TVec> FLowpassTaps;
  bool FInitialized = false;
  bool FDesigned = false;
  double FDelay = 0;
  int FFactor = 2;
  bool FHalfBand = false;

private:
  std::unique_ptr<TSignal> FProcessInput;
  float FRipple = 0.0001f;
  float FTransBW = 0.1f;
  float FScaleFactor = 1;
  bool FAudioSignal = false;
  bool FExternalTaps = false;
};

/// Raises the rate by Factor (a power of two, at most 2^20).
class TSignalInterpolator : public TSignalMultiRate {
  KALVO_CLASS(TSignalInterpolator, TSignalMultiRate)

  explicit TSignalInterpolator(TComponent* AOwner) : TSignalMultiRate(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSignalInterpolator>& P);

  /// Above 2^20 raises "Rate conversion factor exceeds 2^20!".
  void SetFactor(int Value) override;
  TPipeState InternalUpdate() override;

protected:
  void InitStages() override;
};

/// Lowers the rate by Factor (a power of two, at most 2^20); optionally rectifies the signal
/// after EnvelopeFactor times decimation.
class TSignalDecimator : public TSignalMultiRate {
  KALVO_CLASS(TSignalDecimator, TSignalMultiRate)

  explicit TSignalDecimator(TComponent* AOwner) : TSignalMultiRate(AOwner) {}
  ~TSignalDecimator() override;
  static void DeclareProperties(TPropertyBuilder<TSignalDecimator>& P);

  /// Above 2^20 raises "Rate conversion factor exceeds 2^20!"; EnvelopeFactor is kept at most
  /// Factor.
  void SetFactor(int Value) override;
  /// True also clears LastStageFilterOnly.
  void SetHalfBand(bool Value) override;
  /// Data := Src decimated; the length must be a multiple of Factor.
  virtual void Decimate(const TVec& Src);
  /// 0 (never rectify), 1 or a power of two; raises Factor to at least the value.
  virtual void SetEnvelopeFactor(int Value);
  TPipeState InternalUpdate() override;

  int EnvelopeFactor() const { return FEnvelopeFactor; }
  bool LastStageFilterOnly() const { return FLastStageFilterOnly; }
  /// The last stage filters without decimating: the output has twice the decimated rate (which
  /// SamplingFrequency and the delay then state). True clears HalfBand.
  void SetLastStageFilterOnly(bool Value);

protected:
  void InitStages() override;
  /// The rate the output actually has, as a fraction of the input rate.
  double OutputRateRatio() const;

private:
  std::unique_ptr<TVec> FMagnitude;
  int FEnvelopeFactor = 0;
  bool FLastStageFilterOnly = false;
};

/// Resamples by any real ResampleFactor: one interpolated tap set (linear between neighbouring
/// phases of a polyphase table) and one dot product per output sample. The fractional read
/// position carries over from block to block.
class TBandlimitedInterpolator : public TSignal {
  KALVO_CLASS(TBandlimitedInterpolator, TSignal)

  explicit TBandlimitedInterpolator(TComponent* AOwner);
  ~TBandlimitedInterpolator() override;
  static void DeclareProperties(TPropertyBuilder<TBandlimitedInterpolator>& P);

  /// Forces initialisation at the next update.
  void Reset() override;
  TPipeState InternalUpdate() override;
  /// Taps per phase, clamped to 3..10000.
  virtual void SetFilterLength(int Value);
  /// Builds the prototype filter and the phase table; the read position starts at 0.
  virtual void Initialize();
  /// Group delay in output samples (initialises when needed).
  double GetDelay();

  float ResampleFactor() const { return FResampleFactor; }
  /// Clamped to [1.192093e-7, 2147483648]; takes effect at once, from the current read position.
  void SetResampleFactor(float Value);
  float Ripple() const { return FRipple; }
  /// Clamped to [1e-8, 0.001].
  void SetRipple(float Value);
  float ScaleFactor() const { return FScaleFactor; }
  /// 0 is stored as 1.
  void SetScaleFactor(float Value);
  float PassBandEdge() const { return FPassBandEdge; }
  /// Clamped to [0, 1]; the stop-band edge is raised to at least the value.
  void SetPassBandEdge(float Value);
  float StopBandEdge() const { return FStopBandEdge; }
  int PhaseCount() const { return FPhaseCount; }
  /// Clamped to 1..30000.
  void SetPhaseCount(int Value);
  int FilterLength() const { return FFilterLength; }
  /// Read position in input samples relative to the next block, carried from block to block.
  double Position() const { return static_cast<double>(FOutputCount) * (1 / static_cast<double>(FResampleFactor)) - FBase; }

private:
  void BuildPhaseTable();

  // Output k of the stream reads the input at k/R - FBase samples from the next block's start:
  // positions come from whole counts, so any split into blocks finds the same ones.
  int64_t FOutputCount = 0;
  double FBase = 0;
  std::vector<TSample> FHistory;  // the last FilterLength inputs, then room for the block (complex as pairs)
  bool FHistoryComplex = false;
  std::unique_ptr<TKal> FPhaseTable;  // row 0 slopes, row 1 taps, blocks by phase
  // The table's blocks padded with zero taps to a multiple of 8 (the vector loop's stride), and
  // per output of a real block its history index, phase and phase fraction.
  int FStride = 0;
  std::vector<TSample> FPaddedTaps, FPaddedSlopes;
  std::vector<int> FStarts, FPhases;
  std::vector<TSample> FFractions;
  std::unique_ptr<TVec> FPrototype;
  float FPassBandEdge = 0.8f;
  float FStopBandEdge = 1.0f;
  int FPhaseCount = 512;
  int FFilterLength = 13;
  float FResampleFactor = 1;
  float FRipple = 0;
  float FScaleFactor = 1;
  bool FInitialized = false;
};

class TSignalInterpolatorList : public TSignalList {
  KALVO_CLASS(TSignalInterpolatorList, TSignalList)
  explicit TSignalInterpolatorList(TComponent* AOwner) : TSignalList(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSignalInterpolatorList>& P) { DeclareListInputs(P); }
  TKalComponent* CreateItem() override;
  TSignalInterpolator* GetItems(int Index) const { return static_cast<TSignalInterpolator*>(Items(Index)); }
};

class TSignalDecimatorList : public TSignalList {
  KALVO_CLASS(TSignalDecimatorList, TSignalList)
  explicit TSignalDecimatorList(TComponent* AOwner) : TSignalList(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSignalDecimatorList>& P) { DeclareListInputs(P); }
  TKalComponent* CreateItem() override;
  TSignalDecimator* GetItems(int Index) const { return static_cast<TSignalDecimator*>(Items(Index)); }
};

class TBandlimitedInterpolatorList : public TSignalList {
  KALVO_CLASS(TBandlimitedInterpolatorList, TSignalList)
  explicit TBandlimitedInterpolatorList(TComponent* AOwner) : TSignalList(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TBandlimitedInterpolatorList>& P) { DeclareListInputs(P); }
  TKalComponent* CreateItem() override;
  TBandlimitedInterpolator* GetItems(int Index) const { return static_cast<TBandlimitedInterpolator*>(Items(Index)); }
};

}  // namespace kalvo
