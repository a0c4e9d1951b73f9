// Export convention of the kernel library: C linkage, default visibility, the platform's C calling
// convention (the 32-bit Windows conventions have no counterpart on 64-bit Linux).
#pragma once

#ifdef __cplusplus
#define KALVO_EXTERN_C extern "C"
#else
#define KALVO_EXTERN_C
#endif

#define KALVO_EXPORT KALVO_EXTERN_C __attribute__((visibility("default")))
