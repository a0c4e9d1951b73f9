// The file selection dialog: binds a signal file, record, channel, scale, name and colour to a
// slot, shows what the file holds, and for raw formats describes the samples (written to the
// file's ".header"). Cancel gives the slot back exactly as it was.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kalvo {

class TKalFloatEdit;
class TSignalRead;
class TSlotItem;

class TOpenSignalForm : public QDialog {
public:
  TOpenSignalForm();
  ~TOpenSignalForm() override;

  /// Makes Slot the edited slot, checks "Use file name" and lets the user choose a file; with a
  /// file chosen, Execute; false when the choice was cancelled.
  bool OpenNew(TSlotItem* Slot);
  /// Edits Slot modally; true after OK. False at once without a slot. Whatever the outcome, the
  /// slot then takes the file's precision, complexity, rate and channel count, and a raw file's
  /// description is written to its ".header".
  bool Execute(TSlotItem* Slot);
  /// Lets the user choose a file for the edited slot; true when one was chosen.
  bool Browse();
  /// Shows what the private reader found in the file.
  void RefreshFileInfo();
  /// The folder the file choice starts in.
  void SetInitialFolder(const std::string& Folder) { FInitialFolder = Folder; }
  const std::string& InitialFolder() const { return FInitialFolder; }

  /// The file filter of the choice; entry 8 ("All known file extensions") is proposed.
  static const char* FileFilter();

  TSignalRead* Reader() const { return FReader.get(); }
  TSlotItem* BackupSlot() const { return FBackupSlot.get(); }
  QLineEdit* FileEdit() const { return FFileEdit; }
  QLabel* FormatLabel() const { return FFormatLabel; }
  QLabel* TotalRecordsLabel() const { return FTotalRecordsLabel; }
  QLabel* FileSizeLabel() const { return FFileSizeLabel; }
  TKalFloatEdit* RecordNumberEdit() const { return FRecordNumberEdit; }
  TKalFloatEdit* ChannelNumberEdit() const { return FChannelNumberEdit; }
  TKalFloatEdit* ScaleFactorEdit() const { return FScaleFactorEdit; }
  QLineEdit* SeriesTitleEdit() const { return FSeriesTitleEdit; }
  QCheckBox* UseFileNameForSlotBox() const { return FUseFileNameBox; }
  QFrame* ColorSwatch() const { return FShape; }
  QGroupBox* RawFormatPanel() const { return FRawFormatPanel; }
  QComboBox* PrecisionBox() const { return FPrecisionBox; }
  QComboBox* SamplingFrequencyBox() const { return FSamplingFrequencyBox; }
  TKalFloatEdit* ChannelCountEdit() const { return FChannelCountEdit; }
  QCheckBox* ComplexBox() const { return FComplexBox; }
  QToolButton* BrowseButton() const { return FBrowseButton; }
  QPushButton* OKButton() const { return FOKButton; }
  QPushButton* CancelButton() const { return FCancelButton; }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void BuildControls();
  void BindHandlers();
  void ShowSwatch(int32_t Color);
  void PickColor();
  /// The file's name without folder and extension.
  std::string FileTitle() const;
  /// The name field and the slot's name := the file's title; the field is disabled.
  void TakeFileTitle();
  void UpdateCaption(const std::string& FileName);

  TSlotItem* FSlot = nullptr;
  std::unique_ptr<TSlotItem> FBackupSlot;
  std::unique_ptr<TSignalRead> FReader;
  bool FOKFlag = false;
  bool FUpdating = false;
  std::string FInitialFolder;

  QLineEdit* FFileEdit;
  QToolButton* FBrowseButton;
  QLabel* FFormatLabel;
  QLabel* FTotalRecordsLabel;
  QLabel* FFileSizeLabel;
  TKalFloatEdit* FRecordNumberEdit;
  TKalFloatEdit* FChannelNumberEdit;
  TKalFloatEdit* FScaleFactorEdit;
  QLineEdit* FSeriesTitleEdit;
  QCheckBox* FUseFileNameBox;
  QFrame* FShape;
  QGroupBox* FRawFormatPanel;
  QComboBox* FPrecisionBox;
  QComboBox* FSamplingFrequencyBox;
  TKalFloatEdit* FChannelCountEdit;
  QCheckBox* FComplexBox;
  QPushButton* FOKButton;
  QPushButton* FCancelButton;
};

}  // namespace kalvo
