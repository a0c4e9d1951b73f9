// The WAV part of the writer: "RIFF"/"WAVE" with a 40-byte "fmt " chunk, the "data" chunk, and
// on closing a "LIST"/"INFO" chunk with the date and the author.
#include <cstring>

#include "signalio/writer/SignalWrite.h"

namespace kalvo {

namespace {

constexpr int kFmtBytes = 40;

bool WavWritable(TPrecision P) {
  return P == prDouble || P == prSingle || P == prInteger || P == prSmallInt || P == prByte || P == prInt24;
}

}  // namespace

void TSignalWrite::CreateWav() {
  if (!WavWritable(FPrecision))
    RaiseKalvoError("Unsupported wav format: Precision <> prDouble (64), prInteger (32), prSingle(32), prInt24 "
                    "(24), prSmallInt (16),  prByte (8)!");
  FRecordPrecision = FPrecision;
  const int width = PrecisionBytes(FRecordPrecision, false);
  const int channels = ChannelCount();
  const uint32_t rate = uint32_t(RoundHalfEven(SamplingFrequency()));
  FWaveFormat = TWaveFormat();
  FWaveFormat.SetFormatTag(FRecordPrecision == prSingle ? 3 : 1);
  FWaveFormat.SetChannels(uint16_t(channels));
  FWaveFormat.SetSamplesPerSec(rate);
  FWaveFormat.SetAvgBytesPerSec(uint32_t(width) * uint32_t(channels) * rate);
  FWaveFormat.SetBlockAlign(uint16_t(channels * width));
  FWaveFormat.SetBitsPerSample(uint16_t(8 * width));
  FWaveFormat.SetExtraSize(0);

  auto wav = std::make_unique<TRiffWriter>();
  std::string reason;
  // The system reports every failure while creating with one message.
  if (!wav->Create(FFileName, reason)) RaiseKalvoError("Error creating wave file!");
  if (!wav->CreateChunk(MakeFourCC("RIFF"), MakeFourCC("WAVE")) || !wav->CreateChunk(MakeFourCC("fmt ")) ||
      !wav->Write(FWaveFormat.Bytes, kFmtBytes) || !wav->Ascend() || !wav->CreateChunk(MakeFourCC("data"))) {
    // A header torn half way is no WAV file: nothing of it is left.
    wav->Discard();
    RaiseKalvoError("Error creating wave file!");
  }
  FWav = std::move(wav);
}

void TSignalWrite::WriteWavValues(const TSignal& S) {
  if (!FWav) RaiseKalvoError("FIOHandle = nil");
  const TVec& v = *S.Data();
  const int n = v.Length() * (v.Complex() ? 2 : 1);
  FBytes.resize(size_t(PrecisionBytes(FRecordPrecision, false)) * size_t(n));
  if (FRecordPrecision == prByte) {
    // Unsigned 8-bit samples are stored offset by 128; the input keeps its values.
    std::vector<TSample> shifted(v.Values(), v.Values() + n);
    for (TSample& x : shifted) x += 128;
    WriteValuesToBuffer(FBytes.data(), shifted.data(), prByte, false, n, FRounding);
  } else {
    WriteValuesToBuffer(FBytes.data(), v.Values(), FRecordPrecision, false, n, FRounding);
  }
  const int64_t start = FWav->Position();
  if (FWav->Write(FBytes.data(), int64_t(FBytes.size()))) return;
  // Keep the samples written before this block readable: cut the partial block off and make the
  // RIFF and "data" sizes say what the file holds.
  const std::string reason = FWav->LastError();
  FWav->Truncate(start);
  FWav->PatchSizes();
  WriteFailed(reason);
}

void TSignalWrite::CloseWav() {
  const std::string date = ShortDateText();
  if (!FWav->Ascend()) {
    FWav->PatchSizes();
    FWav.reset();
    RaiseKalvoError("Error closing wav file!");
  }
  const int64_t dataEnd = FWav->Position();
  const bool ok = FWav->CreateChunk(MakeFourCC("LIST"), MakeFourCC("INFO")) &&
                  FWav->CreateChunk(MakeFourCC("ICRD")) && FWav->Write(date.data(), int64_t(date.size())) &&
                  FWav->Ascend() && FWav->CreateChunk(MakeFourCC("ISFT")) &&
                  FWav->Write(FAuthorInfo.data(), int64_t(FAuthorInfo.size())) && FWav->Ascend() &&
                  FWav->Ascend() && FWav->Ascend();
  if (!ok) {
    // No room for the info chunk: the file ends with its samples, sizes consistent with them.
    FWav->DropTo(1);
    FWav->Truncate(dataEnd);
    FWav->PatchSizes();
    FWav.reset();
    RaiseKalvoError("Error closing wav file!");
  }
  FWav.reset();
}

}  // namespace kalvo
