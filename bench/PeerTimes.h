// Times of a peer script in bench/peers/: each output line "<name> <seconds per call>" becomes an
// entry; the peer rows of a benchmark report them as manual times beside the program's own rows.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace kalvo::bench {

/// Runs bench/peers/<Script> once with Debian's interpreter; empty when it cannot run.
inline std::map<std::string, double> RunPeerScript(const char* Script) {
  std::map<std::string, double> t;
  const auto script = std::filesystem::path(KALVO_BENCH_DIR) / "peers" / Script;
  const std::string cmd = "/usr/bin/python3 '" + script.string() + "' 2>/dev/null";
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char name[32];
    double seconds;
    while (std::fscanf(p, "%31s %lf", name, &seconds) == 2) t[name] = seconds;
    pclose(p);
  }
  return t;
}

/// One row with the peer's time for Name as its manual time; Bytes per call for the throughput
/// (none when 0).
inline void ReportPeerRow(benchmark::State& State, const std::map<std::string, double>& Times,
                          const std::string& Name, int64_t Bytes = 0) {
  const auto it = Times.find(Name);
  if (it == Times.end()) {
    State.SkipWithError("peer script did not run");
    return;
  }
  for (auto _ : State) State.SetIterationTime(it->second);
  if (Bytes > 0) State.SetBytesProcessed(State.iterations() * Bytes);
}

}  // namespace kalvo::bench
