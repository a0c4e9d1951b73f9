// TKalProgressDialog runs a long computation (OnCompute) on a worker thread of its own while the
// main thread keeps processing events; a timer on the main thread reports progress, and the end
// of the run is delivered on the main thread. With ThreadBypass it runs in the calling thread.
// The worker touches no widget: the optional progress window is driven from the main thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "numeric/component/KalBaseComp.h"
#include "numeric/storage/AbstractKalvo.h"

class QTimer;
class QObject;

namespace kalvo {

/// Phases of a run as OnProgressUpdate reports them.
KALVO_ENUM(TKalProgressEvent, peInit, peCycle, peCleanUp)
/// Priority of the worker thread.
KALVO_ENUM(TThreadPriority, tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical)

class TKalProgressDialog;
/// A phase of a run; Sender is the dialog.
using TProgressUpdateEvent = std::function<void(TObject* Sender, TKalProgressEvent Event)>;
/// An exception of the computation, on the worker thread.
using TKalExceptionThreadEvent = std::function<void(TKalProgressDialog* Sender, const Exception& AException)>;

/// The progress window the dialog shows while a run goes on (a widget of the visual layer).
class TProgressWindow {
public:
  virtual ~TProgressWindow() = default;
  /// Shows the window (not modal), disabling the application's other windows.
  virtual void Show() = 0;
  /// Closes it and enables the other windows again.
  virtual void Close() = 0;
  virtual void SetRange(int Min, int Max) = 0;
  virtual void SetPosition(int Position) = 0;
  /// Bound by the dialog: the window's Cancel button calls it.
  std::function<void()> OnCancel;
};

/// Makes the progress window of a new dialog; none is shown while no maker is installed.
using TProgressWindowMaker = std::function<std::unique_ptr<TProgressWindow>()>;
void SetProgressWindowMaker(TProgressWindowMaker Maker);

/// The worker thread of one run; the thread object is the Sender of OnCleanUp.
class TKalProgressThread : public TObject {
  KALVO_CLASS(TKalProgressThread, TObject)

  TKalProgressThread(TKalProgressDialog& Dialog, std::string Name);
  /// Joins the thread (it has ended or is ending when the dialog lets it go).
  ~TKalProgressThread() override;
  const std::string& ThreadName() const { return FName; }
  /// The id of the worker thread.
  std::thread::id Id() const { return FThread.get_id(); }
  /// Asks the loop to end after the current compute call.
  void Terminate() { FTerminated = true; }
  bool Terminated() const { return FTerminated; }
  /// Applies a priority to the running thread (lowering always works; raising needs rights).
  void SetPriority(TThreadPriority Value);

private:
  void Execute();
  TKalProgressDialog& FDialog;
  std::string FName;
  std::atomic<bool> FTerminated{false};
  std::atomic<int> FTid{0};
  std::thread FThread;
};

/// Runs OnCompute on a worker thread under a progress window.
class TKalProgressDialog : public TKalComponent {
  KALVO_CLASS(TKalProgressDialog, TKalComponent)

  explicit TKalProgressDialog(TComponent* AOwner);
  /// Stops a run (waiting for its end notice), then fires OnBeforeDestroy.
  ~TKalProgressDialog() override;
  static void DeclareProperties(TPropertyBuilder<TKalProgressDialog>& P);

  /// Starts a run; ignored while one is active. With ThreadBypass returns when it is done.
  void Start();
  /// Processes events and sleeps 20 ms at a time while a worker thread exists.
  void WaitFor();
  /// Requests the end of the run and waits for it.
  void Stop();
  /// The Cancel button: requests the end of the run.
  void CancelClick() { FStopped = true; }
  /// Min := AMin, then Max := AMax.
  void SetRange(int32_t AMin, int32_t AMax);

  /// The progress counter (written by the computation, read by the main thread).
  int32_t Counter() const { return FCounter; }
  void SetCounter(int32_t Value) { FCounter = Value; }
  /// True while no run is active and as soon as a stop is requested.
  bool Stopped() const { return FStopped; }
  /// The worker of the running run; nullptr when none.
  TKalProgressThread* Thread() const { return FThread.get(); }
  /// Class and message of the last exception of the computation (cleared when a thread starts).
  const std::string& ExceptionClassName() const { return FExceptionClass; }
  const std::string& ExceptionMessage() const { return FExceptionMessage; }
  TProgressWindow* Window() const { return FWindow.get(); }

  bool FreeOnTerminate() const { return FFreeOnTerminate; }
  void SetFreeOnTerminate(bool Value) { FFreeOnTerminate = Value; }
  bool ThreadBypass() const { return FThreadBypass; }
  void SetThreadBypass(bool Value) { FThreadBypass = Value; }
  int32_t Loops() const { return FLoops; }
  /// Max := Value + Min - 1.
  void SetLoops(int32_t Value) { SetMax(Value + FMin - 1); }
  TThreadPriority ThreadPriority() const { return FThreadPriority; }
  void SetThreadPriority(TThreadPriority Value);
  bool InternalLoop() const { return FInternalLoop; }
  void SetInternalLoop(bool Value) { FInternalLoop = Value; }
  bool InfiniteLoop() const { return FInfiniteLoop; }
  void SetInfiniteLoop(bool Value) { FInfiniteLoop = Value; }
  int32_t Min() const { return FMin; }
  /// Also Max := max(Max, Value) and Loops := Max - Min + 1.
  void SetMin(int32_t Value);
  int32_t Max() const { return FMax; }
  /// Also Min := min(Min, Value) and Loops := Max - Min + 1.
  void SetMax(int32_t Value);
  int32_t UpdateInterval() const { return FUpdateInterval; }
  /// Also the timer's interval.
  void SetUpdateInterval(int32_t Value);
  const std::string& ThreadName() const { return FThreadName; }
  void SetThreadName(const std::string& Value) { FThreadName = Value; }
  bool ShowDialog() const { return FShowDialog; }
  void SetShowDialog(bool Value) { FShowDialog = Value; }
  void SetOnProgressUpdate(TProgressUpdateEvent Value) { OnProgressUpdate = std::move(Value); }
  void SetOnBeforeDestroy(TNotifyEvent Value) { OnBeforeDestroy = std::move(Value); }
  void SetOnCompute(TNotifyEvent Value) { OnCompute = std::move(Value); }

  TNotifyEvent OnCompute;
  TProgressUpdateEvent OnProgressUpdate;
  /// Before the first compute call, only with ThreadBypass.
  TNotifyEvent OnInitialize;
  /// Every timer tick.
  TNotifyEvent OnProgress;
  /// After the last compute call (Sender: the thread object, or the dialog with ThreadBypass).
  TNotifyEvent OnCleanUp;
  TKalExceptionThreadEvent OnException;
  TNotifyEvent OnBeforeDestroy;

private:
  friend class TKalProgressThread;
  void RunInCallingThread();
  /// The compute loop; Worker: also ends when the thread is terminated.
  void ComputeLoop(TKalProgressThread* Worker);
  void TimerTick();
  /// The end of a worker run, on the main thread.
  void ThreadFinished();
  /// Posts ThreadFinished to the main thread (called last by the worker).
  void PostFinished();

  bool FFreeOnTerminate = false;
  bool FThreadBypass = false;
  int32_t FLoops = 1;
  TThreadPriority FThreadPriority = tpNormal;
  bool FInternalLoop = true;
  bool FInfiniteLoop = false;
  int32_t FMin = 0;
  int32_t FMax = 0;
  int32_t FUpdateInterval = 200;
  std::string FThreadName;
  bool FShowDialog = false;
  std::atomic<int32_t> FCounter{0};
  std::atomic<bool> FStopped{true};
  std::string FExceptionClass;
  std::string FExceptionMessage;
  std::unique_ptr<QObject> FNotifier;  // lives on the main thread: target of the end notice
  std::unique_ptr<QTimer> FTimer;
  std::unique_ptr<TProgressWindow> FWindow;
  std::unique_ptr<TKalProgressThread> FThread;
};

}  // namespace kalvo
