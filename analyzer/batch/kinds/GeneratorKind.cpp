// Signal generation into a file: the generator list's blocks, limited to SampleCount samples.
#include <algorithm>
#include <cmath>
#include <string>

#include "analyzer/batch/FileProcessorKinds.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {

// Produces a file from a generator list, with no reader: Process names the destination and starts
// the run, while Setup rewinds the generators and joins them through the multiplexer to the
// writer. The two hooks installed here react to generator 0 alone, so a block counts once however
// many channels there are. LimitBlock shortens a block before it is made, CountBlock adds it to
// FGenerated afterwards, and progress is read from that count.
TFileSignalGenerator::TFileSignalGenerator()
    : FGenerators(std::make_unique<TSignalGeneratorList>(nullptr)), FMultiplexer(std::make_unique<TSignalMux>(nullptr)) {
  FMultiplexer->SetInputList(FGenerators.get());
  Writer()->SetInput(FMultiplexer.get());
  FGenerators->OnBeforeUpdate = [this](TObject* Sender) {
    if (FGenerators->GetCount() > 0 && Sender == FGenerators->GetItems(0)) LimitBlock();
  };
  FGenerators->OnAfterUpdate = [this](TObject* Sender) {
    if (FGenerators->GetCount() > 0 && Sender == FGenerators->GetItems(0)) CountBlock();
  };
}

void TFileSignalGenerator::DeclareProperties(TPropertyBuilder<TFileSignalGenerator>& P) {
  using T = TFileSignalGenerator;
  P.Int("SampleCount", &T::SampleCount, &T::SetSampleCount, 10000);
  P.Single("SamplingFrequency", &T::SamplingFrequency, &T::SetSamplingFrequency);
}

void TFileSignalGenerator::Process(const std::string&, const std::string& DestFile) {
  CheckAndSplitDestination(DestFile, "File extension must be specified: ");
  FSourceFileName.clear();
  TSignalWrite* w = Writer();
  w->SetFileName(DestFile);
  w->SetPrecision(FPrecision);
  w->SetReFormat(FReFormat);
  w->SetImFormat(FImFormat);
  Setup();
  ClaimOutputs();
  ResetGraphFlow();
  StartRun();
}

void TFileSignalGenerator::Setup() {
  FGenerated = 0;
  for (int i = 0; i < FGenerators->GetCount(); ++i) {
    TSignalGenerator* g = FGenerators->GetItems(i);
    // Also restores the length, which an earlier completed run left at 0.
    g->SetLength(std::min(FSampleCount, 4096));
    g->SetSamplingFrequency(FSamplingFrequency);
    // Every file starts its waveforms from the beginning.
    g->ResyncAll();
  }
  FMultiplexer->ConnectInputList();
  Writer()->SetInput(FMultiplexer.get());
}

// With 10000 samples the blocks are 4096, 4096 and 1808; the next call finds nothing left and sets
// length 0, which CountBlock turns into the end of the stream.
void TFileSignalGenerator::LimitBlock() {
  const int32_t len = FGenerators->GetItems(0)->Length();
  // Added in 64 bits, as the sum can pass the int32 range when SampleCount is near its maximum.
  if (int64_t(FGenerated) + len > FSampleCount) {
    const int32_t left = std::max(FSampleCount - FGenerated, 0);
    for (int i = 0; i < FGenerators->GetCount(); ++i) FGenerators->GetItems(i)->SetLength(left);
  }
}

void TFileSignalGenerator::CountBlock() {
  const int32_t len = FGenerators->GetItems(0)->Length();
  FGenerated += len;
  if (len == 0)
    for (int i = 0; i < FGenerators->GetCount(); ++i) FGenerators->GetItems(i)->SetPipeState(pipeEnd);
}

float TFileSignalGenerator::PercentDone() {
  return FSampleCount > 0 ? 100.0f * static_cast<float>(FGenerated) / static_cast<float>(FSampleCount) : 0;
}

void TFileSignalGenerator::ProgressUpdate(TObject* Sender, TKalProgressEvent Phase) {
  if (Phase != peCycle) {
    TFileProcessor::ProgressUpdate(Sender, Phase);
    return;
  }
  if (FProgressPanel) {
    // After 4096 of 10000 samples the span is 40.96 and the caption shows 41%.
    const float span = PercentDone();
    FProgressPanel->SetSliderSpan(span);
    FProgressPanel->SetCaption("Progress " + std::to_string(std::lround(span)) + "%");
  }
  if (OnProgress()) OnProgress()(this, Phase);
}

}  // namespace kalvo
