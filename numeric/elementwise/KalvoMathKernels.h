// Internal to the math functions of vectors and matrices: element-wise kernels on raw arrays of
// complex values, composed from the whole-array real primitives, and the small helpers the
// function families share. Every kernel works in blocks with scratch arrays from the calling
// thread's object cache; Dst may be Src (in place); N <= 0 does nothing.
#pragma once

#include <cstdint>

#include "numeric/storage/AbstractKalvo.h"

namespace kalvo::mathfn {

/// e^x (cos y + i sin y).
void CplxExp(const TCplx* Src, TCplx* Dst, int32_t N);
/// ln|z| + i arg z.
void CplxLn(const TCplx* Src, TCplx* Dst, int32_t N);
/// sin x cosh y + i cos x sinh y.
void CplxSin(const TCplx* Src, TCplx* Dst, int32_t N);
/// cos x cosh y - i sin x sinh y.
void CplxCos(const TCplx* Src, TCplx* Dst, int32_t N);
/// (sin 2x + i sinh 2y)/(cos 2x + cosh 2y).
void CplxTan(const TCplx* Src, TCplx* Dst, int32_t N);
/// sinh x cos y + i cosh x sin y.
void CplxSinh(const TCplx* Src, TCplx* Dst, int32_t N);
/// cosh x cos y + i sinh x sin y.
void CplxCosh(const TCplx* Src, TCplx* Dst, int32_t N);
/// (sinh 2x + i sin 2y)/(cosh 2x + cos 2y).
void CplxTanh(const TCplx* Src, TCplx* Dst, int32_t N);
/// Real part asin(beta), imaginary part acosh(alpha) with the sign of y (on the real axis the
/// opposite sign of x); alpha = (|z + 1| + |z - 1|)/2, beta = x/alpha.
void CplxArcSin(const TCplx* Src, TCplx* Dst, int32_t N);
/// pi/2 - ArcSin(z).
void CplxArcCos(const TCplx* Src, TCplx* Dst, int32_t N);
/// (atan2(2x, 1 - |z|^2)/2, ln((1 + |z|^2 + 2y)/(1 + |z|^2 - 2y))/4).
void CplxArcTan(const TCplx* Src, TCplx* Dst, int32_t N);
/// -i ArcSin(i z).
void CplxArcSinh(const TCplx* Src, TCplx* Dst, int32_t N);
/// i ArcCos(z).
void CplxArcCosh(const TCplx* Src, TCplx* Dst, int32_t N);
/// -i ArcTan(i z).
void CplxArcTanh(const TCplx* Src, TCplx* Dst, int32_t N);
/// 1/z; a zero gives (+INF, 0).
void CplxInv(const TCplx* Src, TCplx* Dst, int32_t N);

/// Every element of Self becomes 1 (complex: (1, 0)).
void FillOne(TKalvo& Self);
/// The two-operand sizing: like A when A is a matrix, otherwise like B.
const TKalvo& ShapeOf(const TKalvo& A, const TKalvo& B);

}  // namespace kalvo::mathfn
