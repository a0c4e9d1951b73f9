// Binary formats: ".dat" records with their own header, ".bin" and ".dbn" records of count and
// duration, and the raw values of ".raw", ".pcm" and ".dbl" described by the sidecar.
#include <algorithm>
#include <cstring>

#include "signalio/SignalRead.h"

namespace kalvo {

namespace {

// The 24 bytes are packed as 4 + 8 + 4 + 4 + 4 with no gap before the double, so ReadDatHeader
// copies each field from its own offset. Reading straight into TDatHeader would pick up the
// padding a compiler usually puts there.
constexpr int64_t kDatHeaderBytes = 24;

/// The header of one ".dat" record.
struct TDatHeader {
  // Counts values over all channels, a complex value counting once: 1000 values in 2 channels make
  // a record 500 samples long.
  int32_t Count = 0;
  double SamplingFrequency = 0;
  int32_t Precision = 0;
  int32_t Complex = 0;
  int32_t Channels = 0;
};

// A short read returns false and leaves H untouched. OpenBinaryRecords takes that as the end of
// the file, SelectBinaryRecord as a record that is not there.
bool ReadDatHeader(TStream& S, TDatHeader& H) {
  uint8_t b[kDatHeaderBytes];
  if (S.Read(b, kDatHeaderBytes) != kDatHeaderBytes) return false;
  std::memcpy(&H.Count, b, 4);
  std::memcpy(&H.SamplingFrequency, b + 4, 8);
  std::memcpy(&H.Precision, b + 12, 4);
  std::memcpy(&H.Complex, b + 16, 4);
  std::memcpy(&H.Channels, b + 20, 4);
  return true;
}

// Must pass before the number is cast to TPrecision and given to PrecisionBytes, since the number
// comes straight from the file.
bool ValidPrecision(int32_t P) { return P >= prDouble && P <= prInt24; }

/// Header bytes before the values of a ".bin" (4-byte duration) or ".dbn" (8-byte) record.
int64_t CountDurationBytes(TFileFormat F) { return F == ffDbn ? 12 : 8; }

}  // namespace

// Only counts the records, reading headers and skipping values. Length, time and start of a record
// are set later, by SelectBinaryRecord.
void TSignalRead::OpenBinaryRecords() {
  FStream = std::make_unique<TFileStream>(FFileName, fmOpenRead | fmShareDenyWrite);
  FFileSize = FStream->Size();
  // Walk the records: a header that does not fit ends the walk; one that cannot be a header
  // (negative count, unknown precision, no channel) is damage.
  int32_t records = 0;
  int64_t pos = 0;
  while (true) {
    FStream->SetPosition(pos);
    int64_t values;
    if (FFileFormat == ffDat) {
      TDatHeader h;
      if (!ReadDatHeader(*FStream, h)) break;
      if (h.Count < 0 || !ValidPrecision(h.Precision) || h.Channels < 1)
        RaiseKalvoError("Record " + std::to_string(records) + " has a damaged header!");
      // Widened to 64 bits before the product, as a large 32-bit count times the value width would
      // overflow. 100 real doubles move pos by 24 + 800 = 824 bytes.
      values = int64_t{h.Count} * PrecisionBytes(TPrecision(h.Precision), h.Complex != 0);
      pos += kDatHeaderBytes + values;
    } else {
      int32_t n = 0;
      if (FStream->Read(&n, 4) != 4) break;
      if (n < 0) RaiseKalvoError("Record " + std::to_string(records) + " has a damaged header!");
      pos += CountDurationBytes(FFileFormat) + int64_t{n} * (FFileFormat == ffDbn ? 8 : 4);
    }
    // Counted before the size test, so a last record whose values are cut short still counts;
    // RecordComplete tells it apart.
    ++records;
    if (pos >= FFileSize) break;
  }
  FNumberOfRecords = records;
  // These two formats state neither precision nor channels, so both are fixed here for the whole
  // file. For ".dat" they can change with each record and are set on selection.
  if (FFileFormat != ffDat) {
    FPrecision = FFileFormat == ffDbn ? prDouble : prSingle;
    SetChannelCount(1);
    FComplexValues = false;
  }
  FRecordNumber = -1;
}

// Records have no index, so the search walks from the start of the file, stepping over one record
// at a time. FLastParsedRecord saves the walk when the wanted record is already the parsed one.
bool TSignalRead::SelectBinaryRecord() {
  if (FRecordNumber == FLastParsedRecord) return true;
  int64_t pos = 0;
  for (int32_t r = 0;; ++r) {
    FStream->SetPosition(pos);
    if (FFileFormat == ffDat) {
      TDatHeader h;
      // Unlike in OpenBinaryRecords, a bad header raises nothing here: the record just counts as
      // not found.
      if (!ReadDatHeader(*FStream, h) || h.Count < 0 || !ValidPrecision(h.Precision) || h.Channels < 1) break;
      const int64_t bytes = int64_t{h.Count} * PrecisionBytes(TPrecision(h.Precision), h.Complex != 0);
      if (r == FRecordNumber) {
        FPrecision = TPrecision(h.Precision);
        FComplexValues = h.Complex != 0;
        SetChannelCount(h.Channels);
        // Samples per channel, rounded down: 7 values in 2 channels give 3.
        FRecordLength = h.Count / h.Channels;
        SetSamplingFrequency(TSample(h.SamplingFrequency));
        // A rate of zero or less gives time 0 instead of a division by zero, and ReadStreamBlock
        // then leaves the sampling frequency alone.
        FRecordTime = h.SamplingFrequency > 0 ? TSample(double(FRecordLength) / h.SamplingFrequency) : 0;
        FRecordStart = pos + kDatHeaderBytes;
        FLastParsedRecord = r;
        return true;
      }
      pos += kDatHeaderBytes + bytes;
    } else {
      int32_t n = 0;
      if (FStream->Read(&n, 4) != 4 || n < 0) break;
      const int64_t width = FFileFormat == ffDbn ? 8 : 4;
      if (r == FRecordNumber) {
        double duration = 0;
        if (FFileFormat == ffDbn) {
          if (FStream->Read(&duration, 8) != 8) break;
        } else {
          float d = 0;
          if (FStream->Read(&d, 4) != 4) break;
          duration = d;
        }
        FRecordLength = n;
        FRecordTime = TSample(duration);
        FRecordStart = pos + CountDurationBytes(FFileFormat);
        FLastParsedRecord = r;
        // The time the current block covers: a Length of 256 out of 1024 values lasting 2 s gives
        // 0.5 s. An empty record would divide by zero.
        if (FRecordLength > 0) SetSamplingTime(double(Length()) / double(FRecordLength) * duration);
        return true;
      }
      pos += CountDurationBytes(FFileFormat) + int64_t{n} * width;
    }
  }
  // Reached when the record is missing or its header unusable. Clearing FLastParsedRecord makes
  // the next call search again.
  FRecordLength = 0;
  FRecordTime = 0;
  FLastParsedRecord = -1;
  return false;
}

void TSignalRead::OpenRawValues() {
  FStream = std::make_unique<TFileStream>(FFileName, fmOpenRead | fmShareDenyWrite);
  FFileSize = FStream->Size();
  if (FFileFormat == ffDbl) FPrecision = prDouble;
  FComplexValues = Complex();
  const int32_t width = PrecisionBytes(FPrecision, FComplexValues);
  if (width <= 0) RaiseKalvoError("Unknown precision: " + std::to_string(int(FPrecision)));
  // With no header, the length follows from the file size: 4000 bytes of 2-byte values in 2
  // channels give 1000. Bytes that do not fill a whole sample of every channel are left out.
  FRecordLength = FFileSize / width / std::max(ChannelCount(), 1);
  // Written as a negation so that NaN also falls back to a rate of 1; the next line divides by it.
  if (!(SamplingFrequency() > 0)) TSignal::SetSamplingFrequency(1);
  FRecordTime = TSample(double(FRecordLength) / double(SamplingFrequency()));
  FRecordStart = 0;
  FNumberOfRecords = 1;
}

// Compares the end the header promises with the real file size. Without a stream there is nothing
// to compare, and being open is enough.
bool TSignalRead::RecordComplete() const {
  if (!FOpen || !FStream) return FOpen;
  const int64_t width = PrecisionBytes(FPrecision, FComplexValues);
  return FRecordStart + FRecordLength * std::max(ChannelCount(), 1) * width <= FFileSize;
}

// P counts samples per channel, while Length() counts values over all channels. With 1000 samples
// in 2 channels, P = 900 and a Length of 512, 200 values are read and 312 become zeros.
void TSignalRead::ReadStreamBlock(int64_t P) {
  const int32_t ch = std::max(ChannelCount(), 1);
  P = std::min(P, FRecordLength);
  const int32_t len = Length();
  if (Complex() != FComplexValues) {
    // Length is set again after the switch, so the block keeps its number of values whether real
    // or complex.
    Data()->SetComplex(FComplexValues);
    SetLength(len);
  }
  const int64_t width = PrecisionBytes(FPrecision, FComplexValues);
  FStream->SetPosition(FRecordStart + P * width * ch);
  const int64_t remaining = (FRecordLength - P) * ch;
  const auto n = static_cast<int32_t>(std::min<int64_t>(len, remaining));
  // Values the file does not hold any more (a truncated record) read as zeros.
  if (n > 0) ReadValuesFromStream(*FStream, Data()->Values(), FPrecision, FComplexValues, n);
  if (n < len) Data()->SetZero(n, len - n);
  if (FRecordTime > 0) SetSamplingFrequency(TSample(double(FRecordLength) / double(FRecordTime)));
}

}  // namespace kalvo
