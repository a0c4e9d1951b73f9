// The signal file formats, how the last block of a record is framed, and how frames are counted.
#pragma once

#include <string>

#include "platform/rtl/TypInfo.h"

namespace kalvo {

/// The eleven signal file formats.
KALVO_ENUM(TFileFormat, ffDat, ffSgl, ffBin, ffWav, ffSfs, ffAsc, ffDbn, ffDbl, ffRaw, ffPCM, ffTxt)
/// What the reader delivers at the end of a record: a zero-padded block, whole blocks only, or
/// a last block shortened to the samples left.
KALVO_ENUM(TLastFrameCheck, lfcZeroPadded, lfcLastFullBlock, lfcAdjustLength)
/// Frames counted within the record, or one frame per record.
KALVO_ENUM(TFraming, frSingleRecord, frAcrossAllRecords)

/// The format of a lower-case extension with its dot; others raise
/// "Unknown file file format extension: " + Ext.
TFileFormat ExtToFileFormat(const std::string& Ext);
/// The extension of Format, with its dot.
std::string FileFormatToExt(TFileFormat Format);

/// Filter of the file-open dialogs.
extern const char* const SignalFileFilter;

}  // namespace kalvo
