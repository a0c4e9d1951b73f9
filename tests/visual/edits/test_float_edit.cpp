// The numeric edit box: values, limits and steps, what may be typed or pasted, the spin button's
// auto-repeat on a test clock, the number-format form and the settings store.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <functional>

#include "numeric/scalar/KalMathText.h"
#include "platform/rtl/SysUtils.h"
#include "tests/visual/FormsFixture.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/edits/KalStepEdit.h"

namespace kalvo {
namespace {

using EditTest = test::FormsTest;

// One row of the table below: what is tried, the steps done on a new box, and the text it should
// show afterwards.
struct TValueCase {
  const char* What;
  // Receives the box by reference and may call several setters; their order is part of the case.
  std::function<void(TKalFloatEdit&)> Act;
  const char* Shown;
};

TEST_F(EditTest, ValuesLimitsAndSteps) {
  const TValueCase cases[] = {
      {"new box", [](TKalFloatEdit&) {}, "0.00"},
      {"one step up", [](TKalFloatEdit& e) { e.UpClick(); }, "0.10"},
      {"one step down", [](TKalFloatEdit& e) { e.DownClick(); }, "-0.10"},
      {"complex value clamped part by part",
       [](TKalFloatEdit& e) {
         // The real part 3 is cut to 2 and the imaginary part -3 to -1, each against its own
         // limits, hence 2.00-1.00i.
         e.SetMinValue("1-1i");
         e.SetMaxValue("2+2i");
         e.SetValue("3-3i");
       },
       "2.00-1.00i"},
      {"limits 0 and 0 set on a value pull it to 0 and then mean no limits",
       [](TKalFloatEdit& e) {
         // A new box already has limits 0 and 0, so 1+1i is accepted; it is the setting of a limit
         // that pulls the value to 0.
         e.SetValue("1+1i");
         e.SetMinValue("0");
         e.SetMaxValue("0");
       },
       "0.00"},
      {"scientific shows 7 significant digits",
       [](TKalFloatEdit& e) {
         // The float nearest to a third is shown as 0.3333333, where the default mask would have
         // left two decimals.
         e.SetScientific(true);
         e.SetPosition(1.0f / 3.0f);
       },
       "0.3333333"},
      {"scientific is only stored until the value changes", [](TKalFloatEdit& e) { e.SetScientific(true); },
       "0.00"},
      {"a new real mask reformats at once", [](TKalFloatEdit& e) { e.SetReFormat("0.0000"); }, "0.0000"},
      {"an unreadable value leaves the box alone",
       [](TKalFloatEdit& e) {
         // The 2 is set first, so that a box left alone can be told from one reset to 0.
         e.SetValue("2");
         e.SetValue("x?");
       },
       "2.00"},
      {"an empty value leaves the box alone",
       [](TKalFloatEdit& e) {
         e.SetValue("2");
         e.SetValue("");
       },
       "2.00"},
      {"a NaN typed below a lower limit becomes the limit",
       [](TKalFloatEdit& e) {
         // Comparisons with NaN are false, so it is neither below nor above a limit; the box must
         // still end on a number, the lower limit.
         e.SetMinValue("13");
         e.SetMaxValue("300");
         e.SetValue("NAN");
       },
       "13.00"},
      {"INF stays under an INF upper limit",
       [](TKalFloatEdit& e) {
         // The lower limit stays 0. INF equals the upper limit, so it is within range and shown as
         // text.
         e.SetMaxValue("INF");
         e.SetScientific(true);
         e.SetValue("INF");
       },
       "INF"},
  };
  // Each case gets a new box, so no limits or masks carry over.
  for (const auto& c : cases) {
    TKalFloatEdit e;
    c.Act(e);
    EXPECT_EQ(e.Value(), c.Shown) << c.What;
  }
}

TEST_F(EditTest, IncrementsAndPositions) {
  TKalFloatEdit e;
  // Equal limits of 0 are the default and stand for an unlimited box.
  EXPECT_EQ(e.MinValue(), "0");
  EXPECT_EQ(e.MaxValue(), "0");
  EXPECT_EQ(e.Increment(), "0.1");
  e.SetIncrement("0");
  // An increment of 0 would make the arrows do nothing, so it is read as 1.
  EXPECT_EQ(e.Increment(), "1");
  e.SetIncrement("2.6+0.4i");
  EXPECT_EQ(e.Increment(), "2.6+0.4i");
  // 2.6 rounds to 3 and 0.4i to 0, so the imaginary part disappears.
  e.SetIntegerIncrement(true);  // rounds the increment at once
  EXPECT_EQ(e.Increment(), "3");
  e.SetIncrement("0.4");  // rounds to 0, which means 1
  EXPECT_EQ(e.Increment(), "1");

  // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2. A value beyond the
  // range of int stops at the largest int instead of overflowing.
  const std::pair<TSample, int> rounding[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {2.6f, 3}, {1e20f, 2147483647}};
  for (auto [x, n] : rounding) {
    e.SetPosition(x);
    EXPECT_EQ(e.IntPosition(), n) << x;
  }
  e.SetIntPosition(7);
  EXPECT_EQ(e.Position(), 7.0f);
  e.SetValue("1.5-2i");
  // Position is the real part alone; the imaginary part is reached through GetComplexValue.
  EXPECT_EQ(e.Position(), 1.5f);
  EXPECT_EQ(e.GetComplexValue().Im, -2.0f);
}

TEST_F(EditTest, ReadOnlyBoxBeepsInsteadOfStepping) {
  TKalFloatEdit e;
  e.setReadOnly(true);
  e.UpClick();
  e.DownClick();
  EXPECT_EQ(e.Value(), "0.00");
  // One beep for each refused step, and the value above is unchanged.
  EXPECT_EQ(Beeps.Count, 2);
}

TEST_F(EditTest, TypingKeepsToNumberCharactersAndLeavingClamps) {
  QWidget w;
  auto* e = new TKalFloatEdit(&w);
  auto* other = new QLineEdit(&w);
  // Moved down so that it does not cover the edit box; it serves as the place the focus goes to.
  other->move(0, 40);
  e->SetMinValue("0");
  // Limits 0 and 0 would mean no limits, so an infinite upper limit is what gives a box with a
  // lower limit alone.
  e->SetMaxValue("INF");
  w.show();
  // Focus and key events need a window that is really on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
  e->setFocus();
  e->clear();
  QTest::keyClicks(e, "12");
  ASSERT_EQ(Beeps.Count, 0);
  // Letters of exponents, a decimal separator not the locale's, and Enter are refused.
  const char refused[] = {'e', DecimalSeparatorChar() == '.' ? ',' : '.', 'x'};
  // These three keys and the Enter below make the four beeps that are counted.
  for (char k : refused) QTest::keyClick(e, k);
  QTest::keyClick(e, Qt::Key_Return);
  EXPECT_EQ(e->Value(), "12");
  EXPECT_EQ(Beeps.Count, 4);
  // A value inside the limits keeps its typed form when the box is left.
  other->setFocus();
  EXPECT_EQ(e->Value(), "12");
  e->setFocus();
  e->clear();
  // While typing, -5 may stand although it is below the limit; the check comes when the focus
  // leaves.
  QTest::keyClicks(e, "-5");
  other->setFocus();
  // The clamped value is written through the mask, unlike the 12 above, which kept its typed form.
  EXPECT_EQ(e->Value(), "0.00");
  // Arrow keys step.
  e->setFocus();
  // Two steps up and one down from 0.00, at 0.1 each, end at 0.10.
  QTest::keyClick(e, Qt::Key_Up);
  QTest::keyClick(e, Qt::Key_Up);
  QTest::keyClick(e, Qt::Key_Down);
  EXPECT_EQ(e->Value(), "0.10");
  // Entering by keyboard selects the whole text.
  other->setFocus();
  // Shift+Tab moves the focus back to the edit as keyboard navigation does; setFocus would not
  // give the same focus reason.
  QTest::keyClick(other, Qt::Key_Tab, Qt::ShiftModifier);
  ASSERT_TRUE(e->hasFocus());
  EXPECT_EQ(e->selectedText(), "0.10");
}

TEST_F(EditTest, PasteAndCutAreRefusedWhileTheEditorIsDisabled) {
  QWidget w;
  auto* e = new TKalFloatEdit(&w);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
  e->setFocus();
  e->SetEditorEnabled(false);
  // Contains an e, which typing refuses, so its arrival in the box can only be the work of a
  // paste.
  QApplication::clipboard()->setText("1e3");
  // With the text selected, a cut would empty the box and a paste would replace its content, so
  // either would be visible.
  e->selectAll();
  QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(e, Qt::Key_Insert, Qt::ShiftModifier);
  QTest::keyClick(e, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(e->Value(), "0.00");
  // The caller owns the menu it gets back.
  std::unique_ptr<QMenu> menu(e->CreateContextMenu());
  int found = 0;
  for (QAction* a : menu->actions())
    if (a->objectName() == "edit-paste" || a->objectName() == "edit-cut") {
      ++found;
      EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    }
  // Without this count the loop would pass even if neither action was in the menu.
  EXPECT_EQ(found, 2);

  // Allowed again, a paste bypasses the typing rule: exponents come in this way.
  e->SetEditorEnabled(true);
  e->selectAll();
  QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
  // Kept as pasted, in the exponent form, and not rewritten through the mask.
  EXPECT_EQ(e->Value(), "1e3");
  std::unique_ptr<QMenu> menu2(e->CreateContextMenu());
  for (QAction* a : menu2->actions()) {
    if (a->objectName() == "edit-paste") {
      EXPECT_TRUE(a->isEnabled());
    }
  }
}

// A clock that only the test moves; the arrow buttons' repeat timers run on it.
class TTestClock {
public:
  // Instead of waiting, it notes when it is due and lets the clock call OnTimer. It signs itself
  // in and out of the clock's list, so the clock must outlive its timers.
  class TTimer : public TRepeatTimer {
  public:
    explicit TTimer(TTestClock& C) : FClock(C) { FClock.FTimers.push_back(this); }
    ~TTimer() override { std::erase(FClock.FTimers, this); }
    // Starting a running timer again simply sets a new interval and due time, counted from the
    // clock's present time.
    void Start(int Ms) override {
      FInterval = Ms;
      FActive = true;
      FDue = FClock.FNow + Ms;
    }
    void Stop() override { FActive = false; }
    bool Active() const override { return FActive; }
    int Interval() const override { return FInterval; }
    TTestClock& FClock;
    int FInterval = 0;
    bool FActive = false;
    // A point on the clock's time line, not a remaining duration.
    int64_t FDue = 0;
  };

  // From here on, new repeat timers run on this clock, so it has to exist before the widgets whose
  // buttons use them.
  TTestClock() {
    FOld = SetRepeatTimerFactory([this] { return std::make_unique<TTimer>(*this); });
  }
  ~TTestClock() { SetRepeatTimerFactory(FOld); }

  /// Moves time on by Ms, firing every expiry on the way in time order.
  void Advance(int Ms) {
    // The end is fixed beforehand, since the current time moves with each expiry on the way.
    const int64_t end = FNow + Ms;
    // The list is searched afresh after each expiry, because a callback may start, stop, create or
    // destroy timers.
    for (;;) {
      TTimer* next = nullptr;
      for (TTimer* t : FTimers)
        if (t->FActive && t->FDue <= end && (!next || t->FDue < next->FDue)) next = t;
      if (!next) break;
      // Time stands at the expiry during the callback, so a Start made there counts from that
      // moment and not from the end of the advance.
      FNow = next->FDue;
      // Set again before the callback, so that a Start or Stop inside it has the last word. A
      // first delay of 400 would put the next expiry at 800; restarted with 100 in the callback,
      // it falls at 500.
      next->FDue = FNow + next->FInterval;
      if (next->OnTimer) next->OnTimer();
    }
    // Also covers the part after the last expiry, or the whole span if nothing was due.
    FNow = end;
  }

private:
  std::vector<TTimer*> FTimers;
  int64_t FNow = 0;
  TRepeatTimerFactory FOld;
};

TEST_F(EditTest, SpinButtonRepeatsAfter400msThenEvery100ms) {
  // Declared ahead of the widgets: its factory is in place when the buttons are made, and it is
  // destroyed after them.
  TTestClock clock;
  QWidget w;
  auto* e = new TKalFloatEdit(&w);
  auto* other = new QLineEdit(&w);
  other->move(0, 40);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
  // Puts the focus elsewhere, so that the press below has something to change.
  other->setFocus();
  TTimerSpeedButton* up = e->Button()->UpButton();
  QTest::mousePress(up, Qt::LeftButton);
  EXPECT_TRUE(e->hasFocus()) << "pressing an arrow focuses the box";
  clock.Advance(399);
  EXPECT_EQ(e->Value(), "0.00");
  // The 400th millisecond brings the first step; the press itself made none.
  clock.Advance(1);
  EXPECT_EQ(e->Value(), "0.10");
  EXPECT_EQ(up->RepeatTimer()->Interval(), 100);
  // Expiries at 500 and 600 add two steps to 0.10.
  clock.Advance(200);
  EXPECT_EQ(e->Value(), "0.30");
  QTest::mouseRelease(up, Qt::LeftButton);  // the release is a click of its own
  EXPECT_EQ(e->Value(), "0.40");
  EXPECT_FALSE(up->RepeatTimer()->Active());
  // Long enough for ten more steps, had the timer gone on running.
  clock.Advance(1000);
  EXPECT_EQ(e->Value(), "0.40");
  // A quick click of the lower arrow steps once.
  QTest::mouseClick(e->Button()->DownButton(), Qt::LeftButton);
  EXPECT_EQ(e->Value(), "0.30");
  EXPECT_EQ(e->Button()->FocusedButton(), e->Button()->DownButton());
  // The spin button follows the box's enabled state.
  e->setEnabled(false);
  EXPECT_FALSE(up->isEnabled());
}

// Uses the button pair without an edit box, counting the clicks it reports.
TEST_F(EditTest, SpinButtonKeysClickTheArrowsAndMoveItsFocus) {
  TUDButton b(nullptr);
  b.resize(17, 24);
  int ups = 0, downs = 0;
  b.OnUpClick = [&](QWidget*) { ++ups; };
  b.OnDownClick = [&](QWidget*) { ++downs; };
  // Lets the button take the focus and with it the key presses sent below.
  b.setFocusPolicy(Qt::StrongFocus);
  b.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&b, 60000));
  b.setFocus();
  EXPECT_EQ(b.FocusedButton(), b.UpButton());
  EXPECT_TRUE(b.UpButton()->FocusRect());
  // Space clicks whichever arrow has the inner focus, at first the upper one.
  QTest::keyClick(&b, Qt::Key_Space);
  EXPECT_EQ(ups, 1);
  // An arrow key does two things: it clicks its own arrow and moves the inner focus there, so the
  // next Space counts as a click down.
  QTest::keyClick(&b, Qt::Key_Down);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(b.FocusedButton(), b.DownButton());
  EXPECT_TRUE(b.DownButton()->FocusRect());
  EXPECT_FALSE(b.UpButton()->FocusRect());
  QTest::keyClick(&b, Qt::Key_Space);
  EXPECT_EQ(downs, 2);
  QTest::keyClick(&b, Qt::Key_Up);
  EXPECT_EQ(ups, 2);
  b.resize(8, 24);  // never narrower than 15
  // The layout is asked for directly, so the result does not depend on when a resize event
  // arrives.
  b.LayoutArrows();
  EXPECT_EQ(b.width(), 15);
}

TEST_F(EditTest, SpinButtonSitsInsideTheBoxAtTheRight) {
  TKalFloatEdit e;
  EXPECT_EQ(e.width(), 90);
  const QRect b = e.Button()->geometry();
  EXPECT_EQ(b.width(), TKalFloatEdit::ButtonWidth);
  // The right edge of a QRect is the last pixel inside it, hence the - 1.
  EXPECT_LE(b.right(), e.width() - 1);
  // Allows up to 3 pixels between the button and the edge of the box.
  EXPECT_GE(b.left(), e.width() - TKalFloatEdit::ButtonWidth - 3);
  // Reserves the button's width, so that text does not run underneath it.
  EXPECT_EQ(e.textMargins().right(), TKalFloatEdit::ButtonWidth);
  const QRect upper = e.Button()->UpButton()->geometry(), lower = e.Button()->DownButton()->geometry();
  // Integer division: at an odd height such as 21 the upper arrow gets 10 and the lower one the
  // remaining 11.
  EXPECT_EQ(upper.height(), b.height() / 2);
  EXPECT_EQ(upper.height() + lower.height(), b.height());
}

TEST_F(EditTest, StepEditorOpensOnCtrlDoubleClickAndCancelRestores) {
  QWidget w;
  auto* e = new TKalFloatEdit(&w);
  e->SetName("RateEdit");
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
  // The double click with Ctrl held opens the form when the button is released.
  QTest::mouseDClick(e, Qt::LeftButton, Qt::ControlModifier);
  // Still null: opening at the press would leave the release to arrive while a modal form is up.
  EXPECT_EQ(e->StepEditor(), nullptr);
  QTest::mouseRelease(e, Qt::LeftButton, Qt::ControlModifier);
  TKalStepEditForm* f = e->StepEditor();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), "Edit number properties");
  EXPECT_EQ(f->windowModality(), Qt::ApplicationModal);
  // The two parts of the mask are for positive and negative numbers.
  EXPECT_EQ(f->RealPartEdit()->text(), "0.00#;-0.00#");
  EXPECT_EQ(f->IncrementEdit()->text(), "0.1");
  // While an editor is open a second one is refused with an exception whose text starts with the
  // name of the box.
  try {
    e->OpenStepEditor(false);
    ADD_FAILURE() << "a second editor opened";
  } catch (const Exception& x) {
    EXPECT_STREQ(x.what(), "RateEdit: Editor is already active!");
  }

  // Changes apply at once; the increment is shown as the box reads it.
  f->RealPartEdit()->setText("0.0");
  EXPECT_EQ(e->Value(), "0.0");
  f->ScientificBox()->setChecked(true);
  EXPECT_TRUE(e->Scientific());
  // In scientific display the mask is not used, so its field is closed.
  EXPECT_FALSE(f->RealPartEdit()->isEnabled());
  f->AutoSelectBox()->setChecked(false);
  EXPECT_FALSE(e->AutoSelect());
  f->IncrementEdit()->setFocus();
  f->IncrementEdit()->setText("0");
  // Return takes over the typed 0, which the box reads as 1, and the field then shows that 1.
  QTest::keyClick(f->IncrementEdit(), Qt::Key_Return);
  EXPECT_EQ(e->Increment(), "1");
  EXPECT_EQ(f->IncrementEdit()->text(), "1");

  // Cancel has to undo what was already applied to the box: mask, scientific display, automatic
  // selection and increment.
  QTest::mouseClick(f->CancelButton(), Qt::LeftButton);
  EXPECT_EQ(e->StepEditor(), nullptr);
  EXPECT_EQ(e->ReFormat(), "0.00#;-0.00#");
  EXPECT_FALSE(e->Scientific());
  EXPECT_TRUE(e->AutoSelect());
  EXPECT_EQ(e->Increment(), "0.1");
  e->OpenStepEditor(false);  // open again after closing
  ASSERT_NE(e->StepEditor(), nullptr);
  // Closing with OK ends the editor just as Cancel does, so the box is free for another one.
  QTest::mouseClick(e->StepEditor()->OkButton(), Qt::LeftButton);
  EXPECT_EQ(e->StepEditor(), nullptr);
}

// A first box writes its settings on destruction, a second one reads them, and a third reads an
// entry made by hand.
TEST_F(EditTest, SettingsStoreKeepsTheFormatButNotTheValue) {
  const std::string key = "\\Software\\VeltarResearch\\Kalvo";
  {
    TKalFloatEdit e;
    e.SetName("GainEdit");
    e.SetRegistryPath(key);
    e.SetStoreInRegistry(true);
    e.SetReFormat("0.000");
    e.SetImFormat("+0.0i;-0.0i");
    e.SetIncrement("0.25");
    e.SetScientific(true);
    e.SetValue("42");
  }  // written when destroyed
  // Opened after the first box is gone, so that its settings are already there to be read.
  TRegistryIniFile reg(key);
  // The value is written along with the settings, but loading does not take it over, as the last
  // check on the second box shows.
  EXPECT_EQ(reg.ReadString("GainEdit", "Value", ""), "42");
  EXPECT_EQ(reg.ReadString("GainEdit", "Increment", ""), "0.25");
  EXPECT_TRUE(reg.ReadBool("GainEdit", "Scientific", false));

  TKalFloatEdit back;
  back.SetName("GainEdit");
  back.SetRegistryPath(key);
  // The call must have no effect as long as storing is off, so the default increment remains.
  back.LoadFromRegistry();  // StoreInRegistry off: nothing read
  EXPECT_EQ(back.Increment(), "0.1");
  back.SetStoreInRegistry(true);
  back.LoadFromRegistry();
  EXPECT_EQ(back.ReFormat(), "0.000");
  EXPECT_EQ(back.ImFormat(), "+0.0i;-0.0i");
  EXPECT_EQ(back.Increment(), "0.25");
  EXPECT_TRUE(back.Scientific());
  EXPECT_EQ(back.Value(), "0");  // reformatted, but not the stored 42

  // An increment written by hand steps by it.
  reg.WriteString("StepEdit", "Increment", "5");
  // This object stays open, so the entry has to be written out before another reader can find it.
  reg.UpdateFile();
  TKalFloatEdit hand;
  hand.SetName("StepEdit");
  hand.SetRegistryPath(key);
  hand.SetStoreInRegistry(true);
  hand.LoadFromRegistry();
  hand.UpClick();
  // One step of 5 from 0, shown through the default mask.
  EXPECT_EQ(hand.Value(), "5.00");
  hand.SetStoreInRegistry(false);  // leaves the store alone when destroyed
}

}  // namespace
}  // namespace kalvo
