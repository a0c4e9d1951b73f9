// TKalGridView: the lines of a named parameter set (bands, filter bands, sounds) one row each,
// with check marks, in a report-style list; a combo box lists the sets by name. The form that
// uses it owns the edit controls of one line; the view tells it through its events when to show
// a line in them and when to store them back into a line, and manages the sets and the lines.
#pragma once

#include <QPointer>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

class QComboBox;

namespace kalvo {

class TStreamTemplates;
class TStreamedList;

/// Line LineIndex of the current set, shown in row Item.
using TOnLineDefinition = std::function<void(QWidget* Sender, int LineIndex, QTreeWidgetItem* Item)>;
using TOnUpdateEdits = std::function<void(QWidget* Sender, int LineIndex, QTreeWidgetItem* Item)>;

class TKalGridView : public QTreeWidget {
public:
  explicit TKalGridView(QWidget* Parent = nullptr);
  ~TKalGridView() override;

  QComboBox* ComboBox() const { return FComboBox; }
  /// The combo box that lists the sets; the view takes over its change event.
  void SetComboBox(QComboBox* Value);
  TStreamTemplates* Templates() const { return FTemplates; }
  /// Binds the sets (not owned).
  void SetTemplates(TStreamTemplates* Templates) { FTemplates = Templates; }

  /// Asks for a name and starts an empty set of it.
  void NewTemplate();
  /// Asks for a name and saves a copy of the current set under it.
  void SaveTemplateAs();
  /// Deletes the set chosen in the combo box.
  void DeleteTemplate();
  /// Shows the lines of the set chosen in the combo box (also its change handler).
  void LoadTemplate();

  /// AppendLine(True): the form's line definition creates the line from its controls.
  void AddLine() { AppendLine(true); }
  /// Adds a checked row and selects it; raises "Define template name first." without a set.
  void AppendLine(bool Define);
  /// Deletes the selected line (the last one when none is selected).
  void DeleteLine();
  /// Shows every line in the edit controls in turn, the selected one last.
  void UpdateLines();
  /// Row Item's check mark, caption (its 1-based index) and texts.
  void SetLineTexts(QTreeWidgetItem* Item, bool Checked, const std::vector<std::string>& Texts);
  /// Moves the selected line onto row TargetIndex (what dropping a dragged row does).
  void DragDrop(int TargetIndex);
  /// Index of the selected row, -1 when none.
  int SelectedIndex() const;

  void DisableEvents(bool& Saved);
  void EnableEvents(bool& Saved);
  void RestoreEvents(bool Saved) { FEventsEnabled = Saved; }
  bool EventsEnabled() const { return FEventsEnabled; }

  /// Store the edit controls into line LineIndex.
  TOnLineDefinition OnKalLineDefinition;
  /// Show line LineIndex in the edit controls.
  TOnUpdateEdits OnKalUpdateEdits;
  /// The rows were rebuilt from a set: the form fills their texts.
  std::function<void(QWidget* Sender)> OnKalDataIsDirty;

protected:
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

private:
  void SelectionChanged(const QItemSelection& Selected, const QItemSelection& Deselected);
  void SelectRow(int Index);
  void Renumber();
  TStreamedList* Lines() const;

  QPointer<QComboBox> FComboBox;
  QMetaObject::Connection FComboConnection;
  TStreamTemplates* FTemplates = nullptr;
  bool FEventsEnabled = true;
  bool FDestroying = false;
};

}  // namespace kalvo
