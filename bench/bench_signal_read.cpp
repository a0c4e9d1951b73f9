// Reading signal files block by block: one hour of 48 kHz 16-bit stereo WAV into float through
// the reader beside libsndfile's own sf_readf_float over the same file (the runner sets the two
// rows side by side in separate processes), and IMA ADPCM decoding, set beside sox
// (bench/peers/signal_read.py). Each row reads the file once untimed first, so that every timed
// read finds it in the page cache. The result checked is a digest in sample values: the sum of
// each channel and the first 4,096 frames. Peak resident memory is reported with each reader row: it
// stays bounded by the block, not the file.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "HourWav.h"
#include "RowCheck.h"
#include "signalio/SignalRead.h"

namespace kalvo {
namespace {

constexpr int kBlockFrames = 4096;
using bench::HourWav;
using bench::Scratch;

/// 60 s of IMA ADPCM made by sox, as the peer makes its copy.
const std::string& ImaWav() {
  static const std::string path = [] {
    const auto tone = (Scratch() / "tone.wav").string(), ima = (Scratch() / "ima.wav").string();
    const std::string cmd = "sox -n -r 48000 -c 1 -b 16 '" + tone + "' synth 60 sine 1000 gain -6 && sox '" + tone +
                            "' -e ima-adpcm '" + ima + "'";
    if (std::system(cmd.c_str()) != 0) return std::string();
    return ima;
  }();
  return path;
}

double PeakRssMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024;
}

/// The sum of each channel and the first block of interleaved samples, in sample values.
struct TDigest {
  std::vector<double> Values;
  int Channels;
  explicit TDigest(int C) : Values(size_t(C), 0.0), Channels(C) {}
  void Add(const float* P, int64_t Count, double Scale) {
    for (int64_t i = 0; i < Count; ++i) Values[size_t(i % Channels)] += P[i] * Scale;
    const size_t full = size_t(Channels) * (kBlockFrames + 1);
    for (int64_t i = 0; i < Count && Values.size() < full; ++i) Values.push_back(P[i] * Scale);
  }
  void Keep() const { bench::KeepResult(Values.data(), int64_t(Values.size())); }
};

/// Pulls the whole file through a reader in blocks of kBlockFrames samples per channel.
void PullFile(benchmark::State& State, const std::string& Path, int Channels, bool ForceLength) {
  if (Path.empty()) {
    State.SkipWithError("file could not be made");
    return;
  }
  int64_t bytes = int64_t(std::filesystem::file_size(Path));
  auto pull = [&](TDigest* Digest) {
    TSignalRead r(nullptr);
    r.SetFileName(Path);
    r.SetForceLength(ForceLength);
    r.SetLength(kBlockFrames * Channels);
    r.SetSuspendNotifyUpdate(true);
    while (r.Pull() != pipeEnd) {
      benchmark::DoNotOptimize(r.Data()->Values()[0]);
      if (Digest) Digest->Add(r.Data()->Values(), r.Data()->Length(), 1.0);
    }
  };
  TDigest digest(Channels);
  bench::FirstCall(State, [&] { pull(&digest); });
  digest.Keep();
  for (auto _ : State) pull(nullptr);
  State.SetBytesProcessed(State.iterations() * bytes);
  State.counters["peak_rss_MiB"] = PeakRssMiB();
}

void BM_ReadHourWav_Reader(benchmark::State& State) { PullFile(State, HourWav(), 2, true); }

void BM_ReadHourWav_Sndfile(benchmark::State& State) {
  const std::string& path = HourWav();
  std::vector<float> block(size_t(kBlockFrames) * 2);
  auto read = [&](TDigest* Digest) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return false;
    for (sf_count_t n; (n = sf_readf_float(f, block.data(), kBlockFrames)) > 0;) {
      benchmark::DoNotOptimize(block[0]);
      if (Digest) Digest->Add(block.data(), n * 2, 32768.0);  // libsndfile scales to +-1
    }
    sf_close(f);
    return true;
  };
  TDigest digest(2);
  bool opened = false;
  bench::FirstCall(State, [&] { opened = read(&digest); });
  if (!opened) return State.SkipWithError("libsndfile cannot open the file");
  digest.Keep();
  for (auto _ : State) read(nullptr);
  State.SetBytesProcessed(State.iterations() * int64_t(std::filesystem::file_size(path)));
  State.counters["peak_rss_MiB"] = PeakRssMiB();
}

void BM_DecodeIma_Reader(benchmark::State& State) { PullFile(State, ImaWav(), 1, false); }

BENCHMARK(BM_ReadHourWav_Reader)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadHourWav_Sndfile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeIma_Reader)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kalvo
