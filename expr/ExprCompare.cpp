// The comparison operators. They give 1 and 0 as numbers: a double for two scalars, else a real
// vector or matrix. Real values compare exactly in double precision, a NaN on either side
// counting as both below and equal; a complex element on either side takes the complex order.
#include <cmath>

#include "expr/ExprElementFamilies.h"
#include "expr/ExprElements.h"
#include "expr/KalExpression.h"

namespace kalvo {

namespace {

enum TCompareOp { cmpGt, cmpLt, cmpGe, cmpLe, cmpEq, cmpNe };

template <TCompareOp Op>
bool CompareReal(double A, double B) {
  if (std::isnan(A) || std::isnan(B)) return Op == cmpLt || Op == cmpLe || Op == cmpEq;
  switch (Op) {
    case cmpGt: return A > B;
    case cmpLt: return A < B;
    case cmpGe: return A >= B;
    case cmpLe: return A <= B;
    case cmpEq: return A == B;
    default: return A != B;
  }
}

/// The complex order for the forms (complex, complex), (complex, real) and (real, complex).
template <TCompareOp Op, class TA, class TB>
bool CompareComplex(const TA& A, const TB& B) {
  switch (Op) {
    case cmpGt: return CplxGreater(A, B);
    case cmpLt: return CplxLess(A, B);
    case cmpGe: return !CplxLess(A, B);
    case cmpLe: return !CplxGreater(A, B);
    case cmpEq: return CplxEqual(A, B);
    default: return !CplxEqual(A, B);
  }
}

template <TCompareOp Op>
double CompareAt(const TElementOperand& A, const TElementOperand& B, int32_t I) {
  bool r;
  if (!A.Complex && !B.Complex)
    r = CompareReal<Op>(A.Real(I), B.Real(I));
  else if (A.Complex && B.Complex)
    r = CompareComplex<Op>(A.Cplx(I), B.Cplx(I));
  else if (A.Complex)
    r = CompareComplex<Op>(A.Cplx(I), static_cast<TSample>(B.Real(I)));
  else
    r = CompareComplex<Op>(static_cast<TSample>(A.Real(I)), B.Cplx(I));
  return r ? 1 : 0;
}

struct TCompareMessages {
  const char* Length;
  const char* Dimensions;
};

constexpr TCompareMessages kMessages[] = {
    {"gt: Arguments have differ length", "gt: Arguments have differ dimentions"},
    {"lt: Arguments have differ length", "lt: Arguments have differ dimentions"},
    {"ge: Arguments have differ length", "ge: Arguments have differ dimentions"},
    {"le: Arguments have differ length", "le: Arguments have differ dimentions"},
    {"eq: Arguments have differ length", "eq: Arguments have differ dimentions"},
    {"ne: Arguments have differ length", "ne: Arguments have differ dimentions"},
};

template <TCompareOp Op>
void CompareBody(TExprRec* Node) {
  CombineElements(
      Node,
      [](const TElementOperand& a, const TElementOperand& b) {
        CheckSameCount(a, b, kMessages[Op].Length, kMessages[Op].Dimensions);
      },
      CompareAt<Op>);
}

template <TCompareOp Op>
void CompareCallback(TExprRec* Node) {
  static const TBinaryBodies table = SameBodies(CompareBody<Op>);
  BinaryRealScalar(Node, table);
}

}  // namespace

void RegisterComparisons(TKalExpression& E) {
  E.AddOperator(">", CompareCallback<cmpGt>, 2, 50, "x>y: greater than operator");
  E.AddOperator(">=", CompareCallback<cmpGe>, 2, 50, "x>=y: greater than or equal to operator");
  E.AddOperator("<=", CompareCallback<cmpLe>, 2, 50, "x<=y: less than or equal to operator");
  E.AddOperator("<", CompareCallback<cmpLt>, 2, 50, "x<y: less than operator");
  E.AddOperator("<>", CompareCallback<cmpNe>, 2, 50, "x<>y: not equal to opeartor");
  E.AddOperator("==", CompareCallback<cmpEq>, 2, 50, "x == y: equal to opeartor");
}

}  // namespace kalvo
