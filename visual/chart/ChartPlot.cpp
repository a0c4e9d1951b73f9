#include "visual/chart/ChartPlot.h"

#include <climits>
#include <cmath>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

namespace kalvo {

bool ClipSegment(const QRectF& Clip, QPointF& A, QPointF& B) {
  // Liang-Barsky in long double: the differences of far-away points stay finite.
  using L = long double;
  const L ax = A.x(), ay = A.y();
  const L dx = L(B.x()) - ax, dy = L(B.y()) - ay;
  const L p[4] = {-dx, dx, -dy, dy};
  const L q[4] = {ax - Clip.left(), L(Clip.right()) - ax, ay - Clip.top(), L(Clip.bottom()) - ay};
  L t0 = 0, t1 = 1;
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;  // parallel to this edge and outside it
      continue;
    }
    const L r = q[k] / p[k];
    if (p[k] < 0) {
      if (r > t1) return false;
      if (r > t0) t0 = r;
    } else {
      if (r < t0) return false;
      if (r < t1) t1 = r;
    }
  }
  // Ends that are kept stay exactly as given.
  if (t0 > 0) A = QPointF(double(ax + t0 * dx), double(ay + t0 * dy));
  if (t1 < 1) B = QPointF(double(ax + t1 * dx), double(ay + t1 * dy));
  return true;
}

namespace {

bool Inside(const QRectF& R, const QPointF& P) {
  return P.x() >= R.left() && P.x() <= R.right() && P.y() >= R.top() && P.y() <= R.bottom();
}

}  // namespace

void TClippedLine::Add(const QPointF& P) {
  if (!std::isfinite(P.x()) || !std::isfinite(P.y())) {
    Break();
    return;
  }
  if (!FHasLast) {
    FHasLast = true;
    FLast = P;
    if (Inside(FClip, P)) FRun.push_back(P);
    return;
  }
  if (!FRun.empty() && Inside(FClip, P)) {
    // Both ends inside (the run ends at the last point): nothing to cut.
    FRun.push_back(P);
    FLast = P;
    return;
  }
  QPointF a = FLast, b = P;
  FLast = P;
  if (!ClipSegment(FClip, a, b)) {
    Flush();
    return;
  }
  if (FRun.empty() || FRun.back() != a) {
    Flush();
    FRun.push_back(a);
  }
  FRun.push_back(b);
  if (b != P) Flush();  // the line left the clip rectangle
}

void TClippedLine::Break() {
  Flush();
  FHasLast = false;
}

namespace {

// Columns per rectangle of a drawn area: few rectangles to restore, little beside the line.
constexpr int kAreaBand = 8;
// Points per bounding rectangle of a polyline in a drawn area.
constexpr size_t kAreaPoints = 16;

// The pixels the pen may touch around the points' bounding box.
QRect PenBounds(const QPainter& Canvas, const QPointF* Points, size_t Count) {
  double x0 = Points[0].x(), x1 = x0, y0 = Points[0].y(), y1 = y0;
  for (size_t i = 1; i < Count; ++i) {
    x0 = std::min(x0, Points[i].x());
    x1 = std::max(x1, Points[i].x());
    y0 = std::min(y0, Points[i].y());
    y1 = std::max(y1, Points[i].y());
  }
  const double w = Canvas.pen().isCosmetic() ? 1 : std::max(1.0, Canvas.pen().widthF());
  const QRectF r = Canvas.transform().mapRect(QRectF(QPointF(x0, y0), QPointF(x1, y1)));
  const int m = static_cast<int>(std::ceil(w / 2)) + 1;
  return QRect(QPoint(int(std::floor(r.left())) - m, int(std::floor(r.top())) - m),
               QPoint(int(std::floor(r.right())) + m, int(std::floor(r.bottom())) + m));
}

// Painting an image of 32-bit pixels (not shared, so that its pixels are the painter's), with at
// most a few clip rectangles: the rectangles are filled with the pen's colour straight into its
// pixels, without the painter's work per rectangle and per row. False when the painter paints
// anything else.
bool FillDirect(QPainter& Canvas, const std::vector<QRect>& Rects) {
  QPaintDevice* device = Canvas.device();
  if (!device || device->devType() != QInternal::Image) return false;
  auto* image = static_cast<QImage*>(device);
  const QImage::Format f = image->format();
  if ((f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied) ||
      !image->isDetached())
    return false;
  QRegion clip(image->rect());
  const QTransform t = Canvas.deviceTransform();
  const QPoint shift(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
  if (Canvas.hasClipping()) clip &= Canvas.clipRegion().translated(shift);
  if (clip.rectCount() > 4) return false;
  const uint color = Canvas.pen().color().rgba();
  uchar* bits = image->bits();
  const qsizetype stride = image->bytesPerLine();
  for (const QRect& c : clip)
    for (const QRect& r : Rects) {
      const QRect d = r.translated(shift) & c;
      for (int y = d.top(); y <= d.bottom(); ++y) {
        uint* row = reinterpret_cast<uint*>(bits + y * stride);
        for (int x = d.left(); x <= d.right(); ++x) row[x] = color;
      }
    }
  return true;
}

}  // namespace

void TClippedLine::Flush() {
  if (FRun.size() >= 2 && FColumns) {
    FRuns.AddPolyline(FRun.data(), static_cast<int>(FRun.size()));
    FRects.clear();
    FRuns.TakeRects(FRects);
    if (!FillDirect(FCanvas, FRects)) {
      const QPen pen = FCanvas.pen();
      const QBrush brush = FCanvas.brush();
      FCanvas.setPen(Qt::NoPen);
      FCanvas.setBrush(pen.color());
      FCanvas.drawRects(FRects.data(), static_cast<int>(FRects.size()));
      FCanvas.setPen(pen);
      FCanvas.setBrush(brush);
    }
    if (FDrawn) {
      // The painter moves by whole pixels only here.
      const QPoint shift = FCanvas.transform().map(QPoint(0, 0));
      for (size_t i = 0; i < FRects.size();) {
        QRect band = FRects[i];
        const int end = band.left() + kAreaBand;
        for (++i; i < FRects.size() && FRects[i].left() < end; ++i) band |= FRects[i];
        FDrawn->Rects.push_back(band.translated(shift));
      }
    }
  } else if (FRun.size() >= 2) {
    FCanvas.drawPolyline(FRun.data(), static_cast<int>(FRun.size()));
    if (FDrawn)
      for (size_t i = 0; i + 1 < FRun.size(); i += kAreaPoints)
        FDrawn->Rects.push_back(PenBounds(FCanvas, FRun.data() + i, std::min(kAreaPoints + 1, FRun.size() - i)));
  } else if (FRun.size() == 1) {
    FCanvas.drawPoint(FRun[0]);
    if (FDrawn) FDrawn->Rects.push_back(PenBounds(FCanvas, FRun.data(), 1));
  }
  FRun.clear();
}

void TClippedLine::SetCrowded(bool Value) {
  Flush();
  FColumns = Value && DrawsPixelLines(FCanvas);
  if (FColumns) {
    const int left = static_cast<int>(std::floor(FClip.left()));
    FRuns.Reset(left, static_cast<int>(std::floor(FClip.right())) - left + 1);
  }
}

bool DrawsPixelLines(const QPainter& Canvas) {
  const QPaintEngine* engine = Canvas.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster) return false;
  if (Canvas.renderHints() & QPainter::Antialiasing) return false;
  if (Canvas.compositionMode() != QPainter::CompositionMode_SourceOver || Canvas.opacity() != 1) return false;
  const QTransform t = Canvas.deviceTransform();
  if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy())) return false;
  const QPen& pen = Canvas.pen();
  return pen.isCosmetic() && pen.widthF() <= 1 && pen.style() == Qt::SolidLine &&
         pen.brush().style() == Qt::SolidPattern && pen.color().alpha() == 255;
}

// ---------------------------------------------------------------------------------------------
// Column runs. The arithmetic is the raster painter's for cosmetic lines: coordinates in 26.6
// fixed point (truncated), the position along the minor axis in 16.16, stepped once per pixel.

namespace {

constexpr int kCapBegin = 1, kCapEnd = 2;
// Directions of the last segment drawn; a segment that turns back along the major axis gets a
// cap at its start, as the line's ends do.
enum TLineDir { ldNone = 0, ldDown = 1, ldUp = 2, ldRight = 4, ldLeft = 8 };

int Fixed26(double V) { return static_cast<int>(V * 64.); }

int64_t FloorDiv(int64_t A, int64_t B) {
  const int64_t q = A / B;
  return (A % B != 0 && ((A < 0) != (B < 0))) ? q - 1 : q;
}

// The pixels of a steep segment: Count rows from Major0, the column at row k (Pos + k·Inc) >> 16
// (16.16); Put(first row, last row, column) once for each column the segment passes.
template <class TPut>
void Step(int Major0, int Count, int64_t Pos, int64_t Inc, TPut Put) {
  const int64_t first = Pos >> 16;
  if (((Pos + (Count - 1) * Inc) >> 16) == first) {
    // Within one column (the common case of a crowded line).
    Put(Major0, Major0 + Count - 1, static_cast<int>(first));
    return;
  }
  int64_t k = 0;
  while (k < Count) {
    const int64_t c = (Pos + k * Inc) >> 16;
    int64_t end = Count;
    if (Inc > 0)
      end = std::min<int64_t>(Count, -FloorDiv(-(((c + 1) << 16) - Pos), Inc));
    else if (Inc < 0)
      end = std::min<int64_t>(Count, FloorDiv((c << 16) - Pos, Inc) + 1);
    end = std::max(end, k + 1);
    Put(Major0 + static_cast<int>(k), Major0 + static_cast<int>(end) - 1, static_cast<int>(c));
    k = end;
  }
}

}  // namespace

void TColumnRuns::Reset(int Left, int Width) {
  FLeft = Left;
  FTop.assign(static_cast<size_t>(std::max(Width, 0)), INT_MAX);
  FBottom.assign(FTop.size(), INT_MIN);
  FLo = static_cast<int>(FTop.size());
  FHi = -1;
}

void TColumnRuns::AddPolyline(const QPointF* Points, int Count) {
  // The pixel the last segment ended on and its direction, for the painter's rules at joints.
  int lastDir = ldNone;
  int lastMajor = INT_MIN, lastMinor = INT_MIN;
  bool lastSteep = false, lastAligned = false;
  auto same = [&](int I, int J) {
    return Fixed26(Points[I].x()) == Fixed26(Points[J].x()) && Fixed26(Points[I].y()) == Fixed26(Points[J].y());
  };
  int start = 0;
  while (start + 1 < Count && same(start, start + 1)) ++start;
  int endAt = Count - 1;  // the last point that moves the line (the end cap goes on its segment)
  while (endAt > start && same(endAt - 1, endAt)) --endAt;
  QPointF from = Points[start];
  for (int i = start + 1; i <= endAt; ++i) {
    const int px1 = Fixed26(from.x()), py1 = Fixed26(from.y());
    const int px2 = Fixed26(Points[i].x()), py2 = Fixed26(Points[i].y());
    if (px1 == px2 && py1 == py2) continue;
    int caps = (i == start + 1 ? kCapBegin : 0) | (i == endAt ? kCapEnd : 0);
    // Steep segments step along the rows (major y, minor x), flat ones along the columns.
    const bool steep = std::abs(px2 - px1) < std::abs(py2 - py1);
    int a1 = steep ? py1 : px1, b1 = steep ? px1 : py1, a2 = steep ? py2 : px2, b2 = steep ? px2 : py2;
    const int forward = steep ? ldDown : ldRight, backward = steep ? ldUp : ldLeft;
    int dir = forward;
    const bool swapped = a1 > a2;
    if (swapped) {
      std::swap(a1, a2);
      std::swap(b1, b2);
      caps = ((caps & kCapBegin) ? kCapEnd : 0) | ((caps & kCapEnd) ? kCapBegin : 0);
      dir = backward;
    }
    if ((lastDir ^ (forward | backward)) == dir) caps |= swapped ? kCapEnd : kCapBegin;
    const int64_t inc = (int64_t{b2 - b1} << 16) / (a2 - a1);
    int64_t pos = int64_t{b1} << 10;
    if (caps & kCapBegin) {
      a1 -= 32;
      pos -= inc >> 1;
    }
    if (caps & kCapEnd) a2 += 32;
    int as = (a1 + 32) >> 6, ae = (a2 + 32) >> 6;
    // A cap that rounded past the pixel the last segment ended on is taken back.
    const int lastA = steep == lastSteep ? lastMajor : lastMinor;
    if ((caps & kCapBegin) && lastMajor != INT_MIN && lastA == as + 1) ++as;
    // A segment too short to reach a pixel centre draws nothing, and the next one starts where
    // this one did.
    if (as >= ae) continue;
    from = Points[i];
    pos += ((((a1 + 32) & ~63) + 32) - a1) * inc >> 6;
    int firstA = as, firstB = static_cast<int>(pos >> 16);
    int endA = ae - 1, endB = static_cast<int>((pos + int64_t{ae - as - 1} * inc) >> 16);
    if (swapped) {
      std::swap(firstA, endA);
      std::swap(firstB, endB);
    }
    const bool aligned = std::abs(inc) < (1 << 14);
    if (lastMajor != INT_MIN) {
      // The last pixel in this segment's terms (major, minor).
      const int la = steep == lastSteep ? lastMajor : lastMinor, lb = steep == lastSteep ? lastMinor : lastMajor;
      if (firstA == la && firstB == lb) {
        // Drawn already.
        if (swapped) {
          --ae;
        } else {
          ++as;
          pos += inc;
        }
      } else if (lastDir != dir && (((aligned && lastAligned) && la != firstA && lb != firstB) ||
                                    std::abs(la - firstA) > 1 || std::abs(lb - firstB) > 1)) {
        // A pixel between the two segments would be missing.
        if (swapped) {
          ++ae;
        } else {
          --as;
          pos -= inc;
        }
      } else if (lastDir == dir && std::abs(lb - firstB) <= 1 && std::abs(la - firstA) > 1) {
        pos += inc >> 1;
        endB = static_cast<int>((swapped ? pos : pos + int64_t{ae - as - 1} * inc) >> 16);
      }
    }
    lastDir = dir;
    lastAligned = aligned;
    lastSteep = steep;
    lastMajor = endA;
    lastMinor = endB;
    if (as >= ae) continue;
    if (steep)
      Step(as, ae - as, pos, inc, [&](int R0, int R1, int Col) {
        Add(Col, R0);
        Add(Col, R1);
      });
    else
      for (int c = as; c < ae; ++c, pos += inc) Add(c, static_cast<int>(pos >> 16));
  }
}

void TColumnRuns::TakeRects(std::vector<QRect>& Rects) {
  for (int c = FLo; c <= FHi; ++c) {
    const size_t k = static_cast<size_t>(c);
    if (FTop[k] > FBottom[k]) continue;
    Rects.emplace_back(FLeft + c, FTop[k], 1, FBottom[k] - FTop[k] + 1);
    FTop[k] = INT_MAX;
    FBottom[k] = INT_MIN;
  }
  FLo = static_cast<int>(FTop.size());
  FHi = -1;
}

namespace {

// First index in [Lo, Hi) whose X is not below Value (X never decreases).
int64_t LowerBound(const TChartDataView& View, int64_t Lo, int64_t Hi, double Value) {
  while (Lo < Hi) {
    const int64_t mid = Lo + (Hi - Lo) / 2;
    if (View.X(mid) < Value)
      Lo = mid + 1;
    else
      Hi = mid;
  }
  return Lo;
}

// First index in [Lo, Hi) whose X lies above Value.
int64_t UpperBound(const TChartDataView& View, int64_t Lo, int64_t Hi, double Value) {
  while (Lo < Hi) {
    const int64_t mid = Lo + (Hi - Lo) / 2;
    if (View.X(mid) <= Value)
      Lo = mid + 1;
    else
      Hi = mid;
  }
  return Lo;
}

// The pixel column a horizontal position falls in.
double Column(double Pixel) { return std::floor(Pixel); }

// Points First .. End-1 all fall in one column: its first, lowest, highest and last point.
void ReduceColumn(const TChartDataView& View, int64_t First, int64_t End, const TAxisMap& H, const TAxisMap& V,
                  TClippedLine& Line) {
  double lo, hi;
  const bool any = View.YF ? FiniteMinMax(View.YF + First, End - First, lo, hi)
                           : FiniteMinMax(View.YD + First, End - First, lo, hi);
  if (!any) return;
  const int64_t last = End - 1;
  // Points a log axis cannot show are left out, not drawn as gaps: the column stays whole.
  auto add = [&](double X, double Y) {
    const QPointF p(X, V.ToPixel(Y));
    if (std::isfinite(p.y()) && std::isfinite(p.x())) Line.Add(p);
  };
  const double y0 = View.Y(First), y1 = View.Y(last);
  add(H.ToPixel(View.X(First)), y0);
  const double xm = H.ToPixel(View.X(First + (End - First) / 2));
  // Down the column when it falls, up when it rises: no stroke back over it.
  if (y0 > y1) {
    add(xm, hi);
    add(xm, lo);
  } else {
    add(xm, lo);
    add(xm, hi);
  }
  add(H.ToPixel(View.X(last)), y1);
}

}  // namespace

void VisibleRange(const TChartDataView& View, double XLo, double XHi, int64_t& First, int64_t& Last) {
  const int64_t n = View.Count;
  if (n <= 0) {
    First = 0;
    Last = -1;
    return;
  }
  if (View.ImplicitX()) {
    double a = std::floor((XLo - View.X0) / View.Dx) - 1, b = std::ceil((XHi - View.X0) / View.Dx) + 1;
    if (std::isnan(a)) a = 0;  // an end the axis cannot name: no bound on that side
    if (std::isnan(b)) b = double(n - 1);
    First = static_cast<int64_t>(std::clamp(a, 0.0, double(n - 1)));
    Last = static_cast<int64_t>(std::clamp(b, 0.0, double(n - 1)));
  } else {
    First = std::max<int64_t>(LowerBound(View, 0, n, XLo) - 1, 0);
    Last = std::min<int64_t>(UpperBound(View, First, n, XHi), n - 1);
  }
}

void DrawViewLine(const TChartDataView& View, bool Sorted, const TAxisMap& H, const TAxisMap& V, TClippedLine& Line) {
  const int64_t n = View.Count;
  if (n <= 0) return;
  auto point = [&](int64_t I) { return QPointF(H.ToPixel(View.X(I)), V.ToPixel(View.Y(I))); };
  if (!Sorted) {
    for (int64_t i = 0; i < n; ++i) Line.Add(point(i));
    return;
  }
  // The visible points and one neighbour on either side: the plot's pixels.
  double xa = H.ToValue(H.LowPixel() - 0.5), xb = H.ToValue(H.HighPixel() + 0.5);
  if (xa > xb) std::swap(xa, xb);
  int64_t first, last;
  VisibleRange(View, xa, xb, first, last);
  // More points than pixel columns: drawn column by column where the painter allows it.
  if (last - first > H.Length() + 1) Line.SetCrowded(true);
  for (int64_t i = first; i <= last;) {
    const double px = H.ToPixel(View.X(i));
    if (!std::isfinite(px)) {
      Line.Break();
      ++i;
      continue;
    }
    const double col = Column(px);
    const int64_t probe = i + kDenseColumn;
    if (probe > last || Column(H.ToPixel(View.X(probe))) != col) {
      Line.Add(QPointF(px, V.ToPixel(View.Y(i))));
      ++i;
      continue;
    }
    // A dense column: its last point by binary search.
    int64_t in = probe, out = last + 1;
    while (out - in > 1) {
      const int64_t mid = in + (out - in) / 2;
      if (Column(H.ToPixel(View.X(mid))) == col)
        in = mid;
      else
        out = mid;
    }
    ReduceColumn(View, i, in + 1, H, V, Line);
    i = in + 1;
  }
}

}  // namespace kalvo
