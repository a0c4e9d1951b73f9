/*
 * Copies, fills, reverses, resamples by whole factors, ramps and sorts arrays. Typed entry points
 * for real, complex and byte data forward to small templates, so the handling of lengths sits in
 * one place. Nothing is allocated here; the caller sizes each destination, and the resampling
 * routines return how many values they wrote.
 */
#include "platform/prims/Move.h"

#include <algorithm>
#include <cstring>

namespace kalvo::prims {
namespace {

// memcpy and memmove must not see a null pointer, even with a count of 0.
template <class T>
void CopyBytes(const T* src, T* dst, int len) {
  if (len > 0) std::memcpy(dst, src, sizeof(T) * static_cast<size_t>(len));
}

template <class T>
void MoveBytes(const T* src, T* dst, int len) {
  // memmove copes with overlap in either direction, which the memcpy above does not. Both copy raw
  // bytes, so T must be trivially copyable.
  if (len > 0) std::memmove(dst, src, sizeof(T) * static_cast<size_t>(len));
}

template <class T>
void Fill(T* dst, int len, T val) {
  for (int i = 0; i < len; ++i) dst[i] = val;
}

}  // namespace

void Copy_32f(const float* src, float* dst, int len) { CopyBytes(src, dst, len); }
void Copy_32fc(const Cplx* src, Cplx* dst, int len) { CopyBytes(src, dst, len); }
void Copy_8u(const uint8_t* src, uint8_t* dst, int len) { CopyBytes(src, dst, len); }
void Move_32f(const float* src, float* dst, int len) { MoveBytes(src, dst, len); }
void Move_32fc(const Cplx* src, Cplx* dst, int len) { MoveBytes(src, dst, len); }

void Set_32f(float* dst, int len, float val) { Fill(dst, len, val); }
void Set_32fc(Cplx* dst, int len, Cplx val) { Fill(dst, len, val); }
void Zero_32f(float* dst, int len) { Fill(dst, len, 0.0f); }
void Zero_32fc(Cplx* dst, int len) { Fill(dst, len, Cplx{0.0f, 0.0f}); }

// Run in place, the second half would read values already overwritten; Flip_32f_I swaps pairs
// instead.
void Flip_32f(const float* src, float* dst, int len) {
  for (int i = 0; i < len; ++i) dst[i] = src[len - 1 - i];
}

void Flip_32f_I(float* srcDst, int len) {
  if (len > 1) std::reverse(srcDst, srcDst + len);
}

int SampleDown_32fc(const Cplx* src, int srcLen, Cplx* dst, int factor, int phase) {
  if (srcLen <= phase) return 0;
  // Rounds up to include a last partial step: length 10, factor 3, phase 1 gives 3 values (indexes
  // 1, 4, 7), and length 11 gives 4.
  const int count = (srcLen - phase + factor - 1) / factor;
  for (int k = 0; k < count; ++k) dst[k] = src[phase + static_cast<int64_t>(k) * factor];
  return count;
}

int SampleUp_32f(const float* src, int srcLen, float* dst, int factor, int phase) {
  if (srcLen <= 0) return 0;
  const int64_t count = static_cast<int64_t>(srcLen) * factor;
  // Clearing must come before the samples are placed, and it would wipe src if the arrays
  // overlapped. For {5, 6}, factor 3, phase 1 the result is 0, 5, 0, 0, 6, 0.
  Zero_32f(dst, static_cast<int>(count));
  for (int k = 0; k < srcLen; ++k) dst[static_cast<int64_t>(k) * factor + phase] = src[k];
  return static_cast<int>(count);
}

void VectorSlope_32f(float* dst, int len, double offset, double slope) {
  // Each value comes from its index, not from the previous value, so rounding errors do not build
  // up along the ramp.
  for (int i = 0; i < len; ++i) dst[i] = static_cast<float>(offset + i * slope);
}

void SortAscend_32f_I(float* srcDst, int len) {
  if (len <= 1) return;
  // NaN has no order: move the NaNs behind the numbers first, then sort the numbers.
  float* numbersEnd = std::partition(srcDst, srcDst + len, [](float x) { return x == x; });
  // std::sort needs a strict weak ordering, which < does not give once NaN is present. {3, NaN, 1}
  // ends as 1, 3, NaN.
  std::sort(srcDst, numbersEnd);
}

}  // namespace kalvo::prims
