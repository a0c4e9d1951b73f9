// The quick-look window: a vector reaches a fast line (magnitudes of a complex one), a matrix a
// grid series holding its own copy (cells coloured where they belong), the window is modal while
// it opens and a second call while it is open returns at once, Esc and closing free the series,
// the placement is kept, the values editor's row and column commands, and the gallery names.
#include <gtest/gtest.h>

#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <limits>

#include "platform/qt/Settings.h"
#include "tests/visual/FormsFixture.h"
#include "visual/chart/Chart.h"
#include "visual/chart/VectorDrawing.h"
#include "visual/chart/series/FastLineSeries.h"
#include "visual/chart/series/GridSeries.h"
#include "visual/forms/ChartingForm.h"
#include "visual/forms/KalvoEdit.h"

namespace kalvo {
namespace {

class ChartingFormTest : public test::FormsTest {
public:
  ~ChartingFormTest() override { FreeChartingForm(); }

  /// Runs Body while the window is shown by the drawing call Draw, then closes it as the user
  /// does; true when Body ran inside the call.
  static bool WhileShown(const std::function<void()>& Draw, const std::function<void()>& Body) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      ran = true;
      Body();
      ChartingForm()->close();
    });
    QTimer watchdog;  // a failure inside Body never leaves the test waiting
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
      if (ChartingForm()) ChartingForm()->close();
    });
    watchdog.start(20000);
    Draw();
    return ran;
  }
  static TChart& Chart() { return *ChartingForm()->Chart(); }
  template <class S> static S* OnlySeries() {
    EXPECT_EQ(Chart().SeriesCount(), 1);
    return Chart().SeriesCount() == 1 ? dynamic_cast<S*>(Chart().Series(0)) : nullptr;
  }
  /// The chart painted as on the screen, and the colour at the centre of cell (Row, Col).
  static QColor CellColour(int Row, int Col) {
    TChart& c = Chart();
    c.Layout(c.rect(), c.fontMetrics());
    QImage img(c.size(), QImage::Format_RGB32);
    {
      QPainter p(&img);
      c.paint(p, img.rect());
    }
    const int x = static_cast<int>(std::floor(c.Geometry().Map(asTop).ToPixel(Col)));
    const int y = static_cast<int>(std::floor(c.Geometry().Map(asLeft).ToPixel(Row)));
    return img.pixelColor(x, y);
  }
};

TEST_F(ChartingFormTest, VectorAsAFastLineInAModalWindow) {
  TVec v;
  v.Size(100);
  for (int i = 0; i < 100; ++i) v.Values()[i] = static_cast<float>(std::sin(0.1 * i));
  const bool ran = WhileShown([&] { DrawIt(v); }, [&] {
    TChartingForm& f = *ChartingForm();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(f.windowTitle(), "Vector values");
    auto* s = OnlySeries<TKalFastLineSeries>();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Count(), 100);
    for (int i = 0; i < 100; ++i) {
      EXPECT_EQ(s->XValues()[i], i);
      EXPECT_EQ(s->YValues()[i], v.Values()[i]);
    }
    EXPECT_FALSE(Chart().LegendVisible());
    EXPECT_EQ(Chart().BottomAxis().Minimum(), 0);
    EXPECT_EQ(Chart().BottomAxis().Maximum(), 99);
    EXPECT_FALSE(Chart().BottomAxis().AutomaticMaximum());
    EXPECT_EQ(Chart().BottomAxis().Title(), "Index");
    EXPECT_TRUE(Chart().LeftAxis().Automatic());
    EXPECT_EQ(Chart().LeftAxis().Title(), "Value");
  });
  EXPECT_TRUE(ran);
  // Closed: hidden, its series freed, kept for the next call.
  ASSERT_NE(ChartingForm(), nullptr);
  EXPECT_FALSE(ChartingForm()->isVisible());
  EXPECT_EQ(Chart().SeriesCount(), 0);
}

TEST_F(ChartingFormTest, ComplexVectorShowsMagnitudesOverTheWholeIndexRange) {
  TVec v;
  v.Size(30000, true);
  for (int i = 0; i < 30000; ++i) v.CValues()[i] = {3.0f * (i % 7), 4.0f * (i % 7)};
  WhileShown([&] { DrawIt(v, "Spectrum", true); }, [&] {
    EXPECT_EQ(ChartingForm()->windowTitle(), "Spectrum");
    EXPECT_EQ(Chart().LeftAxis().Title(), "Magnitude");
    auto* s = OnlySeries<TKalFastLineSeries>();
    ASSERT_NE(s, nullptr);
    // Reduced to blocks' maxima and minima of the magnitudes 0, 5, … 30.
    EXPECT_LT(s->Count(), 30000);
    for (int i = 0; i < s->Count(); ++i) EXPECT_DOUBLE_EQ(std::fmod(s->YValues()[i], 5.0), 0) << i;
    EXPECT_EQ(Chart().BottomAxis().Maximum(), 29999);
  });
}

TEST_F(ChartingFormTest, SecondCallWhileOpenReplacesTheContentAndReturnsAtOnce) {
  TVec a, b;
  a.Size(10);
  a.FillValue(1);
  b.Size(20);
  b.FillValue(2);
  int returned = 0;
  WhileShown([&] { DrawIt(a, "First"); }, [&] {
    DrawIt(b, "Second");  // would wait for the user if it ran its own modal showing
    ++returned;
    EXPECT_TRUE(ChartingForm()->isVisible());  // returned without anyone closing the window
    EXPECT_EQ(ChartingForm()->windowTitle(), "Second");
    auto* s = OnlySeries<TKalFastLineSeries>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Count(), 20);
    EXPECT_EQ(Chart().BottomAxis().Maximum(), 19);
  });
  EXPECT_EQ(returned, 1);
}

TEST_F(ChartingFormTest, MatrixAsAGridOfItsOwnCopy) {
  TKal m;
  m.Size(3, 4);
  for (int i = 0; i < 12; ++i) m.Values()[i] = static_cast<float>(i);
  WhileShown([&] { DrawIt(m); }, [&] {
    m.Values()[0] = 100;  // the caller's matrix changes; the window shows what it was given
    EXPECT_EQ(ChartingForm()->windowTitle(), "Matrix values");
    EXPECT_EQ(Chart().Title(), "Value");
    auto* s = OnlySeries<TKalGridSeries>();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->Matrix(), &m);
    EXPECT_EQ(s->Matrix()->Values()[0], 0);
    EXPECT_EQ(s->HorizAxis(), aTopAxis);
    EXPECT_TRUE(s->PixelResample());
    EXPECT_EQ(s->PixelResampleMethod(), pdsAverageMagnitude);
    const TColorPalette& p = *s->ColorPalette();
    EXPECT_TRUE(p.UseMidColor());
    EXPECT_TRUE(p.Rainbow()->MidToTop());
    EXPECT_FALSE(p.Rainbow()->BottomToMid());
    EXPECT_EQ(p.BottomColor(), clBlue);
    // Columns along the top, rows up the left, each cell centred on its index.
    EXPECT_FALSE(Chart().BottomAxis().Visible());
    EXPECT_TRUE(Chart().TopAxis().Visible());
    EXPECT_EQ(Chart().TopAxis().Minimum(), -0.5);
    EXPECT_EQ(Chart().TopAxis().Maximum(), 3.5);
    EXPECT_EQ(Chart().LeftAxis().Minimum(), -0.5);
    EXPECT_EQ(Chart().LeftAxis().Maximum(), 2.5);
    EXPECT_EQ(Chart().LeftAxis().Title(), "Index");
    // The smallest value in blue at row 0, column 0; the largest in red at row 2, column 3.
    EXPECT_EQ(CellColour(0, 0), QColor(0, 0, 255));
    EXPECT_EQ(CellColour(2, 3), QColor(255, 0, 0));
  });
}

TEST_F(ChartingFormTest, ComplexMatrixShowsMagnitudes) {
  TKal m;
  m.Size(2, 2, true);
  const TCplx z[] = {{3, 4}, {0, 1}, {-6, 8}, {0, 0}};
  for (int i = 0; i < 4; ++i) m.CValues()[i] = z[i];
  WhileShown([&] { DrawIt(m, "Z"); }, [&] {
    EXPECT_EQ(Chart().Title(), "Magnitude");
    auto* s = OnlySeries<TKalGridSeries>();
    ASSERT_NE(s, nullptr);
    ASSERT_FALSE(s->Matrix()->Complex());
    const float mags[] = {5, 1, 10, 0};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(s->Matrix()->Values()[i], mags[i]) << i;
  });
}

TEST_F(ChartingFormTest, DrawMatrixRefusesComplexAndLeavesTheSeries) {
  TChart chart(nullptr);
  TKalGridSeries s(&chart);
  TKal real, cplx;
  real.Size(2, 3);
  real.FillValue(1);
  cplx.Size(2, 2, true);
  DrawMatrix(real, s);
  try {
    DrawMatrix(cplx, s);
    ADD_FAILURE() << "no error";
  } catch (const EKalvoException& e) {
    EXPECT_STREQ(e.what(), "A.Complex");
  }
  EXPECT_EQ(s.Matrix()->Cols(), 3);
}

TEST_F(ChartingFormTest, OddDataDrawsWithoutHarm) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  TVec empty, odd;
  odd.Size(4);
  odd.Values()[0] = nan, odd.Values()[1] = inf, odd.Values()[2] = 1, odd.Values()[3] = -inf;
  TKal none, one, holes;
  one.Size(1, 1);
  one.FillValue(7);
  holes.Size(2, 2);
  holes.Values()[0] = nan, holes.Values()[1] = inf, holes.Values()[2] = 1, holes.Values()[3] = 2;
  const std::function<void()> draws[] = {[&] { DrawIt(empty); }, [&] { DrawIt(odd); }, [&] { DrawIt(none); },
                                         [&] { DrawIt(one); },   [&] { DrawIt(holes); }};
  for (const auto& d : draws)
    EXPECT_TRUE(WhileShown(d, [] { (void)CellColour(0, 0); }));  // painted once
}

TEST_F(ChartingFormTest, EscapeCloses) {
  TVec v;
  v.Size(5);
  v.FillValue(1);
  QTimer::singleShot(0, [] { QTest::keyClick(ChartingForm()->Chart(), Qt::Key_Escape); });
  DrawIt(v);
  EXPECT_FALSE(ChartingForm()->isVisible());
  EXPECT_EQ(Chart().SeriesCount(), 0);
}

TEST_F(ChartingFormTest, PlacementIsKeptWhenClosedInItsNormalState) {
  TVec v;
  v.Size(5);
  v.FillValue(1);
  WhileShown([&] { DrawIt(v); }, [] {});
  ChartingForm()->move(40, 50);
  ChartingForm()->resize(600, 320);
  // Where the window stands (the platform may count a frame around it).
  const QPoint at = ChartingForm()->pos();
  FreeChartingForm();
  EXPECT_EQ(ChartingForm(), nullptr);
  {
    const TRegistryIniFile reg("\\Software\\Veltar Research\\Kalvo");
    EXPECT_EQ(reg.ReadInteger("DrawIt", "Left", -1), at.x());
    EXPECT_EQ(reg.ReadInteger("DrawIt", "Top", -1), at.y());
    EXPECT_EQ(reg.ReadInteger("DrawIt", "Width", -1), 600);
    EXPECT_EQ(reg.ReadInteger("DrawIt", "Height", -1), 320);
  }
  WhileShown([&] { DrawIt(v); }, [&] {
    EXPECT_EQ(ChartingForm()->pos(), at);
    EXPECT_EQ(ChartingForm()->width(), 600);
    EXPECT_EQ(ChartingForm()->height(), 320);
  });
  // Maximised at the end: the placement stays as it was.
  ChartingForm()->resize(300, 200);
  ChartingForm()->setWindowState(Qt::WindowMaximized);
  FreeChartingForm();
  const TRegistryIniFile reg("\\Software\\Veltar Research\\Kalvo");
  EXPECT_EQ(reg.ReadInteger("DrawIt", "Width", -1), 600);
}

TEST_F(ChartingFormTest, RowAndColumnCommandsOfTheValuesEditor) {
  const struct {
    int Rows, Cols;
    bool ByRows;
    bool Offered;
    int Points;            // a vector: its points; 0: a grid
    int GridRows, GridCols;
  } cases[] = {
      {1, 5, true, true, 5, 0, 0},   {1, 5, false, false, 0, 0, 0}, {5, 1, false, true, 5, 0, 0},
      {5, 1, true, false, 0, 0, 0},  {2, 3, true, true, 0, 2, 3},   {2, 3, false, true, 0, 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Rows) + "x" + std::to_string(c.Cols) + (c.ByRows ? " rows" : " cols"));
    TKal m;
    m.Size(c.Rows, c.Cols);
    for (int i = 0; i < c.Rows * c.Cols; ++i) m.Values()[i] = static_cast<float>(10 * (i / c.Cols) + i % c.Cols);
    EXPECT_EQ(c.ByRows ? CanDrawItRows(m) : CanDrawItCols(m), c.Offered);
    if (!c.Offered) continue;
    WhileShown([&] { c.ByRows ? DrawItRows(m) : DrawItCols(m); }, [&] {
      if (c.Points) {
        auto* s = OnlySeries<TKalFastLineSeries>();
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->Count(), c.Points);
        for (int i = 0; i < c.Points; ++i) EXPECT_EQ(s->YValues()[i], m.Values()[i]);
        return;
      }
      auto* s = OnlySeries<TKalGridSeries>();
      ASSERT_NE(s, nullptr);
      const TKal& g = *s->Matrix();
      ASSERT_EQ(g.Rows(), c.GridRows);
      ASSERT_EQ(g.Cols(), c.GridCols);
      // Transposed for columns: cell (r, k) holds M(k, r).
      for (int r = 0; r < g.Rows(); ++r)
        for (int k = 0; k < g.Cols(); ++k)
          EXPECT_EQ(g.Values()[r * g.Cols() + k], c.ByRows ? 10 * r + k : 10 * k + r) << r << "," << k;
    });
  }
}

// The two items in the values editor's "Chart" menu: enabled by the shape of its values, and
// drawing them in the quick-look window.
TEST_F(ChartingFormTest, ValuesEditorChartMenu) {
  RegisterChartingItems();
  RegisterChartingItems();  // once only
  ASSERT_NE(EditTeeItems(), nullptr);
  ASSERT_EQ(EditTeeItems()->size(), 2u);
  const auto open = [](int Rows, int Cols) {
    auto* f = new TKalvoEditForm;
    f->Kal()->Size(Rows, Cols);
    for (int i = 0; i < Rows * Cols; ++i) f->Kal()->Values()[i] = static_cast<float>(i);
    f->ShowValues("", false, false, false);
    return f;
  };
  const auto item = [](TKalvoEditForm* F, const char* Caption) -> QAction* {
    for (QAction* a : F->ChartMenu()->actions())
      if (a->isVisible() && a->text() == Caption) return a;
    ADD_FAILURE() << Caption;
    return nullptr;
  };
  const struct {
    int Rows, Cols;
    bool RowsEnabled, ColsEnabled;
  } shapes[] = {{1, 4, true, false}, {4, 1, false, true}, {2, 3, true, true}};
  for (const auto& c : shapes) {
    SCOPED_TRACE(std::to_string(c.Rows) + "x" + std::to_string(c.Cols));
    TKalvoEditForm* f = open(c.Rows, c.Cols);
    EXPECT_EQ(item(f, "Series in rows")->isEnabled(), c.RowsEnabled);
    EXPECT_EQ(item(f, "Series in cols")->isEnabled(), c.ColsEnabled);
    f->close();
  }
  TKalvoEditForm* f = open(2, 3);
  WhileShown([&] { item(f, "Series in cols")->trigger(); }, [] {
    auto* s = OnlySeries<TKalGridSeries>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Matrix()->Rows(), 3);
    EXPECT_EQ(s->Matrix()->Cols(), 2);
  });
  f->close();
  UnRegisterChartingItems();
  EXPECT_EQ(EditTeeItems(), nullptr);
}

TEST_F(ChartingFormTest, GalleryNamesMakeTheirSeries) {
  TChart chart(nullptr);
  std::unique_ptr<TChartSeries> grid(CreateGallerySeries("Kal Grid", nullptr));
  std::unique_ptr<TChartSeries> line(CreateGallerySeries("kal fast line", nullptr));
  EXPECT_NE(dynamic_cast<TKalGridSeries*>(grid.get()), nullptr);
  EXPECT_NE(dynamic_cast<TKalFastLineSeries*>(line.get()), nullptr);
  EXPECT_EQ(CreateGallerySeries("Kal Surface", nullptr), nullptr);
  for (const TGallerySeries& g : KalSeriesGallery()) EXPECT_STREQ(g.Page, "Veltar Research");
}

}  // namespace
}  // namespace kalvo
