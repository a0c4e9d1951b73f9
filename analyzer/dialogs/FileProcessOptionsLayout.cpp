// The wizard's pages and controls, named as the batch settings' handlers name them.
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "analyzer/dialogs/FileProcessOptions.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/forms/FormBuilder.h"

namespace kalvo {

// Builds the radio buttons as children of one group box inside this widget. Qt makes
// auto-exclusive buttons exclusive among siblings, so two groups on one page, as on NewOpenTab,
// keep separate choices. No button is checked here, so ItemIndex gives -1 until a click or a call
// of SetItemIndex.
TRadioGroup::TRadioGroup(const char* Name, const char* Caption, std::initializer_list<const char*> Items) {
  setObjectName(Name);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  FGroup = new QGroupBox(Caption);
  outer->addWidget(FGroup);
  auto* l = new QVBoxLayout(FGroup);
  int i = 0;
  for (const char* item : Items) {
    auto* b = new QRadioButton(item);
    // Item names count from 0 after the group's name: the second button of IntDiffGroup is
    // IntDiffGroupItem1.
    b->setObjectName(QString("%1Item%2").arg(Name).arg(i++));
    l->addWidget(b);
    FButtons.push_back(b);
    // The clicked signal comes with a click, not with setChecked, so SetItemIndex can check
    // buttons without this lambda running and then call OnClick once itself. OnClick is looked up
    // at the time of the click, so it may be assigned after construction; an empty one is passed
    // over.
    QObject::connect(b, &QRadioButton::clicked, this, [this] {
      if (OnClick) OnClick();
    });
  }
}

// Asks the buttons instead of keeping an index, so the answer holds after clicks and after
// SetItemIndex alike.
int TRadioGroup::ItemIndex() const {
  for (int i = 0; i < Count(); ++i)
    if (FButtons[static_cast<size_t>(i)]->isChecked()) return i;
  return -1;
}

// Visits each button, because with exclusivity off checking one no longer clears the others: going
// from item 2 to item 0 checks button 0 first and clears button 2 two steps later. A Value outside
// the items, such as -1, clears them all. OnClick runs even if the choice is unchanged, so a
// handler that calls back here needs its own stop.
void TRadioGroup::SetItemIndex(int Value) {
  for (int i = 0; i < Count(); ++i) {
    QRadioButton* b = FButtons[static_cast<size_t>(i)];
    // Auto-exclusive buttons cannot all be unchecked; it is switched off for "none".
    b->setAutoExclusive(false);
    b->setChecked(i == Value);
    b->setAutoExclusive(true);
  }
  // Runs after the loop, when ItemIndex already gives the new choice; midway two buttons can be
  // checked at once.
  if (OnClick) OnClick();
}

namespace {

// Some callers keep no pointer to the button, as for RemoveButton or DesignButton. The object name
// is then the handle for finding it, so changing a name also means changing whatever looks it up.
QPushButton* Button(const char* Name, const char* Caption) {
  auto* b = new QPushButton(Caption);
  b->setObjectName(Name);
  return b;
}

QLineEdit* Edit(const char* Name, const char* Text) {
  auto* e = new QLineEdit(Text);
  e->setObjectName(Name);
  return e;
}

/// Real values shown with up to three decimals; integers plain.
constexpr const char* kIntFormat = "0;-0";

/// A grid of "caption: edit" rows followed by a stretch.
QGridLayout* Rows(QWidget* Page, std::initializer_list<std::pair<const char*, QWidget*>> Items) {
  // This layout is installed on the page first, so the widgets in the grid become the page's
  // children once the grid joins it, and Qt deletes them with the page.
  auto* v = new QVBoxLayout(Page);
  auto* g = new QGridLayout;
  int r = 0;
  for (const auto& [caption, w] : Items) {
    if (caption) g->addWidget(new QLabel(caption), r, 0);
    // A null caption puts the widget into column 0 across two columns, so check boxes and groups
    // start at the left edge. With a caption it takes column 1 alone.
    g->addWidget(w, r, caption ? 1 : 0, 1, caption ? 1 : 2);
    ++r;
  }
  // Spare width goes to column 2, which the rows above leave empty, so the edits are not pulled
  // wide.
  g->setColumnStretch(2, 1);
  v->addLayout(g);
  v->addStretch(1);
  return g;
}

}  // namespace

// Fills each page in a block of its own, so that short local names such as p, v and g end with
// their page. The widget fields are null until this has run, so code that uses the controls must
// come later. The order of the blocks is not the order of a run, which FTabs holds.
void TFileProcessOptionsForm::BuildPages() {
  auto* main = new QVBoxLayout(this);
  FPageTitle = new QLabel;
  FPageTitle->setObjectName("PageTitle");
  QFont bold = FPageTitle->font();
  bold.setBold(true);
  // Scales the platform's own font instead of fixing a size: 10 pt becomes 11.5 pt.
  bold.setPointSizeF(bold.pointSizeF() * 1.15);
  FPageTitle->setFont(bold);
  main->addWidget(FPageTitle);
  FPages = new QStackedWidget;
  FPages->setObjectName("PageControl");
  // The title above and the buttons below lie outside the stack, so they stay in place when the
  // page changes. The stretch of 1 gives the stack the spare height.
  main->addWidget(FPages, 1);

  // Source
  {
    QWidget* p = NewPage(FPages, "SourceTab", "Source");
    auto* v = new QVBoxLayout(p);
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel("File filter:"));
    FSourceFilterEdit = Edit("SourceFilterEdit", "");
    filter->addWidget(FSourceFilterEdit, 1);
    auto* open = new QToolButton;
    open->setObjectName("OpenButton");
    open->setText("...");
    filter->addWidget(open);
    filter->addWidget(Button("AddButton", "Add from filter"));
    v->addLayout(filter);
    v->addWidget(new QLabel("List of selected files to be processed:"));
    auto* list = new QHBoxLayout;
    FFileListBox = new QListWidget;
    FFileListBox->setObjectName("FileListBox");
    // Extended selection lets Ctrl and Shift mark several files, so one press of Delete can remove
    // them together.
    FFileListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->addWidget(FFileListBox, 1);
    auto* buttons = new QVBoxLayout;
    // The first pair is written out as std::pair to give the list an element type; the bare braces
    // after it have none to deduce.
    for (auto [name, caption] : {std::pair{"AddFileButton", "Add..."}, {"RemoveButton", "Remove"},
                                 {"ClearButton", "Clear list"}, {"UpButton", "Up"}, {"DownButton", "Down"}})
      buttons->addWidget(Button(name, caption));
    buttons->addStretch(1);
    list->addLayout(buttons);
    v->addLayout(list, 1);
  }
  // Demodulator
  {
    QWidget* p = NewPage(FPages, "DemodulatorTab", "Demodulator");
    // Both edits run from 0 to 1 because the frequencies are relative to a sampling frequency of
    // 2: at 44100 Hz a value of 0.5 means 11025 Hz.
    FFCEdit = MakeFloatEdit({"FCEdit", "0", "1", "0.5", "0.01"});
    FBWEdit = MakeFloatEdit({"BWEdit", "0", "1", "0.25", "0.01"});
    QGridLayout* g = Rows(p, {{"Center frequency:", FFCEdit}, {"Bandwidth:", FBWEdit}});
    // The two edits fill rows 0 and 1, so the note takes row 2. Another edit in the list above
    // would need this number raised.
    g->addWidget(new QLabel("Frequencies are normalized to a sampling frequency of 2."), 2, 0, 1, 3);
  }
  // Quality
  {
    QWidget* p = NewPage(FPages, "QualityTab", "Quality");
    FFilterDBEdit = MakeCombo("FilterDBEdit", {"100", "140", "180"});
    FFileTransBWBox = MakeCombo("FileTransBWBox", {"10", "5", "3", "2"});
    Rows(p, {{"Stop band attenuation [dB]:", FFilterDBEdit}, {"Transition band [%]:", FFileTransBWBox}});
  }
  // Rate conversion
  {
    // The factor needs more decimals than the rates: 44100/48000 is 0.91875, and rounded to 0.919
    // it would turn 48000 Hz into 44112 Hz.
    QWidget* p = NewPage(FPages, "RateConversionTab", "Rate conversion");
    // Rates in Hz with the digits they have (44100, 22050.5).
    FSrcFSEdit = MakeFloatEdit({"SrcFSEdit", "0", "0", "1", "0.1", false, false, "0.###;-0.###"});
    FDstFSEdit = MakeFloatEdit({"DstFSEdit", "0", "0", "1", "0.1", false, false, "0.###;-0.###"});
    // The factor is shown with every digit a ratio of two rates needs.
    FFactorEdit = MakeFloatEdit({"FactorEdit", "0", "0", "1", "0.1", false, false, "0.0#####;-0.0#####"});
    FCustomFreqBox = MakeCheck("CustomFreqBox", "Custom value",
                               "The factor drives the conversion; the target frequency is written into the file.");
    Rows(p, {{"Source sampling frequency [Hz]:", FSrcFSEdit},
             {"Conversion factor:", FFactorEdit},
             {"Target sampling frequency [Hz]:", FDstFSEdit},
             {nullptr, FCustomFreqBox}});
  }
  // Envelope detector
  {
    QWidget* p = NewPage(FPages, "EnvelopeTab", "Envelope detector");
    FEnvBwEdit = MakeFloatEdit({"EnvBwEdit", "0", "1", "0.25", "0.01"});
    Rows(p, {{"Final bandwidth:", FEnvBwEdit}});
  }
  // Conversion
  {
    QWidget* p = NewPage(FPages, "ConversionTab", "Conversion");
    FFileFormatBox = MakeCombo("FileFormatBox", {"Binary (*.dat)", "Single column ASCII (*.sfs)",
                                                 "Two column ASCII (*.asc)", "Windows PCM (*.wav)", "Raw PCM (*.raw)",
                                                 "Raw PCM (*.pcm)", "Text (*.txt)"});
    // A combo box reports a change only when its index really changes. Starting from -1, choosing
    // entry 0 counts as a change too, and its handler runs.
    FFileFormatBox->setCurrentIndex(-1);
    // Starts without entries, so an index into this box means nothing until it has been filled.
    FPrecisionBox = MakeCombo("PrecisionBox", {});
    FRealFormatEdit = Edit("RealFormatEdit", "0.####");
    // The part before the semicolon serves zero and positive values, the part after it negative
    // ones: 1.5 gives +1.5i and -0.25 gives -0.25i. The sign is always written, so the text can
    // follow a real part directly.
    FImagFormatEdit = Edit("ImagFormatEdit", "+0.####i;-0.####i");
    FMatchSourceFormatBox = MakeCheck("MatchSourceFormatBox", "Match source format");
    FMatchSourcePrecisionBox = MakeCheck("MatchSourcePrecisionBox", "Match source precision");
    FMultiChLabel = MakeLabel("MultiChLabel", "");
    QGridLayout* g = Rows(p, {{"File format:", FFileFormatBox},
                              {nullptr, FMatchSourceFormatBox},
                              {"Sample precision:", FPrecisionBox},
                              {nullptr, FMatchSourcePrecisionBox},
                              {"Real number format:", FRealFormatEdit},
                              {"Imaginary number format:", FImagFormatEdit},
                              {nullptr, FMultiChLabel}});
    g->setColumnMinimumWidth(1, 220);
  }
  // Destination
  {
    QWidget* p = NewPage(FPages, "DestinationTab", "Destination");
    FFileNameLabel = MakeLabel("FileNameLabel", "Source file name + suffix:");
    FRCEdit = Edit("RCEdit", "_DM");
    FDstDirEdit = Edit("DstDirEdit", "");
    // Rows would not fit here: it stretches column 2, which holds the folder button on this page.
    // Column 1 takes the spare width instead, leaving room for long paths.
    auto* v = new QVBoxLayout(p);
    auto* g = new QGridLayout;
    g->addWidget(FFileNameLabel, 0, 0);
    g->addWidget(FRCEdit, 0, 1);
    g->addWidget(new QLabel("Destination folder:"), 1, 0);
    g->addWidget(FDstDirEdit, 1, 1);
    auto* dest = new QToolButton;
    dest->setObjectName("DestButton");
    dest->setText("...");
    g->addWidget(dest, 1, 2);
    g->addWidget(new QLabel("An empty folder writes beside each source file; existing files are never overwritten."),
                 2, 0, 1, 3);
    g->setColumnStretch(1, 1);
    v->addLayout(g);
    v->addStretch(1);
  }
  // Digital filter
  {
    QWidget* p = NewPage(FPages, "DigitalFilterTab", "Digital filter");
    Rows(p, {{nullptr, Button("DesignButton", "Design filter...")}, {nullptr, Button("Load", "Load filter...")}});
  }
  // Signal generator
  {
    QWidget* p = NewPage(FPages, "SignalGeneratorTab", "Signal Generator");
    FSignalGenLabel = MakeLabel("SignalGenLabel", "Define the signal to generate:");
    // Kept in a field because the button hides when the main form supplies its own generators.
    FSignalGeneratorDialogButton = Button("SignalGeneratorDialogButton", "Signal generator...");
    FSamplingFrequencyEdit =
        MakeFloatEdit({"SamplingFrequencyEdit", "0", "1E30", "44100", "1", false, false, "0.###;-0.###"});
    // The upper limit still fits a signed 32-bit integer, whose largest value is 2147483647.
    FSampleCountEdit = MakeFloatEdit({"SampleCountEdit", "1", "2100000000", "1000000", "1", true, false, kIntFormat});
    Rows(p, {{nullptr, FSignalGenLabel},
             {nullptr, FSignalGeneratorDialogButton},
             {"Sampling frequency [Hz]:", FSamplingFrequencyEdit},
             {"Sample count:", FSampleCountEdit}});
  }
  // Signal cut
  {
    QWidget* p = NewPage(FPages, "SignalCutTab", "Signal cut");
    FSelectionStartEdit = MakeFloatEdit({"SelectionStartEdit", "0", "21000000", "0", "1", true, false, kIntFormat});
    // The stop may be -1, one below the first sample index, and starts there. Browse in the file
    // selection dialog likewise pairs start 0 with stop -1 for a wholly selected file.
    FSelectionStopEdit = MakeFloatEdit({"SelectionStopEdit", "-1", "21000000", "-1", "1", true, false, kIntFormat});
    Rows(p, {{"From sample:", FSelectionStartEdit}, {"To sample:", FSelectionStopEdit}});
  }
  // Expression
  {
    QWidget* p = NewPage(FPages, "ExpressionTab", "Expression");
    auto* v = new QVBoxLayout(p);
    // The item order matches the edits stacked to the right: item 0 belongs to the scale factor
    // and item 1 to the expression. Swapping one pair without the other would put each edit beside
    // the wrong choice.
    FChannelScalingGroup = new TRadioGroup("ChannelScalingGroup", "Channel scaling",
                                           {"Scale factor", "Math expression      f(x) = "});
    FScaleFactorEdit = Edit("ScaleFactorEdit", "1");
    // Both starting values leave the signal as it is: a scale of 1 and an expression that
    // multiplies x by 1.
    FExpressionEdit = Edit("ExpressionEdit", "x*1");
    auto* row = new QHBoxLayout;
    row->addWidget(FChannelScalingGroup);
    auto* edits = new QVBoxLayout;
    // Equal stretches above and below keep the two edits centred beside the radio buttons.
    edits->addStretch(1);
    edits->addWidget(FScaleFactorEdit);
    edits->addWidget(FExpressionEdit);
    edits->addStretch(1);
    row->addLayout(edits, 1);
    v->addLayout(row);
    auto* note = new QLabel("The expression uses \"x\" as the source signal (all channels interleaved).");
    // Without wrapping, this long line would set the minimum width of the page and so of the whole
    // stack.
    note->setWordWrap(true);
    v->addWidget(note);
    v->addStretch(1);
  }
  // Modulator
  {
    QWidget* p = NewPage(FPages, "ModulatorTab", "Modulator");
    FModulatorFactorEdit = MakeFloatEdit({"ModulatorFactorEdit", "1", "1048576", "2", "0.01"});
    FModulatorCenterEdit = MakeFloatEdit({"ModulatorCenterEdit", "0.5", "1048576", "0.5", "0.01"});
    Rows(p, {{"Factor:", FModulatorFactorEdit}, {"Center frequency:", FModulatorCenterEdit}});
  }
  // Cross-correlation
  {
    QWidget* p = NewPage(FPages, "CrossCorrTab", "Cross-correlation");
    auto* v = new QVBoxLayout(p);
    auto* src = new QGroupBox("Kernel source");
    auto* g = new QGridLayout(src);
    const char* names[] = {"FileRadioButton", "SlotRadioButton", "ClipBoardRadioButton"};
    const char* captions[] = {"File", "Slot", "Clipboard"};
    // The index order file, slot, clipboard is shared by the names, the captions, FKernelButtons
    // and the grid rows below, so a new order has to be carried through all of them.
    for (int i = 0; i < 3; ++i) {
      FKernelButtons[i] = new QRadioButton(captions[i]);
      FKernelButtons[i]->setObjectName(names[i]);
    }
    FKernelSourceFileEdit = Edit("KernelSourceFileEdit", "");
    FKernelSourceFileButton = new QToolButton;
    FKernelSourceFileButton->setObjectName("KernelSourceFileButton");
    FKernelSourceFileButton->setText("...");
    FKernelSourceSlotListBox = new QListWidget;
    FKernelSourceSlotListBox->setObjectName("KernelSourceSlotListBox");
    FKernelSourceSlotListBox->setMaximumHeight(90);
    // The three buttons go into the grid of one group box, which makes them siblings and so
    // mutually exclusive, although other widgets stand between them.
    g->addWidget(FKernelButtons[0], 0, 0);
    g->addWidget(FKernelSourceFileEdit, 0, 1);
    g->addWidget(FKernelSourceFileButton, 0, 2);
    g->addWidget(FKernelButtons[1], 1, 0, Qt::AlignTop);
    g->addWidget(FKernelSourceSlotListBox, 1, 1, 1, 2);
    g->addWidget(FKernelButtons[2], 2, 0);
    g->setColumnStretch(1, 1);
    v->addWidget(src);
    auto* sel = new QGridLayout;
    FKernelSelectionStartEdit =
        MakeFloatEdit({"KernelSelectionStartEdit", "0", "21000000", "0", "1", true, false, kIntFormat});
    // Takes the same limits as the stop edit on the signal cut page, so -1 can be entered here
    // too.
    FKernelSelectionStopEdit =
        MakeFloatEdit({"KernelSelectionStopEdit", "-1", "21000000", "-1", "1", true, false, kIntFormat});
    sel->addWidget(new QLabel("Kernel from sample:"), 0, 0);
    sel->addWidget(FKernelSelectionStartEdit, 0, 1);
    sel->addWidget(new QLabel("to sample:"), 0, 2);
    sel->addWidget(FKernelSelectionStopEdit, 0, 3);
    sel->setColumnStretch(4, 1);
    v->addLayout(sel);
    auto* row = new QHBoxLayout;
    FKernelScalingBox = MakeCheck("KernelScalingBox", "Kernel scaling", "Scale to kernel so that maximum is 1");
    FKernelScalingBox->setChecked(true);
    row->addWidget(FKernelScalingBox);
    row->addStretch(1);
    row->addWidget(Button("VewKernelButton", "View kernel"));
    v->addLayout(row);
    v->addStretch(1);
  }
  // Open the new file
  {
    QWidget* p = NewPage(FPages, "NewOpenTab", "Output file");
    // Item 0 replaces the source in its slot and item 1 takes an empty slot. Code that stores or
    // tests the index depends on this order.
    FNewOpenGroup = new TRadioGroup("NewOpenGroup", "Open newly created file",
                                    {"In the same slot replacing source file", "In the new empty slot"});
    FDestinationFormatPrecision = new TRadioGroup("DestinationFormatPrecision", "File data format precision",
                                                  {"Matching the source file", "Floating point"});
    // Preselects floating point. OnClick is still empty at this point, so no handler runs.
    // NewOpenGroup gets no such call and stays at -1 for now.
    FDestinationFormatPrecision->SetItemIndex(1);
    Rows(p, {{nullptr, FNewOpenGroup}, {nullptr, FDestinationFormatPrecision}});
  }
  // Integration
  {
    QWidget* p = NewPage(FPages, "IntDiffTab", "Integration and differentiation");
    // The indexes run from 0 for a single integration to 3 for a double differentiation; a new
    // entry in the middle would shift the meaning of stored ones.
    FIntDiffGroup = new TRadioGroup("IntDiffGroup", "Integration/differentation in time",
                                    {"Integrate once", "Integrate twice", "Differentiate once", "Differentiate twice"});
    Rows(p, {{nullptr, FIntDiffGroup}});
  }
  // Normalisation
  {
    QWidget* p = NewPage(FPages, "NormalizeTab", "Normalization");
    FNormalizationScaleBox = MakeCheck(
        "NormalizationScaleBox", "Scale (amplify) the signal to match to the dynamic range of the file format. ");
    Rows(p, {{nullptr, FNormalizationScaleBox}});
  }

  // Thread count and the navigation buttons.
  auto* bottom = new QHBoxLayout;
  auto* threads = MakeLabel("ThreadCountLabel", "Thread count:");
  // An integer edit from 1 to 32 that starts at 2. It sits in the bottom row because the thread
  // count belongs to the batch as a whole and not to one page.
  FThreadCountEdit = MakeFloatEdit({"ThreadCountEdit", "1", "32", "2", "1", true, false, kIntFormat});
  FThreadCountEdit->setToolTip("Please specify CPU thread count to use (1 .. 32).");
  threads->setToolTip(FThreadCountEdit->toolTip());
  bottom->addWidget(threads);
  bottom->addWidget(FThreadCountEdit);
  bottom->addStretch(1);
  FPrevButton = Button("PrevButton", " << ");
  FNextButton = Button("NextButton", " >> ");
  FNextButton->setDefault(true);
  FCancelButton = Button("CancelButton", "Cancel");
  bottom->addWidget(FPrevButton);
  bottom->addWidget(FNextButton);
  bottom->addWidget(FCancelButton);
  main->addLayout(bottom);
  setMinimumSize(560, 380);
}

}  // namespace kalvo
