#include "visual/chart/tools/ColorLineTool.h"

#include <QPainter>

#include "visual/chart/Chart.h"

namespace kalvo {

TColorLineTool::TColorLineTool(TComponent* AOwner) : TChartTool(AOwner), FPen(std::make_unique<TChartPen>()) {
  FPen->OnChange = [this](TObject*) { Repaint(); };
}

void TColorLineTool::DeclareProperties(TPropertyBuilder<TColorLineTool>& P) {
  P.Double("Value", &TColorLineTool::Value, &TColorLineTool::SetValue);
  P.Int("AxisSide", &TColorLineTool::AxisIndex, &TColorLineTool::SetAxisIndex, asLeft);
  P.Object("Pen", &TColorLineTool::Pen);
}

void TColorLineTool::Repaint() {
  if (ParentChart()) ParentChart()->Invalidate();
}

void TColorLineTool::SetValue(double Value) {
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

namespace {
struct TColorLineToolClass {
  TColorLineToolClass() { RegisterClasses({&TColorLineTool::StaticClass()}); }
  ~TColorLineToolClass() { UnRegisterClasses({&TColorLineTool::StaticClass()}); }
} ColorLineToolClass;
}  // namespace

}  // namespace kalvo
