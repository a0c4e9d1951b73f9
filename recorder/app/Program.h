// The recorder's program body: the application object, the crash reporter, the recorder state,
// the main form and the message loop.
//
// Command line (all optional):
//   --demo-record SECONDS   records SECONDS of a test tone from a simulated sound card into
//                           "demo-recording.wav" in the data folder (for machines without a card)
//   --screenshot PNG        saves a picture of the main window once it is shown (at the end of the
//                           demo recording, while it still records, when there is one), prints
//                           the file's path and closes
//   --write-defaults SAV    writes the settings of a first start into SAV and ends (the build
//                           writes the defaults file beside the program this way)
#pragma once

namespace kalvo {

/// Runs the recorder; returns the process's exit status.
int RunVantrel(int argc, char** argv);

}  // namespace kalvo
