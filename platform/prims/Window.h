// Window functions applied in place by multiplication (complex values: both parts by the same
// real factor). Windows are symmetric over the len points (denominator len - 1); len < 2 leaves
// the data alone.
#pragma once

#include "platform/prims/Types.h"

namespace kalvo::prims {

/// 0.5 - 0.5 cos(2 pi n/(len-1)).
void WinHann_32f_I(float* srcDst, int len);
void WinHann_32fc_I(Cplx* srcDst, int len);
/// 0.54 - 0.46 cos(2 pi n/(len-1)).
void WinHamming_32f_I(float* srcDst, int len);
void WinHamming_32fc_I(Cplx* srcDst, int len);
/// Triangle: 2n/(len-1) rising, 2 - 2n/(len-1) falling.
void WinBartlett_32f_I(float* srcDst, int len);
void WinBartlett_32fc_I(Cplx* srcDst, int len);
/// (alpha+1)/2 - 0.5 cos(2 pi n/(len-1)) - (alpha/2) cos(4 pi n/(len-1)); alpha = -0.16 is the
/// classic Blackman window.
void WinBlackman_32f_I(float* srcDst, int len, float alpha);
void WinBlackman_32fc_I(Cplx* srcDst, int len, float alpha);

}  // namespace kalvo::prims
