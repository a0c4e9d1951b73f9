// The time-domain analysis form: every control writes its analyzer property (a table of control,
// action and property), loading shows the analyzer's settings, the "Info" page shows the
// statistics of a known signal as NumPy computes them, Live, Update, Cancel and the clipboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "signal/analysis/Oscilan.h"
#include "tests/signal/utils/FilterTestUtil.h"
#include "tests/support/ReferenceCases.h"
#include "tests/visual/FormsFixture.h"
#include "visual/dialogs/KalDialog.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/forms/EditorForms.h"
#include "visual/forms/TimeAnaForm.h"

namespace kalvo {
namespace {

// Fixture that chains a signal at 1000 Hz, an analyzer reading it and the form editing that
// analyzer. Tests change controls by object name and read the analyzer's properties, or put
// samples into Source, call Analyzer.Update and read the texts the form then shows. Updates counts
// the recomputations requested through the analyzer.
class TimeAnaFormTest : public test::FormsTest {
public:
  TimeAnaFormTest() : Form(new TTimeAnaForm) {
    Source.SetSamplingFrequency(1000);
    Analyzer.SetName("Osc");
    Analyzer.SetInput(&Source);
    Analyzer.SetEditorOpen(true);
    // The counter is attached before loading, so tests compare Updates with a value read just
    // before the action instead of assuming it starts at 0.
    Analyzer.OnParameterUpdate = [this](TObject*) { ++Updates; };
    Form->LoadAnalyzer(&Analyzer, true);
    Form->show();
  }
  ~TimeAnaFormTest() override {
    // The QPointer is null if the form is already gone, which prevents a second delete. The
    // analyzer is still alive while the form closes, since members go only after this body.
    if (Form) {
      Form->close();
      delete Form.data();
    }
  }
  template <class W> W* Control(const char* Name) { return test::FindControl<W>(Form, Name); }
  void Pick(const char* Combo, int Index) { test::PickItem(Form, Combo, Index); }
  void Type(const char* Edit, const char* Text) { test::TypeInto(Form, Edit, Text); }

  // Declared before the analyzer that uses it as input, so it is destroyed after it.
  TSignal Source{nullptr};
  TOscilan Analyzer{nullptr};
  QPointer<TTimeAnaForm> Form;
  int Updates = 0;
};

struct TMapCase {
  // Names the row in failure messages only; the action finds its control by itself.
  const char* Control;
  std::function<void(TimeAnaFormTest&)> Act;
  std::function<bool(const TOscilan&)> Holds;
  // Whether the write must raise a parameter update. The window choice and the two number formats
  // are stored without one.
  bool Recomputes;  // with Live on
};

// Works through the controls with Live on, then the report check boxes, then Live off. The rows
// share one analyzer, so each value picked differs from the one the control had before.
TEST_F(TimeAnaFormTest, EveryControlWritesItsProperty) {
  // Picking by index also fixes the order of the items: 3 in "TransformBox" must be the DCT and 9
  // in "WindowBox" the Kaiser window. The scale 2.5 is exact in single precision, so it can be
  // compared with ==.
  const TMapCase map[] = {
      {"TransformBox", [](auto& t) { t.Pick("TransformBox", 3); }, [](auto& a) { return a.Transform() == ttDct; }, true},
      {"IntDiffBox", [](auto& t) { t.Pick("IntDiffBox", 4); }, [](auto& a) { return a.Integration() == diffTwice; },
       true},
      {"RemoveDCBox", [](auto& t) { t.template Control<QCheckBox>("RemoveDCBox")->click(); },
       [](auto& a) { return a.RemoveDC(); }, true},
      {"ScaleEdit", [](auto& t) { t.Type("ScaleEdit", "2.5"); }, [](auto& a) { return a.ScaleFactor() == 2.5f; }, true},
      {"RotationEdit", [](auto& t) { t.Type("RotationEdit", "7"); }, [](auto& a) { return a.Rotation() == 7; }, true},
      {"SidelobeAttEdit", [](auto& t) { t.Type("SidelobeAttEdit", "60"); },
       [](auto& a) { return a.SidelobeAtt() == 60; }, true},
      {"Taps1Edit", [](auto& t) { t.Type("Taps1Edit", "50"); }, [](auto& a) { return a.CorrTaps1() == 50; }, true},
      {"AutocorrBox", [](auto& t) { t.Pick("AutocorrBox", 2); },
       [](auto& a) { return a.AutoCorrType() == ctUnbiased; }, true},
      {"WindowBox", [](auto& t) { t.Pick("WindowBox", 9); }, [](auto& a) { return a.Window() == wtKaiser; }, false},
      {"TimeFormatEdit", [](auto& t) { t.Type("TimeFormatEdit", "0.###"); },
       [](auto& a) { return a.Report()->TimeFormat == "0.###"; }, false},
      {"AmpltFormatEdit", [](auto& t) { t.Type("AmpltFormatEdit", "0.0"); },
       [](auto& a) { return a.Report()->AmplitudeFormat == "0.0"; }, false},
  };
  Form->SetLive(true);
  EXPECT_FALSE(Form->UpdateButtonVisible());
  for (const auto& m : map) {
    // Read again for each row, so updates from earlier rows do not count.
    const int before = Updates;
    m.Act(*this);
    EXPECT_TRUE(m.Holds(Analyzer)) << m.Control;
    // Checks both directions: a format edit that raised an update would fail too. Typing a text
    // may raise more than one, hence "greater" and not "one more".
    EXPECT_EQ(Updates > before, m.Recomputes) << m.Control;
  }
  // The report check boxes, each writing its own member.
  const std::pair<const char*, bool TSignalReportSet::*> report[] = {
      {"IncludePeaksBox", &TSignalReportSet::MarkedValues}, {"IncludeInfoBox", &TSignalReportSet::GeneralInfo},
      {"DateTimeBox", &TSignalReportSet::DateTime},         {"IncludeValuesBox", &TSignalReportSet::SignalValues},
      {"IncludeMeanBox", &TSignalReportSet::Mean},          {"IncludeStdDevBox", &TSignalReportSet::StdDev},
      {"IncludeRMSBox", &TSignalReportSet::RMS},            {"IncludePeakBox", &TSignalReportSet::Peak},
      {"IncludeCRESTBox", &TSignalReportSet::Crest},        {"IncludeSkewnessBox", &TSignalReportSet::Skewness},
      {"IncludeKurtosisBox", &TSignalReportSet::Kurtosis},  {"IncludeMaxMinBox", &TSignalReportSet::MinMax}};
  // The member pointer ties each box to one flag of the report set. The first click must set it
  // and the second clear it, so every box has to start unchecked. Live is still on, yet neither
  // click may cause a recomputation.
  for (auto [name, member] : report) {
    const int before = Updates;
    Control<QCheckBox>(name)->click();
    EXPECT_TRUE(Analyzer.Report()->ReportItems()->*member) << name;
    Control<QCheckBox>(name)->click();
    EXPECT_FALSE(Analyzer.Report()->ReportItems()->*member) << name;
    EXPECT_EQ(Updates, before) << name;
  }
  // With Live off nothing recomputes until "Update".
  Form->SetLive(false);
  EXPECT_TRUE(Form->UpdateButtonVisible());
  const int before = Updates;
  // Item 1 differs from the item 3 left by the table, so this is a real change that must stay
  // without an update.
  Pick("TransformBox", 1);
  EXPECT_EQ(Updates, before);
  QTest::mouseClick(Form->UpdateButton(), Qt::LeftButton);
  // The change made with Live off is not queued: one click gives exactly one update.
  EXPECT_EQ(Updates, before + 1);
}

// Loads a second analyzer into the open form, compares each control with its setting, then changes
// a few and cancels. The values 0.5 and 2.5 style of exact fractions is kept so that a round trip
// through the edit's text compares equal.
TEST_F(TimeAnaFormTest, LoadingShowsTheAnalyzersSettingsAndCancelRestoresThem) {
  TOscilan other(nullptr);
  other.SetTransform(ttRealCepstrum);
  other.SetIntegration(inOnce);
  other.SetScaleFactor(0.5f);
  other.SetRotation(-4);
  other.SetRemoveDC(true);
  other.SetAutoCorrType(ctBiased);
  other.SetCorrTaps1(64);
  other.SetWindow(wtHamming);
  other.SetSidelobeAtt(80);
  other.Report()->ReportItems()->MinMax = true;
  other.Report()->TimeFormat = "0.0000";
  Form->LoadAnalyzer(&other, true);
  // The boxes list their items in the order of the enumerations, so the enumerator's number is the
  // expected index.
  EXPECT_EQ(Control<QComboBox>("TransformBox")->currentIndex(), int(ttRealCepstrum));
  EXPECT_EQ(Control<QComboBox>("IntDiffBox")->currentIndex(), int(inOnce));
  EXPECT_EQ(Control<TKalFloatEdit>("ScaleEdit")->Value(), "0.5");
  EXPECT_EQ(Control<TKalFloatEdit>("RotationEdit")->Value(), "-4");
  EXPECT_TRUE(Control<QCheckBox>("RemoveDCBox")->isChecked());
  EXPECT_EQ(Control<QComboBox>("AutocorrBox")->currentIndex(), int(ctBiased));
  EXPECT_EQ(Control<TKalFloatEdit>("Taps1Edit")->Value(), "64");
  EXPECT_EQ(Control<QComboBox>("WindowBox")->currentIndex(), int(wtHamming));
  EXPECT_EQ(Control<TKalFloatEdit>("SidelobeAttEdit")->Value(), "80");
  EXPECT_TRUE(Control<QCheckBox>("IncludeMaxMinBox")->isChecked());
  EXPECT_EQ(Control<QLineEdit>("TimeFormatEdit")->text(), "0.0000");
  // Loading wrote the same values back: nothing changed.
  EXPECT_EQ(other.ScaleFactor(), 0.5f);
  EXPECT_EQ(other.SidelobeAtt(), 80);
  EXPECT_EQ(other.Transform(), ttRealCepstrum);

  // Changes, then Cancel: every setting and report item as at loading.
  Pick("TransformBox", 0);
  Type("ScaleEdit", "9");
  Control<QCheckBox>("IncludeMaxMinBox")->click();
  Control<QCheckBox>("IncludeMeanBox")->click();
  Type("TimeFormatEdit", "0");
  // Set after the edits, so the one update counted below belongs to Cancel.
  other.SetEditorOpen(true);
  int updates = 0;
  other.OnParameterUpdate = [&](TObject*) { ++updates; };
  QTest::mouseClick(Form->CancelButton(), Qt::LeftButton);
  EXPECT_EQ(Form->ModalResult(), mrCancel);
  EXPECT_EQ(other.Transform(), ttRealCepstrum);
  EXPECT_EQ(other.ScaleFactor(), 0.5f);
  EXPECT_TRUE(other.Report()->ReportItems()->MinMax);
  // Mean was off at loading and was switched on by the click, so Cancel has to clear flags as well
  // as set them again, as it does for MinMax.
  EXPECT_FALSE(other.Report()->ReportItems()->Mean);
  EXPECT_EQ(other.Report()->TimeFormat, "0.0000");
  // Closing hands the analyzer back.
  EXPECT_FALSE(other.EditorOpen());
  EXPECT_EQ(updates, 1);
  // The local analyzer dies before the fixture's form, so the form must no longer be hooked to it.
  EXPECT_FALSE(other.OnDisplayUpdate);
}

TEST_F(TimeAnaFormTest, OkKeepsChanges) {
  // Live is off here, yet the choice must be in the analyzer after OK; item 1 stands for a single
  // integration.
  Pick("IntDiffBox", 1);
  QTest::mouseClick(Form->OKButton(), Qt::LeftButton);
  EXPECT_EQ(Form->ModalResult(), mrOk);
  EXPECT_EQ(Analyzer.Integration(), inOnce);
  EXPECT_FALSE(Analyzer.EditorOpen());
}

// Reads the number behind " = " in a box's text: in "Peak = 3" the separator is at 4, so the text
// from 7 on is "3". Without a separator the result is NaN, which also fails the caller's
// comparison.
double ShownValue(QCheckBox* Box) {
  const QString t = Box->text();
  const int eq = t.indexOf(" = ");
  EXPECT_GE(eq, 0) << t.toStdString();
  return eq < 0 ? std::nan("") : t.mid(eq + 3).toDouble();
}

TEST_F(TimeAnaFormTest, InfoPageShowsTheStatisticsOfAKnownSignal) {
  const auto cases = testing::LoadReferenceCases<testing::TField>("time_form_stats.txt");
  const auto& ref = cases.at("signal");
  // The samples go straight into the source's buffer, so the page can show them only after the
  // analyzer's next update.
  testing::FieldToVec(ref.at("x"), *Source.Data());
  const char* boxes[] = {"MeanBox", "StdDevBox", "RMSBox",    "PeakBox", "CRESTBox",
                         "SkewnessBox", "KurtosisBox", "Minbox", "MaxBox"};
  for (const char* b : boxes) Control<QCheckBox>(b)->setChecked(true);
  Analyzer.Update();  // the display update refreshes the page
  const std::pair<const char*, const char*> shown[] = {
      {"MeanBox", "mean"},   {"StdDevBox", "stddev"},     {"RMSBox", "rms"},           {"PeakBox", "peak"},
      {"CRESTBox", "crest"}, {"SkewnessBox", "skewness"}, {"KurtosisBox", "kurtosis"}, {"Minbox", "min"},
      {"MaxBox", "max"}};
  for (auto [box, field] : shown) {
    // The tolerance below grows with the value: for 100 it is 2e-6 * 100 + 2e-6, about 2.02e-4,
    // while for 0.5 the lower bound of 1.0 applies and gives 4e-6.
    const double expected = ref.at(field).Values[0];
    // Seven significant digits of a single-precision statistic.
    EXPECT_NEAR(ShownValue(Control<QCheckBox>(box)), expected, 2e-6 * std::max(1.0, std::fabs(expected)) + 2e-6)
        << box;
  }
  EXPECT_EQ(Control<QLabel>("FSLabel")->text(), "Sampling frequency: 1000 [Hz]");
  // Half the sampling frequency of 1000.
  EXPECT_EQ(Control<QLabel>("BandwidthLabel")->text(), "Bandwidth: 500 [Hz]");
  EXPECT_EQ(Control<QLabel>("SamplesAnaLabel")->text(), "Samples analyzed: 300");
  // 300 samples at 1000 per second last 0.3 seconds.
  EXPECT_EQ(Control<QLabel>("SignalLenLabel")->text(), "Signal length: 0.3 [s]");

  // Unchecked boxes show their names only.
  Control<QCheckBox>("MeanBox")->setChecked(false);
  EXPECT_EQ(Control<QCheckBox>("MeanBox")->text(), "Mean");
}

// Shows that the peak is measured from the mean. For 0, 0, 0, 4 the mean is 1 and the largest
// deviation is 4 - 1 = 3, not 4.
TEST_F(TimeAnaFormTest, PeakAloneAndCrestOfAConstantSignal) {
  Source.Data()->Size(4);
  const float values[] = {0, 0, 0, 4};
  std::copy(values, values + 4, Source.Data()->Values());
  Control<QCheckBox>("PeakBox")->setChecked(true);
  Analyzer.Update();
  EXPECT_EQ(Control<QCheckBox>("PeakBox")->text(), "Peak = 3");
  // Only "PeakBox" is checked, so the extremes must not appear although the peak was computed.
  EXPECT_EQ(Control<QCheckBox>("Minbox")->text(), "Min");
  EXPECT_EQ(Control<QCheckBox>("MaxBox")->text(), "Max");
  std::fill(Source.Data()->Values(), Source.Data()->Values() + 4, 2.0f);
  Control<QCheckBox>("CRESTBox")->setChecked(true);
  Analyzer.Update();
  // Every sample equals the mean 2, so the peak is 0, and the crest must read as 0 rather than as
  // an undefined quotient.
  EXPECT_EQ(Control<QCheckBox>("CRESTBox")->text(), "CREST = 0");
}

TEST_F(TimeAnaFormTest, MenuOptionsAndClipboardReport) {
  QMenu* menu = Form->WindowEditMenu();
  QStringList captions;
  for (QAction* a : menu->actions()) captions << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(captions.join("|").toStdString(),
            "Live|Continuous|-|Stay on top|Dock|-|Save settings...|Load settings...");
  Form->MenuItem("Continuous")->trigger();
  EXPECT_FALSE(Analyzer.Continuous());
  Form->MenuItem("Stay on top")->trigger();
  EXPECT_TRUE(Form->StayOnTopStyle());
  // Triggering "Stay on top" also leaves "Dock" ticked, although that item was not touched.
  EXPECT_TRUE(Form->MenuItem("Dock")->isChecked());
  Form->MenuItem("Dock")->trigger();
  EXPECT_EQ(Form->DragKind(), dkDrag);
  EXPECT_TRUE(Form->StayOnTopStyle()) << "Dock leaves the style alone";

  Analyzer.Report()->ReportItems()->Mean = true;
  testing::FieldToVec(testing::TField{'f', {1, 2, 3}}, *Source.Data());
  Analyzer.Update();
  // Emptied first, so text from an earlier copy cannot satisfy the comparison.
  QApplication::clipboard()->clear();
  QTest::mouseClick(Control<QPushButton>("ReportButton"), Qt::LeftButton);
  TStringList lines;
  Analyzer.Report()->ReportToStrings(lines);
  // Two empty texts would also be equal, so the report is first required to contain something.
  EXPECT_FALSE(lines.Text().empty());
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), lines.Text());
}

TEST_F(TimeAnaFormTest, OpenedByItsDialogByClassName) {
  // Registration comes before Execute, because the dialog is given only the analyzer and has to
  // find the matching form itself.
  RegisterEditorForms();
  TOscilan osc(nullptr);
  osc.SetScaleFactor(3);
  TComponentEditDialog d(nullptr);
  d.SetSource(&osc);
  d.SetShowLive(true);
  bool shown = false;
  // Runs while Execute is blocked in the modal form. A failed ASSERT ends only this callback, and
  // shown tells the test afterwards that the right form appeared.
  test::TModalFormAnswer answer([&](QWidget& W) {
    auto* f = dynamic_cast<TTimeAnaForm*>(&W);
    ASSERT_NE(f, nullptr);
    shown = true;
    EXPECT_EQ(f->windowTitle(), "Time domain signal analysis");
    EXPECT_TRUE(f->MenuItem("Live")->isChecked());
    EXPECT_EQ(f->findChild<TKalFloatEdit*>("ScaleEdit")->Value(), "3");
    EXPECT_TRUE(osc.EditorOpen());
    f->close();  // the close box acts as OK
  });
  EXPECT_EQ(d.Execute(), mrOk);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(osc.EditorOpen());
  // The closed form waits for deferred deletion and no event loop is running, so the event is
  // delivered here before the dialog's pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(d.Form(), nullptr);
}

}  // namespace
}  // namespace kalvo
