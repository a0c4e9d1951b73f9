// One-operand element-wise words (round, trunc, sqrt, sqr, abs, "%" and "!") and the
// two-argument max and min, which reduce each operand to one value and pick one of the two.
#include <cmath>
#include <limits>

#include "expr/ExprElementFamilies.h"
#include "expr/ExprElements.h"
#include "expr/KalExpression.h"

namespace kalvo {

namespace {

using N = TExprRec*;

void SetDouble(N Node, double V) { Node->Result.DoubleValue = V; }
void SetCplx(N Node, const TCplx& V) { Node->Result.ComplexValue = V; }

// Doubles round half to even and truncate toward zero; NaN and infinities stay as they are.
const TUnaryBodies kRound = {
    +[](N n) { SetDouble(n, std::nearbyint(ArgDouble(n, 0))); },
    +[](N n) { SetCplx(n, CplxRound(ArgCplx(n, 0))); },
    +[](N n) { ResultVec(n).Round(ArgVec(n, 0)); },
    +[](N n) { ResultKal(n).Round(ArgKal(n, 0)); },
};

const TUnaryBodies kTrunc = {
    +[](N n) { SetDouble(n, std::trunc(ArgDouble(n, 0))); },
    +[](N n) { SetCplx(n, CplxTrunc(ArgCplx(n, 0))); },
    +[](N n) { ResultVec(n).Trunc(ArgVec(n, 0)); },
    +[](N n) { ResultKal(n).Trunc(ArgKal(n, 0)); },
};

// The root of a double keeps double precision.
const TUnaryBodies kSqrt = {
    +[](N n) { SetDouble(n, std::sqrt(ArgDouble(n, 0))); },
    +[](N n) { SetCplx(n, CplxSqrt(ArgCplx(n, 0))); },
    +[](N n) { ResultVec(n).Sqrt(ArgVec(n, 0)); },
    +[](N n) { ResultKal(n).Sqrt(ArgKal(n, 0)); },
};

const TUnaryBodies kSqr = {
    +[](N n) {
      const long double x = ArgDouble(n, 0);
      SetDouble(n, static_cast<double>(x * x));
    },
    +[](N n) {
      const long double a = ArgCplx(n, 0).Re, b = ArgCplx(n, 0).Im;
      SetCplx(n, {static_cast<TSample>(a * a - b * b), static_cast<TSample>(2 * a * b)});
    },
    +[](N n) { ResultVec(n).Sqr(ArgVec(n, 0)); },
    +[](N n) { ResultKal(n).Sqr(ArgKal(n, 0)); },
};

// A complex magnitude is computed in extended precision and rounded to single.
const TUnaryBodies kAbs = {
    +[](N n) { SetDouble(n, std::fabs(ArgDouble(n, 0))); },
    +[](N n) {
      const long double a = ArgCplx(n, 0).Re, b = ArgCplx(n, 0).Im;
      SetDouble(n, static_cast<TSample>(std::sqrt(a * a + b * b)));
    },
    +[](N n) { ResultVec(n).Abs(ArgVec(n, 0)); },
    +[](N n) { ResultKal(n).Abs(ArgKal(n, 0)); },
};

const TUnaryBodies kPercent = {
    +[](N n) { SetDouble(n, static_cast<double>(ArgDouble(n, 0) * 0.01L)); },
    +[](N n) { SetCplx(n, CplxMul(TSample(0.01), ArgCplx(n, 0))); },
    +[](N n) { ResultVec(n).Mul(ArgVec(n, 0), TSample(0.01)); },
    +[](N n) { ResultKal(n).Mul(ArgKal(n, 0), TSample(0.01)); },
};

// ---- Factorial ----

[[noreturn]] void FactorialComplex() { throw EKalParseError("Factorial: Complex argument not supported!"); }

/// Factorial of X rounded to the nearest whole number: INF above 33, NaN below 0 and for NaN.
double FactorialOf(double X) {
  const double r = std::nearbyint(X);
  if (std::isnan(r)) return std::numeric_limits<double>::quiet_NaN();
  return Factorial(r > FactorialLimit + 1 ? int32_t(FactorialLimit + 1) : r < -1 ? -1 : static_cast<int32_t>(r));
}

void FactorialElements(const TKalvo& X, TKalvo& R) {
  if (X.Complex()) FactorialComplex();
  R.Size(X);
  for (int32_t i = 0; i < X.Length(); ++i) R.Values()[i] = static_cast<TSample>(FactorialOf(X.Values()[i]));
}

const TUnaryBodies kFactorial = {
    +[](N n) { SetDouble(n, FactorialOf(ArgDouble(n, 0))); },
    +[](N) { FactorialComplex(); },
    +[](N n) { FactorialElements(ArgVec(n, 0), ResultVec(n)); },
    +[](N n) { FactorialElements(ArgKal(n, 0), ResultKal(n)); },
};

// ---- Two-argument max and min ----

/// The value that stands for one operand: the operand itself for a scalar, else its largest
/// (smallest) value, for complex data the element of largest (smallest) magnitude.
struct TRepresentative {
  bool Complex = false;
  double D = 0;
  TCplx C = {0, 0};
  TCplx AsCplx() const { return Complex ? C : TCplx{static_cast<TSample>(D), 0}; }
};

template <bool IsMax>
TRepresentative RepresentativeOf(const TElementOperand& X) {
  TRepresentative r;
  r.Complex = X.Complex;
  if (!X.Obj) {
    r.D = X.D;
    r.C = X.C;
  } else if (X.Complex) {
    IsMax ? X.Obj->Max(r.C) : X.Obj->Min(r.C);
  } else {
    r.D = IsMax ? X.Obj->Max() : X.Obj->Min();
  }
  return r;
}

template <bool IsMax>
void MaxMinBody(N Node) {
  const TRepresentative a = RepresentativeOf<IsMax>(TElementOperand(*Node->Args[0]));
  const TRepresentative b = RepresentativeOf<IsMax>(TElementOperand(*Node->Args[1]));
  if (a.Complex || b.Complex) {
    const TCplx x = a.AsCplx(), y = b.AsCplx();
    Node->Result.InitComplex();
    SetCplx(Node, (IsMax ? CplxGreater(x, y) : CplxLess(x, y)) ? x : y);
  } else {
    // A NaN fails the comparison: max gives the second value, min the first.
    Node->Result.InitDouble();
    SetDouble(Node, static_cast<TSample>((a.D > b.D) == IsMax ? a.D : b.D));
  }
}

template <bool IsMax>
void MaxMinCallback(N Node) {
  static const TBinaryBodies table = SameBodies(MaxMinBody<IsMax>);
  BinaryScalarByComplexity(Node, table);
}

}  // namespace

void RegisterElementwise(TKalExpression& E) {
  E.AddFunction("sqr", [](N n) { UnarySameType(n, kSqr); }, 1, "sqr(x): x*x");
  E.AddFunction("sqrt", [](N n) { UnarySameType(n, kSqrt); }, 1, "sqrt(x): square root of 'x'");
  E.AddFunction("abs", [](N n) { UnaryRealScalar(n, kAbs); }, 1, "abs(x): absolute value of 'x'");
  E.AddFunction("round", [](N n) { UnarySameType(n, kRound); }, 1,
                "round(x): rounds 'x' value to the nearest whole number");
  E.AddFunction("trunc", [](N n) { UnarySameType(n, kTrunc); }, 1, "trunc(x): truncats 'x' value towards zero");
  E.AddFunction("max", MaxMinCallback<true>, 2, "max(a,b): maximum of two values 'a' and 'b'");
  E.AddFunction("min", MaxMinCallback<false>, 2, "min(a,b): minimum of two values 'a' and 'b'");
  E.AddOperator("!", [](N n) { UnarySameType(n, kFactorial); }, 1, 10, "x!: factorial operator");
  E.AddOperator("%", [](N n) { UnarySameType(n, kPercent); }, 1, 10, "x%: percentage operator");
}

}  // namespace kalvo
