// The analyzer's chart form and dialogs on a real X server at their default sizes (run by the
// "analyzer_screens" test under xvfb-run): grabbed, saved as PNG for a person to look at, and
// checked where it matters: the slots' curves drawn in their colours, tool bars whole, nothing
// clipped, captions drawn.
#include <gtest/gtest.h>

#include <QTest>
#include <QToolBar>

#include "tests/analyzer/DualChartsFixture.h"
#include "tests/visual/FormsFixture.h"
#include "tests/visual/ScreenFixture.h"
#include "visual/chart/AnalysisChart.h"
#include "visual/chart/ChartColors.h"

namespace kalvo {
namespace {

using Screens = test::FormsTest;

/// Pixels in Area within a small distance of Color.
int PixelsOf(const QImage& Image, const QRect& Area, QColor Color) {
  int n = 0;
  const QRect r = Area.intersected(Image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QColor c = Image.pixelColor(x, y);
      if (std::abs(c.red() - Color.red()) + std::abs(c.green() - Color.green()) + std::abs(c.blue() - Color.blue()) < 60)
        ++n;
    }
  return n;
}

TEST_F(Screens, DualChannelChartForm) {
  KALVO_REQUIRE_DISPLAY();
  test::TDualChartsFixture f(3);
  f.Host.Area.setWindowTitle("Dual-channel charts");
  struct TPage {
    TViewMode Mode;
    const char* Name;
    int Upper, Lower;
  } pages[] = {{vmTimeSignal, "dual_charts_time", 0, 1},
               {vmFrequencySpectrum, "dual_charts_spectra", 2, 3},
               {vmSignalAndSpectrum, "dual_charts_signal_spectrum", 4, 5}};
  for (const TPage& p : pages) {
    f.Form->SetupView(p.Mode, f.Host);
    const QImage img = test::GrabOnScreen(f.Host.Area, p.Name);
    EXPECT_EQ(test::ClippedWidgets(f.Host.Area), std::vector<std::string>{}) << p.Name;
    for (int chart : {p.Upper, p.Lower}) {
      QWidget* c = f.Form->Charts(chart);
      const QRect area = test::AreaOf(*c, img);
      // Every slot's curve is there, in the slot's colour (blue, green, red).
      for (int slot = 0; slot < 3; ++slot)
        EXPECT_GT(PixelsOf(img, area, ToQColor(f.Slots.Items(slot)->Color())), 40) << p.Name << " chart " << chart
                                                                                    << " slot " << slot;
      EXPECT_GT(test::DarkPixels(img, area), 300) << "axes, labels and titles";
      // The chart and its tool bar take about half the page each.
      EXPECT_GT(c->height(), 150) << p.Name;
      QToolBar* bar = f.Form->ChartToolBar(chart);
      for (QWidget* ext : bar->findChildren<QWidget*>("qt_toolbar_ext_button"))
        EXPECT_FALSE(ext->isVisible()) << p.Name << ": the tool bar fits";
    }
  }
  f.Host.Area.hide();
}

}  // namespace
}  // namespace kalvo
