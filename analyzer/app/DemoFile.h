// The demo recording the program opens when it runs without a display: a few seconds of two
// tones in noise, made by the project's own generator and written by its own file writer.
#pragma once

#include <string>

namespace kalvo {

/// Writes "demo.dat" (5 s at 22050 Hz: 440 Hz and 1250 Hz tones in Gaussian noise) into Folder,
/// replacing an older one; returns its path.
std::string WriteDemoFile(const std::string& Folder);

}  // namespace kalvo
