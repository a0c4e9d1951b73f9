// Rounding, remainders and integer functions: ceil, floor, rem, gcd, lcm, div and mod. gcd, lcm,
// div and mod round their operands halves to even into 64-bit integers (gcd and lcm then use the
// low 32 bits) and take real operands only.
#include "expr/ExprFamilies.h"

namespace kalvo {

using namespace expr;

namespace {

// ---- ceil and floor ----

template <int32_t (*Round)(TSample), TCplx (*CRound)(const TCplx&), TKalvo& (TKalvo::*VRound)(const TKalvo&)>
constexpr TUnaryBodies kRound = {
    +[](N n) { SetDouble(n, Round(S(n, 0))); },
    +[](N n) { SetCplx(n, CRound(ArgCplx(n, 0))); },
    +[](N n) { (ResultVec(n).*VRound)(ArgVec(n, 0)); },
    +[](N n) { (ResultKal(n).*VRound)(ArgKal(n, 0)); },
};

// ---- rem(x, y) ----

/// Element by element; real operands through the real remainder, any complex side through the
/// complex one with a real value taken as (value, 0).
void RemEach(N n) {
  const TOperand x = OperandOf(n, 0), y = OperandOf(n, 1);
  if (x.Obj && y.Obj && x.Obj->Length() != y.Obj->Length()) Fail("Rem: Arguments have differ length");
  TKalvo& dst = ResultObj(n);
  if (!x.Complex && !y.Complex) {
    if (x.Obj && y.Obj) {
      dst.Rem(*x.Obj, *y.Obj);
    } else if (x.Obj) {
      dst.Rem(*x.Obj, y.Re(0));
    } else {
      FillEach(dst, *y.Obj, [&](int32_t k) { return Rem(x.Re(k), y.Re(k)); });
    }
    return;
  }
  // Shaped like the matrix operand; two vectors like the complex one, operand 1 first.
  int shape = x.Obj ? 0 : 1;
  if (x.Obj && y.Obj)
    shape = IsMatrixArg(n, 0) ? 0 : IsMatrixArg(n, 1) ? 1 : x.Complex ? 0 : 1;
  FillEach(dst, ArgObj(n, shape), [&](int32_t k) { return CplxRem(x.Cx(k), y.Cx(k)); });
}

const TBinaryBodies kRem = {{
    {+[](N n) { SetDouble(n, Rem(S(n, 0), S(n, 1))); },
     +[](N n) { SetCplx(n, CplxRem({S(n, 0), 0}, ArgCplx(n, 1))); }, RemEach, RemEach},
    {+[](N n) { SetCplx(n, CplxRem(ArgCplx(n, 0), {S(n, 1), 0})); },
     +[](N n) { SetCplx(n, CplxRem(ArgCplx(n, 0), ArgCplx(n, 1))); }, RemEach, RemEach},
    {RemEach, RemEach, RemEach, RemEach},
    {RemEach, RemEach, RemEach, RemEach},
}};

// ---- gcd, lcm, div and mod ----

/// The run-time library's error for an integer division by zero.
[[noreturn]] void DivisionByZero() { throw EDivByZero("Division by zero"); }

/// The low 32 bits as a signed integer.
int32_t Low32(int64_t V) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(V))); }

int64_t GcdOf(int64_t A, int64_t B) { return Gcd(Low32(A), Low32(B)); }
int64_t LcmOf(int64_t A, int64_t B) { return Lcm(Low32(A), Low32(B)); }

/// Quotient truncated toward zero; the one overflowing case wraps as the processor's does.
int64_t DivOf(int64_t A, int64_t B) {
  if (B == 0) DivisionByZero();
  if (B == -1) return static_cast<int64_t>(0 - static_cast<uint64_t>(A));
  return A / B;
}

/// Remainder of that quotient, with the sign of A.
int64_t ModOf(int64_t A, int64_t B) {
  if (B == 0) DivisionByZero();
  if (B == -1) return 0;
  return A % B;
}

/// The rounded integer of operand side K at element k (a double scalar from its 64 bits).
int64_t IntAt(const TOperand& O, int32_t K) { return O.Obj ? RoundEven(O.Re(K)) : RoundEven(O.D); }

struct TIntegerOp {
  int64_t (*Fn)(int64_t, int64_t);
  /// The name in the body names of the length messages ("Gcd" gives "_Gcd_VV").
  const char* Name;
  const char* ComplexMessage;
};

constexpr TIntegerOp kGcdOp{GcdOf, "Gcd", "Gcd: Argument can not be complex"};
constexpr TIntegerOp kLcmOp{LcmOf, "Lcm", "Lcm: Argument can not be complex"};
constexpr TIntegerOp kDivOp{DivOf, "Div", "Div: Argument can not be complex"};
constexpr TIntegerOp kModOp{ModOf, "Mod", "mod: Argument can not be complex"};

char Letter(N n, int I) { return IsMatrixArg(n, I) ? 'M' : 'V'; }

template <const TIntegerOp& Op>
void IntegerEach(N n) {
  if (ArgComplex(n, 0) || ArgComplex(n, 1)) Fail(Op.ComplexMessage);
  const TOperand a = OperandOf(n, 0), b = OperandOf(n, 1);
  if (a.Obj && b.Obj) {
    const std::string body = std::string("_") + Op.Name + "_" + Letter(n, 0) + Letter(n, 1);
    if (IsMatrixArg(n, 0) && IsMatrixArg(n, 1)) {
      if (ArgKal(n, 0).Rows() != ArgKal(n, 1).Rows() || ArgKal(n, 0).Cols() != ArgKal(n, 1).Cols())
        Fail(body + ": Source arguments have differ dimensions");
    } else if (a.Obj->Length() != b.Obj->Length()) {
      Fail(body + ": Source arguments have differ length");
    }
  }
  // Sized like operand 1, except a scalar or vector operand 1 beside a matrix or vector operand 2.
  const int shape = !a.Obj || (b.Obj && IsMatrixArg(n, 1) && !IsMatrixArg(n, 0)) ? 1 : 0;
  FillEach(ResultObj(n), ArgObj(n, shape),
           [&](int32_t k) { return static_cast<TSample>(Op.Fn(IntAt(a, k), IntAt(b, k))); });
}

template <const TIntegerOp& Op>
void IntegerOfComplex(N) {
  Fail(Op.ComplexMessage);
}

template <const TIntegerOp& Op>
constexpr TBinaryBodies kInteger = {{
    {+[](N n) { SetDouble(n, static_cast<double>(Op.Fn(RoundEven(ArgDouble(n, 0)), RoundEven(ArgDouble(n, 1))))); },
     IntegerOfComplex<Op>, IntegerEach<Op>, IntegerEach<Op>},
    {IntegerOfComplex<Op>, IntegerOfComplex<Op>, IntegerOfComplex<Op>, IntegerOfComplex<Op>},
    {IntegerEach<Op>, IntegerOfComplex<Op>, IntegerEach<Op>, IntegerEach<Op>},
    {IntegerEach<Op>, IntegerOfComplex<Op>, IntegerEach<Op>, IntegerEach<Op>},
}};

template <const TIntegerOp& Op>
void IntegerCallback(TExprRec* Node) {
  BinaryRealScalar(Node, kInteger<Op>);
}

}  // namespace

void RegisterIntegerWords(TKalExpression& E) {
  E.AddFunction("gcd", IntegerCallback<kGcdOp>, 2, "gcd(x,y): greatest common divisor");
  E.AddFunction("lcm", IntegerCallback<kLcmOp>, 2, "lcm(x,y): Smallest common multiplier");
  E.AddFunction("ceil", [](N n) { UnarySameType(n, kRound<Ceil, CplxCeil, &TKalvo::Ceil>); }, 1,
                "ceil(x): the smallest integer greater than or equal to 'x'");
  E.AddFunction("floor", [](N n) { UnarySameType(n, kRound<Floor, CplxFloor, &TKalvo::Floor>); }, 1,
                "floor(x): the biggest integer less than or equal to 'x'");
  E.AddFunction("rem", [](N n) { BinaryWiden(n, kRem); }, 2, "rem(x): reminder after division 'x/y'");
  E.AddOperator("div", IntegerCallback<kDivOp>, 2, 30, "x div y: integer division operator");
  E.AddOperator("mod", IntegerCallback<kModOp>, 2, 30, "x mod y: remainder operator");
}

}  // namespace kalvo
