#include "analyzer/holders/Processing.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <cmath>

#include "analyzer/chartforms/Slots.h"
#include "numeric/Kalvo.h"
#include "platform/qt/MessageService.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {

void TWorkerSet::Add(TKalProgressDialog* Dialog) {
  if (std::find(FDialogs.begin(), FDialogs.end(), Dialog) == FDialogs.end()) FDialogs.push_back(Dialog);
}

void TWorkerSet::Remove(TKalProgressDialog* Dialog) { std::erase(FDialogs, Dialog); }

void TWorkerSet::StopAll() {
  for (TKalProgressDialog* d : FDialogs) d->CancelClick();
}

bool TWorkerSet::Running() const {
  return std::any_of(FDialogs.begin(), FDialogs.end(), [](TKalProgressDialog* d) { return !d->Stopped(); });
}

namespace {

/// A whole-file run: an internal, endless loop on a worker, ended by the stop flag, without a
/// progress window (the main form's panel shows the progress).
std::unique_ptr<TKalProgressDialog> MakeRunDialog(const char* Name) {
  auto d = std::make_unique<TKalProgressDialog>(nullptr);
  d->SetName(Name);
  d->SetInternalLoop(true);
  d->SetInfiniteLoop(true);
  d->SetShowDialog(false);
  d->SetThreadBypass(false);
  return d;
}

}  // namespace

void InitSlotAnalyzer(TSpectrumAnalyzer& A) {
  A.SetWindow(wtHanning);
  A.SetZeroPadding(2);
  A.Amplt()->SetZero();
  A.Phase()->SetZero();
}

TProcessing::TProcessing(int SlotCount)
    : FSignalReadList(std::make_unique<TSignalReadList>(nullptr)),
      FSignalDemuxList(std::make_unique<TSignalDemuxList>(nullptr)),
      FSpectrumAnalyzerList(std::make_unique<TSpectrumAnalyzerList>(nullptr)),
      FSignalBrowseList(std::make_unique<TSignalBrowseList>(nullptr)),
      FAveragedReadList(std::make_unique<TSignalReadList>(nullptr)),
      FAveragedDemuxList(std::make_unique<TSignalDemuxList>(nullptr)),
      FAveragedSpectrumList(std::make_unique<TSpectrumAnalyzerList>(nullptr)),
      FCrossReadList(std::make_unique<TSignalReadList>(nullptr)),
      FCrossDemux0List(std::make_unique<TSignalDemuxList>(nullptr)),
      FCrossDemux1List(std::make_unique<TSignalDemuxList>(nullptr)),
      FCrossSpectrumList(std::make_unique<TCrossSpectrumAnalyzerList>(nullptr)),
      FComputeAverageThread(MakeRunDialog("ComputeAverageThread")),
      FCrossSpectrumThread(MakeRunDialog("CrossSpectrumThread")),
      FSpectrumAnalyzerDialog(std::make_unique<TSpectrumAnalyzerDialog>(nullptr)),
      FCrossSpectrumAnalyzerDialog(std::make_unique<TCrossSpectrumAnalyzerDialog>(nullptr)) {
  FSignalReadList->SetName("SignalReadList");
  FSignalDemuxList->SetName("SignalDemuxList");
  FSpectrumAnalyzerList->SetName("SpectrumAnalyzerList");
  FAveragedSpectrumList->SetName("AveragedSpectrumList");
  FCrossSpectrumList->SetName("CrossSpectrumList");
  FSignalDemuxList->SetInputs(FSignalReadList.get());
  FSignalDemuxList->SetContinuous(false);
  FSpectrumAnalyzerList->SetInputs(FSignalDemuxList.get());
  FAveragedDemuxList->SetInputs(FAveragedReadList.get());
  FAveragedSpectrumList->SetInputs(FAveragedDemuxList.get());
  FCrossDemux0List->SetInputs(FCrossReadList.get());
  FCrossDemux1List->SetInputs(FCrossReadList.get());
  FCrossSpectrumList->SetInputs(FCrossDemux0List.get());
  FCrossSpectrumList->SetOutputs(FCrossDemux1List.get());
  FSpectrumAnalyzerDialog->SetName("SpectrumAnalyzerDialog");
  FSpectrumAnalyzerDialog->SetSourceList(FSpectrumAnalyzerList.get());
  FSpectrumAnalyzerDialog->TabsVisible()->SetAveraging(false);
  FSpectrumAnalyzerDialog->TabsVisible()->SetPhase(false);
  FCrossSpectrumAnalyzerDialog->SetName("CrossSpectrumAnalyzerDialog");
  FCrossSpectrumAnalyzerDialog->SetSourceList(FCrossSpectrumList.get());
  FComputeAverageThread->SetOnCompute([this](TObject*) { AverageStep(); });
  FComputeAverageThread->SetOnProgressUpdate([this](TObject*, TKalProgressEvent e) { AverageProgress(e); });
  FCrossSpectrumThread->SetOnCompute([this](TObject*) { CrossStep(); });
  FCrossSpectrumThread->SetOnProgressUpdate([this](TObject*, TKalProgressEvent e) { CrossProgress(e); });
  Resize(SlotCount);
}

TProcessing::~TProcessing() {
  FComputeAverageThread->Stop();
  FCrossSpectrumThread->Stop();
  // An open editor goes before the analyzers it edits.
  FSpectrumAnalyzerDialog.reset();
  FCrossSpectrumAnalyzerDialog.reset();
}

void TProcessing::SetSlotList(TSlotList* Slots) {
  FSlotList = Slots;
  Resize(Slots ? Slots->Count() : 0);
}

void TProcessing::Resize(int Count) {
  const int former = FSignalReadList->GetCount();
  for (TSignalReadList* readers : {FSignalReadList.get(), FAveragedReadList.get(), FCrossReadList.get()})
    readers->SetCount(Count);
  for (TAnalysisList* list : std::initializer_list<TAnalysisList*>{
           FSignalDemuxList.get(), FSpectrumAnalyzerList.get(), FAveragedDemuxList.get(), FAveragedSpectrumList.get(),
           FCrossDemux0List.get(), FCrossDemux1List.get(), FCrossSpectrumList.get()})
    list->ConnectInputs();
  FSignalBrowseList->SetCount(Count);
  for (int i = 0; i < Count; ++i) FSignalBrowseList->GetItems(i)->SetOverviewRepositoryPath(FRepositoryPath);
  for (int i = former; i < Count; ++i) {
    FSignalReadList->GetItems(i)->SetLength(2048);
    InitSlotAnalyzer(*FSpectrumAnalyzerList->GetItems(i));
    FSpectrumAnalyzerList->GetItems(i)->Peaks()->Interpolation()->SetMethod(imNumeric);
    InitSlotAnalyzer(*FAveragedSpectrumList->GetItems(i));
    InitSlotAnalyzer(*FCrossSpectrumList->GetItems(i));
  }
}

void TProcessing::SetRepositoryPath(const std::string& Path) {
  for (int i = 0; i < FSignalBrowseList->GetCount(); ++i) {
    TSignalBrowse* b = FSignalBrowseList->GetItems(i);
    b->CloseFiles();
    b->SetOverviewRepositoryPath(Path);
  }
  FRepositoryPath = Path;
}

void TProcessing::ComputeAveragedSpectrum(int Slot) {
  if (!FComputeAverageThread->Stopped()) return;  // one run at a time
  FCurrentSlot = Slot;
  FAverageSlot = Slot;
  FComputeAverageThread->Start();
}

void TProcessing::ComputeCrossSpectrum(int Slot) {
  if (!FCrossSpectrumThread->Stopped()) return;
  FCurrentSlot = Slot;
  FCrossSlot = Slot;
  FCrossSpectrumThread->Start();
}

void TProcessing::BuildOverview(int Slot) {
  FCurrentSlot = Slot;
  TSignalBrowse* b = FSignalBrowseList->GetItems(Slot);
  b->OpenFile(FSlotList->Items(Slot)->FileName());
  b->ProgressDialog().WaitFor();
}

void TProcessing::CancelAll() {
  FComputeAverageThread->CancelClick();
  FCrossSpectrumThread->CancelClick();
  if (FCurrentSlot >= 0 && FCurrentSlot < FSignalBrowseList->GetCount())
    FSignalBrowseList->GetItems(FCurrentSlot)->ProgressDialog().CancelClick();
  FWork.StopAll();
}

bool TProcessing::PrepareRun(TSignalRead& R) {
  TSlotItem* slot = FSlotList->Items(R.ListIndex());
  slot->ApplyToReader(R);
  if (!R.IsOpen()) return false;
  R.SetLength(slot->FrameLength() * R.ChannelCount());
  R.SetRecordPosition(R.SelectionStart());
  R.SetLastFrameCheck(lfcLastFullBlock);
  return true;
}

bool TProcessing::StartRun(TKalProgressDialog& Run, TSignalRead& R) {
  ShowRunStart();
  Run.SetUpdateInterval(50);
  if (PrepareRun(R)) return true;
  Run.CancelClick();  // the run ends before its first step
  return false;
}

void TProcessing::RestartAverage(TSpectrumAnalyzer& A) {
  A.Stats()->SetAveraging(avLinearInf);
  A.ResetAveraging();
  A.SetSuspendNotifyUpdate(true);
}

void TProcessing::ShowRunStart() {
  if (FProgressPanel) {
    FProgressPanel->SetSliderMin(0);
    FProgressPanel->SetSliderMax(100);
    FProgressPanel->SetSliderPosition(0);
    FProgressPanel->SetSliderSpan(0);
    FProgressPanel->SetCaption("Averaging file 0%");
    FProgressPanel->setVisible(true);
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TProcessing::ShowRunProgress(const TSignalRead& R) {
  if (!FProgressPanel) return;
  const double span = R.MaxFrames() > 0 ? 100.0 * static_cast<double>(R.FrameNumber()) / static_cast<double>(R.MaxFrames()) : 0;
  FProgressPanel->SetSliderSpan(span);
  FProgressPanel->SetCaption("Averaging file " + std::to_string(static_cast<int>(std::lround(span))) + "%");
}

void TProcessing::ShowRunEnd() {
  if (FProgressPanel) FProgressPanel->setVisible(false);
  QApplication::restoreOverrideCursor();
}

void TProcessing::AverageProgress(TKalProgressEvent Event) {
  TSignalRead& r = *FAveragedReadList->GetItems(FAverageSlot);
  TSignalDemux& d = *FAveragedDemuxList->GetItems(FAverageSlot);
  TSpectrumAnalyzer& a = *FAveragedSpectrumList->GetItems(FAverageSlot);
  switch (Event) {
    case peInit:
      if (!StartRun(*FComputeAverageThread, r)) return;
      d.SetChannel(FSlotList->Items(FAverageSlot)->Channel());
      d.SetSuspendNotifyUpdate(true);
      RestartAverage(a);
      break;
    case peCycle:
      ShowRunProgress(r);
      break;
    case peCleanUp:
      ShowRunEnd();
      d.SetSuspendNotifyUpdate(false);
      a.SetSuspendNotifyUpdate(false);
      if (a.Stats()->Averaged() > 0) {
        if (a.OnNotifyUpdate) a.OnNotifyUpdate(&a);
        a.NotifyConsumers();
      }
      break;
  }
}

void TProcessing::AverageStep() {
  TSignalRead& r = *FAveragedReadList->GetItems(FAverageSlot);
  if (!r.IsOpen() || r.IsAtEnd()) {
    FComputeAverageThread->CancelClick();
    return;
  }
  r.Update();
  FAveragedSpectrumList->GetItems(FAverageSlot)->Pull();
  r.NextFrame();
}

void TProcessing::CrossProgress(TKalProgressEvent Event) {
  TSignalRead& r = *FCrossReadList->GetItems(FCrossSlot);
  TCrossSpectrumAnalyzer& a = *FCrossSpectrumList->GetItems(FCrossSlot);
  switch (Event) {
    case peInit:
      FCrossRefused = true;
      if (!StartRun(*FCrossSpectrumThread, r)) return;
      if (!r.Complex() && r.ChannelCount() < 2) {
        FCrossSpectrumThread->CancelClick();
        ShowMessage(kCrossNeedsTwoChannels);
        return;
      }
      FCrossRefused = false;
      a.CrossAnalyzer()->SetRecursive(false);
      RestartAverage(a);
      break;
    case peCycle:
      ShowRunProgress(r);
      break;
    case peCleanUp:
      ShowRunEnd();
      if (FCrossRefused) return;
      a.SetSuspendNotifyUpdate(false);
      if (a.Stats()->Averaged() > 0) a.UpdateSpectrum();
      break;
  }
}

void TProcessing::CrossStep() {
  TSignalRead& r = *FCrossReadList->GetItems(FCrossSlot);
  if (FCrossRefused || r.IsAtEnd()) {
    FCrossSpectrumThread->CancelClick();
    return;
  }
  r.Update();
  TSignalDemux& d0 = *FCrossDemux0List->GetItems(FCrossSlot);
  TSignalDemux& d1 = *FCrossDemux1List->GetItems(FCrossSlot);
  d0.SetSamplingFrequency(r.SamplingFrequency());
  d1.SetSamplingFrequency(r.SamplingFrequency());
  const int n = r.ChannelCount();
  const int c = std::clamp(FSlotList->Items(FCrossSlot)->Channel(), 0, n - 1);
  if (r.Complex()) {
    TKalvoTemp<TVec> ch;
    ch->DownSample(*r.Data(), n, c);
    d0.Data()->RealPart(*ch);
    d1.Data()->ImagPart(*ch);
  } else {
    d0.Data()->DownSample(*r.Data(), n, c);
    d1.Data()->DownSample(*r.Data(), n, c == n - 1 ? c - 1 : c + 1);
  }
  FCrossSpectrumList->GetItems(FCrossSlot)->Update();
  r.NextFrame();
}

}  // namespace kalvo
