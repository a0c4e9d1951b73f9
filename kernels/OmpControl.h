// Worker-thread control exported by the kernel library.
#pragma once

#include <stdint.h>

#include "kernels/KernelExport.h"

/// Sets the time in milliseconds an idle worker thread of the library's parallel regions spins
/// before it sleeps.
KALVO_EXPORT void okmp_set_blocktime(int32_t Milliseconds);
