// select: single elements, runs and walks of elements, masked elements, rows and blocks read
// out of vectors and matrices.
#include "expr/ExprFamilies.h"
#include "expr/indexing/ExprIndexing.h"
#include "platform/rtl/SysUtils.h"

namespace kalvo {

namespace {

using namespace expr;

/// The result's own vector, out of a view that an earlier run may have left it in.
TVec& OwnResultVec(N n) {
  TVec& r = ResultVec(n);
  if (r.IsSubRange()) r.SetFullRange();
  return r;
}

/// Element I of X as the node's double or complex result, typed by X's complexity.
void SetElementResult(N n, const TKalvo& X, int64_t I) {
  if (X.Complex()) {
    n->Result.InitComplex();
    n->Result.ComplexValue = X.CValues()[I];
  } else {
    n->Result.InitDouble();
    n->Result.DoubleValue = X.Values()[I];
  }
}

/// Mask values rounded to the nearest integer; every one that is not 0 selects (also negative
/// ones), so they become 1 for the gather, which takes positive values.
void NonZeroMask(TVec& Ints, const TKalvo& Mask) {
  Ints.ConvertToInt(Mask, rnRound);
  int32_t* m = Ints.IValues();
  for (int32_t i = 0; i < Ints.Length(); ++i) m[i] = m[i] != 0;
}

/// Dst := the walk W of X's storage from Index + Lo (Index is where X's part starts), gathered
/// from a view of the walked elements and reversed when the walk runs downwards.
void GatherWalk(TVec& Dst, TKalvo& X, int64_t Index, const TRangeWalk& W) {
  // The view reaches no further than the walk's last index.
  const int32_t len = W.Count == 0 ? 0 : (W.Count - 1) * W.Step + 1;
  TKalvoTemp<TVec> view;
  view->SetSubRange(X, static_cast<int32_t>(Index + W.Lo), len);
  Dst.GatherByIncr(*view, W.Step, 0);
  if (W.SignedStep < 0) Dst.Reverse();
}

/// Dst := a copy of the run B of X's storage.
void CopyRun(TVec& Dst, const TKalvo& X, const TRangeBounds& B) {
  Dst.Size(B.Count(), X.Complex());
  Dst.Copy(X, B.First, 0, B.Count());
}

// ---- select(vector or matrix, index) ----

void SelectVD(N n) {
  const TVec& x = ArgVec(n, 0);
  const int64_t i = RoundEven(ArgDouble(n, 1));
  if (i < 0 || i > x.Length() - 1)
    throw EKalParseError(Format("Vector index out of range: 0 <= %lld < %d", static_cast<long long>(i), x.Length()));
  SetElementResult(n, x, i);
}

/// A run of a vector is a view of it (View) or a copy; a walk is always gathered into a copy.
template <bool View>
void SelectVR(N n) {
  TVec& x = ArgVec(n, 0);
  const TValueRec& range = *n->Args[1];
  if (RangeLength(range) == 2) {
    const TRangeBounds b = RangeBounds(range, x.Length());
    if constexpr (View)
      ResultVec(n).SetSubRange(x, b.First, b.Count());
    else
      CopyRun(OwnResultVec(n), x, b);
    return;
  }
  GatherWalk(OwnResultVec(n), x, 0, RangeWalk(range));
}

/// Whether a later node of the chain assigns to operand 1 (with "=" or assign), which may move
/// its values while a view of them still waits to be read.
bool OperandWrittenLater(N n) {
  for (const TExprRec* k = n->Next; k; k = k->Next)
    if (k->ArgCount > 0 && k->Args[0] == n->Args[0] && k->Word && (k->Word->Name == "=" || k->Word->Name == "assign"))
      return true;
  return false;
}

void SelectVV(N n) {
  const TVec& x = ArgVec(n, 0);
  const TVec& mask = ArgVec(n, 1);
  if (mask.Length() < x.Length()) RaiseKalvoError("Selection mask and vector length must match!");
  TKalvoTemp<TVec> ints;
  NonZeroMask(*ints, mask);
  OwnResultVec(n).GatherMyMask(x, *ints);
}

void SelectMD(N n) {
  const TKal& m = ArgKal(n, 0);
  const int64_t i = RoundEven(ArgDouble(n, 1));
  if (i < 0 || i > int64_t{m.Length()} - 1)
    throw EKalParseError(Format("Matrix index out of range: 0 <= %lld < %d", static_cast<long long>(i), m.Length()));
  SetElementResult(n, m, i);
}

void SelectMR(N n) {
  TKal& m = ArgKal(n, 0);
  const TValueRec& range = *n->Args[1];
  TVec& r = OwnResultVec(n);
  if (RangeLength(range) == 2)
    CopyRun(r, m, RangeBounds(range, m.Length()));
  else
    GatherWalk(r, m, 0, RangeWalk(range));
}

/// Row selection: the rows whose mask element is greater than 0.
void SelectMV(N n) {
  const TKal& m = ArgKal(n, 0);
  const TVec& mask = ArgVec(n, 1);
  if (mask.Length() > m.Rows()) RaiseKalvoError("Selection mask is longer than the matrix row count!");
  auto kept = [&](int32_t Row) { return (mask.Complex() ? mask.CValues()[Row].Re : mask.Values()[Row]) > 0; };
  int32_t rows = 0;
  for (int32_t i = 0; i < mask.Length(); ++i) rows += kept(i);
  TKal& r = ResultKal(n);
  r.Size(rows, m.Cols(), m.Complex());
  for (int32_t i = 0, k = 0; i < mask.Length(); ++i)
    if (kept(i)) r.SetRow(m, i * m.Cols(), k++, 0, m.Cols());
}

void SelectMM(N n) {
  const TKal& m = ArgKal(n, 0);
  const TKal& mask = ArgKal(n, 1);
  if (mask.Length() != m.Length()) RaiseKalvoError("Selection mask and matrix size must match!");
  TKalvoTemp<TVec> ints;
  NonZeroMask(*ints, mask);
  OwnResultVec(n).GatherMyMask(m, *ints);
}

// ---- select(matrix, rows, columns) ----

void SelectMDD(N n) {
  const TKal& m = ArgKal(n, 0);
  const int64_t r = RoundEven(ArgDouble(n, 1)), c = RoundEven(ArgDouble(n, 2));
  if (r < 0 || r > m.Rows() - 1 || c < 0 || c > m.Cols() - 1)
    throw EKalvoRangeError(Format("Matrix element (%lld,%lld) out of range [0..%d][0..%d]", static_cast<long long>(r),
                                  static_cast<long long>(c), m.Rows() - 1, m.Cols() - 1));
  SetElementResult(n, m, r * m.Cols() + c);
}

/// Part of one row.
void SelectMDR(N n) {
  TKal& m = ArgKal(n, 0);
  const int64_t row = RoundEven(ArgDouble(n, 1));
  const TValueRec& range = *n->Args[2];
  if (row > m.Rows() - 1)
    throw EKalvoRangeError(Format("Row index exceeds row count %lld > %d", static_cast<long long>(row), m.Rows()));
  if (row < 0) throw EKalvoRangeError(Format("Row index is less than zero:  %lld < 0", static_cast<long long>(row)));
  TKal& r = ResultKal(n);
  if (RangeLength(range) == 2) {
    const TRangeBounds b = RangeBounds(range, m.Cols());
    r.Size(1, b.Count(), m.Complex());
    r.CopyBlock(m, static_cast<int32_t>(row), b.First, 0, 0, 1, b.Count(), false);
    return;
  }
  const TRangeWalk w = RangeWalk(range);
  if (!w.Inside(m.Cols(), false))
    throw EKalvoRangeError(Format("Index range exceeds column count %d + %d > %d", w.Lo, w.Count, m.Cols()));
  TKalvoTemp<TVec> walk;
  GatherWalk(*walk, m, row * m.Cols(), w);
  r.Size(1, w.Count, m.Complex());
  r.Copy(*walk, 0, 0, w.Count);
}

/// Part of one column.
void SelectMRD(N n) {
  const TKal& m = ArgKal(n, 0);
  const TValueRec& range = *n->Args[1];
  const int64_t col = RoundEven(ArgDouble(n, 2));
  if (col > m.Cols() - 1)
    throw EKalvoRangeError(Format("Column index exceeds column count %lld > %d", static_cast<long long>(col), m.Cols()));
  if (col < 0) throw EKalvoRangeError(Format("Column index is less than zero:  %lld < 0", static_cast<long long>(col)));
  const auto c = static_cast<int32_t>(col);
  TKal& r = ResultKal(n);
  TKalvoTemp<TVec> column;
  if (RangeLength(range) == 2) {
    const TRangeBounds b = RangeBounds(range, m.Rows());
    column->GetCol(m, b.First, c, b.Count());
    r.Size(b.Count(), 1, m.Complex());
    r.Copy(*column, 0, 0, b.Count());
    return;
  }
  const TRangeWalk w = RangeWalk(range);
  // A downward range walks from its start; any other takes the rows upwards.
  const bool down = w.Final < w.Start && w.SignedStep < 0;
  if (!w.Inside(m.Rows(), down))
    throw EKalvoRangeError(Format("Index range exceeds row count %d + %d > %d", w.Lo, w.Count, m.Rows()));
  r.Size(w.Count, 1, m.Complex());
  for (int32_t i = 0; i < w.Count; ++i) {
    const int64_t k = (down ? w.Signed(i) : w.Ascending(i)) * m.Cols() + c;
    if (m.Complex())
      r.CValues()[i] = m.CValues()[k];
    else
      r.Values()[i] = m.Values()[k];
  }
}

/// A block.
void SelectMRR(N n) {
  const TKal& m = ArgKal(n, 0);
  const TValueRec &rows = *n->Args[1], &cols = *n->Args[2];
  if (RangeLength(rows) == 3 || RangeLength(cols) == 3) RaiseKalvoError("colon: range x:y:z not supported on matrices");
  const TRangeBounds rb = RangeBounds(rows, m.Rows()), cb = RangeBounds(cols, m.Cols());
  TKal& r = ResultKal(n);
  r.Size(rb.Count(), cb.Count(), m.Complex());
  r.CopyBlock(m, rb.First, cb.First, 0, 0, rb.Count(), cb.Count(), false);
}

/// Types the result, then stores and runs Body.
void Install(N n, int ResultType, TExprFunc Body, int Operands) {
  SetResultType(n, ResultType);
  InstallBody(n, Body, Operands);
}

bool Complex(N n, int I) { return ObjectOf(*n->Args[static_cast<size_t>(I)]).Complex(); }

}  // namespace

void SelectCallback(TExprRec* Node) {
  if (Node->ArgCount >= 2) PrepareIndex(Node, 1);
  const int t1 = TypeOf(Node, 0), t2 = TypeOf(Node, 1);
  if (t1 == vtVector || t1 == vtMatrix) {
    const bool vec = t1 == vtVector;
    const int element = Complex(Node, 0) ? vtComplex : vtDouble;
    switch (t2) {
      case vtDouble: return Install(Node, element, vec ? SelectVD : SelectMD, 2);
      case vtRange:
        if (!vec) return Install(Node, vtVector, SelectMR, 2);
        return Install(Node, vtVector, OperandWrittenLater(Node) ? SelectVR<false> : SelectVR<true>, 2);
      case vtVector: return Install(Node, vec ? vtVector : vtMatrix, vec ? SelectVV : SelectMV, 2);
      case vtMatrix:
        if (!vec) return Install(Node, vtVector, SelectMM, 2);
        break;
      default: break;
    }
  }
  if (t1 == vtUndefined || t2 == vtUndefined) throw EKalParseError("Unrecognized function or undefined variable!");
  throw EKalParseError("Unsupported value types: " + Node->Word->Name + " ( " + ValueTypeName(t1) + " , " +
                       ValueTypeName(t2) + ")");
}

void SubmatrixCallback(TExprRec* Node) {
  PrepareIndex(Node, 1);
  PrepareIndex(Node, 2);
  const int t1 = TypeOf(Node, 0), t2 = TypeOf(Node, 1), t3 = TypeOf(Node, 2);
  auto refuse = [&] { RaiseUnsupported(Node, {t1, t2, t3}); };
  if (t1 == vtUndefined || t2 == vtUndefined || t3 == vtUndefined || t1 != vtMatrix) refuse();
  TExprFunc body = nullptr;
  if (t2 == vtDouble && t3 == vtDouble) body = SelectMDD;
  if (t2 == vtDouble && t3 == vtRange) body = SelectMDR;
  if (t2 == vtRange && t3 == vtDouble) body = SelectMRD;
  if (t2 == vtRange && t3 == vtRange) body = SelectMRR;
  if (!body) refuse();
  const int result = body == SelectMDD ? (Complex(Node, 0) ? vtComplex : vtDouble) : vtMatrix;
  Install(Node, result, body, 3);
}

}  // namespace kalvo
