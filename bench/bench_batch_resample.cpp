// A folder of 32 ten-minute 48 kHz mono 16-bit WAV files converted to 44.1 kHz by a pool of 1, 2, 4
// or 8 batch file processors (the rate converter kind, 100 dB, each processor one worker), started
// as the batch driver starts them: every idle processor takes the next file. The runner sets each
// row beside sox run on the same files by xargs -P at the same parallelism
// (bench/peers/batch_resample.py); both write 16-bit WAV files. The input folder is made once by
// sox and kept for later runs (KALVO_BENCH_BATCH_DIR, or the system's temporary folder).
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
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

/// Folder, made the first time by running sox with each of SoxArgs ("<out>" standing for the
/// folder) in a folder of its own that takes the name once complete; kept for later runs.
fs::path MadeBySox(const fs::path& Folder, const std::vector<std::string>& SoxArgs) {
  if (!fs::exists(Folder / "complete")) {
    const fs::path part = Folder.string() + ".part";
    fs::remove_all(part);
    fs::create_directories(part);
    for (std::string args : SoxArgs) {
      args.replace(args.find("<out>"), 5, part.string());
      if (std::system(("sox " + args).c_str()) != 0) throw std::runtime_error("sox could not make the input files");
    }
    std::FILE* f = std::fopen((part / "complete").c_str(), "w");
    if (f) std::fclose(f);
    fs::remove_all(Folder);
    fs::rename(part, Folder);
  }
  return Folder;
}

/// The input files, made by sox the first time (file i a tone of 1000 + 37 i Hz at half scale).
std::vector<std::string> Inputs() {
  std::vector<std::string> args;
  for (int i = 0; i < kFiles; ++i)
    args.push_back("-n -r 48000 -b 16 -c 1 '<out>/in" + std::to_string(i) + ".wav' synth " + std::to_string(kSeconds) +
                   " sine " + std::to_string(1000 + 37 * i) + " vol 0.5");
  const fs::path folder = MadeBySox(InputFolder(), args);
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

/// The samples of the first output file, as the reader gives them (16-bit values).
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

// An hour of 44.1 kHz stereo 16-bit WAV (a tone of 1000 Hz on the left, 1500 Hz on the right, at
// half scale, made by sox once beside the ten-minute files) converted by 0.5 to 22.05 kHz by one
// batch rate converter with its default ripple and transition band, beside "sox in out rate -h
// 22050" (bench/peers/batch_resample.py). The result is the left channel of kHourSlice frames
// from the middle of the output.
constexpr int32_t kHourSlice = 1 << 18;

fs::path HourInput() {
  return MadeBySox(InputFolder().parent_path() / "kalvo_batch_hour_44k_stereo",
                   {"-n -r 44100 -b 16 -c 2 '<out>/in.wav' synth 3600 sine 1000 sine 1500 vol 0.5"}) /
         "in.wav";
}

void BM_BatchHalfRateHour(benchmark::State& state) {
  App();
  const fs::path in = HourInput();
  const fs::path out = fs::temp_directory_path() / ("kalvo_batch_half_out_" + std::to_string(::getpid()));
  auto run = [&] {
    fs::remove_all(out);
    fs::create_directories(out);
    TFileRunErrors errors;
    TFileRateConverter converter;
    converter.SetFactor(0.5f);
    converter.SetRunErrors(&errors);
    converter.Process(in.string(), (out / "out0.wav").string());
    while (!converter.IsIdle()) ProcessEventsAndSleep(1);
    if (!errors.Empty()) throw std::runtime_error(errors.Report());
  };
  bench::FirstCall(state, run);
  std::vector<float> left;
  {
    // A slice from the middle, as the peer compares it: a whole hour in float64 on both sides
    // would take gigabytes.
    TSignalRead r(nullptr);
    r.SetFileName((out / "out0.wav").string());
    r.OpenFile();
    const int64_t frames = r.RecordLength();
    const int channels = r.ChannelCount();
    const auto n = static_cast<int32_t>(std::min<int64_t>(kHourSlice, frames));
    // Length counts the samples of every channel; the position counts frames.
    r.SetLength(n * channels);
    r.ReadBlock((frames - n) / 2);
    const TVec& d = *r.Data();
    if (d.Length() != n * channels) throw std::runtime_error("the output could not be read back");
    for (int32_t i = 0; i < n; ++i) left.push_back(d.Values()[static_cast<int64_t>(i) * channels]);
  }
  bench::KeepResult(left.data(), static_cast<int64_t>(left.size()));
  for (auto _ : state) run();
  state.SetItemsProcessed(state.iterations() * int64_t{3600} * 44100 * 2);
  fs::remove_all(out);
}

}  // namespace

BENCHMARK(BM_BatchHalfRateHour)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_BatchResample)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
