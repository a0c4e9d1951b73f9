// The values grid on a long vector (10,000,000 samples, about 4 minutes at 44.1 kHz): showing it
// and painting the first screen, and repainting after a page scroll, beside one plain pass over
// the vector. The grid reads the cells in view only, so its times should not grow with the length.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

#include "numeric/Kalvo.h"
#include "visual/grids/KalGrid.h"

namespace {

using namespace kalvo;

constexpr int kLength = 10'000'000;

QApplication& App() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "bench_chart_values_grid";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

TVec& LongVector() {
  static TVec* v = [] {
    auto* k = new TVec;
    k->Size(kLength);
    for (int i = 0; i < kLength; ++i) k->Values()[i] = static_cast<TSample>(std::sin(i * 1e-3) * 100);
    return k;
  }();
  return *v;
}

void BM_PlainPassOverVector(benchmark::State& State) {
  const float* x = LongVector().Values();
  for (auto _ : State) {
    double sum = 0;
    for (int i = 0; i < kLength; ++i) sum += x[i];
    benchmark::DoNotOptimize(sum);
  }
  State.SetBytesProcessed(State.iterations() * int64_t{kLength} * 4);
}
BENCHMARK(BM_PlainPassOverVector)->Unit(benchmark::kMillisecond);

/// Paints the grid as the screen shows it.
void Paint(TKalvoGrid& Grid, QImage& Image) {
  QPainter p(&Image);
  Grid.render(&p);
}

void BM_GridShowLongVector(benchmark::State& State) {
  App();
  TVec& v = LongVector();
  QImage image(640, 512, QImage::Format_RGB32);
  for (auto _ : State) {
    TKalvoGrid grid;
    grid.resize(640, 512);
    grid.SetValues(&v);
    Paint(grid, image);
  }
}
BENCHMARK(BM_GridShowLongVector)->Unit(benchmark::kMillisecond);

void BM_GridRepaintAfterPageScroll(benchmark::State& State) {
  App();
  TKalvoGrid grid;
  grid.resize(640, 512);
  grid.SetValues(&LongVector());
  QImage image(640, 512, QImage::Format_RGB32);
  Paint(grid, image);
  QScrollBar* bar = grid.verticalScrollBar();
  bar->setValue(bar->maximum() / 2);
  for (auto _ : State) {
    bar->setValue(bar->value() + bar->pageStep());
    Paint(grid, image);
  }
}
BENCHMARK(BM_GridRepaintAfterPageScroll)->Unit(benchmark::kMillisecond);

}  // namespace
