// The nineteen batch operations, each a TFileProcessor that decides what stands between the
// channel demultiplexers and the writer. The channel-wise kinds put a component list over the
// demultiplexers (one component per source channel) and a multiplexer that interleaves the
// processed channels again, so the destination has the source's channels.
//
// Frequencies are fractions of the sampling frequency (1 = the sampling frequency). Ripple is the
// linear pass- and stop-band ripple of the FIR filters (0.00001 = 100 dB), TransBW the width of
// the transition band as a fraction.
#pragma once

#include <memory>
#include <vector>

#include "analyzer/batch/FileProcessor.h"
#include "signal/analysis/AnalysisTypes.h"
#include "signal/processing/Generator.h"
#include "signal/processing/Modulation.h"
#include "signal/processing/RateConverter.h"
#include "signal/processing/SignalFilter.h"
#include "signal/utils/FilterStates.h"

namespace kalvo {

// ---- Channel layout and plain copies (kinds/ChannelKinds.cpp) ----

/// One destination per channel: the destination dir/name.ext gives dir/name0.ext, name1.ext ...
class TFileDemultiplex : public TFileProcessor {
  KALVO_CLASS(TFileDemultiplex, TFileProcessor)
  /// Waits for a running file first: the worker uses this kind's members.
  ~TFileDemultiplex() override { WaitFor(); }
  void Setup() override;
};

/// One destination channel per source file, in list order (run through ProcessFiles); the files
/// must give blocks of equal length and complexity.
class TFileMultiplex : public TFileProcessor {
  KALVO_CLASS(TFileMultiplex, TFileProcessor)
  /// Waits for a running file first: the worker uses this kind's members.
  ~TFileMultiplex() override { WaitFor(); }
  TFileMultiplex();
  void Setup() override;
  TSignalMux* Multiplexer() const { return FMultiplexer.get(); }

private:
  std::unique_ptr<TSignalMux> FMultiplexer;
};

/// Mirrors the spectrum of every block: complex data is conjugated, real data (even block
/// lengths) has every odd-indexed sample negated (mirrored about a quarter of the sampling rate).
class TFileBandFlipper : public TFileProcessor {
  KALVO_CLASS(TFileBandFlipper, TFileProcessor)
  /// Waits for a running file first: the worker uses this kind's members.
  ~TFileBandFlipper() override { WaitFor(); }
  TFileBandFlipper();
  void Setup() override;
  TSignalMux* Multiplexer() const { return FMultiplexer.get(); }
  /// A demultiplexer's OnAfterUpdate.
  void FlipBlock(TObject* Sender);

private:
  std::unique_ptr<TSignalMux> FMultiplexer;
};

/// Writes exactly the selection; raises "SelectionStop - SelectionStart < 1" and
/// "SelectionStop > SRead.RecordLength" from Process.
class TFileSignalCut : public TFileProcessor {
  KALVO_CLASS(TFileSignalCut, TFileProcessor)
  /// Waits for a running file first: the worker uses this kind's members.
  ~TFileSignalCut() override { WaitFor(); }
  TFileSignalCut() = default;
  void Setup() override;
};

/// The files of a list written one after another into the destination (run through
/// ProcessFiles); every file must have the first file's channel count, sampling frequency and
/// complexity ("Concatenated files differ in <what>: <name> !").
class TFileConcatenate : public TFileProcessor {
  KALVO_CLASS(TFileConcatenate, TFileProcessor)
  /// Waits for a running file first: the worker uses this kind's members.
  ~TFileConcatenate() override { WaitFor(); }
  TFileConcatenate() = default;
  void Setup() override;
  void ProcessStep() override;
  float PercentDone() override;
  /// Index of the file being copied.
  int CurrentFile() const { return FCurrentFile; }

private:
  std::atomic<int> FCurrentFile{0};
  bool FFirstBlockPending = false;
};

/// Format conversion: ScaleFactor and MathExpression of the base, source into destination.
class TFileConvert : public TFileProcessor {
  KALVO_CLASS(TFileConvert, TFileProcessor)
  /// Waits for a running file first: the worker uses this kind's members.
  ~TFileConvert() override { WaitFor(); }
  void Setup() override;
};

/// Scaling: as TFileConvert; the wizard presents it differently.
class TFileScale : public TFileProcessor {
  KALVO_CLASS(TFileScale, TFileProcessor)
  /// Waits for a running file first: the worker uses this kind's members.
  ~TFileScale() override { WaitFor(); }
  void Setup() override;
};

/// Expression evaluation: as TFileConvert; the wizard presents it differently.
class TFileFunction : public TFileProcessor {
  KALVO_CLASS(TFileFunction, TFileProcessor)
  /// Waits for a running file first: the worker uses this kind's members.
  ~TFileFunction() override { WaitFor(); }
  void Setup() override;
};

// ---- Filters and integration (kinds/FilterKinds.cpp) ----

/// Every channel through a copy of filter 0 (the wizard's filter).
class TFileDigitalFilter : public TFileProcessor {
  KALVO_CLASS(TFileDigitalFilter, TFileProcessor)
  /// Waits for a running file first: the worker uses this kind's members.
  ~TFileDigitalFilter() override { WaitFor(); }
  /// Filter 0 is created here; the driver assigns the wizard's filter to it before Process.
  TFileDigitalFilter();
  /// The base length, times filter 0's DownSample for a FIR filter whose DownSample is neither
  /// 1 nor a power of two.
  int32_t BlockLength(float Factor) override;
  void Setup() override;
  TSignalMux* Multiplexer() const { return FMultiplexer.get(); }
  TSignalFilterList* Filters() const { return FFilters.get(); }
  /// Filter 0.
  TSignalFilter* Filter() const { return FFilters->GetItems(0); }

private:
  std::unique_ptr<TSignalMux> FMultiplexer;
  std::unique_ptr<TSignalFilterList> FFilters;
};

/// Every channel convolved with a kernel that the wizard put into filter 0 as FIR taps.
class TFileCrossCorrelation : public TFileDigitalFilter {
  KALVO_CLASS(TFileCrossCorrelation, TFileDigitalFilter)
  /// Waits for a running file first: the worker uses this kind's members.
  ~TFileCrossCorrelation() override { WaitFor(); }
};

/// Integrates or differentiates every channel once or twice, continuous across blocks.
class TFileIntDiff : public TFileProcessor {
  KALVO_CLASS(TFileIntDiff, TFileProcessor)
  TFileIntDiff();
  ~TFileIntDiff() override;
  static void DeclareProperties(TPropertyBuilder<TFileIntDiff>& P);
  void Setup() override;
  TSignalMux* Multiplexer() const { return FMultiplexer.get(); }
  /// A demultiplexer's OnAfterUpdate.
  void IntDiffBlock(TObject* Sender);

  TIntegration Integration() const { return FIntegration; }
  void SetIntegration(TIntegration Value) { FIntegration = Value; }

private:
  std::unique_ptr<TSignalMux> FMultiplexer;
  std::vector<TIntegrateState> FIntegrationStates;      // two per channel
  std::vector<TDiffState> FDifferentiationStates;       // two per channel
  TIntegration FIntegration = inNone;
};

// ---- Rate changing kinds (kinds/RateKinds.cpp) ----

/// Sampling rate times Factor.
class TFileRateConverter : public TFileProcessor {
  KALVO_CLASS(TFileRateConverter, TFileProcessor)
  /// Waits for a running file first: the worker uses this kind's members.
  ~TFileRateConverter() override { WaitFor(); }
  TFileRateConverter();
  static void DeclareProperties(TPropertyBuilder<TFileRateConverter>& P);
  void Setup() override;
  float RateFactor() override;
  TSignalMux* Multiplexer() const { return FMultiplexer.get(); }
  TSignalRateConverterList* Converters() const { return FConverters.get(); }

  float Factor() const { return FFactor; }
  /// Negative values become 0 (the converter refuses it when the run starts).
  void SetFactor(float Value);
  float Ripple() const { return FRipple; }
  /// Clamped to 1e-16 .. 0.1.
  void SetRipple(float Value);
  float TransBW() const { return FTransBW; }
  /// Clamped to 0.001 .. 0.5.
  void SetTransBW(float Value);

protected:
  /// Delays each block of the source by the lead (see Setup).
  void BlockRead(TObject* Sender) override;

private:
  /// The multiplexed block cut to the frames that stand for the source: the converters' delay
  /// dropped at the start, nothing past the source's end.
  void TrimOutput();

  std::unique_ptr<TSignalMux> FMultiplexer;
  std::unique_ptr<TSignalRateConverterList> FConverters;
  float FFactor = 1;
  float FRipple = 0.00001f;
  float FTransBW = 0.05f;
  /// Zero frames put before the source, so that the delay in output samples is (nearly) whole.
  int32_t FLead = 0;
  /// The last FLead frames read (interleaved), still to be delivered.
  std::vector<TSample> FCarry;
  /// Output frames still to drop, and still to write.
  int64_t FSkip = 0;
  int64_t FLeft = 0;
};

/// The band SubBandFrequency .. + SubBandWidth moved to base band at 2·SubBandWidth times the rate.
class TFileDemodulator : public TFileProcessor {
  KALVO_CLASS(TFileDemodulator, TFileProcessor)
  /// Waits for a running file first: the worker uses this kind's members.
  ~TFileDemodulator() override { WaitFor(); }
  TFileDemodulator();
  static void DeclareProperties(TPropertyBuilder<TFileDemodulator>& P);
  void Setup() override;
  float RateFactor() override;
  TSignalMux* Multiplexer() const { return FMultiplexer.get(); }
  TSignalDemodulatorList* Demodulators() const { return FDemodulators.get(); }

  float SubBandFrequency() const { return FSubBandFrequency; }
  /// Clamped to 0 .. 1; a value that is not >= 0 (NaN too) becomes 0.
  void SetSubBandFrequency(float Value);
  float SubBandWidth() const { return FSubBandWidth; }
  /// Clamped as SubBandFrequency.
  void SetSubBandWidth(float Value);
  float Ripple() const { return FRipple; }
  void SetRipple(float Value);
  float TransBW() const { return FTransBW; }
  void SetTransBW(float Value);

private:
  std::unique_ptr<TSignalMux> FMultiplexer;
  std::unique_ptr<TSignalDemodulatorList> FDemodulators;
  float FSubBandFrequency = 0;
  float FSubBandWidth = 0.25f;
  float FRipple = 0.00001f;
  float FTransBW = 0.05f;
};

/// Envelope (magnitude of the analytic signal) decimated by Factor.
class TFileEnvelopeDetector : public TFileProcessor {
  KALVO_CLASS(TFileEnvelopeDetector, TFileProcessor)
  /// Waits for a running file first: the worker uses this kind's members.
  ~TFileEnvelopeDetector() override { WaitFor(); }
  TFileEnvelopeDetector();
  static void DeclareProperties(TPropertyBuilder<TFileEnvelopeDetector>& P);
  void Setup() override;
  float RateFactor() override;
  TSignalMux* Multiplexer() const { return FMultiplexer.get(); }
  TSignalEnvelopeDetectorList* Detectors() const { return FDetectors.get(); }

  float TransBW() const { return FTransBW; }
  void SetTransBW(float Value);
  int32_t Factor() const { return FFactor; }
  /// <= 0 becomes 1, above 32768 becomes 32768.
  void SetFactor(int32_t Value);
  float Ripple() const { return FRipple; }
  void SetRipple(float Value);

private:
  float FTransBW = 0.05f;
  int32_t FFactor = 1;
  float FRipple = 0.00001f;
  std::unique_ptr<TSignalMux> FMultiplexer;
  std::unique_ptr<TSignalEnvelopeDetectorList> FDetectors;
};

/// Narrow band-pass: the band SubBandFrequency .. + SubBandWidth kept at the source's rate.
class TFileNarrowBandpass : public TFileProcessor {
  KALVO_CLASS(TFileNarrowBandpass, TFileProcessor)
  /// Waits for a running file first: the worker uses this kind's members.
  ~TFileNarrowBandpass() override { WaitFor(); }
  TFileNarrowBandpass();
  static void DeclareProperties(TPropertyBuilder<TFileNarrowBandpass>& P);
  void Setup() override;
  float RateFactor() override;
  TSignalMux* Multiplexer() const { return FMultiplexer.get(); }
  TSignalBandpassList* Bandpasses() const { return FBandpasses.get(); }

  float SubBandFrequency() const { return FSubBandFrequency; }
  void SetSubBandFrequency(float Value) { FSubBandFrequency = Value; }
  float SubBandWidth() const { return FSubBandWidth; }
  void SetSubBandWidth(float Value) { FSubBandWidth = Value; }
  float Ripple() const { return FRipple; }
  void SetRipple(float Value) { FRipple = Value; }
  float TransBW() const { return FTransBW; }
  void SetTransBW(float Value) { FTransBW = Value; }

private:
  std::unique_ptr<TSignalMux> FMultiplexer;
  std::unique_ptr<TSignalBandpassList> FBandpasses;
  float FSubBandFrequency = 0;
  float FSubBandWidth = 0.25f;
  float FRipple = 0.00001f;
  float FTransBW = 0.05f;
};

/// Sampling rate times Factor with the band shifted up by CarrierFrequency.
class TFileModulator : public TFileProcessor {
  KALVO_CLASS(TFileModulator, TFileProcessor)
  /// Waits for a running file first: the worker uses this kind's members.
  ~TFileModulator() override { WaitFor(); }
  TFileModulator();
  static void DeclareProperties(TPropertyBuilder<TFileModulator>& P);
  void Setup() override;
  float RateFactor() override;
  TSignalMux* Multiplexer() const { return FMultiplexer.get(); }
  TSignalModulatorList* Modulators() const { return FModulators.get(); }

  float CarrierFrequency() const { return FCarrierFrequency; }
  void SetCarrierFrequency(float Value) { FCarrierFrequency = Value; }
  float Factor() const { return FFactor; }
  void SetFactor(float Value) { FFactor = Value; }
  float Ripple() const { return FRipple; }
  void SetRipple(float Value) { FRipple = Value; }
  float TransBW() const { return FTransBW; }
  void SetTransBW(float Value) { FTransBW = Value; }

private:
  std::unique_ptr<TSignalMux> FMultiplexer;
  std::unique_ptr<TSignalModulatorList> FModulators;
  float FCarrierFrequency = 0.5f;
  float FFactor = 2;
  float FRipple = 0.00001f;
  float FTransBW = 0.05f;
};

// ---- Generation (kinds/GeneratorKind.cpp) ----

/// Writes SampleCount samples of the generator list (one destination channel per generator);
/// there is no source.
class TFileSignalGenerator : public TFileProcessor {
  KALVO_CLASS(TFileSignalGenerator, TFileProcessor)
  /// Waits for a running file first: the worker uses this kind's members.
  ~TFileSignalGenerator() override { WaitFor(); }
  TFileSignalGenerator();
  static void DeclareProperties(TPropertyBuilder<TFileSignalGenerator>& P);
  void ProgressUpdate(TObject* Sender, TKalProgressEvent Phase) override;
  void Setup() override;
  float PercentDone() override;
  /// SourceFile is ignored; the destination checks of the base apply.
  void Process(const std::string& SourceFile, const std::string& DestFile) override;
  TSignalGeneratorList* Generators() const { return FGenerators.get(); }
  TSignalMux* Multiplexer() const { return FMultiplexer.get(); }
  /// Samples produced so far.
  int32_t Generated() const { return FGenerated; }

  int32_t SampleCount() const { return FSampleCount; }
  /// <= 0 becomes 1.
  void SetSampleCount(int32_t Value) { FSampleCount = Value <= 0 ? 1 : Value; }
  float SamplingFrequency() const { return FSamplingFrequency; }
  /// <= 0 becomes 0.
  void SetSamplingFrequency(float Value) { FSamplingFrequency = Value <= 0 ? 0 : Value; }

private:
  void LimitBlock();
  void CountBlock();

  std::unique_ptr<TSignalGeneratorList> FGenerators;
  std::unique_ptr<TSignalMux> FMultiplexer;
  int32_t FSampleCount = 10000;
  std::atomic<int32_t> FGenerated{0};
  float FSamplingFrequency = 11025;
};

// ---- Statistics and normalisation (kinds/StatsKinds.cpp) ----

/// Per-channel maximum, minimum, mean, RMS and standard deviation of the source (or of its
/// selection); writes nothing.
class TFileStats : public TFileProcessor {
  KALVO_CLASS(TFileStats, TFileProcessor)
  TFileStats();
  ~TFileStats() override;
  /// Completes the figures from the sums; the sample count is the number of samples read per
  /// channel (the selection's length, not the record's).
  void Finish() override;
  void ProcessStep() override;
  void Setup() override;
  /// A demultiplexer's OnAfterUpdate.
  void AccumulateBlock(TObject* Sender);

  TVec* MaxValues() const { return FMaxValues.get(); }
  TVec* MeanValues() const { return FMeanValues.get(); }
  TVec* MinValues() const { return FMinValues.get(); }
  TVec* RmsValues() const { return FRmsValues.get(); }
  TVec* StdDevValues() const { return FStdDevValues.get(); }
  int32_t StatsChannels() const { return FStatsChannels; }

protected:
  std::unique_ptr<TVec> FMaxValues, FMeanValues, FMinValues, FRmsValues, FStdDevValues;
  int32_t FStatsChannels = 0;
  /// Samples accumulated per channel.
  int64_t FSampleCountRead = 0;
  /// Sums in double: long files would lose precision in single sums.
  std::vector<double> FSums, FSquareSums;
};

/// Two passes: statistics, then every channel minus its mean (and scaled to the destination's
/// range with ScaleToDynamicRange).
class TFileNormalize : public TFileStats {
  KALVO_CLASS(TFileNormalize, TFileStats)
  /// Waits for a running file first: the worker uses this kind's members.
  ~TFileNormalize() override { WaitFor(); }
  TFileNormalize();
  static void DeclareProperties(TPropertyBuilder<TFileNormalize>& P);
  void Finish() override;
  void ProcessStep() override;
  void Setup() override;
  void Process(const std::string& SourceFile, const std::string& DestFile) override;
  float PercentDone() override;
  /// A demultiplexer's OnAfterUpdate in the writing pass.
  void NormalizeBlock(TObject* Sender);

  float NormScale() const { return FNormScale; }
  float NormOffset() const { return FNormOffset; }
  int Pass() const { return FPass; }
  TSignalMux* Multiplexer() const { return FMultiplexer.get(); }
  bool ScaleToDynamicRange() const { return FScaleToDynamicRange; }
  void SetScaleToDynamicRange(bool Value) { FScaleToDynamicRange = Value; }

private:
  void ComputeNormalization();

  float FNormScale = 1;
  float FNormOffset = 0;
  std::atomic<int> FPass{0};
  int32_t FPassBlockLength = 0;
  std::unique_ptr<TSignalMux> FMultiplexer;
  bool FScaleToDynamicRange = false;
};

}  // namespace kalvo
