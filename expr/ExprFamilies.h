// Registration of the built-in function families, and the helpers their bodies share: operand
// access by element, result setters and the table of a one-argument function that maps the
// numeric core's scalar, complex and vector routines.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>

#include "expr/ExprDispatch.h"
#include "expr/KalExpression.h"

namespace kalvo {

/// isnan .. polartocart, cplx.
void RegisterComplexWords(TKalExpression& E);
/// exp .. lngamma, root, power, intpower, logN, pythag and the operators "^" and "^@".
void RegisterExpLogWords(TKalExpression& E);
/// The circular and hyperbolic functions, their inverses, arctan2 and the angle conversions.
void RegisterTrigWords(TKalExpression& E);
/// ceil, floor, rem, gcd, lcm and the operators "div" and "mod".
void RegisterIntegerWords(TKalExpression& E);
/// The element-by-element operators "*.", "/.", "+.", "-." and the back division "\".
void RegisterElementOperators(TKalExpression& E);

namespace expr {

using N = TExprRec*;

/// Operand I (a double) narrowed to single precision.
inline TSample S(N Node, int I) { return static_cast<TSample>(ArgDouble(Node, I)); }
inline void SetDouble(N Node, double V) { Node->Result.DoubleValue = V; }
inline void SetCplx(N Node, const TCplx& V) { Node->Result.ComplexValue = V; }

/// The vector or matrix of a value of either type.
inline TKalvo& ObjectOf(TValueRec& V) {
  if (V.ValueType == vtMatrix) return *V.Matrix;
  return *V.GetVector();
}
inline TKalvo& ArgObj(N Node, int I) { return ObjectOf(*Node->Args[static_cast<size_t>(I)]); }
inline TKalvo& ResultObj(N Node) { return ObjectOf(Node->Result); }
inline bool IsObject(N Node, int I) {
  const int t = Node->Args[static_cast<size_t>(I)]->ValueType;
  return t == vtVector || t == vtMatrix;
}
inline bool IsMatrixArg(N Node, int I) { return Node->Args[static_cast<size_t>(I)]->ValueType == vtMatrix; }

/// Whether operand I holds complex values (a complex scalar, or a complex vector or matrix).
inline bool ArgComplex(N Node, int I) {
  TValueRec& v = *Node->Args[static_cast<size_t>(I)];
  if (v.ValueType == vtComplex) return true;
  if (v.ValueType == vtVector || v.ValueType == vtMatrix) return ObjectOf(v).Complex();
  return false;
}

/// One operand read element by element: a scalar repeats, a vector or matrix gives element K.
struct TOperand {
  const TKalvo* Obj = nullptr;
  bool Complex = false;
  /// The 64-bit value of a double scalar.
  double D = 0;
  TCplx C = {0, 0};

  TSample Re(int32_t K) const {
    if (!Obj) return Complex ? C.Re : static_cast<TSample>(D);
    return Complex ? Obj->CValues()[K].Re : Obj->Values()[K];
  }
  TCplx Cx(int32_t K) const {
    if (!Obj) return Complex ? C : TCplx{static_cast<TSample>(D), 0};
    return Complex ? Obj->CValues()[K] : TCplx{Obj->Values()[K], 0};
  }
};

inline TOperand OperandOf(N Node, int I) {
  TValueRec& v = *Node->Args[static_cast<size_t>(I)];
  TOperand o;
  switch (v.ValueType) {
    case vtDouble: o.D = v.DoubleValue; break;
    case vtComplex: o.Complex = true; o.C = v.ComplexValue; break;
    default: o.Obj = &ObjectOf(v); o.Complex = o.Obj->Complex(); break;
  }
  return o;
}

/// Sizes Dst like Shape and stores Fn(k) for every element k in storage order: a real Dst when
/// Fn gives a TSample, a complex one when it gives a TCplx.
template <class F>
void FillEach(TKalvo& Dst, const TKalvo& Shape, F Fn) {
  constexpr bool complex = std::is_same_v<decltype(Fn(0)), TCplx>;
  Dst.Size(Shape, complex);
  const int32_t n = Dst.Length();
  if constexpr (complex) {
    TCplx* d = Dst.CValues();
    for (int32_t k = 0; k < n; ++k) d[k] = Fn(k);
  } else {
    TSample* d = Dst.Values();
    for (int32_t k = 0; k < n; ++k) d[k] = Fn(k);
  }
}

/// The nearest integer of X, halves to even, as the floating-point unit rounds (NaN and values
/// beyond the 64-bit range give the integer indefinite, INT64_MIN).
inline int64_t RoundEven(double X) {
  if (!(std::fabs(X) < 9.2233720368547758e18)) return INT64_MIN;
  return static_cast<int64_t>(std::nearbyint(X));
}

/// Bodies of a one-argument function with the operand's type: the scalar routine on the single
/// of a double, the complex routine, the vector routine into the result.
template <TSample (*Real)(TSample), TCplx (*Cplx)(const TCplx&), TKalvo& (TKalvo::*Vec)(const TKalvo&)>
constexpr TUnaryBodies SameTypeBodies() {
  return {
      +[](N n) { SetDouble(n, Real(S(n, 0))); },
      +[](N n) { SetCplx(n, Cplx(ArgCplx(n, 0))); },
      +[](N n) { (ResultVec(n).*Vec)(ArgVec(n, 0)); },
      +[](N n) { (ResultKal(n).*Vec)(ArgKal(n, 0)); },
  };
}

/// The callback of a one-argument word that dispatches Bodies with UnarySameType.
template <const TUnaryBodies& Bodies>
void SameTypeCallback(TExprRec* Node) {
  UnarySameType(Node, Bodies);
}

/// Raises the parse error Message.
[[noreturn]] inline void Fail(const std::string& Message) { throw EKalParseError(Message); }

}  // namespace expr
}  // namespace kalvo
