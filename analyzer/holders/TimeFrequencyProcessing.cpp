#include "analyzer/holders/Processing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "analyzer/slots/Slots.h"
#include "numeric/Kalvo.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {

namespace {

/// Threads that each take a part of a task and sleep until the next one. Between the batches of
/// a run the first thread reads the next block alone; the others wait then, asleep (OpenMP's idle
/// threads spin for a time the runtime takes from the environment when it is loaded, whatever
/// block time the program sets, and on a busy machine that spinning took the processors the
/// reading thread needed).
class TBatchTeam {
public:
  /// Members: the thread that runs a task (member 0) and Members - 1 threads of the team.
  explicit TBatchTeam(int Members) {
    for (int t = 1; t < Members; ++t) FThreads.emplace_back([this, t] { Serve(t); });
  }
  ~TBatchTeam() {
    {
      std::lock_guard lock(FMutex);
      FQuit = true;
    }
    FStart.notify_all();
    for (std::thread& t : FThreads) t.join();
  }

  /// Runs Task(t, N) for the members t = 0..N-1 (N at most the team's size), member 0 on the
  /// calling thread, and returns when all have finished; the first exception of one is rethrown.
  void Run(int N, const std::function<void(int, int)>& Task) {
    {
      std::lock_guard lock(FMutex);
      FTask = &Task;
      FMembers = N;
      FPending = N - 1;
      FFailure = nullptr;
      ++FGeneration;
    }
    FStart.notify_all();
    Call(0);
    std::unique_lock lock(FMutex);
    FDone.wait(lock, [this] { return FPending == 0; });
    FTask = nullptr;
    if (FFailure) std::rethrow_exception(std::exchange(FFailure, nullptr));
  }

private:
  void Serve(int T) {
    uint64_t seen = 0;
    std::unique_lock lock(FMutex);
    for (;;) {
      FStart.wait(lock, [&] { return FQuit || FGeneration != seen; });
      if (FQuit) return;
      seen = FGeneration;
      if (T >= FMembers) continue;
      lock.unlock();
      Call(T);
      lock.lock();
      if (--FPending == 0) FDone.notify_one();
    }
  }
  /// The task and the member count stay as they are until every member has finished.
  void Call(int T) {
    try {
      (*FTask)(T, FMembers);
    } catch (...) {
      std::lock_guard lock(FMutex);
      if (!FFailure) FFailure = std::current_exception();
    }
  }

  std::vector<std::thread> FThreads;
  std::mutex FMutex;
  std::condition_variable FStart, FDone;
  const std::function<void(int, int)>* FTask = nullptr;
  int FMembers = 0;
  int FPending = 0;
  uint64_t FGeneration = 0;
  bool FQuit = false;
  std::exception_ptr FFailure;
};

}  // namespace

/// Frames of a run computed side by side. With averaging off the spectra of the frames do not
/// depend on each other, so a batch of frames is read as one block and the team's threads but
/// the first compute the spectra of runs of consecutive frames, each with a copy of the slot's
/// analyzer, while the first thread appends the spectra of the batch before to the spectrogram,
/// in time order. The results equal those of the frame-by-frame graph: the same values read, the
/// same analyzer settings, each spectrum copied as the spectrogram copies its input.
class TSpectrogramProcessing::TFrameBatch {
public:
  /// Frames per computing thread and batch: enough work to outweigh starting the threads, few
  /// enough that a stop request ends the run within milliseconds.
  static constexpr int FramesPerThread = 64;

  /// Threads: at least 2 (one appends, the others compute).
  TFrameBatch(const TSignalRead& Reader, TSpectrumAnalyzer& Model, int Channel, int Threads)
      : FChannel(Channel), FThreads(Threads), FTeam(Threads), FBlockReader(nullptr) {
    FBlockReader.SetFileName(Reader.FileName());
    FBlockReader.SetRecordNumber(Reader.RecordNumber());
    FBlockReader.SetScaleFactor(Reader.ScaleFactor());
    for (int t = 1; t < Threads; ++t) {
      auto& w = FWorkers.emplace_back();
      w.Input = std::make_unique<TSignal>(nullptr);
      w.Analyzer = std::make_unique<TSpectrumAnalyzer>(nullptr);
      w.Analyzer->Assign(&Model);
      w.Analyzer->SetSuspendNotifyUpdate(true);
      w.Analyzer->SetInput(w.Input.get());
    }
    for (auto& spectra : FSpectra)
      for (int k = 0; k < FramesPerThread * (Threads - 1); ++k)
        spectra.push_back(std::make_unique<TStaticSpectrumAnalyzer>(nullptr));
  }
  ~TFrameBatch() {
    for (auto& w : FWorkers) w.Analyzer->SetInput(nullptr);
  }

  /// Takes the next frames of R (as many as the batch holds, fewer at the end of the selection
  /// or when Run is stopped) and computes their spectra while the spectra of the batch before go
  /// into G. R ends on the frame after the last one taken, as stepping frame by frame leaves it.
  void Step(TSignalRead& R, TSpectrogram& G, TKalProgressDialog& Run) {
    FPositions.clear();
    const size_t size = FSpectra[0].size();
    while (FPositions.size() < size && !Run.Stopped()) {
      if (R.IsAtEnd()) {
        Run.CancelClick();
        break;
      }
      FPositions.push_back(R.RecordPosition());
      R.AdvanceFrame();
    }
    const int n = static_cast<int>(FPositions.size());
    if (n == 0) {
      Flush(G);
      return;
    }
    R.Update();  // the reader's frame and frame number follow the position
    const int ch = std::max(R.ChannelCount(), 1);
    const int L = R.Length() / ch;
    const int64_t span = FPositions.back() - FPositions.front() + L;
    if (FBlockReader.Length() != span * ch) FBlockReader.SetLength(static_cast<int32_t>(span * ch));
    FBlockReader.ReadBlock(FPositions.front());
    const TSample fs = R.SamplingFrequency();
    auto& current = FSpectra[FCurrent];
    FTeam.Run(std::min(FThreads, n + 1), [&](int t, int nt) {
      // A computing thread takes its temporaries from a pool of its own while one is free (the
      // first thread is the run's worker, which has one).
      const bool marked = t != 0 && KalvoController && KalvoController->MarkThread();
      try {
        if (t == 0)
          Flush(G);
        else  // thread t of the nt - 1 computing ones takes a run of frames as even as the count allows
          Compute(FWorkers[static_cast<size_t>(t - 1)], current, n * (t - 1) / (nt - 1), n * t / (nt - 1), ch, L, fs);
      } catch (...) {
        if (marked) KalvoController->UnMarkThread();
        throw;
      }
      if (marked) KalvoController->UnMarkThread();
    });
    FPending = n;
    FCurrent ^= 1;
  }

  /// Appends the spectra computed and not yet appended to G.
  void Flush(TSpectrogram& G) {
    auto& done = FSpectra[FCurrent ^ 1];
    for (int k = 0; k < FPending; ++k) G.AddSpectrum(*done[static_cast<size_t>(k)]);
    FPending = 0;
  }

private:
  struct TWorker {
    std::unique_ptr<TSignal> Input;
    std::unique_ptr<TSpectrumAnalyzer> Analyzer;
  };
  using TSpectra = std::vector<std::unique_ptr<TStaticSpectrumAnalyzer>>;

  /// Spectra of the frames From..To-1 of the block into Spectra, with W's analyzer.
  void Compute(TWorker& W, TSpectra& Spectra, int From, int To, int Channels, int L, TSample Fs) {
    TVec& block = *FBlockReader.Data();
    const int64_t first = FPositions.front();
    W.Input->SetChannelCount(1);
    W.Input->SetSamplingFrequency(Fs);
    for (int k = From; k < To; ++k) {
      TVec view;
      view.SetSubRange(block, static_cast<int32_t>((FPositions[static_cast<size_t>(k)] - first) * Channels), L * Channels);
      W.Input->Data()->DownSample(view, Channels, FChannel);
      view.SetFullRange();
      W.Analyzer->Update();
      TStaticSpectrumAnalyzer& s = *Spectra[static_cast<size_t>(k)];
      s.SetPhaseMode(W.Analyzer->PhaseMode());
      s.CopyFrom(*W.Analyzer);
      s.Descriptor()->Assign(W.Analyzer->Descriptor());
    }
  }

  int FChannel;
  int FThreads;
  TBatchTeam FTeam;
  /// Reads the blocks of the batches from the slot's file.
  TSignalRead FBlockReader;
  /// The analyzers of the computing threads.
  std::vector<TWorker> FWorkers;
  /// The spectra of two batches in time order: the one being computed (FCurrent) and the one
  /// before, whose first FPending spectra are not yet appended.
  TSpectra FSpectra[2];
  int FCurrent = 0;
  int FPending = 0;
  /// Start of each frame of the batch in the record.
  std::vector<int64_t> FPositions;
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
  // New analyzers keep their own defaults (one frame, no zero padding): the window and padding
  // the processing holder gives its spectrum analyzers are not the spectrogram's.
  FSignalReadList->SetCount(Slots ? Slots->Count() : 0);
  FSpectrogramList->ConnectChain();
}

void TSpectrogramProcessing::Start(int SlotIndex) {
  if (Running() || !FSlotList) return;
  FSlotIndex = SlotIndex;
  FRunError.clear();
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
      {
        const TSignalRead& r = *FSignalReadList->GetItems(FSlotIndex);
        const int64_t total = r.MaxFrames();
        const double percent = total > 0 ? static_cast<double>(r.FrameNumber()) / static_cast<double>(total) * 100 : 0;
        Host().Progress("Spectrogram " + std::to_string(std::lround(percent)) + "%", percent, false);
      }
      break;
    case peCleanUp:
      RunEnd();
      if (FOnSpectrogramDone) FOnSpectrogramDone(FComputeSpectrogramThread.get());
      break;
  }
}

void TSpectrogramProcessing::RunStart() {
  Host().ProgressStart("Spectrogram 0%", true);
  Host().WaitCursor(true);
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
  // Decibels are a way of showing the spectrogram: the spectra are stored linear, as the
  // spectrogram takes them, and shown in decibels again when the run ends.
  FShowLogarithmic = g.Logarithmic();
  g.SetLogarithmic(false);
  // The spectrogram's consumers (charts) hear of it after the run, on the main thread.
  g.SetSuspendNotifyUpdate(true);
  const int threads = KalvoController ? KalvoController->GetThreadCount() : 1;
  if (threads > 1) FBatch = std::make_unique<TFrameBatch>(r, a, slot.Channel(), threads);
}

void TSpectrogramProcessing::RunEnd() {
  if (FSlotIndex >= 0 && FSlotIndex < FSignalReadList->GetCount()) {
    TSignalRead& r = *FSignalReadList->GetItems(FSlotIndex);
    TSpectrogram& g = *FSpectrogramList->GetItems(FSlotIndex);
    // An error inside a cycle ended the worker; the run reports it.
    FRunError = FComputeSpectrogramThread->ExceptionMessage();
    // The last batch computed when the run was stopped (the worker has ended).
    try {
      if (FBatch) FBatch->Flush(g);
    } catch (const std::exception& e) {
      if (FRunError.empty()) FRunError = e.what();
    }
    r.CloseFile();
    if (FShowLogarithmic) g.SetLogarithmic(true);
    FShowLogarithmic = false;
    g.SetSuspendNotifyUpdate(false);
    if (r.FramesPerSecond() > 0) g.SetSpectralSamplingFrequency(r.FramesPerSecond());
  }
  FBatch.reset();
  Host().ProgressEnd();
  Host().WaitCursor(false);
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
