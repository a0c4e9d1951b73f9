/*
 * Builds a one-edit window for the refresh rate and keeps the recorder state in step with it.
 * ShowConfig loads the state's rate into the edit. A committed edit runs
 * DisplayUpdateFreqEditChange, which writes the state first and calls the change handler second,
 * so that the handler can read the new rate from the state.
 */
#include "recorder/dialogs/DisplayConfiguration.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/EventSemantics.h"
#include "platform/qt/HandleException.h"
#include "recorder/app/AppConfigVantrel.h"
#include "recorder/dialogs/DialogEdits.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/forms/FormBuilder.h"

namespace kalvo {

TDisplayConfigurationForm::TDisplayConfigurationForm(TRecorderAppState* State, QWidget* Parent)
    : QDialog(Parent), FState(State) {
  setObjectName("DisplayConfigurationForm");
  setWindowTitle("Display configuration");
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
  setModal(false);
  auto* main = new QVBoxLayout(this);
  auto* group = new QGroupBox("Display update");
  auto* row = new QHBoxLayout(group);
  // The limits allow one refresh every 5 s (0.2 Hz) up to one every 50 ms (20 Hz).
  FEdit = MakeFloatEdit({.Name = "DisplayUpdateFreqEdit", .MinValue = "0.2", .MaxValue = "20", .Value = "10",
                         .Increment = "0.2", .ReFormat = "0.0"});
  row->addWidget(new QLabel("Display update frequency:"));
  row->addWidget(FEdit);
  row->addWidget(new QLabel("[Hz]"));
  main->addWidget(group);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  FCloseButton = new QPushButton("Close");
  FCloseButton->setObjectName("Button1");
  buttons->addWidget(FCloseButton);
  main->addLayout(buttons);

  BindCommit(FEdit, [this] { RunGuarded([this] { DisplayUpdateFreqEditChange(); }); });
  connect(FCloseButton, &QPushButton::clicked, this, &QDialog::close);
}

void TDisplayConfigurationForm::ShowConfig() {
  FEdit->SetPosition(FState->DisplayUpdateFreq());
  // A window already open is only raised, with its edit set to the state's rate.
  if (!isVisible()) show();
  raise();
}

void TDisplayConfigurationForm::DisplayUpdateFreqEditChange() {
  // The state's own rate is passed as Current, so a rate of 0.26 that the edit shows as 0.3 is not
  // written back rounded.
  FState->SetDisplayUpdateFreq(static_cast<float>(EditValue(*FEdit, FState->DisplayUpdateFreq())));
  if (FChangeHandler) FChangeHandler();
}

}  // namespace kalvo
