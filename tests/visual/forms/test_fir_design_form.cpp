// The filter design form: every parameter control writes its filter property (a table of control,
// action and property), the layout follows the response type (a table of enabling rules), the
// band controls store a band on leaving a field or on Enter, keep dB and factor in step and are
// checked with the system's messages, the response drawn equals SciPy's for the same design, and
// loading writes nothing while Cancel restores the filter byte for byte.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "platform/qt/FileDialogs.h"
#include "platform/qt/InputQuery.h"
#include "platform/rtl/Classes.h"
#include "signal/processing/Generator.h"
#include "signal/processing/SignalFilter.h"
#include "tests/signal/utils/FilterTestUtil.h"
#include "tests/support/ReferenceCases.h"
#include "tests/visual/FormsFixture.h"
#include "visual/chart/ChartSeries.h"
#include "visual/dialogs/KalDialog.h"
#include "visual/dialogs/SignalDialogs.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/forms/EditorForms.h"
#include "visual/forms/FIRDesign.h"
#include "visual/forms/KalvoEdit.h"
#include "visual/grids/KalGridView.h"

namespace kalvo {
namespace {

/// The component stream of A: what Cancel must give back unchanged.
std::string StreamOf(TAnalysis& A) {
  // The stream is binary and may hold zero bytes, so the string is built from pointer and length.
  // A construction from the pointer alone would end at the first zero and could call two different
  // streams equal.
  TMemoryStream s;
  A.SaveToStream(s);
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

/// Replaces the bands of F's current template (making one when there is none).
void SetBands(TSignalFilter& F, std::initializer_list<TBandFilterRecord> Bands) {
  // A negative template index means that no template is current. One is made first so that the
  // list fetched on the next line belongs to a template.
  if (F.Filters()->TemplateIndex() < 0) F.Filters()->NewTemplate("Bands");
  TBandFilterList& list = *F.Filters()->Template();
  list.Clear();
  // The list is given heap copies, so the shared constants stay as they are when a test edits a
  // band through the form. A form that already shows this filter must be loaded again after the
  // bands are replaced here.
  for (const TBandFilterRecord& b : Bands) list.Add(new TBandFilterRecord(b));
}

// start, stop, gain, dB, reserved, check mark
const TBandFilterRecord Pass0to100{0, 100, 1, 0.1, 0, true};
// The gap from 100 to 150 is the transition band. At the fixture's rate of 1000 the upper edge 500
// is exactly half the rate, the highest edge the band check accepts.
const TBandFilterRecord Stop150to500{150, 500, 0, 40, 0, true};

// Gives each test a shown form that edits a filter with one pass band and one stop band. The
// helpers address controls by object name, and Type alone leaves an entry pending, while Commit
// and Leave also finish it.
class FIRDesignFormTest : public test::FormsTest {
public:
  // The rate and the bands are set before LoadFilter, so the form opens with both bands in its
  // grid. The counter is attached before the load too, so tests compare Updates with a value taken
  // just before the step they check.
  FIRDesignFormTest() : Form(new TFIRDesignForm) {
    Filter.SetName("Filter");
    Filter.SetNormalizedFrequency(1000);
    SetBands(Filter, {Pass0to100, Stop150to500});
    Filter.SetEditorOpen(true);
    Filter.OnParameterUpdate = [this](TObject*) { ++Updates; };
    Form->LoadFilter(&Filter, true);
    Form->show();
  }
  // The form works on the member Filter, so it has to go first. Deleting it in the destructor body
  // ensures that, because members are destroyed after the body. The QPointer is null if the form
  // was already deleted, which prevents a second delete.
  ~FIRDesignFormTest() override {
    if (Form) {
      Form->close();
      delete Form.data();
    }
  }
  template <class W> W* Control(const char* Name) { return test::FindControl<W>(Form, Name); }
  // Index is the position in the combo box. Tests pass enumerators here as well, so the order of
  // the items has to match the order of the enumeration.
  void Pick(const char* Combo, int Index) { test::PickItem(Form, Combo, Index); }
  void Type(const char* Edit, const char* Text) { test::TypeInto(Form, Edit, Text); }
  void Enter(const char* Edit) { test::PressEnter(Form, Edit); }
  /// Types Text and presses Enter.
  void Commit(const char* Edit, const char* Text) {
    Type(Edit, Text);
    Enter(Edit);
  }
  /// The keyboard focus leaves the control.
  void Leave(const char* Edit) { test::LeaveControl(Form, Edit); }
  // Gives the number as the text the edit holds. Comparing it checks formatting and rounding,
  // which may differ from the value stored in the filter.
  std::string Text(const char* Edit) { return Control<TKalFloatEdit>(Edit)->Value(); }
  std::string Verdict() { return Control<QLabel>("FilterLabel")->text().toStdString(); }
  void Update() { QTest::mouseClick(Form->UpdateButton(), Qt::LeftButton); }

  TSignalFilter Filter{nullptr};
  QPointer<TFIRDesignForm> Form;
  // Counts the filter's parameter updates; a redesign that was held back shows as an unchanged
  // count.
  int Updates = 0;
};

// One row of the property table. Control serves only as the label of a failure, since Act names
// the controls it operates.
struct TParamCase {
  const char* Control;
  TResponseType Response;  // picked first, so that the control is enabled
  std::function<void(FIRDesignFormTest&)> Act;
  // Evaluated after Act on the filter itself, so a control that changes its display without
  // writing the property fails.
  std::function<bool(const TSignalFilter&)> Holds;
};

// The rows share one filter and build on each other, so their order matters. The window row first
// picks method 0 because an earlier row chose Parks-McClellan, and the length row relies on the
// row before it having switched the automatic length off.
TEST_F(FIRDesignFormTest, EveryParameterControlWritesItsProperty) {
  // AutoLengthBox and AutoOrderbox write the same property, AutoFilterOrder: the FIR row switches
  // it off, the first IIR row on, and the order row off again before typing 6. The delay row types
  // 7 and expects 3, the largest delay below the factor 4 set two rows of the table earlier.
  const TParamCase map[] = {
      {"ResponseBox", rstUnit, [](auto& t) { t.Pick("ResponseBox", 7); }, [](auto& f) { return f.Response() == rstIIR; }},
      {"FirMethodEdit", rstFIR, [](auto& t) { t.Pick("FirMethodEdit", 1); },
       [](auto& f) { return f.FirMethod() == fimParksMcClellan; }},
      {"GridDensityEdit", rstFIR, [](auto& t) { t.Commit("GridDensityEdit", "20"); },
       [](auto& f) { return f.GridDensity() == 20; }},
      {"WindowEdit", rstFIR, [](auto& t) { t.Pick("FirMethodEdit", 0), t.Pick("WindowEdit", 5); },
       [](auto& f) { return f.Window() == wtBlackman; }},
      {"BetaEdit", rstFIR, [](auto& t) { t.Commit("BetaEdit", "7.5"); }, [](auto& f) { return f.Beta() == 7.5f; }},
      {"AutoLengthBox", rstFIR, [](auto& t) { t.Pick("WindowEdit", 9), t.template Control<QCheckBox>("AutoLengthBox")->click(); },
       [](auto& f) { return !f.AutoFilterOrder(); }},
      {"FirLengthEdit", rstFIR, [](auto& t) { t.Commit("FirLengthEdit", "33"); }, [](auto& f) { return f.FirLength() == 33; }},
      {"IgnoreAttBox", rstFIR, [](auto& t) { t.template Control<QCheckBox>("IgnoreAttBox")->click(); },
       [](auto& f) { return f.IgnoreAtt(); }},
      {"NormalizedFrequencyEdit", rstFIR, [](auto& t) { t.Commit("NormalizedFrequencyEdit", "800"); },
       [](auto& f) { return f.NormalizedFrequency() == 800; }},
      {"NormalizationBox", rstFIR, [](auto& t) { t.template Control<QCheckBox>("NormalizationBox")->click(); },
       [](auto& f) { return !f.UseNormalizedFrequency(); }},
      {"DownFactorEdit", rstFIR, [](auto& t) { t.Commit("DownFactorEdit", "4"); }, [](auto& f) { return f.DownSample() == 4; }},
      {"DownDelayEdit", rstFIR, [](auto& t) { t.Commit("DownDelayEdit", "7"); }, [](auto& f) { return f.DownDelay() == 3; }},
      {"UpFactorEdit", rstFIR, [](auto& t) { t.Commit("UpFactorEdit", "2"); }, [](auto& f) { return f.UpSample() == 2; }},
      {"UpDelayEdit", rstFIR, [](auto& t) { t.Commit("UpDelayEdit", "1"); }, [](auto& f) { return f.UpDelay() == 1; }},
      {"ScaleFactorEdit", rstFIR, [](auto& t) { t.Commit("ScaleFactorEdit", "2.5"); },
       [](auto& f) { return f.ScaleFactor() == 2.5f; }},
      {"IirMethodEdit", rstIIR, [](auto& t) { t.Pick("IirMethodEdit", 3); }, [](auto& f) { return f.IirMethod() == fimElliptic; }},
      {"IirFrequencyTransformBox", rstIIR, [](auto& t) { t.Pick("IirFrequencyTransformBox", 2); },
       [](auto& f) { return f.IIRFrequencyTransform() == ftZeroPoleDiscrete; }},
      {"AutoOrderbox", rstIIR, [](auto& t) { t.template Control<QCheckBox>("AutoOrderbox")->click(); },
       [](auto& f) { return f.AutoFilterOrder(); }},
      {"PolyOrderEdit", rstIIR, [](auto& t) { t.template Control<QCheckBox>("AutoOrderbox")->click(), t.Commit("PolyOrderEdit", "6"); },
       [](auto& f) { return f.Order() == 6; }},
      {"WavltEdit", rstWavelet, [](auto& t) { t.Pick("WavltEdit", 5); }, [](auto& f) { return f.Wavelet() == wtBSpline; }},
      {"WavltDecompEdit", rstWavelet, [](auto& t) { t.Pick("WavltDecompEdit", 1); },
       [](auto& f) { return f.WaveletDecomp() == wtDetail; }},
      {"WavltEdit1", rstWavelet, [](auto& t) { t.Commit("WavltEdit1", "3"); }, [](auto& f) { return f.WaveletP1() == 3; }},
      {"WavltEdit2", rstWavelet, [](auto& t) { t.Commit("WavltEdit2", "9"); }, [](auto& f) { return f.WaveletP2() == 9; }},
  };
  for (const auto& m : map) {
    // The response is picked only when it differs, so consecutive rows of one response keep the
    // settings the earlier rows made. The first row starts from rstUnit, so reaching rstIIR is a
    // real change.
    if (Filter.Response() != m.Response) Pick("ResponseBox", m.Response);
    m.Act(*this);
    EXPECT_TRUE(m.Holds(Filter)) << m.Control;
  }
  // A typed number is written on Enter, not before.
  Type("GridDensityEdit", "24");
  // 20 is the value the table's grid density row left behind; the typed 24 is still just text in
  // the edit.
  EXPECT_EQ(Filter.GridDensity(), 20);
  Enter("GridDensityEdit");
  EXPECT_EQ(Filter.GridDensity(), 24);
  // The delay edit shows the delay the filter kept (below the factor).
  EXPECT_EQ(Text("DownDelayEdit"), "3");
  // A text that does not convert leaves the property as it was.
  Pick("ResponseBox", rstFIR);
  // A lone minus sign is what an edit holds while a negative number is being typed, so it must not
  // reach the filter as a zero or any other number.
  Commit("GridDensityEdit", "-");
  EXPECT_EQ(Filter.GridDensity(), 24);
}

// Which controls the layout of a response shows and enables.
struct TLayoutCase {
  const char* Name;
  // Changes only what differs from the row before, so a row describes the state after all the rows
  // above it as well.
  std::function<void(FIRDesignFormTest&)> Choose;
  // The lists name the controls checked for a row. A control missing from them is not checked, so
  // an empty list says nothing about the layout.
  std::vector<const char*> Shown, Hidden, Enabled, Disabled;
  // The expected visibility of the tabs at index 1 and index 2.
  bool Designer, Processing;
};

// The rows form one session with the form and cannot be reordered freely. "Fir, Blackman" expects
// an enabled length because the row before it unticked the automatic length, and "Iir, DC filter"
// changes just the method of the IIR response chosen above it.
TEST_F(FIRDesignFormTest, LayoutFollowsTheResponse) {
  const TLayoutCase cases[] = {
      {"Unit", [](auto& t) { t.Pick("ResponseBox", rstUnit); }, {}, {"FirLengthEdit", "LengthLabel", "PolyOrderEdit", "GridDensityEdit"},
       {}, {"FirMethodEdit", "WindowEdit", "IirMethodEdit", "NormalizedFrequencyEdit"}, false, false},
      {"Fir, Kaiser, auto length", [](auto& t) { t.Pick("ResponseBox", rstFIR), t.Pick("FirMethodEdit", 0), t.Pick("WindowEdit", 9); },
       {"FirLengthEdit", "LengthLabel", "AutoLengthBox"}, {"GridDensityEdit", "GridLabel", "PolyOrderEdit"},
       {"FirMethodEdit", "WindowEdit", "NormalizedFrequencyEdit"}, {"FirLengthEdit", "BetaEdit", "IgnoreAttBox", "IirMethodEdit"},
       true, true},
      {"Fir, Kaiser, own length",
       [](auto& t) { t.template Control<QCheckBox>("AutoLengthBox")->setChecked(false); },
       {"AutoLengthBox"}, {}, {"FirLengthEdit", "BetaEdit", "IgnoreAttBox"}, {}, true, true},
      {"Fir, Blackman", [](auto& t) { t.Pick("WindowEdit", 5); }, {}, {"AutoLengthBox"},
       {"FirLengthEdit", "BetaEdit"}, {"IgnoreAttBox"}, true, true},
      // An automatic length counts only where the design computes one: a Hamming window's length is
      // entered even with "Auto length" left on.
      {"Fir, Hamming after auto length",
       [](auto& t) { t.Pick("WindowEdit", 9), t.template Control<QCheckBox>("AutoLengthBox")->setChecked(true),
                     t.Pick("WindowEdit", 2); },
       {}, {"AutoLengthBox"}, {"FirLengthEdit"}, {"BetaEdit", "IgnoreAttBox"}, true, true},
      {"Fir, Parks-McClellan", [](auto& t) { t.Pick("FirMethodEdit", 1); }, {"GridDensityEdit", "GridLabel", "AutoLengthBox"}, {},
       {}, {"WindowEdit", "BetaEdit", "IgnoreAttBox", "FirLengthEdit"}, true, true},
      {"Integrator", [](auto& t) { t.Pick("FirMethodEdit", 0), t.Pick("ResponseBox", rstIntegrator); },
       {"GridDensityEdit", "FirLengthEdit", "AutoLengthBox"}, {}, {"NormalizedFrequencyEdit"}, {"FirMethodEdit", "WindowEdit"}, true,
       false},
      {"Iir", [](auto& t) { t.Pick("ResponseBox", rstIIR), t.Pick("IirMethodEdit", 0); },
       {"PolyOrderEdit", "PolyLabel", "AutoOrderbox"}, {"FirLengthEdit", "LengthLabel", "AutoLengthBox", "GridDensityEdit"},
       {"IirMethodEdit", "IirFrequencyTransformBox", "NormalizedFrequencyEdit"}, {"FirMethodEdit", "WindowEdit"}, true, false},
      {"Iir, DC filter", [](auto& t) { t.Pick("IirMethodEdit", 4); }, {}, {}, {"IirMethodEdit"}, {"IirFrequencyTransformBox"}, true,
       false},
      {"Savitzky-Golay", [](auto& t) { t.Pick("ResponseBox", rstSavGolay); }, {"FirLengthEdit", "PolyOrderEdit", "PolyLabel"},
       {"AutoOrderbox", "AutoLengthBox"}, {"FirLengthEdit", "PolyOrderEdit"}, {"FirMethodEdit", "IirMethodEdit"}, false, false},
      {"Median", [](auto& t) { t.Pick("ResponseBox", rstMedian); }, {"FirLengthEdit", "LengthLabel"}, {"PolyOrderEdit"},
       {"FirLengthEdit"}, {"WindowEdit"}, false, false},
      {"Wavelet, Daublet", [](auto& t) { t.Pick("ResponseBox", rstWavelet), t.Pick("WavltEdit", 1); },
       {"WavltDecompEdit", "WavltDecompLabel", "WavltEdit1", "WavltEdit2"}, {"FirLengthEdit"}, {"WavltEdit", "WavltEdit1"},
       {"WavltEdit2", "FirMethodEdit"}, false, false},
      {"Wavelet, Haar", [](auto& t) { t.Pick("WavltEdit", 0); }, {"WavltEdit1"}, {}, {}, {"WavltEdit1", "WavltEdit2"}, false, false},
  };
  QTabWidget* pages = Form->PageControl();
  for (const auto& c : cases) {
    c.Choose(*this);
    // isHidden reports whether the control itself was hidden. isVisible would also be false for a
    // control on a tab that is not in front, and would fail here for a correct layout.
    for (const char* n : c.Shown) EXPECT_FALSE(Control<QWidget>(n)->isHidden()) << c.Name << ": " << n;
    for (const char* n : c.Hidden) EXPECT_TRUE(Control<QWidget>(n)->isHidden()) << c.Name << ": " << n;
    // isEnabled is false as well when a parent is disabled, so these two checks cover a form that
    // disables a whole group instead of the single control.
    for (const char* n : c.Enabled) EXPECT_TRUE(Control<QWidget>(n)->isEnabled()) << c.Name << ": " << n;
    for (const char* n : c.Disabled) EXPECT_FALSE(Control<QWidget>(n)->isEnabled()) << c.Name << ": " << n;
    EXPECT_EQ(pages->isTabVisible(1), c.Designer) << c.Name;
    EXPECT_EQ(pages->isTabVisible(2), c.Processing) << c.Name;
  }
  // The integrator's method is written as well as shown; the wavelet parameter keeps its limit.
  Pick("ResponseBox", rstIntegrator);
  // The table's integrator row had picked method 0 before choosing the response, so
  // Parks-McClellan here is the form's own doing and not a leftover choice.
  EXPECT_EQ(Control<QComboBox>("FirMethodEdit")->currentText(), "Parks-McClellan");
  EXPECT_EQ(Filter.FirMethod(), fimParksMcClellan);
  Pick("ResponseBox", rstWavelet);
  Pick("WavltEdit", 3);  // Coiflet: 1 .. 5
  // Limits are compared as text, like the values of these edits.
  EXPECT_EQ(Control<TKalFloatEdit>("WavltEdit1")->MaxValue(), "5");
}

// A Savitzky-Golay window needs a middle sample, hence an odd length, and a polynomial fitted to n
// points can have at most order n - 1.
TEST_F(FIRDesignFormTest, SavitzkyGolayLengthIsOddAndLimitsTheOrder) {
  Pick("ResponseBox", rstMedian);
  // The median response accepts the even length 20, which gives the later switch something to
  // correct: 20 becomes 21 in the edit and in the filter.
  Commit("FirLengthEdit", "20");
  Pick("ResponseBox", rstSavGolay);
  EXPECT_EQ(Text("FirLengthEdit"), "21");
  EXPECT_EQ(Filter.FirLength(), 21);
  // A step of 2 keeps the length odd when the user steps it from an odd value.
  EXPECT_EQ(Control<TKalFloatEdit>("FirLengthEdit")->Increment(), "2");
  Commit("FirLengthEdit", "9");
  EXPECT_EQ(Control<TKalFloatEdit>("PolyOrderEdit")->MaxValue(), "8");
  // With length 9 the highest order is 8, so the typed 12 is stored as 8.
  Commit("PolyOrderEdit", "12");
  EXPECT_EQ(Filter.Order(), 8);
}

// ---- bands ----

TEST_F(FIRDesignFormTest, BandControlsStoreOnExitOrEnterAndKeepTheirLimits) {
  // The whole test is one editing session with Live off until near its end. Each step starts from
  // the bands and the selected row the previous step left.
  Pick("ResponseBox", rstFIR);
  TKalGridView* grid = Form->BandsBox();
  // An assertion that stops the test, because the next lines dereference both rows.
  ASSERT_EQ(grid->topLevelItemCount(), 2);
  EXPECT_EQ(grid->topLevelItem(0)->text(1).toStdString(), "0.000<->100.000");
  EXPECT_EQ(grid->topLevelItem(1)->text(2).toStdString(), "40");
  EXPECT_EQ(grid->SelectedIndex(), 0);
  // The pass band shown: gain forced to 1, ripple limited to 1E-10 .. 6 dB, factor beside it.
  EXPECT_EQ(Control<QComboBox>("PassStopBox")->currentText(), "Pass band");
  EXPECT_FALSE(Control<QWidget>("GainEdit")->isEnabled());
  EXPECT_EQ(Control<TKalFloatEdit>("AttRippleEdit")->MaxValue(), "6");
  // For a pass band the factor is (1 - 10^(-dB/20)) / 2. With 0.1 dB, 10^(-0.005) is 0.988553, so
  // the factor is 0.011447 / 2 = 0.0057235.
  EXPECT_NEAR(std::stod(Text("RippleEdit")), 0.0057235, 1e-7);

  // Typing waits for Enter (Live off).
  Type("BandEndEdit", "110");
  // The record in the filter's template is read directly, since the edit already shows 110 while
  // the band still ends at 100.
  EXPECT_EQ(Filter.Filters()->Template()->GetItems(0)->Stop, 100);
  Enter("BandEndEdit");
  EXPECT_EQ(Filter.Filters()->Template()->GetItems(0)->Stop, 110);
  // A start above the end moves the end with it when the field is left.
  Type("BandStartEdit", "120");
  // The band ended at 110, so the start of 120 would turn it inside out. Storing the start pulls
  // the end up to 120, in the record and in the edit.
  Leave("BandStartEdit");
  EXPECT_EQ(Filter.Filters()->Template()->GetItems(0)->Start, 120);
  EXPECT_EQ(Filter.Filters()->Template()->GetItems(0)->Stop, 120);
  EXPECT_EQ(Text("BandEndEdit"), "120");

  // dB and linear factor in step: a pass band's factor 0.01 is 0.17548 dB.
  Type("RippleEdit", "0.01");
  // The reverse of the conversion above: -20 * log10(1 - 2 * 0.01) = -20 * log10(0.98) = 0.17548.
  // No Enter is pressed, so the two edits keep step while the entry is still pending.
  EXPECT_NEAR(std::stod(Text("AttRippleEdit")), 0.17548, 1e-5);
  // The stop band: gain 0, attenuation 2 .. 300 dB, 40 dB is the factor 0.01.
  grid->setCurrentItem(grid->topLevelItem(1));
  EXPECT_EQ(Control<QComboBox>("PassStopBox")->currentText(), "Stop band");
  EXPECT_EQ(Text("GainEdit"), "0");
  EXPECT_EQ(Control<TKalFloatEdit>("AttRippleEdit")->MinValue(), "2");
  EXPECT_EQ(Control<TKalFloatEdit>("AttRippleEdit")->MaxValue(), "300");
  // A stop band converts differently from a pass band: its factor is 10^(-dB/20), so 40 dB gives
  // 10^(-2) = 0.01.
  EXPECT_EQ(Text("RippleEdit"), "0.01");
  // Leaving the first row stored its ripple entry.
  EXPECT_NEAR(Filter.Filters()->Template()->GetItems(0)->Ripple, 0.17548, 1e-5);
  // Choosing "Pass band" forces gain 1 and the ripple limit.
  Pick("PassStopBox", bkPassBand);
  EXPECT_EQ(Text("GainEdit"), "1");
  EXPECT_EQ(Text("AttRippleEdit"), "6");
  Enter("PassStopBox");
  EXPECT_EQ(Filter.Filters()->Template()->GetItems(1)->Gain, 1);
  EXPECT_EQ(Filter.Filters()->Template()->GetItems(1)->Ripple, 6);

  // A row's check mark switches its band off at once.
  grid->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
  EXPECT_FALSE(Filter.Filters()->Template()->GetItems(0)->Enabled);

  // With Live on every change is stored at once.
  Form->SetLive(true);
  // No Enter and no change of focus follows, and the stored end must still be 480.
  Type("BandEndEdit", "480");
  EXPECT_EQ(Filter.Filters()->Template()->GetItems(1)->Stop, 480);
}

// The band edits show a stored value held within their limits or rounded: a stop band's 0.5 dB as
// 2 dB, a start below 0 as 0, a gain to 7 digits. Leaving the fields, moving between the rows,
// verifying (which rebuilds them) and OK store nothing the user did not change.
TEST_F(FIRDesignFormTest, BandValuesChangeOnlyWhenTheUserEditsThem) {
  // Each band holds values its edits cannot show exactly: -5 and 0.5 lie outside the limits, and
  // 0.70710678 has more than 7 digits. Writing back the displayed text would therefore change the
  // record and be noticed.
  const TBandFilterRecord stop{-5, 100, 0, 0.5, 0, true}, gain{150, 500, 0.70710678, 0.1, 0, true};
  SetBands(Filter, {stop, gain});
  // SetBands changed the filter without the form's knowledge, so the form is loaded again to show
  // the new bands.
  Form->LoadFilter(&Filter, false);
  Pick("ResponseBox", rstFIR);
  EXPECT_EQ(Text("AttRippleEdit"), "2");
  EXPECT_EQ(Text("BandStartEdit"), "0");
  for (const char* edit : {"BandStartEdit", "BandEndEdit", "AttRippleEdit", "RippleEdit"}) Leave(edit);
  // Enter on an untouched edit must not store the 2 it displays in place of the 0.5 the band
  // holds.
  Enter("AttRippleEdit");
  TKalGridView* grid = Form->BandsBox();
  grid->setCurrentItem(grid->topLevelItem(1));
  Leave("GainEdit");
  grid->setCurrentItem(grid->topLevelItem(0));
  QTest::mouseClick(Control<QPushButton>("SpeedButton1"), Qt::LeftButton);
  // Compares exactly, without a tolerance, because an untouched value has to be the very same
  // number. A rounded gain of 0.7071068 would slip through a loose comparison.
  auto same = [](const TBandFilterRecord& A, const TBandFilterRecord& B) {
    return A.Start == B.Start && A.Stop == B.Stop && A.Gain == B.Gain && A.Ripple == B.Ripple && A.Enabled == B.Enabled;
  };
  EXPECT_TRUE(same(*Filter.Filters()->Template()->GetItems(0), stop));
  EXPECT_TRUE(same(*Filter.Filters()->Template()->GetItems(1), gain));
  // What the user types is stored.
  Commit("AttRippleEdit", "30");
  EXPECT_EQ(Filter.Filters()->Template()->GetItems(0)->Ripple, 30);
  QTest::mouseClick(Form->OKButton(), Qt::LeftButton);
  // Storing the new attenuation must not take the other edits of the row along: the start is still
  // -5 although its edit shows 0.
  EXPECT_EQ(Filter.Filters()->Template()->GetItems(0)->Start, -5);
  EXPECT_EQ(Filter.Filters()->Template()->GetItems(0)->Ripple, 30);
  EXPECT_TRUE(same(*Filter.Filters()->Template()->GetItems(1), gain));
}

TEST_F(FIRDesignFormTest, DoubleClickAsksForTheRangeFormat) {
  Pick("ResponseBox", rstFIR);
  std::vector<std::string> asked;
  // Stands in for the input dialog. V arrives holding the present format and leaves holding the
  // user's text, and returning true accepts it.
  TInputHandler old = SetInputHandler([&](const std::string& Caption, const std::string& Prompt, std::string& V) {
    asked.push_back(Caption + "|" + Prompt + "|" + V);
    V = "0.0";
    return true;
  });
  QTreeWidgetItem* row = Form->BandsBox()->topLevelItem(1);
  // The signal is emitted directly, so the test does not depend on where the row is painted.
  emit Form->BandsBox()->itemDoubleClicked(row, 1);
  // The handler refers to the local vector, so the old one is put back before the test ends, and
  // before the checks.
  SetInputHandler(old);
  EXPECT_EQ(asked, std::vector<std::string>{"Change frequency number format|New float format:|0.000##"});
  EXPECT_EQ(Form->FormatFloatHz(), "0.0");
  // The item fetched before the change is read again, so the form has to rewrite the text of its
  // existing rows. The other row is checked too because the format applies to the whole grid.
  EXPECT_EQ(row->text(1).toStdString(), "150.0<->500.0");
  EXPECT_EQ(Form->BandsBox()->topLevelItem(0)->text(1).toStdString(), "0.0<->100.0");
}

TEST_F(FIRDesignFormTest, AddingABandNeedsATemplate) {
  Pick("ResponseBox", rstFIR);
  QTest::mouseClick(Control<QPushButton>("AddBandButton"), Qt::LeftButton);
  EXPECT_EQ(Filter.Filters()->Template()->Count(), 3);
  // The new band becomes the selected row, so the edits go on with it.
  EXPECT_EQ(Form->BandsBox()->SelectedIndex(), 2);
  // Without templates the band is refused with the system's message.
  Filter.Filters()->ClearTemplates();
  // The templates were cleared behind the form's back; loading brings the form in line before the
  // button is pressed.
  Form->LoadFilter(&Filter, false);
  QTest::mouseClick(Control<QPushButton>("AddBandButton"), Qt::LeftButton);
  ASSERT_FALSE(Messages.Requests.empty());
  EXPECT_EQ(Messages.Requests.back().Text, "Define template name first.");
  // Template() can be called without any template and then gives an empty list; the refused band
  // must not have been put there.
  EXPECT_EQ(Filter.Filters()->Template()->Count(), 0);
}

// One row of the verification table: Result is the number CheckFilter returns, Message the text of
// the label for the same bands.
struct TCheckCase {
  const char* Name;
  std::vector<TBandFilterRecord> Bands;
  int Result;
  const char* Message;
};

// Bands that merely touch count as overlapping: an end of 150 against a start of 150 gives result
// 4. The edge limit is half the rate, 1000 / 2 = 500, so a band from 600 to 700 gives result 5.
TEST_F(FIRDesignFormTest, VerifyReportsEachFaultInTheSystemsWords) {
  const TCheckCase cases[] = {
      {"in order", {Pass0to100, Stop150to500}, 0, "Filter is OK!"},
      {"two stop bands", {{0, 100, 0, 40, 0, true}, Stop150to500}, 2, "A stop band follows stop band 0!"},
      {"end before start", {{0, 100, 1, 0.1, 0, true}, {300, 200, 0, 40, 0, true}}, 3,
       "End of filter band 2 overlaps start of the same filter band!"},
      {"end reaches the next start", {{0, 150, 1, 0.1, 0, true}, Stop150to500}, 4,
       "End of filter band 1 overlaps start of filter band 2!"},
      {"beyond half the rate", {Pass0to100, {600, 700, 0, 40, 0, true}}, 5, "Edge of band 2 exceeds signal bandwidth!"},
      {"ripple of a pass band", {{0, 100, 1, 3, 0, true}, Stop150to500}, 6,
       "Attenuation or ripple of band 1 does not fit its type!"},
      {"one band", {Pass0to100}, 1, "Filter needs at least two bands (stop and/or pass)!"},
      {"no band", {}, 1, "Filter needs at least two bands (stop and/or pass)!"},
  };
  Pick("ResponseBox", rstFIR);
  for (const auto& c : cases) {
    // The bands go straight into the list, because the edits would correct some of these cases
    // while they were entered, such as a start above the end.
    TBandFilterList& list = *Filter.Filters()->Template();
    list.Clear();
    for (const auto& b : c.Bands) list.Add(new TBandFilterRecord(b));
    QTest::mouseClick(Control<QPushButton>("SpeedButton1"), Qt::LeftButton);
    EXPECT_EQ(Verdict(), c.Message) << c.Name;
    // The check is run a second time to read its number; the button shows only the text.
    EXPECT_EQ(Form->CheckFilter(), c.Result) << c.Name;
    EXPECT_FALSE(Control<QLabel>("FilterLabel")->isHidden()) << c.Name;
  }
  // "Verify" sorts the bands and shows them in order.
  TBandFilterList& list = *Filter.Filters()->Template();
  // The bands are added in the wrong order, so the checks below hold only if the list itself is
  // sorted and the grid filled again from it.
  list.Clear();
  list.Add(new TBandFilterRecord(Stop150to500));
  list.Add(new TBandFilterRecord(Pass0to100));
  QTest::mouseClick(Control<QPushButton>("SpeedButton1"), Qt::LeftButton);
  EXPECT_EQ(list.GetItems(0)->Start, 0);
  EXPECT_EQ(Form->BandsBox()->topLevelItem(0)->text(1).toStdString(), "0.000<->100.000");
  // The verdict goes after three seconds.
  QTimer* timer = Form->MessageTimer();
  EXPECT_EQ(timer->interval(), 3000);
  EXPECT_TRUE(timer->isActive());
  // Restarting with 1 ms spares the test the three seconds. It also overwrites the interval, which
  // is why that is checked first. QTRY_VERIFY then runs the event loop so that the timer can fire.
  timer->start(1);
  QTRY_VERIFY(Control<QLabel>("FilterLabel")->isHidden());
}

TEST_F(FIRDesignFormTest, AParameterChangeChecksTheBandsAndAFaultStopsTheRedesign) {
  Pick("ResponseBox", rstFIR);
  Pick("FirMethodEdit", 1);
  Update();
  ASSERT_TRUE(Filter.Prepared());
  // A copy of the designed taps, since the filter's own buffer would change with a redesign.
  const std::vector<float> taps(Filter.Taps()->Values(), Filter.Taps()->Values() + Filter.Taps()->Length());
  // The end of band 1 reaches the start of band 2.
  Filter.Filters()->Template()->GetItems(0)->Stop = 150;
  Form->SetLive(true);
  // Taken after Live is switched on, so an update caused by the switch itself is not counted.
  const int updates = Updates;
  Commit("GridDensityEdit", "18");
  EXPECT_EQ(Verdict(), "End of filter band 1 overlaps start of filter band 2!");
  EXPECT_EQ(Updates, updates);
  // A design from the overlapping bands must not have been started, so the taps of the last good
  // design are still in use.
  EXPECT_EQ(std::vector<float>(Filter.Taps()->Values(), Filter.Taps()->Values() + Filter.Taps()->Length()), taps);
  // With Live off the check still runs and shows its verdict.
  Form->SetLive(false);
  Filter.Filters()->Template()->GetItems(0)->Stop = 100;
  Commit("GridDensityEdit", "16");
  EXPECT_EQ(Verdict(), "Filter is OK!");
  // The bands are in order again, but with Live off a good verdict must not lead to an update;
  // that is left to the Update button.
  EXPECT_EQ(Updates, updates);
}

TEST_F(FIRDesignFormTest, AFailedLiveDesignIsShownAndLeavesTheFilterUndesigned) {
  // Four bands in order pass the check, but a window design takes two or three.
  SetBands(Filter, {{0, 100, 1, 0.1, 0, true}, {150, 200, 0, 40, 0, true}, {250, 300, 1, 0.1, 0, true},
                    {350, 500, 0, 40, 0, true}});
  Form->LoadFilter(&Filter, false);
  Pick("ResponseBox", rstFIR);
  Pick("FirMethodEdit", fimWindow);
  Pick("WindowEdit", wtHamming);
  // Everything up to here is entered with Live off, so no design is tried until the settings are
  // complete.
  Commit("FirLengthEdit", "31");
  Form->SetLive(true);
  // Any new value sets off the live design. 1001 keeps the bands valid, as half of it is 500.5 and
  // the last edge is 500, so the verdict comes from the design and not from the band check.
  Commit("NormalizedFrequencyEdit", "1001");
  EXPECT_EQ(Verdict(), "Windowed filter design: 2 or 3 bands required!");
  EXPECT_FALSE(Filter.Prepared());
  // A failed design must not alter what the user entered, while the curve is emptied so that it
  // does not show an older design.
  EXPECT_EQ(Text("FirLengthEdit"), "31");
  EXPECT_EQ(Form->ResponseSeries()->Count(), 0);
  EXPECT_TRUE(Messages.Requests.empty()) << "no message box for every keystroke";
}

// ---- the designed response ----

struct TDesignCase {
  // Also the key of the case in the reference file, so the two spellings have to agree.
  const char* Name;
  std::function<void(FIRDesignFormTest&)> Configure;
};

// The check has two stages: the form's taps must equal those of a filter designed without the
// form, and the curve drawn must match the reference. A failure thus tells an error of the form
// from one of the design.
TEST_F(FIRDesignFormTest, DrawnResponseIsTheDesignsAsSciPyComputesIt) {
  const auto ref = testing::LoadReferenceCases<testing::TField>("filter_design_form.txt");
  // The cases run one after another on the same filter, so each sets the response, method, length
  // and automatic setting it depends on. Those with bands of their own load the form again after
  // replacing them.
  const TDesignCase cases[] = {
      {"remez_lowpass",
       [](auto& t) {
         t.Pick("ResponseBox", rstFIR), t.Pick("FirMethodEdit", fimParksMcClellan);
         t.template Control<QCheckBox>("AutoLengthBox")->setChecked(false);
         t.Commit("FirLengthEdit", "41");
       }},
      {"kaiser_highpass",
       [](auto& t) {
         SetBands(t.Filter, {{0, 150, 0, 60, 0, true}, {200, 500, 1, 0.1, 0, true}});
         t.Form->LoadFilter(&t.Filter, false);
         t.Pick("ResponseBox", rstFIR), t.Pick("FirMethodEdit", fimWindow), t.Pick("WindowEdit", wtKaiser);
         t.template Control<QCheckBox>("AutoLengthBox")->setChecked(false);
         t.template Control<QCheckBox>("IgnoreAttBox")->setChecked(true);
         t.Commit("FirLengthEdit", "51");
         t.Commit("BetaEdit", "5");
       }},
      {"butter_lowpass",
       [](auto& t) {
         SetBands(t.Filter, {{0, 100, 1, 0.5, 0, true}, {200, 500, 0, 40, 0, true}});
         t.Form->LoadFilter(&t.Filter, false);
         t.Pick("ResponseBox", rstIIR), t.Pick("IirMethodEdit", fimButter);
         t.template Control<QCheckBox>("AutoOrderbox")->setChecked(false);
         t.Commit("PolyOrderEdit", "4");
       }},
  };
  for (const auto& c : cases) {
    const auto& r = ref.at(c.Name);
    c.Configure(*this);
    Update();
    // The message text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(Messages.Requests.empty()) << c.Name << ": " << Messages.Requests.front().Text;
    ASSERT_TRUE(Filter.Prepared()) << c.Name;
    // The design shown is the one the filter makes of the same settings on its own.
    TSignalFilter direct(nullptr);
    // Only the settings matter here: PrepareFilter designs the filter anew from them, and the taps
    // must then agree exactly, as both designs run the same code.
    direct.Assign(&Filter);
    direct.PrepareFilter();
    ASSERT_EQ(direct.Taps()->Length(), Filter.Taps()->Length()) << c.Name;
    for (int i = 0; i < direct.Taps()->Length(); ++i)
      ASSERT_EQ(direct.Taps()->Values()[i], Filter.Taps()->Values()[i]) << c.Name << " tap " << i;

    const TChartSeries& s = *Form->ResponseSeries();
    // 1025 points span 0 to 500 in 1024 steps, both ends included, so point i lies at 500 * i /
    // 1024; point 512, for example, is at 250.
    ASSERT_EQ(s.Count(), 1025) << c.Name;
    // The reference holds only every step-th point, so its entry k belongs to point k * step of
    // the curve.
    const int step = static_cast<int>(r.at("step").Values[0]);
    const std::vector<double>& db = r.at("db").Values;
    EXPECT_NEAR(s.XValues()[1024], 500, 1e-3) << c.Name;
    // Decibels are turned back into amplitudes before comparing. Deep in a stop band a tiny error
    // is many decibels: -60 and -80 dB differ by 20 dB but only by 0.0009 in amplitude.
    for (size_t k = 0; k < db.size(); ++k) {
      const int i = static_cast<int>(k) * step;
      EXPECT_NEAR(s.XValues()[i], 500.0 * i / 1024, 1e-3) << c.Name;
      // Amplitudes agree to 1e-3 of full scale (single-precision design and transform; the
      // equiripple design differs most in its transition band).
      EXPECT_NEAR(std::pow(10, s.YValues()[i] / 20), std::pow(10, db[k] / 20), 1e-3) << c.Name << " bin " << i;
    }
  }
  // A response without taps draws nothing.
  Pick("ResponseBox", rstMedian);
  Update();
  EXPECT_EQ(Form->ResponseSeries()->Count(), 0);
}

TEST_F(FIRDesignFormTest, LiveRedesignFiltersTheNextBlockOfARunningGraph) {
  // A generator of a constant 1 feeds the filter; each pull is the next block.
  TSignalGenerator gen(nullptr);
  gen.SetSamplingFrequency(1000);
  gen.SetLength(8);
  TFuncSignalRecord one;
  one.Active = 1;
  one.Function = gfConstant;
  one.Operator = 14;
  one.P[0] = 1;
  gen.Sounds()->GetTemplate()->AddLine(one);
  Filter.SetInput(&gen);
  std::vector<TObject*> senders;
  // This handler refers to the local vector, so it is removed at the end of the test as well.
  Form->SetOnParameterUpdate([&](TObject* Sender) { senders.push_back(Sender); });
  Form->SetLive(true);
  Pick("ResponseBox", rstMovingAverage);
  Commit("FirLengthEdit", "4");
  // Pulls one block and copies it, because the filter's data buffer is used again by the next
  // pull.
  auto block = [&] {
    Filter.Pull();
    return std::vector<float>(Filter.Data()->Values(), Filter.Data()->Values() + Filter.Data()->Length());
  };
  // A moving average of 4 over a step from rest.
  EXPECT_EQ(block(), (std::vector<float>{0.25f, 0.5f, 0.75f, 1, 1, 1, 1, 1}));
  // The average goes on across the block border: the last samples of the first block are still in
  // the filter, so there is no second rise.
  EXPECT_EQ(block(), std::vector<float>(8, 1.f));
  // A change redesigns the filter for the next block.
  Commit("FirLengthEdit", "2");
  // The first sample is (1 + 0) / 2 = 0.5, so the redesign also starts from rest. With the old
  // samples kept it would have been 1.
  EXPECT_EQ(block(), (std::vector<float>{0.5f, 1, 1, 1, 1, 1, 1, 1}));
  // Every live update named the filter as its sender.
  ASSERT_FALSE(senders.empty());
  for (TObject* s : senders) EXPECT_EQ(s, &Filter);
  Form->SetOnParameterUpdate(nullptr);
  Filter.SetInput(nullptr);
}

// ---- loading, closing, options ----

TEST_F(FIRDesignFormTest, LoadingWritesNothingAndCancelRestoresTheFilter) {
  // A separate filter with settings unlike the fixture's, so that a control the form forgot to
  // load would show a different value.
  TSignalFilter other(nullptr);
  other.SetResponse(rstFIR);
  other.SetFirMethod(fimParksMcClellan);
  other.SetNormalizedFrequency(1000);
  other.SetAutoFilterOrder(false);
  other.SetFirLength(31);
  other.SetGridDensity(20);
  other.SetDownSample(3);
  other.SetDownDelay(2);
  other.SetScaleFactor(0.5f);
  SetBands(other, {Pass0to100, {150, 500, 0, 40, 0, false}});  // a band switched off stays off
  // The second template stays unselected; it puts a filter with several templates through the load
  // and the restore.
  other.Filters()->AddTemplate("Second");
  other.Filters()->SetTemplateIndex(0);
  other.PrepareFilter();
  // Taken after the design, so the comparison covers whatever the designed filter writes to its
  // stream.
  const std::string before = StreamOf(other);
  Form->LoadFilter(&other, true);
  // Compared inside EXPECT_TRUE, so a failure does not print two binary streams.
  EXPECT_TRUE(StreamOf(other) == before);
  EXPECT_EQ(Control<QComboBox>("ResponseBox")->currentIndex(), int(rstFIR));
  EXPECT_EQ(Control<QComboBox>("FirMethodEdit")->currentIndex(), int(fimParksMcClellan));
  EXPECT_EQ(Text("FirLengthEdit"), "31");
  EXPECT_EQ(Text("GridDensityEdit"), "20");
  EXPECT_EQ(Text("DownDelayEdit"), "2");
  EXPECT_EQ(Text("ScaleFactorEdit"), "0.5");
  EXPECT_EQ(Control<QComboBox>("TemplateCombo")->count(), 2);
  EXPECT_EQ(Form->BandsBox()->topLevelItem(1)->checkState(0), Qt::Unchecked);

  // The edits reach different parts of the filter: the response, a plain number, the values of a
  // band and the number of bands.
  Pick("ResponseBox", rstIIR);
  Commit("ScaleFactorEdit", "4");
  Pick("ResponseBox", rstFIR);
  Form->BandsBox()->setCurrentItem(Form->BandsBox()->topLevelItem(1));
  Type("AttRippleEdit", "80");
  Enter("AttRippleEdit");
  QTest::mouseClick(Control<QPushButton>("DeleteBandButton"), Qt::LeftButton);
  // Makes sure the edits reached the filter; without a difference here the later comparison would
  // prove nothing about Cancel.
  EXPECT_FALSE(StreamOf(other) == before);
  other.SetEditorOpen(true);
  int updates = 0;
  // Attached after the edits, so the count covers Cancel alone: restoring the whole filter is
  // reported as a single update.
  other.OnParameterUpdate = [&](TObject*) { ++updates; };
  QTest::mouseClick(Form->CancelButton(), Qt::LeftButton);
  EXPECT_EQ(Form->ModalResult(), mrCancel);
  EXPECT_TRUE(StreamOf(other) == before);
  EXPECT_FALSE(other.EditorOpen());
  EXPECT_EQ(updates, 1);
  // The filter ends with this test while the fixture keeps the form until later, so the closed
  // form must have taken its display handler out of the filter.
  EXPECT_FALSE(other.OnDisplayUpdate);
}

TEST_F(FIRDesignFormTest, OkKeepsAnEntryStillBeingTyped) {
  Pick("ResponseBox", rstFIR);
  // Neither Enter nor a change of focus follows; the click on OK itself has to store the pending
  // 90.
  Type("BandEndEdit", "90");
  QTest::mouseClick(Form->OKButton(), Qt::LeftButton);
  EXPECT_EQ(Form->ModalResult(), mrOk);
  EXPECT_EQ(Filter.Filters()->Template()->GetItems(0)->Stop, 90);
  EXPECT_FALSE(Filter.EditorOpen());
}

TEST_F(FIRDesignFormTest, MenuOptionsAndSettingsFiles) {
  QStringList captions;
  // Separators have no text, so a dash marks their place and the comparison covers the grouping
  // too.
  for (QAction* a : Form->WindowEditMenu()->actions()) captions << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(captions.join("|").toStdString(),
            "Live|Continuous|-|Stay on top|Dock|-|Save settings...|Load settings...|-|View filter");
  EXPECT_TRUE(Form->MenuItem("Dock")->isChecked());
  // "View filter" shows the designed taps, read only.
  Pick("ResponseBox", rstMovingAverage);
  Commit("FirLengthEdit", "5");
  Update();
  Form->MenuItem("View filter")->trigger();
  TKalvoEditForm* taps = nullptr;
  // The taps open in a window of their own, which is looked for among the application's top-level
  // windows. The visibility test passes over editors that are closed but not yet deleted.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* e = dynamic_cast<TKalvoEditForm*>(w); e && e->isVisible()) taps = e;
  ASSERT_NE(taps, nullptr);
  EXPECT_EQ(taps->windowTitle(), "Filter taps");
  ASSERT_EQ(taps->Kal()->Rows(), 5);
  // A moving average of length 5 weights each sample with 1 / 5 = 0.2.
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(taps->Kal()->Values()[i], 0.2f) << i;
  taps->close();
  Form->MenuItem("Continuous")->trigger();
  EXPECT_FALSE(Filter.Continuous());
  Form->MenuItem("Live")->trigger();
  // With Live on the changes are applied by themselves, so the form takes its Update button away.
  EXPECT_FALSE(Form->UpdateButtonVisible());

  // Save, change the templates, load with and without the templates held before.
  const std::string file = (Settings.Path / "filter.cfg").string();
  // Answers the save and the load dialog alike with the same file, so what is loaded is what was
  // saved.
  TFileDialogHandler old = SetFileDialogHandler([&](const TFileDialogRequest&) {
    return TFileDialogAnswer{true, file, 1};
  });
  Form->MenuItem("Save settings...")->trigger();
  // Added after saving, so the file holds one template and the filter two. This tells replacing
  // from appending.
  Filter.Filters()->AddTemplate("Extra");
  Messages.Answer = mrNo;
  Form->MenuItem("Load settings...")->trigger();
  EXPECT_EQ(Messages.Requests.back().Text, "Append existing filter templates?");
  // The answer No replaces the templates held: only the one from the file is left.
  EXPECT_EQ(Filter.Filters()->Templates()->Count(), 1);
  Filter.Filters()->AddTemplate("Extra");
  Messages.Answer = mrYes;
  Form->MenuItem("Load settings...")->trigger();
  ASSERT_EQ(Filter.Filters()->Templates()->Count(), 3);
  // The file's single template and the two held before make 3. "Extra" at index 2 shows that the
  // held ones follow the loaded one; the other order would put it at index 1.
  EXPECT_EQ(Filter.Filters()->Templates()->Strings(2), "Extra");
  EXPECT_EQ(Control<QComboBox>("TemplateCombo")->count(), 3);
  SetFileDialogHandler(old);
}

TEST_F(FIRDesignFormTest, OpenedByItsDialogWhichRelaysLiveChangesWithTheFilterAsSender) {
  // The dialog finds its form through this registration, so it has to come before Execute.
  RegisterEditorForms();
  TSignalFilter f(nullptr);
  f.SetResponse(rstIIR);
  TSignalFilterDialog d(nullptr);
  d.SetSource(&f);
  d.SetShowLive(true);
  std::vector<TObject*> senders;
  d.OnParameterUpdate = [&](TObject* Sender) { senders.push_back(Sender); };
  // Execute shows the form modally and returns when it closes, with the user's choice.
  TFIRDesignForm* shown = nullptr;
  // Set up before Execute, because Execute does not return until the form is closed. An assertion
  // that fails inside the function leaves just the function, so the pointer is checked again after
  // Execute.
  test::TModalFormAnswer answer([&](QWidget& W) {
    auto* form = dynamic_cast<TFIRDesignForm*>(&W);
    ASSERT_NE(form, nullptr);
    shown = form;
    EXPECT_EQ(d.Form(), form);
    EXPECT_EQ(form->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(form->windowTitle(), "Filter design");
    EXPECT_TRUE(form->MenuItem("Live")->isChecked());
    EXPECT_EQ(form->findChild<QComboBox*>("ResponseBox")->currentText(), "Iir");
    // Drops whatever was reported while the form opened, so that the next check sees the one
    // update of the pick.
    senders.clear();
    test::PickItem(form, "ResponseBox", rstMovingAverage);
    EXPECT_EQ(senders, std::vector<TObject*>{&f});
    QTest::mouseClick(form->OKButton(), Qt::LeftButton);
  });
  EXPECT_EQ(d.Execute(), mrOk);
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(f.EditorOpen());
  // One entry comes from the pick and the second from closing with OK; both name the filter and
  // not the form or the dialog.
  EXPECT_EQ(senders, (std::vector<TObject*>{&f, &f}));
  EXPECT_EQ(f.Response(), rstMovingAverage);
  // The closed form is deleted through a deferred event, which is not handled while the test
  // function runs on. Sending it here lets the test see that the dialog has dropped its pointer.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(d.Form(), nullptr);
  // Cancel: the filter as it was, and the result says so.
  test::TModalFormAnswer cancel([](QWidget& W) {
    test::PickItem(&W, "ResponseBox", rstMedian);
    QTest::mouseClick(dynamic_cast<TFIRDesignForm&>(W).CancelButton(), Qt::LeftButton);
  });
  EXPECT_EQ(d.Execute(), mrCancel);
  EXPECT_EQ(f.Response(), rstMovingAverage);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Without a handler (as in the program) the form runs a modal loop of its own until it is closed;
// a change of its window style, which hides and shows it, does not end the loop.
TEST_F(FIRDesignFormTest, ExecuteWaitsForTheUserAsTheProgramRunsIt) {
  RegisterEditorForms();
  TSignalFilter f(nullptr);
  TSignalFilterDialog d(nullptr);
  d.SetSource(&f);
  bool restyled = false;
  // Queued before Execute and run by the modal loop inside it, since the test's own code is held
  // up until the form closes.
  QTimer::singleShot(0, [&] {
    auto* form = dynamic_cast<TFIRDesignForm*>(d.Form());
    ASSERT_NE(form, nullptr);
    form->MenuItem("Stay on top")->trigger();
    restyled = form->StayOnTopStyle();
    // The click waits for another pass of the loop. If hiding the form had ended the loop, Execute
    // would have returned before this pass, without the user's Cancel.
    QTimer::singleShot(0, [&] {
      ASSERT_NE(d.Form(), nullptr);
      // The form is fetched from the dialog again instead of reusing the earlier pointer, which
      // might no longer be valid had the form been closed in between.
      QTest::mouseClick(dynamic_cast<TFIRDesignForm*>(d.Form())->CancelButton(), Qt::LeftButton);
    });
  });
  EXPECT_EQ(d.Execute(), mrCancel);
  // Also shows that the queued function ran past its assertion, as the flag is set after it.
  EXPECT_TRUE(restyled);
  EXPECT_FALSE(f.EditorOpen());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(d.Form(), nullptr);
}

}  // namespace
}  // namespace kalvo
