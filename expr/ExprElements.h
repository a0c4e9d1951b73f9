// One operand of an element-wise built-in read as a sequence of elements: a scalar repeats its
// value, a vector or matrix gives its elements in storage order.
#pragma once

#include "expr/ExprDispatch.h"

namespace kalvo {

struct TElementOperand {
  /// The vector or matrix; nullptr for a scalar.
  TKalvo* Obj = nullptr;
  bool Complex = false;
  bool Matrix = false;
  double D = 0;
  TCplx C = {0, 0};

  explicit TElementOperand(TValueRec& V) {
    switch (V.ValueType) {
      case vtComplex: Complex = true; C = V.ComplexValue; break;
      case vtVector: Obj = V.GetVector(); Complex = Obj->Complex(); break;
      case vtMatrix: Obj = V.Matrix; Matrix = true; Complex = Obj->Complex(); break;
      default: D = V.DoubleValue; break;
    }
  }
  int32_t Length() const { return Obj ? Obj->Length() : 1; }
  /// Element I of a real operand, widened.
  double Real(int32_t I) const { return Obj ? double(Obj->Values()[I]) : D; }
  /// Element I of a complex operand.
  TCplx Cplx(int32_t I) const { return Obj ? Obj->CValues()[I] : C; }
};

/// Raises LengthMessage unless two vector or matrix operands have the same element count, or
/// DimensionsMessage unless two matrices have the same rows and columns.
inline void CheckSameCount(const TElementOperand& A, const TElementOperand& B, const char* LengthMessage,
                           const char* DimensionsMessage) {
  if (!A.Obj || !B.Obj) return;
  if (A.Matrix && B.Matrix) {
    const auto &x = static_cast<const TKal&>(*A.Obj), &y = static_cast<const TKal&>(*B.Obj);
    if (x.Rows() != y.Rows() || x.Cols() != y.Cols()) throw EKalParseError(DimensionsMessage);
  } else if (A.Obj->Length() != B.Obj->Length()) {
    throw EKalParseError(LengthMessage);
  }
}

/// Runs an element-wise body of two operands whose result is 1 and 0 values: a double for two
/// scalars, else the result's real vector or matrix sized like the vector or matrix operand
/// (like operand 1 when both are). Check(a, b) raises before the result is sized; F(a, b, i)
/// gives element i.
template <class TCheck, class TF>
void CombineElements(TExprRec* Node, TCheck Check, TF F) {
  TElementOperand a(*Node->Args[0]), b(*Node->Args[1]);
  Check(a, b);
  if (!a.Obj && !b.Obj) {
    Node->Result.DoubleValue = F(a, b, 0);
    return;
  }
  TKalvo& r = Node->Result.ValueType == vtVector ? static_cast<TKalvo&>(ResultVec(Node)) : ResultKal(Node);
  // The matrix operand gives the shape when a vector meets a matrix.
  const TKalvo& shape = !b.Obj || (a.Obj && (a.Matrix || !b.Matrix)) ? *a.Obj : *b.Obj;
  r.Size(shape, false);
  TSample* out = r.Values();
  const int32_t n = r.Length();
  for (int32_t i = 0; i < n; ++i) out[i] = static_cast<TSample>(F(a, b, i));
}

/// A sixteen-entry table with one body for every pair of accepted types.
inline TBinaryBodies SameBodies(TExprFunc Body) {
  TBinaryBodies t;
  for (auto& row : t) row.fill(Body);
  return t;
}

}  // namespace kalvo
