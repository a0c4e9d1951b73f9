// Starting the programs under test as child processes, and a private X server (Xvfb) for the
// ones that need a display.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kalvo::test {

/// A child process; killed and reaped when the object goes, unless it was waited for.
class TChild {
public:
  /// Starts Args[0] with the environment of this process changed by Env (empty value: removed)
  /// and its standard output and error written to StdoutFile and StderrFile (when given).
  TChild(const std::vector<std::string>& Args, const std::map<std::string, std::string>& Env,
         const std::string& StdoutFile = "", const std::string& StderrFile = "") {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string kv = *e;
      const size_t eq = kv.find('=');
      if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    for (const auto& [k, v] : Env) {
      if (v.empty()) env.erase(k);
      else env[k] = v;
    }
    std::vector<std::string> envText;
    for (const auto& [k, v] : env) envText.push_back(k + "=" + v);
    std::vector<char*> argv, envp;
    for (const std::string& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (!StdoutFile.empty())
      posix_spawn_file_actions_addopen(&fa, 1, StdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!StderrFile.empty())
      posix_spawn_file_actions_addopen(&fa, 2, StderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&FPid, Args[0].c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) FPid = -1;
    posix_spawn_file_actions_destroy(&fa);
  }
  ~TChild() {
    if (FPid > 0 && !FReaped) {
      kill(FPid, SIGKILL);
      waitpid(FPid, &FStatus, 0);
    }
  }
  pid_t Pid() const { return FPid; }
  void Signal(int Sig) const { kill(FPid, Sig); }
  /// The wait status once the child ended within Seconds; nullopt (and the child killed) when not.
  std::optional<int> Wait(double Seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
    while (std::chrono::steady_clock::now() < until) {
      if (waitpid(FPid, &FStatus, WNOHANG) == FPid) {
        FReaped = true;
        return FStatus;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }

private:
  pid_t FPid = -1;
  int FStatus = 0;
  bool FReaped = false;
};

/// A private X server on a free display, for the life of the object.
class TXvfb {
public:
  TXvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    FServer = std::make_unique<TChild>(
        std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten",
                                 "tcp"},
        std::map<std::string, std::string>{});
    close(fds[1]);
    // The server writes its display number once it accepts clients.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) Display = ":" + number;
  }
  ~TXvfb() {
    if (FServer) FServer->Signal(SIGTERM);
    if (FServer) FServer->Wait(10);
  }
  /// ":N"; empty when the server did not start.
  std::string Display;

private:
  std::unique_ptr<TChild> FServer;
};

}  // namespace kalvo::test
