// The position panel: its range setters keep position and span inside the range, and the mouse
// either drags the slider or moves it to the pressed value.
#include <gtest/gtest.h>

#include <QTest>

#include "tests/visual/FormsFixture.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {
namespace {

using PositionPanelTest = test::FormsTest;

struct TPanelCase {
  const char* What;
  std::function<void(TKalPositionPanel&)> Act;
  double Min, Max, Position, Span;
};

TEST_F(PositionPanelTest, SettersKeepPositionAndSpanInsideTheRange) {
  const TPanelCase cases[] = {
      {"new panel", [](TKalPositionPanel&) {}, 0, 100, 0, 100},
      {"position near the end shrinks the span",
       [](TKalPositionPanel& p) {
         p.SetSliderSpan(10);
         p.SetSliderPosition(95);
       },
       0, 100, 95, 5},
      {"the span only shrinks",
       [](TKalPositionPanel& p) {
         p.SetSliderSpan(10);
         p.SetSliderPosition(95);
         p.SetSliderPosition(20);
       },
       0, 100, 20, 5},
      {"position below the minimum",
       [](TKalPositionPanel& p) {
         p.SetSliderSpan(10);
         p.SetSliderPosition(-3);
       },
       0, 100, 0, 10},
      {"negative maximum", [](TKalPositionPanel& p) { p.SetSliderMax(-1); }, 0, 0, 0, 0},
      {"minimum above the maximum raises the maximum",
       [](TKalPositionPanel& p) { p.SetSliderMin(150); }, 150, 150, 150, 0},
      {"range from the minimum",
       [](TKalPositionPanel& p) {
         p.SetSliderMin(50);
         p.SetSliderRange(20);
       },
       50, 70, 50, 20},
      {"span beyond the end", [](TKalPositionPanel& p) {
         p.SetSliderPosition(60);
         p.SetSliderSpan(80);
       }, 0, 100, 60, 40},
      {"values pass through single precision", [](TKalPositionPanel& p) { p.SetSliderPosition(0.1); }, 0, 100,
       static_cast<double>(0.1f), static_cast<double>(100 - 0.1f)},
  };
  for (const auto& c : cases) {
    TKalPositionPanel p;
    c.Act(p);
    EXPECT_EQ(p.SliderMin(), c.Min) << c.What;
    EXPECT_EQ(p.SliderMax(), c.Max) << c.What;
    EXPECT_EQ(p.SliderRange(), c.Max - c.Min) << c.What;
    EXPECT_EQ(p.SliderPosition(), c.Position) << c.What;
    EXPECT_FLOAT_EQ(p.SliderSpan(), c.Span) << c.What;
  }
}

TEST_F(PositionPanelTest, PressMovesTheSliderDragMovesItByTheMouseTravel) {
  TKalPositionPanel p;
  p.resize(100, 15);
  p.SetSliderMin(50);
  p.SetSliderMax(150);
  p.SetSliderSpan(10);
  int changes = 0, sets = 0;
  p.OnChangePosition = [&](QWidget*) { ++changes; };
  p.OnSetPosition = [&](QWidget*) { ++sets; };
  p.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&p, 60000));
  // A press beside the slider moves it there: x = 50 of 100 pixels is the value 100.
  QTest::mouseClick(&p, Qt::LeftButton, {}, QPoint(50, 7));
  EXPECT_EQ(p.SliderPosition(), 100);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(sets, 1);
  // A press on the slider grabs it; the slider moves by the mouse travel.
  QTest::mousePress(&p, Qt::LeftButton, {}, QPoint(55, 7));
  EXPECT_EQ(p.SliderPosition(), 100);
  QMouseEvent move(QEvent::MouseMove, QPointF(75, 7), p.mapToGlobal(QPointF(75, 7)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&p, &move);
  EXPECT_EQ(p.SliderPosition(), 120);
  QTest::mouseRelease(&p, Qt::LeftButton, {}, QPoint(75, 7));
  EXPECT_EQ(sets, 2);
  // With the mouse cancelled nothing moves.
  p.SetCancelMouse(true);
  QTest::mouseClick(&p, Qt::LeftButton, {}, QPoint(5, 7));
  EXPECT_EQ(p.SliderPosition(), 120);
  EXPECT_EQ(sets, 2);
}

}  // namespace
}  // namespace kalvo
