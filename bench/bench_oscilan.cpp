// The analyzer on a long file, through its main form and processing holder: the first view of an
// hour of 48 kHz stereo (open, overview, first chart data and a painted window) with the overview
// files already built, its first open that builds them, one scroll step of the navigation chart,
// and the averaged spectrum of the whole hour on the holder's worker.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "analyzer/state/AppState.h"
#include "analyzer/slots/Slots.h"
#include "analyzer/holders/Processing.h"
#include "analyzer/main/OscilanForm.h"
#include "bench/HourWav.h"
#include "bench/RowCheck.h"
#include "platform/qt/Settings.h"
#include "visual/chart/Chart.h"

namespace kalvo {
namespace {

QApplication& App() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "bench_oscilan";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

/// A main form whose per-user data, overview files and settings live in the scratch folder.
TOscilanForm& Form() {
  static TOscilanForm* form = [] {
    App();
    const std::filesystem::path home = bench::Scratch();
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    TRegistryIniFile::SetRootFolder((home / "config").string());
    SetApplicationTitle("Quorvan - Oscilan");
    AppState = new TFileAnalyzerAppState(nullptr);
    auto* f = new TOscilanForm;
    f->show();
    QApplication::processEvents();
    return f;
  }();
  return *form;
}

/// Opens the hour in the first free slot as the program does (the refresh chain reads the first
/// block into the view, the slot selection opens the overview and draws the strips) and paints
/// the window.
void OpenAndShow(TOscilanForm& F) {
  F.OpenFileInFreeSlot(bench::HourWav());
  const QPixmap shown = F.grab();
  benchmark::DoNotOptimize(shown.cacheKey());
}

/// Frees the hour's slot again.
void CloseAll(TOscilanForm& F) {
  TSlotList* slotList = AppState->SlotList();
  for (int i = 0; i < slotList->Count(); ++i) slotList->Items(i)->Clear();
  F.RefreshSlots();
}

/// The overview files of the hour, so that the next open builds them.
void DeleteOverviews() {
  for (const auto& e : std::filesystem::directory_iterator(AppState->RepositoryPath()))
    if (e.path().extension().string().rfind(".peak", 0) == 0) std::filesystem::remove(e.path());
}

// The first view of the hour whose overview files were built before (by the untimed first call).
void BM_FirstView_HourWav(benchmark::State& state) {
  TOscilanForm& f = Form();
  bench::FirstCall(state, [&] {
    OpenAndShow(f);
    // What sox --i reports: channels, rate and frames.
    const TSlotItem* slot = AppState->SlotList()->Items(0);
    const double info[3] = {double(slot->ChannelCount()), double(slot->SamplingFrequency()),
                            double(f.Processing().Reader(0)->RecordLength())};
    bench::KeepResult(info, 3);
    if (f.Processing().SignalDemuxList()->GetItems(0)->Data()->Length() == 0 ||
        f.NavigationChart()->Series(0)->Count() == 0)
      state.SkipWithError("no signal in the view or no overview strip");
    CloseAll(f);
  });
  for (auto _ : state) {
    OpenAndShow(f);
    state.PauseTiming();
    CloseAll(f);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstView_HourWav)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first open of the hour ever: its overview files are built while the form waits.
void BM_FirstOpen_HourWav(benchmark::State& state) {
  TOscilanForm& f = Form();
  for (auto _ : state) {
    state.PauseTiming();
    DeleteOverviews();
    state.ResumeTiming();
    OpenAndShow(f);
    state.PauseTiming();
    CloseAll(f);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstOpen_HourWav)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// One scroll step of the navigation chart zoomed to a minute of the hour: the spans read again,
// the strips drawn and the chart repainted.
void BM_NavigationScrollStep_HourWav(benchmark::State& state) {
  TOscilanForm& f = Form();
  OpenAndShow(f);
  TChart& chart = *f.NavigationChart();
  chart.Layout(chart.rect(), chart.fontMetrics());
  const QRect plot = chart.ChartRect();
  const double perSecond = plot.width() / chart.BottomAxis().Maximum();
  chart.ZoomRect(QRect(plot.left(), plot.top(), std::max(1, int(60 * perSecond)), plot.height()));
  int step = -4;
  for (auto _ : state) {
    // Back and forth, so that the span stays inside the file.
    chart.PanBy(step, 0);
    chart.repaint();
    step = -step;
  }
  CloseAll(f);
  chart.UndoZoom();
}
BENCHMARK(BM_NavigationScrollStep_HourWav)->Unit(benchmark::kMillisecond)->UseRealTime();

// The averaged power spectrum of the hour's left channel, 4096-point frames at 50 % overlap
// (the holder's Hanning window and zero padding of 2), on the processing holder's worker.
void BM_AveragedSpectrum_HourWav(benchmark::State& state) {
  App();
  TSlotList oneSlot;
  oneSlot.SetCount(1);
  TProcessing holder(0);
  holder.SetSlotList(&oneSlot);
  TSlotItem& slot = *oneSlot.Items(0);
  slot.SetFileName(bench::HourWav());
  slot.SetFrameLength(4096);
  slot.SetOverlappingPercent(50);
  TSpectrumAnalyzer& a = *holder.AveragedSpectrumList()->GetItems(0);
  // Power averaged, as the peer averages.
  a.SetSpectrumType(spPower);
  auto average = [&] {
    holder.ComputeAveragedSpectrum(0);
    holder.ComputeAverageThread().WaitFor();
  };
  bench::FirstCall(state, average);
  bench::KeepResult(a.Amplt()->Values(), a.Amplt()->Length());
  for (auto _ : state) average();
  state.counters["frames"] = double(a.Stats()->Averaged());
  state.SetItemsProcessed(state.iterations() * int64_t{bench::kHourFrames});
}
BENCHMARK(BM_AveragedSpectrum_HourWav)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kalvo
