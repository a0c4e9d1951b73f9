#include "platform/lapack/Lapack.h"

#include <cstddef>

extern "C" {
void openblas_set_num_threads(int num_threads);
int openblas_get_num_threads(void);

// The library's argument-error handler, called by a routine that found an invalid argument after
// it has set its negative status. The library's own handler prints the routine's name and the
// argument's number to the console; this one replaces it and prints nothing: the status is the
// error the caller sees (an Eig of a NaN matrix, for one, leaves the balancing routine's -3 in
// SolveInfo). The library defines its handler weakly so that a program can replace it; the link
// options of kalvo_platform pull this definition into every program.
void xerbla_(const char* /*Name*/, const int* /*Argument*/, size_t /*NameLength*/) {}
}

namespace kalvo {

// Element offsets are formed in 64 bits: Count·Incr may pass 2^31 on a large matrix.

void vspacki(const int32_t& Count, const float* Src, const int32_t& Incr, float* Dst) {
  const ptrdiff_t step = Incr;
  for (ptrdiff_t i = 0; i < Count; ++i) Dst[i] = Src[i * step];
}

void vsunpacki(const int32_t& Count, const float* Src, float* Dst, const int32_t& Incr) {
  const ptrdiff_t step = Incr;
  for (ptrdiff_t i = 0; i < Count; ++i) Dst[i * step] = Src[i];
}

void vsunpackv(const int32_t& Count, const float* Src, float* Dst, const int32_t* Index) {
  for (ptrdiff_t i = 0; i < Count; ++i) Dst[Index[i]] = Src[i];
}

void vsunpackm(const int32_t& Count, const float* Src, float* Dst, const int32_t* Mask) {
  ptrdiff_t k = 0;
  for (ptrdiff_t i = 0; i < Count; ++i)
    if (Mask[i] > 0) Dst[i] = Src[k++];
}

void MKL_Set_Num_Threads(int32_t N) {
  // The count the library chose at start (its environment setting or the processor count), taken
  // before the first change.
  static const int32_t startCount = openblas_get_num_threads();
  openblas_set_num_threads(N < 1 ? startCount : N);
}

int32_t BlasThreadCount() { return openblas_get_num_threads(); }

void MKL_FreeBuffers() {}

}  // namespace kalvo
