/*
 * Draws a vertical line at FXValue of the bottom axis in the chart's overlay, so that moving it
 * does not need the series painted again. SetXValue invalidates the strips LineRect gives for the
 * old and the new position, and ChartDrawOverlay paints the line. Both must place it in the same
 * pixel column, or traces would remain.
 */
#include "visual/chart/tools/CursorTool.h"

#include <QPainter>
#include <cmath>

#include "visual/chart/Chart.h"

namespace kalvo {

TCursorTool::TCursorTool(TComponent* AOwner) : TChartTool(AOwner), FPen(std::make_unique<TChartPen>()) {
  FPen->SetColor(clRed);
  FPen->OnChange = [this](TObject*) { Repaint(); };
}

void TCursorTool::DeclareProperties(TPropertyBuilder<TCursorTool>& P) {
  P.Double("XValue", &TCursorTool::XValue, &TCursorTool::SetXValue);
  P.Object("Pen", &TCursorTool::Pen);
}

QRect TCursorTool::LineRect() const {
  const TChart* chart = ParentChart();
  if (!chart || !Active() || !FPen->Visible()) return {};
  const TChartGeometry& g = chart->Geometry();
  const TAxisMap& map = g.Map(asBottom);
  const double lo = std::min(map.Minimum(), map.Maximum()), hi = std::max(map.Minimum(), map.Maximum());
  if (!(FXValue >= lo && FXValue <= hi)) return {};
  const int x = static_cast<int>(std::floor(map.ToPixel(FXValue)));
  // One column is added on each side as a margin: width 1 gives a strip of 3 columns, width 3 one
  // of 5.
  const int half = FPen->Width() / 2 + 1;
  return QRect(x - half, g.Plot.top(), 2 * half + 1, g.Plot.height());
}

void TCursorTool::Repaint() {
  if (ParentChart()) ParentChart()->InvalidateOverlay(LineRect());
}

void TCursorTool::SetXValue(double Value) {
  if (Value == FXValue) return;
  // Must be taken before FXValue changes, since LineRect reads the current value.
  const QRect old = LineRect();
  FXValue = Value;
  if (!ParentChart()) return;
  // Only the columns of the old and the new line are painted again.
  const QRect now = LineRect();
  // An empty rectangle means that no line shows at that position, so there is nothing to repaint.
  if (!old.isEmpty()) ParentChart()->InvalidateOverlay(old);
  if (!now.isEmpty()) ParentChart()->InvalidateOverlay(now);
}

void TCursorTool::ChartDrawOverlay(QPainter& Canvas, const TChartGeometry& Geometry) {
  const TAxisMap& map = Geometry.Map(asBottom);
  const double lo = std::min(map.Minimum(), map.Maximum()), hi = std::max(map.Minimum(), map.Maximum());
  if (!(FXValue >= lo && FXValue <= hi) || !FPen->Visible()) return;
  // Pixel 120.7 puts the line at 120.5, the middle of column 120, which is also the centre of
  // LineRect's strip.
  const double at = std::floor(map.ToPixel(FXValue)) + 0.5;
  const QRectF plot = Geometry.ClipRect();
  Canvas.save();
  Canvas.setClipRect(plot);
  Canvas.setPen(FPen->ToQPen(Geometry.Scale));
  Canvas.drawLine(QPointF(at, plot.top()), QPointF(at, plot.bottom()));
  Canvas.restore();
}

namespace {
struct TCursorToolClass {
  TCursorToolClass() { RegisterClasses({&TCursorTool::StaticClass()}); }
  ~TCursorToolClass() { UnRegisterClasses({&TCursorTool::StaticClass()}); }
} CursorToolClass;
}  // namespace

}  // namespace kalvo
