/*
 * Builds a modal dialog with a checkable list of slots, two options and the OK and Close buttons.
 * The tree widget itself is the store: AddRow puts the slot number and the check mark into a row's
 * first column, and RowSlot and RowChecked read them back from there. Clicking OK sets a flag that
 * Execute resets before showing the dialog and returns afterwards. Rows stay between runs until
 * ClearRows.
 */
#include "analyzer/chartforms/SlotsToChartForm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/qt/ModalDialogs.h"

namespace kalvo {

TSlotsToChartForm::TSlotsToChartForm() {
  setObjectName("SlotsToChartForm");
  setWindowTitle("Select slots to display in the chart");
  setMinimumSize(480, 250);
  auto* main = new QVBoxLayout(this);
  FList = new QTreeWidget(this);
  FList->setObjectName("ListView");
  FList->setHeaderLabels({"Slot", "Title", "FileName"});
  FList->setRootIsDecorated(false);
  FList->setSelectionBehavior(QAbstractItemView::SelectRows);
  FList->setAlternatingRowColors(true);
  // Grid lines between the cells, as a report-style list shows them.
  FList->setStyleSheet("QTreeWidget::item { border-right: 1px solid #d8d8d8; border-bottom: 1px solid #d8d8d8; }");
  FList->setColumnWidth(0, 60);
  FList->setColumnWidth(1, 150);
  FList->setColumnWidth(2, 350);
  main->addWidget(FList, 1);
  auto* bottom = new QHBoxLayout;
  auto* boxes = new QVBoxLayout;
  FLegendBox = new QCheckBox("Legend is visible", this);
  FLegendBox->setObjectName("LegendIsVisibleBox");
  FPairedBox = new QCheckBox("Get series colors from paired chart", this);
  FPairedBox->setObjectName("PairedColorsBox");
  boxes->addWidget(FLegendBox);
  boxes->addWidget(FPairedBox);
  bottom->addLayout(boxes);
  bottom->addStretch(1);
  FClose = new QPushButton("Close", this);
  FClose->setObjectName("CloseButton");
  FOK = new QPushButton("OK", this);
  FOK->setObjectName("OKButton");
  FOK->setDefault(true);
  bottom->addWidget(FClose, 0, Qt::AlignBottom);
  bottom->addWidget(FOK, 0, Qt::AlignBottom);
  main->addLayout(bottom);
  resize(620, 380);
  connect(FOK, &QPushButton::clicked, this, [this] {
    // Set before accept() ends the modal run, because Execute returns this flag; Close leaves it
    // false.
    FOKFlag = true;
    accept();
  });
  connect(FClose, &QPushButton::clicked, this, [this] { reject(); });
}

bool TSlotsToChartForm::Execute() {
  FOKFlag = false;
  // A tick the caller set before Execute is lost here, while the legend box and the rows keep
  // theirs.
  FPairedBox->setChecked(false);
  ShowModal(*this);
  return FOKFlag;
}

void TSlotsToChartForm::ClearRows() { FList->clear(); }

void TSlotsToChartForm::AddRow(int Slot, const std::string& Title, const std::string& FileName, bool Checked) {
  // Constructing the item with FList as parent appends it and makes the tree its owner, so clear()
  // deletes it.
  auto* item = new QTreeWidgetItem(FList, {QString::number(Slot), QString::fromStdString(Title),
                                           QString::fromStdString(FileName)});
  // Kept as an integer beside the text, so RowSlot need not parse what the cell shows.
  item->setData(0, Qt::UserRole, Slot);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(0, Checked ? Qt::Checked : Qt::Unchecked);
}

int TSlotsToChartForm::RowCount() const { return FList->topLevelItemCount(); }
// Row must be from 0 to RowCount() - 1, since topLevelItem gives null for others.
int TSlotsToChartForm::RowSlot(int Row) const { return FList->topLevelItem(Row)->data(0, Qt::UserRole).toInt(); }
bool TSlotsToChartForm::RowChecked(int Row) const { return FList->topLevelItem(Row)->checkState(0) == Qt::Checked; }
void TSlotsToChartForm::SetRowChecked(int Row, bool Checked) {
  FList->topLevelItem(Row)->setCheckState(0, Checked ? Qt::Checked : Qt::Unchecked);
}

}  // namespace kalvo
