// Callbacks of the built-in operators registered by the default vocabulary.
#pragma once

#include "expr/ExprDispatch.h"

namespace kalvo {

// Arithmetic and assignment.
/// "-@": -x.
void NegateCallback(TExprRec* Node);
/// "+@": x.
void PlusCallback(TExprRec* Node);
void AddCallback(TExprRec* Node);
void SubCallback(TExprRec* Node);
/// "*": products, element-wise for two vectors, matrix products for matrices.
void MulCallback(TExprRec* Node);
/// "/": quotients, least-squares division by a matrix.
void DivCallback(TExprRec* Node);
/// "=": the variable on the left takes the type and value of the right operand.
void AssignCallback(TExprRec* Node);

/// The single-precision kernel that a one-argument function's callback applies to a real vector
/// (Dst[i] = f(Src[i]), each result from its element alone, so any split into blocks gives the
/// same values), or nullptr for callbacks without one. A product of such a function's result,
/// fused into a sum, computes the function block by block inside that one pass.
using TElementKernel = void (*)(const float* Src, float* Dst, int Len);
TElementKernel ElementKernel(TExprFunc Callback);

// Colon ranges.
/// ":": an unexpanded range of the two or three values written around it.
void ColonCallback(TExprRec* Node);

}  // namespace kalvo
