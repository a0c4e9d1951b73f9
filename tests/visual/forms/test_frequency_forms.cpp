// The spectral, cross-spectral and higher-order analysis forms driven through their widgets: the
// map of control to property (a table: act, property, whether Live recomputes), loading writes
// nothing and Cancel restores the analyzer's whole stream, the enabling rules as tables, the band
// editing rules, the information page against closed forms, Live and Update, settings files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>

#include "platform/qt/FileDialogs.h"
#include "platform/qt/InputQuery.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "signal/analysis/BifrequencyAnalyzer.h"
#include "signal/analysis/CrossFrequencyAnalyzer.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "tests/visual/FormsFixture.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/forms/FrequencyForms.h"
#include "visual/forms/KalvoEdit.h"
#include "visual/grids/KalGrid.h"
#include "visual/grids/KalGridView.h"

namespace kalvo {
namespace {

/// The component stream of A: what Cancel must give back and loading must leave alone.
std::string StreamOf(TKalComponent& A) {
  TMemoryStream s;
  A.SaveToStream(s);
  // Built with an explicit length, since a binary stream may hold zero bytes that would cut a
  // plain C string short. The text is a copy, so it outlives the local stream.
  return std::string(reinterpret_cast<const char*>(s.Memory()), size_t(s.Size()));
}

/// The parameters of A alone (its stream in template mode, without sample data).
std::string SettingsOf(TKalComponent& A) {
  TMemoryStream s;
  A.SaveTemplateToStream(s);
  return std::string(reinterpret_cast<const char*>(s.Memory()), size_t(s.Size()));
}

/// Where two streams first differ, as readable text around the place.
std::string FirstDifference(const std::string& A, const std::string& B) {
  // Equal streams give an empty text. Tests compare the result with "" so that a failure prints
  // the place of the difference instead of two whole streams.
  if (A == B) return "";
  // Ends at the first unequal byte, or at the end of the shorter stream: "abc" against "abcd"
  // gives 3.
  size_t i = 0;
  while (i < A.size() && i < B.size() && A[i] == B[i]) ++i;
  // Shows up to 40 bytes on either side of the place, unprintable ones as dots. For i = 100 in a
  // stream of 120 bytes these are bytes 60 to 119. The test for i >= 40 keeps the unsigned
  // subtraction from wrapping, and isprint needs the cast because negative values are outside its
  // range.
  auto around = [i](const std::string& S) {
    std::string t;
    for (size_t k = i >= 40 ? i - 40 : 0; k < std::min(S.size(), i + 40); ++k) t += std::isprint((unsigned char)S[k]) ? S[k] : '.';
    return t;
  };
  return "at " + std::to_string(i) + ": [" + around(A) + "] vs [" + around(B) + "]";
}

/// Tone of amplitude 1 at 256 Hz with a second harmonic of 0.01, 4096 samples at 4096 Hz: both
/// fall exactly on bins.
void FillTone(TSignal& S) {
  // As many samples as the rate make one second and bins 1 Hz apart, so the tone is found at index
  // 256 and its harmonic at 512. The information page and the logarithmic test rely on these
  // numbers.
  S.SetSamplingFrequency(4096);
  S.Data()->Size(4096);
  for (int i = 0; i < 4096; ++i)
    S.Data()->Values()[i] = float(std::sin(2 * M_PI * 256 * i / 4096.0) + 0.01 * std::sin(2 * M_PI * 512 * i / 4096.0));
}

/// A form of type F editing an analyzer of type A fed by a tone.
template <class F, class A> class FormFixture : public test::FormsTest {
public:
  // The members are built first, then the body wires source, analyzer and callbacks, loads the
  // form and shows it. A test body therefore starts with the form loaded, visible and editing
  // Analyzer.
  FormFixture() : Form(new F) {
    FillTone(Source);
    Analyzer.SetName("Ana");
    Analyzer.SetInput(&Source);
    // The cross analyzer needs a second signal; the same tone serves as input and as output.
    if constexpr (std::is_same_v<A, TCrossSpectrumAnalyzer>) Analyzer.SetOutput(&Source);
    Analyzer.SetEditorOpen(true);
    // This callback and the dialog's one below append to the same Log, so a test can check how
    // often each was called and also in which order.
    Analyzer.OnParameterUpdate = [this](TObject*) { Log.push_back("analyzer"); };
    Form->SetOnParameterUpdate([this](TObject* Sender) {
      EXPECT_EQ(Sender, Form->EditedComponent());
      Log.push_back("dialog");
    });
    Form->LoadAnalyzer(&Analyzer, true);
    Form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Form, 60000));
    Form->activateWindow();
    // Typing and focus changes in the tests need the window to be active, so construction waits
    // for that, up to a minute.
    EXPECT_TRUE(QTest::qWaitForWindowActive(Form, 60000));
  }
  ~FormFixture() override {
    // Form is a QPointer and turns null if the form has already been deleted, in which case
    // nothing is left to do. Otherwise the form goes here, before the members Analyzer and Source
    // that it works on are destroyed.
    if (Form) {
      Form->close();
      delete Form.data();
    }
  }
  template <class W> W* Control(const char* Name) { return test::FindControl<W>(Form, Name); }
  // Stands for a choice by the user, which writes the property. Calling setCurrentIndex from code
  // does not, as NothingIsWrittenBeforeTheCommitPoint checks.
  void Pick(const char* Combo, int Index) { test::PickItem(Form, Combo, Index); }
  /// Types Text over the edit's text, without committing it.
  void TypeOnly(const char* Edit, const char* Text) {
    auto* e = Control<QLineEdit>(Edit);
    // The edit needs the focus so that moving it elsewhere later counts as leaving the edit, which
    // commits the text. Selecting everything makes the keys replace the old value.
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, Text);
  }
  /// Types Text and presses Enter.
  void Type(const char* Edit, const char* Text) {
    TypeOnly(Edit, Text);
    QTest::keyClick(Control<QLineEdit>(Edit), Qt::Key_Return);
  }
  // Toggles, so the outcome depends on the state before; the expectations in the tables are
  // written for the state the box has at that point.
  void Click(const char* Box) { Control<QCheckBox>(Box)->click(); }
  bool Enabled(const char* Name) { return Control<QWidget>(Name)->isEnabled(); }
  // Counts the analyzer's own notifications and leaves out the "dialog" entries, so it tells
  // whether a recomputation took place.
  int Updates() const { return int(std::count(Log.begin(), Log.end(), "analyzer")); }

  // Source comes before Analyzer so that it is destroyed after it; the analyzer keeps it as input.
  TSignal Source{nullptr};
  A Analyzer{nullptr};
  QPointer<F> Form;
  std::vector<std::string> Log;
};

using SpectrumFormTest = FormFixture<TSpectrumAnaForm, TSpectrumAnalyzer>;
using CrossFormTest = FormFixture<TCrossSpectrumAnaForm, TCrossSpectrumAnalyzer>;
using BiFormTest = FormFixture<TBiSpectrumAnaForm, TBiSpectrumAnalyzer>;

// One row of a control map. Act works the widget through the fixture, Holds reads the property
// back from the analyzer, and Control serves as the label of a failure. Rows are run in order on
// one form, so a row can rely on what earlier ones have set.
template <class T, class A> struct TMapCase {
  const char* Control;
  std::function<void(T&)> Act;
  std::function<bool(A&)> Holds;
  bool Recomputes;  // with Live on
};
using TSpectrumCase = TMapCase<SpectrumFormTest, TSpectrumAnalyzer>;

/// Drives every case with Live on: the property holds afterwards, and the analyzer recomputed
/// exactly when the case says.
template <class T, class TCases> void RunMap(T& Test, const TCases& Map) {
  // Live has to be on, or no row could show a recomputation.
  Test.Form->SetLive(true);
  for (const auto& m : Map) {
    const int before = Test.Updates();
    m.Act(Test);
    EXPECT_TRUE(m.Holds(Test.Analyzer)) << m.Control;
    // Any increase counts as a recomputation, one update or several. For a row that says false,
    // the count must not have moved at all.
    EXPECT_EQ(Test.Updates() > before, m.Recomputes) << m.Control;
  }
}

// Cases shared by the spectrum and cross forms: controls of the same name and property.
template <class T> std::vector<TMapCase<T, TSpectrumAnalyzer>> SharedCases() {
  // The order matters, because some rows prepare the next. Window item 9 comes before the sidelobe
  // edit it enables, peak tracing item 2 before LargestEdit and item 4 before HarmonicsEdit, and
  // FullBWBox is unticked before the bandwidth edits. Holds takes the base analyzer, which lets
  // the cross form's analyzer use the same rows. Zero padding goes by powers of two: item 3 stands
  // for 8.
  return {
      {"ZeroPaddingBox", [](T& t) { t.Pick("ZeroPaddingBox", 3); }, [](auto& a) { return a.ZeroPadding() == 8; }, true},
      {"IntegrationBox", [](T& t) { t.Pick("IntegrationBox", 4); },
       [](auto& a) { return a.Integration() == diffTwice; }, true},
      {"RemoveDCBox", [](T& t) { t.Click("RemoveDCBox"); }, [](auto& a) { return !a.DCDump(); }, true},
      {"ConjugateExtendBox", [](T& t) { t.Click("ConjugateExtendBox"); }, [](auto& a) { return a.ConjExtend(); }, true},
      {"FlipBox", [](T& t) { t.Click("FlipBox"); }, [](auto& a) { return !a.ConjFlip(); }, true},
      {"ScaleFactorEdit", [](T& t) { t.Type("ScaleFactorEdit", "2.5"); },
       [](auto& a) { return a.ScaleFactor() == 2.5f; }, true},
      {"LogSpanBox", [](T& t) { t.Pick("LogSpanBox", 2); }, [](auto& a) { return a.LogSpan() == ls60; }, true},
      {"LogScaleBox", [](T& t) { t.Pick("LogScaleBox", 1); }, [](auto& a) { return a.LogType() == ltRelative; }, true},
      {"WindowBox", [](T& t) { t.Pick("WindowBox", 9); }, [](auto& a) { return a.Window() == wtKaiser; }, true},
      {"SidelobeAttBox", [](T& t) { t.Type("SidelobeAttBox", "80"); }, [](auto& a) { return a.SidelobeAtt() == 80; },
       true},
      {"PeakTraceBox", [](T& t) { t.Pick("PeakTraceBox", 2); },
       [](auto& a) { return a.Peaks()->TraceMethod() == ptLargest; }, true},
      {"LargestEdit", [](T& t) { t.Type("LargestEdit", "4"); }, [](auto& a) { return a.Peaks()->LargestCount() == 4; },
       true},
      {"PeakTraceBox", [](T& t) { t.Pick("PeakTraceBox", 4); },
       [](auto& a) { return a.Peaks()->TraceMethod() == ptFreqHarmonics; }, true},
      {"HarmonicsEdit", [](T& t) { t.Type("HarmonicsEdit", "6"); }, [](auto& a) { return a.Harmonics() == 6; }, true},
      {"TraceIntervalEdit", [](T& t) { t.Type("TraceIntervalEdit", "12.5"); },
       [](auto& a) { return a.Peaks()->TraceInterval() == 12.5f; }, true},
      {"InterpolationBox", [](T& t) { t.Pick("InterpolationBox", 1); },
       [](auto& a) { return a.Peaks()->Interpolation()->Method() == imNumeric; }, true},
      {"InterpolationPrecisionBox", [](T& t) { t.Pick("InterpolationPrecisionBox", 1); },
       [](auto& a) { return a.Peaks()->Interpolation()->Precision() == ip4; }, true},
      {"InterpolationBox", [](T& t) { t.Pick("InterpolationBox", 6); },
       [](auto& a) { return a.Peaks()->Interpolation()->Method() == imJain; }, true},
      {"TracedHarmonicsBox", [](T& t) { t.Click("TracedHarmonicsBox"); },
       [](auto& a) { return a.Peaks()->Interpolation()->Harmonics(); }, true},
      {"FullBWBox", [](T& t) { t.Click("FullBWBox"); }, [](auto& a) { return !a.Peaks()->UseFullBandwidth(); }, true},
      {"BandwidthLEdit", [](T& t) { t.Type("BandwidthLEdit", "100"); },
       [](auto& a) { return a.Peaks()->BandwidthL() == 100; }, true},
      {"BandwidthHEdit", [](T& t) { t.Type("BandwidthHEdit", "900"); },
       [](auto& a) { return a.Peaks()->BandwidthH() == 900; }, true},
      {"FreqNormEdit", [](T& t) { t.Type("FreqNormEdit", "50"); },
       [](auto& a) { return a.Peaks()->NormalizedFreq()->PendingNormalizer() == 50; }, true},
      {"FreqTracingEdit", [](T& t) { t.Pick("FreqTracingEdit", 3); },
       [](auto& a) { return a.Peaks()->NormalizedFreq()->Tracing() == otLargest; }, true},
      {"FreqNormPeakNumber", [](T& t) { t.Type("FreqNormPeakNumber", "3"); },
       [](auto& a) { return a.Peaks()->NormalizedFreq()->PeakNumber() == 3; }, true},
      {"FreqNormActiveBox", [](T& t) { t.Click("FreqNormActiveBox"); },
       [](auto& a) { return a.Peaks()->NormalizedFreq()->Active(); }, true},
      {"AmpltNormEdit", [](T& t) { t.Type("AmpltNormEdit", "0.5"); },
       [](auto& a) { return a.Peaks()->NormalizedAmplt()->PendingNormalizer() == 0.5f; }, true},
      {"AmpltTracingEdit", [](T& t) { t.Pick("AmpltTracingEdit", 2); },
       [](auto& a) { return a.Peaks()->NormalizedAmplt()->Tracing() == otNthPeak; }, true},
      {"AmpltNormPeakNumber", [](T& t) { t.Type("AmpltNormPeakNumber", "2"); },
       [](auto& a) { return a.Peaks()->NormalizedAmplt()->PeakNumber() == 2; }, true},
      {"AmpltNormActiveBox", [](T& t) { t.Click("AmpltNormActiveBox"); },
       [](auto& a) { return a.Peaks()->NormalizedAmplt()->Active(); }, true},
      {"CZTRStartEdit", [](T& t) { t.Type("CZTRStartEdit", "0.9"); },
       [](auto& a) { return a.CZT()->StartRadius() == 0.9f; }, true},
      {"CZTRStopEdit", [](T& t) { t.Type("CZTRStopEdit", "1.1"); },
       [](auto& a) { return a.CZT()->StopRadius() == 1.1f; }, true},
      {"PhaseUnitsBox", [](T& t) { t.Pick("PhaseUnitsBox", 0); }, [](auto& a) { return a.PhaseUnits() == puRad; }, true},
      {"PhaseRangeBox", [](T& t) { t.Pick("PhaseRangeBox", 1); },
       [](auto& a) { return a.PhaseRange() == prZeroTwoPi; }, true},
      {"UnwrapPhaseBox", [](T& t) { t.Click("UnwrapPhaseBox"); }, [](auto& a) { return a.UnwrapPhase(); }, true},
      {"RunningPhaseBox", [](T& t) { t.Pick("RunningPhaseBox", 3); },
       [](auto& a) { return a.RunningPhase() == rpPartial; }, true},
      {"PhaseModeBox", [](T& t) { t.Pick("PhaseModeBox", 3); },
       [](auto& a) { return a.PhaseMode() == pmGroupDelay; }, true},
      // The report page never recomputes.
      {"IncludePeaksBox", [](T& t) { t.Click("IncludePeaksBox"); },
       [](auto& a) { return a.Report()->ReportItems()->MarkedPeaks; }, false},
      {"IncludeTHDNBox", [](T& t) { t.Click("IncludeTHDNBox"); },
       [](auto& a) { return a.Report()->ReportItems()->THDN; }, false},
      {"FreqFormatEdit", [](T& t) { t.Type("FreqFormatEdit", "0.0"); },
       [](auto& a) { return a.Report()->FrequencyFormat == "0.0"; }, false},
      {"AmpltFormatEdit", [](T& t) { t.Type("AmpltFormatEdit", "0.000"); },
       [](auto& a) { return a.Report()->AmplitudeFormat == "0.000"; }, false},
      {"PhaseFormatEdit", [](T& t) { t.Type("PhaseFormatEdit", "0"); },
       [](auto& a) { return a.Report()->PhaseFormat == "0"; }, false},
  };
}

TEST_F(SpectrumFormTest, EveryControlWritesItsProperty) {
  // Item 2 enables the order edit for its row and item 5 the chirp-z edits for theirs. The method
  // then goes back to item 0, because the shared cases that follow click RemoveDCBox, which the
  // other methods disable.
  const TSpectrumCase own[] = {
      {"MethodsBox", [](auto& t) { t.Pick("MethodsBox", 2); }, [](auto& a) { return a.Method() == smBurg; }, true},
      {"AROrderEdit", [](auto& t) { t.Type("AROrderEdit", "24"); }, [](auto& a) { return a.AROrder() == 24; }, true},
      {"MethodsBox", [](auto& t) { t.Pick("MethodsBox", 5); }, [](auto& a) { return a.Method() == smCZT; }, true},
      {"CZTStartEdit", [](auto& t) { t.Type("CZTStartEdit", "0.125"); },
       [](auto& a) { return a.CZT()->StartFrequency() == 0.125f; }, true},
      {"CZTStepEdit", [](auto& t) { t.Type("CZTStepEdit", "0.25"); },
       [](auto& a) { return a.CZT()->FrequencyStep() == 0.25f; }, true},
      {"MethodsBox", [](auto& t) { t.Pick("MethodsBox", 0); }, [](auto& a) { return a.Method() == smFFT; }, true},
      {"SpectrumTypeBox", [](auto& t) { t.Pick("SpectrumTypeBox", 2); },
       [](auto& a) { return a.SpectrumType() == spPower; }, true},
      {"RotationEdit", [](auto& t) { t.Type("RotationEdit", "-3"); }, [](auto& a) { return a.Rotation() == -3; }, true},
      {"LogarithmicBox", [](auto& t) { t.Click("LogarithmicBox"); }, [](auto& a) { return a.Logarithmic(); }, true},
      {"AveragingTypeBox", [](auto& t) { t.Pick("AveragingTypeBox", 6); },
       [](auto& a) { return a.Stats()->Averaging() == avPeakAndDecay; }, true},
      {"ExpDecayBox", [](auto& t) { t.Type("ExpDecayBox", "7"); }, [](auto& a) { return a.Stats()->ExpDecay() == 7; },
       true},
      {"AveragingTypeBox", [](auto& t) { t.Pick("AveragingTypeBox", 3); },
       [](auto& a) { return a.Stats()->Averaging() == avLinear; }, true},
      {"AveragesEdit", [](auto& t) { t.Type("AveragesEdit", "12"); },
       [](auto& a) { return a.Stats()->Averages() == 12u; }, true},
      {"StdDevBox", [](auto& t) { t.Click("StdDevBox"); }, [](auto& a) { return a.Stats()->CalcStdDev(); }, true},
      {"IncludeSINADBox", [](auto& t) { t.Click("IncludeSINADBox"); },
       [](auto& a) { return a.Report()->ReportItems()->SINAD; }, false},
  };
  RunMap(*this, own);
  RunMap(*this, SharedCases<SpectrumFormTest>());
  // Buttons that act without a parameter update.
  const int before = Updates();
  // The count is taken just before, so the updates caused by the tables do not enter the
  // comparison.
  QTest::mouseClick(Control<QPushButton>("ResetButton"), Qt::LeftButton);
  QTest::mouseClick(Control<QPushButton>("UpdatePeaksButton"), Qt::LeftButton);
  EXPECT_EQ(Updates(), before);
}

TEST_F(SpectrumFormTest, NothingIsWrittenBeforeTheCommitPoint) {
  // A combo box set by code, an edit typed into without Enter.
  Control<QComboBox>("WindowBox")->setCurrentIndex(3);
  Control<QComboBox>("MethodsBox")->setCurrentIndex(5);
  TypeOnly("ScaleFactorEdit", "25");
  // The boxes show new items and the edit shows 25, yet the analyzer still has its initial values:
  // none of the three controls has been committed.
  EXPECT_EQ(Analyzer.Window(), wtRectangular);
  EXPECT_EQ(Analyzer.Method(), smFFT);
  EXPECT_EQ(Analyzer.ScaleFactor(), 1);
  // Leaving the edit takes the typed value; a spin arrow steps at once.
  Control<QComboBox>("WindowBox")->setFocus();
  // Moving the focus to another control commits the 25 without Enter.
  EXPECT_EQ(Analyzer.ScaleFactor(), 25);
  Control<TKalFloatEdit>("HarmonicsEdit")->UpClick();
  // One click on the arrow is enough to write the value; neither Enter nor a change of focus
  // follows.
  EXPECT_EQ(Analyzer.Harmonics(), 11);
  EXPECT_EQ(Beeps.Count, 0);
}

// Settings unlike the defaults, so that each shows in its control.
void ChangeSettings(TSpectrumAnalyzer& A) {
  A.SetMethod(smBurg);
  A.SetSpectrumType(spRMS);
  // 12 is not a power of two, so the box can only show 8. If loading wrote the shown value back,
  // the stream comparison would find 8 in place of 12.
  A.SetZeroPadding(12);
  A.SetIntegration(inTwice);
  A.SetDCDump(false);
  A.SetLogarithmic(true);
  A.SetAROrder(33);
  A.SetScaleFactor(0.5f);
  A.SetRotation(-7);
  // The start is kept below the stop, because the two edges push each other in the form when they
  // cross.
  A.CZT()->SetStartFrequency(0.1f);
  A.CZT()->SetStopFrequency(0.3f);
  A.SetLogSpan(ls90);
  A.SetWindow(wtChebyshev);
  A.SetSidelobeAtt(93.5f);
  A.Stats()->SetAveraging(avPeakHold);
  A.Stats()->SetAverages(17);
  A.Peaks()->SetTraceMethod(ptLargest);
  A.Peaks()->SetLargestCount(5);
  A.Peaks()->SetTraceInterval(7.5f);
  A.Peaks()->Interpolation()->SetMethod(imQuadratic);
  A.Peaks()->SetUseFullBandwidth(false);
  A.Peaks()->SetBandwidthH(1500);
  A.Peaks()->NormalizedAmplt()->SetTracing(otFirstPeak);
  A.SetPhaseMode(pmPhaseDelay);
  A.SetRunningPhase(rpIntegerLag);
  A.Report()->ReportItems()->BandsRMS = true;
  A.Report()->FrequencyFormat = "0.0#";
  A.Bands()->NewTemplate("Low");
  // After the four frequencies and a 0 come the values for ReferenceBox (1), BandsRMSBox (true)
  // and BandsPeakNumberEdit (2), which the loading test looks for in those controls.
  A.Bands()->Template()->Add(TBandRecord{true, {10, 20, 30, 40}, 0, 1, true, 2});
}

TEST_F(SpectrumFormTest, LoadingShowsTheSettingsAndWritesNothing) {
  TSpectrumAnalyzer other(nullptr);
  ChangeSettings(other);
  // Taken before loading and compared straight after it, so a handler that fires while the
  // controls are being filled and writes to the analyzer is noticed.
  const std::string before = StreamOf(other);
  Form->LoadAnalyzer(&other, true);
  EXPECT_EQ(FirstDifference(StreamOf(other), before), "");
  // Most of these boxes list their items in the order of the enum, so the enum value is the
  // expected index. The exceptions are ZeroPaddingBox, where 12 is shown as 8 = 2^3 and so as item
  // 3, and TemplateCombo, where 0 is the first template.
  const std::pair<const char*, int> indexes[] = {
      {"MethodsBox", smBurg},        {"SpectrumTypeBox", spRMS},   {"ZeroPaddingBox", 3},
      {"IntegrationBox", inTwice},   {"LogSpanBox", ls90},         {"WindowBox", wtChebyshev},
      {"AveragingTypeBox", avPeakHold}, {"PeakTraceBox", ptLargest}, {"InterpolationBox", imQuadratic},
      {"AmpltTracingEdit", otFirstPeak}, {"PhaseModeBox", pmPhaseDelay}, {"RunningPhaseBox", rpIntegerLag},
      {"TemplateCombo", 0}};
  for (auto [name, index] : indexes) EXPECT_EQ(Control<QComboBox>(name)->currentIndex(), index) << name;
  // StartEdit shows 20, the second of the band's four frequencies, because the first band is
  // selected by loading alone.
  const std::pair<const char*, const char*> texts[] = {
      {"AROrderEdit", "33"},       {"ScaleFactorEdit", "0.5"},  {"RotationEdit", "-7"},
      {"CZTStartEdit", "0.1"},     {"CZTEndEdit", "0.3"},       {"SidelobeAttBox", "93.5"},
      {"AveragesEdit", "17"},      {"LargestEdit", "5"},        {"TraceIntervalEdit", "7.5"},
      {"BandwidthHEdit", "1500"},  {"FreqFormatEdit", "0.0#"},  {"StartEdit", "20"},
      {"BandsPeakNumberEdit", "2"}};
  for (auto [name, text] : texts) EXPECT_EQ(Control<QLineEdit>(name)->text().toStdString(), text) << name;
  const std::pair<const char*, bool> checks[] = {{"RemoveDCBox", false}, {"LogarithmicBox", true},
                                                 {"FullBWBox", false},   {"IncludeBandsBox", true},
                                                 {"BandsRMSBox", true}};
  for (auto [name, on] : checks) EXPECT_EQ(Control<QCheckBox>(name)->isChecked(), on) << name;
  EXPECT_EQ(Control<QComboBox>("ReferenceBox")->currentIndex(), 1);
  // other is local to the test and is destroyed before the fixture's form, so the form is closed
  // while the analyzer it edits still exists.
  Form->close();
}

TEST_F(SpectrumFormTest, CancelRestoresTheWholeAnalyzer) {
  TSpectrumAnalyzer other(nullptr);
  ChangeSettings(other);
  other.SetInput(&Source);
  // Updated before the stream is taken, so Cancel has to bring back computed results as well as
  // settings.
  other.Update();
  other.SetEditorOpen(true);
  const std::string before = StreamOf(other);
  Form->LoadAnalyzer(&other, true);
  // Only the acts are used; whether each property arrived is the concern of the map test. They
  // work on other, which is the analyzer loaded now.
  for (const auto& m : SharedCases<SpectrumFormTest>()) m.Act(*this);
  Pick("MethodsBox", 0);
  Pick("AveragingTypeBox", 1);
  // The band edits work on the selected line, so it is chosen before EndEdit is typed into.
  Control<TKalGridView>("BandsBox")->setCurrentItem(Control<TKalGridView>("BandsBox")->topLevelItem(0));
  Type("EndEdit", "35");
  QTest::keyClick(Control<QLineEdit>("EndEdit"), Qt::Key_Return);
  // 35 lies between the band's 20 and 40, so the neighbouring frequencies need not move. The check
  // makes sure there is a change in the template for Cancel to undo.
  EXPECT_EQ(other.Bands()->Template()->GetItems(0)->Freqs[2], 35);
  QTest::mouseClick(Form->CancelButton(), Qt::LeftButton);
  EXPECT_EQ(Form->ModalResult(), mrCancel);
  EXPECT_EQ(FirstDifference(StreamOf(other), before), "");
  EXPECT_FALSE(other.EditorOpen());
  // Once the form is closed the analyzer must not call back into it, so the form's display
  // callback has to be gone.
  EXPECT_FALSE(other.OnDisplayUpdate);
}

TEST_F(SpectrumFormTest, OkKeepsTheChangesAndTellsTheDialogAndTheAnalyzerOnce) {
  Pick("WindowBox", 1);
  // Drops whatever the choice of a window has logged, leaving just the calls made by OK.
  Log.clear();
  QTest::mouseClick(Form->OKButton(), Qt::LeftButton);
  EXPECT_EQ(Form->ModalResult(), mrOk);
  EXPECT_EQ(Analyzer.Window(), wtHanning);
  // Comparing the whole log checks both the order, dialog first, and that each is told exactly
  // once.
  EXPECT_EQ(Log, (std::vector<std::string>{"dialog", "analyzer"}));
  EXPECT_FALSE(Analyzer.EditorOpen());
}

// Enabling rules: for every item of the governing box, the governed controls that are enabled.
struct TRuleCase {
  // The governing box, chosen by item number with Pick.
  const char* Box;
  int Item;
  // The two lists need not be complete. A control named in neither goes unchecked for that item,
  // as Label16 does for item 4 of the averaging box.
  std::vector<const char*> On;
  std::vector<const char*> Off;
};

TEST_F(SpectrumFormTest, EnablingRules) {
  const TRuleCase rules[] = {
      {"AveragingTypeBox", 0, {}, {"ExpDecayBox", "Label18", "AveragesEdit", "Label16", "StdDevBox"}},
      {"AveragingTypeBox", 1, {"StdDevBox"}, {"ExpDecayBox", "AveragesEdit"}},
      {"AveragingTypeBox", 2, {"ExpDecayBox", "Label18"}, {"AveragesEdit", "StdDevBox"}},
      {"AveragingTypeBox", 3, {"AveragesEdit", "Label16", "StdDevBox"}, {"ExpDecayBox"}},
      {"AveragingTypeBox", 4, {"AveragesEdit"}, {"ExpDecayBox", "StdDevBox"}},
      {"AveragingTypeBox", 5, {"AveragesEdit"}, {"ExpDecayBox", "StdDevBox"}},
      {"AveragingTypeBox", 6, {"ExpDecayBox"}, {"AveragesEdit", "StdDevBox"}},
      {"PeakTraceBox", 0, {}, {"TraceIntervalEdit", "Label7", "HarmonicsEdit", "Label17", "LargestEdit", "Label10"}},
      {"PeakTraceBox", 1, {"TraceIntervalEdit", "Label7", "HarmonicsEdit", "Label17"}, {"LargestEdit", "Label10"}},
      {"PeakTraceBox", 2, {"LargestEdit", "Label10"}, {"TraceIntervalEdit", "HarmonicsEdit"}},
      {"PeakTraceBox", 3, {"HarmonicsEdit"}, {"TraceIntervalEdit", "LargestEdit"}},
      {"PeakTraceBox", 4, {"TraceIntervalEdit", "HarmonicsEdit"}, {"LargestEdit"}},
      {"MethodsBox", 0, {"RemoveDCBox"}, {"AROrderEdit", "AROrderLabel", "CZTStartEdit", "CZTEndEdit", "CZTStepEdit"}},
      {"MethodsBox", 1, {"AROrderEdit", "AROrderLabel"}, {"RemoveDCBox", "CZTStartEdit", "CZTStepLabel"}},
      {"MethodsBox", 4, {"AROrderEdit"}, {"RemoveDCBox", "CZTEndEdit"}},
      {"MethodsBox", 5, {"CZTStartEdit", "CZTEndEdit", "CZTStepEdit", "CZTStartLabel", "CZTEndLabel", "CZTStepLabel"},
       {"RemoveDCBox", "AROrderEdit"}},
      {"WindowBox", 9, {"SidelobeAttBox", "Label14", "Label5"}, {}},
      {"WindowBox", 10, {"SidelobeAttBox"}, {}},
      {"WindowBox", 1, {}, {"SidelobeAttBox", "Label14", "Label5"}},
      {"InterpolationBox", 1, {"InterpolationPrecisionBox", "Label22"}, {}},
      {"InterpolationBox", 2, {}, {"InterpolationPrecisionBox", "Label22"}},
      {"PhaseModeBox", 0, {}, {"PhaseUnitsBox", "PhaseRangeBox", "UnwrapPhaseBox", "RunningPhaseBox", "UnitsLabel"}},
      {"PhaseModeBox", 1, {"PhaseUnitsBox", "PhaseRangeBox", "UnwrapPhaseBox", "RangeLabel"}, {}},
      {"PhaseModeBox", 3, {}, {"PhaseUnitsBox", "RunningPhaseLabel"}},
  };
  // The rules run on one form without a reset, so each starts from the state the previous one
  // left. A failure names the box, the item and the control.
  for (const auto& r : rules) {
    Pick(r.Box, r.Item);
    for (const char* c : r.On) EXPECT_TRUE(Enabled(c)) << r.Box << " " << r.Item << ": " << c;
    for (const char* c : r.Off) EXPECT_FALSE(Enabled(c)) << r.Box << " " << r.Item << ": " << c;
  }
  // Check boxes that govern others.
  Pick("PhaseModeBox", 1);
  // The flag says whether the governed controls are enabled while the box is unticked: true for
  // FullBWBox, whose edits matter when the full bandwidth is not used, false for the other two.
  // The phase mode is set to 1 first because the last rule left item 3, which greys phase
  // controls.
  const std::tuple<const char*, std::vector<const char*>, bool> checks[] = {
      {"FullBWBox", {"BandwidthLEdit", "BandwidthHEdit", "Label27", "Label29"}, true},
      {"LogarithmicBox", {"LogSpanBox", "LogScaleBox", "Label2", "Label3", "Label4"}, false},
      {"UnwrapPhaseBox", {"RunningPhaseBox", "RunningPhaseLabel"}, false}};
  for (const auto& [box, governed, onWhenUnchecked] : checks)
    for (bool checked : {true, false}) {
      // A click toggles, so it is sent only if the box is not yet in the wanted state.
      if (Control<QCheckBox>(box)->isChecked() != checked) Click(box);
      // For FullBWBox, ticked gives true != true, so disabled, and unticked gives false != true,
      // so enabled. With a flag of false the result is simply the state of the box.
      for (const char* c : governed) EXPECT_EQ(Enabled(c), checked != onWhenUnchecked) << box << " " << c;
    }
}

TEST_F(SpectrumFormTest, ZeroPaddingShowsTheNextLowerPowerOfTwo) {
  // 1 and 64 are powers of two and show as they are; 12 lies between 8 and 16 and shows 8, and 3
  // shows 2.
  for (auto [padding, shown] : {std::pair{1, "1"}, {64, "64"}, {12, "8"}, {3, "2"}}) {
    Analyzer.SetZeroPadding(padding);
    // Loaded again after each change so that the box is filled from the new value.
    Form->LoadAnalyzer(&Analyzer, false);
    EXPECT_EQ(Control<QComboBox>("ZeroPaddingBox")->currentText().toStdString(), shown) << padding;
  }
}

TEST_F(SpectrumFormTest, CZTEdgesPushEachOther) {
  // The chirp-z edits are enabled for this method only, so it is chosen before anything is typed
  // into them.
  Pick("MethodsBox", 5);
  Type("CZTEndEdit", "0.2");
  Type("CZTStartEdit", "0.35");
  // A start of 0.35 above the stop of 0.2 lifts the stop to 0.35. Below, a stop of 0.05 pulls the
  // start down in the same way. The edge typed last wins, start never ends up above stop, and the
  // other edit shows the moved value.
  EXPECT_EQ(Analyzer.CZT()->StopFrequency(), 0.35f);
  EXPECT_EQ(Control<TKalFloatEdit>("CZTEndEdit")->Position(), 0.35f);
  Type("CZTEndEdit", "0.05");
  EXPECT_EQ(Analyzer.CZT()->StartFrequency(), 0.05f);
  EXPECT_EQ(Control<TKalFloatEdit>("CZTStartEdit")->Position(), 0.05f);
}

TEST_F(SpectrumFormTest, LiveOrderAndUpdateButton) {
  Form->SetLive(true);
  EXPECT_FALSE(Form->UpdateButtonVisible());
  Log.clear();
  Pick("WindowBox", 2);
  // In this form the dialog's callback runs before the analyzer recomputes. The higher-order form
  // has the opposite order, which its own test checks.
  EXPECT_EQ(Log, (std::vector<std::string>{"dialog", "analyzer"}));
  Form->SetLive(false);
  EXPECT_TRUE(Form->UpdateButtonVisible());
  Log.clear();
  Pick("WindowBox", 3);
  Click("RemoveDCBox");
  // With Live off, neither change reaches the dialog's callback or starts an update; that waits
  // for the button.
  EXPECT_TRUE(Log.empty());
  QTest::mouseClick(Form->UpdateButton(), Qt::LeftButton);
  EXPECT_EQ(Log, std::vector<std::string>{"analyzer"});  // without the dialog's relay
}

TEST_F(SpectrumFormTest, LogarithmicOverAnAverageRecalculatesInsteadOfUpdating) {
  Form->SetLive(true);
  Pick("AveragingTypeBox", 1);
  Analyzer.Update();
  // Two updates, so that the result is an average over more than one block when the scale changes.
  Analyzer.Update();
  const float linear = Analyzer.Amplt()->Values()[256];
  Log.clear();
  Click("LogarithmicBox");
  // Switching to decibels converts the average that is already there. An update would add another
  // block to it, and would show in the log.
  EXPECT_TRUE(Log.empty());
  // The averaged amplitude 1 is now 0 dB.
  EXPECT_NEAR(linear, 1, 1e-3);
  // Index 256 is the tone's bin; amplitude 1 becomes 20 * log10(1) = 0.
  EXPECT_NEAR(Analyzer.Amplt()->Values()[256], 0, 1e-2);
  Click("LogarithmicBox");
  // The way back to the linear scale does go through a normal live update.
  EXPECT_EQ(Log, (std::vector<std::string>{"dialog", "analyzer"}));
}

TEST_F(SpectrumFormTest, InformationPageAgainstClosedForms) {
  // The two largest peaks are the tone and its harmonic. Both lie exactly on bins, so with
  // interpolation off their amplitudes are taken as they are.
  Analyzer.Peaks()->SetTraceMethod(ptLargest);
  Analyzer.Peaks()->SetLargestCount(2);
  Analyzer.Peaks()->Interpolation()->SetMethod(imNone);
  Analyzer.Update();
  EXPECT_EQ(Control<QLabel>("FSLabel")->text(), "Sampling frequency: 4096 [Hz]");
  // The figures follow from 4096 samples at 4096 Hz: half the rate is 2048 Hz, 4096 / 4096 gives a
  // length of 1 s and a resolution of 1 Hz, and half of the 4096 points gives 2048 bins.
  EXPECT_EQ(Control<QLabel>("NyquistLabel")->text(), "Bandwidth: 2048 [Hz]");
  EXPECT_EQ(Control<QLabel>("SamplesAnaLabel")->text(), "Samples analyzed: 4096");
  EXPECT_EQ(Control<QLabel>("SignalLenLabel")->text(), "Signal length: 1 [s]");
  EXPECT_EQ(Control<QLabel>("FreqResLabel")->text(), "Frequency resolution: 1 [Hz]");
  EXPECT_EQ(Control<QLabel>("FreqBinsLabel")->text(), "Frequency bins: 2048");
  // Harmonic 0.01 over the fundamental 1: THD 1 %.
  Click("THDBox");
  EXPECT_EQ(Control<QCheckBox>("THDBox")->text(), "THD = 1.00 [%]");
  EXPECT_EQ(Control<QLabel>("MessageLabel")->text(), "");
  Click("THDBox");
  // Unticking takes the figure away and leaves the bare name.
  EXPECT_EQ(Control<QCheckBox>("THDBox")->text(), "THD");
  // The messages about the marks, the scale and the spectrum type.
  Click("SFDRBox");
  // A single mark leaves nothing to set against the fundamental, so the ticked SFDR box calls up
  // the message.
  Analyzer.Peaks()->SetLargestCount(1);
  Analyzer.Update();
  EXPECT_EQ(Control<QLabel>("MessageLabel")->text(), "THD and SFDR require at least two marked peaks!");
  Analyzer.Peaks()->SetTraceMethod(ptNone);
  Analyzer.Marks().Clear();
  // UpdateInfo refreshes the page from the analyzer as it stands. The marks were cleared by hand
  // just before, since nothing is recomputed here.
  Form->UpdateInfo();
  EXPECT_EQ(Control<QLabel>("MessageLabel")->text(), "No peaks have been marked!");
  // The marks are still empty, so the message expected next also shows that the one about the
  // scale takes precedence over the one about missing peaks.
  Analyzer.SetLogarithmic(true);
  Form->UpdateInfo();
  EXPECT_EQ(Control<QLabel>("MessageLabel")->text(), "Spectrum scale is not linear!");
  Click("RMSBOx");
  // The scale is still logarithmic at this point; with RMS ticked, the message about the spectrum
  // type takes precedence over the one about the scale.
  Analyzer.SetSpectrumType(spPower);
  Form->UpdateInfo();
  EXPECT_EQ(Control<QLabel>("MessageLabel")->text(), "RMS: spectrum type is not peak amplitude!");
}

// ---- bands ----

class SpectrumBandsTest : public SpectrumFormTest {
public:
  // The base constructor has already loaded the form with no bands present, so after adding two
  // the analyzer is loaded again to fill the grid and the edits.
  SpectrumBandsTest() {
    Analyzer.Bands()->NewTemplate("Octaves");
    // The four frequencies stand in rising order: start transition, start, end, end transition.
    // The second band is switched off so that the tests see both states of a line.
    Analyzer.Bands()->Template()->Add(TBandRecord{true, {30, 35, 40, 45}, 0, 0, false, 0});
    Analyzer.Bands()->Template()->Add(TBandRecord{false, {100, 110, 200, 220}, 0, 0, false, 0});
    Form->LoadAnalyzer(&Analyzer, true);
    Grid = Control<TKalGridView>("BandsBox");
  }
  // A reference into the analyzer's template, so the tests see what the form has written and not
  // what it displays.
  TBandRecord& Band(int I) { return *Analyzer.Bands()->Template()->GetItems(I); }
  void Select(int I) { Grid->setCurrentItem(Grid->topLevelItem(I)); }
  void Enter(const char* Edit, const char* Text) {
    // Type ends with Enter already, so the edit gets the key twice before a test reads the band.
    Type(Edit, Text);
    QTest::keyClick(Control<QLineEdit>(Edit), Qt::Key_Return);
  }
  // Copies the array through a pair of pointers, so that all four values can be compared, and
  // printed on failure, in one go.
  std::vector<float> Freqs(int I) { return {Band(I).Freqs, Band(I).Freqs + 4}; }
  TKalGridView* Grid;
};

TEST_F(SpectrumBandsTest, LinesShowTheBands) {
  ASSERT_EQ(Grid->topLevelItemCount(), 2);
  // A line shows the inner frequencies only: 35<->40 for the band 30, 35, 40, 45. The transitions
  // appear in the edits, as the check on 45 below shows.
  const char* const want[2][3] = {{"1", "35<->40", "0.000"}, {"2", "110<->200", "0.000"}};
  for (int i = 0; i < 2; ++i)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Grid->topLevelItem(i)->text(c).toStdString(), want[i][c]) << i << c;
  EXPECT_EQ(Grid->topLevelItem(1)->checkState(0), Qt::Unchecked);
  EXPECT_EQ(Grid->SelectedIndex(), 0);
  EXPECT_EQ(Control<TKalFloatEdit>("EndTransEdit")->Position(), 45);
}

TEST_F(SpectrumBandsTest, TheEditedFrequencyWinsAndTheOthersMove) {
  // One step of typing into a band edit, with all four frequencies expected afterwards.
  struct TCase {
    const char* Edit;
    const char* Text;
    std::vector<float> Want;
  };
  // The steps build on each other, starting from 30, 35, 40, 45. The rule throughout is that the
  // four never decrease from left to right: those that would break it take the typed value, the
  // rest stay. Typing 60 as the end of 10, 20, 20, 20 lifts just the end transition, giving 10,
  // 20, 60, 60.
  const TCase cases[] = {
      {"StartEdit", "50", {30, 50, 50, 50}},        // end and end transition follow
      {"StartTransEdit", "10", {10, 50, 50, 50}},   // start stays
      {"EndTransEdit", "20", {10, 20, 20, 20}},     // end and start follow down
      {"EndEdit", "60", {10, 20, 60, 60}},
      {"StartTransEdit", "70", {70, 70, 70, 70}},
  };
  Select(0);
  for (const auto& c : cases) {
    Enter(c.Edit, c.Text);
    EXPECT_EQ(Freqs(0), c.Want) << c.Edit << " " << c.Text;
  }
  EXPECT_EQ(Grid->topLevelItem(0)->text(1).toStdString(), "70<->70");
  // Typing alone writes nothing until Enter or leaving the edit.
  TypeOnly("StartEdit", "90");
  // The grid and the band keep 70 while 90 stands uncommitted in the edit.
  EXPECT_EQ(Band(0).Freqs[1], 70);
  Control<QComboBox>("ReferenceBox")->setFocus();
  EXPECT_EQ(Band(0).Freqs[1], 90);
}

TEST_F(SpectrumBandsTest, AddedBandStartsAtZeroCheckedWithTheControlsSettings) {
  Select(1);
  // The three controls are set from code, to values that differ from those of the selected band.
  // The new band must take what the controls show, not what band 1 holds.
  Control<QComboBox>("ReferenceBox")->setCurrentIndex(2);
  Control<QCheckBox>("BandsRMSBox")->setChecked(true);
  Control<TKalFloatEdit>("BandsPeakNumberEdit")->SetPosition(4);
  QTest::mouseClick(Control<QPushButton>("AddSignalButton"), Qt::LeftButton);
  ASSERT_EQ(Analyzer.Bands()->Template()->Count(), 3);
  // Settings are taken over from the controls, but the frequencies are not: they start at zero.
  EXPECT_EQ(Freqs(2), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_TRUE(Band(2).Enabled);
  EXPECT_EQ(Band(2).Mode, 2);
  EXPECT_TRUE(Band(2).UseType);
  EXPECT_EQ(Band(2).K, 4);
  // The added line becomes the selected one, ready for its frequencies to be typed.
  EXPECT_EQ(Grid->SelectedIndex(), 2);
  // Unchecking a line switches its band off.
  Grid->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
  EXPECT_FALSE(Band(0).Enabled);
  QTest::mouseClick(Control<QPushButton>("DeleteBandButton"), Qt::LeftButton);
  // Only the count is compared: three bands become two.
  EXPECT_EQ(Analyzer.Bands()->Template()->Count(), 2);
}

TEST_F(SpectrumBandsTest, WithoutATemplateNoBandIsAdded) {
  TSpectrumAnalyzer bare(nullptr);
  Form->LoadAnalyzer(&bare, true);
  QTest::mouseClick(Control<QPushButton>("AddSignalButton"), Qt::LeftButton);
  // Asserted, not just expected, because the next line reads the first request.
  ASSERT_EQ(Messages.Requests.size(), 1u);
  EXPECT_EQ(Messages.Requests[0].Text, "Define template name first.");
  // The count can be read even though the analyzer has no template.
  EXPECT_EQ(bare.Bands()->Template()->Count(), 0);
  // bare is destroyed at the end of this test, ahead of the form, so the form is closed first.
  Form->close();
}

TEST_F(SpectrumBandsTest, RMSFormatAskedOnDoubleClick) {
  // Stands in for the input box: it checks caption, prompt and the offered value joined in one
  // string, changes the value through the reference and returns true for an accepted answer. The
  // previous handler is kept and put back right after the double click.
  const TInputHandler old = SetInputHandler([](const std::string& C, const std::string& P, std::string& V) {
    EXPECT_EQ(C + "|" + P + "|" + V, "Change RMS number format|New float format:|0.000");
    V = "0.0";
    return true;
  });
  // The signal is sent directly, so the test does not depend on where the line is on screen or on
  // the timing of two clicks.
  emit Grid->itemDoubleClicked(Grid->topLevelItem(0), 0);
  SetInputHandler(old);
  EXPECT_EQ(Form->FormatFloatRMS(), "0.0");
  // The second line is read although the first was clicked: the format belongs to the form and
  // applies to all bands.
  EXPECT_EQ(Grid->topLevelItem(1)->text(2).toStdString(), "0.0");
}

TEST_F(SpectrumBandsTest, LoadSettingsAppendsTheOldTemplatesOnYesAndCancelStillRestores) {
  // Taken before the settings file is loaded, so that Cancel must undo the loading as well.
  const std::string before = StreamOf(Analyzer);
  test::TTempFolder dir;
  const std::string file = (dir.Path / "other.cfg").string();
  {
    // A separate analyzer writes the file and is gone before the form reads it; what arrives can
    // come from the file alone.
    TSpectrumAnalyzer saved(nullptr);
    saved.SetWindow(wtBlackman);
    saved.Bands()->NewTemplate("Saved");
    saved.SetTemplateMode(true);
    saved.SaveTemplateToFile(file);
  }
  // Answers the file dialog at once with the file saved above. It refers to local variables, so it
  // must not stay installed beyond this test.
  const TFileDialogHandler old = SetFileDialogHandler([&](const TFileDialogRequest&) {
    return TFileDialogAnswer{true, file, 1};
  });
  Messages.Answer = mrYes;
  Form->MenuItem("Load settings...")->trigger();
  // Put back before the first assertion, so that a failure below cannot leave the handler in place
  // for later tests.
  SetFileDialogHandler(old);
  ASSERT_EQ(Messages.Requests.size(), 1u);
  EXPECT_EQ(Messages.Requests[0].Text, "Append existing bands templates?");
  EXPECT_EQ(Analyzer.Window(), wtBlackman);
  EXPECT_EQ(Control<QComboBox>("WindowBox")->currentIndex(), int(wtBlackman));
  auto* combo = Control<QComboBox>("TemplateCombo");
  ASSERT_EQ(combo->count(), 2);
  // The template from the file comes first and the one that was there is appended after it.
  EXPECT_EQ(combo->itemText(0), "Saved");
  EXPECT_EQ(combo->itemText(1), "Octaves");
  QTest::mouseClick(Form->CancelButton(), Qt::LeftButton);
  // The window, the loaded template and the order of the list are all part of the stream, so
  // equality means that the loading was undone completely.
  EXPECT_EQ(FirstDifference(StreamOf(Analyzer), before), "");
}

// ---- the cross-spectrum form ----

TEST_F(CrossFormTest, EveryControlWritesItsProperty) {
  using T = CrossFormTest;
  // This form's boxes offer fewer choices than the spectrum form's, so item numbers differ: linear
  // averaging is item 2 here and item 3 there, and the chirp-z method is 1 instead of 5. The
  // method returns to FFT in the second row, before the shared cases are run.
  const TMapCase<T, TCrossSpectrumAnalyzer> own[] = {
      {"MethodBox", [](T& t) { t.Pick("MethodBox", 1); }, [](auto& a) { return a.Method() == smCZT; }, true},
      {"MethodBox", [](T& t) { t.Pick("MethodBox", 0); }, [](auto& a) { return a.Method() == smFFT; }, true},
      {"SpectrumBox", [](T& t) { t.Pick("SpectrumBox", 3); },
       [](auto& a) { return a.CrossAnalyzer()->Transform() == ctCoherence; }, true},
      // The type shows at the next update of the analyzer.
      {"SpectrumTypeBox", [](T& t) { t.Pick("SpectrumTypeBox", 2); },
       [](auto& a) { return a.SpectrumType() == spPower; }, false},
      {"SpectrumTypeBox", [](T& t) { t.Pick("SpectrumTypeBox", 4); },
       [](auto& a) { return a.SpectrumType() == spComplex; }, false},
      {"AveragingTypeBox", [](T& t) { t.Pick("AveragingTypeBox", 2); },
       [](auto& a) { return a.Stats()->Averaging() == avLinear; }, true},
      {"AveragesEdit", [](T& t) { t.Type("AveragesEdit", "12"); }, [](auto& a) { return a.Stats()->Averages() == 12u; },
       true},
      {"AveragingTypeBox", [](T& t) { t.Pick("AveragingTypeBox", 1); },
       [](auto& a) { return a.Stats()->Averaging() == avExponentInf; }, true},
      {"ExpDecayBox", [](T& t) { t.Type("ExpDecayBox", "7"); }, [](auto& a) { return a.Stats()->ExpDecay() == 7; }, true},
  };
  RunMap(*this, own);
  RunMap(*this, SharedCases<CrossFormTest>());
  // These controls belong to the spectrum form only, so a lookup by name must find nothing here.
  for (const char* absent : {"AROrderEdit", "RotationEdit", "MethodsBox"})
    EXPECT_EQ(Form->findChild<QWidget*>(absent), nullptr) << absent;
  EXPECT_NE(Form->findChild<QCheckBox*>("RMSBox"), nullptr);
}

TEST_F(CrossFormTest, LoadingMapsOnlyTheSupportedChoices) {
  // A setting of the analyzer and the items expected for it; -1 means that the form has no item
  // for the value and the box shows none.
  struct TCase {
    TSpectrumMethod Method;
    TAveraging Averaging;
    TSpectrumType Type;
    int MethodItem, AveragingItem, TypeItem;
    bool DCOn, CZTOn;
  };
  // The last row uses values that none of the three boxes offers. They must survive loading: the
  // boxes go to -1 and the stream stays as it was.
  const TCase cases[] = {
      {smFFT, avLinearInf, spAmplt, 0, 0, 0, true, false},
      {smCZT, avLinear, spComplex, 1, 2, 4, false, true},
      {smBurg, avPeakHold, spRealCepstrum, -1, -1, -1, false, false},
  };
  for (const auto& c : cases) {
    TCrossSpectrumAnalyzer a(nullptr);
    a.SetMethod(c.Method);
    a.Stats()->SetAveraging(c.Averaging);
    a.SetSpectrumType(c.Type);
    const std::string before = StreamOf(a);
    Form->LoadAnalyzer(&a, true);
    EXPECT_EQ(FirstDifference(StreamOf(a), before), "");
    EXPECT_EQ(Control<QComboBox>("MethodBox")->currentIndex(), c.MethodItem);
    EXPECT_EQ(Control<QComboBox>("AveragingTypeBox")->currentIndex(), c.AveragingItem);
    EXPECT_EQ(Control<QComboBox>("SpectrumTypeBox")->currentIndex(), c.TypeItem);
    EXPECT_EQ(Enabled("RemoveDCBox"), c.DCOn);
    EXPECT_EQ(Enabled("CZTStartEdit"), c.CZTOn);
    EXPECT_EQ(Enabled("CZTStepLabel"), c.CZTOn);
    // a lives for one pass of the loop, so the fixture's own analyzer is loaded back before a is
    // destroyed and the form is not left editing it.
    Form->LoadAnalyzer(&Analyzer, false);
  }
  // Choosing "CZT" writes it but leaves the chirp-z edits as they were until the next load.
  Pick("MethodBox", 1);
  // The property is written at once, while the enabling of the edits is done by loading.
  EXPECT_EQ(Analyzer.Method(), smCZT);
  EXPECT_FALSE(Enabled("CZTStartEdit"));
}

TEST_F(CrossFormTest, AveragingRuleAndCancel) {
  const TRuleCase rules[] = {
      {"AveragingTypeBox", 0, {}, {"ExpDecayBox", "Label18", "AveragesEdit", "Label16"}},
      {"AveragingTypeBox", 1, {"ExpDecayBox", "Label18"}, {"AveragesEdit", "Label16"}},
      {"AveragingTypeBox", 2, {"AveragesEdit", "Label16"}, {"ExpDecayBox", "Label18"}},
  };
  // Updated and loaded again, so that Cancel is tested on an analyzer that already has results.
  Analyzer.Update();
  Form->LoadAnalyzer(&Analyzer, true);
  // The parameters: a copy of an updated cross analyzer does not give back its phase vector's
  // stream as it was (its data, not the settings the form edits).
  const std::string before = SettingsOf(Analyzer);
  for (const auto& r : rules) {
    Pick(r.Box, r.Item);
    for (const char* c : r.On) EXPECT_TRUE(Enabled(c)) << r.Item << c;
    for (const char* c : r.Off) EXPECT_FALSE(Enabled(c)) << r.Item << c;
  }
  // On top of the averaging choices, the transform, the method and all shared controls are
  // changed, which gives Cancel a broad set of settings to undo.
  Pick("SpectrumBox", 4);
  Pick("MethodBox", 1);
  for (const auto& m : SharedCases<CrossFormTest>()) m.Act(*this);
  QTest::mouseClick(Form->CancelButton(), Qt::LeftButton);
  EXPECT_EQ(FirstDifference(SettingsOf(Analyzer), before), "");
}

// ---- the higher-order form ----

TEST_F(BiFormTest, EveryControlWritesItsProperty) {
  using T = BiFormTest;
  // A short block: the analyzed frequency is limited to the bins of the last result.
  Source.Data()->Size(256);
  Analyzer.Update();
  // The order controls write the normalizer that the spectrum form reaches through its FreqNorm
  // controls. OrderTracingEdit has its own numbering: items 1 and 2 stand for otNthPeak and
  // otLargest, which are items 2 and 3 in the spectrum form's tracing boxes. Both items are tried,
  // to check the shift.
  const TMapCase<T, TBiSpectrumAnalyzer> map[] = {
      {"ZeroPaddingBox", [](T& t) { t.Pick("ZeroPaddingBox", 2); }, [](auto& a) { return a.ZeroPadding() == 4; }, true},
      {"RemoveDCBox", [](T& t) { t.Click("RemoveDCBox"); }, [](auto& a) { return !a.DCDump(); }, true},
      {"WindowBox", [](T& t) { t.Pick("WindowBox", 1); }, [](auto& a) { return a.Window() == wtHanning; }, true},
      {"AveragingTypeBox", [](T& t) { t.Pick("AveragingTypeBox", 2); },
       [](auto& a) { return a.Stats()->Averaging() == avLinear; }, true},
      {"AveragesEdit", [](T& t) { t.Type("AveragesEdit", "8"); }, [](auto& a) { return a.Stats()->Averages() == 8u; },
       true},
      {"FrequencyEdit", [](T& t) { t.Type("FrequencyEdit", "20"); },
       [](auto& a) { return a.BiAnalyzer()->Frequency() == 20; }, true},
      {"SingleLinesBox", [](T& t) { t.Click("SingleLinesBox"); },
       [](auto& a) { return a.BiAnalyzer()->SingleLinesOnly(); }, true},
      {"PeakTraceBox", [](T& t) { t.Pick("PeakTraceBox", 2); },
       [](auto& a) { return a.Peaks()->TraceMethod() == ptLargest; }, true},
      {"OrderEdit", [](T& t) { t.Type("OrderEdit", "128"); },
       [](auto& a) { return a.Peaks()->NormalizedFreq()->PendingNormalizer() == 128; }, true},
      {"OrderTracingEdit", [](T& t) { t.Pick("OrderTracingEdit", 1); },
       [](auto& a) { return a.Peaks()->NormalizedFreq()->Tracing() == otNthPeak; }, true},
      {"OrderTracingEdit", [](T& t) { t.Pick("OrderTracingEdit", 2); },
       [](auto& a) { return a.Peaks()->NormalizedFreq()->Tracing() == otLargest; }, true},
      {"OrderPeakNumber", [](T& t) { t.Type("OrderPeakNumber", "3"); },
       [](auto& a) { return a.Peaks()->NormalizedFreq()->PeakNumber() == 3; }, true},
      {"OrderActiveBox", [](T& t) { t.Click("OrderActiveBox"); },
       [](auto& a) { return a.Peaks()->NormalizedFreq()->Active(); }, true},
      // "Phase" writes its own member, whatever "All frequency lines" says.
      {"IncludePhaseBox", [](T& t) { t.Click("IncludePhaseBox"); },
       [](auto& a) { return a.Report()->ReportItems()->Phase && !a.Report()->ReportItems()->FrequencyLines; }, false},
      {"IncludeBandsBox", [](T& t) { t.Click("IncludeBandsBox"); },
       [](auto& a) { return a.Report()->ReportItems()->BandsRMS; }, false},
  };
  RunMap(*this, map);
  // Controls of the other two forms that have no place here; the lookup must come back empty.
  for (const char* absent : {"InterpolationBox", "MethodsBox", "StdDevBox", "PhaseModeBox", "THDBox", "MessageLabel"})
    EXPECT_EQ(Form->findChild<QWidget*>(absent), nullptr) << absent;
  QStringList pages;
  // Joining the captions lets a single comparison check their number, wording and order.
  for (int i = 0; i < Form->PageControl()->count(); ++i) pages << Form->PageControl()->tabText(i);
  EXPECT_EQ(pages.join("|").toStdString(), "Basic|Peaks|Bands|Order|Info|Report");
}

TEST_F(BiFormTest, LiveUpdatesTheAnalyzerBeforeTheDialog) {
  Form->SetLive(true);
  Log.clear();
  Click("SingleLinesBox");
  // The reverse of the spectrum form's order, where the dialog is told first.
  EXPECT_EQ(Log, (std::vector<std::string>{"analyzer", "dialog"}));
}

// "Frequency lines..." opens the values editor on the lines, modal and editable; what it holds when
// it closes becomes the analyzer's lines, with no live update.
TEST_F(BiFormTest, FrequencyLinesOpenTheValuesEditor) {
  TVec lines;
  lines.Size(2);
  lines.Values()[0] = 100;
  lines.Values()[1] = 200;
  Analyzer.BiAnalyzer()->SetLines(&lines);
  Form->SetLive(true);
  Log.clear();
  std::string title;
  // The starting values are the opposite of what is expected below, so the checks fail if the
  // timer's function never gets to set them.
  bool modal = false, editable = false, onTop = true;
  std::vector<float> shown;
  // The click further down does not return while the modal editor is open. The timer is therefore
  // set beforehand and fires inside the editor's event loop, where this function inspects it,
  // edits a value and closes it.
  QTimer::singleShot(0, [&] {
    TKalvoEditForm* f = nullptr;
    // The test gets no pointer to the editor from the form, so it is looked for among the visible
    // top-level windows by its type.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* e = dynamic_cast<TKalvoEditForm*>(w); e && e->isVisible()) f = e;
    ASSERT_NE(f, nullptr);
    title = f->windowTitle().toStdString();
    modal = f->windowModality() == Qt::ApplicationModal;
    editable = f->Grid()->Editable();
    onTop = f->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    // Copied out while the editor is open, for comparison after it has closed.
    shown = {f->Kal()->Values(), f->Kal()->Values() + f->Kal()->Length()};
    // The second value typed over.
    TKalvoGrid& g = *f->Grid();
    g.SetCurrentCell(1, 2);
    // F2 opens an edit over the current cell. It is created inside the grid's viewport, which is
    // where the loop below looks for it.
    QTest::keyClick(&g, Qt::Key_F2);
    QLineEdit* e = nullptr;
    for (auto* w : g.viewport()->findChildren<QLineEdit*>())
      if (w->isVisible()) e = w;
    ASSERT_NE(e, nullptr);
    e->selectAll();
    QTest::keyClicks(e, "250.5");
    // Closed with the cell's edit still open and no Enter pressed; the typed 250.5 must be taken
    // over all the same, as the comparison of the lines shows.
    f->Action("AClose")->trigger();
  });
  QTest::mouseClick(Control<QPushButton>("SpeedButton1"), Qt::LeftButton);
  EXPECT_EQ(title, "Define spectral lines");
  EXPECT_TRUE(modal);
  EXPECT_TRUE(editable);
  EXPECT_FALSE(onTop);
  EXPECT_EQ(shown, (std::vector<float>{100, 200}));
  // Read once the click has returned, when the editor is closed and its values have been handed
  // back.
  const TVec& now = *Analyzer.BiAnalyzer()->Lines();
  EXPECT_EQ(std::vector<float>(now.Values(), now.Values() + now.Length()), (std::vector<float>{100, 250.5f}));
  // Live is on and yet nothing is logged: taking over the lines does not start an update.
  EXPECT_TRUE(Log.empty());
}

TEST_F(BiFormTest, LoadingWritesNothingAndCancelRestores) {
  TBiSpectrumAnalyzer other(nullptr);
  other.Stats()->SetAveraging(avExponentInf);
  // The tracing box shows -1 for this value, and loading must not write that back; the stream
  // comparison below covers it.
  other.Peaks()->NormalizedFreq()->SetTracing(otFirstPeak);  // no item of its own
  other.BiAnalyzer()->SetSingleLinesOnly(true);
  const std::string before = StreamOf(other);
  Form->LoadAnalyzer(&other, true);
  EXPECT_EQ(FirstDifference(StreamOf(other), before), "");
  EXPECT_EQ(Control<QComboBox>("AveragingTypeBox")->currentIndex(), 1);
  EXPECT_EQ(Control<QComboBox>("OrderTracingEdit")->currentIndex(), -1);
  EXPECT_TRUE(Control<QCheckBox>("SingleLinesBox")->isChecked());
  EXPECT_EQ(Form->PageControl()->currentIndex(), 0);
  // From a box without a selection to a real item: Cancel has to bring back a value that no item
  // could restore.
  Pick("OrderTracingEdit", 2);
  Click("SingleLinesBox");
  // The decay edit belongs to exponential averaging, which was set on other at the start.
  Type("ExpDecayBox", "9");
  QTest::mouseClick(Form->CancelButton(), Qt::LeftButton);
  EXPECT_EQ(FirstDifference(StreamOf(other), before), "");
}

TEST_F(SpectrumFormTest, ClipboardGetsTheReport) {
  // Gives the report some content, so that the comparison below is not made between two empty
  // texts.
  Analyzer.Report()->ReportItems()->GeneralInfo = true;
  Analyzer.Update();
  // Emptied first, so that text left from before cannot pass for the report.
  QApplication::clipboard()->clear();
  QTest::mouseClick(Control<QPushButton>("ReportButton"), Qt::LeftButton);
  TStringList lines;
  // The expected text is built straight from the analyzer's report, without the form, and must
  // equal what the button placed on the clipboard.
  Analyzer.Report()->ReportToStrings(lines);
  EXPECT_FALSE(lines.Text().empty());
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), lines.Text());
}

}  // namespace
}  // namespace kalvo
