// The series editors on screen at their default size: every page grabbed, nothing clipped, tab
// order in reading order, captions drawn, and the colour swatches showing the palette's colours.
#include <gtest/gtest.h>

#include <QTabWidget>

#include "tests/visual/FormsFixture.h"
#include "tests/visual/ScreenFixture.h"
#include "visual/chart/Chart.h"
#include "visual/chart/series/FastLineSeries.h"
#include "visual/chart/series/GridSeries.h"
#include "visual/edits/ColorSwatch.h"
#include "visual/forms/FastLineEdit.h"
#include "visual/forms/GridSeriesEdit.h"

namespace kalvo {
namespace {

using Screens = test::FormsTest;

// The middle pixel of a swatch in the grab is its colour.
QColor SwatchPixel(QWidget& Form, const char* Name, const QImage& Img) {
  // Name has to belong to a TColorSwatch inside Form, because the pointer found is dereferenced at
  // once.
  const QRect r = test::AreaOf(*Form.findChild<TColorSwatch*>(Name), Img);
  return Img.pixelColor(r.center());
}

void CheckLayout(QWidget& Form, const QImage& Img, const QWidget& Page, const std::string& Name) {
  // Comparing with an empty list instead of a count makes a failure print the offending entries.
  EXPECT_EQ(test::ClippedWidgets(Form), std::vector<std::string>{}) << Name;
  EXPECT_EQ(test::TabOrderFaults(Form), std::vector<std::string>{}) << Name;
  // A page whose captions were not drawn has too few dark pixels in its area to pass 200.
  EXPECT_GT(test::DarkPixels(Img, test::AreaOf(Page, Img)), 200) << Name;
}

TEST_F(Screens, GridSeriesEditor) {
  KALVO_REQUIRE_DISPLAY();
  TChart chart(nullptr);
  TKalGridSeries series(&chart);
  TColorPalette& p = *series.ColorPalette();
  // The low byte is red and the high byte is blue: 0x00C0FF is red FF, green C0, blue 00. The
  // expected values go through ToQColor for the same reason.
  p.SetBottomColor(0x00C0FF);  // orange
  p.SetTopColor(0x802000);     // dark blue
  p.SetMidColor(0x40A040);     // green
  TKalGridSeriesEditor form;
  // The tag hands the series to the editor. It is set before the form is shown, so the first grab
  // already has the palette's colours.
  form.SetTag(&series);
  form.show();
  QTabWidget& inner = *form.findChild<QTabWidget*>("PageControl2");
  for (int i = 0; i < inner.count(); ++i) {
    inner.setCurrentIndex(i);
    const std::string name = "grid_series_editor_palette_" + std::to_string(i + 1);
    const QImage img = test::GrabOnScreen(form, name);
    CheckLayout(form, img, *inner.currentWidget(), name);
    // The swatches are compared while the first palette page is in front, as a grab holds only
    // what is visible.
    if (i == 0) {
      EXPECT_EQ(SwatchPixel(form, "Shape1", img), ToQColor(0x00C0FF));
      EXPECT_EQ(SwatchPixel(form, "Shape2", img), ToQColor(0x802000));
      EXPECT_EQ(SwatchPixel(form, "Shape3", img), ToQColor(0x40A040));
    }
  }
  form.PageControl()->setCurrentIndex(1);
  const QImage img = test::GrabOnScreen(form, "grid_series_editor_pixels");
  CheckLayout(form, img, *form.PageControl()->currentWidget(), "pixels");
}

TEST_F(Screens, FastLineSeriesEditor) {
  KALVO_REQUIRE_DISPLAY();
  TKalFastLineSeries series(nullptr);
  series.LinePen()->SetColor(0x2060E0);
  TKalFastLineSeriesEditor form;
  form.SetTag(&series);
  form.show();
  const QImage img = test::GrabOnScreen(form, "fast_line_series_editor");
  // The form itself is passed as the page here, so the dark pixels are counted over the whole
  // window.
  CheckLayout(form, img, form, "fast line");
  EXPECT_EQ(SwatchPixel(form, "Shape2", img), ToQColor(0x2060E0));
}

}  // namespace
}  // namespace kalvo
