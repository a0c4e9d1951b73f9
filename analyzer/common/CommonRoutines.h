// Per-user folders and file routines that both programs use: the per-user folder, the per-user
// settings file, the folders of overview and intermediate files, and listing a folder's files.
// Folder names end with '/'.
#pragma once

#include <string>
#include <vector>

namespace kalvo {

/// The program's per-user data folder ($XDG_DATA_HOME/<program>/), created when missing; empty
/// when there is none and it cannot be made.
std::string GetUserDataFolder();
/// The per-user settings file: the data folder followed by "<program>.sav" (a bare file name
/// when the folder is empty).
std::string GetConfigFileName();
/// The data folder followed by "Peak/": the overview files.
std::string GetPeakFolder();
/// The data folder followed by "Work/": intermediate files of the batch operations.
std::string GetWorkFolder();
/// Appends Folder + name for every entry of Folder whose name matches Mask ('*' and '?'; "*.*"
/// matches every name, "." and ".." included), in the order the file system gives them.
void ListFiles(const std::string& Mask, const std::string& Folder, std::vector<std::string>& List);

}  // namespace kalvo
