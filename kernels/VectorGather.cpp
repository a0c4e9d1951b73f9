// Gather and scatter kernels and the pointer accessors of the kernel library.
#include <cstddef>
#include <cstring>

#include "kernels/VectorKernels.h"

namespace {

using Cplx = TKernelCplx;

// Compresses the elements whose mask entry is strictly positive to the front of Dst.
template <class T>
int32_t PackByMask(int32_t Count, const T* Src, T* Dst, const int32_t* Mask) {
  int32_t k = 0;
  for (int32_t i = 0; i < Count; ++i)
    if (Mask[i] > 0) Dst[k++] = Src[i];
  return k;
}

}  // namespace

int32_t PackByMask_s(int32_t Count, const float* Src, float* Dst, const int32_t* Mask) {
  return PackByMask(Count, Src, Dst, Mask);
}

int32_t PackByMaskc_s(int32_t Count, const Cplx* Src, Cplx* Dst, const int32_t* Mask) {
  return PackByMask(Count, Src, Dst, Mask);
}

// Element offsets are formed in pointer width: i * Incr may exceed 32 bits.
void vdpackic_s(int32_t Count, const Cplx* Src, int32_t Incr, Cplx* Dst) {
  for (int32_t i = 0; i < Count; ++i) Dst[i] = Src[static_cast<ptrdiff_t>(i) * Incr];
}

void vdpackvc_s(int32_t Count, const Cplx* Src, const int32_t* Index, Cplx* Dst) {
  for (int32_t i = 0; i < Count; ++i) Dst[i] = Src[Index[i]];
}

void vdpackmc_s(int32_t Count, const Cplx* Src, const int32_t* Mask, Cplx* Dst) {
  PackByMask(Count, Src, Dst, Mask);
}

void vdunpackic_s(int32_t Count, const Cplx* Src, Cplx* Dst, int32_t Incr) {
  for (int32_t i = 0; i < Count; ++i) Dst[static_cast<ptrdiff_t>(i) * Incr] = Src[i];
}

void vdunpackvc_s(int32_t Count, const Cplx* Src, Cplx* Dst, const int32_t* Index) {
  for (int32_t i = 0; i < Count; ++i) Dst[Index[i]] = Src[i];
}

void vdunpackmc_s(int32_t Count, const Cplx* Src, Cplx* Dst, const int32_t* Mask) {
  int32_t k = 0;
  for (int32_t i = 0; i < Count; ++i)
    if (Mask[i] > 0) Dst[i] = Src[k++];
}

// ---- Pointer accessors: 32-bit values move as raw bits, whatever their type ----

float SetValToPtr_s(void* P, float V) {
  std::memcpy(P, &V, sizeof V);
  return V;
}

int32_t SetValIToPtr(void* P, int32_t V) {
  std::memcpy(P, &V, sizeof V);
  return V;
}

void GetValFromPtr_s(const void* P, void* Out) { std::memcpy(Out, P, 4); }

// One entry under two names.
extern "C" __attribute__((visibility("default"), alias("GetValFromPtr_s"))) void GetValIFromPtr(const void* P,
                                                                                                void* Out);

void SetValcToPtr_s(Cplx* P, const Cplx* V) { *P = *V; }

void GetValcFromPtr_s(const Cplx* P, Cplx* Out) { *Out = *P; }

float GetValFromPtrf_s(const float* P) { return *P; }
