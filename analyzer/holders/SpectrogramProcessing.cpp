#include "analyzer/holders/Processing.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <string>

#include "analyzer/chartforms/Slots.h"
#include "numeric/Kalvo.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {

/// Frames of a run computed side by side. With averaging off the spectra of the frames do not
/// depend on each other, so a batch of frames is read as one block, the frames' spectra are
/// computed on the kernel threads by copies of the slot's analyzer (one per frame of the batch),
/// and the spectra go into the spectrogram in time order. The results equal those of the
/// frame-by-frame graph: the same values read, the same analyzer settings.
class TSpectrogramProcessing::TFrameBatch {
public:
  TFrameBatch(const TSignalRead& Reader, TSpectrumAnalyzer& Model, int Channel, int Threads)
      : FChannel(Channel), FThreads(Threads), FBlockReader(nullptr) {
    FBlockReader.SetFileName(Reader.FileName());
    FBlockReader.SetRecordNumber(Reader.RecordNumber());
    FBlockReader.SetScaleFactor(Reader.ScaleFactor());
    const int size = 4 * Threads;
    for (int k = 0; k < size; ++k) {
      auto& f = FFrames.emplace_back();
      f.Input = std::make_unique<TSignal>(nullptr);
      f.Analyzer = std::make_unique<TSpectrumAnalyzer>(nullptr);
      f.Analyzer->Assign(&Model);
      f.Analyzer->SetSuspendNotifyUpdate(true);
      f.Analyzer->SetInput(f.Input.get());
    }
  }
  ~TFrameBatch() {
    for (auto& f : FFrames) f.Analyzer->SetInput(nullptr);
  }

  /// Takes the next frames of R (as many as the batch holds, fewer at the end of the selection
  /// or when Run is stopped), computes their spectra and appends them to G. R ends on the frame
  /// after the last one taken, as stepping frame by frame leaves it.
  void Step(TSignalRead& R, TSpectrogram& G, TKalProgressDialog& Run) {
    std::vector<int64_t> positions;
    while (positions.size() < FFrames.size() && !Run.Stopped()) {
      if (R.IsAtEnd()) {
        Run.CancelClick();
        break;
      }
      positions.push_back(R.RecordPosition());
      R.AdvanceFrame();
    }
    if (positions.empty()) return;
    R.Update();  // the reader's frame and frame number follow the position
    const int ch = std::max(R.ChannelCount(), 1);
    const int L = R.Length() / ch;
    const int64_t first = positions.front();
    const int64_t span = positions.back() - first + L;
    FBlockReader.SetLength(static_cast<int32_t>(span * ch));
    FBlockReader.ReadBlock(first);
    TVec& block = *FBlockReader.Data();
    const int n = static_cast<int>(positions.size());
    for (int k = 0; k < n; ++k) {
      TSignal& in = *FFrames[k].Input;
      TVec view;
      view.SetSubRange(block, static_cast<int32_t>((positions[k] - first) * ch), L * ch);
      in.SetChannelCount(1);
      in.SetSamplingFrequency(R.SamplingFrequency());
      in.Data()->DownSample(view, ch, FChannel);
      view.SetFullRange();
    }
    std::exception_ptr failure;
#pragma omp parallel for schedule(dynamic, 1) num_threads(FThreads)
    for (int k = 0; k < n; ++k) {
      try {
        FFrames[k].Analyzer->Update();
      } catch (...) {
#pragma omp critical(spectrogram_batch_failure)
        if (!failure) failure = std::current_exception();
      }
    }
    if (failure) std::rethrow_exception(failure);
    for (int k = 0; k < n; ++k) G.AddSpectrum(*FFrames[k].Analyzer);
  }

private:
  struct TFrame {
    std::unique_ptr<TSignal> Input;
    std::unique_ptr<TSpectrumAnalyzer> Analyzer;
  };
  int FChannel;
  int FThreads;
  /// Reads the blocks of the batches from the slot's file.
  TSignalRead FBlockReader;
  std::vector<TFrame> FFrames;
};

TSpectrogramProcessing::TSpectrogramProcessing()
    : FSignalReadList(std::make_unique<TSignalReadList>(nullptr)),
      FSignalDemuxList(std::make_unique<TSignalDemuxList>(nullptr)),
      FSpectrumAnalyzerList(std::make_unique<TSpectrumAnalyzerList>(nullptr)),
      FSpectrogramList(std::make_unique<TSpectrogramList>(nullptr)),
      FComputeSpectrogramThread(std::make_unique<TKalProgressDialog>(nullptr)) {
  FSignalReadList->SetName("SignalReadList");
  FSignalDemuxList->SetName("SignalDemuxList");
  FSpectrumAnalyzerList->SetName("SpectrumAnalyzerList");
  FSpectrogramList->SetName("SpectrogramList");
  FSignalDemuxList->SetInputs(FSignalReadList.get());
  FSignalDemuxList->SetContinuous(false);
  FSpectrumAnalyzerList->SetInputs(FSignalDemuxList.get());
  FSpectrogramList->SetInputs(FSpectrumAnalyzerList.get());
  TKalProgressDialog& d = *FComputeSpectrogramThread;
  d.SetName("ComputeSpectrogramThread");
  d.SetInfiniteLoop(true);
  d.SetInternalLoop(true);
  d.SetShowDialog(false);
  d.SetThreadBypass(false);
  d.SetFreeOnTerminate(false);
  d.SetMin(0);
  d.SetMax(0);
  d.SetOnCompute([this](TObject*) { ComputeSpectrogramThreadCompute(); });
  d.SetOnProgressUpdate([this](TObject*, TKalProgressEvent e) { ComputeSpectrogramThreadProgressUpdate(e); });
}

TSpectrogramProcessing::~TSpectrogramProcessing() { FComputeSpectrogramThread->Stop(); }

void TSpectrogramProcessing::SetSlotList(TSlotList* Slots) {
  FSlotList = Slots;
  FSignalReadList->SetCount(Slots ? Slots->Count() : 0);
  FSpectrogramList->ConnectChain();
}

void TSpectrogramProcessing::Start(int SlotIndex) {
  if (Running()) return;
  FSlotIndex = SlotIndex;
  FComputeSpectrogramThread->Start();
}

void TSpectrogramProcessing::Stop() {
  FComputeSpectrogramThread->CancelClick();
  FWork.StopAll();
}

void TSpectrogramProcessing::ComputeSpectrogramThreadProgressUpdate(TKalProgressEvent Event) {
  switch (Event) {
    case peInit:
      try {
        RunStart();
      } catch (...) {
        RunEnd();
        throw;
      }
      break;
    case peCycle:
      if (FProgressPanel) {
        const TSignalRead& r = *FSignalReadList->GetItems(FSlotIndex);
        const int64_t total = r.MaxFrames();
        const double percent = total > 0 ? static_cast<double>(r.FrameNumber()) / static_cast<double>(total) * 100 : 0;
        FProgressPanel->SetSliderSpan(percent);
        FProgressPanel->SetCaption("Spectrogram " + std::to_string(std::lround(percent)) + "%");
      }
      break;
    case peCleanUp:
      RunEnd();
      if (FOnSpectrogramDone) FOnSpectrogramDone(FComputeSpectrogramThread.get());
      break;
  }
}

void TSpectrogramProcessing::RunStart() {
  if (FProgressPanel) {
    FProgressPanel->SetSliderMin(0);
    FProgressPanel->SetSliderMax(100);
    FProgressPanel->SetSliderPosition(0);
    FProgressPanel->SetSliderSpan(0);
    FProgressPanel->SetCaption("Spectrogram 0%");
    FProgressPanel->setVisible(true);
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FComputeSpectrogramThread->SetUpdateInterval(50);
  const int i = FSlotIndex;
  TSlotItem& slot = *FSlotList->Items(i);
  TSignalRead& r = *FSignalReadList->GetItems(i);
  TSignalDemux& d = *FSignalDemuxList->GetItems(i);
  TSpectrumAnalyzer& a = *FSpectrumAnalyzerList->GetItems(i);
  TSpectrogram& g = *FSpectrogramList->GetItems(i);
  slot.ApplyToReader(r);
  if (!r.IsOpen()) {  // no file: the run ends before its first frame
    FComputeSpectrogramThread->CancelClick();
    return;
  }
  r.SetLength(slot.FrameLength() * r.ChannelCount());
  r.SetRecordPosition(r.SelectionStart());
  g.SetMaxSpectrumCount(static_cast<int>(std::clamp<int64_t>(r.MaxFrames(), 1, INT_MAX)));
  d.SetChannel(slot.Channel());
  a.Stats()->SetAveraging(avNone);
  a.SetRotation(0);
  a.SetLogarithmic(false);
  a.SetLogType(ltAbsolute);
  a.ResetAveraging();
  a.SetSuspendNotifyUpdate(true);
  // The spectrogram's consumers (charts) hear of it after the run, on the main thread.
  g.SetSuspendNotifyUpdate(true);
  const int threads = KalvoController ? KalvoController->GetThreadCount() : 1;
  if (threads > 1) FBatch = std::make_unique<TFrameBatch>(r, a, slot.Channel(), threads);
}

void TSpectrogramProcessing::RunEnd() {
  FBatch.reset();
  if (FSlotIndex >= 0 && FSlotIndex < FSignalReadList->GetCount()) {
    TSignalRead& r = *FSignalReadList->GetItems(FSlotIndex);
    TSpectrogram& g = *FSpectrogramList->GetItems(FSlotIndex);
    r.CloseFile();
    g.SetSuspendNotifyUpdate(false);
    if (r.FramesPerSecond() > 0) g.SetSpectralSamplingFrequency(r.FramesPerSecond());
  }
  if (FProgressPanel) FProgressPanel->setVisible(false);
  QApplication::restoreOverrideCursor();
}

void TSpectrogramProcessing::ComputeSpectrogramThreadCompute() {
  TSignalRead& r = *FSignalReadList->GetItems(FSlotIndex);
  TSpectrogram& g = *FSpectrogramList->GetItems(FSlotIndex);
  if (FBatch) {
    FBatch->Step(r, g, *FComputeSpectrogramThread);
    return;
  }
  if (r.IsAtEnd()) {
    FComputeSpectrogramThread->CancelClick();
    return;
  }
  g.Pull();
  r.NextFrame();
}

}  // namespace kalvo
