// Small helpers shared by the vector operations (concatenation, reordering, matrix parts,
// products and display down-sampling). Internal to the numeric library.
#pragma once

#include <cstdint>
#include <string>

#include "kernels/KernelTypes.h"
#include "numeric/Kalvo.h"
#include "platform/prims/Move.h"

namespace kalvo::vecops {

/// The kernel library's view of complex elements (same layout).
inline TKernelCplx* Kc(TCplx* P) { return reinterpret_cast<TKernelCplx*>(P); }
inline const TKernelCplx* Kc(const TCplx* P) { return reinterpret_cast<const TKernelCplx*>(P); }

/// Copies Len elements of Src from SrcIndex to Dst from DstIndex (distinct objects). A real
/// source into a complex destination is widened to (x, 0); otherwise both have the same kind.
inline void CopyElements(const TKalvo& Src, int32_t SrcIndex, TKalvo& Dst, int32_t DstIndex, int32_t Len) {
  if (Len <= 0) return;
  if (Src.Complex() == Dst.Complex()) {
    if (Src.Complex())
      prims::Copy_32fc(prims::AsCplx(Src.CplxPtr(SrcIndex)), prims::AsCplx(Dst.CplxPtr(DstIndex)), Len);
    else
      prims::Copy_32f(Src.RealPtr(SrcIndex), Dst.RealPtr(DstIndex), Len);
  } else {
    // Real values at the even floats, zeros between.
    prims::SampleUp_32f(Src.RealPtr(SrcIndex), Len, reinterpret_cast<float*>(Dst.CplxPtr(DstIndex)), 2, 0);
  }
}

/// Dst := Len elements of Src from Index (size, kind and values); Dst and Src distinct.
inline void CopyRange(TVec& Dst, const TKalvo& Src, int32_t Index, int32_t Len) {
  Dst.Size(Len, Src.Complex(), Src.IsInteger());
  CopyElements(Src, Index, Dst, 0, Len);
}

/// The vector that a vector-only operation of TKalvo writes into; a matrix Self is refused.
inline TVec& VectorSelf(TKalvo& Self, const char* Prefix) {
  auto* vec = dynamic_cast<TVec*>(&Self);
  if (!vec) throw EKalvoInvalidArgument(std::string(Prefix) + "Self is not a vector");
  return *vec;
}

}  // namespace kalvo::vecops
