// Chart redraws: a long signal into a chart 1,000 pixels wide beside one plain min/max pass over
// the same samples (the least any per-pixel drawing must do), and a 1,024-bin spectrum redrawn
// over and over (frames per second).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "visual/chart/Chart.h"
#include "visual/chart/VectorDrawing.h"

namespace {

using namespace kalvo;

constexpr int kWidth = 1000;
constexpr int kHeight = 600;
constexpr int32_t kLong = 10'000'000;

QApplication& App() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "bench_chart";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

const TVec& LongSignal() {
  static TVec* v = [] {
    auto* x = new TVec;
    x->Size(kLong);
    for (int32_t i = 0; i < kLong; ++i)
      x->Values()[i] = static_cast<TSample>(std::sin(i * 1e-4) + 0.1 * std::sin(i * 0.37));
    return x;
  }();
  return *v;
}

// The reference pass: minimum and maximum of the samples that fall on each pixel column.
void BM_PlainMinMaxPerColumn(benchmark::State& State) {
  const TVec& v = LongSignal();
  std::vector<float> lo(kWidth), hi(kWidth);
  for (auto _ : State) {
    const float* x = v.Values();
    for (int c = 0; c < kWidth; ++c) {
      const int64_t a = int64_t{kLong} * c / kWidth, b = int64_t{kLong} * (c + 1) / kWidth;
      float mn = x[a], mx = x[a];
      for (int64_t i = a + 1; i < b; ++i) {
        mn = std::min(mn, x[i]);
        mx = std::max(mx, x[i]);
      }
      lo[static_cast<size_t>(c)] = mn;
      hi[static_cast<size_t>(c)] = mx;
    }
    benchmark::DoNotOptimize(lo.data());
    benchmark::DoNotOptimize(hi.data());
  }
  State.SetBytesProcessed(State.iterations() * int64_t{kLong} * 4);
}
BENCHMARK(BM_PlainMinMaxPerColumn)->Unit(benchmark::kMillisecond);

// A chart of one line series painted into an image of its size.
struct TRedraw {
  // The application object is made before the first widget.
  TRedraw() : Chart((App(), nullptr)), Series(nullptr), Image(kWidth, kHeight, QImage::Format_RGB32) {
    Chart.resize(kWidth, kHeight);
    Chart.AddSeries(&Series);
  }
  /// One redraw: the vector reduced into the series, then the chart painted.
  void Run(const TVec& V, TSample Step) {
    DrawVector(V, Series, true, 0, Step);
    QPainter canvas(&Image);
    Chart.paint(canvas, Image.rect());
  }
  TChart Chart;
  TLineSeries Series;
  QImage Image;
};

void BM_RedrawLongSignal(benchmark::State& State) {
  const TVec& v = LongSignal();
  TRedraw r;
  for (auto _ : State) r.Run(v, 1e-4f);
  State.counters["points"] = r.Series.Count();
  State.SetBytesProcessed(State.iterations() * int64_t{kLong} * 4);
}
BENCHMARK(BM_RedrawLongSignal)->Unit(benchmark::kMillisecond);

// A 1,024-bin spectrum drawn and painted; frames per second as the items rate.
void BM_RedrawSpectrum(benchmark::State& State) {
  TVec amplt;
  amplt.Size(1024);
  for (int i = 0; i < 1024; ++i) amplt.Values()[i] = static_cast<TSample>(1.0 / (1 + std::abs(i - 100)));
  TRedraw r;
  for (auto _ : State) r.Run(amplt, 21.5f);
  State.SetItemsProcessed(State.iterations());
  State.SetLabel("items/s = frames per second");
}
BENCHMARK(BM_RedrawSpectrum)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
