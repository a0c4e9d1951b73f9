// RIFF WAVE files: PCM and IEEE float read directly, every other tag through the converter.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "signalio/SignalRead.h"

namespace kalvo {

namespace {

// The sub-format GUID of extensible IEEE-float data (tag 3 in its first two bytes).
constexpr uint8_t kFloatSubFormat[16] = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                         0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};

/// Byte offset of sample P within the data chunk, in whole units of Align bytes; the end of the
/// chunk for positions past it, and for an empty record, which holds nothing to read.
int64_t DataOffset(int64_t P, int64_t RecordLength, int64_t DataSize, int64_t Align) {
  if (RecordLength <= 0 || Align <= 0) return DataSize;
  const int64_t units = RoundHalfEven(double(P) / double(RecordLength) * double(DataSize) / double(Align));
  return std::clamp<int64_t>(std::min(units, DataSize / Align + 1) * Align, 0, DataSize);
}

}  // namespace

void TSignalRead::OpenWav() {
  FRiff = std::make_unique<TRiffReader>();
  if (!FRiff->Open(FFileName)) RaiseKalvoError("Error opening audio file!");
  TRiffChunk fmt;
  if (!FRiff->DescendForm(MakeFourCC("WAVE")) || !FRiff->FindChunk(MakeFourCC("fmt "), fmt) ||
      !FRiff->FindChunk(MakeFourCC("data"), FDataChunk))
    RaiseKalvoError("Error in mmIoDescend!");
  TWaveFormat& src = FConverter.SrcFormat();
  src = TWaveFormat{};
  const int64_t fmtBytes = std::min<int64_t>(fmt.Size, TWaveFormat::kBytes);
  if (FRiff->ReadAt(fmt.DataOffset, src.Bytes, fmtBytes) != fmtBytes) RaiseKalvoError("Error opening audio file!");
  // A format that states no channels, rate, data rate or block size cannot place a sample.
  if (fmtBytes < 16 || src.Channels() == 0 || src.SamplesPerSec() == 0 || src.AvgBytesPerSec() == 0 ||
      src.BlockAlign() == 0)
    RaiseKalvoError("Invalid wave format!");
  FConverter.SuggestFormat();
  FWaveFormat = FConverter.DstFormat();
  const uint16_t tag = src.FormatTag();
  const bool isFloat = tag == WAVE_FORMAT_IEEE_FLOAT ||
                       (tag == WAVE_FORMAT_EXTENSIBLE && std::memcmp(src.SubFormat(), kFloatSubFormat, 16) == 0);
  switch (FWaveFormat.BitsPerSample()) {
    case 8: FPrecision = prByte; break;
    case 16: FPrecision = prSmallInt; break;
    case 24: FPrecision = prInt24; break;
    case 32: FPrecision = isFloat ? prSingle : prInteger; break;
    case 64:
      if (tag == WAVE_FORMAT_IEEE_FLOAT) {
        FPrecision = prDouble;
        break;
      }
      [[fallthrough]];
    default: RaiseKalvoError("Invalid wave format!");
  }
  if (isFloat && FPrecision != prSingle && FPrecision != prDouble) RaiseKalvoError("Invalid wave format!");
  SetChannelCount(FWaveFormat.Channels());
  const double seconds = double(FDataChunk.Size) / double(src.AvgBytesPerSec());
  FRecordTime = TSample(seconds);
  FRecordLength = RoundHalfEven(double(src.SamplesPerSec()) * seconds);
  // A compressed record holds what its whole blocks decode to: a partial block at the end of the
  // data (a pad byte after an odd number of GSM blocks) decodes to nothing.
  if (tag != WAVE_FORMAT_PCM && tag != WAVE_FORMAT_IEEE_FLOAT) {
    const int64_t frames = FConverter.DecodableFrames(FDataChunk.Size);
    if (frames >= 0) FRecordLength = std::min(FRecordLength, frames);
  }
  const int32_t len = Length();
  SetComplex(false);
  SetLength(len);
  FComplexValues = false;
  TSignal::SetSamplingFrequency(TSample(FWaveFormat.SamplesPerSec()));
  FNumberOfRecords = 1;
  FFileSize = int64_t{FRiff->RiffSize()} + 8;
}

void TSignalRead::ReadWavBlock(int64_t P) {
  const int32_t len = Length();
  const int64_t width = PrecisionBytes(FPrecision, false);
  const int64_t frame = width * ChannelCount();
  const int64_t offset = DataOffset(P, FRecordLength, FDataChunk.Size, frame);
  const int64_t bytes = std::min<int64_t>(width * len, FDataChunk.Size - offset);
  if (FBytes.size() < size_t(bytes)) FBytes.resize(size_t(bytes));
  const int64_t got = FRiff->ReadAt(FDataChunk.DataOffset + offset, FBytes.data(), bytes);
  if (got < 0) {
    CloseFile();
    RaiseKalvoError("Error reading audio file: Seek Error");
  }
  const auto n = static_cast<int32_t>(got / width);
  ReadValuesFromBuffer(FBytes.data(), Data()->Values(), FPrecision, false, n);
  if (FPrecision == prByte) Data()->Add(TSample(-128), 0, n);
  if (n < len) Data()->SetZero(n, len - n);
}

void TSignalRead::ReadCompressedWavBlock(int64_t P) {
  try {
    FRecordPosition = P;
    if (FForceLength) {
      if (!FConverter.SuggestBufferSizes(Length()))
        RaiseKalvoError("The suggested Length of the data block can not be used with the current audio format!");
    } else {
      FConverter.SuggestBufferSizes(-1);
    }
    const int64_t align = FConverter.SrcBlockAlign();
    const int64_t offset = DataOffset(P, FRecordLength, FDataChunk.Size, align);
    int32_t v = 0;
    bool full = true;
    if (FConverter.SrcBufferSize() > 0) {
      // Never past the data chunk: bytes of a following chunk are no audio.
      const int64_t want = std::min<int64_t>(FConverter.SrcBufferSize(), FDataChunk.Size - offset);
      const int64_t got = FRiff->ReadAt(FDataChunk.DataOffset + offset, FConverter.SrcBuffer(), want);
      if (got < 0) RaiseKalvoError("Unable to read the file: mmioRead error!");
      full = got == FConverter.SrcBufferSize();
      FConverter.SetSrcLength(uint32_t(got / align * align));
      FConverter.Convert();
      v = int32_t(FConverter.DstLength() / std::max(FWaveFormat.BitsPerSample() / 8, 1));
    }
    if (full)
      SetLength(v);
    else
      SetLength(FForceLength ? std::max(Length(), v) : v);
    const int32_t len = Length();
    v = std::min(v, len);
    ReadValuesFromBuffer(FConverter.DstBuffer(), Data()->Values(), FPrecision, false, v);
    if (FPrecision == prByte) Data()->Add(TSample(-128), 0, v);
    if (v < len) Data()->SetZero(v, len - v);
  } catch (const Exception& e) {
    CloseFile();
    RaiseKalvoError("Error reading audio file: " + e.Message());
  }
}

}  // namespace kalvo
