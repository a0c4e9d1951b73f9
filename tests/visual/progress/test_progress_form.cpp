// The progress window of a running dialog: shown while the worker runs with the other windows
// disabled, Cancel stops the run, everything enabled again at the end.
#include <gtest/gtest.h>

#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <thread>

#include "platform/qt/WaitEvents.h"
#include "tests/platform/qt/QtTestApp.h"
#include "visual/progress/ProgressForm.h"

namespace kalvo {
namespace {

TEST(ProgressForm, ShownWhileRunningCancelEndsTheRunAndTheOtherWindowsComeBack) {
  test::QtApp();
  InstallProgressForm();
  QWidget main;
  main.show();
  TKalProgressDialog d(nullptr);
  d.SetShowDialog(true);
  d.SetInfiniteLoop(true);
  d.SetRange(0, 9);
  d.SetUpdateInterval(5);
  std::atomic<int> calls{0};
  d.OnCompute = [&](TObject*) {
    ++calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  auto* form = dynamic_cast<TKalProgressForm*>(d.Window());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), "Processing");
  EXPECT_EQ(form->CancelButton()->text(), "&Cancel");
  EXPECT_EQ(form->CancelButton()->size(), QSize(80, 24));
  d.Start();
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(main.isEnabled());
  ASSERT_TRUE(WaitWithEvents([&] { return calls > 20; }, 2, 30000));  // a minute of rounds: a hang guard only
  QTest::mouseClick(form->CancelButton(), Qt::LeftButton);
  EXPECT_TRUE(d.Stopped());
  d.WaitFor();
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(main.isEnabled());
  // Under InfiniteLoop the bar cycles through Loops - 1 positions.
  EXPECT_LT(form->ProgressBar()->value(), 9);
  SetProgressWindowMaker(nullptr);
}

}  // namespace
}  // namespace kalvo
