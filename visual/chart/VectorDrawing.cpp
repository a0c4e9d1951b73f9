#include "visual/chart/VectorDrawing.h"

#include <algorithm>
#include <cmath>

#include "visual/chart/Chart.h"
#include "visual/chart/series/GridSeries.h"

namespace kalvo {

namespace {

// Width in pixels of the whole chart control that holds Series; -1 without chart.
int ChartWidth(const TChartSeries& Series) { return Series.ParentChart() ? Series.ParentChart()->width() : -1; }

// Reduction is tried only inside a chart and when the vector has more than 3 samples per pixel.
bool TryDownSample(const TChartSeries& Series, bool PixelDownSample, int32_t Length) {
  const int w = ChartWidth(Series);
  return w >= 0 && PixelDownSample && Length / 3.0 > w;
}

// Resizes a value list's array only when its length differs.
void SizeChartValues(TChartValueList& List, int32_t Count) {
  if (List.Value.size() != static_cast<size_t>(Count)) List.Value.resize(static_cast<size_t>(Count));
}

// Count of both lists := Kept, arrays shortened to it, both marked modified.
void CutXY(TChartSeries& Series, int32_t Kept) {
  for (TChartValueList* list : {&Series.XValues(), &Series.YValues()}) {
    list->Count = Kept;
    SizeChartValues(*list, Kept);
    list->Modified = true;
  }
}

// Pairs (X[i], Y[i]) with both values finite, in order; then one data-changed notification.
void FillXY(const TVec& X, const TVec& Y, TChartSeries& Series) {
  const int32_t n = Y.Length();
  SizeChartValues(Series.XValues(), n);
  SizeChartValues(Series.YValues(), n);
  double* dx = Series.XValues().Value.data();
  double* dy = Series.YValues().Value.data();
  const TSample* x = X.Values();
  const TSample* y = Y.Values();
  int32_t k = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) continue;
    dx[k] = x[i];
    dy[k] = y[i];
    ++k;
  }
  CutXY(Series, k);
  Series.DataChanged();
}

// Block reduction of DrawVector: the (maximum, minimum) pairs of blocks of Length div Width
// samples, with the X of block k at X0 + k·(X[Length−1] − X0)/B on the single-precision ramp
// Offset + i·Step. Only the two end values of the ramp are needed, so it is not built.
void DrawBlocks(const TVec& Vec, TChartSeries& Series, int32_t Width, TSample Offset, TSample Step) {
  auto [x, y] = CreateTemps<TVec, TVec>();
  PixelDownSample(*y, Width, Vec, nullptr, nullptr, 1);
  const int32_t blocks = y->Length() / 2;
  const auto x0 = static_cast<TSample>(double(Offset));
  const auto x1 = static_cast<TSample>(double(Offset) + (Vec.Length() - 1) * double(Step));
  const TSample step = (x1 - x0) / static_cast<TSample>(blocks);
  x->Size(2 * blocks);
  TSample* px = x->Values();
  for (int32_t k = 0; k < blocks; ++k) px[2 * k] = px[2 * k + 1] = static_cast<TSample>(double(x0) + k * double(step));
  FillXY(*x, *y, Series);
}

}  // namespace

void DrawVector(const TVec& Vec, TChartSeries& Series, bool PixelDownSample, TSample Offset, TSample Step) {
  if (Vec.Complex()) RaiseKalvoError("Y.Complex");
  ClearFPUExceptions();
  const int32_t n = Vec.Length();
  if (TryDownSample(Series, PixelDownSample, n)) {
    const int32_t width = 3 * ChartWidth(Series);
    if (width > 0 && n / width > 2) {
      DrawBlocks(Vec, Series, width, Offset, Step);
    } else {
      // Too few samples per block to reduce: every sample against the single-precision ramp.
      TKalvoTemp<TVec> ramp;
      ramp->Size(n);
      ramp->Ramp(Offset, Step);
      FillXY(*ramp, Vec, Series);
    }
    return;
  }
  SizeChartValues(Series.XValues(), n);
  SizeChartValues(Series.YValues(), n);
  double* dx = Series.XValues().Value.data();
  double* dy = Series.YValues().Value.data();
  const TSample* y = Vec.Values();
  int32_t k = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (!std::isfinite(y[i])) continue;
    // In long double, so that X of late samples is not rounded twice.
    dx[k] = static_cast<double>(static_cast<long double>(i) * Step + Offset);
    dy[k] = y[i];
    ++k;
  }
  CutXY(Series, k);
  Series.DataChanged();
}

void ViewVector(const TVec& Vec, TChartSeries& Series, double Offset, double Step) {
  if (Vec.Complex()) RaiseKalvoError("Y.Complex");
  const auto values = std::span<const float>(Vec.Values(), static_cast<size_t>(std::max(Vec.Length(), 0)));
  Series.SetView(TChartDataView::Equidistant(values, Offset, Step));
}

void DrawVectors(std::span<const TVec* const> Vectors, TChartSeries& Series, TSample Offset, TSample Step) {
  if (Vectors.empty()) RaiseKalvoError("Length(Vectors) = 0");
  const int lists = Series.ValueListCount();
  // Checked before anything is written, so that the series keeps its points.
  if (static_cast<int>(Vectors.size()) < lists - 1) RaiseKalvoError("Length(Vectors) < ValueListCount-1");
  ClearFPUExceptions();
  const int32_t n = Vectors[0]->Length();
  for (int k = 0; k < lists; ++k) {
    TChartValueList& list = Series.ValueList(k);
    list.Count = n;
    list.Modified = true;
    if (k == 0) {
      SizeChartValues(list, n);
      for (int32_t i = 0; i < n; ++i)
        list.Value[static_cast<size_t>(i)] = static_cast<double>(static_cast<long double>(i) * Step + Offset);
    } else {
      Vectors[static_cast<size_t>(k - 1)]->CopyToArray(list.Value);
    }
  }
  Series.DataChanged();
}

void DrawVectorXY(const TVec& X, const TVec& Y, TChartSeries& Series, bool PixelDownSample) {
  if (X.Complex() || Y.Complex()) RaiseKalvoError("X.Complex <> Y.Complex");
  if (X.Length() != Y.Length()) RaiseKalvoError("X.Length <> Y.Length");
  ClearFPUExceptions();
  if (TryDownSample(Series, PixelDownSample, X.Length())) {
    auto [dx, dy] = CreateTemps<TVec, TVec>();
    // c = Round(Length / (3·W)) values per bin, halves to even.
    const auto c = static_cast<int32_t>(std::lrint(X.Length() / (3.0 * ChartWidth(Series))));
    PixelDownSampleBlocks(*dy, c, Y, X, *dx);
    FillXY(*dx, *dy, Series);
    return;
  }
  FillXY(X, Y, Series);
}

void DrawMatrix(const TKal& A, TKalGridSeries& Series) {
  if (A.Complex()) RaiseKalvoError("A.Complex");
  ClearFPUExceptions();
  Series.AssignMatrix(A);
}

}  // namespace kalvo
