// Element types shared by the kernel library's C interface.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/// Complex single-precision element: the real part, then the imaginary part (8 bytes, no padding).
/// Same layout as the numeric library's complex scalar, so arrays of either pass unchanged.
typedef struct TKernelCplx {
  float Re;
  float Im;
} TKernelCplx;

#ifdef __cplusplus
}
static_assert(sizeof(TKernelCplx) == 8, "complex element must be two packed singles");
#endif
