/*
 * Shows the slots' cross-spectrum results in two charts, one above the other, each with its own
 * tool bar. Between a slot's analyzer and a chart's item stands a TCrossChartResult, so both
 * charts can draw the same accumulated data with different transforms and spectrum types.
 * SetupView sizes the per-slot collections, docks the panel and sends each slot through
 * RefreshSlot, which either shows or detaches it. Commands change the chart, its tools or its
 * results, and UpdateControls and UpdateActions then copy that state back to the boxes and
 * buttons. The results must outlive the chart items that draw them.
 */
#include "analyzer/views/CrossChannelChartsForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "analyzer/chartforms/ChartCommands.h"
#include "analyzer/chartforms/ChartHelpers.h"
#include "analyzer/slots/Slots.h"
#include "analyzer/chartforms/SlotsToChartForm.h"
#include "platform/qt/EventSemantics.h"
#include "platform/qt/HandleException.h"
#include "signal/analysis/FrequencyPeaks.h"
#include "visual/chart/editor/ChartEditor.h"
#include "visual/chart/series/FastLineSeries.h"

namespace kalvo {

/// A chart's copy of a slot's cross analyzer: it computes its own Transform, spectrum type and
/// phase from the accumulators of the slot's analyzer, taken again whenever that analyzer
/// notifies its consumers or the chart asks for an update.
class TCrossChartResult : public TCrossSpectrumAnalyzer {
public:
  explicit TCrossChartResult(TCrossSpectrumAnalyzer* Source)
      : TCrossSpectrumAnalyzer(nullptr),
        FLink(std::make_unique<TConnectorsCollection>(TSignalConnectItem::StaticClass(), nullptr)) {
    // The chart starts where the slot's analyzer stands.
    CrossAnalyzer()->SetTransform(Source->CrossAnalyzer()->Transform());
    // Copied once, at creation. Later choices in this chart change this object alone, and
    // SetSource leaves them as they are.
    SetSpectrumType(Source->SpectrumType());
    SetLogarithmic(Source->Logarithmic());
    FLink->SetNotifier([this](TKalConnectItem*) { Update(); }, nullptr);
    // The link's single item must exist before SetSource, which writes to Items(0).
    FLink->SetCount(1);
    SetSource(Source);
  }
  // The link goes first, while the object is still whole, because its notifier captures this and
  // calls Update.
  ~TCrossChartResult() override { FLink.reset(); }

  TCrossSpectrumAnalyzer* Source() const { return FSource; }
  void SetSource(TCrossSpectrumAnalyzer* Value) {
    // FSource and the link's input are set together; Update takes a difference between them as a
    // sign that the analyzer is gone.
    FSource = Value;
    static_cast<TSignalConnectItem*>(FLink->Items(0))->SetInput(Value);
  }
  /// Takes the source's results and draws them by this chart's choices.
  TPipeState Update() override {
    // FSource is a bare pointer and cannot tell when its analyzer is destroyed, so it is compared
    // with the link's input before it is used.
    auto* item = static_cast<TSignalConnectItem*>(FLink->Items(0));
    if (item->Input() != FSource) FSource = nullptr;  // the source went away
    if (FSource) TakeResults(*FSource);
    // Runs without a source too, and then works on the results taken last.
    Recalculate();
    return pipeOK;
  }

private:
  TCrossSpectrumAnalyzer* FSource = nullptr;
  std::unique_ptr<TConnectorsCollection> FLink;
};

namespace {

// The bars' boxes are a few characters wide (their lists show whole entries): two boxes more than
// the dual-channel form's spectrum bars hold must fit the view's width.
const QStringList LogRanges = {"30", "45", "60", "90", "120", "150", "200", "350"};
// The position in the list is what SetPeakMarkMode receives, so the order must not change on its
// own.
const QStringList PeakModes = {"Single peak", "Harmonics", "Sidebands", "Modes", "Free style"};
const QStringList MarksDisplays = {"Amplitude", "Phase", "Amplt&Phase"};
// The box index is cast straight to TCrossTransform; the entries must stay in the order of that
// enumeration.
const QStringList CrossResults = {"Input spectrum E(X)", "Output spectrum E(Y)", "Cross spectrum E(X*Y)", "Coherence",
                                  "Transfer function E(Y/X)"};
// Two families share this list: entries below FirstPhaseTypeIndex are cast to TSpectrumType, the
// later ones count as phase displays from 0. With "Phase", entry 5, as the first of them, "Delay
// [s]", entry 7, is phase display 2.
const QStringList SpectrumTypes = {"Amplitude", "RMS",   "Power",           "Peak to peak",   "Real cepstrum",
                                   "Phase",     "Unwrapped phase", "Delay [s]", "Delay [samples]"};

// Gives nullptr for a missing spectrum as well as for one of another kind, so callers need a
// single test.
TStaticSpectrumAnalyzer* StaticAnalyzer(TSpectrum* S) { return dynamic_cast<TStaticSpectrumAnalyzer*>(S); }

}  // namespace

TCrossSpectrumChartsForm::TCrossSpectrumChartsForm()
    : TSlotChartForm("TCrossSpectrumChartsForm"),
      FChartHandling(std::make_unique<TChartHandling>(2)),
      FSlotsToChart(std::make_unique<TSlotsToChartForm>()) {
  // Comes after the members are made, because building a chart panel registers its chart with
  // FChartHandling.
  Build();
}

TCrossSpectrumChartsForm::~TCrossSpectrumChartsForm() {
  FChartEditor.reset();
  // The charts' items unlink from the results before these go.
  delete FSpectrumPanel.data();
  // Comes after the panel. A docked panel has left the pages and would not be deleted with them;
  // one still in its page has removed itself from its parent by now, so it is not deleted twice.
  delete FPages;
}

// While docked, the visible content is the spectrum panel itself and no longer the page that
// normally holds it.
QWidget* TCrossSpectrumChartsForm::Panel() const { return FDocked ? FSpectrumPanel.data() : TChartForm::Panel(); }
std::string TCrossSpectrumChartsForm::Caption() const { return ViewModeName(ViewMode()); }
int TCrossSpectrumChartsForm::SlotCount() const { return SlotList() ? SlotList()->Count() : 0; }
// Without a slot list the selection is -1, which matches no slot.
int TCrossSpectrumChartsForm::SelectedSlot() const { return SlotList() ? SlotList()->SelectedIndex() : -1; }

QComboBox* TCrossSpectrumChartsForm::ChartBox(int Index, const std::string& Kind) const {
  // at() throws for an index outside the two charts, whereas an unknown Kind only gives nullptr.
  const TChartControls& c = FCharts.at(static_cast<size_t>(Index));
  if (Kind == "Cross") return c.CrossBox;
  if (Kind == "SpectrumType") return c.SpectrumTypeBox;
  if (Kind == "LogRange") return c.LogRangeBox;
  if (Kind == "Mark") return c.MarkBox;
  if (Kind == "MarksDisplay") return c.MarksDisplayBox;
  return nullptr;
}

TCrossSpectrumAnalyzer* TCrossSpectrumChartsForm::ChartResult(int Slot, int ChartIndex) const {
  if (ChartIndex < 0 || ChartIndex > 1) return nullptr;
  const auto& results = FResults[static_cast<size_t>(ChartIndex)];
  // The vector grows only as far as slots have been shown, so an index past its end means "no
  // result yet", just as an empty entry does.
  if (Slot < 0 || Slot >= static_cast<int>(results.size())) return nullptr;
  return results[static_cast<size_t>(Slot)].get();
}

// ---- Building ----

QWidget* TCrossSpectrumChartsForm::BuildChartPanel(int Index) {
  const bool upper = Index == 0;
  // Goes into the object names of this chart's controls: the upper log range box is
  // "LogRangeFSUBox", the lower one "LogRangeFSBBox".
  const std::string s = upper ? "FSU" : "FSB";
  TChartControls& c = FCharts[static_cast<size_t>(Index)];
  auto* chart = new TSpectrumChart(nullptr);
  const char* name = upper ? "LeftSpectrumChart" : "RightSpectrumChart";
  chart->SetName(name);
  chart->setObjectName(name);
  chart->setMinimumHeight(80);
  chart->SetLegendVisible(false);
  chart->SetTitle("Frequency spectrum");
  chart->BottomAxis().SetTitle("Frequency [Hz]");
  chart->LeftAxis().SetAutomatic(false);
  DesignChartTools(chart, true, 20, 5, false);
  // Series 0 is taken as the mark series, which holds only here, before ShowSpectrum adds the
  // slots' lines.
  if (auto* marks = dynamic_cast<TChartSeries*>(chart->Series(0))) {
    marks->SetName(upper ? "SpectrumUMarkSeries" : "SpectrumBMarkSeries");
    marks->SetSeriesColor(clGreen);
  }
  c.Chart = chart;
  FChartHandling->SetChart(Index, chart);

  auto* panel = new QWidget;
  panel->setObjectName(QString::fromStdString(s + "Panel"));
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  c.Bar = new QToolBar(panel);
  c.Bar->setObjectName(QString::fromStdString(s + "ToolBar"));
  c.Bar->setIconSize(QSize(18, 18));
  c.Bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  layout->addWidget(c.Bar);
  QToolBar* bar = c.Bar;

  // The handlers below keep this pointer for the form's lifetime, so the elements of FCharts must
  // not move.
  TChartControls* cc = &c;
  // 1 - Index is the other chart of the pair: 0 gives 1 and 1 gives 0.
  AddToolAction(bar,
                {upper ? "SeriesSelectionActionU" : "SeriesSelectionActionB", "Series selection",
                 "Select series to draw on the chart"},
                GlyphIcon(gList), [this, Index] { SelectSeries(Index, Charts(Index), Charts(1 - Index)); });
  bar->addSeparator();
  // Takes the chart editor and the panel, so Build has to create both before it calls this method.
  AddChartCommands(bar, chart, PairedChartCommandNames(upper), FChartEditor.get(), FSpectrumPanel);
  bar->addSeparator();
  c.Log = AddToolAction(bar, {"LogarithmicYAxisAction" + s, "Log", "Show amplitude in [dB]", true}, LetterIcon("dB"),
                        [this, cc] {
                          // The logarithmic setting lives in each slot's result and not in the
                          // chart, so the loop sets them all; items without an analyzer are
                          // skipped.
                          for (int k = 0; k < cc->Chart->ItemCount(); ++k)
                            if (auto* a = dynamic_cast<TSpectrumAnalyzer*>(GetChartSpectrum(cc->Chart, k))) {
                              a->SetLogarithmic(cc->Log->isChecked());
                              a->Recalculate();
                            }
                          TellAxisScaleTools(cc->Chart, true);
                          cc->Chart->Invalidate();
                          UpdateActions();
                        });
  c.LogRangeBox = NewToolBarBox("LogRange" + s + "Box", LogRanges, "Range of the logarithmic Y axis", {.MinChars = 3});
  bar->addWidget(c.LogRangeBox);
  c.Marking = AddToolAction(bar, {"ActiveSpectrumMarkingAction" + s, "Mark values", "Enables value marking cursor", true},
                            GlyphIcon(gCross), [this, cc] {
                              // The cursor needs both a spectrum series and a mark series; if
                              // either is missing, the click switches it off instead of toggling
                              // it.
                              if (TSpectrumMarkTool* t = FindSpectrumMarkTool(cc->Chart))
                                t->SetCursorActive(t->Series() && t->MarkSeries() ? !t->CursorActive() : false);
                              // A checkable action flips itself when clicked, even if the tool
                              // refused the change; this sets it back to the tool's real state.
                              UpdateActions();
                            });
  c.MarkBox = NewToolBarBox("PeakMarkMode" + s + "Box", PeakModes, "Peak marking mode", {.MinChars = 6});
  bar->addWidget(c.MarkBox);
  c.MarksDisplayBox =
      NewToolBarBox("MarksDisplay" + s + "Box", MarksDisplays, "Information displayed with marks", {.MinChars = 6});
  bar->addWidget(c.MarksDisplayBox);
  c.FilterPeak = AddToolAction(
      bar, {"FilterModeAction" + s, "Filter peak", "Filters the selected peak from the time signal.", true},
      GlyphIcon(gPeak), [this, cc] {
        if (TSpectrumMarkTool* t = FindSpectrumMarkTool(cc->Chart)) t->SetPeakFilterMode(!t->PeakFilterMode());
        UpdateActions();
      });
  c.FilterPeaks = AddToolAction(bar, {"FilterMarkedPeaksAction" + s, "Filter peaks", "Filter all marked peaks."},
                                GlyphIcon(gPeaks), [cc] {
                                  if (TSpectrumMarkTool* t = FindSpectrumMarkTool(cc->Chart)) t->FilterMarkedPeaks();
                                });
  bar->addSeparator();
  // Passes on the action's new state instead of toggling, so the normalisation follows the button.
  c.MeasureFreq = AddToolAction(
      bar, {"MeasureFreqAction" + s, "Measure frequency", "First peak marked will have frequency normalized to 1", true},
      LetterIcon("f=1"), [this, Index](bool Checked) { MeasureFrequency(Index, Checked); });
  c.MeasureAmplt = AddToolAction(
      bar, {"MeasureAmpltAction" + s, "Measure amplitude", "First peak marked will have amplitude set to 1", true},
      LetterIcon("A=1"), [this, Index](bool Checked) { MeasureAmplitude(Index, Checked); });
  c.CrossBox = NewToolBarBox("CrossSpectrum" + s + "Box", CrossResults, "Cross analysis spectrum", {.MinChars = 14});
  bar->addWidget(c.CrossBox);
  c.SpectrumTypeBox =
      NewToolBarBox("SpectrumType" + s + "Box", SpectrumTypes, "Defines spectrum type", {.MinChars = 8});
  bar->addWidget(c.SpectrumTypeBox);
  c.Report = AddToolAction(bar, {upper ? "ReportAction" : "BottomChartSSReportAction", "Report",
                                 "Show the report of the marks", true},
                           QIcon(), [cc](bool Checked) { cc->ReportPanel->setVisible(Checked); });
  c.Report->setVisible(false);

  // A hidden memo panel beside the chart.
  auto* split = new QSplitter(Qt::Horizontal, panel);
  split->addWidget(chart);
  c.ReportPanel = new QPlainTextEdit;
  c.ReportPanel->setObjectName(QString::fromStdString(s + "ReportPanel"));
  static_cast<QPlainTextEdit*>(c.ReportPanel)->setReadOnly(true);
  split->addWidget(c.ReportPanel);
  // Only the chart takes extra width when the form grows; the report panel keeps its own.
  split->setStretchFactor(0, 1);
  c.ReportPanel->hide();
  layout->addWidget(split, 1);

  BindChange(c.CrossBox, [cc] {
    RunGuarded([&] { SetCrossTransform(cc->Chart, static_cast<TCrossTransform>(cc->CrossBox->currentIndex())); });
  });
  BindChange(c.SpectrumTypeBox, [this, Index] { RunGuarded([&] { SpectrumTypeChosen(Index); }); });
  BindChange(c.LogRangeBox, [cc] {
    RunGuarded([&] {
      // The new span is set first, so that the scale reset after it works with that span.
      SetLogSpan(cc->Chart, cc->LogRangeBox->currentIndex());
      ResetPeakScaleCommand(cc->Chart);
    });
  });
  BindChange(c.MarkBox, [cc] { SetPeakMarkMode(cc->Chart, cc->MarkBox->currentIndex()); });
  BindChange(c.MarksDisplayBox, [cc] { SetSpectrumMarkType(cc->Chart, cc->MarksDisplayBox->currentIndex()); });
  // A new mark can change the value the spectrum is normalised to, so the chart reports each one
  // to the form.
  chart->OnAfterMarkPeak = [this, Index](TObject*) { AfterMarkPeak(Index); };
  return panel;
}

void TCrossSpectrumChartsForm::Build() {
  FPages = new QTabWidget;
  SetActionOwner(FPages);
  FPages->setObjectName("CrossSpectrumPages");
  // Made before the chart panels, whose chart commands are handed this pointer.
  FChartEditor = std::make_unique<TChartEditor>(nullptr);
  FChartEditor->SetTitle("Editing chart...");
  auto* panel = new QWidget;
  panel->setObjectName("SpectrumPanel");
  FSpectrumPanel = panel;  // the charts' print previews open over it
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  // Equal stretch: the lower chart panel takes half of the panel's height.
  layout->addWidget(BuildChartPanel(0), 1);
  layout->addWidget(BuildChartPanel(1), 1);
  auto* page = new QWidget;
  // SetupView uses this layout again to bring the panel home, so the page must keep one.
  auto* l = new QVBoxLayout(page);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(panel);
  FPages->addTab(page, "Frequency spectrum");

  FUpdateTimer = new QTimer(FPages);
  FUpdateTimer->setInterval(100);
  // FPages is the connection's context object, so the handler, which captures this, cannot run
  // once the pages are deleted.
  QObject::connect(FUpdateTimer, &QTimer::timeout, FPages, [this] {
    // Marking tools can change state without passing through the form, so the buttons are
    // refreshed ten times a second, but only while the panel is on screen.
    if (FDocked && FSpectrumPanel && FSpectrumPanel->isVisible()) UpdateActions();
  });
  FUpdateTimer->start();
}

// ---- View set-up ----

void TCrossSpectrumChartsForm::SetFilterActionsVisible(bool Visible) {
  for (TChartControls& c : FCharts) {
    c.FilterPeak->setVisible(Visible);
    c.FilterPeaks->setVisible(Visible);
  }
}

void TCrossSpectrumChartsForm::SetupView(TViewMode Mode, TViewHost& Host) {
  const int n = SlotCount();
  for (TChartControls& c : FCharts) {
    // Gives the chart exactly one item per slot, which lets the slot number serve as item index
    // everywhere else. Surplus items go from the end, so the remaining ones keep their slots.
    TSpectrumTeeCollection* items = c.Chart->GetSpectrums();
    while (items->Count() > n) items->Delete(items->Count() - 1);
    while (items->Count() < n) items->Add();
  }
  // Must follow the deletion of the items above, which draw from these results. Going from 40
  // slots to 32 removes items 39 to 32 first and then their results.
  for (auto& results : FResults)
    if (static_cast<int>(results.size()) > n) results.resize(static_cast<size_t>(n));
  FChartHandling->SetSlotCount(n);
  // Set before the calls further down that depend on the mode: GetUpperChart, GetLowerChart and
  // UpdateControls.
  SetViewMode(Mode);
  // The panel goes back to its page.
  QWidget* page = FPages->widget(0);
  // Docking gave the panel another parent. It comes back for every mode, so each set-up starts
  // from the same place.
  if (FSpectrumPanel->parentWidget() != page) {
    page->layout()->addWidget(FSpectrumPanel);
    FSpectrumPanel->show();
  }
  FDocked = false;
  // Detaches every slot whatever the mode, so a chart that leaves the screen stops drawing; the
  // cross-spectrum branch below attaches the shown ones again.
  for (int slot = 0; slot < n; ++slot)
    for (int chart = 0; chart < 2; ++chart) {
      Charts(chart)->GetSpectrums()->GetItem(slot)->SetCaption(SlotList()->Items(slot)->Name());
      DetachSlot(slot, chart);
    }
  SetFilterActionsVisible(false);
  if (Mode == vmCrossSpectrum) {
    // From here on Panel returns the docked panel, and the update timer starts to have an effect.
    FDocked = true;
    Host.DockViewPanel(FSpectrumPanel);
    FSpectrumPanel->show();
    for (int slot = 0; slot < n; ++slot) {
      RefreshSlot(slot, 0);
      RefreshSlot(slot, 1);
    }
    SetFilterActionsVisible(true);
  }
  AttachMarkSeries(GetLowerChart(nullptr));
  AttachMarkSeries(GetUpperChart(nullptr));
  UpdateControls();
}

TChart* TCrossSpectrumChartsForm::GetUpperChart(TChart* Default) const {
  // Outside the cross-spectrum view the caller gets its own default back, since these charts are
  // not on screen then.
  return ViewMode() == vmCrossSpectrum ? Charts(0) : Default;
}

TChart* TCrossSpectrumChartsForm::GetLowerChart(TChart* Default) const {
  return ViewMode() == vmCrossSpectrum ? Charts(1) : Default;
}

// ---- Slots in charts ----

void TCrossSpectrumChartsForm::RefreshSlot(int Slot, int ChartIndex) {
  if (ChartIndex < 0 || ChartIndex > 1 || Slot < 0 || Slot >= FChartHandling->SlotCount()) return;
  // A slot that is not shown, a missing callback and an analysis of another kind all fall through
  // to DetachSlot, so an old curve does not stay behind.
  if (FChartHandling->GetSlotShown(ChartIndex, Slot) && OnGetSlotAnalysis())
    if (auto* a = dynamic_cast<TCrossSpectrumAnalyzer*>(OnGetSlotAnalysis()(Slot, true))) {
      ShowSpectrum(Slot, a, ChartIndex);
      return;
    }
  DetachSlot(Slot, ChartIndex);
}

void TCrossSpectrumChartsForm::ShowSpectrum(int Slot, TCrossSpectrumAnalyzer* Spectrum, int ChartIndex) {
  if (!SlotList() || Slot < 0 || Slot >= SlotList()->Count() || !Spectrum || ChartIndex < 0 || ChartIndex > 1) return;
  const TSlotItem& slot = *SlotList()->Items(Slot);
  TSpectrumChart* chart = Charts(ChartIndex);
  // A slot without valid data returns here before the item is touched; clearing a curve is left to
  // DetachSlot.
  if (!slot.HasValidData() || Slot >= chart->GetSpectrums()->Count()) return;
  auto& results = FResults[static_cast<size_t>(ChartIndex)];
  // Grows just far enough: slot 5 in an empty vector makes six entries, the first five of them
  // null. Users of FResults therefore test each entry.
  if (static_cast<int>(results.size()) <= Slot) results.resize(static_cast<size_t>(Slot) + 1);
  auto& result = results[static_cast<size_t>(Slot)];
  // An existing result is kept and only pointed at the new analyzer, so the transform and spectrum
  // type chosen in this chart survive.
  if (!result) result = std::make_unique<TCrossChartResult>(Spectrum);
  else if (result->Source() != Spectrum) result->SetSource(Spectrum);
  TSpectrumTeeItem* item = chart->GetSpectrums()->GetItem(Slot);
  item->SetInput(result.get());
  // The line is made once per item and used again afterwards; the chart is passed to it as owner.
  if (!item->Series()) {
    auto* series = new TKalFastLineSeries(chart);
    series->SetName(chart->Name() + "_Slot" + std::to_string(Slot));
    series->SetParentChart(chart);
    item->SetSeries(series);
  }
  // Undoes the deactivation by DetachSlot when a hidden slot is shown again.
  item->Series()->SetActive(true);
  if (auto* f = dynamic_cast<TKalFastLineSeries*>(item->Series())) f->LinePen()->SetColor(slot.Color());
  else item->Series()->SetSeriesColor(slot.Color());
  // Keeps a caption that is already there; SetupView writes the slot's name for each item.
  if (item->Caption().empty()) item->SetCaption(slot.Name());
  result->Update();  // takes the slot's results and notifies the item, which draws them
}

void TCrossSpectrumChartsForm::DetachSlot(int Slot, int ChartIndex) {
  if (ChartIndex < 0 || ChartIndex > 1) return;
  TSpectrumChart* chart = Charts(ChartIndex);
  if (Slot < 0 || Slot >= chart->GetSpectrums()->Count()) return;
  TSpectrumTeeItem* item = chart->GetSpectrums()->GetItem(Slot);
  // The series is emptied and switched off, not deleted, so ShowSpectrum can take it up again
  // under the same name.
  if (TChartSeries* s = item->Series()) {
    s->Clear();
    s->SetActive(false);
  }
  // The cast picks the overload for a spectrum. The result object stays in FResults with its
  // settings, ready for the next time the slot is shown.
  item->SetInput(static_cast<TSpectrum*>(nullptr));
  DeactivateCursorTools(*chart);
}

void TCrossSpectrumChartsForm::SetSlotShown(int Slot, int ChartIndex, bool Shown) {
  if (ChartIndex < 0 || ChartIndex > 1 || Slot < 0 || Slot >= FChartHandling->SlotCount()) return;
  // The flag has to be stored first, because RefreshSlot reads it to decide between showing and
  // detaching.
  FChartHandling->SetSlotShown(ChartIndex, Slot, Shown);
  RefreshSlot(Slot, ChartIndex);
  UpdateControls();
}

bool TCrossSpectrumChartsForm::SlotShown(int Slot, int ChartIndex) const {
  if (ChartIndex < 0 || ChartIndex > 1 || Slot < 0 || Slot >= FChartHandling->SlotCount()) return false;
  return FChartHandling->GetSlotShown(ChartIndex, Slot);
}

// ---- Tool bars ----

void TCrossSpectrumChartsForm::UpdateControls() {
  if (ViewMode() == vmCrossSpectrum) {
    const int sel = SelectedSlot();
    for (TChartControls& c : FCharts) {
      ShowLogSpan(c.Chart, c.LogRangeBox);
      ShowPeakMarkMode(c.Chart, c.MarkBox);
      ShowSpectrumMarkType(c.Chart, c.MarksDisplayBox);
      // The one box lists amplitude and phase types, so the part the chart is drawing decides
      // which of the two helpers selects the entry.
      if (c.Chart->SpectrumPart() == sppAmplt) ShowSpectrumType(c.Chart, c.SpectrumTypeBox);
      else ShowPhaseType(c.Chart, c.SpectrumTypeBox);
      ShowCrossTransform(c.Chart, c.CrossBox);
    }
    // The mark tools move to the selected slot before the normalisation is updated, and
    // UpdateActions comes last because it reads the state these steps leave.
    for (TChartControls& c : FCharts) AttachSpectrumMarkTool(c.Chart, sel);
    for (TChartControls& c : FCharts) UpdateNormalization(c.Chart, sel);
    UpdateActions();
  }
  // Called in every view mode, so a listener hears of changes even when these charts are not
  // displayed.
  if (OnControlsUpdate()) OnControlsUpdate()();
}

void TCrossSpectrumChartsForm::UpdateActions() {
  const int sel = SelectedSlot();
  for (TChartControls& c : FCharts) {
    if (TSpectrumMarkTool* t = FindSpectrumMarkTool(c.Chart)) {
      c.Marking->setChecked(t->CursorActive());
      // Marking needs a visible curve as well as a mark series; a detached slot's series is
      // inactive and disables the button.
      c.Marking->setEnabled(t->Series() && t->Series()->Active() && t->MarkSeries());
      c.FilterPeak->setChecked(t->PeakFilterMode());
    }
    // Read after the button was brought up to date above, so the marking controls follow the
    // tool's present state.
    const bool marking = c.Marking->isChecked();
    // The first item with an analyzer speaks for the whole chart. If there is none, the button
    // keeps its state.
    for (int k = 0; k < c.Chart->ItemCount(); ++k)
      if (auto* a = dynamic_cast<TCustomSpectrumAnalyzer*>(GetChartSpectrum(c.Chart, k))) {
        c.Log->setChecked(a->Logarithmic());
        break;
      }
    c.LogRangeBox->setEnabled(c.Log->isChecked());
    c.MarkBox->setEnabled(marking);
    c.MarksDisplayBox->setEnabled(marking);
    c.FilterPeak->setEnabled(marking);
    c.FilterPeaks->setEnabled(marking);
    // The measure actions follow the selected slot's spectrum; without one they keep their state.
    if (TStaticSpectrumAnalyzer* s = StaticAnalyzer(GetChartSpectrum(c.Chart, sel))) {
      c.MeasureFreq->setChecked(s->Peaks()->NormalizedFreq()->Active());
      c.MeasureAmplt->setChecked(s->Peaks()->NormalizedAmplt()->Active());
    }
  }
}

void TCrossSpectrumChartsForm::SpectrumTypeChosen(int Index) {
  TChartControls& c = FCharts[static_cast<size_t>(Index)];
  const int index = c.SpectrumTypeBox->currentIndex();
  if (index < FirstPhaseTypeIndex) {
    SetAmplitudeDisplay(c.Chart, static_cast<TSpectrumType>(index));
    return;
  }
  SetPhaseDisplay(c.Chart, index - FirstPhaseTypeIndex);
  // The chart draws results already accumulated, on their own bins; the finer padding that
  // unwrapping and delays need goes to the slots' analyzers for their next run.
  if (index == FirstPhaseTypeIndex) return;
  // Raises the padding but never lowers it: 4 becomes 16, while 32 stays. The source is the slot's
  // own analyzer and not this chart's copy, so other users of that analyzer get the finer bins
  // too.
  for (const auto& result : FResults[static_cast<size_t>(Index)])
    if (result && result->Source() && result->Source()->ZeroPadding() < 16) result->Source()->SetZeroPadding(16);
}

void TCrossSpectrumChartsForm::MeasureAmplitude(int Index, bool Checked) {
  TChartControls& c = FCharts[static_cast<size_t>(Index)];
  TStaticSpectrumAnalyzer* s = StaticAnalyzer(SetAmpltNormalization(c.Chart, SelectedSlot(), Checked));
  // Rescales only when the normalisation is in force afterwards; switching it off leaves the axis
  // as it is.
  if (s && s->Peaks()->NormalizedAmplt()->Active()) ResetPeakScaleCommand(c.Chart);
}

void TCrossSpectrumChartsForm::MeasureFrequency(int Index, bool Checked) {
  TChartControls& c = FCharts[static_cast<size_t>(Index)];
  TStaticSpectrumAnalyzer* s = StaticAnalyzer(SetFreqNormalization(c.Chart, SelectedSlot(), Checked));
  // Only the lower chart rescales after a frequency normalisation.
  if (s && Index == 1 && s->Peaks()->NormalizedFreq()->Active()) ResetPeakScaleCommand(c.Chart);
}

void TCrossSpectrumChartsForm::AfterMarkPeak(int Index) {
  RunGuarded([&] {
    TChartControls& c = FCharts[static_cast<size_t>(Index)];
    // Applies the normalisation again with the marks as they are now; the amplitude axis is reset
    // only if the amplitude is normalised.
    TStaticSpectrumAnalyzer* s = StaticAnalyzer(UpdateNormalization(c.Chart, SelectedSlot()));
    if (s && s->Peaks()->NormalizedAmplt()->Active()) ResetPeakScaleCommand(c.Chart);
  });
}

// ---- Series selection ----

void TCrossSpectrumChartsForm::SelectSeries(int ChartIndex, TChart* Chart, TChart* PairedChart) {
  if (!SlotList() || !Chart || ChartIndex < 0 || ChartIndex > 1) return;
  TSlotsToChartForm& f = *FSlotsToChart;
  // The dialog object is used again for each call, so the rows of the previous one must go first.
  f.ClearRows();
  f.LegendIsVisibleBox()->setChecked(Chart->LegendVisible());
  std::vector<int> listed;
  for (int32_t slot : SlotList()->ListedSlots()) {
    // Skips listed numbers that have no slot behind them, since Items is read with this index
    // next.
    if (slot < 0 || slot >= SlotList()->Count()) continue;
    const TSlotItem* s = SlotList()->Items(slot);
    f.AddRow(slot, s->Name(), s->FileName(), SlotShown(slot, ChartIndex));
    listed.push_back(slot);
  }
  f.PairedColorsBox()->setVisible(true);
  // Nothing has been changed up to here, so cancelling leaves both charts as they were.
  if (!f.Execute()) return;
  for (int row = 0; row < f.RowCount(); ++row) {
    // Rows follow the order of the listed slots, so a row number is not a slot number.
    const int slot = f.RowSlot(row);
    // Only rows whose check mark differs are applied, because SetSlotShown refreshes the slot and
    // all controls each time.
    if (slot < FChartHandling->SlotCount() && f.RowChecked(row) != FChartHandling->GetSlotShown(ChartIndex, slot))
      SetSlotShown(slot, ChartIndex, f.RowChecked(row));
  }
  Chart->SetLegendVisible(f.LegendIsVisibleBox()->isChecked());
  auto* mine = dynamic_cast<TSpectrumChart*>(Chart);
  auto* theirs = dynamic_cast<TSpectrumChart*>(PairedChart);
  if (!f.PairedColorsBox()->isChecked() || !mine || !theirs) return;
  // Colours go from the paired chart to this one, for listed slots that have a series in both
  // charts; the paired chart stays as it is.
  for (int slot : listed) {
    if (slot >= mine->GetSpectrums()->Count() || slot >= theirs->GetSpectrums()->Count()) continue;
    TChartSeries* a = mine->GetSpectrums()->GetItem(slot)->Series();
    TChartSeries* b = theirs->GetSpectrums()->GetItem(slot)->Series();
    if (!a || !b) continue;
    // Fast lines take their colour through the pen, as in ShowSpectrum; other series take it
    // directly.
    if (auto* fl = dynamic_cast<TKalFastLineSeries*>(a)) fl->LinePen()->SetColor(b->SeriesColor());
    else a->SetSeriesColor(b->SeriesColor());
  }
}

}  // namespace kalvo
