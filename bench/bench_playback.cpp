// Playback of the analyzer on the main thread: an hour of 48 kHz stereo played from the main form
// through the fake sound card at 44.1 kHz (rate conversion 0.91875, one channel to both outputs,
// 16 bits, looping), the card's clock driven by the benchmark. One iteration is one output buffer
// (32768 frames, 0.743 s): the card gives the buffer back and the main thread refills it through
// the reader, demultiplexer, rate converter, buffer and multiplexer. The second row adds the
// display ticks that fall into one buffer at 10 frames per second (the cursor, the linked slots
// moved along in zoom-and-scroll navigation, the time chart drawn and the window painted).
// Reported: the main thread's time per buffer as a percentage of the buffer's duration; the goal is
// under 1 %, so that playback never takes the user interface's time.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "analyzer/state/AppState.h"
#include "analyzer/main/OscilanForm.h"
#include "analyzer/main/Playback.h"
#include "bench/HourWav.h"
#include "platform/audio/FakeAudio.h"
#include "platform/qt/MessageService.h"
#include "platform/qt/Settings.h"
#include "platform/rtl/MessageQueue.h"

namespace kalvo {
namespace {

QApplication& App() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "bench_playback";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

/// The main form on the fake card, playing the hour from its start; the display timer ticks only
/// when the benchmark calls it.
struct TPlayingForm {
  TFakeAudioBackend Fake;
  TOscilanForm* Form = nullptr;

  TPlayingForm() {
    App();
    const std::filesystem::path home = bench::Scratch();
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    TRegistryIniFile::SetRootFolder((home / "config").string());
    SetMessageHandler([](const TMessageRequest&) { return mrOk; });
    SetAudioBackend(&Fake);
    SetApplicationTitle("Quorvan - Oscilan");
    AppState = new TFileAnalyzerAppState(nullptr);
    Form = new TOscilanForm;
    Form->show();
    QApplication::processEvents();
    Form->OpenFileInFreeSlot(bench::HourWav());
    Form->PlaybackGraph().RawSignalTimer->SetOnTimer([](TObject*) {});
    AppState->SetPlaybackFrequency(44100);
    AppState->SetPlaybackSpeed(1);
    AppState->SetFramesPerSecond(10);
    Form->Actions()["StartAction"]->trigger();
    QApplication::processEvents();
  }
  int BlockFrames() const { return Form->PlaybackGraph().BlockFrames; }
  double BufferSeconds() const { return BlockFrames() / 44100.0; }
  /// The card plays Frames frames; what comes back is handled.
  void Play(int64_t Frames) {
    Fake.Advance(Frames);
    ProcessMessages();
  }
};

TPlayingForm& Playing() {
  static TPlayingForm* p = new TPlayingForm;
  return *p;
}

using Clock = std::chrono::steady_clock;

void Report(benchmark::State& State, Clock::duration Busy, double BufferSeconds) {
  const double perBuffer = std::chrono::duration<double>(Busy).count() / double(State.iterations());
  State.counters["buffer_ms"] = BufferSeconds * 1e3;
  State.counters["main_thread_pct"] = 100 * perBuffer / BufferSeconds;
}

// One buffer given back by the card and refilled on the main thread.
void BM_PlaybackBuffer_HourWav(benchmark::State& State) {
  TPlayingForm& p = Playing();
  if (!p.Form->PlaybackRunning() || p.BlockFrames() <= 0) {
    State.SkipWithError("playback did not start");
    return;
  }
  const size_t bytesPerBuffer = size_t(p.BlockFrames()) * 2 * 2;
  Clock::duration busy{};
  for (auto _ : State) {
    const auto t0 = Clock::now();
    p.Play(p.BlockFrames());
    busy += Clock::now() - t0;
    State.PauseTiming();
    if (p.Fake.Played.size() < bytesPerBuffer) State.SkipWithError("the card played less than a buffer");
    p.Fake.Played.clear();
    State.ResumeTiming();
  }
  Report(State, busy, p.BufferSeconds());
}
BENCHMARK(BM_PlaybackBuffer_HourWav)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// One buffer with the display ticks that fall into it: the cursor, the view's slot moved along
// and the window's paint.
void BM_PlaybackBufferWithDisplay_HourWav(benchmark::State& State) {
  TPlayingForm& p = Playing();
  if (!p.Form->PlaybackRunning() || p.BlockFrames() <= 0) {
    State.SkipWithError("playback did not start");
    return;
  }
  const int ticks = int(std::lround(p.BufferSeconds() * AppState->FramesPerSecond()));
  const int64_t step = p.BlockFrames() / ticks;
  Clock::duration busy{};
  double lastCursor = -1;
  for (auto _ : State) {
    const auto t0 = Clock::now();
    for (int k = 0; k < ticks; ++k) {
      p.Play(k + 1 < ticks ? step : p.BlockFrames() - step * (ticks - 1));
      p.Form->RawSignalTimerTimer();
      QApplication::processEvents();
    }
    busy += Clock::now() - t0;
    State.PauseTiming();
    if (p.Form->PlaybackCursorTime() == lastCursor) State.SkipWithError("the cursor did not move");
    lastCursor = p.Form->PlaybackCursorTime();
    p.Fake.Played.clear();
    State.ResumeTiming();
  }
  State.counters["ticks_per_buffer"] = ticks;
  Report(State, busy, p.BufferSeconds());
}
BENCHMARK(BM_PlaybackBufferWithDisplay_HourWav)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace
}  // namespace kalvo
