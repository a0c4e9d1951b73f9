// The "Recording settings" dialog: sampling frequency, bits, channels and device; the recording
// volume through the sound card's mixer with an automatic level search (Auto-gain); which files
// are stored; the display buffer lengths with their times and frequency resolutions; the channel
// calibration; the zoom spectrum. Every change goes into the recorder state at once; the main
// form applies the state to its graph when the dialog closes.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTabWidget;

namespace kalvo {

class TKalFloatEdit;
class TRecorderAppState;
class TSignal;
class TSignalIn;
class TSignalOSMixer;

class TRecordingSettingsForm : public QDialog {
public:
  /// State: the settings edited (not owned). Opens mixer 0 when the computer has one.
  explicit TRecordingSettingsForm(TRecorderAppState* State, QWidget* Parent = nullptr);
  ~TRecordingSettingsForm() override;

  /// Whether the main form records: the device, its format and the zoom switch are locked then.
  void SetRecordingActive(bool Value) { FRecordingActive = Value; }
  /// Fills the controls from the state and shows the dialog modally; true when left with OK.
  bool ShowSettings();

  /// Auto-gain: moves the volume in halving steps until the loudest recent sample meets the
  /// target share of the positive full scale; a click while it runs does nothing.
  void CalibrateButtonClick();
  /// The wait between level measurements (the level needs 200 ms to settle): sleeps of 20 ms
  /// while messages and events are delivered. Tests replace it to drive the card's clock.
  std::function<void(int Milliseconds)> WaitWithMessages;

  /// The dialog's own mixer (volume and recording source).
  TSignalOSMixer& Mixer() const { return *FMixer; }
  QTabWidget* PageControl() const { return FPages; }

private:
  void BuildAudioPage(QWidget* Page);
  void BuildStoragePage(QWidget* Page);
  void BuildProcessingPage(QWidget* Page);
  void BuildCalibrationPage(QWidget* Page);
  void BuildZoomPage(QWidget* Page);
  void BindHandlers();

  void FSBoxChange();
  void DefaultDeviceBoxClick();
  void VolumeBarChange();
  void RawBufferEditChange();
  void StartFreqEditChange();
  void StopFreqEditChange();
  void ResolutionEditChange();
  /// The raw buffer length from the zoom band and resolution: length = 2 x band width / resolution.
  void RawBufferFromResolution();
  void UpdateResolutionMinimum();
  void UpdateZoomControls();
  /// The times and frequency resolutions beside the buffer lengths.
  void UpdateBufferLabels();
  /// The newest samples of the level-search input into the measurement signals.
  void Measure();

  TRecorderAppState* FState;
  bool FRecordingActive = false;
  bool FRawBufferDetached = false;
  std::unique_ptr<TSignalIn> FInput;
  std::unique_ptr<TSignal> FLeft, FRight;
  std::unique_ptr<TSignalOSMixer> FMixer;

  QTabWidget* FPages;
  QComboBox *FFSBox, *FDynamicsBox, *FDeviceBox, *FAttenuationBox;
  QCheckBox *FDefaultDeviceBox, *FRawSignalHDbox, *FEnvelopeHDBox, *FStoreEnergybox, *FZoomSpectrumBox,
      *FZoomSpectrumExtendedBox;
  TKalFloatEdit *FChannelEdit, *FCalibrationEdit, *FRawBufferEdit, *FEnvelopeBufferEdit, *FEnergyBufferEdit,
      *FChannel0ScaleEdit, *FChannel1ScaleEdit, *FChannel0OffsetEdit, *FChannel1OffsetEdit, *FStartFreqEdit,
      *FStopFreqEdit, *FResolutionEdit;
  QSlider* FVolumeBar;
  QPushButton *FCalibrateButton, *FOkButton;
  QLabel *FRawTimeLabel, *FEnvTimeLabel, *FEnergyTimeLabel, *FRawFreqLabel, *FEnvFreqLabel, *FEnergyFreqLabel;
};

/// A frequency as the settings dialog shows it: "0.000Hz" from 1 Hz up, "0.000mHz" below.
std::string FrequencyText(double Hz);

}  // namespace kalvo
