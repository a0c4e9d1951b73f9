// What the analyzer's tests share: a temporary home for the per-user data and settings, the
// application object, and the application state the main form works on.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analyzer/state/AppState.h"
#include "platform/qt/Settings.h"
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

}  // namespace kalvo::test
