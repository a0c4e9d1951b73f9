// Peak analysis of a spectrum: finding, tracing and refining peaks into the spectrum's marks, and
// the methods that place a peak between bins.
#pragma once

#include <memory>

#include "numeric/Kalvo.h"
#include "signal/analysis/AnalysisTypes.h"
#include "signal/analysis/FrequencyNormalize.h"

namespace kalvo {

class TSpectrum;
class TSpectrumAnalyzer;

/// How the peaks analyzer moves the marks after each spectrum.
KALVO_ENUM(TPeakTraceMethod, ptNone, ptCurrent, ptLargest, ptAmpltHarmonics, ptFreqHarmonics)

/// Method, precision and harmonics switch of the peak frequency refinement.
class TSpectrumPeakInterpolation : public TPersistent {
  KALVO_CLASS(TSpectrumPeakInterpolation, TPersistent)
  TSpectrumPeakInterpolation() = default;
  static void DeclareProperties(TPropertyBuilder<TSpectrumPeakInterpolation>& P);

  TInterpolationMethod Method() const { return FMethod; }
  void SetMethod(TInterpolationMethod Value) { FMethod = Value; }
  TInterpolationPrecision Precision() const { return FPrecision; }
  /// Also sets the precision factor (100 for ip2 up to 1e8 for ip8).
  void SetPrecision(TInterpolationPrecision Value);
  /// The numeric method stops when its step falls below the bin spacing over this factor.
  double PrecisionFactor() const { return FPrecisionFactor; }
  /// Refine harmonic positions too.
  bool Harmonics() const { return FHarmonics; }
  void SetHarmonics(bool Value) { FHarmonics = Value; }

private:
  TInterpolationMethod FMethod = imNumeric;
  TInterpolationPrecision FPrecision = ip6;
  double FPrecisionFactor = 1e6;
  bool FHarmonics = false;
};

/// The peak analyzer of a spectrum; its marks are the spectrum's marks.
class TSpectrumPeaksAnalyzer : public TPersistent {
  KALVO_CLASS(TSpectrumPeaksAnalyzer, TPersistent)
  explicit TSpectrumPeaksAnalyzer(TSpectrum* AOwner);
  ~TSpectrumPeaksAnalyzer() override;
  static void DeclareProperties(TPropertyBuilder<TSpectrumPeaksAnalyzer>& P);
  TPersistent* GetOwner() override;

  /// The settings of another peaks analyzer (not the bandwidth, UseFullBandwidth or Active).
  void Assign(TPersistent* Source) override;
  /// The refined frequency of the peak next to Freq.
  TSample RefineFrequency(TSample Freq);
  /// Finds, traces or refreshes the marks by TraceMethod after a new spectrum.
  void Update();
  /// Every mark's amplitude looked up again (in decibels when the owner is logarithmic).
  void MarksToLog();
  /// Subtracts the tone of mark Index from the owning analyzer's input.
  void PeakFilter(int Index);

  bool Active() const { return FActive; }
  void SetActive(bool Value) { FActive = Value; }
  TSpectrumPeakInterpolation* Interpolation() const { return FInterpolation.get(); }
  /// Copies the settings of Value.
  void SetInterpolation(TSpectrumPeakInterpolation* Value);
  int LargestCount() const { return FLargestCount; }
  /// Negative gives 0.
  void SetLargestCount(int Value) { FLargestCount = Value < 0 ? 0 : Value; }
  TPeakTraceMethod TraceMethod() const { return FTraceMethod; }
  void SetTraceMethod(TPeakTraceMethod Value) { FTraceMethod = Value; }
  /// Half-width of the trace search in percent of the bandwidth.
  TSample TraceInterval() const { return FTraceInterval; }
  /// Clamped to 0..100 (not a number gives 0).
  void SetTraceInterval(TSample Value);
  /// The owner's Harmonics.
  int HarmonicsCount() const;
  void SetHarmonicsCount(int Value);
  TSample BandwidthL() const { return FBandwidthL; }
  /// Also the lowest search bin.
  void SetBandwidthL(TSample Value);
  TSample BandwidthH() const { return FBandwidthH; }
  /// Also the highest search bin.
  void SetBandwidthH(TSample Value);
  /// Search the whole spectrum rather than BandwidthL..BandwidthH.
  bool UseFullBandwidth() const { return FUseFullBandwidth; }
  void SetUseFullBandwidth(bool Value) { FUseFullBandwidth = Value; }
  TNormalizedFreq* NormalizedFreq() const { return FNormalizedFreq.get(); }
  void SetNormalizedFreq(TNormalizedFreq*) {}
  TNormalizedAmplt* NormalizedAmplt() const { return FNormalizedAmplt.get(); }
  void SetNormalizedAmplt(TNormalizedAmplt*) {}
  /// The search range in bins.
  int LowBin() const { return FLo; }
  int HighBin() const { return FHi; }

private:
  /// The method in effect for the owner's current spectrum.
  TInterpolationMethod EffectiveMethod() const;
  /// The bin of Freq (nearest), 0 when the spacing is 0.
  int BinOf(TSample Freq) const;
  /// Freq moved to the largest bin within the trace interval.
  TSample TraceSearch(TSample Freq) const;
  /// Amplitude and phase of mark Index looked up at its frequency.
  void LookUp(int Index);
  /// Marks at f1 and its multiples below the owner's stop frequency.
  void PlaceHarmonics(TSample F1);
  void UpdateMainlobeWidth();
  /// The search bins: the whole spectrum, or lo..hi.
  int FirstBin() const { return FUseFullBandwidth ? 0 : FLo; }
  int LastBin() const;

  TSpectrum* FOwner;
  bool FActive = true;
  std::unique_ptr<TSpectrumPeakInterpolation> FInterpolation = std::make_unique<TSpectrumPeakInterpolation>();
  int FLargestCount = 1;
  TPeakTraceMethod FTraceMethod = ptNone;
  TSample FTraceInterval = 0;
  TSample FBandwidthL = 0;
  TSample FBandwidthH = 0;
  bool FUseFullBandwidth = true;
  int FLo = 0;
  int FHi = 0;
  std::unique_ptr<TNormalizedFreq> FNormalizedFreq;
  std::unique_ptr<TNormalizedAmplt> FNormalizedAmplt;
};

/// The amplitude of Analyzer at Freq as marks show it: with exact lookups an interpolated
/// amplitude (in decibels when the analyzer is logarithmic), else the bin's value.
TSample SpectrumValueAt(TSpectrumAnalyzer& Analyzer, TSample Freq);

}  // namespace kalvo
