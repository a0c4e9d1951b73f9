// Grid series repaints: a 1,024 × 8,192 matrix (a spectrogram of about 90 s) painted into a
// 1,920 × 1,080 chart after a palette change and after a pan (a tenth of the view), with and
// without reduction to one cell per pixel (argument 1 and 0), beside one plain min/max pass over
// the matrix and a repaint with nothing changed (the cached image drawn).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "visual/chart/Chart.h"
#include "visual/chart/series/GridSeries.h"

namespace {

using namespace kalvo;

constexpr int kRows = 1024;
constexpr int kCols = 8192;
constexpr int kScreenW = 1920;
constexpr int kScreenH = 1080;

QApplication& App() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "bench_chart_grid";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

const TKal& Spectrogram() {
  static TKal* m = [] {
    auto* k = new TKal;
    k->Size(kRows, kCols);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c)
        k->Values()[int64_t{r} * kCols + c] =
            static_cast<TSample>(-60 + 40 * std::sin(r * 0.01) * std::cos(c * 0.003) + 5 * std::sin(r * c * 1e-3));
    return k;
  }();
  return *m;
}

void BM_PlainPassOverMatrix(benchmark::State& State) {
  const TKal& m = Spectrogram();
  const float* x = m.Values();
  const int64_t n = int64_t{kRows} * kCols;
  for (auto _ : State) {
    float lo = x[0], hi = x[0];
    for (int64_t i = 1; i < n; ++i) {
      lo = std::min(lo, x[i]);
      hi = std::max(hi, x[i]);
    }
    benchmark::DoNotOptimize(lo);
    benchmark::DoNotOptimize(hi);
  }
  State.SetBytesProcessed(State.iterations() * n * 4);
}
BENCHMARK(BM_PlainPassOverMatrix)->Unit(benchmark::kMillisecond);

struct TGridChart {
  TGridChart(bool Resample) : Chart(nullptr), Series(nullptr), Image(kScreenW, kScreenH, QImage::Format_RGB32) {
    Chart.resize(kScreenW, kScreenH);
    Chart.SetLegendVisible(false);
    Series.SetParentChart(&Chart);
    Series.SetPixelResample(Resample);
    Series.SetMatrix(&Spectrogram());
    Paint();
  }
  void Paint() {
    Chart.Layout(Chart.rect(), Chart.fontMetrics());
    QPainter p(&Image);
    Chart.paint(p, QRect(0, 0, kScreenW, kScreenH));
  }
  QApplication& Application = App();  // before any widget
  TChart Chart;
  TKalGridSeries Series;
  QImage Image;
};

void BM_GridRepaintUnchanged(benchmark::State& State) {
  TGridChart g(State.range(0) != 0);
  for (auto _ : State) g.Paint();
}
BENCHMARK(BM_GridRepaintUnchanged)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GridRepaintAfterPaletteChange(benchmark::State& State) {
  TGridChart g(State.range(0) != 0);
  bool flip = false;
  for (auto _ : State) {
    g.Series.ColorPalette()->SetTopColor((flip = !flip) ? 0x800000 : 0x000080);
    g.Paint();
  }
}
BENCHMARK(BM_GridRepaintAfterPaletteChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GridRepaintAfterPan(benchmark::State& State) {
  TGridChart g(State.range(0) != 0);
  // The whole matrix in view, panned by a tenth of it to and fro.
  const double lo = -0.5, hi = kCols - 0.5, shift = kCols / 10.0;
  bool right = false;
  for (auto _ : State) {
    right = !right;
    g.Chart.BottomAxis().SetMinMax(lo + (right ? shift : 0), hi + (right ? shift : 0));
    g.Paint();
  }
}
BENCHMARK(BM_GridRepaintAfterPan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
