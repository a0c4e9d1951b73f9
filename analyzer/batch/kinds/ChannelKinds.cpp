// The kinds that rearrange channels or copy the source: demultiplexing, multiplexing, band
// flipping, cutting, concatenation, and the plain copies (convert, scale, function).
#include <algorithm>
#include <string>

#include "analyzer/batch/FileProcessorKinds.h"
#include "signal/utils/FrequencyUtils.h"

namespace kalvo {

// ---- Demultiplex ----

void TFileDemultiplex::Setup() {
  FWriters->SetInputs(FDemuxes.get());
  FWriters->ConnectChain();
  const TPrecision precision = DestinationPrecision();
  for (int i = 0; i < FWriters->GetCount(); ++i) {
    TSignalWrite* w = FWriters->GetItems(i);
    w->SetFileName(FDestinationPath + FDestinationName + std::to_string(i) + FDestinationExt);
    w->SetPrecision(precision);
    w->SetReFormat(FReFormat);
    w->SetImFormat(FImFormat);
    w->OnBeforeUpdate = [this](TObject* Sender) { ApplyOutputRate(Sender); };
  }
}

// ---- Multiplex ----

TFileMultiplex::TFileMultiplex() : FMultiplexer(std::make_unique<TSignalMux>(nullptr)) {
  Writer()->SetInput(FMultiplexer.get());
}

void TFileMultiplex::Setup() {
  FMultiplexer->SetInputList(FReaders.get());
  FMultiplexer->ConnectInputList();
  Writer()->SetInput(FMultiplexer.get());
}

// ---- Band flipper ----

TFileBandFlipper::TFileBandFlipper() : FMultiplexer(std::make_unique<TSignalMux>(nullptr)) {}

void TFileBandFlipper::Setup() {
  FDemuxes->OnAfterUpdate = [this](TObject* Sender) { FlipBlock(Sender); };
  FMultiplexer->SetInputList(FDemuxes.get());
  FMultiplexer->ConnectInputList();
  Writer()->SetInput(FMultiplexer.get());
}

void TFileBandFlipper::FlipBlock(TObject* Sender) {
  TVec& x = *static_cast<TSignal*>(Sender)->Data();
  if (!x.Complex() && x.Length() % 2 != 0) RaiseKalvoError("Odd(X.Length) = True!");
  ConjugateSpectrum(x);
}

// ---- Signal cut ----

void TFileSignalCut::Setup() {
  TSignalRead* r = Reader();
  Writer()->SetInput(r);
  r->SetSelectionStart(FSelectionStart);
  r->SetSelectionStop(FSelectionStop);
  if (int64_t(FSelectionStop) - FSelectionStart < 1 && FSelectionStop != -1)
    RaiseKalvoError("SelectionStop - SelectionStart < 1");
  if (FSelectionStop > r->RecordLength()) RaiseKalvoError("SelectionStop > SRead.RecordLength");
}

// ---- Concatenate ----

void TFileConcatenate::Setup() {
  TSignalRead* first = Reader();
  for (int i = 1; i < FReaders->GetCount(); ++i) {
    const TSignalRead* r = FReaders->GetItems(i);
    if (r->ChannelCount() != first->ChannelCount())
      RaiseKalvoError("Concatenated files differ in channel count: " + r->FileName() + " !");
    if (r->SamplingFrequency() != first->SamplingFrequency())
      RaiseKalvoError("Concatenated files differ in sampling frequency: " + r->FileName() + " !");
    if (r->Complex() != first->Complex())
      RaiseKalvoError("Concatenated files differ in complexity: " + r->FileName() + " !");
  }
  FCurrentFile = 0;
  FFirstBlockPending = true;
  Writer()->SetInput(first);
}

void TFileConcatenate::ProcessStep() {
  // The writer never sees the end of a single source, so its file stays open from the first
  // file to the last; each block is read here and then written by a push of the writer.
  TSignalRead* r = FReaders->GetItems(FCurrentFile);
  if (FFirstBlockPending) {
    FFirstBlockPending = false;
    r->Update();  // the block at the start, read again so that the writer takes it now
  } else if (r->Pull() == pipeEnd) {
    if (FCurrentFile + 1 >= FReaders->GetCount()) {
      EndOfSource();
      return;
    }
    FCurrentFile = FCurrentFile + 1;
    FFirstBlockPending = true;
    Writer()->SetInput(FReaders->GetItems(FCurrentFile));
    return;
  }
  Writer()->Update();
}

float TFileConcatenate::PercentDone() {
  // Whole files done, plus reader 0's own progress while the first file runs.
  const int n = std::max(FReaders->GetCount(), 1);
  const int k = FCurrentFile;
  return (100.0f * float(k) + (k == 0 ? FPercentDone.load() : 0.0f)) / float(n);
}

// ---- Convert, scale, function: the reader straight into the writer ----

void TFileConvert::Setup() { Writer()->SetInput(Reader()); }
void TFileScale::Setup() { Writer()->SetInput(Reader()); }
void TFileFunction::Setup() { Writer()->SetInput(Reader()); }

}  // namespace kalvo
