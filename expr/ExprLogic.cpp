// The logical operators and, or, xor and not, and the function if. A value is true when it is
// greater than 0 (a NaN is false); results are the numbers 1 and 0. Complex operands are refused.
#include <cmath>

#include "expr/ExprElementFamilies.h"
#include "expr/ExprElements.h"
#include "expr/KalExpression.h"

namespace kalvo {

namespace {

using N = TExprRec*;

enum TLogicOp { lgAnd, lgOr, lgXor };

struct TLogicMessages {
  const char* Complex;
  const char* Length;
  const char* Dimensions;
};

constexpr TLogicMessages kMessages[] = {
    {"And: The function does not accept complex values", "And: Arguments have differ length",
     "And: Arguments have differ dimensions"},
    {"Or: The function does not accept complex values", "Or: Arguments have differ length",
     "Or: Arguments have differ dimensions"},
    {"Xor: The function does not accept complex values", "Xor: Arguments have differ length",
     "Xor: Arguments have differ dimensions"},
};

template <TLogicOp Op>
double CombineAt(const TElementOperand& A, const TElementOperand& B, int32_t I) {
  const bool a = A.Real(I) > 0, b = B.Real(I) > 0;
  return (Op == lgAnd ? a && b : Op == lgOr ? a || b : a != b) ? 1 : 0;
}

template <TLogicOp Op>
void LogicBody(N Node) {
  CombineElements(
      Node,
      [](const TElementOperand& a, const TElementOperand& b) {
        // Lengths are checked before complexity.
        CheckSameCount(a, b, kMessages[Op].Length, kMessages[Op].Dimensions);
        if (a.Complex || b.Complex) throw EKalParseError(kMessages[Op].Complex);
      },
      CombineAt<Op>);
}

template <TLogicOp Op>
void LogicCallback(N Node) {
  static const TBinaryBodies table = SameBodies(LogicBody<Op>);
  BinaryRealScalar(Node, table);
}

// ---- not ----

[[noreturn]] void NotComplex() { throw EKalParseError("Not: The function does not accept complex values"); }

const TUnaryBodies kNot = {
    +[](N n) { n->Result.DoubleValue = ArgDouble(n, 0) > 0 ? 0 : 1; },
    +[](N) { NotComplex(); },
    +[](N n) {
      const TVec& x = ArgVec(n, 0);
      if (x.Complex()) NotComplex();
      TVec& r = ResultVec(n);
      r.Size(x, false);
      for (int32_t i = 0; i < x.Length(); ++i) r.Values()[i] = x.Values()[i] > 0 ? 0 : 1;
    },
    +[](N n) {
      // Matrix elements are true only above the threshold 0.0001.
      const TKal& x = ArgKal(n, 0);
      if (x.Complex()) NotComplex();
      TKal& r = ResultKal(n);
      r.Size(x, false);
      for (int32_t i = 0; i < x.Length(); ++i) {
        const TSample v = x.Values()[i];
        r.Values()[i] = std::isnan(v) || !(static_cast<long double>(v) - 0.0001L > 0) ? 1 : 0;
      }
    },
};

void NotCallback(N Node) { UnaryRealScalar(Node, kNot); }

// ---- if ----

/// Operand 1 when the condition is greater than 0, else operand 2.
TValueRec& Chosen(N n) { return *n->Args[ArgDouble(n, 0) > 0 ? 1 : 2]; }

const TUnaryBodies kIf = {
    +[](N n) { n->Result.DoubleValue = Chosen(n).DoubleValue; },
    +[](N n) { n->Result.ComplexValue = Chosen(n).ComplexValue; },
    +[](N n) { ResultVec(n).Copy(*Chosen(n).GetVector()); },
    +[](N n) { ResultKal(n).Copy(*Chosen(n).Matrix); },
};

void IfCallback(N Node) {
  if (Node->ArgCount < 3) RaiseUnsupportedType(Node, vtUndefined);
  if (Node->Args[1]->ValueType != Node->Args[2]->ValueType)
    throw EKalParseError("If: The second and the third argument have differ value types");
  if (Node->Args[0]->ValueType != vtDouble) throw EKalParseError("If: The first argument can not be vector or matrix");
  UnaryBySecond(Node, kIf);
  // The stored body reads the third argument as the second's type: a change of it dispatches again.
  Node->Guard(2);
}

}  // namespace

void RegisterLogic(TKalExpression& E) {
  E.AddFunction("if", IfCallback, 3, "if(a,b,c): returns 'b', if 'a' is TRUE (not zero), otherwise returns 'c'");
  E.AddOperator("not", NotCallback, 1, 60, "not x: logical 'not' operator");
  E.AddOperator("and", LogicCallback<lgAnd>, 2, 70, "x and y: logical 'and' operator");
  E.AddOperator("or", LogicCallback<lgOr>, 2, 80, "x or y: logical 'or' operator");
  E.AddOperator("xor", LogicCallback<lgXor>, 2, 80, "x xor y: logical 'xor' operator");
}

}  // namespace kalvo
