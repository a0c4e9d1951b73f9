// The per-user data folder of the running program.
#pragma once

#include <string>

namespace kalvo {

/// Full path of the running executable; empty when the system does not tell.
std::string ProgramExecutable();
/// The executable's file name without folder and extension, in lower case (Linux names per-user
/// folders and files in lower case).
std::string ProgramName();

/// $XDG_DATA_HOME (else ~/.local/share) followed by ProgramName() and a '/', created with its
/// missing parents; empty when there is no such folder and it cannot be made.
std::string GetUserDataFolder();

}  // namespace kalvo
