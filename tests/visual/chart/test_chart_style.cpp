// Pens, brushes and gradients: what they paint (colours, widths on a scaled target, patterns,
// transparency over what lies below) and that they stream with their owner.
#include <QPainter>

#include "tests/visual/VisualFixture.h"
#include "visual/chart/ChartStyle.h"

namespace kalvo::testing {
namespace {

// Every check goes through a pen or brush built on the stack. Most of them paint into a small
// QImage with a known background and judge the result by its pixels, so no window or chart is
// needed. The rest read properties back, or count calls of the change handler.
class ChartStyle : public VisualTest {};

TEST_F(ChartStyle, BrushFillsWithColourGradientAndTransparency) {
  struct TCase {
    const char* What;
    TColor Color;
    TChartBrushStyle Style;
    bool Gradient;
    TGradientDirection Direction;
    int Transparency;
    // Over black, transparency simply scales each channel: at 25 percent, white leaves 255 × 0.75
    // = 191, and the gradient's middle (128, 128, 255) leaves (96, 96, 191). That last case also
    // has style bsClear, so a visible gradient paints whatever the style is.
    QRgb Top, Bottom, Left, Right;  // pixels near the middle of each side of a 100 × 100 fill
  } cases[] = {
      {"solid", clRed, bsSolid, false, gdTopBottom, 0, qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(255, 0, 0),
       qRgb(255, 0, 0)},
      {"solid, half transparent over black", clRed, bsSolid, false, gdTopBottom, 50, qRgb(128, 0, 0),
       qRgb(128, 0, 0), qRgb(128, 0, 0), qRgb(128, 0, 0)},
      {"clear", clRed, bsClear, false, gdTopBottom, 0, qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0)},
      {"gradient white to blue, top to bottom", clRed, bsSolid, true, gdTopBottom, 0, qRgb(255, 255, 255),
       qRgb(0, 0, 255), qRgb(128, 128, 255), qRgb(128, 128, 255)},
      {"gradient left to right, a quarter transparent", clRed, bsClear, true, gdLeftRight, 25, qRgb(96, 96, 191),
       qRgb(96, 96, 191), qRgb(191, 191, 191), qRgb(0, 0, 191)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TChartBrush brush;
    brush.SetColor(c.Color);
    brush.SetStyle(c.Style);
    brush.SetTransparency(c.Transparency);
    brush.Gradient()->SetVisible(c.Gradient);
    // Set in every case, so the cases without a gradient also show that a hidden gradient's
    // colours stay out of the fill.
    brush.Gradient()->SetStartColor(clWhite);
    brush.Gradient()->SetEndColor(clBlue);
    brush.Gradient()->SetDirection(c.Direction);
    QImage img(100, 100, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
      QPainter p(&img);
      brush.Fill(p, QRectF(0, 0, 100, 100));
    }
    // The tolerance is needed because pixels are sampled at their centres: row 50 lies at 50.5
    // percent of the gradient, where red is about 126 and not 128.
    const auto near = [](QRgb A, QRgb B) {
      return std::abs(qRed(A) - qRed(B)) <= 4 && std::abs(qGreen(A) - qGreen(B)) <= 4 && std::abs(qBlue(A) - qBlue(B)) <= 4;
    };
    EXPECT_TRUE(near(img.pixel(50, 0), c.Top)) << std::hex << img.pixel(50, 0);
    EXPECT_TRUE(near(img.pixel(50, 99), c.Bottom)) << std::hex << img.pixel(50, 99);
    EXPECT_TRUE(near(img.pixel(0, 50), c.Left)) << std::hex << img.pixel(0, 50);
    EXPECT_TRUE(near(img.pixel(99, 50), c.Right)) << std::hex << img.pixel(99, 50);
  }
}

TEST_F(ChartStyle, PenWidthScalesWithTheTargetAndStylesDraw) {
  TChartPen pen;
  pen.SetColor(clBlue);
  pen.SetWidth(2);
  // A horizontal line across a white image: how many rows turn blue, how many columns along it.
  const auto stroke = [&](double Scale) {
    // The image keeps its size at every scale, so only the width given by ToQPen can change the
    // number of rows.
    QImage img(100, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
      QPainter p(&img);
      p.setPen(pen.ToQPen(Scale));
      p.drawLine(QPointF(0, 20), QPointF(100, 20));
    }
    int rows = 0, columns = 0;
    // White has full blue too; the low red is what tells the line from the background.
    for (int y = 0; y < 40; ++y) rows += qBlue(img.pixel(50, y)) == 255 && qRed(img.pixel(50, y)) < 50;
    for (int x = 0; x < 100; ++x) columns += qRed(img.pixel(x, 20)) < 50;
    return std::pair(rows, columns);
  };
  EXPECT_EQ(stroke(1).first, 2);
  EXPECT_EQ(stroke(3).first, 6);
  EXPECT_EQ(stroke(1).second, 100);
  pen.SetStyle(psDash);
  // The bounds are loose on purpose: gaps must show, but the exact dash pattern is not fixed here.
  const int dashed = stroke(1).second;
  EXPECT_GT(dashed, 30);
  EXPECT_LT(dashed, 90);
  pen.SetStyle(psClear);
  EXPECT_EQ(stroke(1).first, 0);
  // Solid again first, so that the NoPen below can only come from the visibility.
  pen.SetStyle(psSolid);
  pen.SetVisible(false);
  EXPECT_EQ(pen.ToQPen().style(), Qt::NoPen);
  pen.SetVisible(true);
  pen.SetTransparency(60);
  // 60 percent transparent leaves 40 percent opaque: 255 × 0.4 = 102.
  EXPECT_EQ(pen.ToQPen().color().alpha(), 102);
  // Widths below one pixel and transparencies beyond the percent are brought into range.
  pen.SetWidth(0);
  pen.SetTransparency(150);
  EXPECT_EQ(pen.Width(), 1);
  EXPECT_EQ(pen.Transparency(), 100);
}

TEST_F(ChartStyle, ChangesAreReportedAndAssignCopiesEverything) {
  TChartBrush a, b;
  int changes = 0;
  // Only b has a handler, so the setters called on a are not counted.
  b.OnChange = [&](TObject*) { ++changes; };
  a.SetColor(clGreen);
  a.SetStyle(bsCross);
  a.SetTransparency(30);
  a.Gradient()->SetVisible(true);
  a.Gradient()->SetEndColor(clRed);
  a.Gradient()->SetDirection(gdRightLeft);
  b.Assign(&a);
  // Assign may report more than once; the number of reports is left open.
  EXPECT_GE(changes, 1);
  EXPECT_EQ(b.Color(), clGreen);
  EXPECT_EQ(b.Style(), bsCross);
  EXPECT_EQ(b.Transparency(), 30);
  EXPECT_TRUE(b.Gradient()->Visible());
  EXPECT_EQ(b.Gradient()->EndColor(), clRed);
  EXPECT_EQ(b.Gradient()->Direction(), gdRightLeft);
  // Counting restarts after Assign, so the gradient must still report to b, and exactly once per
  // change.
  changes = 0;
  b.Gradient()->SetStartColor(clBlack);  // a change of the gradient is a change of the brush
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace kalvo::testing
