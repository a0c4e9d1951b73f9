/*
 * Edits the window function, frame length and frame overlap used for a slot's frequency analysis.
 * Execute copies the values of slot and analyzer into members, the change handlers work on those
 * copies, and only OK writes them back. Overlap in samples, overlap in percent and frame count
 * describe the same thing, so FMethod names the one that leads and UpdateOverlapping derives the
 * others from it, the frame length, the sampling rate and the selection time. FGuard keeps the
 * handlers quiet while the code itself fills the edits.
 */
#include "analyzer/dialogs/TimeFrequencyOptionsForm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "numeric/KalMath.h"
#include "platform/qt/HandleException.h"
#include "platform/qt/ModalDialogs.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/forms/FormBuilder.h"

namespace kalvo {

namespace {

/// Nearest integer, halves to even, clamped to the int range (NaN gives 0).
int RoundToInt(double X) {
  // The negated comparison also catches NaN, for which every comparison is false; casting NaN or
  // an out-of-range value to int would be undefined.
  if (!(std::abs(X) < 2147483647.0)) return std::isnan(X) ? 0 : (X < 0 ? -2147483647 : 2147483647);
  return static_cast<int>(std::nearbyint(X));
}

/// Frames of FrameLength samples, Overlap of them shared, that start within Seconds at Fs;
/// nullopt when frames do not advance.
std::optional<int> FramesOn(double Seconds, double Fs, int FrameLength, int Overlap) {
  // A negative overlap makes the step longer than the frame. Example: 2 s at 8000 Hz with 1024
  // samples and an overlap of 512 gives 16000 / 512 = 31.25, so 31 frames.
  const double step = FrameLength - Overlap;
  if (!(step > 0)) return std::nullopt;
  const double n = std::trunc(Seconds * Fs / step);
  if (!(std::abs(n) < 2147483647.0)) return std::nullopt;
  return static_cast<int>(n);
}

}  // namespace

TSpectrogramOptionsForm::TSpectrogramOptionsForm() {
  setObjectName("SpectrogramOptionsForm");
  setWindowTitle("Window parameters");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  auto* main = new QVBoxLayout(this);
  FPages = new QTabWidget(this);
  FPages->setObjectName("PageControl");
  auto* page = new QWidget;
  auto* pl = new QVBoxLayout(page);

  auto* window = new QGroupBox("Window - Frequency resolution parameters");
  window->setObjectName("WindowGroup");
  auto* wl = new QGridLayout(window);
  // The list order must match TSignalWindowType, because the index is cast to that type and back.
  FWindowBox = MakeCombo("WindowBox", {"Rectangular", "Hanning", "Hamming", "FlatTop", "Bartlet", "Blackman",
                                       "BlackmanHarris", "BlackmanExact", "CosineTappered", "Kaiser", "Chebyshev",
                                       "Exponent"});
  FWindowBox->setToolTip("Select the windowing function used by FFT");
  FSidelobeAttBox = MakeFloatEdit({"SidelobeAttBox", "13", "300", "40", "1", true, false, "0", "+0i"});
  FSidelobeAttBox->setToolTip("Define the sidelobe attenuation of Kaisers and Chebyshevs window functions");
  FLengthBox = new QComboBox;
  FLengthBox->setObjectName("LengthBox");
  // Any length can be typed, not just the powers of two listed; NoInsert keeps typed values out of
  // the list.
  FLengthBox->setEditable(true);
  FLengthBox->setInsertPolicy(QComboBox::NoInsert);
  for (const char* n : {"128", "256", "512", "1024", "2048", "4096", "8192", "16384"}) FLengthBox->addItem(n);
  wl->addWidget(new QLabel("Window:"), 0, 0);
  wl->addWidget(FWindowBox, 0, 1, 1, 2);
  wl->addWidget(new QLabel("Sidelobe attenuation:"), 1, 0);
  wl->addWidget(FSidelobeAttBox, 1, 1);
  wl->addWidget(new QLabel("[dB]"), 1, 2);
  wl->addWidget(new QLabel("Window length [samples]:"), 2, 0);
  wl->addWidget(FLengthBox, 2, 1, 1, 2);
  wl->setColumnStretch(1, 1);
  pl->addWidget(window);

  FOverlappingGroup = new QGroupBox("Window overlapping - Time resolution parameter");
  FOverlappingGroup->setObjectName("OverlappingGroup");
  auto* ol = new QGridLayout(FOverlappingGroup);
  FOverlappingButtons = new QButtonGroup(this);
  const char* items[] = {"Frame count on selection", "Custom [samples]", "Custom [%]", "50% overlapping",
                         "95% overlapping"};
  // The button ids 0 to 4 are cast to and from TOverlappingMethod, so the captions must stay in
  // the order of that type.
  for (int i = 0; i < 5; ++i) {
    auto* b = new QRadioButton(items[i]);
    b->setObjectName(QString("OverlappingItem%1").arg(i));
    FOverlappingButtons->addButton(b, i);
    ol->addWidget(b, i, 0);
  }
  FFrameCountEdit = MakeFloatEdit({"FrameCountEdit", "1", "1000000", "1000", "1", true, false, "0", "+0i"});
  FCustomOverlappingSEdit =
      MakeFloatEdit({"CustomOverlappingSEdit", "-1000000", "1000000", "0", "1", true, false, "0", "+0i"});
  FCustomOverlappingEdit =
      MakeFloatEdit({"CustomOverlappingEdit", "-1000000", "99.9", "50", "1", false, false, "0.0##", "+0.0##i"});
  // Each edit beside the choice that leaves it free.
  ol->addWidget(FFrameCountEdit, 0, 1);
  ol->addWidget(FCustomOverlappingSEdit, 1, 1);
  ol->addWidget(FCustomOverlappingEdit, 2, 1);
  ol->setColumnStretch(1, 1);
  pl->addWidget(FOverlappingGroup);
  pl->addStretch(1);
  FPages->addTab(page, "Frequency analysis");
  main->addWidget(FPages, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  FOkButton = new QPushButton("OK");
  FOkButton->setObjectName("OkButton");
  FOkButton->setDefault(true);
  FCancelButton = new QPushButton("Cancel");
  FCancelButton->setObjectName("CancelButton");
  buttons->addWidget(FOkButton);
  buttons->addWidget(FCancelButton);
  main->addLayout(buttons);
  setTabOrder(FWindowBox, FSidelobeAttBox);
  setTabOrder(FSidelobeAttBox, FLengthBox);

  // The handlers are connected after the controls are filled, so building the form does not
  // trigger them. OKButtonClick goes through RunGuarded because it raises an error for a bad
  // length.
  connect(FOkButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { OKButtonClick(); }); });
  connect(FCancelButton, &QPushButton::clicked, this, [this] { reject(); });
  // Qt emits activated and idClicked only for user actions, so selecting an entry or a radio
  // button from code does not run these handlers.
  connect(FWindowBox, &QComboBox::activated, this, [this](int) { WindowBoxChange(); });
  connect(FSidelobeAttBox, &QLineEdit::textChanged, this, [this] { SidelobeAttBoxChange(); });
  connect(FLengthBox, &QComboBox::currentTextChanged, this, [this] { LengthBoxChange(); });
  connect(FOverlappingButtons, &QButtonGroup::idClicked, this, [this](int) { OverlappingGroupClick(); });
  connect(FFrameCountEdit, &QLineEdit::textChanged, this, [this] { FrameCountEditChange(); });
  connect(FCustomOverlappingEdit, &QLineEdit::textChanged, this, [this] { CustomOverlappingEditChange(); });
  connect(FCustomOverlappingSEdit, &QLineEdit::textChanged, this, [this] { CustomOverlappingSEditChange(); });
}

// The cast holds because the constructor puts only radio buttons into the group; an index outside
// 0 to 4 gives null.
QRadioButton* TSpectrogramOptionsForm::OverlappingItem(int Index) const {
  return static_cast<QRadioButton*>(FOverlappingButtons->button(Index));
}

// Length of one frame in seconds, 0 without a slot: 1024 samples at 8000 Hz give 0.128.
float TSpectrogramOptionsForm::GetWindowTime() const {
  return FSlot ? static_cast<float>(FLength / double(FSlot->SamplingFrequency())) : 0.0f;
}

void TSpectrogramOptionsForm::OverlapFromFrameCount() {
  // P = (Tw - T/N) * 100 / Tw with Tw = L/Fs: frames spread evenly over the selection; a count
  // that does not cover it overlaps negatively (gaps). Without a rate or a count nothing follows.
  const double fs = FSlot ? FSlot->SamplingFrequency() : 0;
  // Example with 1024 samples at 8000 Hz and a 2 s selection: tw is 0.128, and 25 frames start
  // 0.08 s apart, giving 37.5 % or 384 samples. With 10 frames the distance is 0.2 s, giving
  // -56.25 % or -576 samples.
  const double tw = fs > 0 ? FLength / fs : 0;
  if (!(tw > 0) || FFrameCount == 0) return;
  FPercent = static_cast<float>((tw - FSelectionTime / double(FFrameCount)) * 100 / tw);
  FSamples = RoundToInt(FLength * double(FPercent) / 100);
}

// Derives the figures that do not lead under FMethod. The frame count case returns early so that
// the count the user asked for is not replaced by a truncated one.
void TSpectrogramOptionsForm::UpdateOverlapping() {
  const double fs = FSlot ? FSlot->SamplingFrequency() : 0;
  switch (FMethod) {
    case omFromFrameCount:
      OverlapFromFrameCount();
      return;
    case omCustomSamples:
      // A length of 0 would divide by zero, so the percentage then stays: 256 of 1024 samples give
      // 25 %.
      if (FLength != 0) FPercent = static_cast<float>(FSamples / double(FLength) * 100);
      break;
    case omCustomPercent:
    case omFiftyPercent:
    case omNinetyFivePercent:
      FSamples = RoundToInt(FLength * double(FPercent) / 100);
      break;
  }
  // When the frames do not advance, the last frame count is kept. This can come from rounding:
  // 99.9 % of 100 samples rounds to 100, a step of 0.
  if (auto n = FramesOn(FSelectionTime, fs, FLength, FSamples)) FFrameCount = *n;
}

// Which is a bit mask: 1 frame count, 2 samples, 4 percent. The edit handlers leave out their own
// bit so that the text being typed is not rewritten. The guard is cleared at the end, not
// restored, so a caller must not rely on holding it across this call.
void TSpectrogramOptionsForm::ShowFigures(int Which) {
  FGuard = true;
  if (Which & 1) FFrameCountEdit->SetIntPosition(FFrameCount);
  if (Which & 2) FCustomOverlappingSEdit->SetIntPosition(FSamples);
  if (Which & 4) FCustomOverlappingEdit->SetPosition(FPercent);
  FGuard = false;
}

// Calls OverlapFromFrameCount directly, since this edit is enabled only while the frame count
// leads.
void TSpectrogramOptionsForm::FrameCountEditChange() {
  if (FGuard) return;
  FFrameCount = FFrameCountEdit->IntPosition();
  OverlapFromFrameCount();
  ShowFigures(2 | 4);
}

// Also called by OverlappingGroupClick under any method. When the count or the samples lead,
// UpdateOverlapping normally replaces the percentage read here with one derived from them.
void TSpectrogramOptionsForm::CustomOverlappingEditChange() {
  if (FGuard) return;
  FPercent = FCustomOverlappingEdit->Position();
  UpdateOverlapping();
  ShowFigures(1 | 2);
}

void TSpectrogramOptionsForm::CustomOverlappingSEditChange() {
  if (FGuard) return;
  FSamples = FCustomOverlappingSEdit->IntPosition();
  UpdateOverlapping();
  ShowFigures(1 | 4);
}

void TSpectrogramOptionsForm::LengthBoxChange() {
  if (FGuard) return;
  bool ok = false;
  const int l = FLengthBox->currentText().trimmed().toInt(&ok);
  // Text that is no integer, such as an emptied field, leaves the last length in force. Zero and
  // negative numbers pass here and are refused by OKButtonClick.
  if (!ok) return;
  FLength = l;
  UpdateOverlapping();
  ShowFigures(1 | 2 | 4);
}

void TSpectrogramOptionsForm::WindowBoxChange() {
  if (FGuard) return;
  FWindow = static_cast<TSignalWindowType>(FWindowBox->currentIndex());
}

void TSpectrogramOptionsForm::SidelobeAttBoxChange() {
  if (FGuard) return;
  FSidelobeAtt = FSidelobeAttBox->Position();
}

// Frees only the edit that belongs to the chosen method; the two fixed percentages leave all three
// disabled. With 95 % of 1024 samples the overlap is 972.8, rounded to 973, and the step is 51.
void TSpectrogramOptionsForm::OverlappingGroupClick() {
  FFrameCountEdit->setEnabled(false);
  FCustomOverlappingSEdit->setEnabled(false);
  FCustomOverlappingEdit->setEnabled(false);
  // checkedId is -1 when no button is checked; max turns that into the first method.
  FMethod = static_cast<TOverlappingMethod>(std::max(0, FOverlappingButtons->checkedId()));
  switch (FMethod) {
    case omFromFrameCount: FFrameCountEdit->setEnabled(true); break;
    case omCustomSamples: FCustomOverlappingSEdit->setEnabled(true); break;
    case omCustomPercent: FCustomOverlappingEdit->setEnabled(true); break;
    case omFiftyPercent: FPercent = 50.0f; break;
    case omNinetyFivePercent: FPercent = 95.0f; break;
  }
  // The percent edit's change handler recomputes the other figures; an unchanged text does so
  // here, so that every choice leaves the figures consistent.
  const QString before = FCustomOverlappingEdit->text();
  FCustomOverlappingEdit->SetPosition(FPercent);
  if (FCustomOverlappingEdit->text() == before) CustomOverlappingEditChange();
}

void TSpectrogramOptionsForm::OKButtonClick() {
  // Relies on RaiseKalvoError not returning, so that a bad length neither clears FCancelled nor
  // closes the dialog.
  if (FLength <= 0) RaiseKalvoError("Window length can not be zero!");
  FCancelled = false;
  accept();
}

// Slot and Analyzer must not be null; both are read at once. SelectionTime is in seconds, as
// FramesOn multiplies it by the sampling rate.
bool TSpectrogramOptionsForm::Execute(TSlotItem* Slot, TSpectrumAnalyzer* Analyzer, float SelectionTime) {
  FSlot = Slot;
  FLength = Slot->FrameLength();
  FWindow = Analyzer->Window();
  FSidelobeAtt = Analyzer->SidelobeAtt();
  FPercent = Slot->OverlappingPercent();
  FMethod = Slot->OverlappingMethod();
  FFrameCount = Slot->FrameCountToAnalyze();
  FSamples = Slot->OverlappingSamples();
  FSelectionTime = SelectionTime;
  // Cleared only in OKButtonClick, so closing the dialog in another way counts as cancelling.
  FCancelled = true;

  // Brings the stored figures into line with the method before they are shown.
  UpdateOverlapping();
  // Without the guard, filling the length and attenuation boxes would run their handlers and
  // recompute values halfway through loading.
  FGuard = true;
  FLengthBox->setEditText(QString::number(FLength));
  FWindowBox->setCurrentIndex(static_cast<int>(FWindow));
  FSidelobeAttBox->SetPosition(FSidelobeAtt);
  FGuard = false;
  // Comes after the guarded block because ShowFigures sets and clears the guard itself.
  ShowFigures(1 | 2 | 4);
  // A method without a button gives null here, and the earlier choice stays checked.
  if (QAbstractButton* b = FOverlappingButtons->button(static_cast<int>(FMethod))) b->setChecked(true);
  FPages->setCurrentIndex(0);
  FOkButton->setFocus();
  // setChecked does not emit idClicked, so the edits are enabled and the fixed percentages set by
  // this direct call.
  OverlappingGroupClick();

  ShowModal(*this);
  if (FCancelled) return false;
  // Up to here slot and analyzer have only been read, so cancelling needs no undo.
  Slot->SetOverlappingMethod(FMethod);
  Slot->SetFrameCountToAnalyze(FFrameCount);
  Slot->SetOverlappingPercent(FPercent);
  Slot->SetOverlappingSamples(FSamples);
  Slot->SetFrameLength(FLength);
  Analyzer->SetSidelobeAtt(FSidelobeAtt);
  Analyzer->SetWindow(FWindow);
  return true;
}

}  // namespace kalvo
