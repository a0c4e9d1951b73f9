/*
 * Builds the frame shared by the component editors and runs their closing sequence. A derived
 * constructor fills Body(), adds its menu items and calls FinishForm last; the menu handlers run
 * through Guard, so their errors are reported instead of leaving a Qt slot. OK closes the form
 * directly, while Cancel first sets FCancelled. Both end in closeEvent, which sets the result,
 * restores the backup if cancelled and then calls FormClosed, after which the form deletes itself.
 */
#include "visual/forms/EditorForm.h"

#include <QCloseEvent>
#include <algorithm>
#include <iterator>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/qt/HandleException.h"
#include "signal/tools/Analysis.h"
#include "visual/dialogs/KalDialog.h"

namespace kalvo {

namespace {
QToolButton* TextButton(QToolBar* Bar, const char* Caption, QAction** Action = nullptr) {
  auto* b = new QToolButton(Bar);
  b->setText(Caption);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // The buttons take focus by Tab but not by a click, so clicking one does not make the edit being
  // typed in lose its focus.
  b->setFocusPolicy(Qt::TabFocus);
  QAction* a = Bar->addWidget(b);
  if (Action) *Action = a;
  return b;
}
}  // namespace

TKalEditorForm::TKalEditorForm(const std::string& Caption) : QWidget(nullptr, Qt::Dialog) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromStdString(Caption));
  FMain = new QVBoxLayout(this);
  FMain->setContentsMargins(6, 6, 6, 4);
  FMain->setSpacing(4);
  FBody = new QVBoxLayout;
  FMain->addLayout(FBody, 1);
  FEditBar = new QToolBar;
  FEditBar->setObjectName("EditBar");
  FOKButton = TextButton(FEditBar, "OK");
  FCancelButton = TextButton(FEditBar, "Cancel");
  FOptionsButton = TextButton(FEditBar, "Options");
  FUpdateButton = TextButton(FEditBar, "Update", &FUpdateAction);
  FWindowEditMenu = new QMenu(FEditBar);
  FOptionsButton->setMenu(FWindowEditMenu);
  FOptionsButton->setPopupMode(QToolButton::InstantPopup);
  QObject::connect(FOKButton, &QToolButton::clicked, this, [this] { close(); });
  QObject::connect(FCancelButton, &QToolButton::clicked, this, [this] { CancelClick(); });
}

std::function<void()> TKalEditorForm::Guard(std::function<void()> Handler) {
  return [h = std::move(Handler)] { RunGuarded(h); };
}

QAction* TKalEditorForm::AddMenuItem(const std::string& Caption, bool Checkable, bool Checked,
                                     std::function<void()> Handler) {
  QAction* a = FWindowEditMenu->addAction(QString::fromStdString(Caption));
  a->setCheckable(Checkable);
  a->setChecked(Checked);
  // triggered comes after a checkable item toggled itself, as a menu item's click toggles first.
  QObject::connect(a, &QAction::triggered, this, Guard(std::move(Handler)));
  return a;
}

void TKalEditorForm::SetUpdateButtonVisible(bool Value) { FUpdateAction->setVisible(Value); }

bool TKalEditorForm::UpdateButtonVisible() const { return FUpdateAction->isVisible(); }

void TKalEditorForm::AddMenuSeparator() { FWindowEditMenu->addSeparator(); }

QAction* TKalEditorForm::MenuItem(const std::string& Caption) const {
  // Qt may hold an '&' in the text as a shortcut mark, so it is removed before comparing.
  for (QAction* a : FWindowEditMenu->actions())
    if (a->text().remove('&').toStdString() == Caption) return a;
  return nullptr;
}

void TKalEditorForm::AddWindowItems(bool DockChecked) {
  FStayOnTop1 = AddMenuItem("Stay on top", true, false, [this] { SetStayOnTop(FStayOnTop1->isChecked()); });
  FDock1 = AddMenuItem("Dock", true, DockChecked, [this] { SetDock(FDock1->isChecked()); });
}

void TKalEditorForm::AddSettingsItems(std::function<void()> Reload) {
  AddMenuItem("Save settings...", false, false, [this] { SaveComponentSettings(EditedComponent()); });
  AddMenuItem("Load settings...", false, false, [this, Reload] {
    if (LoadComponentSettings(EditedComponent())) Reload();
  });
}

void TKalEditorForm::SetStayOnTop(bool Value) {
  // The item is null in forms that did not call AddWindowItems; the window style is still set.
  if (FStayOnTop1) FStayOnTop1->setChecked(Value);
  SetStayOnTopStyle(Value);
}

void TKalEditorForm::SetDock(bool Value) {
  if (FDock1) FDock1->setChecked(Value);
  FDragKind = Value ? dkDock : dkDrag;
}

void TKalEditorForm::SetStayOnTopStyle(bool Value) {
  if (StayOnTopStyle() == Value) return;
  // Has to be read before the flag changes, since the change hides the window and the old state
  // would be lost.
  const bool shown = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, Value);  // hides a shown window
  if (shown) show();
}

bool TKalEditorForm::StayOnTopStyle() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

void TKalEditorForm::CancelClick() {
  // close() delivers the close event before it returns, so the flag must be set first.
  FCancelled = true;
  close();
}

void TKalEditorForm::FinishForm() {
  // Made without parent, the bar joins the tab order here, after the body's controls.
  FMain->addWidget(FEditBar);
}

void TKalEditorForm::closeEvent(QCloseEvent* Event) {
  // A form can receive more than one close event; the flag lets the closing steps run once.
  if (!FClosing) {
    FClosing = true;
    FModalResult = mrOk;
    if (FCancelled) {
      FModalResult = mrCancel;
      // Guarded apart from FormClosed, so a failing restore is reported and the form's own closing
      // steps still run.
      RunGuarded([this] { RestoreBackup(); });
    }
    RunGuarded([this] { FormClosed(); });
  }
  QWidget::closeEvent(Event);
}

}  // namespace kalvo
