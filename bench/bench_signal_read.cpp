// Reading signal files block by block: one hour of 48 kHz 16-bit stereo WAV into float through
// the reader beside libsndfile's own sf_readf_float over the same file, and IMA ADPCM decoding
// beside sox. Peak resident memory is reported with each reader row: it stays bounded by the
// block, not the file.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "HourWav.h"
#include "PeerTimes.h"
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

/// Pulls the whole file through a reader in blocks of kBlockFrames samples per channel.
void PullFile(benchmark::State& State, const std::string& Path, int Channels, bool ForceLength) {
  if (Path.empty()) {
    State.SkipWithError("file could not be made");
    return;
  }
  int64_t bytes = int64_t(std::filesystem::file_size(Path));
  for (auto _ : State) {
    TSignalRead r(nullptr);
    r.SetFileName(Path);
    r.SetForceLength(ForceLength);
    r.SetLength(kBlockFrames * Channels);
    r.SetSuspendNotifyUpdate(true);
    while (r.Pull() != pipeEnd) benchmark::DoNotOptimize(r.Data()->Values()[0]);
  }
  State.SetBytesProcessed(State.iterations() * bytes);
  State.counters["peak_rss_MiB"] = PeakRssMiB();
}

void BM_ReadHourWav_Reader(benchmark::State& State) { PullFile(State, HourWav(), 2, true); }

void BM_ReadHourWav_Sndfile(benchmark::State& State) {
  const std::string& path = HourWav();
  std::vector<float> block(size_t(kBlockFrames) * 2);
  for (auto _ : State) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
      State.SkipWithError("libsndfile cannot open the file");
      return;
    }
    while (sf_readf_float(f, block.data(), kBlockFrames) > 0) benchmark::DoNotOptimize(block[0]);
    sf_close(f);
  }
  State.SetBytesProcessed(State.iterations() * int64_t(std::filesystem::file_size(path)));
  State.counters["peak_rss_MiB"] = PeakRssMiB();
}

void BM_DecodeIma_Reader(benchmark::State& State) { PullFile(State, ImaWav(), 1, false); }

void BM_DecodeIma_Sox(benchmark::State& State) {
  static const auto times = bench::RunPeerScript("signal_read.py");
  bench::ReportPeerRow(State, times, "ima_sox", ImaWav().empty() ? 0 : int64_t(std::filesystem::file_size(ImaWav())));
}

BENCHMARK(BM_ReadHourWav_Reader)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadHourWav_Sndfile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodeIma_Reader)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodeIma_Sox)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
}  // namespace kalvo
