// The processing settings dialog: how many cores the native libraries use, aggressive threading,
// and the folders of overview files and work files (with buttons that empty them).
#pragma once

#include <QDialog>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTabWidget;

namespace kalvo {

class TFileAnalyzerAppState;
class TKalFloatEdit;

class TProcessingSettingsForm : public QDialog {
public:
  /// State: the settings edited (not owned).
  explicit TProcessingSettingsForm(TFileAnalyzerAppState* State);

  /// Shows the first page filled from the state and the native thread count; after OK the
  /// folders (existing ones only), the thread count and the threading mode are applied. True
  /// after OK.
  bool Execute();

  QTabWidget* PageControl() const { return FPages; }
  QLabel* CpuCoreCountLabel() const { return FCoreLabel; }
  QLabel* CPUCacheSizeLabel() const { return FCacheLabel; }
  TKalFloatEdit* CoreCountEdit() const { return FCoreCountEdit; }
  QCheckBox* MultiThreadingBox() const { return FMultiThreadingBox; }
  QLineEdit* PeakDirEdit() const { return FPeakDirEdit; }
  QLineEdit* WorkDirEdit() const { return FWorkDirEdit; }
  QToolButton* PeakDirButton() const { return FPeakDirButton; }
  QToolButton* WorkDirButton() const { return FWorkDirButton; }
  QPushButton* ClearPeakFilesButton() const { return FClearPeakButton; }
  QPushButton* ClearWorkFilesButton() const { return FClearWorkButton; }
  QPushButton* OKButton() const { return FOKButton; }
  QPushButton* CancelButton() const { return FCancelButton; }

private:
  /// The user picks any file inside the wanted folder; Edit takes that file's folder.
  void ChooseFolder(QLineEdit* Edit);
  /// After the user's confirmation: the state takes the edit's folder, whose files go.
  void ClearFolder(const char* What, QLineEdit* Edit, void (TFileAnalyzerAppState::*SetPath)(const std::string&),
                   void (TFileAnalyzerAppState::*ClearFiles)());

  TFileAnalyzerAppState* FState;
  QTabWidget* FPages;
  QLabel* FCoreLabel;
  QLabel* FCacheLabel;
  TKalFloatEdit* FCoreCountEdit;
  QCheckBox* FMultiThreadingBox;
  QLineEdit* FPeakDirEdit;
  QLineEdit* FWorkDirEdit;
  QToolButton* FPeakDirButton;
  QToolButton* FWorkDirButton;
  QPushButton* FClearPeakButton;
  QPushButton* FClearWorkButton;
  QPushButton* FOKButton;
  QPushButton* FCancelButton;
};

}  // namespace kalvo
