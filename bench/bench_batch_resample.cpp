// A folder of 32 ten-minute 48 kHz mono 16-bit WAV files converted to 44.1 kHz by a pool of 1, 2, 4
// or 8 batch file processors (the rate converter kind, 100 dB, each processor one worker), started
// as the batch driver starts them: every idle processor takes the next file. The runner sets each
// row beside sox run on the same files by xargs -P at the same parallelism
// (bench/peers/batch_resample.py); both write 16-bit WAV files. The input folder is made once by
// sox and kept for later runs (KALVO_BENCH_BATCH_DIR, or the system's temporary folder). Also an
// hour of 44.1 kHz stereo halved in rate by one processor, beside sox rate -h.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "RowCheck.h"
#include "analyzer/batch/FileProcessorKinds.h"
#include "platform/qt/WaitEvents.h"

namespace {

using namespace kalvo;
namespace fs = std::filesystem;

constexpr int kFiles = 32;
constexpr int kSeconds = 600;

/// The folder of input files; the peer script names the same one.
fs::path InputFolder() {
  const char* dir = std::getenv("KALVO_BENCH_BATCH_DIR");
  return (dir && *dir ? fs::path(dir) : fs::temp_directory_path()) /
         ("kalvo_batch_resample_" + std::to_string(kFiles) + "x" + std::to_string(kSeconds));
}

/// The input files, made by sox the first time (file i a tone of 1000 + 37 i Hz at half scale).
std::vector<std::string> Inputs() {
  const fs::path folder = InputFolder();
  if (!fs::exists(folder / "complete")) {
    const fs::path part = folder.string() + ".part";
    fs::remove_all(part);
    fs::create_directories(part);
    for (int i = 0; i < kFiles; ++i) {
      const std::string cmd = "sox -n -r 48000 -b 16 -c 1 '" + (part / ("in" + std::to_string(i) + ".wav")).string() +
                              "' synth " + std::to_string(kSeconds) + " sine " + std::to_string(1000 + 37 * i) +
                              " vol 0.5";
      if (std::system(cmd.c_str()) != 0) throw std::runtime_error("sox could not make the input files");
    }
    std::FILE* f = std::fopen((part / "complete").c_str(), "w");
    if (f) std::fclose(f);
    fs::remove_all(folder);
    fs::rename(part, folder);
  }
  std::vector<std::string> files;
  for (int i = 0; i < kFiles; ++i) files.push_back((folder / ("in" + std::to_string(i) + ".wav")).string());
  return files;
}

QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "bench_batch_resample";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  return *app;
}

/// Converts every input into Out with Threads processors; the main thread starts idle ones.
void RunPool(int Threads, const std::vector<std::string>& Files, const fs::path& Out) {
  fs::remove_all(Out);
  fs::create_directories(Out);
  TFileRunErrors errors;
  std::vector<std::unique_ptr<TFileRateConverter>> pool;
  for (int t = 0; t < Threads; ++t) {
    pool.push_back(std::make_unique<TFileRateConverter>());
    pool.back()->SetFactor(44100.0f / 48000.0f);
    pool.back()->SetRunErrors(&errors);
  }
  size_t next = 0;
  auto busy = [&] {
    for (const auto& p : pool)
      if (!p->IsIdle()) return true;
    return false;
  };
  while (next < Files.size() || busy()) {
    for (auto& p : pool)
      if (p->IsIdle() && next < Files.size()) {
        p->Process(Files[next], (Out / ("out" + std::to_string(next) + ".wav")).string());
        ++next;
      }
    ProcessEventsAndSleep(1);
  }
  if (!errors.Empty()) throw std::runtime_error(errors.Report());
}

/// The samples of the first output file, as the reader gives them (16-bit values; channels
/// interleaved).
std::vector<float> FirstOutput(const fs::path& Out) {
  TSignalRead r(nullptr);
  r.SetFileName((Out / "out0.wav").string());
  r.OpenFile();
  r.SetLength(static_cast<int>(r.RecordLength()));
  r.SetRecordPosition(0);
  return {r.Data()->Values(), r.Data()->Values() + r.Length()};
}

void BM_BatchResample(benchmark::State& state) {
  App();
  const int threads = static_cast<int>(state.range(0));
  const std::vector<std::string> files = Inputs();
  const fs::path out = fs::temp_directory_path() / ("kalvo_batch_resample_out_" + std::to_string(::getpid()));
  bench::FirstCall(state, [&] { RunPool(threads, files, out); });
  const std::vector<float> first = FirstOutput(out);
  bench::KeepResult(first.data(), static_cast<int64_t>(first.size()));
  for (auto _ : state) RunPool(threads, files, out);
  state.SetItemsProcessed(state.iterations() * int64_t{kFiles} * kSeconds * 48000);
  fs::remove_all(out);
}

/// An hour of 44.1 kHz stereo 16-bit WAV (tones of 1000 and 440 Hz at half scale), made by sox
/// the first time beside the 32 files; the peer converts the same file.
std::string HourStereo() {
  const fs::path folder = InputFolder().string() + "_hour";
  const fs::path file = folder / "in.wav";
  if (!fs::exists(folder / "complete")) {
    fs::create_directories(folder);
    const std::string cmd = "sox -n -r 44100 -b 16 -c 2 '" + file.string() + "' synth 3600 sine 1000 sine 440 vol 0.5";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("sox could not make the input file");
    std::FILE* f = std::fopen((folder / "complete").c_str(), "w");
    if (f) std::fclose(f);
  }
  return file.string();
}

/// One processor converting the hour by 0.5 with the kind's defaults (100 dB, transition
/// band 0.05), as the batch dialog runs it; beside sox rate -h 22050 on the same file.
void BM_BatchHourByHalf(benchmark::State& state) {
  App();
  const std::string in = HourStereo();
  const fs::path out = fs::temp_directory_path() / ("kalvo_batch_half_" + std::to_string(::getpid()));
  TFileRunErrors errors;
  TFileRateConverter p;
  p.SetFactor(0.5f);
  p.SetRunErrors(&errors);
  auto run = [&] {
    fs::remove_all(out);
    fs::create_directories(out);
    p.Process(in, (out / "out0.wav").string());
    p.WaitFor();
    if (!errors.Empty()) throw std::runtime_error(errors.Report());
  };
  bench::FirstCall(state, run);
  const std::vector<float> first = FirstOutput(out);
  bench::KeepResult(first.data(), static_cast<int64_t>(first.size()));
  for (auto _ : state) run();
  state.SetItemsProcessed(state.iterations() * int64_t{3600} * 44100 * 2);
  fs::remove_all(out);
}

}  // namespace

BENCHMARK(BM_BatchHourByHalf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_BatchResample)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
