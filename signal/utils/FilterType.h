// Response kinds of the FIR design routines: the four band types and the antisymmetric responses
// of odd (III) and even (IV) length.
#pragma once

namespace kalvo {

/// FIR response kind; the ordinal selects the design (ordinals fixed, 0-13).
enum TFilterType { fltLowpass, fltHighpass, fltBandpass, fltBandstop, fltHilbertIII, fltHilbertIV, fltDifferentiatorIII, fltDifferentiatorIV, fltDoubleDifferentiatorIII, fltDoubleDifferentiatorIV, fltIntegratorIII, fltIntegratorIV, fltDoubleIntegratorIII, fltDoubleIntegratorIV };

}  // namespace kalvo
