/*
 * Turns index operands into bounds that the select bodies can use. PrepareIndex runs first, while
 * operand types are still being read, so RangeBounds and RangeWalk can index two or three stored
 * values without checking the length. InstallBody then binds the chosen body to the node and runs
 * it.
 */
#include "expr/indexing/ExprIndexing.h"

#include <utility>

namespace kalvo::expr {

TRangeBounds RangeBounds(const TValueRec& Range, int32_t N) {
  TRangeBounds b;
  b.First = Range.RangeIndexes[0];
  b.Last = Range.RangeIndexes[1];
  // With N = 5, 0:-1 becomes 0..4; a reversed 5:2 becomes 5..4, whose Count is 0.
  if (b.First == 0 && b.Last == -1)
    b.Last = N - 1;
  else if (b.Last < b.First)
    b.Last = b.First < 0 ? -1 : b.First - 1;
  return b;
}

TRangeWalk RangeWalk(const TValueRec& Range) {
  TRangeWalk w;
  w.Start = Range.RangeIndexes[0];
  w.SignedStep = Range.RangeIndexes[1];
  w.Final = Range.RangeIndexes[2];
  if (w.SignedStep == 0) RaiseKalvoError("colon: range step must not be 0");
  // Widened first, because the absolute value of INT32_MIN does not fit 32 bits.
  const int64_t step = std::abs(int64_t{w.SignedStep});
  int64_t lo = w.Start, hi = w.Final;
  if (hi < lo) std::swap(lo, hi);
  w.Lo = static_cast<int32_t>(lo);
  w.Hi = static_cast<int32_t>(hi);
  // Both ends are non-negative 32-bit indexes, so the count fits.
  w.Step = static_cast<int32_t>(std::min<int64_t>(step, INT32_MAX));
  // Start 10, step -3, final 2 gives (8 + 3) / 3 = 3: signed 10, 7, 4, but ascending 2, 5, 8.
  w.Count = static_cast<int32_t>((hi - lo + step) / step);
  return w;
}

bool TRangeWalk::Inside(int64_t N, bool SignedWalk) const {
  if (int64_t{Lo} + Count > N) return false;
  if (Count == 0) return true;
  // The walk is monotonic, so its two end indexes bound all the others.
  const int64_t first = SignedWalk ? Signed(0) : Ascending(0);
  const int64_t last = SignedWalk ? Signed(Count - 1) : Ascending(Count - 1);
  return std::min(first, last) >= 0 && std::max(first, last) < N;
}

void PrepareIndex(TExprRec* Node, int I) {
  TValueRec& v = *Node->Args[static_cast<size_t>(I)];
  if (v.RangePending)
    v.RangeToIndexes();
  else if (v.ValueType == vtRange)
    v.CheckIndexes();
  if (v.ValueType == vtRange && RangeLength(v) != 2 && RangeLength(v) != 3)
    RaiseKalvoError("Invalid range parameter length!");
}

void InstallBody(TExprRec* Node, TExprFunc Body, int Operands) {
  Node->GuardCount = 0;
  for (int i = 0; i < Operands; ++i) Node->Guard(i);
  Node->Callback = Body;
  // Runs last, so Body stays installed with its guards even if this call throws.
  Body(Node);
}

void RaiseUnsupported(const TExprRec* Node, std::initializer_list<int> Types) {
  std::string names;
  for (int t : Types) {
    if (t == vtUndefined) throw EKalParseError("Unrecognized function or undefined variable!");
    names += (names.empty() ? "" : ", ") + ValueTypeName(t);
  }
  throw EKalParseError("Unsupported value types: " + Node->Word->Name + " ( " + names + " )");
}

}  // namespace kalvo::expr
