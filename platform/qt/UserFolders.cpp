#include "platform/qt/UserFolders.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace kalvo {

namespace {

std::string ProgramName() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("kalvo") : exe.stem().string();
}

}  // namespace

std::string GetUserDataFolder() {
  std::filesystem::path base;
  if (const char* xdg = getenv("XDG_DATA_HOME"); xdg && *xdg)
    base = xdg;
  else if (const char* home = getenv("HOME"); home && *home)
    base = std::filesystem::path(home) / ".local" / "share";
  else
    return "";
  std::filesystem::path folder = base / ProgramName();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder, ec)) return "";
  return folder.string() + "/";
}

}  // namespace kalvo
