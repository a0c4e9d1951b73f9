// Spectra: amplitude and phase over equally spaced frequency bins, the sampling parameters that
// place the bins, the phase conventions, marks on peaks, and the distortion and noise figures
// computed from marked peaks.
#pragma once

#include <memory>
#include <string>

#include "numeric/Kalvo.h"
#include "platform/rtl/StringList.h"
#include "signal/tools/Signal.h"

namespace kalvo {

/// What the phase vector holds.
KALVO_ENUM(TPhaseMode, pmIgnore, pm360, pmPhaseDelay, pmGroupDelay)
KALVO_ENUM(TPhaseUnits, puRad, puDeg)
/// −π..π or 0..2π.
KALVO_ENUM(TPhaseRange, prPiPi, prZeroTwoPi)

/// Frequency-domain component, the base of every analyzer.
class TSpectrum : public TAnalysis {
  KALVO_CLASS(TSpectrum, TAnalysis)

  /// 64 bins at 1 Hz: SamplingTime 128, BandWidth 0.5.
  explicit TSpectrum(TComponent* AOwner);
  ~TSpectrum() override;

  static void DeclareProperties(TPropertyBuilder<TSpectrum>& P);
  /// The inherited definitions, then "SpectrumBinaryData" (the marks), written only when
  /// StoreDataValues says so.
  void DefineProperties(TFiler& Filer) override;
  /// Complex, StartFrequency and SamplingFrequency from the input signal, only while the
  /// uses-inputs flag is set.
  void CopyInputParams() override;

  // ---- Virtual operations ----

  /// EKalvoException "Not implemented!" here; the analyzer computes it.
  virtual void ComputeGroupDelay();
  /// EKalvoException "Not implemented" here; the analyzer computes it.
  virtual void ComputePhaseDelay();
  /// Re-derives the bin placement after Amplt or Phase changed length.
  virtual void UpdateHzRes(TObject* Sender);
  /// Below 1 becomes 1; re-applies SamplingFrequency when changed.
  virtual void SetZeroPadding(int Value);
  virtual void WriteMarks(TStream& Stream);
  virtual void ReadMarks(TStream& Stream);
  /// StoreDataValues and not designing.
  virtual bool IsAmpltStored() const;
  /// Amplt and Phase from complex values, by PhaseMode (PhaseRange is not applied).
  virtual void SetFromComplex(const TVec& X);
  /// Amplitude of the bin nearest to Freq (clamped to the bins); 0 when Amplt is empty.
  virtual TSample AmpltAt(TSample Freq);
  virtual TSample PhaseAt(TSample Freq);
  /// |Z|.
  virtual TSample AmpltOf(const TCplx& Z);
  /// Dst := the amplitude of the bin of each frequency.
  virtual void AmpltAtFreqs(const TVec& Freqs, TVec& Dst);
  /// Dst := the magnitudes of Values (Dst sized like Freqs).
  virtual void AmpltOfValues(const TVec& Freqs, const TVec& Values, TVec& Dst);
  /// Phase of Z at Freq, referred to the start of the block.
  virtual TSample PhaseOf(const TCplx& Z, TSample Freq);
  virtual void PhaseAtFreqs(const TVec& Freqs, TVec& Dst);
  virtual void PhaseOfValues(const TVec& Freqs, const TVec& Values, TVec& Dst);
  /// Freq itself here; the analyzer refines it.
  virtual TSample RefinePeakFrequency(TSample Freq);
  /// Exception "Peak filter method not supported!" here.
  virtual void PeakFilter(int Index);
  /// Amplt, ZeroPadding, StartFrequency, SamplingFrequency and (unless pmIgnore) Phase of Src.
  virtual void CopyFrom(TSpectrum& Src);
  /// Amplitude times the angular frequency of each bin.
  virtual void Differentiate();
  /// Amplt := Amplt / Src's; Phase := Phase − Src's.
  virtual void Divide(TSpectrum& Src);
  /// Amplt := Src's squared; Phase := Src's squared.
  virtual void Sqr(TSpectrum& Src);
  /// Amplitude divided by the angular frequency of each bin (bin 0 kept at zero frequency).
  virtual void Integrate();
  /// Amplt in place to a decibel scale; returns the floor.
  virtual TSample AmpltToLog(bool Normalize, TSample Base, TSample Span, TSample Reference);
  /// Power variant of SetFromComplex: Amplt holds squared magnitudes.
  virtual void SetAmpltPhase(const TVec& X);
  /// Phase from the complex values P, by PhaseMode.
  virtual void ConvertPhase(const TVec& P);
  /// SetFromComplex, then Amplt × 1/√2.
  virtual void SetFromComplexRMS(const TVec& X);
  /// Amplt and (unless pmIgnore) Phase set to zero.
  virtual void Clear();
  /// Frequency i·HzRes, Amplt[i] and Phase[i] of every bin as text columns.
  virtual void ValuesToStrings(TStringList& Strings, const std::string& FreqFormat, const std::string& AmpltFormat,
                               const std::string& PhaseFormat, const std::string& FreqCaption,
                               const std::string& AmpltCaption, const std::string& PhaseCaption, bool WithPhase);
  /// Total harmonic distortion in percent: harmonics over the lowest mark.
  virtual TSample THD();
  /// Total harmonic distortion and noise in percent, for padding ratio R.
  virtual TSample THDN(TSample R);

  // ---- Figures from marks (0 on any error) ----

  /// Noise floor in dB; leaves the marks sorted by amplitude.
  TSample NF(TSample R);
  /// Spurious-free dynamic range in dB.
  TSample SFDR();
  TSample SINAD(TSample R);
  TSample SNR(TSample R);
  /// RMS of the spectrum as an amplitude spectrum (marks counted by their amplitude).
  TSample RMS(TSample R);

  /// Frequency of the local maximum of Amplt next to Freq.
  TSample FindPeakFrequency(TSample Freq);
  /// Frequency, amplitude and phase of every mark as text columns.
  void MarksToStrings(TStringList& Strings, const std::string& FreqFormat, const std::string& AmpltFormat,
                      const std::string& PhaseFormat, const std::string& FreqCaption, const std::string& AmpltCaption,
                      const std::string& PhaseCaption, bool WithPhase);
  /// Amplt += Src's; Phase += Src's unless pmIgnore.
  void AddSpectrum(TSpectrum& Src);
  /// Amplt and (unless pmIgnore) Phase times Factor.
  void Scale(TSample Factor);
  /// MaxAmplt, MaxIndex, MinAmplt and, unless pmIgnore, MaxPhase and MinPhase.
  void UpdateRange();

  // ---- Properties ----

  TVec* Amplt() const { return FAmplt.get(); }
  /// Copies Value unless it is nil or Amplt itself.
  void SetAmplt(TVec* Value);
  TVec* Phase() const { return FPhase.get(); }
  void SetPhase(TVec* Value);
  TSample BandWidth() const { return FBandWidth; }
  int Length() const { return FAmplt->Length(); }
  /// Sets the length of Amplt and of Phase.
  void SetLength(int Value);
  int MainlobeWidth() const { return FMainlobeWidth; }
  /// Clamped to 2..100.
  void SetMainlobeWidth(int Value);
  TPhaseMode PhaseMode() const { return FPhaseMode; }
  void SetPhaseMode(TPhaseMode Value) { FPhaseMode = Value; }
  TPhaseUnits PhaseUnits() const { return FPhaseUnits; }
  void SetPhaseUnits(TPhaseUnits Value) { FPhaseUnits = Value; }
  TPhaseRange PhaseRange() const { return FPhaseRange; }
  void SetPhaseRange(TPhaseRange Value) { FPhaseRange = Value; }
  TSample SamplingFrequency() const { return FSamplingFrequency; }
  void SetSamplingFrequency(TSample Value);
  TSample SamplingTime() const { return FSamplingTime; }
  /// The one rule that places the bins, applied with a block duration T.
  void SetSamplingTime(TSample T);
  TSample HzRes() const { return FHzRes; }
  /// Does nothing: the value is derived.
  void SetHzRes(TSample) {}
  TSample Dt() const { return FDt; }
  /// SamplingFrequency := 1/Value.
  void SetDt(TSample Value);
  int Harmonics() const { return FHarmonics; }
  void SetHarmonics(int Value) { FHarmonics = Value; }
  bool Complex() const { return FComplex; }
  void SetComplex(bool Value);
  int ZeroPadding() const { return FZeroPadding; }

  TSample StartFrequency() const { return FStartFrequency; }
  /// Also StopFrequency := StartFrequency + BandWidth.
  void SetStartFrequency(TSample Value);
  TSample StopFrequency() const { return FStopFrequency; }
  TMarkList& Marks() { return FMarks; }
  const TMarkList& Marks() const { return FMarks; }
  /// 2 for real spectra, 1 for complex ones.
  int Span() const { return FSpan; }
  /// The spectrum holds both positive and negative frequencies.
  bool ConjExtend() const { return FConjExtend; }
  void SetConjExtend(bool Value) { FConjExtend = Value; }
  /// A two-sided spectrum runs from the most negative frequency through zero (in the middle).
  bool ConjFlip() const { return FConjFlip; }
  void SetConjFlip(bool Value) { FConjFlip = Value; }
  TSample MaxAmplt() const { return FMaxAmplt; }
  TSample MinAmplt() const { return FMinAmplt; }
  int MaxIndex() const { return FMaxIndex; }
  TSample MaxPhase() const { return FMaxPhase; }
  TSample MinPhase() const { return FMinPhase; }

  TSignal* Input() const { return dynamic_cast<TSignal*>(InternalGetInput()); }
  void SetInput(TSignal* Value) { InternalSetInput(Value); }

private:
  /// Bin of Freq: Round((Freq − StartFrequency)/HzRes), 0 when HzRes <= 0.
  int BinOf(TSample Freq) const;
  /// The bin placement with a duration in double.
  void ApplySamplingTime(double T);
  void ToDegrees(TVec& V) const;
  /// Multiplies (Divide false) or divides the amplitude of every bin by its angular frequency.
  void ScaleByOmega(bool Divide);

  std::unique_ptr<TVec> FAmplt;
  std::unique_ptr<TVec> FPhase;
  TMarkList FMarks;
  int FLength = 0;  // the bin count when the placement was last derived
  int FMainlobeWidth = 8;
  TPhaseMode FPhaseMode = pm360;
  TPhaseUnits FPhaseUnits = puDeg;
  TPhaseRange FPhaseRange = prPiPi;
  TSample FSamplingFrequency = 0;
  TSample FSamplingTime = 0;
  TSample FDt = 0;
  TSample FBandWidth = 0;
  TSample FHzRes = 0;
  int FHarmonics = 10;
  bool FComplex = false;
  int FZeroPadding = 1;
  TSample FStartFrequency = 0;
  TSample FStopFrequency = 0;
  int FSpan = 2;
  bool FConjExtend = false;
  bool FConjFlip = true;
  TSample FMaxAmplt = 0;
  TSample FMinAmplt = 0;
  int FMaxIndex = 0;
  TSample FMaxPhase = 0;
  TSample FMinPhase = 0;
};

/// List of spectra; its items have no owner.
class TSpectrumList : public TAnalysisList {
  KALVO_CLASS(TSpectrumList, TAnalysisList)

  explicit TSpectrumList(TComponent* AOwner) : TAnalysisList(AOwner) {}
  TKalComponent* CreateItem() override;
  TSpectrum* GetItems(int Index) const { return static_cast<TSpectrum*>(Items(Index)); }
};

}  // namespace kalvo
