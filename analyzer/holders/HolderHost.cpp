/*
 * Shows a run's progress on a position panel by keeping the slider at 0 and widening its span up
 * to 100; without a panel these calls do nothing, while cursor and messages still work.
 */
#include "analyzer/holders/HolderHost.h"

#include <QApplication>
#include <QCursor>

#include "platform/qt/MessageService.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {

void TPanelHolderHost::ProgressStart(const std::string& Caption, bool Show) {
  if (!FPanel) return;
  FPanel->SetSliderMin(0);
  FPanel->SetSliderMax(100);
  FPanel->SetSliderPosition(0);
  FPanel->SetSliderSpan(0);
  FPanel->SetCaption(Caption);
  if (Show) FPanel->setVisible(true);
}

void TPanelHolderHost::Progress(const std::string& Caption, double Percent, bool Show) {
  if (!FPanel) return;
  FPanel->SetSliderSpan(Percent);
  FPanel->SetCaption(Caption);
  if (Show) FPanel->setVisible(true);
}

void TPanelHolderHost::ProgressEnd() {
  if (FPanel) FPanel->setVisible(false);
}

void TPanelHolderHost::WaitCursor(bool On) {
  // Qt stacks override cursors, so each call with On needs one without it.
  if (On) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
}

void TPanelHolderHost::Message(const std::string& Text, bool Warning) {
  if (Warning) MessageDlg(Text, mtWarning, mbOK);
  else ShowMessage(Text);
}

}  // namespace kalvo
