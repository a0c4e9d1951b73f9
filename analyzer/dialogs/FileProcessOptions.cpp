/*
 * Collects the options of one processing run in a wizard whose pages depend on the kind of
 * processing and on whether files or slots are processed. Prepare resets the job settings, builds
 * the page list through ApplyKind and fills the controls; Execute adds the modal loop and tells
 * whether the user finished. Most controls write to the shared settings as they change, while
 * StoreControls takes the rest at the end. Leaving a page can do work, such as loading the
 * correlation kernel, and an exception there keeps the page. Coupled values use FCoupling to stop
 * their handlers from calling each other.
 */
#include "analyzer/dialogs/FileProcessOptions.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "analyzer/common/CommonRoutines.h"
#include "numeric/Kalvo.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/HandleException.h"
#include "platform/qt/ModalDialogs.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/StringList.h"
#include "signal/processing/Generator.h"
#include "signal/processing/SignalFilter.h"
#include "signalio/SignalRead.h"
#include "visual/dialogs/SignalDialogs.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/forms/FormBuilder.h"
#include "visual/forms/KalvoEdit.h"

namespace kalvo {

namespace fs = std::filesystem;

// Description and pattern alternate, separated by bars, and semicolons join several patterns in
// one entry. The source and kernel dialogs preselect an entry by its position, so an entry
// inserted in front would change what they open with.
const char* const BatchSourceFileFilter =
    "Binary multi precision records (*.dat)|*.dat|Single column ASCII (*.sfs)|*.sfs|Two column ASCII "
    "(*.asc)|*.asc|Windows PCM (*.wav)|*.wav|Raw PCM (*.raw)|*.raw|Raw PCM (*.pcm)|*.pcm|Text (*.txt)|*.txt|All "
    "known file extensions|*.dat;*.sfs;*.asc;*.wav;*.raw;*.pcm;*.txt|All files (*.*)|*.*";

// ---- TTabList ----

void TTabList::Clear() {
  // The leave handler is kept, as it is set once in the constructor. Until a page is added again,
  // Current raises.
  FPages.clear();
  CurrentIndex = 0;
}

QWidget* TTabList::Current() const {
  // An empty list is caught as well: index 0 is not below a count of 0.
  if (CurrentIndex < 0 || CurrentIndex >= Count()) throw EKalvoException("PageList out of range!");
  return FPages[static_cast<size_t>(CurrentIndex)];
}

void TTabList::Next() {
  // The handler runs before the index moves, so when it raises, the same page stays current. The
  // end of the list is not tested here; NextClick asks for the last page first.
  if (OnLeavePage) OnLeavePage(Current());
  ++CurrentIndex;
}

// ---- TFileProcessOptionsForm ----

namespace {

/// Destination formats in the order of the format list.
constexpr TFileFormat kFormats[] = {ffDat, ffSfs, ffAsc, ffWav, ffRaw, ffPCM, ffTxt};

// The text is the key between list box and setting: PrecisionsOf offers these strings, and
// PrecisionChanged finds the value by comparing them. A wording changed in one place must change
// in the other too.
struct TPrecisionEntry {
  const char* Text;
  TPrecision Precision;
};
constexpr TPrecisionEntry kPrecisions[] = {{"64bit double", prDouble},   {"32bit single", prSingle},
                                           {"32bit integer", prInteger}, {"24bit integer", prInt24},
                                           {"16bit integer", prSmallInt}, {"8bit integer", prByte}};

/// The precision entries of a format entry; none for the text formats.
std::vector<const char*> PrecisionsOf(int FormatEntry) {
  // The entry number is the position in kFormats, so 0 is ffDat, 3 is ffWav, and 4 and 5 are ffRaw
  // and ffPCM. The default branch also covers -1, no format chosen. A new format in the middle of
  // kFormats shifts these cases.
  switch (FormatEntry) {
    case 0: return {"64bit double", "32bit single", "32bit integer", "16bit integer", "8bit integer"};
    case 3: return {"32bit single", "32bit integer", "24bit integer", "16bit integer", "8bit integer"};
    case 4:
    case 5: return {"64bit double", "32bit single", "32bit integer", "24bit integer", "16bit integer", "8bit integer"};
    default: return {};
  }
}

const char* PrecisionText(TPrecision P) {
  // Two precisions share this text: prByte is in the table and prShortInt is not, so it is
  // answered before the search. A precision without a text gives null, which FileFormatChanged
  // turns into no selection.
  if (P == prShortInt) return "8bit integer";
  for (const TPrecisionEntry& e : kPrecisions)
    if (e.Precision == P) return e.Text;
  return nullptr;
}

/// Kind captions and destination suffixes; nullptr keeps the previous run's.
struct TKindText {
  const char* Caption;
  const char* Suffix;
};
// Indexed directly by the kind, so the entries must follow the order of the wk constants up to
// wkNormalize; Prepare rejects numbers outside that range before the table is read. Multiplexing
// and the generator carry a whole file name instead of a suffix, as their result does not belong
// to one source file.
constexpr TKindText kKinds[] = {
    {"Demodulator options", "_DEM"},      {"Rate converter options", "_RC"},
    {"Demultiplex options", "_DX"},       {"Multiplex options", "aFileName"},
    {"Envelope detector options", "_ED"}, {"File converter options", "_CNV"},
    {"Digital filter options", "_DF"},    {"Signal modulator options", "_MOD"},
    {"Signal expression options", "_EXPR"}, {"Bandpass filter options", "_BP"},
    {"Frequency spectrum flip", "_BF"},   {"Signal generator options", "aFileName"},
    {"Signal cut options", "_SC"},        {"Signal scaling options", "_SCL"},
    {"Cross correlation options", "_CORR"}, {"Signal integration/differentiation", "_ID"},
    {"Signal normalization", "_NL"}};

/// Keeps a setting in step with a numeric edit: the number shown is taken unless the edit shows
/// the setting itself (a stored value is not rounded to the edit's digits).
template <class T>
void KeepReal(const TKalFloatEdit& E, TFileProcessingSettings& S, T (TFileProcessingSettings::*Get)() const,
              void (TFileProcessingSettings::*Set)(T)) {
  // Get and Set are a matching pair of members, so one template serves real and integer settings.
  // Integers are rounded to the nearest value, so 2.6 is stored as 3, where a plain cast would cut
  // it to 2.
  double v = static_cast<double>((S.*Get)());
  if (StoreShown(E, v)) (S.*Set)(static_cast<T>(std::is_integral_v<T> ? std::lround(v) : v));
}

/// The sampling frequency of File, read by a reader of its own (errors are the reader's).
TSample FileSamplingFrequency(const std::string& File) {
  TSignalRead r(nullptr);
  r.SetFileName(File);
  r.OpenFile();
  return r.SamplingFrequency();
}

/// A Parks-McClellan FIR of 75 taps with four band templates, the band-pass one selected.
/// Frequencies are relative to a sampling frequency of 1, so one design fits every file.
void SetupBatchFilter(TSignalFilter& F) {
  F.SetFirMethod(fimParksMcClellan);
  F.SetResponse(rstFIR);
  F.SetFirLength(75);
  F.SetUseNormalizedFrequency(true);
  F.SetNormalizedFrequency(1.0f);
  struct TBand {
    double Start, Stop, Gain, Ripple;
  };
  // With a sampling frequency of 1 the bands end at 0.5, half of it. The gaps between bands are
  // the transitions: the low-pass keeps 0 to 0.2 and blocks from 0.25, which for a file at 48000
  // Hz means 9600 and 12000 Hz. The band-pass must stay the fourth entry, because index 3 selects
  // it at the end.
  const std::pair<const char*, std::vector<TBand>> templates[] = {
      {"Lowpass", {{0, 0.2, 1, 0.1}, {0.25, 0.5, 0, 60}}},
      {"Highpass", {{0, 0.2, 0, 60}, {0.25, 0.5, 1, 0.1}}},
      {"Bandstop", {{0, 0.1, 1, 0.1}, {0.15, 0.3, 0, 60}, {0.35, 0.5, 1, 0.1}}},
      {"Bandpass", {{0, 0.1, 0, 60}, {0.15, 0.3, 1, 0.1}, {0.35, 0.5, 0, 60}}}};
  for (const auto& [name, bands] : templates) {
    F.Filters()->NewTemplate(name);
    for (const TBand& b : bands)
      F.Filters()->Template()->Add(new TBandFilterRecord{b.Start, b.Stop, b.Gain, b.Ripple, 0, true});
  }
  F.Filters()->SetTemplateIndex(0);  // stores the last template's bands
  F.Filters()->SetTemplateIndex(3);
}

}  // namespace

TFileProcessOptionsForm::TFileProcessOptionsForm(TFileAnalyzerAppState* State)
    : FState(State),
      FSignalFilter(std::make_unique<TSignalFilter>(nullptr)),
      FKernelFilter(std::make_unique<TSignalFilter>(nullptr)),
      FSignalFilterDialog(std::make_unique<TSignalFilterDialog>(nullptr)),
      FSignalGenerators(std::make_unique<TSignalGeneratorList>(nullptr)),
      FSignalGeneratorDialog(std::make_unique<TSignalGeneratorDialog>(nullptr)) {
  setObjectName("FileProcessOptionsForm");
  setWindowTitle("Demodulator options");
  FSignalFilter->SetName("SignalFilter");
  SetupBatchFilter(*FSignalFilter);
  // The dialogs get plain pointers to objects this form owns, so what the user designs there
  // changes the form's own filter and generators directly.
  FSignalFilterDialog->SetSource(FSignalFilter.get());
  FSignalGenerators->SetName("SignalGenerators");
  FSignalGenerators->SetCount(1);
  FSignalGeneratorDialog->SetSourceList(FSignalGenerators.get());
  FSignalGeneratorDialog->SetSourceListIndex(0);
  BuildPages();
  // The Windows defaults become the user's home (sources) and the program's data folder.
  const char* home = getenv("HOME");
  FSourceFilterEdit->setText(QString::fromStdString(std::string(home ? home : "") + "/*.*"));
  FDstDirEdit->setText(QString::fromStdString(GetUserDataFolder()));
  FTabs.OnLeavePage = [this](QWidget* Sheet) { PageLeave(Sheet); };
  FFileListBox->installEventFilter(this);
  // Connecting comes last: several buttons are found by the object names given to them while the
  // pages are built, and the defaults set above are not taken for user input.
  ConnectHandlers();
}

TFileProcessOptionsForm::~TFileProcessOptionsForm() = default;

QWidget* TFileProcessOptionsForm::Page(const char* Name) const { return FPages->findChild<QWidget*>(Name); }

void TFileProcessOptionsForm::SetUseViewGenerators(bool Value) {
  FUseViewGenerators = Value;
  // Turning the option off brings the list back to a single generator, the number the constructor
  // starts with.
  if (!Value) FSignalGenerators->SetCount(1);
}

std::vector<TBatchFile> TFileProcessOptionsForm::Files() const {
  std::vector<TBatchFile> files;
  for (int i = 0; i < FFileListBox->count(); ++i) {
    const QListWidgetItem* it = FFileListBox->item(i);
    // The order of the list box is the order of the result, so moving rows changes the order of
    // the files. The number stored with each row is the slot index given to AddFile; files added
    // on the source page carry 0.
    files.push_back({it->text().toStdString(), it->data(Qt::UserRole).toInt()});
  }
  return files;
}

// The typed number is limited when read and the edit is not corrected: 0 gives 1 thread, 50 gives
// 32.
int TFileProcessOptionsForm::ThreadCount() const { return std::clamp(FThreadCountEdit->IntPosition(), 1, 32); }

void TFileProcessOptionsForm::ConnectHandlers() {
  // Qt does not support exceptions that leave a slot, so the click handlers connected through this
  // wrapper run inside RunGuarded. Each is copied into its connection, so it stays valid after
  // this function returns.
  auto guarded = [](auto Handler) { return [Handler] { RunGuarded(Handler); }; };
  auto on = [&](QAbstractButton* B, std::function<void()> H) { connect(B, &QAbstractButton::clicked, this, guarded(H)); };
  auto named = [this](const char* Name) { return findChild<QAbstractButton*>(Name); };

  on(FNextButton, [this] { NextClick(); });
  on(FPrevButton, [this] { PrevClick(); });
  on(FCancelButton, [this] {
    FAccepted = false;
    reject();
  });
  // Source
  on(named("OpenButton"), [this] { OpenClick(); });
  on(named("AddButton"), [this] { AddFromFilterClick(); });
  on(named("AddFileButton"), [this] { AddFileClick(); });
  on(named("RemoveButton"), [this] { RemoveClick(); });
  on(named("ClearButton"), [this] { FFileListBox->clear(); });
  on(named("UpButton"), [this] { MoveSelected(-1); });
  on(named("DownButton"), [this] { MoveSelected(+1); });
  // Numeric edits kept in the settings as they change.
  auto keep = [this](TKalFloatEdit* E, auto Get, auto Set) {
    connect(E, &QLineEdit::textChanged, this, [this, E, Get, Set] { KeepReal(*E, S(), Get, Set); });
  };
  using T = TFileProcessingSettings;
  keep(FFCEdit, &T::CenterFrequency, &T::SetCenterFrequency);
  keep(FBWEdit, &T::Bandwidth, &T::SetBandwidth);
  keep(FEnvBwEdit, &T::EnvelopeBandwidth, &T::SetEnvelopeBandwidth);
  keep(FSampleCountEdit, &T::GeneratorSampleCount, &T::SetGeneratorSampleCount);
  keep(FSamplingFrequencyEdit, &T::GeneratorSamplingFrequency, &T::SetGeneratorSamplingFrequency);
  keep(FSelectionStartEdit, &T::SelectionStart, &T::SetSelectionStart);
  keep(FSelectionStopEdit, &T::SelectionStop, &T::SetSelectionStop);
  keep(FKernelSelectionStartEdit, &T::CrossCorrSelStart, &T::SetCrossCorrSelStart);
  keep(FKernelSelectionStopEdit, &T::CrossCorrSelStop, &T::SetCrossCorrSelStop);
  connect(FKernelSourceSlotListBox, &QListWidget::currentTextChanged, this,
          [this](const QString& Text) { S().SetCrossCorrSlot(Text.toStdString()); });
  connect(FRCEdit, &QLineEdit::textChanged, this, [this](const QString& Text) { S().SetDestinationFile(Text.toStdString()); });
  connect(FRealFormatEdit, &QLineEdit::textChanged, this,
          [this](const QString& Text) { S().SetTextRealFormat(Text.toStdString()); });
  connect(FImagFormatEdit, &QLineEdit::textChanged, this,
          [this](const QString& Text) { S().SetTextImagFormat(Text.toStdString()); });
  FIntDiffGroup->OnClick = [this] {
    // The first row stands for the enumeration value 1, and LoadControls subtracts the same 1. An
    // index of -1, no row chosen, leaves the setting alone.
    if (FIntDiffGroup->ItemIndex() >= 0) S().SetIntegration(static_cast<TIntegration>(FIntDiffGroup->ItemIndex() + 1));
  };
  connect(FNormalizationScaleBox, &QCheckBox::toggled, this, [this](bool On) { S().SetNormalizationScale(On); });
  FNewOpenGroup->OnClick = [this] {
    if (FNewOpenGroup->ItemIndex() >= 0) S().SetDestinationSlot(FNewOpenGroup->ItemIndex());
  };
  connect(FMatchSourceFormatBox, &QCheckBox::toggled, this, [this](bool On) {
    S().SetSourceFileFormat(On);
    FFileFormatBox->setEnabled(!On);
  });
  connect(FMatchSourcePrecisionBox, &QCheckBox::toggled, this, [this](bool On) {
    S().SetSourceFilePrecision(On);
    // Text formats have no precision entries, so the box stays disabled for them even when the
    // match is turned off.
    FPrecisionBox->setEnabled(!On && FPrecisionBox->count() > 0);
  });
  FChannelScalingGroup->OnClick = [this] { ChannelScalingClick(); };
  // The list shows attenuation in dB, the setting holds a ratio: 100 becomes 10 to the -5, 140
  // becomes 10 to the -7. The activated signal comes from a choice by the user alone, so
  // LoadControls can select an entry without writing back a rounded value.
  connect(FFilterDBEdit, &QComboBox::activated, this, [this] {
    S().SetFilterRipple(static_cast<float>(std::pow(10.0, -FFilterDBEdit->currentText().toDouble() / 20)));
  });
  connect(FFileTransBWBox, &QComboBox::activated, this,
          [this] { S().SetFilterTransBW(static_cast<float>(FFileTransBWBox->currentText().toDouble() / 100)); });
  connect(FFileFormatBox, &QComboBox::activated, this, [this] { FileFormatChanged(); });
  connect(FPrecisionBox, &QComboBox::activated, this, [this] { PrecisionChanged(); });
  // Rate conversion
  connect(FSrcFSEdit, &QLineEdit::textChanged, this, [this] { SourceRateChanged(); });
  connect(FFactorEdit, &QLineEdit::textChanged, this, [this] { FactorChanged(); });
  connect(FDstFSEdit, &QLineEdit::textChanged, this, [this] { TargetRateChanged(); });
  connect(FCustomFreqBox, &QCheckBox::toggled, this, [this](bool On) {
    if (FCoupling) return;
    if (On) StoreRateConversion();
    else FactorChanged();
  });
  // Modulator
  connect(FModulatorCenterEdit, &QLineEdit::textChanged, this, [this] { ModulatorCenterChanged(); });
  connect(FModulatorFactorEdit, &QLineEdit::textChanged, this, [this] { ModulatorFactorChanged(); });
  // Cross-correlation
  for (int i = 0; i < 3; ++i) on(FKernelButtons[i], [this, i] { KernelSourceClick(i); });
  on(FKernelSourceFileButton, [this] { KernelFileClick(); });
  on(named("VewKernelButton"), [this] { ViewKernelClick(); });
  // Destination, filter and generator
  on(named("DestButton"), [this] {
    TFileDialogRequest r;
    r.Save = true;
    r.Filter = BatchSourceFileFilter;
    r.InitialDir = FDstDirEdit->text().toStdString();
    const TFileDialogAnswer a = RunFileDialog(r);
    // The save dialog serves to pick a folder: from /data/x.wav only /data/ is kept. The file name
    // itself comes from the suffix edit.
    if (a.Accepted) FDstDirEdit->setText(QString::fromStdString(fs::path(a.FileName).parent_path().string() + "/"));
  });
  on(named("DesignButton"), [this] {
    FSignalFilter->SetExternalTaps(false);
    FSignalFilterDialog->Execute();
  });
  on(named("Load"), [this] {
    TFileDialogRequest r;
    r.Filter = ConfigFileFilter;
    const TFileDialogAnswer a = RunFileDialog(r);
    if (a.Accepted) FSignalFilter->LoadTemplateFromFile(a.FileName);
  });
  on(FSignalGeneratorDialogButton, [this] { FSignalGeneratorDialog->Execute(); });
}

// ---- The run ----

bool TFileProcessOptionsForm::Execute(int Kind) {
  // Prepare clears FAccepted and the Finish step of NextClick sets it, so closing the window in
  // another way answers false.
  Prepare(Kind);
  ShowModal(*this);
  return FAccepted;
}

void TFileProcessOptionsForm::Prepare(int Kind) {
  // The kind later indexes kKinds, so it is checked before any state changes; a bad number leaves
  // the form as it was.
  if (Kind < 0 || Kind > wkNormalize) throw EKalvoException("Unknown processing kind: " + std::to_string(Kind));
  FKind = Kind;
  FTabs.Clear();
  // Batch mode starts with a page on which the user picks the files. Otherwise the list is filled
  // from the first slot selection list and no source page is shown; linked indexes outside the
  // slot list are skipped.
  if (S().ProcessMode() == fpBatch) {
    FTabs.Add(Page("SourceTab"));
    S().ResetJobSettings();
  } else {
    FFileListBox->clear();
    TSlotSelectionList* selections = FState->SlotSelectionList();
    if (selections->Count() > 0) {
      const TIntegerList& linked = *selections->Items(0)->SlotList();
      for (int i = 0; i < linked.Count(); ++i) {
        const int index = linked.Items(i);
        if (index >= 0 && index < FState->SlotList()->Count())
          AddFile(FState->SlotList()->Items(index)->FileName(), index);
      }
    }
    // The reset comes before the copying, so the selected slot's range and the work folder are not
    // wiped by it. Without a selected slot the range stays as the reset leaves it.
    S().ResetSlotJobSettings();
    if (const TSlotItem* slot = FState->SlotList()->Selected()) {
      S().SetSelectionStart(slot->SelectionStart());
      S().SetSelectionStop(slot->SelectionStop());
    }
    S().SetDestinationDir(FState->WorkPath());
  }
  FFileNameLabel->setText("Source file name + suffix:");
  FMatchSourceFormatBox->setVisible(true);
  FMatchSourcePrecisionBox->setVisible(true);
  // ApplyKind has to come before LoadControls: it may change settings, such as the match flags or
  // the destination slot, and LoadControls then shows them as they are. It also puts the pages of
  // the kind between the source page and the output pages added below.
  ApplyKind(Kind);
  LoadControls();
  FAccepted = false;
  if (FFileFormatBox->currentIndex() < 0) {
    // Entry 3 is ffWav. Selecting it in code does not send activated, so the handler that stores
    // the format and fills the precision list is called by hand.
    FFileFormatBox->setCurrentIndex(3);
    FileFormatChanged();
  }
  const bool fromSlots = S().ProcessMode() == fpIDE;
  // The generator has no source slot whose format could be matched, so it gets the file output
  // pages even when started from slots.
  if (!fromSlots || Kind == wkSignalGenerator) {
    FTabs.Add(Page("ConversionTab"));
    FTabs.Add(Page("DestinationTab"));
  } else {
    FTabs.Add(Page("NewOpenTab"));
  }
  ShowCurrent();
}

// Adds the pages of one kind to the list. A batch demodulation runs through source, expression,
// demodulator, quality, conversion and destination; from slots it is expression, demodulator,
// quality and the new/open page.
void TFileProcessOptionsForm::ApplyKind(int Kind) {
  const TKindText& text = kKinds[Kind];
  setWindowTitle(text.Caption);
  FRCEdit->setText(text.Suffix);
  const bool batch = S().ProcessMode() == fpBatch;
  auto add = [this](std::initializer_list<const char*> Pages) {
    for (const char* p : Pages) FTabs.Add(Page(p));
  };
  switch (Kind) {
    case wkDemodulator: add({"ExpressionTab", "DemodulatorTab", "QualityTab"}); break;
    case wkRateConverter: add({"ExpressionTab", "RateConversionTab", "QualityTab"}); break;
    case wkEnvelopeDetector: add({"ExpressionTab", "EnvelopeTab", "QualityTab"}); break;
    case wkDigitalFilter:
      add({"ExpressionTab"});
      // A filter already designed elsewhere makes the design page needless.
      if (!FUseDesignedFilter) add({"DigitalFilterTab"});
      break;
    case wkModulator: add({"ExpressionTab", "ModulatorTab", "QualityTab"}); break;
    case wkNarrowBandpass: add({"DemodulatorTab", "QualityTab", "ExpressionTab"}); break;
    case wkSignalGenerator:
      // The generator reads no files, so the source page that Prepare adds in batch mode is
      // dropped again.
      FTabs.Clear();
      add({"SignalGeneratorTab"});
      S().SetDestinationSlot(1);
      FSignalGenLabel->setVisible(!FUseViewGenerators);
      FSignalGeneratorDialogButton->setVisible(!FUseViewGenerators);
      break;
    case wkSignalCut:
      // The range is asked for in batch mode only; from slots Prepare has already taken it from
      // the selected slot.
      if (batch) add({"SignalCutTab"});
      add({"ExpressionTab"});
      break;
    case wkCrossCorrelation:
      if (batch) add({"ExpressionTab", "SignalCutTab"});
      add({"CrossCorrTab"});
      break;
    case wkIntDiff: add({"IntDiffTab"}); break;
    case wkNormalize: add({"NormalizeTab"}); break;
    default: add({"ExpressionTab"}); break;  // demultiplex, multiplex, convert, function, flip, scale
  }
  if (Kind == wkMultiplex || Kind == wkSignalGenerator) {
    // One destination made of several sources (or of none): its format is chosen here.
    S().SetSourceFileFormat(false);
    S().SetSourceFilePrecision(false);
    FMatchSourceFormatBox->setVisible(false);
    FMatchSourcePrecisionBox->setVisible(false);
    FMatchSourceFormatBox->setChecked(false);
    FMatchSourcePrecisionBox->setChecked(false);
    // Unchecking sends toggled only when a box was checked, so the lists are enabled here in any
    // case.
    FFileFormatBox->setEnabled(true);
    FPrecisionBox->setEnabled(FPrecisionBox->count() > 0);
    FFileNameLabel->setText("File name:");
  }
}

void TFileProcessOptionsForm::ShowCurrent() {
  QWidget* page = FTabs.Current();
  FPages->setCurrentWidget(page);
  FPageTitle->setText(page->property("Caption").toString());
  FPrevButton->setEnabled(!FTabs.IsFirst());
  FNextButton->setEnabled(true);
  FNextButton->setText(FTabs.IsLast() ? "Finish" : " >> ");
}

void TFileProcessOptionsForm::NextClick() {
  if (FTabs.IsLast()) {
    // On the last page the leave handler is called directly, because Next would also move the
    // index past the end. It runs before anything is accepted, so a kernel or a scale factor that
    // raises leaves the wizard open.
    FTabs.OnLeavePage(FTabs.Current());
    StrToSingle(FScaleFactorEdit->text().toStdString());  // a bad number keeps the wizard open
    FAccepted = true;
    StoreControls();
    accept();
    return;
  }
  FTabs.Next();
  ShowCurrent();
  // Entry work is done on the way forward only; neither the first page nor a step back calls it.
  PageEntered(FTabs.Current());
}

void TFileProcessOptionsForm::PrevClick() {
  if (FTabs.IsFirst()) return;
  FTabs.Back();
  ShowCurrent();
}

void TFileProcessOptionsForm::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Escape) {
    // The same as the Cancel button; the flag is cleared explicitly, since reject does not touch
    // it.
    FAccepted = false;
    reject();
    return;
  }
  QDialog::keyPressEvent(Event);
}

bool TFileProcessOptionsForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FFileListBox && Event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Delete) {
    RemoveClick();
    // The key ends here after the rows are removed; other keys and other objects go on to the base
    // class.
    return true;
  }
  return QDialog::eventFilter(Watched, Event);
}

void TFileProcessOptionsForm::PageEntered(QWidget* Sheet) {
  if (Sheet != Page("RateConversionTab")) return;
  // The real rate is known for exactly one file. With none or several, 1 stands in, so the target
  // shows the factor itself: a factor of 0.5 gives 0.5, and with one file at 48000 Hz it gives
  // 24000.
  const TSample rate = FFileListBox->count() == 1 ? FileSamplingFrequency(FFileListBox->item(0)->text().toStdString()) : 1;
  FSrcFSEdit->SetPosition(rate);
  SourceRateChanged();  // also when the rate shown was the same: the target follows the factor
}

void TFileProcessOptionsForm::PageLeave(QWidget* Sheet) {
  if (Sheet == Page("CrossCorrTab")) {
    // An invalid kernel raises here, before the page index moves, so the user stays on the page
    // that can correct it.
    LoadKernel();
  } else if (Sheet == Page("NewOpenTab")) {
    // The first row means the same format and precision as the source, so one choice sets both
    // flags; any other state of the group clears both.
    const bool match = FDestinationFormatPrecision->ItemIndex() == 0;
    S().SetSourceFilePrecision(match);
    S().SetSourceFileFormat(match);
  }
}

// ---- Settings and controls ----

void TFileProcessOptionsForm::LoadControls() {
  TFileProcessingSettings& s = S();
  FNormalizationScaleBox->setChecked(s.NormalizationScale());
  // An empty stored filter keeps the one shown (at first the user's home folder).
  if (!s.SourceFile().empty()) FSourceFilterEdit->setText(QString::fromStdString(s.SourceFile()));
  FFCEdit->SetPosition(s.CenterFrequency());
  FBWEdit->SetPosition(s.Bandwidth());
  // The three rate values are shown as stored; the coupling runs again when the page opens.
  FCoupling = true;
  FCustomFreqBox->setChecked(s.RateConversionDstFSCustom());
  FFactorEdit->SetPosition(s.RateConversionFactor());
  FDstFSEdit->SetPosition(s.RateConversionDstFS());
  FCoupling = false;
  FDstDirEdit->setText(QString::fromStdString(s.DestinationDir()));
  FKernelSelectionStopEdit->SetIntPosition(s.CrossCorrSelStop());
  FKernelSelectionStartEdit->SetIntPosition(s.CrossCorrSelStart());
  // The value indexes an array of three buttons, so a stored number outside 0 to 2 is brought to
  // the nearest end.
  const int kernel = std::clamp(s.CrossCorrKernel(), 0, 2);
  FKernelButtons[kernel]->setChecked(true);
  // Checking a button in code sends no clicked signal, so the handler that enables the matching
  // controls is called directly.
  KernelSourceClick(kernel);
  // Clearing and filling the list box changes its current row, and the connected handler would
  // overwrite the stored name. The name is therefore saved first and written back below, and so
  // survives even when no slot in the list has it.
  const std::string slot = s.CrossCorrSlot();
  FKernelSourceSlotListBox->clear();
  for (int i = 0; i < FState->SlotList()->Count(); ++i) {
    const TSlotItem* item = FState->SlotList()->Items(i);
    if (item->HasValidData()) FKernelSourceSlotListBox->addItem(QString::fromStdString(item->Name()));
  }
  const QList<QListWidgetItem*> found = FKernelSourceSlotListBox->findItems(QString::fromStdString(slot), Qt::MatchExactly);
  if (!found.isEmpty()) FKernelSourceSlotListBox->setCurrentItem(found.front());
  s.SetCrossCorrSlot(slot);
  FNewOpenGroup->SetItemIndex(s.DestinationSlot());
  FIntDiffGroup->SetItemIndex(static_cast<int>(s.Integration()) - 1);
  const auto* fmt = std::find(std::begin(kFormats), std::end(kFormats), s.FileFormat());
  if (fmt != std::end(kFormats)) FFileFormatBox->setCurrentIndex(static_cast<int>(fmt - std::begin(kFormats)));
  // Called by hand, as the combo box reports only choices by the user. It rebuilds the precision
  // list, whose length is tested further down when the box is enabled.
  FileFormatChanged();
  FSelectionStartEdit->SetIntPosition(s.SelectionStart());
  FSelectionStopEdit->SetIntPosition(s.SelectionStop());
  FExpressionEdit->setText(QString::fromStdString(s.MathExpression()));
  FScaleFactorEdit->setText(QString::fromStdString(FloatToStrGeneral(s.ScaleFactor(), 7, 0)));
  FChannelScalingGroup->SetItemIndex(s.MathExpression().empty() ? 0 : 1);
  FModulatorFactorEdit->SetPosition(s.ModulatorFactor());
  FModulatorCenterEdit->SetPosition(s.ModulatorCenterFrequency());
  FRealFormatEdit->setText(QString::fromStdString(s.TextRealFormat()));
  FImagFormatEdit->setText(QString::fromStdString(s.TextImagFormat()));
  FEnvBwEdit->SetPosition(s.EnvelopeBandwidth());
  // Any positive value is looked up: 140 dB (1e-7) and 180 dB lie below the single epsilon.
  if (s.FilterTransBW() > 0) {
    // The setting is a fraction and the list shows whole per cent: 0.1 is looked up as 10, with
    // rounding because a float times 100 is rarely exact. A value not in the list shows the first
    // entry, and 0.1 is stored.
    const int i = FFileTransBWBox->findText(QString::number(std::lround(s.FilterTransBW() * 100)));
    FFileTransBWBox->setCurrentIndex(i >= 0 ? i : 0);
    if (i < 0) s.SetFilterTransBW(0.1f);
  }
  if (s.FilterRipple() > 0) {
    // The reverse of the conversion in the list's handler: 10 to the -5 gives 100. Rounding takes
    // up the error of the float and the logarithm; an unlisted value becomes 100 dB.
    const int i = FFilterDBEdit->findText(QString::number(std::lround(-20 * std::log10(s.FilterRipple()))));
    FFilterDBEdit->setCurrentIndex(i >= 0 ? i : 0);
    if (i < 0) s.SetFilterRipple(static_cast<float>(std::pow(10.0, -100.0 / 20)));
  }
  FSamplingFrequencyEdit->SetPosition(s.GeneratorSamplingFrequency());
  FSampleCountEdit->SetIntPosition(s.GeneratorSampleCount());
  // Both flags are copied before the boxes change, because the toggled handlers write to the same
  // settings. The lists are then enabled explicitly, since a box that already had the right state
  // sends no signal.
  const bool matchFormat = s.SourceFileFormat(), matchPrecision = s.SourceFilePrecision();
  FMatchSourceFormatBox->setChecked(matchFormat);
  FMatchSourcePrecisionBox->setChecked(matchPrecision);
  FFileFormatBox->setEnabled(!matchFormat);
  FPrecisionBox->setEnabled(!matchPrecision && FPrecisionBox->count() > 0);
  s.SetSourceFileFormat(matchFormat);
  s.SetSourceFilePrecision(matchPrecision);
}

void TFileProcessOptionsForm::StoreControls() {
  TFileProcessingSettings& s = S();
  // Takes the controls that have no change handler: source filter, destination folder, expression
  // and scale factor. They reach the settings only on Finish, so cancelling leaves the stored ones
  // alone.
  s.SetSourceFile(FSourceFilterEdit->text().toStdString());
  s.SetDestinationDir(FDstDirEdit->text().toStdString());
  // Scaling and expression exclude each other. With the first row chosen the expression is
  // emptied; otherwise the factor becomes 1, so a 2 left in the disabled edit does not scale the
  // result as well.
  if (FChannelScalingGroup->ItemIndex() == 0) FExpressionEdit->clear();
  else FScaleFactorEdit->setText("1");
  s.SetMathExpression(FExpressionEdit->text().toStdString());
  s.SetScaleFactor(StrToSingle(FScaleFactorEdit->text().toStdString()));
}

void TFileProcessOptionsForm::ChannelScalingClick() {
  // Each row disables the edit of the other one; with no row chosen both stay enabled.
  FScaleFactorEdit->setEnabled(FChannelScalingGroup->ItemIndex() != 1);
  FExpressionEdit->setEnabled(FChannelScalingGroup->ItemIndex() != 0);
}

void TFileProcessOptionsForm::FileFormatChanged() {
  const int entry = FFileFormatBox->currentIndex();
  if (entry < 0) return;
  TFileProcessingSettings& s = S();
  s.SetFileFormat(kFormats[entry]);
  FMultiChLabel->setText(entry == 1 || entry == 2 ? "Source file can have only 1 channel."
                                                  : "Source file can have multiple channels.");
  FPrecisionBox->clear();
  const std::vector<const char*> precisions = PrecisionsOf(entry);
  for (const char* p : precisions) FPrecisionBox->addItem(p);
  const bool text = precisions.empty();
  // A matched source precision keeps the list disabled, whatever the format.
  FPrecisionBox->setEnabled(!text && !FMatchSourcePrecisionBox->isChecked());
  FRealFormatEdit->setEnabled(text);
  FImagFormatEdit->setEnabled(text);
  const char* current = PrecisionText(s.FilePrecision());
  // The stored precision is selected again if the new format offers it. For a text format the list
  // is empty and nothing is selected, while the stored precision remains.
  FPrecisionBox->setCurrentIndex(current ? FPrecisionBox->findText(current) : -1);
  // Both 8-bit types show the same text; outside WAV the setting is kept as prShortInt, and
  // PrecisionChanged applies the same rule.
  if (s.FilePrecision() == prByte && kFormats[entry] != ffWav) s.SetFilePrecision(prShortInt);
}

void TFileProcessOptionsForm::PrecisionChanged() {
  // The precision is found by its text, because the same row means different things per format:
  // row 2 is 32bit integer for ffDat and 24bit integer for ffWav.
  const std::string text = FPrecisionBox->currentText().toStdString();
  for (const TPrecisionEntry& e : kPrecisions)
    if (text == e.Text)
      S().SetFilePrecision(e.Precision == prByte && S().FileFormat() != ffWav ? prShortInt : e.Precision);
}

// ---- Rate conversion: source, factor and target stay consistent unless the target is custom ----

void TFileProcessOptionsForm::SourceRateChanged() {
  // A custom target does not depend on the source rate and is left alone. Otherwise the factor is
  // the fixed value and the target follows it, with FCoupling stopping TargetRateChanged from
  // working the factor out again from the rounded target.
  if (FCoupling || FCustomFreqBox->isChecked()) return;
  FCoupling = true;
  FDstFSEdit->SetPosition(S().RateConversionFactor() * FSrcFSEdit->Position());
  FCoupling = false;
  StoreRateConversion();
}

void TFileProcessOptionsForm::FactorChanged() {
  if (FCoupling) return;
  KeepReal(*FFactorEdit, S(), &TFileProcessingSettings::RateConversionFactor,
           &TFileProcessingSettings::SetRateConversionFactor);
  // With a custom target only the factor changes; without one the target is recomputed from it.
  if (!FCustomFreqBox->isChecked()) {
    FCoupling = true;
    FDstFSEdit->SetPosition(S().RateConversionFactor() * FSrcFSEdit->Position());
    FCoupling = false;
  }
  StoreRateConversion();
}

void TFileProcessOptionsForm::TargetRateChanged() {
  if (FCoupling) return;
  if (!FCustomFreqBox->isChecked() && FSrcFSEdit->Position() != 0) {
    // The exact ratio drives the conversion; the edit shows it rounded.
    const float factor = FDstFSEdit->Position() / FSrcFSEdit->Position();
    // FactorChanged returns at once while the flag is set, so it does not rewrite the target the
    // user is typing; for that reason the factor is stored here. From 48000 to 44100 it is
    // 0.91875. A source rate of 0 is skipped above, as it cannot be divided by.
    FCoupling = true;
    FFactorEdit->SetPosition(factor);
    FCoupling = false;
    S().SetRateConversionFactor(factor);
  }
  StoreRateConversion();
}

void TFileProcessOptionsForm::StoreRateConversion() {
  S().SetRateConversionDstFS(FDstFSEdit->Position());
  S().SetRateConversionDstFSCustom(FCustomFreqBox->isChecked());
}

// ---- Modulator: the factor stays at least half a unit above the centre ----

void TFileProcessOptionsForm::ModulatorCenterChanged() {
  KeepReal(*FModulatorCenterEdit, S(), &TFileProcessingSettings::ModulatorCenterFrequency,
           &TFileProcessingSettings::SetModulatorCenterFrequency);
  // Raising the factor calls ModulatorFactorChanged, which finds the distance already kept and
  // stops: a centre of 100 with a factor of 80 gives 100.5, and 100 is not above 100.5 - 0.5.
  if (FModulatorFactorEdit->Position() < FModulatorCenterEdit->Position() + 0.5f)
    FModulatorFactorEdit->SetPosition(FModulatorCenterEdit->Position() + 0.5f);
}

void TFileProcessOptionsForm::ModulatorFactorChanged() {
  KeepReal(*FModulatorFactorEdit, S(), &TFileProcessingSettings::ModulatorFactor,
           &TFileProcessingSettings::SetModulatorFactor);
  // The mirror case lowers the centre: a factor of 50 with a centre of 100 gives 49.5, and the
  // other handler then has nothing to change.
  if (FModulatorCenterEdit->Position() > FModulatorFactorEdit->Position() - 0.5f)
    FModulatorCenterEdit->SetPosition(FModulatorFactorEdit->Position() - 0.5f);
}

// ---- Source page ----

bool TFileProcessOptionsForm::Listed(const std::string& FileName) const {
  // Names are compared without regard to case, so two files that differ in case alone count as the
  // same one.
  for (int i = 0; i < FFileListBox->count(); ++i)
    if (SameText(FFileListBox->item(i)->text().toStdString(), FileName)) return true;
  return false;
}

void TFileProcessOptionsForm::AddFile(const std::string& FileName, int SlotIndex) {
  // The list is kept in name order as files are added; Up and Down then reorder it freely.
  const QString name = QString::fromStdString(FileName);
  // The search stops at the first greater name, so equal names go after those present: b.wav
  // between a.wav and c.wav lands in row 1. Duplicates are not tested here; the source page asks
  // Listed first, while Prepare does not, so two slots of the same file both get a row.
  int at = 0;
  while (at < FFileListBox->count() && QString::compare(FFileListBox->item(at)->text(), name, Qt::CaseInsensitive) <= 0)
    ++at;
  auto* item = new QListWidgetItem(name);
  item->setData(Qt::UserRole, SlotIndex);
  FFileListBox->insertItem(at, item);
}

void TFileProcessOptionsForm::OpenClick() {
  TFileDialogRequest r;
  r.Filter = BatchSourceFileFilter;
  r.FilterIndex = 4;
  r.MultiSelect = true;
  r.MustExist = false;  // the text may be a pattern
  r.FileName = FSourceFilterEdit->text().toStdString();
  const TFileDialogAnswer a = RunFileDialog(r);
  if (!a.Accepted) return;
  FSourceFilterEdit->setText(QString::fromStdString(a.FileName));
  // Several chosen files arrive in FileNames; FileName is tried as well below, and only if it is
  // an existing file, so a typed pattern stays in the edit without entering the list.
  for (const std::string& f : a.FileNames)
    if (!Listed(f)) AddFile(f, 0);
  std::error_code ec;
  if (fs::is_regular_file(a.FileName, ec) && !Listed(a.FileName)) AddFile(a.FileName, 0);
}

void TFileProcessOptionsForm::AddFromFilterClick() {
  const std::string text = FSourceFilterEdit->text().toStdString();
  if (text.empty()) return;
  std::error_code ec;
  // An existing file is taken literally before the text is read as a pattern, so a name containing
  // pattern characters can still be added.
  if (fs::is_regular_file(text, ec)) {
    if (!Listed(text)) AddFile(text, 0);
    return;
  }
  const fs::path p(text);
  std::string folder = p.parent_path().string();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::vector<std::string> files;
  ListFiles(p.filename().string(), folder, files);
  for (const std::string& f : files) {
    const std::string name = fs::path(f).filename().string();
    // The folder's own entries are no signal files.
    if (name == "." || name == ".." || fs::is_directory(f, ec) || Listed(f)) continue;
    AddFile(f, 0);
  }
}

void TFileProcessOptionsForm::AddFileClick() {
  TFileDialogRequest r;
  r.Filter = BatchSourceFileFilter;
  r.FilterIndex = 4;
  r.MultiSelect = true;
  const TFileDialogAnswer a = RunFileDialog(r);
  if (!a.Accepted) return;
  std::vector<std::string> chosen = a.FileNames;
  // An answer without a list still has its single name, which then is the whole choice.
  if (chosen.empty()) chosen.push_back(a.FileName);
  std::error_code ec;
  for (const std::string& f : chosen)
    if (fs::is_regular_file(f, ec) && !Listed(f)) AddFile(f, 0);
}

void TFileProcessOptionsForm::RemoveClick() {
  // Deleting an item takes it out of its list widget. The loop runs over a separate list of
  // pointers, so the rows may shift meanwhile.
  for (QListWidgetItem* it : FFileListBox->selectedItems()) delete it;
}

void TFileProcessOptionsForm::MoveSelected(int Step) {
  const int n = FFileListBox->count();
  std::vector<int> rows;
  for (int i = 0; i < n; ++i)
    if (FFileListBox->item(i)->isSelected()) rows.push_back(i);
  // The selection moves as a whole or not at all: when its first row is at the top, or its last at
  // the bottom, nothing moves.
  if (rows.empty() || (Step < 0 && rows.front() == 0) || (Step > 0 && rows.back() == n - 1)) return;
  // Moving down starts with the lowest row. With rows 1 and 2 selected, 2 goes to 3 and then 1 to
  // 2; in the other order the first item would land in row 2 and be moved a second time.
  if (Step > 0) std::reverse(rows.begin(), rows.end());
  for (int r : rows) {
    QListWidgetItem* it = FFileListBox->takeItem(r);
    FFileListBox->insertItem(r + Step, it);
    // An item taken out loses its selection, so it is selected again and the next click moves the
    // same rows.
    it->setSelected(true);
  }
}

// ---- Cross-correlation kernel ----

void TFileProcessOptionsForm::KernelSourceClick(int Source) {
  // Source 0 is a file, 1 a slot and 2 the clipboard, as LoadKernel reads them. The clipboard is
  // taken whole, so it has no start and stop edits.
  S().SetCrossCorrKernel(Source);
  FKernelSourceFileEdit->setEnabled(Source == 0);
  FKernelSourceFileButton->setEnabled(Source == 0);
  FKernelSourceSlotListBox->setEnabled(Source == 1);
  FKernelSelectionStartEdit->setEnabled(Source != 2);
  FKernelSelectionStopEdit->setEnabled(Source != 2);
  for (int i = 0; i < 3; ++i) FKernelButtons[i]->setChecked(i == Source);
}

void TFileProcessOptionsForm::KernelFileClick() {
  TFileDialogRequest r;
  r.Filter = BatchSourceFileFilter;
  r.FilterIndex = 4;
  const TFileDialogAnswer a = RunFileDialog(r);
  if (!a.Accepted) return;
  FKernelSourceFileEdit->setText(QString::fromStdString(a.FileName));
  S().SetCrossCorrFile(a.FileName);
  FileSamplingFrequency(a.FileName);  // an unreadable file is reported now, not when the batch runs
}

void TFileProcessOptionsForm::LoadKernel() {
  TFileProcessingSettings& s = S();
  // The user's filter settings with the kernel's taps; the user's design itself stays untouched.
  FKernelFilter->AssignTemplate(FSignalFilter.get());
  TVec& taps = *FKernelFilter->Taps();
  const int kernel = s.CrossCorrKernel();
  if (kernel == 2) {
    TStringList lines;
    lines.SetText(QGuiApplication::clipboard()->text().toStdString());
    // Clipboard text is read line by line as values; the range settings are not used for it.
    taps.StringsToValues(lines);
  } else {
    std::string file = s.CrossCorrFile();
    if (kernel == 1) {
      // The slot is found by the name shown in the list, and its file is then read like a kernel
      // file.
      const int i = FState->SlotList()->IndexOfName(FKernelSourceSlotListBox->currentItem()
                                                         ? FKernelSourceSlotListBox->currentItem()->text().toStdString()
                                                         : std::string());
      file = i >= 0 ? FState->SlotList()->Items(i)->FileName() : std::string();
    }
    TSignalRead r(nullptr);
    r.SetFileName(file);
    r.OpenFile();
    const int64_t start = s.CrossCorrSelStart(), stop = s.CrossCorrSelStop();
    int64_t length;
    // A stop that is not set means the whole record. For a file 0 counts as not set too; for a
    // slot only a negative stop does, so there a 0 is taken as a position.
    if (kernel == 0 ? stop <= 0 : stop < 0) {
      length = r.RecordLength();
    } else {
      if (stop < start) throw EKalvoException("End of kernel selection can not occure before start!");
      if (start > r.RecordLength() || stop > r.RecordLength())
        throw EKalvoException("Kernel selection window exceeds the size of the file!");
      // The stop itself is not included: from 100 to 612 gives 512 samples, and equal ends give 0,
      // which is rejected next.
      length = std::llabs(stop - start);
    }
    // A kernel of no samples would only fail later, inside the batch.
    if (length == 0) throw EKalvoException("Specified kernel sample count equals 0!");
    r.SetLength(static_cast<int>(length));
    r.SetRecordPosition(start);
    taps.Copy(*r.Data());
  }
  // Scaling brings the largest tap to 1, so 1, 2, 4 become 0.25, 0.5, 1. A maximum of 0 is left
  // alone, as it cannot be divided by.
  if (FKernelScalingBox->isChecked() && taps.Length() > 0 && taps.Max() != 0) taps.Mul(1 / taps.Max());
  FKernelFilter->SetResponse(rstFIR);
  // Marks the taps as given from outside, so that the filter uses the loaded kernel and not one
  // designed from the copied template.
  FKernelFilter->SetExternalTaps(true);
}

void TFileProcessOptionsForm::ViewKernelClick() {
  // Loads the kernel from the present choices through the leave handler, so the view shows the
  // taps the run would get. It relies on the correlation page being the current one; an invalid
  // range raises before anything is shown.
  FTabs.OnLeavePage(FTabs.Current());
  ViewVector(*FKernelFilter->Taps(), "Kernel", false, false, false);
}

}  // namespace kalvo
