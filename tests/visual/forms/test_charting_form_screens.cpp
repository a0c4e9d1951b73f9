// The quick-look window on screen at its default size: a matrix with its smallest cell blue and
// its largest red where they belong and the index labels drawn; a vector as a line in the plot.
#include <gtest/gtest.h>

#include <QTimer>
#include <cmath>

#include "tests/visual/FormsFixture.h"
#include "tests/visual/ScreenFixture.h"
#include "visual/chart/Chart.h"
#include "visual/forms/ChartingForm.h"

namespace kalvo {
namespace {

using Screens = test::FormsTest;

// Grabs the window while a drawing call shows it, then closes it.
QImage GrabWhileShown(const std::function<void()>& Draw, const std::string& Name) {
  QImage img;
  QTimer::singleShot(0, [&] {
    img = test::GrabOnScreen(*ChartingForm(), Name);
    ChartingForm()->close();
  });
  Draw();
  return img;
}

// The grab's pixel at value (X, Y) of the chart's axes H and V.
QColor At(const QImage& Img, TAxisSide H, double X, double Y) {
  const TChart& c = *ChartingForm()->Chart();
  const QRect chart = test::AreaOf(c, Img);
  const int x = static_cast<int>(std::floor(c.Geometry().Map(H).ToPixel(X)));
  const int y = static_cast<int>(std::floor(c.Geometry().Map(asLeft).ToPixel(Y)));
  return Img.pixelColor(chart.left() + x, chart.top() + y);
}

TEST_F(Screens, ChartingFormMatrix) {
  KALVO_REQUIRE_DISPLAY();
  // A smooth hill over 24 rows and 40 columns, lowest at (0, 0), highest at (17, 29).
  TKal m;
  m.Size(24, 40);
  for (int r = 0; r < 24; ++r)
    for (int k = 0; k < 40; ++k)
      m.Values()[r * 40 + k] = static_cast<float>(std::exp(-((r - 17) * (r - 17) + (k - 29) * (k - 29)) / 60.0) +
                                                   0.001 * (r + k));
  const QImage img = GrabWhileShown([&] { DrawIt(m, "Hill"); }, "charting_form_matrix");
  EXPECT_EQ(At(img, asTop, 0, 0), QColor(0, 0, 255));
  EXPECT_EQ(At(img, asTop, 29, 17), QColor(255, 0, 0));
  // Index labels along the top and the left.
  const TChart& c = *ChartingForm()->Chart();
  const QRect chart = test::AreaOf(c, img);
  const QRect plot = c.Geometry().Plot.translated(chart.topLeft());
  EXPECT_GT(test::DarkPixels(img, QRect(plot.left(), chart.top(), plot.width(), plot.top() - chart.top())), 100);
  EXPECT_GT(test::DarkPixels(img, QRect(chart.left(), plot.top(), plot.left() - chart.left(), plot.height())), 100);
  FreeChartingForm();
}

TEST_F(Screens, ChartingFormVector) {
  KALVO_REQUIRE_DISPLAY();
  TVec v;
  v.Size(5000);
  for (int i = 0; i < 5000; ++i) v.Values()[i] = static_cast<float>(std::sin(0.01 * i) + 0.2 * std::sin(0.37 * i));
  const QImage img = GrabWhileShown([&] { DrawIt(v, "A long vector"); }, "charting_form_vector");
  // The line's colour shows across the plot, in most of its pixel columns.
  const TChart& c = *ChartingForm()->Chart();
  const QRect chart = test::AreaOf(c, img);
  const QRect plot = c.Geometry().Plot.translated(chart.topLeft()).adjusted(2, 2, -2, -2);
  int columns = 0;
  for (int x = plot.left(); x <= plot.right(); ++x)
    for (int y = plot.top(); y <= plot.bottom(); ++y) {
      const QColor p = img.pixelColor(x, y);
      if (p.red() > 200 && p.green() < 80 && p.blue() < 80) {
        ++columns;
        break;
      }
    }
  EXPECT_GT(columns, plot.width() * 9 / 10);
  FreeChartingForm();
}

}  // namespace
}  // namespace kalvo
