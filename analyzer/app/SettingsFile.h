// The analyzer settings file's header; the file is written through WriteFileReplacing.
#pragma once

#include <cstdint>

#include "analyzer/chartforms/FileReplace.h"

namespace kalvo {

/// First two int32 of an analyzer settings file: a tag (4, read and ignored) and the version (2;
/// other versions are refused).
constexpr int32_t SettingsFileTag = 4;
constexpr int32_t SettingsFileVersion = 2;

}  // namespace kalvo
