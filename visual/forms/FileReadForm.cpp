/*
 * Edits a signal reader in place through two pages of controls. A control's handler writes one
 * property into the reader, and most then call Apply, which runs the parameter update when Live is
 * on and shows where the reader stands. In the other direction LoadReader fills the controls, and
 * the reader's OnDisplayUpdate callback refreshes the facts and the position. FLoading, FUpdating
 * and FOverlapGuard keep values set by the form from being written back as if typed. A reader must
 * be bound first; until then the writing handlers return at once.
 */
#include "visual/forms/FileReadForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "numeric/Kalvo.h"
#include "numeric/scalar/KalMathText.h"
#include "platform/qt/EventSemantics.h"
#include "platform/qt/FileDialogs.h"
#include "platform/rtl/ScopeGuards.h"
#include "signalio/FileFormats.h"
#include "signalio/SignalRead.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/forms/FormBuilder.h"

namespace kalvo {

namespace {

// Keeps the reader's Continuous off while it lives.
class TContinuousOff {
public:
  // FWas takes the old value before the body clears Continuous. The destructor puts it back on
  // every way out of the scope, an exception included.
  explicit TContinuousOff(TSignalRead& R) : FReader(R), FWas(R.Continuous()) { R.SetContinuous(false); }
  ~TContinuousOff() { FReader.SetContinuous(FWas); }

private:
  TSignalRead& FReader;
  bool FWas;
};

}  // namespace

TFileReadDialogForm::TFileReadDialogForm() : TKalEditorForm("File control"), FBackup(std::make_unique<TSignalRead>(nullptr)) {
  setObjectName("FileReadDialogForm");
  FPages = new QTabWidget;
  FPages->setObjectName("PageControl1");
  Body()->addWidget(FPages);
  auto* control = new QWidget;
  auto* info = new QWidget;
  FPages->addTab(control, "Control");
  FPages->addTab(info, "Info");
  // This binds handlers that reach FLive1 through Apply before the menu below has created it. That
  // works because FReader is still null here and they return before getting that far.
  BuildControl(control);
  BuildInfo(info);

  FLive1 = AddMenuItem("Live", true, false, [this] { SetLive(FLive1->isChecked()); });
  FContinuous1 = AddMenuItem("Continuous", true, true, [this] {
    if (FReader) FReader->SetContinuous(FContinuous1->isChecked());
  });
  AddMenuSeparator();
  AddWindowItems(true);
  AddMenuSeparator();
  // The reload takes no new backup, so Cancel still goes back to the state at binding and not to
  // the loaded settings.
  AddSettingsItems([this] { LoadReader(FReader, false); });
  AddMenuSeparator();
  AddMenuItem("Process all", false, false, [this] { ProcessAll(); });
  AddMenuItem("Open file...", false, false, [this] { OpenFile(); });
  // With Live off the changes are already in the reader and only its parameter update is
  // outstanding; the button runs that. OnUpdate is not fired on this path.
  QObject::connect(UpdateButton(), &QToolButton::clicked, this, Guard([this] {
                     if (!FReader) return;
                     FReader->DoParameterUpdate();
                     ShowPosition();
                   }));
  FinishForm();
}

// Defined here because destroying FBackup needs the complete TSignalRead, which the header only
// declares.
TFileReadDialogForm::~TFileReadDialogForm() = default;

void TFileReadDialogForm::BuildControl(QWidget* Page) {
  FCurrentEdit = MakeFloatEdit({.Name = "CurrentEdit", .Value = "0", .IntegerIncrement = true, .ReFormat = "0"});
  FCurrentEdit->setToolTip("Read record from the current sample number forward.");
  FUnitLabels = MakeLabel("UnitLabels", "[samples]");
  FUnitLabels->setMinimumWidth(FUnitLabels->fontMetrics().horizontalAdvance("[seconds]"));
  FSamplesSecsBox = MakeCheck("SamplesSecsBox", "Samples <-> Seconds", "Display position in samples or seconds.");
  // Ticked means samples. It is set before the click handler is bound, so ShowUnits does not run
  // yet.
  FSamplesSecsBox->setChecked(true);
  FStartSelectionEdit = MakeFloatEdit({.Name = "StartSelectionEdit", .Value = "0", .ReFormat = "0"});
  FStopSelectionEdit = MakeFloatEdit({.Name = "StopSelectionEdit", .Value = "0", .ReFormat = "0"});
  FStopSelectionEdit->setToolTip("Final record position");
  FRecordNumberEdit = MakeFloatEdit({.Name = "RecordNumberEdit", .Value = "0", .IntegerIncrement = true, .ReFormat = "0"});
  FRecordNumberEdit->setToolTip("Some files can hold multiple records.");
  FScaleFactorEdit = MakeFloatEdit(
      {.Name = "ScaleFactorEdit", .Value = "1", .Increment = "0.1", .ReFormat = "0.00##########;-0.00##########"});
  FOverlappingEdit = MakeFloatEdit({.Name = "OverlappingEdit", .Value = "0", .Increment = "0.1", .ReFormat = "0.0"});
  FOverlapping2Edit =
      MakeFloatEdit({.Name = "Overlapping2Edit", .Value = "0", .IntegerIncrement = true, .ReFormat = "0"});
  FFramingBox = MakeCombo("FramingBox", {"Single record", "Across records"});
  FBlockSizeBox = MakeCombo("BlockSizeBox", {});
  // Doubling from 16 gives the powers of two up to 524288.
  for (int n = 16; n <= 524288; n *= 2) FBlockSizeBox->addItem(QString::number(n));
  FBlockSizeBox->setCurrentText("512");
  FLastBlockBox = MakeCombo("LastBlockBox", {"Zero padded", "Last full block", "Block size adjust"});
  FLoopBox = MakeCheck("LoopBox", "Loop");

  auto* position = new QHBoxLayout;
  position->addWidget(new QLabel("Position:"));
  position->addWidget(FCurrentEdit);
  position->addWidget(FUnitLabels);
  position->addWidget(FSamplesSecsBox);
  position->addStretch();

  auto* selection = new QGroupBox("Selection");
  auto* sl = new QFormLayout(selection);
  sl->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  sl->addRow("Start:", FStartSelectionEdit);
  sl->addRow("Stop:", FStopSelectionEdit);

  auto* params = new QGroupBox("Parameters");
  auto* pl = new QGridLayout(params);
  int row = 0;
  auto add = [&](const char* Caption, QWidget* W, int Col) {
    pl->addWidget(new QLabel(Caption), row, Col);
    pl->addWidget(W, row, Col + 1);
  };
  add("Record:", FRecordNumberEdit, 0);
  add("Block size:", FBlockSizeBox, 2);
  ++row;
  add("Scale factor:", FScaleFactorEdit, 0);
  add("Framing:", FFramingBox, 2);
  ++row;
  add("Overlap [%]:", FOverlappingEdit, 0);
  add("Last block:", FLastBlockBox, 2);
  ++row;
  add("Overlap [samples]:", FOverlapping2Edit, 0);
  pl->addWidget(FLoopBox, row, 3);

  auto* col = new QVBoxLayout(Page);
  col->addLayout(position);
  col->addWidget(selection);
  col->addWidget(params);
  col->addStretch();

  // Every handler writes the reader, then the common step; nothing is written while the form
  // itself fills the controls.
  auto change = [this](std::function<void(TSignalRead&)> Set, bool Apply_ = true) {
    // Set and Apply_ are captured by value because the handler outlives BuildControl. With Apply_
    // false the property is written and nothing else follows: no parameter update and no refresh
    // of the position.
    return Guard([this, Set, Apply_] {
      if (!FReader || FLoading) return;
      Set(*FReader);
      if (Apply_) Apply();
    });
  };
  BindChange(FRecordNumberEdit, change([this](TSignalRead& r) { r.SetRecordNumber(FRecordNumberEdit->IntPosition()); }));
  BindChange(FScaleFactorEdit, change([this](TSignalRead& r) { r.SetScaleFactor(FScaleFactorEdit->Position()); }));
  // The two overlap edits show one value in two units; each sets the other without its event.
  BindChange(FOverlappingEdit, change([this](TSignalRead& r) {
               if (FOverlapGuard) return;
               r.SetOverlappingPercent(FOverlappingEdit->Position());
               // The other edit is filled from what the reader reports, so both show the value it
               // took. Without the guard, a percentage that comes to no whole number of samples
               // could be overwritten by the one worked back from the rounded count.
               TRestoreGuard guard(FOverlapGuard, true);
               FOverlapping2Edit->SetIntPosition(r.OverlappingSamples());
             }));
  BindChange(FOverlapping2Edit, change([this](TSignalRead& r) {
               if (FOverlapGuard) return;
               r.SetOverlappingSamples(FOverlapping2Edit->IntPosition());
               TRestoreGuard guard(FOverlapGuard, true);
               FOverlappingEdit->SetPosition(r.OverlappingPercent());
             }));
  BindChange(FCurrentEdit, Guard([this] {
               // FUpdating is tested besides FLoading because ShowPosition also sets this edit
               // while the reader moves on. Without the test, showing a position could seek the
               // reader to it.
               if (!FReader || FLoading || FUpdating) return;
               FReader->SetRecordPosition(SamplesOf(FCurrentEdit));
               // Continuous stays off until the handler ends, so the parameter update that Live
               // triggers in Apply runs without it.
               TContinuousOff off(*FReader);
               Apply();
             }));
  BindChange(FStartSelectionEdit,
             change([this](TSignalRead& r) { r.SetSelectionStart(SamplesOf(FStartSelectionEdit)); }));
  BindChange(FStopSelectionEdit, change([this](TSignalRead& r) { r.SetSelectionStop(SamplesOf(FStopSelectionEdit)); }));
  BindClick(FSamplesSecsBox, Guard([this] { ShowUnits(); }));
  BindChange(FBlockSizeBox, change([this](TSignalRead& r) {
               r.SetLength(FBlockSizeBox->currentText().toInt());
               // Framing is set to the value it already has so that its setter runs again with the
               // new block size; it has to come after SetLength.
               r.SetFraming(r.Framing());
             }));
  BindClick(FLoopBox, change([this](TSignalRead& r) { r.SetLoop(FLoopBox->isChecked()); }));
  // The combo index is cast straight to the enum, here and for the framing, and LoadReader maps
  // back the same way. The captions must therefore stay in the order of the enum values.
  BindChange(FLastBlockBox,
             change([this](TSignalRead& r) { r.SetLastFrameCheck(TLastFrameCheck(FLastBlockBox->currentIndex())); }));
  BindChange(FFramingBox, change([this](TSignalRead& r) { r.SetFraming(TFraming(FFramingBox->currentIndex())); }, false));
}

void TFileReadDialogForm::BuildInfo(QWidget* Page) {
  FTaglabel = MakeLabel("Taglabel", "");
  FDescLabel = MakeLabel("DescLabel", "");
  FDescLabel->setWordWrap(true);
  FRecordsCountLabel = MakeLabel("RecordsCountLabel", "Records count: 0");
  FChannelCountLabel = MakeLabel("ChannelCountLabel", "Channel count: 0");
  FRecordLengthTime = MakeLabel("RecordLengthTime", "Record length: 0 [s]");
  FRecordLengthLabel = MakeLabel("RecordLengthLabel", "Record length: 0 [samples]");
  FSamplingFreqLabel = MakeLabel("SamplingFreqLabel", "Sampling freqency: 0 [Hz]");
  FFramesCountLabel = MakeLabel("FramesCountLabel", "Frames count: 0");
  FFrameNumberLabel = MakeLabel("FrameNumberLabel", "Frame number: 0");
  FFramesPerSecLabel = MakeLabel("FramesPerSecLabel", "Frames/second: 0");
  FPrecisionLabel = MakeLabel("PrecisionLabel", "Precision: ");
  FComplexLabel = MakeLabel("ComplexLabel", "Complex: False");
  FFileSizeLabel = MakeLabel("FileSizeLabel", "File size: 0 [kB]");
  auto* general = new QGroupBox("General");
  auto* gl = new QVBoxLayout(general);
  for (QLabel* l : {FRecordsCountLabel, FChannelCountLabel, FRecordLengthTime, FRecordLengthLabel, FSamplingFreqLabel})
    gl->addWidget(l);
  gl->addStretch();
  auto* framing = new QGroupBox("Data/Framing");
  auto* fl = new QVBoxLayout(framing);
  for (QLabel* l : {FFramesCountLabel, FFrameNumberLabel, FFramesPerSecLabel, FPrecisionLabel, FComplexLabel,
                    FFileSizeLabel})
    fl->addWidget(l);
  fl->addStretch();
  for (QLabel* l : Page->findChildren<QLabel*>()) l->setMinimumWidth(200);
  auto* col = new QVBoxLayout(Page);
  col->addWidget(FTaglabel);
  col->addWidget(FDescLabel);
  auto* row = new QHBoxLayout;
  row->addWidget(general);
  row->addWidget(framing);
  col->addLayout(row);
  for (QLabel* l : {FRecordsCountLabel, FChannelCountLabel, FRecordLengthTime, FRecordLengthLabel, FSamplingFreqLabel,
                    FFramesCountLabel, FFrameNumberLabel, FFramesPerSecLabel, FPrecisionLabel, FComplexLabel,
                    FFileSizeLabel})
    l->setMinimumWidth(210);
}

TAnalysis* TFileReadDialogForm::EditedComponent() const { return FReader; }

// A component that is no signal reader leaves FReader null: nothing is loaded or backed up, yet
// Live is still set.
void TFileReadDialogForm::BindComponent(TKalComponent* Component, bool Live) {
  LoadReader(dynamic_cast<TSignalRead*>(Component), true);
  SetLive(Live);
  if (FReader) FContinuous1->setChecked(FReader->Continuous());
}

void TFileReadDialogForm::LoadReader(TSignalRead* Reader, bool KeepBackup) {
  FReader = Reader;
  if (!FReader) return;
  if (KeepBackup) FBackup->Assign(FReader);
  {
    // The braces end the loading state before the callback is installed and ShowInfo runs. While
    // it lasts, filling one overlap edit cannot make the handler of the other write the reader.
    TRestoreGuard loading(FLoading, true);
    TSignalRead& r = *FReader;
    FRecordNumberEdit->SetIntPosition(r.RecordNumber());
    FScaleFactorEdit->SetPosition(r.ScaleFactor());
    FOverlappingEdit->SetPosition(r.OverlappingPercent());
    FOverlapping2Edit->SetIntPosition(r.OverlappingSamples());
    FFramingBox->setCurrentIndex(r.Framing());
    FBlockSizeBox->setCurrentText(QString::number(r.Length()));
    FLastBlockBox->setCurrentIndex(r.LastFrameCheck());
    FLoopBox->setChecked(r.Loop());
    ShowUnits();
  }
  setWindowTitle(QString::fromStdString(FReader->FileName().empty() ? "File control"
                                                                    : "File control - " + FReader->FileName()));
  FReader->OnDisplayUpdate = [this](TObject*) {
    ShowInfo();
    ShowPosition();
  };
  ShowInfo();
}

// Seconds are cut towards zero to whole samples: at 8000 Hz, 0.5 gives 4000 and 0.0001 gives 0.8,
// so 0. In seconds a bound reader is needed, which callers check first.
int64_t TFileReadDialogForm::SamplesOf(const TKalFloatEdit* Edit) const {
  if (FSamplesSecsBox->isChecked()) return Edit->IntPosition();
  return static_cast<int64_t>(std::trunc(double(Edit->Position()) * FReader->SamplingFrequency()));
}

// The way back from SamplesOf: 4000 samples at 8000 Hz show as 0.5. With no reader or a sampling
// frequency of zero the plain sample number is shown, which avoids a division by zero.
void TFileReadDialogForm::SetSamplesOf(TKalFloatEdit* Edit, int64_t Samples) {
  if (FSamplesSecsBox->isChecked() || !FReader || FReader->SamplingFrequency() == 0)
    Edit->SetPosition(static_cast<TSample>(Samples));
  else
    Edit->SetPosition(static_cast<TSample>(double(Samples) / FReader->SamplingFrequency()));
}

void TFileReadDialogForm::ShowPosition() {
  if (!FReader) return;
  // Text that already means the reader's position stays as typed: rewriting it at every
  // keystroke would fight the user typing a number of seconds.
  const int64_t position = std::max<int64_t>(FReader->RecordPosition(), 0);
  // The comparison is made in samples, not on the text: at 8000 Hz both "0.5" and "0.50" mean 4000
  // and stay. A negative reader position counts as 0.
  if (SamplesOf(FCurrentEdit) == position) return;
  TRestoreGuard updating(FUpdating, true);
  SetSamplesOf(FCurrentEdit, position);
}

void TFileReadDialogForm::ShowUnits() {
  const bool samples = FSamplesSecsBox->isChecked();
  FUnitLabels->setText(samples ? "[samples]" : "[seconds]");
  // Changing format and unit must not write the reader, since the seconds shown are rounded. At
  // 44100 Hz sample 2 is 0.00004535 s, shown as 0.000045; read back, that is 1.98 and would be cut
  // to sample 1.
  TRestoreGuard loading(FLoading, true);
  TRestoreGuard updating(FUpdating, true);
  // Seconds need decimals; samples are whole.
  for (TKalFloatEdit* e : {FCurrentEdit, FStartSelectionEdit, FStopSelectionEdit}) e->SetReFormat(samples ? "0" : "0.000###");
  if (!FReader) return;
  // The box has already switched, so the old text is read in the new unit. At 8000 Hz a 4000 left
  // from samples now means 32000000, differs from the reader's position and is rewritten; a 0
  // means the same in both units and stays.
  ShowPosition();
  SetSamplesOf(FStopSelectionEdit, FReader->SelectionStop());
  SetSamplesOf(FStartSelectionEdit, FReader->SelectionStart());
}

void TFileReadDialogForm::SetLive(bool Value) {
  // The menu item's own handler also ends here, passing the state the item already has, so the
  // call then changes only the button.
  FLive1->setChecked(Value);
  SetUpdateButtonVisible(!Value);
}

void TFileReadDialogForm::FireUpdate() {
  if (OnUpdate) OnUpdate(FReader);
}

void TFileReadDialogForm::Apply() {
  if (!FReader) return;
  if (FLive1->isChecked()) {
    // OnUpdate goes first, so what its listener sets in the reader is in place when the parameter
    // update runs.
    FireUpdate();
    FReader->DoParameterUpdate();
  }
  ShowPosition();
}

void TFileReadDialogForm::ShowInfo() {
  if (!FReader) return;
  TSignalRead& r = *FReader;
  if (FProcessingAll) {
    // A position of 25000 in a record of 100000 gives 25 %. An empty record gives 0 instead of a
    // division by zero.
    const double done = r.RecordLength() > 0 ? double(r.RecordPosition()) / double(r.RecordLength()) * 100 : 0;
    setWindowTitle(QString("File control - Progress %1%").arg(std::llround(done)));
    return;
  }
  auto text = [](QLabel* L, const std::string& S) { L->setText(QString::fromStdString(S)); };
  text(FRecordsCountLabel, "Records count: " + std::to_string(r.NumberOfRecords()));
  text(FRecordLengthLabel, "Record length: " + std::to_string(r.RecordLength()) + " [samples]");
  text(FChannelCountLabel, "Channel count: " + std::to_string(r.ChannelCount()));
  text(FRecordLengthTime, "Record length: " + SampleToStr(r.RecordTime()) + " [s]");
  text(FPrecisionLabel, "Precision: " + PrecisionName(r.Precision()));
  text(FComplexLabel, r.Complex() ? "Complex: True" : "Complex: False");
  // Rounded to the nearest kB: 1536 bytes are 1.5 and show as 2, while 500 bytes show as 0.
  text(FFileSizeLabel, "File size: " + std::to_string(std::llround(double(r.GetFileSize()) / 1024)) + " [kB]");
  text(FSamplingFreqLabel, "Sampling freqency: " + SampleToStr(r.SamplingFrequency()) + " [Hz]");
  text(FFramesCountLabel, "Frames count: " + std::to_string(r.MaxFrames()));
  text(FFrameNumberLabel, "Frame number: " + std::to_string(r.FrameNumber()));
  text(FFramesPerSecLabel, "Frames/second: " + SampleToStr(r.FramesPerSecond()));
  std::string s;
  r.GetFormatName(s);
  text(FTaglabel, s);
  r.GetFormatDescription(s);
  text(FDescLabel, s);
  const bool records = r.NumberOfRecords() > 1;
  FRecordNumberEdit->setEnabled(records);
  FFramingBox->setEnabled(records);
  // FLoading is not set here, so a change event from these two controls passes their handlers and
  // reaches the reader too. With no records at all they are disabled but keep their values.
  if (r.NumberOfRecords() == 1) {
    FRecordNumberEdit->SetIntPosition(0);
    FFramingBox->setCurrentIndex(frSingleRecord);
  }
}

void TFileReadDialogForm::OpenFile() {
  if (!FReader) return;
  TFileDialogRequest q;
  q.Filter = std::string("All know formats|*.dat;*.bin;*.dbn;*.sfs;*.asc;*.sgl;*.wav|") + SignalFileFilter;
  const TFileDialogAnswer a = RunFileDialog(q);
  if (!a.Accepted) return;
  // The name has to be in the reader before its OpenFile runs. The caption is then taken from the
  // reader, not from the dialog's answer.
  FReader->SetFileName(a.FileName);
  setWindowTitle(QString::fromStdString(FReader->FileName().empty() ? "File control"
                                                                    : "File control - " + FReader->FileName()));
  FReader->OpenFile();
  // Apply does not call ShowInfo, so with Live on the new file's facts come through
  // OnDisplayUpdate; otherwise they are shown directly.
  if (FLive1->isChecked())
    Apply();
  else
    ShowInfo();
}

void TFileReadDialogForm::ProcessAll() {
  if (!FReader) return;
  TSignalRead& r = *FReader;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Both values are saved before they are changed, for the restore step below. Loop goes off
  // because a looping reader would not come to an end.
  const bool continuous = r.Continuous(), loop = r.Loop();
  r.SetContinuous(true);
  r.SetLoop(false);
  r.SetSuspendNotifyUpdate(true);
  FProcessingAll = true;
  // Whatever the processing does, also when it fails, the reader comes back as it was.
  TScopeExit restore([&]() noexcept {
    r.SetLoop(loop);
    r.SetContinuous(continuous);
    r.SetSuspendNotifyUpdate(false);
    FProcessingAll = false;
    setWindowTitle(QString::fromStdString("File control - " + r.FileName()));
    QApplication::restoreOverrideCursor();
  });
  // Without a handler nothing is streamed and the settings are put back at once.
  if (r.OnProcessAll) r.OnProcessAll(&r);
}

void TFileReadDialogForm::RestoreBackup() {
  if (!FReader) return;
  try {
    // The backup is copied into the same reader object, so pointers held to it stay valid. It
    // holds the settings from the last LoadReader call with KeepBackup.
    FReader->Assign(FBackup.get());
  } catch (const std::exception&) {
    SetModalResult(mrOk);  // a reader that cannot take the backup closes as confirmed
  }
}

void TFileReadDialogForm::FormClosed() {
  if (!FReader) return;
  FReader->SetEditorOpen(false);
  {
    // This update runs whether or not Live is on, so changes still waiting for the Update button
    // take effect on closing. Continuous is off just for this block and back before the callback
    // is removed.
    TContinuousOff off(*FReader);
    FireUpdate();
    FReader->DoParameterUpdate();
  }
  // The callback captures this form, so it must not stay in a reader that may outlive it.
  FReader->OnDisplayUpdate = nullptr;
}

}  // namespace kalvo
