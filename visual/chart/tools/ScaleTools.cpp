/*
 * Fits a chart axis to its data just before layout, and paints a rectangle of axis values that the
 * mouse can resize or move. The axis tool gathers the range of the series on its axis, widens it
 * by the margins and writes it to the ends that are manual; the held range lives across layouts
 * until something resets it. The band keeps four edge values, turns them into pixels through the
 * chart geometry for both painting and hit testing, and changes them during a drag, so its drawing
 * and its mouse handling agree on where it is.
 */
#include "visual/chart/tools/ScaleTools.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "signal/analysis/FrequencyAnalyzer.h"
#include "platform/rtl/ComponentStream.h"
#include "visual/chart/Chart.h"
#include "visual/chart/tools/MarkTools.h"

namespace kalvo {

// ---------------------------------------------------------------- TAxisScaleTool

void TAxisScaleTool::DeclareProperties(TPropertyBuilder<TAxisScaleTool>& P) {
  P.Enum("AxisScaleMode", &TAxisScaleTool::AxisScaleMode, &TAxisScaleTool::SetAxisScaleMode, amNone);
  P.Int("UpperMargin", &TAxisScaleTool::UpperMargin, &TAxisScaleTool::SetUpperMargin, 0);
  P.Int("LowerMargin", &TAxisScaleTool::LowerMargin, &TAxisScaleTool::SetLowerMargin, 0);
  P.Bool("DataIsSpectrum", &TAxisScaleTool::DataIsSpectrum, &TAxisScaleTool::SetDataIsSpectrum, false);
}

// "AxisID": the side of the parent chart's axis (TAxisSide ordinal). The tool's parent is set
// before its properties are read.
void TAxisScaleTool::DefineProperties(TFiler& Filer) {
  // An ordinal outside asLeft..asTop, or a tool without a parent chart, raises EReadError before
  // Axis() is indexed. The last argument keeps the property from being written while AxisSide() is
  // −1, a value the reader would reject.
  TChartTool::DefineProperties(Filer);
  Filer.DefineProperty(
      "AxisID",
      [this](TReader& R) {
        const int side = R.ReadInteger();
        if (side < asLeft || side > asTop || !ParentChart()) throw EReadError("Invalid value for property AxisID");
        SetAxis(&ParentChart()->Axis(static_cast<TAxisSide>(side)));
      },
      [this](TWriter& W) { W.WriteInteger(AxisSide()); }, AxisSide() >= 0);
}

// Looks up the parent chart's axis on the same side and compares addresses, so an axis that
// belongs to another chart gives −1 even though it has a valid side of its own.
int TAxisScaleTool::AxisSide() const {
  if (!FAxis || !ParentChart() || &ParentChart()->Axis(FAxis->Side()) != FAxis) return -1;
  return FAxis->Side();
}

// The held range was collected on the previous axis, so it is dropped with it.
void TAxisScaleTool::SetAxis(TChartAxis* Value) {
  FAxis = Value;
  ResetHeld();
}

void TAxisScaleTool::SetAxisScaleMode(TAxisScaleMode Value) {
  FMode = Value;
  if (ParentChart()) ParentChart()->Invalidate();
}

void TAxisScaleTool::SetUpperMargin(int Value) {
  FUpperMargin = Value;
  if (ParentChart()) ParentChart()->Invalidate();
}

void TAxisScaleTool::SetLowerMargin(int Value) {
  FLowerMargin = Value;
  if (ParentChart()) ParentChart()->Invalidate();
}

// Leaves an inverted range, with the maximum far below the minimum, so that the first ordinary
// data range replaces both ends in ChartBeforeLayout. With data 2..10, 2 is less than 3.4e38 and
// 10 is greater than −3.4e38, and both are taken.
void TAxisScaleTool::ResetHeld() {
  FHeldMax = -3.402823e38;
  FHeldMin = 3.402823e38;
}

void TAxisScaleTool::ResetPeakHold() {
  ResetHeld();
  if (ParentChart()) ParentChart()->Invalidate();
}

// Merges the ranges of the active series attached to FAxis, along the direction of that axis.
// Needs a parent chart and an axis, which ChartBeforeLayout checks first. Min and Max are left
// untouched when the result is false, that is when no series qualifies or none yields a range.
bool TAxisScaleTool::DataRange(double& Min, double& Max) const {
  const TChart* chart = ParentChart();
  bool any = false;
  for (int i = 0; i < chart->SeriesCount(); ++i) {
    const TChartSeries* s = chart->Series(i);
    const bool horizontal = FAxis->Horizontal();
    // A horizontal axis is matched against the series' horizontal axis and a vertical one against
    // its vertical axis; a series on another axis must not stretch this one.
    if (!s->Active() || (horizontal ? s->GetHorizAxis() : s->GetVertAxis()) != FAxis) continue;
    double lo, hi;
    if (!s->CalcDataRange(horizontal, FAxis->Logarithmic(), lo, hi)) continue;
    Min = any ? std::min(Min, lo) : lo;
    Max = any ? std::max(Max, hi) : hi;
    any = true;
  }
  return any;
}

// Runs before each layout, so the range set here is the one the layout uses. The order matters:
// the scale change is handled first, then the range is taken with margins, then the mode decides
// whether to hold or to replace.
void TAxisScaleTool::ChartBeforeLayout() {
  TChart* chart = ParentChart();
  if (!FAxis || !chart || chart->Zoomed()) return;
  // Only an axis of this chart (one of a chart freed since is never touched).
  bool own = false;
  // Compares addresses without dereferencing FAxis; the calls on FAxis come after this test.
  for (TAxisSide side : {asLeft, asBottom, asRight, asTop}) own = own || &chart->Axis(side) == FAxis;
  if (!own) return;
  // Decibel spectra are not pinned to 0; the last analyzer shown decides.
  bool log = false;
  if (auto* spectra = dynamic_cast<TSpectrumChart*>(chart); spectra && FDataIsSpectrum) {
    for (int i = 0; i < spectra->GetSpectrums()->Count(); ++i)
      if (auto* a = dynamic_cast<TCustomSpectrumAnalyzer*>(spectra->GetSpectrums()->GetItem(i)->Source()))
        log = a->Logarithmic();
  }
  if (log != FLogarithmic) {
    // The amplitudes changed scale: a held range and marks on the old scale mean nothing now.
    // The marks are rebuilt before the range is taken, so that it never holds a stale mark.
    FLogarithmic = log;
    ResetHeld();
    for (int i = 0; i < chart->ToolCount(); ++i)
      if (auto* marks = dynamic_cast<TSpectrumMarkTool*>(chart->Tools(i)); marks && marks->Active()) marks->RefreshMarks();
  }
  double lo = 0, hi = 0;
  if (FMode == amNone || FAxis->Automatic()) {
    ResetHeld();
  } else {
    // Without data the axis keeps the range it has, and a held range survives until data return.
    if (!DataRange(lo, hi)) return;
    double span = hi - lo;
    // A flat signal has no span to take a percentage of, so 1 stands in; the negated test also
    // catches NaN. A constant 5 with both margins at 10 gives 4.9..5.1.
    if (!(span > 0)) span = 1;
    hi += FUpperMargin * 0.01 * span;
    // The span is measured before the bottom is moved to 0, and the lower margin still applies
    // afterwards. Data 2..10 with margins of 10 above and 5 below have span 8, giving 10.8 at the
    // top and −0.4 at the bottom.
    if (FDataIsSpectrum && !log) lo = 0;
    lo -= FLowerMargin * 0.01 * span;
  }
  // Read before SetMinMax and written back after the switch, so that an automatic end stays
  // automatic whatever SetMinMax does to the flags.
  const bool autoMin = FAxis->AutomaticMinimum(), autoMax = FAxis->AutomaticMaximum();
  switch (FMode) {
    case amPeakHold:
      if (autoMin && autoMax) break;
      // The two ends are held separately, and an automatic end is never recorded. Layouts giving
      // 0..5 and then 1..8 leave 0..8 held.
      if (lo < FHeldMin && !autoMin) FHeldMin = lo;
      if (hi > FHeldMax && !autoMax) FHeldMax = hi;
      FAxis->SetMinMax(autoMin ? FAxis->Minimum() : FHeldMin, autoMax ? FAxis->Maximum() : FHeldMax);
      break;
    case amAuto:
      ResetHeld();
      if (autoMin && autoMax) break;
      FAxis->SetMinMax(autoMin ? FAxis->Minimum() : lo, autoMax ? FAxis->Maximum() : hi);
      break;
    default: ResetHeld(); break;
  }
  FAxis->SetAutomaticMinimum(autoMin);
  FAxis->SetAutomaticMaximum(autoMax);
}

// ---------------------------------------------------------------- TSignalColorBandTool

const char* BandCursorName(TBandCursor Cursor) {
  // Indexed by the ordinal of TBandCursor, so the order must follow the enum; a value outside it
  // gives an empty string.
  static const char* const kNames[] = {"Default", "Arrow", "Cross", "Hand point", "Size all", "Drag", "I-beam"};
  return Cursor >= bcDefault && Cursor <= bcIBeam ? kNames[Cursor] : "";
}

namespace {

// The table follows the order of TBandCursor as well. Out-of-range values are clamped to the
// nearest end, and bcDefault maps to the arrow.
Qt::CursorShape CursorShape(TBandCursor Cursor) {
  static const Qt::CursorShape kShapes[] = {Qt::ArrowCursor,   Qt::ArrowCursor,   Qt::CrossCursor, Qt::PointingHandCursor,
                                            Qt::SizeAllCursor, Qt::ClosedHandCursor, Qt::IBeamCursor};
  return kShapes[std::clamp<int>(Cursor, bcDefault, bcIBeam)];
}

}  // namespace

TSignalColorBandTool::TSignalColorBandTool(TComponent* AOwner)
    : TChartTool(AOwner),
      FBrush(std::make_unique<TChartBrush>()),
      FGradient(std::make_unique<TChartGradient>()),
      FPen(std::make_unique<TChartPen>()) {
  // The colour is set before OnChange is connected, so construction triggers no repaint. The
  // handlers capture this, which holds because the tool owns the brush, gradient and pens.
  FBrush->SetColor(FColor);
  FBrush->OnChange = [this](TObject*) { Repaint(); };
  FGradient->OnChange = [this](TObject*) { Repaint(); };
  FPen->OnChange = [this](TObject*) { Repaint(); };
  for (auto& pen : FLinePens) {
    pen = std::make_unique<TChartPen>();
    pen->OnChange = [this](TObject*) { Repaint(); };
  }
}

void TSignalColorBandTool::DeclareProperties(TPropertyBuilder<TSignalColorBandTool>& P) {
  P.Double("LeftValue", &TSignalColorBandTool::LeftValue, &TSignalColorBandTool::SetLeftValue);
  P.Double("RightValue", &TSignalColorBandTool::RightValue, &TSignalColorBandTool::SetRightValue);
  P.Double("TopValue", &TSignalColorBandTool::TopValue, &TSignalColorBandTool::SetTopValue);
  P.Double("BottomValue", &TSignalColorBandTool::BottomValue, &TSignalColorBandTool::SetBottomValue);
  P.Int("Color", &TSignalColorBandTool::Color, &TSignalColorBandTool::SetColor, clWhite);
  P.Int("Transparency", &TSignalColorBandTool::Transparency, &TSignalColorBandTool::SetTransparency, 0);
  static constexpr std::pair<const char*, TLineBorder> Edges[] = {
      {"LeftResize", lbLeft}, {"RightResize", lbRight}, {"TopResize", lbTop}, {"BottomResize", lbBottom}};
  // Each edge is copied into its lambdas by an init-capture, since the loop variable is gone by
  // the time the accessors run.
  for (const auto& [name, edge] : Edges)
    P.Bool(name, [e = edge](const TSignalColorBandTool& T) { return T.Resize(e); },
           [e = edge](TSignalColorBandTool& T, bool V) { T.SetResize(e, V); }, false);
  P.Bool("DrawBehind", &TSignalColorBandTool::DrawBehind, &TSignalColorBandTool::SetDrawBehind, true);
  P.Bool("DrawBehindAxes", &TSignalColorBandTool::DrawBehindAxes, &TSignalColorBandTool::SetDrawBehindAxes, false);
  P.Object("Brush", &TSignalColorBandTool::Brush);
  P.Object("Pen", &TSignalColorBandTool::Pen);
  P.Object("LeftLinePen", &TSignalColorBandTool::LeftLinePen);
  P.Object("RightLinePen", &TSignalColorBandTool::RightLinePen);
  P.Object("TopLinePen", &TSignalColorBandTool::TopLinePen);
  P.Object("BottomLinePen", &TSignalColorBandTool::BottomLinePen);
  P.Enum("Cursor", &TSignalColorBandTool::Cursor, &TSignalColorBandTool::SetCursor, bcDefault);
  P.Object("Gradient", &TSignalColorBandTool::Gradient);
}

// Copies the brush's gradient only if the tool's own is not visible, so an explicitly streamed
// gradient wins. The brush's copy is then hidden, which leaves one visible gradient and makes a
// repeated call do nothing.
void TSignalColorBandTool::Loaded() {
  TChartTool::Loaded();
  TChartGradient& kept = *FBrush->Gradient();
  if (kept.Visible() && !FGradient->Visible()) {
    FGradient->Assign(&kept);
    kept.SetVisible(false);
  }
}

void TSignalColorBandTool::Repaint() {
  if (ParentChart()) ParentChart()->Invalidate();
}

void TSignalColorBandTool::SetValue(TLineBorder Edge, double Value) {
  if (FValue[Edge] == Value) return;
  FValue[Edge] = Value;
  Repaint();
}

void TSignalColorBandTool::SetResize(TLineBorder Edge, bool Value) {
  FResize[Edge] = Value;
  Repaint();
}

void TSignalColorBandTool::SetColor(TColor Value) {
  FColor = Value;
  FBrush->SetColor(Value);
  Repaint();
}

void TSignalColorBandTool::SetTransparency(int Value) {
  // Clamped before the comparison, so 150 on a band already at 100 counts as no change.
  Value = std::clamp(Value, 0, 100);
  if (Value == FTransparency) return;
  FTransparency = Value;
  FBrush->SetTransparency(Value);
  Repaint();
}

void TSignalColorBandTool::SetDrawBehind(bool Value) {
  if (Value == FDrawBehind) return;
  FDrawBehind = Value;
  Repaint();
}

void TSignalColorBandTool::SetDrawBehindAxes(bool Value) {
  if (Value == FDrawBehindAxes) return;
  FDrawBehindAxes = Value;
  Repaint();
}

// Orders the edge values first, so a band whose left and right or top and bottom are crossed still
// gives a proper rectangle. The overlap test is made in axis units and accepts axes that run
// backwards; the pixels are then clipped to the plot area.
QRect TSignalColorBandTool::BandRect(const TChartGeometry& G) const {
  const TAxisMap &h = G.Map(asBottom), &v = G.Map(asLeft);
  const double x1 = std::min(FValue[lbLeft], FValue[lbRight]), x2 = std::max(FValue[lbLeft], FValue[lbRight]);
  const double y1 = std::min(FValue[lbBottom], FValue[lbTop]), y2 = std::max(FValue[lbBottom], FValue[lbTop]);
  const bool visible = x1 <= std::max(h.Minimum(), h.Maximum()) && x2 >= std::min(h.Minimum(), h.Maximum()) &&
                       y1 <= std::max(v.Minimum(), v.Maximum()) && y2 >= std::min(v.Minimum(), v.Maximum());
  if (!visible) return {};
  const double px1 = h.ToPixel(x1), px2 = h.ToPixel(x2), py1 = v.ToPixel(y1), py2 = v.ToPixel(y2);
  // An edge value that has no finite pixel position would make the conversion to int undefined, so
  // the band counts as empty.
  if (!std::isfinite(px1) || !std::isfinite(px2) || !std::isfinite(py1) || !std::isfinite(py2)) return {};
  const double left = std::max(std::min(px1, px2), double(G.Plot.left()));
  const double right = std::min(std::max(px1, px2), double(G.Plot.right()));
  const double top = std::max(std::min(py1, py2), double(G.Plot.top()));
  const double bottom = std::min(std::max(py1, py2), double(G.Plot.bottom()));
  if (right < left || bottom < top) return {};
  // QRect built from two points includes both corners: edges at 10.7 and 50.2 become columns 10 to
  // 50, a width of 41.
  return QRect(QPoint(int(std::floor(left)), int(std::floor(top))), QPoint(int(std::floor(right)), int(std::floor(bottom))));
}

void TSignalColorBandTool::Draw(QPainter& Canvas, const TChartGeometry& Geometry) const {
  const QRect r = BandRect(Geometry);
  if (r.isEmpty()) return;
  Canvas.save();
  const QRectF area(r.left(), r.top(), r.width(), r.height());
  if (FGradient->Visible())
    Canvas.fillRect(area, FGradient->ToQBrush(area, FTransparency));
  else
    FBrush->Fill(Canvas, area);
  // The fill covers whole pixels, while the lines run through pixel centres, hence the half-pixel
  // offset.
  const QPointF tl(r.left() + 0.5, r.top() + 0.5), br(r.right() + 0.5, r.bottom() + 0.5);
  if (FPen->Visible()) {
    Canvas.setPen(FPen->ToQPen(Geometry.Scale));
    Canvas.setBrush(Qt::NoBrush);
    Canvas.drawRect(QRectF(tl, br));
  }
  // The edges that can be dragged, each with its own line.
  const bool top = FValue[lbTop] >= FValue[lbBottom];
  // If the values are crossed, say TopValue 2 and BottomValue 5, the upper line belongs to the
  // bottom edge and uses its pen and its Resize flag.
  const TLineBorder upper = top ? lbTop : lbBottom, lower = top ? lbBottom : lbTop;
  auto edge = [&](TLineBorder E, QPointF A, QPointF B) {
    if (!FResize[E]) return;
    Canvas.setPen(FLinePens[E]->ToQPen(Geometry.Scale));
    Canvas.drawLine(A, B);
  };
  edge(lbLeft, QPointF(tl.x(), tl.y()), QPointF(tl.x(), br.y()));
  edge(lbRight, QPointF(br.x(), tl.y()), QPointF(br.x(), br.y()));
  edge(upper, QPointF(tl.x(), tl.y()), QPointF(br.x(), tl.y()));
  edge(lower, QPointF(tl.x(), br.y()), QPointF(br.x(), br.y()));
  Canvas.restore();
}

// Together with the next two hooks this paints the band once per drawing pass: DrawBehindAxes
// takes precedence, then DrawBehind, and with both off the band is drawn over the finished chart.
void TSignalColorBandTool::ChartBeforeDrawAxes(QPainter& Canvas, const TChartGeometry& Geometry) {
  if (FDrawBehindAxes) Draw(Canvas, Geometry);
}

void TSignalColorBandTool::ChartBeforeDrawSeries(QPainter& Canvas, const TChartGeometry& Geometry) {
  if (FDrawBehind && !FDrawBehindAxes) Draw(Canvas, Geometry);
}

void TSignalColorBandTool::ChartAfterDraw(QPainter& Canvas, const TChartGeometry& Geometry) {
  if (!FDrawBehind && !FDrawBehindAxes) Draw(Canvas, Geometry);
}

// The inset leaves the border strip to the edges. The max() calls keep the inner rectangle from
// inverting on a narrow band: columns 10 to 13 shrink to column 13 alone. Needs a parent chart.
bool TSignalColorBandTool::Inside(int X, int Y) const {
  const QRect r = BandRect(ParentChart()->Geometry());
  if (r.isEmpty()) return false;
  const QRect in(QPoint(r.left() + 3, r.top() + 3),
                 QPoint(std::max(r.right() - 3, r.left() + 3), std::max(r.bottom() - 3, r.top() + 3)));
  return in.contains(X, Y);
}

// Measures from the centre of the mouse pixel to the edge's unclipped position: for a vertical
// edge at 100.0, X = 102 is 2.5 away and hits, X = 103 is 3.5 away and misses. Top and bottom are
// tested first, so they win at a corner. Needs a parent chart.
int TSignalColorBandTool::EdgeAt(int X, int Y) const {
  const TChartGeometry& g = ParentChart()->Geometry();
  const QRect r = BandRect(g);
  if (r.isEmpty()) return -1;
  const TAxisMap &h = g.Map(asBottom), &v = g.Map(asLeft);
  constexpr double kNear = 3;
  for (int e : {lbTop, lbBottom, lbLeft, lbRight}) {
    if (!FResize[e]) continue;
    const bool vertical = e == lbLeft || e == lbRight;
    const double at = vertical ? h.ToPixel(FValue[e]) : v.ToPixel(FValue[e]);
    const double d = vertical ? std::abs(X + 0.5 - at) : std::abs(Y + 0.5 - at);
    const bool along = vertical ? Y >= r.top() && Y <= r.bottom() : X >= r.left() && X <= r.right();
    if (d <= kNear && along) return e;
  }
  return -1;
}

// A press chooses between an edge drag and a box drag, moves apply it, and the release ends it.
// Positions are converted to axis values with the geometry of the chart's last layout.
bool TSignalColorBandTool::ChartMouse(const TChartMouse& Mouse) {
  TChart* chart = ParentChart();
  if (!chart) return false;
  const TChartGeometry& g = chart->Geometry();
  const double x = g.Map(asBottom).ToValue(Mouse.X + 0.5), y = g.Map(asLeft).ToValue(Mouse.Y + 0.5);
  const bool ctrl = Mouse.Shift & Qt::ControlModifier;
  switch (Mouse.Event) {
    case cmeDown: {
      if (Mouse.Button != Qt::LeftButton) return false;
      // The centre is fixed at the press, so Ctrl mirrors about the same point throughout the
      // drag, even if it is pressed midway.
      FCentreY = (FValue[lbTop] + FValue[lbBottom]) / 2;
      FCentreX = (FValue[lbLeft] + FValue[lbRight]) / 2;
      FDragEdge = EdgeAt(Mouse.X, Mouse.Y);
      // Edges come before the interior, so a press on a draggable edge neither starts a box drag
      // nor fires OnClick.
      if (FDragEdge >= 0) return true;
      const bool inside = Inside(Mouse.X, Mouse.Y);
      FDragBox = ctrl && inside;
      if (ctrl) {
        // The band's cursor becomes the drag cursor until the release.
        if (!FDragCursor) FCursorBeforeDrag = FCursor;
        FDragCursor = true;
        FCursor = bcDrag;
        if (inside) chart->SetToolCursor(CursorShape(FCursor));
      }
      if (FDragBox) {
        std::copy(std::begin(FValue), std::end(FValue), FPressValue);
        FPressX = x;
        FPressY = y;
      }
      // A plain click inside is reported to OnClick but still returns false, as no drag has begun.
      if (inside && OnClick) OnClick(this, Mouse);
      return FDragBox;
    }
    case cmeMove: {
      if (FDragEdge >= 0) {
        const auto e = static_cast<TLineBorder>(FDragEdge);
        const bool vertical = e == lbLeft || e == lbRight;
        SetValue(e, vertical ? x : y);
        if (ctrl) {
          // The opposite edge mirrored about the centre taken at the press.
          static constexpr TLineBorder kOpposite[4] = {lbBottom, lbTop, lbRight, lbLeft};
          // With the centre at 5, dragging an edge to 8 puts the opposite one at 2 * 5 − 8 = 2.
          // kOpposite is indexed in the order of TLineBorder.
          SetValue(kOpposite[e], 2 * (vertical ? FCentreX : FCentreY) - FValue[e]);
        }
        if (OnDragLine) OnDragLine(this, e);
        return true;
      }
      if (FDragBox) {
        chart->SetToolCursor(CursorShape(FCursor));
        // Offsets are taken from the press rather than the previous move, so rounding does not
        // build up and the band keeps its size. A band 2..4 pressed at 3 and moved to 5 becomes
        // 4..6.
        const double dx = x - FPressX, dy = y - FPressY;
        SetValue(lbLeft, FPressValue[lbLeft] + dx);
        SetValue(lbRight, FPressValue[lbRight] + dx);
        SetValue(lbBottom, FPressValue[lbBottom] + dy);
        SetValue(lbTop, FPressValue[lbTop] + dy);
        if (OnDragBox) OnDragBox(this);
        return true;
      }
      // The hover cursors below apply only with no button down, in the order resizable edge, Ctrl
      // over the interior, then the band's own cursor.
      if (Mouse.Buttons) return false;
      const int edge = EdgeAt(Mouse.X, Mouse.Y);
      if (edge >= 0)
        chart->SetToolCursor(edge == lbLeft || edge == lbRight ? Qt::SizeHorCursor : Qt::SizeVerCursor);
      else if (ctrl && Inside(Mouse.X, Mouse.Y))
        chart->SetToolCursor(Qt::SizeAllCursor);
      else if (FCursor != bcDefault && Inside(Mouse.X, Mouse.Y))
        chart->SetToolCursor(CursorShape(FCursor));
      return false;
    }
    case cmeUp: {
      // The drag state is cleared before OnEndDragLine runs, so the handler sees the tool at rest.
      const int edge = FDragEdge;
      const bool box = FDragBox;
      FDragEdge = -1;
      FDragBox = false;
      if (FDragCursor) {
        FCursor = FCursorBeforeDrag;
        FDragCursor = false;
      }
      if (edge >= 0 && OnEndDragLine) OnEndDragLine(this, static_cast<TLineBorder>(edge));
      return edge >= 0 || box;
    }
    default: return false;
  }
}

namespace {

// Registers both classes during static initialisation and removes them again at program exit.
struct TScaleToolClasses {
  TScaleToolClasses() { RegisterClasses({&TAxisScaleTool::StaticClass(), &TSignalColorBandTool::StaticClass()}); }
  ~TScaleToolClasses() { UnRegisterClasses({&TAxisScaleTool::StaticClass(), &TSignalColorBandTool::StaticClass()}); }
} ScaleToolClasses;

}  // namespace

}  // namespace kalvo
