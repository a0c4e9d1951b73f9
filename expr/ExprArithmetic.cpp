// The arithmetic operators -@, +@, +, -, *, / and the assignment "=". Arithmetic of two doubles
// is done in extended precision and stored as a double; a double that meets a vector or matrix
// becomes a single; complex scalars keep single-precision parts.
#include <algorithm>

#include "expr/ExprFamilies.h"
#include "expr/ExprOperators.h"
#include "platform/prims/Arith.h"

namespace kalvo {

namespace {

using N = TExprRec*;

TSample S(N Node, int I) { return static_cast<TSample>(ArgDouble(Node, I)); }
void SetDouble(N Node, long double V) { Node->Result.DoubleValue = static_cast<double>(V); }
void SetCplx(N Node, const TCplx& V) { Node->Result.ComplexValue = V; }
TCplx Narrow(long double Re, long double Im) { return {static_cast<TSample>(Re), static_cast<TSample>(Im)}; }

[[noreturn]] void NotVectorVsMatrix(N Node) {
  throw EKalParseError("Operator \"" + Node->Word->Name + "\" is not applicable on vector vs matrix");
}

/// Rows and columns of two matrices must agree for "+" and "-".
void CheckSameSize(N Node) {
  const TKal &x = ArgKal(Node, 0), &y = ArgKal(Node, 1);
  if (x.Rows() != y.Rows() || x.Cols() != y.Cols())
    throw EKalParseError("Operator \"" + Node->Word->Name + "\" is not applicable on matrices having differ sizes");
}

/// 1/y of a double, rounded to single precision.
TSample Reciprocal(N Node) { return static_cast<TSample>(1.0L / static_cast<long double>(ArgDouble(Node, 1))); }

// ---- Unary minus and plus ----

const TUnaryBodies kNegate = {
    +[](N n) { n->Result.DoubleValue = -ArgDouble(n, 0); },
    +[](N n) { SetCplx(n, {-ArgCplx(n, 0).Re, -ArgCplx(n, 0).Im}); },
    +[](N n) { ResultVec(n).Mul(ArgVec(n, 0), TSample(-1)); },
    +[](N n) { ResultKal(n).Mul(ArgKal(n, 0), TSample(-1)); },
};

const TUnaryBodies kPlus = {
    +[](N n) { n->Result.DoubleValue = ArgDouble(n, 0); },
    +[](N n) { SetCplx(n, ArgCplx(n, 0)); },
    +[](N n) { ResultVec(n).Copy(ArgVec(n, 0)); },
    +[](N n) { ResultKal(n).Copy(ArgKal(n, 0)); },
};

// ---- Addition and subtraction ----

const TBinaryBodies kAdd = {{
    {+[](N n) { SetDouble(n, static_cast<long double>(ArgDouble(n, 0)) + ArgDouble(n, 1)); },
     +[](N n) { SetCplx(n, CplxAdd(S(n, 0), ArgCplx(n, 1))); },
     +[](N n) { ResultVec(n).Add(ArgVec(n, 1), S(n, 0)); },
     +[](N n) { ResultKal(n).Add(ArgKal(n, 1), S(n, 0)); }},
    {+[](N n) { SetCplx(n, CplxAdd(ArgCplx(n, 0), S(n, 1))); },
     +[](N n) {
       const TCplx &a = ArgCplx(n, 0), &b = ArgCplx(n, 1);
       SetCplx(n, Narrow(static_cast<long double>(a.Re) + b.Re, static_cast<long double>(a.Im) + b.Im));
     },
     +[](N n) { ResultVec(n).Add(ArgVec(n, 1), ArgCplx(n, 0)); },
     +[](N n) { ResultKal(n).Add(ArgKal(n, 1), ArgCplx(n, 0)); }},
    {+[](N n) { ResultVec(n).Add(ArgVec(n, 0), S(n, 1)); },
     +[](N n) { ResultVec(n).Add(ArgVec(n, 0), ArgCplx(n, 1)); },
     +[](N n) { ResultVec(n).Add(ArgVec(n, 0), static_cast<const TKalvo&>(ArgVec(n, 1))); },
     +[](N n) { NotVectorVsMatrix(n); }},
    {+[](N n) { ResultKal(n).Add(ArgKal(n, 0), S(n, 1)); },
     +[](N n) { ResultKal(n).Add(ArgKal(n, 0), ArgCplx(n, 1)); },
     +[](N n) { NotVectorVsMatrix(n); },
     +[](N n) {
       CheckSameSize(n);
       ResultKal(n).Add(ArgKal(n, 0), static_cast<const TKalvo&>(ArgKal(n, 1)));
     }},
}};

const TBinaryBodies kSub = {{
    {+[](N n) { SetDouble(n, static_cast<long double>(ArgDouble(n, 0)) - ArgDouble(n, 1)); },
     +[](N n) { SetCplx(n, CplxSub(S(n, 0), ArgCplx(n, 1))); },
     +[](N n) { ResultVec(n).SubFrom(ArgVec(n, 1), S(n, 0)); },
     +[](N n) { ResultKal(n).SubFrom(ArgKal(n, 1), S(n, 0)); }},
    {+[](N n) { SetCplx(n, CplxSub(ArgCplx(n, 0), S(n, 1))); },
     +[](N n) {
       const TCplx &a = ArgCplx(n, 0), &b = ArgCplx(n, 1);
       SetCplx(n, Narrow(static_cast<long double>(a.Re) - b.Re, static_cast<long double>(a.Im) - b.Im));
     },
     +[](N n) { ResultVec(n).SubFrom(ArgVec(n, 1), ArgCplx(n, 0)); },
     +[](N n) { ResultKal(n).SubFrom(ArgKal(n, 1), ArgCplx(n, 0)); }},
    {+[](N n) { ResultVec(n).Sub(ArgVec(n, 0), S(n, 1)); },
     +[](N n) { ResultVec(n).Sub(ArgVec(n, 0), ArgCplx(n, 1)); },
     +[](N n) { ResultVec(n).Sub(ArgVec(n, 0), static_cast<const TKalvo&>(ArgVec(n, 1))); },
     +[](N n) { NotVectorVsMatrix(n); }},
    {+[](N n) { ResultKal(n).Sub(ArgKal(n, 0), S(n, 1)); },
     +[](N n) { ResultKal(n).Sub(ArgKal(n, 0), ArgCplx(n, 1)); },
     +[](N n) { NotVectorVsMatrix(n); },
     +[](N n) {
       CheckSameSize(n);
       ResultKal(n).Sub(ArgKal(n, 0), static_cast<const TKalvo&>(ArgKal(n, 1)));
     }},
}};

// ---- Multiplication ----

/// Row vector times matrix: a vector with one element per column.
void MulVecKal(N n) {
  n->Result.InitVector();
  ResultVec(n).MulVecKal(ArgVec(n, 0), ArgKal(n, 1), ktGeneral, opNone);
}

/// A one-column matrix times a vector: their outer product.
void MulKalVec(N n) {
  TKal& x = ArgKal(n, 0);
  if (x.Cols() != 1) RaiseKalvoError("Matrix dimensions dont match!");
  TKalvoTemp<TVec> column;
  column->SetSubRange(x);
  ResultKal(n).OuterProduct(*column, ArgVec(n, 1));
}

const TBinaryBodies kMul = {{
    {+[](N n) { SetDouble(n, static_cast<long double>(ArgDouble(n, 0)) * ArgDouble(n, 1)); },
     +[](N n) { SetCplx(n, CplxMul(S(n, 0), ArgCplx(n, 1))); },
     +[](N n) { ResultVec(n).Mul(ArgVec(n, 1), S(n, 0)); },
     +[](N n) { ResultKal(n).Mul(ArgKal(n, 1), S(n, 0)); }},
    {+[](N n) { SetCplx(n, CplxMul(ArgCplx(n, 0), S(n, 1))); },
     +[](N n) {
       const long double a = ArgCplx(n, 0).Re, b = ArgCplx(n, 0).Im, c = ArgCplx(n, 1).Re, d = ArgCplx(n, 1).Im;
       SetCplx(n, Narrow(a * c - b * d, b * c + a * d));
     },
     +[](N n) { ResultVec(n).Mul(ArgVec(n, 1), ArgCplx(n, 0)); },
     +[](N n) { ResultKal(n).Mul(ArgKal(n, 1), ArgCplx(n, 0)); }},
    {+[](N n) { ResultVec(n).Mul(ArgVec(n, 0), S(n, 1)); },
     +[](N n) { ResultVec(n).Mul(ArgVec(n, 0), ArgCplx(n, 1)); },
     +[](N n) { ResultVec(n).Mul(ArgVec(n, 0), static_cast<const TKalvo&>(ArgVec(n, 1))); },
     MulVecKal},
    {+[](N n) { ResultKal(n).Mul(ArgKal(n, 0), S(n, 1)); },
     +[](N n) { ResultKal(n).Mul(ArgKal(n, 0), ArgCplx(n, 1)); },
     MulKalVec,
     +[](N n) { ResultKal(n).MulKal(ArgKal(n, 0), ArgKal(n, 1)); }},
}};

// ---- Division ----

/// X / Y for a matrix Y: the least-squares x of x·Y = X.
void DivVecKal(N n) {
  n->Result.InitVector();
  ArgKal(n, 1).LeastSquaresSolve(ArgVec(n, 0), ResultVec(n), nullptr, opTrans);
}

/// X · Y⁻¹ in the least-squares sense, through the transposed system Yᵀ·Zᵀ = Xᵀ.
void DivKalKal(N n) {
  TKalvoTemp<TKal> xt;
  xt->Transpose(ArgKal(n, 0));
  ArgKal(n, 1).LeastSquaresSolve(*xt, ResultKal(n), nullptr, opTrans);
  ResultKal(n).Transpose();
}

const TBinaryBodies kDiv = {{
    {+[](N n) { SetDouble(n, static_cast<long double>(ArgDouble(n, 0)) / ArgDouble(n, 1)); },
     +[](N n) { SetCplx(n, CplxDiv(S(n, 0), ArgCplx(n, 1))); },
     +[](N n) { ResultVec(n).DivideBy(ArgVec(n, 1), S(n, 0)); },
     +[](N n) { ResultKal(n).DivideBy(ArgKal(n, 1), S(n, 0)); }},
    {+[](N n) { SetCplx(n, CplxDiv(ArgCplx(n, 0), S(n, 1))); },
     +[](N n) { SetCplx(n, CplxDiv(ArgCplx(n, 0), ArgCplx(n, 1))); },
     +[](N n) { ResultVec(n).DivideBy(ArgCplx(n, 0), ArgVec(n, 1)); },
     +[](N n) { ResultKal(n).DivideBy(ArgCplx(n, 0), ArgKal(n, 1)); }},
    {+[](N n) { ResultVec(n).Mul(ArgVec(n, 0), Reciprocal(n)); },
     +[](N n) { ResultVec(n).Mul(ArgVec(n, 0), CplxInv(ArgCplx(n, 1))); },
     +[](N n) { ResultVec(n).Divide(ArgVec(n, 0), ArgVec(n, 1)); },
     DivVecKal},
    {+[](N n) { ResultKal(n).Mul(ArgKal(n, 0), Reciprocal(n)); },
     +[](N n) { ResultKal(n).Mul(ArgKal(n, 0), CplxInv(ArgCplx(n, 1))); },
     +[](N n) { throw EKalParseError("Operator \"/\" is not applicable for matrix/vector"); },
     DivKalKal},
}};

// ---- A product and the sum or difference that reads it, in one pass ----

/// The vector of a value when it is a real vector, else nullptr.
TVec* RealVector(TValueRec& V) {
  if (V.ValueType != vtVector) return nullptr;
  TVec* v = V.GetVector();
  return v->Complex() ? nullptr : v;
}

/// Operand index of the real vector factor of product M whose other factor is a double, or -1.
int VectorFactor(TExprRec* M) {
  const uint8_t t0 = M->Args[0]->ValueType, t1 = M->Args[1]->ValueType;
  if (t0 == vtVector && t1 == vtDouble) return RealVector(*M->Args[0]) ? 0 : -1;
  if (t0 == vtDouble && t1 == vtVector) return RealVector(*M->Args[1]) ? 1 : -1;
  return -1;
}

/// Product M (a real vector times a double) and the sum or difference N reading it, with a double
/// or a real vector of the same length as N's other operand: the types whose bodies are a real
/// product by a scalar and then a real sum, which MulCAdd and its kin repeat bit for bit.
bool Fusable(TExprRec* M, TExprRec* N) {
  const int v = VectorFactor(M);
  if (v < 0) return false;
  TValueRec& other = *N->Args[1 - N->ProductArg];
  if (other.ValueType == vtDouble) return true;
  const TVec* y = RealVector(other);
  return y && y->Length() == M->Args[static_cast<size_t>(v)]->Vector->Length();
}

/// Function E (with an element kernel) of a real vector, read by product M with a double, that
/// is read by the sum or difference N with a double or a real vector of the same length: the
/// types whose bodies are the kernel into a vector sized like the operand, then M and N fused.
bool ElementFusable(TExprRec* E) {
  TExprRec* m = E->FeedsProduct;
  TExprRec* n = m->FusedInto;
  const TVec* x = RealVector(*E->Args[0]);
  if (!x || m->Args[m->Args[0] == &E->Result ? 1 : 0]->ValueType != vtDouble) return false;
  TValueRec& other = *n->Args[1 - n->ProductArg];
  if (other.ValueType == vtDouble) return true;
  const TVec* y = RealVector(other);
  return y && y->Length() == x->Length();
}

/// Calls Step(P, At, Len) over the Count values of A in order: with P = A + At, or, with a
/// kernel F, with P F's results of those values, a block at a time (so that they stay in the
/// first-level cache instead of going through a vector of their own).
template <class TStep>
void InBlocks(TElementKernel F, const float* A, int32_t Count, TStep Step) {
  if (!F) return Step(A, 0, Count);
  constexpr int32_t kBlock = 2048;
  alignas(64) float block[kBlock];
  for (int32_t at = 0; at < Count; at += kBlock) {
    const int32_t len = std::min(kBlock, Count - at);
    F(A + at, block, len);
    Step(block, at, len);
  }
}

/// N's result from the operands of its product M, sized as the two bodies size it: like the
/// second operand of a sum of two vectors, like the vector of a sum with a scalar. When the
/// function feeding M left its work too, M's vector is that function of its operand, sized like
/// the operand.
void RunFused(TExprRec* N) {
  TExprRec* m = N->FusedProduct;
  TExprRec* e = m->FedBy && m->FedBy->ElementLeft ? m->FedBy : nullptr;
  const int v = e ? (m->Args[0] == &e->Result ? 0 : 1) : VectorFactor(m);
  const TVec& a = e ? *e->Args[0]->Vector : *m->Args[static_cast<size_t>(v)]->Vector;
  const TElementKernel f = e ? ElementKernel(e->WordCallback) : nullptr;
  const TSample s = S(m, 1 - v);
  const bool productFirst = N->ProductArg == 0;
  const bool sub = N->WordCallback == SubCallback;
  TValueRec& other = *N->Args[1 - N->ProductArg];
  N->Result.InitVector();
  TVec& r = ResultVec(N);
  const int32_t n = a.Length();
  if (other.ValueType == vtDouble) {
    // p + c, c + p, p - c = p + (-c), c - p = c + a·(-s): negation is exact
    const TSample c = static_cast<TSample>(other.DoubleValue);
    r.Size(a, false);
    InBlocks(f, a.Values(), n, [&](const float* p, int32_t at, int32_t len) {
      prims::MulCAddC_32f(p, r.Values() + at, len, sub && !productFirst ? -s : s, sub && productFirst ? -c : c);
    });
    return;
  }
  const TVec& y = *other.Vector;
  r.Size(productFirst ? y : a, false);
  InBlocks(f, a.Values(), n, [&](const float* p, int32_t at, int32_t len) {
    if (sub && productFirst)
      prims::MulCSub_32f(p, y.Values() + at, r.Values() + at, len, s);
    else
      prims::MulCAdd_32f(p, y.Values() + at, r.Values() + at, len, sub ? -s : s);  // y - p = y + a·(-s)
  });
}

// ---- Assignment ----

const TUnaryBodies kAssign = {
    +[](N n) { n->Args[0]->DoubleValue = n->Result.DoubleValue = ArgDouble(n, 1); },
    +[](N n) { n->Args[0]->ComplexValue = n->Result.ComplexValue = ArgCplx(n, 1); },
    +[](N n) {
      TVec &dst = ArgVec(n, 0), &src = ArgVec(n, 1);
      if (&dst != &src) dst.Copy(src);
      n->Result.SetVector(&dst);
    },
    +[](N n) {
      TKal &dst = ArgKal(n, 0), &src = ArgKal(n, 1);
      if (&dst != &src) dst.Copy(src);
      n->Result.SetMatrix(&dst);
    },
};

// ---- Element-by-element operators and the back division ----

/// Two scalars are refused by the dotted operators.
[[noreturn]] void NotOnScalars(N Node) {
  throw EKalParseError("Operator \"" + Node->Word->Name + "\" is not applicable on double/complex values");
}

/// The table of Plain with the scalar pairs refused and the vector-matrix pairs replaced by
/// Mixed (an element-wise operation into a matrix shaped like the matrix operand).
constexpr TBinaryBodies Dotted(const TBinaryBodies& Plain, TExprFunc Mixed, TExprFunc Matrices) {
  TBinaryBodies t = Plain;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) t[i][j] = NotOnScalars;
  t[2][3] = t[3][2] = Mixed;
  t[3][3] = Matrices;
  return t;
}

/// Element by element in storage order, shaped like the matrix operand (operand 1 for two).
template <TKalvo& (TKalvo::*Op)(const TKalvo&, const TKalvo&)>
void ElementWise(N n) {
  (ResultKal(n).*Op)(expr::ArgObj(n, 0), expr::ArgObj(n, 1));
}

const TBinaryBodies kAddElem = Dotted(kAdd, ElementWise<&TKalvo::Add>, ElementWise<&TKalvo::Add>);
const TBinaryBodies kSubElem = Dotted(kSub, ElementWise<&TKalvo::Sub>, ElementWise<&TKalvo::Sub>);
const TBinaryBodies kMulElem = Dotted(kMul, ElementWise<&TKalvo::Mul>, +[](N n) {
  ResultKal(n).MulElem(ArgKal(n, 0), ArgKal(n, 1));
});
const TBinaryBodies kDivElem = Dotted(kDiv, ElementWise<&TKalvo::Divide>, ElementWise<&TKalvo::Divide>);

[[noreturn]] void BackDivisionRefused(N) {
  throw EKalParseError(
      "Operator \"\\\" is not applicable for double/complex/vectors values.\r\n"
      "Only matrix\\matrix and matrix\\vector operations are available");
}

/// X \ Y: the least-squares x of X·x = Y, a vector for a vector Y.
const TBinaryBodies kBackDiv = {{
    {BackDivisionRefused, BackDivisionRefused, BackDivisionRefused, BackDivisionRefused},
    {BackDivisionRefused, BackDivisionRefused, BackDivisionRefused, BackDivisionRefused},
    {BackDivisionRefused, BackDivisionRefused, BackDivisionRefused, BackDivisionRefused},
    {BackDivisionRefused, BackDivisionRefused,
     +[](N n) {
       n->Result.InitVector();
       ArgKal(n, 0).LeastSquaresSolve(ArgVec(n, 1), ResultVec(n), nullptr, opNone);
     },
     +[](N n) {
       // The solver refuses a right-hand side that is the system itself (x \ x): solve from a copy.
       TKal &x = ArgKal(n, 0), &y = ArgKal(n, 1);
       if (&x != &y) return x.LeastSquaresSolve(y, ResultKal(n), nullptr, opNone);
       TKalvoTemp<TKal> copy;
       copy->Copy(y);
       x.LeastSquaresSolve(*copy, ResultKal(n), nullptr, opNone);
     }},
}};

}  // namespace

void RegisterElementOperators(TKalExpression& E) {
  E.AddOperator("*.", [](N n) { BinaryWiden(n, kMulElem); }, 2, 30,
                "x*.y or x.*y: multiplication by element operator");
  E.AddOperator("\\", [](N n) { BinaryWiden(n, kBackDiv); }, 2, 30, "x\\y: back division operator");
  E.AddOperator("/.", [](N n) { BinaryWiden(n, kDivElem); }, 2, 30, "x/.y or x./y: division by element operator");
  E.AddOperator("+.", [](N n) { BinaryWiden(n, kAddElem); }, 2, 40, "x+.y or x.+y: addition by element operator");
  E.AddOperator("-.", [](N n) { BinaryWiden(n, kSubElem); }, 2, 40, "x-.y or x.-y: subtraction operator");
}

void NegateCallback(TExprRec* Node) { UnarySameType(Node, kNegate); }
void PlusCallback(TExprRec* Node) { UnarySameType(Node, kPlus); }
void AddCallback(TExprRec* Node) { BinaryWiden(Node, kAdd); }
void SubCallback(TExprRec* Node) { BinaryWiden(Node, kSub); }
void MulCallback(TExprRec* Node) { BinaryWiden(Node, kMul); }
void DivCallback(TExprRec* Node) { BinaryWiden(Node, kDiv); }

bool RunFusedStep(TExprRec* Node) {
  if (Node->FeedsProduct) return Node->ElementLeft = ElementFusable(Node);
  if (Node->FusedInto) {
    if (Node->FedBy && Node->FedBy->ElementLeft) return Node->ProductLeft = true;
    return Node->ProductLeft = Fusable(Node, Node->FusedInto);
  }
  if (!Node->FusedProduct->ProductLeft) return false;
  RunFused(Node);
  return true;
}

void AssignCallback(TExprRec* Node) {
  TValueRec* target = Node->ArgCount >= 2 ? Node->Args[0] : nullptr;
  TValueRec* source = target ? Node->Args[1] : nullptr;
  if (!target) RaiseUnsupportedType(Node, vtUndefined);
  const int t = source->ValueType;
  // A source of a type that no value can take on (string, range ...) is refused before the
  // target changes.
  if (t != vtUndefined && t != vtDouble && t != vtComplex && t != vtVector && t != vtMatrix)
    RaiseUnsupportedType(Node, t);
  target->Retype(t);
  UnarySameType(Node, kAssign);
  Node->Guard(1);
}

}  // namespace kalvo
