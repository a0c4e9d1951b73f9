// Reading index operands of select and assign: ranges of two values (a run) or three (a walk),
// rounded indexes, and the messages both words share.
#pragma once

#include <cstdint>
#include <string>

#include "expr/ExprDispatch.h"

namespace kalvo {

/// select(vector, range) and select(matrix, index).
void SelectCallback(TExprRec* Node);
/// select(matrix, rows, columns).
void SubmatrixCallback(TExprRec* Node);
/// assign(Dst, Range, Src).
void AssignRangeCallback(TExprRec* Node);
/// assign(Dst, Rows, Columns, Src).
void AssignMatrixCallback(TExprRec* Node);

namespace expr {

/// The run First .. Last of a two-value index range over a dimension of N elements; empty when
/// Last < First. The range 0:-1 is the whole dimension.
struct TRangeBounds {
  int32_t First = 0;
  int32_t Last = -1;
  int32_t Count() const { return Last - First + 1; }
};
TRangeBounds RangeBounds(const TValueRec& Range, int32_t N);

/// The two walks of a three-value index range (start, step, final): Count indexes from Lo by
/// Step (ascending), or from start by the step with its own sign (signed).
struct TRangeWalk {
  int32_t Lo = 0, Hi = 0, Step = 1, Count = 0;
  int32_t Start = 0, SignedStep = 1, Final = 0;
  int64_t Ascending(int32_t I) const { return Lo + int64_t{I} * Step; }
  int64_t Signed(int32_t I) const { return Start + int64_t{I} * SignedStep; }
  /// Whether Count indexes of the walk (signed or ascending) lie inside 0 .. N-1 and
  /// Lo + Count <= N.
  bool Inside(int64_t N, bool SignedWalk) const;
};
/// Refuses a step of 0.
TRangeWalk RangeWalk(const TValueRec& Range);

/// An index range's value count (2 or 3).
inline size_t RangeLength(const TValueRec& Range) { return Range.RangeIndexes.size(); }

/// Converts operand I when it is an unexpanded range, and checks an index range already
/// converted (which a failed earlier conversion may have left); a range holds 2 or 3 values.
void PrepareIndex(TExprRec* Node, int I);

/// Stores Body as the node's callback with the types of its first Operands operands (which
/// chose it), and runs it.
void InstallBody(TExprRec* Node, TExprFunc Body, int Operands);

/// The type code of operand I (0 where there is none).
inline int TypeOf(const TExprRec* Node, int I) {
  const TValueRec* v = I < Node->ArgCount ? Node->Args[static_cast<size_t>(I)] : nullptr;
  return v ? int(v->ValueType) : int(vtUndefined);
}

/// "Unrecognized function or undefined variable!" when any of the types is 0, else
/// "Unsupported value types: <word> ( t1, t2, ... )".
[[noreturn]] void RaiseUnsupported(const TExprRec* Node, std::initializer_list<int> Types);

}  // namespace expr
}  // namespace kalvo
