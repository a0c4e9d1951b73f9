// The analyzer's persistent state beside its charts and analyzer lists: the 32 slots, the slot
// selections, playback and threading options, working folders and the parameters of the batch
// file operations. One instance lives for the whole run (AppState); it is the third part of
// every settings file.
#pragma once

#include <memory>
#include <string>

#include "analyzer/batch/ProcessMode.h"
#include "analyzer/slots/Slots.h"
#include "numeric/component/KalBaseComp.h"
#include "signal/analysis/AnalysisTypes.h"
#include "signalio/FileFormats.h"

namespace kalvo {


/// Parameters of the batch file operations.
class TFileProcessingSettings : public TPersistent {
  KALVO_CLASS(TFileProcessingSettings, TPersistent)

  TFileProcessingSettings();
  static void DeclareProperties(TPropertyBuilder<TFileProcessingSettings>& P);

  /// Back to the per-job defaults (the wizard opening on its own file list).
  void ResetJobSettings();
  /// ResetJobSettings, then a fixed destination format: ".dat" in single precision.
  void ResetSlotJobSettings();

#define KALVO_FIELD(Type, Name, Init)                      \
  Type Name() const { return F##Name; }                    \
  void Set##Name(Type Value) { F##Name = Value; }          \
                                                           \
private:                                                   \
  Type F##Name = Init;                                     \
                                                           \
public:
#define KALVO_TEXT(Name)                                             \
  const std::string& Name() const { return F##Name; }                \
  void Set##Name(const std::string& Value) { F##Name = Value; }      \
                                                                     \
private:                                                             \
  std::string F##Name;                                               \
                                                                     \
public:

  /// Stored with the settings; no operation uses it.
  KALVO_FIELD(int32_t, ProcessingQuality, 0)
  KALVO_TEXT(SourceFile)
  /// Empty: the source file's folder.
  KALVO_TEXT(DestinationDir)
  KALVO_FIELD(float, RateConversionFactor, 0.1f)
  KALVO_FIELD(float, EnvelopeBandwidth, 0)
  /// Normalised to a sampling frequency of 2.
  KALVO_FIELD(float, CenterFrequency, 0.5f)
  KALVO_FIELD(float, Bandwidth, 0.25f)
  /// Linear ripple of the conversion filters (0.00001: 100 dB).
  KALVO_FIELD(float, FilterRipple, 0.00001f)
  KALVO_FIELD(float, FilterTransBW, 0.05f)
  KALVO_FIELD(TFileFormat, FileFormat, ffDat)
  /// The destination takes the source's format.
  KALVO_FIELD(bool, SourceFileFormat, true)
  KALVO_FIELD(TPrecision, FilePrecision, prSingle)
  KALVO_FIELD(bool, SourceFilePrecision, true)
  KALVO_FIELD(float, ScaleFactor, 1.0f)
  /// f(x) applied to each block; the source signal is "x".
  KALVO_TEXT(MathExpression)
  KALVO_TEXT(DestinationFile)
  KALVO_FIELD(int32_t, SelectionStart, 0)
  /// -1: to the end.
  KALVO_FIELD(int32_t, SelectionStop, -1)
  KALVO_FIELD(float, ModulatorFactor, 2.0f)
  KALVO_FIELD(float, ModulatorCenterFrequency, 1.5f)
  KALVO_TEXT(TextRealFormat)
  KALVO_TEXT(TextImagFormat)
  KALVO_FIELD(float, GeneratorSamplingFrequency, 44100.0f)
  KALVO_FIELD(int32_t, GeneratorSampleCount, 1000000)
  /// Headerless sources (raw, pcm, txt).
  KALVO_FIELD(float, HeaderSamplingFrequency, 44100.0f)
  KALVO_FIELD(int32_t, HeaderChannelCount, 1)
  KALVO_FIELD(TPrecision, HeaderPrecision, prSingle)
  KALVO_FIELD(bool, HeaderComplex, true)
  /// Correlation kernel from 0 a file, 1 a slot, 2 the clipboard.
  KALVO_FIELD(int32_t, CrossCorrKernel, 0)
  KALVO_TEXT(CrossCorrFile)
  KALVO_TEXT(CrossCorrSlot)
  KALVO_FIELD(int32_t, CrossCorrSelStart, 0)
  KALVO_FIELD(int32_t, CrossCorrSelStop, 0)
  /// 0: the output replaces the source in its slot; 1: it opens in a new empty slot.
  KALVO_FIELD(int32_t, DestinationSlot, 0)
  KALVO_FIELD(TProcessMode, ProcessMode, fpBatch)
  KALVO_FIELD(float, RateConversionDstFS, 0)
  KALVO_FIELD(bool, RateConversionDstFSCustom, false)
  KALVO_FIELD(TIntegration, Integration, inOnce)
  /// Normalisation also scales to the file format's dynamic range.
  KALVO_FIELD(bool, NormalizationScale, false)

#undef KALVO_FIELD
#undef KALVO_TEXT
};

/// The analyzer's persistent state.
class TFileAnalyzerAppState : public TKalComponent {
  KALVO_CLASS(TFileAnalyzerAppState, TKalComponent)

  /// 32 slots, no selections, the defaults, and the peak and work folders (created on disk).
  explicit TFileAnalyzerAppState(TComponent* AOwner);
  ~TFileAnalyzerAppState() override;
  static void DeclareProperties(TPropertyBuilder<TFileAnalyzerAppState>& P);

  /// The component stream, then the slot list stream, then the slot-selection list stream.
  void SaveToStream(TStream& Stream) override;
  /// Reads what SaveToStream wrote; a stream that cannot be read raises and changes nothing.
  void LoadFromStream(TStream& Stream) override;

  /// Deletes the files matching "*.peak*" in RepositoryPath; files that cannot go are skipped.
  void ClearPeakFiles();
  /// Deletes the files of WorkPath; sub-folders and files that cannot go are skipped.
  void ClearWorkFiles();

  TSlotList* SlotList() const { return FSlotList.get(); }
  TSlotSelectionList* SlotSelectionList() const { return FSlotSelectionList.get(); }
  TFileProcessingSettings* FileProcessing() const { return FFileProcessing.get(); }
  void SetFileProcessing(TFileProcessingSettings*) {}

  /// Item index of the main form's slot list view, kept across settings files.
  int32_t SlotSelectionIndex() const { return FSlotSelectionIndex; }
  void SetSlotSelectionIndex(int32_t Value) { FSlotSelectionIndex = Value; }
  /// Screen updates per second during playback.
  float FramesPerSecond() const { return FFramesPerSecond; }
  void SetFramesPerSecond(float Value) { FFramesPerSecond = Value; }
  float PlaybackSpeed() const { return FPlaybackSpeed; }
  void SetPlaybackSpeed(float Value) { FPlaybackSpeed = Value; }
  int32_t PlaybackFrequency() const { return FPlaybackFrequency; }
  void SetPlaybackFrequency(int32_t Value) { FPlaybackFrequency = Value; }
  bool Allow24bitPlayback() const { return FAllow24bitPlayback; }
  void SetAllow24bitPlayback(bool Value) { FAllow24bitPlayback = Value; }
  bool AmplifyToDynamicRange() const { return FAmplifyToDynamicRange; }
  void SetAmplifyToDynamicRange(bool Value) { FAmplifyToDynamicRange = Value; }
  /// Start folder of the file selection dialog.
  const std::string& LastPath() const { return FLastPath; }
  /// The folder setters take a value only when it differs and names an existing folder.
  void SetLastPath(const std::string& Value);
  const std::string& RepositoryPath() const { return FRepositoryPath; }
  void SetRepositoryPath(const std::string& Value);
  const std::string& WorkPath() const { return FWorkPath; }
  void SetWorkPath(const std::string& Value);
  /// Native worker threads get a block time of 1 instead of 0.
  bool AggressiveThreading() const { return FAggressiveThreading; }
  void SetAggressiveThreading(bool Value) { FAggressiveThreading = Value; }
  int32_t CpuCoreCount() const { return FCpuCoreCount; }
  void SetCpuCoreCount(int32_t Value) { FCpuCoreCount = Value; }

private:
  std::unique_ptr<TSlotSelectionList> FSlotSelectionList;
  std::unique_ptr<TSlotList> FSlotList;
  std::unique_ptr<TFileProcessingSettings> FFileProcessing;
  int32_t FSlotSelectionIndex = -1;
  float FFramesPerSecond = 10.0f;
  float FPlaybackSpeed = 1.0f;
  int32_t FPlaybackFrequency = 44100;
  bool FAllow24bitPlayback = false;
  bool FAmplifyToDynamicRange = true;
  std::string FLastPath;
  std::string FRepositoryPath;
  std::string FWorkPath;
  bool FAggressiveThreading = false;
  int32_t FCpuCoreCount = 0;
};

/// The analyzer's one state object; nullptr outside the program's run.
extern TFileAnalyzerAppState* AppState;

}  // namespace kalvo
