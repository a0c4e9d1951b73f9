// The slots-to-chart dialog: which slots a chart shows, whether its legend is visible, and
// whether its series take the colours of the paired chart's series. The caller fills the list and
// the legend box before Execute and reads them after.
#pragma once

#include <QDialog>
#include <string>

class QCheckBox;
class QPushButton;
class QTreeWidget;

namespace kalvo {

class TSlotsToChartForm : public QDialog {
public:
  TSlotsToChartForm();

  /// Clears the OK flag and "Get series colors from paired chart", runs modally; true after OK.
  bool Execute();
  /// Empties the list.
  void ClearRows();
  /// Appends a row: slot number, name and file, checked when the chart shows the slot.
  void AddRow(int Slot, const std::string& Title, const std::string& FileName, bool Checked);
  int RowCount() const;
  /// The slot number of row Row, and whether it is checked.
  int RowSlot(int Row) const;
  bool RowChecked(int Row) const;
  void SetRowChecked(int Row, bool Checked);

  QTreeWidget* ListView() const { return FList; }
  QCheckBox* LegendIsVisibleBox() const { return FLegendBox; }
  QCheckBox* PairedColorsBox() const { return FPairedBox; }
  QPushButton* OKButton() const { return FOK; }
  QPushButton* CloseButton() const { return FClose; }
  bool OKFlag() const { return FOKFlag; }

private:
  QTreeWidget* FList;
  QCheckBox* FLegendBox;
  QCheckBox* FPairedBox;
  QPushButton* FClose;
  QPushButton* FOK;
  bool FOKFlag = false;
};

}  // namespace kalvo
