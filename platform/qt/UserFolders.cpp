/*
 * Derives the per-user data folder from the name of the running executable, found through the
 * Linux /proc link, so renaming the program changes its folder. An unreadable link or a folder
 * that cannot be made yields an empty string.
 */
#include "platform/qt/UserFolders.h"

#include <cctype>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace kalvo {

std::string ProgramExecutable() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

std::string ProgramName() {
  std::string name = std::filesystem::path(ProgramExecutable()).stem().string();
  // Without a name the data folder would be the shared base folder itself.
  if (name.empty()) name = "kalvo";
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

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
