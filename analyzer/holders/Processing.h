// The processing holders: the per-slot graphs the views draw from, and the long computations
// that run on progress dialogs' workers. Holders never own widgets.
//
// TProcessing holds per slot a reader, a demultiplexer and a spectrum analyzer (the views'
// graphs), an overview builder, and two separate graphs for the averaged spectrum and the cross
// spectrum of a slot's whole file, each run on the worker of its own progress dialog so that the
// views stay usable meanwhile. Its two editor dialogs edit the spectrum and cross-spectrum
// analyzers of a slot; its three analyzer lists keep their parameters in the settings file. It
// also drives batch file processing: the options wizard, a pool of file processors (one per
// thread) and a timer that starts one source file per idle processor.
// TSpectrogramProcessing holds the same chain per slot ending in a spectrogram and computes the
// spectrogram of a slot's selection on its own worker. Both stop their work on request (Esc on
// the main form). Both show progress, the wait cursor and messages through their THolderHost.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "analyzer/batch/FileProcessor.h"
#include "analyzer/holders/HolderHost.h"

#include "signal/analysis/CrossFrequencyAnalyzer.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/analysis/TimeFrequency.h"
#include "signal/processing/Demux.h"
#include "signalio/SignalRead.h"
#include "signalio/browse/SignalBrowse.h"
#include "signalio/progress/ProgressDialog.h"
#include "visual/dialogs/SignalDialogs.h"

namespace kalvo {

class TFileAnalyzerAppState;
class TBatchOptions;
class TFileProcessingSettings;
class TKalPositionPanel;
class TSignalTimer;
class TSlotList;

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

/// The defaults of a new slot's analyzer in the holders: a Hanning window, zero padding 2, empty
/// amplitude and phase.
void InitSlotAnalyzer(TSpectrumAnalyzer& A);

/// Message of a second batch started while one runs.
inline constexpr const char* kBatchAlreadyRunning = "Background file processing is already running!";

/// Message of a cross spectrum asked of a real single-channel file.
inline constexpr const char* kCrossNeedsTwoChannels =
    "The input signal must be either complex or have at least 2 channels!";

/// Per-slot graphs, overview builders and the averaged and cross spectra of whole files.
class TProcessing {
public:
  /// One reader per slot until SetSlotList binds the slot list.
  explicit TProcessing(int SlotCount);
  /// Stops the spectrum workers first (their graphs go with the holder).
  ~TProcessing();

  /// Binds the slot list and sizes every per-slot list to its count; new slots' readers read
  /// 2048 values and their analyzers use a Hanning window with zero padding 2.
  void SetSlotList(TSlotList* Slots);
  TSlotList* SlotList() const { return FSlotList; }
  /// The panel the spectrum runs show their progress on without a host, and the batch's one-file
  /// processor always (the main form's); nullptr: none.
  void SetProgressPanel(TKalPositionPanel* Panel) { FPanelHost.SetPanel(Panel); }
  TKalPositionPanel* ProgressPanel() const { return FPanelHost.Panel(); }
  /// Where progress, the wait cursor and messages go (the main form); nullptr: the progress
  /// panel, the application's cursor and the message service.
  void SetHost(THolderHost* Host) { FHost = Host; }
  /// The host in use.
  THolderHost& Host() { return FHost ? *FHost : FPanelHost; }
  /// Every overview builder closes its files and builds in Path from now on.
  void SetRepositoryPath(const std::string& Path);
  const std::string& RepositoryPath() const { return FRepositoryPath; }

  /// Starts the averaged spectrum of the slot's selection (the whole file without one) and
  /// returns at once; the analyzer notifies its consumers once, on the main thread, at the end.
  void ComputeAveragedSpectrum(int Slot);
  /// As ComputeAveragedSpectrum for the cross spectrum of the slot's channel against the next
  /// channel (the previous one for the last channel), or of the real against the imaginary part
  /// of a complex file. A real single-channel file is refused with kCrossNeedsTwoChannels.
  void ComputeCrossSpectrum(int Slot);
  /// Opens the slot's file in its overview builder and waits (pumping events) for the build.
  void BuildOverview(int Slot);
  /// Stops what runs in the background: the spectra, the current overview build, batch jobs.
  void CancelAll();
  /// Slot of the last started spectrum or overview computation.
  int CurrentSlot() const { return FCurrentSlot; }

  /// Reader of slot SlotIndex (the views' graph).
  TSignalRead* Reader(int SlotIndex) const { return FSignalReadList->GetItems(SlotIndex); }
  TSignalReadList* Readers() const { return FSignalReadList.get(); }
  TSignalDemuxList* SignalDemuxList() const { return FSignalDemuxList.get(); }
  TSpectrumAnalyzerList* SpectrumAnalyzerList() const { return FSpectrumAnalyzerList.get(); }
  TSignalBrowseList* SignalBrowseList() const { return FSignalBrowseList.get(); }
  TSignalReadList* AveragedReadList() const { return FAveragedReadList.get(); }
  TSpectrumAnalyzerList* AveragedSpectrumList() const { return FAveragedSpectrumList.get(); }
  TSignalDemuxList* AveragedDemuxList() const { return FAveragedDemuxList.get(); }
  TSignalReadList* CrossReadList() const { return FCrossReadList.get(); }
  TSignalDemuxList* CrossDemux0List() const { return FCrossDemux0List.get(); }
  TSignalDemuxList* CrossDemux1List() const { return FCrossDemux1List.get(); }
  TCrossSpectrumAnalyzerList* CrossSpectrumList() const { return FCrossSpectrumList.get(); }
  /// The editors of the spectrum and cross-spectrum analyzers of a slot (the main form chooses
  /// the list and the pages before it opens one).
  TSpectrumAnalyzerDialog* SpectrumAnalyzerDialog() const { return FSpectrumAnalyzerDialog.get(); }
  TCrossSpectrumAnalyzerDialog* CrossSpectrumAnalyzerDialog() const { return FCrossSpectrumAnalyzerDialog.get(); }
  TKalProgressDialog& ComputeAverageThread() const { return *FComputeAverageThread; }
  TKalProgressDialog& CrossSpectrumThread() const { return *FCrossSpectrumThread; }

  /// The parameters (no data) of the spectrum, averaged-spectrum and cross-spectrum analyzer
  /// lists, in this order, as a settings file keeps them.
  void SaveAnalyzerListsToStream(TStream& Stream);
  /// Reads what SaveAnalyzerListsToStream wrote; the lists stay bound to their inputs. A damaged
  /// stream raises; the lists read before it keep what they read.
  void LoadAnalyzerListsFromStream(TStream& Stream);

  /// Called with every progress phase of every batch file; the clean-up phase opens outputs in
  /// slots.
  void SetOnFileProcessed(TFileProcessorEvent Value) { FOnFileProcessed = std::move(Value); }
  const TFileProcessorEvent& OnFileProcessed() const { return FOnFileProcessed; }

  // ---- Batch file processing ----

  /// The options of the batches (the wizard, not owned); its state holds the batch settings.
  void SetFileProcessOptions(TBatchOptions* Options) { FOptions = Options; }
  TBatchOptions* FileProcessOptions() const { return FOptions; }
  /// Runs the wizard for Kind (a file processor class; the concatenation and the statistics
  /// start without it) and starts the batch: a pool of the wizard's thread count and the timer.
  /// Raises kBatchAlreadyRunning while a batch runs; a cancelled wizard starts nothing.
  void StartFileProcessing(const TClassInfo& Kind, TProcessMode Mode);
  /// Ends a running batch: the timer stops, files being written are waited for, the pool goes,
  /// and the user sees "Processing has finished." with every file that failed and why.
  void StopFileProcessing();
  /// Cancels a running batch: running files stop and their partial outputs are deleted, files
  /// not yet started are listed as not processed, then StopFileProcessing.
  void CancelFileProcessing();
  /// One timer tick: starts the next files of the list on the idle processors, in list order;
  /// a file that cannot start is listed with its error and the next one is tried. Ends the batch
  /// when every file has been started and every processor is idle.
  void FileProcessingTimerTimer();
  /// A batch runs (from its start until StopFileProcessing).
  bool FileProcessingRunning() const { return FBatchRunning; }
  /// N processors from the next batch on (existing ones are freed).
  void SetThreadCount(int N);
  int ThreadCount() const { return FThreadCount; }
  /// Index of the next file of the batch list.
  int FilesStarted() const { return FFilesStarted; }
  const std::vector<std::unique_ptr<TFileProcessor>>& Processors() const { return FProcessors; }
  TSignalTimer& FileProcessingTimer() const { return *FFileProcessingTimer; }
  /// The files of the current (or last) batch that did not complete.
  const TFileRunErrors& RunErrors() const { return FRunErrors; }
  /// Destination of Source for the one-file kinds: the destination folder (else the source's)
  /// with the source's name, the suffix and the extension of the chosen format; numbered
  /// (suffix 0, 1, ...) while the name exists or was given to another file of the batch.
  std::string MakeDestinationName(const std::string& Source);
  /// Destination of the multiplexer and the generator: folder and file name of the settings
  /// with the format's extension, numbered the same way.
  std::string MakeCombinedDestinationName();
  /// Copies the batch settings (and the wizard's filter and generators) into P; Tag is the
  /// slot the source came from.
  void ConfigureProcessor(TFileProcessor& P, int Tag);
  /// Batch jobs; CancelAll stops them too.
  TWorkerSet& Work() { return FWork; }

private:
  /// Sizes the lists to Count; new items get the slot defaults.
  void Resize(int Count);
  /// Binds reader R to the slot for a whole-file run: frames of the slot's frame length from the
  /// selection start, the last frame only when full. False when the file does not open.
  bool PrepareRun(TSignalRead& R);
  /// Shows the start of Run and binds R; false (and Run stopped) when the file does not open.
  bool StartRun(TKalProgressDialog& Run, TSignalRead& R);
  /// A's averages restart as a linear average of every frame, its notifications suspended.
  static void RestartAverage(TSpectrumAnalyzer& A);
  void AverageProgress(TKalProgressEvent Event);
  void AverageStep();
  void CrossProgress(TKalProgressEvent Event);
  void CrossStep();
  /// Panel and cursor of a starting run.
  void ShowRunStart();
  /// Panel caption and span of a running run from R's frame count.
  void ShowRunProgress(const TSignalRead& R);
  void ShowRunEnd();
  TFileProcessingSettings& BatchSettings() const;
  /// A free name: Stem + Ext, else Stem + n + Ext for n = 0, 1, ...
  std::string FreeName(const std::string& Stem, const std::string& Ext);
  /// Starts one batch entry on P; an error is listed for that file.
  void StartFile(TFileProcessor& P, const std::string& Source, int Tag, bool OwnPanel);
  void ShowBatchProgress(int Count);

  TSlotList* FSlotList = nullptr;
  TPanelHolderHost FPanelHost;
  THolderHost* FHost = nullptr;
  std::string FRepositoryPath;
  int FCurrentSlot = 0;
  int FAverageSlot = 0;  // slot of the running averaged spectrum
  int FCrossSlot = 0;    // slot of the running cross spectrum
  bool FCrossRefused = false;
  std::unique_ptr<TSignalReadList> FSignalReadList;
  std::unique_ptr<TSignalDemuxList> FSignalDemuxList;
  std::unique_ptr<TSpectrumAnalyzerList> FSpectrumAnalyzerList;
  std::unique_ptr<TSignalBrowseList> FSignalBrowseList;
  std::unique_ptr<TSignalReadList> FAveragedReadList;
  std::unique_ptr<TSignalDemuxList> FAveragedDemuxList;
  std::unique_ptr<TSpectrumAnalyzerList> FAveragedSpectrumList;
  std::unique_ptr<TSignalReadList> FCrossReadList;
  std::unique_ptr<TSignalDemuxList> FCrossDemux0List;
  std::unique_ptr<TSignalDemuxList> FCrossDemux1List;
  std::unique_ptr<TCrossSpectrumAnalyzerList> FCrossSpectrumList;
  std::unique_ptr<TKalProgressDialog> FComputeAverageThread;
  std::unique_ptr<TKalProgressDialog> FCrossSpectrumThread;
  std::unique_ptr<TSpectrumAnalyzerDialog> FSpectrumAnalyzerDialog;
  std::unique_ptr<TCrossSpectrumAnalyzerDialog> FCrossSpectrumAnalyzerDialog;
  TFileProcessorEvent FOnFileProcessed;
  TWorkerSet FWork;
  // Batch file processing
  TBatchOptions* FOptions = nullptr;
  std::unique_ptr<TSignalTimer> FFileProcessingTimer;
  std::vector<std::unique_ptr<TFileProcessor>> FProcessors;
  int FThreadCount = 0;
  int FFilesStarted = 0;
  bool FBatchRunning = false;
  TFileRunErrors FRunErrors;
  std::set<std::string> FClaimed;  // destinations given to files of this batch
};

/// The spectrogram of one slot's selection: frames of the slot's frame length cut from the
/// selection, each frame's spectrum appended to the slot's spectrogram in time order. The run
/// goes on the worker of ComputeSpectrogramThread; its progress shows on the main form's panel.
/// Item i of every list belongs to slot i.
class TSpectrogramProcessing {
public:
  TSpectrogramProcessing();
  /// Stops a run first (its graph goes with the holder).
  ~TSpectrogramProcessing();

  /// Binds the slot list and gives every list one item per slot; new analyzers keep their
  /// component defaults.
  void SetSlotList(TSlotList* Slots);
  TSlotList* SlotList() const { return FSlotList; }
  /// The panel the runs show their progress on without a host (the main form's); nullptr: none.
  void SetProgressPanel(TKalPositionPanel* Panel) { FPanelHost.SetPanel(Panel); }
  TKalPositionPanel* ProgressPanel() const { return FPanelHost.Panel(); }
  /// Where progress and the wait cursor go (the main form); nullptr: the progress panel and the
  /// application's cursor.
  void SetHost(THolderHost* Host) { FHost = Host; }
  /// The host in use.
  THolderHost& Host() { return FHost ? *FHost : FPanelHost; }
  /// Called on the main thread when a run has ended (completed, stopped or failed); Sender is
  /// ComputeSpectrogramThread.
  void SetOnSpectrogramDone(std::function<void(TObject* Sender)> Value) { FOnSpectrogramDone = std::move(Value); }
  const std::function<void(TObject* Sender)>& OnSpectrogramDone() const { return FOnSpectrogramDone; }

  /// Starts the spectrogram of slot SlotIndex and returns at once; nothing while a run is active
  /// or before a slot list is bound.
  void Start(int SlotIndex);
  /// Ends a run after its current frame (the frames computed so far stay) and stops the other
  /// background work listed in Work.
  void Stop();
  /// True while a run is active.
  bool Running() const { return !FComputeSpectrogramThread->Stopped(); }
  /// Slot of the current or last run.
  int SlotIndex() const { return FSlotIndex; }
  /// Why the last run ended before the end of its selection (the message of the error that
  /// stopped it); empty while it runs and after a run that completed or was stopped by the user.
  const std::string& RunError() const { return FRunError; }

  TSignalReadList* SignalReadList() const { return FSignalReadList.get(); }
  TSignalDemuxList* SignalDemuxList() const { return FSignalDemuxList.get(); }
  /// Saved and loaded with the settings file.
  TSpectrumAnalyzerList* SpectrumAnalyzerList() const { return FSpectrumAnalyzerList.get(); }
  /// Read by the spectrogram charts after OnSpectrogramDone.
  TSpectrogramList* SpectrogramList() const { return FSpectrogramList.get(); }
  TKalProgressDialog& ComputeSpectrogramThread() const { return *FComputeSpectrogramThread; }
  /// Further background work that Stop ends too.
  TWorkerSet& Work() { return FWork; }

private:
  class TFrameBatch;
  void ComputeSpectrogramThreadCompute();
  void ComputeSpectrogramThreadProgressUpdate(TKalProgressEvent Event);
  void RunStart();
  void RunEnd();

  int FSlotIndex = 0;
  std::string FRunError;
  /// The spectrogram showed decibels when the run started: it is computed linear and shown in
  /// decibels again at the end.
  bool FShowLogarithmic = false;
  TPanelHolderHost FPanelHost;
  THolderHost* FHost = nullptr;
  TSlotList* FSlotList = nullptr;
  std::function<void(TObject* Sender)> FOnSpectrogramDone;
  std::unique_ptr<TSignalReadList> FSignalReadList;
  std::unique_ptr<TSignalDemuxList> FSignalDemuxList;
  std::unique_ptr<TSpectrumAnalyzerList> FSpectrumAnalyzerList;
  std::unique_ptr<TSpectrogramList> FSpectrogramList;
  std::unique_ptr<TKalProgressDialog> FComputeSpectrogramThread;
  /// The frames of a run computed side by side on the kernel threads; none on one thread.
  std::unique_ptr<TFrameBatch> FBatch;
  TWorkerSet FWork;
};

}  // namespace kalvo
