/*
 * Shows a vector or matrix object as a table, reading the elements whenever the view asks and
 * writing edits straight back into the object. Grid coordinates count the headers as row 0 and
 * column 0, while the inner model starts at the first data cell, so the two differ by one. Text
 * goes out through GetEditText and comes back through setData and SetEditText. The row and column
 * counts are cached, so UpdateDimensions has to run after the object changes its size or kind.
 */
#include "visual/grids/KalGrid.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <algorithm>
#include <cstring>
#include <functional>

#include "numeric/Kalvo.h"
#include "numeric/scalar/KalMathText.h"
#include "platform/qt/HandleException.h"
#include "platform/rtl/SysUtils.h"

namespace kalvo {

// Resizes a matrix and fills the new elements with zero. Growing from 2 x 2 to 3 x 3 clears column
// 2 of rows 0 and 1 and the whole of row 2.
void ResizeZeroed(TKal& A, int32_t Rows, int32_t Cols) {
  // The old size must be read before Resize replaces it.
  const int32_t oldRows = A.Rows(), oldCols = A.Cols();
  A.Resize(Rows, Cols);
  // Resize leaves the elements outside the kept block undefined.
  const int32_t keptCols = std::min(oldCols, Cols);
  for (int32_t r = 0; r < A.Rows(); ++r) {
    const int32_t from = r < oldRows ? keptCols : 0;
    // Happens for kept rows when the column count stayed the same or shrank: nothing in them is
    // new.
    if (from >= A.Cols()) continue;
    if (A.Complex()) std::fill(A.CplxPtr(r, from), A.CplxPtr(r, 0) + A.Cols(), TCplx{0, 0});
    else std::fill(A.RealPtr(r, from), A.RealPtr(r, 0) + A.Cols(), 0.0f);
  }
}

// ---------------------------------------------------------------------------------------------
// The table model: data cells of the grid, read from the object whenever the view asks.

class TKalvoGridModel : public QAbstractTableModel {
public:
  // The grid is the model's Qt parent, so the model is deleted with it.
  explicit TKalvoGridModel(TCustomKalvoGrid* Grid) : QAbstractTableModel(Grid), G(Grid) {}

  // The grid's count includes the header row, the model's does not. A valid parent gets 0 because
  // the cells of a table have no children.
  int rowCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : G->FRowCount - 1; }
  int columnCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : G->FColCount - 1; }

  QVariant data(const QModelIndex& Index, int Role) const override {
    // Display and editing use the same text, so an editor opens with the formatted value and
    // setData can tell whether it was changed.
    if (Role == Qt::DisplayRole || Role == Qt::EditRole)
      return QString::fromStdString(G->GetEditText(Index.column() + 1, Index.row() + 1));
    if (Role == Qt::TextAlignmentRole) {
      const Qt::Alignment h = G->FTextAlign == alLeft    ? Qt::AlignLeft
                              : G->FTextAlign == alRight ? Qt::AlignRight
                                                         : Qt::AlignHCenter;
      return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    return {};
  }

  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override {
    if (Role != Qt::DisplayRole) return {};
    return QString::fromStdString(Orientation == Qt::Horizontal ? G->GetEditText(Section + 1, 0)
                                                                : G->GetEditText(0, Section + 1));
  }

  Qt::ItemFlags flags(const QModelIndex& Index) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // An empty object still shows one blank cell, which must not open an editor because no element
    // stands behind it.
    if (G->FEditable && G->FValues && G->FValues->Length() > 0 && Index.isValid()) f |= Qt::ItemIsEditable;
    return f;
  }

  bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override {
    if (Role != Qt::EditRole || !Index.isValid()) return false;
    const std::string text = Value.toString().toStdString();
    // An editor closed without a change writes nothing: the shown text is rounded by the mask.
    if (text == G->GetEditText(Index.column() + 1, Index.row() + 1)) return false;
    // SetEditText stores the value and reports the changed cell itself, so no signal is sent here.
    RunGuarded([&] { G->SetEditText(Index.column() + 1, Index.row() + 1, text); });
    return true;
  }

  void Reset() {
    beginResetModel();
    endResetModel();
  }
  /// Rows appended or removed at the end; Apply changes the count the model reports.
  void ChangeRowCount(int NewRows, const std::function<void()>& Apply) {
    // Qt must hear of the change before the reported count moves, hence Apply between the begin
    // and end calls. Going from 5 to 7 rows inserts rows 5 to 6, and going back removes the same
    // two. NewRows must differ from the old count, which UpdateDimensions checks.
    const int old = rowCount({});
    if (NewRows > old) beginInsertRows({}, old, NewRows - 1);
    else beginRemoveRows({}, NewRows, old - 1);
    Apply();
    if (NewRows > old) endInsertRows();
    else endRemoveRows();
  }
  void CellChanged(int Row, int Column) { emit dataChanged(index(Row, Column), index(Row, Column)); }

private:
  TCustomKalvoGrid* G;
};

// ---------------------------------------------------------------------------------------------
// The grid

TCustomKalvoGrid::TCustomKalvoGrid(QWidget* Parent) : QTableView(Parent), FModel(new TKalvoGridModel(this)) {
  setModel(FModel);
  setSelectionMode(QAbstractItemView::ExtendedSelection);  // ranges of cells
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setTabKeyNavigation(true);
  // Editing starts switched off; SetEditable installs the triggers.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setMinimumSectionSize(4);
  horizontalHeader()->setDefaultSectionSize(64);
  horizontalHeader()->setHighlightSections(false);
  verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  verticalHeader()->setMinimumSectionSize(4);
  verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  verticalHeader()->setHighlightSections(false);
  // The corner cell shows the size and kind of the object.
  for (auto* b : findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
    if (b->inherits("QTableCornerButton")) FCorner = b;
  // The corner button is a private class of Qt that cannot be subclassed, so it is found by its
  // class name and painted through an event filter.
  if (FCorner) FCorner->installEventFilter(this);
  ApplyHeaderLayout();
}

TCustomKalvoGrid::~TCustomKalvoGrid() {
  if (FCorner) FCorner->removeEventFilter(this);
}

void TCustomKalvoGrid::SetValues(TKalvo* Values) {
  if (Values == FValues) {  // the same object: refreshed, the current cell kept
    UpdateDimensions();
    return;
  }
  FValues = Values;
  // At most one layout is used: code that finds FKal set takes rows and columns from the matrix,
  // otherwise the object is shown as a single column. For a null object both casts give null.
  FVec = dynamic_cast<TVec*>(Values);
  FKal = dynamic_cast<TKal*>(Values);
  UpdateSize();
}

// Moves the current cell to the first data cell, as fits a newly assigned object.
void TCustomKalvoGrid::UpdateSize() {
  UpdateDimensions();
  SetCurrentCell(std::min(1, FColCount - 1), 1);
}

// Brings the cached counts in line with the object. It also repaints when the size is unchanged,
// since the values may have changed.
void TCustomKalvoGrid::UpdateDimensions() {
  int rows = 0, cols = 0;
  if (FValues) {
    rows = FValues->Length() == 0 ? 0 : (FKal ? FKal->Rows() : FValues->Length());
    cols = FKal ? FKal->Cols() : 1;
    if (FValues->Complex() && FSplitComplexNumbers) cols *= 2;
  }
  // One is added for the header, and 2 is the minimum, so an empty grid keeps one blank cell. A
  // complex 3 x 4 matrix with split numbers gives 4 rows and 9 columns.
  const int rowCount = std::max(2, rows + 1), colCount = std::max(2, cols + 1);
  if (colCount != FColCount) {
    // The model reset below drops the current cell, so its position is read first and put back,
    // limited to the new size.
    const int col = Col(), row = Row();
    FRowCount = rowCount;
    FColCount = colCount;
    FModel->Reset();
    SetCurrentCell(std::min(col, FColCount - 1), std::min(row, FRowCount - 1));
  } else if (rowCount != FRowCount) {
    // Rows added or removed at the end: the view keeps the others and their sizes.
    FModel->ChangeRowCount(rowCount - 1, [&] { FRowCount = rowCount; });
  }
  ApplyHeaderLayout();
  Changed();
}

void TCustomKalvoGrid::SetColumnWidths(int W) {
  QHeaderView* h = horizontalHeader();
  // Setting the default size also resizes the sections the user widened.
  for (int i = 0; i < h->count(); ++i)
    if (h->sectionSize(i) != W) {
      h->setDefaultSectionSize(W);
      return;
    }
  // No existing column differs, but columns added later take the default size, so it has to match
  // too.
  if (h->defaultSectionSize() != W) h->setDefaultSectionSize(W);
}

void TCustomKalvoGrid::SetEditable(bool Value) {
  if (Value == FEditable) return;
  FEditable = Value;
  setEditTriggers(Value ? QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                              QAbstractItemView::DoubleClicked
                        : QAbstractItemView::NoEditTriggers);
  Changed();
}

void TCustomKalvoGrid::SetScientific(bool Value) {
  if (Value == FScientific) return;
  FScientific = Value;
  Changed();
}

void TCustomKalvoGrid::SetStringFormat(const std::string& Value) {
  if (Value == FStringFormat) return;
  FStringFormat = Value;
  Changed();
}

// Splitting doubles the columns of a complex object, so the dimensions are worked out again; a
// plain repaint would not do.
void TCustomKalvoGrid::SetSplitComplexNumbers(bool Value) {
  if (Value == FSplitComplexNumbers) return;
  FSplitComplexNumbers = Value;
  UpdateDimensions();
}

void TCustomKalvoGrid::SetTextAlign(TCellTextAlign Value) {
  if (Value == FTextAlign) return;
  FTextAlign = Value;
  Changed();
}

void TCustomKalvoGrid::SetAutoSizeColumns(bool Value) {
  if (Value == FAutoSizeColumns) return;
  FAutoSizeColumns = Value;
  Changed();
}

void TCustomKalvoGrid::SetShowInfo(bool Value) {
  if (Value == FShowInfo) return;
  FShowInfo = Value;
  ApplyHeaderLayout();
  Changed();
}

// The cells, the two headers and the corner are separate widgets, and each needs its own update
// call to show new text.
void TCustomKalvoGrid::Changed() {
  ApplyAutoWidth();
  viewport()->update();
  horizontalHeader()->viewport()->update();
  verticalHeader()->viewport()->update();
  if (FCorner) FCorner->update();
}

void TCustomKalvoGrid::ApplyHeaderLayout() {
  // Rows and the header row as the grid sizes them (16 and 32 pixels), grown where the font needs
  // more, so that no text is cut.
  const QFontMetrics fm(font());
  const int line = fm.height();
  // (Qt walks every section when the default size is set, also to the same size.)
  if (const int h = std::max(16, line + 2); verticalHeader()->defaultSectionSize() != h)
    verticalHeader()->setDefaultSectionSize(h);
  // With a font 15 pixels high the header is 17 pixels, or 34 with the info lines, which leaves
  // room for the two lines of the corner.
  horizontalHeader()->setFixedHeight(FShowInfo ? std::max(32, 2 * line + 4) : std::max(16, line + 2));
  horizontalHeader()->setDefaultAlignment(Qt::AlignHCenter | (FShowInfo ? Qt::AlignBottom : Qt::AlignVCenter));
  // The index column: 48 pixels, wider when the largest index or the corner's lines need it.
  const int last = std::max(0, FRowCount - 2);
  int width = std::max(48, fm.horizontalAdvance(QString::number(last)) + 10);
  if (FShowInfo)
    for (int line = 0; line < 2; ++line)
      width = std::max(width, fm.horizontalAdvance(QString::fromStdString(InfoLine(line))) + 8);
  verticalHeader()->setFixedWidth(width);
}

// The width comes from a sample text in the current format, not from the values, so its cost does
// not grow with the object.
void TCustomKalvoGrid::ApplyAutoWidth() {
  if (!FAutoSizeColumns) return;
  const bool cplxText = FValues && FValues->Complex() && !FSplitComplexNumbers;
  const std::string sample = FScientific ? "-0.0000000" : cplxText ? "+0.###i-0.###i" : FStringFormat;
  SetColumnWidths(fontMetrics().horizontalAdvance(QString::fromStdString(sample)) + 4);
}

void TCustomKalvoGrid::changeEvent(QEvent* Event) {
  QTableView::changeEvent(Event);
  if (Event->type() == QEvent::FontChange) {
    ApplyHeaderLayout();
    Changed();
  }
}

// ---- Grid coordinates ----

int TCustomKalvoGrid::Col() const { return currentIndex().isValid() ? currentIndex().column() + 1 : 1; }
// Without a current cell, Col and Row both answer 1, the first data cell.
int TCustomKalvoGrid::Row() const { return currentIndex().isValid() ? currentIndex().row() + 1 : 1; }

// A position in the headers or outside the grid is ignored and the current cell stays, so callers
// must update the dimensions before moving to a new row.
void TCustomKalvoGrid::SetCurrentCell(int ACol, int ARow) {
  if (ACol < 1 || ARow < 1 || ACol >= FColCount || ARow >= FRowCount) return;
  setCurrentIndex(FModel->index(ARow - 1, ACol - 1));
}

int TCustomKalvoGrid::ColWidth(int ACol) const {
  return ACol == 0 ? verticalHeader()->width() : horizontalHeader()->sectionSize(ACol - 1);
}

int TCustomKalvoGrid::RowHeight(int ARow) const {
  return ARow == 0 ? horizontalHeader()->height() : verticalHeader()->sectionSize(ARow - 1);
}

// visualRect answers in viewport coordinates; the shift turns them into those of the grid widget,
// past the headers.
QRect TCustomKalvoGrid::CellRect(int ACol, int ARow) const {
  if (ACol < 1 || ARow < 1) return {};
  return visualRect(FModel->index(ARow - 1, ACol - 1)).translated(viewport()->pos());
}

std::string TCustomKalvoGrid::InfoLine(int Line) const {
  if (!FValues) return "";
  if (Line == 1) return FValues->Complex() ? "Complex" : "Real";
  if (FKal) return IntToStr(FKal->Rows()) + " x " + IntToStr(FKal->Cols());
  if (FValues->Length() > 0) return IntToStr(FValues->Length()) + " x 1";
  return "0 x 0";
}

// Position of a cell's element in the object, row by row for a matrix. With split numbers, 4
// matrix columns, ACol 6 and ARow 3 give 5 / 2 = 2 plus 2 * 4, so 10. The product is taken in 64
// bits, so a large matrix cannot overflow it. FValues must not be null.
int64_t TCustomKalvoGrid::ElementIndex(int ACol, int ARow) const {
  const bool split = FValues->Complex() && FSplitComplexNumbers;
  const int64_t col = split ? (ACol - 1) / 2 : ACol - 1;
  return FKal ? col + int64_t{ARow - 1} * FKal->Cols() : ARow - 1;
}

std::string TCustomKalvoGrid::GetEditText(int ACol, int ARow) const {
  if (!FValues || FValues->Length() == 0) return "";
  const bool split = FValues->Complex() && FSplitComplexNumbers;
  if (ACol == 0 && ARow == 0) return "";
  if (ARow == 0) {
    if (!split) return IntToStr(ACol - 1);
    // Odd grid columns hold the real part and even ones the imaginary part: column 3 is headed
    // "1-Re" and column 4 "1-Im".
    return IntToStr((ACol - 1) / 2) + (ACol % 2 == 1 ? "-Re" : "-Im");
  }
  if (ACol == 0) return IntToStr(ARow - 1);
  const int64_t index = ElementIndex(ACol, ARow);
  // A cell beyond the last element shows zero instead of reading past the end.
  const bool inside = index < FValues->Length();
  if (FValues->Complex() && !split) {
    const TCplx z = inside ? FValues->CValues()[index] : TCplx{0, 0};
    if (FScientific) return FormatCplx(z, "", "");
    const std::string& f = FStringFormat;
    // The two sections cover positive and negative values. With the format "0.##" the imaginary
    // part uses "+0.##i;-0.##i", so it carries a sign either way and joins the real part.
    return FormatCplx(z, f + ";-" + f, "+" + f + "i;-" + f + "i");
  }
  TSample v = 0;
  if (inside) v = !FValues->Complex() ? FValues->Values()[index]
                  : ACol % 2 == 1     ? FValues->CValues()[index].Re
                                      : FValues->CValues()[index].Im;
  return FScientific ? SampleToStr(v) : FormatSample(FStringFormat, v);
}

void TCustomKalvoGrid::SetEditText(int ACol, int ARow, const std::string& Text) {
  // Empty text leaves the value alone; it does not mean zero.
  if (!FValues || Text.empty() || ACol < 1 || ARow < 1 || ACol >= FColCount || ARow >= FRowCount) return;
  const bool split = FValues->Complex() && FSplitComplexNumbers;
  const int64_t index = ElementIndex(ACol, ARow);
  if (index >= FValues->Length()) return;
  try {
    // The text is converted before the element is assigned, so a failed conversion leaves the old
    // value. With split numbers only the edited part changes.
    if (!FValues->Complex()) FValues->Values()[index] = StrToSample(Text);
    else if (!split) FValues->CValues()[index] = StrToCplx(Text);
    else if (ACol % 2 == 1) FValues->CValues()[index].Re = StrToSample(Text);
    else FValues->CValues()[index].Im = StrToSample(Text);
  } catch (const EConvertError&) {
    return;  // not a number: the value stays
  }
  FModel->CellChanged(ARow - 1, ACol - 1);
}

// Writes a pending edit into the object and closes its editor. Committing runs through the model's
// setData, so the same checks apply as for an edit ended by the user.
void TCustomKalvoGrid::CommitEdit() {
  if (!EditorMode()) return;
  for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (editor->isVisible()) {
      commitData(editor);
      // NoHint keeps the current cell where it is and opens no further editor.
      closeEditor(editor, QAbstractItemDelegate::NoHint);
      return;
    }
}

// ---- Keys ----

void TCustomKalvoGrid::keyPressEvent(QKeyEvent* Event) {
  if (Event->modifiers() & Qt::ControlModifier) {
    QTableView::keyPressEvent(Event);
    return;
  }
  const bool shown = FValues && FValues->Length() > 0;
  switch (Event->key()) {
    case Qt::Key_Escape:
      // No editor is open here (an open editor takes its own Escape): the window gets the key.
      Event->ignore();
      return;
    case Qt::Key_F2:
      if (FEditable && shown && !EditorMode() && currentIndex().isValid()) edit(currentIndex());
      // F2 ends here even when no editor may open, and never reaches the base class.
      return;
    case Qt::Key_Delete:
      if (FEditable && shown && !EditorMode() && currentIndex().isValid()) {
        edit(currentIndex());
        // The opened editor takes the key (its whole text is selected, so the key clears it).
        for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
          if (editor->isVisible()) {
            // A copy is sent because the original event is still being handled by the grid.
            QKeyEvent copy(Event->type(), Event->key(), Event->modifiers(), Event->text());
            QApplication::sendEvent(editor, &copy);
          }
        return;
      }
      break;
    case Qt::Key_Down:
      // On an empty object the single blank row is also the last one, so Down can add the first
      // real row. Without growth the key is simply swallowed here.
      if (Row() == FRowCount - 1) {
        if (FGrowth && FEditable && FValues) RunGuarded([this] { GrowByOneRow(); });
        return;
      }
      break;
    default:
      break;
  }
  QTableView::keyPressEvent(Event);
}

void TCustomKalvoGrid::GrowByOneRow() {
  const int col = Col();
  // At least one column is asked for, so a 0 x 0 matrix becomes 1 x 1.
  if (FKal) ResizeZeroed(*FKal, FKal->Rows() + 1, std::max(1, FKal->Cols()));
  else if (FVec) FVec->Resize(FVec->Length() + 1, true);
  else return;
  // The counts have to be updated first, or SetCurrentCell would reject the new row as out of
  // range.
  UpdateDimensions();
  SetCurrentCell(col, FRowCount - 1);
}

// Removes the current row by moving the later ones up and shortening the object. The last
// remaining row is not deleted.
void TCustomKalvoGrid::DeleteRow() {
  if (!FValues) return;
  const int32_t r = Row() - 1;
  if (FKal && FKal->Rows() > 1 && r < FKal->Rows()) {
    const size_t rowBytes = size_t(FKal->Cols()) * (FKal->Complex() ? sizeof(TCplx) : sizeof(TSample));
    auto* base = reinterpret_cast<uint8_t*>(FKal->Values());
    // The ranges overlap, so memmove is needed and memcpy would not do. Deleting row 1 of 4 moves
    // 4 - 1 - 1 = 2 rows up by one; the resize then cuts off the spare last row.
    std::memmove(base + r * rowBytes, base + (r + 1) * rowBytes, (FKal->Rows() - 1 - r) * rowBytes);
    FKal->Resize(FKal->Rows() - 1, FKal->Cols());
  } else if (FVec && FVec->Length() > 1 && r < FVec->Length()) {
    const size_t bytes = FVec->Complex() ? sizeof(TCplx) : sizeof(TSample);
    auto* base = reinterpret_cast<uint8_t*>(FVec->Values());
    std::memmove(base + r * bytes, base + (r + 1) * bytes, (FVec->Length() - 1 - r) * bytes);
    FVec->Resize(FVec->Length() - 1);
  } else {
    return;
  }
  const int col = Col();
  UpdateDimensions();
  // The cursor stays at the same grid row, now holding the next element row, or goes to the new
  // last row if the last one was deleted.
  SetCurrentCell(col, std::min(r + 1, FRowCount - 1));
}

// ---- The corner cell ----

bool TCustomKalvoGrid::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FCorner && Event->type() == QEvent::Paint) {
    PaintCorner(FCorner);
    // True stops the button from painting over the result; its other events pass on as usual.
    return true;
  }
  return QTableView::eventFilter(Watched, Event);
}

void TCustomKalvoGrid::PaintCorner(QWidget* Corner) {
  QPainter p(Corner);
  QStyleOptionHeader opt;
  opt.initFrom(Corner);
  opt.rect = Corner->rect();
  opt.position = QStyleOptionHeader::OnlyOneSection;
  // The style may change the painter's pen or font, so its state is put back before the text is
  // drawn.
  p.save();
  style()->drawControl(QStyle::CE_Header, &opt, &p, Corner);
  p.restore();
  if (!FValues || !FShowInfo) return;
  p.setPen(Qt::black);
  // A rectangle drawn with a one-pixel pen reaches one pixel further right and down than its size,
  // so it is made smaller to stay visible.
  p.drawRect(Corner->rect().adjusted(0, 0, -1, -1));
  const QFontMetrics fm(font());
  p.setFont(font());
  const QRect r = Corner->rect().adjusted(4, 2, -2, 0);
  p.drawText(r, Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(InfoLine(0)));
  p.drawText(r.adjusted(0, fm.height(), 0, 0), Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(InfoLine(1)));
}

}  // namespace kalvo
