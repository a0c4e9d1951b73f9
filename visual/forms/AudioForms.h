// "Audio recording" and "Audio playback": the editor forms of the sound-card components. Each
// works on one component: its settings go in at once (the ones the device refuses while it runs
// only while it is stopped), live statistics come through the component's display update, the
// device is started and stopped from the options menu, and Cancel undoes every change.
#pragma once

#include <functional>
#include <memory>

#include "visual/forms/EditorForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTabWidget;

namespace kalvo {

class TAudioSignal;
class TKalFloatEdit;
class TSignal;
class TSignalIn;
class TSignalOSMixer;
class TSignalOut;

/// Waits Ms milliseconds while messages and events keep being delivered.
using TWaitProc = std::function<void(int Ms)>;

/// Seconds of one device buffer of Signal.
double BufferSeconds(const TAudioSignal& Signal);
/// Bytes of a device buffer that holds Seconds of Signal's format (the part that fits).
int BufferBytes(const TAudioSignal& Signal, double Seconds);

class TSignalInDialogForm : public TKalEditorForm {
public:
  TSignalInDialogForm();
  ~TSignalInDialogForm() override;

  /// Binds the form to Signal (not nil) and loads every control; with KeepBackup the backup that
  /// Cancel restores is taken first.
  void LoadFromSignal(TSignalIn* Signal, bool KeepBackup);
  void BindComponent(TKalComponent* Component, bool Live) override;
  TAnalysis* EditedComponent() const override;

  void ParameterChanged();
  /// The settings the device refuses while it runs are enabled only while it is stopped.
  void UpdateEnabled();
  void SetLive(bool Value);
  void ShowStatistics();
  /// Sets the volume so that the loudest recent sample of the first channel comes near the
  /// target share of the range; raises "Recording is not running!" when the device is stopped.
  void Calibrate();
  void FillDeviceList();

  QTabWidget* PageControl() const { return FPages; }
  /// The wait between level measurements; tests drive the device clock in it.
  TWaitProc WaitProcessingMessages;

protected:
  void RestoreBackup() override;
  void FormClosed() override;

private:
  void Monitor();

  std::unique_ptr<TSignalIn> FBackup;
  std::unique_ptr<TSignal> FMonitor;
  std::unique_ptr<TSignalOSMixer> FMixer;
  TSignalIn* FSignal = nullptr;
  bool FLoading = false;
  QTabWidget* FPages;
  TKalFloatEdit *FFSEdit, *FBuffersEdit, *FBufferLengthEdit, *FAutoTriggerLagBox, *FTriggerAboveEdit,
      *FTriggerBelowEdit, *FTriggerDelayEdit, *FCalibrationEdit;
  QComboBox *FDynamicsEditBox, *FDeviceBox, *FTriggerBox, *FTriggerModeBox, *FTriggerChannelBox, *FTriggerPositionBox;
  QCheckBox* FStereoBox;
  QLabel *FMonitorFreqLabel, *FOverlappingLabel, *FTriggerCatchUpLabel, *FTriggerCountLabel;
  QPushButton *FResetCatchUpsButton, *FResetTriggerButton, *FCalibrateButton;
  QSlider* FVolumeBar;
  QAction* FLive1;
};

class TSignalOutDialogForm : public TKalEditorForm {
public:
  TSignalOutDialogForm();
  ~TSignalOutDialogForm() override;

  void LoadFromSignal(TSignalOut* Signal, bool KeepBackup);
  void BindComponent(TKalComponent* Component, bool Live) override;
  TAnalysis* EditedComponent() const override;

  void ParameterChanged();
  void UpdateEnabled();
  void ShowStatistics();

protected:
  void RestoreBackup() override;
  void FormClosed() override;

private:
  std::unique_ptr<TSignalOut> FBackup;
  TSignalOut* FSignal = nullptr;
  bool FLoading = false;
  TKalFloatEdit *FBuffersEdit, *FBufferLengthEdit, *FScaleFactorEdit;
  QComboBox* FDynamicsBox;
  QLabel *FMonitorFreqLabel, *FOverlappingLabel, *FSamplingFreqLabel, *FStereoLabel;
};

}  // namespace kalvo
