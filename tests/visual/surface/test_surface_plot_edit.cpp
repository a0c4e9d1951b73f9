// Surface plot editor: its control-to-property map as a table driven through the real controls,
// colour choices through the colour dialog, the rainbow enabling rules, the view controls
// following mouse rotation of the plot, and creation by class name.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <cstring>
#include <functional>

#include "platform/qt/FormFactory.h"
#include "tests/visual/FormsFixture.h"
#include "visual/forms/EditorForms.h"
#include "visual/surface/SurfacePlot3D.h"
#include "visual/surface/SurfacePlotEdit.h"

namespace kalvo {
namespace {

// Drives a real editor form against a small plot and checks the link both ways: controls are found
// by name and operated, then the plot's properties are read back, and changes made on the plot are
// looked for in the controls. The constructor fills the plot and hands it to the editor before a
// test body runs, so each test starts from the same state. Inside one test nothing is reset, so
// later steps see what earlier ones left. A colour choice takes two steps: Click opens the dialog
// and AnswerColor then finds and accepts it.
class SurfacePlotEditor : public test::FormsTest {
public:
  SurfacePlotEditor() : Plot(nullptr) {
    Plot.SetRowCount(4);
    Plot.SetColCount(4);
    // Row 0 and column 0 are stored too, so 4 by 4 needs (4 + 1) × (4 + 1) = 25 cells. The values
    // cycle through 0 to 6, which gives the surface a range that isn't flat.
    for (int i = 0; i < 25; ++i) Plot.Matrix().Values()[i] = static_cast<float>(i % 7);
    Plot.UpdateZRange();
    Editor.Edit(&Plot);
  }
  // Callers use the result without a null check, so Name must be the object name of a W inside the
  // form.
  template <class W> W* Control(const char* Name) { return test::FindControl<W>(&Editor, Name); }
  // Answers the colour dialog the editor has open with Color.
  void AnswerColor(TColor Color) {
    // The dialog is looked up by name among the editor's children, so a Click has to open it
    // first. A failed ASSERT leaves only this helper; the calling test carries on.
    auto* d = Editor.findChild<QColorDialog*>("ColorDialog");
    ASSERT_NE(d, nullptr);
    // Has to come before accept(), which reports whatever colour is current at that moment.
    d->setCurrentColor(ToQColor(Color));
    d->accept();
  }
  void Click(const char* Swatch, Qt::MouseButton Button = Qt::LeftButton) {
    QTest::mouseClick(Control<QWidget>(Swatch), Button);
  }
  // Declared before Editor, so it is built first and destroyed last: the editor keeps a pointer to
  // this plot and must not outlive it.
  TPlot3D Plot;
  TSurfacePlotEditor Editor;
};

TEST_F(SurfacePlotEditor, ControlsWriteTheirProperties) {
  // Property returns double so that one table can hold flags, enumerators, colours and fractions:
  // false compares as 0, clRed as its number.
  struct Case {
    const char* What;
    std::function<void(SurfacePlotEditor&)> Act;
    std::function<double(TPlot3D&)> Property;
    double Expected;
  };
  // These helpers return closures that run later, so they capture by value; the control is looked
  // up only when the row runs. A Qt setter signals only a real change, so a row must ask for a
  // value the control doesn't already hold.
  auto slider = [](const char* Name, int V) {
    return [=](SurfacePlotEditor& t) { t.Control<QSlider>(Name)->setValue(V); };
  };
  auto scroll = [](const char* Name, int V) {
    return [=](SurfacePlotEditor& t) { t.Control<QScrollBar>(Name)->setValue(V); };
  };
  auto spin = [](const char* Name, int V) {
    return [=](SurfacePlotEditor& t) { t.Control<QSpinBox>(Name)->setValue(V); };
  };
  // setChecked emits toggled but not clicked, so these rows pass only if the editor reacts to the
  // state itself.
  auto check = [](const char* Name, bool V) {
    return [=](SurfacePlotEditor& t) { t.Control<QCheckBox>(Name)->setChecked(V); };
  };
  // Picks by position, so the order of the list is checked as well: in the rainbow boxes 0, 1 and
  // 2 stand for bcRed, bcGreen and bcBlue.
  auto pick = [](const char* Name, int I) { return [=](SurfacePlotEditor& t) { test::PickItem(&t.Editor, Name, I); }; };
  auto radio = [](const char* Name) { return [=](SurfacePlotEditor& t) { t.Control<QRadioButton>(Name)->click(); }; };
  // One set of axis controls serves whichever axis the tab selects. The tab must move to index 1
  // (Y) before Then runs, or the edit would land on the axis selected before.
  auto yAxis = [](std::function<void(SurfacePlotEditor&)> Then) {
    return [=](SurfacePlotEditor& t) {
      t.Control<QTabBar>("AxisTabControl")->setCurrentIndex(1);
      Then(t);
    };
  };
  // Scale, magnification and balance bars count in hundredths (150 gives 1.5, -50 gives -0.5),
  // angles and resolution one to one; magnification 0 stops at 0.01. Order matters: magnification
  // 200 runs last of its pair because MagLabel is read afterwards, and "use middle" follows
  // "bottom to top", whose box is disabled once a middle colour is in use.
  const Case cases[] = {
      {"X scaling", slider("XAxisScalingBar", 150), [](TPlot3D& p) { return p.XAxis()->ScaleFactor(); }, 1.5},
      {"Y scaling", slider("YAxisScalingBar", 40), [](TPlot3D& p) { return p.YAxis()->ScaleFactor(); }, 0.4},
      {"Z scaling", slider("ZAxisScalingBar", 10), [](TPlot3D& p) { return p.ZAxis()->ScaleFactor(); }, 0.1},
      {"X angle", slider("XViewAngleBar", 200), [](TPlot3D& p) { return p.ViewAngleX(); }, 200},
      {"Z angle", slider("ZViewAngleBar", 45), [](TPlot3D& p) { return p.ViewAngleZ(); }, 45},
      {"magnification 0", slider("ScalingBar", 0), [](TPlot3D& p) { return p.Magnification(); }, 0.01},
      {"magnification 200", slider("ScalingBar", 200), [](TPlot3D& p) { return p.Magnification(); }, 2},
      {"resolution", slider("ResolutionBar", 120), [](TPlot3D& p) { return p.Resolution(); }, 120},
      {"wireframe", radio("Wireframe"), [](TPlot3D& p) { return p.BoundBox(); }, bbFrame},
      {"no cube", radio("None"), [](TPlot3D& p) { return p.BoundBox(); }, bbNone},
      {"mesh", check("MeshVisibleBox", false), [](TPlot3D& p) { return p.MeshVisible(); }, 0},
      {"steps", spin("PaletteStepsUD", 20), [](TPlot3D& p) { return p.ColorPalette()->PaletteSteps(); }, 20},
      {"scaling", pick("PaletteBox", 2), [](TPlot3D& p) { return p.ColorPalette()->PaletteScale(); }, ppsNone},
      {"balance", scroll("ColorBalanceBar", -50), [](TPlot3D& p) { return p.ColorPalette()->ColorBalance(); }, -0.5},
      {"mid balance", scroll("MidColorBalanceBar", 30),
       [](TPlot3D& p) { return p.ColorPalette()->ColorBalanceMid(); }, 0.3},
      {"sharp", check("SharpContrastBox", true), [](TPlot3D& p) { return p.ColorPalette()->SharpContrast(); }, 1},
      {"rainbow bottom", pick("RainbowBottomBox", 1),
       [](TPlot3D& p) { return p.ColorPalette()->Rainbow()->BottomColor(); }, bcGreen},
      {"rainbow top", pick("RainBowTopBox", 2), [](TPlot3D& p) { return p.ColorPalette()->Rainbow()->TopColor(); },
       bcBlue},
      {"rainbow mid", pick("RainbowMidBox", 0), [](TPlot3D& p) { return p.ColorPalette()->Rainbow()->MidColor(); },
       bcRed},
      {"bottom to top", check("BottomAndTopBox", true),
       [](TPlot3D& p) { return p.ColorPalette()->Rainbow()->BottomToTop(); }, 1},
      {"use middle", check("ThreeColorBox", true), [](TPlot3D& p) { return p.ColorPalette()->MidColor(); }, clRed},
      {"Y tick count", yAxis(spin("TickCountUD", 5)), [](TPlot3D& p) { return p.YAxis()->TickCount(); }, 5},
      {"Y visible", yAxis(check("AxisVisibleBox", false)), [](TPlot3D& p) { return p.YAxis()->Visible(); }, 0},
      {"X tick count stays", yAxis(spin("TickCountUD", 5)), [](TPlot3D& p) { return p.XAxis()->TickCount(); }, 3},
  };
  for (const Case& c : cases) {
    SurfacePlotEditor& t = *this;
    c.Act(t);
    // The tolerance absorbs float storage: 0.3 held as a float is off by about 1.2e-8.
    EXPECT_NEAR(c.Property(Plot), c.Expected, 1e-6) << c.What;
  }
  // Text edits, on the Y axis.
  Control<QTabBar>("AxisTabControl")->setCurrentIndex(1);
  // Typing adds to the text already there, so "Y" becomes "YHz", whereas setText below replaces
  // the whole format.
  QTest::keyClicks(Control<QLineEdit>("AxisTitleEdit"), "Hz");
  Control<QLineEdit>("LabelFormatEdit")->setText("0.00");
  EXPECT_EQ(Plot.YAxis()->Title(), "YHz");
  EXPECT_EQ(Plot.YAxis()->LabelFormat(), "0.00");
  EXPECT_EQ(Plot.XAxis()->Title(), "X");
  // Labels show what the plot took.
  EXPECT_EQ(Control<QLabel>("MagLabel")->text(), "2.00");
  EXPECT_EQ(Control<QLabel>("XScaleLabel")->text(), "1.5");
  EXPECT_EQ(Control<QLabel>("ResolutionLabel")->text(), "120");
}

TEST_F(SurfacePlotEditor, ShowingTheFormChangesNothing) {
  TMemoryStream before, after;
  // This and the next two values fall where a write-back would show or sit on exact steps as a
  // contrast: a bar can hold 33 but not 33.4, and 123 hundredths but not 1.234, while 0.25 is
  // exactly 25.
  Plot.SetViewAngleX(33.4);
  Plot.ColorPalette()->SetColorBalance(0.25f);
  Plot.XAxis()->SetScaleFactor(1.234);
  Plot.SaveToStream(before);
  Editor.hide();
  Editor.Edit(&Plot);
  Plot.SaveToStream(after);
  // Must be an ASSERT: memcmp reads before.Size() bytes from both buffers and would run past a
  // shorter second one.
  ASSERT_EQ(before.Size(), after.Size());
  EXPECT_EQ(0, std::memcmp(before.Memory(), after.Memory(), static_cast<size_t>(before.Size())));
  EXPECT_EQ(Control<QSlider>("XViewAngleBar")->value(), 33);
  // The label shows the plot's own angle, not the rounded position of the bar.
  EXPECT_EQ(Control<QLabel>("XViewLabel")->text(), "33.4");
  EXPECT_EQ(Control<QScrollBar>("ColorBalanceBar")->value(), 25);
}

TEST_F(SurfacePlotEditor, SwatchesChooseTheirColourOnly) {
  struct Case {
    const char* Swatch;
    std::function<TColor(TPlot3D&)> Property;
  };
  // The axis row reads the X axis because the axis tab is still where the form opened.
  const Case cases[] = {
      {"SurfaceMeshColorShape", [](TPlot3D& p) { return p.ColorMesh(); }},
      {"BackgroundColorShape", [](TPlot3D& p) { return p.ColorBakGnd(); }},
      {"CubeHFShape", [](TPlot3D& p) { return p.ColorCubeFaceHigh(); }},
      {"CubeLFShape", [](TPlot3D& p) { return p.ColorCubeFaceLow(); }},
      {"CubeFFShape", [](TPlot3D& p) { return p.ColorCubeFrame(); }},
      {"CubeBFShape", [](TPlot3D& p) { return p.ColorCubeHidLin(); }},
      {"Shape1", [](TPlot3D& p) { return p.ColorPalette()->BottomColor(); }},
      {"Shape2", [](TPlot3D& p) { return p.ColorPalette()->TopColor(); }},
      {"AxisColorShape", [](TPlot3D& p) { return p.XAxis()->Color(); }},
  };
  for (const Case& c : cases) {
    // Taken afresh in each round, since earlier rounds have already changed some of these colours.
    // Entries line up with cases by index.
    std::vector<TColor> others;
    for (const Case& o : cases) others.push_back(o.Property(Plot));
    // Each row gets its own colour, 0x123456 for the first and 0x123458 for the third, so a colour
    // left by one row can't pass for the choice of another.
    const TColor chosen = 0x123456 + static_cast<TColor>(&c - cases);
    Click(c.Swatch, Qt::RightButton);  // nothing
    EXPECT_EQ(Editor.findChild<QColorDialog*>("ColorDialog"), nullptr) << c.Swatch;
    Click(c.Swatch);
    AnswerColor(chosen);
    EXPECT_EQ(c.Property(Plot), chosen) << c.Swatch;
    EXPECT_EQ(static_cast<TColorSwatch*>(Control<QWidget>(c.Swatch))->Color(), chosen) << c.Swatch;
    for (size_t i = 0; i < std::size(cases); ++i)
      if (&cases[i] != &c) EXPECT_EQ(cases[i].Property(Plot), others[i]) << c.Swatch << " changed " << cases[i].Swatch;
    // Deletes the closed dialog now. Otherwise the next round's findChild could return the old
    // one, and the right-click check would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(SurfacePlotEditor, MiddleColourAndRainbowEnabling) {
  auto* three = Control<QCheckBox>("ThreeColorBox");
  auto* midTop = Control<QCheckBox>("MiddleAndTopBox");
  auto* botMid = Control<QCheckBox>("BottomAndMiddleBox");
  auto* botTop = Control<QCheckBox>("BottomAndTopBox");
  EXPECT_FALSE(midTop->isEnabled());
  EXPECT_TRUE(botTop->isEnabled());
  // The middle swatch's colour is taken only while the box is checked.
  Click("Shape3");
  AnswerColor(0x00AA00);
  EXPECT_EQ(Plot.ColorPalette()->MidColor(), clNone);
  // Checking the box applies the colour the swatch has kept, without a second choice.
  three->setChecked(true);
  EXPECT_EQ(Plot.ColorPalette()->MidColor(), 0x00AA00);
  EXPECT_TRUE(midTop->isEnabled());
  EXPECT_FALSE(botTop->isEnabled());
  // Both options are switched on so that unchecking the middle colour has something to clear.
  midTop->setChecked(true);
  botMid->setChecked(true);
  EXPECT_TRUE(Plot.ColorPalette()->Rainbow()->MidToTop());
  // Without a middle colour the two blends that use it mean nothing, so their boxes and the
  // palette's flags must be cleared, not just disabled.
  three->setChecked(false);
  EXPECT_EQ(Plot.ColorPalette()->MidColor(), clNone);
  EXPECT_FALSE(midTop->isChecked());
  EXPECT_FALSE(botMid->isChecked());
  EXPECT_FALSE(Plot.ColorPalette()->Rainbow()->MidToTop());
  EXPECT_FALSE(Plot.ColorPalette()->Rainbow()->BottomToMid());
  EXPECT_TRUE(botTop->isEnabled());
  // Swap exchanges the palette's ends and the swatches follow.
  const TColor bottom = Plot.ColorPalette()->BottomColor(), top = Plot.ColorPalette()->TopColor();
  // Both ends were saved before the click. Comparing them crosswise also catches one end being
  // copied over the other.
  QTest::mouseClick(Control<QPushButton>("SwapButton"), Qt::LeftButton);
  EXPECT_EQ(Plot.ColorPalette()->BottomColor(), top);
  EXPECT_EQ(static_cast<TColorSwatch*>(Control<QWidget>("Shape1"))->Color(), top);
  EXPECT_EQ(Plot.ColorPalette()->TopColor(), bottom);
}

TEST_F(SurfacePlotEditor, ResolutionChangeCallsTheHandlerAndResetTakesTheDataRange) {
  int calls = 0;
  // Installed after the fixture's Edit, so loading the controls isn't counted.
  Editor.SetOnChange([&](TObject*) { ++calls; });
  Control<QSlider>("ResolutionBar")->setValue(100);
  EXPECT_EQ(calls, 1);
  Plot.ColorPalette()->SetPaletteScale(ppsNone);
  // Moves the minimum away from the data's 0, so the button has something to restore.
  Plot.ZAxis()->SetRangeMin(-10);
  QTest::mouseClick(Control<QPushButton>("SpeedButton1"), Qt::LeftButton);
  EXPECT_EQ(Plot.ZAxis()->RangeMin(), Plot.DataMin());
  EXPECT_EQ(Plot.ZAxis()->RangeMax(), Plot.DataMax());
}

TEST_F(SurfacePlotEditor, MouseRotationMovesTheViewBars) {
  Plot.show();
  const QPoint start(300, 300);
  QTest::mouseMove(&Plot, start);
  QTest::mousePress(&Plot, Qt::LeftButton, Qt::NoModifier, start);
  // At the default 650 by 500 pixels this is a tenth of the width and a tenth of the height, and a
  // tenth of 360° is 36°.
  const QPoint end = start + QPoint(-65, 50);  // X: 60 − 36, Z: 15 + 36
  // A drag carries the held button in buttons() and none in button(). sendEvent delivers it at
  // once, before the release.
  QMouseEvent move(QEvent::MouseMove, QPointF(end), QPointF(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Plot, &move);
  QTest::mouseRelease(&Plot, Qt::LeftButton, Qt::NoModifier, end);
  EXPECT_EQ(Control<QSlider>("XViewAngleBar")->value(), 24);
  EXPECT_EQ(Control<QSlider>("ZViewAngleBar")->value(), 51);
  EXPECT_EQ(Control<QLabel>("XViewLabel")->text(), "24.0");
  EXPECT_EQ(Control<QLabel>("ZViewLabel")->text(), "51.0");
  // The bars moving did not write back rounded angles.
  EXPECT_NEAR(Plot.ViewAngleX(), 24, 1e-9);
}

TEST_F(SurfacePlotEditor, CreatedByClassName) {
  // Must run first, so that the class name can be found.
  RegisterEditorForms();
  // The form has no parent here, so the unique_ptr owns it; editor below is only a view of the
  // same object.
  std::unique_ptr<QWidget> form(CreateFormByName("TSurfacePlotEditor"));
  auto* editor = dynamic_cast<TSurfacePlotEditor*>(form.get());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->windowTitle(), "Surface chart editor");
  // The plot's address travels as an integer property. It is set before show(), after which the
  // form is expected to hold the plot and its values.
  form->setProperty("Tag", QVariant::fromValue(reinterpret_cast<quintptr>(&Plot)));
  form->show();
  EXPECT_EQ(editor->Plot(), &Plot);
  EXPECT_EQ(editor->findChild<QSlider*>("XViewAngleBar")->value(), 60);
}

}  // namespace
}  // namespace kalvo
