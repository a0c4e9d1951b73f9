// Writing settings files safely: the whole file is made in memory, written to a temporary file in
// the same folder, flushed to the disk and renamed over the old one, so that a crash or a failed
// write leaves the previous file whole.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/rtl/Classes.h"

namespace kalvo {

/// First two int32 of an analyzer settings file: a tag (4, read and ignored) and the version (2;
/// other versions are refused).
constexpr int32_t SettingsFileTag = 4;
constexpr int32_t SettingsFileVersion = 2;

/// Creates FileName anew with what Write puts into the stream. When Write raises, or the file
/// cannot be written, the exception propagates and an existing file is left as it was
/// (EFCreateError when the temporary file cannot be made or renamed).
void WriteFileReplacing(const std::string& FileName, const std::function<void(TStream& Stream)>& Write);

}  // namespace kalvo
