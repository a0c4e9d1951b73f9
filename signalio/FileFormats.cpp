/*
 * Maps file formats to extensions and back through one table and holds the filter text of the open
 * dialogs.
 */
#include "signalio/FileFormats.h"

#include "numeric/KalMath.h"

namespace kalvo {

namespace {
// Indexed by the ordinal of TFileFormat, so both must keep the same order: ffWav is 3 and finds
// ".wav".
const char* const kExtensions[] = {".dat", ".sgl", ".bin", ".wav", ".sfs", ".asc",
                                   ".dbn", ".dbl", ".raw", ".pcm", ".txt"};
}

const char* const SignalFileFilter =
    "Binary multi precision records (*.dat)|*.dat|Single column ASCII (*.sfs)|*.sfs|Two column ASCII "
    "(*.asc)|*.asc|Windows PCM (*.wav)|*.wav|Raw PCM (*.raw)|*.raw|Raw PCM (*.pcm)|*.pcm|Text (*.txt)|*.txt|All "
    "known file extensions|*.dat;*.sfs;*.asc;*.wav;*.raw;*.pcm;*.txt|All files (*.*)|*.*";

TFileFormat ExtToFileFormat(const std::string& Ext) {
  for (int i = ffDat; i <= ffTxt; ++i)
    if (Ext == kExtensions[i]) return static_cast<TFileFormat>(i);
  RaiseKalvoError("Unknown file file format extension: " + Ext);
}

std::string FileFormatToExt(TFileFormat Format) { return kExtensions[Format]; }

}  // namespace kalvo
