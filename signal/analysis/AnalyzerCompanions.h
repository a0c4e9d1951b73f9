// The objects a spectrum analyzer owns beside its averaging: the record of the settings that
// produced a spectrum, the chirp-z settings, the peak and band analyzers with their
// normalisations, and the report. Here they hold their settings; the analyzer fills them.
#pragma once

#include <cstdint>
#include <memory>

#include "numeric/Kalvo.h"
#include "signal/analysis/AnalysisTypes.h"
#include "signal/analysis/FrequencyAveraging.h"
#include "signal/utils/FrequencyUtils.h"
#include "signal/utils/Windows.h"

namespace kalvo {

/// Which peak a normalisation follows.
KALVO_ENUM(TNormTracing, otNone, otFirstPeak, otNthPeak, otLargest)

/// The settings that produced a spectrum.
class TSpectrumDescriptor : public TPersistent {
  KALVO_CLASS(TSpectrumDescriptor, TPersistent)
  TSpectrumDescriptor() = default;

  TSpectrumMethod Method = smFFT;
  TIntegration Integration = inNone;
  bool Logarithmic = false;
  int32_t AveragesMade = 0;
  TAveraging Averaging = avNone;
  TSample SamplingTime = 0;
  TSample SamplingFrequency = 0;
  int32_t AROrder = 0;
  TSignalWindowType Window = wtRectangular;
  TSample ScaleFactor = 1;
  TSpectrumType SpectrumType = spAmplt;
  TSample SidelobeAtt = 0;
  /// Transform points per input sample.
  TSample PaddingRatio = 1;
};

/// Frequency range, step and radii of the chirp z-transform.
class TSpectrumCZT : public TPersistent {
  KALVO_CLASS(TSpectrumCZT, TPersistent)
  TSpectrumCZT() = default;
  static void DeclareProperties(TPropertyBuilder<TSpectrumCZT>& P);

  TSample StartFrequency() const { return FStartFrequency; }
  void SetStartFrequency(TSample Value) { FStartFrequency = Value; }
  TSample StopFrequency() const { return FStopFrequency; }
  void SetStopFrequency(TSample Value) { FStopFrequency = Value; }
  TSample FrequencyStep() const { return FFrequencyStep; }
  void SetFrequencyStep(TSample Value) { FFrequencyStep = Value; }
  TSample StartRadius() const { return FStartRadius; }
  void SetStartRadius(TSample Value) { FStartRadius = Value; }
  TSample StopRadius() const { return FStopRadius; }
  void SetStopRadius(TSample Value) { FStopRadius = Value; }

private:
  TSample FStartFrequency = 0;
  TSample FStopFrequency = 0;
  TSample FFrequencyStep = 1;
  TSample FStartRadius = 1;
  TSample FStopRadius = 1;
};

/// Method, precision and harmonics switch of the peak frequency refinement.
class TSpectrumPeakInterpolation : public TPersistent {
  KALVO_CLASS(TSpectrumPeakInterpolation, TPersistent)
  TSpectrumPeakInterpolation() = default;
  static void DeclareProperties(TPropertyBuilder<TSpectrumPeakInterpolation>& P);

  TInterpolationMethod Method() const { return FMethod; }
  void SetMethod(TInterpolationMethod Value) { FMethod = Value; }
  TInterpolationPrecision Precision() const { return FPrecision; }
  void SetPrecision(TInterpolationPrecision Value) { FPrecision = Value; }
  bool Harmonics() const { return FHarmonics; }
  void SetHarmonics(bool Value) { FHarmonics = Value; }

private:
  TInterpolationMethod FMethod = imNumeric;
  TInterpolationPrecision FPrecision = ip6;
  bool FHarmonics = false;
};

/// Normalisation of a spectrum's amplitudes to a chosen peak; inactive, the normaliser is 1.
class TNormalizedAmplt : public TPersistent {
  KALVO_CLASS(TNormalizedAmplt, TPersistent)
  TNormalizedAmplt() = default;
  static void DeclareProperties(TPropertyBuilder<TNormalizedAmplt>& P);

  TNormTracing Tracing() const { return FTracing; }
  void SetTracing(TNormTracing Value) { FTracing = Value; }
  int PeakNumber() const { return FPeakNumber; }
  /// Below 1 becomes 1.
  void SetPeakNumber(int Value) { FPeakNumber = Value < 1 ? 1 : Value; }
  bool Active() const { return FActive; }
  /// The normaliser in use (1 while inactive).
  TSample Normalizer() const { return FActive ? FNormalizer : 1; }

protected:
  TNormTracing FTracing = otNone;
  int FPeakNumber = 1;
  bool FActive = false;
  TSample FNormalizer = 1;
};

/// Normalisation of a spectrum's frequency axis; keeps the sampling frequency and bin spacing of
/// the last spectrum.
class TNormalizedFreq : public TNormalizedAmplt {
  KALVO_CLASS(TNormalizedFreq, TNormalizedAmplt)
  TNormalizedFreq() = default;
  static void DeclareProperties(TPropertyBuilder<TNormalizedFreq>& P);

  TSample DefaultFS() const { return FDefaultFS; }
  void SetDefaultFS(TSample Value) { FDefaultFS = Value; }
  TSample DefaultHzRes() const { return FDefaultHzRes; }
  void SetDefaultHzRes(TSample Value) { FDefaultHzRes = Value; }

private:
  TSample FDefaultFS = 0;
  TSample FDefaultHzRes = 0;
};

/// The peak analyzer of a spectrum: its interpolation and normalisation settings.
class TSpectrumPeaksAnalyzer : public TPersistent {
  KALVO_CLASS(TSpectrumPeaksAnalyzer, TPersistent)
  explicit TSpectrumPeaksAnalyzer(TSpectrum* AOwner) : FOwner(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSpectrumPeaksAnalyzer>& P);
  TPersistent* GetOwner() override { return FOwner; }

  TSpectrumPeakInterpolation* Interpolation() const { return FInterpolation.get(); }
  /// Copies the settings of Value.
  void SetInterpolation(TSpectrumPeakInterpolation* Value);
  TNormalizedFreq* NormalizedFreq() const { return FNormalizedFreq.get(); }
  TNormalizedAmplt* NormalizedAmplt() const { return FNormalizedAmplt.get(); }

private:
  TSpectrum* FOwner;
  std::unique_ptr<TSpectrumPeakInterpolation> FInterpolation = std::make_unique<TSpectrumPeakInterpolation>();
  std::unique_ptr<TNormalizedFreq> FNormalizedFreq = std::make_unique<TNormalizedFreq>();
  std::unique_ptr<TNormalizedAmplt> FNormalizedAmplt = std::make_unique<TNormalizedAmplt>();
};

/// The band analyzer of a spectrum (it holds no bands yet).
class TSpectrumBandsAnalyzer : public TPersistent {
  KALVO_CLASS(TSpectrumBandsAnalyzer, TPersistent)
  explicit TSpectrumBandsAnalyzer(TSpectrum* AOwner) : FOwner(AOwner) {}
  TPersistent* GetOwner() override { return FOwner; }

private:
  TSpectrum* FOwner;
};

/// The report of a spectrum analyzer (no sections chosen yet).
class TSpectrumReport : public TPersistent {
  KALVO_CLASS(TSpectrumReport, TPersistent)
  explicit TSpectrumReport(TSpectrum* AOwner) : FOwner(AOwner) {}
  TPersistent* GetOwner() override { return FOwner; }

private:
  TSpectrum* FOwner;
};

}  // namespace kalvo
