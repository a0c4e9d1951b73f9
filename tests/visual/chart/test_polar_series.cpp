// Polar series: where a point of angle and radius lands in the round plot, the rings' steps, which
// series draws the polar grid, the radius range it gives the axes, the hit test and the saved form.
#include <cmath>
#include <numbers>

#include <QColor>

#include "platform/rtl/Classes.h"
#include "platform/rtl/ComponentStream.h"
#include "tests/visual/VisualFixture.h"
#include "visual/chart/series/PolarSeries.h"

namespace kalvo::testing {
namespace {

class PolarSeries : public VisualTest {};

// A circle of Radius as points every degree.
void Circle(TPolarSeries& S, double Radius) {
  S.XValues().Value.resize(360);
  S.YValues().Value.resize(360);
  for (int i = 0; i < 360; ++i) {
    S.XValues().Value[size_t(i)] = i;
    S.YValues().Value[size_t(i)] = Radius;
  }
  S.XValues().Count = S.YValues().Count = 360;
  S.DataChanged();
}

bool Near(QColor A, QColor B) {
  return std::abs(A.red() - B.red()) + std::abs(A.green() - B.green()) + std::abs(A.blue() - B.blue()) < 90;
}

TEST_F(PolarSeries, PointsLandAtTheirAngleAndRadiusInARoundPlot) {
  TCountingChart chart(600, 400);
  chart.SetLegendVisible(false);
  for (TAxisSide side : {asLeft, asBottom, asRight, asTop}) {
    chart.Axis(side).SetVisible(false);
    chart.Axis(side).SetMinMax(0, 2);
  }
  auto* s = new TPolarSeries(&chart);
  s->SetParentChart(&chart);
  s->SetSeriesColor(clRed);
  Circle(*s, 1);
  const QImage img = Grab(chart);
  const TPolarFrame f = s->Frame(chart.Geometry());
  ASSERT_TRUE(f.Valid);
  EXPECT_DOUBLE_EQ(f.RadiusX, f.RadiusY) << "circled";
  EXPECT_NEAR(f.Centre.x(), chart.ChartRect().center().x(), 1);
  // Radius 1 of 0..2 lies half way to the outer ring, at every angle.
  for (double angle : {0.0, 90.0, 200.0, 315.0}) {
    QPointF p;
    ASSERT_TRUE(f.ToPixel(angle, 1, p));
    const double a = angle * std::numbers::pi / 180;
    EXPECT_NEAR(p.x(), f.Centre.x() + 0.5 * f.RadiusX * std::cos(a), 1e-9);
    EXPECT_NEAR(p.y(), f.Centre.y() - 0.5 * f.RadiusY * std::sin(a), 1e-9) << "counter-clockwise, 0 to the right";
    bool drawn = false;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) drawn |= Near(img.pixelColor(int(p.x()) + dx, int(p.y()) + dy), Qt::red);
    EXPECT_TRUE(drawn) << angle;
  }
  EXPECT_FALSE(Near(img.pixelColor(int(f.Centre.x() + 0.75 * f.RadiusX), int(f.Centre.y()) - 5), Qt::red));
  // Hit test: on the circle, and nothing far from it.
  QPointF top;
  f.ToPixel(90, 1, top);
  EXPECT_EQ(s->Clicked(int(std::lround(top.x())), int(std::lround(top.y()))), 90);
  EXPECT_EQ(s->Clicked(int(f.Centre.x()), int(f.Centre.y())), -1);
  QPointF junk;
  EXPECT_FALSE(f.ToPixel(std::nan(""), 1, junk));
}

TEST_F(PolarSeries, TheFirstActivePolarSeriesDrawsTheGridAndTheRadiusRangeStartsAtTheCentre) {
  TCountingChart chart(500, 500);
  chart.SetLegendVisible(false);
  for (TAxisSide side : {asLeft, asBottom, asRight, asTop}) {
    chart.Axis(side).SetVisible(false);
    chart.Axis(side).SetAutomatic(true);
  }
  auto* a = new TPolarSeries(&chart);
  a->SetParentChart(&chart);
  auto* b = new TPolarSeries(&chart);
  b->SetParentChart(&chart);
  Circle(*a, 3);
  Circle(*b, 4);
  double lo, hi;
  ASSERT_TRUE(b->CalcDataRange(true, false, lo, hi));
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 4);
  // The axes follow the data: the outer ring is the largest radius.
  Grab(chart);
  EXPECT_DOUBLE_EQ(chart.Geometry().Map(asBottom).Maximum(), 4);
  // The grid is drawn once, behind every series: a ring of the automatic step 1 (about five
  // rings) at radius 2 shows in the grid's colour; with the first series hidden the second one
  // draws it.
  EXPECT_DOUBLE_EQ(a->RingStep(0, 4), 1);
  EXPECT_DOUBLE_EQ(a->RingStep(0, 0.6), 0.1);
  a->SetRadiusIncrement(0.5);
  EXPECT_DOUBLE_EQ(a->RingStep(0, 4), 0.5);
  EXPECT_DOUBLE_EQ(a->RingStep(0, 400), 100) << "a step that crowds the plot is not used";
  // Grid pixels near the ring of Radius, between two spokes.
  auto ringAt = [&](double Radius) {
    const QImage img = Grab(chart);
    const TPolarFrame f = b->Frame(chart.Geometry());
    QPointF p;
    f.ToPixel(52, Radius, p);
    int grey = 0;
    for (int dx = -2; dx <= 2; ++dx)
      for (int dy = -2; dy <= 2; ++dy) {
        const QColor c = img.pixelColor(int(p.x()) + dx, int(p.y()) + dy);
        grey += c.red() < 235 && std::abs(c.red() - c.blue()) < 10 ? 1 : 0;
      }
    return grey > 0;
  };
  EXPECT_TRUE(ringAt(2.5)) << "the rings of the first series, every 0.5";
  EXPECT_TRUE(ringAt(2));
  a->SetActive(false);
  EXPECT_FALSE(ringAt(2.5)) << "the second series' rings, every 1";
  EXPECT_TRUE(ringAt(2));
}

TEST_F(PolarSeries, SavedWithItsLook) {
  TCountingChart chart(300, 300);
  auto* s = new TPolarSeries(&chart);
  s->SetName("Orbit");
  s->SetParentChart(&chart);
  s->SetAngleIncrement(30);
  s->SetRadiusIncrement(0.25);
  s->SetCircleLabels(true);
  s->SetCloseCircle(false);
  s->SetPointerVisible(true);
  s->SetCircled(false);
  Circle(*s, 2);
  TMemoryStream m;
  WriteComponent(m, s);
  m.SetPosition(0);
  TPolarSeries t(nullptr);
  ReadComponent(m, &t);
  EXPECT_DOUBLE_EQ(t.AngleIncrement(), 30);
  EXPECT_DOUBLE_EQ(t.RadiusIncrement(), 0.25);
  EXPECT_TRUE(t.CircleLabels());
  EXPECT_FALSE(t.CloseCircle());
  EXPECT_TRUE(t.PointerVisible());
  EXPECT_FALSE(t.Circled());
  EXPECT_EQ(t.Count(), 360);
}

}  // namespace
}  // namespace kalvo::testing
