/*
 * Draws a line across the plot at FValue and lets the left button drag it. The setters and the
 * pen's callback invalidate the whole chart, and ChartAfterDraw then paints from the current
 * state. ChartMouse runs a drag as a small state machine on FDragging: a press that Near accepts
 * starts it, moves turn the pixel into a value for SetValue, and the release ends it.
 */
#include "visual/chart/tools/ColorLineTool.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "visual/chart/Chart.h"

namespace kalvo {

TColorLineTool::TColorLineTool(TComponent* AOwner) : TChartTool(AOwner), FPen(std::make_unique<TChartPen>()) {
  FPen->OnChange = [this](TObject*) { Repaint(); };
}

void TColorLineTool::DeclareProperties(TPropertyBuilder<TColorLineTool>& P) {
  P.Double("Value", &TColorLineTool::Value, &TColorLineTool::SetValue);
  P.Int("AxisSide", &TColorLineTool::AxisIndex, &TColorLineTool::SetAxisIndex, asLeft);
  P.Object("Pen", &TColorLineTool::Pen);
  P.Bool("AllowDrag", &TColorLineTool::AllowDrag, &TColorLineTool::SetAllowDrag, false);
}

void TColorLineTool::Repaint() {
  if (ParentChart()) ParentChart()->Invalidate();
}

void TColorLineTool::SetValue(double Value) {
  // An equal value costs no repaint, for instance while a drag is held at the end of the axis.
  // Values outside the axis range are stored as they are and merely not drawn.
  if (Value == FValue) return;
  FValue = Value;
  Repaint();
}

void TColorLineTool::SetAxis(TAxisSide Value) {
  if (Value == FAxis) return;
  FAxis = Value;
  Repaint();
}

void TColorLineTool::ChartAfterDraw(QPainter& Canvas, const TChartGeometry& Geometry) {
  const TAxisMap& map = Geometry.Map(FAxis);
  const double lo = std::min(map.Minimum(), map.Maximum()), hi = std::max(map.Minimum(), map.Maximum());
  // Written as a negated test so that a NaN value is rejected too.
  if (!(FValue >= lo && FValue <= hi) || !FPen->Visible()) return;
  const double at = map.ToPixel(FValue);
  const QRectF plot = Geometry.ClipRect();
  Canvas.save();
  Canvas.setClipRect(plot);
  QPen pen = FPen->ToQPen(Geometry.Scale);
  Canvas.setPen(pen);
  if (FAxis == asLeft || FAxis == asRight)
    Canvas.drawLine(QPointF(plot.left(), at), QPointF(plot.right(), at));
  else
    Canvas.drawLine(QPointF(at, plot.top()), QPointF(at, plot.bottom()));
  Canvas.restore();
}

// The caller must make sure that there is a parent chart, as ChartMouse does.
bool TColorLineTool::Near(int X, int Y) const {
  const TChartGeometry& g = ParentChart()->Geometry();
  const TAxisMap& map = g.Map(FAxis);
  const double lo = std::min(map.Minimum(), map.Maximum()), hi = std::max(map.Minimum(), map.Maximum());
  if (!(FValue >= lo && FValue <= hi) || !g.Plot.contains(X, Y)) return false;
  constexpr double kNear = 3;
  const double at = map.ToPixel(FValue);
  const bool vertical = FAxis == asLeft || FAxis == asRight;
  // The centre of the mouse pixel is compared: with the line at 100.2, rows 97 to 102 count as
  // near.
  return std::abs((vertical ? Y : X) + 0.5 - at) <= kNear;
}

bool TColorLineTool::ChartMouse(const TChartMouse& Mouse) {
  TChart* chart = ParentChart();
  if (!chart || !FAllowDrag) return false;
  const bool vertical = FAxis == asLeft || FAxis == asRight;
  switch (Mouse.Event) {
    case cmeDown:
      if (Mouse.Button != Qt::LeftButton || !Near(Mouse.X, Mouse.Y)) return false;
      FDragging = true;
      return true;
    case cmeMove: {
      if (!FDragging) {
        // The cursor changes only with no button held, so another drag passing over the line keeps
        // its own. Hovering returns false; only a drag claims the event.
        if (!Mouse.Buttons && Near(Mouse.X, Mouse.Y))
          chart->SetToolCursor(vertical ? Qt::SizeVerCursor : Qt::SizeHorCursor);
        return false;
      }
      // Along the axis, kept inside its range so that the line stays where it can be caught.
      const TAxisMap& map = chart->Geometry().Map(FAxis);
      const double v = map.ToValue((vertical ? Mouse.Y : Mouse.X) + 0.5);
      // On an axis from 0 to 10, a mouse position worth 12 gives 10. OnDragLine is called even
      // when this leaves the value unchanged.
      SetValue(std::clamp(v, std::min(map.Minimum(), map.Maximum()), std::max(map.Minimum(), map.Maximum())));
      chart->SetToolCursor(vertical ? Qt::SizeVerCursor : Qt::SizeHorCursor);
      if (OnDragLine) OnDragLine(this);
      return true;
    }
    case cmeUp:
      if (!FDragging) return false;
      // Cleared before the callback, so Dragging() is already false inside OnEndDragLine.
      FDragging = false;
      if (OnEndDragLine) OnEndDragLine(this);
      return true;
    default: return false;
  }
}

namespace {
struct TColorLineToolClass {
  TColorLineToolClass() { RegisterClasses({&TColorLineTool::StaticClass()}); }
  ~TColorLineToolClass() { UnRegisterClasses({&TColorLineTool::StaticClass()}); }
} ColorLineToolClass;
}  // namespace

}  // namespace kalvo
