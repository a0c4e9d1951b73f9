// The colour grid of an hour's spectrogram (280,000 columns of 513 bins, a column every 12.9 ms)
// repainted in a chart of the spectrogram view's size, with the image built anew at every paint
// (as after a zoom, a pan or a palette change): the whole hour in view, and after a zoom to 10 s.
// The cells are reduced to pixels by their largest value, the whole hour from the column
// reductions that the first paint builds once (measured on its own: building them and the first
// paint of the whole hour).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "visual/chart/Chart.h"
#include "visual/chart/series/GridSeries.h"

namespace {

using namespace kalvo;

constexpr int kBins = 513;
constexpr int kColumns = 280000;
constexpr double kDt = 3600.0 / kColumns;
constexpr int kWidth = 930;   // the main window's view area
constexpr int kHeight = 460;  // less the tool bar and the colour bar

QApplication& App() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "bench_chart_grid_hour";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// A noise floor, a machine's steady tone one bin wide, and a run-up sweeping through the band
// every ten minutes.
const TKal& Hour() {
  static TKal* m = [] {
    auto* k = new TKal;
    k->Size(kBins, kColumns);
    uint32_t seed = 12345;
    for (int r = 0; r < kBins; ++r) {
      float* row = k->Values() + int64_t{r} * kColumns;
      for (int c = 0; c < kColumns; ++c) {
        seed = seed * 1664525u + 1013904223u;
        row[c] = 0.01f * static_cast<float>(seed >> 8) / 16777216.0f;
      }
    }
    for (int c = 0; c < kColumns; ++c) {
      k->Values()[int64_t{300} * kColumns + c] = 0.5f;
      const double t = std::fmod(c * kDt, 600.0) / 600.0;
      const int bin = static_cast<int>(20 + t * 480);
      k->Values()[int64_t{bin} * kColumns + c] = 1.0f;
    }
    return k;
  }();
  return *m;
}

struct THourChart {
  THourChart() : Chart(nullptr), Series(nullptr), Image(kWidth, kHeight, QImage::Format_RGB32) {
    Chart.resize(kWidth, kHeight);
    Chart.SetLegendVisible(false);
    Chart.SetTitle("Spectrogram");
    Chart.BottomAxis().SetTitle("Time [s]");
    Chart.LeftAxis().SetTitle("Frequency [Hz]");
    Series.SetParentChart(&Chart);
    // The spectrogram view's grid: white to blue in 1000 steps.
    Series.ColorPalette()->SetTopColor(0xFF0000);
    Series.ColorPalette()->SetPaletteSteps(1000);
    Series.SetXStep(static_cast<float>(kDt));
    Series.SetYStep(8);
    Series.SetMatrix(&Hour());
  }
  void Paint() {
    Chart.Layout(Chart.rect(), Chart.fontMetrics());
    QPainter p(&Image);
    Chart.paint(p, QRect(0, 0, kWidth, kHeight));
  }
  QApplication& Application = App();  // before any widget
  TChart Chart;
  TKalGridSeries Series;
  QImage Image;
};

// The column reductions built and the whole hour painted once (after every change of the data).
void BM_HourGridFirstPaint(benchmark::State& State) {
  THourChart g;
  for (auto _ : State) {
    g.Series.DataChanged();
    g.Paint();
  }
  State.counters["levels"] = g.Series.ColumnLevelCount();
}
BENCHMARK(BM_HourGridFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

// Repaints with the image built anew: argument 0 the whole hour, 1 a 10 s window (panned by
// 10 s to and fro, so that every paint shows other cells).
void BM_HourGridRepaint(benchmark::State& State) {
  THourChart g;
  g.Paint();  // the column reductions, once
  const bool zoomed = State.range(0) != 0;
  bool other = false;
  for (auto _ : State) {
    if (zoomed) {
      other = !other;
      const double t0 = 1800 + (other ? 10 : 0);
      g.Chart.BottomAxis().SetMinMax(t0, t0 + 10);
    }
    g.Series.Redraw();  // forget the image
    g.Paint();
  }
  State.counters["builds"] = g.Series.BitmapBuilds();
}
BENCHMARK(BM_HourGridRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
