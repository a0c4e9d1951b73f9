/*
 * Keeps signal slots and named slot selections in owned lists and moves them to and from binary
 * streams. A slot travels as one fixed-size record, and copying a slot takes the same route, so a
 * copy and a stored slot carry the same fields. A list writes its count and then lets each item
 * write itself, which lets slots and selections share the list code. Loading checks stored counts
 * against the bytes left before it allocates. A slot also sets up a signal reader and takes the
 * file's properties back from it.
 */
#include "analyzer/slots/Slots.h"

#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/rtl/ComponentStream.h"
#include "signalio/SignalRead.h"
#include "signalio/writer/SignalWrite.h"

namespace kalvo {

namespace {

constexpr int ShortStringField = 256;

/// Text as a short string at Offset: at most 255 bytes, cut before a character that would not
/// fit whole (a UTF-8 continuation byte is never the first byte cut away).
void PutShortString(TSlotRecord& R, int Offset, const std::string& Text) {
  // The length must fit the one byte in front of the text. With 254 ASCII bytes and then a
  // two-byte character, n starts at 255, finds a continuation byte there and drops to 254, so the
  // whole character goes.
  size_t n = std::min<size_t>(Text.size(), 255);
  while (n > 0 && n < Text.size() && (static_cast<uint8_t>(Text[n]) & 0xC0) == 0x80) --n;
  R[static_cast<size_t>(Offset)] = static_cast<uint8_t>(n);
  std::memcpy(R.data() + Offset + 1, Text.data(), n);
}

// The length byte cannot exceed 255, so even a damaged record is read within the 256 bytes of its
// field.
std::string GetShortString(const TSlotRecord& R, int Offset) {
  const size_t n = R[static_cast<size_t>(Offset)];
  return std::string(reinterpret_cast<const char*>(R.data() + Offset + 1), n);
}

// Callers name T explicitly because it sets the stored width: a float passed to Put<double> is
// widened and fills 8 bytes. Copying bytes avoids any demand on the alignment of Offset.
template <class T> void Put(TSlotRecord& R, int Offset, T Value) {
  std::memcpy(R.data() + Offset, &Value, sizeof(T));  // little-endian platform
}
template <class T> T Get(const TSlotRecord& R, int Offset) {
  T v;
  std::memcpy(&v, R.data() + Offset, sizeof(T));
  return v;
}

int32_t ReadInt32(TStream& Stream) {
  int32_t v;
  Stream.ReadBuffer(&v, 4);
  return v;
}
void WriteInt32(TStream& Stream, int32_t V) { Stream.WriteBuffer(&V, 4); }

[[noreturn]] void IndexError(int Index) {
  throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

}  // namespace

int32_t SlotColorAt(int Position) {
  // Values are 0x00BBGGRR, so the first three are blue, green and red. The bound 17 below must
  // follow the number of entries.
  static constexpr int32_t colors[] = {0xFF0000, 0x008000, 0x0000FF, 0xF0FBFF, 0x800080, 0x808000,
                                       0x808080, 0xC0C0C0, 0x008080, 0x00FF00, 0x000080, 0xFF00FF,
                                       0xFFFF00, 0xC0DCC0, 0xF0CAA6, 0xA4A0A0, 0x800000};
  return Position >= 0 && Position < 17 ? colors[Position] : 0;
}

// ---- TSlotItem ----

void TSlotItem::DeclareProperties(TPropertyBuilder<TSlotItem>& P) {
  // FrameLength is not among these properties; it is stored through the slot record instead.
  P.String("Name", &TSlotItem::Name, &TSlotItem::SetName);
  P.Int("Channel", &TSlotItem::Channel, &TSlotItem::SetChannel);
  P.Int("RecordNumber", &TSlotItem::RecordNumber, &TSlotItem::SetRecordNumber);
  P.String("FileName", &TSlotItem::FileName, &TSlotItem::SetFileName);
  P.Int("SamplesToAnalyze", &TSlotItem::SamplesToAnalyze, &TSlotItem::SetSamplesToAnalyze);
  P.Int("SelectionStart", &TSlotItem::SelectionStart, &TSlotItem::SetSelectionStart);
  P.Int("SelectionStop", &TSlotItem::SelectionStop, &TSlotItem::SetSelectionStop);
  P.Int("RecordPosition", &TSlotItem::RecordPosition, &TSlotItem::SetRecordPosition);
  P.Single("OverlappingPercent", &TSlotItem::OverlappingPercent, &TSlotItem::SetOverlappingPercent);
  P.Enum("OverlappingMethod", &TSlotItem::OverlappingMethod, &TSlotItem::SetOverlappingMethod);
  P.Int("FrameCountToAnalyze", &TSlotItem::FrameCountToAnalyze, &TSlotItem::SetFrameCountToAnalyze);
  P.Int("OverlappingSamples", &TSlotItem::OverlappingSamples, &TSlotItem::SetOverlappingSamples);
  P.Single("SamplingFrequency", &TSlotItem::SamplingFrequency, &TSlotItem::SetSamplingFrequency);
  P.Int("ChannelCount", &TSlotItem::ChannelCount, &TSlotItem::SetChannelCount);
  P.Enum("Precision", &TSlotItem::Precision, &TSlotItem::SetPrecision);
  P.Bool("Complex", &TSlotItem::Complex, &TSlotItem::SetComplex);
  P.Single("ScaleFactor", &TSlotItem::ScaleFactor, &TSlotItem::SetScaleFactor);
  P.Bool("HasValidData", &TSlotItem::HasValidData, &TSlotItem::SetHasValidData);
  P.Int("Color", &TSlotItem::Color, &TSlotItem::SetColor);
  P.String("ScalingExpression", &TSlotItem::ScalingExpression, &TSlotItem::SetScalingExpression);
}

void TSlotItem::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TSlotItem*>(Source)) {
    // ToRecord returns a separate record, so assigning a slot to itself works too. What the record
    // lacks, such as sampling frequency, channel count and SlotIndex, keeps the target's values.
    FromRecord(s->ToRecord());
    return;
  }
  inherited::Assign(Source);
}

void TSlotItem::SaveToStream(TStream& Stream) {
  const TSlotRecord r = ToRecord();
  Stream.WriteBuffer(r.data(), SlotRecordSize);
}

void TSlotItem::LoadFromStream(TStream& Stream) {
  TSlotRecord r;
  Stream.ReadBuffer(r.data(), SlotRecordSize);
  FromRecord(r);
}

// These values repeat the member initialisers in the class, so a freed slot has the analysis
// parameters of a new one. Change both places together.
void TSlotItem::Clear() {
  FFileName.clear();
  FChannel = 0;
  FRecordNumber = 0;
  FSamplesToAnalyze = 2048;
  FSelectionStart = 0;
  FSelectionStop = -1;
  FRecordPosition = 0;
  FOverlappingMethod = omFiftyPercent;
  FFrameCountToAnalyze = 1000;
  FOverlappingSamples = 1024;
  FOverlappingPercent = 50.0f;
  FFrameLength = 512;
}

TSlotRecord TSlotItem::ToRecord() const {
  // Zeroing the record first is what keeps the reserved bytes and the tails of the texts zero, so
  // equal slots give equal bytes.
  TSlotRecord r{};
  // The offsets here, in FromRecord and in the layout table of the header must agree; moving one
  // makes stored records unreadable.
  PutShortString(r, 0, FName);
  Put<int32_t>(r, 256, FChannel);
  Put<int32_t>(r, 260, FRecordNumber);
  PutShortString(r, 264, FFileName);
  Put<int32_t>(r, 520, FSamplesToAnalyze);
  Put<int32_t>(r, 524, FFrameLength);
  Put<int32_t>(r, 528, FSelectionStart);
  Put<int32_t>(r, 532, FSelectionStop);
  Put<int32_t>(r, 536, FRecordPosition);
  Put<int32_t>(r, 540, static_cast<int32_t>(FOverlappingMethod));
  Put<int32_t>(r, 544, FFrameCountToAnalyze);
  Put<int32_t>(r, 548, FOverlappingSamples);
  Put<double>(r, 552, FOverlappingPercent);
  Put<double>(r, 560, FScaleFactor);
  Put<int32_t>(r, 568, FColor);
  return r;
}

void TSlotItem::FromRecord(const TSlotRecord& R) {
  SetName(Trim(GetShortString(R, 0)));
  SetChannel(Get<int32_t>(R, 256));
  SetRecordNumber(Get<int32_t>(R, 260));
  SetFileName(Trim(GetShortString(R, 264)));
  SetSamplesToAnalyze(Get<int32_t>(R, 520));
  SetFrameLength(Get<int32_t>(R, 524));
  SetSelectionStart(Get<int32_t>(R, 528));
  SetSelectionStop(Get<int32_t>(R, 532));
  SetRecordPosition(Get<int32_t>(R, 536));
  // The low byte only; a value past the type's range would be no method at all, so it becomes
  // the default.
  const uint8_t method = static_cast<uint8_t>(Get<int32_t>(R, 540) & 0xFF);
  // A stored 0x101 keeps its low byte 1 and gives omCustomSamples, while a stored 7 lies past the
  // last method and gives omFiftyPercent.
  SetOverlappingMethod(method <= omNinetyFivePercent ? static_cast<TOverlappingMethod>(method) : omFiftyPercent);
  SetFrameCountToAnalyze(Get<int32_t>(R, 544));
  SetOverlappingSamples(Get<int32_t>(R, 548));
  // Stored as double but held as float; a value that ToRecord widened comes back unchanged.
  SetOverlappingPercent(static_cast<float>(Get<double>(R, 552)));
  SetScaleFactor(static_cast<float>(Get<double>(R, 560)));
  SetColor(Get<int32_t>(R, 568));
}

void TSlotItem::ApplyToReader(TSignalRead& Reader, std::string* OpenError) {
  std::error_code ec;
  // The error code overload reports a bad path as "no file" instead of throwing. This branch
  // leaves OpenError untouched, so the caller recognises it by the slot's emptied file name.
  if (FFileName.empty() || !std::filesystem::is_regular_file(FFileName, ec)) {
    Reader.CloseFile();
    Reader.SetLength(0);
    Reader.SetFileName("");
    FFileName.clear();
    return;
  }
  Reader.SetFileName(FFileName);
  if (!Reader.IsOpen()) {
    try {
      Reader.OpenFile();
    } catch (const Exception& e) {
      // An unreadable file leaves the reader without data; the caller decides what to tell.
      if (OpenError) *OpenError = e.Message();
    }
    if (!Reader.IsOpen()) {
      // The general text is used only if no exception message was stored. The slot keeps its file
      // name here, unlike the branch for a missing file.
      if (OpenError && OpenError->empty()) *OpenError = "the file could not be opened.";
      Reader.SetLength(0);
      return;
    }
  }
  Reader.SetSelectionStart(FSelectionStart);
  Reader.SetSelectionStop(FSelectionStop);
  Reader.SetOverlappingPercent(FOverlappingPercent);
  Reader.SetRecordNumber(FRecordNumber);
  Reader.SetScaleFactor(FScaleFactor);
  // The length counts the values of all channels: 2 channels with 2048 samples each give 4096. The
  // channel count comes from the reader, so the file must be open by now.
  Reader.SetLength(Reader.ChannelCount() * FSamplesToAnalyze);
  Reader.SetRecordPosition(FRecordPosition);
  // The setter raises a count below 1 to 1; the fields after it are taken as the reader gives
  // them.
  SetChannelCount(Reader.ChannelCount());
  FSamplingFrequency = Reader.SamplingFrequency();
  FPrecision = Reader.Precision();
  FComplex = Reader.Complex();
}

// ---- TIntegerList ----

namespace {
/// 1.5 × N rounded to nearest, ties to even.
int32_t OneAndAHalf(int32_t N) { return static_cast<int32_t>(std::nearbyint(1.5 * N)); }
}  // namespace

void TIntegerList::Add(int32_t Value) {
  if (FCount < FCapacity) {
    FItems[static_cast<size_t>(FCount++)] = Value;
    return;
  }
  // Reached only when the storage is full. Adding one by one to an empty list gives capacity 2 at
  // the first value, 4 at the third (4.5 rounds to even) and 8 at the fifth.
  SetCount(FCount + 1);
  FItems[static_cast<size_t>(FCount - 1)] = Value;
}

void TIntegerList::SetCount(int32_t N) {
  if (N == FCount) return;
  if (N < 0) IndexError(N);
  // The count is set before the capacity tests because both the shrink test and the final fill
  // work from it.
  FCount = N;
  if (N > FCapacity) {
    FCapacity = OneAndAHalf(N);
    FItems.resize(static_cast<size_t>(FCapacity), 0);
  }
  // With capacity 8, a count of 4 keeps the storage, while 3 shrinks it to 4. The gap between the
  // two limits avoids reallocating at every small change.
  if (FCount < FCapacity / 2) {
    FCapacity = OneAndAHalf(FCount);
    FItems.resize(static_cast<size_t>(FCapacity), 0);
  }
  // Elements past the count are zero, so that a later growth shows zeros.
  std::fill(FItems.begin() + FCount, FItems.end(), 0);
}

void TIntegerList::SaveToStream(TStream& Stream) const {
  WriteInt32(Stream, FCount);
  if (FCount > 0) Stream.WriteBuffer(FItems.data(), int64_t(FCount) * 4);
}

void TIntegerList::LoadFromStream(TStream& Stream) {
  const int32_t c = ReadInt32(Stream);
  // A count the rest of the stream cannot hold is a damaged stream, not a huge allocation.
  if (c < 0 || int64_t(c) * 4 > Stream.Size() - Stream.Position()) throw EReadError("Stream read error");
  // The values go into a separate vector first, so a read that throws leaves the list as it was.
  std::vector<int32_t> items(static_cast<size_t>(OneAndAHalf(c)), 0);
  if (c > 0) Stream.ReadBuffer(items.data(), int64_t(c) * 4);
  FItems = std::move(items);
  FCount = c;
  // The capacity must equal the vector's size, as Add writes straight into FItems while the count
  // is below it.
  FCapacity = static_cast<int32_t>(FItems.size());
}

// ---- TSlotSelectionItem ----

TSlotSelectionItem::TSlotSelectionItem() : FSlotList(std::make_unique<TIntegerList>()) {}

void TSlotSelectionItem::DeclareProperties(TPropertyBuilder<TSlotSelectionItem>& P) {
  P.String("Name", &TSlotSelectionItem::Name, &TSlotSelectionItem::SetName);
}

void TSlotSelectionItem::SaveToStream(TStream& Stream) {
  WriteInt32(Stream, static_cast<int32_t>(FName.size()));
  if (!FName.empty()) Stream.WriteBuffer(FName.data(), static_cast<int64_t>(FName.size()));
  FSlotList->SaveToStream(Stream);
}

void TSlotSelectionItem::LoadFromStream(TStream& Stream) {
  const int32_t n = ReadInt32(Stream);
  // The length is checked before the string is allocated, so a damaged one raises a read error. A
  // length of zero is valid and gives an empty name.
  if (n < 0 || n > Stream.Size() - Stream.Position()) throw EReadError("Stream read error");
  std::string name(static_cast<size_t>(n), '\0');
  if (n > 0) Stream.ReadBuffer(name.data(), n);
  FName = std::move(name);
  FSlotList->LoadFromStream(Stream);
}

// ---- TSlotList ----

TSlotList::~TSlotList() { Clear(); }

int TSlotList::Add() {
  auto item = std::make_unique<TSlotItem>();
  // The position is taken before the append, so it is the new slot's index, and it also picks the
  // colour.
  const int position = Count();
  item->FSlotIndex = position;
  item->FColor = SlotColorAt(position);
  FItems.push_back(std::move(item));
  return position;
}

int TSlotList::IndexOfName(const std::string& Name) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Name() == Name) return i;
  return -1;
}

void TSlotList::DefineProperties(TFiler& Filer) {
  inherited::DefineProperties(Filer);
  // One pair of handlers serves both list classes, since the items' own virtual methods decide
  // what follows the count.
  Filer.DefineBinaryProperty(
      "ListBinaryData", [this](TStream& S) { LoadFromStream(S); }, [this](TStream& S) { SaveToStream(S); }, true);
}

void TSlotList::SetCount(int N) {
  // Growing calls the virtual Add, so a selection list gets selections here. Shrinking deletes at
  // index N until the tail is gone; items before N stay the same objects.
  if (N < 0) IndexError(N);
  while (Count() < N) Add();
  while (Count() > N) Delete(N);
}

TStreamItem* TSlotList::RawItem(int Index) const {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  return FItems[static_cast<size_t>(Index)].get();
}

TSlotItem* TSlotList::Items(int Index) const {
  // A selection list holds selections, not slots: its own Items gives them.
  auto* slot = dynamic_cast<TSlotItem*>(RawItem(Index));
  if (!slot) throw EListError("Item " + std::to_string(Index) + " is no slot");
  return slot;
}

TSlotItem* TSlotList::Selected() const {
  // The selected index is not adjusted when slots are deleted, so its range is tested at each
  // call.
  return FSelectedIndex >= 0 && FSelectedIndex < Count() ? Items(FSelectedIndex) : nullptr;
}

void TSlotList::Delete(int Index) {
  // Called only for its range check, which throws before erase could get an invalid position.
  RawItem(Index);
  FItems.erase(FItems.begin() + Index);
}

// Removes items from last to first. The selected index and the listed slot numbers are not reset.
void TSlotList::Clear() {
  while (!FItems.empty()) FItems.pop_back();
}

void TSlotList::SaveToStream(TStream& Stream) const {
  WriteInt32(Stream, Count());
  for (const auto& item : FItems) item->SaveToStream(Stream);
}

void TSlotList::LoadFromStream(TStream& Stream) {
  const int32_t n = ReadInt32(Stream);
  if (n < 0) IndexError(n);
  // Each item takes at least four bytes: a count past the stream's end is damage, not a request
  // for millions of slots.
  if (int64_t(n) * 4 > Stream.Size() - Stream.Position()) throw EReadError("Stream read error");
  // Existing items are reused, so pointers to those that remain stay valid and their fields
  // outside the stored form keep their values.
  SetCount(n);
  for (auto& item : FItems) item->LoadFromStream(Stream);
}

// ---- TSlotSelectionList ----

int TSlotSelectionList::Add() {
  auto item = std::make_unique<TSlotSelectionItem>();
  // Count is read before the append, so the first selection gets 0.
  item->FSelectionIndex = Count();
  FItems.push_back(std::move(item));
  return Count() - 1;
}

// Repeats the base search because the base version goes through TSlotList::Items, which throws for
// an item that is no slot.
int TSlotSelectionList::IndexOfName(const std::string& Name) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Name() == Name) return i;
  return -1;
}

TSlotSelectionItem* TSlotSelectionList::Items(int Index) const {
  // The unchecked cast relies on Add being what fills this list, and it creates selections only.
  // RawItem has already checked the range.
  return static_cast<TSlotSelectionItem*>(RawItem(Index));
}

}  // namespace kalvo
