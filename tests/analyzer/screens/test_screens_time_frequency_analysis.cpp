// The add-trace wizard's pages and the spectrogram analysis and surface views of a chirp on a
// real X server (run by the "analyzer_screens" test under xvfb-run): grabbed, saved as PNG for a
// person to look at, and checked where it matters: nothing clipped, texts drawn, the lines, the
// trace and the surface where the chirp puts them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <string>

#include "analyzer/chartforms/ChartHelpers.h"
#include "analyzer/dialogs/AddTraceWizard.h"
#include "analyzer/dialogs/FileProcessOptions.h"
#include "signal/analysis/TimeFrequency.h"
#include "tests/analyzer/ChirpTimeFrequencyFixture.h"
#include "tests/analyzer/DialogAnswers.h"
#include "tests/visual/FormsFixture.h"
#include "tests/visual/ScreenFixture.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/surface/SurfacePlot3D.h"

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

class ScreensSpectrogramViews : public test::FormsTest, public test::TChirpSpectrogram {};

/// Pixels near Color within a few pixels of the image point P.
int NearPoint(const QImage& Img, QPoint P, QColor Color, int Radius = 3) {
  return test::PixelsNear(Img, QRect(P - QPoint(Radius, Radius), QSize(2 * Radius + 1, 2 * Radius + 1)), Color, 90);
}

TEST_F(ScreensSpectrogramViews, AnalysisView) {
  KALVO_REQUIRE_DISPLAY();
  Host.Area.setWindowTitle("Spectrogram analysis");
  Show(vmSpectrogramAnalysis);
  Host.Area.resize(930, 560);  // the main window's view area
  QGuiApplication::sync();  // the display has taken the new size
  test::SettleLayouts();
  RepaintCharts();
  QTest::mouseClick(Form.PeriodogramChart2(), Qt::LeftButton, {}, At(Form.PeriodogramChart2(), 1.0, 1500));
  test::TModalAnswer answer([&](QDialog&) {
    TAddTraceForm& w = *Form.AddTraceForm();
    w.PeakTrackingGroup()->Button(1)->click();
    w.NextButtonClick();
    w.TraceIntervalEdit()->SetPosition(5);
    w.NextButtonClick();
    w.PeaksToTraceGroup()->Button(1)->click();
    w.NextButtonClick();
    w.LargestPeakEdit()->SetIntPosition(1);
    w.NextButtonClick();
  });
  Form.AddTraceActionExecute();
  ASSERT_EQ(Form.TraceListBox()->count(), 1);
  const QImage img = test::GrabOnScreen(Host.Area, "spectrogram_analysis_view");
  EXPECT_EQ(test::ClippedWidgets(Host.Area), std::vector<std::string>{});
  for (QWidget* ext : Form.PeriodogramPanel2()->findChildren<QWidget*>("qt_toolbar_ext_button"))
    EXPECT_FALSE(ext->isVisible()) << "the tool bars fit";
  // Where the lines cross on the grid: red; the trace (green) along the sweep at 0.5 s and 1.5 s.
  const auto on = [&](TChart* C, double X, double Y) { return At(C, X, Y) + C->mapTo(&Host.Area, QPoint(0, 0)); };
  TChart* grid = Form.PeriodogramChart2();
  EXPECT_GT(NearPoint(img, on(grid, 1.0, 1200), QColor(Qt::red)), 3) << "time line";
  EXPECT_GT(NearPoint(img, on(grid, 0.3, 1500), QColor(Qt::red)), 3) << "frequency line";
  for (double t : {0.5, 1.5})
    EXPECT_GT(NearPoint(img, on(grid, t, Sweep(t)), QColor(0, 0xA0, 0), 4), 3) << "trace at " << t;
  // The spectrum beside the grid and the amplitude history below it are drawn (blue).
  for (TChart* c : {static_cast<TChart*>(Form.SpectrumChart()), static_cast<TChart*>(Form.SignalChart())})
    EXPECT_GT(test::PixelsNear(img, test::AreaOf(*c, img), QColor(Qt::blue), 90), 40) << c->Name();
  // The grid and the amplitude chart are equally wide, so that their time axes line up.
  EXPECT_NEAR(grid->width(), Form.SignalChart()->width(), 2);
}

TEST_F(ScreensSpectrogramViews, SurfaceView) {
  KALVO_REQUIRE_DISPLAY();
  Host.Area.setWindowTitle("Spectrogram surface");
  Show(vmSpectrogramSurface);
  Host.Area.resize(930, 560);
  const QImage img = test::GrabOnScreen(Host.Area, "spectrogram_surface_view");
  EXPECT_EQ(test::ClippedWidgets(Host.Area), std::vector<std::string>{});
  for (QWidget* ext : Form.SurfacePanel()->findChildren<QWidget*>("qt_toolbar_ext_button"))
    EXPECT_FALSE(ext->isVisible()) << "the tool bars fit";
  // The surface is drawn: its floor of small values (navy under a black mesh) fills a good part
  // of the plot.
  const QRect plot = test::AreaOf(*Form.Plot3D(), img);
  EXPECT_GT(test::DarkPixels(img, plot), plot.width() * plot.height() / 50);
  // The ridge rises out of the floor: white cells above the middle of the plot.
  EXPECT_GT(test::PixelsNear(img, plot.adjusted(0, 0, 0, -plot.height() / 2), QColor(Qt::white), 10), 200);
  EXPECT_EQ(Form.Plot3D()->RowCount(), 125);
  EXPECT_EQ(Form.Plot3D()->ColCount(), 51);
}

}  // namespace
}  // namespace kalvo
