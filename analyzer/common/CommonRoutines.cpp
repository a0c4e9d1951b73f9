#include "analyzer/common/CommonRoutines.h"

#include <dirent.h>
#include <fnmatch.h>

#include "platform/qt/UserFolders.h"

namespace kalvo {

std::string GetConfigFileName() { return GetUserDataFolder() + ProgramName() + ".sav"; }

std::string GetPeakFolder() { return GetUserDataFolder() + "Peak/"; }

std::string GetWorkFolder() { return GetUserDataFolder() + "Work/"; }

void ListFiles(const std::string& Mask, const std::string& Folder, std::vector<std::string>& List) {
  DIR* dir = opendir(Folder.empty() ? "." : Folder.c_str());
  if (!dir) return;
  // "*.*" is the everything-mask of the stored settings, not a request for names with a dot.
  const std::string mask = Mask == "*.*" ? "*" : Mask;
  while (dirent* e = readdir(dir))
    if (fnmatch(mask.c_str(), e->d_name, 0) == 0) List.push_back(Folder + e->d_name);
  closedir(dir);
}

}  // namespace kalvo
