/*
 * Runs the per-slot analyses and the batch. Each slot has parallel chains of reader, demultiplexer
 * and analyzer for the current frame, the averaged spectrum and the cross spectrum, joined by list
 * index. A whole-file run is a worker loop: its progress callback prepares reader and analyzer,
 * its step callback handles one frame and cancels the loop at the end, and the clean-up phase
 * publishes the result. A batch is driven by a timer that hands files to idle processors and
 * closes the batch once they are idle again. Errors are collected on the way and reported together
 * at the end.
 */
#include "analyzer/holders/Processing.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "analyzer/state/AppState.h"
#include "analyzer/batch/FileProcessorKinds.h"
#include "analyzer/holders/BatchOptions.h"
#include "analyzer/slots/Slots.h"
#include "analyzer/state/SettingsFile.h"
#include "numeric/Kalvo.h"
#include "signal/processing/Generator.h"
#include "signal/processing/SignalFilter.h"
#include "signalio/FileFormats.h"
#include "signalio/sound/AudioSignal.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {

// Holds plain pointers and enters a dialog once. A dialog must be removed before it is destroyed,
// since StopAll and Running call into it.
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
  // The loop has no end of its own: AverageStep and CrossStep must call CancelClick when the
  // reader is at its end.
  d->SetInfiniteLoop(true);
  d->SetShowDialog(false);
  d->SetThreadBypass(false);
  return d;
}

}  // namespace

// The starting state of a slot's analyzers. Resize applies it to new slots only, so that settings
// made on existing slots survive a change of the slot count.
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
      FCrossSpectrumAnalyzerDialog(std::make_unique<TCrossSpectrumAnalyzerDialog>(nullptr)),
      FFileProcessingTimer(std::make_unique<TSignalTimer>(nullptr)) {
  FSignalReadList->SetName("SignalReadList");
  FSignalDemuxList->SetName("SignalDemuxList");
  FSpectrumAnalyzerList->SetName("SpectrumAnalyzerList");
  FAveragedSpectrumList->SetName("AveragedSpectrumList");
  FCrossSpectrumList->SetName("CrossSpectrumList");
  // The lists are linked before Resize runs, because its ConnectInputs calls work on these links.
  FSignalDemuxList->SetInputs(FSignalReadList.get());
  FSignalDemuxList->SetContinuous(false);
  FSpectrumAnalyzerList->SetInputs(FSignalDemuxList.get());
  FAveragedDemuxList->SetInputs(FAveragedReadList.get());
  FAveragedSpectrumList->SetInputs(FAveragedDemuxList.get());
  FCrossDemux0List->SetInputs(FCrossReadList.get());
  FCrossDemux1List->SetInputs(FCrossReadList.get());
  FCrossSpectrumList->SetInputs(FCrossDemux0List.get());
  // The second signal of the cross spectrum is attached as the output list: CrossStep fills the
  // items of both demultiplexer lists before it updates the analyzer.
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
  FFileProcessingTimer->SetName("FileProcessingTimer");
  FFileProcessingTimer->SetInterval(200);
  FFileProcessingTimer->SetResolution(50);
  FFileProcessingTimer->SetOnTimer([this](TObject*) { FileProcessingTimerTimer(); });
  SetThreadCount(4);
}

TProcessing::~TProcessing() {
  // The order matters: without the timer no tick can reach the processors while they are cleared,
  // and the two runs stop before the lists their callbacks use are destroyed.
  FFileProcessingTimer->SetEnabled(false);
  FProcessors.clear();  // each waits for its running file
  FComputeAverageThread->Stop();
  FCrossSpectrumThread->Stop();
  // An open editor goes before the analyzers it edits.
  FSpectrumAnalyzerDialog.reset();
  FCrossSpectrumAnalyzerDialog.reset();
}

// The slot list is kept for PrepareRun, BuildOverview and CrossStep, so it must stay alive as long
// as they can run. Null gives zero slots.
void TProcessing::SetSlotList(TSlotList* Slots) {
  FSlotList = Slots;
  Resize(Slots ? Slots->Count() : 0);
}

void TProcessing::Resize(int Count) {
  const int former = FSignalReadList->GetCount();
  // The readers come first: the lists behind them take their items from ConnectInputs, and the
  // loop at the end already indexes those items.
  for (TSignalReadList* readers : {FSignalReadList.get(), FAveragedReadList.get(), FCrossReadList.get()})
    readers->SetCount(Count);
  for (TAnalysisList* list : std::initializer_list<TAnalysisList*>{
           FSignalDemuxList.get(), FSpectrumAnalyzerList.get(), FAveragedDemuxList.get(), FAveragedSpectrumList.get(),
           FCrossDemux0List.get(), FCrossDemux1List.get(), FCrossSpectrumList.get()})
    list->ConnectInputs();
  FSignalBrowseList->SetCount(Count);
  for (int i = 0; i < Count; ++i) FSignalBrowseList->GetItems(i)->SetOverviewRepositoryPath(FRepositoryPath);
  // Only added slots are initialised: growing from 2 to 5 handles 2, 3 and 4, and shrinking
  // handles none.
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
    // The files are closed before the path changes, so that no item goes on with files opened
    // under the former path.
    b->CloseFiles();
    b->SetOverviewRepositoryPath(Path);
  }
  // Kept for Resize, which gives the path to slots added later.
  FRepositoryPath = Path;
}

// The order of the three templates is the stream's layout. LoadAnalyzerListsFromStream reads them
// in the same order, so both methods must change together.
void TProcessing::SaveAnalyzerListsToStream(TStream& Stream) {
  FSpectrumAnalyzerList->SaveTemplateToStream(Stream);
  FAveragedSpectrumList->SaveTemplateToStream(Stream);
  FCrossSpectrumList->SaveTemplateToStream(Stream);
}

void TProcessing::LoadAnalyzerListsFromStream(TStream& Stream) {
  for (TAnalysisList* list : std::initializer_list<TAnalysisList*>{
           FSpectrumAnalyzerList.get(), FAveragedSpectrumList.get(), FCrossSpectrumList.get()})
    LoadTemplateKeepingInputs(*list, Stream);
}

void TProcessing::ComputeAveragedSpectrum(int Slot) {
  if (!FComputeAverageThread->Stopped()) return;  // one run at a time
  FCurrentSlot = Slot;
  // The callbacks use FAverageSlot, not FCurrentSlot: a cross spectrum or an overview started
  // meanwhile overwrites FCurrentSlot, while this run has to stay with its slot.
  FAverageSlot = Slot;
  FComputeAverageThread->Start();
}

void TProcessing::ComputeCrossSpectrum(int Slot) {
  // Looks at its own thread only, so an average may be running at the same time; the two runs have
  // separate readers and analyzers.
  if (!FCrossSpectrumThread->Stopped()) return;
  FCurrentSlot = Slot;
  FCrossSlot = Slot;
  FCrossSpectrumThread->Start();
}

void TProcessing::BuildOverview(int Slot) {
  // Set before the wait below, so that CancelAll can find this slot's progress dialog while the
  // overview is being built.
  FCurrentSlot = Slot;
  TSignalBrowse* b = FSignalBrowseList->GetItems(Slot);
  b->OpenFile(FSlotList->Items(Slot)->FileName());
  b->ProgressDialog().WaitFor();
}

void TProcessing::CancelAll() {
  FComputeAverageThread->CancelClick();
  FCrossSpectrumThread->CancelClick();
  // FCurrentSlot may lie outside the list, for instance after Resize has reduced the number of
  // slots.
  if (FCurrentSlot >= 0 && FCurrentSlot < FSignalBrowseList->GetCount())
    FSignalBrowseList->GetItems(FCurrentSlot)->ProgressDialog().CancelClick();
  FWork.StopAll();
  CancelFileProcessing();
}

// Sets the reader to the slot's file and the first frame of its selection; false when the file
// does not open. The reader's list index doubles as the slot index, which holds because Resize
// keeps the lists parallel to the slots.
bool TProcessing::PrepareRun(TSignalRead& R) {
  TSlotItem* slot = FSlotList->Items(R.ListIndex());
  slot->ApplyToReader(R);
  if (!R.IsOpen()) return false;
  // The reader's length counts all channels together: a frame of 1024 samples with 2 channels
  // needs 2048.
  R.SetLength(slot->FrameLength() * R.ChannelCount());
  R.SetRecordPosition(R.SelectionStart());
  R.SetLastFrameCheck(lfcLastFullBlock);
  return true;
}

bool TProcessing::StartRun(TKalProgressDialog& Run, TSignalRead& R) {
  // Comes before anything that can fail: the clean-up phase calls ShowRunEnd for a refused run
  // too, and the wait cursor must go on and come off in pairs.
  ShowRunStart();
  Run.SetUpdateInterval(50);
  if (PrepareRun(R)) return true;
  Run.CancelClick();  // the run ends before its first step
  return false;
}

// Starts an average over the whole file. The reset drops the frames of an earlier run, and
// notifications stay suspended until the clean-up phase, so that consumers do not redraw at each
// frame.
void TProcessing::RestartAverage(TSpectrumAnalyzer& A) {
  A.Stats()->SetAveraging(avLinearInf);
  A.ResetAveraging();
  A.SetSuspendNotifyUpdate(true);
}

void TProcessing::ShowRunStart() {
  Host().ProgressStart("Averaging file 0%", true);
  Host().WaitCursor(true);
}

void TProcessing::ShowRunProgress(const TSignalRead& R) {
  // Frame 50 of 200 gives 25; a reader without frames gives 0 instead of a division by 0.
  const double span = R.MaxFrames() > 0 ? 100.0 * static_cast<double>(R.FrameNumber()) / static_cast<double>(R.MaxFrames()) : 0;
  Host().Progress("Averaging file " + std::to_string(static_cast<int>(std::lround(span))) + "%", span, false);
}

void TProcessing::ShowRunEnd() {
  Host().ProgressEnd();
  Host().WaitCursor(false);
}

void TProcessing::AverageProgress(TKalProgressEvent Event) {
  TSignalRead& r = *FAveragedReadList->GetItems(FAverageSlot);
  TSignalDemux& d = *FAveragedDemuxList->GetItems(FAverageSlot);
  TSpectrumAnalyzer& a = *FAveragedSpectrumList->GetItems(FAverageSlot);
  switch (Event) {
    case peInit:
      if (!StartRun(*FComputeAverageThread, r)) return;
      // The channel is taken once, at the start, and stays the same for the whole average.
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
      // Consumers were held off during the run and get a single notice here. If nothing was
      // averaged there is nothing to announce.
      if (a.Stats()->Averaged() > 0) {
        if (a.OnNotifyUpdate) a.OnNotifyUpdate(&a);
        a.NotifyConsumers();
      }
      break;
  }
}

void TProcessing::AverageStep() {
  TSignalRead& r = *FAveragedReadList->GetItems(FAverageSlot);
  // The test for an open file also ends a run whose preparation failed.
  if (!r.IsOpen() || r.IsAtEnd()) {
    FComputeAverageThread->CancelClick();
    return;
  }
  r.Update();
  // Pull runs the block just read through the demultiplexer into the average, so it has to come
  // between Update and NextFrame.
  FAveragedSpectrumList->GetItems(FAverageSlot)->Pull();
  r.NextFrame();
}

void TProcessing::CrossProgress(TKalProgressEvent Event) {
  TSignalRead& r = *FCrossReadList->GetItems(FCrossSlot);
  TCrossSpectrumAnalyzer& a = *FCrossSpectrumList->GetItems(FCrossSlot);
  switch (Event) {
    case peInit:
      // The run counts as refused until its setup is complete. CrossStep cancels on this flag, and
      // the clean-up phase then leaves the analyzer as it was.
      FCrossRefused = true;
      if (!StartRun(*FCrossSpectrumThread, r)) return;
      // A complex channel carries two signals, its real and imaginary parts; a real file needs two
      // channels to make a pair.
      if (!r.Complex() && r.ChannelCount() < 2) {
        FCrossSpectrumThread->CancelClick();
        Host().Message(kCrossNeedsTwoChannels, false);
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
      // ShowRunEnd has already run, so the cursor is restored in either case. A refused run never
      // suspended the analyzer and has nothing to lift.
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
  // The demultiplexers' data is written directly below instead of through their own update, so
  // their sampling frequency must be set by hand.
  d0.SetSamplingFrequency(r.SamplingFrequency());
  d1.SetSamplingFrequency(r.SamplingFrequency());
  const int n = r.ChannelCount();
  // The slot's channel may exceed the file's: channel 5 of a two-channel file becomes 1.
  const int c = std::clamp(FSlotList->Items(FCrossSlot)->Channel(), 0, n - 1);
  if (r.Complex()) {
    TKalvoTemp<TVec> ch;
    ch->DownSample(*r.Data(), n, c);
    d0.Data()->RealPart(*ch);
    d1.Data()->ImagPart(*ch);
  } else {
    d0.Data()->DownSample(*r.Data(), n, c);
    // The partner is the next channel, or the previous one for the last: of 4 channels, 1 pairs
    // with 2 and 3 pairs with 2. Setup has made sure of at least two channels.
    d1.Data()->DownSample(*r.Data(), n, c == n - 1 ? c - 1 : c + 1);
  }
  FCrossSpectrumList->GetItems(FCrossSlot)->Update();
  r.NextFrame();
}

// ---- Batch file processing ----

namespace {

/// The wizard kind of each processor class with options; the others start without the wizard.
int WizardKind(const TClassInfo& Kind) {
  // The position in this table is the number given to the options' Execute: TFileDemodulator is 0
  // and TFileNormalize 16. Reordering or inserting entries changes which wizard opens. Addresses
  // are compared, so a derived class does not match its base.
  const TClassInfo* kinds[] = {&TFileDemodulator::StaticClass(),      &TFileRateConverter::StaticClass(),
                               &TFileDemultiplex::StaticClass(),      &TFileMultiplex::StaticClass(),
                               &TFileEnvelopeDetector::StaticClass(), &TFileConvert::StaticClass(),
                               &TFileDigitalFilter::StaticClass(),    &TFileModulator::StaticClass(),
                               &TFileFunction::StaticClass(),         &TFileNarrowBandpass::StaticClass(),
                               &TFileBandFlipper::StaticClass(),      &TFileSignalGenerator::StaticClass(),
                               &TFileSignalCut::StaticClass(),        &TFileScale::StaticClass(),
                               &TFileCrossCorrelation::StaticClass(), &TFileIntDiff::StaticClass(),
                               &TFileNormalize::StaticClass()};
  for (int i = 0; i < static_cast<int>(std::size(kinds)); ++i)
    if (kinds[i] == &Kind) return i;
  return -1;
}

/// The kinds that make one file of the whole list: the multiplexer (side by side) and the
/// concatenation (one after another).
bool JoinsTheList(const TFileProcessor& P) {
  return dynamic_cast<const TFileMultiplex*>(&P) || dynamic_cast<const TFileConcatenate*>(&P);
}

std::string WithSlash(std::string Dir) {
  // An empty folder stays empty: a slash alone would mean the root, and the callers test for empty
  // to choose another folder.
  if (!Dir.empty() && Dir.back() != '/') Dir += '/';
  return Dir;
}

}  // namespace

TFileProcessingSettings& TProcessing::BatchSettings() const {
  if (!FOptions) throw EKalvoException("Batch processing has no options form!");
  return *FOptions->State()->FileProcessing();
}

void TProcessing::SetThreadCount(int N) {
  // An unchanged count keeps the present processors; StartFileProcessing replaces them one by one
  // anyway.
  if (N == FThreadCount) return;
  FThreadCount = N;
  FProcessors.clear();
  // The new entries are null until StartFileProcessing creates processors of the chosen kind,
  // hence the null tests in the loops over them.
  FProcessors.resize(static_cast<size_t>(std::max(N, 0)));
}

void TProcessing::StartFileProcessing(const TClassInfo& Kind, TProcessMode Mode) {
  if (FBatchRunning) throw EKalvoException(kBatchAlreadyRunning);
  TFileProcessingSettings& s = BatchSettings();
  s.SetProcessMode(Mode);
  const int wizard = WizardKind(Kind);
  if (wizard >= 0 && !FOptions->Execute(wizard)) return;
  // A bandwidth of 0 would ask for an infinite decimation.
  if (&Kind == &TFileEnvelopeDetector::StaticClass() && !(s.EnvelopeBandwidth() > 0))
    throw EKalvoException("Envelope detector bandwidth must be greater than 0!");
  // Everything that can refuse the batch or be cancelled by the user lies above. From here on the
  // progress and the wait cursor are on, and StopFileProcessing takes them off.
  Host().ProgressStart("Progress 0%", false);
  Host().WaitCursor(true);
  SetThreadCount(FOptions->ThreadCount());
  FFilesStarted = 0;
  FRunErrors.Clear();
  FClaimed.clear();
  for (auto& p : FProcessors) {
    p = CreateFileProcessor(Kind);
    p->SetOnProgress([this](TObject* Sender, TKalProgressEvent Phase) {
      if (FOnFileProcessed) FOnFileProcessed(Sender, Phase);
    });
    p->SetRunErrors(&FRunErrors);
  }
  // Set before the timer is enabled, since a tick returns at once without it.
  FBatchRunning = true;
  FFileProcessingTimer->SetEnabled(true);
}

void TProcessing::StartFile(TFileProcessor& P, const std::string& Source, int Tag, bool OwnPanel) {
  // Declared outside the try block so that an error entry can name the destination; it is still
  // empty when the failure came before the name was made.
  std::string dest;
  try {
    // A batch of one file shows that file's own progress on the panel; with several,
    // ShowBatchProgress shows the progress of the whole list.
    P.SetProgressPanel(OwnPanel ? ProgressPanel() : nullptr);
    ConfigureProcessor(P, Tag);
    if (JoinsTheList(P)) {
      dest = MakeCombinedDestinationName();
      std::vector<std::string> files;
      for (const TBatchFile& f : FOptions->Files()) files.push_back(f.FileName);
      P.ProcessFiles(files, dest);
    } else if (dynamic_cast<TFileSignalGenerator*>(&P)) {
      dest = MakeCombinedDestinationName();
      P.Process("", dest);
    } else {
      dest = MakeDestinationName(Source);
      P.Process(Source, dest);
    }
    // A processor can report several output files; claiming them keeps FreeName from giving one of
    // their names to a later file.
    FClaimed.insert(P.OutputFiles().begin(), P.OutputFiles().end());
  } catch (const std::exception& e) {
    // The file could not start (a name, the reader, a kind's refusal): it is reported at the end,
    // and the batch goes on with the next file.
    FRunErrors.Add({Source, dest, e.what()});
  } catch (...) {
    FRunErrors.Add({Source, dest, "unknown error"});
  }
}

void TProcessing::FileProcessingTimerTimer() {
  if (!FBatchRunning || FProcessors.empty() || !FProcessors[0]) return;
  const std::vector<TBatchFile> files = FOptions->Files();
  TFileProcessor& first = *FProcessors[0];
  // These kinds use only the first processor and start once; the rest stay idle until the batch
  // ends.
  if (JoinsTheList(first) || dynamic_cast<TFileSignalGenerator*>(&first)) {
    // One destination from the whole list (or from no source at all).
    if (FFilesStarted == 0) {
      StartFile(first, files.empty() ? std::string() : files[0].FileName, 0, true);
      FFilesStarted = 1;
    }
  } else {
    // Goes on from the first file not yet started. With 6 files and 4 idle processors the first
    // tick starts files 0 to 3, and 4 and 5 wait for a later tick that finds a processor idle.
    for (int b = FFilesStarted; b < static_cast<int>(files.size()); ++b) {
      auto idle = std::find_if(FProcessors.begin(), FProcessors.end(), [](const auto& p) { return p && p->IsIdle(); });
      if (idle == FProcessors.end()) break;
      StartFile(**idle, files[static_cast<size_t>(b)].FileName, files[static_cast<size_t>(b)].SlotIndex, files.size() == 1);
      // Advances even when StartFile has recorded an error, so a failing file is not tried again.
      FFilesStarted = b + 1;
    }
    if (files.size() > 1) ShowBatchProgress(static_cast<int>(files.size()));
  }
  // Tested after the files are handed out, because at the first tick the processors are all idle
  // and the batch would look finished. An empty list ends here at once.
  if (std::all_of(FProcessors.begin(), FProcessors.end(), [](const auto& p) { return !p || p->IsIdle(); }))
    StopFileProcessing();
}

void TProcessing::ShowBatchProgress(int Count) {
  // Counts files started, not finished: 2 of 8 give 25, and 100 is reached when the last file
  // starts. The caller passes a Count above 1.
  const double span = 100.0 * FFilesStarted / Count;
  Host().Progress("Progress " + std::to_string(static_cast<int>(std::lround(span))) + "%", span, true);
}

void TProcessing::StopFileProcessing() {
  // The flag lets the closing steps run once per batch, so the wait cursor comes off just once.
  if (!FBatchRunning) return;
  // The timer stops first: waiting for the running files processes events, and no tick may
  // start another file meanwhile.
  FBatchRunning = false;
  FFileProcessingTimer->SetEnabled(false);
  Host().ProgressEnd();
  for (auto& p : FProcessors) p.reset();
  Host().WaitCursor(false);
  // The report comes after the processors are gone, so that it includes what the last files added;
  // it is a warning only when there are errors.
  Host().Message(FRunErrors.Report(), !FRunErrors.Empty());
}

void TProcessing::CancelFileProcessing() {
  if (!FBatchRunning) return;
  FBatchRunning = false;  // no tick starts a file while the running ones stop
  FFileProcessingTimer->SetEnabled(false);
  for (auto& p : FProcessors)
    if (p && !p->IsIdle()) p->Stop();
  if (FOptions) {
    const std::vector<TBatchFile> files = FOptions->Files();
    const bool single = FProcessors.empty() || !FProcessors[0] || JoinsTheList(*FProcessors[0]) ||
                        dynamic_cast<TFileSignalGenerator*>(FProcessors[0].get());
    // Files that were not started are listed one by one: with 10 files and 4 started, 6 entries
    // are added. Kinds with a single destination have no such files.
    if (!single)
      for (int b = FFilesStarted; b < static_cast<int>(files.size()); ++b)
        FRunErrors.Add({files[static_cast<size_t>(b)].FileName, "", "not processed: the batch was cancelled"});
  }
  // StopFileProcessing returns at once without this flag; it is raised again so that the shared
  // closing steps and the report run.
  FBatchRunning = true;
  StopFileProcessing();
}

std::string TProcessing::FreeName(const std::string& Stem, const std::string& Ext) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // With an error code exists() does not throw; a path that cannot be examined counts as not
  // existing.
  auto taken = [&](const std::string& Name) { return fs::exists(Name, ec) || FClaimed.count(Name) > 0; };
  std::string name = Stem + Ext;
  // The number goes between stem and extension and starts at 0: if out.wav is taken, out0.wav is
  // tried, then out1.wav.
  for (int n = 0; taken(name); ++n) name = Stem + std::to_string(n) + Ext;
  FClaimed.insert(name);  // two files of one tick must not get the same name
  return name;
}

// Builds folder, source stem, suffix and extension: /d/in.wav with suffix _f and no destination
// folder gives /d/in_f.wav. The extension is the source's own or that of the chosen format.
std::string TProcessing::MakeDestinationName(const std::string& Source) {
  namespace fs = std::filesystem;
  const TFileProcessingSettings& s = BatchSettings();
  const std::string dir = WithSlash(s.DestinationDir());
  const fs::path src(Source);
  const std::string srcDir = WithSlash(src.parent_path().string());
  const std::string ext = s.SourceFileFormat() ? src.extension().string() : FileFormatToExt(s.FileFormat());
  const std::string suffix = s.DestinationFile();
  if (suffix.empty() && dir.empty()) return "";  // the processor refuses an empty name
  // Without a suffix the source's name goes into the destination folder: numbered too, since
  // that folder may hold the source itself or an earlier output.
  return FreeName((dir.empty() ? srcDir : dir) + src.stem().string() + suffix, ext);
}

std::string TProcessing::MakeCombinedDestinationName() {
  namespace fs = std::filesystem;
  const TFileProcessingSettings& s = BatchSettings();
  // Without a folder the file goes to the work folder, not wherever the program was started.
  std::string dir = WithSlash(s.DestinationDir());
  if (dir.empty()) dir = WithSlash(FOptions->State()->WorkPath());
  // The stem drops an extension the user typed, so mix.tmp becomes mix with the chosen format's
  // extension.
  return FreeName(dir + fs::path(s.DestinationFile()).stem().string(), FileFormatToExt(s.FileFormat()));
}

// Copies the batch settings into P before each file: first those common to all kinds, then those
// of the first matching branch. dynamic_cast also accepts derived classes, so a derived kind that
// needs its own branch must be tested before its base.
void TProcessing::ConfigureProcessor(TFileProcessor& P, int Tag) {
  const TFileProcessingSettings& s = BatchSettings();
  P.SetScaleFactor(s.ScaleFactor());
  P.SetMathExpression(s.MathExpression());
  P.SetUseOutputRate(s.RateConversionDstFSCustom());
  P.SetOutputRate(s.RateConversionDstFS());
  P.SetSourceSlot(Tag);
  P.SetPrecision(s.FilePrecision());
  P.SetMatchSourcePrecision(s.SourceFilePrecision());
  P.SetSelectionStart(s.SelectionStart());
  P.SetSelectionStop(s.SelectionStop());
  P.SetReFormat(s.TextRealFormat());
  P.SetImFormat(s.TextImagFormat());
  if (auto* k = dynamic_cast<TFileRateConverter*>(&P)) {
    k->SetRipple(s.FilterRipple());
    k->SetTransBW(s.FilterTransBW());
    k->SetFactor(s.RateConversionFactor());
  } else if (auto* k = dynamic_cast<TFileDemodulator*>(&P)) {
    k->SetRipple(s.FilterRipple());
    k->SetTransBW(s.FilterTransBW());
    // The wizard's frequencies are halved for the component: a centre of 0.5 and a bandwidth of
    // 0.2 become 0.25 and 0.1.
    k->SetSubBandFrequency(s.CenterFrequency() / 2);
    k->SetSubBandWidth(s.Bandwidth() / 2);
  } else if (auto* k = dynamic_cast<TFileModulator*>(&P)) {
    k->SetRipple(s.FilterRipple());
    k->SetTransBW(s.FilterTransBW());
    // The shift puts a wizard centre of 0.5 at carrier 0; a centre of 0.9 gives 0.2.
    k->SetCarrierFrequency((s.ModulatorCenterFrequency() - 0.5f) / 2);
    k->SetFactor(s.ModulatorFactor());
  } else if (auto* k = dynamic_cast<TFileNarrowBandpass*>(&P)) {
    // The wizard's centre is the band's centre here and its start for the demodulator; the
    // wizard's frequencies are relative to 2, the components' to 1.
    k->SetRipple(s.FilterRipple());
    k->SetTransBW(s.FilterTransBW());
    // A centre of 0.5 with bandwidth 0.2 covers 0.4 to 0.6 in the wizard's scale, so the band
    // starts at 0.2 and is 0.1 wide here.
    k->SetSubBandFrequency((s.CenterFrequency() - s.Bandwidth() / 2) / 2);
    k->SetSubBandWidth(s.Bandwidth() / 2);
  } else if (auto* k = dynamic_cast<TFileEnvelopeDetector*>(&P)) {
    k->SetRipple(s.FilterRipple());
    k->SetTransBW(s.FilterTransBW());
    // The decimation is the inverse bandwidth taken to a power of two: 0.1 gives 10 and then 16.
    // The cap of 2^30 keeps a tiny bandwidth within int32_t, and StartFileProcessing has already
    // refused 0.
    k->SetFactor(NextPow2(static_cast<int32_t>(std::min(std::lround(1 / s.EnvelopeBandwidth()), 1L << 30))));
  } else if (auto* k = dynamic_cast<TFileDigitalFilter*>(&P)) {
    // The cross-correlation filters with the kernel, the digital filter with the user's design.
    k->Filter()->AssignTemplate(dynamic_cast<TFileCrossCorrelation*>(&P) ? FOptions->KernelFilter() : FOptions->SignalFilter());
  } else if (auto* k = dynamic_cast<TFileSignalGenerator*>(&P)) {
    k->Generators()->AssignTemplate(FOptions->SignalGenerators());
    k->SetSampleCount(s.GeneratorSampleCount());
    k->SetSamplingFrequency(s.GeneratorSamplingFrequency());
  } else if (auto* k = dynamic_cast<TFileNormalize*>(&P)) {
    k->SetScaleToDynamicRange(s.NormalizationScale());
  } else if (auto* k = dynamic_cast<TFileIntDiff*>(&P)) {
    k->SetIntegration(s.Integration());
  }
}

}  // namespace kalvo
