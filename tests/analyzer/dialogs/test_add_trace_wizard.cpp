// The "Add trace" wizard worked through its buttons without a modal loop: the pages each choice
// leads to (and back), the captions, every control against the peak setting it writes, the ways
// out (finish computes the traces, Cancel and the close button do not), the three edits the
// settings store keeps, and one run through the real modal path.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "analyzer/dialogs/AddTraceWizard.h"
#include "analyzer/dialogs/FileProcessOptions.h"
#include "platform/qt/Settings.h"
#include "signal/analysis/FrequencyPeaks.h"
#include "signal/analysis/TimeFrequency.h"
#include "tests/analyzer/DialogAnswers.h"
#include "tests/visual/FormsFixture.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/forms/FormBuilder.h"

namespace kalvo {
namespace {

constexpr double kFs = 4096;
constexpr int kFrame = 256, kHop = 128, kFrames = 40;

/// Frequency of a linear sweep from 400 Hz rising 800 Hz per second, at sample N.
double Sweep(double N) { return 400 + 800 * N / kFs; }

class AddTrace : public test::FormsTest {
public:
  /// Spectrogram of the sweep: Hann frames of 256 at hop 128, 16 Hz per bin.
  AddTrace() {
    Analyzer.SetWindow(wtHanning);
    Spectrogram.SetInput(&Analyzer);
    Spectrogram.SetMaxSpectrumCount(kFrames);
    TVec block;
    block.Size(kFrame, false);
    for (int f = 0; f < kFrames; ++f) {
      for (int i = 0; i < kFrame; ++i) {
        const double t = (kHop * f + i) / kFs;
        block.Values()[i] = static_cast<float>(std::sin(2 * std::numbers::pi * (400 * t + 400 * t * t)));
      }
      Analyzer.Process(&block, nullptr, static_cast<TSample>(kFs));
      Spectrogram.Update();
    }
    Spectrogram.SetSpectralDt(kHop / static_cast<TSample>(kFs));
    // What the analysis view does before it opens the wizard.
    Spectrogram.Traces()->SetTraceAmplt(true);
    Spectrogram.Traces()->SetTraceFreq(true);
    Spectrogram.Peaks()->Interpolation()->SetMethod(imNone);
    Spectrogram.Marks().Clear();
    Spectrogram.Marks().GetItems(Spectrogram.Marks().AddEmpty())->Freq = 1000;
  }
  /// Prepare and show, so that clicks land on the buttons of the page shown.
  void Open() {
    Form.Prepare(&Spectrogram);
    Form.show();
  }
  void Click(QAbstractButton* B) { QTest::mouseClick(B, Qt::LeftButton, {}, QPoint(6, 6)); }
  void Pick(TRadioGroup* G, int Item) { Click(G->Button(Item)); }
  void Type(TKalFloatEdit* E, const char* Text) {
    E->selectAll();
    QTest::keyClicks(E, Text);
  }
  std::string Page() const { return Form.PageControl()->currentWidget()->objectName().toStdString(); }
  std::string Caption() const { return Form.windowTitle().toStdString(); }
  TSpectrumPeaksAnalyzer& Peaks() { return *Spectrogram.Peaks(); }

  TSpectrumAnalyzer Analyzer{nullptr};
  TSpectrogram Spectrogram{nullptr};
  TAddTraceForm Form;
};

TEST_F(AddTrace, PagesFollowTheChoices) {
  struct TCase {
    const char* Name;
    int Tracking;    // item of "Peak tracking"
    int PeaksItem;   // item of "Peaks to trace", -1 when the run never reaches it
    std::vector<std::string> Pages;  // shown after each Next; "" when Next finished the run
  } cases[] = {
      {"fixed frequency", 0, -1, {""}},
      {"user selected peaks", 1, 0, {"Step2Sheet", "Step3Sheet", ""}},
      {"largest set", 1, 1, {"Step2Sheet", "Step3Sheet", "Step4aSheet", ""}},
      {"harmonics of the largest", 1, 2, {"Step2Sheet", "Step3Sheet", "Step4bSheet", ""}},
      {"harmonics of the user's", 1, 3, {"Step2Sheet", "Step3Sheet", "Step4bSheet", ""}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Open();
    EXPECT_EQ(Page(), "Step1Sheet");
    EXPECT_EQ(Caption(), "Step 1");
    EXPECT_FALSE(Form.BackButton()->isEnabled());
    Pick(Form.PeakTrackingGroup(), c.Tracking);
    bool finished = false;
    for (const std::string& expected : c.Pages) {
      if (Page() == "Step3Sheet") Pick(Form.PeaksToTraceGroup(), c.PeaksItem);
      QSignalSpy done(&Form, &QDialog::accepted);
      Click(Form.NextButton());
      if (expected.empty()) {
        EXPECT_EQ(done.count(), 1);
        finished = true;
        break;
      }
      EXPECT_EQ(Page(), expected);
      EXPECT_EQ(Caption(), "Add trace - " + Form.PageControl()->currentWidget()->property("Caption").toString().toStdString());
    }
    EXPECT_TRUE(finished);
    EXPECT_FALSE(Form.Cancelled());
  }
}

TEST_F(AddTrace, BackReturnsToThePageBefore) {
  Open();
  Pick(Form.PeakTrackingGroup(), 1);
  Click(Form.NextButton());
  Click(Form.NextButton());
  ASSERT_EQ(Page(), "Step3Sheet");
  // Both fourth pages go back to the choice of peaks, not to each other.
  for (int item : {3, 1, 2}) {
    Pick(Form.PeaksToTraceGroup(), item);
    Click(Form.NextButton());
    ASSERT_EQ(Page(), item == 1 ? "Step4aSheet" : "Step4bSheet");
    Click(Form.BackButton());
    EXPECT_EQ(Page(), "Step3Sheet") << item;
    EXPECT_EQ(Caption(), "Add trace - Step 3");
  }
  Click(Form.BackButton());
  EXPECT_EQ(Page(), "Step2Sheet");
  Click(Form.BackButton());
  EXPECT_EQ(Page(), "Step1Sheet");
  EXPECT_EQ(Caption(), "Add trace - Step 1");
  Form.BackButtonClick();  // page 0 stays
  EXPECT_EQ(Page(), "Step1Sheet");
}

TEST_F(AddTrace, ControlsWriteThePeakSettingsAtOnce) {
  Open();
  // The radio items map to the trace methods; choosing variable tracking from a fixed frequency
  // starts at the user's peaks, and fixed frequency forgets the choice of peaks.
  ASSERT_EQ(Peaks().TraceMethod(), ptNone);
  Pick(Form.PeakTrackingGroup(), 1);
  EXPECT_EQ(Peaks().TraceMethod(), ptCurrent);
  EXPECT_TRUE(Form.PeaksToTraceGroup()->Button(0)->isChecked());
  Pick(Form.PeakTrackingGroup(), 0);
  EXPECT_EQ(Peaks().TraceMethod(), ptNone);
  Pick(Form.PeakTrackingGroup(), 1);

  Click(Form.NextButton());
  Type(Form.BandwidthLEdit(), "120");
  Type(Form.BandwidthHEdit(), "1500");
  Type(Form.TraceIntervalEdit(), "7.5");
  Click(Form.FullBWBox());
  EXPECT_FLOAT_EQ(Peaks().BandwidthL(), 120);
  EXPECT_FLOAT_EQ(Peaks().BandwidthH(), 1500);
  EXPECT_FLOAT_EQ(Peaks().TraceInterval(), 7.5f);
  EXPECT_FALSE(Peaks().UseFullBandwidth());
  Click(Form.FullBWBox());
  EXPECT_TRUE(Peaks().UseFullBandwidth());

  Click(Form.NextButton());
  const TPeakTraceMethod methods[] = {ptCurrent, ptLargest, ptAmpltHarmonics, ptFreqHarmonics};
  for (int item = 3; item >= 0; --item) {
    Pick(Form.PeaksToTraceGroup(), item);
    EXPECT_EQ(Peaks().TraceMethod(), methods[item]) << item;
  }
  Pick(Form.PeaksToTraceGroup(), 1);
  Click(Form.NextButton());
  Type(Form.LargestPeakEdit(), "3");
  EXPECT_EQ(Peaks().LargestCount(), 3);
  Click(Form.BackButton());
  Pick(Form.PeaksToTraceGroup(), 2);
  Click(Form.NextButton());
  Type(Form.HarmonicsCountEdit(), "12");
  Click(Form.TracedHarmonicsBox());
  EXPECT_EQ(Peaks().HarmonicsCount(), 12);
  EXPECT_TRUE(Peaks().Interpolation()->Harmonics());
  EXPECT_EQ(Peaks().TraceMethod(), ptAmpltHarmonics);
}

TEST_F(AddTrace, OpensOnTheSettingsAsTheyAre) {
  Peaks().SetTraceMethod(ptLargest);
  Peaks().SetLargestCount(4);
  Peaks().SetBandwidthL(250.125f);  // shown with 7 digits, kept exactly
  Peaks().SetTraceInterval(12.345f);
  Peaks().SetUseFullBandwidth(false);
  Form.Prepare(&Spectrogram);
  EXPECT_TRUE(Form.PeakTrackingGroup()->Button(1)->isChecked());
  EXPECT_TRUE(Form.PeaksToTraceGroup()->Button(1)->isChecked());
  EXPECT_EQ(Form.LargestPeakEdit()->IntPosition(), 4);
  EXPECT_FALSE(Form.FullBWBox()->isChecked());
  EXPECT_EQ(Form.BandwidthLEdit()->text(), "250.125");
  EXPECT_FLOAT_EQ(Peaks().TraceInterval(), 12.345f);  // the edit shows 12.35 and writes nothing back
  EXPECT_EQ(Peaks().TraceMethod(), ptLargest);

  Peaks().SetTraceMethod(ptNone);
  Form.Prepare(&Spectrogram);
  EXPECT_TRUE(Form.PeakTrackingGroup()->Button(0)->isChecked());
  EXPECT_EQ(Peaks().TraceMethod(), ptNone);
}

// Finishing traces the largest peak from the first spectrum on; it follows the sweep within a bin.
TEST_F(AddTrace, FinishComputesTheTraces) {
  Open();
  Pick(Form.PeakTrackingGroup(), 1);
  Click(Form.NextButton());
  Type(Form.TraceIntervalEdit(), "5");  // ± 51 Hz around the last peak
  Click(Form.NextButton());
  Pick(Form.PeaksToTraceGroup(), 1);
  Click(Form.NextButton());
  Type(Form.LargestPeakEdit(), "1");
  Click(Form.NextButton());
  ASSERT_EQ(Spectrogram.Traces()->GetCount(), 1);
  const TTraceItem& t = *Spectrogram.Traces()->GetItems(0);
  ASSERT_EQ(t.FreqTrace.Length(), kFrames);
  ASSERT_EQ(t.AmpltTrace.Length(), kFrames);
  const double hz = Spectrogram.GetSpectrums(0)->HzRes();
  for (int f = 0; f < kFrames; ++f) EXPECT_NEAR(t.FreqTrace.Values()[f], Sweep(kHop * f + kFrame / 2), hz) << f;
  // Every stored spectrum took the settings, tracing from its predecessor's marks.
  EXPECT_EQ(Spectrogram.GetSpectrums(kFrames - 1)->Peaks()->TraceMethod(), ptCurrent);
  EXPECT_FLOAT_EQ(Spectrogram.GetSpectrums(kFrames - 1)->Peaks()->TraceInterval(), 5);
}

TEST_F(AddTrace, FixedFrequencyTracesTheLine) {
  Open();
  Pick(Form.PeakTrackingGroup(), 0);
  Click(Form.NextButton());
  ASSERT_EQ(Spectrogram.Traces()->GetCount(), 1);
  const TTraceItem& t = *Spectrogram.Traces()->GetItems(0);
  ASSERT_EQ(t.FreqTrace.Length(), kFrames);
  // The amplitude at 1000 Hz is largest where the sweep crosses it (sample 3072).
  const TSample* a = t.AmpltTrace.Values();
  const int top = static_cast<int>(std::max_element(a, a + kFrames) - a);
  EXPECT_NEAR(Sweep(kHop * top + kFrame / 2), 1000, 800.0 * kHop / kFs);
  for (int f = 0; f < kFrames; ++f) EXPECT_FLOAT_EQ(t.FreqTrace.Values()[f], 1000) << f;
}

TEST_F(AddTrace, CancelKeepsTheSettingsAndComputesNothing) {
  Open();
  Pick(Form.PeakTrackingGroup(), 1);
  Click(Form.NextButton());
  Type(Form.BandwidthLEdit(), "300");
  QSignalSpy closed(&Form, &QDialog::rejected);
  Click(Form.CancelButton());
  EXPECT_TRUE(Form.Cancelled());
  EXPECT_EQ(closed.count(), 1);
  EXPECT_FLOAT_EQ(Peaks().BandwidthL(), 300);
  EXPECT_EQ(Spectrogram.Traces()->GetCount(), 0);
  EXPECT_EQ(Spectrogram.GetSpectrums(0)->Peaks()->TraceMethod(), ptNone);  // not applied
  // Escape cancels as the button does; the next run starts uncancelled.
  Open();
  EXPECT_FALSE(Form.Cancelled());
  QTest::keyClick(&Form, Qt::Key_Escape);
  EXPECT_TRUE(Form.Cancelled());
  EXPECT_EQ(Spectrogram.Traces()->GetCount(), 0);
}

TEST_F(AddTrace, ModalRunClosedByItsWindowButtonIsNotCancelled) {
  // The real modal path: Execute shows the wizard, the user works it and closes the window.
  test::TModalAnswer answer([&](QDialog& D) {
    EXPECT_TRUE(D.isVisible());
    EXPECT_EQ(Caption(), "Step 1");
    Pick(Form.PeakTrackingGroup(), 1);
    Click(Form.NextButton());
    D.close();
  });
  Form.Execute(&Spectrogram);
  EXPECT_FALSE(Form.Cancelled());
  EXPECT_EQ(Spectrogram.Traces()->GetCount(), 0);
  EXPECT_EQ(Peaks().TraceMethod(), ptCurrent);  // written at once, kept

  test::TModalAnswer finish([&](QDialog&) {
    Pick(Form.PeakTrackingGroup(), 0);
    Click(Form.NextButton());
  });
  Form.Execute(&Spectrogram);
  EXPECT_FALSE(Form.Cancelled());
  EXPECT_EQ(Spectrogram.Traces()->GetCount(), 1);
}

TEST_F(AddTrace, TheThreeEditsAreKeptInTheSettingsStore) {
  {
    TAddTraceForm f;
    f.Prepare(&Spectrogram);
    Type(f.BandwidthLEdit(), "125");
    Type(f.BandwidthHEdit(), "3000");
    Type(f.TraceIntervalEdit(), "4.5");
    Type(f.LargestPeakEdit(), "9");
  }  // written when the form goes
  TRegistryIniFile reg(FormsRegistryPath);
  const auto stored = [&reg](const char* Edit) { return std::stod(reg.ReadString(Edit, "Value", "-1")); };
  EXPECT_EQ(stored("BandwidthLEdit"), 125);
  EXPECT_EQ(stored("BandwidthHEdit"), 3000);
  EXPECT_EQ(stored("TraceIntervalEdit"), 4.5);
  EXPECT_EQ(reg.ReadString("LargestPeakEdit", "Value", "none"), "none");
}

}  // namespace
}  // namespace kalvo
