/*
 * Drives six charts laid out as three pages of an upper and a lower chart, and keeps the charts,
 * their tool bars and the per-slot state in step. SetupView gives each chart one item per slot,
 * docks the panel of the wanted view into the host and refreshes the slots of its two charts. A
 * refresh asks the host for the slot's signal or spectrum and either binds it to the slot's item
 * or detaches the slot. The view mode, looked up in one table, decides which charts the controls
 * act on, so it has to be set before the upper and lower charts are asked for. UpdateControls and
 * UpdateActions read the state of the charts back into the boxes and actions.
 */
#include "analyzer/chartforms/DualChChartsForm.h"

#include <QAction>
#include <QComboBox>
#include <QCheckBox>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "analyzer/chartforms/ChartCommands.h"
#include "analyzer/chartforms/ChartHelpers.h"
#include "analyzer/slots/Slots.h"
#include "analyzer/chartforms/SlotsToChartForm.h"
#include "platform/qt/HandleException.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/analysis/FrequencyPeaks.h"
#include "visual/chart/editor/ChartEditor.h"
#include "visual/chart/series/FastLineSeries.h"

namespace kalvo {

namespace {

// The same split as the Spectrum flags that BuildPages passes: charts 2, 3 and 4 are spectrum
// charts, 0, 1 and 5 are signal charts. The static casts to TSpectrumChart and TSignalChart rest
// on it, so the two places must change together.
bool IsSpectrumChartIndex(int Index) { return Index >= 2 && Index <= 4; }

/// A view the form shows: the page of its charts (page P holds the upper chart 2P and the lower
/// chart 2P + 1), whether the host's series actions and the form's controls act on them, and
/// whether the spectrum charts offer peak filtering.
struct TDualView {
  TViewMode Mode;
  int Page;
  bool ActsOnCharts;
  bool FilterPeaks;
};

// Three modes share page 1 and so charts 2 and 3; they differ only in their flags. A mode without
// an entry has no page, and SetupView then docks nothing.
constexpr TDualView kDualViews[] = {
    {vmTimeSignal, 0, true, false},       {vmFrequencySpectrum, 1, true, true},
    {vmSignalAndSpectrum, 2, true, false}, {vmAveragedSpectrum, 1, true, false},
    {vmCrossSpectrum, 1, false, false},
};

const TDualView* DualView(TViewMode Mode) {
  for (const TDualView& v : kDualViews)
    if (v.Mode == Mode) return &v;
  return nullptr;
}

/// The upper chart of the view's page whose charts the controls act on; -1 for none.
int UpperChartOf(TViewMode Mode) {
  const TDualView* v = DualView(Mode);
  // vmSignalAndSpectrum is on page 2, so its upper chart is 4 and its lower chart 5.
  // vmCrossSpectrum has page 1 but still gives -1, because its charts are shown without being
  // acted on.
  return v && v->ActsOnCharts ? 2 * v->Page : -1;
}

void ColourSeries(TChartSeries* Series, TColor Color) {
  // A fast line series draws in its pen's colour, which it keeps as the series colour too.
  if (auto* f = dynamic_cast<TKalFastLineSeries*>(Series)) f->LinePen()->SetColor(Color);
  else Series->SetSeriesColor(Color);
}

// Gives the first series of that name, or null, which PrepareSlotSeries takes as the sign to make
// a new one.
TChartSeries* SeriesNamed(TChart* Chart, const std::string& Name) {
  for (int i = 0; i < Chart->SeriesCount(); ++i)
    if (Chart->Series(i)->Name() == Name) return Chart->Series(i);
  return nullptr;
}

TConnectorsCollection* ItemsOf(TChart* Chart) {
  auto* c = dynamic_cast<TAnalysisChart*>(Chart);
  return c ? c->GetItems() : nullptr;
}

// Null for a slot outside the chart's items, so callers can pass the -1 of SelectedSlot or a slot
// the chart has no item for yet.
TDSPTeeItem* ItemOf(TChart* Chart, int Slot) {
  TConnectorsCollection* items = ItemsOf(Chart);
  if (!items || Slot < 0 || Slot >= items->Count()) return nullptr;
  return static_cast<TDSPTeeItem*>(items->Items(Slot));
}

// A null argument gives null, so callers can wrap a lookup that may fail and test the result once.
TStaticSpectrumAnalyzer* StaticAnalyzer(TSpectrum* S) { return dynamic_cast<TStaticSpectrumAnalyzer*>(S); }

}  // namespace

TDualChChartsForm::TDualChChartsForm()
    : TSlotChartForm("TDualChChartsForm"),
      FChartHandling(std::make_unique<TChartHandling>(DualChChartCount)),
      FSlotsToChart(std::make_unique<TSlotsToChartForm>()) {
  // BuildPages registers each chart with FChartHandling, which therefore has to exist before this
  // call.
  BuildPages();
}

TDualChChartsForm::~TDualChChartsForm() {
  // A docked panel belongs to the host's widgets now: it is freed here, wherever it is.
  FChartEditor.reset();  // closes an open editor before its chart goes
  // A QPointer reads null once its panel is gone, and deleting null does nothing. A panel still
  // sitting in a page leaves its parent when it is deleted, so deleting FPages afterwards does not
  // free it a second time.
  for (auto& panel : FPagePanels) delete panel.data();
  delete FPages;
}

// FDocked turns null by itself when the docked panel is destroyed, and the base panel is given
// again.
QWidget* TDualChChartsForm::Panel() const { return FDocked ? FDocked.data() : TChartForm::Panel(); }

std::string TDualChChartsForm::Caption() const { return ViewModeName(ViewMode()); }

bool TDualChChartsForm::ComplexBoxShown(int Index) const {
  // An index outside 0 to 5 makes at() throw; a negative one becomes a huge size_t and throws too.
  // ComplexEntry stays null for a spectrum chart, which counts as not shown.
  const QAction* a = FCharts.at(static_cast<size_t>(Index)).ComplexEntry;
  return a && a->isVisible();
}


QComboBox* TDualChChartsForm::ChartBox(int Index, const std::string& Kind) const {
  const TChartControls& c = FCharts.at(static_cast<size_t>(Index));
  if (Kind == "Mark") return c.MarkBox;
  if (Kind == "LogRange") return c.LogRangeBox;
  if (Kind == "MarksDisplay") return c.MarksDisplayBox;
  if (Kind == "SpectrumType") return c.SpectrumTypeBox;
  if (Kind == "ComplexPart") return c.ComplexBox;
  return nullptr;
}

int TDualChChartsForm::SlotCount() const { return SlotList() ? SlotList()->Count() : 0; }
// Without a slot list the selection is -1, which the range checks on slots reject.
int TDualChChartsForm::SelectedSlot() const { return SlotList() ? SlotList()->SelectedIndex() : -1; }

int TDualChChartsForm::IndexOf(const TChart* Chart) const {
  for (int i = 0; i < DualChChartCount; ++i)
    if (FCharts[static_cast<size_t>(i)].Chart == Chart) return i;
  return -1;
}

// ---- View set-up ----

void TDualChChartsForm::ReturnPanelsToPages() {
  for (int i = 0; i < 3; ++i) {
    QWidget* panel = FPagePanels[static_cast<size_t>(i)];
    QWidget* page = FPages->widget(i);
    // Only panels that are docked elsewhere move; a destroyed panel is skipped. Adding one to the
    // page's layout makes the page its parent again, and since Qt hides a widget whose parent
    // changes, it is shown explicitly.
    if (panel && panel->parentWidget() != page) {
      page->layout()->addWidget(panel);
      panel->show();
    }
  }
  FDocked = nullptr;
}

void TDualChChartsForm::ShowInHost(QWidget* Panel, TViewHost& Host) {
  // Set before docking, so Panel() already answers with the new panel while the host takes it in.
  FDocked = Panel;
  Host.DockViewPanel(Panel);
  Panel->show();
}

// The order matters: items and slot state are sized first, then the mode is set, and the panels go
// back to their pages before one is docked. Each slot is detached from all six charts and only the
// two charts of the view are refilled, so the charts of the other pages stay empty.
void TDualChChartsForm::SetupView(TViewMode Mode, TViewHost& Host) {
  const int n = SlotCount();
  for (auto& c : FCharts) {
    // Items are dropped from the end or added until there are exactly n, so that an item's index
    // is its slot number. With 5 items and n = 3, items 4 and 3 are deleted and 0 to 2 stay.
    TConnectorsCollection* items = c.Chart->GetItems();
    while (items->Count() > n) items->Delete(items->Count() - 1);
    while (items->Count() < n) {
      if (auto* s = dynamic_cast<TSignalChart*>(c.Chart)) s->GetSignals()->Add();
      else static_cast<TSpectrumChart*>(c.Chart)->GetSpectrums()->Add();
    }
  }
  // RefreshSlot checks slots against this count; with the old one, slots added since the last
  // set-up would be ignored.
  FChartHandling->SetSlotCount(n);
  // GetUpperChart, GetLowerChart and UpdateControls read ViewMode(), not the Mode argument, so
  // this has to come before them.
  SetViewMode(Mode);
  ReturnPanelsToPages();
  for (int slot = 0; slot < n; ++slot)
    for (int chart = 0; chart < DualChChartCount; ++chart) {
      // Items kept from the last set-up take the current slot names here, since PrepareSlotSeries
      // only fills an empty caption. SlotList() cannot be null inside this loop, because n is 0
      // without it.
      ItemOf(Charts(chart), slot)->SetCaption(SlotList()->Items(slot)->Name());
      DetachSlot(slot, chart);
    }
  // Charts 2 and 3 serve several views, so their filter actions are hidden first and come back
  // below only for a view with FilterPeaks.
  for (int chart : {2, 3}) {
    FCharts[static_cast<size_t>(chart)].FilterPeak->setVisible(false);
    FCharts[static_cast<size_t>(chart)].FilterPeaks->setVisible(false);
  }
  auto refresh = [&](int A, int B) {
    for (int slot = 0; slot < n; ++slot) {
      RefreshSlot(slot, A);
      RefreshSlot(slot, B);
    }
  };
  // Only for signal charts: ComplexBox is null for a spectrum chart, hence the index test at the
  // call.
  auto complexTo = [&](int Chart) {
    auto* sc = static_cast<TSignalChart*>(Charts(Chart));
    FCharts[static_cast<size_t>(Chart)].ComplexBox->setCurrentIndex(sc->ComplexSignalPart());
  };
  if (const TDualView* v = DualView(Mode)) {
    const int upper = 2 * v->Page;
    ShowInHost(FPagePanels[static_cast<size_t>(v->Page)], Host);
    for (int chart : {upper, upper + 1})
      if (!IsSpectrumChartIndex(chart)) complexTo(chart);
    refresh(upper, upper + 1);
    if (v->FilterPeaks)
      for (int chart : {upper, upper + 1}) {
        FCharts[static_cast<size_t>(chart)].FilterPeak->setVisible(true);
        FCharts[static_cast<size_t>(chart)].FilterPeaks->setVisible(true);
      }
  }
  // The null default matters for a view whose charts are not acted on: it clears the chart of the
  // set, where otherwise the commands would go on acting on the chart of the previous view.
  BindActionSet(FUpperSet, GetUpperChart(nullptr));
  BindActionSet(FLowerSet, GetLowerChart(nullptr));
  AttachMarkSeries(GetLowerChart(nullptr));
  AttachMarkSeries(GetUpperChart(nullptr));
  UpdateControls();
}

void TDualChChartsForm::BindActionSet(TActionSet& Set, TChart* Chart) { Set.Chart = Chart; }

TChart* TDualChChartsForm::GetUpperChart(TChart* Default) const {
  const int upper = UpperChartOf(ViewMode());
  return upper >= 0 ? Charts(upper) : Default;
}

TChart* TDualChChartsForm::GetLowerChart(TChart* Default) const {
  const int upper = UpperChartOf(ViewMode());
  return upper >= 0 ? Charts(upper + 1) : Default;
}

// ---- Slots in charts ----

void TDualChChartsForm::RefreshSlot(int Slot, int ChartIndex) {
  if (ChartIndex < 0 || ChartIndex >= DualChChartCount || Slot < 0 || Slot >= FChartHandling->SlotCount()) return;
  TChart* chart = Charts(ChartIndex);
  // A host that has not set OnGetSlotAnalysis is treated like one without data, and the slot is
  // detached.
  if (FChartHandling->GetSlotShown(ChartIndex, Slot) && OnGetSlotAnalysis()) {
    TAnalysis* a = OnGetSlotAnalysis()(Slot, IsSpectrumChartIndex(ChartIndex));
    // The kind of the analysis must fit the kind of the chart. A signal answered for chart 2 fails
    // this test and the next one, and the slot is detached just as for a null answer.
    if (auto* s = dynamic_cast<TSpectrum*>(a); s && IsSpectrumChartIndex(ChartIndex)) {
      ShowSpectrum(Slot, s, static_cast<TSpectrumChart*>(chart));
      return;
    }
    if (auto* s = dynamic_cast<TSignal*>(a); s && !IsSpectrumChartIndex(ChartIndex)) {
      ShowSignal(Slot, s, static_cast<TSignalChart*>(chart));
      return;
    }
  }
  DetachSlot(Slot, ChartIndex);
}

namespace {

// The series of the slot's item, made once per item (or found again by its name) and shown in
// the slot's colour.
void PrepareSlotSeries(TChart* Chart, TDSPTeeItem* Item, int Slot, const TSlotItem& SlotItem) {
  if (!Item->Series()) {
    // Slot 2 of LeftSignalChart gets "LeftSignalChart_Slot2". An item deleted and added again when
    // the slot count shrinks and grows has no series of its own, so the name is looked up before a
    // second series is made for the slot.
    const std::string name = Chart->Name() + "_Slot" + std::to_string(Slot);
    TChartSeries* series = SeriesNamed(Chart, name);
    if (!series) {
      series = new TKalFastLineSeries(Chart);
      series->SetName(name);
      series->SetParentChart(Chart);
    }
    Item->SetSeries(series);
  }
  // DetachSlot switches the series off but leaves it with the item, so it has to be switched on
  // again here.
  Item->Series()->SetActive(true);
  ColourSeries(Item->Series(), SlotItem.Color());
  if (Item->Caption().empty()) Item->SetCaption(SlotItem.Name());
}

}  // namespace

void TDualChChartsForm::ShowSignal(int Slot, TSignal* Signal, TSignalChart* Chart) {
  if (!SlotList() || Slot < 0 || Slot >= SlotList()->Count() || !Signal || !Chart) return;
  const TSlotItem& slot = *SlotList()->Items(Slot);
  // The slot list may be longer than the chart's items until the next SetupView; such a slot is
  // passed over.
  if (!slot.HasValidData() || Slot >= Chart->GetSignals()->Count()) return;
  TSignalTeeItem* item = Chart->GetSignals()->GetItem(Slot);
  item->SetInput(Signal);
  PrepareSlotSeries(Chart, item, Slot, slot);
  // Comes last, when the item has both its input and a series to draw into.
  Signal->NotifyConsumers();
}

void TDualChChartsForm::ShowSpectrum(int Slot, TSpectrum* Spectrum, TSpectrumChart* Chart) {
  if (!SlotList() || Slot < 0 || Slot >= SlotList()->Count() || !Spectrum || !Chart) return;
  const TSlotItem& slot = *SlotList()->Items(Slot);
  if (!slot.HasValidData() || Slot >= Chart->GetSpectrums()->Count()) return;
  TSpectrumTeeItem* item = Chart->GetSpectrums()->GetItem(Slot);
  item->SetInput(Spectrum);
  PrepareSlotSeries(Chart, item, Slot, slot);
  Spectrum->NotifyConsumers();
}

void TDualChChartsForm::DetachSlot(int Slot, int ChartIndex) {
  if (ChartIndex < 0 || ChartIndex >= DualChChartCount) return;
  TChart* chart = Charts(ChartIndex);
  TDSPTeeItem* item = ItemOf(chart, Slot);
  if (!item) return;
  // The series is emptied and switched off, not deleted, so showing the slot again reuses it.
  if (TChartSeries* s = item->Series()) {
    s->Clear();
    s->SetActive(false);
  }
  if (auto* si = dynamic_cast<TSignalTeeItem*>(item)) si->SetInput(static_cast<TSignal*>(nullptr));
  else static_cast<TSpectrumTeeItem*>(item)->SetInput(static_cast<TSpectrum*>(nullptr));
  // Acts on the whole chart, not on the slot alone: hiding one of three shown slots ends marking
  // for the other two as well.
  DeactivateCursorTools(*chart);
}

void TDualChChartsForm::SetSlotShown(int Slot, int ChartIndex, bool Shown) {
  if (ChartIndex < 0 || ChartIndex >= DualChChartCount || Slot < 0 || Slot >= FChartHandling->SlotCount()) return;
  // The flag must be set before the refresh, because RefreshSlot reads it to choose between
  // showing and detaching.
  FChartHandling->SetSlotShown(ChartIndex, Slot, Shown);
  RefreshSlot(Slot, ChartIndex);
  UpdateControls();
}

bool TDualChChartsForm::SlotShown(int Slot, int ChartIndex) const {
  if (ChartIndex < 0 || ChartIndex >= DualChChartCount || Slot < 0 || Slot >= FChartHandling->SlotCount()) return false;
  return FChartHandling->GetSlotShown(ChartIndex, Slot);
}

void TDualChChartsForm::ShowSlotInAllCharts(int Slot) {
  // For a valid slot UpdateControls, and with it the host's OnControlsUpdate, runs once per chart,
  // so six times in a row.
  for (int chart = 0; chart < DualChChartCount; ++chart) SetSlotShown(Slot, chart, true);
}

// ---- Tool bars ----

void TDualChChartsForm::UpdateControls() {
  const int sel = SelectedSlot();
  auto spectrumBoxes = [&](int Index) {
    TChartControls& c = FCharts[static_cast<size_t>(Index)];
    ShowLogSpan(c.Chart, c.LogRangeBox);
    ShowPeakMarkMode(c.Chart, c.MarkBox);
    ShowSpectrumMarkType(c.Chart, c.MarksDisplayBox);
    // One box lists amplitude types and phase types. The part the chart displays decides which
    // group the entry is taken from; SpectrumTypeChosen makes the same split in the other
    // direction.
    if (static_cast<TSpectrumChart*>(c.Chart)->SpectrumPart() == sppAmplt) ShowSpectrumType(c.Chart, c.SpectrumTypeBox);
    else ShowPhaseType(c.Chart, c.SpectrumTypeBox);
    AttachSpectrumMarkTool(c.Chart, sel);
    UpdateNormalization(c.Chart, sel);
  };
  auto complexShown = [&](int Index) {
    TChartControls& c = FCharts[static_cast<size_t>(Index)];
    c.ComplexEntry->setVisible(static_cast<TSignalChart*>(c.Chart)->HasComplexInput());
  };
  // With no charts to act on, the boxes keep their contents, but UpdateActions and the host's
  // callback still run. The kind is tested per chart because the Signal/Spectrum page mixes both:
  // 4 is a spectrum chart and 5 a signal chart.
  if (const int upper = UpperChartOf(ViewMode()); upper >= 0)
    for (int i : {upper, upper + 1}) {
      if (IsSpectrumChartIndex(i)) {
        spectrumBoxes(i);
        continue;
      }
      ShowSignalMarkMode(Charts(i), FCharts[static_cast<size_t>(i)].MarkBox);
      AttachSignalMarkTool(Charts(i), sel);
      complexShown(i);
    }
  UpdateActions();
  if (OnControlsUpdate()) OnControlsUpdate()();
}

void TDualChChartsForm::UpdateActions() {
  // Covers all six charts, including those of pages that are not docked. It copies state from the
  // charts to the controls only, which is what lets the timer repeat it.
  const int sel = SelectedSlot();
  for (int i = 0; i < DualChChartCount; ++i) {
    TChartControls& c = FCharts[static_cast<size_t>(i)];
    TCursorMarkTool* tool = nullptr;
    if (IsSpectrumChartIndex(i)) tool = FindSpectrumMarkTool(c.Chart);
    else tool = FindSignalMarkTool(c.Chart);
    if (tool) {
      c.Marking->setChecked(tool->CursorActive());
      // Marking needs an active series to follow and a series for the marks. When the tool sits on
      // the series of a slot that has been detached, that series is inactive and the action is
      // greyed out.
      c.Marking->setEnabled(tool->Series() && tool->Series()->Active() && tool->MarkSeries());
    }
    const bool marking = c.Marking->isChecked();
    c.MarkBox->setEnabled(marking);
    // The controls below exist for spectrum charts only; for a signal chart their pointers are
    // null.
    if (!IsSpectrumChartIndex(i)) continue;
    // The first analyzer found speaks for the whole chart. With none, Log keeps its last state.
    for (int k = 0; k < c.Chart->ItemCount(); ++k)
      if (auto* a = dynamic_cast<TCustomSpectrumAnalyzer*>(GetChartSpectrum(c.Chart, k))) {
        c.Log->setChecked(a->Logarithmic());
        break;
      }
    c.LogRangeBox->setEnabled(c.Log->isChecked());
    c.MarksDisplayBox->setEnabled(marking);
    c.FilterPeak->setEnabled(marking);
    c.FilterPeaks->setEnabled(marking);
    if (auto* t = dynamic_cast<TSpectrumMarkTool*>(tool)) c.FilterPeak->setChecked(t->PeakFilterMode());
    // The measure actions follow the selected slot's spectrum; without one they keep their state.
    if (TStaticSpectrumAnalyzer* s = StaticAnalyzer(GetChartSpectrum(c.Chart, sel))) {
      c.MeasureFreq->setChecked(s->Peaks()->NormalizedFreq()->Active());
      c.MeasureAmplt->setChecked(s->Peaks()->NormalizedAmplt()->Active());
    }
  }
}

void TDualChChartsForm::PeakScaleReset(TChart* Chart) { ResetPeakScaleCommand(Chart); }

void TDualChChartsForm::ToggleLog(TChartControls& C) {
  // The action checked itself when triggered: its new state is the decibel display.
  const bool log = C.Log->isChecked();
  for (int k = 0; k < C.Chart->ItemCount(); ++k)
    if (auto* a = dynamic_cast<TSpectrumAnalyzer*>(GetChartSpectrum(C.Chart, k))) {
      a->SetLogarithmic(log);
      a->Recalculate();
    }
  // Peaks held by the axis tool were taken in the previous scale, linear or decibel, and would not
  // fit the new one, so they are dropped.
  for (int i = 0; i < C.Chart->ToolCount(); ++i)
    if (auto* t = dynamic_cast<TAxisScaleTool*>(C.Chart->Tools(i)); t && t->AxisScaleMode() == amPeakHold)
      t->ResetPeakHold();
  C.Chart->Invalidate();
  UpdateActions();
}

void TDualChChartsForm::ToggleMarking(TChartControls& C) {
  TCursorMarkTool* tool = nullptr;
  if (IsSpectrumChartIndex(IndexOf(C.Chart))) tool = FindSpectrumMarkTool(C.Chart);
  else tool = FindSignalMarkTool(C.Chart);
  // Without a series and a mark series the cursor is forced off instead of toggled. UpdateActions
  // then sets the action's check mark from the tool, so the two agree even when the click had no
  // effect.
  if (tool) tool->SetCursorActive(tool->Series() && tool->MarkSeries() ? !tool->CursorActive() : false);
  UpdateActions();
}

void TDualChChartsForm::FilterMode(TChartControls& C) {
  if (TSpectrumMarkTool* t = FindSpectrumMarkTool(C.Chart)) {
    // Toggles the tool's own mode and not the action's check mark, which UpdateActions then sets
    // from the tool. The interpolation method is set whichever way the mode goes.
    t->SetPeakFilterMode(!t->PeakFilterMode());
    if (TStaticSpectrumAnalyzer* s = StaticAnalyzer(t->GetSpectrum())) s->Peaks()->Interpolation()->SetMethod(imNumeric);
  }
  UpdateActions();
}

void TDualChChartsForm::MeasureAmplitude(TChartControls& C, bool Checked) {
  TStaticSpectrumAnalyzer* s = StaticAnalyzer(SetAmpltNormalization(C.Chart, SelectedSlot(), Checked));
  // The analyzer's state after the call decides, not Checked: the axis is rescaled only if the
  // normalisation is really active.
  if (s && s->Peaks()->NormalizedAmplt()->Active()) PeakScaleReset(C.Chart);
}

void TDualChChartsForm::MeasureFrequency(TChartControls& C, bool Checked) {
  TStaticSpectrumAnalyzer* s = StaticAnalyzer(SetFreqNormalization(C.Chart, SelectedSlot(), Checked));
  // Only the lower spectrum chart rescales after a frequency normalisation, as it always has.
  if (s && IndexOf(C.Chart) == 3 && s->Peaks()->NormalizedFreq()->Active()) PeakScaleReset(C.Chart);
}

void TDualChChartsForm::AfterMarkPeak(TChartControls& C) {
  RunGuarded([&] {
    // Runs after a peak has been marked: the normalisation of the selected slot is brought up to
    // date first, and the scale is reset only when an amplitude normalisation is active. A
    // frequency normalisation alone does not rescale here.
    TStaticSpectrumAnalyzer* s = StaticAnalyzer(UpdateNormalization(C.Chart, SelectedSlot()));
    if (s && s->Peaks()->NormalizedAmplt()->Active()) PeakScaleReset(C.Chart);
  });
}

void TDualChChartsForm::ShowReport(TChartControls& C, bool Shown) {
  if (C.ReportPanel) C.ReportPanel->setVisible(Shown);
}

void TDualChChartsForm::SpectrumTypeChosen(TChartControls& C) {
  const int index = C.SpectrumTypeBox->currentIndex();
  // Entries below FirstPhaseTypeIndex are cast straight to TSpectrumType, so the list must follow
  // that enumeration. Later entries count from zero again: entry FirstPhaseTypeIndex + 1 is phase
  // type 1.
  if (index < FirstPhaseTypeIndex) SetAmplitudeDisplay(C.Chart, static_cast<TSpectrumType>(index));
  else SetPhaseDisplay(C.Chart, index - FirstPhaseTypeIndex);
}

// ---- Series selection ----

void TDualChChartsForm::SeriesSelection(bool Upper) {
  const int upper = UpperChartOf(ViewMode());
  if (upper < 0) return;
  const int index = Upper ? upper : upper + 1;
  // In the Signal/Spectrum view the lower button gives index 5 and paired 4, the upper one index 4
  // and paired 5.
  const int paired = Upper ? upper + 1 : upper;
  SelectSeries(index, Charts(index), Charts(paired));
}

void TDualChChartsForm::SelectSeries(int ChartIndex, TChart* Chart, TChart* PairedChart) {
  if (!SlotList() || !Chart || ChartIndex < 0 || ChartIndex >= DualChChartCount) return;
  TSlotsToChartForm& f = *FSlotsToChart;
  // The dialog object is kept for the life of the form, so the rows of its last run have to go
  // first.
  f.ClearRows();
  f.LegendIsVisibleBox()->setChecked(Chart->LegendVisible());
  std::vector<int> listed;
  for (int32_t slot : SlotList()->ListedSlots()) {
    if (slot < 0 || slot >= SlotList()->Count()) continue;
    const TSlotItem* s = SlotList()->Items(slot);
    // A slot beyond the chart state's count is listed unticked, and the same test below ignores a
    // tick on it.
    const bool shown = slot < FChartHandling->SlotCount() && FChartHandling->GetSlotShown(ChartIndex, slot);
    f.AddRow(slot, s->Name(), s->FileName(), shown);
    listed.push_back(slot);
  }
  f.PairedColorsBox()->setVisible(true);
  // Up to here only the dialog has been filled, so cancelling leaves the chart as it was.
  if (!f.Execute()) return;
  for (int row = 0; row < f.RowCount(); ++row) {
    const int slot = f.RowSlot(row);
    // Only changed rows are applied: each SetSlotShown refreshes the slot and the controls, and
    // hiding one also turns off the chart's cursors.
    if (slot < FChartHandling->SlotCount() && f.RowChecked(row) != FChartHandling->GetSlotShown(ChartIndex, slot))
      SetSlotShown(slot, ChartIndex, f.RowChecked(row));
  }
  Chart->SetLegendVisible(f.LegendIsVisibleBox()->isChecked());
  // Must follow the loop above, since showing a slot may create its series and paints it in the
  // slot's own colour. Colours go from the paired chart to this one, and a slot without a series
  // in both is skipped. The next refresh of a shown slot brings back its own colour.
  if (f.PairedColorsBox()->isChecked() && PairedChart)
    for (int slot : listed) {
      TDSPTeeItem* mine = ItemOf(Chart, slot);
      TDSPTeeItem* theirs = ItemOf(PairedChart, slot);
      if (mine && theirs && mine->Series() && theirs->Series())
        ColourSeries(mine->Series(), theirs->Series()->SeriesColor());
    }
}

}  // namespace kalvo
