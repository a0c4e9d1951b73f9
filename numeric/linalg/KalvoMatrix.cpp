// TKal: element and block access, transposition, diagonals, rows and columns, outer and
// element-wise products, norms and the detection of the matrix type.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kernels/MatrixKernels.h"
#include "kernels/VectorKernels.h"
#include "numeric/Kalvo.h"
#include "numeric/elementwise/KalvoFrame.h"
#include "platform/lapack/Lapack.h"
#include "platform/prims/Complex.h"
#include "platform/prims/Move.h"
#include "platform/prims/Stats.h"
#include "platform/rtl/StringList.h"

namespace kalvo {

using frame::KCplx;

namespace {

/// Dst (Cols × Rows, row length DstStride) := transpose of the Rows × Cols block at Src.
void TransposeValues(const TKal& Src, const TSample* SrcStart, TSample* DstStart, int32_t Rows, int32_t Cols,
                     int32_t DstStride) {
  // SrcStart may point inside Src: Src itself supplies only the element kind and the source row
  // length. CopyBlock relies on this to transpose a block from the middle of a matrix.
  if (Rows <= 0 || Cols <= 0) return;
  if (Src.Complex())
    TransposeMatrixc_s(reinterpret_cast<const TKernelCplx*>(SrcStart), reinterpret_cast<TKernelCplx*>(DstStart), Rows,
                       Cols, Src.Cols(), DstStride);
  else
    TransposeMatrix_s(SrcStart, DstStart, Rows, Cols, Src.Cols(), DstStride);
}

/// Scatters Count elements of Src to Dst with a stride of Incr elements (complex or real).
void ScatterStrided(const TKalvo& Src, int32_t SrcIndex, TKal& Dst, int64_t DstIndex, int32_t Count, int32_t Incr) {
  if (Count <= 0) return;
  // Dst alone decides how both sides are read, so Src must hold the same kind of elements. Indexes
  // and the stride count elements, so a complex value counts as one.
  if (Dst.Complex())
    vdunpackic_s(Count, KCplx(Src.CValues() + SrcIndex), KCplx(Dst.CValues() + DstIndex), Incr);
  else
    vsunpacki(Count, Src.Values() + SrcIndex, Dst.Values() + DstIndex, Incr);
}

bool IsZero(const TCplx& Z) { return Z.Re == 0 && Z.Im == 0; }

/// Magnitude of element Index of a real or complex matrix, in double precision.
double AbsAt(const TKal& K, int64_t Index) {
  if (!K.Complex()) return std::fabs(double{K.Values()[Index]});
  const TCplx z = K.CValues()[Index];
  // Both parts are widened to double first, so the norms can add many float magnitudes with little
  // rounding loss.
  return std::hypot(double{z.Re}, double{z.Im});
}

}  // namespace

// Changes only the shape and moves no values. The new shape must hold as many elements as the old
// one, and the caller puts the values in the order that shape needs.
void TKal::Reshape(int32_t ARows, int32_t ACols) {
  FRows = ARows;
  FCols = FLeadingCols = ACols;
  FQuadratic = ARows == ACols;
  DoOnSetSize();
}

// ---- Sizing from other objects ----

TKal& TKal::ResizeAndTranspose(const TKal& Src, int32_t NewRows, int32_t NewCols) {
  if (NewRows == 0 && NewCols == 0) {
    Size(0, 0, Src.FComplex, false);
    return *this;
  }
  // Refused whatever ConditionCheck says: sizing Self would free the values it is to read.
  if (&Src == this) throw EKalvoInvalidArgument("TKal.ResizeAndTranspose: Src = Self");
  if (FConditionCheck) {
    if (NewRows < 1) throw EKalvoRangeError("TKal.ResizeAndTranspose: NewRows <= 0");
    if (NewCols < 1) throw EKalvoRangeError("TKal.ResizeAndTranspose: NewCols <= 0");
  }
  // NewRows and NewCols are counted in the orientation of Src, hence the exchange. With a 2 × 3
  // Src, NewRows = 4 and NewCols = 3, Self becomes 3 × 4 and the 2 × 3 overlap lands in its first
  // two columns. This method writes nothing to the other two columns.
  Size(NewCols, NewRows, Src.FComplex, false);
  const int32_t rows = std::min(NewRows, Src.FRows);
  const int32_t cols = std::min(NewCols, Src.FCols);
  TransposeValues(Src, Src.Values(), Values(), rows, cols, FCols);
  return *this;
}

// Fills the matrix row by row from the vector: 12 values with NrRows = 3 give 3 rows of 4. An
// empty vector gives an empty matrix of the same kind, whatever NrRows is.
TKal& TKal::CopyFromVec(const TKalvo& Vec, int32_t NrRows) {
  const int32_t n = Vec.Length();
  if (n == 0) {
    Size(0, 0, Vec.Complex(), false);
    return *this;
  }
  // Refused always for a row count below 1 (it divides nothing) and for the matrix's own values.
  if ((FConditionCheck || NrRows < 1 || &Vec == this) && (NrRows < 1 || n % NrRows != 0))
    RaiseKalvoError("Vec.Length mod NrRows <> 0");
  // Size is avoided here because the values to keep are those of Self. The test above has made
  // sure that NrRows divides n, so the element count stays the same.
  if (&Vec == this) {  // the same values in another shape
    Reshape(NrRows, n / NrRows);
    return *this;
  }
  // With ConditionCheck off the division may leave a remainder, and the values at the end are then
  // not copied: 10 values in 3 rows give a 3 × 3 matrix from the first 9.
  Size(NrRows, n / NrRows, Vec.Complex(), false);
  CopyValues(Vec, 0, 0, FLength);
  return *this;
}

TKal& TKal::Eye(int32_t ARows, int32_t ACols, bool AComplex) {
  Size(ARows, ACols, AComplex, false);
  if (FLength == 0) return *this;
  // All bits zero is the float value 0, so one memset clears real and complex storage alike, and
  // only the ones remain to be written.
  std::memset(Values(), 0, static_cast<size_t>(FloatsOf(FLength)) * sizeof(TSample));
  const int32_t n = std::min(ARows, ACols);
  for (int32_t i = 0; i < n; ++i) {
    if (AComplex)
      *CplxPtr(i, i) = CplxOne;
    else
      *RealPtr(i, i) = 1;
  }
  return *this;
}

// ---- Diagonals, zero blocks, rows and columns ----

TKal& TKal::SetDiag(const TKalvo& Vec, int32_t K) {
  // K selects the diagonal: 0 is the main one, positive values lie above it, negative ones below.
  // Vec may be shorter than the diagonal, and elements it does not reach keep their values. The
  // 64-bit n keeps n + K and n - K from overflowing.
  const int64_t n = Vec.Length();
  if (FConditionCheck) {
    if (n == 0) RaiseKalvoError("Vec.Length = 0");
    if (K >= 0) {
      if (n + K > FCols || n > FRows) RaiseKalvoError("(((n + k) > fCols) or (n > fRows))");
    } else if (n - K > FRows || n > FCols) {
      RaiseKalvoError("(((n - k) > fRows) or (n > fCols))");
    }
    if (Vec.Complex() != FComplex) RaiseKalvoError("Vec.Complex <> Complex");
  }
  // One step along a diagonal is a row plus a column, FCols + 1 elements. In a 4 × 4 matrix K = 1
  // starts at 1 and goes on to 6 and 11, that is (0,1), (1,2), (2,3); K = -1 starts at 4, that is
  // (1,0).
  const int64_t start = K >= 0 ? K : -int64_t{K} * FCols;
  ScatterStrided(Vec, 0, *this, start, static_cast<int32_t>(n), FCols + 1);
  return *this;
}

// ToRow and ToCol are inclusive, so columns 1 to 3 clear three elements per row. A reversed range
// clears nothing when ConditionCheck is off.
TKal& TKal::SetZero(int32_t Row, int32_t Col, int32_t ToRow, int32_t ToCol) {
  if (FConditionCheck) CheckBlockRange(Row, Col, ToRow, ToCol);
  const int32_t count = ToCol - Col + 1;
  if (count <= 0) return *this;
  for (int32_t r = Row; r <= ToRow; ++r) {
    if (FComplex)
      prims::Zero_32fc(prims::AsCplx(CplxPtr(r, Col)), count);
    else
      prims::Zero_32f(RealPtr(r, Col), count);
  }
  return *this;
}

// The target is a run in storage order, not a piece of one row: in a 3 × 4 matrix, five values
// from (0,2) fill the end of row 0 and then (1,0) to (1,2). Hence the check compares the end of
// the run with FLength and not with the row.
TKal& TKal::CopyVec(const TKalvo& Vec, int32_t VecIndex, int32_t Len, int32_t Row, int32_t Col) {
  if (FConditionCheck) {
    if (Vec.Length() == 0) RaiseKalvoError("Vec.Length = 0");
    if (Vec.Complex() != FComplex) RaiseKalvoError("Vec.Complex <> Complex");
    // Negative starts are refused with the range they fall out of.
    if (VecIndex < 0 || int64_t{VecIndex} + Len > Vec.Length()) RaiseKalvoError("(VecIndex+Len-1) > Vec.Length");
    if (Row < 0 || Col < 0 || int64_t{Row} * FCols + Col + Len > FLength)
      RaiseKalvoError("(StartPos +VecIndex + Len) > Kal.Cols*Kal.Rows");
  }
  if (Len > 0) CopyValues(Vec, VecIndex, Row * FCols + Col, Len);
  return *this;
}

// Unlike CopyVec, the run has to stay within one row. A zero Len or an empty matrix returns before
// the checks, so wrong indexes raise no error in that case.
TKal& TKal::SetRow(const TKalvo& Vec, int32_t VecIndex, int32_t Row, int32_t Col, int32_t Len) {
  if (Len == 0 || FLength == 0) return *this;
  if (FConditionCheck) {
    if (FComplex != Vec.Complex()) RaiseKalvoError("Complex <> Vec.Complex");
    if (Row < 0 || Row > FRows - 1) RaiseKalvoError("Row > Rows-1");
    if (Col < 0 || int64_t{Col} + Len > FCols) RaiseKalvoError("(Col + Len) > Cols");
    if (VecIndex < 0 || int64_t{VecIndex} + Len > Vec.Length()) RaiseKalvoError("VecIndex + Len > Vec.Length");
  }
  if (Len > 0) CopyValues(Vec, VecIndex, Row * FCols + Col, Len);
  return *this;
}

// Replaces a whole row, so the vector length must equal Cols exactly.
TKal& TKal::SetRow(const TKalvo& Vec, int32_t Row) {
  if (FLength == 0) return *this;
  if (FConditionCheck) {
    if (Row < 0 || Row > FRows - 1) RaiseKalvoError("Row > Rows");
    if (Vec.Length() != FCols) RaiseKalvoError("Vec.Length <> Cols");
    // A complex vector in a real row (or the reverse) would read past the vector.
    if (FComplex != Vec.Complex()) RaiseKalvoError("Complex <> Vec.Complex");
  }
  CopyValues(Vec, 0, Row * FCols, FCols);
  return *this;
}

TKal& TKal::SetCol(const TKalvo& Vec, int32_t VecIndex, int32_t Row, int32_t Col, int32_t Len) {
  if (Len == 0 || FLength == 0) return *this;
  if (FConditionCheck) {
    if (FComplex != Vec.Complex()) RaiseKalvoError("Complex <> Vec.Complex");
    if (Row < 0 || int64_t{Row} + Len > FRows) RaiseKalvoError("(Row+Len) > Rows");
    if (Col < 0 || Col > FCols - 1) RaiseKalvoError("Col > (Cols-1)");
    if (VecIndex < 0 || int64_t{VecIndex} + Len > Vec.Length()) RaiseKalvoError("VecIndex+ Len > Vec.Length");
  }
  // Elements of one column lie FCols apart. In a 3 × 4 matrix, Row = 1, Col = 2 and Len = 2 write
  // to the indexes 6 and 10.
  ScatterStrided(Vec, VecIndex, *this, int64_t{Row} * FCols + Col, Len, FCols);
  return *this;
}

TKal& TKal::SetCol(const TKalvo& Vec, int32_t Col) {
  if (FLength == 0) return *this;
  if (FConditionCheck) {
    if (Vec.Length() != FRows) RaiseKalvoError("Vec.Length <> Vec.Rows");
    if (Col < 0 || Col > FCols - 1) RaiseKalvoError("Col >= Cols");
    if (FComplex != Vec.Complex()) RaiseKalvoError("Complex <> Vec.Complex");
  }
  ScatterStrided(Vec, 0, *this, Col, FRows, FCols);
  return *this;
}

// ---- Blocks and transposition ----

TKal& TKal::CopyBlock(const TKal& Kal, int32_t KalRow, int32_t KalCol, int32_t Row, int32_t Col, int32_t NrRows,
                      int32_t NrCols, bool Transpose) {
  if (FConditionCheck) {
    if (Kal.FComplex != FComplex) RaiseKalvoError("Kal.Complex <> Complex");
    if (int64_t{KalRow} + NrRows > Kal.FRows) RaiseKalvoError("KalRow + NrRows > Kal.Rows");
    if (int64_t{KalCol} + NrCols > Kal.FCols) RaiseKalvoError("KalCol + NrCols > Kal.Cols");
    // NrRows and NrCols describe the block in Kal. Transposed, a 2 × 5 block needs 5 rows and 2
    // columns here, so the range checks on Self use the exchanged counts.
    const int64_t rowsHere = Transpose ? NrCols : NrRows;
    const int64_t colsHere = Transpose ? NrRows : NrCols;
    if (Row + rowsHere > FRows) RaiseKalvoError("Row + NrRows > Rows");
    if (Col + colsHere > FCols) RaiseKalvoError("Col + NrCols > Cols");
    if (&Kal == this) RaiseKalvoError("Kal = Self");
  }
  if (NrRows <= 0 || NrCols <= 0) return *this;
  if (Transpose) {
    // The addresses are worked out in whole elements and only then passed as TSample pointers;
    // TransposeValues casts them back when Kal is complex.
    const TSample* src = FComplex ? reinterpret_cast<const TSample*>(Kal.CplxPtr(KalRow, KalCol)) : Kal.RealPtr(KalRow, KalCol);
    TSample* dst = FComplex ? reinterpret_cast<TSample*>(CplxPtr(Row, Col)) : RealPtr(Row, Col);
    TransposeValues(Kal, src, dst, NrRows, NrCols, FCols);
  } else {
    // Row by row with moves, so that a block of Self (allowed while ConditionCheck is off) may
    // overlap its target.
    for (int32_t k = 0; k < NrRows; ++k)
      CopyValues(Kal, (KalRow + k) * Kal.FCols + KalCol, (Row + k) * FCols + Col, NrCols);
  }
  return *this;
}

TKal& TKal::Transpose(const TKal& Kal) {
  // This has to come before Size, which would change the very matrix that is to be read.
  if (&Kal == this) throw EKalvoInvalidArgument("Kal = Self");
  Size(Kal.FCols, Kal.FRows, Kal.FComplex, Kal.FIsInteger);
  TransposeValues(Kal, Kal.Values(), Values(), Kal.FRows, Kal.FCols, FCols);
  return *this;
}

// Picks the cheapest way: a square matrix is transposed in place, a single row or column only
// changes its shape, and any other shape goes through a temporary copy.
TKal& TKal::Transpose() {
  if (FRows == FCols) {
    if (FLength == 0) return *this;
    if (FComplex)
      TransposeSquareMatrixc_s(KCplx(CValues()), FRows, FCols);
    else
      TransposeSquareMatrix_s(Values(), FRows, FCols);
  } else if (FRows <= 1 || FCols <= 1) {
    Reshape(FCols, FRows);  // a row or column: the same values in the other shape
  } else {
    // The copy keeps the old shape as well as the values, because Self is reshaped before the
    // values are written back. Reshape is enough, since the element count does not change.
    TKalvoTemp<TKal> copy;
    copy->Size(FRows, FCols, FComplex, FIsInteger);
    copy->CopyValues(*this, 0, 0, FLength);
    Reshape(FCols, FRows);
    TransposeValues(*copy, copy->Values(), Values(), copy->FRows, copy->FCols, FCols);
  }
  return *this;
}

TKal& TKal::Adjungate(const TKal& Kal) {
  if (&Kal == this) RaiseKalvoError("X = Self");
  // Conjugation leaves real values as they are, so the plain transpose is the full result.
  if (!Kal.FComplex) return Transpose(Kal);
  Size(Kal.FCols, Kal.FRows, true, false);
  // An element 1 + 2i at (r, c) arrives as 1 - 2i at (c, r).
  if (FLength > 0) AdjungateMatrixc_s(KCplx(Kal.CValues()), KCplx(CValues()), Kal.FRows, Kal.FCols, Kal.FCols, FCols);
  return *this;
}

TKal& TKal::Adjungate() {
  if (!FComplex) return Transpose();
  if (FLength == 0) {
    Reshape(FCols, FRows);
  } else if (FRows == FCols) {
    AdjungateSquareMatrixc_s(KCplx(CValues()), FRows, FCols);
  } else if (FRows == 1 || FCols == 1) {
    Reshape(FCols, FRows);
    // The order of the values is already right for a row or column, so only the signs of the
    // imaginary parts change.
    prims::Conj_32fc_I(prims::AsCplx(CValues()), FLength);
  } else {
    TKalvoTemp<TKal> copy;
    copy->Size(FRows, FCols, true, false);
    copy->CopyValues(*this, 0, 0, FLength);
    Reshape(FCols, FRows);
    AdjungateMatrixc_s(KCplx(copy->CValues()), KCplx(CValues()), copy->FRows, copy->FCols, copy->FCols, FCols);
  }
  return *this;
}

// ---- Outer and element-wise products ----

TKal& TKal::OuterProduct(const TKalvo& Vec1, const TKalvo& Vec2) {
  const int32_t n1 = Vec1.Length();
  const int32_t n2 = Vec2.Length();
  const bool c1 = Vec1.Complex();
  const bool c2 = Vec2.Complex();
  // Row i is Vec1[i] times all of Vec2, without conjugation: (1, 2) and (3, 4, 5) give the rows 3
  // 4 5 and 6 8 10. One complex vector is enough to make the result complex.
  Size(n1, n2, c1 || c2, false);
  for (int32_t i = 0; i < n1; ++i) {
    if (!c1 && !c2) {
      const TSample a = Vec1.Values()[i];
      const TSample* b = Vec2.Values();
      TSample* row = RealPtr(i, 0);
      for (int32_t j = 0; j < n2; ++j) row[j] = a * b[j];
      continue;
    }
    // A real factor is raised to complex here, so that the inner loop has to distinguish only the
    // kind of Vec2.
    const TCplx a = c1 ? Vec1.CValues()[i] : TCplx{Vec1.Values()[i], 0};
    TCplx* row = CplxPtr(i, 0);
    for (int32_t j = 0; j < n2; ++j) row[j] = c2 ? CplxMul(a, Vec2.CValues()[j]) : CplxMul(a, Vec2.Values()[j]);
  }
  return *this;
}

TKal& TKal::MulElem(const TKal& Kal1, const TKal& Kal2) {
  Mul(Kal1, Kal2);  // sized like Kal1, a matrix
  return *this;
}

// ---- Norms ----

TSample TKal::Norm1() const {
  // Besides giving empty input a defined result, this keeps max_element from being dereferenced on
  // an empty range.
  if (FLength == 0) return nan;
  // One running sum per column lets the matrix be read in storage order. The rows (1, -2) and (3,
  // 4) give the sums 4 and 6, so the norm is 6.
  std::vector<double> sums(static_cast<size_t>(FCols), 0.0);
  for (int32_t r = 0; r < FRows; ++r)
    for (int32_t c = 0; c < FCols; ++c) sums[static_cast<size_t>(c)] += AbsAt(*this, int64_t{r} * FCols + c);
  return static_cast<TSample>(*std::max_element(sums.begin(), sums.end()));
}

TSample TKal::NormInf() const {
  if (FLength == 0) return nan;
  // Magnitudes are not negative, so 0 is a valid start. The rows (1, -2) and (3, 4) give the sums
  // 3 and 7, so the norm is 7.
  double best = 0;
  for (int32_t r = 0; r < FRows; ++r) {
    double sum = 0;
    for (int32_t c = 0; c < FCols; ++c) sum += AbsAt(*this, int64_t{r} * FCols + c);
    // A NaN row makes the norm NaN, as a NaN column does in Norm1.
    if (sum > best || std::isnan(sum)) best = sum;
    if (std::isnan(best)) break;
  }
  return static_cast<TSample>(best);
}

TSample TKal::NormFro() const {
  if (FComplex) return static_cast<TSample>(prims::Norm_L2_32fc64f(prims::AsCplx(CValues()), FLength));
  return prims::Norm_L2_32f(Values(), FLength);
}

// ---- Matrix type ----

TKalType TKal::DetectKalType(bool TestPosDef) {
  // A matrix that is not square returns before FTriangleForm is written, so the form set earlier
  // stays. For a square one the form is a second result, which MulKal reads after the detection.
  if (FRows != FCols) return ktGeneral;
  const int32_t n = FRows;
  auto zero = [this](int32_t r, int32_t c) { return FComplex ? IsZero(GetCplxValue(r, c)) : GetValue(r, c) == 0; };
  // Both tests leave out the diagonal, so a diagonal matrix passes the first one and is recorded
  // as lower. A NaN does not compare equal to zero and so rules out its triangle.
  auto triangleZero = [&](bool Upper) {
    for (int32_t r = 0; r < n; ++r)
      for (int32_t c = Upper ? r + 1 : 0; c < (Upper ? n : r); ++c)
        if (!zero(r, c)) return false;
    return true;
  };
  // A zero upper part makes a lower triangle; otherwise the lower part is tested.
  FTriangleForm = tfLower;
  bool triangle = triangleZero(true);
  if (!triangle) {
    // The form stays upper even if the second test fails too. A full symmetric matrix is thus
    // recorded as upper, which suits it because both of its triangles are stored.
    FTriangleForm = tfUpper;
    triangle = triangleZero(false);
  }
  // Only a fallback: symmetry found below takes precedence, so a real diagonal matrix is reported
  // as symmetric and not as a triangle.
  const TKalType candidate = triangle ? ktTriangle : ktGeneral;

  // Both properties are assumed and then disproved pair by pair; the outer loop ends once neither
  // can hold. For real data hermitian starts as false, so symmetric alone decides.
  bool symmetric = true;
  bool hermitian = FComplex;
  for (int32_t r = 0; r < n && (symmetric || hermitian); ++r) {
    for (int32_t c = r; c < n; ++c) {
      if (!FComplex) {
        if (c > r && GetValue(r, c) != GetValue(c, r)) symmetric = false;
        continue;
      }
      // The pair 1 + 2i and 1 - 2i rules out symmetric but keeps hermitian; two equal values 1 +
      // 2i do the opposite.
      const TCplx a = GetCplxValue(r, c);
      const TCplx b = GetCplxValue(c, r);
      if (c > r && !CplxEqual(a, b)) symmetric = false;
      // The diagonal of a Hermitian matrix is real: it is tested too.
      if (!CplxEqual(a, CplxConj(b))) hermitian = false;
    }
  }

  // Only a real symmetric or a complex Hermitian matrix can be positive definite.
  bool posDef = false;
  if (TestPosDef && n > 0 && (FComplex ? hermitian : symmetric)) {
    // The Cholesky routines overwrite their input, so the trial runs on a copy.
    TKalvoTemp<TKal> copy;
    copy->Transpose(*this);  // read column by column: the matrix itself
    // The letter is not exchanged, because the copy is already laid out by columns.
    const char uplo = FTriangleForm == tfUpper ? 'U' : 'L';
    int32_t info = 0;
    if (FComplex)
      cpotrf(uplo, n, copy->CValues(), n, info);
    else
      spotrf(uplo, n, copy->Values(), n, info);
    // The factorization completes with info = 0 only if it meets positive pivots throughout; a
    // positive info names the step where it failed.
    posDef = info == 0;
    // A failed trial is an answer here, not an error, so no code from it stays in the matrix.
    FSolveInfo = 0;
  }

  if (!FComplex) {
    if (symmetric) return posDef ? ktSymmPosDef : ktSymmetric;
    return candidate;
  }
  if (hermitian) return posDef ? ktHermPosDef : ktHermitian;
  // Reached by complex matrices that equal their plain transpose but are not Hermitian; positive
  // definiteness was not tested for them.
  if (symmetric) return ktSymmetric;
  return candidate;
}

// ---- Text helper ----

int32_t StringColumnCount(const TStringList& List, int32_t Row, const std::string& Delimiter) {
  if (Row > List.Count() - 1) RaiseKalvoError("Row > AList.Count-1");
  const std::string& line = List.Strings(Row);
  // Items are one more than the delimiters between them, so an empty line still counts as one
  // column.
  int32_t count = 1;
  // An empty delimiter would be found at the same position again and again, and the loop below
  // would not end.
  if (Delimiter.empty()) return count;
  // The search goes on behind each match. For "a;b;;c;" and ";" the matches are at 1, 3, 4 and 6;
  // the last one ends the line, so the count is 4, including the empty item between the two
  // adjacent delimiters.
  for (size_t p = line.find(Delimiter); p != std::string::npos; p = line.find(Delimiter, p + Delimiter.size()))
    if (p + Delimiter.size() < line.size()) ++count;  // a delimiter that ends the line opens no item
  return count;
}

}  // namespace kalvo
