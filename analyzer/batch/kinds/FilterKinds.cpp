// The filtering kinds: a designed filter (or a cross-correlation kernel as FIR taps) on every
// channel, and integration or differentiation in time.
#include "analyzer/batch/FileProcessorKinds.h"

namespace kalvo {

// ---- Digital filter and cross-correlation ----

TFileDigitalFilter::TFileDigitalFilter()
    : FMultiplexer(std::make_unique<TSignalMux>(nullptr)), FFilters(std::make_unique<TSignalFilterList>(nullptr)) {
  FFilters->SetCount(1);
}

int32_t TFileDigitalFilter::BlockLength(float Factor) {
  int32_t n = TFileProcessor::BlockLength(Factor);
  const TSignalFilter* f = Filter();
  const int down = f->DownSample();
  // A down-sampling factor that does not divide the power-of-two block needs whole multiples.
  if (f->Response() == rstFIR && down != 1 && (down & (down - 1)) != 0) n *= down;
  return n;
}

void TFileDigitalFilter::Setup() {
  ConnectThroughList(*FMultiplexer, *FFilters);
  FFilters->PropagateSettings(0);
  // Every file starts with an empty filter history.
  for (int i = 0; i < FFilters->GetCount(); ++i) FFilters->GetItems(i)->Reset();
}

// ---- Integration and differentiation ----

TFileIntDiff::TFileIntDiff() : FMultiplexer(std::make_unique<TSignalMux>(nullptr)) {}

TFileIntDiff::~TFileIntDiff() { WaitFor(); }

void TFileIntDiff::DeclareProperties(TPropertyBuilder<TFileIntDiff>& P) {
  P.Enum("Integration", &TFileIntDiff::Integration, &TFileIntDiff::SetIntegration, inNone);
}

void TFileIntDiff::Setup() {
  const size_t n = 2 * static_cast<size_t>(std::max(Reader()->ChannelCount(), 1));
  FIntegrationStates.assign(n, TIntegrateState{});
  FDifferentiationStates.assign(n, TDiffState{});
  FDemuxes->OnAfterUpdate = [this](TObject* Sender) { IntDiffBlock(Sender); };
  FMultiplexer->SetInputList(FDemuxes.get());
  FMultiplexer->ConnectInputList();
  Writer()->SetInput(FMultiplexer.get());
}

void TFileIntDiff::IntDiffBlock(TObject* Sender) {
  if (FIntegration == inNone) return;
  auto* d = static_cast<TSignalDemux*>(Sender);
  const size_t c = static_cast<size_t>(d->ListIndex());
  if (2 * c + 1 >= FIntegrationStates.size()) return;
  const TSample dt = d->SamplingFrequency() > 0 ? 1 / d->SamplingFrequency() : 1;
  TVec& block = *d->Data();
  TKalvoTemp<TVec> temp;
  switch (FIntegration) {
    case inOnce:
      IntegrateWithState(block, *temp, FIntegrationStates[2 * c], dt);
      block.Copy(*temp);
      break;
    case inTwice:
      IntegrateWithState(block, *temp, FIntegrationStates[2 * c], dt);
      IntegrateWithState(*temp, block, FIntegrationStates[2 * c + 1], dt);
      break;
    case diffOnce:
      DifferentiateWithState(block, *temp, FDifferentiationStates[2 * c], dt);
      block.Copy(*temp);
      break;
    case diffTwice:
      DifferentiateWithState(block, *temp, FDifferentiationStates[2 * c], dt);
      DifferentiateWithState(*temp, block, FDifferentiationStates[2 * c + 1], dt);
      break;
    case inNone:
      break;
  }
}

}  // namespace kalvo
