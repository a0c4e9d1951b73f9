// Statistics of every channel, and normalisation (a statistics pass, then a writing pass).
#include <algorithm>
#include <cmath>

#include "analyzer/batch/FileProcessorKinds.h"

namespace kalvo {

namespace {

/// The single just below the largest (bits 7F7FFFFD): the start of the running extremes.
constexpr float kStartExtreme = 3.4028230e38f;

}  // namespace

// ---- Statistics ----

TFileStats::TFileStats()
    : FMaxValues(std::make_unique<TVec>()),
      FMeanValues(std::make_unique<TVec>()),
      FMinValues(std::make_unique<TVec>()),
      FRmsValues(std::make_unique<TVec>()),
      FStdDevValues(std::make_unique<TVec>()) {}

TFileStats::~TFileStats() { WaitFor(); }

void TFileStats::Setup() {
  FStatsChannels = std::max(Reader()->ChannelCount(), 1);
  for (TVec* v : {FMaxValues.get(), FMeanValues.get(), FMinValues.get(), FRmsValues.get(), FStdDevValues.get()})
    v->Size(FStatsChannels);
  FMaxValues->FillValue(-kStartExtreme);
  FMinValues->FillValue(kStartExtreme);
  FMeanValues->SetZero();
  FRmsValues->SetZero();
  FStdDevValues->SetZero();
  FSums.assign(size_t(FStatsChannels), 0.0);
  FSquareSums.assign(size_t(FStatsChannels), 0.0);
  FSampleCountRead = 0;
  FDemuxes->OnAfterUpdate = [this](TObject* Sender) { AccumulateBlock(Sender); };
}

void TFileStats::ProcessStep() {
  if (FDemuxes->Pull() == pipeEnd) EndOfSource();
}

void TFileStats::AccumulateBlock(TObject* Sender) {
  const auto* d = static_cast<TSignalDemux*>(Sender);
  const int c = d->ListIndex();
  if (c < 0 || c >= FStatsChannels) return;
  const TVec& x = *d->Data();
  const int n = x.Length();
  if (n == 0) return;
  const TSample* v = x.Values();
  double sum = 0, squares = 0;
  TSample hi = v[0], lo = v[0];
  for (int i = 0; i < n; ++i) {
    sum += v[i];
    squares += double(v[i]) * v[i];
    hi = std::max(hi, v[i]);
    lo = std::min(lo, v[i]);
  }
  FSums[size_t(c)] += sum;
  FSquareSums[size_t(c)] += squares;
  TSample* mx = FMaxValues->Values();
  TSample* mn = FMinValues->Values();
  mx[c] = std::max(mx[c], hi);
  mn[c] = std::min(mn[c], lo);
  if (c == 0) FSampleCountRead += n;
}

void TFileStats::Finish() {
  // The count is what was read (the selection), not the record's length.
  const double n = double(FSampleCountRead);
  for (int c = 0; c < FStatsChannels; ++c) {
    const double s = FSums[size_t(c)], q = FSquareSums[size_t(c)];
    FMeanValues->Values()[c] = n > 0 ? TSample(s / n) : 0;
    FRmsValues->Values()[c] = n > 0 ? TSample(std::sqrt(q / n)) : 0;
    FStdDevValues->Values()[c] = n > 1 ? TSample(std::sqrt(std::max(0.0, (n * q - s * s) / (n * (n - 1))))) : 0;
  }
}

// ---- Normalisation ----

TFileNormalize::TFileNormalize() : FMultiplexer(std::make_unique<TSignalMux>(nullptr)) {}

void TFileNormalize::DeclareProperties(TPropertyBuilder<TFileNormalize>& P) {
  P.Bool("ScaleToDynamicRange", &TFileNormalize::ScaleToDynamicRange, &TFileNormalize::SetScaleToDynamicRange, false);
}

void TFileNormalize::Process(const std::string& SourceFile, const std::string& DestFile) {
  FPass = 0;
  TFileStats::Process(SourceFile, DestFile);
}

void TFileNormalize::Setup() {
  TFileStats::Setup();
  FMultiplexer->SetInputList(FDemuxes.get());
  FMultiplexer->ConnectInputList();
  Writer()->SetInput(FMultiplexer.get());
  FPassBlockLength = BlockLength(RateFactor());
}

void TFileNormalize::ProcessStep() {
  if (FPass == 1) {
    TFileProcessor::ProcessStep();
    return;
  }
  if (FDemuxes->Pull() != pipeEnd) return;
  TFileStats::Finish();
  ComputeNormalization();
  // The second pass reads the file again with the blocks of the first: the length computed now,
  // at the end of the file, would be the shortest.
  FDemuxes->OnAfterUpdate = [this](TObject* Sender) { NormalizeBlock(Sender); };
  FPass = 1;
  ResetGraphFlow();
  StartReading(*Reader(), FPassBlockLength);
}

void TFileNormalize::Finish() {
  if (FPass == 0) TFileStats::Finish();
}

float TFileNormalize::PercentDone() { return (FPass == 0 ? 0.0f : 50.0f) + FPercentDone / 2; }

void TFileNormalize::ComputeNormalization() {
  double D = 0;
  for (int c = 0; c < FStatsChannels; ++c) {
    const double m = FMeanValues->Values()[c];
    D = std::max({D, std::abs(double(FMaxValues->Values()[c]) - m), std::abs(m - double(FMinValues->Values()[c]))});
  }
  double full = 0;  // the largest deviation the destination format holds
  switch (Writer()->Precision()) {
    case prInteger:
    case prCardinal: full = 2147483647.0; break;
    case prSmallInt:
    case prWord:
    case prMuLaw:
    case prALaw: full = 32767.0; break;
    case prShortInt:
    case prByte: full = 127.0; break;
    // 2^23 - 1: a deviation scaled to 2^23 would not fit a 24-bit sample.
    case prInt24: full = 8388607.0; break;
    default: full = 0; break;
  }
  FNormScale = FScaleToDynamicRange && full > 0 && D > 0 ? float(full / D) : 1.0f;
  switch (Writer()->Precision()) {
    case prCardinal: FNormOffset = 2147483648.0f; break;
    case prWord: FNormOffset = 32767.0f; break;
    case prByte: FNormOffset = 127.0f; break;
    default: FNormOffset = 0; break;
  }
}

void TFileNormalize::NormalizeBlock(TObject* Sender) {
  auto* d = static_cast<TSignalDemux*>(Sender);
  const int c = d->ListIndex();
  if (c < 0 || c >= FStatsChannels) return;
  // The offset of the unsigned formats is added after scaling: it is the format's zero, not
  // part of the signal.
  const double mean = FMeanValues->Values()[c];
  TSample* v = d->Data()->Values();
  for (int i = 0, n = d->Data()->Length(); i < n; ++i)
    v[i] = TSample((double(v[i]) - mean) * FNormScale + FNormOffset);
}

}  // namespace kalvo
