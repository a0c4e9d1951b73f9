// Dispatch of built-in words by operand types: a word's callback hands its node and a table of
// bodies to one dispatcher, which types the result, stores the chosen body in the node and runs
// it. Later evaluations run the stored body directly while the operand types stay the same.
#pragma once

#include <array>

#include "expr/ExprWords.h"

namespace kalvo {

/// Bodies by the type of the deciding operand, in the order double, complex, vector, matrix;
/// nullptr where the word takes no such operand.
using TUnaryBodies = std::array<TExprFunc, 4>;
/// Bodies by the types of operands 1 (rows) and 2 (columns), each double, complex, vector, matrix.
using TBinaryBodies = std::array<std::array<TExprFunc, 4>, 4>;

// Result types: the type of operand 1; double for scalars, else the operand's; complex for
// scalars, else the operand's; the type of operand 2 (which alone decides); always a matrix.
void UnarySameType(TExprRec* Node, const TUnaryBodies& Table);
void UnaryRealScalar(TExprRec* Node, const TUnaryBodies& Table);
void UnaryComplexScalar(TExprRec* Node, const TUnaryBodies& Table);
void UnaryBySecond(TExprRec* Node, const TUnaryBodies& Table);
void UnaryToMatrix(TExprRec* Node, const TUnaryBodies& Table);

// Result types: the widest of the two (matrix, vector, complex, double); matrix, vector or double;
// matrix, vector or complex; a scalar, complex when either operand holds complex values.
void BinaryWiden(TExprRec* Node, const TBinaryBodies& Table);
void BinaryRealScalar(TExprRec* Node, const TBinaryBodies& Table);
void BinaryComplexScalar(TExprRec* Node, const TBinaryBodies& Table);
void BinaryScalarByComplexity(TExprRec* Node, const TBinaryBodies& Table);

/// Gives the node's result the type code Type (double, complex, vector; any other: matrix).
void SetResultType(TExprRec* Node, int Type);

/// "Unsupported value types: %s ( %s )", or the undefined-variable message for type 0.
[[noreturn]] void RaiseUnsupportedType(const TExprRec* Node, int Type);
/// "Unsupported value types: %s ( %s, %s )", or the undefined-variable message when either is 0.
[[noreturn]] void RaiseUnsupportedTypes(const TExprRec* Node, int Type1, int Type2);

/// Operand access of bodies.
inline double ArgDouble(const TExprRec* Node, int I) { return Node->Args[static_cast<size_t>(I)]->DoubleValue; }
inline const TCplx& ArgCplx(const TExprRec* Node, int I) { return Node->Args[static_cast<size_t>(I)]->ComplexValue; }
inline TVec& ArgVec(TExprRec* Node, int I) { return *Node->Args[static_cast<size_t>(I)]->GetVector(); }
inline TKal& ArgKal(TExprRec* Node, int I) { return *Node->Args[static_cast<size_t>(I)]->Matrix; }
/// The result's own vector or matrix.
inline TVec& ResultVec(TExprRec* Node) { return *Node->Result.GetVector(); }
inline TKal& ResultKal(TExprRec* Node) { return *Node->Result.Matrix; }

}  // namespace kalvo
