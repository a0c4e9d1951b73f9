// TCustomKalvoGrid: a grid that shows the values of one vector (TVec) or matrix (TKal) and, when
// editable, writes typed values back into it. The grid reads the object cell by cell while it
// paints (a table model over the object, no copy of its values), so a vector of millions of
// elements opens at once. It does not own the object it shows.
//
// Grid coordinates are counted as in a string grid: row 0 is the header row, column 0 the index
// column; data row r and data column c (from 1) show element (r - 1, c - 1) of a matrix, element
// r - 1 of a vector. With SplitComplexNumbers each complex column becomes two: odd grid columns
// hold real parts, even ones imaginary parts.
#pragma once

#include <QTableView>
#include <string>

#include "numeric/KalMath.h"

namespace kalvo {

class TKalvo;
class TVec;
class TKal;
class TKalvoGridModel;

/// Alignment of the value cells.
enum TCellTextAlign { alLeft, alRight, alCenter };

/// New dimensions of A keeping the overlapping top-left block; the grown elements are 0.
void ResizeZeroed(TKal& A, int32_t Rows, int32_t Cols);

class TCustomKalvoGrid : public QTableView {
public:
  explicit TCustomKalvoGrid(QWidget* Parent = nullptr);
  ~TCustomKalvoGrid() override;

  /// The shown object, nil when none; Vec and Kal are its typed views (nil when of the other kind).
  TKalvo* Values() const { return FValues; }
  TVec* Vec() const { return FVec; }
  TKal* Kal() const { return FKal; }
  /// Shows another object (not owned), then UpdateSize and repaint; the same object only refreshes.
  void SetValues(TKalvo* Values);
  /// UpdateDimensions, then the current cell moves to (min(1, ColCount - 1), 1).
  void UpdateSize();
  /// Row and column counts from the object's size (run it after the object changed size).
  void UpdateDimensions();
  /// Every value column gets width W.
  void SetColumnWidths(int W);

  bool Editable() const { return FEditable; }
  void SetEditable(bool Value);
  /// Values in general format with 7 significant digits.
  bool Scientific() const { return FScientific; }
  void SetScientific(bool Value);
  /// Number mask of the values.
  const std::string& StringFormat() const { return FStringFormat; }
  void SetStringFormat(const std::string& Value);
  /// Complex values in two columns (real, imaginary).
  bool SplitComplexNumbers() const { return FSplitComplexNumbers; }
  void SetSplitComplexNumbers(bool Value);
  TCellTextAlign TextAlign() const { return FTextAlign; }
  void SetTextAlign(TCellTextAlign Value);
  /// Value columns sized to the sample text of the format.
  bool AutoSizeColumns() const { return FAutoSizeColumns; }
  void SetAutoSizeColumns(bool Value);
  /// The corner cell shows the size and kind; the header row is twice as high.
  bool ShowInfo() const { return FShowInfo; }
  void SetShowInfo(bool Value);
  /// Down on the last row of an editable grid adds a row to the object (off at creation).
  bool Growth() const { return FGrowth; }
  void SetGrowth(bool Value) { FGrowth = Value; }

  // ---- Grid coordinates ----

  int RowCount() const { return FRowCount; }
  int ColCount() const { return FColCount; }
  /// Current cell.
  int Col() const;
  int Row() const;
  void SetCurrentCell(int ACol, int ARow);
  /// Text of a cell: headers, indexes and values (empty without an object or for an empty one).
  std::string GetEditText(int ACol, int ARow) const;
  /// Writes Text into the element of a data cell; a text that is not a number leaves it.
  void SetEditText(int ACol, int ARow, const std::string& Text);
  /// Width of a column (0: the index column) and height of a row (0: the header row), in pixels.
  int ColWidth(int ACol) const;
  int RowHeight(int ARow) const;
  /// Rectangle of a cell in the grid's own coordinates (empty when not on screen).
  QRect CellRect(int ACol, int ARow) const;
  /// The two lines of the corner cell ("2 x 3", "Real"); empty without an object.
  std::string InfoLine(int Line) const;
  /// A cell editor is open.
  bool EditorMode() const { return state() == QAbstractItemView::EditingState; }
  /// Writes the text of an open cell editor into its element and closes the editor.
  void CommitEdit();
  /// Removes the current row of a matrix with more than one row, or the current element of a
  /// vector longer than 1. No key reaches it; forms may offer it.
  void DeleteRow();

protected:
  void keyPressEvent(QKeyEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void changeEvent(QEvent* Event) override;

private:
  friend class TKalvoGridModel;
  void Changed();
  /// Index of the element that data cell (ACol, ARow) shows (an object is shown).
  int64_t ElementIndex(int ACol, int ARow) const;
  void ApplyHeaderLayout();
  void ApplyAutoWidth();
  void GrowByOneRow();
  void PaintCorner(QWidget* Corner);

  TKalvoGridModel* FModel;
  TKalvo* FValues = nullptr;
  TVec* FVec = nullptr;
  TKal* FKal = nullptr;
  bool FEditable = false;
  bool FScientific = false;
  std::string FStringFormat = "0.####";
  bool FSplitComplexNumbers = false;
  TCellTextAlign FTextAlign = alRight;
  bool FAutoSizeColumns = false;
  bool FShowInfo = true;
  bool FGrowth = false;
  int FRowCount = 2;
  int FColCount = 2;
  QWidget* FCorner = nullptr;
};

/// The grid with its settings published.
class TKalvoGrid : public TCustomKalvoGrid {
public:
  using TCustomKalvoGrid::TCustomKalvoGrid;
};

}  // namespace kalvo
