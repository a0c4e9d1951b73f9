/*
 * Reads signal files block by block into a processing graph. OpenFile runs the opener of the
 * format and selects record 0; ReadBlock then calls the block reader of that format, scales Data
 * and reports the new position. In continuous operation InternalPull moves FRecordPosition on
 * before it updates, while InternalUpdate reads at the position as it stands. A position of -1
 * marks a file just opened or closed, so that the first advance lands on 0. SetFraming derives the
 * frame counters from block length, overlap, selection and record length.
 */
#include "signalio/SignalRead.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "numeric/scalar/KalMathText.h"
#include "signal/utils/FrequencyUtils.h"
#include "signalio/browse/SignalBrowse.h"
#include "signalio/writer/SignalWrite.h"

namespace kalvo {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for the negative values that a
// plain char can hold.
std::string LowerExtension(const std::string& FileName) {
  std::string ext = std::filesystem::path(FileName).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext;
}

}  // namespace

// Relies on the default rounding mode, in which 2.5 gives 2 and 3.5 gives 4. NaN is tested first
// because clamp lets it through, and the clamp comes before the cast because converting an
// out-of-range double is undefined.
int64_t RoundHalfEven(double X) {
  constexpr double limit = 4611686018427387904.0;  // 2^62
  if (std::isnan(X)) return 0;
  return static_cast<int64_t>(std::nearbyint(std::clamp(X, -limit, limit)));
}

// Has the same guards as RoundHalfEven but cuts the fraction: 2.7 gives 2 and -2.7 gives -2.
int64_t TruncClamped(double X) {
  constexpr double limit = 4611686018427387904.0;  // 2^62
  if (std::isnan(X)) return 0;
  return static_cast<int64_t>(std::trunc(std::clamp(X, -limit, limit)));
}

// ---------------------------------------------------------------------------------------------
// TFileStorage

TFileStorage::TFileStorage(TComponent* AOwner) : TSignal(AOwner) {}

TFileStorage::~TFileStorage() = default;

void TFileStorage::DeclareProperties(TPropertyBuilder<TFileStorage>& P) {
  P.Bool("AutoFileFormat", &TFileStorage::AutoFileFormat, &TFileStorage::SetAutoFileFormat, true);
  P.Enum("FileFormat", &TFileStorage::FileFormat, &TFileStorage::SetFileFormat, ffDat);
  P.String("FileName", &TFileStorage::FileName, &TFileStorage::SetFileName);
}

// An empty name skips the extension lookup, which would raise on it, and keeps the current format.
// Setting the same name again leaves an open file open.
void TFileStorage::SetFileName(const std::string& Value) {
  if (Value == FFileName) return;
  // The extension is checked before anything changes.
  const TFileFormat format = FAutoFileFormat && !Value.empty() ? ExtToFileFormat(LowerExtension(Value)) : FFileFormat;
  if (FOpen) CloseFile();
  FFileFormat = format;
  FOpen = false;
  FFileName = Value;
}

void TFileStorage::SetFileFormat(TFileFormat Value) {
  if (!FAutoFileFormat) FFileFormat = Value;
}

void TFileStorage::SetAutoFileFormat(bool Value) {
  FAutoFileFormat = Value;
  // Brings the format into line with a name that was set while the automatic choice was off.
  if (Value && !FFileName.empty()) FFileFormat = ExtToFileFormat(LowerExtension(FFileName));
}

// ---------------------------------------------------------------------------------------------
// TSignalRead

TSignalRead::TSignalRead(TComponent* AOwner) : TFileStorage(AOwner), FRecord(std::make_unique<TVec>()) {
  FPrecision = prDouble;  // what a raw dump without a ".header" holds
}

// The file is closed here because CloseFile is pure virtual in the base, whose destructor can no
// longer reach this override.
TSignalRead::~TSignalRead() { CloseFile(); }

void TSignalRead::DeclareProperties(TPropertyBuilder<TSignalRead>& P) {
  P.Enum("LastFrameCheck", &TSignalRead::LastFrameCheck, &TSignalRead::SetLastFrameCheck, lfcZeroPadded);
  P.Int64("SelectionStop", &TSignalRead::SelectionStop, &TSignalRead::SetSelectionStop).Default(-1);
  P.Int64("SelectionStart", &TSignalRead::SelectionStart, &TSignalRead::SetSelectionStart);
  P.Bool("Loop", &TSignalRead::Loop, &TSignalRead::SetLoop, false);
  P.Single("ScaleFactor", &TSignalRead::ScaleFactor, &TSignalRead::SetScaleFactor);
  // Values that result from opening or framing get setters that discard what they are given, and
  // they are not stored.
  P.Int("NumberOfRecords", &TSignalRead::NumberOfRecords, &TSignalRead::IgnoreInt).Stored(false);
  P.Int64("RecordLength", &TSignalRead::RecordLength, &TSignalRead::IgnoreInt64).Stored(false);
  P.Single("RecordTime", &TSignalRead::RecordTime, &TSignalRead::IgnoreSingle).Stored(false);
  P.Single("RecordTimePosition", &TSignalRead::RecordTimePosition, &TSignalRead::SetRecordTimePosition).Stored(false);
  P.Int64("RecordPosition", &TSignalRead::RecordPosition, &TSignalRead::SetRecordPosition).Stored(false);
  P.Int("RecordNumber", &TSignalRead::RecordNumber, &TSignalRead::SetRecordNumber, 0);
  P.Single("OverlappingPercent", &TSignalRead::OverlappingPercent, &TSignalRead::SetOverlappingPercent);
  P.Int("OverlappingSamples", &TSignalRead::OverlappingSamples, &TSignalRead::SetOverlappingSamples, 0);
  P.Int64("MaxFrames", &TSignalRead::MaxFrames, &TSignalRead::IgnoreInt64).Stored(false);
  P.Enum("Framing", &TSignalRead::Framing, &TSignalRead::SetFraming, frSingleRecord);
  P.Single("FramesPerSecond", &TSignalRead::FramesPerSecond, &TSignalRead::IgnoreSingle).Stored(false);
  P.Int64("FrameNumber", &TSignalRead::FrameNumber, &TSignalRead::SetFrameNumber).Stored(false);
  P.Event("OnRecordPositionChange");
  P.Event("OnProcessAll");
  P.Bool("ForceLength", &TSignalRead::ForceLength, &TSignalRead::SetForceLength, true);
  P.Single("PostBufferTime", &TSignalRead::PostBufferTime, &TSignalRead::SetPostBufferTime);
  P.Int("PostBufferSamples", &TSignalRead::PostBufferSamples, &TSignalRead::SetPostBufferSamples, 0);
}

bool TSignalRead::UsesHeaderFile() const {
  return FFileFormat == ffDbl || FFileFormat == ffRaw || FFileFormat == ffPCM || FFileFormat == ffTxt;
}

void TSignalRead::CloseFile() {
  if (FRiff) FRiff.reset();
  FConverter.Close();
  FStream.reset();
  FFileSize = 0;
  FRecordPosition = -1;
  FOpen = false;
}

void TSignalRead::OpenFile() {
  CloseFile();
  // A block length remembered from looping over the previous file must not be restored in this
  // one.
  FLoopLength = 0;
  if (!std::filesystem::is_regular_file(FFileName)) RaiseKalvoError("File not found: " + FFileName);
  try {
    // The sidecar describes these formats, so its values have to be in place before the opener
    // runs.
    if (UsesHeaderFile()) ReadHeaderFile();
    OpenFormat();
    FOpen = true;
    const int32_t wanted = 0;
    // SetRecordNumber does nothing while FOpen is false or the number is unchanged. FOpen is
    // therefore set beforehand, and -1 makes record 0 count as a change.
    FRecordNumber = -1;
    SetRecordNumber(wanted);
    FRecordPosition = -1;
    FPostBufferTime = 0;
    FPostBufferSamples = 0;
    // Opening may have changed the channel count or block length, so the overlap in samples and,
    // through SetFraming, the frame counters are computed again from the percentage.
    SetOverlappingPercent(FOverlappingPercent);
  } catch (const Exception& e) {
    // Closes before raising again, so that a failure halfway does not leave the reader marked as
    // open.
    CloseFile();
    RaiseKalvoError("Error when loading file " + std::filesystem::path(FFileName).filename().string() + ": " +
                    e.Message());
  }
}

void TSignalRead::OpenFormat() {
  // Forgets the record parsed last, since its number says nothing about the new file.
  FLastParsedRecord = -1;
  FNumberOfRecords = 1;
  switch (FFileFormat) {
    case ffDat:
    case ffBin:
    case ffDbn: OpenBinaryRecords(); break;
    case ffRaw:
    case ffPCM:
    case ffDbl: OpenRawValues(); break;
    case ffSgl: OpenSgl(); break;
    case ffSfs: OpenSfs(); break;
    case ffAsc: OpenAsc(); break;
    case ffTxt: OpenTxt(); break;
    case ffWav: OpenWav(); break;
  }
}

// Formats without a record selector of their own accept record 0 only.
bool TSignalRead::SelectRecord() {
  switch (FFileFormat) {
    case ffDat:
    case ffBin:
    case ffDbn: return SelectBinaryRecord();
    case ffSgl: return SelectSglRecord();
    default: return FRecordNumber == 0;
  }
}

// Numbers outside the file are clamped: 10 in a file of 3 records selects record 2. FRecordNumber
// is set before SelectRecord because the selection works from that field.
void TSignalRead::SetRecordNumber(int32_t Value) {
  if (!FOpen || Value == FRecordNumber) return;
  Value = std::clamp(Value, 0, std::max(FNumberOfRecords - 1, 0));
  FRecordNumber = Value;
  if (!SelectRecord()) RaiseKalvoError("Record number: " + std::to_string(Value) + " not found!");
}

// An inactive reader leaves Data as it is. A closed file is opened on demand, so callers need not
// call OpenFile first.
void TSignalRead::ReadBlock(int64_t Position) {
  if (!Active()) return;
  if (!FOpen) {
    if (!std::filesystem::is_regular_file(FFileName)) RaiseKalvoError("File does not exist: " + FFileName);
    OpenFile();
  }
  ReadFormatBlock(std::clamp<int64_t>(Position, 0, kMaxRecordPosition));
  // Scaling comes before the event, so that its handler finds the finished Data along with the new
  // position.
  Data()->Mul(FScaleFactor);
  if (OnRecordPositionChange) OnRecordPositionChange(this);
}

void TSignalRead::ReadFormatBlock(int64_t P) {
  switch (FFileFormat) {
    case ffDat:
    case ffBin:
    case ffDbn:
    case ffDbl:
    case ffRaw:
    case ffPCM: ReadStreamBlock(P); break;
    case ffSgl:
    case ffSfs:
    case ffAsc:
    case ffTxt: ReadTextBlock(P); break;
    case ffWav:
      // Tells samples that are read directly from those that need FConverter; extensible files
      // take the converter path too.
      if (FConverter.SrcFormat().FormatTag() == WAVE_FORMAT_PCM ||
          FConverter.SrcFormat().FormatTag() == WAVE_FORMAT_IEEE_FLOAT)
        ReadWavBlock(P);
      else
        ReadCompressedWavBlock(P);
      break;
  }
  // Set only after the block reader has returned, so a reader that raises leaves the former
  // position standing.
  FRecordPosition = P;
  // The time is the same fraction of the record as the position: sample 22050 of 44100 in a 1 s
  // record gives 0.5 s. An empty record gives 0 instead of a division by zero.
  FRecordTimePosition = FRecordLength > 0 ? TSample(double(P) / double(FRecordLength) * FRecordTime) : 0;
}

// While the component is being loaded from a stream no file is touched. Otherwise the length of
// the read is kept for the shortcut in SetRecordPosition, and SetFraming brings FFrameNumber up to
// the new position.
TPipeState TSignalRead::InternalUpdate() {
  if (!Loading()) {
    ReadBlock(std::max<int64_t>(FRecordPosition, 0));
    FLastReadLength = Length();
    SetFraming(FFraming);
  }
  return pipeOK;
}

// Works in samples per channel: a Length of 2048 in 2 channels with 50 % overlap gives L = 1024
// and a step of 512. A record of 44100 samples then holds 86 whole steps, and the remaining 68
// samples add frame 87 unless only full blocks are wanted. With an empty block the mode is stored
// but the counters stay as they were.
void TSignalRead::SetFraming(TFraming Value) {
  FFraming = Value;
  const int32_t ch = std::max(ChannelCount(), 1);
  const int64_t L = Length() / ch;
  const int64_t step = std::llabs(RoundHalfEven((1 - double(FOverlappingPercent) * 0.01) * double(L)));
  if (Length() == 0) return;
  if (Value == frAcrossAllRecords) {
    FMaxFrames = FNumberOfRecords;
    FFramesPerSecond = 1;
    FFrameNumber = FRecordNumber;
    return;
  }
  // A step of 0 (overlap of 100 %) counts no frames instead of dividing by zero.
  if (step == 0) {
    FFramesPerSecond = 0;
    FFrameNumber = 0;
    FMaxFrames = 0;
    return;
  }
  FFramesPerSecond = TSample(double(SamplingFrequency()) / double(step));
  // With a selection, frames are counted from its start: 1000 to 3000 in steps of 512 gives 3
  // whole steps and a fourth frame for the rest.
  if (FSelectionStop > 0) {
    FFrameNumber = RoundHalfEven(double(FRecordPosition - FSelectionStart) / double(step));
    FMaxFrames = (FSelectionStop - FSelectionStart) / step;
    if (FSelectionStart + FMaxFrames * step < FSelectionStop && FLastFrameCheck != lfcLastFullBlock) ++FMaxFrames;
  } else {
    FFrameNumber = RoundHalfEven(double(FRecordPosition) / double(step));
    FMaxFrames = FRecordLength / step;
    if (FMaxFrames * step < FRecordLength && FLastFrameCheck != lfcLastFullBlock) ++FMaxFrames;
  }
}

int32_t TSignalRead::SamplesRemaining() {
  if (!FOpen) OpenFile();
  // The post buffer lengthens the record only when no selection stop is set; a stop beyond the
  // record is cut to the record length.
  const int64_t end = FSelectionStop < 0 ? FRecordLength + FPostBufferSamples : std::min(FSelectionStop, FRecordLength);
  const int64_t left = FRecordPosition < 0 ? end : end - FRecordPosition;
  // The result turns negative once the position has passed the end, hence the clamp on both sides.
  return static_cast<int32_t>(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX));
}

bool TSignalRead::IsAtEnd() {
  if (!FOpen) OpenFile();
  const int64_t L = Length() / std::max(ChannelCount(), 1);
  // With 100 samples left and a block of 256, lfcLastFullBlock is at its end, while the other
  // modes still deliver a last block.
  const int64_t required = FLastFrameCheck == lfcLastFullBlock ? L : 1;
  return SamplesRemaining() < required;
}

// Only moves the position; reading is left to the caller. A block of 1024 with 256 overlapping
// samples moves on by 768.
void TSignalRead::AdvanceFrame() {
  const int64_t L = Length() / std::max(ChannelCount(), 1);
  if (FRecordPosition < 0)
    FRecordPosition = 0;
  else
    FRecordPosition = std::min(FRecordPosition + L - FOverlappingSamples, kMaxRecordPosition);
  // With an overlap as long as the block the position would stand still, and a loop that pulls
  // until the end would never finish.
  if (L <= FOverlappingSamples)
    RaiseKalvoError("TSignalRead.AdvanceFrame not possible: ((Length div ChannelCount) <= fOverlappingSamples)!");
}

void TSignalRead::NextFrame() {
  if (!FOpen) OpenFile();
  AdvanceFrame();
  Update();
}

void TSignalRead::Restart() {
  if (!FOpen) OpenFile();
  // The field is set directly because SetRecordPosition skips the read when position and length
  // are unchanged.
  FRecordPosition = FSelectionStart;
  Update();
}

// Outside continuous operation each pull updates at the current position. In continuous operation
// the position advances first, and the end is judged at the new position, before anything is read
// there.
TPipeState TSignalRead::InternalPull() {
  if (!Active()) return pipeOK;
  if (!Continuous()) return Update();
  AdvanceFrame();
  if (FLoop && IsAtEnd()) {
    // The loop starts again with whole blocks.
    if (FLoopLength > 0) SetLength(FLoopLength);
    FLoopLength = 0;
    Restart();
  } else if (IsAtEnd()) {
    SetPipeState(pipeEnd);
  } else {
    const int64_t L = Length() / std::max(ChannelCount(), 1);
    const int32_t left = SamplesRemaining();
    // Shortens the last block to what is left: 300 samples in 2 channels give a Length of 600. The
    // former Length is remembered only when looping, where the next pass needs it back.
    if (FLastFrameCheck == lfcAdjustLength && left > 0 && left <= L - 1) {
      if (FLoop) FLoopLength = Length();
      SetLength(left * ChannelCount());
    }
    Update();
  }
  return PipeState();
}

// When position and length match the last read, Data still holds that block and the consumers are
// only told that it is ready. A negative position is stored without a read, and the next
// AdvanceFrame then starts at 0.
void TSignalRead::SetRecordPosition(int64_t Value) {
  Value = std::min(Value, kMaxRecordPosition);
  if (Value == FRecordPosition && Length() == FLastReadLength) {
    MarkConsumersReady();
    return;
  }
  FRecordPosition = Value;
  if (Value >= 0 && !FFileName.empty() && !Loading()) Update();
}

void TSignalRead::SetRecordTimePosition(TSample Value) {
  // Through the sampling frequency: the single-precision record time would put positions of long
  // files samples away.
  const double fs = SamplingFrequency();
  // 1.5 s at 44100 Hz is sample 66150. Without a sampling frequency the ratio of record length to
  // record time takes its place.
  if (fs > 0) SetRecordPosition(RoundHalfEven(fs * double(Value)));
  else SetRecordPosition(FRecordTime > 0 ? RoundHalfEven(double(FRecordLength) / double(FRecordTime) * double(Value)) : 0);
}

// Frame 3 of 1024-sample blocks with 50 % overlap starts at 1024 * 0.5 * 3 = 1536, plus the
// selection start when a stop is set. If a read follows, InternalUpdate derives FFrameNumber again
// from the position.
void TSignalRead::SetFrameNumber(int64_t Value) {
  FFrameNumber = Value;
  const int64_t L = Length() / std::max(ChannelCount(), 1);
  int64_t pos = TruncClamped(double(L) * (1 - double(FOverlappingPercent) / 100) * double(Value));
  if (FSelectionStop > 0) pos += FSelectionStart;
  SetRecordPosition(pos);
}

// Only the upper end is limited. A negative percentage gives negative overlapping samples, so
// AdvanceFrame leaves gaps between blocks.
void TSignalRead::SetOverlappingPercent(TSample Value) {
  FOverlappingPercent = Value > 100 ? 100 : Value;
  const int32_t ch = ChannelCount();
  FOverlappingSamples =
      ch > 0 ? int32_t(RoundHalfEven(double(Length() / ch) * double(FOverlappingPercent) * 0.01)) : 0;
  SetFraming(FFraming);
}

// The inverse of SetOverlappingPercent: 256 samples of a 1024-sample block give 25 %. The
// percentage stops at 100 while the sample count is kept as given, and without a block the
// percentage stays unchanged.
void TSignalRead::SetOverlappingSamples(int32_t Value) {
  FOverlappingSamples = Value;
  const int32_t L = Length() / std::max(ChannelCount(), 1);
  if (Length() > 0 && L > 0) FOverlappingPercent = TSample(100 * std::min(1.0, double(Value) / L));
  SetFraming(FFraming);
}

void TSignalRead::SetSelectionStart(int64_t Value) {
  int64_t v = static_cast<int32_t>(Value);
  if (v < 0) v = 0;
  if (v == FSelectionStart) return;
  FSelectionStart = v;
  SetFraming(FFraming);
}

void TSignalRead::SetSelectionStop(int64_t Value) {
  int64_t v = static_cast<int32_t>(Value);
  // Negative stops are all stored as -1, which SamplesRemaining takes as no stop.
  if (v < 0) v = -1;
  if (v == FSelectionStop) return;
  FSelectionStop = v;
  SetFraming(FFraming);
}

void TSignalRead::SetPostBufferSamples(int32_t Value) {
  if (Value == FPostBufferSamples) return;
  FPostBufferSamples = Value;
  FPostBufferTime = SamplingFrequency() > 0 ? TSample(Value / double(SamplingFrequency())) : 0;
}

// Goes through whole samples, so the stored time is rounded with them: 0.0104 s at 1000 Hz becomes
// 10 samples and reads back as 0.01 s.
void TSignalRead::SetPostBufferTime(TSample Value) {
  SetPostBufferSamples(int32_t(RoundHalfEven(double(Value) * double(SamplingFrequency()))));
}

void TSignalRead::SetPrecision(TPrecision Value) {
  // ffDbl also has a sidecar but is left out here, so its precision cannot be changed by this
  // call.
  if (FFileFormat == ffRaw || FFileFormat == ffPCM || FFileFormat == ffTxt) FPrecision = Value;
}

// For formats with a sidecar the duration follows from the rate: 44100 samples at 22050 Hz last 2
// s. The record time is set first because the time position is computed from it.
void TSignalRead::SetSamplingFrequency(TSample Value) {
  if (UsesHeaderFile() && Value > 0) {
    FRecordTime = TSample(double(FRecordLength) / double(Value));
    FRecordTimePosition = FRecordLength > 0 ? TSample(double(FRecordPosition) / double(FRecordLength) * FRecordTime) : 0;
  }
  TFileStorage::SetSamplingFrequency(Value);
}

// The percentage is what survives a change of block length: 50 % is 512 samples of 1024 and 1024
// of 2048. Clearing FLastReadLength makes SetRecordPosition read a non-empty block again even at
// the same position.
void TSignalRead::DataSizeChanged(TObject* Sender) {
  TFileStorage::DataSizeChanged(Sender);
  SetOverlappingPercent(FOverlappingPercent);
  FLastReadLength = 0;
}

void TSignalRead::GetFormatDescription(std::string& Text) const {
  Text.clear();
  if (!FOpen) return;
  SignalFormatDescription(FPrecision, ChannelCount(), FNumberOfRecords, Text, SamplingFrequency());
  // For WAV data of other precisions the wave format's own description replaces the general text.
  if (FFileFormat == ffWav && FPrecision != prSingle && FPrecision != prInteger)
    WaveFormatDescription(FConverter.SrcFormat(), Text);
}

// The raw, PCM, DBL and TXT formats have no name here and leave Text empty, as does a closed file.
void TSignalRead::GetFormatName(std::string& Text) const {
  Text.clear();
  if (!FOpen) return;
  switch (FFileFormat) {
    case ffDat: Text = "Binary DAT"; break;
    case ffSgl: Text = "Text SGL"; break;
    case ffBin: Text = "Binary BIN"; break;
    case ffWav:
      if (FPrecision == prSingle || FPrecision == prInteger)
        Text = "PCM WAV";
      else
        WaveFormatTagName(FConverter.SrcFormat(), Text);
      break;
    case ffSfs: Text = "Text SFS"; break;
    case ffAsc: Text = "Text ASC"; break;
    case ffDbn: Text = "Binary DBN"; break;
    default: break;
  }
}

namespace {

// The file components, then their lists, can be named by component streams from start-up on.
struct TFileClasses {
  TFileClasses() {
    RegisterClasses({&TSignalRead::StaticClass(), &TSignalWrite::StaticClass(), &TSignalBrowse::StaticClass(),
                     &TSignalReadList::StaticClass(), &TSignalWriteList::StaticClass(),
                     &TSignalBrowseList::StaticClass()});
  }
  // Has to name the same classes as the constructor, so a class added to one list belongs in the
  // other too.
  ~TFileClasses() {
    UnRegisterClasses({&TSignalRead::StaticClass(), &TSignalWrite::StaticClass(), &TSignalBrowse::StaticClass(),
                       &TSignalReadList::StaticClass(), &TSignalWriteList::StaticClass(),
                       &TSignalBrowseList::StaticClass()});
  }
} FileClasses;

}  // namespace

// A call from another unit makes the linker keep this one, and with it the FileClasses object
// whose constructor does the registration.
void LinkFileClasses() {}

}  // namespace kalvo
