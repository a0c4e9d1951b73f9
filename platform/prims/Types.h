// Element types and conventions shared by the primitive routines.
//
// Every routine takes its sources first, then its destination, then the element count and
// finally its scalars; where arrays differ in length, each array is followed by its own length.
// A count of zero or below does nothing. Element-wise routines may be called with the destination equal to a source (in
// place); other overlaps are not allowed except where a routine says so. Nothing here
// allocates, locks or reports a status.
#pragma once

#include <cstdint>
#include <type_traits>

namespace kalvo::prims {

/// A single-precision complex element: real part, then imaginary part.
struct Cplx {
  float Re;
  float Im;
};
static_assert(sizeof(Cplx) == 8 && std::is_standard_layout_v<Cplx>);

/// Views another two-float complex type (the numeric library's element type) as Cplx.
template <class C>
inline Cplx* AsCplx(C* p) {
  static_assert(sizeof(C) == sizeof(Cplx) && std::is_standard_layout_v<C>);
  return reinterpret_cast<Cplx*>(p);
}
template <class C>
inline const Cplx* AsCplx(const C* p) {
  static_assert(sizeof(C) == sizeof(Cplx) && std::is_standard_layout_v<C>);
  return reinterpret_cast<const Cplx*>(p);
}

/// Rounding of float-to-integer conversions.
enum RoundMode {
  RoundTowardZero,  ///< truncation
  RoundToNearest,   ///< nearest integer, halves to the even neighbour
};

}  // namespace kalvo::prims
