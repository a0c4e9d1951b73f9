/*
 * Builds the generator panel with a spectrum chart above a signal chart and a channel list beside
 * them, and turns edits there into calls on the processing holder. RebuildChannels is the hub: it
 * reads the three edits, sizes the holder's lists first, then gives each channel a row, a chart
 * item per chart and a line series. Parameter changes from the two dialogs go to the holder
 * together with the selected rows. Playback points the played channels' signal items at the
 * monitor list, and stopping points every item back at its generator. Texts written by the code
 * itself must go through SetBoxText, or the change handlers run.
 */
#include "analyzer/views/SignalGeneratorUnitForm.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "analyzer/state/AppState.h"
#include "analyzer/chartforms/ChartCommands.h"
#include "analyzer/chartforms/ChartHelpers.h"
#include "numeric/scalar/KalMathText.h"
#include "platform/qt/EventSemantics.h"
#include "platform/qt/HandleException.h"
#include "platform/qt/MessageService.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/processing/Generator.h"
#include "visual/chart/editor/ChartEditor.h"
#include "visual/chart/series/FastLineSeries.h"
#include "visual/dialogs/SignalDialogs.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {

namespace {

// Also the length of the colour table and the upper clamp in ChannelCount. The channel edit's
// maximum is a separate literal "16" in BuildChannelPanel, so the three have to change together;
// colours missing from a longer table would be zero, which is black.
constexpr int kMaxChannels = 16;

// Channel colours: distinct on a white chart, darker ones first.
constexpr TColor kChannelColors[kMaxChannels] = {
    0xB04000, 0x0000C0, 0x008000, 0x0080FF, 0x800080, 0x808000, 0x4080C0, 0x000080,
    0xFF8080, 0x00A0A0, 0xC000C0, 0x404040, 0x80C000, 0x8080FF, 0x006060, 0xA0A000};

// The form's boxes show twelve entries of their lists; the sampling frequency and sample count
// boxes also take typed values.
constexpr TToolBarBoxLook kListBox{.MaxVisibleItems = 12};
constexpr TToolBarBoxLook kEditBox{.Editable = true, .MaxVisibleItems = 12};

// Keeps the lower chart at half the panel's height whenever the panel is resized.
class TResizeWatch : public QObject {
public:
  // The watched frame is passed as Parent and so owns the filter, which lives exactly as long as
  // there are events to watch.
  TResizeWatch(QObject* Parent, std::function<void()> Handler) : QObject(Parent), FHandler(std::move(Handler)) {}
  // Qt sends the resize event after the widget has its new geometry, so the handler can already
  // read the new height. The base class result is returned, so the event still reaches the watched
  // widget.
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Resize) FHandler();
    return QObject::eventFilter(Watched, Event);
  }

private:
  std::function<void()> FHandler;
};

/// The box text as an integer; false when it is none.
bool TextToInt(const QString& Text, int& Value) {
  // Value is written only on success, so a caller's default survives: " 512 " gives 512, while
  // "44.1" returns false and leaves Value alone.
  bool ok = false;
  const int v = Text.trimmed().toInt(&ok);
  if (ok) Value = v;
  return ok;
}

/// The box text as a number; false when it is none.
bool TextToNumber(const QString& Text, TSample& Value) {
  // The assignment happens only after TextToSample has returned, so Value keeps its old content
  // when the conversion throws.
  try {
    Value = TextToSample(Text.trimmed().toStdString());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// The holder is initialised before the dialogs and before WireComponents, which hands its lists to
// them. The start texts are set after BuildPanel has made the boxes, and through SetBoxText, so
// the single RegenerateAll at the end does the work instead of one per box.
TSignalGeneratorUnitForm::TSignalGeneratorUnitForm()
    : TChartForm("TSignalGeneratorUnitForm"),
      FProcessing(std::make_unique<TSignalGeneratorProcessing>()),
      FSignalGeneratorDialog(std::make_unique<TSignalGeneratorDialog>(nullptr)),
      FSpectrumAnalyzerDialog(std::make_unique<TSpectrumAnalyzerDialog>(nullptr)) {
  WireComponents();
  BuildPanel();
  // FormCreate
  ShowLogSpan(FSpectrumChart, FLogRangeSSBox);
  ShowPeakMarkMode(FSpectrumChart, FPeakMarkModeSSBox);
  ShowSignalMarkMode(FSignalChart, FValueMarkingModeSSBox);
  SetBoxText(FSamplingFrequencyBox, "44100");
  SetBoxText(FSampleCountBox, "4096");
  // The analyzers read their generators once, as a load of the view's state makes them do:
  // the state saved before the view was ever shown is then the one a load of it gives back.
  RegenerateAll();
}

// Tears down in dependency order: sound first, so nothing plays while its parts go, then the chart
// editor, the panel with the charts, the dialogs that hold the holder's lists, and the holder
// last. FPanel is a QPointer, so if the host's widget tree has already deleted the panel the
// pointer is null and the delete does nothing.
TSignalGeneratorUnitForm::~TSignalGeneratorUnitForm() {
  FProcessing->StopSound();
  FChartEditor.reset();
  // The charts' items unlink from the holder's lists before those go.
  delete FPanel.data();
  FSignalGeneratorDialog.reset();
  FSpectrumAnalyzerDialog.reset();
  FProcessing.reset();
}

// Connects the holder's generator list and the two dialogs to this form. A parameter change in the
// generator list rebuilds the channels, which is how the signal name in a row follows its
// generator.
void TSignalGeneratorUnitForm::WireComponents() {
  SignalGenerators()->OnParameterUpdate = [this](TObject*) { RunGuarded([&] { RebuildChannels(); }); };
  FSignalGeneratorDialog->SetShowLive(true);
  FSignalGeneratorDialog->SetStayOnTop(true);
  FSignalGeneratorDialog->SetSourceList(SignalGenerators());
  FSignalGeneratorDialog->SetSourceListIndex(0);
  // Assigned after the source list and index, so nothing those calls report can reach the handler
  // while the form is still being built.
  FSignalGeneratorDialog->OnParameterUpdate = [this](TObject*) {
    RunGuarded([&] { SignalGeneratorDialogParameterUpdate(); });
  };
  FSpectrumAnalyzerDialog->SetShowLive(true);
  FSpectrumAnalyzerDialog->SetSourceList(SpectrumAnalyzerList());
  FSpectrumAnalyzerDialog->SetSourceListIndex(0);
  FSpectrumAnalyzerDialog->OnParameterUpdate = [this](TObject*) {
    RunGuarded([&] { SpectrumAnalyzerDialogParameterUpdate(); });
  };
}

QWidget* TSignalGeneratorUnitForm::Panel() const { return FPanel; }

// The order matters: FPanel and FChartEditor must be set before the parts are built, because both
// chart parts pass them on to AddChartCommands.
void TSignalGeneratorUnitForm::BuildPanel() {
  auto* frame = new QFrame;
  FPanel = frame;
  SetActionOwner(FPanel);
  frame->setObjectName("SignalSpectrumPanel");
  frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
  frame->setLineWidth(3);
  FChartEditor = std::make_unique<TChartEditor>(nullptr);
  FChartEditor->SetTitle("Editing chart...");
  auto* layout = new QHBoxLayout(frame);
  layout->setContentsMargins(3, 3, 3, 3);
  layout->setSpacing(2);
  FSplitter = new QSplitter(Qt::Vertical, frame);
  FSplitter->setObjectName("Splitter");
  FSplitter->setChildrenCollapsible(false);
  FSplitter->addWidget(BuildSpectrumPart());
  FSplitter->addWidget(BuildSignalPart());
  // The splitter has stretch 1 and the channel panel a fixed width, so all extra width goes to the
  // charts.
  layout->addWidget(FSplitter, 1);
  layout->addWidget(BuildChannelPanel());
  frame->installEventFilter(new TResizeWatch(frame, [this] { SignalSpectrumPanelResize(); }));
}

// Returns a widget without a parent; the splitter takes ownership when BuildPanel adds it. The
// chart is also made without a parent and is then put under this widget, so it goes when the panel
// goes.
QWidget* TSignalGeneratorUnitForm::BuildSpectrumPart() {
  auto* top = new QWidget;
  top->setObjectName("SignalSpectrumPanelTop");
  auto* l = new QVBoxLayout(top);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  auto* bar = new QToolBar(top);
  bar->setObjectName("SpectrumToolBar");
  bar->setIconSize(QSize(18, 18));
  l->addWidget(bar);

  FSpectrumChart = new TSpectrumChart(nullptr);
  FSpectrumChart->SetName("SpectrumChart");
  FSpectrumChart->setObjectName("SpectrumChart");
  FSpectrumChart->setParent(top);
  FSpectrumChart->setMinimumHeight(120);
  FSpectrumChart->SetTitle("Frequency spectrum");
  FSpectrumChart->SetLegendVisible(true);
  FSpectrumChart->BottomAxis().SetTitle("Frequency [Hz]");
  FSpectrumChart->LeftAxis().SetAutomatic(false);
  DesignChartTools(FSpectrumChart, true, 20, 5, true);
  AttachMarkSeries(FSpectrumChart);
  l->addWidget(FSpectrumChart, 1);

  // The returned peak reset action is kept because the range box below triggers it after changing
  // the span.
  QAction* reset = AddChartCommands(bar, FSpectrumChart,
                                    {"ChartActionCopy", "ChartActionSave", "ChartActionPrint", "ChartActionEdit",
                                     "PeakScaleResetAction"},
                                    FChartEditor.get(), FPanel);
  bar->addSeparator();
  // The handler reads FLogRangeSSBox when the action is switched, not here. The box is made just
  // below, so the action must not be switched before that.
  AddToolAction(bar, {"LogarithmicYAxisAction", "Log", "Show amplitude in [dB]", true}, LetterIcon("dB"),
                [this](bool On) {
                  FProcessing->SetLogarithmic(On);
                  TellAxisScaleTools(FSpectrumChart, true);
                  FSpectrumChart->Invalidate();
                  FLogRangeSSBox->setEnabled(On);
                });
  FLogRangeSSBox = NewToolBarBox("LogRangeSSBox", {"30", "45", "60", "90", "120", "150", "200", "350"},
                                 "Range of the logarithmic Y axis", kListBox);
  bar->addWidget(FLogRangeSSBox);
  AddToolAction(bar, {"ActiveSpectrumMarkingAction", "Mark values", "Enables value marking cursor", true},
                GlyphIcon(gCross), [this](bool On) {
                  // The tool is looked up at each switch, and without one the action has no effect
                  // on the chart.
                  if (TSpectrumMarkTool* t = FindSpectrumMarkTool(FSpectrumChart)) t->SetCursorActive(On);
                });
  // The range applies to the logarithmic axis only, so the box stays disabled until the log action
  // enables it.
  FLogRangeSSBox->setEnabled(false);
  FPeakMarkModeSSBox = NewToolBarBox("PeakMarkModeSSBox",
                                     {"Single peak", "Harmonics", "Sidebands", "Modes", "Free style"},
                                     "Peak marking mode", kListBox);
  bar->addWidget(FPeakMarkModeSSBox);
  bar->addSeparator();
  AddToolAction(bar, {"SignalGeneratorEditorAction", "Signal generator editor", ""}, LetterIcon("Gen"),
                [this] { FSignalGeneratorDialog->Show(); });

  // A new span is set first and the peak scale is reset after it, so the reset works with the new
  // range.
  BindChange(FLogRangeSSBox, [this, reset] {
    RunGuarded([&] {
      SetLogSpan(FSpectrumChart, FLogRangeSSBox->currentIndex());
      reset->trigger();
    });
  });
  BindChange(FPeakMarkModeSSBox, [this] { SetPeakMarkMode(FSpectrumChart, FPeakMarkModeSSBox->currentIndex()); });
  return top;
}

// The counterpart of BuildSpectrumPart for the time signals, with the same ownership. The reset
// action is not kept here, since no box on this bar needs to trigger it.
QWidget* TSignalGeneratorUnitForm::BuildSignalPart() {
  auto* bottom = new QWidget;
  bottom->setObjectName("SignalSpectrumPanelBottom");
  auto* l = new QVBoxLayout(bottom);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  auto* bar = new QToolBar(bottom);
  bar->setObjectName("SignalToolBar");
  bar->setIconSize(QSize(18, 18));
  l->addWidget(bar);

  FSignalChart = new TSignalChart(nullptr);
  FSignalChart->SetName("SignalChart");
  FSignalChart->setObjectName("SignalChart");
  FSignalChart->setParent(bottom);
  FSignalChart->setMinimumHeight(120);
  FSignalChart->SetTitle("Time signal");
  FSignalChart->SetLegendVisible(true);
  FSignalChart->SetComplexSignalPart(cspReal);
  FSignalChart->BottomAxis().SetTitle("Time [s]");
  FSignalChart->BottomAxis().SetValueFormat("#,##0.###s");
  FSignalChart->LeftAxis().SetAutomatic(false);
  DesignChartTools(FSignalChart, false, 5, 5, true);
  AttachMarkSeries(FSignalChart);
  l->addWidget(FSignalChart, 1);

  AddChartCommands(bar, FSignalChart,
                   {"ChartActionCopySS", "ChartActionSaveSS", "ChartActionPrintSS", "ChartActionEditSS",
                    "PeakScaleResetSSBottomAction"},
                   FChartEditor.get(), FPanel);
  bar->addSeparator();
  AddToolAction(bar, {"ActiveSignalMarkingSSAction", "Mark values", "Enables value marking cursor.", true},
                GlyphIcon(gCross), [this](bool On) {
                  if (TSignalMarkTool* t = FindSignalMarkTool(FSignalChart)) t->SetCursorActive(On);
                });
  FValueMarkingModeSSBox = NewToolBarBox("ValueMarkingModeSSBox",
                                         {"Maximum", "Minimum", "Zero crossing", "Free style"},
                                         "Value marking mode", kListBox);
  bar->addWidget(FValueMarkingModeSSBox);

  BindChange(FValueMarkingModeSSBox,
             [this] { SetSignalMarkMode(FSignalChart, FValueMarkingModeSSBox->currentIndex()); });
  return bottom;
}

// Builds the channel list and the three edits. All start values and list entries are set before
// the handlers are connected at the end, so filling the widgets does not start a rebuild.
QWidget* TSignalGeneratorUnitForm::BuildChannelPanel() {
  auto* panel = new QWidget;
  panel->setObjectName("ChannelPanel");
  panel->setFixedWidth(190);
  auto* l = new QVBoxLayout(panel);
  l->setContentsMargins(2, 0, 0, 0);
  FChannelSelectionBox = new QTreeWidget(panel);
  FChannelSelectionBox->setObjectName("ChannelSelectionBox");
  FChannelSelectionBox->setColumnCount(2);
  FChannelSelectionBox->setHeaderLabels({"Ch #", "Signal"});
  FChannelSelectionBox->setRootIsDecorated(false);
  // Several rows can be selected at once; the selected rows are what the dialog handlers pass on
  // with a parameter change.
  FChannelSelectionBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FChannelSelectionBox->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The text in column 0 is read back as the channel number by the list's handlers, so the user
  // must not be able to edit it. It also leaves the double click free to open the generator
  // dialog.
  FChannelSelectionBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FChannelSelectionBox->header()->resizeSection(0, 60);
  FChannelSelectionBox->header()->resizeSection(1, 100);
  FChannelSelectionBox->setToolTip("Checked channels are shown; the first two checked ones are played");
  l->addWidget(FChannelSelectionBox, 1);

  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 2, 0, 2);
  FChannelCountEdit = new TKalFloatEdit;
  FChannelCountEdit->SetName("ChannelCountEdit");
  FChannelCountEdit->SetReFormat("0");
  FChannelCountEdit->SetIntegerIncrement(true);
  FChannelCountEdit->SetMinValue("1");
  FChannelCountEdit->SetMaxValue("16");
  FChannelCountEdit->SetIntPosition(2);
  FChannelCountEdit->SetStoreInRegistry(false);
  FChannelCountEdit->setToolTip("Total number of different channels");
  FSamplingFrequencyBox = NewToolBarBox("SamplingFrequencyBox",
                                        {"64", "128", "256", "512", "1024", "2048", "4096", "8192", "11025", "16384",
                                         "44100", "88200", "96000"},
                                        "Sampling frequency of generated signal", kEditBox);
  QStringList counts;
  // Doubles from 32 to 32768, which gives eleven entries, each a power of two.
  for (int n = 32; n <= 32768; n *= 2) counts << QString::number(n);
  FSampleCountBox = NewToolBarBox("SampleCountBox", counts, "Samples analyzed and displayed on charts", kEditBox);
  // The captions and the edits are parallel arrays: entry r of both makes grid row r.
  const char* captions[] = {"Channels:", "FS:", "Samples:"};
  QWidget* edits[] = {FChannelCountEdit, FSamplingFrequencyBox, FSampleCountBox};
  for (int r = 0; r < 3; ++r) {
    auto* label = new QLabel(captions[r]);
    label->setBuddy(edits[r]);
    grid->addWidget(label, r, 0);
    grid->addWidget(edits[r], r, 1);
  }
  l->addLayout(grid);

  // The item signal comes for text changes as well as for check marks, so the handler must cope
  // with either. The panel is the context object, which ends the connection when the panel is
  // deleted.
  QObject::connect(FChannelSelectionBox, &QTreeWidget::itemChanged, panel,
                   [this](QTreeWidgetItem* Item, int) { ChannelSelectionBoxChange(Item); });
  // The handler needs a current row that is also selected. Either of the two can change last, so
  // this signal and the next one both lead to it.
  QObject::connect(FChannelSelectionBox, &QTreeWidget::itemSelectionChanged, panel,
                   [this] { RunGuarded([&] { ChannelSelectionBoxSelectItem(); }); });
  QObject::connect(FChannelSelectionBox, &QTreeWidget::currentItemChanged, panel,
                   [this] { RunGuarded([&] { ChannelSelectionBoxSelectItem(); }); });
  QObject::connect(FChannelSelectionBox, &QTreeWidget::itemDoubleClicked, panel,
                   [this] { FSignalGeneratorDialog->Show(); });
  BindChange(FChannelCountEdit, [this] { RunGuarded([&] { ChannelCountEditChange(); }); });
  // The handler hangs on the box's line edit. FSettingText is true while SetBoxText writes, so a
  // text set by the code does not count as a change by the user.
  BindChange(FSamplingFrequencyBox->lineEdit(), [this] {
    if (!FSettingText) RunGuarded([&] { SamplingFrequencyBoxChange(); });
  });
  BindChange(FSampleCountBox->lineEdit(), [this] {
    if (!FSettingText) RunGuarded([&] { SampleCountBoxChange(); });
  });
  return panel;
}

// The flag works because the line edit signals from within setEditText, so the handler runs, and
// returns, before the flag is cleared.
void TSignalGeneratorUnitForm::SetBoxText(QComboBox* Box, const std::string& Text) {
  FSettingText = true;
  Box->setEditText(QString::fromStdString(Text));
  FSettingText = false;
}

// The clamp guards the list sizes and the colour table whatever the edit holds: 0 gives 1 and 20
// gives 16.
int TSignalGeneratorUnitForm::ChannelCount() const {
  return std::clamp(FChannelCountEdit->IntPosition(), 1, kMaxChannels);
}

void TSignalGeneratorUnitForm::SetupView(TViewHost& Host, TSlotList* SlotList) {
  SetSlotList(SlotList);
  SetViewMode(vmSignalGenerator);
  Host.DockViewPanel(FPanel);
  // Rows are made only when there are none, so check marks and selection survive when the view is
  // set up again.
  if (FChannelSelectionBox->topLevelItemCount() == 0) RebuildChannels();
  RegenerateAll();
}

// The mode is ignored, because this form sets vmSignalGenerator itself.
void TSignalGeneratorUnitForm::SetupView(TViewMode, TViewHost& Host) { SetupView(Host, SlotList()); }

void TSignalGeneratorUnitForm::RegenerateAll() { FProcessing->RegenerateAll(); }

// Brings the holder, both charts and the rows to the wanted channel count. Surplus series and rows
// go first, then the lists are resized, then whatever is missing is made. Existing rows and series
// are kept, so calling it again with the same count changes no check mark and only refreshes
// names, colours and the box values.
void TSignalGeneratorUnitForm::RebuildChannels() {
  const int n = ChannelCount();
  const int c = FProcessing->ChannelCount();
  TSpectrumTeeCollection* spectra = FSpectrumChart->GetSpectrums();
  TSignalTeeCollection* signalItems = FSignalChart->GetSignals();
  // The list stays silent until the method returns; otherwise each text or check mark set below
  // would run ChannelSelectionBoxChange on a row that is not finished.
  const QSignalBlocker block(FChannelSelectionBox);
  // Runs from the top down, because taking out a row shifts those after it. From four channels to
  // two it handles 3, then 2; when the count stays or grows it does not run.
  for (int i = c - 1; i >= n; --i) {
    // The chart collections may be shorter than the holder's channel count, so each index is
    // checked and a missing item becomes null, which the loop skips.
    for (TDSPTeeItem* item : {static_cast<TDSPTeeItem*>(i < spectra->Count() ? spectra->GetItem(i) : nullptr),
                              static_cast<TDSPTeeItem*>(i < signalItems->Count() ? signalItems->GetItem(i) : nullptr)}) {
      if (!item || !item->Series()) continue;
      TChartSeries* s = item->Series();
      // The item lets go of the series before it is deleted, so it never points to a freed one.
      item->SetSeries(nullptr);
      delete s;
    }
    // takeTopLevelItem hands ownership to the caller, so the row has to be deleted here.
    if (i < FChannelSelectionBox->topLevelItemCount()) delete FChannelSelectionBox->takeTopLevelItem(i);
  }
  int length = 0;
  TSample fs = 0;
  // An unreadable text leaves the optional empty, so the holder can tell "no value" from a typed
  // zero.
  std::optional<int> haveLength;
  std::optional<TSample> haveFs;
  if (TextToInt(FSampleCountBox->currentText(), length)) haveLength = length;
  if (TextToNumber(FSamplingFrequencyBox->currentText(), fs)) haveFs = fs;
  // The holder is sized before the chart collections, because the loop below reads generator i and
  // links items to index i of the holder's lists.
  FProcessing->SetChannelCount(n, haveLength, haveFs);
  spectra->SetCount(n);
  signalItems->SetCount(n);
  for (int i = 0; i < n; ++i) {
    TSignalGenerator* g = SignalGenerators()->GetItems(i);
    QTreeWidgetItem* row = FChannelSelectionBox->topLevelItem(i);
    if (!row) {
      // The constructor appends the row to the list. Since rows are filled in ascending order, a
      // missing row i is always the next one, so position and channel number agree.
      row = new QTreeWidgetItem(FChannelSelectionBox);
      row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
      row->setCheckState(0, Qt::Checked);
      FProcessing->ClearChannel(i);
    }
    // The zero-based channel number, which the list's handlers parse back from the row.
    const QString caption = QString::number(i);
    row->setText(0, caption);
    row->setText(1, QString::fromStdString(g->Sounds()->TemplateName()));
    TSpectrumTeeItem* spectrum = spectra->GetItem(i);
    if (!spectrum->Series()) {
      spectrum->SetInputs(SpectrumAnalyzerList());
      spectrum->SetInputsItemIndex(i);
      auto* s = new TKalFastLineSeries(FSpectrumChart);
      s->SetName("SpectrumChannel" + caption.toStdString());
      s->SetParentChart(FSpectrumChart);
      s->SetSeriesColor(kChannelColors[i % kMaxChannels]);
      spectrum->SetCaption("Channel " + caption.toStdString());
      s->SetTitle(spectrum->Caption());
      // The list's signals are blocked, so the check mark has to be applied here; a new series for
      // an unchecked row starts hidden.
      s->SetActive(row->checkState(0) == Qt::Checked);
      spectrum->SetSeries(s);
    }
    TSignalTeeItem* signal = signalItems->GetItem(i);
    if (!signal->Series()) {
      signal->SetInputs(SignalGenerators());
      signal->SetInputsItemIndex(i);
      auto* s = new TKalFastLineSeries(FSignalChart);
      s->SetName("SignalChannel" + caption.toStdString());
      s->SetParentChart(FSignalChart);
      signal->SetCaption("Channel " + caption.toStdString());
      s->SetTitle(signal->Caption());
      s->SetActive(row->checkState(0) == Qt::Checked);
      signal->SetSeries(s);
    }
    // Done on every rebuild, not just for new series, so the time signal takes over the current
    // colour of its channel's spectrum.
    signal->Series()->SetSeriesColor(spectrum->Series()->SeriesColor());
  }
}

// The odd pixel goes to the upper part, so the sizes add up to the whole: a height of 501 gives
// 251 and 250.
void TSignalGeneratorUnitForm::SignalSpectrumPanelResize() {
  const int h = FPanel->height();
  FSplitter->setSizes({h - h / 2, h / 2});
}

// An unreadable text, such as a box emptied while typing, keeps the generators' length; the
// signals are regenerated either way.
void TSignalGeneratorUnitForm::SampleCountBoxChange() {
  int length = 0;
  if (TextToInt(FSampleCountBox->currentText(), length)) FProcessing->SetLength(length);
  RegenerateAll();
}

// Zero, negative and unreadable entries leave the frequency as it was; the signals are regenerated
// either way.
void TSignalGeneratorUnitForm::SamplingFrequencyBoxChange() {
  TSample fs = 0;
  if (TextToNumber(FSamplingFrequencyBox->currentText(), fs) && fs > 0)
    FProcessing->SetSamplingFrequency(fs, AppState->PlaybackFrequency());
  RegenerateAll();
}

// The consumers are notified after the rebuild, when the lists already have their new size.
void TSignalGeneratorUnitForm::ChannelCountEditChange() {
  RebuildChannels();
  FProcessing->NotifyConsumers();
}

void TSignalGeneratorUnitForm::ChannelSelectionBoxChange(QTreeWidgetItem* Item) {
  // A half-built row or a row whose channel has no series yet is left alone.
  try {
    int channel = 0;
    if (!Item || !TextToInt(Item->text(0), channel)) return;
    TSignalTeeCollection* signalItems = FSignalChart->GetSignals();
    TSpectrumTeeCollection* spectra = FSpectrumChart->GetSpectrums();
    // Without a signal series the row counts as unfinished and neither chart is touched. The
    // spectrum series is checked on its own below, so its absence does not stop the signal from
    // being switched.
    if (channel < 0 || channel >= signalItems->Count() || !signalItems->GetItem(channel)->Series()) return;
    const bool checked = Item->checkState(0) == Qt::Checked;
    signalItems->GetItem(channel)->Series()->SetActive(checked);
    if (channel < spectra->Count() && spectra->GetItem(channel)->Series())
      spectra->GetItem(channel)->Series()->SetActive(checked);
  } catch (...) {
  }
}

void TSignalGeneratorUnitForm::ChannelSelectionBoxSelectItem() {
  QTreeWidgetItem* item = FChannelSelectionBox->currentItem();
  // Taking the current row out of the selection leaves the mark tools and the dialogs on the
  // channel they had.
  if (!item || !item->isSelected()) return;
  const int index = FChannelSelectionBox->indexOfTopLevelItem(item);
  // The mark tools get the row's position and the dialogs the number in its text; RebuildChannels
  // keeps the two equal.
  AttachSignalMarkTool(FSignalChart, index);
  AttachSpectrumMarkTool(FSpectrumChart, index);
  int channel = 0;
  if (!TextToInt(item->text(0), channel)) return;
  FSignalGeneratorDialog->SetSourceListIndex(channel);
  FSpectrumAnalyzerDialog->SetSourceListIndex(channel);
}

void TSignalGeneratorUnitForm::CollectSelectedRows() {
  FSelectedRows.clear();
  for (int i = 0; i < FChannelSelectionBox->topLevelItemCount(); ++i)
    if (FChannelSelectionBox->topLevelItem(i)->isSelected()) FSelectedRows.push_back(i);
}

// The selection is collected at each change, so the holder gets the rows selected now. The
// dialog's source index names the channel that was edited.
void TSignalGeneratorUnitForm::SignalGeneratorDialogParameterUpdate() {
  CollectSelectedRows();
  FProcessing->PropagateGenerator(FSignalGeneratorDialog->SourceListIndex(), FSelectedRows);
}

void TSignalGeneratorUnitForm::SpectrumAnalyzerDialogParameterUpdate() {
  CollectSelectedRows();
  FProcessing->PropagateAnalyzer(FSpectrumAnalyzerDialog->SourceListIndex(), FSelectedRows);
}

void TSignalGeneratorUnitForm::EditSpectrumAnalyzer() { FSpectrumAnalyzerDialog->Show(); }

// ---- Playback ----

bool TSignalGeneratorUnitForm::SoundActive() const { return FProcessing->SoundActive(); }

// Gathers the channels and the box values, lets the holder prepare the chain, then redirects the
// charts and starts the output last. A failed preparation returns before any chart item or control
// has been changed.
void TSignalGeneratorUnitForm::StartPlayback() {
  std::vector<int> played;
  // Takes the checked rows from the top and stops at two: with 1, 4 and 6 checked, played holds 1
  // and 4.
  for (int i = 0; i < FChannelSelectionBox->topLevelItemCount() && played.size() < 2; ++i)
    if (FChannelSelectionBox->topLevelItem(i)->checkState(0) == Qt::Checked) played.push_back(i);
  TSample boxFs = 0;
  int monitorLength = 0;
  if (!played.empty()) {
    // An unreadable or non-positive box value falls back to the first played channel's own
    // setting. The check for an empty list above is what makes played[0] valid.
    if (!TextToNumber(FSamplingFrequencyBox->currentText(), boxFs) || boxFs <= 0)
      boxFs = SignalGenerators()->GetItems(played[0])->SamplingFrequency();
    if (!TextToInt(FSampleCountBox->currentText(), monitorLength))
      monitorLength = SignalGenerators()->GetItems(played[0])->Length();
  }
  if (!FProcessing->PreparePlayback(played, boxFs, monitorLength,
                                    static_cast<TSample>(AppState->PlaybackFrequency()))) {
    ShowMessage("Channels to be played back have to be marked (visible)!");
    return;
  }
  // While the sound plays the signal chart shows the monitors.
  TSignalTeeCollection* signalItems = FSignalChart->GetSignals();
  // Monitors are numbered by play order, not by channel: with channels 1 and 4 played, item 1
  // reads monitor 0 and item 4 reads monitor 1. The other items stay on their generators.
  for (size_t k = 0; k < played.size(); ++k) {
    if (played[k] >= signalItems->Count()) continue;
    signalItems->GetItem(played[k])->SetInputs(MonitorList());
    signalItems->GetItem(played[k])->SetInputsItemIndex(static_cast<int>(k));
  }
  // The monitor length was fixed when playback was prepared, so the sample count is locked until
  // StopPlayback.
  FSampleCountBox->setEnabled(false);
  FProcessing->StartOutput(AppState->FramesPerSecond());
}

void TSignalGeneratorUnitForm::SignalTimerTimer() { FProcessing->SignalTimerTimer(); }

// The output stops before the items leave the monitors. Every item is relinked, played or not, so
// no record of the played channels is needed and item i ends up on generator i again.
void TSignalGeneratorUnitForm::StopPlayback() {
  FProcessing->StopOutput();
  TSignalTeeCollection* signalItems = FSignalChart->GetSignals();
  for (int i = 0; i < signalItems->Count(); ++i) {
    signalItems->GetItem(i)->SetInputs(SignalGenerators());
    signalItems->GetItem(i)->SetInputsItemIndex(i);
  }
  FChannelSelectionBox->setEnabled(true);
  FSampleCountBox->setEnabled(true);
  SpectrumAnalyzerList()->Pull();
}

// ---- View state ----

void TSignalGeneratorUnitForm::SaveToStream(TStream& Stream) { FProcessing->SaveToStream(Stream); }

// The holder reads the stream before any control is touched, so an exception from it leaves the
// boxes and rows alone.
void TSignalGeneratorUnitForm::LoadFromStream(TStream& Stream) {
  const TGeneratorStateHeader h = FProcessing->LoadFromStream(Stream);
  // Both boxes must show the loaded values before RebuildChannels, which reads them and applies
  // them to the channels; old texts would overwrite what was just loaded.
  SetBoxText(FSamplingFrequencyBox, SampleToStr(static_cast<TSample>(h.SamplingFrequency)));
  SetBoxText(FSampleCountBox, std::to_string(h.Length));
  {
    // Without the blocker the new count would run ChannelCountEditChange and rebuild once more;
    // the one rebuild below covers it.
    const QSignalBlocker block(FChannelCountEdit);
    FChannelCountEdit->SetIntPosition(h.Count);
  }
  RebuildChannels();
  SpectrumAnalyzerList()->Pull();
}

}  // namespace kalvo
