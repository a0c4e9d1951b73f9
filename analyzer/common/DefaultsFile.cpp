/*
 * Detects the defaults option and runs a caller's save against throwaway per-user folders.
 * WriteDefaultsFile points the environment and the registry root into a fresh temporary folder,
 * answers messages itself, calls Save and turns the outcome into an exit status. The XDG variables
 * stay changed afterwards, which suits a process about to end.
 */
#include "analyzer/common/DefaultsFile.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "platform/qt/MessageService.h"
#include "platform/qt/Settings.h"

namespace kalvo {

namespace fs = std::filesystem;

bool PrepareDefaultsRun(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], WriteDefaultsOption) == 0) {
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      return true;
    }
  return false;
}

int WriteDefaultsFile(const std::string& Program, const std::string& FileName,
                      const std::function<void(const std::string& FileName, const std::string& ScratchFolder)>& Save) {
  std::string pattern = (fs::temp_directory_path() / "kalvo_defaults_XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::cerr << Program << ": no temporary folder for the defaults run\n";
    return 1;
  }
  // mkdtemp has replaced the X's inside pattern, so it now holds the real folder name.
  const fs::path scratch = pattern;
  for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
    setenv(v, (scratch / v).c_str(), 1);
  TRegistryIniFile::SetRootFolder((scratch / "registry").string());
  // The first start without a defaults file says so; here that is expected, and nobody answers.
  std::vector<std::string> messages;
  const TMessageHandler oldHandler = SetMessageHandler([&messages](const TMessageRequest& r) {
    messages.push_back(r.Text);
    // OK wins where offered, then No, else Cancel: a Yes/No question gets mrNo.
    return r.Buttons & mbOK ? mrOk : r.Buttons & mbNo ? mrNo : mrCancel;
  });
  int status = 0;
  try {
    const fs::path target = fs::absolute(FileName);
    Save(target.string(), (scratch / "defaults").string());
    // Save may return without having made the file, so a normal return alone does not count as
    // success.
    if (!fs::is_regular_file(target)) throw std::runtime_error(target.string() + " was not written");
  } catch (const std::exception& e) {
    std::cerr << Program << ": the defaults file was not written: " << e.what() << "\n";
    for (const std::string& m : messages) std::cerr << Program << ": " << m << "\n";
    status = 1;
  }
  // Must happen while messages still exists, as the handler holds a reference to it.
  SetMessageHandler(oldHandler);
  TRegistryIniFile::SetRootFolder("");
  std::error_code ec;
  // With an error_code, a failed removal is not thrown and leaves the status as it was.
  fs::remove_all(scratch, ec);
  return status;
}

}  // namespace kalvo
