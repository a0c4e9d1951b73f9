/*
 * Builds and tears down the chart, keeps its lists of series and tools, and changes axis ranges
 * for zoom, pan and undo. The lists hold plain pointers, each paired with a back-pointer in the
 * series or tool, and adding, removing and destruction keep both sides in step. Zoom and pan turn
 * pixels into values through the axes, so they work on the last screen layout. The first of them
 * saves the state of the axes, which UndoZoom restores and then drops.
 */
#include "visual/chart/Chart.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"

namespace kalvo {

TChart::TChart(TComponent* AOwner, QWidget* Parent) : QWidget(Parent), TComponent(AOwner) {
  // The axis accessors dereference these without a check, so all four must exist from here on.
  // Each axis keeps a pointer to the chart and invalidates it when a setting changes.
  for (TAxisSide side : {asLeft, asBottom, asRight, asTop}) FAxes[side] = std::make_unique<TChartAxis>(this, side);
  // Tools see the mouse also without a button held (cursor previews).
  setMouseTracking(true);
  // Every paint covers its whole region: Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TChart::~TChart() {
  // Owned series and tools go while the chart can still take them out of its lists.
  Destroying();
  DestroyComponents();
  // What is still listed belongs to other owners and outlives the chart, so its back-pointer must
  // not dangle. The fields are cleared directly because RemoveSeries would erase from the list
  // being walked.
  for (TChartSeries* s : FSeries) s->FParentChart = nullptr;
  for (TChartTool* t : FTools) {
    t->FParentChart = nullptr;
    t->ChartDetached();
  }
  FSeries.clear();
  FTools.clear();
}

void TChart::DeclareProperties(TPropertyBuilder<TChart>& P) {
  P.String("Title", &TChart::Title, &TChart::SetTitle);
  P.Enum("BevelOuter", &TChart::BevelOuter, &TChart::SetBevelOuter, bvLowered);
  P.Int("Color", &TChart::Color, &TChart::SetColor, clWhite);
  P.Bool("View3D", &TChart::View3D, &TChart::SetView3D, false);
  P.Bool("LegendVisible", &TChart::LegendVisible, &TChart::SetLegendVisible, true);
  P.Bool("AntiAlias", &TChart::AntiAlias, &TChart::SetAntiAlias, false);
  P.Bool("AllowZoom", &TChart::AllowZoom, &TChart::SetAllowZoom, true);
  P.Enum("ZoomDirection", &TChart::ZoomDirection, &TChart::SetZoomDirection, tzdBoth);
  P.Bool("AllowPanning", &TChart::AllowPanning, &TChart::SetAllowPanning, true);
  P.Object("LeftAxis", &TChart::GetLeftAxis);
  P.Object("BottomAxis", &TChart::GetBottomAxis);
  P.Object("RightAxis", &TChart::GetRightAxis);
  P.Object("TopAxis", &TChart::GetTopAxis);
}

void TChart::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (TChartSeries* s : FSeries) Proc(s);
  for (TChartTool* t : FTools) Proc(t);
}

// Deletes each series whoever owns it, unlike ClearTools.
void TChart::FreeAllSeries() {
  while (!FSeries.empty()) delete FSeries.back();  // a freed series leaves the list
}

void TChart::ClearTools() {
  while (!FTools.empty()) {
    TChartTool* t = FTools.back();
    // Another component's tool is only detached and stays alive. Either branch must shorten the
    // list, or the loop would not end.
    if (t->Owner() == this)
      delete t;
    else
      RemoveTool(t);
  }
}

void TChart::SetDepthPercent(int Value) {
  // Out-of-range values are clamped, not refused: 60 is stored as 45 and -5 as 0.
  FDepthPercent = std::clamp(Value, 0, 45);
  Invalidate();
}

void TChart::SetDepthTitle(const std::string& Value) {
  FDepthTitle = Value;
  Invalidate();
}

void TChart::SetTitle(const std::string& Value) {
  FTitle = Value;
  Invalidate();
}

void TChart::SetColor(TColor Value) {
  FColor = Value;
  Invalidate();
}

void TChart::SetBevelOuter(TBevelCut Value) {
  FBevelOuter = Value;
  Invalidate();
}

void TChart::SetLegendVisible(bool Value) {
  FLegendVisible = Value;
  Invalidate();
}

void TChart::SetAntiAlias(bool Value) {
  FAntiAlias = Value;
  Invalidate();
}

TChartSeries* TChart::Series(int Index) const {
  if (Index < 0 || Index >= SeriesCount()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  return FSeries[static_cast<size_t>(Index)];
}

void TChart::AddSeries(TChartSeries* ASeries) {
  if (!ASeries || ASeries->FParentChart == this) return;
  // The old chart must let go first, since its RemoveSeries sets FParentChart to null and would
  // wipe the new value if it ran later.
  if (ASeries->FParentChart) ASeries->FParentChart->RemoveSeries(ASeries);
  FSeries.push_back(ASeries);
  ASeries->FParentChart = this;
  Invalidate();
}

void TChart::RemoveSeries(TChartSeries* ASeries) {
  auto it = std::find(FSeries.begin(), FSeries.end(), ASeries);
  if (it == FSeries.end()) return;
  FSeries.erase(it);
  ASeries->FParentChart = nullptr;
  Invalidate();
}

TChartTool* TChart::Tools(int Index) const {
  if (Index < 0 || Index >= ToolCount()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  return FTools[static_cast<size_t>(Index)];
}

void TChart::AddTool(TChartTool* ATool) {
  if (!ATool || ATool->FParentChart == this) return;
  if (ATool->FParentChart) ATool->FParentChart->RemoveTool(ATool);
  FTools.push_back(ATool);
  ATool->FParentChart = this;
  Invalidate();
}

void TChart::RemoveTool(TChartTool* ATool) {
  auto it = std::find(FTools.begin(), FTools.end(), ATool);
  if (it == FTools.end()) return;
  FTools.erase(it);
  ATool->FParentChart = nullptr;
  // Called once the tool is out of the list and has no parent, the same state it sees when the
  // chart is destroyed.
  ATool->ChartDetached();
  Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Zoom and pan

void TChart::SaveZoomUndo() {
  // Later zooms and pans keep the first snapshot, so one undo goes back past all of them.
  if (FZoomUndo) return;
  FZoomUndo = std::make_unique<std::array<TAxisState, 4>>();
  for (size_t i = 0; i < FAxes.size(); ++i) {
    const TChartAxis& a = *FAxes[i];
    (*FZoomUndo)[i] = {a.Minimum(), a.Maximum(), a.AutomaticMinimum(), a.AutomaticMaximum()};
  }
}

void TChart::ZoomRect(const QRect& R) {
  const QRect r = R.normalized();
  // Returning before the snapshot keeps Zoomed() false for an empty rectangle.
  if (r.width() < 1 || r.height() < 1) return;
  SaveZoomUndo();
  for (auto& axis : FAxes) {
    if (FZoomDirection != tzdBoth && axis->Horizontal() != (FZoomDirection == tzdHorizontal)) continue;
    const double a = axis->Horizontal() ? axis->CalcPosPoint(r.left()) : axis->CalcPosPoint(r.top());
    const double b = axis->Horizontal() ? axis->CalcPosPoint(r.right()) : axis->CalcPosPoint(r.bottom());
    // The left or top pixel may hold the larger value, as on an axis that is not inverted and runs
    // upwards, hence the ordering. SetMinMax also turns the automatic ends off.
    axis->SetMinMax(std::min(a, b), std::max(a, b));
  }
  if (OnZoom) OnZoom(this);
}

void TChart::PanBy(int Dx, int Dy) {
  if (Dx == 0 && Dy == 0) return;
  SaveZoomUndo();
  for (auto& axis : FAxes) {
    const int d = axis->Horizontal() ? Dx : Dy;
    // The values now at the ends are those that were d pixels before them.
    const double a = axis->CalcPosPoint(axis->IStartPos() - d);
    // For example, a linear axis over pixels 100 to 300 showing 0 to 10, panned by 20, reads
    // pixels 80 and 280 and then shows -1 to 9.
    const double b = axis->CalcPosPoint(axis->IEndPos() - d);
    axis->SetMinMax(std::min(a, b), std::max(a, b));
  }
  if (OnScroll) OnScroll(this);
}

void TChart::UndoZoom() {
  if (!FZoomUndo) return;
  for (size_t i = 0; i < FAxes.size(); ++i) {
    const TAxisState& s = (*FZoomUndo)[i];
    TChartAxis& a = *FAxes[i];
    // This must come before the flags are restored, because SetMinMax clears both and an automatic
    // axis would otherwise stay fixed.
    a.SetMinMax(s.Minimum, s.Maximum);
    a.SetAutomaticMinimum(s.AutomaticMinimum);
    a.SetAutomaticMaximum(s.AutomaticMaximum);
  }
  // Dropped before the event, so a handler sees Zoomed() false and the next zoom takes a new
  // snapshot.
  FZoomUndo.reset();
  if (OnUndoZoom) OnUndoZoom(this);
}

}  // namespace kalvo
