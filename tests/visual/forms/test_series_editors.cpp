// The series editors: every control of the grid series editor writes its palette or series
// property (a table of control, action and property), showing the form fills the controls from the
// palette, the enabling rules of style and middle colour (tables), the colour swatches with the
// colour dialog answered or cancelled, and the fast line editor's line colour.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "platform/qt/ColorDialog.h"
#include "platform/qt/FormFactory.h"
#include "tests/visual/FormsFixture.h"
#include "visual/chart/Chart.h"
#include "visual/chart/series/FastLineSeries.h"
#include "visual/chart/series/GridSeries.h"
#include "visual/edits/ColorSwatch.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/forms/EditorForms.h"
#include "visual/forms/FastLineEdit.h"
#include "visual/forms/GridSeriesEdit.h"

namespace kalvo {
namespace {

/// Answers the colour dialog with Answer (nothing: cancelled) and counts the questions.
class TColorAnswer {
public:
  // Installing the handler hands back the previous one, which FOld keeps for the destructor. FOld
  // is declared last, so Answer and Asked already exist when the handler goes in. The handler
  // captures this, so the object must stay where it was built.
  TColorAnswer()
      : FOld(SetColorDialogHandler([this](QColor& c) {
          // Recorded before the answer is looked at, so a cancelled question counts too.
          Asked.push_back(FromQColor(c));
          // Returning false leaves c as it came in, which is how a cancelled dialog looks to the
          // caller.
          if (!Answer) return false;
          c = ToQColor(*Answer);
          return true;
        })) {}
  // Puts back whatever was installed before. Nested instances must therefore end in reverse order
  // of creation, as scopes do.
  ~TColorAnswer() { SetColorDialogHandler(FOld); }
  std::optional<TColor> Answer;
  std::vector<TColor> Asked;  // the colours the dialog started from

private:
  TColorDialogHandler FOld;
};

// Holds a chart, a 4 x 6 matrix, a series showing it and the editor form tagged with that series.
// The form is built but not shown: controls are filled on showing, so a test sets up the palette
// first and then calls show().
class GridSeriesEditorTest : public test::FormsTest {
public:
  GridSeriesEditorTest() {
    Matrix.Size(4, 6);
    for (int i = 0; i < 24; ++i) Matrix.Values()[i] = static_cast<float>(i);
    Series.SetMatrix(&Matrix);
    RegisterEditorForms();
    // The form is created by its registered name, so RegisterEditorForms has to run first. The
    // cast is unchecked and relies on that name yielding this class.
    Form = static_cast<TKalGridSeriesEditor*>(CreateFormByName(TKalGridSeries::EditorClassName()));
    Form->SetTag(&Series);
  }
  // Runs before the members are destroyed, so the form goes while the series its tag points to
  // still exists. If something else has deleted the form, the QPointer is null and delete does
  // nothing.
  ~GridSeriesEditorTest() override { delete Form.data(); }
  TColorPalette& P() { return *Series.ColorPalette(); }
  template <class W> W* Control(const char* Name) { return test::FindControl<W>(Form, Name); }
  void Pick(const char* Combo, int Index) { test::PickItem(Form, Combo, Index); }
  // Reaches check boxes and push buttons alike through their common base. Qt ignores click() on a
  // disabled button, so a test must first bring the form into a state where the button is enabled.
  void Click(const char* Name) { Control<QAbstractButton>(Name)->click(); }
  // Sends a full press and release at the centre of the swatch, not a lone release.
  void MouseUp(const char* Swatch, Qt::MouseButton Button) {
    QTest::mouseClick(Control<TColorSwatch>(Swatch), Button);
  }
  TColor Swatch(const char* Name) { return Control<TColorSwatch>(Name)->Color(); }
  /// Types into the steps edit and presses Enter, as the user does.
  void TypeSteps(const char* Text) {
    auto* e = Control<TKalFloatEdit>("PaletteStepsEdit");
    e->setFocus();
    // Selecting the old number makes the typed text replace it instead of being inserted into it.
    e->selectAll();
    QTest::keyClicks(e, Text);
    QTest::keyClick(e, Qt::Key_Return);
  }

  // Declaration order matters: Series is built from Chart and shows Matrix, so it comes after both
  // and is destroyed before them.
  TChart Chart{nullptr};
  TKal Matrix;
  TKalGridSeries Series{&Chart};
  QPointer<TKalGridSeriesEditor> Form;
  // Present in every test of this fixture, so a colour question is answered here and is cancelled
  // until a test sets Answer.
  TColorAnswer Colors;
};

TEST_F(GridSeriesEditorTest, ShowingFillsTheControlsFromThePalette) {
  P().SetPaletteSteps(37);
  P().SetPaletteStyle(palRangeDiscrete);
  P().SetBottomColor(clBlue);
  P().SetTopColor(clGreen);
  P().SetMidColor(0x00FFFF);
  P().SetColorBalance(0.254f);  // (both balances switch the scaling to Auto)
  P().SetColorBalanceMid(-0.5f);
  P().SetPaletteScale(ppsPeakHold);
  // Setting the value it already has leaves the scaling alone: the peak hold chosen one line
  // earlier is still expected at the end of the test.
  P().SetColorBalanceMid(-0.5f);
  P().SetSharpContrast(true);
  // Green, red and blue give the three lists the indices 1, 0 and 2, so two lists mixed up would
  // show.
  P().Rainbow()->SetBottomColor(bcGreen);
  P().Rainbow()->SetMidColor(bcRed);
  P().Rainbow()->SetTopColor(bcBlue);
  P().Rainbow()->SetMidToTop(true);
  Series.SetPixelResample(true);
  Series.SetPixelResampleMethod(pdsPeak);
  Form->show();
  EXPECT_EQ(Control<TKalFloatEdit>("PaletteStepsEdit")->IntPosition(), 37);
  EXPECT_TRUE(Control<TKalFloatEdit>("PaletteStepsEdit")->isEnabled());
  EXPECT_EQ(Control<QComboBox>("ComboBox1")->currentIndex(), 1);
  EXPECT_EQ(Swatch("Shape1"), clBlue);
  EXPECT_EQ(Swatch("Shape2"), clGreen);
  EXPECT_EQ(Swatch("Shape3"), 0x00FFFF);
  EXPECT_TRUE(Control<QCheckBox>("ThreeColorBox")->isChecked());
  EXPECT_TRUE(Control<QCheckBox>("BitmapResamplingBox")->isChecked());
  EXPECT_TRUE(Control<QComboBox>("ResampleMethodBox")->isEnabled());
  EXPECT_EQ(Control<QComboBox>("ResampleMethodBox")->currentIndex(), 3);
  EXPECT_EQ(Control<QComboBox>("PaletteBox")->currentIndex(), 1);
  // The bar works in whole hundredths: 0.254 becomes 25.
  EXPECT_EQ(Control<QScrollBar>("ColorBalanceBar")->value(), 25);
  EXPECT_EQ(Control<QScrollBar>("MidColorBalanceBar")->value(), -50);
  EXPECT_TRUE(Control<QCheckBox>("SharpContrastBox")->isChecked());
  EXPECT_EQ(Control<QComboBox>("RainbowBottomBox")->currentIndex(), 1);
  EXPECT_EQ(Control<QComboBox>("RainbowMidBox")->currentIndex(), 0);
  EXPECT_EQ(Control<QComboBox>("RainBowTopBox")->currentIndex(), 2);
  EXPECT_TRUE(Control<QCheckBox>("MiddleAndTopBox")->isChecked());
  EXPECT_FALSE(Control<QCheckBox>("BottomAndMiddleBox")->isChecked());
  EXPECT_FALSE(Control<QCheckBox>("BottomAndTopBox")->isEnabled());
  // Filling wrote nothing back: the peak-hold scaling survived the balance bar's new position.
  EXPECT_EQ(P().PaletteScale(), ppsPeakHold);
  // A write-back from the bar at 25 would have left 0.25 here, so the third decimal reveals it.
  EXPECT_FLOAT_EQ(P().ColorBalance(), 0.254f);
  // The hidden scaling page stays hidden; the form opens on "Palette".
  EXPECT_FALSE(Form->PageControl()->isTabVisible(2));
  EXPECT_EQ(Form->PageControl()->currentIndex(), 0);
}

TEST_F(GridSeriesEditorTest, ShowingWithoutMiddleColourShowsRed) {
  Form->show();
  // The palette has no middle colour yet. The swatch offers red, and ticking ThreeColorBox then
  // writes that colour.
  EXPECT_EQ(Swatch("Shape3"), clRed);
  EXPECT_FALSE(Control<QCheckBox>("ThreeColorBox")->isChecked());
  // Steps are enabled on showing for discrete colouring only.
  EXPECT_FALSE(Control<TKalFloatEdit>("PaletteStepsEdit")->isEnabled());
  EXPECT_TRUE(Control<QCheckBox>("BottomAndTopBox")->isEnabled());
  EXPECT_FALSE(Control<QCheckBox>("MiddleAndTopBox")->isEnabled());
}

// One row of the table: Act operates the form through the fixture, Holds reads the series and
// palette afterwards, and Control only labels a failure.
struct TMapCase {
  const char* Control;
  std::function<void(GridSeriesEditorTest&)> Act;
  std::function<bool(const TKalGridSeries&, const TColorPalette&)> Holds;
};

TEST_F(GridSeriesEditorTest, EveryControlWritesItsProperty) {
  using T = GridSeriesEditorTest;
  // Each row starts from default properties, so some need a step to enable their control: typing
  // steps first picks style 1, and the two middle boxes first tick ThreeColorBox. The swap row
  // shows the defaults reversed: white at the bottom and 0x800000 at the top become 0x800000 and
  // white.
  const TMapCase map[] = {
      {"ComboBox1", [](T& t) { t.Pick("ComboBox1", 2); }, [](auto&, auto& p) { return p.PaletteStyle() == palCustom; }},
      {"PaletteStepsEdit", [](T& t) { t.Pick("ComboBox1", 1), t.TypeSteps("24"); },
       [](auto&, auto& p) { return p.PaletteSteps() == 24; }},
      {"PaletteStepsUD", [](T& t) { t.Control<TKalFloatEdit>("PaletteStepsEdit")->UpClick(); },
       [](auto&, auto& p) { return p.PaletteSteps() == 52; }},  // one up from 51
      {"ThreeColorBox", [](T& t) { t.Click("ThreeColorBox"); },
       [](auto&, auto& p) { return p.UseMidColor() && p.MidColor() == clRed; }},
      {"SwapButton", [](T& t) { t.Click("SwapButton"); },
       [](auto&, auto& p) { return p.BottomColor() == 0x800000 && p.TopColor() == clWhite; }},
      {"SharpContrastBox", [](T& t) { t.Click("SharpContrastBox"); }, [](auto&, auto& p) { return p.SharpContrast(); }},
      {"RainbowBottomBox", [](T& t) { t.Pick("RainbowBottomBox", 1); },
       [](auto&, auto& p) { return p.Rainbow()->BottomColor() == bcGreen; }},
      {"RainbowMidBox", [](T& t) { t.Pick("RainbowMidBox", 2); },
       [](auto&, auto& p) { return p.Rainbow()->MidColor() == bcBlue; }},
      {"RainBowTopBox", [](T& t) { t.Pick("RainBowTopBox", 1); },
       [](auto&, auto& p) { return p.Rainbow()->TopColor() == bcGreen; }},
      {"BottomAndTopBox", [](T& t) { t.Click("BottomAndTopBox"); },
       [](auto&, auto& p) { return p.Rainbow()->BottomToTop(); }},
      {"MiddleAndTopBox", [](T& t) { t.Click("ThreeColorBox"), t.Click("MiddleAndTopBox"); },
       [](auto&, auto& p) { return p.Rainbow()->MidToTop() && !p.Rainbow()->BottomToMid(); }},
      {"BottomAndMiddleBox", [](T& t) { t.Click("ThreeColorBox"), t.Click("BottomAndMiddleBox"); },
       [](auto&, auto& p) { return p.Rainbow()->BottomToMid() && !p.Rainbow()->MidToTop(); }},
      {"BitmapResamplingBox", [](T& t) { t.Click("BitmapResamplingBox"); },
       [](auto& s, auto&) { return s.PixelResample(); }},
      {"ResampleMethodBox", [](T& t) { t.Pick("ResampleMethodBox", 4); },
       [](auto& s, auto&) { return s.PixelResampleMethod() == pdsPeakMagnitude; }},
      {"PaletteBox", [](T& t) { t.Pick("PaletteBox", 2); }, [](auto&, auto& p) { return p.PaletteScale() == ppsNone; }},
      {"ColorBalanceBar", [](T& t) { t.Control<QScrollBar>("ColorBalanceBar")->setValue(37); },
       [](auto&, auto& p) { return p.ColorBalance() == 0.37f; }},
      {"MidColorBalanceBar", [](T& t) { t.Control<QScrollBar>("MidColorBalanceBar")->setValue(-80); },
       [](auto&, auto& p) { return p.ColorBalanceMid() == -0.8f && p.PaletteScale() == ppsAuto; }},
  };
  for (const TMapCase& c : map) {
    SCOPED_TRACE(c.Control);
    // A new chart and series for each row, so no row sees what an earlier one changed.
    TChart chart(nullptr);
    TKalGridSeries s(&chart);
    s.SetMatrix(&Matrix);
    // Showing a form that is already visible would not fill the controls again, hence hide, retag,
    // show.
    Form->hide();
    Form->SetTag(&s);
    Form->show();
    c.Act(*this);
    EXPECT_TRUE(c.Holds(s, *s.ColorPalette()));
  }
  // A palette changed through the form rebuilds the series' image at the next paint.
  Form->hide();
  // The series of the rows ended with the loop body, so the form needs the fixture's series again
  // before it is shown and clicked.
  Form->SetTag(&Series);
  Form->show();
  Chart.resize(200, 150);
  // Takes its size from the chart, so the resize has to come first.
  QImage img(Chart.size(), QImage::Format_RGB32);
  const auto paint = [&] {
    QPainter p(&img);
    Chart.paint(p, img.rect());
  };
  // The first paint gets the initial build out of the way. Without it the count below could not
  // tell that build from the one caused by the swap.
  paint();
  const int builds = Series.BitmapBuilds();
  Click("SwapButton");
  paint();
  // The swap changes two colours, yet exactly one rebuild is expected.
  EXPECT_EQ(Series.BitmapBuilds(), builds + 1);
}

TEST_F(GridSeriesEditorTest, StyleDecidesColourGroupAndSteps) {
  // Styles 1 and 2 both use steps and differ in the colour group, while style 0 shows the colours
  // without steps.
  const struct {
    int Style;
    bool ColoursVisible, StepsEnabled;
  } cases[] = {{0, true, false}, {1, true, true}, {2, false, true}};
  Form->show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Style);
    Pick("ComboBox1", c.Style);
    // isVisibleTo looks at hiding between the group and Form, so the result does not depend on the
    // window itself being on screen.
    EXPECT_EQ(Control<QGroupBox>("PaletteColorsGroup")->isVisibleTo(Form), c.ColoursVisible);
    EXPECT_EQ(Control<TKalFloatEdit>("PaletteStepsEdit")->isEnabled(), c.StepsEnabled);
    EXPECT_EQ(Control<QWidget>("PaletteStepsUD")->isEnabled(), c.StepsEnabled);
  }
}

TEST_F(GridSeriesEditorTest, MiddleColourDecidesTheRainbowBoxes) {
  Form->show();
  Click("ThreeColorBox");  // on: red, the swatch's colour
  EXPECT_EQ(P().MidColor(), clRed);
  // Both flags are switched on here so that the checks after switching the middle colour off have
  // something to be cleared.
  Click("MiddleAndTopBox");
  Click("BottomAndMiddleBox");
  const struct {
    const char* Box;
    bool EnabledWithMiddle;
  } boxes[] = {{"MiddleAndTopBox", true}, {"BottomAndMiddleBox", true}, {"BottomAndTopBox", false}};
  for (const auto& b : boxes) EXPECT_EQ(Control<QCheckBox>(b.Box)->isEnabled(), b.EnabledWithMiddle) << b.Box;
  Click("ThreeColorBox");  // off
  EXPECT_EQ(P().MidColor(), clNone);
  EXPECT_FALSE(P().UseMidColor());
  EXPECT_FALSE(P().Rainbow()->MidToTop());
  EXPECT_FALSE(P().Rainbow()->BottomToMid());
  // The same table read the other way round: without a middle colour only BottomAndTopBox is
  // enabled.
  for (const auto& b : boxes) EXPECT_EQ(Control<QCheckBox>(b.Box)->isEnabled(), !b.EnabledWithMiddle) << b.Box;
}

TEST_F(GridSeriesEditorTest, BalanceSwitchesTheScalingToAutoWhileTheListStays) {
  // Set before the scaling, because a changed balance would switch peak hold back to Auto.
  P().SetColorBalance(0);
  P().SetPaletteScale(ppsPeakHold);
  Form->show();
  Form->PageControl()->setCurrentIndex(1);
  auto* bar = Control<QScrollBar>("ColorBalanceBar");
  // Five clicks into the trough left of the handle, a page of 10 each.
  for (int i = 0; i < 5; ++i) bar->triggerAction(QAbstractSlider::SliderPageStepSub);
  // Five pages of 10 down from 0 give -50, which the palette receives as -0.5.
  EXPECT_EQ(bar->value(), -50);
  EXPECT_FLOAT_EQ(P().ColorBalance(), -0.5f);
  EXPECT_EQ(P().PaletteScale(), ppsAuto);
  // Index 1 is the peak-hold entry: the list keeps it although the palette is now on Auto.
  EXPECT_EQ(Control<QComboBox>("PaletteBox")->currentIndex(), 1);
}

TEST_F(GridSeriesEditorTest, ResetRestartsThePeakHoldRange) {
  P().SetPaletteScale(ppsPeakHold);
  P().UpdateRange(10, -3);
  Form->show();
  Click("SpeedButton1");
  // The reset range is inverted, maximum below minimum, so the first finite value compared with it
  // replaces both ends.
  EXPECT_EQ(P().MaxValue(), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(P().MinValue(), std::numeric_limits<float>::infinity());
}

TEST_F(GridSeriesEditorTest, SwatchesOpenTheColourDialog) {
  P().SetBottomColor(clWhite);
  P().SetTopColor(clBlack);
  Form->show();
  // Right clicks do nothing; a cancelled dialog keeps the colour.
  MouseUp("Shape1", Qt::RightButton);
  EXPECT_TRUE(Colors.Asked.empty());
  MouseUp("Shape1", Qt::LeftButton);
  // One entry, holding the bottom colour: the dialog starts from the swatch's colour, and the
  // right click before added nothing.
  EXPECT_EQ(Colors.Asked, std::vector<TColor>{clWhite});
  EXPECT_EQ(P().BottomColor(), clWhite);
  // The answer stays in force for later questions until it is replaced.
  Colors.Answer = 0x123456;
  MouseUp("Shape2", Qt::LeftButton);
  EXPECT_EQ(P().TopColor(), 0x123456);
  EXPECT_EQ(Swatch("Shape2"), 0x123456);
  // The middle swatch takes a colour; the palette only while it uses a middle colour.
  Colors.Answer = clGreen;
  MouseUp("Shape3", Qt::LeftButton);
  EXPECT_EQ(Swatch("Shape3"), clGreen);
  EXPECT_EQ(P().MidColor(), clNone);
  Click("ThreeColorBox");
  // Ticking the box takes the colour the swatch holds now, not the initial red.
  EXPECT_EQ(P().MidColor(), clGreen);
  Colors.Answer = clBlue;
  MouseUp("Shape3", Qt::LeftButton);
  EXPECT_EQ(P().MidColor(), clBlue);
  // A hidden form asks nothing.
  Form->hide();
  // Earlier clicks have already filled Asked, so the check compares counts instead of expecting it
  // to be empty.
  const size_t asked = Colors.Asked.size();
  MouseUp("Shape1", Qt::LeftButton);
  EXPECT_EQ(Colors.Asked.size(), asked);
}

TEST(BaseColorIndex, MapsBothWays) {
  EXPECT_EQ(BaseColorToIndex(bcRed), 0);
  EXPECT_EQ(BaseColorToIndex(bcGreen), 1);
  EXPECT_EQ(BaseColorToIndex(bcBlue), 2);
  // Indices outside 0 to 2 fall back to red; -1 is also what a combo box reports when nothing is
  // selected.
  for (const auto& [index, color] : {std::pair{0, bcRed}, {1, bcGreen}, {2, bcBlue}, {-1, bcRed}, {3, bcRed}})
    EXPECT_EQ(IndexToBaseColor(index), color) << index;
}

class FastLineEditorTest : public test::FormsTest {};

TEST_F(FastLineEditorTest, SwatchSetsTheLineColour) {
  RegisterEditorForms();
  TChart chart(nullptr);
  // Built without a chart and attached by SetParentChart. It is declared after the chart, so it is
  // destroyed first.
  TKalFastLineSeries s(nullptr);
  s.SetParentChart(&chart);
  s.LinePen()->SetColor(clBlue);
  // The test owns the form. Being declared after the series, it is deleted before the series its
  // tag points to.
  std::unique_ptr<QWidget> w(CreateFormByName(TKalFastLineSeries::EditorClassName()));
  auto* form = dynamic_cast<TKalFastLineSeriesEditor*>(w.get());
  // Stops the test if the name yields another class, before the null pointer is used.
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), "Editor");
  form->SetTag(&s);
  form->show();
  auto* swatch = test::FindControl<TColorSwatch>(form, "Shape2");
  EXPECT_EQ(swatch->Color(), clBlue);
  TColorAnswer colors;
  QTest::mouseClick(swatch, Qt::RightButton);
  QTest::mouseClick(swatch, Qt::LeftButton);  // cancelled
  // A single question from two clicks: the right button asked nothing, and the cancelled left
  // click left the colour blue.
  EXPECT_EQ(colors.Asked, std::vector<TColor>{clBlue});
  EXPECT_EQ(s.SeriesColor(), clBlue);
  colors.Answer = 0x3366CC;
  QTest::mouseClick(swatch, Qt::LeftButton);
  EXPECT_EQ(s.SeriesColor(), 0x3366CC);
  // The series colour and the pen colour move together: blue set through the pen was read as the
  // series colour above, and the swatch's new colour arrives in both.
  EXPECT_EQ(s.LinePen()->Color(), 0x3366CC);
  EXPECT_EQ(swatch->Color(), 0x3366CC);
}

}  // namespace
}  // namespace kalvo
