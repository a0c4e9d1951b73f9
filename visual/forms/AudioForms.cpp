/*
 * Edits a sound input or output component through two forms built on one pattern. Binding copies
 * the component into a backup and fills the controls with FLoading set; from then on each
 * control's handler writes its setting into the component and passes the change on. The recording
 * form passes it on only while Live is checked, the playback form at every change. The component's
 * display update calls into the form from loading until FormClosed removes the handler, so that
 * step must run before the form goes. Buffer sizes are seconds for the user and bytes for the
 * component, converted by the two functions that come first.
 */
#include "visual/forms/AudioForms.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "numeric/scalar/KalMathText.h"
#include "platform/qt/EventSemantics.h"
#include "platform/qt/WaitEvents.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StringList.h"
#include "signalio/sound/AudioSignal.h"
#include "signalio/sound/SigMixer.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/forms/FormBuilder.h"

namespace kalvo {

// Divides the buffer's bytes by the bytes played per second. Stereo, 16 bits at 44100 Hz is 2 * 2
// * 44100 = 176400 bytes a second, so 17640 bytes last 0.1 s. A format with no channels or no rate
// gives 0 instead of a division by zero.
double BufferSeconds(const TAudioSignal& S) {
  const double perSecond = double(S.ChannelCount()) * (S.Quantization() / 8) * S.SamplingFrequency();
  return perSecond > 0 ? S.BufferSize() / perSecond : 0;
}

int BufferBytes(const TAudioSignal& S, double Seconds) {
  return static_cast<int>(std::trunc(S.ChannelCount() * Seconds * S.SamplingFrequency() * (S.Quantization() / 8)));
}

namespace {

// Shared by both forms, so recording and playback offer the same range of buffer lengths and show
// them with the same rounding.
const TFloatEditSpec BufferLengthSpec{.Name = "BufferLengthEdit", .MinValue = "0.05", .MaxValue = "10",
                                      .Value = "0.05", .Increment = "0.05", .ReFormat = "0.00#"};

// Shows at most the first two counts: {3, 5, 7} gives "3, 5", and an empty vector gives an empty
// string.
std::string Counts(const std::vector<int>& C) {
  std::string s;
  for (size_t i = 0; i < C.size() && i < 2; ++i) s += (i ? ", " : "") + std::to_string(C[i]);
  return s;
}

QGroupBox* Group(const char* Caption, std::initializer_list<QWidget*> Widgets) {
  auto* g = new QGroupBox(Caption);
  auto* l = new QVBoxLayout(g);
  for (QWidget* w : Widgets) l->addWidget(w);
  // The stretch takes the spare height, which keeps the widgets together at the top of the box.
  l->addStretch();
  return g;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Recording

TSignalInDialogForm::TSignalInDialogForm()
    : TKalEditorForm("Audio recording"),
      FBackup(std::make_unique<TSignalIn>(nullptr)),
      FMonitor(std::make_unique<TSignal>(nullptr)),
      FMixer(std::make_unique<TSignalOSMixer>(nullptr)) {
  setObjectName("SignalInDialogForm");
  // Waits in slices of 20 ms and delivers events in each, so 200 ms is ten slices. A remainder is
  // dropped: 50 ms waits two slices, and less than 20 does not wait at all.
  WaitProcessingMessages = [](int Ms) {
    for (int i = 0; i < Ms / 20; ++i) ProcessEventsAndSleep(20);
  };
  FPages = new QTabWidget;
  FPages->setObjectName("PageControl1");
  Body()->addWidget(FPages);

  // "Basic"
  FFSEdit = MakeFloatEdit({.Name = "FSEdit", .MaxValue = "INF", .Value = "44100", .Increment = "1000", .ReFormat = "0"});
  // The position in this list stands for the bit depth: the handler computes index * 8 + 8 and
  // loading computes bits / 8 - 1. A new entry must keep to that rule.
  FDynamicsEditBox = MakeCombo("DynamicsEditBox", {"8", "16", "24"});
  FDeviceBox = MakeCombo("DeviceBox", {});
  FDeviceBox->setMinimumContentsLength(16);
  FBuffersEdit = MakeFloatEdit({.Name = "BuffersEdit", .Value = "4", .IntegerIncrement = true, .ReFormat = "0"});
  FBufferLengthEdit = MakeFloatEdit(BufferLengthSpec);
  FStereoBox = MakeCheck("StereoBox", "Stereo");
  FMonitorFreqLabel = MakeLabel("MonitorFreqLabel", "Monitor frequency: 0.0 [Hz]");
  FOverlappingLabel = MakeLabel("OverlappingLabel", "Overlapping: 0 [%]");
  auto* basic = new QWidget;
  {
    auto* rec = new QGroupBox("Recording");
    auto* rl = new QFormLayout(rec);
    rl->addRow("Sampling frequency [Hz]:", FFSEdit);
    rl->addRow("Bits:", FDynamicsEditBox);
    rl->addRow("Source:", FDeviceBox);
    rl->addRow("Buffers:", FBuffersEdit);
    rl->addRow("Buffer length [s]:", FBufferLengthEdit);
    rl->addRow(FStereoBox);
    auto* row = new QHBoxLayout(basic);
    row->addWidget(rec);
    row->addWidget(Group("Statistics", {FMonitorFreqLabel, FOverlappingLabel}));
  }
  // "Triggering/Monitor"
  FAutoTriggerLagBox = MakeFloatEdit(
      {.Name = "AutoTriggerLagBox", .MinValue = "-500", .MaxValue = "500", .Value = "30", .IntegerIncrement = true,
       .ReFormat = "0"});
  // The indexes of this list and of the mode, channel and position lists below are cast straight
  // to their enum types, so the order of the entries must follow the order of the enum values.
  FTriggerBox = MakeCombo("TriggerBox", {"None", "Single", "Auto"});
  FTriggerModeBox = MakeCombo("TriggerModeBox", {"Crossing", "Above/Below", "Peak"});
  FTriggerChannelBox = MakeCombo("TriggerChannelBox", {"Left", "Right"});
  FTriggerAboveEdit = MakeFloatEdit({.Name = "TriggerAboveEdit", .Value = "0", .Increment = "100", .ReFormat = "0.##"});
  FTriggerBelowEdit = MakeFloatEdit({.Name = "TriggerBelowEdit", .Value = "0", .Increment = "100", .ReFormat = "0.##"});
  FTriggerDelayEdit = MakeFloatEdit({.Name = "TriggerDelayEdit", .MinValue = "-1000000", .MaxValue = "1000000",
                                     .Value = "100000", .IntegerIncrement = true, .ReFormat = "0"});
  FTriggerPositionBox = MakeCombo("TriggerPositionBox", {"After", "Before", "Center", "User"});
  FTriggerCatchUpLabel = MakeLabel("TriggerCatchUpLabel", "Catch-ups: 0");
  FTriggerCountLabel = MakeLabel("TriggerCountLabel", "Trigger count: 0");
  FResetCatchUpsButton = new QPushButton("Reset counters");
  FResetCatchUpsButton->setObjectName("ResetCatchUpsButton");
  FResetTriggerButton = new QPushButton("Reset trigger");
  FResetTriggerButton->setObjectName("ResetTriggerButton");
  auto* triggering = new QWidget;
  {
    auto* trig = new QGroupBox("Trigger");
    auto* tl = new QFormLayout(trig);
    tl->addRow("Monitor lag [ms]:", FAutoTriggerLagBox);
    tl->addRow("Trigger:", FTriggerBox);
    tl->addRow("Mode:", FTriggerModeBox);
    tl->addRow("Channel:", FTriggerChannelBox);
    tl->addRow("Above:", FTriggerAboveEdit);
    tl->addRow("Below:", FTriggerBelowEdit);
    tl->addRow("Delay:", FTriggerDelayEdit);
    tl->addRow("Position:", FTriggerPositionBox);
    auto* row = new QHBoxLayout(triggering);
    row->addWidget(trig);
    row->addWidget(Group("Trigger reset", {FTriggerCatchUpLabel, FTriggerCountLabel, FResetCatchUpsButton,
                                           FResetTriggerButton}));
  }
  // "Gain control"
  FCalibrationEdit = MakeFloatEdit({.Name = "CalibrationEdit", .MinValue = "0", .MaxValue = "100", .Value = "50",
                                    .IntegerIncrement = true, .ReFormat = "0"});
  FVolumeBar = new QSlider(Qt::Horizontal);
  FVolumeBar->setObjectName("VolumeBar");
  FVolumeBar->setRange(0, 65536);
  FCalibrateButton = new QPushButton("Calibrate");
  FCalibrateButton->setObjectName("CalibrateButton");
  auto* gain = new QWidget;
  {
    auto* gl = new QFormLayout(gain);
    gl->addRow("Target [%]:", FCalibrationEdit);
    gl->addRow("Volume:", FVolumeBar);
    gl->addRow(FCalibrateButton);
  }
  FPages->addTab(basic, "Basic");
  FPages->addTab(triggering, "Triggering/Monitor");
  FPages->addTab(gain, "Gain control");
  // Tab 2 is "Gain control" by the order of the addTab calls above; a page inserted before it
  // would be hidden in its place. The hidden page's controls still exist and are connected like
  // the others.
  FPages->setTabVisible(2, false);
  for (QLabel* l : {FMonitorFreqLabel, FOverlappingLabel, FTriggerCatchUpLabel, FTriggerCountLabel})
    l->setMinimumWidth(200);

  // The lambda reads FLive1 only when the item is used, by which time the assignment here is done.
  FLive1 = AddMenuItem("Live", true, false, [this] { SetLive(FLive1->isChecked()); });
  AddMenuSeparator();
  AddWindowItems(true);
  AddMenuSeparator();
  // Reloads the controls without a new backup, so Cancel still returns to the state the component
  // had when it was bound.
  AddSettingsItems([this] { LoadFromSignal(FSignal, false); });
  AddMenuSeparator();
  AddMenuItem("Record", false, false, [this] {
    if (!FSignal) return;
    FSignal->Start();
    // Whether the device settings are enabled depends on Active(), so it is worked out again after
    // each start and stop.
    UpdateEnabled();
  });
  AddMenuItem("Stop", false, false, [this] {
    if (!FSignal) return;
    FSignal->Stop();
    UpdateEnabled();
  });
  // With Live off, changes are stored in the component but not announced; this button announces
  // them.
  QObject::connect(UpdateButton(), &QToolButton::clicked, this, Guard([this] {
                     if (FSignal) FSignal->DoParameterUpdate();
                   }));

  // Handlers: write the component, then pass the change on. Settings the device refuses while it
  // runs are written only while it is stopped; errors of the numbers' setters are swallowed.
  auto change = [this](std::function<void(TSignalIn&)> Set, bool Propagate = true) {
    return Guard([this, Set, Propagate] {
      // Loading sets the controls from code, which can fire these same handlers; FLoading stops
      // them from writing back. The test for a bound component also covers the changes made while
      // this constructor fills the lists.
      if (!FSignal || FLoading) return;
      Set(*FSignal);
      if (Propagate) ParameterChanged();
    });
  };
  // Catches inside the Set step, so ParameterChanged still follows a refused value. Exceptions not
  // derived from std::exception pass through.
  auto quiet = [](std::function<void()> F) {
    try {
      F();
    } catch (const std::exception&) {
    }
  };
  BindChange(FFSEdit, change([this, quiet](TSignalIn& s) {
               if (!s.Active()) quiet([&] { s.SetSamplingFrequency(FFSEdit->Position()); });
             }));
  // Indexes 0, 1 and 2 give 8, 16 and 24 bits.
  BindChange(FDynamicsEditBox, change([this](TSignalIn& s) {
               if (!s.Active()) s.SetQuantization(FDynamicsEditBox->currentIndex() * 8 + 8);
             }));
  BindChange(FBuffersEdit, change([this](TSignalIn& s) {
               if (!s.Active()) s.SetNumBuffers(FBuffersEdit->IntPosition());
             }));
  // The byte count uses the format the component has at this moment: 0.1 s in mono, 16 bits at
  // 44100 Hz is 8820 bytes.
  BindChange(FBufferLengthEdit, change([this, quiet](TSignalIn& s) {
               if (!s.Active()) quiet([&] { s.SetBufferSize(BufferBytes(s, FBufferLengthEdit->Position())); });
             }));
  BindClick(FStereoBox, change([this](TSignalIn& s) { s.SetChannelCount(FStereoBox->isChecked() ? 2 : 1); }));
  // The device is stopped before another is selected. The list index is passed as the device
  // number, so the list must stay in the order GetWaveInDevices returned.
  BindChange(FDeviceBox, change([this](TSignalIn& s) {
               s.Stop();
               s.SetWaveDevice(FDeviceBox->currentIndex());
             }));
  // The trigger settings from here on carry no Active() test and are not among the controls
  // UpdateEnabled switches off, so they can be changed while recording runs.
  BindChange(FTriggerBox, change([this](TSignalIn& s) { s.SetTriggering(TTrigger(FTriggerBox->currentIndex())); }));
  BindChange(FTriggerModeBox,
             change([this](TSignalIn& s) { s.SetTriggerMode(TTriggerMode(FTriggerModeBox->currentIndex())); }));
  BindChange(FTriggerPositionBox, change([this](TSignalIn& s) {
               s.SetTriggerPosition(TTriggerPosition(FTriggerPositionBox->currentIndex()));
             }));
  BindChange(FTriggerChannelBox,
             change([this](TSignalIn& s) { s.SetTriggerChannel(TChannel(FTriggerChannelBox->currentIndex())); }));
  BindChange(FTriggerDelayEdit, change([this](TSignalIn& s) { s.SetTriggerDelay(FTriggerDelayEdit->IntPosition()); }));
  BindChange(FTriggerAboveEdit, change([this, quiet](TSignalIn& s) {
               quiet([&] { s.SetTriggerAbove(FTriggerAboveEdit->Position()); });
             }));
  BindChange(FTriggerBelowEdit, change([this, quiet](TSignalIn& s) {
               quiet([&] { s.SetTriggerBelow(FTriggerBelowEdit->Position()); });
             }));
  BindChange(FAutoTriggerLagBox,
             change([this](TSignalIn& s) { s.SetMonitorAggressiveness(FAutoTriggerLagBox->IntPosition()); }));
  QObject::connect(FResetCatchUpsButton, &QPushButton::clicked, this, Guard([this] {
                     if (!FSignal) return;
                     FSignal->ResetCatchUps();
                     FSignal->ResetTriggerCounts();
                   }));
  QObject::connect(FResetTriggerButton, &QPushButton::clicked, this, Guard([this] {
                     if (FSignal) FSignal->ResetTriggers();
                   }));
  // The false leaves out ParameterChanged: a new target is stored but causes no parameter update,
  // even with Live checked.
  BindChange(FCalibrationEdit,
             change([this](TSignalIn& s) { s.SetCalibrationTarget(FCalibrationEdit->IntPosition()); }, false));
  QObject::connect(FCalibrateButton, &QPushButton::clicked, this, Guard([this] { Calibrate(); }));
  // Runs while no component is bound, so a selection change made by filling the list is not
  // written anywhere.
  FillDeviceList();
  FinishForm();
}

// Defined here because the unique_ptr members need the complete types, which the header only
// declares.
TSignalInDialogForm::~TSignalInDialogForm() = default;

void TSignalInDialogForm::FillDeviceList() {
  FDeviceBox->clear();
  TStringList names;
  GetWaveInDevices(names);
  for (int i = 0; i < names.Count(); ++i) FDeviceBox->addItem(QString::fromStdString(names.Strings(i)));
  // With no input device the index is -1, which leaves nothing selected.
  FDeviceBox->setCurrentIndex(FDeviceBox->count() > 0 ? 0 : -1);
}

TAnalysis* TSignalInDialogForm::EditedComponent() const { return FSignal; }

// A component of another type is ignored, and the form keeps the one it had. Live is applied after
// loading.
void TSignalInDialogForm::BindComponent(TKalComponent* Component, bool Live) {
  auto* s = dynamic_cast<TSignalIn*>(Component);
  if (!s) return;
  LoadFromSignal(s, true);
  SetLive(Live);
}

void TSignalInDialogForm::LoadFromSignal(TSignalIn* Signal, bool KeepBackup) {
  if (!Signal) return;
  FSignal = Signal;
  // The backup must be taken before the user can change anything; a reload passes false so that
  // edits already made do not end up in it.
  if (KeepBackup) FBackup->Assign(Signal);
  {
    // Filling the controls writes nothing back: a buffer length shown rounded would otherwise
    // change the buffer size of a component that was only looked at.
    TRestoreGuard loading(FLoading, true);
    // FLoading goes back to its former value at the end of this block, even when a setter throws.
    TSignalIn& s = *Signal;
    FFSEdit->SetPosition(s.SamplingFrequency());
    // The inverse of the handler's formula: 24 / 8 - 1 selects index 2.
    FDynamicsEditBox->setCurrentIndex(s.Quantization() / 8 - 1);
    FBuffersEdit->SetIntPosition(s.NumBuffers());
    FBufferLengthEdit->SetPosition(static_cast<TSample>(BufferSeconds(s)));
    FTriggerBox->setCurrentIndex(s.Triggering());
    FTriggerModeBox->setCurrentIndex(s.TriggerMode());
    FTriggerPositionBox->setCurrentIndex(s.TriggerPosition());
    FTriggerChannelBox->setCurrentIndex(s.TriggerChannel());
    FTriggerDelayEdit->SetIntPosition(s.TriggerDelay());
    FAutoTriggerLagBox->SetIntPosition(s.MonitorAggressiveness());
    FTriggerAboveEdit->SetPosition(s.TriggerAbove());
    FTriggerBelowEdit->SetPosition(s.TriggerBelow());
    FStereoBox->setChecked(s.IsStereo());
  }
  UpdateEnabled();
  // The handler holds a plain pointer to this form, which is why FormClosed has to remove it. The
  // direct call after it fills the labels without waiting for the first update.
  Signal->OnDisplayUpdate = [this](TObject*) { ShowStatistics(); };
  ShowStatistics();
}

void TSignalInDialogForm::ParameterChanged() {
  // With Live off this does nothing: the setting is already in the component, and the Update
  // button passes it on later.
  if (FSignal && FLive1->isChecked()) FSignal->DoParameterUpdate();
}

void TSignalInDialogForm::UpdateEnabled() {
  // With no component bound this is false as well, so the controls are disabled rather than left
  // editable with nothing behind them.
  const bool stopped = FSignal && !FSignal->Active();
  for (QWidget* w : std::initializer_list<QWidget*>{FDeviceBox, FFSEdit, FDynamicsEditBox, FBuffersEdit,
                                                     FBufferLengthEdit, FStereoBox})
    w->setEnabled(stopped);
}

// Also called by the menu item itself, where setChecked gets the state the item already has and so
// changes nothing. The Update button is shown just when changes are not passed on by themselves.
void TSignalInDialogForm::SetLive(bool Value) {
  FLive1->setChecked(Value);
  SetUpdateButtonVisible(!Value);
}

// Runs on each display update of the component and once after loading.
void TSignalInDialogForm::ShowStatistics() {
  if (!FSignal) return;
  const TSignalIn& s = *FSignal;
  FMonitorFreqLabel->setText(QString::fromStdString("Monitor frequency: " + FormatSample("0.0", s.MonitorFreq()) + " [Hz]"));
  FOverlappingLabel->setText(QString::fromStdString("Overlapping: " + FormatSample("0", s.Overlapping()) + " [%]"));
  FTriggerCatchUpLabel->setText(QString::fromStdString("Catch-ups: " + Counts(s.CatchUpCounts())));
  FTriggerCountLabel->setText(QString::fromStdString("Trigger count: " + Counts(s.TriggerCounts())));
}

// Does not test FSignal: Calibrate checks it, along with Active(), before every call.
void TSignalInDialogForm::Monitor() { FSignal->Monitor(FMonitor.get(), nullptr); }

// Searches for the target level with a step that halves each round. At 16 bits and 50 %, full is
// 65536, the target 16384 and the first step 16384; the rounds run with steps 16384 down to 64 and
// end when the step reaches 32. At 8 bits there are three rounds, with steps 64, 32 and 16. Every
// bar move is followed by a 200 ms wait and a new measurement. Events are delivered during the
// waits, so the component's state can change in the middle of the search.
void TSignalInDialogForm::Calibrate() {
  if (!FSignal || !FSignal->Active()) RaiseKalvoError("Recording is not running!");
  if (FCalibrateButton->text() == "Wait...") return;  // one is running: this click came from its waits
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FCalibrateButton->setText("Wait...");
  // Created after the cursor and the caption are changed, so that each way out below, an early
  // return or an exception included, undoes both. The two exits above come before any change and
  // leave the cursor alone.
  TScopeExit done([this]() noexcept {
    FCalibrateButton->setText("Calibrate");
    QApplication::restoreOverrideCursor();
  });
  const int bits = FSignal->Quantization();
  const int full = static_cast<int>(std::trunc(std::pow(2.0, bits)));
  // Samples swing to both sides of zero, so the peak can reach only half of full; hence the
  // division by 2.
  const int target = static_cast<int>(std::trunc(FCalibrationEdit->IntPosition() / 100.0 * full / 2));
  int step = full / 4;
  // The search ends once the step is no larger than this. The limit grows with the bit depth, and
  // a depth not listed uses 4.
  const int minStep = bits == 8 ? 10 : bits == 16 ? 32 : bits == 24 ? 64 : 4;
  FMonitor->SetLength(2048);
  // The clamp matters for large steps: at 24 bits the first step is 4194304, far beyond the bar's
  // range, so the bar goes straight to one end.
  auto move = [this](int By) { FVolumeBar->setValue(std::clamp(FVolumeBar->value() + By, 0, 65536)); };
  while (step > minStep) {
    WaitProcessingMessages(200);
    if (!FSignal || !FSignal->Active()) return;  // stopped while waiting
    Monitor();
    // Moves down while the peak is above the target. The test for the bar's minimum ends the loop
    // when the level stays too high even there.
    while (FMonitor->Data()->Max() > target && FVolumeBar->value() > FVolumeBar->minimum()) {
      move(-step);
      WaitProcessingMessages(200);
      // Tested again after each wait, because a Stop chosen from the menu is handled inside it.
      if (!FSignal || !FSignal->Active()) return;
      Monitor();
    }
    // Then moves up with the same step until the peak reaches the target. With silent input the
    // loop ends at the bar's maximum. The next round corrects any overshoot with half the step.
    while (target > FMonitor->Data()->Max() && FVolumeBar->value() < FVolumeBar->maximum()) {
      move(step);
      WaitProcessingMessages(200);
      if (!FSignal || !FSignal->Active()) return;
      Monitor();
    }
    step /= 2;
    // Paints the form now instead of leaving it to the next event delivery.
    repaint();
  }
}

// Copies the whole backup over the component, which undoes the edits of every handler at once,
// including those already passed on.
void TSignalInDialogForm::RestoreBackup() {
  if (FSignal) FSignal->Assign(FBackup.get());
}

void TSignalInDialogForm::FormClosed() {
  if (!FSignal) return;
  FSignal->SetEditorOpen(false);
  // Announces the settings once more on closing, whatever the state of Live, so edits made with
  // Live off still reach the users of the component.
  FSignal->DoParameterUpdate();
  FSignal->OnDisplayUpdate = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Playback

TSignalOutDialogForm::TSignalOutDialogForm()
    : TKalEditorForm("Audio playback"), FBackup(std::make_unique<TSignalOut>(nullptr)) {
  setObjectName("SignalOutDialogForm");
  // There is no Live item here; every change is passed on at once, so an Update button would have
  // nothing to do.
  SetUpdateButtonVisible(false);
  // Uses the same index rule as the recording form: index * 8 + 8 bits.
  FDynamicsBox = MakeCombo("DynamicsBox", {"8", "16", "24"});
  FBuffersEdit = MakeFloatEdit({.Name = "BuffersEdit", .Value = "4", .IntegerIncrement = true, .ReFormat = "0"});
  FBufferLengthEdit = MakeFloatEdit(BufferLengthSpec);
  FScaleFactorEdit = MakeFloatEdit({.Name = "ScaleFactorEdit", .MaxValue = "1E38", .Value = "1", .Increment = "0.1"});
  FMonitorFreqLabel = MakeLabel("MonitorFreqLabel", "Monitor frequency: 0.0 [Hz]");
  FOverlappingLabel = MakeLabel("OverlappingLabel", "Overlapping: 0 [%]");
  FSamplingFreqLabel = MakeLabel("SamplingFreqLabel", "Sampling frequency: 0 [Hz]");
  FStereoLabel = MakeLabel("StereoLabel", "Stereo: False");
  for (QLabel* l : {FMonitorFreqLabel, FOverlappingLabel, FSamplingFreqLabel, FStereoLabel}) l->setMinimumWidth(200);
  auto* pages = new QTabWidget;
  pages->setObjectName("PageControl1");
  Body()->addWidget(pages);
  auto* basic = new QWidget;
  auto* play = new QGroupBox("Playback");
  auto* pl = new QFormLayout(play);
  pl->addRow("Bits:", FDynamicsBox);
  pl->addRow("Buffers:", FBuffersEdit);
  pl->addRow("Buffer length [s]:", FBufferLengthEdit);
  pl->addRow("Scale factor:", FScaleFactorEdit);
  auto* row = new QHBoxLayout(basic);
  row->addWidget(play);
  row->addWidget(Group("Statistics", {FMonitorFreqLabel, FOverlappingLabel, FSamplingFreqLabel, FStereoLabel}));
  pages->addTab(basic, "Basic");

  AddWindowItems(true);
  AddMenuSeparator();
  // As in the recording form, reloading leaves the backup of the first binding in place.
  AddSettingsItems([this] { LoadFromSignal(FSignal, false); });
  AddMenuSeparator();
  AddMenuItem("Play", false, false, [this] {
    if (!FSignal) return;
    FSignal->Start();
    UpdateEnabled();
  });
  AddMenuItem("Stop", false, false, [this] {
    if (!FSignal) return;
    FSignal->Stop();
    UpdateEnabled();
  });
  AddMenuItem("Pause", false, false, [this] {
    // One item both pauses and resumes, by inverting the current state.
    if (FSignal) FSignal->SetPaused(!FSignal->Paused());
  });

  // Writes nothing while the controls are being loaded or no component is bound. Unlike its
  // counterpart in the recording form it has no way to leave out the update.
  auto change = [this](std::function<void(TSignalOut&)> Set) {
    return Guard([this, Set] {
      if (!FSignal || FLoading) return;
      Set(*FSignal);
      ParameterChanged();
    });
  };
  // This handler and the two for the buffers have no Active() test of their own; UpdateEnabled
  // disables their controls while the device runs.
  BindChange(FDynamicsBox, change([this](TSignalOut& s) { s.SetQuantization(FDynamicsBox->currentIndex() * 8 + 8); }));
  BindChange(FBuffersEdit, change([this](TSignalOut& s) { s.SetNumBuffers(FBuffersEdit->IntPosition()); }));
  // A refused size is swallowed here, inside the Set step, so ParameterChanged still follows.
  BindChange(FBufferLengthEdit, change([this](TSignalOut& s) {
               try {
                 s.SetBufferSize(BufferBytes(s, FBufferLengthEdit->Position()));
               } catch (const std::exception&) {
               }
             }));
  // The scale factor stays enabled during playback, so it can be adjusted while the sound is
  // running.
  BindChange(FScaleFactorEdit, change([this](TSignalOut& s) { s.SetScaleFactor(FScaleFactorEdit->Position()); }));
  FinishForm();
}

// Defined here, where TSignalOut is complete, as the unique_ptr to the backup requires.
TSignalOutDialogForm::~TSignalOutDialogForm() = default;

TAnalysis* TSignalOutDialogForm::EditedComponent() const { return FSignal; }

// The Live argument is ignored, and a component of another type leaves the form unchanged.
void TSignalOutDialogForm::BindComponent(TKalComponent* Component, bool) {
  if (auto* s = dynamic_cast<TSignalOut*>(Component)) LoadFromSignal(s, true);
}

void TSignalOutDialogForm::LoadFromSignal(TSignalOut* Signal, bool KeepBackup) {
  if (!Signal) return;
  FSignal = Signal;
  if (KeepBackup) FBackup->Assign(Signal);
  {
    // Keeps the setters below from writing back through change(); the flag returns to its old
    // value at the end of the block.
    TRestoreGuard loading(FLoading, true);
    FDynamicsBox->setCurrentIndex(Signal->Quantization() / 8 - 1);
    FBuffersEdit->SetIntPosition(Signal->NumBuffers());
    FBufferLengthEdit->SetPosition(static_cast<TSample>(BufferSeconds(*Signal)));
    FScaleFactorEdit->SetPosition(Signal->ScaleFactor());
  }
  UpdateEnabled();
  Signal->OnDisplayUpdate = [this](TObject*) { ShowStatistics(); };
  ShowStatistics();
}

void TSignalOutDialogForm::ParameterChanged() {
  if (FSignal) FSignal->DoParameterUpdate();
}

void TSignalOutDialogForm::UpdateEnabled() {
  // False without a component too, so nothing can be edited before one is bound.
  const bool stopped = FSignal && !FSignal->Active();
  for (QWidget* w : std::initializer_list<QWidget*>{FBuffersEdit, FBufferLengthEdit, FDynamicsBox}) w->setEnabled(stopped);
}

void TSignalOutDialogForm::ShowStatistics() {
  if (!FSignal) return;
  const TSignalOut& s = *FSignal;
  FMonitorFreqLabel->setText(QString::fromStdString("Monitor frequency: " + FormatSample("0.0", s.MonitorFreq()) + " [Hz]"));
  FOverlappingLabel->setText(QString::fromStdString("Overlapping: " + FormatSample("0", s.Overlapping()) + " [%]"));
  // Rate and stereo appear only as text, because this form has no controls to change them.
  FSamplingFreqLabel->setText(
      QString::fromStdString("Sampling frequency: " + FormatSample("0", s.SamplingFrequency()) + " [Hz]"));
  FStereoLabel->setText(s.IsStereo() ? "Stereo: True" : "Stereo: False");
}

// Returns the component to the copy made when it was bound.
void TSignalOutDialogForm::RestoreBackup() {
  if (FSignal) FSignal->Assign(FBackup.get());
}

void TSignalOutDialogForm::FormClosed() {
  if (!FSignal) return;
  FSignal->SetEditorOpen(false);
  FSignal->DoParameterUpdate();
  // The handler captured this form, so it is removed before the component can call a form that no
  // longer exists.
  FSignal->OnDisplayUpdate = nullptr;
}

}  // namespace kalvo
