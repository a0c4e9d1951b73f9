// The application object the Qt tests of one program share (created once, on the main thread),
// a temporary folder and reading a file whole.
#pragma once

#include <QApplication>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace kalvo::test {

inline QApplication& QtApp() {
  static int argc = 1;
  static char name[] = "kalvo_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);  // kept to the end of the process
  return *app;
}

/// A fresh empty folder under the system's temporary folder, removed with the object.
class TTempFolder {
public:
  TTempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kalvo_qt_XXXXXX").string();
    Path = mkdtemp(tmpl.data());
  }
  ~TTempFolder() { std::filesystem::remove_all(Path); }
  std::filesystem::path Path;
};

/// The bytes of a file (none when it cannot be read).
inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& Path) {
  std::ifstream f(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

}  // namespace kalvo::test
