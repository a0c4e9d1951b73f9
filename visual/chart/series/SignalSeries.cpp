/*
 * Plots signals as a line, a filled band or a row of stems. For the first two, the Draw functions
 * set data type and mode, drop an earlier view and pass real vectors to the value lists, while
 * ViewSignal leaves the samples where they are. DrawValues then works from View(): it cuts to the
 * visible points, chooses line or band, and can reduce a pixel column to one vertical extent. The
 * Y range of the highs is cached until the data or the mode change. The stem series goes point by
 * point and can widen its Y range to the origin.
 */
#include "visual/chart/series/SignalSeries.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "visual/chart/Chart.h"
#include "visual/chart/ChartPlot.h"

namespace kalvo {

// ---------------------------------------------------------------- TSignalHighLowSeries

TSignalHighLowSeries::TSignalHighLowSeries(TComponent* AOwner)
    : TChartSeries(AOwner), FHighPen(std::make_unique<TChartPen>()), FLowPen(std::make_unique<TChartPen>()) {
  // LowValues() reads list 2, so this must be the first list added after the base class's X and Y.
  AddValueList("Low");
  for (TChartPen* pen : {FHighPen.get(), FLowPen.get()}) {
    // The colour is set before the callback is attached, so construction asks for no repaint.
    // clDefault makes CurvePen take the series colour.
    pen->SetColor(clDefault);
    pen->OnChange = [this](TObject*) { Repaint(); };
  }
}

// The trailing values match the member initialisers in the header; keep the two in step.
void TSignalHighLowSeries::DeclareProperties(TPropertyBuilder<TSignalHighLowSeries>& P) {
  P.Enum("ComplexSignalPart", &TSignalHighLowSeries::ComplexSignalPart, &TSignalHighLowSeries::SetComplexSignalPart);
  P.Enum("SeriesDataType", &TSignalHighLowSeries::SeriesDataType, &TSignalHighLowSeries::SetSeriesDataType, ssdLine);
  P.Bool("PixelDownSample", &TSignalHighLowSeries::PixelDownSample, &TSignalHighLowSeries::SetPixelDownSample, true);
  P.Enum("EquidistantXSample", &TSignalHighLowSeries::EquidistantXSample,
         &TSignalHighLowSeries::SetEquidistantXSample, eqsXEquidistant);
  P.Enum("SeriesMode", &TSignalHighLowSeries::SeriesMode, &TSignalHighLowSeries::SetSeriesMode, ssmAuto);
  P.Bool("ZMiddleDepth", &TSignalHighLowSeries::ZMiddleDepth, &TSignalHighLowSeries::SetZMiddleDepth);
  P.Int("HighBrushColor", &TSignalHighLowSeries::HighBrushColor, &TSignalHighLowSeries::SetHighBrushColor, clDefault);
  P.Object("HighPen", &TSignalHighLowSeries::HighPen);
  P.Object("LowPen", &TSignalHighLowSeries::LowPen);
}

// A clDefault pen is copied and the copy coloured. Colouring the member itself would lose the
// clDefault mark, and the curve would no longer follow later changes of SeriesColor.
QPen TSignalHighLowSeries::CurvePen(const TChartPen& Pen, double Scale) const {
  if (Pen.Color() != clDefault) return Pen.ToQPen(Scale);
  TChartPen drawn;
  drawn.Assign(const_cast<TChartPen*>(&Pen));
  drawn.SetColor(SeriesColor());
  return drawn.ToQPen(Scale);
}

void TSignalHighLowSeries::SetSeriesMode(TSignalSeriesMode Value) {
  if (Value == FMode) return;
  FMode = Value;
  FHighRange.reset();
  // The Y range depends on the mode: the axes are found again.
  DataChanged();
}

void TSignalHighLowSeries::SetHighBrushColor(TColor Value) {
  FBrushColor = Value;
  Repaint();
}

// Between two series of this class only colour, title and mode are taken over; points, pens, band
// colour and data type stay as they are. Other sources go to the base class.
void TSignalHighLowSeries::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TSignalHighLowSeries*>(Source);
  if (!s) {
    TChartSeries::Assign(Source);
    return;
  }
  SetSeriesColor(s->SeriesColor());
  SetTitle(s->Title());
  SetSeriesMode(s->SeriesMode());
}

void TSignalHighLowSeries::DataChanged() {
  // The cache goes first, so that a range request made from within the base call cannot get the
  // old highs.
  FHighRange.reset();
  TChartSeries::DataChanged();
}

// Reduces 3+4i to 4 for the imaginary part, 5 for the magnitude and 3 for anything else.
void TSignalHighLowSeries::RealData(const TVec& Vec, TVec& Dst) const {
  if (!Vec.Complex()) {
    Dst.Copy(Vec);
    return;
  }
  switch (FComplexSignalPart) {
    case cspImaginary: Dst.ImagPart(Vec); break;
    case cspMagnitude: Dst.Mag(Vec); break;
    default: Dst.RealPart(Vec); break;
  }
}

void TSignalHighLowSeries::DrawSignal(const TVec& Vec, double Offset, double Step) {
  // The fields are set directly because SetSeriesMode would have the range worked out again for
  // the points about to be replaced.
  FDataType = ssdLine;
  FMode = ssmAuto;
  TKalvoTemp<TVec> data;
  RealData(Vec, *data);
  ClearView();
  // Line data have no lows, so those of an earlier band are dropped.
  LowValues().Clear();
  DrawVector(*data, *this, false, static_cast<TSample>(Offset), static_cast<TSample>(Step));
}

// No reduced copy is made here, so ComplexSignalPart has no effect on a viewed vector.
void TSignalHighLowSeries::ViewSignal(const TVec& Vec, double Offset, double Step) {
  FDataType = ssdLine;
  FMode = ssmAuto;
  LowValues().Clear();
  ViewVector(Vec, *this, Offset, Step);
}

// Splits the pairs into two vectors of half the length: 5, 1, 7, 2, 9 gives highs 5, 7 and lows 1,
// 2, and the 9 is dropped by the integer division. An empty or one-sample Vec gives no pairs.
void TSignalHighLowSeries::DrawHighLow(const TVec& Vec, double Offset, double Step) {
  auto [data, highs, lows] = CreateTemps<TVec, TVec, TVec>();
  RealData(Vec, *data);
  const int32_t pairs = data->Length() / 2;
  highs->Size(pairs);
  lows->Size(pairs);
  for (int32_t i = 0; i < pairs; ++i) {
    highs->Values()[i] = data->Values()[2 * i];
    lows->Values()[i] = data->Values()[2 * i + 1];
  }
  FDataType = ssdHighLow;
  FMode = ssmAuto;
  ClearView();
  // The order counts: the first vector supplies Y, the second the "Low" list that DrawValues pairs
  // with it.
  const TVec* vectors[] = {highs, lows};
  DrawVectors(vectors, *this, static_cast<TSample>(Offset), static_cast<TSample>(Step));
}

void DrawHighLowSeries(const TVec& Vec, TSignalHighLowSeries& Series, double Level, double Offset, double Step) {
  auto [highs, lows] = CreateTemps<TVec, TVec>();
  if (Vec.Complex()) {
    TKalvoTemp<TVec> full;
    // The level is reduced with the same part as the samples, so both curves are real and have one
    // value per sample.
    full->Size(Vec.Length(), true);
    full->FillValue(static_cast<TSample>(Level));
    switch (Series.ComplexSignalPart()) {
      case cspImaginary:
        highs->ImagPart(Vec);
        lows->ImagPart(*full);
        break;
      case cspMagnitude:
        highs->Mag(Vec);
        lows->Mag(*full);
        break;
      default:
        highs->RealPart(Vec);
        lows->RealPart(*full);
        break;
    }
  } else {
    highs->Copy(Vec);
    lows->Size(Vec.Length());
    lows->FillValue(static_cast<TSample>(Level));
  }
  Series.SetSeriesDataType(ssdHighLow);
  Series.SetSeriesMode(ssmAuto);
  Series.ClearView();
  const TVec* vectors[] = {highs, lows};
  DrawVectors(vectors, Series, static_cast<TSample>(Offset), static_cast<TSample>(Step));
}

// Only the Y range of list data in ssmLine is special: the lows must not stretch the axis there.
// X, the other modes and viewed vectors use the base class's range.
bool TSignalHighLowSeries::CalcDataRange(bool Horizontal, bool PositiveOnly, double& Min, double& Max) const {
  if (Horizontal || FMode != ssmLine || HasView()) return TChartSeries::CalcDataRange(Horizontal, PositiveOnly, Min, Max);
  if (!FHighRange) {
    const TChartValueList& y = YValues();
    // Count and the stored values can differ, so the smaller is scanned, and never fewer than 0: a
    // Count of 10 with 8 values gives 8.
    const auto n = static_cast<size_t>(std::clamp<int64_t>(y.Count, 0, static_cast<int64_t>(y.Value.size())));
    // X start 0 and step 1 are arbitrary, since only the Y part of the scan is kept. One scan
    // serves requests with and without PositiveOnly.
    FHighRange = ScanView(TChartDataView::Equidistant(std::span<const double>(y.Value.data(), n), 0, 1)).Y;
  }
  return FHighRange->Get(PositiveOnly, Min, Max);
}

namespace {

// Lowest and highest finite Y of View's points First .. End-1.
bool ViewMinMax(const TChartDataView& View, int64_t First, int64_t End, double& Lo, double& Hi) {
  // A non-null YF takes precedence over YD. Code that swaps in other doubles must therefore clear
  // YF, as DrawValues does for the lows.
  return View.YF ? FiniteMinMax(View.YF + First, End - First, Lo, Hi)
                 : FiniteMinMax(View.YD + First, End - First, Lo, Hi);
}

// Index past the last point of View (from First on, below End) whose X falls in the same pixel
// column as point First.
int64_t ColumnEnd(const TChartDataView& View, int64_t First, int64_t End, const TAxisMap& H, double Column) {
  // Binary search that needs X in sorted order. Point in is always inside the column, and out is
  // past it or End. With points 0 to 2 of 8 in the column, out drops to 4, in rises to 2, out
  // drops to 3, and 3 is returned. The result is at least First + 1, so the caller's loop always
  // advances.
  int64_t in = First, out = End;
  while (out - in > 1) {
    const int64_t mid = in + (out - in) / 2;
    if (std::floor(H.ToPixel(View.X(mid))) == Column)
      in = mid;
    else
      out = mid;
  }
  return in + 1;
}

// Pixel coordinates far outside the plot are held a few plot sizes away, so that the painter
// never sees values it cannot represent.
double Hold(double P, double Lo, double Hi) {
  // A plot from 0 to 100 gives a room of 416, so coordinates are held between -416 and 516. NaN
  // passes through std::clamp unchanged, so callers filter it out beforehand.
  const double room = 4 * (Hi - Lo) + 16;
  return std::clamp(P, Lo - room, Hi + room);
}

}  // namespace

void TSignalHighLowSeries::DrawValues(QPainter& Canvas, const TChartGeometry& Geometry) const {
  // Cleared before the early returns, so that a paint without visible points does not report the
  // band of the previous one.
  FDrewBand = false;
  if (!ParentChart()) return;
  const TChartDataView view = View();
  const TAxisMap& h = HorizMap(Geometry);
  const TAxisMap& v = VertMap(Geometry);
  const bool sorted = Extent().Sorted;
  // The visible points: X inside the axis range.
  int64_t first = 0, last = view.Count - 1;
  // Minimum may lie above Maximum on a reversed axis, hence the ordering.
  const double xlo = std::min(h.Minimum(), h.Maximum()), xhi = std::max(h.Minimum(), h.Maximum());
  if (sorted) {
    // The loops below trim points still outside the axis, because n decides between line and band
    // and should count visible points only. Unsorted data skip this and keep every point, as their
    // visible ones need not be contiguous.
    VisibleRange(view, xlo, xhi, first, last);
    while (first <= last && view.X(first) < xlo) ++first;
    while (last >= first && view.X(last) > xhi) --last;
  }
  const int64_t n = last - first + 1;
  // Covers an empty view too (last is -1, n is 0), before X(last) is read and before the canvas
  // state is saved.
  if (n <= 0) return;
  // Pixel columns the visible data span.
  const double span = std::abs(h.Maximum() - h.Minimum());
  // For example, an axis from 0 to 10 over 500 pixels with data from 2 to 6 gives w = 200.
  const double w = span > 0 ? std::nearbyint((view.X(last) - view.X(first)) * h.Length() / span) : 0;
  // High and low pairs are a band in every mode. In ssmAuto a single curve turns into one above
  // four points per column: with w = 200, 800 points are still a line and 801 a band.
  const bool band = FDataType == ssdHighLow || (FMode == ssmAuto && n / 4.0 > w);

  Canvas.save();
  const QRectF clip = Geometry.ClipRect();
  if (!band) {
    TClippedLine line(Canvas, clip);
    Canvas.setPen(QPen(ToQColor(SeriesColor()), Geometry.PenWidth()));
    DrawViewLine(view.Part(first, n), sorted, h, v, line);
    // Pending points must reach the canvas before restore() takes away the pen set for them.
    line.Flush();
    Canvas.restore();
    return;
  }

  // The lows: the "Low" list for two curves (all 0 when it does not hold one value per high),
  // the same values for one.
  std::vector<double> zeros;
  // The copy shares the X of the highs; only its Y source is replaced for two curves. For one
  // curve both views read the same samples.
  TChartDataView low = view;
  if (FDataType == ssdHighLow) {
    const TChartValueList& list = LowValues();
    // Lows are used only when they match the highs in number: 99 lows for 100 highs draw as 100
    // zeros. The zeros vector is declared outside this block because low points into it until the
    // end of the paint.
    const int64_t have = std::max<int64_t>(std::min<int64_t>(list.Count, static_cast<int64_t>(list.Value.size())), 0);
    if (have != view.Count) zeros.assign(static_cast<size_t>(view.Count), 0.0);
    low.YF = nullptr;
    low.YD = have != view.Count ? zeros.data() : list.Value.data();
  }
  // ColumnEnd needs sorted X. Pairs are reduced from one per two columns upwards: with w = 200,
  // 100 pairs are reduced and 99 go to the polygon, which also fills between points. A band from
  // one curve in ssmAuto is already dense enough.
  const bool reduce = sorted && FPixelDownSample && (FDataType == ssdLine || 2 * n >= w);

  std::vector<QPointF> highs, lows;
  const double top = Geometry.Plot.top(), bottom = Geometry.Plot.bottom();
  auto add = [&](double X, double Hi, double Lo) {
    const double ph = v.ToPixel(Hi), pl = v.ToPixel(Lo);
    // A point enters both vectors or neither, so that highs[i] and lows[i] always belong together;
    // the fill below relies on it.
    if (!std::isfinite(X) || !std::isfinite(ph) || !std::isfinite(pl)) return;
    const double x = Hold(X, Geometry.Plot.left(), Geometry.Plot.right());
    highs.emplace_back(x, Hold(ph, top, bottom));
    lows.emplace_back(x, Hold(pl, top, bottom));
  };
  if (reduce) {
    // Each pass handles one pixel column and jumps to the first point of the next; a point without
    // a finite pixel is skipped alone.
    for (int64_t i = first; i <= last;) {
      const double px = h.ToPixel(view.X(i));
      if (!std::isfinite(px)) {
        ++i;
        continue;
      }
      const double col = std::floor(px);
      const int64_t end = ColumnEnd(view, i, last + 1, h, col);
      double hiLo, hiHi, loLo, loHi;
      const bool anyHigh = ViewMinMax(view, i, end, hiLo, hiHi);
      // A single curve is scanned once and supplies both ends. Highs 3, 5 with lows 1, -2 in
      // column 12 become one line at 12.5 from 5 down to -2. The extremes are used only when both
      // scans found a finite value, so a column of NaN leaves a gap.
      const bool anyLow = FDataType == ssdLine ? anyHigh : ViewMinMax(low, i, end, loLo, loHi);
      if (FDataType == ssdLine) loLo = hiLo;
      if (anyHigh && anyLow) add(col + 0.5, hiHi, loLo);
      i = end;
    }
  } else {
    for (int64_t i = first; i <= last; ++i) add(h.ToPixel(view.X(i)), view.Y(i), low.Y(i));
  }

  FDrewBand = true;
  Canvas.setClipRect(clip, Qt::IntersectClip);
  const TColor fill = FBrushColor == clDefault ? SeriesColor() : FBrushColor;
  if (reduce) {
    // One point pair per pixel column: the area between the curves is a vertical line in each
    // column (a polygon through thousands of zigzags costs the rasterizer many times more).
    std::vector<QLineF> columns;
    columns.reserve(highs.size());
    for (size_t i = 0; i < highs.size(); ++i) columns.emplace_back(highs[i], lows[i]);
    // Flat caps keep each column from reaching past its high and low.
    Canvas.setPen(QPen(ToQColor(fill), Geometry.Scale, Qt::SolidLine, Qt::FlatCap));
    Canvas.drawLines(columns.data(), static_cast<int>(columns.size()));
  } else if (highs.size() >= 2) {
    // One polygon along the highs and back along the lows: the area between the two curves.
    std::vector<QPointF> area(highs);
    // Highs a, b, c and lows d, e, f give the outline a, b, c, f, e, d; appending the lows
    // forwards would make it cross itself.
    area.insert(area.end(), lows.rbegin(), lows.rend());
    Canvas.setPen(Qt::NoPen);
    Canvas.setBrush(ToQColor(fill));
    Canvas.drawPolygon(area.data(), static_cast<int>(area.size()));
    Canvas.setBrush(Qt::NoBrush);
  }
  // The curves come after the fill so that they lie on top. Each has its own TClippedLine, which
  // keeps the last high from being joined to the first low.
  for (const auto& [curve, pen] : {std::pair{&highs, FHighPen.get()}, std::pair{&lows, FLowPen.get()}}) {
    Canvas.setPen(CurvePen(*pen, Geometry.Scale));
    TClippedLine line(Canvas, clip);
    for (const QPointF& p : *curve) line.Add(p);
  }
  Canvas.restore();
}

// ---------------------------------------------------------------- TSignalDiscreteSeries

TSignalDiscreteSeries::TSignalDiscreteSeries(TComponent* AOwner)
    : TChartSeries(AOwner), FLinePen(std::make_unique<TChartPen>()) {
  // SetLinesVisible only touches the pen, so its repaint has to come through this callback.
  FLinePen->OnChange = [this](TObject*) { Repaint(); };
}

void TSignalDiscreteSeries::DeclareProperties(TPropertyBuilder<TSignalDiscreteSeries>& P) {
  P.Bool("UseYOrigin", &TSignalDiscreteSeries::UseYOrigin, &TSignalDiscreteSeries::SetUseYOrigin, false);
  P.Double("YOrigin", &TSignalDiscreteSeries::YOrigin, &TSignalDiscreteSeries::SetYOrigin);
  P.Bool("LinesVisible", &TSignalDiscreteSeries::LinesVisible, &TSignalDiscreteSeries::SetLinesVisible, true);
  P.Enum("PointerStyle", &TSignalDiscreteSeries::PointerStyle, &TSignalDiscreteSeries::SetPointerStyle, psRectangle);
  P.Int("PointerSize", &TSignalDiscreteSeries::PointerSize, &TSignalDiscreteSeries::SetPointerSize, 3);
  P.Object("LinePen", &TSignalDiscreteSeries::LinePen);
  P.Bool("ColorEachPoint", &TSignalDiscreteSeries::ColorEachPoint, &TSignalDiscreteSeries::SetColorEachPoint, false);
}

void TSignalDiscreteSeries::SetColorEachPoint(bool Value) {
  if (Value == FColorEachPoint) return;
  FColorEachPoint = Value;
  Repaint();
}

TColor TSignalDiscreteSeries::DrawnColor(int Index) const {
  // Distinct on white, in the order they are handed out.
  static constexpr TColor kCycle[] = {0x0000FF, 0x008000, 0xFF0000, 0x00C0FF, 0x800080, 0x808000,
                                      0x004080, 0xFF00FF, 0x808080, 0x00FF80, 0x000080, 0x408000};
  // A colour set on the point wins over the cycle. Such a point still uses up its place: index 14
  // takes entry 14 % 12 = 2 whatever the points before it have.
  const bool own = Index >= 0 && static_cast<size_t>(Index) < ValueColor().size() &&
                   ValueColor()[static_cast<size_t>(Index)] != clDefault;
  if (!FColorEachPoint || own || Index < 0) return PointColor(Index);
  return kCycle[static_cast<size_t>(Index) % std::size(kCycle)];
}

void TSignalDiscreteSeries::SetUseYOrigin(bool Value) {
  if (Value == FUseYOrigin) return;
  FUseYOrigin = Value;
  DataChanged();  // the Y range may change
}

void TSignalDiscreteSeries::SetYOrigin(double Value) {
  if (Value == FYOrigin) return;
  FYOrigin = Value;
  // With the origin off the value is only stored; SetUseYOrigin works out the range when it is
  // switched on.
  if (FUseYOrigin) DataChanged();
}

void TSignalDiscreteSeries::SetPointerStyle(TPointerStyle Value) {
  FPointerStyle = Value;
  Repaint();
}

void TSignalDiscreteSeries::SetPointerSize(int Value) {
  // Size 0, and so any negative one, means no markers in DrawValues.
  FPointerSize = std::max(Value, 0);
  Repaint();
}

void TSignalDiscreteSeries::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TSignalDiscreteSeries*>(Source);
  if (!s) {
    TChartSeries::Assign(Source);
    return;
  }
  SetSeriesColor(s->SeriesColor());
  SetTitle(s->Title());
  SetUseYOrigin(s->UseYOrigin());
  SetYOrigin(s->YOrigin());
}

// Data from 2 to 5 with origin 0 give 0 to 5, but stay 2 to 5 under PositiveOnly, where an origin
// of 0 or less cannot be shown. Without data the origin alone is the range.
bool TSignalDiscreteSeries::CalcDataRange(bool Horizontal, bool PositiveOnly, double& Min, double& Max) const {
  const bool any = TChartSeries::CalcDataRange(Horizontal, PositiveOnly, Min, Max);
  if (Horizontal || !FUseYOrigin || !std::isfinite(FYOrigin) || (PositiveOnly && FYOrigin <= 0)) return any;
  if (!any) {
    Min = Max = FYOrigin;
    return true;
  }
  Min = std::min(Min, FYOrigin);
  Max = std::max(Max, FYOrigin);
  return true;
}

namespace {

void DrawPointer(QPainter& Canvas, TPointerStyle Style, const QPointF& P, double R) {
  const QRectF box(P.x() - R, P.y() - R, 2 * R, 2 * R);
  if (Style == psRectangle)
    Canvas.drawRect(box);
  else if (Style == psCircle)
    Canvas.drawEllipse(box);
}

}  // namespace

void TSignalDiscreteSeries::DrawValues(QPainter& Canvas, const TChartGeometry& Geometry) const {
  if (!ParentChart()) return;
  const TAxisMap& v = VertMap(Geometry);
  const QRectF clip = Geometry.ClipRect();
  // The bottom of the plot, or the pixel of the origin level.
  const double origin = FUseYOrigin ? v.ToPixel(FYOrigin) : Geometry.Plot.bottom() + 0.5;
  const int n = Count();
  Canvas.save();
  // All stems are drawn before the first marker, so that no stem crosses a neighbour's marker. An
  // origin without a finite pixel drops the stems but not the markers.
  if (FLinePen->Visible() && FLinePen->Style() != psClear && std::isfinite(origin)) {
    QPen pen = FLinePen->ToQPen(Geometry.Scale);
    for (int i = 0; i < n; ++i) {
      QPointF p;
      const TColor c = DrawnColor(i);
      if (c == clNone || !PointPixel(i, Geometry, p)) continue;
      // ClipSegment gets copies it can shorten. A point above the plot thus keeps the visible part
      // of its stem, though its marker is left out below.
      QPointF a(p.x(), origin), b = p;
      if (!ClipSegment(clip, a, b)) continue;
      pen.setColor(TransparentColor(c, FLinePen->Transparency()));
      Canvas.setPen(pen);
      Canvas.drawLine(a, b);
    }
  }
  if (FPointerStyle != psNothing && FPointerSize > 0) {
    const double r = FPointerSize * Geometry.Scale;
    for (int i = 0; i < n; ++i) {
      QPointF p;
      const TColor c = DrawnColor(i);
      if (c == clNone || !PointPixel(i, Geometry, p) || !clip.contains(p)) continue;
      Canvas.setPen(QPen(Qt::black, Geometry.PenWidth()));
      Canvas.setBrush(ToQColor(c));
      DrawPointer(Canvas, FPointerStyle, p, r);
    }
  }
  Canvas.restore();
  // Labels are drawn after restore(), free of the markers' pen and brush.
  DrawLabels(Canvas, Geometry);
}

// The marker has a fixed half size of 3 whatever PointerSize is, and psNothing falls back to a
// rectangle so that the entry still shows the series colour.
void TSignalDiscreteSeries::DrawLegendSymbol(QPainter& Canvas, const QRect& Rect, int, double Scale) const {
  Canvas.save();
  Canvas.setPen(QPen(ToQColor(SeriesColor()), Scale));
  Canvas.drawLine(Rect.center().x(), Rect.bottom(), Rect.center().x(), Rect.center().y());
  Canvas.setPen(QPen(Qt::black, 0));
  Canvas.setBrush(ToQColor(SeriesColor()));
  DrawPointer(Canvas, FPointerStyle == psNothing ? psRectangle : FPointerStyle, QPointF(Rect.center()), 3 * Scale);
  Canvas.restore();
}

namespace {

// Saved charts and the chart editor name these classes.
struct TSignalSeriesClasses {
  // Runs during static initialisation, so RegisterClasses must already be usable then.
  TSignalSeriesClasses() {
    RegisterClasses({&TSignalHighLowSeries::StaticClass(), &TSignalDiscreteSeries::StaticClass()});
  }
  ~TSignalSeriesClasses() {
    UnRegisterClasses({&TSignalHighLowSeries::StaticClass(), &TSignalDiscreteSeries::StaticClass()});
  }
} SignalSeriesClasses;

}  // namespace

}  // namespace kalvo
