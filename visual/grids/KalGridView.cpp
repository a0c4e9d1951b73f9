/*
 * Keeps the rows of the view in step with the line list of the current set, and the form's edit
 * controls in step with the selected row. A selection change first stores the controls into the
 * row being left and then shows the row being entered. Code that rebuilds or removes rows switches
 * this off through the shared FEventsEnabled flag, since clearing rows also changes the selection
 * and would store the controls into the wrong line. Moves and set changes go to the underlying
 * list first; LoadTemplate then rebuilds the rows from it.
 */
#include "visual/grids/KalGridView.h"

#include <QComboBox>
#include <QDropEvent>
#include <QHeaderView>

#include "platform/qt/HandleException.h"
#include "platform/qt/InputQuery.h"
#include "platform/rtl/SysUtils.h"
#include "signal/tools/StreamTemplates.h"

namespace kalvo {

TKalGridView::TKalGridView(QWidget* Parent) : QTreeWidget(Parent) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);  // row selection
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);  // read-only captions
  setDragEnabled(true);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::InternalMove);
  // Grid lines; a style sheet on the items also takes over their selection colours.
  setStyleSheet("QTreeView::item { border-right: 1px solid palette(midlight); border-bottom: 1px solid "
                "palette(midlight); } QTreeView::item:selected { background: palette(highlight); "
                "color: palette(highlighted-text); }");
  QObject::connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   [this](const QItemSelection& s, const QItemSelection& d) { SelectionChanged(s, d); });
}

// From here on SelectionChanged returns at once, so a selection change during teardown does not
// reach the form.
TKalGridView::~TKalGridView() { FDestroying = true; }

// The activated signal fires on a user's choice, not on setCurrentIndex, so methods that switch
// the set in code must call LoadTemplate or clear the rows themselves. Passing null only detaches
// the old box.
void TKalGridView::SetComboBox(QComboBox* Value) {
  if (FComboBox) QObject::disconnect(FComboConnection);
  FComboBox = Value;
  if (FComboBox)
    FComboConnection = QObject::connect(FComboBox, &QComboBox::activated, this,
                                        [this](int) { RunGuarded([this] { LoadTemplate(); }); });
}

TStreamedList* TKalGridView::Lines() const { return FTemplates ? FTemplates->SettingsList() : nullptr; }

// Hands the previous state back to the caller, so nested pairs of DisableEvents and RestoreEvents
// leave an outer block switched off.
void TKalGridView::DisableEvents(bool& Saved) {
  Saved = FEventsEnabled;
  FEventsEnabled = false;
}

void TKalGridView::EnableEvents(bool& Saved) {
  Saved = FEventsEnabled;
  FEventsEnabled = true;
}

int TKalGridView::SelectedIndex() const {
  const QList<QTreeWidgetItem*> sel = selectedItems();
  return sel.isEmpty() ? -1 : indexOfTopLevelItem(sel.front());
}

// An index out of range is ignored, so callers may pass -1 for an empty list.
void TKalGridView::SelectRow(int Index) {
  if (Index < 0 || Index >= topLevelItemCount()) return;
  setCurrentItem(topLevelItem(Index));
  setFocus();
}

void TKalGridView::Renumber() {
  for (int i = 0; i < topLevelItemCount(); ++i) topLevelItem(i)->setText(0, QString::number(i + 1));
}

// ---- sets ----

void TKalGridView::NewTemplate() {
  if (!FComboBox || !FTemplates) return;
  std::string name = "Template 1";
  if (!InputQuery("New template:", "Save this template as:", name)) return;
  // Checked before anything is added, so a duplicate name leaves the box and the sets as they
  // were.
  if (FComboBox->findText(QString::fromStdString(name)) >= 0) throw Exception("Name already exists!");
  FComboBox->addItem(QString::fromStdString(name));
  FComboBox->setCurrentIndex(FComboBox->count() - 1);
  FTemplates->NewTemplate(name);
  bool saved;
  DisableEvents(saved);
  clear();
  RestoreEvents(saved);
}

void TKalGridView::SaveTemplateAs() {
  if (!FComboBox || !FTemplates) return;
  const std::string current = FComboBox->currentText().toStdString();
  const std::string name = InputBox("New template:", "Name:", current);
  // Must come before the duplicate check, which would find the current name in the box and throw.
  if (name == current) return;
  if (FComboBox->findText(QString::fromStdString(name)) >= 0) throw Exception("Name already exists!");
  FComboBox->addItem(QString::fromStdString(name));
  FComboBox->setCurrentIndex(FComboBox->count() - 1);
  FTemplates->AddTemplate(name);
  LoadTemplate();
}

void TKalGridView::DeleteTemplate() {
  if (!FComboBox || !FTemplates) return;
  bool saved;
  DisableEvents(saved);
  const int count = FTemplates->Templates()->Count();
  if (count == 1) {
    FTemplates->DeleteTemplate(0);
    FComboBox->clear();
    // With the box empty, LoadTemplate below returns early, so the rows have to be cleared here.
    clear();
  } else if (count > 1) {
    const int taken = FComboBox->currentIndex();
    FComboBox->setCurrentIndex(FTemplates->TemplateIndex() == 0 ? 1 : 0);
    FTemplates->DeleteTemplate(taken);
    FComboBox->removeItem(taken);
    // Read again after the removal, which shifts later entries down. Deleting entry 0 of three
    // first selects entry 1, which becomes entry 0 once the item is removed, so index 0 is passed
    // on.
    FTemplates->SetTemplateIndex(FComboBox->currentIndex());
  }
  LoadTemplate();
  EnableEvents(saved);
}

void TKalGridView::LoadTemplate() {
  if (!FComboBox || FComboBox->count() == 0 || !FTemplates) return;
  bool saved;
  DisableEvents(saved);
  clear();
  // Events are on again while the rows are added, so AppendLine's selection shows each line in the
  // controls and the next one stores it back. With two lines: show 0, store 0, show 1, then
  // SelectRow(0) stores 1 and shows 0.
  FEventsEnabled = true;
  FTemplates->SetTemplateIndex(FComboBox->currentIndex());
  const int n = Lines() ? Lines()->Count() : 0;
  for (int i = 0; i < n; ++i) AppendLine(false);
  SelectRow(0);
  if (OnKalDataIsDirty) OnKalDataIsDirty(this);
  RestoreEvents(saved);
}

// ---- lines ----

void TKalGridView::AppendLine(bool Define) {
  if (!FComboBox || FComboBox->count() == 0) throw Exception("Define template name first.");
  // The new row's check mark is no user's choice: made with the events off.
  bool saved;
  DisableEvents(saved);
  auto* item = new QTreeWidgetItem(this);
  // The constructor has already inserted the item, so the count is its 1-based number.
  item->setText(0, QString::number(topLevelItemCount()));
  item->setCheckState(0, Qt::Checked);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  // Runs before the row is selected, so the new line is defined from the controls before the
  // selection change asks for it to be shown.
  if (Define && OnKalLineDefinition) OnKalLineDefinition(this, topLevelItemCount() - 1, item);
  RestoreEvents(saved);
  SelectRow(topLevelItemCount() - 1);
}

void TKalGridView::DeleteLine() {
  if (SelectedIndex() < 0) {
    if (topLevelItemCount() == 0) throw Exception("Nothing to Delete");
    SelectRow(topLevelItemCount() - 1);
  }
  bool saved;
  DisableEvents(saved);
  const int index = SelectedIndex();
  if (Lines()) Lines()->Delete(index);
  // takeTopLevelItem passes ownership to the caller, hence the delete.
  delete takeTopLevelItem(index);
  // No row stays selected, so that selecting one below tells the form.
  setCurrentItem(nullptr);
  clearSelection();
  Renumber();
  EnableEvents(saved);
  // Selects the row that moved up, or the new last one: deleting index 2 of three rows gives
  // min(2, 1) = 1. Deleting the only row gives -1, which selects nothing.
  SelectRow(std::min(index, topLevelItemCount() - 1));
}

void TKalGridView::UpdateLines() {
  if (!OnKalUpdateEdits) return;
  const int sel = SelectedIndex();
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (i != sel) OnKalUpdateEdits(this, i, topLevelItem(i));
  // The controls must end up holding the selected line, because the next selection change stores
  // them into it.
  if (sel >= 0) OnKalUpdateEdits(this, sel, topLevelItem(sel));
}

void TKalGridView::SetLineTexts(QTreeWidgetItem* Item, bool Checked, const std::vector<std::string>& Texts) {
  bool saved;
  DisableEvents(saved);
  // Column 0 holds the number and check mark, so three texts need four columns. Columns are added
  // but not taken away.
  if (columnCount() < static_cast<int>(Texts.size()) + 1) setColumnCount(static_cast<int>(Texts.size()) + 1);
  Item->setCheckState(0, Checked ? Qt::Checked : Qt::Unchecked);
  Item->setText(0, QString::number(indexOfTopLevelItem(Item) + 1));
  for (size_t i = 0; i < Texts.size(); ++i) Item->setText(static_cast<int>(i) + 1, QString::fromStdString(Texts[i]));
  RestoreEvents(saved);
}

void TKalGridView::DragDrop(int TargetIndex) {
  const int from = SelectedIndex();
  if (from < 0 || TargetIndex < 0 || TargetIndex >= topLevelItemCount()) return;
  bool saved;
  DisableEvents(saved);
  clear();
  RestoreEvents(saved);
  if (Lines()) Lines()->Move(from, TargetIndex);
  LoadTemplate();
  // LoadTemplate leaves row 0 selected, so the target row is selected afterwards.
  SelectRow(TargetIndex);
}

void TKalGridView::dragEnterEvent(QDragEnterEvent* Event) { Event->acceptProposedAction(); }
void TKalGridView::dragMoveEvent(QDragMoveEvent* Event) { Event->acceptProposedAction(); }

void TKalGridView::dropEvent(QDropEvent* Event) {
  // The rows are rebuilt from the moved line list; the view's own item move is not used.
  QTreeWidgetItem* target = itemAt(Event->position().toPoint());
  // Qt's drag source removes the dragged rows itself when a drop ends as a move; reporting
  // IgnoreAction prevents that.
  Event->setDropAction(Qt::IgnoreAction);
  Event->accept();
  if (target) RunGuarded([this, t = indexOfTopLevelItem(target)] { DragDrop(t); });
}

// ---- selection ----

void TKalGridView::SelectionChanged(const QItemSelection& Selected, const QItemSelection& Deselected) {
  if (!FEventsEnabled || FDestroying) return;
  bool saved;
  // A handler that changes the selection does not re-enter this method.
  DisableEvents(saved);
  RunGuarded([&] {
    // Deselected rows go first, while the controls still hold their values. A selected row reports
    // one index per column, so the column 0 test gives one call per row.
    for (const QModelIndex& i : Deselected.indexes())
      if (i.column() == 0 && OnKalLineDefinition) OnKalLineDefinition(this, i.row(), topLevelItem(i.row()));
    for (const QModelIndex& i : Selected.indexes())
      if (i.column() == 0 && OnKalUpdateEdits) OnKalUpdateEdits(this, i.row(), topLevelItem(i.row()));
  });
  RestoreEvents(saved);
}

}  // namespace kalvo
