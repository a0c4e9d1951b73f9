/*
 * Writes each control's change straight into the TKalFloatEdit it serves, so OK only closes while
 * Cancel writes back the values LoadFromEdit saved. LoadFromEdit has to run after construction,
 * before the user can act, because the constructor leaves the controls unfilled. FLoading keeps
 * that filling from being taken for user input. FEdit becomes null on closing or through Detach,
 * and FStepEditor in the box is reset so that the box no longer counts this form as open.
 */
#include "visual/edits/KalStepEdit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/EventSemantics.h"
#include "platform/qt/HandleException.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {

// Edit is the Qt parent, so the form is deleted with it at the latest; Qt::Dialog still makes it a
// window of its own.
TKalStepEditForm::TKalStepEditForm(TKalFloatEdit* Edit) : QWidget(Edit, Qt::Dialog), FEdit(Edit) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Edit number properties");

  auto* formats = new QGroupBox("Number formating");
  FRealPartEdit = new QLineEdit;
  FImagPartEdit = new QLineEdit;
  FScientificBox = new QCheckBox("Scientific");
  FAutoSelectBox = new QCheckBox("Auto select");
  auto* fl = new QFormLayout(formats);
  fl->addRow("Real part:", FRealPartEdit);
  fl->addRow("Imag. part:", FImagPartEdit);
  auto* checks = new QHBoxLayout;
  checks->addWidget(FScientificBox);
  checks->addWidget(FAutoSelectBox);
  checks->addStretch();
  fl->addRow(checks);

  auto* step = new QGroupBox("Up/Down step size");
  FIncrementEdit = new QLineEdit;
  auto* sl = new QHBoxLayout(step);
  sl->addWidget(FIncrementEdit);

  FOkButton = new QPushButton("OK");
  FCancelButton = new QPushButton("Cancel");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(FOkButton);
  buttons->addWidget(FCancelButton);

  auto* main = new QVBoxLayout(this);
  main->addWidget(formats);
  main->addWidget(step);
  main->addLayout(buttons);
  setMinimumWidth(260);

  BindClick(FScientificBox, [this] {
    if (FLoading) return;
    const bool on = FScientificBox->isChecked();
    // The masks don't apply to scientific display, so their fields are locked while it is on.
    FRealPartEdit->setEnabled(!on);
    FImagPartEdit->setEnabled(!on);
    FEdit->SetScientific(on);
  });
  BindChange(FRealPartEdit, [this] {
    if (!FLoading) FEdit->SetReFormat(FRealPartEdit->text().toStdString());
  });
  BindChange(FImagPartEdit, [this] {
    if (!FLoading) FEdit->SetImFormat(FImagPartEdit->text().toStdString());
  });
  BindClick(FAutoSelectBox, [this] {
    if (!FLoading) FEdit->SetAutoSelect(FAutoSelectBox->isChecked());
  });
  BindExit(FIncrementEdit, [this] { RunGuarded([this] { IncrementEditChange(); }); });
  // Return applies the step at once, without waiting for the field to lose the focus, and then
  // moves on to OK.
  QObject::connect(FIncrementEdit, &QLineEdit::returnPressed, this, [this] {
    RunGuarded([this] { IncrementEditChange(); });
    FOkButton->setFocus();
  });
  QObject::connect(FOkButton, &QPushButton::clicked, this, [this] { close(); });
  QObject::connect(FCancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
}

TKalStepEditForm::~TKalStepEditForm() {
  // Matters when the form is destroyed without having been closed. After closeEvent or Detach
  // FEdit is null and the box is not touched.
  if (FEdit && FEdit->FStepEditor == this) FEdit->FStepEditor = nullptr;
}

void TKalStepEditForm::LoadFromEdit() {
  // Setting the controls below can set off the handlers bound in the constructor. With the flag up
  // they return early, so half-loaded settings don't flow back into the box.
  FLoading = true;
  FOldScientific = FEdit->Scientific();
  FOldReFormat = FEdit->ReFormat();
  FOldImFormat = FEdit->ImFormat();
  FOldAutoSelect = FEdit->AutoSelect();
  FOldIncrement = FEdit->Increment();
  FScientificBox->setChecked(FOldScientific);
  // The Scientific handler does nothing during loading, so the mask fields are enabled or locked
  // here by hand.
  FRealPartEdit->setEnabled(!FOldScientific);
  FImagPartEdit->setEnabled(!FOldScientific);
  FRealPartEdit->setText(QString::fromStdString(FOldReFormat));
  FImagPartEdit->setText(QString::fromStdString(FOldImFormat));
  FAutoSelectBox->setChecked(FOldAutoSelect);
  FIncrementEdit->setText(QString::fromStdString(FOldIncrement));
  FLoading = false;
}

void TKalStepEditForm::IncrementEditChange() {
  // Leaving the field can also be a result of the form closing, when FEdit is already null.
  if (!FEdit) return;
  const std::string typed = FIncrementEdit->text().toStdString();
  FEdit->SetIncrement(typed);
  // The box's own reading of the text (rounded, 0 made 1) is shown where it differs.
  if (FEdit->Increment() != typed) FIncrementEdit->setText(QString::fromStdString(FEdit->Increment()));
}

void TKalStepEditForm::CancelButtonClick() {
  if (FEdit) {
    // The box must be restored before close(), since closeEvent clears FEdit. A step applied
    // earlier on leaving the increment field is overwritten here too.
    FEdit->SetAutoSelect(FOldAutoSelect);
    FEdit->SetScientific(FOldScientific);
    FEdit->SetReFormat(FOldReFormat);
    FEdit->SetImFormat(FOldImFormat);
    FEdit->SetIncrement(FOldIncrement);
  }
  close();
}

void TKalStepEditForm::closeEvent(QCloseEvent* Event) {
  // Closed, the form serves nobody: it may outlive the box until its deferred deletion.
  if (FEdit && FEdit->FStepEditor == this) FEdit->FStepEditor = nullptr;
  // Deletion is deferred after a close, and the box may open another form or go away in the
  // meantime. With FEdit null, the later destructor can't disturb either.
  FEdit = nullptr;
  QWidget::closeEvent(Event);
}

void TKalStepEditForm::keyPressEvent(QKeyEvent* Event) {
  // A plain QWidget, unlike QDialog, gives Escape no meaning, so it is mapped to Cancel here.
  if (Event->key() == Qt::Key_Escape) {
    CancelButtonClick();
    return;
  }
  QWidget::keyPressEvent(Event);
}

}  // namespace kalvo
