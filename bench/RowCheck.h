// The untimed first call of a benchmark row that the runner (bench/runner.py) sets beside a peer:
// it warms the row up, reports the resident growth of the process over that call as the counter
// "rss_growth" (in a fresh process that is the call's peak memory), and, when the environment
// names a file in KALVO_BENCH_RESULT, writes the call's result there once per process as
// little-endian float64 (complex values as real, imaginary pairs) for the runner to compare with
// the peer's.
#pragma once

#include <benchmark/benchmark.h>

#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

namespace kalvo::bench {

/// A field of /proc/self/status in KiB (0 when missing).
inline int64_t StatusKiB(const char* Field) {
  std::ifstream f("/proc/self/status");
  const std::string key = std::string(Field) + ":";
  for (std::string line; std::getline(f, line);)
    if (line.rfind(key, 0) == 0) return std::strtoll(line.c_str() + key.size(), nullptr, 10);
  return 0;
}

/// Runs Call once, untimed, and reports the resident growth over it.
template <class F>
void FirstCall(benchmark::State& State, F&& Call) {
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {  // peak back to the current size
    std::fputs("5", f);
    std::fclose(f);
  }
  const int64_t before = StatusKiB("VmRSS");
  Call();
  const int64_t growth = StatusKiB("VmHWM") - before;
  State.counters["rss_growth"] = static_cast<double>(growth > 0 ? growth * 1024 : 0);
}

/// Writes Count values from P to the file KALVO_BENCH_RESULT names, the first time a process asks.
template <class T>
void KeepResult(const T* P, int64_t Count) {
  static bool kept = false;
  const char* path = std::getenv("KALVO_BENCH_RESULT");
  if (kept || !path || !*path) return;
  kept = true;
  std::vector<double> out;
  out.reserve(static_cast<size_t>(Count) * 2);
  for (int64_t i = 0; i < Count; ++i) {
    if constexpr (std::is_same_v<T, std::complex<float>> || std::is_same_v<T, std::complex<double>>) {
      out.push_back(P[i].real());
      out.push_back(P[i].imag());
    } else {
      out.push_back(static_cast<double>(P[i]));
    }
  }
  if (FILE* f = std::fopen(path, "wb")) {
    std::fwrite(out.data(), sizeof(double), out.size(), f);
    std::fclose(f);
  }
}

}  // namespace kalvo::bench
