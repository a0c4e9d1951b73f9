// The batch processing options wizard driven through its widgets: the pages of every operation
// and source, the Back/Next/Finish rules, the maps between controls and batch settings both ways,
// the coupled edits, the destination formats, the source list and the correlation kernel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>

#include "analyzer/state/AppState.h"
#include "analyzer/dialogs/FileProcessOptions.h"
#include "platform/rtl/FloatFormat.h"
#include "signal/processing/Generator.h"
#include "signal/processing/SignalFilter.h"
#include "tests/analyzer/AnalyzerFixture.h"
#include "tests/analyzer/DialogAnswers.h"
#include "tests/visual/FormsFixture.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {
namespace {

namespace fs = std::filesystem;
using test::FindControl;

// Starting from a std::string makes both additions string concatenation; two plain character
// pointers could not be added.
std::string Fixture(const char* Name) { return std::string(KALVO_TEST_DATA) + "/signalio/" + Name; }

// Each test gets a fresh state and one form built on it. Tests that reopen the form in a loop keep
// both between cases, so a setting made in one case is still there in the next unless the code
// sets it again.
class BatchWizard : public test::FormsTest {
protected:
  // The form keeps working on State for its whole life. Members are built in declaration order, so
  // State must stay declared above Form: it is then ready when its address is passed and is
  // destroyed after the form.
  BatchWizard() : State(nullptr), Form(&State) {}
  // The body runs before any member is destroyed, so a form that a test left open is closed while
  // its state still exists.
  ~BatchWizard() override { Form.hide(); }
  TFileProcessingSettings& S() { return *State.FileProcessing(); }
  /// Prepares Kind in Mode and shows the form without a modal loop.
  void Open(int Kind, TProcessMode Mode = fpBatch) {
    // The mode goes in before Prepare, which receives only the kind although the page list depends
    // on both: wkNormalize starts at SourceTab in fpBatch but at NormalizeTab in fpIDE.
    S().SetProcessMode(Mode);
    Form.Prepare(Kind);
    Form.show();
  }
  std::string CurrentPage() const { return Form.PageControl()->currentWidget()->objectName().toStdString(); }
  // The same button serves as Finish on the last page, so repeating this until the form is hidden
  // confirms the whole run.
  void Next() { QTest::mouseClick(Form.NextButton(), Qt::LeftButton); }
  void Back() { QTest::mouseClick(Form.PrevButton(), Qt::LeftButton); }
  /// Shows the page that holds Control, as the user would have navigated there.
  QWidget* On(const char* Control) {
    QWidget* c = FindControl<QWidget>(&Form, Control);
    // Climbs from the control to the ancestor that sits directly in the page stack and makes it
    // current. This goes around the Back and Next buttons, so tests that depend on what happens
    // when a page is entered or left click Next instead. For a control outside the stack no
    // ancestor matches and the page stays as it is.
    for (QWidget* w = c; w; w = w->parentWidget())
      if (w->parentWidget() == Form.PageControl()) Form.PageControl()->setCurrentWidget(w);
    return c;
  }
  // A check box or radio button takes clicks only on its indicator and label. A point near the top
  // left corner hits the indicator even when the widget is much wider than its text, where a click
  // in the centre could miss.
  void Click(const char* Control) { QTest::mouseClick(On(Control), Qt::LeftButton, {}, QPoint(8, 8)); }
  void Type(const char* Control, const char* Text) {
    // A user cannot type into a disabled edit, so this also checks that the earlier steps of the
    // test have opened the control.
    EXPECT_TRUE(On(Control)->isEnabled()) << Control;
    test::TypeInto(&Form, Control, Text);
  }
  // Index is the zero-based position in the list as it is filled at that moment; the same index
  // can mean another precision after the file format changes.
  void Pick(const char* Combo, int Index) {
    EXPECT_TRUE(On(Combo)->isEnabled()) << Combo;
    test::PickItem(&Form, Combo, Index);
  }
  // Returns the texts of all messages recorded so far, oldest first. Comparing the whole list
  // therefore also proves that no further message appeared; a test that checks several runs has to
  // clear Messages.Requests between them.
  std::vector<std::string> ErrorTexts() const {
    std::vector<std::string> t;
    for (const TMessageRequest& r : Messages.Requests) t.push_back(r.Text);
    return t;
  }

  // Declared ahead of State and Form so that the temporary home is in place before they are built
  // and outlives them.
  test::TTempHome Home;
  test::TTempFolder Dir;
  TFileAnalyzerAppState State;
  TFileProcessOptionsForm Form;
};

// ---- Pages and navigation ----

TEST_F(BatchWizard, EveryOperationShowsItsPagesInOrderAndFinishesOnTheLast) {
  QGuiApplication::clipboard()->setText("1\n0.5\n0.25");  // the correlation kernel of kind 14
  // Kernel source 2 is the clipboard. With it, leaving CrossCorrTab can load a kernel without a
  // file or a named slot, so the correlation runs reach their last page in both modes.
  S().SetCrossCorrKernel(2);
  // Batch runs end with these two pages, and so does the generator even in slot mode. The other
  // slot runs end on NewOpenTab, which their own lists already include.
  const std::vector<std::string> closing = {"ConversionTab", "DestinationTab"};
  struct TCase {
    int Kind;
    TProcessMode Mode;
    const char* Caption;
    const char* Suffix;
    std::vector<std::string> Pages;  // before the closing pages
    bool DesignedFilter = false;
  } cases[] = {
      {wkDemodulator, fpBatch, "Demodulator options", "_DEM", {"SourceTab", "ExpressionTab", "DemodulatorTab", "QualityTab"}},
      {wkRateConverter, fpBatch, "Rate converter options", "_RC", {"SourceTab", "ExpressionTab", "RateConversionTab", "QualityTab"}},
      {wkDemultiplex, fpBatch, "Demultiplex options", "_DX", {"SourceTab", "ExpressionTab"}},
      {wkMultiplex, fpBatch, "Multiplex options", "aFileName", {"SourceTab", "ExpressionTab"}},
      {wkEnvelopeDetector, fpBatch, "Envelope detector options", "_ED", {"SourceTab", "ExpressionTab", "EnvelopeTab", "QualityTab"}},
      {wkConvert, fpBatch, "File converter options", "_CNV", {"SourceTab", "ExpressionTab"}},
      {wkDigitalFilter, fpBatch, "Digital filter options", "_DF", {"SourceTab", "ExpressionTab", "DigitalFilterTab"}},
      {wkDigitalFilter, fpBatch, "Digital filter options", "_DF", {"SourceTab", "ExpressionTab"}, true},
      {wkModulator, fpBatch, "Signal modulator options", "_MOD", {"SourceTab", "ExpressionTab", "ModulatorTab", "QualityTab"}},
      {wkFunction, fpBatch, "Signal expression options", "_EXPR", {"SourceTab", "ExpressionTab"}},
      {wkNarrowBandpass, fpBatch, "Bandpass filter options", "_BP", {"SourceTab", "DemodulatorTab", "QualityTab", "ExpressionTab"}},
      {wkBandFlipper, fpBatch, "Frequency spectrum flip", "_BF", {"SourceTab", "ExpressionTab"}},
      {wkSignalGenerator, fpBatch, "Signal generator options", "aFileName", {"SignalGeneratorTab"}},
      {wkSignalCut, fpBatch, "Signal cut options", "_SC", {"SourceTab", "SignalCutTab", "ExpressionTab"}},
      {wkScale, fpBatch, "Signal scaling options", "_SCL", {"SourceTab", "ExpressionTab"}},
      {wkCrossCorrelation, fpBatch, "Cross correlation options", "_CORR", {"SourceTab", "ExpressionTab", "SignalCutTab", "CrossCorrTab"}},
      {wkIntDiff, fpBatch, "Signal integration/differentiation", "_ID", {"SourceTab", "IntDiffTab"}},
      {wkNormalize, fpBatch, "Signal normalization", "_NL", {"SourceTab", "NormalizeTab"}},
      // Slots as the source: no source page; the new file's slot closes the run.
      {wkDemodulator, fpIDE, "Demodulator options", "_DEM", {"ExpressionTab", "DemodulatorTab", "QualityTab", "NewOpenTab"}},
      {wkSignalCut, fpIDE, "Signal cut options", "_SC", {"ExpressionTab", "NewOpenTab"}},
      {wkCrossCorrelation, fpIDE, "Cross correlation options", "_CORR", {"CrossCorrTab", "NewOpenTab"}},
      {wkSignalGenerator, fpIDE, "Signal generator options", "aFileName", {"SignalGeneratorTab"}},
      {wkNormalize, fpIDE, "Signal normalization", "_NL", {"NormalizeTab", "NewOpenTab"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Caption + std::string(c.Mode == fpIDE ? " (slots)" : "") + (c.DesignedFilter ? " (designed)" : ""));
    // Set before Open, because the page list is made there: with a designed filter
    // DigitalFilterTab drops out. Setting it for every case also keeps the one true value from
    // leaking into the cases after it.
    Form.SetUseDesignedFilter(c.DesignedFilter);
    Open(c.Kind, c.Mode);
    EXPECT_EQ(Form.windowTitle().toStdString(), c.Caption);
    // The edit holds a suffix such as "_DEM" for most operations, but a whole name for multiplex
    // and the generator.
    EXPECT_EQ(FindControl<QLineEdit>(&Form, "RCEdit")->text().toStdString(), c.Suffix);
    std::vector<std::string> expected = c.Pages;
    if (c.Mode == fpBatch || c.Kind == wkSignalGenerator) expected.insert(expected.end(), closing.begin(), closing.end());
    std::vector<std::string> seen;
    // The two extra steps let a wizard that fails to finish show up as surplus pages in seen, and
    // still end the loop. The demodulator in batch mode has 4 + 2 = 6 pages, so at most 8 steps
    // are tried; normally the form hides after the sixth click.
    for (size_t step = 0; step < expected.size() + 2 && Form.isVisible(); ++step) {
      seen.push_back(CurrentPage());
      EXPECT_EQ(Form.PrevButton()->isEnabled(), step > 0) << CurrentPage();
      const bool last = step + 1 == expected.size();
      EXPECT_EQ(Form.NextButton()->text().toStdString(), last ? "Finish" : " >> ") << CurrentPage();
      // The shortest runs have two pages, so step 1 exists in each and may itself be the last. The
      // Next in here only returns to that page; the one below it then moves on or finishes.
      if (step == 1) {  // back and forth once on the way
        Back();
        EXPECT_EQ(CurrentPage(), seen[0]);
        EXPECT_FALSE(Form.PrevButton()->isEnabled());
        Next();
        EXPECT_EQ(CurrentPage(), seen[1]);
      }
      Next();
    }
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(Form.isVisible()) << "Finish on the last page closes the wizard";
    EXPECT_TRUE(Form.Accepted());
    EXPECT_EQ(S().DestinationFile(), c.Suffix) << "stored";
  }
  // Checked once for all runs: no page complained, though no source file was ever listed.
  EXPECT_EQ(ErrorTexts(), std::vector<std::string>{});
  Form.SetUseDesignedFilter(false);
}

TEST_F(BatchWizard, EscapeOnAnyPageClosesWithoutStoringAndExecuteSaysNo) {
  // Differs from both the reset value 1 and the typed 7, so the first pass can tell a reset from a
  // value left alone.
  S().SetScaleFactor(2);
  for (int page = 0; page < 3; ++page) {
    // Execute blocks in a modal loop, so the answer has to be set up before the call; its body
    // then drives the open form from inside that loop. It lasts for one pass and is made anew for
    // the next.
    test::TModalAnswer answer([&](QDialog&) {
      for (int i = 0; i < page; ++i) Next();
      Type("ScaleFactorEdit", "7");
      QTest::keyClick(&Form, Qt::Key_Escape);
      EXPECT_FALSE(Form.isVisible());
    });
    // Execute takes only the kind, so the mode is set by hand here, as Open does for the other
    // tests.
    S().SetProcessMode(fpBatch);
    EXPECT_FALSE(Form.Execute(wkDemodulator)) << "page " << page;
    EXPECT_FALSE(Form.Accepted());
    EXPECT_EQ(S().ScaleFactor(), 1.0f) << "the run's reset value, not the typed one";
  }
  // The same run confirmed stores it.
  test::TModalAnswer answer([&](QDialog&) {
    Type("ScaleFactorEdit", "7");
    while (Form.isVisible()) Next();
  });
  EXPECT_TRUE(Form.Execute(wkConvert));
  EXPECT_EQ(S().ScaleFactor(), 7.0f);
}

TEST_F(BatchWizard, AKindAndModeWithoutPagesSaysSoAndAnUnknownKindIsRefused) {
  // A list without pages has no current one, and asking for it must throw rather than read outside
  // the list.
  TTabList tabs;
  // The inner handler checks the message and throws again, since EXPECT_THROW looks only at the
  // type and needs the exception to reach it.
  EXPECT_THROW(
      try { tabs.Current(); } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "PageList out of range!");
        throw;
      },
      Exception);
  EXPECT_THROW(Open(17), Exception);
}

// ---- Controls and settings ----

std::string N(double V) { return FloatToStrGeneral(V, 7, 0); }

TEST_F(BatchWizard, EveryControlKeepsItsSettingAsTheUserChangesIt) {
  Open(wkDemodulator);
  using T = const TFileProcessingSettings&;
  // The trailing underscores keep these names from hiding the fixture methods Type, Pick and
  // Click, which the switch below calls.
  enum TAction { Type_, Pick_, Click_ };
  // The rows run in order on one open form and build on each other. The MatchSource clicks open
  // the format and precision boxes, entry 6 opens the number mask edits, and entry 4 fills the
  // precision list in which entry 3 is the 24 bit integer. Moving a row can leave its control
  // disabled or change what its index means.
  struct TRow {
    const char* Control;
    TAction Action;
    const char* Input;  // text typed, or the combo entry
    // Numbers, flags and enum values all become text, so one table can hold them. N keeps seven
    // significant digits, so a float stored for 0.3 compares as "0.3" despite its binary rounding.
    std::function<std::string(T)> Get;
    std::string Expected;
  } rows[] = {
      {"FCEdit", Type_, "0.3", [](T s) { return N(s.CenterFrequency()); }, "0.3"},
      {"BWEdit", Type_, "0.125", [](T s) { return N(s.Bandwidth()); }, "0.125"},
      {"EnvBwEdit", Type_, "0.05", [](T s) { return N(s.EnvelopeBandwidth()); }, "0.05"},
      {"SampleCountEdit", Type_, "12345", [](T s) { return N(s.GeneratorSampleCount()); }, "12345"},
      {"SamplingFrequencyEdit", Type_, "8000", [](T s) { return N(s.GeneratorSamplingFrequency()); }, "8000"},
      {"SelectionStartEdit", Type_, "100", [](T s) { return N(s.SelectionStart()); }, "100"},
      {"SelectionStopEdit", Type_, "900", [](T s) { return N(s.SelectionStop()); }, "900"},
      {"KernelSelectionStartEdit", Type_, "10", [](T s) { return N(s.CrossCorrSelStart()); }, "10"},
      {"KernelSelectionStopEdit", Type_, "20", [](T s) { return N(s.CrossCorrSelStop()); }, "20"},
      {"RCEdit", Type_, "_out", [](T s) { return s.DestinationFile(); }, "_out"},
      {"ModulatorFactorEdit", Type_, "5", [](T s) { return N(s.ModulatorFactor()); }, "5"},
      {"ModulatorCenterEdit", Type_, "2", [](T s) { return N(s.ModulatorCenterFrequency()); }, "2"},
      {"FactorEdit", Type_, "0.5", [](T s) { return N(s.RateConversionFactor()); }, "0.5"},
      {"MatchSourceFormatBox", Click_, "", [](T s) { return N(s.SourceFileFormat()); }, "0"},
      {"MatchSourcePrecisionBox", Click_, "", [](T s) { return N(s.SourceFilePrecision()); }, "0"},
      {"FilterDBEdit", Pick_, "1", [](T s) { return N(s.FilterRipple()); }, "1E-7"},
      {"FilterDBEdit", Pick_, "2", [](T s) { return N(s.FilterRipple()); }, "1E-9"},
      {"FileTransBWBox", Pick_, "2", [](T s) { return N(s.FilterTransBW()); }, "0.03"},
      {"FileFormatBox", Pick_, "6", [](T s) { return N(s.FileFormat()); }, N(ffTxt)},
      {"RealFormatEdit", Type_, "0.00", [](T s) { return s.TextRealFormat(); }, "0.00"},
      {"ImagFormatEdit", Type_, "+0.0i", [](T s) { return s.TextImagFormat(); }, "+0.0i"},
      {"FileFormatBox", Pick_, "4", [](T s) { return N(s.FileFormat()); }, N(ffRaw)},
      {"PrecisionBox", Pick_, "3", [](T s) { return N(s.FilePrecision()); }, N(prInt24)},
      {"IntDiffGroupItem2", Click_, "", [](T s) { return N(s.Integration()); }, N(diffOnce)},
      {"IntDiffGroupItem1", Click_, "", [](T s) { return N(s.Integration()); }, N(inTwice)},
      {"NormalizationScaleBox", Click_, "", [](T s) { return N(s.NormalizationScale()); }, "1"},
      {"NewOpenGroupItem1", Click_, "", [](T s) { return N(s.DestinationSlot()); }, "1"},
      {"NewOpenGroupItem0", Click_, "", [](T s) { return N(s.DestinationSlot()); }, "0"},
      {"SlotRadioButton", Click_, "", [](T s) { return N(s.CrossCorrKernel()); }, "1"},
      {"ClipBoardRadioButton", Click_, "", [](T s) { return N(s.CrossCorrKernel()); }, "2"},
      {"FileRadioButton", Click_, "", [](T s) { return N(s.CrossCorrKernel()); }, "0"},
  };
  for (const TRow& r : rows) {
    switch (r.Action) {
      case Type_: Type(r.Control, r.Input); break;
      case Pick_: Pick(r.Control, std::stoi(r.Input)); break;
      case Click_: Click(r.Control); break;
    }
    // Read right after the single action, with no page change or Finish between, so the setting
    // must be written as the control changes.
    EXPECT_EQ(r.Get(S()), r.Expected) << r.Control << " " << r.Input;
  }
  // Unchecking the match boxes lets the user choose format and precision.
  EXPECT_TRUE(Form.FileFormatBox()->isEnabled());
  EXPECT_TRUE(Form.PrecisionBox()->isEnabled());
}

TEST_F(BatchWizard, ControlsShowTheStoredSettingsWithoutChangingThem) {
  TFileProcessingSettings& s = S();
  // Shown as "0.123". If loading the edit fired its change handler and stored the text, the
  // setting would drop to 0.123 and the byte comparison at the end would fail.
  s.SetCenterFrequency(0.12345f);  // more digits than the edit shows
  s.SetBandwidth(0.2f);
  s.SetEnvelopeBandwidth(0.01f);
  s.SetGeneratorSampleCount(777);
  s.SetGeneratorSamplingFrequency(22050);
  s.SetModulatorFactor(4);
  s.SetModulatorCenterFrequency(1.25f);
  s.SetSourceFile("/data/*.wav");
  s.SetDestinationDir("/data/out/");
  s.SetCrossCorrSelStart(5);
  s.SetCrossCorrSelStop(50);
  s.SetCrossCorrKernel(1);
  s.SetDestinationSlot(1);
  s.SetIntegration(diffTwice);
  s.SetNormalizationScale(true);
  s.SetFileFormat(ffAsc);
  // This value and the ripple below must be entries of their lists. LoadControls replaces a value
  // that matches none, which would change the state and break the comparison.
  s.SetFilterTransBW(0.02f);
  s.SetFilterRipple(1e-9f);
  s.SetRateConversionFactor(0.91875f);
  s.SetRateConversionDstFS(44100);
  // Scale factor and expression are both stored here. The non-empty expression decides: its radio
  // button is checked and the scale edit is disabled, though it still shows 1.5.
  s.SetMathExpression("x*3");
  s.SetScaleFactor(1.5f);
  s.SetSelectionStart(10);
  s.SetSelectionStop(20);
  s.SetTextRealFormat("0.0");
  s.SetSourceFileFormat(false);
  s.SetSourceFilePrecision(true);
  std::vector<uint8_t> before;
  {
    TMemoryStream m;
    // Taken after all the setters and before LoadControls. Comparing the saved bytes covers
    // everything the state writes out, including settings that have no line in the table below.
    State.SaveToStream(m);
    before.assign(static_cast<const uint8_t*>(m.Memory()), static_cast<const uint8_t*>(m.Memory()) + m.Size());
  }
  Form.LoadControls();
  struct TShown {
    const char* Control;
    std::string Text;
  } shown[] = {{"FCEdit", "0.123"},         {"BWEdit", "0.20"},          {"EnvBwEdit", "0.01"},
               {"SampleCountEdit", "777"},  {"SourceFilterEdit", "/data/*.wav"}, {"DstDirEdit", "/data/out/"},
               {"KernelSelectionStartEdit", "5"}, {"KernelSelectionStopEdit", "50"}, {"FactorEdit", "0.91875"},
               {"ExpressionEdit", "x*3"},   {"ScaleFactorEdit", "1.5"},  {"SelectionStartEdit", "10"},
               {"SelectionStopEdit", "20"}, {"RealFormatEdit", "0.0"}};
  for (const TShown& t : shown) EXPECT_EQ(FindControl<QLineEdit>(&Form, t.Control)->text().toStdString(), t.Text) << t.Control;
  EXPECT_EQ(FindControl<QComboBox>(&Form, "FileFormatBox")->currentText(), "Two column ASCII (*.asc)");
  EXPECT_EQ(FindControl<QComboBox>(&Form, "FileTransBWBox")->currentText(), "2");
  // Ripple is an amplitude ratio shown in decibels: 20 * log10(1e-9) = -180, listed without its
  // sign. The transition bandwidth above is a plain percentage, 0.02 giving "2".
  EXPECT_EQ(FindControl<QComboBox>(&Form, "FilterDBEdit")->currentText(), "180");
  EXPECT_TRUE(FindControl<QRadioButton>(&Form, "SlotRadioButton")->isChecked());
  EXPECT_TRUE(FindControl<QRadioButton>(&Form, "IntDiffGroupItem3")->isChecked());
  EXPECT_TRUE(FindControl<QRadioButton>(&Form, "NewOpenGroupItem1")->isChecked());
  EXPECT_TRUE(FindControl<QRadioButton>(&Form, "ChannelScalingGroupItem1")->isChecked());
  EXPECT_FALSE(FindControl<QLineEdit>(&Form, "ScaleFactorEdit")->isEnabled()) << "the expression is the active one";
  EXPECT_TRUE(FindControl<QCheckBox>(&Form, "NormalizationScaleBox")->isChecked());
  EXPECT_FALSE(FindControl<QCheckBox>(&Form, "MatchSourceFormatBox")->isChecked());
  EXPECT_TRUE(FindControl<QComboBox>(&Form, "FileFormatBox")->isEnabled());
  // Two conditions close this box: the precision is matched to the source, and the two column
  // ASCII format offers no precision to choose.
  EXPECT_FALSE(FindControl<QComboBox>(&Form, "PrecisionBox")->isEnabled());
  // Showing the settings wrote nothing back (no value rounded to an edit's digits).
  TMemoryStream m;
  State.SaveToStream(m);
  EXPECT_EQ(std::vector<uint8_t>(static_cast<const uint8_t*>(m.Memory()), static_cast<const uint8_t*>(m.Memory()) + m.Size()),
            before);
}

TEST_F(BatchWizard, QualityListsMapDecibelsAndPercentAndResetWhatMatchesNoEntry) {
  struct TCase {
    // The stored ratios before loading. 1e-5 is 100 dB and 0.05 is 5 percent, which the lists
    // contain, so both survive. 0.003 and 0.07 are in neither list, so entry 0 is chosen and its
    // values, 1e-5 and 0.1, are written back. This is the one case here where LoadControls changes
    // a setting.
    float Ripple, TransBW;
    const char* Db;
    const char* Percent;
    float RippleAfter, TransBWAfter;
  } cases[] = {{1e-5f, 0.05f, "100", "5", 1e-5f, 0.05f},
               {1e-7f, 0.1f, "140", "10", 1e-7f, 0.1f},
               {0.003f, 0.07f, "100", "10", 1e-5f, 0.1f}};  // nothing matches: the first entries
  for (const TCase& c : cases) {
    S().SetFilterRipple(c.Ripple);
    S().SetFilterTransBW(c.TransBW);
    Form.LoadControls();
    EXPECT_EQ(FindControl<QComboBox>(&Form, "FilterDBEdit")->currentText().toStdString(), c.Db);
    EXPECT_EQ(FindControl<QComboBox>(&Form, "FileTransBWBox")->currentText().toStdString(), c.Percent);
    // Compared with a tolerance of a few float steps, since a ratio derived from decibels need not
    // hit the literal exactly.
    EXPECT_FLOAT_EQ(S().FilterRipple(), c.RippleAfter);
    EXPECT_FLOAT_EQ(S().FilterTransBW(), c.TransBWAfter);
  }
}

TEST_F(BatchWizard, DestinationFormatsOfferTheirPrecisionsAndTextFormatsTheirNumberMasks) {
  Open(wkConvert);
  // Both boxes start checked after Open, so these clicks uncheck them. Otherwise the format and
  // precision lists would stay disabled and Pick would fail.
  Click("MatchSourceFormatBox");
  Click("MatchSourcePrecisionBox");
  struct TCase {
    int Entry;
    std::vector<std::string> Precisions;
    const char* Channels;
  } cases[] = {
      {0, {"64bit double", "32bit single", "32bit integer", "16bit integer", "8bit integer"}, "multiple"},
      {1, {}, "only 1"},
      {2, {}, "only 1"},
      {3, {"32bit single", "32bit integer", "24bit integer", "16bit integer", "8bit integer"}, "multiple"},
      {4, {"64bit double", "32bit single", "32bit integer", "24bit integer", "16bit integer", "8bit integer"}, "multiple"},
      {5, {"64bit double", "32bit single", "32bit integer", "24bit integer", "16bit integer", "8bit integer"}, "multiple"},
      {6, {}, "multiple"},
  };
  for (const TCase& c : cases) {
    Pick("FileFormatBox", c.Entry);
    std::vector<std::string> listed;
    for (int i = 0; i < Form.PrecisionBox()->count(); ++i) listed.push_back(Form.PrecisionBox()->itemText(i).toStdString());
    EXPECT_EQ(listed, c.Precisions) << c.Entry;
    // An empty precision list marks a text format. Exactly then the precision box closes and the
    // two number mask edits open, so one flag drives all three checks.
    const bool text = c.Precisions.empty();
    EXPECT_EQ(Form.PrecisionBox()->isEnabled(), !text) << c.Entry;
    EXPECT_EQ(FindControl<QLineEdit>(&Form, "RealFormatEdit")->isEnabled(), text) << c.Entry;
    EXPECT_EQ(FindControl<QLineEdit>(&Form, "ImagFormatEdit")->isEnabled(), text) << c.Entry;
    EXPECT_NE(Form.MultiChLabel()->text().toStdString().find(c.Channels), std::string::npos) << c.Entry;
  }
  // "8bit integer" is unsigned only in WAV files.
  Pick("FileFormatBox", 3);
  // Entry 4 reads "8bit integer" both in this list and in that of format 0. The visible choice
  // therefore stays the same on the format change while the stored precision must go from prByte
  // to prShortInt, so refilling the list has to store the precision again.
  Pick("PrecisionBox", 4);
  EXPECT_EQ(S().FilePrecision(), prByte);
  Pick("FileFormatBox", 0);
  EXPECT_EQ(S().FilePrecision(), prShortInt);
  EXPECT_EQ(Form.PrecisionBox()->currentText(), "8bit integer");
  // A matched source precision keeps the list closed whatever the format.
  Click("MatchSourcePrecisionBox");
  // This format has six precisions and would open the box by itself; only the match setting holds
  // it closed.
  Pick("FileFormatBox", 4);
  EXPECT_FALSE(Form.PrecisionBox()->isEnabled());
}

TEST_F(BatchWizard, RateConversionKeepsSourceFactorAndTargetConsistentUnlessCustom) {
  const std::string wav = Fixture("tone44.wav");  // 44100 Hz
  S().SetRateConversionFactor(0.5f);
  Open(wkRateConverter);
  // The file has to be listed before the rate page is reached, because the source rate shown there
  // comes from it. The two Next clicks pass SourceTab and ExpressionTab as a user would, instead
  // of jumping with On.
  Form.FileListBox()->addItem(QString::fromStdString(wav));
  Next();
  Next();
  ASSERT_EQ(CurrentPage(), "RateConversionTab");
  auto* src = FindControl<TKalFloatEdit>(&Form, "SrcFSEdit");
  auto* dst = FindControl<TKalFloatEdit>(&Form, "DstFSEdit");
  EXPECT_EQ(src->Position(), 44100.0f) << "the one file's rate";
  // Target = source * factor: 44100 * 0.5 = 22050.
  EXPECT_EQ(dst->Position(), 22050.0f);
  Type("DstFSEdit", "48000");
  // Typing a target works the rule backwards: 48000 / 44100 is about 1.0884354. The factor edit
  // may show fewer digits, so the setting must come from the division and not from that edit's
  // text.
  EXPECT_FLOAT_EQ(S().RateConversionFactor(), 48000.0f / 44100.0f) << "the exact ratio, not the shown digits";
  EXPECT_EQ(S().RateConversionDstFS(), 48000.0f);
  Type("FactorEdit", "0.25");
  // The factor now leads again: 44100 * 0.25 = 11025, both in the edit and in the setting.
  EXPECT_EQ(dst->Position(), 11025.0f);
  EXPECT_EQ(S().RateConversionDstFS(), 11025.0f);
  // Custom: factor and target frequency are independent.
  Click("CustomFreqBox");
  EXPECT_TRUE(S().RateConversionDstFSCustom());
  Type("DstFSEdit", "1000");
  EXPECT_EQ(S().RateConversionFactor(), 0.25f);
  EXPECT_EQ(S().RateConversionDstFS(), 1000.0f);
  Click("CustomFreqBox");  // off again: the factor decides the target
  EXPECT_EQ(dst->Position(), 11025.0f);
  EXPECT_FALSE(S().RateConversionDstFSCustom());
  // Showing stored values stores nothing: a custom target stays as it was.
  S().SetRateConversionDstFSCustom(true);
  // 1234 does not equal source * factor (11025), so a load that recomputed the target would be
  // noticed.
  S().SetRateConversionDstFS(1234);
  Form.LoadControls();
  EXPECT_EQ(dst->Position(), 1234.0f);
  EXPECT_EQ(S().RateConversionDstFS(), 1234.0f);
  // Coupling is switched back on for the last part, where the target has to follow the factor
  // again.
  S().SetRateConversionDstFSCustom(false);
  Form.LoadControls();
  // Two files have no one rate: the source shows 1.
  Back();
  // Back on SourceTab, so that the second file is added first and the rate page is then entered
  // anew with the changed list.
  Back();
  Form.FileListBox()->addItem(QString::fromStdString(Fixture("mono16.wav")));
  Next();
  Next();
  EXPECT_EQ(src->Position(), 1.0f);
  EXPECT_EQ(dst->Position(), 0.25f) << "the target follows the factor";
}

TEST_F(BatchWizard, ModulatorFactorStaysHalfAUnitAboveTheCentre) {
  Open(wkModulator);
  // The rule is factor >= centre + 0.5, and the edit being typed in wins while the other one gives
  // way. Centre 3 needs at least 3.5, so the factor 2 rises to 3.5. Typing factor 2 then allows a
  // centre of at most 1.5, so 3 drops to 1.5.
  Type("ModulatorFactorEdit", "2");
  Type("ModulatorCenterEdit", "3");
  EXPECT_EQ(S().ModulatorCenterFrequency(), 3.0f);
  EXPECT_EQ(S().ModulatorFactor(), 3.5f) << "raised";
  Type("ModulatorFactorEdit", "2");
  EXPECT_EQ(S().ModulatorFactor(), 2.0f);
  EXPECT_EQ(S().ModulatorCenterFrequency(), 1.5f) << "lowered";
}

TEST_F(BatchWizard, OnlyOneOfScaleFactorAndExpressionIsStored) {
  struct TCase {
    const char* Choice;
    const char* Scale;
    const char* Expression;
    float StoredScale;
    const char* StoredExpression;
  } cases[] = {{"ChannelScalingGroupItem0", "2.5", "x*4", 2.5f, ""}, {"ChannelScalingGroupItem1", "2.5", "x*4", 1.0f, "x*4"}};
  for (const TCase& c : cases) {
    Open(wkFunction);
    Click(c.Choice);
    // setText is used because one of the two edits is disabled by the choice, and Type expects an
    // enabled one. Both edits thus hold a value when Finish decides which to keep.
    FindControl<QLineEdit>(&Form, "ScaleFactorEdit")->setText(c.Scale);
    FindControl<QLineEdit>(&Form, "ExpressionEdit")->setText(c.Expression);
    while (Form.isVisible()) Next();
    EXPECT_EQ(S().ScaleFactor(), c.StoredScale) << c.Choice;
    EXPECT_EQ(S().MathExpression(), c.StoredExpression) << c.Choice;
  }
  // A scale factor that is no number keeps the wizard open and says why.
  Open(wkFunction);
  Click("ChannelScalingGroupItem0");
  FindControl<QLineEdit>(&Form, "ScaleFactorEdit")->setText("two");
  // This run has four pages, so the fourth click is Finish. The count is fixed because a loop
  // until the form hides would never end with a bad number, and each further Finish could add
  // another message.
  for (int i = 0; i < 4; ++i) Next();
  EXPECT_TRUE(Form.isVisible());
  EXPECT_FALSE(Form.Accepted());
  EXPECT_EQ(ErrorTexts(), std::vector<std::string>{"'two' is not a valid floating point value"});
}

// ---- Sources ----

TEST_F(BatchWizard, SourceListAddsFromPatternAndDialogsOnceEachAndReordersSelectedFiles) {
  // The files are made out of name order, so the sorted result is not just the order of creation.
  // Their content is a single letter, so adding a file to the list must not depend on readable
  // audio.
  for (const char* n : {"c.wav", "a.wav", "b.wav", "notes.txt"}) std::ofstream(Dir.Path / n) << "x";
  // The folder matches *.wav as well; only its type keeps it off the list.
  fs::create_directory(Dir.Path / "sub.wav");
  Open(wkConvert);
  EXPECT_EQ(FindControl<QLineEdit>(&Form, "SourceFilterEdit")->text().toStdString(), std::string(getenv("HOME")) + "/*.*")
      << "nothing stored yet: the user's home folder";
  Type("SourceFilterEdit", (Dir.Path / "*.wav").c_str());
  Click("AddButton");
  Click("AddButton");  // twice: nothing twice
  // Reads the batch entries of the form and drops the folder, so the comparisons cover the list
  // the batch will work through and its order.
  auto names = [&] {
    std::vector<std::string> n;
    for (const TBatchFile& f : Form.Files()) n.push_back(fs::path(f.FileName).filename().string());
    return n;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"a.wav", "b.wav", "c.wav"})) << "files only, in name order";
  // A file name in the filter adds that file; the same name in other letter case is not added.
  Type("SourceFilterEdit", (Dir.Path / "notes.txt").c_str());
  Click("AddButton");
  // Must exist before the click, since it answers the file dialog that the button opens; it also
  // records the request for the checks below.
  test::TFileAnswer answer;
  answer.FileName = (Dir.Path / "A.WAV").string();
  Click("AddFileButton");
  EXPECT_EQ(names(), (std::vector<std::string>{"a.wav", "b.wav", "c.wav", "notes.txt"}));
  ASSERT_EQ(answer.Requests.size(), 1u);
  EXPECT_TRUE(answer.Requests[0].MultiSelect);
  EXPECT_EQ(answer.Requests[0].FilterIndex, 4);
  // Up and Down move the selected entries together; at the edge nothing moves.
  QListWidget* list = Form.FileListBox();
  // Clears whatever adding files may have left selected, so that exactly b.wav and c.wav move.
  list->clearSelection();
  list->item(1)->setSelected(true);
  list->item(2)->setSelected(true);
  Click("UpButton");
  EXPECT_EQ(names(), (std::vector<std::string>{"b.wav", "c.wav", "a.wav", "notes.txt"}));
  Click("UpButton");
  EXPECT_EQ(names(), (std::vector<std::string>{"b.wav", "c.wav", "a.wav", "notes.txt"}));
  // The selection travels with its entries, so the second click moves the same two files: b c a
  // notes becomes a b c notes, then a notes b c.
  Click("DownButton");
  Click("DownButton");
  EXPECT_EQ(names(), (std::vector<std::string>{"a.wav", "notes.txt", "b.wav", "c.wav"}));
  Click("DownButton");
  EXPECT_EQ(names(), (std::vector<std::string>{"a.wav", "notes.txt", "b.wav", "c.wav"}));
  // Delete removes the selection, "Clear list" the rest.
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(names(), (std::vector<std::string>{"a.wav", "notes.txt"}));
  Click("ClearButton");
  EXPECT_TRUE(Form.Files().empty());
}

TEST_F(BatchWizard, SlotModeListsTheLinkedSlotsFilesInNameOrderWithTheirSlots) {
  TSlotList& linked = *State.SlotList();
  const char* files[] = {"/m/zeta.wav", "/m/alpha.wav", "/m/mid.wav"};
  // The slot of each file in the array above. Slot order (mid, zeta, alpha), link order and name
  // order all differ, so the expected list can only come from sorting by name, with each slot
  // index staying with its file.
  const int at[] = {4, 9, 2};
  for (int i = 0; i < 3; ++i) linked.Items(at[i])->SetFileName(files[i]);
  State.SlotSelectionList()->Add();
  for (int i : at) State.SlotSelectionList()->Items(0)->SlotList()->Add(i);
  // Slot 9 is the selected one, and its section 100 to 5000 must reach the settings when the
  // wizard opens.
  linked.SetSelectedIndex(9);
  linked.Items(9)->SetSelectionStart(100);
  linked.Items(9)->SetSelectionStop(5000);
  // A folder from elsewhere, to show that preparing a slot run replaces it with the work folder.
  S().SetDestinationDir("/elsewhere/");
  Open(wkConvert, fpIDE);
  std::vector<std::pair<std::string, int>> listed;
  for (const TBatchFile& f : Form.Files()) listed.emplace_back(f.FileName, f.SlotIndex);
  EXPECT_EQ(listed, (std::vector<std::pair<std::string, int>>{{"/m/alpha.wav", 9}, {"/m/mid.wav", 2}, {"/m/zeta.wav", 4}}));
  EXPECT_EQ(S().SelectionStart(), 100);
  EXPECT_EQ(S().SelectionStop(), 5000);
  EXPECT_EQ(S().DestinationDir(), State.WorkPath());
  EXPECT_EQ(S().FileFormat(), ffDat);
  // The new file's format: "Matching the source file" sets both match flags when the page is left.
  Next();
  ASSERT_EQ(CurrentPage(), "NewOpenTab");
  Click("DestinationFormatPrecisionItem0");
  // NewOpenTab is the last page of this run, so this click is Finish.
  Next();
  EXPECT_TRUE(S().SourceFileFormat());
  EXPECT_TRUE(S().SourceFilePrecision());
}

// ---- Correlation kernel ----

TEST_F(BatchWizard, KernelComesFromAFileSectionScaledToOneOrTheErrorKeepsThePage) {
  // mono16.s16 holds the samples of mono16.wav as raw 16-bit values.
  std::ifstream raw(Fixture("mono16.s16"), std::ios::binary);
  // 4000 samples of two bytes each fill the 8000 bytes read next. They are taken as native
  // integers, so the host has to share the file's byte order.
  std::vector<int16_t> samples(4000);
  raw.read(reinterpret_cast<char*>(samples.data()), 8000);
  S().SetCrossCorrFile(Fixture("mono16.wav"));
  struct TCase {
    // Stop is exclusive: 1000 to 1064 gives 64 taps and 100 to 100 gives none. With 4000 samples
    // in the file, 4001 is the first stop beyond its end.
    int Start, Stop;
    const char* Error;  // nullptr: the kernel loads
  } cases[] = {{100, 50, "End of kernel selection can not occure before start!"},
               {100, 4001, "Kernel selection window exceeds the size of the file!"},
               {100, 100, "Specified kernel sample count equals 0!"},
               {1000, 1064, nullptr}};
  for (const TCase& c : cases) {
    // Messages pile up over the cases, and each one compares the whole list with its own text.
    Messages.Requests.clear();
    S().SetCrossCorrSelStart(c.Start);
    S().SetCrossCorrSelStop(c.Stop);
    // Source 0 is the file. It is set before Open, along with the section, so that the page loads
    // these values and Next reads the kernel from them.
    S().SetCrossCorrKernel(0);
    Open(wkCrossCorrelation, fpIDE);
    ASSERT_EQ(CurrentPage(), "CrossCorrTab");
    Next();
    if (c.Error) {
      EXPECT_EQ(ErrorTexts(), std::vector<std::string>{c.Error});
      EXPECT_EQ(CurrentPage(), "CrossCorrTab") << "the page stays";
      continue;
    }
    EXPECT_EQ(ErrorTexts(), std::vector<std::string>{});
    EXPECT_EQ(CurrentPage(), "NewOpenTab");
    const TVec& taps = *Form.KernelFilter()->Taps();
    ASSERT_EQ(taps.Length(), c.Stop - c.Start);
    // The divisor is the largest signed sample, not the largest magnitude. With a peak of 8000 a
    // sample of -4000 becomes -0.5, and a negative sample larger in size than the peak would go
    // below -1.
    const int16_t peak = *std::max_element(samples.begin() + c.Start, samples.begin() + c.Stop);
    for (int i = 0; i < taps.Length(); ++i)
      EXPECT_NEAR(taps.Values()[i], float(samples[size_t(c.Start + i)]) / float(peak), 1e-6f) << i;
    // The kernel goes into a filter of its own, marked as having external taps, while the form's
    // other filter must remain unmarked.
    EXPECT_TRUE(Form.KernelFilter()->ExternalTaps());
    EXPECT_EQ(Form.KernelFilter()->Response(), rstFIR);
    EXPECT_FALSE(Form.SignalFilter()->ExternalTaps()) << "the batch filter's own design stays";
  }
  Form.hide();
}


TEST_F(BatchWizard, KernelComesWholeFromANamedSlotOrFromTheClipboardText) {
  TSlotItem& ref = *State.SlotList()->Items(3);
  ref.SetName("reference");
  ref.SetFileName(Fixture("mono16.wav"));
  ref.SetHasValidData(true);
  // The setting refers to the slot by name, not by index 3, so the list on the page has to find
  // and select it by its text.
  S().SetCrossCorrSlot("reference");
  S().SetCrossCorrKernel(1);
  S().SetCrossCorrSelStart(0);
  // A stop of -1 stands for the end of the record; from start 0 this yields all 4000 samples.
  S().SetCrossCorrSelStop(-1);
  Open(wkCrossCorrelation, fpIDE);
  auto* slotList = FindControl<QListWidget>(&Form, "KernelSourceSlotListBox");
  ASSERT_EQ(slotList->count(), 1) << "the slots that hold a file";
  EXPECT_EQ(slotList->currentItem()->text(), "reference");
  EXPECT_FALSE(FindControl<QLineEdit>(&Form, "KernelSourceFileEdit")->isEnabled());
  Next();
  EXPECT_EQ(ErrorTexts(), std::vector<std::string>{});
  EXPECT_EQ(Form.KernelFilter()->Taps()->Length(), 4000) << "the whole record";
  Form.hide();
  // The clipboard's lines, unscaled when "Kernel scaling" is off.
  QGuiApplication::clipboard()->setText("0.5\n-2\n4");
  S().SetCrossCorrKernel(2);
  Open(wkCrossCorrelation, fpIDE);
  // A section applies to a recorded file, so its edits are closed while the clipboard is the
  // source.
  EXPECT_FALSE(FindControl<QWidget>(&Form, "KernelSelectionStartEdit")->isEnabled());
  // Scaling is on after Open, and this click turns it off. Left on, the peak 4 would turn the
  // lines into 0.125, -0.5 and 1.
  Click("KernelScalingBox");
  Next();
  const TVec& taps = *Form.KernelFilter()->Taps();
  ASSERT_EQ(taps.Length(), 3);
  // Exact comparison works because 0.5, -2 and 4 have exact float values and nothing is computed
  // from them.
  EXPECT_EQ(std::vector<float>(taps.Values(), taps.Values() + 3), (std::vector<float>{0.5f, -2.0f, 4.0f}));
}

TEST_F(BatchWizard, GeneratorEditorShowsOnlyWhenTheViewsGeneratorsAreNotUsed) {
  Form.SetUseViewGenerators(true);
  Open(wkSignalGenerator);
  // isHidden reports whether the widget itself was hidden. isVisible would also be false for a
  // button that is merely on a page not shown at the moment.
  EXPECT_TRUE(FindControl<QWidget>(&Form, "SignalGeneratorDialogButton")->isHidden());
  EXPECT_EQ(S().DestinationSlot(), 1) << "a generated file opens in a new slot";
  EXPECT_EQ(Form.FileNameLabel()->text(), "File name:");
  EXPECT_TRUE(FindControl<QWidget>(&Form, "MatchSourceFormatBox")->isHidden());
  EXPECT_FALSE(S().SourceFileFormat());
  Form.hide();
  // Three generators, so that the drop to a single one when the view's generators are switched off
  // can be seen.
  Form.SignalGenerators()->SetCount(3);
  Form.SetUseViewGenerators(false);
  EXPECT_EQ(Form.SignalGenerators()->GetCount(), 1);
  Open(wkSignalGenerator);
  EXPECT_FALSE(FindControl<QWidget>(&Form, "SignalGeneratorDialogButton")->isHidden());
}

}  // namespace
}  // namespace kalvo
