// The progress window of TKalProgressDialog: a small stay-on-top tool window with a Cancel button
// above a progress bar, shown while a run goes on.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "signalio/progress/ProgressDialog.h"

class QPushButton;
class QProgressBar;

namespace kalvo {

/// The window; while shown, the application's other windows are disabled.
class TKalProgressForm : public QWidget, public TProgressWindow {
public:
  TKalProgressForm();
  void Show() override;
  void Close() override;
  void SetRange(int Min, int Max) override;
  void SetPosition(int Position) override;
  QPushButton* CancelButton() const { return FButton; }
  QProgressBar* ProgressBar() const { return FBar; }

private:
  QPushButton* FButton;
  QProgressBar* FBar;
  std::vector<QWidget*> FDisabled;  // windows to enable again
};

/// Makes every new progress dialog use TKalProgressForm as its window.
void InstallProgressForm();

}  // namespace kalvo
