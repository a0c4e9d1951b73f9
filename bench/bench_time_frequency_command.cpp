// The analyzer's spectrogram command on one hour of 48 kHz mono (set beside
// scipy.signal.spectrogram of bench/peers/time_frequency.py on the same samples by the runner):
// from the start of the holder's run on a slot to the finished bins × spectra matrix, 1024-point
// Hann frames at hop 512, amplitudes only, as the peer computes. The file holds the peer's test
// signal as 32-bit float WAV, so both sides see the same samples; the run reads it from the file
// (kept in the page cache by the untimed first call), the peer starts from an array in memory.
// The selection ends where the last full frame ends, so both sides have the same frames.
// Argument: the kernel threads (0: all processors). Counters: the resident growth of the first
// call (the runner's memory row) and the bytes the finished spectrogram holds per spectrum.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "HourWav.h"
#include "RowCheck.h"
#include "analyzer/slots/Slots.h"
#include "analyzer/holders/Processing.h"

namespace kalvo {
namespace {

constexpr int kRate = 48000;
constexpr int64_t kSamples = int64_t{3600} * kRate;
constexpr int kFrame = 1024, kHop = 512;
constexpr int kFrames = int((kSamples - kFrame) / kHop + 1);
/// Every this many spectra go into the checked result (the peer keeps the same columns).
constexpr int kCheckedColumnStep = 97;

/// One hour of the peer's test signal (a 1500 Hz tone and a slow sweep) as float WAV.
const std::string& HourFloatWav() {
  static const std::string path = [] {
    const std::string p = (bench::Scratch() / "hour_float.wav").string();
    const uint32_t data = uint32_t(kSamples * 4);
    std::ofstream f(p, std::ios::binary);
    auto put32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4), put32(36 + data), f.write("WAVEfmt ", 8), put32(16);
    put16(3), put16(1), put32(kRate), put32(kRate * 4), put16(4), put16(32);
    f.write("data", 4), put32(data);
    std::vector<float> block(1 << 16);
    for (int64_t done = 0; done < kSamples;) {
      const int64_t n = std::min<int64_t>(int64_t(block.size()), kSamples - done);
      for (int64_t k = 0; k < n; ++k) {
        const double i = double(done + k);
        block[size_t(k)] = float(std::sin(2 * std::numbers::pi * 1500 * i / kRate) + 0.1 * std::sin(0.37 * i));
      }
      f.write(reinterpret_cast<const char*>(block.data()), std::streamsize(n * 4));
      done += n;
    }
    return p;
  }();
  return path;
}

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_time_frequency_command";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication app(argc, argv);
  return app;
}

void BM_SpectrogramCommand(benchmark::State& State) {
  App();
  const std::string& file = HourFloatWav();
  if (State.range(0) > 0) KalvoController->SetThreadCount(int32_t(State.range(0)));
  TSlotList slotList;
  slotList.SetCount(1);
  TSlotItem& slot = *slotList.Items(0);
  slot.SetFileName(file);
  slot.SetFrameLength(kFrame);
  slot.SetOverlappingPercent(50);
  slot.SetSelectionStop(int32_t(int64_t(kFrames - 1) * kHop + kFrame - kHop));
  TSpectrogramProcessing holder;
  holder.SetSlotList(&slotList);
  TSpectrumAnalyzer& a = *holder.SpectrumAnalyzerList()->GetItems(0);
  a.SetWindow(wtHanning);
  a.SetZeroPadding(1);  // 1024-point spectra, as the peer's
  a.SetPhaseMode(pmIgnore);
  a.Peaks()->Interpolation()->SetMethod(imNone);
  TKal m;
  double perSpectrum = 0;
  auto run = [&] {
    holder.Start(0);
    holder.ComputeSpectrogramThread().WaitFor();
    const TSpectrogram& g = *holder.SpectrogramList()->GetItems(0);
    g.CopyAmplt(m);
    benchmark::DoNotOptimize(m.Values());
    if (g.GetSpectrumCount() != kFrames) State.SkipWithError("the spectrogram lost frames");
  };
  const auto resident = [] {
    long pages = 0, rss = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%ld %ld", &pages, &rss) != 2) rss = 0;
      std::fclose(f);
    }
    return double(rss) * double(sysconf(_SC_PAGESIZE));
  };
  const double before = resident();
  bench::FirstCall(State, run);
  perSpectrum = (resident() - before - double(m.Rows()) * m.Cols() * sizeof(TSample)) / kFrames;
  {
    std::vector<float> kept;
    for (int r = 0; r < m.Rows(); ++r)
      for (int c = 0; c < m.Cols(); c += kCheckedColumnStep) kept.push_back(m.Values()[int64_t(r) * m.Cols() + c]);
    bench::KeepResult(kept.data(), int64_t(kept.size()));
  }
  for (auto _ : State) run();
  State.counters["bytes_per_spectrum"] = perSpectrum;
  State.SetItemsProcessed(State.iterations() * kSamples);
}
BENCHMARK(BM_SpectrogramCommand)->Arg(0)->Arg(1)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace kalvo
