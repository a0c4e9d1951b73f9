/*
 * Runs a long computation through OnCompute on a worker thread, or in the calling thread when
 * bypassed, while a timer reports progress to handlers and an optional window. Start launches the
 * worker, whose Execute goes through ComputeLoop and finally queues a notice. That notice brings
 * ThreadFinished to the thread that owns FNotifier, where the timer stops, the worker is joined
 * and the clean-up handlers run. The two sides share FStopped, FCounter and the worker's
 * terminated flag, so a run ends only between OnCompute calls unless the handler itself returns
 * early.
 */
#include "signalio/progress/ProgressDialog.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>
#include <cxxabi.h>
#include <mutex>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <typeinfo>
#include <unistd.h>

#include "numeric/Kalvo.h"
#include "platform/qt/WaitEvents.h"

namespace kalvo {

namespace {

std::mutex MakerLock;
// Hands out a reference to shared state, so callers hold MakerLock while they use it. The
// function-local static exists from the first call, whatever the order of static initialisation.
TProgressWindowMaker& WindowMaker() {
  static TProgressWindowMaker maker;
  return maker;
}

/// The class name of an exception object, without the namespace.
std::string ClassNameOf(const std::exception& E) {
  int status = 0;
  // The demangled name is malloc'd and belongs to the caller, hence the free below, which also
  // accepts null. "kalvo::Exception" loses its first 7 characters and becomes "Exception".
  char* name = abi::__cxa_demangle(typeid(E).name(), nullptr, nullptr, &status);
  std::string r = status == 0 && name ? name : typeid(E).name();
  std::free(name);
  if (r.rfind("kalvo::", 0) == 0) r.erase(0, 7);
  return r;
}

}  // namespace

void SetProgressWindowMaker(TProgressWindowMaker Maker) {
  std::lock_guard<std::mutex> g(MakerLock);
  WindowMaker() = std::move(Maker);
}

// ---- The worker thread ----------------------------------------------------------------------

TKalProgressThread::TKalProgressThread(TKalProgressDialog& Dialog, std::string Name)
    : FDialog(Dialog), FName(std::move(Name)) {
  // The thread starts running inside the constructor, so everything Execute reads from the dialog
  // must be set before this object is created.
  FThread = std::thread([this] { Execute(); });
}

TKalProgressThread::~TKalProgressThread() {
  // Destroying a std::thread that is still joinable ends the program, so the destructor blocks
  // until Execute has returned.
  if (FThread.joinable()) FThread.join();
}

void TKalProgressThread::SetPriority(TThreadPriority Value) {
  static const int nice[] = {19, 10, 5, 0, -5, -10, -20};
  // The enum value indexes the table, so both must keep the same order. FTid is 0 until Execute
  // has stored it; a call before that changes nothing here.
  if (const int tid = FTid) setpriority(PRIO_PROCESS, id_t(tid), nice[Value]);  // refused raises are ignored
}

void TKalProgressThread::Execute() {
  FTid = int(syscall(SYS_gettid));
  if (FName.empty()) FName = "Kalvo Thread (unnamed)";
  // The kernel keeps 15 characters of a thread's name.
  pthread_setname_np(pthread_self(), FName.substr(0, 15).c_str());
  // Picks up a priority that was chosen before the thread had an id and so could not be applied by
  // SetPriority.
  if (FDialog.FThreadPriority != tpNormal) SetPriority(FDialog.FThreadPriority);
  const bool marked = KalvoController && KalvoController->MarkThread();
  try {
    FDialog.ComputeLoop(this);
  } catch (const std::exception& e) {
    // The run ends; the exception is reported on this thread and never reaches the main thread.
    FDialog.FExceptionClass = ClassNameOf(e);
    FDialog.FExceptionMessage = e.what();
    Terminate();
    if (FDialog.OnException) {
      // Handlers take the library's Exception, so any other std::exception is wrapped and keeps
      // only its message; its class name survives in FExceptionClass.
      if (const auto* ke = dynamic_cast<const Exception*>(&e))
        FDialog.OnException(&FDialog, *ke);
      else
        FDialog.OnException(&FDialog, Exception(e.what()));
    }
  }
  if (marked) {
    try {
      KalvoController->UnMarkThread();
    } catch (const Exception&) {
      // Objects still taken from the pool: they stay with it; the run has ended anyway.
    }
  }
  // Set before the notice is queued, so Stop sees that the work is over and does not wait.
  Terminate();
  FDialog.PostFinished();
}

// ---- The dialog -----------------------------------------------------------------------------

TKalProgressDialog::TKalProgressDialog(TComponent* AOwner)
    : TKalComponent(AOwner), FNotifier(std::make_unique<QObject>()), FTimer(std::make_unique<QTimer>()) {
  FTimer->setInterval(FUpdateInterval);
  QObject::connect(FTimer.get(), &QTimer::timeout, FNotifier.get(), [this] { TimerTick(); });
  {
    std::lock_guard<std::mutex> g(MakerLock);
    if (WindowMaker()) FWindow = WindowMaker()();
  }
  if (FWindow) {
    FWindow->SetRange(FMin, FMax);
    FWindow->SetPosition(FMin);
    FWindow->OnCancel = [this] { CancelClick(); };
  }
}

TKalProgressDialog::~TKalProgressDialog() {
  Stop();
  WaitFor();  // a run that has ended but whose notice is still queued
  FTimer.reset();
  FWindow.reset();
  if (OnBeforeDestroy) OnBeforeDestroy(this);
}

void TKalProgressDialog::DeclareProperties(TPropertyBuilder<TKalProgressDialog>& P) {
  P.Bool("FreeOnTerminate", &TKalProgressDialog::FreeOnTerminate, &TKalProgressDialog::SetFreeOnTerminate);
  P.Bool("ThreadBypass", &TKalProgressDialog::ThreadBypass, &TKalProgressDialog::SetThreadBypass);
  P.Int("Loops", &TKalProgressDialog::Loops, &TKalProgressDialog::SetLoops, 1);
  P.Enum("ThreadPriority", &TKalProgressDialog::ThreadPriority, &TKalProgressDialog::SetThreadPriority, tpNormal);
  P.Event("OnCompute");
  P.Event("OnProgressUpdate");
  P.Event("OnInitialize");
  P.Event("OnProgress");
  P.Event("OnCleanUp");
  P.Bool("InternalLoop", &TKalProgressDialog::InternalLoop, &TKalProgressDialog::SetInternalLoop);
  P.Bool("InfiniteLoop", &TKalProgressDialog::InfiniteLoop, &TKalProgressDialog::SetInfiniteLoop);
  P.Int("Min", &TKalProgressDialog::Min, &TKalProgressDialog::SetMin);
  P.Int("Max", &TKalProgressDialog::Max, &TKalProgressDialog::SetMax);
  P.Int("UpdateInterval", &TKalProgressDialog::UpdateInterval, &TKalProgressDialog::SetUpdateInterval, 200);
  P.String("ThreadName", &TKalProgressDialog::ThreadName, &TKalProgressDialog::SetThreadName);
  P.Bool("ShowDialog", &TKalProgressDialog::ShowDialog, &TKalProgressDialog::SetShowDialog);
  P.Event("OnException");
  P.Event("OnBeforeDestroy");
}

// Raises Max when needed so that Min <= Max holds, and counts both ends: 0 to 9 gives 10 loops.
void TKalProgressDialog::SetMin(int32_t Value) {
  FMin = Value;
  FMax = std::max(FMax, Value);
  FLoops = FMax - FMin + 1;
}

void TKalProgressDialog::SetMax(int32_t Value) {
  FMax = Value;
  FMin = std::min(FMin, Value);
  FLoops = FMax - FMin + 1;
}

// Max is applied last and wins over a conflicting Min: SetRange(10, 5) ends as 5 to 5, one loop.
void TKalProgressDialog::SetRange(int32_t AMin, int32_t AMax) {
  SetMin(AMin);
  SetMax(AMax);
}

void TKalProgressDialog::SetUpdateInterval(int32_t Value) {
  FUpdateInterval = Value;
  FTimer->setInterval(std::max(0, Value));
}

void TKalProgressDialog::SetThreadPriority(TThreadPriority Value) {
  FThreadPriority = Value;
  if (FThread) FThread->SetPriority(Value);
}

void TKalProgressDialog::ComputeLoop(TKalProgressThread* Worker) {
  if (!FInternalLoop) {
    if (OnCompute) OnCompute(this);
    return;
  }
  // Max is inclusive: with Min 0 and Max 2, OnCompute runs for counters 0, 1 and 2, then the loop
  // breaks with the counter still at 2.
  while (!FStopped && !(Worker && Worker->Terminated())) {
    if (OnCompute) OnCompute(this);
    if (FInfiniteLoop || FCounter < FMax)
      FCounter += 1;
    else
      break;
  }
}

void TKalProgressDialog::Start() {
  // A Start during a run is ignored, so at most one worker exists at a time.
  if (!FStopped) return;
  FCounter = FMin;
  FStopped = false;
  if (FWindow) {
    FWindow->SetRange(FMin, FMax);
    FWindow->SetPosition(FMin);
  }
  // The bypass path returns only when the work is done and uses neither the timer nor the window's
  // Show.
  if (FThreadBypass) {
    RunInCallingThread();
    return;
  }
  try {
    FTimer->start(std::max(0, FUpdateInterval));
    if (OnProgressUpdate) OnProgressUpdate(this, peInit);
    if (FShowDialog && FWindow) FWindow->Show();
  } catch (...) {
    // Nothing has started: the dialog is idle again and the caller learns why.
    FTimer->stop();
    if (FShowDialog && FWindow) FWindow->Close();
    FStopped = true;
    throw;
  }
  FExceptionClass.clear();
  FExceptionMessage.clear();
  FThread = std::make_unique<TKalProgressThread>(*this, FThreadName.empty() ? Name() : FThreadName);
}

void TKalProgressDialog::RunInCallingThread() {
  // An exception passes to the caller and leaves Stopped false (the run did not finish).
  if (OnProgressUpdate) OnProgressUpdate(this, peInit);
  if (OnInitialize) OnInitialize(this);
  ComputeLoop(nullptr);
  FStopped = true;
  if (OnProgressUpdate) OnProgressUpdate(this, peCleanUp);
  if (OnCleanUp) OnCleanUp(this);
}

// FThread is cleared only by ThreadFinished, which arrives as a queued event, so the wait must
// keep processing events; a plain sleep would never end.
void TKalProgressDialog::WaitFor() {
  while (FThread) ProcessEventsAndSleep(20);
}

void TKalProgressDialog::Stop() {
  FStopped = true;
  if (FThread && !FThread->Terminated()) {
    FThread->Terminate();
    WaitFor();
  }
}

void TKalProgressDialog::TimerTick() {
  if (OnProgressUpdate) OnProgressUpdate(this, peCycle);
  if (OnProgress) OnProgress(this);
  if (FShowDialog && FWindow) {
    if (FInfiniteLoop) {
      FWindow->SetRange(FMin, FMax);
      // With Min = Max there is no cycle to show: the bar stays at Min.
      FWindow->SetPosition(FLoops > 1 ? FCounter % (FLoops - 1) : FMin);
    } else {
      FWindow->SetPosition(FCounter);
    }
  }
}

void TKalProgressDialog::PostFinished() {
  // Called on the worker; the queued connection moves the call to FNotifier's thread, because
  // joining the worker from itself would deadlock.
  QMetaObject::invokeMethod(FNotifier.get(), [this] { ThreadFinished(); }, Qt::QueuedConnection);
}

void TKalProgressDialog::ThreadFinished() {
  FTimer->stop();
  if (FShowDialog && FWindow) FWindow->Close();
  FStopped = true;
  // Emptying FThread first releases WaitFor and lets a handler below call Start again, while the
  // local pointer keeps the old thread object alive as OnCleanUp's sender.
  std::unique_ptr<TKalProgressThread> thread = std::move(FThread);  // joins when it goes
  if (OnProgressUpdate) OnProgressUpdate(this, peCleanUp);
  if (OnCleanUp) OnCleanUp(thread.get());
  thread.reset();
  // Must stay the last statement, since no member may be touched after it.
  if (FFreeOnTerminate) delete this;
}

}  // namespace kalvo
