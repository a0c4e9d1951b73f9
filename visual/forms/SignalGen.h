// "Signal Generator/Mixer/Modulator": the editor form of the signal generator. It lists the lines
// of the generator's current formula template (signal sources and the operators that combine
// them), edits the selected line with controls labelled after its type, manages the templates,
// restarts the time of one line or of all, and shows the generator's status message (a formula
// that does not evaluate reports its error there).
#pragma once

#include <array>
#include <memory>

#include "signal/tools/Analysis.h"
#include "visual/forms/EditorForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QTreeWidgetItem;

namespace kalvo {

class TKalFloatEdit;
class TKalGridView;
class TSignalGenerator;
struct TFuncSignalRecord;

class TSignalGenForm : public TKalEditorForm {
public:
  TSignalGenForm();
  ~TSignalGenForm() override;

  /// Makes Generator the edited component and shows its current template; with KeepBackup the
  /// backup that Cancel restores is taken first. Loading writes nothing into the generator.
  void LoadGenerator(TSignalGenerator* Generator, bool KeepBackup);
  /// LoadGenerator with a backup, "Continuous" from the generator, then Live as given.
  void BindComponent(TKalComponent* Component, bool Live) override;
  TAnalysis* EditedComponent() const override;

  void SetLive(bool Value);
  void SetContinuous(bool Value);

  /// Stores the controls into the selected line and loads it into the generator.
  void StoreSelectedLine();
  /// The generator's status message (its display update while the form edits it).
  void UpdateMessage();

  TKalGridView* SignalBox() const { return FSignalBox; }

protected:
  void RestoreBackup() override;
  void FormClosed() override;

private:
  void BuildTop();
  void BuildLines(QWidget* Panel);
  void BuildSource(QWidget* Panel);
  void BindControls();

  TFuncSignalRecord* Line(int Index) const;
  int LineCount() const;
  /// Parameters 0 .. Count-1 shown with these captions; the other edits hidden, their captions empty.
  void ShowParameters(std::initializer_list<const char*> Captions);
  void ShowSignalLayout();
  void ShowOperatorLayout();
  void ReadSignalLine(TFuncSignalRecord& L);
  void ReadOperatorLine(TFuncSignalRecord& L);
  void ReadParameters(TFuncSignalRecord& L, int Count);
  void SignalBoxKalLineDefinition(int LineIndex, QTreeWidgetItem* Item);
  void SignalBoxKalUpdateEdits(int LineIndex, QTreeWidgetItem* Item);
  void SetRowTexts(int LineIndex, QTreeWidgetItem* Item);
  void Edit0xExit();
  void Edit0xChange();
  void LiveUpdate();
  /// The generator reloads every line at its next block (after rows were added or deleted).
  void LinesChanged();
  void AddSignalButtonClick(bool Operator);
  void ResyncButtonClick();
  void LoadSettings();

  std::unique_ptr<TSignalGenerator> FBackup;
  TSignalGenerator* FGenerator = nullptr;
  bool FLoading = false;

  QComboBox* FTemplateCombo;
  TKalGridView* FSignalBox;
  QComboBox *FSignalTypeBox, *FOpBox;
  QCheckBox *FCplxCheckBox, *FContinuousBox;
  std::array<TKalFloatEdit*, 7> FEdits{};
  std::array<QLabel*, 7> FLabels{};
  QLabel* FMessageLabel;
  QAction *FLive1, *FContinuous1;
};

}  // namespace kalvo
