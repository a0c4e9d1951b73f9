// Exponentials, logarithms, powers, roots, pythag and the gamma function. A real operand never
// turns complex: the logarithm of a negative double and a negative base to a real power are NaN.
#include "expr/ExprFamilies.h"

namespace kalvo {

using namespace expr;

namespace {

// ---- One-argument functions ----

constexpr TUnaryBodies kExp = SameTypeBodies<Exp, CplxExp, &TKalvo::Exp>();
constexpr TUnaryBodies kExp2 = SameTypeBodies<Exp2, CplxExp2, &TKalvo::Exp2>();
constexpr TUnaryBodies kExp10 = SameTypeBodies<Exp10, CplxExp10, &TKalvo::Exp10>();
constexpr TUnaryBodies kLn = SameTypeBodies<Ln, CplxLn, &TKalvo::Ln>();
constexpr TUnaryBodies kLog2 = SameTypeBodies<Log2, CplxLog2, &TKalvo::Log2>();
constexpr TUnaryBodies kLog10 = SameTypeBodies<Log10, CplxLog10, &TKalvo::Log10>();

/// Gamma or its logarithm: doubles at full 64 bits, elements in single precision.
template <double (*Real)(double), TCplx (*Cplx)(const TCplx&)>
void GammaEach(TKalvo& Dst, const TKalvo& Src) {
  const TOperand src{&Src, Src.Complex()};
  if (src.Complex)
    FillEach(Dst, Src, [&](int32_t k) { return Cplx(src.Cx(k)); });
  else
    FillEach(Dst, Src, [&](int32_t k) { return static_cast<TSample>(Real(src.Re(k))); });
}

template <double (*Real)(double), TCplx (*Cplx)(const TCplx&)>
constexpr TUnaryBodies kGamma = {
    +[](N n) { SetDouble(n, Real(ArgDouble(n, 0))); },
    +[](N n) { SetCplx(n, Cplx(ArgCplx(n, 0))); },
    +[](N n) { GammaEach<Real, Cplx>(ResultVec(n), ArgVec(n, 0)); },
    +[](N n) { GammaEach<Real, Cplx>(ResultKal(n), ArgKal(n, 0)); },
};

// ---- root(x, k, n) ----

/// Branch k of the n-th root, k and n rounded halves to even.
TCplx RootOf(N Node, const TCplx& Z) {
  return CplxRoot(Z, static_cast<int32_t>(RoundEven(ArgDouble(Node, 1))),
                  static_cast<int32_t>(RoundEven(ArgDouble(Node, 2))));
}

void RootEach(N n) {
  const TOperand x = OperandOf(n, 0);
  FillEach(ResultObj(n), ArgObj(n, 0), [&](int32_t k) { return RootOf(n, x.Cx(k)); });
}

const TUnaryBodies kRoot = {
    +[](N n) { SetCplx(n, RootOf(n, {S(n, 0), 0})); },
    +[](N n) { SetCplx(n, RootOf(n, ArgCplx(n, 0))); },
    RootEach,
    RootEach,
};

void RootCallback(TExprRec* Node) {
  if (Node->Args[1]->ValueType != vtDouble || Node->Args[2]->ValueType != vtDouble)
    Fail("Root: K,N is not double");
  UnaryComplexScalar(Node, kRoot);
}

// ---- power(x, y) and intpower(x, n) ----

const TBinaryBodies kPower = {{
    {+[](N n) { SetDouble(n, Power(S(n, 0), S(n, 1))); },
     +[](N n) { SetCplx(n, CplxPower(S(n, 0), ArgCplx(n, 1))); },
     +[](N n) { ResultObj(n).Power(S(n, 0), ArgObj(n, 1)); },
     +[](N n) { ResultObj(n).Power(S(n, 0), ArgObj(n, 1)); }},
    {+[](N n) { SetCplx(n, CplxPower(ArgCplx(n, 0), S(n, 1))); },
     +[](N n) { SetCplx(n, CplxPower(ArgCplx(n, 0), ArgCplx(n, 1))); },
     +[](N n) { ResultObj(n).Power(ArgCplx(n, 0), ArgObj(n, 1)); },
     +[](N n) { ResultObj(n).Power(ArgCplx(n, 0), ArgObj(n, 1)); }},
    {+[](N n) { ResultObj(n).Power(ArgObj(n, 0), S(n, 1)); },
     +[](N n) { ResultObj(n).Power(ArgObj(n, 0), ArgCplx(n, 1)); },
     +[](N n) { ResultObj(n).Power(ArgObj(n, 0), ArgObj(n, 1)); },
     +[](N n) { ResultObj(n).Power(ArgObj(n, 0), ArgObj(n, 1)); }},
    {+[](N n) { ResultObj(n).Power(ArgObj(n, 0), S(n, 1)); },
     +[](N n) { ResultObj(n).Power(ArgObj(n, 0), ArgCplx(n, 1)); },
     +[](N n) { ResultObj(n).Power(ArgObj(n, 0), ArgObj(n, 1)); },
     +[](N n) { ResultObj(n).Power(ArgObj(n, 0), ArgObj(n, 1)); }},
}};

void PowerCallback(TExprRec* Node) { BinaryWiden(Node, kPower); }

int32_t Exponent(N n) { return static_cast<int32_t>(RoundEven(ArgDouble(n, 1))); }

[[noreturn]] void ExponentNotDouble(N) { Fail("IntPower: Exponent can not be complex, vector or matrix"); }

const TBinaryBodies kIntPower = {{
    {+[](N n) { SetDouble(n, IntPower(S(n, 0), Exponent(n))); }, ExponentNotDouble, ExponentNotDouble,
     ExponentNotDouble},
    {+[](N n) { SetCplx(n, CplxIntPower(ArgCplx(n, 0), Exponent(n))); }, ExponentNotDouble, ExponentNotDouble,
     ExponentNotDouble},
    {+[](N n) { ResultObj(n).IntPower(ArgObj(n, 0), Exponent(n)); }, ExponentNotDouble, ExponentNotDouble,
     ExponentNotDouble},
    {+[](N n) { ResultObj(n).IntPower(ArgObj(n, 0), Exponent(n)); }, ExponentNotDouble, ExponentNotDouble,
     ExponentNotDouble},
}};

void IntPowerCallback(TExprRec* Node) { BinaryWiden(Node, kIntPower); }

// ---- logN(base, x) ----

/// Element by element: lengths (rows and columns for two matrices) checked first, the result
/// shaped like operand 1 (like the matrix for a vector with a matrix), complex when either is.
void LogNEach(N n) {
  const TOperand base = OperandOf(n, 0), x = OperandOf(n, 1);
  if (base.Obj && x.Obj) {
    if (IsMatrixArg(n, 0) && IsMatrixArg(n, 1)) {
      const TKal &a = ArgKal(n, 0), &b = ArgKal(n, 1);
      if (a.Rows() != b.Rows() || a.Cols() != b.Cols()) Fail("logN: Arguments have differ dimentions");
    } else if (base.Obj->Length() != x.Obj->Length()) {
      Fail("logN: Arguments have differ length");
    }
  }
  const int shape = !base.Obj || (x.Obj && IsMatrixArg(n, 1) && !IsMatrixArg(n, 0)) ? 1 : 0;
  const bool complex = base.Complex || x.Complex;
  TKalvo& dst = ResultObj(n);
  if (!complex) {
    FillEach(dst, ArgObj(n, shape), [&](int32_t k) { return LogN(base.Re(k), x.Re(k)); });
    return;
  }
  FillEach(dst, ArgObj(n, shape), [&](int32_t k) {
    if (base.Complex && x.Complex) return CplxLogN(base.Cx(k), x.Cx(k));
    return base.Complex ? CplxLogN(base.Cx(k), x.Re(k)) : CplxLogN(base.Re(k), x.Cx(k));
  });
}

/// A double base: Ln of the values times 1/Ln of the base.
void LogNOfDouble(N n) { ResultObj(n).LogN(S(n, 0), ArgObj(n, 1)); }

const TBinaryBodies kLogN = {{
    {+[](N n) { SetDouble(n, LogN(S(n, 0), S(n, 1))); },
     +[](N n) { SetCplx(n, CplxLogN(S(n, 0), ArgCplx(n, 1))); }, LogNOfDouble, LogNOfDouble},
    {+[](N n) { SetCplx(n, CplxLogN(ArgCplx(n, 0), S(n, 1))); },
     +[](N n) { SetCplx(n, CplxLogN(ArgCplx(n, 0), ArgCplx(n, 1))); }, LogNEach, LogNEach},
    {LogNEach, LogNEach, LogNEach, LogNEach},
    {LogNEach, LogNEach, LogNEach, LogNEach},
}};

// ---- pythag(x, y) ----

/// Adds the square of operand I to Dst: a scalar as one value, a vector or matrix element-wise.
void AddSquare(N n, TDenseKalvo& Dst, int I) {
  switch (n->Args[static_cast<size_t>(I)]->ValueType) {
    case vtDouble: {
      const TSample y = S(n, I);
      Dst.Add(TSample(y * y));
      break;
    }
    case vtComplex: {
      const TCplx& y = ArgCplx(n, I);
      Dst.Add(TCplx{y.Re * y.Re - y.Im * y.Im, 2 * y.Re * y.Im});
      break;
    }
    default: {
      TKalvoTemp<TVec> square;
      square->Mul(ArgObj(n, I), ArgObj(n, I));
      Dst.Add(static_cast<const TKalvo&>(*square));
    }
  }
}

/// sqrt(x² + y²) with whole-object operations: the square of the vector or matrix operand (of
/// operand 1 when both are), plus the square of the other, then the square root in place.
template <class TDst>
void PythagObjects(N n, TDst& Dst) {
  const int first = IsObject(n, 0) ? 0 : 1;
  // A vector with a matrix: the result takes the matrix's shape first.
  if (IsObject(n, 0) && IsObject(n, 1)) {
    const int m = IsMatrixArg(n, 0) ? 0 : 1;
    Dst.Size(ArgObj(n, m), ArgComplex(n, 0) || ArgComplex(n, 1));
  }
  Dst.Mul(ArgObj(n, first), ArgObj(n, first));
  AddSquare(n, Dst, 1 - first);
  Dst.Sqrt();
}

void PythagVec(N n) { PythagObjects(n, ResultVec(n)); }
void PythagKal(N n) { PythagObjects(n, ResultKal(n)); }

const TBinaryBodies kPythag = {{
    {+[](N n) { SetDouble(n, Pythag(S(n, 0), S(n, 1))); },
     +[](N n) { SetCplx(n, CplxPythag({S(n, 0), 0}, ArgCplx(n, 1))); }, PythagVec, PythagKal},
    {+[](N n) { SetCplx(n, CplxPythag(ArgCplx(n, 0), {S(n, 1), 0})); },
     +[](N n) { SetCplx(n, CplxPythag(ArgCplx(n, 0), ArgCplx(n, 1))); }, PythagVec, PythagKal},
    {PythagVec, PythagVec, PythagVec, PythagKal},
    {PythagKal, PythagKal, PythagKal, PythagKal},
}};

}  // namespace

void RegisterExpLogWords(TKalExpression& E) {
  E.AddFunction("root", RootCallback, 3, "root(x,k,n): 'n' roots of 'x' by varying 'k' from [0..n-1]");
  E.AddFunction("exp", SameTypeCallback<kExp>, 1, "exp(x): e^");
  E.AddFunction("ln", SameTypeCallback<kLn>, 1, "ln(x): natural logarithm of 'x'");
  E.AddFunction("log10", SameTypeCallback<kLog10>, 1, "log10(x): decimal logarithm of 'x'");
  E.AddFunction("logN", [](N n) { BinaryWiden(n, kLogN); }, 2, "logN(x,n): logarithm of 'x' base of 'n'");
  E.AddFunction("power", PowerCallback, 2, "power(x,n): x^n");
  E.AddFunction("pow", PowerCallback, 2, "pow(x,n): x^n");
  E.AddFunction("intpower", IntPowerCallback, 2, "intpower(x,n): x^n");
  E.AddFunction("intpow", IntPowerCallback, 2, "intpow(x,n): x^n");
  E.AddFunction("exp2", SameTypeCallback<kExp2>, 1, "exp2(x): 2^x");
  E.AddFunction("exp10", SameTypeCallback<kExp10>, 1, "exp10(x): 10^x");
  E.AddFunction("pythag", [](N n) { BinaryWiden(n, kPythag); }, 2, "pythag(x,y): sqrt(x^2 + y^2)");
  E.AddFunction("log2", SameTypeCallback<kLog2>, 1, "log2(x): logarithm of base 2");
  E.AddFunction("gamma", SameTypeCallback<kGamma<Gamma, CplxGamma>>, 1, "gamma(x): gamma function G(x)");
  E.AddFunction("lngamma", SameTypeCallback<kGamma<LnGamma, CplxLnGamma>>, 1,
                "lngamma(x): natural logarithm of the gamma function ln(G(x))");
  E.AddOperator("^", PowerCallback, 2, 20, "x^y: power operator");
  E.AddOperator("^@", IntPowerCallback, 2, 20, "x^y: power");
}

}  // namespace kalvo
