/*
 * Holds the pen, gradient and brush settings of a chart and turns them into Qt pens and brushes
 * when something is drawn. Setters store the value, limited to its range where it has one, and
 * then call Changed, which passes the object to its OnChange handler. A brush owns its gradient
 * and listens to it, so a change in the gradient reaches the brush's listener as a change of the
 * brush. Colours become Qt colours through TransparentColor, which adds the alpha.
 */
#include "visual/chart/ChartStyle.h"

#include <algorithm>
#include <cmath>

#include <QLinearGradient>
#include <QPainter>

namespace kalvo {

namespace {

int Percent(int Value) { return std::clamp(Value, 0, 100); }

}  // namespace

// Transparency runs from 0 (opaque, alpha 255) to 100 (alpha 0), and values outside are clamped.
// For 25 the alpha is 255 * 75 / 100 = 191.25, rounded to 191; for 50 it is 127.5, rounded to 128.
QColor TransparentColor(TColor Color, int Transparency) {
  QColor c = ToQColor(Color);
  c.setAlpha(static_cast<int>(std::lround(255 * (100 - Percent(Transparency)) / 100.0)));
  return c;
}

// ---- TChartPen

void TChartPen::DeclareProperties(TPropertyBuilder<TChartPen>& P) {
  P.Int("Color", &TChartPen::Color, &TChartPen::SetColor, clBlack);
  P.Int("Width", &TChartPen::Width, &TChartPen::SetWidth, 1);
  P.Enum("Style", &TChartPen::Style, &TChartPen::SetStyle, psSolid);
  P.Bool("Visible", &TChartPen::Visible, &TChartPen::SetVisible, true);
  P.Int("Transparency", &TChartPen::Transparency, &TChartPen::SetTransparency, 0);
}

// Copies the fields directly instead of through the setters, so the listener hears of one change,
// not five. A Source of another class, or nil, is left to TPersistent.
void TChartPen::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TChartPen*>(Source);
  if (!s) return TPersistent::Assign(Source);
  FColor = s->FColor;
  FWidth = s->FWidth;
  FStyle = s->FStyle;
  FVisible = s->FVisible;
  FTransparency = s->FTransparency;
  Changed();
}

// Called by the setters even when the new value equals the old one; without a handler nothing
// happens.
void TChartPen::Changed() {
  if (OnChange) OnChange(this);
}

void TChartPen::SetColor(TColor Value) {
  FColor = Value;
  Changed();
}

void TChartPen::SetWidth(int Value) {
  // Zero and negative widths become 1; a pen is hidden through Visible, psClear or clNone instead.
  FWidth = std::max(1, Value);
  Changed();
}

void TChartPen::SetStyle(TChartPenStyle Value) {
  FStyle = Value;
  Changed();
}

void TChartPen::SetVisible(bool Value) {
  FVisible = Value;
  Changed();
}

void TChartPen::SetTransparency(int Value) {
  FTransparency = Percent(Value);
  Changed();
}

QPen TChartPen::ToQPen(double Scale) const {
  if (!FVisible || FStyle == psClear || FColor == clNone) return QPen(Qt::NoPen);
  // Indexed by the value of TChartPenStyle, so the table has to keep the order of that enum and
  // grow with it.
  static const Qt::PenStyle styles[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                        Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen};
  // Width 0 is Qt's cosmetic pen, one pixel wide whatever the painter's transform. It is used only
  // for width 1 at scale 1; width 1 at scale 2 gives 2, and width 3 at scale 1.5 gives 4.5.
  const double width = Scale == 1 && FWidth == 1 ? 0 : FWidth * Scale;
  QPen pen(QBrush(TransparentColor(FColor, FTransparency)), width, styles[FStyle], Qt::FlatCap, Qt::MiterJoin);
  return pen;
}

// ---- TChartGradient

void TChartGradient::DeclareProperties(TPropertyBuilder<TChartGradient>& P) {
  P.Bool("Visible", &TChartGradient::Visible, &TChartGradient::SetVisible, false);
  P.Int("StartColor", &TChartGradient::StartColor, &TChartGradient::SetStartColor, clWhite);
  P.Int("EndColor", &TChartGradient::EndColor, &TChartGradient::SetEndColor, clSilver);
  P.Enum("Direction", &TChartGradient::Direction, &TChartGradient::SetDirection, gdTopBottom);
}

void TChartGradient::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TChartGradient*>(Source);
  if (!s) return TPersistent::Assign(Source);
  FVisible = s->FVisible;
  FStartColor = s->FStartColor;
  FEndColor = s->FEndColor;
  FDirection = s->FDirection;
  Changed();
}

void TChartGradient::Changed() {
  if (OnChange) OnChange(this);
}

void TChartGradient::SetVisible(bool Value) {
  FVisible = Value;
  Changed();
}

void TChartGradient::SetStartColor(TColor Value) {
  FStartColor = Value;
  Changed();
}

void TChartGradient::SetEndColor(TColor Value) {
  FEndColor = Value;
  Changed();
}

void TChartGradient::SetDirection(TGradientDirection Value) {
  FDirection = Value;
  Changed();
}

// The gradient line lies along one edge of Rect, in the coordinates of Rect, so the brush fits
// only the rectangle it was made for. With gdBottomTop the start colour is at the bottom edge and
// the end colour at the top. One transparency applies to both colours.
QBrush TChartGradient::ToQBrush(const QRectF& Rect, int Transparency) const {
  QPointF from, to;
  switch (FDirection) {
    case gdTopBottom: from = Rect.topLeft(), to = Rect.bottomLeft(); break;
    case gdBottomTop: from = Rect.bottomLeft(), to = Rect.topLeft(); break;
    case gdLeftRight: from = Rect.topLeft(), to = Rect.topRight(); break;
    case gdRightLeft: from = Rect.topRight(), to = Rect.topLeft(); break;
  }
  QLinearGradient g(from, to);
  g.setColorAt(0, TransparentColor(FStartColor, Transparency));
  g.setColorAt(1, TransparentColor(FEndColor, Transparency));
  return QBrush(g);
}

// ---- TChartBrush

TChartBrush::TChartBrush() : FGradient(std::make_unique<TChartGradient>()) {
  // The handler holds this brush's address, so the brush has to stay where it was constructed.
  // Replacing the handler would cut the brush's listener off from gradient changes and from
  // Assign.
  FGradient->OnChange = [this](TObject*) { Changed(); };
}

void TChartBrush::DeclareProperties(TPropertyBuilder<TChartBrush>& P) {
  P.Int("Color", &TChartBrush::Color, &TChartBrush::SetColor, clWhite);
  P.Enum("Style", &TChartBrush::Style, &TChartBrush::SetStyle, bsSolid);
  P.Object("Gradient", &TChartBrush::Gradient);
  P.Int("Transparency", &TChartBrush::Transparency, &TChartBrush::SetTransparency, 0);
}

void TChartBrush::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TChartBrush*>(Source);
  if (!s) return TPersistent::Assign(Source);
  // The brush's own fields are set before the gradient is assigned, because that last call is what
  // notifies: the listener then finds the whole brush updated, and is told once.
  FColor = s->FColor;
  FStyle = s->FStyle;
  FTransparency = s->FTransparency;
  FGradient->Assign(s->FGradient.get());  // tells Changed
}

void TChartBrush::Changed() {
  if (OnChange) OnChange(this);
}

void TChartBrush::SetColor(TColor Value) {
  FColor = Value;
  Changed();
}

void TChartBrush::SetStyle(TChartBrushStyle Value) {
  FStyle = Value;
  Changed();
}

void TChartBrush::SetTransparency(int Value) {
  FTransparency = Percent(Value);
  Changed();
}

QBrush TChartBrush::ToQBrush(const QRectF& Rect) const {
  // A visible gradient wins over Style and Color, so even a bsClear brush paints while its
  // gradient is shown.
  if (FGradient->Visible()) return FGradient->ToQBrush(Rect, FTransparency);
  if (FStyle == bsClear || FColor == clNone) return QBrush(Qt::NoBrush);
  // Indexed by the value of TChartBrushStyle and bound to its order, like the pen's table.
  static const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,      Qt::HorPattern,   Qt::VerPattern,
                                          Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
  return QBrush(TransparentColor(FColor, FTransparency), styles[FStyle]);
}

void TChartBrush::Fill(QPainter& Canvas, const QRectF& Rect) const {
  // The brush is built for the same Rect that is filled, so a gradient spans it exactly. With no
  // brush, what is already on the canvas stays.
  const QBrush brush = ToQBrush(Rect);
  if (brush.style() != Qt::NoBrush) Canvas.fillRect(Rect, brush);
}

}  // namespace kalvo
