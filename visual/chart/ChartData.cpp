/*
 * Wraps sample arrays in views and finds the extent of their values. A view keeps bare pointers
 * into the caller's arrays, so those must outlive it. ScanView takes the range of Y and of X, plus
 * whether X never decreases, and ExtendScan joins an earlier result with a scan of the points
 * added since. Both collect extremes in TValueRange, which keeps a second pair for values above
 * zero, as needed by a scale that cannot show the rest.
 */
#include "visual/chart/ChartData.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/prims/Stats.h"

namespace kalvo {

TChartDataView TChartDataView::Equidistant(std::span<const float> Y, double X0, double Dx) {
  TChartDataView v;
  v.YF = Y.data();
  v.Count = static_cast<int64_t>(Y.size());
  v.X0 = X0;
  v.Dx = Dx;
  return v;
}

TChartDataView TChartDataView::Equidistant(std::span<const double> Y, double X0, double Dx) {
  TChartDataView v;
  v.YD = Y.data();
  v.Count = static_cast<int64_t>(Y.size());
  v.X0 = X0;
  v.Dx = Dx;
  return v;
}

// Surplus values of the longer array are ignored: 5 X and 3 Y give 3 points.
TChartDataView TChartDataView::XY(std::span<const float> X, std::span<const float> Y) {
  TChartDataView v;
  v.XF = X.data();
  v.YF = Y.data();
  v.Count = static_cast<int64_t>(std::min(X.size(), Y.size()));
  return v;
}

TChartDataView TChartDataView::XY(std::span<const double> X, std::span<const double> Y) {
  TChartDataView v;
  v.XD = X.data();
  v.YD = Y.data();
  v.Count = static_cast<int64_t>(std::min(X.size(), Y.size()));
  return v;
}

// First and N are not checked against Count. Without an X array the origin moves instead of a
// pointer: X0 = 10, Dx = 2, First = 3 gives a part starting at 16.
TChartDataView TChartDataView::Part(int64_t First, int64_t N) const {
  TChartDataView v = *this;
  v.Count = N;
  if (YF) v.YF = YF + First;
  if (YD) v.YD = YD + First;
  if (XF) v.XF = XF + First;
  if (XD) v.XD = XD + First;
  if (ImplicitX()) v.X0 = X(First);
  return v;
}

// NaN and infinities are dropped here, so one bad sample cannot spoil the range.
void TValueRange::Add(double V) {
  if (!std::isfinite(V)) return;
  Min = Any ? std::min(Min, V) : V;
  Max = Any ? std::max(Max, V) : V;
  Any = true;
  if (V > 0) {
    PositiveMin = AnyPositive ? std::min(PositiveMin, V) : V;
    PositiveMax = AnyPositive ? std::max(PositiveMax, V) : V;
    AnyPositive = true;
  }
}

// The positive extremes need their own Add: from -5 .. 8 with a smallest positive of 2, the ends
// alone would give 8 as PositiveMin.
void TValueRange::Merge(const TValueRange& R) {
  if (R.Any) {
    Add(R.Min);
    Add(R.Max);
  }
  if (R.AnyPositive) {
    Add(R.PositiveMin);
    Add(R.PositiveMax);
  }
}

// Lo and Hi stay untouched when the result is false.
bool TValueRange::Get(bool PositiveOnly, double& Lo, double& Hi) const {
  if (PositiveOnly ? !AnyPositive : !Any) return false;
  Lo = PositiveOnly ? PositiveMin : Min;
  Hi = PositiveOnly ? PositiveMax : Max;
  return true;
}

namespace {

// Finite extremes by a plain loop: the fallback when the fast pass met NaN or infinity.
template <class T>
bool SlowFiniteMinMax(const T* Src, int64_t Count, double& Lo, double& Hi) {
  bool any = false;
  for (int64_t i = 0; i < Count; ++i) {
    const double v = Src[i];
    if (!std::isfinite(v)) continue;
    Lo = any ? std::min(Lo, v) : v;
    Hi = any ? std::max(Hi, v) : v;
    any = true;
  }
  return any;
}

// Extremes of the values above zero; Any/AnyPositive of R tell what was found before.
template <class T>
void AddPositive(const T* Src, int64_t Count, TValueRange& R) {
  double lo = 0, hi = 0;
  bool any = false;
  for (int64_t i = 0; i < Count; ++i) {
    const double v = Src[i];
    if (!(v > 0) || !std::isfinite(v)) continue;
    lo = any ? std::min(lo, v) : v;
    hi = any ? std::max(hi, v) : v;
    any = true;
  }
  if (any) {
    R.Add(lo);
    R.Add(hi);
  }
}

// Range of an array: one fast pass; the positive extremes need a second one only when the
// values reach down to zero or below.
template <class T>
TValueRange ArrayRange(const T* Src, int64_t Count) {
  TValueRange r;
  double lo, hi;
  if (!FiniteMinMax(Src, Count, lo, hi)) return r;
  r.Any = true;
  r.Min = lo;
  r.Max = hi;
  // A minimum above zero means all finite values are positive, so both pairs agree. For -2, 0, 3,
  // 5 the second pass finds 3 and 5; with a maximum of zero or less it is skipped.
  if (lo > 0) {
    r.AnyPositive = true;
    r.PositiveMin = lo;
    r.PositiveMax = hi;
  } else if (hi > 0) {
    AddPositive(Src, Count, r);
  }
  return r;
}

template <class T>
bool NeverDecreases(const T* X, int64_t Count) {
  for (int64_t i = 1; i < Count; ++i)
    if (!(X[i - 1] <= X[i])) return false;  // NaN too
  // In a non-decreasing array finite ends imply finite values between them. Equal neighbours are
  // accepted, and an empty array counts as ordered.
  return Count == 0 || std::isfinite(double(X[0])) && std::isfinite(double(X[Count - 1]));
}

}  // namespace

bool FiniteMinMax(const float* Src, int64_t Count, double& Lo, double& Hi) {
  // The dispatched loop takes int lengths: chunks.
  constexpr int64_t kChunk = int64_t{1} << 30;
  // Set by the first chunk that has a finite value; until then Lo and Hi hold nothing to compare
  // with.
  bool any = false;
  for (int64_t at = 0; at < Count; at += kChunk) {
    const int n = static_cast<int>(std::min(kChunk, Count - at));
    float hi, lo;
    prims::SegmentMinMax_32f(Src + at, 1, n, 1, &hi, &lo, 0);
    double l = lo, h = hi;
    // NaN spreads into both extremes; an infinity shows as one.
    if (!std::isfinite(l) || !std::isfinite(h))
      if (!SlowFiniteMinMax(Src + at, n, l, h)) continue;
    Lo = any ? std::min(Lo, l) : l;
    Hi = any ? std::max(Hi, h) : h;
    any = true;
  }
  return any;
}

bool FiniteMinMax(const double* Src, int64_t Count, double& Lo, double& Hi) {
  return SlowFiniteMinMax(Src, Count, Lo, Hi);
}

TDataExtent ScanView(const TChartDataView& View) {
  TDataExtent e;
  const int64_t n = View.Count;
  if (n <= 0) return e;
  if (View.YF) e.Y = ArrayRange(View.YF, n);
  if (View.YD) e.Y = ArrayRange(View.YD, n);
  if (View.XF) {
    e.X = ArrayRange(View.XF, n);
    e.Sorted = NeverDecreases(View.XF, n);
  } else if (View.XD) {
    e.X = ArrayRange(View.XD, n);
    e.Sorted = NeverDecreases(View.XD, n);
  } else {
    // X0 + i·Dx: the ends, and the first and last above zero.
    e.Sorted = (View.Dx > 0 || n == 1) && std::isfinite(View.X0) && std::isfinite(View.Dx);
    e.X.Add(View.X(0));
    e.X.Add(View.X(n - 1));
    if (e.Sorted && View.X(n - 1) > 0) {
      // Estimates the last index at or below zero, clamped as a double so that the cast stays in
      // range. X0 = -2.5, Dx = 1 gives k = 2 (X = -0.5); the loops below then correct it, here to
      // 3 (X = 0.5), the smallest positive X.
      int64_t k = View.Dx > 0 ? static_cast<int64_t>(std::clamp(std::floor(-View.X0 / View.Dx), -1.0, double(n - 1))) : 0;
      k = std::max<int64_t>(k, 0);
      while (k < n - 1 && !(View.X(k) > 0)) ++k;
      while (k > 0 && View.X(k - 1) > 0) --k;
      e.X.Add(View.X(k));
    }
  }
  return e;
}

// Head must describe the points before First; only those from First on are read for their
// extremes.
TDataExtent ExtendScan(const TDataExtent& Head, const TChartDataView& View, int64_t First) {
  if (First <= 0) return ScanView(View);
  TDataExtent e = ScanView(View.Part(First, View.Count - First));
  e.X.Merge(Head.X);
  e.Y.Merge(Head.Y);
  // Two ordered parts can still step back where they meet, so the pair at the seam is compared as
  // well; equal X values pass.
  e.Sorted = e.Sorted && Head.Sorted && !(View.X(First - 1) > View.X(First));
  return e;
}

}  // namespace kalvo
