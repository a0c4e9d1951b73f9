/*
 * Builds the two tool windows and passes values between their controls and the main form. A
 * changed control goes through one notifier per window to the single handler the main form has
 * set, and without a handler the change is dropped. ShowReader works in the other direction: it
 * writes a reader's figures into the navigation controls and takes the handler away while it does
 * so. File position and time are carried as text in double precision, because the edits' own value
 * is single.
 */
#include "analyzer/dialogs/ToolWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QShowEvent>
#include <cmath>

#include "platform/qt/EventSemantics.h"
#include "platform/rtl/FloatFormat.h"
#include "signalio/SignalRead.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/forms/FormBuilder.h"

namespace kalvo {

namespace {

// An edit's real value in double precision; 0 for a text that does not read (as the edit's own).
double ExactValue(const TKalFloatEdit& Edit) {
  long double v = 0;
  // The text is parsed afresh because Position() is single precision: a typed 16777217 (2^24 + 1)
  // would come back as 16777216. A scientific edit and an unreadable text fall back to Position().
  return Edit.Scientific() || !TryStrToFloat(Edit.Value(), v) ? double(Edit.Position()) : double(v);
}

// Shows Value (a reader's position, inside the edit's limits) with the edit's mask, without a
// round trip through single precision.
void ShowExact(TKalFloatEdit& Edit, double Value) {
  // Without a mask there is nothing to format with, so the value goes through SetPosition and is
  // rounded to TSample. The other branch writes the text directly.
  if (Edit.Scientific() || Edit.ReFormat().empty()) Edit.SetPosition(static_cast<TSample>(Value));
  else Edit.setText(QString::fromStdString(FormatFloat(Edit.ReFormat(), Value)));
}

// A tool window above the main form, 240 of 255 opaque, centred on the main form when shown.
void MakeToolWindow(QWidget& W, QWidget* MainForm, const char* Caption) {
  // Changing the parent hides a widget in Qt, so the window stays hidden until it is shown
  // explicitly. A non-null main form also owns the window and deletes it with itself.
  W.setParent(MainForm, Qt::Tool | Qt::WindowStaysOnTopHint);
  W.setWindowTitle(Caption);
  W.setWindowOpacity(240.0 / 255.0);
}

void CentreOn(QWidget& W, QWidget* MainForm) {
  // Uses the size W has now, so the layout must be settled first. A main form at (100, 100) of 800
  // x 600 has its centre at (499, 399); a 200 x 160 window then goes to (400, 320).
  if (MainForm) W.move(MainForm->geometry().center() - W.rect().center());
}

QLabel* Hinted(QLabel* L, QWidget* Buddy) {
  L->setBuddy(Buddy);
  return L;
}

}  // namespace

TFileNavigationForm::TFileNavigationForm(QWidget* MainForm) {
  setObjectName("FileNavigationForm");
  MakeToolWindow(*this, MainForm, "Navigation...");
  auto* form = new QFormLayout(this);
  FOverlappingEdit = MakeFloatEdit({"OverlappingEdit", "0", "0", "0", "1", true, false, "0", "+0i"});
  FOverlappingEdit->setToolTip("Number of samples overlapping between consecutive frames");
  // The percentage ends at 99 because at 100 consecutive frames would start at the same sample. A
  // negative overlap leaves a gap between frames.
  FOverlappingEditP = MakeFloatEdit({"OverlappingEditP", "-100000", "99", "50", "1", true, false, "0", "+0i"});
  FOverlappingEditP->setToolTip("Percent of frame overlapping between consecutive frames");
  // The range goes far beyond 2^24, the point from which single precision skips whole numbers;
  // FilePosition() therefore reads the text.
  FFilePositionEdit = MakeFloatEdit({"FilePositionEdit", "0", "2147483648", "0", "1", true, false, "0", "+0i"});
  FFilePositionEdit->setToolTip("The consecutive sample number in the signal at which the analysis starts");
  FTimeEdit = MakeFloatEdit({"TimeEdit", "0", "1E308", "0", "0.1", false, false, "0.000", "+0.000i"});
  FTimeEdit->setToolTip("The time from the begining of the signal where the analysis starts");
  FSamplesBox = MakeCombo("SamplesBox", {"16", "32", "64", "128", "256", "512", "1024", "2048", "4096", "8192", "16384",
                                         "32768", "65536", "131072", "262144", "524288"});
  // Editable, so that a block length outside the list can be typed, and so that ShowReader can
  // show one: setCurrentText on a fixed list ignores unlisted texts.
  FSamplesBox->setEditable(true);
  FSamplesBox->setMinimumContentsLength(8);
  FSamplesBox->setToolTip("Number of samples analyzed");
  FSamplesBox->setCurrentText("2048");
  form->addRow(Hinted(new QLabel("Overlapping:"), FOverlappingEdit), FOverlappingEdit);
  form->addRow(Hinted(new QLabel("Overlapp [%]"), FOverlappingEditP), FOverlappingEditP);
  form->addRow(Hinted(new QLabel("File position:"), FFilePositionEdit), FFilePositionEdit);
  form->addRow(Hinted(new QLabel("Time [s]:"), FTimeEdit), FTimeEdit);
  form->addRow(Hinted(new QLabel("Samples:"), FSamplesBox), FSamplesBox);
  // The lambda copies e, which ends with its loop pass, so that each edit reports itself.
  for (TKalFloatEdit* e : {FFilePositionEdit, FOverlappingEdit, FOverlappingEditP, FTimeEdit})
    BindChange(e, [this, e] { Changed(e); });
  // Fires at each keystroke, so the handler also gets half-typed lengths.
  connect(FSamplesBox, &QComboBox::currentTextChanged, this, [this] { Changed(FSamplesBox); });
  adjustSize();
  CentreOn(*this, MainForm);
}

void TFileNavigationForm::Changed(QWidget* Control) {
  if (FOnValueChanged) FOnValueChanged(Control);
}

double TFileNavigationForm::FilePosition() const { return ExactValue(*FFilePositionEdit); }
double TFileNavigationForm::Time() const { return ExactValue(*FTimeEdit); }

void TFileNavigationForm::ShowReader(TSignalRead* Reader) {
  if (!Reader) return;
  // Filling is no change of the user's: the handler is set aside meanwhile.
  TValueChangedEvent saved = std::move(FOnValueChanged);
  // A moved-from std::function is left in an unspecified state; only this assignment makes sure
  // that Changed finds no handler.
  FOnValueChanged = nullptr;
  // The destructor puts the handler back on every way out, an exception included.
  struct TRestore {
    TValueChangedEvent& Slot;
    TValueChangedEvent& Saved;
    ~TRestore() { Slot = std::move(Saved); }
  } restore{FOnValueChanged, saved};
  FOverlappingEditP->SetIntPosition(static_cast<int>(std::lround(Reader->OverlappingPercent())));
  FOverlappingEdit->SetIntPosition(Reader->OverlappingSamples());
  // Written in double precision: a single-precision value loses samples beyond 2^24.
  ShowExact(*FFilePositionEdit, double(Reader->RecordPosition()));
  const double fs = Reader->SamplingFrequency();
  // The time follows from the sample position in double precision: sample 96000 at 48000 Hz shows
  // 2.000. A negative position counts as 0, and without a sampling frequency the reader's own time
  // is used instead of dividing by 0.
  ShowExact(*FTimeEdit, fs > 0 ? double(std::max<int64_t>(Reader->RecordPosition(), 0)) / fs : Reader->RecordTimePosition());
  // Length() counts the samples of all channels together: 4096 with 2 channels shows 2048. The
  // lower bound of 1 prevents a division by 0.
  const int channels = std::max(1, Reader->ChannelCount());
  FSamplesBox->setCurrentText(QString::number(Reader->Length() / channels));
}

TPlaybackOptionsForm::TPlaybackOptionsForm(QWidget* MainForm) {
  setObjectName("PlaybackOptionsForm");
  MakeToolWindow(*this, MainForm, "Playback options");
  auto* form = new QFormLayout(this);
  FSpeedBox = MakeFloatEdit({"PlaybackSpeedBox", "0.025", "40", "1", "0.1"});
  FSpeedBox->setToolTip("Speed of playback");
  FFPSBox = MakeFloatEdit({"FPSBox", "0.1", "20", "10", "0.1", false, false, "0.0", "+0.0i"});
  FFPSBox->setToolTip("Screen update frequency");
  FFSBox = MakeCombo("PlaybackFSBox", {"44100", "96000", "192000"});
  FFSBox->setToolTip("Playback frequency after rate conversion");
  FPlaybackBox = MakeCheck("PlaybackBox", "Allow 24bit playback");
  FAmplifyBox = MakeCheck("AmplifyBox", "Amplify to dyn. range");
  form->addRow(Hinted(new QLabel("Speed:"), FSpeedBox), FSpeedBox);
  form->addRow(Hinted(new QLabel("FPS [Hz]"), FFPSBox), FFPSBox);
  form->addRow(Hinted(new QLabel("Frequency:"), FFSBox), FFSBox);
  form->addRow(FPlaybackBox);
  form->addRow(FAmplifyBox);
  BindChange(FSpeedBox, [this] { NotifyChange(FSpeedBox); });
  BindChange(FFPSBox, [this] { NotifyChange(FFPSBox); });
  // Also fires when code changes the selection; unlike ShowReader, this window has no means to
  // hold its handler off.
  connect(FFSBox, &QComboBox::currentTextChanged, this, [this] { NotifyChange(FFSBox); });
  BindClick(FPlaybackBox, [this] { NotifyChange(FPlaybackBox); });
  BindClick(FAmplifyBox, [this] { NotifyChange(FAmplifyBox); });
  adjustSize();
  CentreOn(*this, MainForm);
}

void TPlaybackOptionsForm::NotifyChange(QWidget* Control) {
  if (FOnValueChanged) FOnValueChanged(Control);
}

}  // namespace kalvo
