// The recorder's per-buffer processing on the main thread: 48 kHz stereo 16-bit buffers through
// the whole graph (decoding, envelope and energy chains with their writers, histories and
// spectra, overview, saturation watch, WAV write), on the fake card. The counter
// "percent_of_buffer" is the processing time over the buffer's duration; under 5 % leaves the
// main thread free for the display, so a recording never overruns.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <unistd.h>

#include "platform/audio/FakeAudio.h"
#include "platform/rtl/MessageQueue.h"
#include "recorder/app/AppConfigVantrel.h"
#include "recorder/graph/RecordingGraph.h"

namespace kalvo {
namespace {

void BM_RecorderBuffer48kStereo(benchmark::State& St) {
  TFakeAudioBackend fake;
  TAudioBackend* previous = SetAudioBackend(&fake);
  TRecorderAppState state(nullptr);
  state.SetSamplingFrequency(48000);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kalvo_bench_rec_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  {
    TRecordingGraph graph(state);
    graph.SetFileNames((dir / "take.wav").string());
    graph.ConfigureGraph();
    const int frames = graph.SignalIn->BufferSize() / 4;
    // A minute of a stereo tone keeps the card busy for every iteration the run needs.
    const int64_t total = int64_t(frames) * 200;
    std::vector<int16_t> tone(size_t(2 * total));
    for (int64_t i = 0; i < total; ++i) {
      tone[size_t(2 * i)] = int16_t(std::lround(9000 * std::sin(2 * std::numbers::pi * 997 * double(i) / 48000)));
      tone[size_t(2 * i + 1)] = int16_t(tone[size_t(2 * i)] / 2);
    }
    fake.CaptureSource.resize(tone.size() * 2);
    std::memcpy(fake.CaptureSource.data(), tone.data(), fake.CaptureSource.size());
    graph.Start();
    for (int w = 0; w < 3; ++w) {  // warm-up: filter designs and first allocations
      fake.Advance(frames);
      ProcessMessages();
    }
    double busy = 0;
    for (auto _ : St) {
      St.PauseTiming();
      fake.Advance(frames);  // the card fills one buffer; its message waits in the queue
      St.ResumeTiming();
      const auto t0 = std::chrono::steady_clock::now();
      ProcessMessages();
      busy += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    graph.Stop();
    const double bufferSeconds = double(frames) / 48000;
    St.counters["buffer_ms"] = bufferSeconds * 1000;
    St.counters["percent_of_buffer"] = 100 * busy / double(St.iterations()) / bufferSeconds;
  }
  std::filesystem::remove_all(dir);
  SetAudioBackend(previous);
}
BENCHMARK(BM_RecorderBuffer48kStereo)->Unit(benchmark::kMillisecond)->Iterations(150)->UseRealTime();

}  // namespace
}  // namespace kalvo
