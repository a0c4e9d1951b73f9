// Surface plot: one frame of a mouse rotation (the view turned by a degree, the plot rendered into
// its off-screen image) of the analyzer's largest surface (125 × 51) and of a spectrogram-sized
// matrix (512 × 1,024), with the mesh drawn (argument 1) and without (0), beside one plain pass that
// projects every grid point.
#include <benchmark/benchmark.h>

#include <cmath>

#include <QApplication>

#include "visual/surface/SurfacePlot3D.h"

namespace {

using namespace kalvo;

QApplication& App() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "bench_chart_surface";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

void Fill(TPlot3D& Plot, int Rows, int Cols) {
  Plot.SetRowCount(Rows);
  Plot.SetColCount(Cols);
  TKal& m = Plot.Matrix();
  for (int r = 0; r <= Rows; ++r)
    for (int c = 0; c <= Cols; ++c)
      m.Values()[int64_t{r} * m.Cols() + c] =
          static_cast<TSample>(-60 + 40 * std::sin(r * 0.05) * std::cos(c * 0.013) + 5 * std::sin(r * c * 1e-3));
  Plot.UpdateZRange();
}

void RotationFrame(benchmark::State& State, int Rows, int Cols) {
  App();
  TPlot3D plot(nullptr);
  Fill(plot, Rows, Cols);
  plot.SetMeshVisible(State.range(0) != 0);
  double az = plot.ViewAngleZ();
  for (auto _ : State) {
    az = az >= 359 ? 0 : az + 1;
    plot.SetViewAngleZ(az);
    benchmark::DoNotOptimize(plot.RenderImage());
  }
  State.counters["cells"] = double(Rows - 1) * (Cols - 1);
}

void BM_SurfaceRotationFrame_125x51(benchmark::State& State) { RotationFrame(State, 125, 51); }
BENCHMARK(BM_SurfaceRotationFrame_125x51)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_SurfaceRotationFrame_512x1024(benchmark::State& State) { RotationFrame(State, 512, 1024); }
BENCHMARK(BM_SurfaceRotationFrame_512x1024)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The floor: every grid point of the 512 × 1,024 matrix projected once, nothing drawn.
void BM_PlainProjectionPass_512x1024(benchmark::State& State) {
  App();
  TPlot3D plot(nullptr);
  Fill(plot, 512, 1024);
  for (auto _ : State) {
    int64_t sum = 0;
    for (int r = 1; r <= 512; r += 1)
      for (int c = 1; c <= 1024; ++c) {
        double x, y, z;
        plot.ModelPoint(r, c, x, y, z);
        const QPoint p = plot.Project(x, y, z);
        sum += p.x() + p.y();
      }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_PlainProjectionPass_512x1024)->Unit(benchmark::kMillisecond);

}  // namespace
