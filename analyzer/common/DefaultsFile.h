// The defaults file beside each program is the program's own save of the state it starts in. The
// build writes it by running the program with WriteDefaultsOption: the program then starts
// offscreen in scratch folders of its own (per-user data, registry, cache, no defaults file to
// read), so that nothing of the user who builds reaches the file, saves its settings into the
// file named and ends. A normal run never writes the defaults file.
#pragma once

#include <functional>
#include <string>

namespace kalvo {

/// The command-line option, followed by the file to write.
inline constexpr const char* WriteDefaultsOption = "--write-defaults";

/// True when the command line holds WriteDefaultsOption; the program is then made to run
/// offscreen. Called before the application object exists.
bool PrepareDefaultsRun(int argc, char** argv);

/// Runs Save (FileName, ScratchFolder) with the per-user folders and the registry in a fresh
/// temporary folder, messages kept from the screen; Save makes the program's state and main form
/// as a first start does (with ScratchFolder as the folder of the defaults file, where there is
/// none) and saves the settings into FileName. Returns the exit status: 0 when the file was
/// written; 1, with the error and the messages shown on the error output, when not.
int WriteDefaultsFile(const std::string& Program, const std::string& FileName,
                      const std::function<void(const std::string& FileName, const std::string& ScratchFolder)>& Save);

}  // namespace kalvo
