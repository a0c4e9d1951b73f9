// assign: values written in place into one element, a run or walk of elements, masked elements,
// part of a row or column, or a block of a vector or matrix. Every check of a body runs before
// its first write, so a refused assignment leaves the destination as it was. The node's value
// refers to the destination without owning it.
#include "expr/ExprFamilies.h"
#include "expr/indexing/ExprIndexing.h"
#include "platform/rtl/SysUtils.h"

namespace kalvo {

namespace {

using namespace expr;

TKalvo& Dst(N n) { return ArgObj(n, 0); }
TValueRec& Arg(N n, int I) { return *n->Args[static_cast<size_t>(I)]; }

/// The node's value refers to the destination (the caller may have rebound it since the last run).
void BindResult(N n) {
  TValueRec& d = Arg(n, 0);
  if (d.ValueType == vtMatrix)
    n->Result.SetMatrix(d.Matrix);
  else
    n->Result.SetVector(d.GetVector());
}

/// A double or complex source as a complex value.
TCplx ScalarOf(const TValueRec& V) {
  return V.ValueType == vtComplex ? V.ComplexValue : TCplx{static_cast<TSample>(V.DoubleValue), 0};
}

/// Element K := V, (V.Re) when D is real.
void Put(TKalvo& D, int64_t K, const TCplx& V) {
  if (D.Complex())
    D.CValues()[K] = V;
  else
    D.Values()[K] = V.Re;
}

TCplx Get(const TKalvo& S, int64_t K) { return S.Complex() ? S.CValues()[K] : TCplx{S.Values()[K], 0}; }

/// Makes D complex when a complex value V goes into it (after every check of the body).
void Widen(TKalvo& D, bool Complex) {
  if (Complex && !D.Complex()) D.ExtendToComplex(true);
}

/// The source of a three-argument assign: a range that the dispatcher converted into indexes is
/// read as its ramp.
TValueRec& RangeSource(N n, int I) {
  TValueRec& s = Arg(n, I);
  if (s.ValueType == vtRange) s.RangeToVector();
  return s;
}

[[noreturn]] void CantAssign(const TValueRec& Src, const char* Where) {
  RaiseKalvoError("assign: Cant assign " + ValueTypeName(Src.ValueType) + " to " + Where + "!");
}

[[noreturn]] void Exceeded(const char* What, int64_t First, int64_t Count, int64_t Length) {
  throw EKalParseError(Format("Destination %s range exceeded: %lld + %lld > %lld", What, static_cast<long long>(First),
                              static_cast<long long>(Count), static_cast<long long>(Length)));
}

// ---- One element by index ----

template <bool Matrix, bool ComplexSource>
void AssignElement(N n) {
  BindResult(n);
  TKalvo& d = Dst(n);
  const int64_t i = RoundEven(ArgDouble(n, 1));
  if (i < 0 || i > int64_t{d.Length()} - 1)
    throw EKalParseError(Format(Matrix ? "Matrix index out of range: 0 <= %lld < %d" : "Vector index out of range: 0 <= %lld < %d",
                                static_cast<long long>(i), d.Length()));
  const TCplx v = ScalarOf(Arg(n, 2));
  Widen(d, ComplexSource);
  Put(d, i, v);
}

// ---- A run or walk of elements in storage order ----

/// The run or walk of a vector (Matrix false) or of a matrix's storage. A walk writes a scalar
/// along the signed walk when the step exceeds the final index (a vector) or always (a matrix),
/// else along the ascending walk; a vector source goes along the signed walk, or for a vector
/// whose range does not run downwards, is scattered from Lo by Step.
template <bool Matrix>
void AssignRange(N n) {
  BindResult(n);
  TKalvo& d = Dst(n);
  const TValueRec& range = Arg(n, 1);
  TValueRec& src = RangeSource(n, 2);
  const char* what = Matrix ? "matrix" : "vector";
  const int t = src.ValueType;
  if (t == vtDouble || t == vtComplex) {
    const TCplx v = ScalarOf(src);
    if (RangeLength(range) == 2) {
      const TRangeBounds b = RangeBounds(range, d.Length());
      int32_t len = b.Count();
      d.CheckRange(b.First, len);
      Widen(d, t == vtComplex);
      if (d.Complex())
        d.FillValue(v, b.First, len);
      else
        d.FillValue(v.Re, b.First, len);
      return;
    }
    const TRangeWalk w = RangeWalk(range);
    const bool signedWalk = Matrix || w.SignedStep > w.Final;
    if (!w.Inside(d.Length(), signedWalk)) Exceeded(what, w.Lo, w.Count, d.Length());
    Widen(d, t == vtComplex);
    for (int32_t i = 0; i < w.Count; ++i) Put(d, signedWalk ? w.Signed(i) : w.Ascending(i), v);
    return;
  }
  if (t != vtVector) CantAssign(src, Matrix ? "matrix range" : "vector range");
  const TVec& s = *src.GetVector();
  if (RangeLength(range) == 2) {
    const TRangeBounds b = RangeBounds(range, s.Length());
    if (b.Count() != s.Length()) RaiseKalvoError("assign: length(range) <> length(src))");
    d.Copy(s, 0, b.First, s.Length());
    return;
  }
  const TRangeWalk w = RangeWalk(range);
  const bool scatter = !Matrix && w.Final >= w.Start;
  if (!w.Inside(d.Length(), !scatter)) Exceeded(what, w.Lo, w.Count, d.Length());
  if (scatter) {
    d.ScatterByIncr(s, w.Step, w.Lo);
    return;
  }
  if (s.Length() < w.Count) RaiseKalvoError("assign: length(src) < length(range)");
  if (s.Complex() != d.Complex()) RaiseKalvoError("assign: (iscomplex(src) <> iscomplex(dst))");
  for (int32_t i = 0; i < w.Count; ++i) Put(d, w.Signed(i), Get(s, i));
}

// ---- Masks ----

/// The elements (storage order) whose mask value, rounded to the nearest integer, is above 0.
void AssignMaskVector(N n) {
  BindResult(n);
  TKalvo& d = Dst(n);
  const TVec& mask = ArgVec(n, 1);
  TValueRec& src = RangeSource(n, 2);
  if (mask.Length() != d.Length()) RaiseKalvoError("assign: (length(range) <> length(dst))");
  auto chosen = [&](int32_t K) { return RoundEven(Get(mask, K).Re) > 0; };
  const int t = src.ValueType;
  if (t == vtDouble || t == vtComplex) {
    const TCplx v = ScalarOf(src);
    Widen(d, t == vtComplex);
    for (int32_t k = 0; k < d.Length(); ++k)
      if (chosen(k)) Put(d, k, v);
    return;
  }
  if (t != vtVector) CantAssign(src, "matrix range");
  const TVec& s = *src.GetVector();
  if (s.Length() != mask.Length()) RaiseKalvoError("assign: (length(range) <> length(src))");
  if (s.Complex() != d.Complex()) RaiseKalvoError("assign: (iscomplex(src) <> iscomplex(dst))");
  for (int32_t k = 0; k < d.Length(); ++k)
    if (chosen(k)) Put(d, k, Get(s, k));
}

/// The elements whose mask value is greater than 0 (not rounded).
void AssignMaskMatrix(N n) {
  BindResult(n);
  TKal& d = ArgKal(n, 0);
  const TKal& mask = ArgKal(n, 1);
  TValueRec& src = RangeSource(n, 2);
  if (mask.Rows() != d.Rows()) RaiseKalvoError("assign: (rows(range) <> rows(dst))");
  if (mask.Cols() != d.Cols()) RaiseKalvoError("assign: (cols(range) <> cols(dst))");
  if (mask.Complex()) RaiseKalvoError("assign: iscomplex(range) is true!");
  const char* complexity = "assign: iscomplex(source) <> iscomplex(destination)";
  const int t = src.ValueType;
  if (t == vtDouble || t == vtComplex) {
    if (t == vtComplex && !d.Complex()) RaiseKalvoError(complexity);
    const TCplx v = ScalarOf(src);
    for (int32_t k = 0; k < d.Length(); ++k)
      if (mask.Values()[k] > 0) Put(d, k, v);
    return;
  }
  if (t != vtMatrix) CantAssign(src, "matrix pattern");
  const TKal& s = *src.Matrix;
  if (s.Rows() != d.Rows()) RaiseKalvoError("assign: (rows(src) <> rows(dst))");
  if (s.Cols() != d.Cols()) RaiseKalvoError("assign: (cols(src) <> cols(dst))");
  if (s.Complex() && !d.Complex()) RaiseKalvoError(complexity);
  for (int32_t k = 0; k < d.Length(); ++k)
    if (mask.Values()[k] > 0) Put(d, k, Get(s, k));
}

// ---- By row and column ----

/// The rounded row and column index operands I.
int64_t Index(N n, int I) { return RoundEven(ArgDouble(n, I)); }

template <bool ComplexSource>
void AssignMatrixElement(N n) {
  BindResult(n);
  TKal& d = ArgKal(n, 0);
  const int64_t r = Index(n, 1), c = Index(n, 2);
  if (r < 0 || r > d.Rows() - 1 || c < 0 || c > d.Cols() - 1)
    throw EKalvoRangeError(Format("Matrix element (%lld,%lld) out of range [0..%d][0..%d]", static_cast<long long>(r),
                                  static_cast<long long>(c), d.Rows() - 1, d.Cols() - 1));
  const TCplx v = ScalarOf(Arg(n, 3));
  Widen(d, ComplexSource);
  Put(d, r * d.Cols() + c, v);
}

/// The sources that row, column and block forms take.
void CheckSourceType(const TValueRec& Src) {
  const int t = Src.ValueType;
  if (t != vtDouble && t != vtComplex && t != vtVector && t != vtMatrix) RaiseKalvoError("assign: type not support");
}

void RaiseRowOutOfRange(int64_t Row, const TKal& D) {
  throw EKalvoRangeError(Format("Matrix row %lld out of range [0..%d]", static_cast<long long>(Row), D.Rows() - 1));
}

void RaiseColOutOfRange(int64_t Col, const TKal& D) {
  throw EKalvoRangeError(Format("Matrix column %lld out of range [0..%d]", static_cast<long long>(Col), D.Cols() - 1));
}

/// Part of one column: rows by a two-value range, one column.
void AssignColumnPart(N n) {
  BindResult(n);
  TKal& d = ArgKal(n, 0);
  const TValueRec& rows = Arg(n, 1);
  TValueRec& src = Arg(n, 3);
  if (RangeLength(rows) == 3) RaiseKalvoError("assign: matrix range x:y:z not supported");
  const int64_t c = Index(n, 2);
  if (c < 0 || c > d.Cols() - 1) RaiseColOutOfRange(c, d);
  CheckSourceType(src);
  const TRangeBounds b = RangeBounds(rows, d.Rows());
  if (int64_t{b.Last} + 1 > d.Rows()) Exceeded("matrix row", b.First, b.Count(), d.Rows());
  const auto col = static_cast<int32_t>(c);
  switch (src.ValueType) {
    case vtDouble:
    case vtComplex: {
      const TCplx v = ScalarOf(src);
      Widen(d, src.ValueType == vtComplex);
      for (int32_t r = b.First; r <= b.Last; ++r) Put(d, int64_t{r} * d.Cols() + col, v);
      break;
    }
    case vtVector: {
      const TVec& s = *src.GetVector();
      if (s.Length() != b.Count()) RaiseKalvoError("assign: matrix dimensions do not match!");
      d.SetCol(s, 0, b.First, col, b.Count());
      break;
    }
    default: {
      const TKal& s = *src.Matrix;
      if (s.Rows() != b.Count() || s.Cols() != 1) RaiseKalvoError("assign: matrix dimensions must match");
      d.SetCol(s, 0, b.First, col, b.Count());
      break;
    }
  }
}

/// Part of one row: one row, columns by a two-value range.
void AssignRowPart(N n) {
  BindResult(n);
  TKal& d = ArgKal(n, 0);
  const TValueRec& cols = Arg(n, 2);
  TValueRec& src = Arg(n, 3);
  const int64_t r = Index(n, 1);
  if (r < 0 || r > d.Rows() - 1) RaiseRowOutOfRange(r, d);
  if (RangeLength(cols) == 3) RaiseKalvoError("assign: matrix range x:y:z not supported");
  CheckSourceType(src);
  const TRangeBounds b = RangeBounds(cols, d.Cols());
  if (int64_t{b.Last} + 1 > d.Cols()) Exceeded("matrix column", b.First, b.Count(), d.Cols());
  const auto at = static_cast<int32_t>(r * d.Cols() + b.First);
  switch (src.ValueType) {
    case vtDouble:
    case vtComplex: {
      const TCplx v = ScalarOf(src);
      Widen(d, src.ValueType == vtComplex);
      for (int32_t k = 0; k < b.Count(); ++k) Put(d, at + k, v);
      break;
    }
    case vtVector: {
      const TVec& s = *src.GetVector();
      if (s.Length() != b.Count()) RaiseKalvoError("assign: matrix dimensions do not match!");
      d.Copy(s, 0, at, b.Count());
      break;
    }
    default: {
      const TKal& s = *src.Matrix;
      if (s.Rows() != 1 || s.Cols() != b.Count()) RaiseKalvoError("assign: matrix dimensions must match");
      d.Copy(s, 0, at, b.Count());
      break;
    }
  }
}

/// A block: rows and columns by two-value ranges.
void AssignBlock(N n) {
  BindResult(n);
  TKal& d = ArgKal(n, 0);
  const TValueRec &rows = Arg(n, 1), &cols = Arg(n, 2);
  TValueRec& src = Arg(n, 3);
  if (RangeLength(rows) == 3 || RangeLength(cols) == 3) RaiseKalvoError("assign: matrix range x:y:z not supported");
  if (rows.RangeIndexes[1] > d.Rows() - 1) RaiseRowOutOfRange(rows.RangeIndexes[1], d);
  if (cols.RangeIndexes[1] > d.Cols() - 1) RaiseColOutOfRange(cols.RangeIndexes[1], d);
  const TRangeBounds rb = RangeBounds(rows, d.Rows()), cb = RangeBounds(cols, d.Cols());
  CheckSourceType(src);
  switch (src.ValueType) {
    case vtDouble:
    case vtComplex: {
      const TCplx v = ScalarOf(src);
      Widen(d, src.ValueType == vtComplex);
      for (int32_t r = rb.First; r <= rb.Last; ++r)
        for (int32_t c = cb.First; c <= cb.Last; ++c) Put(d, int64_t{r} * d.Cols() + c, v);
      break;
    }
    case vtMatrix: {
      const TKal& s = *src.Matrix;
      if (s.Rows() != rb.Count() || s.Cols() != cb.Count()) RaiseKalvoError("assign: matrix dimensions do not match!");
      d.CopyBlock(s, 0, 0, rb.First, cb.First, s.Rows(), s.Cols(), false);
      break;
    }
    default: {
      const TVec& s = *src.GetVector();
      if (cb.Count() == 1 && s.Length() == rb.Count())
        d.SetCol(s, 0, rb.First, cb.First, rb.Count());
      else if (rb.Count() == 1 && s.Length() == cb.Count())
        d.Copy(s, 0, rb.First * d.Cols() + cb.First, cb.Count());
      else
        RaiseKalvoError("assign: matrix dimensions must match");
      break;
    }
  }
}

}  // namespace

void AssignRangeCallback(TExprRec* Node) {
  PrepareIndex(Node, 1);
  PrepareIndex(Node, 2);
  const int t1 = TypeOf(Node, 0), t2 = TypeOf(Node, 1), t3 = TypeOf(Node, 2);
  const bool scalar = t3 == vtDouble || t3 == vtComplex;
  TExprFunc body = nullptr;
  if (t1 == vtVector) {
    if (t2 == vtDouble && scalar) body = t3 == vtDouble ? AssignElement<false, false> : AssignElement<false, true>;
    if (t2 == vtRange) body = AssignRange<false>;
  } else if (t1 == vtMatrix) {
    if (t2 == vtDouble && scalar) body = t3 == vtDouble ? AssignElement<true, false> : AssignElement<true, true>;
    if (t2 == vtRange) body = AssignRange<true>;
    if (t2 == vtVector) body = AssignMaskVector;
    if (t2 == vtMatrix) body = AssignMaskMatrix;
  }
  if (!body || t3 == vtUndefined) RaiseUnsupported(Node, {t1, t2, t3});
  InstallBody(Node, body, 3);
}

void AssignMatrixCallback(TExprRec* Node) {
  PrepareIndex(Node, 1);
  PrepareIndex(Node, 2);
  const int t1 = TypeOf(Node, 0), t2 = TypeOf(Node, 1), t3 = TypeOf(Node, 2), t4 = TypeOf(Node, 3);
  TExprFunc body = nullptr;
  if (t1 == vtMatrix) {
    if (t2 == vtDouble && t3 == vtDouble && (t4 == vtDouble || t4 == vtComplex))
      body = t4 == vtDouble ? AssignMatrixElement<false> : AssignMatrixElement<true>;
    if (t2 == vtDouble && t3 == vtRange) body = AssignRowPart;
    if (t2 == vtRange && t3 == vtDouble) body = AssignColumnPart;
    if (t2 == vtRange && t3 == vtRange) body = AssignBlock;
  }
  if (!body || t4 == vtUndefined) RaiseUnsupported(Node, {t1, t2, t3, t4});
  InstallBody(Node, body, 4);
}

}  // namespace kalvo
