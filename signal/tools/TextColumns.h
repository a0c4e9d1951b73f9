// Column layout of the text listings of signals and spectra.
#pragma once

#include <string>

#include "signal/utils/FrequencyUtils.h"

namespace kalvo {

/// Width of a padded column of the listings.
inline constexpr int32_t ListingColumnWidth = 18;

/// Text padded on the right with blanks to the column width (longer text unchanged).
inline std::string TextColumn(const std::string& Text) {
  std::string padded;
  PadText(Text, ListingColumnWidth, 0, padded);
  return padded;
}

}  // namespace kalvo
