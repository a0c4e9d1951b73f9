// Where a batch job takes its files from.
#pragma once

#include "platform/rtl/TypInfo.h"

namespace kalvo {

/// fpBatch: the files chosen in the options wizard; fpIDE: the signal files of the selected slots.
KALVO_ENUM(TProcessMode, fpBatch, fpIDE)

}  // namespace kalvo
