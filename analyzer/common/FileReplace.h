// Writing settings files safely: the whole file is made in memory, written to a temporary file in
// the same folder, flushed to the disk and renamed over the old one (the folder flushed too, so
// that the new name survives a power loss), so that a crash or a failed write leaves the previous
// file whole. Both programs write their settings files this way.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"

namespace kalvo {

/// Creates FileName anew with what Write puts into the stream. When Write raises, or the file
/// cannot be written, the exception propagates and an existing file is left as it was
/// (EFCreateError when the temporary file cannot be made or renamed).
void WriteFileReplacing(const std::string& FileName, const std::function<void(TStream& Stream)>& Write);

/// Removes what writes killed before their rename left in Folder: the temporary files of files
/// named *Extension (each named after its file, ".tmp-" and the writing process's id) whose
/// process no longer runs. Only regular files of this user with exactly that form of name go;
/// those of running processes stay. Returns the files removed.
std::vector<std::string> RemoveStaleReplacements(const std::string& Folder, const std::string& Extension);

}  // namespace kalvo
