// Cold start of the analyzer: from starting the process to the first painted main window
// (offscreen; the program prints "painted" at that moment). Rows: a first run (empty data and settings folders,
// so the folders are made and the defaults loaded), a later run (the settings file of the run
// before is loaded), and the peer: a bare Qt main window with a menu, tool and status bar.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

/// Runs Program with Args in an environment whose data and settings live under Home; returns
/// the seconds until it printed "painted" (the whole run when it prints nothing), or a negative
/// value when the program failed.
double RunOnce(const std::string& Program, const std::vector<std::string>& Args, const fs::path& Home) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string kv = *e;
    if (kv.rfind("XDG_DATA_HOME=", 0) == 0 || kv.rfind("XDG_CONFIG_HOME=", 0) == 0 ||
        kv.rfind("QT_QPA_PLATFORM=", 0) == 0)
      continue;
    env.push_back(kv);
  }
  env.push_back("XDG_DATA_HOME=" + (Home / "data").string());
  env.push_back("XDG_CONFIG_HOME=" + (Home / "config").string());
  env.push_back("QT_QPA_PLATFORM=offscreen");
  std::vector<char*> argv{const_cast<char*>(Program.c_str())}, envp;
  for (const std::string& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid;
  const int rc = posix_spawn(&pid, Program.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return -1;
  }
  // Until "painted" arrives or the output closes.
  std::string text;
  char buf[256];
  double painted = -1;
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) {
    text.append(buf, static_cast<size_t>(n));
    if (painted < 0 && text.find("painted") != std::string::npos)
      painted = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  const double whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return painted >= 0 ? painted : whole;
}

fs::path FreshHome() {
  std::string tmpl = (fs::temp_directory_path() / "kalvo_cold_XXXXXX").string();
  return mkdtemp(tmpl.data());
}

void Measure(benchmark::State& State, const std::string& Program, const std::vector<std::string>& Args,
             bool FreshEachRun) {
  fs::path home = FreshHome();
  // A later run finds the settings a closed run wrote (--quit-after-first-paint writes nothing;
  // a screenshot run closes the window as the user does).
  if (!FreshEachRun && RunOnce(Program, {"--screenshot", (home / "first.png").string()}, home) < 0) {
    State.SkipWithError("the first run failed");
    return;
  }
  for (auto _ : State) {
    if (FreshEachRun) {
      fs::remove_all(home);
      home = FreshHome();
    }
    const double s = RunOnce(Program, Args, home);
    if (s < 0) {
      State.SkipWithError("the program failed");
      break;
    }
    State.SetIterationTime(s);
  }
  fs::remove_all(home);
}

void BM_OscilanFirstRun(benchmark::State& State) {
  Measure(State, OSCILAN_EXE, {"--quit-after-first-paint"}, true);
}
void BM_OscilanLaterRun(benchmark::State& State) {
  Measure(State, OSCILAN_EXE, {"--quit-after-first-paint"}, false);
}
void BM_PeerBlankQtWindow(benchmark::State& State) { Measure(State, PEER_BLANK_WINDOW_EXE, {}, true); }

BENCHMARK(BM_OscilanFirstRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_OscilanLaterRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_PeerBlankQtWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
