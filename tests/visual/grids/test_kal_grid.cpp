// The vector and matrix grid: sizes, headers and corner texts for every kind of object, value
// texts under the number formats, editing by keys (F2, typing, Enter, Escape, Delete) with what
// reaches the object, growth at the last row, row deletion, and a very long vector shown without
// a copy of its values.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <cstring>
#include <limits>

#include "numeric/Kalvo.h"
#include "tests/visual/FormsFixture.h"
#include "visual/grids/KalGrid.h"

namespace kalvo {
namespace {

class KalGridTest : public test::FormsTest {
protected:
  KalGridTest() {
    Grid.resize(400, 300);
    Grid.show();
  }
  /// The open cell editor, nil when none.
  QLineEdit* Editor() {
    for (auto* e : Grid.viewport()->findChildren<QLineEdit*>())
      if (e->isVisible()) return e;
    return nullptr;
  }
  /// F2 on cell (c, r), the editor's text replaced by Text, then Key (Enter or Escape).
  void EditCell(int C, int R, const char* Text, Qt::Key Key = Qt::Key_Return) {
    Grid.SetCurrentCell(C, R);
    QTest::keyClick(&Grid, Qt::Key_F2);
    QLineEdit* e = Editor();
    ASSERT_NE(e, nullptr);
    e->selectAll();
    QTest::keyClicks(e, Text);
    Close(Key);
  }
  /// Enter or Escape in the open editor; the item view commits after a queued call.
  void Close(Qt::Key Key = Qt::Key_Return) {
    QTest::keyClick(Editor(), Key);
    QCoreApplication::processEvents();
  }
  TKalvoGrid Grid;
};

/// A matrix of the floats 1, 2, 3, ... in storage order.
struct TMatrix : TKal {
  TMatrix(int Rows, int Cols, bool Complex) {
    Size(Rows, Cols, Complex);
    for (int i = 0; i < (Complex ? 2 : 1) * Length(); ++i) Values()[i] = static_cast<TSample>(i + 1);
  }
};

/// A vector of the floats 1, 2, 3, ...
struct TVector : TVec {
  TVector(int Len, bool Complex) {
    Size(Len, Complex);
    for (int i = 0; i < (Complex ? 2 : 1) * Len; ++i) Values()[i] = static_cast<TSample>(i + 1);
  }
};

TEST_F(KalGridTest, SizesHeadersAndCornerFollowTheObject) {
  TMatrix real23(2, 3, false), cplx23(2, 3, true);
  TVector vec5(5, false), cvec3(3, true);
  TVec empty;
  struct TCase {
    const char* Name;
    TKalvo* Object;
    bool Split;
    int Rows, Cols;
    std::vector<std::pair<int, std::string>> Headers;  // grid column, header text
    const char* Info0;
    const char* Info1;
  } cases[] = {
      {"none", nullptr, false, 2, 2, {{1, ""}}, "", ""},
      {"empty vector", &empty, false, 2, 2, {{1, ""}}, "0 x 0", "Real"},
      {"real 2x3", &real23, false, 3, 4, {{1, "0"}, {3, "2"}}, "2 x 3", "Real"},
      {"complex 2x3 unsplit", &cplx23, false, 3, 4, {{3, "2"}}, "2 x 3", "Complex"},
      {"complex 2x3 split", &cplx23, true, 3, 7, {{1, "0-Re"}, {4, "1-Im"}, {6, "2-Im"}}, "2 x 3", "Complex"},
      {"vector 5", &vec5, false, 6, 2, {{1, "0"}}, "5 x 1", "Real"},
      {"complex vector 3 split", &cvec3, true, 4, 3, {{1, "0-Re"}, {2, "0-Im"}}, "3 x 1", "Complex"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Grid.SetSplitComplexNumbers(c.Split);
    Grid.SetValues(c.Object);
    EXPECT_EQ(Grid.RowCount(), c.Rows);
    EXPECT_EQ(Grid.ColCount(), c.Cols);
    EXPECT_EQ(Grid.model()->rowCount(), c.Rows - 1);
    EXPECT_EQ(Grid.model()->columnCount(), c.Cols - 1);
    for (const auto& [col, text] : c.Headers) {
      EXPECT_EQ(Grid.GetEditText(col, 0), text) << col;
      EXPECT_EQ(Grid.model()->headerData(col - 1, Qt::Horizontal).toString().toStdString(), text);
    }
    EXPECT_EQ(Grid.InfoLine(0), c.Info0);
    EXPECT_EQ(Grid.InfoLine(1), c.Info1);
    // The current cell is the first data cell.
    EXPECT_EQ(Grid.Col(), 1);
    EXPECT_EQ(Grid.Row(), 1);
    if (!c.Object || c.Object->Length() == 0) {
      EXPECT_EQ(Grid.GetEditText(1, 1), "");
    }
  }
  // Index column and the cells of a matrix, row by row.
  Grid.SetSplitComplexNumbers(false);
  Grid.SetValues(&real23);
  Grid.SetStringFormat("0");
  EXPECT_EQ(Grid.GetEditText(0, 2), "1");
  EXPECT_EQ(Grid.GetEditText(3, 1), "3");
  EXPECT_EQ(Grid.GetEditText(1, 2), "4");
}

TEST_F(KalGridTest, ValueTextsFollowTheFormat) {
  TVec v;
  v.SetIt(false, {1.0f / 3, -2.5f, NAN, INFINITY, -INFINITY, 0.0f});
  TVec c;
  c.SetIt({TCplx{1.0f / 3, -2}, TCplx{0, 0.5f}, TCplx{1.5f, 0}});
  struct TCase {
    TKalvo* Object;
    const char* Format;
    bool Scientific;
    int Row;
    const char* Text;
  } cases[] = {
      {&v, "0.00", false, 1, "0.33"},
      {&v, "0.00", true, 1, "0.3333333"},
      {&v, "0.####", false, 2, "-2.5"},
      {&v, "0.00", false, 3, "NAN"},
      {&v, "0.00", false, 4, "INF"},
      {&v, "0.00", false, 5, "-INF"},
      {&v, "0.00", false, 6, "0.00"},
      {&c, "0.00", false, 1, "0.33-2.00i"},
      {&c, "0.00", true, 1, "0.3333333-2i"},
      {&c, "0.0", false, 2, "+0.5i"},
      {&c, "0.0", false, 3, "1.5"},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(std::string(k.Format) + " row " + std::to_string(k.Row));
    Grid.SetValues(k.Object);
    Grid.SetStringFormat(k.Format);
    Grid.SetScientific(k.Scientific);
    EXPECT_EQ(Grid.GetEditText(1, k.Row), k.Text);
    EXPECT_EQ(Grid.model()->data(Grid.model()->index(k.Row - 1, 0)).toString().toStdString(), k.Text);
  }
  // Split: real parts in odd columns, imaginary parts in even ones.
  Grid.SetValues(&c);
  Grid.SetScientific(false);
  Grid.SetSplitComplexNumbers(true);
  EXPECT_EQ(Grid.GetEditText(1, 1), "0.3");
  EXPECT_EQ(Grid.GetEditText(2, 1), "-2.0");
}

TEST_F(KalGridTest, KeysEditTheElementOfTheCell) {
  const TSample third = 1.0f / 3;
  TKal m;
  m.SetIt(2, 2, true, {third, 1, 2, 3, 4, 5, 6, 7});
  Grid.SetValues(&m);
  Grid.SetStringFormat("0.00");

  // Not editable: F2 opens nothing.
  Grid.SetCurrentCell(1, 1);
  QTest::keyClick(&Grid, Qt::Key_F2);
  EXPECT_EQ(Editor(), nullptr);

  Grid.SetEditable(true);
  EditCell(2, 1, "-1.5+2.25i");
  EXPECT_EQ(m.GetCplxValue(0, 1).Re, -1.5f);
  EXPECT_EQ(m.GetCplxValue(0, 1).Im, 2.25f);
  // Escape restores: nothing reaches the element.
  EditCell(2, 2, "99", Qt::Key_Escape);
  EXPECT_EQ(m.GetCplxValue(1, 1).Re, 6.0f);
  EXPECT_EQ(Editor(), nullptr);
  // Not a number: the value stays.
  EditCell(1, 2, "abc");
  EXPECT_EQ(m.GetCplxValue(1, 0).Re, 4.0f);
  // An editor closed unchanged writes nothing: the shown text "0.33-i" would round 1/3.
  Grid.SetCurrentCell(1, 1);
  QTest::keyClick(&Grid, Qt::Key_F2);
  ASSERT_NE(Editor(), nullptr);
  Close();
  EXPECT_EQ(m.GetCplxValue(0, 0).Re, third);
  // Delete opens the editor with its text cleared; an empty text writes nothing.
  Grid.SetCurrentCell(1, 2);
  QTest::keyClick(&Grid, Qt::Key_Delete);
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(Editor()->text(), "");
  Close();
  EXPECT_EQ(m.GetCplxValue(1, 0).Re, 4.0f);

  // Typing on a cell opens its editor with what was typed.
  Grid.SetCurrentCell(2, 2);
  QTest::keyClicks(&Grid, "5");
  ASSERT_NE(Editor(), nullptr);
  QTest::keyClicks(Editor(), "e2");
  Close();
  EXPECT_EQ(m.GetCplxValue(1, 1).Re, 500.0f);

  // Split columns write one part and keep the other; NaN and infinities are accepted.
  Grid.SetSplitComplexNumbers(true);
  EditCell(3, 2, "INF");
  EditCell(4, 2, "nan");
  EXPECT_EQ(m.GetCplxValue(1, 1).Re, INFINITY);
  EXPECT_TRUE(std::isnan(m.GetCplxValue(1, 1).Im));
  EditCell(2, 1, "0,5");  // either decimal separator
  EXPECT_EQ(m.GetCplxValue(0, 0).Im, 0.5f);
  EXPECT_EQ(m.GetCplxValue(0, 0).Re, third);
}

TEST_F(KalGridTest, DownOnTheLastRowGrowsOnlyWhenAllowed) {
  TVector v(2, false);
  TMatrix m(2, 3, true);
  Grid.SetValues(&v);
  Grid.SetCurrentCell(1, 2);
  QTest::keyClick(&Grid, Qt::Key_Down);  // not editable, no growth
  EXPECT_EQ(v.Length(), 2);
  Grid.SetEditable(true);
  QTest::keyClick(&Grid, Qt::Key_Down);  // editable, no growth
  EXPECT_EQ(v.Length(), 2);
  EXPECT_EQ(Grid.Row(), 2);
  Grid.SetGrowth(true);
  QTest::keyClick(&Grid, Qt::Key_Down);
  ASSERT_EQ(v.Length(), 3);
  EXPECT_EQ(v.Values()[0], 1);
  EXPECT_EQ(v.Values()[1], 2);
  EXPECT_EQ(v.Values()[2], 0);
  EXPECT_EQ(Grid.RowCount(), 4);
  EXPECT_EQ(Grid.Row(), 3);

  Grid.SetValues(&m);
  Grid.SetCurrentCell(2, 2);
  QTest::keyClick(&Grid, Qt::Key_Down);
  ASSERT_EQ(m.Rows(), 3);
  ASSERT_EQ(m.Cols(), 3);
  EXPECT_EQ(m.GetCplxValue(1, 2).Re, 11);  // kept
  for (int c = 0; c < 3; ++c) EXPECT_EQ(m.GetCplxValue(2, c).Re, 0) << c;
  EXPECT_EQ(Grid.Col(), 2);
  EXPECT_EQ(Grid.Row(), 3);
}

TEST_F(KalGridTest, DeleteRowRemovesTheCurrentRowOrElement) {
  TMatrix m(3, 2, false);
  Grid.SetValues(&m);
  Grid.SetCurrentCell(2, 2);
  Grid.DeleteRow();
  ASSERT_EQ(m.Rows(), 2);
  EXPECT_EQ(m.GetValue(1, 0), 5);
  EXPECT_EQ(m.GetValue(1, 1), 6);
  EXPECT_EQ(Grid.RowCount(), 3);
  TVector v(3, true);
  Grid.SetValues(&v);
  Grid.SetCurrentCell(1, 1);
  Grid.DeleteRow();
  ASSERT_EQ(v.Length(), 2);
  EXPECT_EQ(v.CValues()[0].Re, 3);
  // The last element of a vector stays.
  Grid.DeleteRow();
  Grid.DeleteRow();
  EXPECT_EQ(v.Length(), 1);
}

TEST_F(KalGridTest, HeaderRowAndColumnWidths) {
  const int line = QFontMetrics(Grid.font()).height();
  // Two lines of text in the header row with the info, one without.
  EXPECT_GE(Grid.RowHeight(0), std::max(32, 2 * line));
  Grid.SetShowInfo(false);
  EXPECT_GE(Grid.RowHeight(0), std::max(16, line));
  EXPECT_LT(Grid.RowHeight(0), 2 * line);
  EXPECT_GE(Grid.RowHeight(1), std::max(16, line));
  EXPECT_GE(Grid.ColWidth(0), 48);

  TMatrix m(2, 3, false);
  Grid.SetValues(&m);
  EXPECT_EQ(Grid.ColWidth(2), 64);
  Grid.horizontalHeader()->resizeSection(1, 150);  // the user widens one column
  Grid.SetColumnWidths(80);
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(Grid.ColWidth(c), 80) << c;
  // Automatic width: the sample text of the format plus 4.
  Grid.SetStringFormat("0.000000000000");
  Grid.SetAutoSizeColumns(true);
  EXPECT_EQ(Grid.ColWidth(1), Grid.fontMetrics().horizontalAdvance("0.000000000000") + 4);
}

TEST_F(KalGridTest, LongVectorIsReadInPlace) {
  // Ten million elements: the grid reads the values where they are, a change shows at once.
  TVec v;
  v.Size(10'000'000);
  v.SetZero();
  v.Values()[9'999'999] = 7;
  Grid.SetValues(&v);
  EXPECT_EQ(Grid.RowCount(), 10'000'001);
  EXPECT_EQ(Grid.GetEditText(0, 10'000'000), "9999999");
  EXPECT_EQ(Grid.GetEditText(1, 10'000'000), "7");
  v.Values()[9'999'999] = 8;
  EXPECT_EQ(Grid.GetEditText(1, 10'000'000), "8");
  // The index column is wide enough for the largest index.
  EXPECT_GE(Grid.ColWidth(0), Grid.fontMetrics().horizontalAdvance("9999999"));
  Grid.scrollToBottom();
  QTest::qWait(1);
}

}  // namespace
}  // namespace kalvo
