// The processing holders: the per-slot graphs the views draw from, and the long computations
// that run on progress dialogs' workers. Holders never own widgets.
//
// TProcessing holds one file reader per slot and the work it runs (averaged and cross spectra,
// overview builds, batch processing); TSpectrogramProcessing runs the spectrogram computation.
// Both stop their work on request (Esc on the main form).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "signalio/SignalRead.h"
#include "signalio/progress/ProgressDialog.h"

namespace kalvo {

/// Completion notice of a file job: Sender the job, Phase its progress phase.
using TFileProcessorEvent = std::function<void(TObject* Sender, TKalProgressEvent Phase)>;

/// The long computations a holder runs; each is a progress dialog whose worker owns its graph.
/// The set does not own them: a dialog leaves the set before it is destroyed.
class TWorkerSet {
public:
  /// Work the holder started; it stays listed until Remove.
  void Add(TKalProgressDialog* Dialog);
  void Remove(TKalProgressDialog* Dialog);
  /// Sets the stop flag of every listed dialog (the workers end at their next check).
  void StopAll();
  bool Running() const;

private:
  std::vector<TKalProgressDialog*> FDialogs;
};

/// Per-slot readers and the work of files and spectra.
class TProcessing {
public:
  /// One reader per slot.
  explicit TProcessing(int SlotCount);
  ~TProcessing();

  /// Reader of slot SlotIndex.
  TSignalRead* Reader(int SlotIndex) const { return FReaders->GetItems(SlotIndex); }
  TSignalReadList* Readers() const { return FReaders.get(); }
  /// Called when a file job reaches the main thread's clean-up (opens outputs in slots).
  void SetOnFileProcessed(TFileProcessorEvent Value) { FOnFileProcessed = std::move(Value); }
  const TFileProcessorEvent& OnFileProcessed() const { return FOnFileProcessed; }
  /// Stops what it runs: averaged or cross spectrum, the current overview build, batch jobs.
  void CancelAll() { FWork.StopAll(); }
  TWorkerSet& Work() { return FWork; }

private:
  std::unique_ptr<TSignalReadList> FReaders;
  TFileProcessorEvent FOnFileProcessed;
  TWorkerSet FWork;
};

/// The spectrogram computation of the selected slot.
class TSpectrogramProcessing {
public:
  TSpectrogramProcessing() = default;
  /// Called when a spectrogram computation has finished.
  void SetOnSpectrogramDone(std::function<void(TObject* Sender)> Value) { FOnSpectrogramDone = std::move(Value); }
  const std::function<void(TObject* Sender)>& OnSpectrogramDone() const { return FOnSpectrogramDone; }
  /// Stops the running computation.
  void Stop() { FWork.StopAll(); }
  TWorkerSet& Work() { return FWork; }

private:
  std::function<void(TObject* Sender)> FOnSpectrogramDone;
  TWorkerSet FWork;
};

}  // namespace kalvo
