// Thread and buffer controls of the native BLAS and LAPACK layer, as the object cache's controller
// calls them. One place, so that the numeric core does not depend on which BLAS is linked.
#pragma once

#include <cstdint>

namespace kalvo {

/// Thread count of the BLAS and LAPACK routines (N below 1: the library's own choice).
void SetNativeThreadCount(int32_t N);
/// The last count handed to SetNativeThreadCount (0 before the first call).
int32_t NativeThreadCount();
/// Releases the internal buffers of the BLAS and LAPACK routines.
void FreeNativeBuffers();

}  // namespace kalvo
