// Base of the component editor forms: the pages above a tool bar with "OK", "Cancel", the
// "Options" drop-down menu and "Update"; the menu's window items ("Stay on top", "Dock") and the
// settings-file items; the Cancel flag and the closing steps every editor form shares.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "numeric/storage/AbstractKalvo.h"
#include "platform/qt/MessageService.h"

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace kalvo {

class TAnalysis;
class TKalComponent;

/// How the form can be dragged: as a window, or into dock sites.
enum TDragKind { dkDrag, dkDock };

class TKalEditorForm : public QWidget {
public:
  /// Caption, tool bar and an empty options menu; the form frees itself when closed.
  explicit TKalEditorForm(const std::string& Caption);

  /// Binds the form to Component, keeping a backup for Cancel, and applies the opening dialog's
  /// options. Editor dialogs call it before the form is shown.
  virtual void BindComponent(TKalComponent* Component, bool Live) = 0;
  /// The edited component, nil when none.
  virtual TAnalysis* EditedComponent() const = 0;

  QToolBar* EditBar() const { return FEditBar; }
  QToolButton* OKButton() const { return FOKButton; }
  QToolButton* CancelButton() const { return FCancelButton; }
  QToolButton* OptionsButton() const { return FOptionsButton; }
  QToolButton* UpdateButton() const { return FUpdateButton; }
  QMenu* WindowEditMenu() const { return FWindowEditMenu; }
  /// Shows or hides "Update" (a tool bar shows its buttons through their actions).
  void SetUpdateButtonVisible(bool Value);
  bool UpdateButtonVisible() const;
  /// The menu item with this caption (without '&'), nil when none.
  QAction* MenuItem(const std::string& Caption) const;

  /// "Stay on top" shows Value; the window stays above the others or not.
  void SetStayOnTop(bool Value);
  /// "Dock" shows Value; the form can be docked or only dragged.
  void SetDock(bool Value);
  /// The window style alone (what the opening dialog sets).
  void SetStayOnTopStyle(bool Value);
  bool StayOnTopStyle() const;
  TDragKind DragKind() const { return FDragKind; }
  void SetDragKind(TDragKind Value) { FDragKind = Value; }

  /// The opening dialog's relay of parameter changes; forms call it with the edited component.
  void SetOnParameterUpdate(TNotifyEvent Callback) { FOnParameterUpdate = std::move(Callback); }
  const TNotifyEvent& OnParameterUpdate() const { return FOnParameterUpdate; }

  bool Cancelled() const { return FCancelled; }
  /// mrOk or mrCancel once the form closed; mrNone before.
  TModalResult ModalResult() const { return FModalResult; }

protected:
  /// The area above the tool bar.
  QVBoxLayout* Body() const { return FBody; }
  /// Places the tool bar below the body; derived constructors call it last, so that its buttons
  /// come last in the tab order.
  void FinishForm();
  /// Appends a menu item; checkable items toggle before Handler runs.
  QAction* AddMenuItem(const std::string& Caption, bool Checkable, bool Checked, std::function<void()> Handler);
  void AddMenuSeparator();
  /// "Stay on top" and "Dock" (checked when DockChecked).
  void AddWindowItems(bool DockChecked);
  /// "Save settings..." and "Load settings..."; after a load, Reload runs.
  void AddSettingsItems(std::function<void()> Reload);
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  /// Cancel: sets the flag and closes.
  void CancelClick();
  /// The closing steps: restore from the backup when cancelled, then FormClosed.
  virtual void RestoreBackup() = 0;
  /// After the result is known: the form's own closing steps.
  virtual void FormClosed() = 0;
  void closeEvent(QCloseEvent* Event) override;
  /// Runs Handler with errors shown through the message service.
  static std::function<void()> Guard(std::function<void()> Handler);

  bool FCancelled = false;
  TNotifyEvent FOnParameterUpdate;

private:
  QVBoxLayout* FMain;
  QVBoxLayout* FBody;
  QToolBar* FEditBar;
  QToolButton* FOKButton;
  QToolButton* FCancelButton;
  QToolButton* FOptionsButton;
  QToolButton* FUpdateButton;
  QAction* FUpdateAction;
  QMenu* FWindowEditMenu;
  QAction* FStayOnTop1 = nullptr;
  QAction* FDock1 = nullptr;
  TDragKind FDragKind = dkDrag;
  TModalResult FModalResult = mrNone;
  bool FClosing = false;
};

}  // namespace kalvo
