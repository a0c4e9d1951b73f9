/*
 * Streams one source, or a list of sources, through a graph of readers, demultiplexers and
 * writers, driven by a progress dialog that serves as the worker. A start checks the names, opens
 * and connects the graph, claims the output names, clears old flow states, reads the first block
 * and starts the worker. The worker then pulls the writers until the source ends or the run is
 * stopped. Both endings lead to the clean-up phase, which closes the files, decides the result,
 * deletes incomplete outputs and only then marks the processor idle.
 */
#include "analyzer/batch/FileProcessor.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "numeric/KalMath.h"
#include "platform/qt/WaitEvents.h"
#include "signal/processing/Multirate.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {

namespace fs = std::filesystem;

// One line per failed run, headed by the source name, or by the destination when a run had no
// source (an empty file list).
std::string TFileRunErrors::Report() const {
  std::string r = "Processing has finished.";
  if (FItems.empty()) return r;
  r += "\n\n" + std::to_string(FItems.size()) + (FItems.size() == 1 ? " file was" : " files were") + " not processed:";
  for (const TFileRunError& e : FItems)
    r += "\n" + (e.SourceFile.empty() ? e.DestinationFile : e.SourceFile) + ": " + e.Reason;
  return r;
}

TFileProcessor::TFileProcessor()
    : FReaders(std::make_unique<TSignalReadList>(nullptr)),
      FDemuxes(std::make_unique<TSignalDemuxList>(nullptr)),
      FWriters(std::make_unique<TSignalWriteList>(nullptr)),
      FProgressDialog(std::make_unique<TKalProgressDialog>(nullptr)),
      FExpression(std::make_unique<TKalExpression>()) {
  FProgressDialog->SetName("FileProcessor");
  // The dialog is never shown; it supplies the loop that calls ProcessStep until CancelClick, and
  // the phases that reach ProgressUpdate.
  FProgressDialog->SetInternalLoop(true);
  FProgressDialog->SetInfiniteLoop(true);
  FProgressDialog->SetShowDialog(false);
  FProgressDialog->SetOnCompute([this](TObject*) { ProcessStep(); });
  FProgressDialog->SetOnProgressUpdate([this](TObject* Sender, TKalProgressEvent Phase) { ProgressUpdate(Sender, Phase); });
}

// The wait comes before anything is freed, because the worker and the clean-up phase still use the
// readers, writers and expression.
TFileProcessor::~TFileProcessor() {
  FProgressDialog->SetOnBeforeDestroy(nullptr);
  WaitFor();
  FProgressDialog.reset();
  FExpression.reset();
}

TSignalRead* TFileProcessor::Reader() {
  if (FReaders->GetCount() == 0) FReaders->Add();
  return FReaders->GetItems(0);
}

TSignalWrite* TFileProcessor::Writer() {
  if (FWriters->GetCount() == 0) FWriters->Add();
  return FWriters->GetItems(0);
}

void TFileProcessor::Finish() {}

void TFileProcessor::Setup() {}

float TFileProcessor::RateFactor() { return 1; }

float TFileProcessor::PercentDone() { return FPercentDone; }

void TFileProcessor::ProcessStep() {
  if (FWriters->Pull() == pipeEnd) EndOfSource();
}

// A finished run and a stopped run both end through CancelClick. FReachedEnd is what tells them
// apart in CleanUp, so it is set before the click.
void TFileProcessor::EndOfSource() {
  FReachedEnd = true;
  FProgressDialog->CancelClick();
}

// Aims at about sixteen blocks for what remains of the record. With 20000 samples per channel
// left, 20000 / 16 = 1250 gives 2048, and a stereo source gets 4096 values. A factor of 0.01 is
// inverted to 100 and asks for at least 128 samples per channel.
int32_t TFileProcessor::BlockLength(float Factor) {
  TSignalRead* r = Reader();
  const int64_t remaining = r->RecordLength() - std::max<int64_t>(r->RecordPosition(), 0);
  const int32_t base = std::min(NextPow2(static_cast<int32_t>(std::clamp<int64_t>(remaining, 0, INT32_MAX) / 16)), 8192);
  // A factor of 0 (or one that is not a number) leaves the rate as it is.
  double f = std::isfinite(Factor) && Factor > 0 ? Factor : 1.0;
  int32_t n;
  if (SampleEqualTol(static_cast<TSample>(f), 1, 1e-10f)) {
    n = std::max(base, 16);
  } else {
    if (f < 1) f = 1 / f;
    // Capped while still a double, so that a huge ratio cannot overflow the conversion to int32_t
    // below.
    const double need = std::min(std::ceil(f), double(MaxRateFactor));
    n = std::max(base, std::max(16, NextPow2(static_cast<int32_t>(need))));
  }
  return n * std::max(r->ChannelCount(), 1);
}

TPrecision TFileProcessor::DestinationPrecision() { return FMatchSourcePrecision ? Reader()->Precision() : FPrecision; }

// Splits "/data/out.wav" into "/data/", "out" and ".wav"; a bare file name leaves the path empty.
// The name fields are already replaced when a missing extension raises.
void TFileProcessor::CheckAndSplitDestination(const std::string& DestFile, const char* ExtMessage) {
  if (!IsIdle()) RaiseKalvoError("Thread is still running!");
  if (DestFile.empty()) RaiseKalvoError("Destination filename must be specified!");
  const fs::path p(DestFile);
  FDestinationFileName = DestFile;
  FDestinationPath = p.parent_path().string();
  if (!FDestinationPath.empty() && FDestinationPath.back() != '/') FDestinationPath += '/';
  FDestinationName = p.stem().string();
  FDestinationExt = p.extension().string();
  if (FDestinationExt.empty()) RaiseKalvoError(std::string(ExtMessage) + DestFile + " !");
}

// CleanUp deletes every name in this list after an incomplete run, so a name may enter it only
// once it is known not to exist. Writers without a name are skipped.
void TFileProcessor::ClaimOutputs() {
  FOutputFiles.clear();
  for (int i = 0; i < FWriters->GetCount(); ++i) {
    const std::string& name = FWriters->GetItems(i)->FileName();
    if (name.empty()) continue;
    std::error_code ec;
    // A name whose existence cannot be determined is refused too, since it might belong to an
    // existing file.
    if (fs::exists(name, ec) || ec) RaiseKalvoError("Destination file already exists: " + name + " !");
    FOutputFiles.push_back(name);
  }
}

namespace {

// Walks from A towards the sources, depth first. A component is marked before its inputs are
// visited, so one that feeds several others is reset once and a loop in the graph cannot recurse
// forever.
void ResetFlow(TAnalysis* A, std::vector<TAnalysis*>& Seen) {
  if (!A || std::find(Seen.begin(), Seen.end(), A) != Seen.end()) return;
  Seen.push_back(A);
  A->ClearInputsReady();
  A->SetPipeState(pipeOK);
  TAnalysisConnectorsCollection* inputs = A->InternalGetInputs();
  for (int i = 0; inputs && i < inputs->Count(); ++i)
    ResetFlow(static_cast<TSignalConnectItem*>(inputs->Items(i))->Input(), Seen);
}

}  // namespace

// The demultiplexers are starting points too, so they are reset even when no writer leads back to
// them. The shared list keeps the second walk from repeating the first.
void TFileProcessor::ResetGraphFlow() {
  std::vector<TAnalysis*> seen;
  for (int i = 0; i < FWriters->GetCount(); ++i) ResetFlow(FWriters->GetItems(i), seen);
  for (int i = 0; i < FDemuxes->GetCount(); ++i) ResetFlow(FDemuxes->GetItems(i), seen);
}

void TFileProcessor::CloseFiles() {
  try {
    FWriters->CloseAll();
  } catch (const std::exception&) {
    // Nothing was written yet: a writer that fails to close had no data to lose.
  }
  for (int i = 0; i < FReaders->GetCount(); ++i) FReaders->GetItems(i)->CloseFile();
}

// The resulting path is demultiplexers, List, Mux, writer 0. Mux and List are only referred to
// here, so the caller keeps them alive for the run.
void TFileProcessor::ConnectThroughList(TSignalMux& Mux, TAnalysisList& List) {
  List.SetInputs(FDemuxes.get());
  Mux.SetInputList(&List);
  Mux.ConnectInputList();
  Writer()->SetInput(&Mux);
}

void TFileProcessor::Process(const std::string& SourceFile, const std::string& DestFile) {
  // Stays outside the try block: a call refused because a run is active must not reach CloseFiles,
  // which would close that run's files.
  CheckAndSplitDestination(DestFile, "File extension must be specified: ");
  FSourceFileName = SourceFile;
  // One source: readers left from a list run (ProcessFiles) go.
  if (FReaders->GetCount() > 1) FReaders->SetCount(1);
  TSignalRead* r = Reader();
  try {
    r->SetFileName(SourceFile);
    r->SetLastFrameCheck(lfcAdjustLength);
    r->OpenFile();
    r->SetScaleFactor(FScaleFactor);
    r->OnAfterUpdate = [this](TObject* Sender) { BlockRead(Sender); };
    r->SetSelectionStart(FSelectionStart);
    r->SetSelectionStop(FSelectionStop);

    FDemuxes->SetInput(r);
    if (FChannel < 0) {
      FDemuxes->ConnectChain();
    } else {
      FDemuxes->SetCount(1);
      FDemuxes->GetItems(0)->SetInput(r);
      FDemuxes->GetItems(0)->SetChannel(FChannel);
    }
    FDemuxes->SetContinuous(false);

    // The variable is defined before the statement compiles: defining a variable drops the
    // compiled statements.
    FExpression->Clear();
    FExpressionInput = nullptr;
    if (!FMathExpression.empty()) {
      FExpressionInput = &FExpression->DefineVector("x", r->Data());
      FExpression->AddExpression(FMathExpression);
    }

    TSignalWrite* w = Writer();
    w->SetPrecision(DestinationPrecision());
    w->SetFileName(DestFile);
    w->SetReFormat(FReFormat);
    w->SetImFormat(FImFormat);
    w->OnBeforeUpdate = [this](TObject* Sender) { ApplyOutputRate(Sender); };

    Setup();
    FDemuxes->SetContinuous(true);
    // Comes after Setup, which may still change the writers, and before the worker starts, so a
    // refused name costs no processing.
    ClaimOutputs();
    ResetGraphFlow();
    StartReading(*r, BlockLength(RateFactor()));
    StartRun();
  } catch (...) {
    CloseFiles();
    throw;
  }
}

// Opens one reader per file. Reader 0 alone decides the matched precision, the block length and
// the progress. Unlike Process, it neither applies the selection and text formats nor connects the
// demultiplexers.
void TFileProcessor::ProcessFiles(const std::vector<std::string>& Files, const std::string& DestFile) {
  CheckAndSplitDestination(DestFile, "File extenstion must be specified: ");
  FSourceFileName = Files.empty() ? std::string() : Files.front();
  try {
    FReaders->SetCount(static_cast<int>(Files.size()));
    for (size_t i = 0; i < Files.size(); ++i) {
      TSignalRead* r = FReaders->GetItems(static_cast<int>(i));
      r->SetFileName(Files[i]);
      r->SetLastFrameCheck(lfcAdjustLength);
      r->OpenFile();
      r->SetScaleFactor(FScaleFactor);
      r->OnAfterUpdate = [this](TObject* Sender) { BlockRead(Sender); };
    }
    TSignalRead* r0 = Reader();
    FExpression->Clear();
    FExpressionInput = nullptr;
    if (!FMathExpression.empty()) {
      FExpressionInput = &FExpression->DefineVector("x", r0->Data());
      FExpression->AddExpression(FMathExpression);
    }
    TSignalWrite* w = Writer();
    w->SetPrecision(DestinationPrecision());
    w->SetFileName(DestFile);

    Setup();
    ClaimOutputs();
    ResetGraphFlow();
    const int32_t len = BlockLength(RateFactor());
    for (int i = 0; i < FReaders->GetCount(); ++i) StartReading(*FReaders->GetItems(i), len);
    StartRun();
  } catch (...) {
    CloseFiles();
    throw;
  }
}

// Length counts the values of all channels, while the selection counts samples per channel. For a
// stereo block of 16384 values and a selection of 1000 to 4000, the 3000 samples are fewer than
// 8192, so Length becomes 6000. A negative stop means the end of the record.
void TFileProcessor::StartReading(TSignalRead& R, int32_t Length) {
  const int64_t start = std::max<int64_t>(R.SelectionStart(), 0);
  const int64_t end = R.SelectionStop() < 0 ? R.RecordLength() : std::min(R.SelectionStop(), R.RecordLength());
  const int32_t channels = std::max(R.ChannelCount(), 1);
  // The reader shortens only the blocks it pulls; the first one is read here.
  if (R.LastFrameCheck() == lfcAdjustLength && end - start > 0 && end - start < Length / channels)
    Length = static_cast<int32_t>(end - start) * channels;
  // The length must be settled before the position is set, because positioning reads the first
  // block.
  R.SetLength(Length);
  R.SetRecordPosition(start);
}

void TFileProcessor::StartRun() {
  FReachedEnd = false;
  FCancelled = false;
  FPercentDone = 0;
  FLastRunResult = frNone;
  FLastRunError.clear();
  // Set before Start, so the processor never looks idle while its worker is starting. If Start
  // raises, it is taken back, otherwise WaitFor would wait for a clean-up that never comes.
  FRunning = true;
  try {
    FProgressDialog->Start();
  } catch (...) {
    FRunning = false;
    throw;
  }
}

// Every reader's block passes through the expression, but only reader 0 publishes progress. A
// frame count of zero leaves the percentage as it was.
void TFileProcessor::BlockRead(TObject* Sender) {
  ApplyExpression(Sender);
  if (Sender == Reader()) {
    const TSignalRead& r = *Reader();
    if (r.MaxFrames() > 0) FPercentDone = static_cast<float>(100.0 * double(r.FrameNumber()) / double(r.MaxFrames()));
  }
}

void TFileProcessor::ApplyExpression(TObject* Sender) {
  if (FMathExpression.empty() || !FExpressionInput) return;
  auto* r = Sender ? dynamic_cast<TSignal*>(Sender) : Reader();
  if (!r) return;
  // The variable is pointed at the sender's block each time, because with several readers one
  // compiled expression serves them all.
  FExpressionInput->SetVector(r->Data());
  TVec* y = FExpression->EvaluateVector();
  // The expression returned the block itself, so there is nothing to copy back.
  if (y == r->Data()) return;
  // The block's layout (channels interleaved, the sample count) must stay: anything else would
  // shift or mix the channels of the destination.
  if (y->Length() != r->Data()->Length() || y->Complex() != r->Data()->Complex())
    RaiseKalvoError("The math expression must keep the length and type of each block: " + FMathExpression);
  r->Data()->Copy(*y);
}

// Changes the rate stated by the writer's input signal just before the writer runs; no samples are
// converted here.
void TFileProcessor::ApplyOutputRate(TObject* Sender) {
  if (!FUseOutputRate) return;
  auto* w = Sender ? dynamic_cast<TSignalWrite*>(Sender) : Writer();
  if (TSignal* in = w ? w->Input() : nullptr) in->SetSamplingFrequency(FOutputRate);
}

void TFileProcessor::ProgressUpdate(TObject*, TKalProgressEvent Phase) {
  switch (Phase) {
    case peInit:
      if (FProgressPanel) {
        FProgressPanel->SetSliderMin(0);
        FProgressPanel->SetSliderMax(100);
        FProgressPanel->SetSliderPosition(0);
        FProgressPanel->SetSliderSpan(0);
        FProgressPanel->SetCaption("Progress 0%");
        FProgressPanel->setVisible(true);
        // Override cursors stack, so FCursorSet pairs one set with one restore. The cast skips
        // programs that run without a QApplication.
        if (!FCursorSet && qobject_cast<QApplication*>(QCoreApplication::instance())) {
          QApplication::setOverrideCursor(Qt::WaitCursor);
          FCursorSet = true;
        }
      }
      FProgressDialog->SetUpdateInterval(50);
      FSavedAfterUpdate = Reader()->OnAfterUpdate;
      Reader()->OnAfterUpdate = [this](TObject* Sender) { BlockRead(Sender); };
      break;
    case peCycle:
      if (FProgressPanel) {
        const float span = PercentDone();
        FProgressPanel->SetSliderSpan(span);
        FProgressPanel->SetCaption("Progress " + std::to_string(std::lround(span)) + "%");
      }
      break;
    case peCleanUp:
      CleanUp();
      break;
  }
  // Called last, so at peCleanUp the listener finds the processor idle, with its result set, and
  // may start the next file.
  if (FOnProgress) FOnProgress(this, Phase);
}

// The first failure is the one reported: the worker's own, then one from Finish, then one from
// closing the writers. Each step catches its errors so that the later ones still run.
void TFileProcessor::CleanUp() {
  if (FProgressPanel) FProgressPanel->setVisible(false);
  std::string failure = FProgressDialog->ExceptionMessage();
  try {
    Finish();
  } catch (const std::exception& e) {
    if (failure.empty()) failure = e.what();
  }
  if (FCursorSet) {
    QApplication::restoreOverrideCursor();
    FCursorSet = false;
  }
  try {
    FWriters->CloseAll();
  } catch (const std::exception& e) {
    // A file that cannot be finished (a full disk) is as incomplete as one whose run failed.
    if (failure.empty()) failure = e.what();
  }
  for (int i = 0; i < FReaders->GetCount(); ++i) FReaders->GetItems(i)->CloseFile();
  Reader()->OnAfterUpdate = FSavedAfterUpdate;

  // A failure outranks the end of the source: a run that read everything but could not close its
  // destination counts as failed, and its files are removed.
  if (!failure.empty()) {
    FLastRunResult = frFailed;
    FLastRunError = failure;
  } else if (!FReachedEnd) {
    FLastRunResult = frCancelled;
    FLastRunError = "Cancelled before the end of the file";
  } else {
    FLastRunResult = frDone;
  }
  if (FLastRunResult != frDone) {
    // What an incomplete run wrote is removed: it could pass for a whole result. The run
    // created these files itself (ClaimOutputs refused every name that existed).
    for (const std::string& f : FOutputFiles) {
      std::error_code ec;
      fs::remove(f, ec);
    }
    if (FRunErrors) FRunErrors->Add({FSourceFileName, FDestinationFileName, FLastRunError});
  }
  // Must follow the removal and the result fields, since waiting callers go on as soon as this is
  // false.
  FRunning = false;
}

// If the source reached its end just before the click, the run still counts as done and its files
// stay.
void TFileProcessor::Stop() {
  if (IsIdle()) return;
  FCancelled = true;
  FProgressDialog->CancelClick();
  WaitFor();
}

// Events must keep running during the wait, because the clean-up phase that clears FRunning is
// handled on the main thread.
void TFileProcessor::WaitFor() {
  WaitWithEvents([this] { return IsIdle(); }, 5);
}

// The class check makes the downcast below valid. The caller owns the new processor.
std::unique_ptr<TFileProcessor> CreateFileProcessor(const TClassInfo& Kind) {
  if (!Kind.InheritsFrom(TFileProcessor::StaticClass())) RaiseKalvoError("Not a file processor class: " + Kind.ClassName());
  return std::unique_ptr<TFileProcessor>(static_cast<TFileProcessor*>(Kind.CreateObject()));
}

}  // namespace kalvo
