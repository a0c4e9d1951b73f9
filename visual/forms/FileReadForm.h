// "File control": the editor form of the file reader. It shows the open file's facts, picks the
// file, record, block size, overlap, selection, position, scale and last-block rule, and can
// stream the whole file through the processing graph ("Process all"). Changes reach the reader at
// once; with "Live" each also updates the graph.
#pragma once

#include <functional>
#include <memory>

#include "visual/forms/EditorForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QTabWidget;

namespace kalvo {

class TKalFloatEdit;
class TSignalRead;

class TFileReadDialogForm : public TKalEditorForm {
public:
  TFileReadDialogForm();
  ~TFileReadDialogForm() override;

  /// Binds the form to Reader and shows its settings; with KeepBackup the backup that Cancel
  /// restores is taken first.
  void LoadReader(TSignalRead* Reader, bool KeepBackup);
  void BindComponent(TKalComponent* Component, bool Live) override;
  TAnalysis* EditedComponent() const override;

  /// The common step after a change: with "Live" the update event and the reader's parameter
  /// update; then the position is shown.
  void Apply();
  /// The file's facts (while processing all, only the progress in the caption).
  void ShowInfo();
  /// Streams the whole file through the graph: the reader's OnProcessAll does the work.
  void ProcessAll();
  /// Asks for a file and opens it in the reader.
  void OpenFile();
  void SetLive(bool Value);

  QTabWidget* PageControl() const { return FPages; }
  /// Fired with the reader before each live parameter update and when the form closes.
  std::function<void(TSignalRead* Reader)> OnUpdate;

protected:
  void RestoreBackup() override;
  void FormClosed() override;

private:
  void BuildControl(QWidget* Page);
  void BuildInfo(QWidget* Page);
  void ShowPosition();
  void ShowUnits();
  /// A position edit's value in samples (it shows seconds while "Samples <-> Seconds" is off).
  int64_t SamplesOf(const TKalFloatEdit* Edit) const;
  void SetSamplesOf(TKalFloatEdit* Edit, int64_t Samples);
  void FireUpdate();

  std::unique_ptr<TSignalRead> FBackup;
  TSignalRead* FReader = nullptr;
  bool FProcessingAll = false;
  bool FUpdating = false;  // the position edit is being set by the form
  bool FLoading = false;
  bool FOverlapGuard = false;
  QTabWidget* FPages;
  TKalFloatEdit *FCurrentEdit, *FStartSelectionEdit, *FStopSelectionEdit, *FRecordNumberEdit, *FScaleFactorEdit,
      *FOverlappingEdit, *FOverlapping2Edit;
  QLabel* FUnitLabels;
  QCheckBox *FSamplesSecsBox, *FLoopBox;
  QComboBox *FFramingBox, *FBlockSizeBox, *FLastBlockBox;
  QLabel *FTaglabel, *FDescLabel, *FRecordsCountLabel, *FChannelCountLabel, *FRecordLengthTime, *FRecordLengthLabel,
      *FSamplingFreqLabel, *FFramesCountLabel, *FFrameNumberLabel, *FFramesPerSecLabel, *FPrecisionLabel,
      *FComplexLabel, *FFileSizeLabel;
  QAction *FLive1, *FContinuous1;
};

}  // namespace kalvo
