// The recorder's live display on the main thread, 48 kHz stereo 16-bit on the fake card, the main
// form offscreen showing "Time signal and frequency spectrum". One iteration is the work of one
// display tick: the newest 8000-sample block of each channel copied and calibrated, its spectrum,
// the chart series redrawn, the status line; then the overview bands of the whole recording
// (drawn after every buffer) and, apart, a paint of the window. The card runs 100 ms between
// ticks (untimed, with the buffers' processing). The argument is the recording's length when the
// measurement starts: at 22 s the overview is near its largest (pairs of 40-sample frames).
// Goal: tick plus overview under 4 ms, so that the display never starves the recording. The peer
// below does the bare arithmetic of the tick's two spectra.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <fftw3.h>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <unistd.h>

#include "platform/audio/FakeAudio.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/MessageService.h"
#include "platform/qt/Settings.h"
#include "platform/rtl/MessageQueue.h"
#include "recorder/app/AppConfigVantrel.h"
#include "recorder/main/SignalRecording.h"
#include "visual/forms/EditorForms.h"

namespace kalvo {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_recorder_display";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

double Ms(std::chrono::steady_clock::duration D) { return std::chrono::duration<double, std::milli>(D).count(); }

void BM_RecorderDisplayTick48kStereo(benchmark::State& St) {
  App();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kalvo_bench_display_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  TRegistryIniFile::SetRootFolder((dir / "config").string());
  const TMessageHandler oldMessages = SetMessageHandler([](const TMessageRequest&) { return mrOk; });
  const TFileDialogHandler oldDialogs = SetFileDialogHandler(
      [&](const TFileDialogRequest&) { return TFileDialogAnswer{true, (dir / "take.wav").string(), 1}; });
  TFakeAudioBackend fake;
  TAudioBackend* previous = SetAudioBackend(&fake);
  const TVisualRegistrations registrations;
  RecorderAppState = new TRecorderAppState(nullptr);
  RecorderAppState->SetSamplingFrequency(48000);
  const double preroll = double(St.range(0));
  {
    // Enough tone for the pre-roll and every iteration the run needs.
    const int64_t total = std::llround((preroll + 40) * 48000);
    std::vector<int16_t> tone(size_t(2 * total));
    for (int64_t i = 0; i < total; ++i) {
      const double t = double(i) / 48000;
      tone[size_t(2 * i)] = int16_t(std::lround(9000 * std::sin(2 * std::numbers::pi * 997 * t)));
      tone[size_t(2 * i + 1)] = int16_t(std::lround(4000 * std::sin(2 * std::numbers::pi * 2503 * t)));
    }
    fake.CaptureSource.resize(tone.size() * 2);
    std::memcpy(fake.CaptureSource.data(), tone.data(), fake.CaptureSource.size());

    TSignalRecordingForm form;
    form.resize(1240, 760);
    form.show();
    form.Action("Time signal and frequency spectrum")->trigger();
    form.Graph().DisplayTimer->SetOnTimer(nullptr);  // the ticks are run by hand below
    form.Action("Start")->trigger();
    const int64_t prerollFrames = std::llround(preroll * 48000);
    for (int64_t done = 0; done < prerollFrames; done += 4800) {
      fake.Advance(4800);
      ProcessMessages();
    }
    form.RawSignalTimerTimer();  // warm-up: the analyzers' first allocations and plans
    double tick = 0, overview = 0, paint = 0;
    QImage canvas(form.size(), QImage::Format_RGB32);
    for (auto _ : St) {
      St.PauseTiming();
      fake.Advance(4800);  // 100 ms of the card, and the buffers it filled
      ProcessMessages();
      St.ResumeTiming();
      const auto t0 = std::chrono::steady_clock::now();
      form.RawSignalTimerTimer();
      const auto t1 = std::chrono::steady_clock::now();
      form.DrawOverview();
      const auto t2 = std::chrono::steady_clock::now();
      St.PauseTiming();
      QPainter p(&canvas);
      form.render(&p);
      p.end();
      paint += Ms(std::chrono::steady_clock::now() - t2);
      St.ResumeTiming();
      tick += Ms(t1 - t0);
      overview += Ms(t2 - t1);
    }
    const double n = double(St.iterations());
    St.counters["tick_ms"] = tick / n;
    St.counters["overview_ms"] = overview / n;
    St.counters["paint_ms"] = paint / n;
    St.counters["overruns"] = form.Graph().SignalIn->Overruns();
    form.Action("Stop")->trigger();
  }
  delete RecorderAppState;
  RecorderAppState = nullptr;
  SetAudioBackend(previous);
  SetMessageHandler(oldMessages);
  SetFileDialogHandler(oldDialogs);
  TRegistryIniFile::SetRootFolder("");
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RecorderDisplayTick48kStereo)->Arg(2)->Arg(22)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(40)->UseRealTime();

// Peer: the bare arithmetic of the tick's spectra, FFTW called directly: two 8000-sample blocks
// windowed (Hann), zero-padded to 16384, transformed, magnitudes taken.
void BM_PeerBareSpectraTwoChannels(benchmark::State& St) {
  constexpr int N = 8000, L = 16384;
  std::vector<float> block(N), window(N), padded(L, 0.0f), amplt(L / 2 + 1);
  for (int i = 0; i < N; ++i) {
    block[size_t(i)] = float(9000 * std::sin(2 * std::numbers::pi * 997 * i / 48000.0));
    window[size_t(i)] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / N));
  }
  std::vector<fftwf_complex> spectrum(L / 2 + 1);
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(L, padded.data(), spectrum.data(), FFTW_ESTIMATE);
  for (auto _ : St) {
    for (int channel = 0; channel < 2; ++channel) {
      for (int i = 0; i < N; ++i) padded[size_t(i)] = block[size_t(i)] * window[size_t(i)];
      fftwf_execute_dft_r2c(plan, padded.data(), spectrum.data());
      for (int k = 0; k <= L / 2; ++k) amplt[size_t(k)] = std::hypot(spectrum[size_t(k)][0], spectrum[size_t(k)][1]);
      benchmark::DoNotOptimize(amplt.data());
    }
  }
  fftwf_destroy_plan(plan);
}
BENCHMARK(BM_PeerBareSpectraTwoChannels)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kalvo
