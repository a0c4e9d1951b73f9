/*
 * Edits the recorder state through five tabbed pages whose controls write their changes straight
 * into it. ShowSettings copies the state into the controls while their handlers are live, then
 * blocks until the dialog closes. The raw buffer length, the zoom band and the resolution depend
 * on each other: a change of one recomputes another through the edits' own handlers, and
 * FRawBufferDetached breaks the circle. Auto-gain runs an input of its own, measures the peaks of
 * one or two channels and turns the recording volume by moving the slider, whose handler passes
 * the value to the mixer.
 */
#include "recorder/dialogs/RecordingSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/qt/EventSemantics.h"
#include "platform/qt/HandleException.h"
#include "platform/qt/ModalDialogs.h"
#include "platform/qt/WaitEvents.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "recorder/app/AppConfigVantrel.h"
#include "recorder/dialogs/DialogEdits.h"
#include "signalio/sound/AudioSignal.h"
#include "signalio/sound/SigMixer.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/forms/FormBuilder.h"

namespace kalvo {

namespace {

// The button's text doubles as the mark of a running level search: CalibrateButtonClick compares
// against it to refuse a second start.
constexpr const char* Busy = "Wait...";
/// Auto-gain addresses the mixer's recording destination.
constexpr int CaptureDestination = 1;

QLabel* Caption(const char* Text) { return new QLabel(Text); }

// The controls are created without a parent; setLayout gives the layout and the widgets in it to
// the box, which frees them with itself.
QGroupBox* Group(const char* Title, QLayout* Layout) {
  auto* g = new QGroupBox(Title);
  g->setLayout(Layout);
  return g;
}

/// Selects the entry whose text is Value; another value leaves the box as it is.
void SelectEntry(QComboBox* Box, int Value) {
  const int i = Box->findText(QString::number(Value));
  if (i >= 0) Box->setCurrentIndex(i);
}

// Wraps a handler in RunGuarded, for handlers that can throw, such as those that convert a box's
// text with StrToInt. The returned function keeps the handler, so a temporary lambda may be passed
// in.
std::function<void()> Guarded(std::function<void()> Handler) {
  return [Handler = std::move(Handler)] { RunGuarded(Handler); };
}

}  // namespace

// For example, 0.25 is shown as 250.000mHz, while 1 still counts as hertz and gives 1.000Hz.
std::string FrequencyText(double Hz) {
  return Hz >= 1 ? FormatFloat("0.000Hz", Hz) : FormatFloat("0.000mHz", 1000 * Hz);
}

TRecordingSettingsForm::TRecordingSettingsForm(TRecorderAppState* State, QWidget* Parent)
    : QDialog(Parent), FState(State), FInput(std::make_unique<TSignalIn>(nullptr)),
      FLeft(std::make_unique<TSignal>(nullptr)), FRight(std::make_unique<TSignal>(nullptr)),
      FMixer(std::make_unique<TSignalOSMixer>(nullptr)) {
  setObjectName("RecordingSettingsForm");
  setWindowTitle("Recording settings");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  // Ten rounds make up the 200 ms of one level measurement; a wait that is no multiple of 20 is
  // rounded up. As events are delivered in between, other handlers of this dialog can run in the
  // middle of CalibrateButtonClick.
  WaitWithMessages = [](int Milliseconds) {
    for (int slept = 0; slept < Milliseconds; slept += 20) ProcessEventsAndSleep(20);
  };

  auto* main = new QVBoxLayout(this);
  FPages = new QTabWidget;
  FPages->setObjectName("PageControl1");
  // The order here is the order of the tabs; ShowSettings opens the dialog at index 0, the audio
  // page.
  const std::pair<const char*, void (TRecordingSettingsForm::*)(QWidget*)> pages[] = {
      {"Audio", &TRecordingSettingsForm::BuildAudioPage},
      {"StorageTab", &TRecordingSettingsForm::BuildStoragePage},
      {"Processing", &TRecordingSettingsForm::BuildProcessingPage},
      {"Calibration", &TRecordingSettingsForm::BuildCalibrationPage},
      {"Zoom-Spectrum", &TRecordingSettingsForm::BuildZoomPage}};
  for (const auto& [caption, build] : pages) {
    auto* page = new QWidget;
    (this->*build)(page);
    FPages->addTab(page, caption);
  }
  main->addWidget(FPages, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  FOkButton = new QPushButton("OK");
  FOkButton->setObjectName("OkButton");
  FOkButton->setDefault(true);
  buttons->addWidget(FOkButton);
  main->addLayout(buttons);
  // Binding comes last: the pointers to the controls hold no usable value until the page builders
  // have set them.
  BindHandlers();
}

// Stops the level-search input while its signals still exist. Members are destroyed in reverse
// order of declaration, so FLeft and FRight go before FInput.
TRecordingSettingsForm::~TRecordingSettingsForm() { FInput->Stop(); }

// ---- Pages ----

void TRecordingSettingsForm::BuildAudioPage(QWidget* Page) {
  FFSBox = new QComboBox;
  FFSBox->setObjectName("FSBox");
  // A rate missing from the list can be typed; NoInsert keeps typed rates from being added to the
  // list.
  FFSBox->setEditable(true);
  FFSBox->setInsertPolicy(QComboBox::NoInsert);
  FFSBox->addItems({"8000", "11025", "22050", "44100", "48000", "88100", "96000", "192000"});
  FDynamicsBox = MakeCombo("DynamicsBox", {"8", "16", "24"});
  FDeviceBox = MakeCombo("DeviceBox", {});
  FDeviceBox->setToolTip("Recording source");
  FDeviceBox->setMinimumContentsLength(24);
  FDefaultDeviceBox = MakeCheck("DefaultDeviceBox", "Use default");
  // Up to 8 channels can be set for the recording, although the level search listens to two at
  // most.
  FChannelEdit = MakeFloatEdit(
      {.Name = "ChannelEdit", .MinValue = "1", .MaxValue = "8", .Value = "2", .IntegerIncrement = true, .ReFormat = "0"});
  auto* config = new QGridLayout;
  config->addWidget(Caption("Sampling freq.:"), 0, 0);
  config->addWidget(FFSBox, 0, 1);
  config->addWidget(Caption("[Hz]"), 0, 2);
  config->addWidget(Caption("Dynamics:"), 1, 0);
  config->addWidget(FDynamicsBox, 1, 1);
  config->addWidget(Caption("[bits]"), 1, 2);
  config->addWidget(Caption("Channels:"), 2, 0);
  config->addWidget(FChannelEdit, 2, 1);
  config->addWidget(Caption("Recording source:"), 3, 0, 1, 3);
  config->addWidget(FDeviceBox, 4, 0, 1, 3);
  config->addWidget(FDefaultDeviceBox, 5, 0, 1, 3);
  config->setColumnStretch(1, 1);

  FVolumeBar = new QSlider(Qt::Horizontal);
  FVolumeBar->setObjectName("VolumeBar");
  // The level search clamps its moves to this same range of 0 to 65536, so the two must change
  // together. One page step is a sixteenth of it.
  FVolumeBar->setRange(0, 65536);
  FVolumeBar->setPageStep(4096);
  FCalibrationEdit = MakeFloatEdit({.Name = "CalibrationEdit", .MinValue = "1", .MaxValue = "100", .Value = "50",
                                    .IntegerIncrement = true, .ReFormat = "0"});
  FCalibrateButton = new QPushButton("Auto-gain");
  FCalibrateButton->setObjectName("CalibrateButton");
  FCalibrateButton->setToolTip("Auto adjust the recording level.");
  auto* volume = new QGridLayout;
  volume->addWidget(FVolumeBar, 0, 0, 1, 3);
  volume->addWidget(Caption("Target:"), 1, 0);
  volume->addWidget(FCalibrationEdit, 1, 1);
  volume->addWidget(Caption("[% of dynamic range]"), 1, 2);
  volume->addWidget(FCalibrateButton, 2, 0, 1, 3, Qt::AlignLeft);
  volume->setColumnStretch(2, 1);

  auto* row = new QHBoxLayout(Page);
  row->addWidget(Group("Configuration", config), 1);
  row->addWidget(Group("Volume", volume), 1);
}

void TRecordingSettingsForm::BuildStoragePage(QWidget* Page) {
  FRawSignalHDbox = MakeCheck("RawSignalHDbox", "Raw signal");
  FEnvelopeHDBox = MakeCheck("EnvelopeHDBox", "Envelope of the signal");
  FStoreEnergybox = MakeCheck("StoreEnergybox", "Average energy of the signal");
  auto* boxes = new QVBoxLayout;
  for (QCheckBox* b : {FRawSignalHDbox, FEnvelopeHDBox, FStoreEnergybox}) boxes->addWidget(b);
  boxes->addStretch(1);
  auto* l = new QVBoxLayout(Page);
  l->addWidget(Group("Save to disk", boxes));
  l->addStretch(1);
}

void TRecordingSettingsForm::BuildProcessingPage(QWidget* Page) {
  // The three lengths share the limits of 8 to 262144 samples. RawBufferFromResolution depends on
  // them: it hands the raw edit whatever length the formula gives and lets the edit clamp it.
  auto edit = [](const char* Name) {
    return MakeFloatEdit({.Name = Name, .MinValue = "8", .MaxValue = "262144", .Value = "2000",
                          .IntegerIncrement = true, .ReFormat = "0"});
  };
  FRawBufferEdit = edit("RawBufferEdit");
  FEnvelopeBufferEdit = edit("EnvelopeBufferEdit");
  FEnergyBufferEdit = edit("EnergyBufferEdit");
  // The readings stay empty until UpdateBufferLabels fills them, which ShowSettings does before
  // the dialog appears.
  FRawTimeLabel = MakeLabel("RawTimeLabel", "");
  FEnvTimeLabel = MakeLabel("EnvTimeLabel", "");
  FEnergyTimeLabel = MakeLabel("EnergyTimeLabel", "");
  FRawFreqLabel = MakeLabel("RawFreqLabel", "");
  FEnvFreqLabel = MakeLabel("EnvFreqLabel", "");
  FEnergyFreqLabel = MakeLabel("EnergyFreqLabel", "");
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(16);
  grid->addWidget(Caption("[samples]"), 0, 1);
  grid->addWidget(Caption("Time [s]"), 0, 2);
  grid->addWidget(Caption("Freq. resolution"), 0, 3);
  const struct {
    const char* Row;
    TKalFloatEdit* Edit;
    QLabel *Time, *Freq;
  } rows[] = {{"Raw signal:", FRawBufferEdit, FRawTimeLabel, FRawFreqLabel},
              {"Envelope:", FEnvelopeBufferEdit, FEnvTimeLabel, FEnvFreqLabel},
              {"Energy:", FEnergyBufferEdit, FEnergyTimeLabel, FEnergyFreqLabel}};
  int r = 1;
  for (const auto& row : rows) {
    grid->addWidget(Caption(row.Row), r, 0);
    grid->addWidget(row.Edit, r, 1);
    grid->addWidget(row.Time, r, 2);
    grid->addWidget(row.Freq, r, 3);
    row.Time->setMinimumWidth(90);
    row.Freq->setMinimumWidth(90);
    ++r;
  }
  // The empty column 4 takes the spare width, so that the edits and their readings stay together
  // on the left.
  grid->setColumnStretch(4, 1);
  auto* l = new QVBoxLayout(Page);
  l->addWidget(Group("Buffer length for displays", grid));
  l->addStretch(1);
}

void TRecordingSettingsForm::BuildCalibrationPage(QWidget* Page) {
  auto edit = [](const char* Name, const char* Value) {
    return MakeFloatEdit({.Name = Name, .Value = Value, .Increment = "0.1", .Scientific = true});
  };
  // Scale 1 and offset 0 leave a sample as it is: 1*x + 0 = x.
  FChannel0ScaleEdit = edit("Channel0ScaleEdit", "1");
  FChannel1ScaleEdit = edit("Channel1ScaleEdit", "1");
  FChannel0OffsetEdit = edit("Channel0OffsetEdit", "0");
  FChannel1OffsetEdit = edit("Channel1OffsetEdit", "0");
  auto pair = [](TKalFloatEdit* Left, TKalFloatEdit* Right) {
    auto* g = new QGridLayout;
    g->addWidget(Caption("Left channel:"), 0, 0);
    g->addWidget(Left, 0, 1);
    g->addWidget(Caption("Right channel:"), 1, 0);
    g->addWidget(Right, 1, 1);
    g->setColumnStretch(2, 1);
    return g;
  };
  auto* l = new QVBoxLayout(Page);
  l->addWidget(Caption("Channels are calibrated according to formula: y[i] = Scale*x[i] + Offset"));
  auto* groups = new QHBoxLayout;
  groups->addWidget(Group("Channel scaling factor", pair(FChannel0ScaleEdit, FChannel1ScaleEdit)));
  groups->addWidget(Group("Channel level offset", pair(FChannel0OffsetEdit, FChannel1OffsetEdit)));
  l->addLayout(groups);
  l->addStretch(1);
}

void TRecordingSettingsForm::BuildZoomPage(QWidget* Page) {
  auto frequency = [](const char* Name, const char* Value, const char* Hint) {
    TKalFloatEdit* e = MakeFloatEdit({.Name = Name, .MinValue = "0", .MaxValue = "1E30", .Value = Value,
                                      .Increment = "100", .ReFormat = "0.0##"});
    e->setToolTip(Hint);
    return e;
  };
  // The limits of the two edits do not tie the start to the stop. StartFreqEditChange and
  // StopFreqEditChange keep them in order by moving the other edit along.
  FStartFreqEdit = frequency("StartFreqEdit", "0", "The start of the zoom spectrum in Hz");
  FStopFreqEdit = frequency("StopFreqEdit", "4000", "The end of the zoom-spectrum in Hz");
  // This minimum of 0.15 applies until the extended box first changes; UpdateResolutionMinimum
  // then puts one of its two values in its place.
  FResolutionEdit = MakeFloatEdit({.Name = "ResolutionEdit", .MinValue = "0.15", .MaxValue = "1E300", .Value = "1",
                                   .Increment = "0.1", .ReFormat = "0.0#######"});
  FResolutionEdit->setToolTip("Zoom - spectrum resolution in Hz");
  FAttenuationBox = MakeCombo("AttenuationBox", {"80", "120", "160"});
  FAttenuationBox->setToolTip("Bandpass filter attenuation in dB");
  FZoomSpectrumExtendedBox = MakeCheck("ZoomSpectrumExtendedBox", "Extended",
                                       "Allows frequency resolution down to 0.3 mHz, but lowers display update speed to "
                                       "about 2Hz.");
  auto* params = new QGridLayout;
  const struct {
    const char* Label;
    QWidget* Control;
    const char* Unit;
  } rows[] = {{"Start:", FStartFreqEdit, "[Hz]"},
              {"Stop:", FStopFreqEdit, "[Hz]"},
              {"Resolution:", FResolutionEdit, "[Hz]"},
              {"Attenuation", FAttenuationBox, "[dB]"}};
  int r = 0;
  for (const auto& row : rows) {
    params->addWidget(Caption(row.Label), r, 0);
    params->addWidget(row.Control, r, 1);
    params->addWidget(Caption(row.Unit), r, 2);
    ++r;
  }
  // After the loop r is 4, so the box goes into the row below the attenuation.
  params->addWidget(FZoomSpectrumExtendedBox, r, 1, 1, 2);
  params->setColumnStretch(3, 1);

  FZoomSpectrumBox = MakeCheck("ZoomSpectrumBox", "Enabled");
  auto* enable = new QVBoxLayout;
  enable->addWidget(FZoomSpectrumBox);
  enable->addStretch(1);
  auto* row = new QHBoxLayout(Page);
  row->addWidget(Group("Zoom spectrum parameters", params), 2);
  row->addWidget(Group("Zoom-Spectrum", enable), 1);
}

// ---- Handlers ----

void TRecordingSettingsForm::BindHandlers() {
  // The handlers that capture s by reference refer to the state object itself, not to this local
  // name, so they stay valid after the method returns. The state has to outlive the dialog.
  TRecorderAppState& s = *FState;
  // The box and its line edit are both bound, so a rate picked from the list and a typed one reach
  // the same handler.
  BindChange(FFSBox, Guarded([this] { FSBoxChange(); }));
  BindCommit(FFSBox->lineEdit(), Guarded([this] { FSBoxChange(); }));
  BindChange(FDynamicsBox,
             Guarded([this] { FState->SetDynamics(StrToInt(FDynamicsBox->currentText().toStdString())); }));
  // The state keeps the position in the list that ShowSettings fills from GetWaveInDevices, not a
  // device name; -1 stands for the default device.
  BindChange(FDeviceBox, [this] { FState->SetRecordingDevice(FDeviceBox->currentIndex()); });
  BindClick(FDefaultDeviceBox, [this] { DefaultDeviceBoxClick(); });
  BindCommit(FChannelEdit, [this, &s] { s.SetChannelCount(EditInt(*FChannelEdit, s.ChannelCount())); });
  // valueChanged also fires when the program calls setValue. CalibrateButtonClick depends on this:
  // it moves only the slider, and the mixer follows.
  connect(FVolumeBar, &QSlider::valueChanged, this, [this] { VolumeBarChange(); });
  BindClick(FRawSignalHDbox, [this, &s] { s.SetStoreRawSignal(FRawSignalHDbox->isChecked()); });
  BindClick(FEnvelopeHDBox, [this, &s] { s.SetStoreEnvelope(FEnvelopeHDBox->isChecked()); });
  BindClick(FStoreEnergybox, [this, &s] { s.SetStoreEnergy(FStoreEnergybox->isChecked()); });
  // The flag is set while RawBufferFromResolution writes this edit. Without the test,
  // RawBufferEditChange would derive the resolution again from the rounded or clamped length and
  // overwrite what the user has just typed.
  BindCommit(FRawBufferEdit, Guarded([this] {
               if (!FRawBufferDetached) RawBufferEditChange();
             }));
  // Only the readings follow a new envelope or energy length; unlike the raw length, these two do
  // not touch the zoom settings.
  BindCommit(FEnvelopeBufferEdit, [this, &s] {
    s.SetEnvelopeBufferLength(EditInt(*FEnvelopeBufferEdit, s.EnvelopeBufferLength()));
    UpdateBufferLabels();
  });
  BindCommit(FEnergyBufferEdit, [this, &s] {
    s.SetEnergyBufferLength(EditInt(*FEnergyBufferEdit, s.EnergyBufferLength()));
    UpdateBufferLabels();
  });
  // Each row ties an edit to the getter and setter of its value, so that one loop binds all four.
  // The getter supplies the unrounded current value that EditValue returns when the edit merely
  // shows it.
  const struct {
    TKalFloatEdit* Edit;
    float (TRecorderAppState::*Get)() const;
    void (TRecorderAppState::*Set)(float);
  } calibration[] = {
      {FChannel0ScaleEdit, &TRecorderAppState::LeftChannelScale, &TRecorderAppState::SetLeftChannelScale},
      {FChannel1ScaleEdit, &TRecorderAppState::RightChannelScale, &TRecorderAppState::SetRightChannelScale},
      {FChannel0OffsetEdit, &TRecorderAppState::LeftChannelOffset, &TRecorderAppState::SetLeftChannelOffset},
      {FChannel1OffsetEdit, &TRecorderAppState::RightChannelOffset, &TRecorderAppState::SetRightChannelOffset}};
  // Each handler copies its row c, because the array is gone once this method returns.
  for (const auto& c : calibration)
    BindCommit(c.Edit, [&s, c] { (s.*c.Set)(static_cast<float>(EditValue(*c.Edit, (s.*c.Get)()))); });
  BindCommit(FStartFreqEdit, Guarded([this] { StartFreqEditChange(); }));
  BindCommit(FStopFreqEdit, Guarded([this] { StopFreqEditChange(); }));
  BindCommit(FResolutionEdit, Guarded([this] { ResolutionEditChange(); }));
  BindChange(FAttenuationBox,
             Guarded([this] { FState->SetZoomSpectrumAtt(StrToInt(FAttenuationBox->currentText().toStdString())); }));
  BindClick(FZoomSpectrumBox, [this] {
    FState->SetZoomSpectrumEnabled(FZoomSpectrumBox->isChecked());
    UpdateZoomControls();
    // The raw signal's readings come from the zoom resolution when the zoom is on and from the
    // buffer time when it is off, so switching it changes them.
    UpdateBufferLabels();
  });
  BindClick(FZoomSpectrumExtendedBox, [this] {
    FState->SetZoomSpectrumExtResolution(FZoomSpectrumExtendedBox->isChecked());
    // The new minimum can push up a resolution that the other mode allowed, such as 0.001 Hz when
    // the extended mode is switched off.
    UpdateResolutionMinimum();
  });
  connect(FCalibrateButton, &QPushButton::clicked, this, Guarded([this] { CalibrateButtonClick(); }));
  // OK merely ends the dialog with Accepted. The changes are in the state already, so leaving the
  // dialog another way takes none of them back.
  connect(FOkButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TRecordingSettingsForm::FSBoxChange() {
  // A text that is no integer raises the conversion error and leaves the state as it was.
  FState->SetSamplingFrequency(StrToInt(FFSBox->currentText().toStdString()));
  // The same number of samples lasts half as long at twice the sampling frequency, so the times
  // and resolutions are shown anew.
  UpdateBufferLabels();
}

void TRecordingSettingsForm::DefaultDeviceBoxClick() {
  // Checking the box stores -1, the value by which ShowSettings recognises the default device.
  // Unchecking it goes to the first device in the list, not back to the one chosen earlier.
  if (FDefaultDeviceBox->isChecked()) {
    FDeviceBox->setEnabled(false);
    FDeviceBox->setCurrentIndex(-1);
    // The state is written directly as well, because setCurrentIndex reports no change when the
    // box stood at -1 already.
    FState->SetRecordingDevice(-1);
  } else {
    FDeviceBox->setEnabled(true);
    FDeviceBox->setCurrentIndex(FDeviceBox->count() > 0 ? 0 : -1);
    FState->SetRecordingDevice(0);
  }
}

void TRecordingSettingsForm::VolumeBarChange() {
  // The selected device's index names the source line; -1 (none) the destination itself.
  FMixer->SetLineControls(CaptureDestination, FDeviceBox->currentIndex(), FVolumeBar->value(), -1, 1);
}

void TRecordingSettingsForm::RawBufferEditChange() {
  TRecorderAppState& s = *FState;
  // The length is stored first, since the resolution below is derived from the state's length and
  // not from the edit.
  s.SetRawBufferLength(EditInt(*FRawBufferEdit, s.RawBufferLength()));
  const double band = double(s.ZoomSpectrumStop()) - s.ZoomSpectrumStart();
  // This is the length formula solved for the resolution: a band of 4000 Hz and 2000 samples give
  // 4 Hz. When that changes the resolution edit, its handler stores the value and computes the
  // length back from it. At a minimum of 0.16666667 Hz, 262144 samples would need about 0.03 Hz;
  // the edit clamps that, and the length returns as 48000.
  FResolutionEdit->SetPosition(static_cast<TSample>(band * 2 / s.RawBufferLength()));
  UpdateBufferLabels();
}

void TRecordingSettingsForm::StartFreqEditChange() {
  TRecorderAppState& s = *FState;
  s.SetZoomSpectrumStart(static_cast<float>(EditValue(*FStartFreqEdit, s.ZoomSpectrumStart())));
  // A start above the stop takes the stop up with it. With a stop of 4000, a start of 5000 sets
  // the stop edit to 5000, and the stop's handler stores it. That handler finds the start already
  // equal, so the chain ends there. The band is then 0, and the raw length falls to the edit's
  // least value, 8.
  FStopFreqEdit->SetPosition(std::max(s.ZoomSpectrumStart(), s.ZoomSpectrumStop()));
  RawBufferFromResolution();
}

void TRecordingSettingsForm::StopFreqEditChange() {
  TRecorderAppState& s = *FState;
  s.SetZoomSpectrumStop(static_cast<float>(EditValue(*FStopFreqEdit, s.ZoomSpectrumStop())));
  // The mirror case: a stop of 1000 with a start of 2000 pulls the start down to 1000. A start
  // already below the stop is set to its own value, which changes nothing.
  FStartFreqEdit->SetPosition(std::min(s.ZoomSpectrumStart(), s.ZoomSpectrumStop()));
  RawBufferFromResolution();
}

void TRecordingSettingsForm::ResolutionEditChange() {
  TRecorderAppState& s = *FState;
  // The resolution goes into the state before the next call, because RawBufferFromResolution reads
  // the state and not the edit.
  s.SetZoomSpectrumResolution(static_cast<float>(EditValue(*FResolutionEdit, s.ZoomSpectrumResolution())));
  RawBufferFromResolution();
  UpdateBufferLabels();
}

void TRecordingSettingsForm::RawBufferFromResolution() {
  TRecorderAppState& s = *FState;
  // With a band from 0 to 4000 Hz, a resolution of 1 Hz needs 8000 samples; 0.01 Hz would need
  // 800000, which the edit cuts to 262144. Equal start and stop give 0, which the edit raises to
  // 8.
  const double band = double(s.ZoomSpectrumStop()) - s.ZoomSpectrumStart();
  const double resolution = s.ZoomSpectrumResolution();
  // The edit clamps to its range; a resolution of 0 (never shown by the edit) asks for the most.
  const double length = resolution > 0 ? std::round(band * 2 / resolution) : 1e30;
  // From here to the end of the method the raw edit's handler stays quiet, so the new length does
  // not change the resolution it was computed from.
  TRestoreGuard detached(FRawBufferDetached, true);
  FRawBufferEdit->SetPosition(static_cast<TSample>(std::clamp(length, -1e30, 1e30)));
  // The length is read back from the edit, which may have clamped it, and stored here because the
  // quiet handler does not do it.
  s.SetRawBufferLength(FRawBufferEdit->IntPosition());
}

void TRecordingSettingsForm::UpdateResolutionMinimum() {
  // The two minima are 1/3600 Hz and 1/6 Hz; UpdateBufferLabels would show them as times of about
  // 3600 s and 6 s.
  FResolutionEdit->SetMinValue(FZoomSpectrumExtendedBox->isChecked() ? "0.00027777778" : "0.16666667");
}

void TRecordingSettingsForm::UpdateZoomControls() {
  const bool on = FZoomSpectrumBox->isChecked();
  // ShowSettings disables the zoom switch during a recording. The band and the extended mode are
  // then locked with it, while the resolution and the attenuation can still be changed if the zoom
  // is on.
  const bool unlocked = on && FZoomSpectrumBox->isEnabled();
  for (QWidget* w : std::initializer_list<QWidget*>{FStartFreqEdit, FStopFreqEdit, FZoomSpectrumExtendedBox})
    w->setEnabled(unlocked);
  FResolutionEdit->setEnabled(on);
  FAttenuationBox->setEnabled(on);
}

void TRecordingSettingsForm::UpdateBufferLabels() {
  const TRecorderAppState& s = *FState;
  auto put = [](QLabel* L, const std::string& Text) { L->setText(QString::fromStdString(Text)); };
  if (s.ZoomSpectrumEnabled()) {
    // With the zoom on, the time is the reciprocal of the resolution: 0.25 Hz reads as 4.000s and
    // 250.000mHz. The raw buffer's own length does not enter here.
    put(FRawTimeLabel, FormatFloat("0.000s", 1 / double(s.ZoomSpectrumResolution())));
    put(FRawFreqLabel, FrequencyText(s.ZoomSpectrumResolution()));
  } else {
    // Without the zoom it is the other way round, and the resolution follows from the buffer's
    // time: 2 s give 0.5 Hz, shown as 500.000mHz.
    put(FRawFreqLabel, FrequencyText(1 / double(s.RawBufferTime())));
    put(FRawTimeLabel, FormatFloat("0.00s", s.RawBufferTime()));
  }
  put(FEnvTimeLabel, FormatFloat("0.00##s", s.EnvBufferTime()));
  put(FEnergyTimeLabel, FormatFloat("0.00##s", s.EnergyBufferTime()));
  put(FEnvFreqLabel, FrequencyText(1 / double(s.EnvBufferTime())));
  put(FEnergyFreqLabel, FrequencyText(1 / double(s.EnergyBufferTime())));
}

// ---- Entry ----

bool TRecordingSettingsForm::ShowSettings() {
  TRecorderAppState& s = *FState;
  FPages->setCurrentIndex(0);
  // As the box is editable, a stored rate that is not in its list is still shown.
  FFSBox->setCurrentText(QString::number(s.SamplingFrequency()));
  SelectEntry(FDynamicsBox, s.Dynamics());
  // The locks are set before UpdateZoomControls runs below, since that method reads whether the
  // zoom switch is enabled. The auto-gain button is locked too, so no level search starts beside a
  // recording.
  const bool idle = !FRecordingActive;
  for (QWidget* w : std::initializer_list<QWidget*>{FDynamicsBox, FFSBox, FDeviceBox, FCalibrateButton,
                                                     FDefaultDeviceBox, FZoomSpectrumBox})
    w->setEnabled(idle);
  // Each assignment runs the control's handler when it changes the control.
  FRawSignalHDbox->setChecked(s.StoreRawSignal());
  FEnvelopeHDBox->setChecked(s.StoreEnvelope());
  FStoreEnergybox->setChecked(s.StoreEnergy());
  FChannelEdit->SetIntPosition(s.ChannelCount());
  FEnergyBufferEdit->SetIntPosition(s.EnergyBufferLength());
  FEnvelopeBufferEdit->SetIntPosition(s.EnvelopeBufferLength());
  // The order counts here. If this changes the edit, RawBufferEditChange sets the resolution from
  // the length and the band, so the assignment to the resolution edit further down reads the value
  // the state holds by then.
  FRawBufferEdit->SetIntPosition(s.RawBufferLength());
  FChannel0ScaleEdit->SetPosition(s.LeftChannelScale());
  FChannel1ScaleEdit->SetPosition(s.RightChannelScale());
  FChannel0OffsetEdit->SetPosition(s.LeftChannelOffset());
  FChannel1OffsetEdit->SetPosition(s.RightChannelOffset());
  FStartFreqEdit->SetPosition(s.ZoomSpectrumStart());
  FStopFreqEdit->SetPosition(s.ZoomSpectrumStop());
  FResolutionEdit->SetPosition(s.ZoomSpectrumResolution());
  FZoomSpectrumBox->setChecked(s.ZoomSpectrumEnabled());
  FZoomSpectrumExtendedBox->setChecked(s.ZoomSpectrumExtResolution());
  SelectEntry(FAttenuationBox, s.ZoomSpectrumAtt());
  // Called directly, because setChecked runs no handler when the box already had the value, and
  // the locks can differ from the last opening.
  UpdateZoomControls();

  // The list is read again at each opening, so a device connected since the last one appears in
  // it.
  FDeviceBox->clear();
  TStringList names;
  GetWaveInDevices(names);
  for (int i = 0; i < names.Count(); ++i) FDeviceBox->addItem(QString::fromStdString(names.Strings(i)));
  if (s.RecordingDevice() < 0) {
    FDefaultDeviceBox->setChecked(true);
    FDeviceBox->setEnabled(false);
    FDeviceBox->setCurrentIndex(-1);
  } else {
    // Unchecked without its handler, which would choose the first device.
    const QSignalBlocker quiet(FDefaultDeviceBox);
    FDefaultDeviceBox->setChecked(false);
    // The earlier lock is repeated here: enabling the box without regard to idle would let the
    // device be changed during a recording.
    FDeviceBox->setEnabled(idle);
    // A stored index beyond the devices found now, such as 3 when two are listed, selects no
    // entry.
    FDeviceBox->setCurrentIndex(s.RecordingDevice() < FDeviceBox->count() ? s.RecordingDevice() : -1);
  }
  UpdateBufferLabels();
  return ShowModal(*this) == QDialog::Accepted;
}

// ---- Auto-gain ----

void TRecordingSettingsForm::Measure() {
  // For a mono input the right signal is not passed and keeps its old contents, so the level tests
  // must not read it then.
  FInput->Monitor(FLeft.get(), FInput->ChannelCount() > 1 ? FRight.get() : nullptr);
}

void TRecordingSettingsForm::CalibrateButtonClick() {
  if (FCalibrateButton->text() == Busy) return;  // a search runs: this click came from its waits
  // Both texts are converted before the cursor and the button change: one that is no integer
  // throws out of the method with nothing to restore.
  const int bits = StrToInt(FDynamicsBox->currentText().toStdString());
  const int fs = StrToInt(FFSBox->currentText().toStdString());
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FCalibrateButton->setText(Busy);
  // Runs on each way out, whether the search ends, returns early or throws: it gives the button a
  // text other than Busy, so that the next click is accepted, stops the input and takes back the
  // wait cursor.
  TScopeExit done([this]() noexcept {
    FCalibrateButton->setText("Auto-Gain");
    // The lambda is noexcept, so an exception leaving it would end the program; one from Stop is
    // dropped here, and the cursor is still restored.
    try {
      FInput->Stop();
    } catch (const std::exception&) {
    }
    QApplication::restoreOverrideCursor();
  });
  // The input takes its format from what the controls show and is fully set up before Start. A
  // device index of -1 is passed on as it is.
  FInput->SetQuantization(bits);
  FInput->SetSamplingFrequency(static_cast<TSample>(fs));
  FInput->SetWaveDevice(FDeviceBox->currentIndex());
  // Both channels of a stereo recording are judged; a mono recording has no right channel.
  FInput->SetChannelCount(FState->ChannelCount() > 1 ? 2 : 1);
  const int range = 1 << bits;
  // The search ends once the step is no larger than this. With 16 bits the step begins at 65536 /
  // 4 = 16384 and halves down to 64, which makes nine passes; the next value, 32, ends the loop.
  const int smallest = bits == 8 ? 10 : bits == 16 ? 32 : bits == 24 ? 64 : 4;
  int step = range / 4;
  FInput->SetLength(2048);
  FInput->Start();
  // The input gets half a second to deliver sound before the first level is judged.
  WaitWithMessages(500);
  // Half the range is the positive full scale, and the target is a share of it: 50 % at 16 bits
  // gives 0.5 * 65536 / 2 = 16384.
  const double target = std::round(FCalibrationEdit->IntPosition() / 100.0 * range / 2);
  const bool stereo = FInput->ChannelCount() > 1;
  // One channel over the target is enough to turn the volume down, but both must be under it to
  // turn it up, so the louder channel decides. A peak exactly on the target counts as neither and
  // moves nothing.
  auto above = [&] { return FLeft->Data()->Max() > target || (stereo && FRight->Data()->Max() > target); };
  auto below = [&] { return FLeft->Data()->Max() < target && (!stereo || FRight->Data()->Max() < target); };
  // A device that fails while the search waits ends the search.
  auto settle = [&](int Milliseconds) {
    WaitWithMessages(Milliseconds);
    if (!FInput->Active()) return false;
    Measure();
    return true;
  };
  // Moves the slider, whose handler sets the mixer. A step that would pass an end stops at the
  // end, where the loops below recognise it.
  auto move = [&](int By) { FVolumeBar->setValue(std::clamp(FVolumeBar->value() + By, 0, 65536)); };
  // Each pass lowers the volume until the peak is no longer above the target, then raises it until
  // the peak is no longer below, and halves the step. The volume thus swings around the target in
  // ever smaller moves.
  while (step > smallest) {
    if (!settle(200)) return;
    while (above() && FVolumeBar->value() > FVolumeBar->minimum()) {
      move(-step);
      if (!settle(200)) return;
    }
    // A silent input stays below the target however far the volume goes up; the loop then ends at
    // the slider's maximum.
    while (below() && FVolumeBar->value() < FVolumeBar->maximum()) {
      move(step);
      if (!settle(200)) return;
    }
    step /= 2;
    repaint();
  }
}

}  // namespace kalvo
