// The spectrum analyzer: a block of its input signal, padded, windowed and transformed (FFT,
// chirp z-transform or an autoregressive estimate), optionally divided by or correlated with a
// second signal, averaged, converted to the chosen spectrum type and to decibels.
#pragma once

#include <memory>

#include "numeric/Kalvo.h"
#include "signal/analysis/AnalyzerCompanions.h"
#include "signal/analysis/FrequencyAveraging.h"
#include "signal/tools/Signal.h"
#include "signal/tools/FrequencyDomain.h"
#include "signal/utils/PhaseUnwrap.h"
#include "signal/utils/FrequencyUtils.h"
#include "signal/utils/Windows.h"

namespace kalvo {

/// Decibels relative to the largest amplitude, or of the amplitude itself.
KALVO_ENUM(TLogType, ltAbsolute, ltRelative)
/// Span of the decibel scale.
KALVO_ENUM(TLogSpan, ls30, ls45, ls60, ls90, ls120, ls150, ls200, ls350)
/// The span of Value in dB.
TSample LogSpanToDb(TLogSpan Value);

/// A spectrum with its peak and band analyzers, report and descriptor, and no input processing.
class TStaticSpectrumAnalyzer : public TSpectrum {
  KALVO_CLASS(TStaticSpectrumAnalyzer, TSpectrum)

  explicit TStaticSpectrumAnalyzer(TComponent* AOwner);
  ~TStaticSpectrumAnalyzer() override;
  static void DeclareProperties(TPropertyBuilder<TStaticSpectrumAnalyzer>& P);

  /// OnPeaksUpdate (or the peaks update), then OnBandsUpdate (or the bands update).
  TPipeState InternalUpdate() override;
  /// The refinement of the peaks analyzer.
  TSample RefinePeakFrequency(TSample Freq) override;

  TSpectrumReport* Report() const { return FReport.get(); }
  void SetReport(TSpectrumReport*) {}
  TSpectrumPeaksAnalyzer* Peaks() const { return FPeaks.get(); }
  void SetPeaks(TSpectrumPeaksAnalyzer*) {}
  TSpectrumBandsAnalyzer* Bands() const { return FBands.get(); }
  void SetBands(TSpectrumBandsAnalyzer*) {}
  TSpectrumDescriptor* Descriptor() const { return FDescriptor.get(); }

  TNotifyEvent OnPeaksUpdate;
  TNotifyEvent OnBandsUpdate;

protected:
  /// The report object of this class.
  virtual std::unique_ptr<TSpectrumReport> CreateReport();
  /// OnPeaksUpdate, else the peaks update; then OnBandsUpdate, else the bands update.
  void UpdatePeaksAndBands();

private:
  std::unique_ptr<TSpectrumPeaksAnalyzer> FPeaks;
  std::unique_ptr<TSpectrumBandsAnalyzer> FBands;
  std::unique_ptr<TSpectrumDescriptor> FDescriptor;
  std::unique_ptr<TSpectrumReport> FReport;
};

/// Adds the display settings: integration, decibel scale, scale factor, rotation, type.
class TCustomSpectrumAnalyzer : public TStaticSpectrumAnalyzer {
  KALVO_CLASS(TCustomSpectrumAnalyzer, TStaticSpectrumAnalyzer)

  explicit TCustomSpectrumAnalyzer(TComponent* AOwner) : TStaticSpectrumAnalyzer(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TCustomSpectrumAnalyzer>& P);

  TIntegration Integration() const { return FIntegration; }
  virtual void SetIntegration(TIntegration Value) { FIntegration = Value; }
  TLogType LogType() const { return FLogType; }
  void SetLogType(TLogType Value) { FLogType = Value; }
  /// Decibel output.
  bool Logarithmic() const { return FLogarithmic; }
  void SetLogarithmic(bool Value) { FLogarithmic = Value; }
  TLogSpan LogSpan() const { return FLogSpan; }
  /// Also stores the span in dB.
  void SetLogSpan(TLogSpan Value);
  /// The span of LogSpan in dB.
  TSample LogSpanDb() const { return FLogSpanDb; }
  /// Multiplies every spectrum.
  TSample ScaleFactor() const { return FScaleFactor; }
  void SetScaleFactor(TSample Value) { FScaleFactor = Value; }
  /// Circular shift of the input block before the transform.
  int Rotation() const { return FRotation; }
  void SetRotation(int Value) { FRotation = Value; }
  TSpectrumType SpectrumType() const { return FSpectrumType; }
  virtual void SetSpectrumType(TSpectrumType Value) { FSpectrumType = Value; }

protected:
  /// Integrates or differentiates the amplitude by Integration.
  void ApplyIntegration();

  TIntegration FIntegration = inNone;
  TLogType FLogType = ltAbsolute;
  bool FLogarithmic = false;
  TLogSpan FLogSpan = ls120;
  TSample FLogSpanDb = 120;
  TSample FScaleFactor = 1;
  int FRotation = 0;
  TSpectrumType FSpectrumType = spAmplt;
};

/// The analyzer of a signal block: Input, and optionally Output for a transfer function or
/// cross spectrum.
class TSpectrumAnalyzer : public TCustomSpectrumAnalyzer {
  KALVO_CLASS(TSpectrumAnalyzer, TCustomSpectrumAnalyzer)

  explicit TSpectrumAnalyzer(TComponent* AOwner);
  ~TSpectrumAnalyzer() override;
  static void DeclareProperties(TPropertyBuilder<TSpectrumAnalyzer>& P);

  TPipeState InternalUpdate() override;
  void CopyInputParams() override;
  std::string GetEditorFormClassName() const override { return "TSpectrumAnaForm"; }
  /// Stores the working bands into the selected template first.
  void SaveToStream(TStream& Stream) override;
  /// Deselects the band template first (its bands are stored into it), so the stream decides.
  void LoadFromStream(TStream& Stream) override;
  /// Restarts averaging on change.
  void SetZeroPadding(int Value) override;
  void SetIntegration(TIntegration Value) override;
  void SetSpectrumType(TSpectrumType Value) override;
  TSample AmpltAt(TSample Freq) override;
  TSample PhaseAt(TSample Freq) override;
  TSample AmpltOf(const TCplx& Z) override;
  /// |Z| with the result scale, the type's factor and the integration at Freq.
  TSample AmpltOfAt(const TCplx& Z, TSample Freq);
  /// AmpltOfAt element-wise; Freqs is multiplied by 2π in place (squared for double steps).
  void AmpltOfValues(const TVec& Freqs, const TVec& Values, TVec& Dst) override;
  void ComputePhaseDelay() override;
  void ComputeGroupDelay() override;

  // ---- Virtual operations ----

  /// The complex spectrum of the input at TargetLength (at least the input length) into Dst,
  /// or into the work vector when Dst is nil. Raises "TargetLength < Input.Length".
  virtual void ComputeComplexSpectrum(int TargetLength, TVec* Dst);
  /// With pm360 and prZeroTwoPi, adds a half turn to every phase.
  virtual void ApplyPhaseRange();
  /// With pm360 and UnwrapPhase, unwraps Phase in place.
  virtual void ApplyPhaseUnwrap();
  /// The complex spectrum value at Freq from the kept time block; (0, 0) without one.
  virtual TCplx ComplexAt(TSample Freq);
  /// Dst (complex, as long as Freqs) := ComplexAt of every frequency.
  virtual void ComplexAtFreqs(const TVec& Freqs, TVec& Dst);
  /// Analyses Num (over Den, when given) without a graph. Raises "Num = nil".
  virtual TPipeState Process(TVec* Num, TVec* Den, TSample SamplingFrequency);
  /// Process, then Amplt and Phase copied into the given vectors.
  virtual TPipeState ProcessToAmpltPhase(TVec* Num, TVec* Den, TVec* Amplt, TVec* Phase, TSample SamplingFrequency);
  /// Resets Stats and clears the result-frozen flag.
  virtual void ResetAveraging();
  /// Re-derives the output without new input.
  virtual void Recalculate();

  // ---- Properties ----

  TSignal* Output() const;
  void SetOutput(TSignal* Value);
  bool CrossSpectral() const { return FCrossSpectral; }
  void SetCrossSpectral(bool Value) { FCrossSpectral = Value; }
  int AROrder() const { return FAROrder; }
  void SetAROrder(int Value) { FAROrder = Value; }
  TSpectrumStats* Stats() const { return FStats.get(); }
  void SetStats(TSpectrumStats*) {}
  TSpectrumCZT* CZT() const { return FCZT.get(); }
  void SetCZT(TSpectrumCZT*) {}
  bool DCDump() const { return FDCDump; }
  void SetDCDump(bool Value);
  TSample ExpWindow() const { return FExpWindow; }
  /// At least the smallest normal single.
  void SetExpWindow(TSample Value);
  TSpectrumMethod Method() const { return FMethod; }
  void SetMethod(TSpectrumMethod Value) { FMethod = Value; }
  bool UnwrapPhase() const { return FUnwrapPhase; }
  void SetUnwrapPhase(bool Value) { FUnwrapPhase = Value; }
  TRunningPhase RunningPhase() const { return FRunningPhase; }
  void SetRunningPhase(TRunningPhase Value) { FRunningPhase = Value; }
  TSample SidelobeAtt() const { return FSidelobeAtt; }
  /// Clamped to 13..300 dB; rebuilds a Kaiser or Chebyshev window.
  void SetSidelobeAtt(TSample Value);
  TSignalWindowType Window() const { return FWindowType; }
  /// Rebuilds the cached window when the type changed or the input's length or complex flag
  /// no longer match it; a rebuild restarts averaging.
  void SetWindow(TSignalWindowType Value);

  /// Transform points per input sample of the last spectrum.
  TSample PaddingRatio() const { return FPaddingRatio; }
  /// Factor from transform magnitudes to the spectrum's units.
  TSample ResultScale() const { return FResultScale; }
  /// 1/mean of the window.
  TSample WindowGain() const { return FWindowGain; }
  /// The windowed block kept for exact lookups (empty when none is kept).
  const TVec& TimeBlock() const { return FTimeBlock; }
  /// The largest amplitude before the last decibel conversion.
  TSample LastMax() const { return FLastMax; }
  /// The peaks analyzer's filter.
  void PeakFilter(int Index) override;

  TNotifyEvent OnAfterComplexSpectrum;
  TNotifyEvent OnBeforeSpectrumType;
  TNotifyEvent OnBeforeAverage;
  TNotifyEvent OnAfterAverage;

protected:
  /// While set, an update only re-derives the output from what was accumulated.
  bool ResultFrozen() const { return FResultFrozen; }
  void SetResultFrozen(bool Value) { FResultFrozen = Value; }
  /// The bins of Src's spectrum at TargetLength into Dst, times the result scale.
  void ScaledSpectrumOf(TSignal& Src, int TargetLength, TVec& Dst);
  /// The descriptor takes the analyzer's current settings.
  void FillDescriptor();
  /// With Logarithmic: the amplitudes and the marks in decibels (power as its root first).
  void ToDecibels();

private:
  /// ComputeComplexSpectrum of Src.
  void SpectrumOf(TSignal& Src, int TargetLength, TVec* Dst);
  /// The window of Src's length and complex flag (rebuilt when the cache does not match).
  void CheckWindow(const TSignal& Src);
  void BuildWindow(int Length, bool Complex);
  /// Multiplies the first Length values of the work vector by the window.
  void ApplyCachedWindow(int Length);
  /// The work vector := the first N values of the real Src, less their mean when RemoveMean,
  /// times the window, then zeros up to Length: copy, mean removal and window in one pass.
  void WindowedCopy(const TVec& Src, int N, int Length, bool RemoveMean);
  /// Pads, and inverts, the prediction coefficients in the work vector into the spectrum.
  void ArSpectrum(TVec* Dst, TSample Factor);
  /// The real transform of the work vector in place (into Dst when given).
  void RealTransform(TVec* Dst, bool ConjExtension);
  bool KeepsTimeBlock() const;
  /// Normalised frequency of Freq for the Goertzel lookup.
  TSample LookupFrequency(TSample Freq) const;
  void ToSpectrumType();
  void ReleaseInternalSignals();

  std::unique_ptr<TSpectrumStats> FStats;
  std::unique_ptr<TSpectrumCZT> FCZT;
  std::unique_ptr<TSignal> FInternalInput;
  std::unique_ptr<TSignal> FInternalOutput;
  TVec FWork;
  TVec FWindow;
  TVec FTimeBlock;
  TVec FCplxAverage;
  TVec FCross;
  bool FWindowValid = false;
  int FWindowLength = -1;
  bool FWindowComplex = false;
  TSample FWindowGain = 1;
  int FInputLength = -1;  // block shape of the input at the last window check
  bool FInputComplex = false;
  TSample FPaddingRatio = 1;
  TSample FResultScale = 1;
  TSample FLastMax = 0;
  bool FMarksInDecibels = false;  // the marks' amplitudes were turned to decibels
  bool FLookup = true;
  bool FResultFrozen = false;
  bool FCrossSpectral = false;
  int FAROrder = 100;
  bool FDCDump = true;
  TSample FExpWindow = 0.01f;
  TSpectrumMethod FMethod = smFFT;
  bool FUnwrapPhase = false;
  TRunningPhase FRunningPhase = rpConstPhase;
  TSample FSidelobeAtt = 40;
  TSignalWindowType FWindowType = wtRectangular;
};

class TSpectrumAnalyzerList : public TSpectrumList {
  KALVO_CLASS(TSpectrumAnalyzerList, TSpectrumList)
  explicit TSpectrumAnalyzerList(TComponent* AOwner) : TSpectrumList(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSpectrumAnalyzerList>& P) { DeclareListInputs(P); }
  TKalComponent* CreateItem() override;
  TSpectrumAnalyzer* GetItems(int Index) const { return static_cast<TSpectrumAnalyzer*>(Items(Index)); }
};

/// Does nothing; a unit that calls it at start-up links the unit that registers every analysis
/// class, so that a program using one of them can read streams naming any.
void LinkAnalysisClasses();

}  // namespace kalvo
