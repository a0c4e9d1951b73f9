// Surface plot: projection against closed forms, the clamps and wraps of its setters, the Z range
// rules, tick values, the state stream, the bitmap file name, pixels of rendered surfaces of known
// matrices (our rasteriser beside the painter's polygons), the cell under the pointer and
// rotation, zoom and pan by mouse drags.
#include <gtest/gtest.h>

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <limits>

#include "platform/rtl/ComponentStream.h"
#include "tests/platform/qt/QtTestApp.h"
#include "tests/visual/VisualFixture.h"
#include "visual/surface/SurfacePlot3D.h"

namespace kalvo::testing {
namespace {

using SurfacePlot = VisualTest;

QRgb Rgb(TColor C) { return qRgb(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF); }

// A plot of N × N grid points holding 0 but for Peak at the middle one; plain look: no cube, no
// axes, no mesh, black to red.
void FillPeak(TPlot3D& Plot, int N, float Peak) {
  Plot.SetRowCount(N);
  Plot.SetColCount(N);
  TKal& m = Plot.Matrix();
  for (int i = 0; i < m.Rows() * m.Cols(); ++i) m.Values()[i] = 0;
  m.Values()[(N / 2 + 1) * m.Cols() + N / 2 + 1] = Peak;
  Plot.SetBoundBox(bbNone);
  Plot.SetMeshVisible(false);
  for (TPlot3DAxis* a : {Plot.XAxis(), Plot.YAxis(), Plot.ZAxis()}) a->SetVisible(false);
  Plot.ColorPalette()->SetBottomColor(clBlack);
  Plot.ColorPalette()->SetTopColor(clRed);
  Plot.UpdateZRange();
}

TEST_F(SurfacePlot, ProjectsModelPointsAsTheClosedFormsSay) {
  // Created 650 × 500: centre (325, 250), zoom 1. Expected values from the rotation's closed form
  // (cos 30° = 0.866, sin 60° = 0.866, cos 60° = 0.5), rounded.
  struct Case {
    double AX, AZ, X, Y, Z;
    int SX, SY;
  };
  const Case cases[] = {
      {0, 0, 100, -40, 77, 425, 210},      // top view: x = X, y = Y
      {90, 0, 100, -40, 77, 425, 173},     // side view: x = X, y = −Z
      {0, 90, 100, -40, 77, 365, 350},     // turned a quarter: x = −Y, y = X
      {60, 30, 100, 0, 0, 412, 275},       // x = 86.6, y = 0.5·0.5·100
      {60, 30, 0, 100, 0, 275, 293},       // x = −50, y = 0.5·86.6
      {60, 30, 0, 0, 100, 325, 163},       // y = −86.6
      {270, 180, 100, 100, 100, 225, 350},  // from below, turned half: x = −X, y = Z
  };
  TPlot3D plot(nullptr);
  for (const Case& c : cases) {
    plot.SetViewAngleX(c.AX);
    plot.SetViewAngleZ(c.AZ);
    EXPECT_EQ(plot.Project(c.X, c.Y, c.Z), QPoint(c.SX, c.SY)) << c.AX << " " << c.AZ << " " << c.X << " " << c.Y;
  }
  // Zoom and centre enter linearly.
  plot.SetViewAngleX(0);
  plot.SetViewAngleZ(0);
  plot.SetMagnification(2);
  plot.SetCenterX(100);
  EXPECT_EQ(plot.Project(30, 10, 0), QPoint(160, 270));
}

TEST_F(SurfacePlot, GridPointsSpanTheCubeAndScaleWithTheAxes) {
  TPlot3D plot(nullptr);
  plot.SetRowCount(2);
  plot.SetColCount(3);
  TKal& m = plot.Matrix();
  for (int i = 0; i < m.Rows() * m.Cols(); ++i) m.Values()[i] = static_cast<float>(i);
  plot.UpdateZRange();  // drawn values: rows 1…2, columns 1…3: 5 … 11
  EXPECT_EQ(plot.DataMin(), 5);
  EXPECT_EQ(plot.DataMax(), 11);
  double x, y, z;
  plot.ModelPoint(1, 1, x, y, z);
  EXPECT_DOUBLE_EQ(x, -150);
  EXPECT_DOUBLE_EQ(y, -150);
  EXPECT_DOUBLE_EQ(z, -150);
  plot.ModelPoint(2, 3, x, y, z);
  EXPECT_DOUBLE_EQ(x, 150);
  EXPECT_DOUBLE_EQ(y, 150);
  EXPECT_DOUBLE_EQ(z, 150);
  plot.ModelPoint(1, 2, x, y, z);  // value 6: one sixth up the Z range
  EXPECT_DOUBLE_EQ(y, 0);
  EXPECT_DOUBLE_EQ(z, -100);
  plot.XAxis()->SetScaleFactor(0.5);
  plot.ZAxis()->SetScaleFactor(2);
  plot.ModelPoint(2, 2, x, y, z);  // value 10
  EXPECT_DOUBLE_EQ(x, 75);
  EXPECT_DOUBLE_EQ(z, 200);
  // After a rendering the screen table holds the projections.
  plot.RenderImage();
  plot.ModelPoint(2, 3, x, y, z);
  EXPECT_EQ(plot.ScreenPoint(2, 3), plot.Project(x, y, z));
}

TEST_F(SurfacePlot, SettersWrapAndClamp) {
  struct Angle {
    double In, Out;
  };
  TPlot3D plot(nullptr);
  for (Angle a : {Angle{370, 10}, Angle{-30, 330}, Angle{360, 360}, Angle{725.5, 5.5}, Angle{-360, 360}, Angle{0, 0}}) {
    plot.SetViewAngleX(a.In);
    EXPECT_DOUBLE_EQ(plot.ViewAngleX(), a.Out) << a.In;
    plot.SetViewAngleZ(a.In);
    EXPECT_DOUBLE_EQ(plot.ViewAngleZ(), a.Out) << a.In;
  }
  for (Angle a : {Angle{20, 10}, Angle{0, 0.01}, Angle{-3, 0.01}, Angle{2.5, 2.5}}) {
    plot.SetMagnification(a.In);
    EXPECT_DOUBLE_EQ(plot.Magnification(), a.Out) << a.In;
  }
  for (Angle a : {Angle{1, 2}, Angle{25, 20}, Angle{7, 7}}) {
    plot.XAxis()->SetTickCount(static_cast<int>(a.In));
    EXPECT_EQ(plot.XAxis()->TickCount(), a.Out);
  }
  plot.SetCenterX(5000);
  EXPECT_EQ(plot.CenterX(), 1300);
  plot.SetCenterY(-5000);
  EXPECT_EQ(plot.CenterY(), -500);
}

TEST_F(SurfacePlot, ZRangeFollowsThePaletteScale) {
  struct Case {
    TPaletteScale Scale;
    double Min, Max;  // the Z axis range before: −1 … 1
    double NewMin, NewMax;
  };
  // Data: −0.5 … 3.
  const Case cases[] = {{ppsAuto, -1, 1, -0.5, 3}, {ppsPeakHold, -1, 1, -1, 3}, {ppsNone, -1, 1, -1, 1}};
  for (const Case& c : cases) {
    TPlot3D plot(nullptr);
    plot.SetRowCount(2);
    plot.SetColCount(2);
    float v[9] = {99, 99, 99, 99, -0.5f, 1, 99, 3, 2};  // row 0 and column 0 are not drawn
    std::copy(v, v + 9, plot.Matrix().Values());
    plot.ColorPalette()->SetPaletteScale(c.Scale);
    plot.ZAxis()->SetRangeMin(c.Min);
    plot.ZAxis()->SetRangeMax(c.Max);
    plot.UpdateZRange();
    EXPECT_EQ(plot.ZAxis()->RangeMin(), c.NewMin) << c.Scale;
    EXPECT_EQ(plot.ZAxis()->RangeMax(), c.NewMax) << c.Scale;
    // Reset takes the data range whatever the scale.
    plot.ApplyZRange();
    EXPECT_EQ(plot.ZAxis()->RangeMin(), -0.5);
    EXPECT_EQ(plot.ZAxis()->RangeMax(), 3);
  }
}

TEST_F(SurfacePlot, TickValues) {
  struct Case {
    int Count;
    double Max, Min;
    std::vector<double> Ticks;
  };
  const Case cases[] = {
      {3, 1, -1, {-1, -0.5, 0, 0.5, 1}},                // 0.667 → 5·10⁻¹
      {10, 100, 0, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},  // exactly 10¹
      {3, 10, 0, {0, 2, 4, 6, 8, 10}},                  // 3.33 → 2·10⁰
      {4, 7.3, 2.1, {3, 4, 5, 6, 7}},                   // 1.3 → 10⁰, first multiple above Min
      {3, 0.3, 0, {0, 0.1, 0.2, 0.3}},                  // 0.0999… counts as 10⁻¹
      {2, -20, -80, {-80, -60, -40, -20}},              // 30 → 2·10¹
      {3, -1, 1, {1, 0.5, 0, -0.5, -1}},                // a reversed range runs downward
      {3, 5, 5, {}},                                    // no range, no ticks
  };
  for (const Case& c : cases) {
    const std::vector<double> t = NiceTicks(c.Count, c.Max, c.Min);
    ASSERT_EQ(t.size(), c.Ticks.size()) << c.Count << " " << c.Max << " " << c.Min;
    for (size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(t[i], c.Ticks[i], 1e-12) << c.Max << " " << c.Min << " " << i;
  }
}

TEST_F(SurfacePlot, StreamRoundTripKeepsTheLoadersNameAndMatrix) {
  TPlot3D a(nullptr);
  a.SetName("Source");
  a.SetViewAngleX(33);
  a.SetViewAngleZ(0);  // a float of 0 is left out of the stream: the reset puts it back
  a.SetBoundBox(bbFrame);
  a.SetColorMesh(0x123456);
  a.SetMeshVisible(false);
  a.SetMagnification(2.5);
  a.ColorPalette()->SetTopColor(0x00FF00);
  a.ColorPalette()->SetMidColor(0x0000FF);
  a.ColorPalette()->Rainbow()->SetMidToTop(true);
  a.XAxis()->SetTitle("Time");
  a.XAxis()->SetRangeMax(12.5);
  a.ZAxis()->SetTickCount(7);
  a.ZAxis()->SetLabelFormat("0.0");
  a.Font()->SetSize(11);
  TMemoryStream s;
  a.SaveToStream(s);
  EXPECT_EQ(a.Name(), "Source");

  TPlot3D b(nullptr);
  b.SetName("Other");
  b.SetRowCount(2);
  b.SetColCount(2);
  b.Matrix().Values()[4] = 42;
  b.SetColorBakGnd(0x111111);  // not in the stream: back to its default
  s.SetPosition(0);
  b.LoadFromStream(s);
  EXPECT_EQ(b.Name(), "Other");
  EXPECT_EQ(b.RowCount(), 2);
  EXPECT_EQ(b.Matrix().Values()[4], 42);
  EXPECT_EQ(b.ColorBakGnd(), 0xFFFFFF);
  EXPECT_EQ(b.ViewAngleX(), 33);
  EXPECT_EQ(b.ViewAngleZ(), 0);
  EXPECT_EQ(b.BoundBox(), bbFrame);
  EXPECT_EQ(b.ColorMesh(), 0x123456);
  EXPECT_FALSE(b.MeshVisible());
  EXPECT_EQ(b.Magnification(), 2.5);
  EXPECT_EQ(b.ColorPalette()->TopColor(), 0x00FF00);
  EXPECT_EQ(b.ColorPalette()->MidColor(), 0x0000FF);
  EXPECT_TRUE(b.ColorPalette()->Rainbow()->MidToTop());
  EXPECT_EQ(b.XAxis()->Title(), "Time");
  EXPECT_EQ(b.XAxis()->RangeMax(), 12.5);
  EXPECT_EQ(b.XAxis()->RangeMin(), -1);
  EXPECT_EQ(b.ZAxis()->TickCount(), 7);
  EXPECT_EQ(b.ZAxis()->LabelFormat(), "0.0");
  EXPECT_EQ(b.YAxis()->ScaleFactor(), 1);
  EXPECT_EQ(b.Font()->Size(), 11);
}

TEST_F(SurfacePlot, ForeignOrDamagedStreamsLeaveThePlotAsItWas) {
  TPlot3D a(nullptr);
  a.SetViewAngleX(33);
  TMemoryStream good;
  a.SaveToStream(good);

  TMemoryStream foreign;
  StreamWriteString(foreign, "TChart");
  foreign.CopyFrom(good, 0);
  foreign.SetPosition(0);
  TPlot3D b(nullptr);
  b.SetViewAngleX(100);
  try {
    b.LoadFromStream(foreign);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Data format type missmatch: TChart <> TPlot3D");
  }
  EXPECT_EQ(b.ViewAngleX(), 100);

  TMemoryStream cut;
  cut.WriteBuffer(good.Memory(), good.Size() - 12);
  cut.SetPosition(0);
  EXPECT_THROW(b.LoadFromStream(cut), EReadError);
  EXPECT_EQ(b.ViewAngleX(), 100);
  EXPECT_EQ(b.XAxis()->RangeMin(), -1);
}

TEST_F(SurfacePlot, BitmapFileTakesTheNameWithItsLastExtensionReplaced) {
  test::TTempFolder dir;
  const std::filesystem::path other = dir.Path / "plot.bmp";
  QFile f(QString::fromStdString(other.string()));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("the user's other file");
  f.close();
  TPlot3D plot(nullptr);
  FillPeak(plot, 5, 1);
  plot.SaveToBitmapFile((dir.Path / "plot.old.png").string());
  QImage back((dir.Path / "plot.old.bmp").string().c_str(), "BMP");
  EXPECT_EQ(back.size(), QSize(650, 500));
  EXPECT_EQ(std::filesystem::file_size(other), 21u);  // untouched
  plot.SaveToMetafile((dir.Path / "plot.old.png").string());
  EXPECT_TRUE(std::filesystem::exists(dir.Path / "plot.old.svg"));
  EXPECT_THROW(plot.SaveToBitmapFile((dir.Path / "no" / "plot.bmp").string()), EFCreateError);
}

TEST_F(SurfacePlot, SinglePeakStandsWhereItShould) {
  TPlot3D plot(nullptr);
  FillPeak(plot, 21, 1);
  // Seen from straight above: rows run right, columns down; the four cells around grid point
  // (11, 11) take the top colour, every other cell the bottom one; white around.
  plot.SetViewAngleX(0);
  plot.SetViewAngleZ(0);
  QImage img = plot.RenderImage();
  double x, y, z;
  plot.ModelPoint(11, 11, x, y, z);
  const QPoint peak = plot.Project(x, y, 0);
  EXPECT_EQ(peak, QPoint(325, 250));
  const int cell = 15;  // 300/20 pixels
  for (QPoint d : {QPoint(-7, -7), QPoint(7, -7), QPoint(-7, 7), QPoint(7, 7), QPoint(0, 0)})
    EXPECT_EQ(img.pixel(peak + d), qRgb(255, 0, 0)) << d.x() << "," << d.y();
  for (QPoint d : {QPoint(-cell - 7, 0), QPoint(cell + 7, 0), QPoint(0, 2 * cell), QPoint(-140, -140)})
    EXPECT_EQ(img.pixel(peak + d), qRgb(0, 0, 0)) << d.x() << "," << d.y();
  EXPECT_EQ(img.pixel(peak + QPoint(160, 0)), qRgb(255, 255, 255)) << "background beside the grid";

  // From the side (X right, Z up) the peak rises to the top of the cube above its row.
  plot.SetViewAngleX(90);
  img = plot.RenderImage();
  EXPECT_EQ(img.pixel(325, 250 - 140), qRgb(255, 0, 0)) << "peak";
  EXPECT_EQ(img.pixel(325 + 60, 250 - 140), qRgb(255, 255, 255)) << "background beside the peak";
  EXPECT_EQ(img.pixel(325 + 60, 250 + 150), qRgb(0, 0, 0)) << "floor seen edge-on";
  EXPECT_EQ(img.pixel(325 + 60, 250 + 155), qRgb(255, 255, 255)) << "below the floor";
}

TEST_F(SurfacePlot, CellColourIsTheMaximumOrTheAverage) {
  // One cell with corners 1, 1, 1, 9 seen from above; the palette spans 0 … 9.
  for (bool avg : {false, true}) {
    TPlot3D plot(nullptr);
    FillPeak(plot, 2, 0);
    float v[9] = {0, 0, 0, 0, 1, 1, 0, 1, 9};
    std::copy(v, v + 9, plot.Matrix().Values());
    plot.ColorPalette()->SetPaletteScale(ppsNone);
    plot.ColorPalette()->BuildPalette(clBlack, clWhite, 10, 9, 0, clNone);
    plot.SetViewAngleX(0);
    plot.SetViewAngleZ(0);
    plot.SetColorCodeAvg(avg);
    const QImage img = plot.RenderImage();
    EXPECT_EQ(img.pixel(325, 250), Rgb(plot.ColorPalette()->ColorOf(avg ? 3 : 9))) << avg;
    EXPECT_NE(plot.ColorPalette()->ColorOf(3), plot.ColorPalette()->ColorOf(9));
  }
}

TEST_F(SurfacePlot, OwnRasterMatchesThePaintersPolygons) {
  // The same view drawn into an image by the rasteriser and, with a render hook present, cell by
  // cell through the painter: they differ at most along some cell edges.
  TPlot3D plot(nullptr);
  FillPeak(plot, 30, 1);
  for (int i = 0; i < plot.Matrix().Rows() * plot.Matrix().Cols(); ++i)
    plot.Matrix().Values()[i] = static_cast<float>(std::sin(i * 0.37) + std::cos(i * 0.11));
  plot.UpdateZRange();
  plot.SetBoundBox(bbFaces);
  plot.SetMeshVisible(true);
  const QImage raster = plot.RenderImage();
  int cells = 0;
  plot.OnBeforeRenderPolygon = [&](TObject*, QPainter&, bool&, int, int, const std::array<QPoint, 4>&, TColor&) {
    ++cells;
  };
  const QImage painted = plot.RenderImage();
  EXPECT_EQ(cells, 29 * 29);
  // Lines of the two may step differently where a line passes half-way between pixels: a pixel
  // counts as different when no pixel within one of it in the other picture has its colour.
  auto near = [](const QImage& Img, int X, int Y, QRgb C) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (Img.valid(X + dx, Y + dy) && Img.pixel(X + dx, Y + dy) == C) return true;
    return false;
  };
  int differ = 0, drawn = 0;
  for (int y = 0; y < raster.height(); ++y)
    for (int x = 0; x < raster.width(); ++x) {
      differ += !near(painted, x, y, raster.pixel(x, y)) || !near(raster, x, y, painted.pixel(x, y));
      drawn += painted.pixel(x, y) != qRgb(255, 255, 255);
    }
  EXPECT_GT(drawn, 50000);
  // Slivers a pixel wide (cells seen edge-on) fall either way; about 1 % of the drawing.
  EXPECT_LT(differ, drawn / 50) << differ << " of " << drawn;
}

TEST_F(SurfacePlot, ValuesThatAreNotFiniteLeaveTheirCellsOut) {
  // A spectrogram in dB holds −inf where a bin was 0: the range comes from the other values and
  // only the cells touching such a value are missing.
  TPlot3D plot(nullptr);
  FillPeak(plot, 4, 1);
  plot.Matrix().Values()[1 * 5 + 1] = -std::numeric_limits<float>::infinity();
  plot.Matrix().Values()[4 * 5 + 4] = std::numeric_limits<float>::quiet_NaN();
  plot.UpdateZRange();
  EXPECT_EQ(plot.DataMin(), 0);
  EXPECT_EQ(plot.DataMax(), 1);
  plot.SetViewAngleX(0);
  plot.SetViewAngleZ(0);
  const QImage img = plot.RenderImage();
  EXPECT_EQ(img.pixel(225, 150), qRgb(255, 255, 255)) << "cell (1, 1) touches −inf";
  EXPECT_EQ(img.pixel(425, 350), qRgb(255, 255, 255)) << "cell (3, 3) touches NaN";
  EXPECT_EQ(img.pixel(225, 350), qRgb(0, 0, 0)) << "cell (1, 3)";
  EXPECT_EQ(img.pixel(325, 250), qRgb(255, 0, 0)) << "peak";
}

TEST_F(SurfacePlot, HandledCellIsLeftUndrawn) {
  TPlot3D plot(nullptr);
  FillPeak(plot, 4, 1);
  plot.SetViewAngleX(0);
  plot.SetViewAngleZ(0);
  plot.ColorPalette()->SetBottomColor(clBlue);
  plot.OnBeforeRenderPolygon = [](TObject*, QPainter&, bool& Handled, int X, int Y, const std::array<QPoint, 4>&,
                                  TColor&) { Handled = X == 1 && Y == 1; };
  const QImage img = plot.RenderImage();
  // Cells are 100 pixels square from (175, 100), rows along screen x; cells (1, 3) and (3, 1)
  // hold zeros only.
  EXPECT_EQ(img.pixel(225, 150), qRgb(255, 255, 255)) << "cell (1, 1)";
  EXPECT_EQ(img.pixel(225, 350), qRgb(0, 0, 255)) << "cell (1, 3)";
  EXPECT_EQ(img.pixel(425, 150), qRgb(0, 0, 255)) << "cell (3, 1)";
}

TEST_F(SurfacePlot, CellUnderThePointer) {
  TPlot3D plot(nullptr);
  FillPeak(plot, 4, 1);
  plot.SetViewAngleX(0);
  plot.SetViewAngleZ(0);
  plot.RenderImage();
  struct Case {
    int X, Y;
    bool Over;
    int Row, Col;
  };
  // Cells are 100 pixels square from (175, 100); rows run along screen x.
  const Case cases[] = {{180, 105, true, 1, 1}, {320, 105, true, 2, 1}, {470, 395, true, 3, 3},
                        {180, 310, true, 1, 3}, {100, 250, false, 0, 0}, {476, 250, false, 0, 0}};
  std::vector<std::tuple<bool, int, int>> seen;
  plot.OnMouseMoveOverPlot = [&](TObject*, bool Over, Qt::KeyboardModifiers, int R, int C) {
    seen.emplace_back(Over, R, C);
  };
  for (const Case& c : cases) {
    QMouseEvent move(QEvent::MouseMove, QPointF(c.X, c.Y), QPointF(c.X, c.Y), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&plot, &move);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), std::make_tuple(c.Over, c.Row, c.Col)) << c.X << "," << c.Y;
  }
}

TEST_F(SurfacePlot, DragsRotateZoomAndPan) {
  struct Case {
    TMouseActMode Mode;
    Qt::MouseButton Button;
    QPoint Move;
    double AX, AZ, Mag;
    QPoint Centre;
  };
  // 650 × 500: a pixel across turns 360/650°, a pixel down 360/500° = 0.72°.
  const Case cases[] = {
      {maRotate, Qt::LeftButton, {-65, 50}, 24, 51, 1, {325, 250}},    // down lowers X, left raises Z
      {maRotate, Qt::LeftButton, {0, -400}, 348, 15, 1, {325, 250}},
      {maRotXOnly, Qt::LeftButton, {-65, 50}, 96, 15, 1, {325, 250}},  // down raises X
      {maRotZOnly, Qt::LeftButton, {130, 50}, 60, 303, 1, {325, 250}},  // right lowers Z, wrapped
      {maZoom, Qt::LeftButton, {0, -100}, 60, 15, 1 + 9.99 * 0.2 * 0.25, {325, 250}},
      {maPan, Qt::LeftButton, {30, -20}, 60, 15, 1, {355, 230}},
      {maRotAndZoom, Qt::RightButton, {0, 100}, 60, 15, 1 - 9.99 * 0.2 * 0.25, {325, 250}},
      {maNone, Qt::LeftButton, {30, 30}, 60, 15, 1, {325, 250}},
  };
  for (const Case& c : cases) {
    TPlot3D plot(nullptr);
    plot.SetMouseAction(c.Mode);
    int editorCalls = 0;
    plot.OnUpdateEditor = [&](TObject*) { ++editorCalls; };
    const QPoint start(300, 400);
    QTest::mouseMove(&plot, start);
    QTest::mousePress(&plot, c.Button, Qt::NoModifier, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(start + c.Move / 2), QPointF(start + c.Move / 2), Qt::NoButton,
                     c.Button, Qt::NoModifier);
    QApplication::sendEvent(&plot, &move);
    QMouseEvent move2(QEvent::MouseMove, QPointF(start + c.Move), QPointF(start + c.Move), Qt::NoButton, c.Button,
                      Qt::NoModifier);
    QApplication::sendEvent(&plot, &move2);
    QTest::mouseRelease(&plot, c.Button, Qt::NoModifier, start + c.Move);
    EXPECT_NEAR(plot.ViewAngleX(), c.AX, 1e-9) << c.Mode;
    EXPECT_NEAR(plot.ViewAngleZ(), c.AZ, 1e-9) << c.Mode;
    EXPECT_NEAR(plot.Magnification(), c.Mag, 1e-9) << c.Mode;
    EXPECT_EQ(QPoint(plot.CenterX(), plot.CenterY()), c.Centre) << c.Mode;
    EXPECT_EQ(editorCalls, c.Mode == maNone ? 0 : 2) << c.Mode;
  }
}

}  // namespace
}  // namespace kalvo::testing
