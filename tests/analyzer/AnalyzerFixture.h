// What the analyzer's tests share: a temporary home for the per-user data and settings, the
// application object, and the application state the main form works on.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "analyzer/state/AppState.h"
#include "platform/qt/Settings.h"
#include "signalio/SignalRead.h"
#include "tests/platform/qt/QtTestApp.h"

namespace kalvo::test {

/// Points XDG_DATA_HOME and XDG_CONFIG_HOME (and the settings store) into a fresh temporary
/// folder for the life of the object.
class TTempHome {
public:
  TTempHome() {
    Save("XDG_DATA_HOME", FOldData);
    Save("XDG_CONFIG_HOME", FOldConfig);
    setenv("XDG_DATA_HOME", (Dir.Path / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Dir.Path / "config").c_str(), 1);
    TRegistryIniFile::SetRootFolder((Dir.Path / "config").string());
  }
  ~TTempHome() {
    Restore("XDG_DATA_HOME", FOldData);
    Restore("XDG_CONFIG_HOME", FOldConfig);
    TRegistryIniFile::SetRootFolder("");
  }
  std::filesystem::path Data() const { return Dir.Path / "data"; }
  std::filesystem::path Config() const { return Dir.Path / "config"; }
  TTempFolder Dir;

private:
  static void Save(const char* Name, std::string& Out) { Out = getenv(Name) ? getenv(Name) : "\x01"; }
  static void Restore(const char* Name, const std::string& Value) {
    if (Value == "\x01") unsetenv(Name);
    else setenv(Name, Value.c_str(), 1);
  }
  std::string FOldData, FOldConfig;
};

/// Runs sox with Args in Dir (no dither, so that its output repeats); fails the test when sox
/// fails.
inline void RunSox(const std::filesystem::path& Dir, const std::string& Args) {
  const std::string cmd = "cd '" + Dir.string() + "' && sox -R " + Args + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

/// Holds a run on its worker once Reader has read frame At, until Release: what the test does
/// meanwhile surely happens while the run is going, on any machine and load.
class TFrameGate {
public:
  TFrameGate(TSignalRead& Reader, int64_t At) : FReader(Reader) {
    FReader.OnAfterUpdate = [this, At](TObject*) {
      std::unique_lock lock(FMutex);
      if (FReached || FReader.FrameNumber() < At) return;
      FReached = true;
      FOpen.wait(lock, [this] { return FReleased; });
    };
  }
  ~TFrameGate() {
    Release();
    FReader.OnAfterUpdate = nullptr;  // the run has ended: the owner waited for it
  }
  /// Processes events until the run holds at the gate (a minute at most, a hang guard).
  bool WaitReached() {
    return QTest::qWaitFor([this] {
      std::lock_guard lock(FMutex);
      return FReached;
    }, 60000);
  }
  void Release() {
    {
      std::lock_guard lock(FMutex);
      FReleased = true;
    }
    FOpen.notify_all();
  }

private:
  TSignalRead& FReader;
  std::mutex FMutex;
  std::condition_variable FOpen;
  bool FReached = false, FReleased = false;
};

}  // namespace kalvo::test
