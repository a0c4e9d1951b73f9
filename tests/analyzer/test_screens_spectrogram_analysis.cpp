// The add-trace wizard's pages on a real X server (run by the "analyzer_screens" test under
// xvfb-run): grabbed, saved as PNG for a person to look at, and checked where it matters: nothing
// clipped, tab order in reading order, texts and buttons drawn.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <string>

#include "analyzer/dialogs/AddTraceWizard.h"
#include "analyzer/dialogs/FileProcessOptions.h"
#include "signal/analysis/TimeFrequency.h"
#include "tests/visual/FormsFixture.h"
#include "tests/visual/ScreenFixture.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {
namespace {

using ScreensSpectrogramAnalysis = test::FormsTest;

/// Grabs W as Name and checks it: nothing clipped, tab order, text drawn in each of Texts.
void CheckWindow(QWidget& W, const std::string& Name, std::initializer_list<QWidget*> Texts) {
  const QImage img = test::GrabOnScreen(W, Name);
  EXPECT_EQ(test::ClippedWidgets(W), std::vector<std::string>{}) << Name;
  EXPECT_EQ(test::TabOrderFaults(W), std::vector<std::string>{}) << Name;
  for (QWidget* t : Texts)
    EXPECT_GT(test::DarkPixels(img, test::AreaOf(*t, img)), 15) << Name << " " << t->objectName().toStdString();
}

TEST_F(ScreensSpectrogramAnalysis, AddTraceWizardPages) {
  KALVO_REQUIRE_DISPLAY();
  TSpectrogram spectrogram(nullptr);
  TAddTraceForm f;
  f.Prepare(&spectrogram);
  // Through every page: variable tracking, then the largest peaks, back, and the harmonics.
  f.PeakTrackingGroup()->Button(1)->click();
  CheckWindow(f, "add_trace_step1", {f.PeakTrackingGroup()->Button(0), f.PeakTrackingGroup()->Button(1), f.NextButton()});
  f.NextButtonClick();
  CheckWindow(f, "add_trace_step2", {f.BandwidthLEdit(), f.FullBWBox(), f.TraceIntervalEdit(), f.BackButton()});
  f.NextButtonClick();
  f.PeaksToTraceGroup()->Button(1)->click();
  CheckWindow(f, "add_trace_step3", {f.PeaksToTraceGroup()->Button(2), f.PeaksToTraceGroup()->Button(3)});
  f.NextButtonClick();
  CheckWindow(f, "add_trace_step4_largest", {f.LargestPeakEdit(), f.CancelButton()});
  f.BackButtonClick();
  f.PeaksToTraceGroup()->Button(3)->click();
  f.NextButtonClick();
  ASSERT_EQ(f.PageIndex(), TAddTraceForm::Step4Harmonics);
  CheckWindow(f, "add_trace_step4_harmonics", {f.HarmonicsCountEdit(), f.TracedHarmonicsBox()});
  EXPECT_EQ(f.windowTitle().toStdString(), "Add trace - Step 4 - Harmonics");
  // The long texts wrap inside the dialog rather than widening it past a sensible size.
  EXPECT_LE(f.width(), 640);
  f.hide();
}

}  // namespace
}  // namespace kalvo
