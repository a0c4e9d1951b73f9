// TSignalWrite, the file sink of the processing graphs: writes every block of its input to a
// signal file, one record per opening of the file, and closes the file when the input ends.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/riff/RiffWriter.h"
#include "signalio/SignalRead.h"

namespace kalvo {

/// Value names of the stored precisions and of the roundings, for the published properties.
inline const TEnumInfo& EnumInfo(TPrecision) {
  static const TEnumInfo info("TPrecision", "prDouble, prSingle, prInteger, prCardinal, prSmallInt, prWord, "
                                            "prShortInt, prByte, prMuLaw, prALaw, prInt24");
  return info;
}
inline const TEnumInfo& EnumInfo(TRounding) {
  static const TEnumInfo info("TRounding", "rnTrunc, rnRound");
  return info;
}

/// File sink of a processing graph.
class TSignalWrite : public TFileStorage {
  KALVO_CLASS(TSignalWrite, TFileStorage)

  explicit TSignalWrite(TComponent* AOwner);
  /// Finishes and closes an open file.
  ~TSignalWrite() override;
  static void DeclareProperties(TPropertyBuilder<TSignalWrite>& P);

  /// Takes ChannelCount and SamplingFrequency from Input, writes its block, and closes the file
  /// when the input has ended.
  TPipeState InternalUpdate() override;
  /// The inherited pull; closes the file when it returns pipeEnd.
  TPipeState InternalPull() override;
  /// Finishes the record and closes the file (WAV: sizes patched, "LIST"/"INFO" written).
  void CloseFile() override;

  /// Creates (or, with AppendFile, opens) FileName after closing any open file. A write failure
  /// reported before is forgotten: this is asked for, where blocks after a failure never create.
  void CreateFile();
  /// Finishes a pending record and writes the header of a new one.
  void StartRecord();
  /// Appends Input.Data to the current record.
  void WriteBlock();
  /// Writes a record header and Input.Data as the record's first data in one step.
  void WriteRecord();
  /// Completes the current record's header from TotalRecordLength.
  void FinishRecord();
  /// Moves an open ".dat", ".bin" or ".dbn" file to record Value (walking from the start).
  void SeekRecord(int32_t Value);

  bool IsOpen() const { return FOpen; }
  bool RecordPending() const { return FRecordPending; }

  const std::string& ReFormat() const { return FReFormat; }
  void SetReFormat(const std::string& Value) { FReFormat = Value; }
  const std::string& ImFormat() const { return FImFormat; }
  void SetImFormat(const std::string& Value) { FImFormat = Value; }
  const std::string& AuthorInfo() const { return FAuthorInfo; }
  /// Empty becomes "Unknown".
  void SetAuthorInfo(const std::string& Value) { FAuthorInfo = Value.empty() ? "Unknown" : Value; }
  bool AppendFile() const { return FAppendFile; }
  void SetAppendFile(bool Value) { FAppendFile = Value; }
  TRounding Rounding() const { return FRounding; }
  void SetRounding(TRounding Value) { FRounding = Value; }
  int32_t RecordNumber() const { return FRecordNumber; }
  /// ".dat", ".bin", ".dbn" only: stores Value and moves an open file to that record.
  void SetRecordNumber(int32_t Value);
  /// prDouble becomes prSingle.
  void SetPrecision(TPrecision Value) { FPrecision = Value == prDouble ? prSingle : Value; }
  /// TotalRecordLength div ChannelCount.
  int64_t RecordLength() const;
  /// RecordLength / SamplingFrequency.
  TSample RecordTime() const;
  /// Values written to the current record. ".dat", ".bin" and ".dbn" records count them in 32
  /// bits and a WAV file holds at most 4 GB: a block that would go past that is refused, and the
  /// file is closed with what it holds.
  int64_t TotalRecordLength() const { return FTotalRecordLength; }
  /// Bytes of those values in the writer's Precision (twice as many for complex data).
  int64_t GetByteSize() const;

protected:
  /// Moves the current record on by Count values without writing them (the file gets a hole
  /// that reads as zeros): lets tests reach the size limits of the formats without writing
  /// gigabytes. Binary formats with a record pending only.
  void SkipValues(int64_t Count);

private:
  void IgnoreInt64(int64_t) {}
  void IgnoreSingle(TSample) {}
  /// The signal whose Data is written: Input, or the writer itself when it has none.
  TSignal* Source() const;
  void CheckBlock(const TSignal& S) const;
  /// Refuses the block V when it would take the record or file past what its format can count:
  /// closes the file with what it holds and raises.
  void CheckRoom(const TVec& V);
  void CreateWav();
  void CloseWav();
  void WriteWavValues(const TSignal& S);
  /// Appends bytes to the open stream; on failure cuts the file back, finishes the record as it
  /// stood, closes the file and raises.
  void AppendBytes(const void* Data, int64_t Count);
  void AppendValues(const TSignal& S, TPrecision P);
  void AppendLines(const TStringList& Lines);
  /// Rewrites bytes of an already written header (record finish).
  void PatchBytes(int64_t Offset, const void* Data, int64_t Count);
  [[noreturn]] void WriteFailed(const std::string& Reason);
  /// Creates the file for a block or record; after a write failure on this file raises that
  /// failure again instead, so that a new file never replaces what was written.
  void CreateForWrite();
  /// Starts watching the file just created or opened, so that its close can tell it was deleted.
  void WatchFile();
  /// Stops watching; true when the file watched still has a name.
  bool ReleaseWatch();
  /// Closes the file because the input ended, and remembers that it was written to the end.
  void CloseAtEnd();
  /// A block after the close at the end: false while the input still reports the end (nothing
  /// new to write); else reopens the file at its end, so that what it holds is kept.
  bool ReopenAfterEnd(const TSignal& In);
  void OpenStream(bool Append);
  void TextLines(const TSignal& S, TStringList& Lines) const;
  void SaveLines();

  bool FRecordPending = false;
  bool FHeaderOnly = false;
  int32_t FValueWidth = 4;          // value width of the ".bin" / ".dbn" records
  int64_t FHeaderPosition = 0;      // stream position of the current record's header
  int64_t FStreamPosition = 0;      // where the stream stands (kept here: asking costs a system call)
  int64_t FTotalRecordLength = 0;
  TPrecision FRecordPrecision = prSingle;  // precision of the record (or WAV file) being written
  TSample FRecordFrequency = 0;     // sampling frequency of the record being written
  bool FAppendFile = false;
  TRounding FRounding = rnTrunc;
  int32_t FRecordNumber = 0;
  std::string FAuthorInfo = "Unknown";
  std::string FReFormat;
  std::string FImFormat;
  std::string FEndedFile;           // file closed at the end of the input (kept, never recreated)
  std::string FFailedFile;          // file whose write failed (kept, never recreated)
  std::string FFailure;             // the message of that failure, reported again for later blocks
  int FWatch = -1;                  // path descriptor of the file written (its link count)
  std::unique_ptr<TRiffWriter> FWav;
  std::vector<uint8_t> FBytes;      // converted values of one block
};

/// List of file writers.
class TSignalWriteList : public TSignalList {
  KALVO_CLASS(TSignalWriteList, TSignalList)

  explicit TSignalWriteList(TComponent* AOwner) : TSignalList(AOwner) {}
  TKalComponent* CreateItem() override { return new TSignalWrite(nullptr); }
  TSignalWrite* Add() { return static_cast<TSignalWrite*>(Items(TSignalList::Add(CreateItem()))); }
  TSignalWrite* GetItems(int Index) const { return static_cast<TSignalWrite*>(Items(Index)); }
  /// Closes every writer, which finishes their files.
  void CloseAll();
};

/// Today's date in the user's short date format.
std::string ShortDateText();

}  // namespace kalvo
