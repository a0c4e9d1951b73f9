// Chart redraws.
// - A series over a 10,000,000-sample vector (a view: no copy) painted at 1,920 × 1,080 at full
//   zoom-out, after a zoom to a tenth and after a 100-pixel pan, beside one plain min/max pass
//   over the samples per pixel column (the least any per-pixel drawing must do); the interleaved
//   rounds report each repaint's time as a multiple of the plain pass measured in the same round.
// - The same signal in a high-low series (drawn as a band of per-column extremes), full zoom-out.
// - A 65,536-bin spectrum with a mark tool in harmonic mode: a mouse movement to its finished
//   repaint (the preview of ten harmonics drawn in the overlay).
// - A 4,096-bin spectrum redrawn on the screen after its data changed (axes fixed): the repaint
//   the chart asks for (argument 1) and the whole widget (argument 0), beside a bare widget that
//   draws the bins as one polyline over a kept background (the runner's peer); and a mouse
//   movement whose tool draws a cursor in the overlay.
// - The fill-time routes of DrawVector: a long signal reduced into a chart 1,000 pixels wide, and
//   a 1,024-bin spectrum redrawn over and over.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "signal/tools/FrequencyDomain.h"
#include "visual/chart/AnalysisChart.h"
#include "visual/chart/Chart.h"
#include "visual/chart/VectorDrawing.h"
#include "visual/chart/series/SignalSeries.h"
#include "visual/chart/tools/MarkTools.h"

namespace {

using namespace kalvo;

constexpr int kWidth = 1000;
constexpr int kHeight = 600;
constexpr int kScreenW = 1920;
constexpr int kScreenH = 1080;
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

// The reference pass: minimum and maximum of the samples that fall on each of Width columns.
void PlainMinMax(const TVec& V, int Width, std::vector<float>& Lo, std::vector<float>& Hi) {
  const float* x = V.Values();
  const int64_t n = V.Length();
  for (int c = 0; c < Width; ++c) {
    const int64_t a = n * c / Width, b = n * (c + 1) / Width;
    float mn = x[a], mx = x[a];
    for (int64_t i = a + 1; i < b; ++i) {
      mn = std::min(mn, x[i]);
      mx = std::max(mx, x[i]);
    }
    Lo[static_cast<size_t>(c)] = mn;
    Hi[static_cast<size_t>(c)] = mx;
  }
  benchmark::DoNotOptimize(Lo.data());
  benchmark::DoNotOptimize(Hi.data());
}

void BM_PlainMinMaxPerColumn(benchmark::State& State) {
  const TVec& v = LongSignal();
  std::vector<float> lo(kScreenW), hi(kScreenW);
  for (auto _ : State) PlainMinMax(v, kScreenW, lo, hi);
  State.SetBytesProcessed(State.iterations() * int64_t{kLong} * 4);
}
BENCHMARK(BM_PlainMinMaxPerColumn)->Unit(benchmark::kMillisecond);

// A 1,920 × 1,080 chart of one series (a line, or a high-low band) viewing the 10M-sample signal,
// painted into an image.
template <class TSeries> struct TLongView {
  TLongView() : Chart((App(), nullptr)), Series(nullptr), Image(kScreenW, kScreenH, QImage::Format_RGB32) {
    Chart.resize(kScreenW, kScreenH);
    Chart.SetLegendVisible(false);
    const TVec& v = LongSignal();
    // What the series and its chart allocate for a view of the vector.
    const size_t before = mallinfo2().uordblks;
    Chart.AddSeries(&Series);
    ViewVector(v, Series, 0, 1e-4);
    Paint();
    HeapBytes = double(mallinfo2().uordblks) - double(before);
    Full = {Chart.BottomAxis().Minimum(), Chart.BottomAxis().Maximum()};
  }
  void Paint() {
    QPainter canvas(&Image);
    Chart.paint(canvas, Image.rect());
  }
  /// The layout the image is painted with (the chart is never shown, so it has no screen layout).
  TChartGeometry ImageLayout() {
    QPainter canvas(&Image);
    return Chart.LayoutFor(canvas, Image.rect());
  }
  /// Full view (0), a tenth in the middle (1), that tenth panned by 100 pixels (2): the values
  /// move right by 100 columns of the image's plot.
  void Show(int Case) {
    const double a = Full.first, b = Full.second, span = b - a;
    if (Case == 0) {
      Chart.BottomAxis().SetAutomatic(true);
      return;
    }
    const double lo = a + 0.45 * span, hi = lo + span / 10;
    Chart.BottomAxis().SetMinMax(lo, hi);
    if (Case != 2) return;
    const TAxisMap& x = ImageLayout().Map(asBottom);
    const double pan = x.ToValue(x.MinimumPixel() + 100) - x.ToValue(x.MinimumPixel());
    Chart.BottomAxis().SetMinMax(lo - pan, hi - pan);
    const TAxisMap panned = ImageLayout().Map(asBottom);
    PanPixels = panned.ToPixel(lo) - panned.MinimumPixel();
  }
  TChart Chart;
  TSeries Series;
  QImage Image;
  double HeapBytes = 0;
  std::pair<double, double> Full;
  /// Columns the last pan moved the values by, measured on the panned layout.
  double PanPixels = 0;
};

template <class TSeries> TLongView<TSeries>& LongView() {
  static auto* v = new TLongView<TSeries>;
  return *v;
}

const char* const kCaseNames[] = {"full zoom-out", "zoom to 1/10", "100-px pan"};

template <class TSeries> void BM_Repaint10M(benchmark::State& State) {
  auto& v = LongView<TSeries>();
  const int c = static_cast<int>(State.range(0));
  v.Show(c);
  for (auto _ : State) v.Paint();
  State.SetLabel(kCaseNames[c]);
  State.counters["series_heap_MB"] = v.HeapBytes / 1e6;
  if (c == 2) State.counters["pan_px"] = v.PanPixels;
}
BENCHMARK_TEMPLATE(BM_Repaint10M, TLineSeries)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Repaint10M, TSignalHighLowSeries)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Interleaved rounds: per round one plain pass, then each repaint; the medians of the ratios.
template <class TSeries> void BM_Repaint10MOverPlainPass(benchmark::State& State) {
  auto& v = LongView<TSeries>();
  const TVec& signal = LongSignal();
  std::vector<float> lo(kScreenW), hi(kScreenW);
  using Clock = std::chrono::steady_clock;
  auto seconds = [](auto F) {
    const auto t0 = Clock::now();
    F();
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  std::vector<double> plain, ratio[3];
  for (auto _ : State) {
    for (int round = 0; round < 11; ++round) {
      const double p = seconds([&] { PlainMinMax(signal, kScreenW, lo, hi); });
      plain.push_back(p);
      for (int c = 0; c < 3; ++c) {
        v.Show(c);
        v.Paint();  // the axes settle
        ratio[c].push_back(seconds([&] { v.Paint(); }) / p);
      }
    }
  }
  auto median = [](std::vector<double> X) {
    std::nth_element(X.begin(), X.begin() + X.size() / 2, X.end());
    return X[X.size() / 2];
  };
  State.counters["plain_ms"] = median(plain) * 1e3;
  State.counters["full_x"] = median(ratio[0]);
  State.counters["zoom_x"] = median(ratio[1]);
  State.counters["pan_x"] = median(ratio[2]);
  v.Show(0);
}
BENCHMARK_TEMPLATE(BM_Repaint10MOverPlainPass, TLineSeries)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Repaint10MOverPlainPass, TSignalHighLowSeries)->Iterations(1)->Unit(benchmark::kMillisecond);

// A tool drawing a vertical cursor at the mouse, in the overlay.
class TCursorTool : public TChartTool {
public:
  TCursorTool() : TChartTool(nullptr) {}
  bool ChartMouse(const TChartMouse& M) override {
    if (M.Event != cmeMove) return false;
    const QRect plot = ParentChart()->ChartRect();
    const int old = FX;
    FX = M.X;
    ParentChart()->InvalidateOverlay(QRect(std::min(old, FX), plot.top(), std::abs(FX - old) + 1, plot.height()));
    return true;
  }
  void ChartDrawOverlay(QPainter& Canvas, const TChartGeometry& G) override {
    Canvas.setPen(QPen(Qt::blue, 0));
    Canvas.drawLine(FX, G.Plot.top(), FX, G.Plot.bottom());
  }
  bool DrawsContent() const override { return false; }

private:
  int FX = 0;
};

// A 4,096-bin spectrum on a shown 1,920 × 1,080 chart with fixed axes.
struct TScreenSpectrum {
  TScreenSpectrum() : Chart((App(), nullptr)), Series(nullptr), Bins(4096) {
    Chart.resize(kScreenW, kScreenH);
    Chart.AddSeries(&Series);
    Chart.AddTool(&Cursor);
    Chart.LeftAxis().SetMinMax(-1, 2);
    Chart.BottomAxis().SetMinMax(0, 22050);
    Fill(0);
    Chart.show();
    QApplication::processEvents();
    Chart.repaint();
  }
  void Fill(int Frame) {
    for (size_t i = 0; i < Bins.size(); ++i)
      Bins[i] = static_cast<float>(1.0 / (1 + std::abs(double(i) - 100 - Frame % 50)) + 0.01 * ((i * 7 + Frame) % 13));
    Series.SetView(TChartDataView::Equidistant(Bins, 0, 22050.0 / 4096));
  }
  TChart Chart;
  TLineSeries Series;
  TCursorTool Cursor;
  std::vector<float> Bins;
};

void BM_SpectrumDataChanged(benchmark::State& State) {
  TScreenSpectrum s;
  int frame = 0;
  for (auto _ : State) {
    s.Fill(++frame);
    if (State.range(0))
      QApplication::processEvents();  // the repaint the chart asked for
    else
      s.Chart.repaint();
  }
  State.SetLabel(State.range(0) ? "4096 bins, 1920x1080, axes unchanged, repaint asked"
                                : "4096 bins, 1920x1080, axes unchanged, whole widget");
}
BENCHMARK(BM_SpectrumDataChanged)->Arg(0)->Arg(1)->ArgName("asked")->Unit(benchmark::kMicrosecond);

// The peer of the spectrum redraw: the least a Qt widget does to show new bins over a background
// that stays: a widget of the same size that keeps its background in an image and draws the bins
// as one polyline in the chart's plot rectangle.
class TPolylineWidget : public QWidget {
public:
  TPolylineWidget(const QRect& Plot) : FPlot(Plot), FBackground(kScreenW, kScreenH, QImage::Format_RGB32) {
    resize(kScreenW, kScreenH);
    FBackground.fill(Qt::white);
    QPainter p(&FBackground);
    p.drawRect(Plot.adjusted(0, 0, -1, -1));
  }
  /// New bins over the fixed ranges of the chart's axes (0 .. 22050, -1 .. 2).
  void SetBins(const std::vector<float>& Bins) {
    FPoints.resize(Bins.size());
    const double sx = (FPlot.width() - 1) / 22050.0, sy = (FPlot.height() - 1) / 3.0;
    for (size_t i = 0; i < Bins.size(); ++i)
      FPoints[i] = QPointF(FPlot.left() + sx * (22050.0 / 4096 * double(i)), FPlot.bottom() - sy * (Bins[i] + 1.0));
    update(FPlot);
  }
  int Paints = 0;

protected:
  void paintEvent(QPaintEvent* Event) override {
    QPainter p(this);
    for (const QRect& r : Event->region()) p.drawImage(r, FBackground, r);
    p.setClipRect(FPlot);
    p.setPen(QPen(Qt::red, 0));
    p.drawPolyline(FPoints.data(), static_cast<int>(FPoints.size()));
    ++Paints;
  }

private:
  QRect FPlot;
  QImage FBackground;
  std::vector<QPointF> FPoints;
};

void BM_PeerPolylineRedraw(benchmark::State& State) {
  TScreenSpectrum s;
  TPolylineWidget w(s.Chart.ChartRect());
  s.Chart.hide();
  w.show();
  QApplication::processEvents();
  int frame = 0;
  for (auto _ : State) {
    s.Fill(++frame);
    w.SetBins(s.Bins);
    if (State.range(0))
      QApplication::processEvents();
    else
      w.repaint();
  }
  State.counters["paints"] = w.Paints;
  State.SetLabel("4096 bins, 1920x1080, bare widget");
}
BENCHMARK(BM_PeerPolylineRedraw)->Arg(0)->Arg(1)->ArgName("asked")->Unit(benchmark::kMicrosecond);

void BM_MouseMoveOverlayCursor(benchmark::State& State) {
  TScreenSpectrum s;
  const QRect plot = s.Chart.ChartRect();
  int x = plot.left();
  for (auto _ : State) {
    x = x >= plot.right() ? plot.left() : x + 3;
    const QPointF at(x, plot.center().y());
    QMouseEvent move(QEvent::MouseMove, at, s.Chart.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&s.Chart, &move);
    QApplication::processEvents();  // the overlay's repaint
  }
  State.SetLabel("cursor preview, 1920x1080");
}
BENCHMARK(BM_MouseMoveOverlayCursor)->Unit(benchmark::kMicrosecond);

// A 65,536-bin spectrum of ten harmonics on a shown 1,920 × 1,080 spectrum chart with a spectrum
// mark tool in harmonic mode.
struct TMarkedSpectrum {
  TMarkedSpectrum() : Chart((App(), nullptr)), Spectrum(nullptr), Line(nullptr), Marks(nullptr), Tool(nullptr) {
    Chart.resize(kScreenW, kScreenH);
    Chart.SetLegendVisible(false);
    Line.SetParentChart(&Chart);
    Marks.SetParentChart(&Chart);
    constexpr int bins = 65536;
    Spectrum.SetLength(bins);
    Spectrum.SetSamplingFrequency(2 * bins);
    for (int i = 0; i < bins; ++i) Spectrum.Amplt()->Values()[i] = 1e-3f * float((i * 7) % 13);
    for (int j = 1; j <= 10; ++j) Spectrum.Amplt()->Values()[2000 * j] = 1.0f / j;
    TSpectrumTeeItem* item = Chart.GetSpectrums()->Add();
    item->SetSeries(&Line);
    item->SetInput(&Spectrum);
    Spectrum.NotifyConsumers();
    Chart.LeftAxis().SetMinMax(0, 1.1);
    Tool.SetSpectrumChart(&Chart);
    Tool.SetSeries(&Line);
    Tool.SetMarkSeries(&Marks);
    Tool.SetMarkMode(mmHarmonic);
    Chart.show();
    QApplication::processEvents();
    Chart.repaint();
  }
  TSpectrumChart Chart;
  TSpectrum Spectrum;
  TLineSeries Line;
  TSignalDiscreteSeries Marks;
  TSpectrumMarkTool Tool;
};

void BM_MouseMoveHarmonicMarks(benchmark::State& State) {
  TMarkedSpectrum s;
  const QRect plot = s.Chart.ChartRect();
  int x = plot.left();
  for (auto _ : State) {
    x = x >= plot.left() + plot.width() / 10 ? plot.left() : x + 3;
    const QPointF at(x, plot.center().y());
    QMouseEvent move(QEvent::MouseMove, at, s.Chart.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&s.Chart, &move);
    QApplication::processEvents();  // the overlay's repaint
  }
  State.counters["preview_marks"] = double(s.Tool.Preview().size());
  State.SetLabel("65536 bins, harmonic mode, 1920x1080");
}
BENCHMARK(BM_MouseMoveHarmonicMarks)->Unit(benchmark::kMicrosecond);

// The layout of a 1,920 × 1,080 chart (ranges, plot, ticks and labels until they settle).
void BM_Layout(benchmark::State& State) {
  TScreenSpectrum s;
  s.Chart.LeftAxis().SetAutomatic(true);
  const QFontMetrics metrics(s.Chart.font());
  for (auto _ : State) benchmark::DoNotOptimize(s.Chart.ComputeLayout(s.Chart.rect(), metrics));
}
BENCHMARK(BM_Layout)->Unit(benchmark::kMicrosecond);

// The fill-time routes: DrawVector's reduction into the value lists, then a paint.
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
