// The slot configuration dialog: all 32 slots in a grid (file, record, channel, name); a slot is
// edited in the file selection dialog or cleared.
#pragma once

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace kalvo {

class TOpenSignalForm;
class TSlotList;

class TAnalyzerSettingsForm : public QDialog {
public:
  /// Slots: the slots listed; OpenSignal: the dialog that edits one (both not owned).
  TAnalyzerSettingsForm(TSlotList* Slots, TOpenSignalForm* OpenSignal);

  /// Fills the grid and shows the dialog modally.
  void Execute();
  /// Row r (1..32) shows slot r-1: its number, file, record, channel and name.
  void FillGrid();
  /// Edits the slot of the current row in the file selection dialog, then fills the grid again.
  void EditCurrentSlot();
  /// Frees the slot of the current row (its name and colour stay), then fills the grid again.
  void ClearCurrentSlot();

  QTableWidget* SlotDefGrid() const { return FGrid; }
  QPushButton* EditButton() const { return FEditButton; }
  QPushButton* ClearButton() const { return FClearButton; }
  QPushButton* CloseButton() const { return FCloseButton; }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  /// The slot of the current row; -1 on the heading or nowhere.
  int CurrentSlot() const;

  TSlotList* FSlots;
  TOpenSignalForm* FOpenSignal;
  QTableWidget* FGrid;
  QPushButton* FEditButton;
  QPushButton* FClearButton;
  QPushButton* FCloseButton;
};

}  // namespace kalvo
