// Kind of a FIR design; the windowed and the equiripple designs share the ordinals.
#pragma once

namespace kalvo {

enum TFilterType { fltLowpass, fltHighpass, fltBandpass, fltBandstop, fltHilbertIII, fltHilbertIV, fltDifferentiatorIII, fltDifferentiatorIV, fltDoubleDifferentiatorIII, fltDoubleDifferentiatorIV, fltIntegratorIII, fltIntegratorIV, fltDoubleIntegratorIII, fltDoubleIntegratorIV };

}  // namespace kalvo
