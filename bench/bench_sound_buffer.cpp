// Main-thread cost of one recording buffer (device message, decode, notification, re-queue) for
// 48 kHz stereo 16-bit at 1024-frame buffers, on the fake device. Reported as a fraction of the
// buffer's duration (goal: under 1 %).
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/audio/FakeAudio.h"
#include "signalio/sound/AudioSignal.h"

namespace {

using namespace kalvo;

void BM_RecordBuffer48kStereo16(benchmark::State& State) {
  TFakeAudioBackend fake;
  TAudioBackend* previous = SetAudioBackend(&fake);
  {
    TSignalIn in(nullptr);
    in.SetChannelCount(2);
    in.SetSamplingFrequency(48000);
    in.SetBufferSize(1024 * 4);
    int64_t blocks = 0;
    in.OnBufferFilled = [&](TObject*) {
      ++blocks;
      return true;
    };
    in.Start();
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : State) {
      fake.Advance(1024);
      ProcessMessages();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double bufferSeconds = 1024.0 / 48000.0;
    State.counters["fraction_of_buffer"] =
        benchmark::Counter(seconds / bufferSeconds, benchmark::Counter::kAvgIterations);
    State.counters["blocks"] = double(blocks);
    in.Stop();
    ProcessMessages();
  }
  SetAudioBackend(previous);
}
BENCHMARK(BM_RecordBuffer48kStereo16);

}  // namespace
