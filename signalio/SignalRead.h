// The file components: TFileStorage, the common base of reader and writer, and TSignalRead, the
// file source of the processing graphs. The reader opens a file of any of the eleven formats,
// selects a record of a multi-record file and delivers it block by block as its Data.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/riff/RiffReader.h"
#include "signal/tools/Signal.h"
#include "signalio/AcmConverter.h"
#include "signalio/FileFormats.h"

namespace kalvo {

/// Common base of the file components: file name, format and the open file.
class TFileStorage : public TSignal {
  KALVO_CLASS(TFileStorage, TSignal)

  explicit TFileStorage(TComponent* AOwner);
  ~TFileStorage() override;
  static void DeclareProperties(TPropertyBuilder<TFileStorage>& P);

  virtual void CloseFile() = 0;

  const std::string& FileName() const { return FFileName; }
  /// Closes an open file; with AutoFileFormat derives FileFormat from the extension first.
  void SetFileName(const std::string& Value);
  TFileFormat FileFormat() const { return FFileFormat; }
  /// Stored only while AutoFileFormat is off.
  void SetFileFormat(TFileFormat Value);
  bool AutoFileFormat() const { return FAutoFileFormat; }
  void SetAutoFileFormat(bool Value);
  TPrecision Precision() const { return FPrecision; }
  /// The wave format of the open WAV file.
  const TWaveFormat& WaveFormat() const { return FWaveFormat; }

protected:
  std::string FFileName;
  std::unique_ptr<TFileStream> FStream;
  std::unique_ptr<TRiffReader> FRiff;
  TRiffChunk FDataChunk;
  TWaveFormat FWaveFormat;
  TFileFormat FFileFormat = ffDat;
  bool FAutoFileFormat = true;
  TPrecision FPrecision = prSingle;
  bool FOpen = false;
  TStringList FStrings;
};

/// File source of a processing graph.
class TSignalRead : public TFileStorage {
  KALVO_CLASS(TSignalRead, TFileStorage)

  explicit TSignalRead(TComponent* AOwner);
  ~TSignalRead() override;
  static void DeclareProperties(TPropertyBuilder<TSignalRead>& P);

  std::string GetEditorFormClassName() const override { return "TFileReadDialogForm"; }
  TPipeState InternalUpdate() override;
  TPipeState InternalPull() override;
  void SetSamplingFrequency(TSample Value) override;
  void DataSizeChanged(TObject* Sender) override;
  void CloseFile() override;
  /// Moves RecordPosition one frame on (the first call goes to 0); raises when the overlap is
  /// not smaller than the block.
  virtual void AdvanceFrame();
  /// Opens FileName, reads its format and selects record 0; errors come wrapped in
  /// "Error when loading file <name>: <message>".
  virtual void OpenFile();

  /// True for the formats described by a ".header" sidecar.
  bool UsesHeaderFile() const;
  bool IsOpen() const { return FOpen; }
  int64_t GetFileSize() const { return FFileSize; }
  /// True when the file holds every value the selected record declares (a cut file does not).
  bool RecordComplete() const;
  /// Reads the ".header" sidecar when there is one.
  void ReadHeaderFile();
  /// Writes the ".header" sidecar from the current parameters.
  void WriteHeaderFile();
  void GetFormatDescription(std::string& Text) const;
  void GetFormatName(std::string& Text) const;

  /// Reads the block that starts at sample Position of each channel into Data.
  void ReadBlock(int64_t Position);
  void NextFrame();
  /// Back to SelectionStart and read.
  void Restart();
  int32_t SamplesRemaining();
  bool IsAtEnd();
  void SetFraming(TFraming Value);

  TLastFrameCheck LastFrameCheck() const { return FLastFrameCheck; }
  void SetLastFrameCheck(TLastFrameCheck Value) { FLastFrameCheck = Value; }
  int64_t SelectionStop() const { return FSelectionStop; }
  void SetSelectionStop(int64_t Value);
  int64_t SelectionStart() const { return FSelectionStart; }
  void SetSelectionStart(int64_t Value);
  bool Loop() const { return FLoop; }
  void SetLoop(bool Value) { FLoop = Value; }
  TSample ScaleFactor() const { return FScaleFactor; }
  void SetScaleFactor(TSample Value) { FScaleFactor = Value == 0 ? 1 : Value; }
  int32_t NumberOfRecords() const { return FNumberOfRecords; }
  int64_t RecordLength() const { return FRecordLength; }
  TSample RecordTime() const { return FRecordTime; }
  TSample RecordTimePosition() const { return FRecordTimePosition; }
  void SetRecordTimePosition(TSample Value);
  int64_t RecordPosition() const { return FRecordPosition; }
  void SetRecordPosition(int64_t Value);
  int32_t RecordNumber() const { return FRecordNumber; }
  void SetRecordNumber(int32_t Value);
  TSample OverlappingPercent() const { return FOverlappingPercent; }
  void SetOverlappingPercent(TSample Value);
  int32_t OverlappingSamples() const { return FOverlappingSamples; }
  void SetOverlappingSamples(int32_t Value);
  int64_t MaxFrames() const { return FMaxFrames; }
  TFraming Framing() const { return FFraming; }
  TSample FramesPerSecond() const { return FFramesPerSecond; }
  int64_t FrameNumber() const { return FFrameNumber; }
  void SetFrameNumber(int64_t Value);
  /// Stored only for the formats whose precision comes from the sidecar.
  void SetPrecision(TPrecision Value);
  bool ForceLength() const { return FForceLength; }
  void SetForceLength(bool Value) { FForceLength = Value; }
  TSample PostBufferTime() const { return FPostBufferTime; }
  void SetPostBufferTime(TSample Value);
  int32_t PostBufferSamples() const { return FPostBufferSamples; }
  void SetPostBufferSamples(int32_t Value);
  TACMConverter& Converter() { return FConverter; }

  TNotifyEvent OnRecordPositionChange;
  /// Fired by the file control form, never by the reader.
  TNotifyEvent OnProcessAll;

private:
  bool Loading() const { return ComponentState().Contains(csLoading); }
  void IgnoreInt64(int64_t) {}
  void IgnoreInt(int32_t) {}
  void IgnoreSingle(TSample) {}
  void IgnoreFraming(TFraming Value) { SetFraming(Value); }
  /// Runs the opener of FileFormat.
  void OpenFormat();
  /// Selects record FRecordNumber; false when the file does not hold it.
  bool SelectRecord();
  void ReadFormatBlock(int64_t P);

  // Per-format parts (SignalReadBinary.cpp, SignalReadText.cpp, SignalReadWav.cpp).
  void OpenBinaryRecords();
  bool SelectBinaryRecord();
  void OpenRawValues();
  void ReadStreamBlock(int64_t P);
  void OpenSgl();
  bool SelectSglRecord();
  void OpenSfs();
  void OpenAsc();
  void OpenTxt();
  void ReadTextBlock(int64_t P);
  void OpenWav();
  void ReadWavBlock(int64_t P);
  void ReadCompressedWavBlock(int64_t P);
  /// Loads the file's lines into FStrings and normalises them.
  void LoadTextLines();

  TACMConverter FConverter;
  int64_t FFileSize = 0;
  TLastFrameCheck FLastFrameCheck = lfcZeroPadded;
  int64_t FSelectionStop = -1;
  int64_t FSelectionStart = 0;
  bool FLoop = false;
  TSample FScaleFactor = 1;
  int32_t FLoopLength = 0;  // block length before a looping read shortened the last block
  int32_t FNumberOfRecords = 0;
  int64_t FRecordLength = 0;
  TSample FRecordTime = 0;
  TSample FRecordTimePosition = 0;
  int64_t FRecordPosition = -1;
  int32_t FRecordNumber = 0;
  TSample FOverlappingPercent = 0;
  int32_t FOverlappingSamples = 0;
  int64_t FMaxFrames = 0;
  TFraming FFraming = frSingleRecord;
  TSample FFramesPerSecond = 0;
  int64_t FFrameNumber = 0;
  bool FForceLength = true;
  TSample FPostBufferTime = 0;
  int32_t FPostBufferSamples = 0;
  int32_t FLastReadLength = 0;    // Length at the last read
  int32_t FLastParsedRecord = -1; // record whose header or values were last parsed
  int64_t FRecordStart = 0;       // file offset of the selected record's first value
  bool FComplexValues = false;    // the stored values are complex
  std::unique_ptr<TVec> FRecord;  // the parsed values of the text formats
  int32_t FTextColumns = 1;       // values per row of the parsed record
  std::vector<uint8_t> FBytes;    // WAV block bytes
};

/// List of file readers.
class TSignalReadList : public TSignalList {
  KALVO_CLASS(TSignalReadList, TSignalList)

  explicit TSignalReadList(TComponent* AOwner) : TSignalList(AOwner) {}
  TKalComponent* CreateItem() override { return new TSignalRead(nullptr); }
  TSignalRead* Add() { return static_cast<TSignalRead*>(Items(TSignalList::Add(CreateItem()))); }
  TSignalRead* GetItems(int Index) const { return static_cast<TSignalRead*>(Items(Index)); }
};

/// Nearest integer, halves to even; NaN gives 0 and values beyond +-2^62 are clamped.
int64_t RoundHalfEven(double X);
/// Toward zero; NaN gives 0 and values beyond +-2^62 are clamped.
int64_t TruncClamped(double X);

/// The farthest a reader's position goes: every position past a record's end reads zeros, and
/// this one leaves room for a block and a selection to be added without overflow.
constexpr int64_t kMaxRecordPosition = int64_t{1} << 62;

/// Text line normalised for parsing: empty without a number character; blanks in place of the tabs
/// before the first number, of the later tabs of a run and of everything after the last number.
std::string NormalizeTextLine(const std::string& Line);

/// Does nothing; a unit that calls it at start-up links the unit that registers every file component
/// class, so that a program using one of them can read streams naming any.
void LinkFileClasses();

}  // namespace kalvo
