// "Time domain signal analysis": the editor form of the time-domain analyzer. Every setting goes
// straight into the analyzer (and, with "Live", makes it recompute); the "Info" page shows the
// chosen statistics of its output after every analysis; the "Report" page edits its text report.
#pragma once

#include <memory>

#include "visual/forms/EditorForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kalvo {

class TKalFloatEdit;
class TOscilan;

class TTimeAnaForm : public TKalEditorForm {
public:
  TTimeAnaForm();
  ~TTimeAnaForm() override;

  /// Makes Analyzer the edited component and shows its settings; with KeepBackup the backup that
  /// Cancel restores is taken from it first.
  void LoadAnalyzer(TOscilan* Analyzer, bool KeepBackup);
  /// LoadAnalyzer with a backup, then Live as given; "Continuous" passes its check mark on.
  void BindComponent(TKalComponent* Component, bool Live) override;
  TAnalysis* EditedComponent() const override;

  void SetLive(bool Value);
  void SetContinuous(bool Value);
  /// Refreshes the "Info" page from the analyzer's output.
  void UpdateInfo();

  QTabWidget* PageControl() const { return FPages; }

protected:
  void RestoreBackup() override;
  void FormClosed() override;

private:
  void BuildParameters(QWidget* Page);
  void BuildInfo(QWidget* Page);
  void BuildReport(QWidget* Page);
  void LiveUpdate();
  void CopyReport();

  std::unique_ptr<TOscilan> FBackup;
  TOscilan* FAnalyzer = nullptr;
  QTabWidget* FPages;
  QComboBox *FTransformBox, *FIntDiffBox, *FWindowBox, *FAutocorrBox;
  QCheckBox* FRemoveDCBox;
  TKalFloatEdit *FScaleEdit, *FRotationEdit, *FSidelobeAttEdit, *FTaps1Edit, *FTaps2Edit;
  QCheckBox *FMeanBox, *FStdDevBox, *FRMSBox, *FPeakBox, *FCRESTBox, *FSkewnessBox, *FKurtosisBox, *FMinbox, *FMaxBox;
  QLabel *FFSLabel, *FBandwidthLabel, *FSamplesAnaLabel, *FSignalLenLabel;
  std::vector<QCheckBox*> FReportBoxes;
  QLineEdit *FTimeFormatEdit, *FAmpltFormatEdit;
  QPushButton* FReportButton;
  QAction *FLive1, *FContinuous1;
};

}  // namespace kalvo
