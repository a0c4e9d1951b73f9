// The surface plot and its editor on screen: a spectrogram-like surface with its cube, axes and
// scale labels; each page of the editor at its default size, nothing clipped, tab order in
// reading order, captions drawn.
#include <gtest/gtest.h>

#include <QTabWidget>
#include <cmath>

#include "tests/visual/FormsFixture.h"
#include "tests/visual/ScreenFixture.h"
#include "visual/surface/SurfacePlot3D.h"
#include "visual/surface/SurfacePlotEdit.h"

namespace kalvo {
namespace {

using Screens = test::FormsTest;

// 0 … 2 s along the rows, 0 … 5,000 Hz along the columns: a tone gliding upwards over a noise
// floor, in dB; navy through cyan to red.
void FillSpectrogram(TPlot3D& Plot) {
  const int rows = 60, cols = 80;
  Plot.SetRowCount(rows);
  Plot.SetColCount(cols);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) {
      const double tone = 20 + 0.5 * r, d = (c - tone) / 3;
      const double floor = -80 + 6 * std::sin(r * 1.7 + c * 2.3);
      Plot.Matrix().Values()[r * (cols + 1) + c] = static_cast<float>(std::max(floor, -10 - 3 * d * d));
    }
  Plot.XAxis()->SetRangeMin(0);
  Plot.XAxis()->SetRangeMax(2);
  Plot.YAxis()->SetRangeMin(0);
  Plot.YAxis()->SetRangeMax(5000);
  Plot.YAxis()->SetLabelFormat("0");
  Plot.ZAxis()->SetLabelFormat("0");
  Plot.ColorPalette()->SetBottomColor(0x800000);
  Plot.ColorPalette()->SetMidColor(0xFFFF00);  // cyan
  Plot.ColorPalette()->SetTopColor(0x0000FF);
  Plot.UpdateZRange();
}

TEST_F(Screens, SurfacePlot) {
  KALVO_REQUIRE_DISPLAY();
  TPlot3D plot(nullptr);
  plot.setWindowTitle("Surface");
  FillSpectrogram(plot);
  const QImage img = test::GrabOnScreen(plot, "surface_plot");
  ASSERT_EQ(img.size(), QSize(650, 500));
  // The top of the tone's ridge stands in the top colour (red) above the middle of the cube; the
  // floor is navy.
  auto count = [&](const QRect& Area, auto Test) {
    int n = 0;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
      for (int x = Area.left(); x <= Area.right(); ++x) n += Test(img.pixelColor(x, y));
    return n;
  };
  // The ridge's top is red in the upper half of the cube; the noise floor at the front left is
  // navy between its mesh lines; the cube's faces are shaded light grey to lavender.
  EXPECT_GT(count(QRect(150, 50, 350, 150), [](QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; }),
            1000);
  EXPECT_GT(count(QRect(140, 320, 150, 120), [](QColor c) { return c.blue() > c.red() + 40; }), 500);
  EXPECT_GT(count(img.rect(), [](QColor c) { return c.red() >= 192 && c.blue() >= 192 && c != QColor(Qt::white); }),
            20000)
      << "shaded cube faces";
  // The scale labels are drawn: the Z scale beside the cube's right edge, X and Y below it.
  EXPECT_GT(test::DarkPixels(img, QRect(500, 60, 150, 280)), 100) << "Z labels";
  EXPECT_GT(test::DarkPixels(img, QRect(0, 440, 650, 60)), 100) << "X labels";
  EXPECT_GT(test::DarkPixels(img, QRect(450, 330, 100, 140)), 100) << "Y labels";
}

TEST_F(Screens, SurfacePlotEditor) {
  KALVO_REQUIRE_DISPLAY();
  TPlot3D plot(nullptr);
  FillSpectrogram(plot);
  TSurfacePlotEditor editor;
  editor.Edit(&plot);
  QTabWidget& pages = *editor.PageControl();
  for (int i = 0; i < pages.count(); ++i) {
    pages.setCurrentIndex(i);
    const std::string name = "surface_plot_editor_" + std::to_string(i + 1);
    const QImage img = test::GrabOnScreen(editor, name);
    EXPECT_EQ(test::ClippedWidgets(editor), std::vector<std::string>{}) << name;
    EXPECT_EQ(test::TabOrderFaults(editor), std::vector<std::string>{}) << name;
    EXPECT_GT(test::DarkPixels(img, test::AreaOf(*pages.currentWidget(), img)), 200) << name;
  }
}

}  // namespace
}  // namespace kalvo
