// Writing settings files safely: the whole file is made in memory, written to a temporary file in
// the same folder, flushed to the disk and renamed over the old one, so that a crash or a failed
// write leaves the previous file whole. Both programs write their settings files this way.
#pragma once

#include <functional>
#include <string>

#include "platform/rtl/Classes.h"

namespace kalvo {

/// Creates FileName anew with what Write puts into the stream. When Write raises, or the file
/// cannot be written, the exception propagates and an existing file is left as it was
/// (EFCreateError when the temporary file cannot be made or renamed).
void WriteFileReplacing(const std::string& FileName, const std::function<void(TStream& Stream)>& Write);

}  // namespace kalvo
