// Small helpers shared by the vector operations (concatenation, reordering, matrix parts,
// products and display down-sampling). Internal to the numeric library.
#pragma once

#include <cstdint>
#include <string>

#include "numeric/Kalvo.h"
#include "numeric/elementwise/KalvoFrame.h"

namespace kalvo::vecops {

/// Dst := Len elements of Src from Index (size, kind and values); Dst and Src distinct.
inline void CopyRange(TVec& Dst, const TKalvo& Src, int32_t Index, int32_t Len) {
  Dst.Size(Len, Src.Complex(), Src.IsInteger());
  frame::CopyKernel(Src, Dst, Len, 0, Index);
}

/// The vector that a vector-only operation of TKalvo writes into; a matrix Self is refused.
inline TVec& VectorSelf(TKalvo& Self, const char* Prefix) {
  auto* vec = dynamic_cast<TVec*>(&Self);
  if (!vec) throw EKalvoInvalidArgument(std::string(Prefix) + "Self is not a vector");
  return *vec;
}

}  // namespace kalvo::vecops
