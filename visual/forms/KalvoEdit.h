// TKalvoEditForm ("View values"): a window that shows the values of a vector or matrix in a grid,
// lets the user edit and reshape them, apply simple operations, copy and paste them as text, and
// load and save them as matrix, vector, text and MatrixMarket files. ViewVector opens it on a
// copy of a vector; a modal, editable editor writes the values back when it closes.
//
// Other units add commands to its "Chart" menu through the extension list (RegisterEditTeeItem):
// each item's handlers receive the menu action; EditFormOfAction gives the editor behind it and
// TKalvoEditForm::Kal the values it holds.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace kalvo {

class TVec;
class TKal;
class TKalvoGrid;
class TKalvoEditForm;

/// Handler of an extension item; Action is the menu action that shows the item.
using TKalEditTeeEvent = std::function<void(QAction* Action)>;

/// One command of the editor's "Chart" menu: a caption, an execute and an update handler.
class TKalEditTeeItem {
public:
  virtual ~TKalEditTeeItem() = default;
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value) { FCaption = Value; }
  const TKalEditTeeEvent& OnExecute() const { return FOnExecute; }
  void SetOnExecute(TKalEditTeeEvent Value) { FOnExecute = std::move(Value); }
  /// Runs whenever the editor updates its actions (enabling, caption).
  const TKalEditTeeEvent& OnUpdate() const { return FOnUpdate; }
  void SetOnUpdate(TKalEditTeeEvent Value) { FOnUpdate = std::move(Value); }

private:
  std::string FCaption;
  TKalEditTeeEvent FOnExecute;
  TKalEditTeeEvent FOnUpdate;
};

using TKalEditTeeItems = std::vector<std::unique_ptr<TKalEditTeeItem>>;

/// Appends Item to the process-wide extension list (created on the first registration).
void RegisterEditTeeItem(std::unique_ptr<TKalEditTeeItem> Item);
/// Appends a new item of class T.
template <class T> void RegisterEditTeeItem() { RegisterEditTeeItem(std::make_unique<T>()); }
/// Frees and removes the first item; the list is freed when it becomes empty.
void UnregisterEditTeeItem();
/// The extension list; nil while none exists.
const TKalEditTeeItems* EditTeeItems();

/// The values editor that Action belongs to; nil for any other action.
TKalvoEditForm* EditFormOfAction(const QAction* Action);

/// Opens a values editor without owner on a copy of Vec (Length rows, one column). Modal: the call
/// returns when the editor closed (an editable one has then written its values into Vec) and
/// gives nil; otherwise it returns the open editor, which never changes Vec.
TKalvoEditForm* ViewVector(TVec& Vec, const std::string& Caption, bool Modal, bool Editable, bool StayOnTop);

class TKalvoEditForm : public QWidget {
public:
  TKalvoEditForm();
  ~TKalvoEditForm() override;

  /// Applies the options and the stored settings and shows the values, modal or not. Modal runs
  /// until the editor closed; the editor is then gone.
  void ShowValues(const std::string& Caption, bool Modal, bool Editable, bool StayOnTop);
  /// Grid dimensions from the matrix, repaint, and the actions' enabled states.
  void Refresh();

  /// The values the editor shows and edits (owned; a vector is held as one column).
  TKal* Kal() const { return FKal.get(); }
  TKalvoGrid* Grid() const { return FGrid; }
  /// The values came from a vector (ViewVector).
  bool IsVector() const { return FIsVector; }
  /// Separator of the values in text (a tab at creation).
  const std::string& Delimiter() const { return FDelimiter; }
  /// Width of the value columns.
  int ColumnWidth() const { return FColumnWidth; }
  /// The action of this name ("ALoad", "ASave", ..., "ChartRowsAction"); nil when none.
  QAction* Action(const std::string& Name) const;
  QMenuBar* MenuBar() const { return FMenuBar; }
  QMenu* ChartMenu() const { return FChartMenu; }

  // The commands of the menu (each ends with Refresh).
  void ALoadExecute();
  void ASaveExecute();
  void ACopyExecute();
  void ACopyRealExecute();
  void APasteExecute();
  void APasteComplexExecute();
  void ASizeExecute();
  void ASetZeroExecute();
  void ARealPartExecute();
  void AImagPartExecute();
  void ATranspExecute();
  void AAdjungExecute();
  void AMagExecute();
  void AColWidthExecute();
  void AStrFmtExecute();
  void ASetDelimiterExecute();
  /// Enabled states of the actions; the extension items' update handlers.
  void UpdateActions();

protected:
  void closeEvent(QCloseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

private:
  friend TKalvoEditForm* ViewVector(TVec&, const std::string&, bool, bool, bool);
  QAction* AddAction(QMenu* Menu, const char* Name, const char* Caption, const char* Shortcut,
                     void (TKalvoEditForm::*Handler)());
  void BuildMenus();
  void InstallTeeItems();
  void ReadSettings();
  void WriteSettings();
  void SetDelimiterText(const std::string& Answer);
  /// The values as text lines, each value written exactly.
  std::string ValuesText(const TKal& Values) const;
  /// Parses text lines into the matrix (unchanged when a line does not parse).
  void ParseText(const std::string& Text);

  std::unique_ptr<TKal> FKal;
  TKalvoGrid* FGrid;
  QMenuBar* FMenuBar;
  QMenu* FChartMenu = nullptr;
  TVec* FSource = nullptr;
  bool FIsVector = false;
  bool FModal = false;
  std::string FDelimiter = "\t";
  int FColumnWidth = 64;
  std::string FLastSaveDir;
  std::string FLastOpenDir;
  int FOpenFilterIndex = 1;
  int FSaveFilterIndex = 1;
  std::string FDefaultExt;
  int FFormStyle = 0;
};

}  // namespace kalvo
