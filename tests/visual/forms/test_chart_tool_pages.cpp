// Set-up pages of the signal point series and the chart tools, made by the editor class name the
// gallery gives for each object: every control writes its property (tables of control, action
// and property), a shown page reads its object, enabling rules, style windows and colour buttons,
// text that is not a number, errors through the message service, and an object freed under its
// page.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "platform/qt/ColorDialog.h"
#include "platform/qt/FormFactory.h"
#include "tests/visual/FormsFixture.h"
#include "visual/chart/gallery/ChartGallery.h"
#include "visual/chart/series/SignalSeries.h"
#include "visual/chart/tools/ScaleTools.h"
#include "visual/chart/tools/SignalMarkTool.h"
#include "visual/edits/StyleButtons.h"
#include "visual/forms/ChartToolPages.h"
#include "visual/forms/EditorForms.h"

namespace kalvo {
namespace {

// Checks the set-up pages in both directions: acting on a control must change the edited object,
// and opening a page must show the object's values without writing them back. The fixture supplies
// a spectrum chart with three titled series and a colour dialog that answers by itself. Open finds
// the editor name in the gallery, creates that page, hands it the object and shows it; the other
// helpers then work on this current page. Tables of cases run top to bottom on one page, so a row
// may depend on the state the rows before it left.
class ChartToolPages : public test::FormsTest {
public:
  ChartToolPages() {
    // Open needs both registrations: the gallery gives the editor name for an object, and the form
    // factory makes a page from that name.
    RegisterEditorForms();
    RegisterChartGallery();
    Chart.resize(500, 300);
    // The titles matter beyond display: the tests pick series in the combo boxes by these texts.
    for (auto [s, title] : {std::pair<TChartSeries*, const char*>{&Line, "Amplitude"}, {&Stems, "Marks"}, {&Upper, "Upper"}}) {
      s->SetTitle(title);
      s->SetParentChart(&Chart);
    }
    // Accepts every colour request with Answer instead of opening a modal dialog, which would wait
    // for a user. The former handler is kept for the destructor.
    OldColors = SetColorDialogHandler([this](QColor& C) {
      C = Answer;
      return true;
    });
  }
  ~ChartToolPages() override {
    // The page goes first, while the chart and series it may be editing still exist; members are
    // destroyed only after this body. Deleting a null pointer is harmless if no page is open.
    delete Page.data();
    SetColorDialogHandler(OldColors);
    UnRegisterChartGallery();
  }

  // The page the gallery names for Object, made by that name, editing Object, shown.
  TChartEditorPage* Open(TComponent& Object) {
    // Only one page exists at a time. The QPointer turns null when the old page is deleted, so
    // nothing dangles if creating the next one fails.
    delete Page.data();
    const std::string editor = GalleryEditorOf(Object);
    // The cast gives null both for an unknown name and for a form that is not a chart page; the
    // next check reports the name in either case.
    Page = dynamic_cast<TChartEditorPage*>(CreateFormByName(editor));
    EXPECT_NE(Page, nullptr) << editor;
    // The object is set before the page is shown, so the page appears with its values already
    // read.
    Page->SetEdited(&Object);
    Page->show();
    return Page;
  }
  template <class W> W* Control(const char* Name) { return test::FindControl<W>(Page, Name); }
  void Click(const char* Name) { Control<QAbstractButton>(Name)->click(); }
  void Type(const char* Name, const char* Text) { test::TypeInto(Page, Name, Text); }
  // Picks the item of a combo box with that text, as the user does.
  void Pick(const char* Name, const char* Item) {
    const int i = Control<QComboBox>(Name)->findText(Item);
    // findText gives -1 for a missing text. The assertion leaves only this helper, so the calling
    // test goes on and its own check fails as well.
    ASSERT_GE(i, 0) << Item;
    test::PickItem(Page, Name, i);
  }
  // The style window a style button opens.
  TStyleEditor* StyleWindow(const char* Button) {
    // The click has to come first, since it opens the window that is then fetched from the button.
    Click(Button);
    auto* b = Control<TStyleButton>(Button);
    return b ? b->Editor() : nullptr;
  }

  // Declared before the series, so that it is destroyed after them and they never outlive the
  // chart they are attached to.
  TSpectrumChart Chart{nullptr};
  TLineSeries Line{nullptr};
  TSignalDiscreteSeries Stems{nullptr};
  TLineSeries Upper{nullptr};
  // A guarded pointer: it reads as null once the page is deleted, whoever deletes it.
  QPointer<TChartEditorPage> Page;
  // The colour buttons are expected to deliver this value, which the tables compare as clBlue.
  QColor Answer = Qt::blue;
  TColorDialogHandler OldColors;
};

// Control only labels the row in failure messages and may carry a remark such as "CBColorEach
// off". Act receives the fixture, while Holds reads the test's own objects.
struct TControlCase {
  const char* Control;
  std::function<void(ChartToolPages&)> Act;
  std::function<bool()> Holds;
};

void RunCases(ChartToolPages& T, std::initializer_list<TControlCase> Cases) {
  for (const TControlCase& c : Cases) {
    SCOPED_TRACE(c.Control);
    // A row that fails does not stop the table, so later rows that build on its state can fail
    // with it.
    c.Act(T);
    EXPECT_TRUE(c.Holds());
  }
}

using P = ChartToolPages;

TEST_F(ChartToolPages, DiscreteSeriesPageWritesTheSeries) {
  Open(Stems);
  // The order is needed. Colour-each is clicked on and off again because a click on the disabled
  // BAreaColor would do nothing, and CBUseOrigin enables EOrigin before a value is typed there.
  RunCases(*this, {
      {"CBColorEach", [](P& t) { t.Click("CBColorEach"); },
       [&] { return Stems.ColorEachPoint() && !Control<QWidget>("BAreaColor")->isEnabled(); }},
      {"CBColorEach off", [](P& t) { t.Click("CBColorEach"); },
       [&] { return !Stems.ColorEachPoint() && Control<QWidget>("BAreaColor")->isEnabled(); }},
      {"BAreaColor", [](P& t) { t.Click("BAreaColor"); }, [&] { return Stems.SeriesColor() == clBlue; }},
      {"CBUseOrigin", [](P& t) { t.Click("CBUseOrigin"); },
       [&] { return Stems.UseYOrigin() && Control<QWidget>("EOrigin")->isEnabled(); }},
      {"EOrigin", [](P& t) { t.Type("EOrigin", "-2.5"); }, [&] { return Stems.YOrigin() == -2.5; }},
      {"PointerStyleBox", [](P& t) { t.Pick("PointerStyleBox", "Circle"); },
       [&] { return Stems.PointerStyle() == psCircle; }},
      {"PointerSizeEdit", [](P& t) { t.Type("PointerSizeEdit", "6"); }, [&] { return Stems.PointerSize() == 6; }},
  });
  // The stem pen in its own window.
  TStyleEditor* pen = StyleWindow("BAreaLinesPen");
  ASSERT_NE(pen, nullptr);
  test::FindControl<QLineEdit>(pen, "Width")->setText("3");
  // The enum value is used as the item index, so the items of the box must stay in the order of
  // the pen styles.
  test::PickItem(pen, "Style", psDot);
  // The box starts checked, so a single click hides the stem lines.
  test::FindControl<QCheckBox>(pen, "Visible")->click();
  EXPECT_EQ(Stems.LinePen()->Width(), 3);
  EXPECT_EQ(Stems.LinePen()->Style(), psDot);
  EXPECT_FALSE(Stems.LinesVisible());
}

TEST_F(ChartToolPages, DiscreteSeriesPageShowsTheSeriesAndItsEnabling) {
  // All four combinations are tried, because each flag must enable or disable its own control
  // without touching the other's.
  struct TCase {
    bool ColorEach, UseOrigin;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ColorEach << c.UseOrigin);
    Stems.SetColorEachPoint(c.ColorEach);
    Stems.SetUseYOrigin(c.UseOrigin);
    // 0.125 is exact in binary, so both the text and the equality check below are free of
    // rounding.
    Stems.SetYOrigin(0.125);
    Stems.SetSeriesColor(clGreen);
    // The properties are set before the page is opened, since this test looks at what a new page
    // reads. Each round replaces the page of the round before.
    Open(Stems);
    EXPECT_EQ(Control<QCheckBox>("CBColorEach")->isChecked(), c.ColorEach);
    EXPECT_EQ(Control<QCheckBox>("CBUseOrigin")->isChecked(), c.UseOrigin);
    EXPECT_EQ(Control<QWidget>("BAreaColor")->isEnabled(), !c.ColorEach);
    EXPECT_EQ(Control<QWidget>("EOrigin")->isEnabled(), c.UseOrigin);
    EXPECT_EQ(Control<QLineEdit>("EOrigin")->text(), "0.125");
    EXPECT_EQ(Control<TColorButton>("BAreaColor")->Color(), clGreen);
    // Reading wrote nothing back.
    EXPECT_EQ(Stems.YOrigin(), 0.125);
    EXPECT_EQ(Stems.ColorEachPoint(), c.ColorEach);
  }
}

TEST_F(ChartToolPages, SpectrumMarkToolPageWritesTheTool) {
  TSpectrum spectrum(nullptr);
  spectrum.SetLength(64);
  // This item ties Line to the spectrum. The tool is given only the chart and the series, and
  // reaches the spectrum's marks by way of this link.
  TSpectrumTeeItem* item = Chart.GetSpectrums()->Add();
  item->SetSeries(&Line);
  item->SetInput(&spectrum);
  TSpectrumMarkTool tool(nullptr);
  tool.SetSpectrumChart(&Chart);
  tool.SetSeries(&Line);
  TMarkRecord m;
  m.Freq = 3;
  spectrum.Marks().Add(m);
  Open(tool);
  // SpectrumBox comes last because "(none)" takes the series away from the tool, and
  // ClearPeaksButton before it still needs that series to find the marks.
  RunCases(*this, {
      {"MarkSeriesBox", [](P& t) { t.Pick("MarkSeriesBox", "Marks"); }, [&] { return tool.MarkSeries() == &Stems; }},
      {"UpperLimitBox", [](P& t) { t.Pick("UpperLimitBox", "Upper"); },
       [&] { return tool.UpperLimitSeries() == &Upper; }},
      {"LowerLimitBox", [](P& t) { t.Pick("LowerLimitBox", "Amplitude"); },
       [&] { return tool.LowerLimitSeries() == &Line; }},
      {"MarkModeBox", [](P& t) { t.Pick("MarkModeBox", "Modulation side bands"); },
       [&] { return tool.MarkMode() == mmSideBand; }},
      {"MarkTypeBox", [](P& t) { t.Pick("MarkTypeBox", "Amplitude and Phase"); },
       [&] { return tool.MarkType() == mtAmpltPhase; }},
      {"ActiveBox", [](P& t) { t.Click("ActiveBox"); }, [&] { return !tool.CursorActive(); }},
      {"LabelHeadersBox", [](P& t) { t.Click("LabelHeadersBox"); }, [&] { return !tool.LabelHeaders(); }},
      {"DoubleClickClear", [](P& t) { t.Click("DoubleClickClear"); }, [&] { return !tool.DoubleClickClear(); }},
      {"FilterBox", [](P& t) { t.Click("FilterBox"); }, [&] { return tool.PeakFilterMode(); }},
      {"PeakZoomBandBox", [](P& t) { t.Click("PeakZoomBandBox"); }, [&] { return tool.PeakZoomBand(); }},
      {"ConfidenceBox", [](P& t) { t.Click("ConfidenceBox"); }, [&] { return tool.ConfMarksOnly(); }},
      {"AmplitudeEdit", [](P& t) { t.Type("AmplitudeEdit", "0.0"); }, [&] { return tool.AmpltFormat() == "0.0"; }},
      {"PhaseEdit", [](P& t) { t.Type("PhaseEdit", "0"); }, [&] { return tool.PhaseFormat() == "0"; }},
      {"FrequencyEdit", [](P& t) { t.Type("FrequencyEdit", "0.#"); }, [&] { return tool.FreqFormat() == "0.#"; }},
      {"ClearPeaksButton", [](P& t) { t.Click("ClearPeaksButton"); }, [&] { return spectrum.Marks().Count() == 0; }},
      {"SpectrumBox", [](P& t) { t.Pick("SpectrumBox", "(none)"); }, [&] { return tool.Series() == nullptr; }},
  });
  EXPECT_TRUE(Messages.Requests.empty());
  // A failing action is reported, not thrown: this spectrum has no peak filter.
  tool.SetSeries(&Line);
  // The table has emptied the marks and detached the series, so both are put back before the
  // filter button is tried.
  spectrum.Marks().Add(m);
  Click("FilterPeaksButton");
  // There were no requests before the click, so exactly one means that the failure was reported
  // once and did not leave the handler as an exception.
  EXPECT_EQ(Messages.Requests.size(), 1u);
}

TEST_F(ChartToolPages, MarkToolPagesShowTheirTool) {
  TSpectrumMarkTool tool(nullptr);
  tool.SetSpectrumChart(&Chart);
  tool.SetSeries(&Upper);
  tool.SetMarkSeries(&Stems);
  tool.SetMarkMode(mmModes);
  tool.SetMarkType(mtPhase);
  tool.SetFreqFormat("0.0 Hz");
  tool.SetPeakZoomBand(true);
  tool.SetCursorActive(false);
  Open(tool);
  EXPECT_EQ(Control<QComboBox>("SpectrumBox")->currentText(), "Upper");
  EXPECT_EQ(Control<QComboBox>("MarkSeriesBox")->currentText(), "Marks");
  // No upper limit was set on the tool, and a missing series is shown as "(none)".
  EXPECT_EQ(Control<QComboBox>("UpperLimitBox")->currentText(), "(none)");
  // Index and enum value are compared directly, which holds only while the box lists the modes in
  // enum order.
  EXPECT_EQ(Control<QComboBox>("MarkModeBox")->currentIndex(), mmModes);
  EXPECT_EQ(Control<QComboBox>("MarkTypeBox")->currentIndex(), mtPhase);
  EXPECT_EQ(Control<QLineEdit>("FrequencyEdit")->text(), "0.0 Hz");
  EXPECT_TRUE(Control<QCheckBox>("PeakZoomBandBox")->isChecked());
  EXPECT_FALSE(Control<QCheckBox>("ActiveBox")->isChecked());
  EXPECT_EQ(tool.FreqFormat(), "0.0 Hz");  // reading wrote nothing back

  // The signal mark tool's page on a signal chart.
  TSignalChart timeChart(nullptr);
  TLineSeries trace(nullptr), marks(nullptr);
  trace.SetTitle("Trace");
  marks.SetTitle("Marks");
  trace.SetParentChart(&timeChart);
  marks.SetParentChart(&timeChart);
  TSignal signal(nullptr);
  signal.SetLength(16);
  // 16 samples at 16 Hz last one second, so the mark at 0.5 s below lies within the signal.
  signal.SetSamplingFrequency(16);
  TSignalTeeItem* item = timeChart.GetSignals()->Add();
  item->SetSeries(&trace);
  item->SetInput(&signal);
  TSignalMarkTool marker(nullptr);
  marker.SetSignalChart(&timeChart);
  marker.SetSeries(&trace);
  marker.SetMarkMode(tmMinimum);
  TMarkRecord m;
  m.Time = 0.5f;
  signal.Marks().Add(m);
  Open(marker);
  EXPECT_EQ(Control<QComboBox>("SpectrumBox")->currentText(), "Trace");
  EXPECT_EQ(Control<QComboBox>("MarkModeBox")->currentIndex(), tmMinimum);
  // SpeedButton1 clears the signal's marks while the tool is still on Trace; the last row then
  // moves the tool to a series that has no signal tied to it.
  RunCases(*this, {
      {"MarkSeriesBox", [](P& t) { t.Pick("MarkSeriesBox", "Marks"); }, [&] { return marker.MarkSeries() == &marks; }},
      {"MarkModeBox", [](P& t) { t.Pick("MarkModeBox", "Zero crossing"); },
       [&] { return marker.MarkMode() == tmZeroCrossing; }},
      {"ActiveBox", [](P& t) { t.Click("ActiveBox"); }, [&] { return !marker.CursorActive(); }},
      {"ClearMarksDblClickBox", [](P& t) { t.Click("ClearMarksDblClickBox"); },
       [&] { return !marker.DoubleClickClear(); }},
      {"AmplitudeEdit", [](P& t) { t.Type("AmplitudeEdit", "0.0"); }, [&] { return marker.AmpltFormat() == "0.0"; }},
      {"TimeEdit", [](P& t) { t.Type("TimeEdit", "0.000"); }, [&] { return marker.TimeFormat() == "0.000"; }},
      {"SpeedButton1", [](P& t) { t.Click("SpeedButton1"); }, [&] { return signal.Marks().Count() == 0; }},
      {"SpectrumBox", [](P& t) { t.Pick("SpectrumBox", "Marks"); }, [&] { return marker.Series() == &marks; }},
  });
  // The page is deleted while the local tool, signal and chart are alive. The fixture would do it
  // only after they had gone out of scope.
  delete Page.data();
}

TEST_F(ChartToolPages, AxisScalePageWritesTheToolAndTheAxis) {
  TAxisScaleTool tool(nullptr);
  tool.SetParentChart(&Chart);
  Open(tool);
  // Without an axis the mode, the flags and the spectrum box do nothing: disabled.
  for (const char* name : {"ScaleModeBox", "AutoMinBox", "AutoMaxBox", "IsSpectrum"})
    EXPECT_FALSE(Control<QWidget>(name)->isEnabled()) << name;
  Chart.BottomAxis().SetMinimum(3);  // a manual minimum, automatic maximum
  // CBAxis has to come first, as the mode, flag and spectrum controls are disabled until the tool
  // has an axis. The two automatic flags are then flipped from the state that the first row
  // verifies.
  RunCases(*this, {
      {"CBAxis", [](P& t) { t.Pick("CBAxis", "Bottom"); },
       [&] {
         // Picking an axis must also refresh the flags from that axis: the manual minimum shows as
         // unchecked and the automatic maximum as checked.
         return tool.Axis() == &Chart.BottomAxis() && !Control<QCheckBox>("AutoMinBox")->isChecked() &&
                Control<QCheckBox>("AutoMaxBox")->isChecked() && Control<QWidget>("ScaleModeBox")->isEnabled();
       }},
      {"ScaleModeBox", [](P& t) { t.Pick("ScaleModeBox", "Peak hold"); },
       [&] { return tool.AxisScaleMode() == amPeakHold; }},
      {"UpperMarginEdit", [](P& t) { t.Type("UpperMarginEdit", "10"); }, [&] { return tool.UpperMargin() == 10; }},
      {"LowerMarginEdit", [](P& t) { t.Type("LowerMarginEdit", "5"); }, [&] { return tool.LowerMargin() == 5; }},
      {"AutoMinBox", [](P& t) { t.Click("AutoMinBox"); }, [&] { return Chart.BottomAxis().AutomaticMinimum(); }},
      {"AutoMaxBox", [](P& t) { t.Click("AutoMaxBox"); }, [&] { return !Chart.BottomAxis().AutomaticMaximum(); }},
      {"IsSpectrum", [](P& t) { t.Click("IsSpectrum"); }, [&] { return tool.DataIsSpectrum(); }},
      {"CBAxis again", [](P& t) { t.Pick("CBAxis", "Left"); }, [&] { return tool.Axis() == &Chart.LeftAxis(); }},
  });
  EXPECT_TRUE(Messages.Requests.empty());
  // The page reads the tool back.
  tool.SetAxis(&Chart.Axis(asTop));
  tool.SetAxisScaleMode(amAuto);
  // The tool was just changed in code, so a new page is opened to read it. The upper margin of 10
  // is left over from the table above.
  Open(tool);
  EXPECT_EQ(Control<QComboBox>("CBAxis")->currentText(), "Top");
  EXPECT_EQ(Control<QComboBox>("ScaleModeBox")->currentIndex(), amAuto);
  EXPECT_EQ(Control<QLineEdit>("UpperMarginEdit")->text(), "10");
  // A tool outside any chart has no axes to choose.
  TAxisScaleTool loose(nullptr);
  Open(loose);
  EXPECT_FALSE(Control<QWidget>("CBAxis")->isEnabled());
}

TEST_F(ChartToolPages, ColorBandPageWritesTheBand) {
  TSignalColorBandTool band(nullptr);
  band.SetParentChart(&Chart);
  // Set before opening, so that the page has a value to show and the row typing "x" has one to
  // keep.
  band.SetTopValue(8);
  Open(band);
  EXPECT_EQ(Control<QLineEdit>("ETop")->text(), "8");
  // Text that does not read as a number leaves the property alone: after "x" the top value is
  // still 8. Exponents are accepted, so "4e3" becomes 4000.
  RunCases(*this, {
      {"ELeft", [](P& t) { t.Type("ELeft", "1.5"); }, [&] { return band.LeftValue() == 1.5; }},
      {"ERight", [](P& t) { t.Type("ERight", "4e3"); }, [&] { return band.RightValue() == 4000; }},
      {"EBottom", [](P& t) { t.Type("EBottom", "-2"); }, [&] { return band.BottomValue() == -2; }},
      {"ETop not a number", [](P& t) { t.Type("ETop", "x"); }, [&] { return band.TopValue() == 8; }},
      {"CBLeft", [](P& t) { t.Click("CBLeft"); }, [&] { return band.Resize(lbLeft); }},
      {"CBRight", [](P& t) { t.Click("CBRight"); }, [&] { return band.Resize(lbRight); }},
      {"CBBottom", [](P& t) { t.Click("CBBottom"); }, [&] { return band.Resize(lbBottom); }},
      {"CBTop", [](P& t) { t.Click("CBTop"); }, [&] { return band.Resize(lbTop); }},
      {"ETrans", [](P& t) { t.Type("ETrans", "40"); }, [&] { return band.Transparency() == 40; }},
      {"CBDrawBehind", [](P& t) { t.Click("CBDrawBehind"); }, [&] { return !band.DrawBehind(); }},
      {"CBBeforeAxes", [](P& t) { t.Click("CBBeforeAxes"); }, [&] { return band.DrawBehindAxes(); }},
      {"CBCursor", [](P& t) { t.Pick("CBCursor", "Size all"); }, [&] { return band.Cursor() == bcSizeAll; }},
      {"ButtonColor1", [](P& t) { t.Click("ButtonColor1"); }, [&] { return band.Color() == clBlue; }},
  });
  // Edge pens, pattern and gradient in their windows.
  const struct {
    const char* Button;
    TLineBorder Edge;
  } edges[] = {{"BLeft", lbLeft}, {"BRight", lbRight}, {"BBottom", lbBottom}, {"BTop", lbTop}};
  // The edges get the widths 2, 3, 4 and 5. With one shared width, a button wired to the wrong
  // edge could go unnoticed.
  int width = 2;
  for (const auto& e : edges) {
    SCOPED_TRACE(e.Button);
    TStyleEditor* pen = StyleWindow(e.Button);
    ASSERT_NE(pen, nullptr);
    test::FindControl<QLineEdit>(pen, "Width")->setText(QString::number(width));
    // The width is raised only after the comparison, ready for the next edge.
    EXPECT_EQ(band.LinePen(e.Edge)->Width(), width++);
  }
  TStyleEditor* pattern = StyleWindow("BPattern");
  ASSERT_NE(pattern, nullptr);
  test::PickItem(pattern, "Style", bsCross);
  EXPECT_EQ(band.Brush()->Style(), bsCross);
  TStyleEditor* gradient = StyleWindow("BGradient");
  ASSERT_NE(gradient, nullptr);
  test::FindControl<QCheckBox>(gradient, "Visible")->click();
  EXPECT_TRUE(band.Gradient()->Visible());
  // The band's gradient and its brush's gradient are separate objects, and the button must switch
  // on only the first.
  EXPECT_FALSE(band.Brush()->Gradient()->Visible());
}

TEST_F(ChartToolPages, PageForgetsItsObjectWhenItIsFreed) {
  // Allocated with new, so the test can free it while its page and a style window are still open.
  auto* band = new TSignalColorBandTool(nullptr);
  band->SetParentChart(&Chart);
  Open(*band);
  // The guarded pointer lets the test see that the window was deleted without touching freed
  // memory.
  QPointer<TStyleEditor> pen = StyleWindow("BLeft");
  ASSERT_FALSE(pen.isNull());
  delete band;
  // Nobody tells the page about the deletion here; it has to notice by itself, drop the object and
  // disable its controls.
  EXPECT_EQ(Page->Edited(), nullptr);
  EXPECT_FALSE(Page->isEnabled());
  EXPECT_TRUE(pen.isNull());  // the window on the freed pen is gone
  // Controls of a page without object write nothing (and nothing crashes).
  Type("ELeft", "3");
  Click("CBLeft");
  EXPECT_TRUE(Messages.Requests.empty());
}

TEST_F(ChartToolPages, EveryGalleryEditorNameMakesAPage) {
  for (TGalleryKind kind : {gkSeries, gkTool})
    for (const TGalleryEntry& e : GalleryEntries(kind)) {
      // An entry may have no editor of its own, in which case there is no page to make.
      if (e.EditorClassName.empty()) continue;
      SCOPED_TRACE(e.EditorClassName);
      // The page is created and freed without ever getting an object, so every page class must
      // cope with having none.
      std::unique_ptr<QWidget> page(CreateFormByName(e.EditorClassName));
      EXPECT_NE(dynamic_cast<TChartEditorPage*>(page.get()), nullptr);
    }
}

}  // namespace
}  // namespace kalvo
