/*
 * Builds a five-page dialog whose controls write straight into the peak settings of the bound
 * spectrogram. The constructor makes the pages, then connects the handlers, which need the
 * controls to exist; Prepare binds a spectrogram and fills the controls with FFilling set, so that
 * filling is not taken for user input. The Next and Back handlers choose the page from the current
 * index and the two radio groups. Finish applies the settings and closes, while cancelling skips
 * that step but does not take back settings already written.
 */
#include "analyzer/dialogs/AddTraceWizard.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "analyzer/dialogs/FileProcessOptions.h"
#include "platform/qt/HandleException.h"
#include "platform/qt/ModalDialogs.h"
#include "signal/analysis/FrequencyPeaks.h"
#include "signal/analysis/TimeFrequency.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/forms/FormBuilder.h"

namespace kalvo {

namespace {

/// A page of the wizard with its caption and a vertical layout to fill.
QVBoxLayout* NewSheet(QStackedWidget* Pages, const char* Name, const char* Caption) {
  return new QVBoxLayout(NewPage(Pages, Name, Caption));
}

/// A wrapped explanatory text.
QLabel* Text(const char* Text) {
  auto* l = new QLabel(Text);
  l->setWordWrap(true);
  return l;
}

/// "Caption edit unit" rows in a titled group.
QGroupBox* EditGroup(const char* Title, std::initializer_list<std::tuple<const char*, QWidget*, const char*>> Rows) {
  auto* g = new QGroupBox(Title);
  auto* l = new QGridLayout(g);
  int r = 0;
  for (const auto& [caption, edit, unit] : Rows) {
    l->addWidget(new QLabel(caption), r, 0);
    l->addWidget(edit, r, 1);
    // A null unit leaves the third column empty, as for the count of largest peaks, which has no
    // unit.
    if (unit) l->addWidget(new QLabel(unit), r, 2);
    ++r;
  }
  // Rows use columns 0 to 2 at most; the empty column 3 takes the spare width, so the edits stay
  // next to their captions when the group grows.
  l->setColumnStretch(3, 1);
  return g;
}

/// The edits whose values the settings store keeps.
void KeepInStore(TKalFloatEdit* Edit) {
  // The value loaded here reaches the edit and not the peak settings: the handlers are connected
  // later and no spectrogram is bound yet. Prepare then replaces it with the value of the
  // spectrogram.
  Edit->SetStoreInRegistry(true);
  Edit->LoadFromRegistry();
}

}  // namespace

TAddTraceForm::TAddTraceForm() {
  setObjectName("AddTraceForm");
  setWindowTitle("Add trace");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  BuildPages();
  ConnectHandlers();
  ShowPage(Step1);
}

void TAddTraceForm::BuildPages() {
  auto* main = new QVBoxLayout(this);
  // Pages change only through the buttons: a stack without tabs.
  FPages = new QStackedWidget;
  FPages->setObjectName("PageControl");
  main->addWidget(FPages, 1);

  {
    QVBoxLayout* l = NewSheet(FPages, "Step1Sheet", "Step 1");
    l->addWidget(Text("The trace can be added for a  specified fixed frequency or an initial frequency and specs on "
                      "how to track that peak in the frequency spectrum."));
    FPeakTrackingGroup = new TRadioGroup("PeakTrackingGroup", "Peak tracking",
                                         {"Fixed frequency", "Variable frequency tracking the peaks"});
    l->addWidget(FPeakTrackingGroup);
    l->addStretch(1);
  }
  {
    QVBoxLayout* l = NewSheet(FPages, "Step2Sheet", "Step 2");
    const auto hz = [](const char* Name) {
      return MakeFloatEdit({.Name = Name, .MaxValue = "1E30", .Value = "0", .Scientific = true});
    };
    FBandwidthLEdit = hz("BandwidthLEdit");
    FBandwidthHEdit = hz("BandwidthHEdit");
    FBandwidthHEdit->setToolTip("Higher edge frequency");
    FFullBWBox = MakeCheck("FullBWBox", "Use full bandwidth", "Peaks will be searched for in the entire spectrum.");
    FTraceIntervalEdit = MakeFloatEdit(
        {.Name = "TraceIntervalEdit", .MaxValue = "100", .Value = "0", .ReFormat = "00.0#;-0.0#"});
    FTraceIntervalEdit->setToolTip("Amount of total bandwidth in % around the marked peak to search for its new position.");
    for (TKalFloatEdit* e : {FBandwidthLEdit, FBandwidthHEdit, FTraceIntervalEdit}) KeepInStore(e);

    l->addWidget(Text("Peaks will be traced only within the specificed bandwidth:"));
    QGroupBox* band = EditGroup("Bandwidth selection", {{"Low:", FBandwidthLEdit, "[Hz]"}, {"High:", FBandwidthHEdit, "[Hz]"}});
    // The two edit rows fill rows 0 and 1, so the check box goes into row 2 and spans caption,
    // edit and unit. The cast holds because EditGroup gives its group a QGridLayout; another
    // layout there would break this line.
    static_cast<QGridLayout*>(band->layout())->addWidget(FFullBWBox, 2, 0, 1, 3);
    l->addWidget(band);
    l->addWidget(Text("The new position of the peak will be searched for only within percentage of total bandwidth "
                      "around the previous position:"));
    l->addWidget(EditGroup("Percentage of bandwidth around the peak", {{"Trace interval:", FTraceIntervalEdit, "[%]"}}));
    l->addStretch(1);
  }
  {
    QVBoxLayout* l = NewSheet(FPages, "Step3Sheet", "Step 3");
    l->addWidget(Text("Initial peaks have to be selected as a starting point for the trace. The following methods are "
                      "available to determine the initial peaks:"));
    FPeaksToTraceGroup = new TRadioGroup(
        "PeaksToTraceGroup", "Peaks to trace",
        {"User selected peaks", "Largest set of peaks", "Harmonic series with largest peak as the first harmonic",
         "Harmonic series with first harmonic specified by the user"});
    l->addWidget(FPeaksToTraceGroup);
    l->addWidget(Text("Peak interpolation is enabled by default."));
    l->addStretch(1);
  }
  {
    QVBoxLayout* l = NewSheet(FPages, "Step4aSheet", "Step 4 - Largest peaks");
    FLargestPeakEdit = MakeFloatEdit({.Name = "LargestPeakEdit", .MaxValue = "600", .Value = "1",
                                      .IntegerIncrement = true, .ReFormat = "0", .ImFormat = "+0i"});
    FLargestPeakEdit->setToolTip("Number of largest peaks to be selected");
    l->addWidget(Text("Need to specify the number of largest peaks to trace:"));
    l->addWidget(EditGroup("The number of largest peaks to trace:", {{"Count:", FLargestPeakEdit, nullptr}}));
    l->addStretch(1);
  }
  {
    QVBoxLayout* l = NewSheet(FPages, "Step4bSheet", "Step 4 - Harmonics");
    FHarmonicsCountEdit = MakeFloatEdit({.Name = "HarmonicsCountEdit", .MaxValue = "200", .Value = "1",
                                         .IntegerIncrement = true, .ReFormat = "0", .ImFormat = "+0i"});
    FHarmonicsCountEdit->setToolTip("Number of harmonics to be selected");
    FTracedHarmonicsBox = MakeCheck("TracedHarmonicsBox", "Interpolate traced harmonics also",
                                    "Check if the frequencies or marked harmonics are also to be interpolated");
    l->addWidget(Text("Need to specify the number of harmonics to trace. The value specifies the highest harmonic to "
                      "be included in the trace:"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Harmonics:"));
    row->addWidget(FHarmonicsCountEdit);
    row->addStretch(1);
    l->addLayout(row);
    l->addWidget(Text("On the initial selection, the harmonics are exact harmonics of the fundamental (1x, 2x, 3x...). "
                      "Because the estimate of the fundamental frequency may not be accurate enough for higher "
                      "harmonics, these can also be interpolated for more accurate frequency and amplitude "
                      "information:"));
    l->addWidget(FTracedHarmonicsBox);
    l->addWidget(Text("Sometimes it is possible to obtain more accurate estimate of the frequency of the first harmonic "
                      "by tracing the 10th and dividing its frequency with 10."));
    l->addStretch(1);
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  const auto button = [&buttons](const char* Name, const char* Caption) {
    auto* b = new QPushButton(Caption);
    b->setObjectName(Name);
    // In a dialog, push buttons are auto-default and could take over the Enter key when focused.
    // With that off, the explicit setDefault below keeps Enter on the Next button.
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  FBackButton = button("BackButton", "<<");
  FNextButton = button("NextButton", ">>");
  FCancelButton = button("CancelButton", "&Cancel");
  FNextButton->setDefault(true);
  main->addLayout(buttons);
  setMinimumWidth(440);
}

void TAddTraceForm::ConnectHandlers() {
  // Wraps a settings change as a slot. The spectrogram is looked up when the signal arrives, not
  // when it is connected, so a later Prepare with another spectrogram needs no new connections.
  // Nothing is written while the controls are being filled or before a spectrogram is bound.
  const auto guarded = [this](auto Work) {
    return [this, Work] {
      if (FFilling || !FSpectrogram) return;
      RunGuarded([this, Work] { Work(*FSpectrogram->Peaks()); });
    };
  };
  using P = TSpectrumPeaksAnalyzer;
  connect(FBandwidthLEdit, &QLineEdit::textChanged, this,
          guarded([this](P& p) { p.SetBandwidthL(FBandwidthLEdit->Position()); }));
  connect(FBandwidthHEdit, &QLineEdit::textChanged, this,
          guarded([this](P& p) { p.SetBandwidthH(FBandwidthHEdit->Position()); }));
  connect(FTraceIntervalEdit, &QLineEdit::textChanged, this,
          guarded([this](P& p) { p.SetTraceInterval(FTraceIntervalEdit->Position()); }));
  connect(FFullBWBox, &QCheckBox::toggled, this, guarded([this](P& p) { p.SetUseFullBandwidth(FFullBWBox->isChecked()); }));
  connect(FLargestPeakEdit, &QLineEdit::textChanged, this,
          guarded([this](P& p) { p.SetLargestCount(FLargestPeakEdit->IntPosition()); }));
  connect(FHarmonicsCountEdit, &QLineEdit::textChanged, this,
          guarded([this](P& p) { p.SetHarmonicsCount(FHarmonicsCountEdit->IntPosition()); }));
  connect(FTracedHarmonicsBox, &QCheckBox::toggled, this,
          guarded([this](P& p) { p.Interpolation()->SetHarmonics(FTracedHarmonicsBox->isChecked()); }));
  FPeakTrackingGroup->OnClick = [this] { PeakTrackingGroupClick(); };
  FPeaksToTraceGroup->OnClick = [this] { PeaksToTraceGroupClick(); };

  const auto click = [this](QPushButton* B, void (TAddTraceForm::*Handler)()) {
    // The handlers are public and are also callable without a button; the guard is added here for
    // clicks, so a direct caller gets an exception itself.
    connect(B, &QPushButton::clicked, this, [this, Handler] { RunGuarded([this, Handler] { (this->*Handler)(); }); });
  };
  click(FNextButton, &TAddTraceForm::NextButtonClick);
  click(FBackButton, &TAddTraceForm::BackButtonClick);
  click(FCancelButton, &TAddTraceForm::CancelButtonClick);
}

void TAddTraceForm::PeakTrackingGroupClick() {
  if (FFilling || !FSpectrogram) return;
  TSpectrumPeaksAnalyzer& p = *FSpectrogram->Peaks();
  if (FPeakTrackingGroup->ItemIndex() == 0) {
    p.SetTraceMethod(ptNone);
    return;
  }
  // Choosing to follow peaks needs some method other than ptNone, so ptCurrent becomes the start
  // value; a method already chosen is kept. The group on the third page is then brought in line,
  // as Prepare leaves it alone when the method is ptNone.
  if (p.TraceMethod() == ptNone) p.SetTraceMethod(ptCurrent);
  FPeaksToTraceGroup->SetItemIndex(static_cast<int>(p.TraceMethod()) - 1);
}

void TAddTraceForm::PeaksToTraceGroupClick() {
  if (FFilling || !FSpectrogram) return;
  const int i = FPeaksToTraceGroup->ItemIndex();
  // Rows and methods are one apart because ptNone has no row: row 0 stands for the method of value
  // 1, row 3 for value 4. Prepare and PeakTrackingGroupClick subtract the same 1, so the order of
  // the rows must follow the enumeration. With no row chosen the index is -1 and the method stays.
  if (i >= 0) FSpectrogram->Peaks()->SetTraceMethod(static_cast<TPeakTraceMethod>(i + 1));
}

void TAddTraceForm::Prepare(TSpectrogram* Spectrogram) {
  FCancelled = false;
  // The pointer must not be null, as its peaks are read below without a test. It stays bound after
  // the dialog closes, so the spectrogram has to outlive any further use of the controls.
  FSpectrogram = Spectrogram;
  ShowPage(Step1);
  setWindowTitle(FPages->currentWidget()->property("Caption").toString());
  // The controls show the settings as they are; their handlers write nothing back meanwhile, so
  // showing a value cannot round it to the edit's digits.
  FFilling = true;
  const TSpectrumPeaksAnalyzer& p = *Spectrogram->Peaks();
  FBandwidthLEdit->SetPosition(p.BandwidthL());
  FBandwidthHEdit->SetPosition(p.BandwidthH());
  FTraceIntervalEdit->SetPosition(p.TraceInterval());
  FFullBWBox->setChecked(p.UseFullBandwidth());
  // The stored method decides both groups: anything but ptNone selects the second tracking row and
  // the matching row of the third page. A method of value 3, for instance, shows row 2 there.
  if (p.TraceMethod() != ptNone) {
    FPeakTrackingGroup->SetItemIndex(1);
    FPeaksToTraceGroup->SetItemIndex(static_cast<int>(p.TraceMethod()) - 1);
  } else {
    FPeakTrackingGroup->SetItemIndex(0);
  }
  FLargestPeakEdit->SetIntPosition(p.LargestCount());
  FHarmonicsCountEdit->SetIntPosition(p.HarmonicsCount());
  FTracedHarmonicsBox->setChecked(p.Interpolation()->Harmonics());
  FFilling = false;
}

void TAddTraceForm::Execute(TSpectrogram* Spectrogram) {
  Prepare(Spectrogram);
  ShowModal(*this);
}

int TAddTraceForm::PageIndex() const { return FPages->currentIndex(); }

void TAddTraceForm::ShowPage(int Index) {
  FPages->setCurrentIndex(Index);
  // Back is off on the first page alone, the one page without a predecessor.
  FBackButton->setEnabled(Index != Step1);
}

void TAddTraceForm::NextButtonClick() {
  switch (PageIndex()) {
    case Step1:
      // A fixed frequency needs no band, interval or choice of peaks, so the wizard ends here. The
      // longest way runs through four pages: tracking, band, choice of peaks, then one of the two
      // count pages. Returning from Finish skips the caption change at the end, since the window
      // is closing.
      if (FPeakTrackingGroup->ItemIndex() == 0) return Finish();
      ShowPage(Step2);
      break;
    case Step2: ShowPage(Step3); break;
    case Step3:
      switch (FPeaksToTraceGroup->ItemIndex()) {
        // Peaks selected by the user need no count, so this choice finishes from the third page;
        // the other three rows lead to a page that asks for one.
        case 0: return Finish();
        case 1: ShowPage(Step4Largest); break;
        case 2:
        case 3: ShowPage(Step4Harmonics); break;
        default: return;  // no choice yet: the page stays
      }
      break;
    default: return Finish();
  }
  setWindowTitle("Add trace - " + FPages->currentWidget()->property("Caption").toString());
}

void TAddTraceForm::BackButtonClick() {
  switch (PageIndex()) {
    case Step2: ShowPage(Step1); break;
    case Step3: ShowPage(Step2); break;
    case Step4Largest:
    // Both count pages follow the third page, so the way back is the same for each, although the
    // harmonics page has the index after the largest-peaks page.
    case Step4Harmonics: ShowPage(Step3); break;
    default: break;
  }
  setWindowTitle("Add trace - " + FPages->currentWidget()->property("Caption").toString());
}

void TAddTraceForm::CancelButtonClick() {
  // The flag is set before reject ends the modal loop, so the caller of Execute can read it as
  // soon as Execute returns. Prepare clears it for the next run.
  FCancelled = true;
  reject();
}

void TAddTraceForm::ApplyTracing() {
  if (!FSpectrogram) return;
  // The order matters: the spectra get the new peak settings first, then the traces are recomputed
  // from them. Swapped, the traces would still follow the old settings.
  FSpectrogram->ApplyPeaksSettings();
  FSpectrogram->UpdateTraces();
}

void TAddTraceForm::Finish() {
  // When applying raises, accept is not reached and the wizard stays open with its choices.
  ApplyTracing();
  accept();
}

void TAddTraceForm::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Escape) {
    // QDialog would answer Escape with reject alone and leave the cancelled flag clear; going
    // through the button's handler sets it.
    CancelButtonClick();
    return;
  }
  QDialog::keyPressEvent(Event);
}

}  // namespace kalvo
