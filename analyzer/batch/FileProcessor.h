// TFileProcessor runs one batch operation on one file at a time: it streams the source file
// block by block through a small graph (reader → optional expression on every block → one
// demultiplexer per channel → the kind's components → writer) into the destination file, on a
// worker thread of its own. The kinds (FileProcessorKinds.h) change the middle of the graph.
//
//   TFileRateConverter p;            // any kind; the batch driver keeps a pool of them
//   p.SetFactor(0.5f);
//   p.SetRunErrors(&errors);         // failed or cancelled files are listed here
//   p.Process("in.wav", "out.wav");  // returns at once; the worker runs the file
//   while (!p.IsIdle()) ...          // the main thread keeps processing events
//
// Every processor owns its graph, files and expression evaluator; processors of a pool share
// nothing, so they run side by side. Configuration happens on the main thread while idle.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analyzer/batch/ProcessMode.h"
#include "analyzer/batch/RunErrors.h"
#include "expr/KalExpression.h"
#include "signal/processing/Demux.h"
#include "signalio/progress/ProgressDialog.h"
#include "signalio/writer/SignalWrite.h"

namespace kalvo {

class TKalPositionPanel;
class TFileProcessor;

/// A progress phase of a file processor; Sender is the processor.
using TFileProcessorEvent = std::function<void(TObject* Sender, TKalProgressEvent Phase)>;

/// How the last run of a processor ended.
KALVO_ENUM(TFileRunResult, frNone, frDone, frFailed, frCancelled)

/// Base of the batch file operations.
class TFileProcessor : public TPersistent {
  KALVO_CLASS(TFileProcessor, TPersistent)

  /// Empty lists, the worker (idle) and the expression evaluator; ScaleFactor 1, source
  /// precision matched, selection 0 .. -1, every channel.
  TFileProcessor();
  /// Waits (processing events) until a running file has finished, then frees the graph.
  ~TFileProcessor() override;

  // ---- Virtual operations ----

  /// Called in the clean-up phase of every run; the statistics kinds complete their figures.
  virtual void Finish();
  /// One step of the worker: pulls the writers once; the end of the source ends the run.
  virtual void ProcessStep();
  /// The worker's progress handler (main thread).
  virtual void ProgressUpdate(TObject* Sender, TKalProgressEvent Phase);
  /// Values per read block, channels together: 16 .. 8192 samples per channel, a power of two,
  /// at least NextPow2(Factor) (or of 1/Factor) so that a rate change gives output every block.
  virtual int32_t BlockLength(float Factor);
  /// Connects the kind's components; empty here.
  virtual void Setup();
  /// Output rate over input rate; 1.
  virtual float RateFactor();
  /// Progress of the current file, percent.
  virtual float PercentDone();
  /// Configures the graph for SourceFile and starts the worker; returns at once. Raises
  /// "Thread is still running!", "Destination filename must be specified!", "File extension
  /// must be specified: <DestFile> !", the reader's errors, and "Destination file already
  /// exists: <name> !" for any file the run would write (a run never replaces a file).
  virtual void Process(const std::string& SourceFile, const std::string& DestFile);
  /// As Process for the kinds that read every file of the list at once (the multiplexer).
  virtual void ProcessFiles(const std::vector<std::string>& Files, const std::string& DestFile);

  // ---- Other operations ----

  /// Item 0 of Readers / Writers, added when the list is empty.
  TSignalRead* Reader();
  TSignalWrite* Writer();
  /// No run is active: not started, or the clean-up phase of the last run has been done.
  bool IsIdle() const { return !FRunning; }
  /// Cancels a running file: the worker ends after its current step, the partial destination
  /// files are deleted and the run is reported as cancelled. Waits (processing events) for the
  /// clean-up phase. Nothing when idle.
  void Stop();
  /// Waits, processing events, until the processor is idle.
  void WaitFor();
  /// Destination of the last Process.
  const std::string& GetDestinationFileName() const { return FDestinationFileName; }
  /// Every file the last run writes (the destination, or one per channel for the demultiplexer).
  const std::vector<std::string>& OutputFiles() const { return FOutputFiles; }
  /// How the last run ended, and why when it did not complete.
  TFileRunResult LastRunResult() const { return FLastRunResult; }
  const std::string& LastRunError() const { return FLastRunError; }
  /// Where failed and cancelled runs are listed (main thread); nullptr: nowhere.
  void SetRunErrors(TFileRunErrors* Value) { FRunErrors = Value; }
  TFileRunErrors* RunErrors() const { return FRunErrors; }

  /// A reader's OnAfterUpdate (Sender the reader; nullptr: reader 0): applies MathExpression to
  /// its block (all channels interleaved, after ScaleFactor, before demultiplexing).
  void ApplyExpression(TObject* Sender);
  /// A writer's OnBeforeUpdate (Sender the writer; nullptr: writer 0): with UseOutputRate the
  /// destination carries OutputRate.
  void ApplyOutputRate(TObject* Sender = nullptr);

  // ---- Parts of the graph ----

  TSignalReadList* Readers() const { return FReaders.get(); }
  TSignalDemuxList* Demuxes() const { return FDemuxes.get(); }
  TSignalWriteList* Writers() const { return FWriters.get(); }
  TKalProgressDialog* ProgressDialog() const { return FProgressDialog.get(); }
  TKalExpression* Expression() const { return FExpression.get(); }

  // ---- Settings (plain setters, no checks) ----

  TKalPositionPanel* ProgressPanel() const { return FProgressPanel; }
  void SetProgressPanel(TKalPositionPanel* Value) { FProgressPanel = Value; }
  const TFileProcessorEvent& OnProgress() const { return FOnProgress; }
  void SetOnProgress(TFileProcessorEvent Value) { FOnProgress = std::move(Value); }
  const std::string& DestinationPath() const { return FDestinationPath; }
  const std::string& DestinationExt() const { return FDestinationExt; }
  const std::string& DestinationName() const { return FDestinationName; }
  const std::string& DestinationFileName() const { return FDestinationFileName; }
  const std::string& SourceFileName() const { return FSourceFileName; }
  float ScaleFactor() const { return FScaleFactor; }
  void SetScaleFactor(float Value) { FScaleFactor = Value; }
  const std::string& MathExpression() const { return FMathExpression; }
  void SetMathExpression(const std::string& Value) { FMathExpression = Value; }
  TPrecision Precision() const { return FPrecision; }
  void SetPrecision(TPrecision Value) { FPrecision = Value; }
  bool MatchSourcePrecision() const { return FMatchSourcePrecision; }
  void SetMatchSourcePrecision(bool Value) { FMatchSourcePrecision = Value; }
  int32_t SelectionStart() const { return FSelectionStart; }
  void SetSelectionStart(int32_t Value) { FSelectionStart = Value; }
  int32_t SelectionStop() const { return FSelectionStop; }
  void SetSelectionStop(int32_t Value) { FSelectionStop = Value; }
  const std::string& ReFormat() const { return FReFormat; }
  void SetReFormat(const std::string& Value) { FReFormat = Value; }
  const std::string& ImFormat() const { return FImFormat; }
  void SetImFormat(const std::string& Value) { FImFormat = Value; }
  /// Tag: the analyzer slot the source came from.
  int SourceSlot() const { return FSourceSlot; }
  void SetSourceSlot(int Value) { FSourceSlot = Value; }
  /// -1: every channel of the source.
  int32_t Channel() const { return FChannel; }
  float OutputRate() const { return FOutputRate; }
  void SetOutputRate(float Value) { FOutputRate = Value; }
  bool UseOutputRate() const { return FUseOutputRate; }
  void SetUseOutputRate(bool Value) { FUseOutputRate = Value; }

protected:
  /// The precision a destination takes: the source's (reader 0) when matched, else Precision.
  TPrecision DestinationPrecision();
  /// Steps 1-3 of Process: the running and name checks, and the destination name parts.
  void CheckAndSplitDestination(const std::string& DestFile, const char* ExtMessage);
  /// Lists every writer's file name as the run's outputs and refuses any that exists already.
  void ClaimOutputs();
  /// Sets R's block length and reads its first block at the selection start (0 when negative);
  /// a selection shorter than one block is read as one shortened block.
  static void StartReading(TSignalRead& R, int32_t Length);
  /// Starts the worker for a configured graph.
  void StartRun();
  /// Ends the current run from the worker: the source has been read to its end.
  void EndOfSource();
  /// Every component of the graph (from the writers and the demultiplexers up to the readers)
  /// forgets the data-ready flags and end states of an earlier run: a new run or pass starts
  /// with nothing delivered.
  void ResetGraphFlow();
  /// Closes every file of the graph (reader and writers); used when a start fails.
  void CloseFiles();
  /// Connects the writer to a multiplexer over the component list that takes the demultiplexers.
  void ConnectThroughList(TSignalMux& Mux, TAnalysisList& List);

  std::unique_ptr<TSignalReadList> FReaders;
  std::unique_ptr<TSignalDemuxList> FDemuxes;
  std::unique_ptr<TSignalWriteList> FWriters;
  std::unique_ptr<TKalProgressDialog> FProgressDialog;
  TKalPositionPanel* FProgressPanel = nullptr;
  TFileProcessorEvent FOnProgress;
  std::string FDestinationPath;
  std::string FDestinationExt;
  std::string FDestinationName;
  std::string FDestinationFileName;
  std::string FSourceFileName;
  float FScaleFactor = 1;
  std::unique_ptr<TKalExpression> FExpression;
  TValueRec* FExpressionInput = nullptr;
  std::string FMathExpression;
  TNotifyEvent FSavedAfterUpdate;
  TPrecision FPrecision = prDouble;
  bool FMatchSourcePrecision = true;
  int32_t FSelectionStop = -1;
  int32_t FSelectionStart = 0;
  std::string FReFormat;
  std::string FImFormat;
  int FSourceSlot = 0;
  int32_t FChannel = -1;
  float FOutputRate = 0;
  bool FUseOutputRate = false;

  /// A reader's OnAfterUpdate while a file runs: the expression, then the published progress.
  virtual void BlockRead(TObject* Sender);

private:
  void CleanUp();

protected:
  /// Progress of the current file in percent, published by the worker for the main thread.
  std::atomic<float> FPercentDone{0};

private:
  bool FRunning = false;
  bool FCursorSet = false;
  std::atomic<bool> FReachedEnd{false};
  std::atomic<bool> FCancelled{false};
  std::vector<std::string> FOutputFiles;
  TFileRunResult FLastRunResult = frNone;
  std::string FLastRunError;
  TFileRunErrors* FRunErrors = nullptr;
};

/// A new processor of class Kind (TFileProcessor or a kind); EKalvoException when Kind is not one.
std::unique_ptr<TFileProcessor> CreateFileProcessor(const TClassInfo& Kind);

}  // namespace kalvo
