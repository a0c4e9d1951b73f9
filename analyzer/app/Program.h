// The analyzer's program body: the application object, the crash reporter, the application state,
// the main form and the message loop.
//
// Command line (all optional):
//   FILE...                    signal files opened into free slots
//   --demo                     writes the demo recording into the data folder and opens it
//   --screenshot PNG           saves a picture of the main window once it is shown, prints the
//                              file's path and closes the program (settings are written)
//   --quit-after-first-paint   prints "painted" once the main window has painted and ends
//                              (start-up timing); nothing is written
//   --write-defaults SAV       writes the settings of a first start into SAV and ends (the build
//                              writes the defaults file beside the program this way)
// SIGTERM closes the main window as its close button does, so the settings are written.
#pragma once

namespace kalvo {

/// Runs the analyzer; returns the process's exit status.
int RunOscilan(int argc, char** argv);

}  // namespace kalvo
