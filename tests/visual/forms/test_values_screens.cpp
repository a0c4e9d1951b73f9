// The values editor on screen at its default size: the corner cell with size and kind, header and
// index texts, values drawn in their cells and nothing where there is no value; a very long vector
// scrolled to its end with the largest index whole.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QMenuBar>
#include <QScrollBar>

#include "numeric/Kalvo.h"
#include "tests/visual/FormsFixture.h"
#include "tests/visual/ScreenFixture.h"
#include "visual/forms/KalvoEdit.h"
#include "visual/grids/KalGrid.h"

namespace kalvo {
namespace {

using ScreensValuesEditor = test::FormsTest;

/// Area of grid cell (c, r) within the window's grab.
QRect CellArea(const TKalvoGrid& Grid, int C, int R, const QImage& Grab) {
  const QRect window = test::AreaOf(Grid, Grab);
  return Grid.CellRect(C, R).translated(window.topLeft()).adjusted(1, 1, -1, -1);
}

TEST_F(ScreensValuesEditor, ComplexMatrixSplit) {
  KALVO_REQUIRE_DISPLAY();
  TKalvoEditForm f;
  TKal& m = *f.Kal();
  m.Size(6, 3, true);
  for (int i = 0; i < m.Length(); ++i) m.CValues()[i] = {std::sin(0.7f * i) * 100, std::cos(0.3f * i)};
  m.CValues()[4] = {NAN, INFINITY};
  f.ShowValues("Cross spectrum", false, true, false);
  f.Grid()->SetSplitComplexNumbers(true);
  f.Refresh();
  const QImage img = test::GrabOnScreen(f, "values_editor_complex");
  EXPECT_EQ(test::ClippedWidgets(f), std::vector<std::string>{});
  EXPECT_EQ(test::TabOrderFaults(f), std::vector<std::string>{});
  TKalvoGrid& g = *f.Grid();
  // The corner: frame and the two lines "6 x 3", "Complex".
  QWidget* corner = nullptr;
  for (auto* w : g.findChildren<QWidget*>())
    if (w->inherits("QTableCornerButton")) corner = w;
  ASSERT_NE(corner, nullptr);
  const QRect cornerArea = test::AreaOf(*corner, img);
  EXPECT_GT(test::DarkPixels(img, cornerArea.adjusted(3, 2, -2, -cornerArea.height() / 2)), 20);
  EXPECT_GT(test::DarkPixels(img, cornerArea.adjusted(3, cornerArea.height() / 2, -2, -2)), 20);
  // No text runs into the corner's right edge (inside its frame).
  EXPECT_EQ(test::DarkPixels(img, QRect(cornerArea.right() - 3, cornerArea.top() + 2, 2, cornerArea.height() - 4)), 0);
  // Header texts, index texts and values; the menu bar.
  EXPECT_GT(test::DarkPixels(img, test::AreaOf(*g.horizontalHeader(), img)), 100);
  EXPECT_GT(test::DarkPixels(img, test::AreaOf(*g.verticalHeader(), img)), 30);
  for (int c = 1; c <= 6; ++c) EXPECT_GT(test::DarkPixels(img, CellArea(g, c, 2, img)), 10) << c;
  EXPECT_GT(test::DarkPixels(img, CellArea(g, 3, 2, img)), 10);  // NAN
  EXPECT_GT(test::DarkPixels(img, test::AreaOf(*f.MenuBar(), img)), 50);
  // Below the last row and right of the last column the grid is empty.
  const QRect view = test::AreaOf(*g.viewport(), img);
  const QRect last = CellArea(g, 6, 6, img);
  EXPECT_EQ(test::DarkPixels(img, QRect(last.right() + 3, view.top(), view.right() - last.right() - 3, view.height())), 0);
  EXPECT_EQ(test::DarkPixels(img, QRect(view.left(), last.bottom() + 3, view.width(), view.bottom() - last.bottom() - 3)),
            0);
}

TEST_F(ScreensValuesEditor, LongVectorAtItsEnd) {
  KALVO_REQUIRE_DISPLAY();
  TVec v;
  v.Size(2'000'000);
  for (int i = 0; i < v.Length(); ++i) v.Values()[i] = 0.001f * static_cast<float>(i % 1000);
  TKalvoEditForm* f = ViewVector(v, "", false, false, false);
  ASSERT_NE(f, nullptr);
  TKalvoGrid& g = *f->Grid();
  f->show();
  g.scrollToBottom();
  g.SetCurrentCell(1, g.RowCount() - 1);
  const QImage img = test::GrabOnScreen(*f, "values_editor_long_vector");
  // The largest index sits whole in the index column: text, and a clear margin on its left.
  const QRect index = test::AreaOf(*g.verticalHeader(), img);
  const int rowHeight = g.RowHeight(1);
  const QRect lastRow(index.left(), index.bottom() - rowHeight, index.width(), rowHeight);
  EXPECT_GT(test::DarkPixels(img, lastRow.adjusted(4, 2, -2, -2)), 20);
  EXPECT_EQ(test::DarkPixels(img, QRect(lastRow.left() + 1, lastRow.top() + 2, 3, rowHeight - 4)), 0);
  EXPECT_EQ(f->windowTitle().toStdString(), "Vector values");
  f->close();
}

}  // namespace
}  // namespace kalvo
