/*
 * Draws each shown slot's orbit as a polar curve on one chart, together with a reference circle
 * that sets the radius scale. SetupView sizes the chart handling, the chart items and the
 * processing to the slot list, so that one index means the same slot in all three. New data enters
 * through ComputeSlotSignal, which stores the orbit in FProcessing; DrawOrbit then fetches it as
 * magnitude and angle. The radius edit is shared state: DrawOrbit raises it to hold the largest
 * peak, and its change handler redraws the circle and the axis range.
 */
#include "analyzer/views/OrbitalAnalysisForm.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "analyzer/chartforms/ChartCommands.h"
#include "analyzer/slots/Slots.h"
#include "analyzer/chartforms/SlotsToChartForm.h"
#include "platform/qt/EventSemantics.h"
#include "platform/qt/HandleException.h"
#include "visual/chart/AnalysisChart.h"
#include "visual/chart/VectorDrawing.h"
#include "visual/chart/editor/ChartEditor.h"
#include "visual/chart/series/PolarSeries.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {

namespace {

// Points of the reference circle: two full turns.
constexpr int kCirclePoints = 4096;

// Gives null for an index outside the chart's items, so callers can pass a slot the chart has no
// item for yet.
TSignalTeeItem* ItemOf(TSignalChart* Chart, int Slot) {
  TSignalTeeCollection* items = Chart->GetSignals();
  return Slot >= 0 && Slot < items->Count() ? items->GetItem(Slot) : nullptr;
}

}  // namespace

// Picks a ring spacing of 2 or 5 times a power of ten for an axis reaching V. For V = 110, e goes
// 22, 2.2, 0.22 and back to 2.2, leaving k = 1 and g = 10; 110 exceeds 10 * g, so the rings lie 50
// apart. For V = 60 the same g gives 20.
double OrbitRingIncrement(double V) {
  // Written as a negated comparison so that NaN is replaced by 1 as well as zero and negative
  // values.
  if (!(V > 0)) V = 1.0;
  double e = V / 5;
  int k = 0;
  while (e > 1) {
    e /= 10;
    ++k;
  }
  // Brings e back up after the loop above overshot below 1, and also serves V below 5, where k
  // goes negative: V = 1 gives e = 2, k = -1 and a spacing of 0.2.
  while (e < 1) {
    e *= 10;
    --k;
  }
  // e is now in [1, 10], or exactly 1 after an exact power of ten above 1 was divided down.
  if (e == 1 && k > 0) --k;
  // V = 50 shows the effect of the step back just above: e reaches exactly 1 with k = 1, k drops
  // to 0, g is 1 and the spacing becomes 5 instead of 20.
  const double g = std::pow(10.0, k);
  return V <= 10 * g ? 2 * g : 5 * g;
}

TOrbitalAnalysisForm::TOrbitalAnalysisForm()
    : TChartForm("TOrbitalAnalysisForm"),
      FChartHandling(std::make_unique<TChartHandling>(1)),
      FSlotsToChart(std::make_unique<TSlotsToChartForm>()),
      FProcessing(std::make_unique<TOrbitalProcessing>()) {
  // Must come before SetChart, because BuildPanel creates FChart.
  BuildPanel();
  FChartHandling->SetChart(0, FChart);
}

TOrbitalAnalysisForm::~TOrbitalAnalysisForm() {
  // The editor may still hold FChart from its last use, and the chart is a child of the panel, so
  // the editor goes first.
  FChartEditor.reset();
  delete FPanel.data();
}

QWidget* TOrbitalAnalysisForm::Panel() const { return FPanel; }

void TOrbitalAnalysisForm::BuildPanel() {
  FPanel = new QWidget;
  SetActionOwner(FPanel);
  FPanel->setObjectName("SignalSpectrumPanel");
  auto* layout = new QVBoxLayout(FPanel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FToolBar = new QToolBar(FPanel);
  FToolBar->setObjectName("OrbitalToolBar");
  FToolBar->setIconSize(QSize(18, 18));
  FToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  layout->addWidget(FToolBar);

  FChart = new TSignalChart(nullptr);
  FChart->SetName("Chart");
  FChart->setObjectName("Chart");
  FChart->setParent(FPanel);
  FChart->SetTitle("Orbital analysis");
  FChart->SetComplexSignalPart(cspReal);
  FChart->SetLegendVisible(true);
  FChart->SetAntiAlias(true);
  // The polar series draw their own rings, spokes and labels; the rectangular axes stay hidden
  // and only carry the radius range.
  for (TAxisSide side : {asLeft, asBottom, asRight, asTop}) {
    FChart->Axis(side).SetVisible(false);
    FChart->Axis(side).SetGridVisible(false);
  }
  FChart->BottomAxis().SetValueFormat("0.######");
  FChart->SetAllowZoom(false);
  FChart->SetAllowPanning(false);
  layout->addWidget(FChart, 1);

  FCircleSeries = new TPolarSeries(FChart);
  FCircleSeries->SetName("CircleSeries");
  FCircleSeries->SetParentChart(FChart);
  FCircleSeries->SetShowInLegend(false);
  FCircleSeries->SetSeriesColor(0x00808080);
  FCircleSeries->SetCircled(true);
  // Degrees between spokes: 24 of them in a full turn.
  FCircleSeries->SetAngleIncrement(15);
  FCircleSeries->SetCircleLabels(true);
  FCircleSeries->SetCloseCircle(false);

  FChartEditor = std::make_unique<TChartEditor>(nullptr);
  FChartEditor->SetTitle("Editing orbital chart...");

  QToolBar* bar = FToolBar;
  AddToolAction(bar, {"SeriesSelectionAction", "Series", "Select series to draw on the chart"}, GlyphIcon(gList),
                [this] { SelectSeries(0, FChart); });
  bar->addSeparator();
  AddToolAction(bar, {"ChartActionCopyWMF", "Copy", "Copy chart to clipboard"}, GlyphIcon(gCopy),
                [this] { CopyChartCommand(FChart); });
  AddToolAction(bar, {"ChartActionSave", "Save", "Save chart as image"}, GlyphIcon(gSave),
                [this] { SaveChartCommand(FChart); });
  AddToolAction(bar, {"ChartActionPrint", "Print", "Print chart"}, GlyphIcon(gPrint),
                [this] { PrintChartCommand(FChart, FPanel); });
  AddToolAction(bar, {"ChartActionEditor", "Edit", "Edit chart"}, GlyphIcon(gEdit), [this] {
    FChartEditor->SetChart(FChart);
    FChartEditor->Execute();
  });
  bar->addSeparator();
  AddToolAction(bar, {"ResetPeakScaleAction", "Reset peak scale...", "Resets peak scaled circle"}, GlyphIcon(gReset),
                [this] { ResetPeakScale(); });
  // This toggle and the interpolation one change the computed orbit, not just its look, so both
  // recompute the slots instead of only redrawing them.
  FDataFormatAction = AddToolAction(
      bar,
      {"DataFormatAction", "X + jY",
       "Use two channels for input data. First is current and second is next in the same file.", true},
      LetterIcon("XY"), [this] { RecomputeAll(); });
  FInterpolationAction =
      AddToolAction(bar, {"InterpolationAction", "Interpolation", "Interpolate signal by 4x", true}, LetterIcon("4x"),
                    [this] { RecomputeAll(); });
  bar->addSeparator();
  FDrawCircleAction = AddToolAction(bar, {"DrawCircleAction", "Circle", "Draw a circle with specified radius", true},
                                    GlyphIcon(gCircle), [this] { DrawCircleToggled(); });
  FDrawCircleAction->setChecked(true);
  auto* radiusLabel = new QLabel(" Radius ");
  radiusLabel->setObjectName("CircleRadiusLabel");
  FToolBar->addWidget(radiusLabel);
  FCircleRadiusEdit = new TKalFloatEdit;
  FCircleRadiusEdit->SetName("CircleRadiusEdit");
  FCircleRadiusEdit->setToolTip("Radius of the circle");
  FCircleRadiusEdit->SetMinValue("0");
  FCircleRadiusEdit->SetMaxValue("1E308");
  FCircleRadiusEdit->SetIncrement("10");
  FCircleRadiusEdit->SetReFormat("0.00#;-0.00#");
  FCircleRadiusEdit->SetScientific(true);
  FCircleRadiusEdit->SetPosition(1);
  FCircleRadiusEdit->setFixedWidth(110);
  FToolBar->addWidget(FCircleRadiusEdit);

  // Bound after the edit is configured, so the starting position of 1 does not run this handler.
  // Later changes of the radius redraw the circle here.
  BindChange(FCircleRadiusEdit, [this] { RunGuarded([&] { DrawCircle(); }); });
}

int TOrbitalAnalysisForm::SlotCount() const { return SlotList() ? SlotList()->Count() : 0; }

// Checks the list and the chart handling separately: the latter is sized in SetupView, and a list
// that grows afterwards would be longer than the flags.
bool TOrbitalAnalysisForm::SlotInRange(int Slot) const {
  return SlotList() && Slot >= 0 && Slot < SlotList()->Count() && Slot < FChartHandling->SlotCount();
}

// Null when the slot has no item, when its item has no series yet, or when the series is not a
// polar one.
TPolarSeries* TOrbitalAnalysisForm::SlotSeries(int Slot) const {
  TSignalTeeItem* item = ItemOf(FChart, Slot);
  return item ? dynamic_cast<TPolarSeries*>(item->Series()) : nullptr;
}

// ---- View set-up ----

void TOrbitalAnalysisForm::SetupView(TViewMode, TViewHost& Host) { SetupView(Host, SlotList()); }

void TOrbitalAnalysisForm::SetupView(TViewHost& Host, TSlotList* Slots) {
  SetViewMode(vmOrbital);
  Host.DockViewPanel(FPanel);
  FPanel->show();
  // The list has to be set before SlotCount is read, since every size below comes from it.
  SetSlotList(Slots);
  const int n = SlotCount();
  FChartHandling->SetSlotCount(n);
  // Items are removed and added at the end only, so the remaining ones keep their slot index.
  TSignalTeeCollection* items = FChart->GetSignals();
  while (items->Count() > n) items->Delete(items->Count() - 1);
  while (items->Count() < n) items->Add();
  FProcessing->SetSlotCount(n);
  for (TAxisSide side : {asLeft, asBottom, asRight, asTop}) {
    // Pins the centre of the plot to radius 0; switching the circle off later frees only the
    // maximum.
    FChart->Axis(side).SetAutomaticMinimum(false);
    FChart->Axis(side).SetMinimum(0);
  }
  DrawCircle();
  for (int slot = 0; slot < n; ++slot) {
    items->GetItem(slot)->SetCaption(SlotList()->Items(slot)->Name());
    ClearSlotSeries(slot);
  }
  // Draws the orbits FProcessing already holds and computes none; a slot's new data needs
  // ComputeSlotSignal.
  RefreshAll();
}

void TOrbitalAnalysisForm::RefreshAll() {
  for (int slot = 0; slot < SlotCount() && slot < FChartHandling->SlotCount(); ++slot) {
    if (FChartHandling->GetSlotShown(0, slot)) DrawOrbit(slot);
    else ClearSlotSeries(slot);
  }
  // One notification for the whole pass, not one per slot.
  NotifyChange();
}

void TOrbitalAnalysisForm::NotifyChange() {
  if (FOnChange) FOnChange();
}

void TOrbitalAnalysisForm::ShowSlot(int Slot) {
  // Sets the flag only: nothing is drawn and no change is reported until a later draw or refresh.
  if (SlotInRange(Slot)) FChartHandling->SetSlotShown(0, Slot, true);
}

void TOrbitalAnalysisForm::SetSlotShown(int Slot, bool Shown) {
  if (!SlotInRange(Slot)) return;
  FChartHandling->SetSlotShown(0, Slot, Shown);
  // DrawOrbit reads the flag just stored, so for a slot with valid data the same call draws or
  // clears the curve.
  DrawOrbit(Slot);
  NotifyChange();
}

void TOrbitalAnalysisForm::SetSlotShown(int Slot, int ChartIndex, bool Shown) {
  if (ChartIndex == 0) SetSlotShown(Slot, Shown);
}

bool TOrbitalAnalysisForm::SlotShown(int Slot, int ChartIndex) const {
  if (ChartIndex != 0 || Slot < 0) return false;
  // A slot the chart handling does not cover yet counts as shown: with 8 slots covered, slot 8
  // gives true.
  return Slot >= FChartHandling->SlotCount() || FChartHandling->GetSlotShown(0, Slot);
}

void TOrbitalAnalysisForm::ClearSlotSeries(int Slot) {
  if (TPolarSeries* s = SlotSeries(Slot)) {
    s->Clear();
    s->SetActive(false);
  }
}

// ---- Orbit signals ----

void TOrbitalAnalysisForm::ComputeSlotSignal(int Slot) {
  if (!SlotList() || Slot < 0 || Slot >= SlotList()->Count() || Slot >= FProcessing->SlotCount()) return;
  TSlotItem& slot = *SlotList()->Items(Slot);
  if (!slot.HasValidData()) {
    FProcessing->ClearOrbit(Slot);
    return;
  }
  // DrawOrbit colours the series only while the slot is shown; doing it here keeps a hidden slot's
  // series in the slot's colour too.
  if (TSignalTeeItem* item = ItemOf(FChart, Slot); item && item->Series()) item->Series()->SetSeriesColor(slot.Color());
  // The result stays in FProcessing under the slot index, so hiding and showing the slot again
  // needs no new computation.
  FProcessing->ComputeOrbit(Slot, slot, FDataFormatAction->isChecked(), FInterpolationAction->isChecked());
  DrawOrbit(Slot);
}

void TOrbitalAnalysisForm::RecomputeAll() {
  for (int slot = 0; slot < SlotCount(); ++slot) ComputeSlotSignal(slot);
}

// ---- Drawing ----

void TOrbitalAnalysisForm::DrawOrbit(int Slot) {
  if (!SlotInRange(Slot) || Slot >= FProcessing->SlotCount()) return;
  const TSlotItem& slot = *SlotList()->Items(Slot);
  if (!slot.HasValidData()) return;
  if (!FChartHandling->GetSlotShown(0, Slot)) {
    ClearSlotSeries(Slot);
    return;
  }
  TSignalTeeItem* item = ItemOf(FChart, Slot);
  if (!item) return;
  // The series is made at the first draw of the slot and then reused, with its colour and title
  // refreshed from the slot at each draw.
  if (!item->Series()) {
    auto* series = new TPolarSeries(FChart);
    series->SetName(FChart->Name() + "_Slot" + std::to_string(Slot));
    series->SetParentChart(FChart);
    series->SetPointerVisible(false);
    series->SetCloseCircle(false);
    series->SetCircled(true);
    series->SetCircleLabels(true);
    item->SetSeries(series);
  }
  // An unchecked cast, unlike the one in SlotSeries: the items of this chart must hold nothing but
  // TPolarSeries.
  auto* series = static_cast<TPolarSeries*>(item->Series());
  series->SetActive(true);
  series->SetSeriesColor(slot.Color());
  item->SetCaption(slot.Name());
  series->SetTitle(item->Caption());

  auto [magnitude, angle] = CreateTemps<TVec, TVec>();
  if (!FProcessing->OrbitPoints(Slot, *magnitude, *angle)) {
    series->Clear();
    series->SetActive(false);
    return;
  }
  // An empty orbit counts as peak 0, so Max is not asked of an empty vector and the held radius
  // stays.
  const TSample largest = magnitude->Length() > 0 ? magnitude->Max() : 0;
  // Peak hold with a 10% margin: the radius can grow here but not shrink. With a radius of 1, a
  // peak of 20 raises it to 22; a following peak of 15 asks for 16.5 and leaves 22.
  const TSample held = std::max(static_cast<TSample>(1.1) * largest, FCircleRadiusEdit->Position());
  if (held != FCircleRadiusEdit->Position()) FCircleRadiusEdit->SetPosition(held);
  // The angle goes in as X and the magnitude as Y, as the polar series expects; DrawCircle passes
  // them in the same order.
  DrawVectorXY(*angle, *magnitude, *series, false);
}

// The pointer comparison comes first on purpose: the name is read only once FCircleSeries is known
// to be among the chart's series, so a pointer to a series that is gone is not dereferenced. Null
// means the chart has no such polar series.
TPolarSeries* TOrbitalAnalysisForm::CircleSeries() const {
  // A chart read back from a settings file holds a new circle series: it is found by its name.
  for (int i = 0; i < FChart->SeriesCount(); ++i)
    if (FChart->Series(i) == FCircleSeries && FCircleSeries->Name() == "CircleSeries") return FCircleSeries;
  FCircleSeries = nullptr;
  for (int i = 0; i < FChart->SeriesCount(); ++i)
    if (FChart->Series(i)->Name() == "CircleSeries") FCircleSeries = dynamic_cast<TPolarSeries*>(FChart->Series(i));
  return FCircleSeries;
}

void TOrbitalAnalysisForm::DrawCircle() {
  TPolarSeries* circle = CircleSeries();
  if (!circle) return;
  // Without the circle the axis maximum follows the data again, while the minimum stays at 0.
  if (!FDrawCircleAction->isChecked()) {
    circle->Clear();
    for (TAxisSide side : {asLeft, asBottom, asRight, asTop}) FChart->Axis(side).SetAutomaticMaximum(true);
    return;
  }
  const double radius = FCircleRadiusEdit->Position();
  auto [z, magnitude, angle] = CreateTemps<TVec, TVec, TVec>();
  z->Size(kCirclePoints, true);
  for (int i = 0; i < kCirclePoints; ++i) {
    // The 4 * pi spans both turns: 2048 points per turn, about 0.176 degrees apart. Each point has
    // magnitude 1, so multiplying by the radius below puts them all on the circle.
    const double t = i * 4 * std::numbers::pi / kCirclePoints;
    z->CValues()[i] = TCplx{static_cast<TSample>(std::sin(t)), static_cast<TSample>(std::cos(t))};
  }
  z->CartToPolar(*magnitude, *angle);
  // CartToPolar gives radians, while the polar series takes its angles in degrees.
  angle->Mul(static_cast<TSample>(180 / std::numbers::pi));
  magnitude->Mul(static_cast<TSample>(radius));
  // Leaves 10% of space outside the circle: a radius of 10 gives an axis up to 11 and rings every
  // 5.
  double v = 1.1 * radius;
  if (v <= 0) v = 1.0;
  // The axes run from the centre (0) to V; a radius of 0 shows the range up to 1, not an empty
  // one.
  for (TAxisSide side : {asLeft, asBottom, asRight, asTop}) FChart->Axis(side).SetMinMax(0, v);
  circle->SetRadiusIncrement(OrbitRingIncrement(v));
  DrawVectorXY(*angle, *magnitude, *circle, false);
}

void TOrbitalAnalysisForm::RestartPeakHold() {
  // Blocks the edit's signals so that the reset does not redraw the circle; the old scale stays
  // visible until the next draw, whose peak starts the hold afresh.
  const QSignalBlocker quiet(FCircleRadiusEdit);
  FCircleRadiusEdit->SetPosition(0);
}

void TOrbitalAnalysisForm::DrawCircleToggled() {
  DrawCircle();
  // DrawCircle fills or empties the points but leaves the active state alone, so it is set here.
  // The series is looked up again because it can be null.
  if (TPolarSeries* circle = CircleSeries()) circle->SetActive(FDrawCircleAction->isChecked());
}

void TOrbitalAnalysisForm::ResetPeakScale() {
  // Unlike RestartPeakHold, this lets the change handler run, so the axis first falls back to the
  // range 0 to 1. Redrawing the selected slot then sets the new scale: a peak of 20 gives a radius
  // of 22. Other shown slots add their peaks when they are next drawn.
  FCircleRadiusEdit->SetPosition(0);
  if (SlotList() && SlotList()->SelectedIndex() >= 0) DrawOrbit(SlotList()->SelectedIndex());
}

// ---- Series selection ----

void TOrbitalAnalysisForm::SelectSeries(int ChartIndex, TChart* Chart) {
  if (!SlotList() || !Chart || ChartIndex != 0) return;
  TSlotsToChartForm& f = *FSlotsToChart;
  f.ClearRows();
  f.LegendIsVisibleBox()->setChecked(Chart->LegendVisible());
  for (int32_t slot : SlotList()->ListedSlots()) {
    // The listed numbers are checked against the list, as Items is about to be indexed with them.
    if (slot < 0 || slot >= SlotList()->Count()) continue;
    const TSlotItem* s = SlotList()->Items(slot);
    const bool shown = slot < FChartHandling->SlotCount() && FChartHandling->GetSlotShown(ChartIndex, slot);
    f.AddRow(slot, s->Name(), s->FileName(), shown);
  }
  // This form has a single chart, so there is no partner to share colours with.
  f.PairedColorsBox()->setVisible(false);
  // Cancelling leaves the slots and the legend as they were, since nothing has been applied up to
  // here.
  if (!f.Execute()) return;
  for (int row = 0; row < f.RowCount(); ++row) {
    const int slot = f.RowSlot(row);
    // Only rows whose check differs from the stored flag are applied, because each SetSlotShown
    // call redraws the slot and notifies the listener.
    if (slot < FChartHandling->SlotCount() && f.RowChecked(row) != FChartHandling->GetSlotShown(ChartIndex, slot))
      SetSlotShown(slot, f.RowChecked(row));
  }
  Chart->SetLegendVisible(f.LegendIsVisibleBox()->isChecked());
}

}  // namespace kalvo
