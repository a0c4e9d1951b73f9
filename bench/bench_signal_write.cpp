// Writing and browsing long files: one hour of 48 kHz stereo written as 16-bit WAV through the
// writer beside libsndfile's sf_writef_float with the same blocks (the runner sets the two rows
// side by side in separate processes and compares a digest of the files written: the sum of each
// channel and the first 4,096 frames), and the overview files of that hour built beside one plain
// read of it in the blocks the build reads.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <unistd.h>

#include <filesystem>
#include <vector>

#include "HourWav.h"
#include "RowCheck.h"
#include "platform/prims/loops/LoopTable.h"
#include "signalio/browse/SignalBrowse.h"

namespace kalvo {
namespace {

constexpr int kBlockFrames = 4096;
constexpr int kCycleBlocks = 16;  // the blocks written repeat after this many

/// kCycleBlocks blocks of the hour's samples, as sample values and scaled to +-1 for libsndfile.
struct TBlocks {
  std::vector<std::vector<float>> Values, Scaled;
  TBlocks() {
    for (int b = 0; b < kCycleBlocks; ++b) {
      std::vector<float> v(2 * kBlockFrames), s(2 * kBlockFrames);
      for (int i = 0; i < kBlockFrames; ++i) {
        const float x = bench::HourSample(uint32_t(b * kBlockFrames + i));
        v[2 * i] = x, v[2 * i + 1] = -x;
        s[2 * i] = x / 32768, s[2 * i + 1] = -x / 32768;
      }
      Values.push_back(v);
      Scaled.push_back(s);
    }
  }
};

const TBlocks& Blocks() {
  static const TBlocks b;
  return b;
}

/// Removes Path and flushes the page cache outside the timing, so that each written hour starts
/// from the same state: no earlier file to truncate, no earlier data being written back.
void StartClean(benchmark::State& State, const std::string& Path) {
  State.PauseTiming();
  std::filesystem::remove(Path);
  ::sync();
  State.ResumeTiming();
}

/// The digest of a written 16-bit stereo file, read back through libsndfile, for the runner.
void KeepDigest(const std::string& Path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(Path.c_str(), SFM_READ, &info);
  if (!f) return;
  std::vector<double> digest(2, 0.0);
  std::vector<short> block(2 * size_t(kBlockFrames));
  for (sf_count_t n; (n = sf_readf_short(f, block.data(), kBlockFrames)) > 0;)
    for (sf_count_t i = 0; i < 2 * n; ++i) {
      digest[size_t(i % 2)] += block[size_t(i)];
      if (digest.size() < 2 + 2 * size_t(kBlockFrames)) digest.push_back(block[size_t(i)]);
    }
  sf_close(f);
  bench::KeepResult(digest.data(), int64_t(digest.size()));
}

void BM_WriteHourWav_Writer(benchmark::State& State) {
  const std::string path = (bench::Scratch() / "written.wav").string();
  TSignal src(nullptr);
  src.SetChannelCount(2);
  src.SetSamplingFrequency(bench::kHourRate);
  src.SetLength(2 * kBlockFrames);
  auto write = [&] {
    TSignalWrite w(nullptr);
    w.SetFileName(path);
    w.SetPrecision(prSmallInt);
    w.SetInput(&src);
    for (uint32_t done = 0, b = 0; done < bench::kHourFrames; done += kBlockFrames, ++b) {
      const std::vector<float>& v = Blocks().Values[b % kCycleBlocks];
      std::copy(v.begin(), v.end(), src.Data()->Values());
      w.Update();
    }
    w.CloseFile();
  };
  bench::FirstCall(State, write);
  if (std::getenv("KALVO_BENCH_RESULT")) KeepDigest(path);
  for (auto _ : State) {
    StartClean(State, path);
    write();
  }
  State.SetBytesProcessed(State.iterations() * int64_t(bench::kHourFrames) * 4);
}

void BM_WriteHourWav_Sndfile(benchmark::State& State) {
  const std::string path = (bench::Scratch() / "written_sndfile.wav").string();
  auto write = [&] {
    SF_INFO info{};
    info.samplerate = bench::kHourRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    for (uint32_t done = 0, b = 0; done < bench::kHourFrames; done += kBlockFrames, ++b)
      sf_writef_float(f, Blocks().Scaled[b % kCycleBlocks].data(), kBlockFrames);
    sf_close(f);
    return true;
  };
  bool made = false;
  bench::FirstCall(State, [&] { made = write(); });
  if (!made) return State.SkipWithError("libsndfile cannot create the file");
  if (std::getenv("KALVO_BENCH_RESULT")) KeepDigest(path);
  for (auto _ : State) {
    StartClean(State, path);
    write();
  }
  State.SetBytesProcessed(State.iterations() * int64_t(bench::kHourFrames) * 4);
}

void BM_OverviewHour_Build(benchmark::State& State) {
  const std::string& path = bench::HourWav();
  const std::string repo = (bench::Scratch() / "peaks").string();
  std::filesystem::create_directories(repo);
  for (auto _ : State) {
    TSignalBrowse b(nullptr);
    b.SetThreaded(false);
    b.SetOverviewRepositoryPath(repo);
    b.DeleteOverviewFiles(path);
    b.OpenFile(path);
  }
  State.SetBytesProcessed(State.iterations() * int64_t(std::filesystem::file_size(path)));
}

void BM_OverviewHour_ReadOnce(benchmark::State& State) {
  // The blocks the build pulls: Increment² · 16 values.
  for (auto _ : State) {
    TSignalRead r(nullptr);
    r.SetFileName(bench::HourWav());
    r.SetLength(20 * 20 * 16);
    r.SetSuspendNotifyUpdate(true);
    r.Restart();
    while (r.Pull() != pipeEnd) benchmark::DoNotOptimize(r.Data()->Values()[0]);
  }
  State.SetBytesProcessed(State.iterations() * int64_t(std::filesystem::file_size(bench::HourWav())));
}

/// The extremes pass of the build by itself on one block of the hour (3200 stereo frames: 160
/// segments of 20 frames, then 16 of 20 pairs), with the loops of table T.
void OverviewExtremes(benchmark::State& State, const prims::detail::LoopTable& T) {
  std::vector<float> block(6400), peak(640), peakk(64);
  for (int i = 0; i < 3200; ++i) block[2 * i] = bench::HourSample(uint32_t(i)), block[2 * i + 1] = -block[2 * i];
  for (auto _ : State) {
    T.SegmentMinMax_32f(block.data(), 2, 20, 160, peak.data(), peak.data() + 2, 4);
    T.SegmentMinMax_32f(peak.data(), 2, 40, 16, peakk.data(), peakk.data() + 2, 4);
    benchmark::DoNotOptimize(peakk.data());
  }
  State.SetBytesProcessed(State.iterations() * int64_t(block.size()) * 4);
}

void BM_OverviewExtremes_Baseline(benchmark::State& State) { OverviewExtremes(State, prims::detail::LoopsBase()); }
void BM_OverviewExtremes_Widest(benchmark::State& State) { OverviewExtremes(State, prims::detail::Loops()); }

BENCHMARK(BM_OverviewExtremes_Baseline);
BENCHMARK(BM_OverviewExtremes_Widest);
BENCHMARK(BM_WriteHourWav_Writer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_WriteHourWav_Sndfile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OverviewHour_Build)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OverviewHour_ReadOnce)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace kalvo
