/*
 * Lists signal slots in a fixed grid and passes the current one to another dialog for editing, or
 * clears it. Buttons, a double click and the Enter key lead to the same edit method, which finds
 * its slot through CurrentSlot and refills the grid afterwards. The grid is a copy of the slot
 * list as text, so any change to a slot needs FillGrid before it shows.
 */
#include "analyzer/dialogs/AnalyzerSettingsForm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "analyzer/slots/Slots.h"
#include "analyzer/dialogs/OpenSignalForm.h"
#include "platform/qt/HandleException.h"
#include "platform/qt/ModalDialogs.h"

namespace kalvo {

namespace {
constexpr int SlotRows = 32;
}

TAnalyzerSettingsForm::TAnalyzerSettingsForm(TSlotList* Slots, TOpenSignalForm* OpenSignal)
    : FSlots(Slots), FOpenSignal(OpenSignal) {
  setObjectName("AnalyzerSettingsForm");
  setWindowTitle("Slot configuration");
  auto* main = new QVBoxLayout(this);
  auto* pages = new QTabWidget(this);
  auto* page = new QWidget;
  auto* pl = new QVBoxLayout(page);
  // One heading row and one row per slot: the heading row is the grid's header.
  FGrid = new QTableWidget(SlotRows, 5, page);
  FGrid->setObjectName("SlotDefGrid");
  FGrid->setHorizontalHeaderLabels({"", "File name", "Record#", "Ch#", "Slot name"});
  FGrid->verticalHeader()->hide();
  FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  FGrid->horizontalHeader()->setStretchLastSection(true);
  // Four widths for five columns: the last one stretches over the rest. A heading that needs 45
  // pixels, say, widens the 30-pixel column to 45, while the 400-pixel column stays as it is.
  const int widths[] = {20, 400, 50, 30};
  // The designed widths, widened where this font's heading would not fit.
  for (int c = 0; c < 4; ++c) FGrid->setColumnWidth(c, std::max(widths[c], FGrid->horizontalHeader()->sectionSizeHint(c)));
  FGrid->verticalHeader()->setDefaultSectionSize(20);
  FGrid->installEventFilter(this);
  pl->addWidget(FGrid, 1);
  auto* pb = new QHBoxLayout;
  FEditButton = new QPushButton("Edit..");
  FEditButton->setObjectName("EditButton");
  FClearButton = new QPushButton("Clear");
  FClearButton->setObjectName("ClearButton");
  pb->addWidget(FEditButton);
  pb->addWidget(FClearButton);
  pb->addStretch(1);
  pl->addLayout(pb);
  pages->addTab(page, "Slot definition");
  main->addWidget(pages, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  FCloseButton = new QPushButton("Close");
  FCloseButton->setObjectName("CloseButton");
  bottom->addWidget(FCloseButton);
  main->addLayout(bottom);
  resize(680, 480);

  connect(FEditButton, &QPushButton::clicked, this, [this] { EditCurrentSlot(); });
  connect(FClearButton, &QPushButton::clicked, this, [this] { ClearCurrentSlot(); });
  connect(FGrid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { EditCurrentSlot(); });
  connect(FCloseButton, &QPushButton::clicked, this, [this] { close(); });
  FGrid->setCurrentCell(0, 0);
}

bool TAnalyzerSettingsForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FGrid && Event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(Event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      EditCurrentSlot();
      // True ends the key here; otherwise it would go on to the grid and from there could reach
      // the dialog, where Enter presses a default button.
      return true;
    }
  }
  return QDialog::eventFilter(Watched, Event);
}

void TAnalyzerSettingsForm::Execute() {
  FillGrid();
  ShowModal(*this);
}

void TAnalyzerSettingsForm::FillGrid() {
  for (int r = 0; r < SlotRows; ++r) {
    QStringList cells = {QString::number(r), "", "", "", ""};
    // Rows past the end of the slot list, or all rows without a list, show their number and blank
    // cells.
    if (FSlots && r < FSlots->Count()) {
      const TSlotItem* s = FSlots->Items(r);
      cells = {QString::number(r), QString::fromStdString(s->FileName()), QString::number(s->RecordNumber()),
               QString::number(s->Channel()), QString::fromStdString(s->Name())};
    }
    for (int c = 0; c < 5; ++c) {
      QTableWidgetItem* item = FGrid->item(r, c);
      // A table widget has no item in a cell until one is set. Items are made on the first fill
      // and reused later, so refilling keeps the current row and the selection.
      if (!item) FGrid->setItem(r, c, item = new QTableWidgetItem);
      item->setText(cells[c]);
    }
  }
}

int TAnalyzerSettingsForm::CurrentSlot() const {
  const int r = FGrid->currentRow();
  // The grid can have more rows than there are slots, so a valid row may still have no slot; -1
  // then makes the callers do nothing. A result of 0 or more also proves that FSlots is not null.
  return FSlots && r >= 0 && r < FSlots->Count() ? r : -1;
}

void TAnalyzerSettingsForm::EditCurrentSlot() {
  const int slot = CurrentSlot();
  if (slot < 0 || !FOpenSignal) return;
  RunGuarded([&] { FOpenSignal->Execute(FSlots->Items(slot)); });
  FillGrid();
}

void TAnalyzerSettingsForm::ClearCurrentSlot() {
  const int slot = CurrentSlot();
  if (slot < 0) return;
  FSlots->Items(slot)->Clear();
  FillGrid();
}

}  // namespace kalvo
