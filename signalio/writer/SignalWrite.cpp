/*
 * Writes the blocks of a signal to a file in the format given by FFileFormat. Data takes one of
 * three paths: straight to FStream, into FStrings to be saved whole on closing, or through FWav.
 * In a graph InternalUpdate drives it: WriteBlock opens the file and starts a record when needed,
 * appends the values and counts them in FTotalRecordLength, and FinishRecord later puts that count
 * into the header. Between calls the stream has to stand at FStreamPosition. FEndedFile and
 * FFailedFile keep later blocks from recreating a file that already holds data, while a direct
 * CreateFile starts afresh.
 */
#include "signalio/writer/SignalWrite.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include "numeric/scalar/KalMathText.h"
#include "signalio/SignalRead.h"

namespace kalvo {

namespace {

// Value count (4), sampling frequency (8), precision (4), complex flag (4) and channel count (4),
// at offsets 0, 4, 12, 16 and 20. WriteRecord and SeekRecord both depend on this layout.
constexpr int64_t kDatHeaderBytes = 24;
// The value counts of ".dat", ".bin" and ".dbn" records are signed 32-bit.
constexpr int64_t kMaxRecordValues = INT32_MAX;
// The RIFF size of a WAV file is unsigned 32-bit and counts all bytes after its own 8.
constexpr int64_t kMaxRiffSize = UINT32_MAX;
// Bytes of the "LIST"/"INFO" chunk written on closing, beside the author's text: form header,
// two chunk headers, the date (ShortDateText gives at most 127 characters) and the pad bytes.
constexpr int64_t kWavInfoBytes = 12 + 8 + 128 + 8 + 1;

// The excluded formats have no FStream: ffSgl and ffSfs are collected in FStrings, ffWav goes
// through FWav.
bool IsStreamFormat(TFileFormat F) { return F != ffSgl && F != ffSfs && F != ffWav; }
// Formats whose records begin with a 32-bit value count, which lets FinishRecord patch them and
// SeekRecord walk over them.
bool IsRecordFormat(TFileFormat F) { return F == ffDat || F == ffBin || F == ffDbn; }

/// Every value of Data as text: FormatSample with ReFormat, or FormatCplx for complex values.
std::string ValueText(const TVec& V, int i, const std::string& Re, const std::string& Im) {
  return V.Complex() ? FormatCplx(V.CValues()[i], Re, Im) : FormatSample(Re, V.Values()[i]);
}

}  // namespace

std::string ShortDateText() {
  // The user's date format (LC_TIME of the environment), whatever the process locale is.
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[128] = {};
  locale_t loc = newlocale(LC_TIME_MASK, "", nullptr);
  // If the environment names a locale that cannot be loaded, "C" supplies the date format instead.
  if (!loc) loc = newlocale(LC_TIME_MASK, "C", nullptr);
  strftime_l(text, sizeof text, nl_langinfo_l(D_FMT, loc), &local, loc);
  freelocale(loc);
  return text;
}

// ---------------------------------------------------------------------------------------------

TSignalWrite::TSignalWrite(TComponent* AOwner) : TFileStorage(AOwner) { FPrecision = prSingle; }

TSignalWrite::~TSignalWrite() {
  try {
    CloseFile();
  } catch (const Exception&) {
    // A destructor cannot report: the file keeps what was written and patched so far.
  }
  // CloseFile can raise before it gets to its own ReleaseWatch, which would leave the descriptor
  // open. After a normal close FWatch is already -1 and this does nothing.
  ReleaseWatch();
}

void TSignalWrite::DeclareProperties(TPropertyBuilder<TSignalWrite>& P) {
  P.String("ReFormat", &TSignalWrite::ReFormat, &TSignalWrite::SetReFormat);
  P.String("ImFormat", &TSignalWrite::ImFormat, &TSignalWrite::SetImFormat);
  P.String("AuthorInfo", &TSignalWrite::AuthorInfo, &TSignalWrite::SetAuthorInfo);
  P.Component("Input", &TSignalWrite::Input, &TSignalWrite::SetInput).Stored(&TSignalWrite::IsInputStored);
  P.Bool("AppendFile", &TSignalWrite::AppendFile, &TSignalWrite::SetAppendFile, false);
  P.Enum("Rounding", &TSignalWrite::Rounding, &TSignalWrite::SetRounding, rnTrunc);
  P.Int("RecordNumber", &TSignalWrite::RecordNumber, &TSignalWrite::SetRecordNumber, 0);
  P.Enum("Precision", &TSignalWrite::Precision, &TSignalWrite::SetPrecision, prSingle);
  // The three derived figures are published for reading only: their setters discard the value, and
  // they are not stored.
  P.Int64("RecordLength", &TSignalWrite::RecordLength, &TSignalWrite::IgnoreInt64).Stored(false);
  P.Single("RecordTime", &TSignalWrite::RecordTime, &TSignalWrite::IgnoreSingle).Stored(false);
  P.Int64("TotalRecordLength", &TSignalWrite::TotalRecordLength, &TSignalWrite::IgnoreInt64).Stored(false);
}

TSignal* TSignalWrite::Source() const {
  TSignal* in = Input();
  return in ? in : const_cast<TSignalWrite*>(this);
}

// Values per channel: 1000 values in 2 channels give 500. Without channels the result is 0 rather
// than a division by zero.
int64_t TSignalWrite::RecordLength() const {
  return ChannelCount() > 0 ? FTotalRecordLength / ChannelCount() : 0;
}

TSample TSignalWrite::RecordTime() const {
  return SamplingFrequency() > 0 ? TSample(RecordLength() / double(SamplingFrequency())) : 0;
}

int64_t TSignalWrite::GetByteSize() const {
  return FTotalRecordLength * PrecisionBytes(Precision(), Source()->Complex());
}

// A block has to hold whole frames: 6 values in 4 channels are refused, 8 are accepted. A channel
// count of 0 skips the test.
void TSignalWrite::CheckBlock(const TSignal& S) const {
  if (S.ChannelCount() > 0 && S.Length() % S.ChannelCount() != 0)
    RaiseKalvoError("Input.Data.Length must be divisable with Input.ChannelCount!");
}

void TSignalWrite::CheckRoom(const TVec& V) {
  std::string full;
  // The sum is 64-bit, so it cannot wrap itself; a record of exactly kMaxRecordValues still
  // passes.
  if (IsRecordFormat(FFileFormat) && FTotalRecordLength + V.Length() > kMaxRecordValues) {
    full = "the record is full (its header counts at most " + std::to_string(kMaxRecordValues) + " values)";
  } else if (FFileFormat == ffWav && FWav) {
    const int64_t bytes = int64_t{PrecisionBytes(FRecordPrecision, false)} * V.Length() * (V.Complex() ? 2 : 1);
    // What closing adds: a pad byte after the samples and the info chunk.
    const int64_t closing = 1 + kWavInfoBytes + int64_t(FAuthorInfo.size());
    // The 8 bytes taken off are the "RIFF" tag and the size field, which the size does not count.
    // Room for the closing chunk is reserved with each block, so that CloseWav can still write it
    // when the samples reach the limit.
    if (FWav->Position() + bytes + closing - 8 > kMaxRiffSize) full = "the file is full (a WAV file holds at most 4 GB)";
  }
  if (full.empty()) return;
  // Past the limit the header would wrap round and lose the recording: the file keeps what it
  // holds, and later blocks report this again instead of creating the file anew.
  const std::string message = "Error writing file " + FFileName + ": " + full + "; the file was closed with what it holds";
  // Stored before CloseFile, which may raise an error of its own; CloseFile does not clear these
  // two fields.
  FFailedFile = FFileName;
  FFailure = message;
  CloseFile();
  RaiseKalvoError(message);
}

void TSignalWrite::SkipValues(int64_t Count) {
  if (!FRecordPending || Count < 0) RaiseKalvoError("SkipValues: no record is being written");
  const bool complex = Source()->Complex();
  int64_t width = 0;
  switch (FFileFormat) {
    // A complex value is stored in a WAV file as two real samples, so at 16 bits 1000 skipped
    // complex values move the file on by 4000 bytes.
    case ffWav: width = int64_t{PrecisionBytes(FRecordPrecision, false)} * (complex ? 2 : 1); break;
    case ffBin: width = 4; break;
    case ffDbn:
    case ffDbl: width = 8; break;
    case ffDat:
    case ffRaw:
    case ffPCM: width = PrecisionBytes(FRecordPrecision, complex); break;
    default: RaiseKalvoError("SkipValues: text formats cannot skip values");
  }
  const int64_t bytes = Count * width;
  if (FFileFormat == ffWav) {
    if (!FWav->Truncate(FWav->Position() + bytes)) WriteFailed(FWav->LastError());
  } else {
    try {
      FStream->SetSize(FStreamPosition + bytes);
    } catch (const EStreamError& e) {
      WriteFailed(e.Message());
    }
    FStreamPosition += bytes;
    FStream->SetPosition(FStreamPosition);
  }
  FTotalRecordLength += Count;
}

// ---- Opening and closing --------------------------------------------------------------------

void TSignalWrite::CreateFile() {
  CloseFile();
  // Forgetting the failure here is what lets an explicit CreateFile replace a file that
  // CreateForWrite refuses to touch.
  FFailedFile.clear();
  FFailure.clear();
  if (FFileName.empty()) RaiseKalvoError("FileName is not defined!");
  switch (FFileFormat) {
    case ffSgl:
    case ffSfs: break;  // the lines are collected in memory and saved on close
    case ffWav:
      CreateWav();
      WatchFile();
      break;
    default:
      OpenStream(FAppendFile);
      WatchFile();
  }
  // Set last, so that a failed creation leaves the writer closed.
  FOpen = true;
}

void TSignalWrite::CreateForWrite() {
  // Only the same name is blocked: once FileName changes, blocks create the new file as usual.
  if (!FFailedFile.empty() && FFailedFile == FFileName) RaiseKalvoError(FFailure);
  CreateFile();
}

void TSignalWrite::WatchFile() {
  ReleaseWatch();
  // A path descriptor: it needs no access rights and follows the file, not its name.
  FWatch = ::open(FFileName.c_str(), O_PATH | O_CLOEXEC);
}

bool TSignalWrite::ReleaseWatch() {
  // Without a descriptor, as with the formats saved on closing or when the open in WatchFile
  // failed, the file counts as present and no deletion is reported.
  if (FWatch < 0) return true;
  struct stat st {};
  // A link count of 0 means the last name is gone. Renaming keeps the count, so a moved file is
  // not taken for a deleted one, and neither is one whose fstat fails.
  const bool linked = ::fstat(FWatch, &st) != 0 || st.st_nlink > 0;
  ::close(FWatch);
  FWatch = -1;
  return linked;
}

void TSignalWrite::OpenStream(bool Append) {
  try {
    // Appending to a file that does not exist falls through to creating it.
    if (Append && std::filesystem::exists(FFileName)) {
      // Read access is needed as well, because SeekRecord reads the headers of existing records.
      FStream = std::make_unique<TFileStream>(FFileName, fmOpenReadWrite | fmShareDenyWrite);
      FStreamPosition = FStream->Seek(0, soEnd);
    } else {
      FStream = std::make_unique<TFileStream>(FFileName, fmCreate);
      FStreamPosition = 0;
    }
  } catch (const EStreamError& e) {
    FStream.reset();
    RaiseKalvoError(e.Message());
  }
}

void TSignalWrite::CloseAtEnd() {
  // Both steps depend on the order: CloseFile resets FOpen, so it is read first, and clears
  // FEndedFile, so the name is stored afterwards.
  const bool written = FOpen;
  CloseFile();
  if (written) FEndedFile = FFileName;
}

bool TSignalWrite::ReopenAfterEnd(const TSignal& In) {
  // True tells InternalUpdate to go on with its block. This covers a file that never ended, a
  // changed FileName and a file already reopened.
  if (FEndedFile.empty() || FEndedFile != FFileName || FOpen) return true;
  if (In.PipeState() == pipeEnd) return false;
  // The formats written whole cannot be continued: recreating the file would lose the recording.
  if (!IsStreamFormat(FFileFormat))
    RaiseKalvoError("File was closed at the end of the input: " + FFileName);
  // CloseFile left no record pending and a count of 0, so the next WriteBlock starts a new record
  // behind the existing contents.
  OpenStream(true);
  WatchFile();
  FOpen = true;
  return true;
}

void TSignalWrite::SaveLines() {
  // With nothing collected no file is created, and an existing one of that name stays as it is.
  if (FStrings.Count() == 0) return;
  try {
    FStrings.SaveToFile(FFileName);
  } catch (const EStreamError& e) {
    RaiseKalvoError(e.Message());
  }
}

void TSignalWrite::CloseFile() {
  FEndedFile.clear();
  // Remembered because FOpen is cleared before the deletion check, which comes last so that its
  // error leaves a fully closed writer.
  const bool wasOpen = FOpen;
  switch (FFileFormat) {
    case ffSgl: SaveLines(); break;
    case ffSfs:
      FinishRecord();
      SaveLines();
      break;
    case ffWav:
      if (FWav) CloseWav();  // raises "Error closing wav file!" and leaves the writer open
      break;
    default:
      // The header is patched through the stream, so the record has to be finished before the
      // stream is released.
      if (FStream) FinishRecord();
      FStream.reset();
  }
  FStrings.Clear();
  FOpen = false;
  FTotalRecordLength = 0;
  FRecordPending = false;
  // Writes to a file that another program deleted all succeed, and nothing is left of it.
  if (!ReleaseWatch() && wasOpen) {
    FFailure = "Error writing file " + FFileName + ": the file was deleted while it was written";
    FFailedFile = FFileName;
    RaiseKalvoError(FFailure);
  }
}

// ---- Records --------------------------------------------------------------------------------

void TSignalWrite::StartRecord() {
  FinishRecord();
  // Makes WriteRecord stop after the header. It has to be reset on an exception too, or a later
  // direct WriteRecord would silently drop its values.
  FHeaderOnly = true;
  try {
    WriteRecord();
  } catch (...) {
    FHeaderOnly = false;
    throw;
  }
  FHeaderOnly = false;
}

void TSignalWrite::WriteRecord() {
  TSignal& s = *Source();
  CheckBlock(s);
  if (!Active()) return;
  if (!FOpen) CreateForWrite();
  if (IsStreamFormat(FFileFormat) && !FStream) RaiseKalvoError("FileStream = nil");
  // Set before the header is written; if that write fails, AppendBytes takes it back.
  FRecordPending = true;
  const TVec& v = *s.Data();
  switch (FFileFormat) {
    case ffDat: {
      // Kept before AppendBytes moves FStreamPosition on: FinishRecord patches the count here, and
      // AppendBytes compares against it after a failure.
      FHeaderPosition = FStreamPosition;
      // Fixed for the whole record, so a change of Precision between blocks cannot mix value
      // widths under one header.
      FRecordPrecision = FPrecision;
      uint8_t h[kDatHeaderBytes];
      // When only the header is written, this count is provisional: FinishRecord replaces it with
      // the number of values really appended.
      const int32_t n = v.Length(), precision = FRecordPrecision, complex = v.Complex(), channels = s.ChannelCount();
      const double fs = s.SamplingFrequency();
      std::memcpy(h, &n, 4);
      std::memcpy(h + 4, &fs, 8);
      std::memcpy(h + 12, &precision, 4);
      std::memcpy(h + 16, &complex, 4);
      std::memcpy(h + 20, &channels, 4);
      AppendBytes(h, kDatHeaderBytes);
      FTotalRecordLength = 0;  // the new record holds no values yet
      if (!FHeaderOnly) AppendValues(s, FRecordPrecision);
      break;
    }
    case ffBin:
    case ffDbn: {
      FHeaderPosition = FStreamPosition;
      // Width of the time field as well as of the values, which makes the header 4 + 4 = 8 bytes
      // for ffBin and 4 + 8 = 12 for ffDbn.
      FValueWidth = FFileFormat == ffDbn ? 8 : 4;
      FRecordFrequency = s.SamplingFrequency();
      const int32_t n = v.Length();
      uint8_t h[12];
      std::memcpy(h, &n, 4);
      if (FValueWidth == 8) {
        const double d = s.SamplingTime();
        std::memcpy(h + 4, &d, 8);
      } else {
        const float d = s.SamplingTime();
        std::memcpy(h + 4, &d, 4);
      }
      AppendBytes(h, 4 + FValueWidth);
      FTotalRecordLength = 0;
      if (!FHeaderOnly) AppendValues(s, FValueWidth == 8 ? prDouble : prSingle);
      break;
    }
    case ffSgl: {
      // The count comes first and the values share one line, so a record is added only as a whole;
      // WriteBlock raises for this format.
      if (FHeaderOnly) break;
      FStrings.Add(std::to_string(v.Length()));
      FStrings.Add(SampleToStr(s.SamplingTime()));
      std::string line;
      for (int i = 0; i < v.Length(); ++i) line += (i ? ";" : "") + ValueText(v, i, FReFormat, FImFormat);
      FStrings.Add(line);
      break;
    }
    case ffSfs:
      FRecordFrequency = s.SamplingFrequency();
      FStrings.Clear();
      FStrings.Add(std::to_string(v.Length()));
      FStrings.Add(FormatSample("0.###", s.SamplingTime()));
      FStrings.Add("");
      if (!FHeaderOnly)
        for (int i = 0; i < v.Length(); ++i) FStrings.Add(ValueText(v, i, FReFormat, FImFormat));
      break;
    case ffAsc:
    case ffTxt: {
      FStrings.Clear();
      if (FHeaderOnly) break;
      TStringList lines;
      // The time column of ffAsc is computed from this count, so a new record starts again at time
      // 0.
      FTotalRecordLength = 0;
      TextLines(s, lines);
      AppendLines(lines);
      break;
    }
    case ffWav:
      if (FHeaderOnly) break;
      CheckRoom(v);
      WriteWavValues(s);
      break;
    case ffDbl:
      if (!FHeaderOnly) AppendValues(s, prDouble);
      break;
    case ffRaw:
    case ffPCM:
      FRecordPrecision = FPrecision;
      if (!FHeaderOnly) AppendValues(s, FRecordPrecision);
      break;
  }
  // Set only after the values are in. If appending them fails, the count of a ".dat", ".bin" or
  // ".dbn" record is still 0, and that is what the header gets.
  if (!FHeaderOnly) FTotalRecordLength = v.Length();
}

void TSignalWrite::WriteBlock() {
  TSignal& s = *Source();
  CheckBlock(s);
  if (!Active()) return;
  if (!FOpen) CreateForWrite();
  // Also covers the first block after opening or reopening. A record begun by WriteRecord is still
  // pending and is simply continued.
  if (!FRecordPending) StartRecord();
  const TVec& v = *s.Data();
  CheckRoom(v);
  switch (FFileFormat) {
    case ffBin: AppendValues(s, prSingle); break;
    case ffDbn:
    case ffDbl: AppendValues(s, prDouble); break;
    case ffDat:
    case ffRaw:
    case ffPCM: AppendValues(s, FRecordPrecision); break;
    case ffWav: WriteWavValues(s); break;
    case ffSfs:
      for (int i = 0; i < v.Length(); ++i) FStrings.Add(ValueText(v, i, "", ""));
      break;
    case ffAsc:
    case ffTxt: {
      TStringList lines;
      TextLines(s, lines);
      AppendLines(lines);
      break;
    }
    default: RaiseKalvoError("Block save not supported for this FileFormat!");
  }
  // Added after the append, because TextLines takes the old count as the index of the block's
  // first value and a failed block must not be counted.
  FTotalRecordLength += v.Length();
}

void TSignalWrite::FinishRecord() {
  // Makes repeated calls harmless, as when StartRecord or CloseFile follows a record that is
  // already finished.
  if (!FRecordPending) return;
  switch (FFileFormat) {
    case ffDat: {
      const int32_t n = int32_t(FTotalRecordLength);  // CheckRoom keeps it in range
      PatchBytes(FHeaderPosition, &n, 4);
      break;
    }
    case ffBin:
    case ffDbn: {
      uint8_t h[12];
      const int32_t n = int32_t(FTotalRecordLength);
      std::memcpy(h, &n, 4);
      // Replaces the sampling time written at the start with the record's total: 500 values at a
      // frequency of 250 give 2.
      const double d = FRecordFrequency > 0 ? FTotalRecordLength / double(FRecordFrequency) : 0;
      if (FValueWidth == 8) {
        std::memcpy(h + 4, &d, 8);
      } else {
        const float f = float(d);
        std::memcpy(h + 4, &f, 4);
      }
      PatchBytes(FHeaderPosition, h, 4 + FValueWidth);
      break;
    }
    case ffSfs:
      if (FStrings.Count() >= 2) {
        FStrings.Put(0, std::to_string(FTotalRecordLength));
        FStrings.Put(1, SampleToStr(FRecordFrequency > 0 ? TSample(FTotalRecordLength / double(FRecordFrequency)) : 0));
      }
      break;
    default: break;
  }
  FRecordPending = false;
}

void TSignalWrite::SetRecordNumber(int32_t Value) {
  if (!IsRecordFormat(FFileFormat)) return;
  FRecordNumber = Value;
  // With no stream open the number is only stored.
  if (FStream) SeekRecord(Value);
}

void TSignalWrite::SeekRecord(int32_t Value) {
  // The walk reads counts from the headers, so the pending one has to be correct first.
  FinishRecord();
  const int64_t size = FStream->Size();
  int64_t pos = 0;
  // Records count from 0, so Value 0 is the start of the file. An unreadable header or a negative
  // count ends the walk at that record's start.
  for (int32_t r = 0; r < Value && pos < size; ++r) {
    FStream->SetPosition(pos);
    int32_t n = 0;
    if (FStream->Read(&n, 4) != 4 || n < 0) break;
    if (FFileFormat == ffDat) {
      // The rest of the header after the count, so offsets here are 4 less than in WriteRecord:
      // precision at 8 and the complex flag at 12.
      uint8_t h[kDatHeaderBytes - 4];
      if (FStream->Read(h, sizeof h) != int64_t(sizeof h)) break;
      int32_t precision = 0, complex = 0;
      std::memcpy(&precision, h + 8, 4);
      std::memcpy(&complex, h + 12, 4);
      // For example, 100 real values of 4 bytes take 24 + 400 = 424 bytes.
      pos += kDatHeaderBytes + int64_t{n} * PrecisionBytes(TPrecision(precision), complex != 0);
    } else {
      pos += (FFileFormat == ffDbn ? 12 : 8) + int64_t{n} * (FFileFormat == ffDbn ? 8 : 4);
    }
  }
  // A count that points past the end of the file, as in a truncated last record, leaves the
  // position at the end.
  FStreamPosition = std::min(pos, size);
  FStream->SetPosition(FStreamPosition);
}

// ---- Appending to the stream ----------------------------------------------------------------

void TSignalWrite::WriteFailed(const std::string& Reason) {
  // What was written before the failed write stays a consistent file: the record's header says
  // what it holds, then the file is closed so nothing is written after the gap.
  const std::string message = "Error writing file " + FFileName + ": " + Reason;
  // PatchBytes can fail too and enter this method again. It clears FRecordPending first, so the
  // inner call has nothing to finish, and its exception is swallowed so that the first reason is
  // the one reported.
  try {
    FinishRecord();
  } catch (const Exception&) {
  }
  // Later blocks report this again: creating the file anew would replace what it holds.
  FFailedFile = FFileName;
  FFailure = message;
  // The result is ignored and CloseFile is not used, because a second error would hide the write
  // failure.
  ReleaseWatch();
  FStream.reset();
  FWav.reset();
  FStrings.Clear();
  FOpen = false;
  FRecordPending = false;
  FTotalRecordLength = 0;
  RaiseKalvoError(message);
}

void TSignalWrite::AppendBytes(const void* Data, int64_t Count) {
  const int64_t start = FStreamPosition;
  // Cleared so that an old error code is not reported for a write that merely came up short.
  errno = 0;
  if (FStream->Write(Data, Count) == Count) {
    FStreamPosition += Count;
    return;
  }
  const std::string reason = errno ? std::strerror(errno) : "short write";
  try {
    FStream->SetSize(start);  // drop the part of the block that did get in
  } catch (const Exception&) {
  }
  FStream->SetPosition(start);
  // A cut that took the pending record's header leaves no record to finish: patching its count
  // would write a stub where the next record's header belongs.
  if (FRecordPending && IsRecordFormat(FFileFormat) && start <= FHeaderPosition) FRecordPending = false;
  WriteFailed(reason);
}

void TSignalWrite::PatchBytes(int64_t Offset, const void* Data, int64_t Count) {
  // The stream returns here after the patch, whether it worked or not; otherwise the next append
  // would overwrite data behind the header.
  const int64_t end = FStreamPosition;
  FStream->SetPosition(Offset);
  errno = 0;
  const bool ok = FStream->Write(Data, Count) == Count;
  // Taken before SetPosition, which could change errno.
  const std::string reason = errno ? std::strerror(errno) : "short write";
  FStream->SetPosition(end);
  if (!ok) {
    // WriteFailed calls FinishRecord, which would patch the same header again and recurse without
    // end.
    FRecordPending = false;
    WriteFailed(reason);
  }
}

void TSignalWrite::AppendValues(const TSignal& S, TPrecision P) {
  const TVec& v = *S.Data();
  // Double values are refused before a byte is written; an empty block passes and appends nothing.
  if (P == prDouble && v.Length() > 0) RaiseKalvoError("Kalvo is in single precision!");
  // The buffer is a member, so its memory is reused from block to block.
  FBytes.resize(size_t(PrecisionBytes(P, v.Complex())) * size_t(v.Length()));
  WriteValuesToBuffer(FBytes.data(), v.Values(), P, v.Complex(), v.Length(), FRounding);
  AppendBytes(FBytes.data(), int64_t(FBytes.size()));
}

void TSignalWrite::TextLines(const TSignal& S, TStringList& Lines) const {
  const TVec& v = *S.Data();
  if (FFileFormat == ffAsc) {
    const double dt = S.SamplingFrequency() > 0 ? 1.0 / S.SamplingFrequency() : 0;
    for (int i = 0; i < v.Length(); ++i)
      Lines.Add(FormatSample(FReFormat, TSample((FTotalRecordLength + i) * dt)) + "\t" +
                ValueText(v, i, FReFormat, FImFormat));
    return;
  }
  // A channel count of 0 is written as a single column.
  const int channels = std::max(1, S.ChannelCount());
  // One line per frame of interleaved values: 6 values in 2 channels give 3 lines, the second
  // holding values 2 and 3. CheckBlock has ruled out a remainder.
  for (int row = 0; row < v.Length() / channels; ++row) {
    std::string line;
    for (int c = 0; c < channels; ++c) line += (c ? "\t" : "") + ValueText(v, row * channels + c, FReFormat, FImFormat);
    Lines.Add(line);
  }
}

void TSignalWrite::AppendLines(const TStringList& Lines) {
  // The block's lines go out in one write, so a failure removes them together instead of leaving
  // half a line.
  const std::string text = Lines.Text();
  AppendBytes(text.data(), int64_t(text.size()));
}

// ---- Running in a graph ---------------------------------------------------------------------

TPipeState TSignalWrite::InternalUpdate() {
  if (TSignal* in = Input()) {
    if (!ReopenAfterEnd(*in)) return pipeOK;
    // Copied before WriteBlock, because creating a WAV file takes both figures from the writer
    // itself, not from its input.
    SetChannelCount(in->ChannelCount());
    SetSamplingFrequency(in->SamplingFrequency());
    WriteBlock();
    // Checked after writing, so a block that arrives together with the end is still saved.
    if (in->PipeState() == pipeEnd) CloseAtEnd();
  }
  return pipeOK;
}

TPipeState TSignalWrite::InternalPull() {
  const TPipeState r = inherited::InternalPull();
  // InternalUpdate may have closed the file already. Closing again would clear FEndedFile without
  // setting it, and a later block would then create the file anew over the finished recording.
  if (r == pipeEnd && FOpen) CloseAtEnd();
  return r;
}

void TSignalWriteList::CloseAll() {
  for (int i = 0; i < GetCount(); ++i) GetItems(i)->CloseFile();
}

namespace {
// The call matters, not the value: it runs while static objects are initialised, and the comma
// operator only supplies something to store.
[[maybe_unused]] const bool kLinksFileClasses = (LinkFileClasses(), true);
}  // namespace

}  // namespace kalvo
