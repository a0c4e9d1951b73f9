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

// Colon ranges.
/// ":": an unexpanded range of the two or three values written around it.
void ColonCallback(TExprRec* Node);

}  // namespace kalvo
