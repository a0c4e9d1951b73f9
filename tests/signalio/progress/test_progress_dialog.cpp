// The progress dialog's worker: the compute loop, cancelling, exceptions on the worker, runs in
// the calling thread, and the end of a run delivered on the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

#include "platform/qt/WaitEvents.h"
#include "signalio/progress/ProgressDialog.h"
#include "tests/platform/qt/QtTestApp.h"

namespace kalvo {
namespace {

/// What a run reported, in order ("init", "compute 3", "cleanup", ...), and on which threads.
struct TRunLog {
  // Guards Events, which the worker and the main thread both append to. ComputeThread and
  // ComputeThreadName are written without it, so the tests read them only once the run has ended.
  std::mutex Lock;
  std::vector<std::string> Events;
  std::thread::id ComputeThread;
  std::string ComputeThreadName;
  void Add(const std::string& E) {
    std::lock_guard<std::mutex> g(Lock);
    Events.push_back(E);
  }
  // Returns a copy made under the lock, so a test can poll the log while the worker is still
  // adding to it.
  std::vector<std::string> Get() {
    std::lock_guard<std::mutex> g(Lock);
    return Events;
  }
};

/// A dialog with every event logged; Compute runs inside OnCompute with the call number (1...).
void Wire(TKalProgressDialog& D, TRunLog& Log, std::function<void(int)> Compute = nullptr) {
  // Held by shared pointer because the handler outlives this function. The count belongs to the
  // wiring, not to a run: a second Start goes on from the last number.
  auto calls = std::make_shared<std::atomic<int>>(0);
  D.OnCompute = [&D, &Log, calls, Compute](TObject*) {
    const int n = ++*calls;
    Log.ComputeThread = std::this_thread::get_id();
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    Log.ComputeThreadName = name;
    // Logs the dialog's counter, not the call number: with a range from 0, the third call is
    // "compute 2". It is logged before Compute runs, so a call that throws still leaves its entry.
    Log.Add("compute " + std::to_string(D.Counter()));
    if (Compute) Compute(n);
  };
  D.OnProgressUpdate = [&Log](TObject*, TKalProgressEvent E) {
    if (E != peCycle) Log.Add(E == peInit ? "init" : "cleanup");
  };
  // The sender tells the two modes apart: the dialog itself after a run in the calling thread,
  // another object after a run on a worker.
  D.OnCleanUp = [&Log, &D](TObject* Sender) { Log.Add(Sender == &D ? "OnCleanUp dialog" : "OnCleanUp thread"); };
  D.OnInitialize = [&Log](TObject*) { Log.Add("OnInitialize"); };
}

// Both ends are included: Computes(0, 9) gives ten entries.
std::vector<std::string> Computes(int From, int To) {
  std::vector<std::string> r;
  for (int i = From; i <= To; ++i) r.push_back("compute " + std::to_string(i));
  return r;
}

std::vector<std::string> Cat(std::vector<std::string> A, const std::vector<std::string>& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

class ProgressDialogTest : public ::testing::Test {
protected:
  void SetUp() override { test::QtApp(); }
};

TEST_F(ProgressDialogTest, RangeSettersKeepLoopsMinAndMaxConsistent) {
  TKalProgressDialog d(nullptr);
  // With Min at 0, five loops put Max at 0 + 5 - 1 = 4. A Min of 10 then lies above Max and pulls
  // it up to 10, leaving one loop; a Max of 3 pulls Min down the same way. The range -2 to 7
  // counts 7 + 2 + 1 = 10 loops.
  d.SetLoops(5);
  EXPECT_EQ(d.Max(), 4);
  d.SetMin(10);
  EXPECT_EQ(d.Max(), 10);
  EXPECT_EQ(d.Loops(), 1);
  d.SetMax(3);
  EXPECT_EQ(d.Min(), 3);
  d.SetRange(-2, 7);
  EXPECT_EQ(d.Loops(), 10);
}

TEST_F(ProgressDialogTest, TenCountsGiveTenCallsOnANamedWorkerAndTheEndArrivesOnTheMainThread) {
  for (bool bypass : {false, true}) {
    SCOPED_TRACE(bypass ? "calling thread" : "worker");
    TRunLog log;
    TKalProgressDialog d(nullptr);
    d.SetName("Builder");
    d.SetThreadBypass(bypass);
    d.SetRange(0, 9);
    std::thread::id cleanupThread;
    Wire(d, log);
    // Replaces the handler that Wire installed, so it has to be set after Wire.
    d.OnCleanUp = [&](TObject* Sender) {
      cleanupThread = std::this_thread::get_id();
      log.Add(Sender == &d ? "OnCleanUp dialog" : "OnCleanUp thread");
    };
    d.Start();
    d.WaitFor();
    EXPECT_TRUE(d.Stopped());
    EXPECT_EQ(d.Thread(), nullptr);
    EXPECT_EQ(cleanupThread, std::this_thread::get_id());
    if (bypass) {
      EXPECT_EQ(log.Get(), Cat(Cat({"init", "OnInitialize"}, Computes(0, 9)), {"cleanup", "OnCleanUp dialog"}));
      EXPECT_EQ(log.ComputeThread, std::this_thread::get_id());
    } else {
      EXPECT_EQ(log.Get(), Cat(Cat({"init"}, Computes(0, 9)), {"cleanup", "OnCleanUp thread"}));
      EXPECT_NE(log.ComputeThread, std::this_thread::get_id());
      EXPECT_EQ(log.ComputeThreadName, "Builder");
    }
  }
}

TEST_F(ProgressDialogTest, CancelDuringTheThirdCallEndsAfterItAndCleanUpStillFires) {
  TRunLog log;
  TKalProgressDialog d(nullptr);
  d.SetRange(0, 9);
  // A handshake that pins the cancel inside the third call: the worker reports that it is there,
  // then stays until the main thread has pressed Cancel. Releasing it earlier could let a fourth
  // call start.
  std::atomic<bool> inThird{false}, release{false};
  Wire(d, log, [&](int n) {
    if (n != 3) return;
    inThird = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  d.Start();
  ASSERT_TRUE(WaitWithEvents([&] { return bool(inThird); }, 1, 5000));
  d.CancelClick();  // the main thread presses Cancel while the third call runs
  release = true;
  d.WaitFor();
  EXPECT_EQ(log.Get(), Cat(Cat({"init"}, Computes(0, 2)), {"cleanup", "OnCleanUp thread"}));
}

TEST_F(ProgressDialogTest, AnExceptionInTheFourthCallReachesOnExceptionOnTheWorker) {
  TRunLog log;
  TKalProgressDialog d(nullptr);
  d.SetRange(0, 9);
  Wire(d, log, [](int n) {
    if (n == 4) RaiseKalvoError("Matrix is singular");
  });
  std::thread::id exceptionThread;
  std::string message;
  d.OnException = [&](TKalProgressDialog* Sender, const Exception& E) {
    EXPECT_EQ(Sender, &d);
    exceptionThread = std::this_thread::get_id();
    message = E.Message();
  };
  d.Start();
  // An exception on the worker goes to OnException and is kept as class name and message; waiting
  // does not throw it again.
  EXPECT_NO_THROW(d.WaitFor());
  EXPECT_EQ(message, "Matrix is singular");
  EXPECT_EQ(exceptionThread, log.ComputeThread);
  EXPECT_NE(exceptionThread, std::this_thread::get_id());
  EXPECT_EQ(d.ExceptionClassName(), "EKalvoException");
  EXPECT_EQ(d.ExceptionMessage(), "Matrix is singular");
  // The failing fourth call is the one at counter 3. The clean-up events still follow it.
  EXPECT_EQ(log.Get(), Cat(Cat({"init"}, Computes(0, 3)), {"cleanup", "OnCleanUp thread"}));
}

TEST_F(ProgressDialogTest, StartWhileRunningIsIgnoredAndTicksComeFromTheMainThreadTimer) {
  TRunLog log;
  TKalProgressDialog d(nullptr);
  d.SetRange(0, 1);
  d.SetUpdateInterval(5);
  std::atomic<bool> release{false};
  std::atomic<int> ticks{0};
  std::thread::id tickThread;
  // Both calls are held back until three ticks have been seen; otherwise the short run could end
  // before the timer fires.
  Wire(d, log, [&](int) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  d.OnProgress = [&](TObject*) {
    tickThread = std::this_thread::get_id();
    ++ticks;
  };
  d.Start();
  d.Start();  // ignored: one init, one thread
  ASSERT_TRUE(WaitWithEvents([&] { return ticks >= 3; }, 2, 5000));
  release = true;
  d.WaitFor();
  EXPECT_EQ(tickThread, std::this_thread::get_id());
  EXPECT_EQ(log.Get(), Cat(Cat({"init"}, Computes(0, 1)), {"cleanup", "OnCleanUp thread"}));
}

TEST_F(ProgressDialogTest, InTheCallingThreadAnExceptionPropagatesAndLeavesStoppedFalse) {
  TRunLog log;
  TKalProgressDialog d(nullptr);
  d.SetThreadBypass(true);
  d.SetRange(0, 4);
  bool fail = true;
  int progress = 0;
  Wire(d, log, [&](int n) {
    if (fail && n == 2) RaiseKalvoError("bad block");
  });
  d.OnProgress = [&](TObject*) { ++progress; };
  EXPECT_THROW(d.Start(), EKalvoException);
  EXPECT_FALSE(d.Stopped());
  // The exception leaves Start before the clean-up, so the log ends with the failing call: four
  // entries, the number checked again after the ignored Start.
  EXPECT_EQ(log.Get(), Cat({"init", "OnInitialize"}, Computes(0, 1)));
  d.Start();  // still counts as running: ignored
  EXPECT_EQ(log.Get().size(), 4u);
  // Ends the state of running that the exception left behind, so that the next Start is accepted.
  d.Stop();
  fail = false;
  d.Start();
  EXPECT_TRUE(d.Stopped());
  EXPECT_EQ(progress, 0);  // no timer ticks without a thread
  EXPECT_EQ(log.Get().back(), "OnCleanUp dialog");
}

TEST_F(ProgressDialogTest, DestroyingARunningDialogStopsItAndOneThatFreesItselfGoesAtTheEnd) {
  TRunLog log;
  bool destroyed = false;
  {
    // The log is declared outside this block because the dialog's destructor still adds the
    // clean-up entry to it.
    TKalProgressDialog d(nullptr);
    // The loop has no end of its own, so it is the destructor that stops the run.
    d.SetInfiniteLoop(true);
    Wire(d, log, [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    d.OnBeforeDestroy = [&](TObject*) { destroyed = true; };
    d.Start();
    ASSERT_TRUE(WaitWithEvents([&] { return log.Get().size() > 3; }, 1, 5000));
  }
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(log.Get().back(), "OnCleanUp thread");

  destroyed = false;
  // Never deleted here: the dialog frees itself when its run ends, so the pointer must not be used
  // after Start. The flag set by OnBeforeDestroy is what the test watches instead.
  auto* d = new TKalProgressDialog(nullptr);
  d->SetFreeOnTerminate(true);
  d->SetRange(0, 2);
  d->OnBeforeDestroy = [&](TObject*) { destroyed = true; };
  d->Start();
  EXPECT_TRUE(WaitWithEvents([&] { return destroyed; }, 1, 5000));
}

}  // namespace
}  // namespace kalvo
