// The per-user data folder of the running program.
#pragma once

#include <string>

namespace kalvo {

/// $XDG_DATA_HOME (else ~/.local/share) followed by the executable's name without extension and a
/// '/', created with its missing parents; empty when there is no such folder and it cannot be made.
std::string GetUserDataFolder();

}  // namespace kalvo
