// Element-wise arithmetic on real (_32f) and complex (_32fc) arrays. Forms ending in _I work
// in place on their last array argument; forms with C take a scalar.
#pragma once

#include "platform/prims/Types.h"

namespace kalvo::prims {

/// dst = a + b.
void Add_32f(const float* a, const float* b, float* dst, int len);
void Add_32fc(const Cplx* a, const Cplx* b, Cplx* dst, int len);
/// srcDst += src.
void Add_32f_I(const float* src, float* srcDst, int len);
void Add_32fc_I(const Cplx* src, Cplx* srcDst, int len);

/// dst = a - b (operands in mathematical order).
void Sub_32f(const float* a, const float* b, float* dst, int len);
void Sub_32fc(const Cplx* a, const Cplx* b, Cplx* dst, int len);
/// srcDst -= src.
void Sub_32f_I(const float* src, float* srcDst, int len);
void Sub_32fc_I(const Cplx* src, Cplx* srcDst, int len);

/// dst = a * b.
void Mul_32f(const float* a, const float* b, float* dst, int len);
void Mul_32fc(const Cplx* a, const Cplx* b, Cplx* dst, int len);
/// srcDst *= src.
void Mul_32f_I(const float* src, float* srcDst, int len);
void Mul_32fc_I(const Cplx* src, Cplx* srcDst, int len);

/// dst = num / den, correctly rounded; x/0 gives the IEEE infinity or NaN.
void Div_32f_A24(const float* num, const float* den, float* dst, int len);
/// dst = 1 / src, correctly rounded.
void Inv_32f_A24(const float* src, float* dst, int len);

/// srcDst += val.
void AddC_32fc_I(Cplx* srcDst, int len, Cplx val);
/// srcDst -= val.
void SubC_32fc_I(Cplx* srcDst, int len, Cplx val);
/// srcDst = val - srcDst.
void SubCRev_32fc_I(Cplx* srcDst, int len, Cplx val);
/// dst = src * val.
void MulC_32f(const float* src, float* dst, int len, float val);
/// srcDst *= val.
void MulC_32f_I(float* srcDst, int len, float val);
void MulC_32fc_I(Cplx* srcDst, int len, Cplx val);
/// srcDst /= val (a true division per element, not a product with 1/val).
void DivC_32f_I(float* srcDst, int len, float val);

/// dst = src * src (complex: z squared).
void Sqr_32f(const float* src, float* dst, int len);
void Sqr_32fc(const Cplx* src, Cplx* dst, int len);
void Sqr_32f_I(float* srcDst, int len);
void Sqr_32fc_I(Cplx* srcDst, int len);

/// dst = |src|.
void Abs_32f(const float* src, float* dst, int len);
void Abs_32f_I(float* srcDst, int len);

/// dst = (src - sub) / div.
void Normalize_32f(const float* src, float* dst, int len, float sub, float div);

// A product and a sum in one pass, each rounded as by MulC_32f and then Add_32f or Sub_32f (no
// fused multiply-add), so the results equal those of the two passes bit for bit.
/// dst = src * val + add.
void MulCAdd_32f(const float* src, const float* add, float* dst, int len, float val);
/// dst = src * val - sub.
void MulCSub_32f(const float* src, const float* sub, float* dst, int len, float val);
/// dst = src * val + add, add a scalar.
void MulCAddC_32f(const float* src, float* dst, int len, float val, float add);

}  // namespace kalvo::prims
