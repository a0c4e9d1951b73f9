// Signal slots: a slot is a file, the record and channel taken from it, the block read from it,
// the frame parameters, a scale factor, a name and a colour. Lists of slots and named selections
// of slots, with the binary forms in which both programs copy and store them.
//
// Slot record (968 bytes, little-endian):
//   0    256  Name, short string (length byte + UTF-8 bytes, cut at a character boundary)
//   256  4    Channel               260  4  RecordNumber
//   264  256  FileName, short string
//   520  4    SamplesToAnalyze      524  4  FrameLength
//   528  4    SelectionStart        532  4  SelectionStop        536  4  RecordPosition
//   540  4    OverlappingMethod (ordinal; the reader takes the low byte)
//   544  4    FrameCountToAnalyze   548  4  OverlappingSamples
//   552  8    OverlappingPercent (double)   560  8  ScaleFactor (double)
//   568  4    Color                 572  396 reserved, zero
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "numeric/KalMath.h"
#include "platform/rtl/Classes.h"

namespace kalvo {

class TSignalRead;

/// How the overlap of consecutive frames is chosen.
KALVO_ENUM(TOverlappingMethod, omFromFrameCount, omCustomSamples, omCustomPercent, omFiftyPercent,
           omNinetyFivePercent)

/// Bytes of a slot record.
constexpr int SlotRecordSize = 968;
/// The fixed binary form of a slot.
using TSlotRecord = std::array<uint8_t, SlotRecordSize>;

/// Base of items that write and read themselves.
class TStreamItem : public TPersistent {
  KALVO_CLASS(TStreamItem, TPersistent)

  virtual void SaveToStream(TStream& Stream) = 0;
  virtual void LoadFromStream(TStream& Stream) = 0;
};

/// One signal slot.
class TSlotItem : public TStreamItem {
  KALVO_CLASS(TSlotItem, TStreamItem)

  TSlotItem() = default;
  static void DeclareProperties(TPropertyBuilder<TSlotItem>& P);

  /// From another slot: exactly the fields of the slot record (through a record, with its cuts).
  void Assign(TPersistent* Source) override;
  /// One slot record.
  void SaveToStream(TStream& Stream) override;
  /// Reads one slot record and applies it.
  void LoadFromStream(TStream& Stream) override;

  /// Frees the slot and resets its analysis parameters; name, scale, colour and the file's
  /// properties stay.
  void Clear();
  /// The slot's record; the reserved bytes and the bytes behind each text are zero.
  TSlotRecord ToRecord() const;
  /// Sets the record's fields through the setters; texts are trimmed.
  void FromRecord(const TSlotRecord& Record);
  /// Binds Reader to the slot: opens its file, passes selection, overlap, record, scale, block
  /// length and position, and takes the file's channel count, rate, precision and complexity.
  /// A slot whose file is gone becomes free and the reader empty. A file that is there but
  /// cannot be read leaves the reader empty and closed; OpenError, when given, receives why.
  void ApplyToReader(TSignalRead& Reader, std::string* OpenError = nullptr);

  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  int32_t Channel() const { return FChannel; }
  void SetChannel(int32_t Value) { FChannel = Value; }
  int32_t RecordNumber() const { return FRecordNumber; }
  void SetRecordNumber(int32_t Value) { FRecordNumber = Value; }
  /// Full path of the signal file; empty: the slot is free.
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& Value) { FFileName = Value; }
  int32_t SamplesToAnalyze() const { return FSamplesToAnalyze; }
  void SetSamplesToAnalyze(int32_t Value) { FSamplesToAnalyze = Value; }
  int32_t SelectionStart() const { return FSelectionStart; }
  void SetSelectionStart(int32_t Value) { FSelectionStart = Value; }
  /// -1: no stop set.
  int32_t SelectionStop() const { return FSelectionStop; }
  void SetSelectionStop(int32_t Value) { FSelectionStop = Value; }
  int32_t RecordPosition() const { return FRecordPosition; }
  void SetRecordPosition(int32_t Value) { FRecordPosition = Value; }
  float OverlappingPercent() const { return FOverlappingPercent; }
  void SetOverlappingPercent(float Value) { FOverlappingPercent = Value; }
  TOverlappingMethod OverlappingMethod() const { return FOverlappingMethod; }
  void SetOverlappingMethod(TOverlappingMethod Value) { FOverlappingMethod = Value; }
  int32_t FrameCountToAnalyze() const { return FFrameCountToAnalyze; }
  void SetFrameCountToAnalyze(int32_t Value) { FFrameCountToAnalyze = Value; }
  int32_t OverlappingSamples() const { return FOverlappingSamples; }
  void SetOverlappingSamples(int32_t Value) { FOverlappingSamples = Value; }
  float SamplingFrequency() const { return FSamplingFrequency; }
  void SetSamplingFrequency(float Value) { FSamplingFrequency = Value; }
  int32_t ChannelCount() const { return FChannelCount; }
  /// Values below 1 become 1.
  void SetChannelCount(int32_t Value) { FChannelCount = Value < 1 ? 1 : Value; }
  TPrecision Precision() const { return FPrecision; }
  void SetPrecision(TPrecision Value) { FPrecision = Value; }
  bool Complex() const { return FComplex; }
  void SetComplex(bool Value) { FComplex = Value; }
  float ScaleFactor() const { return FScaleFactor; }
  void SetScaleFactor(float Value) { FScaleFactor = Value; }
  /// Set by the main form while the slot's file exists; charts show only such slots.
  bool HasValidData() const { return FHasValidData; }
  void SetHasValidData(bool Value) { FHasValidData = Value; }
  /// Colour of the slot's series, 0x00BBGGRR.
  int32_t Color() const { return FColor; }
  void SetColor(int32_t Value) { FColor = Value; }
  /// Kept in memory only.
  const std::string& ScalingExpression() const { return FScalingExpression; }
  void SetScalingExpression(const std::string& Value) { FScalingExpression = Value; }
  /// Samples per frame when the slot is processed frame by frame.
  int32_t FrameLength() const { return FFrameLength; }
  void SetFrameLength(int32_t Value) { FFrameLength = Value; }
  /// Position of the slot in its list, set once when it was added.
  int32_t SlotIndex() const { return FSlotIndex; }

private:
  friend class TSlotList;

  std::string FName;
  int32_t FChannel = 0;
  int32_t FRecordNumber = 0;
  std::string FFileName;
  int32_t FSamplesToAnalyze = 2048;
  int32_t FSelectionStart = 0;
  int32_t FSelectionStop = -1;
  int32_t FRecordPosition = 0;
  float FOverlappingPercent = 50.0f;
  TOverlappingMethod FOverlappingMethod = omFiftyPercent;
  int32_t FFrameCountToAnalyze = 1000;
  int32_t FOverlappingSamples = 1024;
  float FSamplingFrequency = 0;
  int32_t FChannelCount = 0;
  TPrecision FPrecision = prDouble;
  bool FComplex = false;
  float FScaleFactor = 1.0f;
  bool FHasValidData = false;
  int32_t FColor = 0;
  std::string FScalingExpression;
  int32_t FFrameLength = 512;
  int32_t FSlotIndex = 0;
};

/// Growable array of int32 whose capacity follows the count (1.5 times, rounded half to even).
class TIntegerList : public TObject {
  KALVO_CLASS(TIntegerList, TObject)

  TIntegerList() = default;
  void Add(int32_t Value);
  /// Unchecked: only for Index below Count.
  int32_t Items(int Index) const { return FItems[static_cast<size_t>(Index)]; }
  void SetItems(int Index, int32_t Value) { FItems[static_cast<size_t>(Index)] = Value; }
  int32_t Count() const { return FCount; }
  /// Elements keep their values, new ones are zero; the capacity grows to 1.5 N when N exceeds
  /// it and shrinks to 1.5 N when N falls below half of it.
  void SetCount(int32_t N);
  int32_t Capacity() const { return FCapacity; }
  /// int32 count, then the values.
  void SaveToStream(TStream& Stream) const;
  void LoadFromStream(TStream& Stream);

private:
  std::vector<int32_t> FItems;
  int32_t FCapacity = 0;
  int32_t FCount = 0;
};

/// A named selection of slots.
class TSlotSelectionItem : public TStreamItem {
  KALVO_CLASS(TSlotSelectionItem, TStreamItem)

  TSlotSelectionItem();
  static void DeclareProperties(TPropertyBuilder<TSlotSelectionItem>& P);

  /// int32 name length, the name's bytes, then the slot numbers.
  void SaveToStream(TStream& Stream) override;
  void LoadFromStream(TStream& Stream) override;

  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  /// The slot numbers of the selection (owned; assigning the property has no effect).
  TIntegerList* SlotList() const { return FSlotList.get(); }
  void SetSlotList(TIntegerList*) {}
  /// The list's count when the item was added.
  int32_t SelectionIndex() const { return FSelectionIndex; }

private:
  friend class TSlotSelectionList;
  std::string FName;
  std::unique_ptr<TIntegerList> FSlotList;
  int32_t FSelectionIndex = 0;
};

/// Owned, ordered list of slots, streamed as int32 count and one record per slot.
class TSlotList : public TPersistent {
  KALVO_CLASS(TSlotList, TPersistent)

  TSlotList() = default;
  ~TSlotList() override;

  /// Appends a new slot with its positional colour; returns its position.
  virtual int Add();
  /// Position of the first slot named exactly Name; -1 when none.
  virtual int IndexOfName(const std::string& Name) const;
  /// "ListBinaryData": the list stream, always stored.
  void DefineProperties(TFiler& Filer) override;

  int Count() const { return static_cast<int>(FItems.size()); }
  /// Adds at the end or deletes from the end until N remain.
  void SetCount(int N);
  /// EListError outside the list.
  TSlotItem* Items(int Index) const;
  /// The slot at SelectedIndex, nullptr when that lies outside the list.
  TSlotItem* Selected() const;
  int32_t SelectedIndex() const { return FSelectedIndex; }
  void SetSelectedIndex(int32_t Value) { FSelectedIndex = Value; }
  /// EListError outside the list; later slots move up and keep their SlotIndex.
  void Delete(int Index);
  void Clear();
  /// The slot numbers the main form's slot list shows, in its order.
  std::vector<int32_t>& ListedSlots() { return FListedSlots; }
  const std::vector<int32_t>& ListedSlots() const { return FListedSlots; }

  void SaveToStream(TStream& Stream) const;
  /// Sizes the list to the stored count, then reads every item in place.
  void LoadFromStream(TStream& Stream);

protected:
  /// The items are TSlotItem here, TSlotSelectionItem in the selection list.
  std::vector<std::unique_ptr<TStreamItem>> FItems;
  TStreamItem* RawItem(int Index) const;

private:
  int32_t FSelectedIndex = -1;
  std::vector<int32_t> FListedSlots;
};

/// List of named slot selections; the stream framing is the slot list's.
class TSlotSelectionList : public TSlotList {
  KALVO_CLASS(TSlotSelectionList, TSlotList)

  TSlotSelectionList() = default;
  /// Appends a selection whose SelectionIndex is the count before; returns its position.
  int Add() override;
  int IndexOfName(const std::string& Name) const override;
  /// EListError outside the list.
  TSlotSelectionItem* Items(int Index) const;
};

/// Colour a slot list gives the slot at Position (black from position 17 on).
int32_t SlotColorAt(int Position);

}  // namespace kalvo
