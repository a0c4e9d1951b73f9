#include "visual/chart/ChartPlot.h"

#include <cmath>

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

void TClippedLine::Flush() {
  if (FRun.size() >= 2)
    FCanvas.drawPolyline(FRun.data(), static_cast<int>(FRun.size()));
  else if (FRun.size() == 1)
    FCanvas.drawPoint(FRun[0]);
  FRun.clear();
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
