// Vector operations on parts of matrices and on plain arrays: columns, rows and diagonals,
// differences, ramps, filling from arrays, resizing from a source, the matrix row flip and block
// check, and the small support routines of other units.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "kernels/VectorKernels.h"
#include "numeric/Kalvo.h"
#include "numeric/elementwise/KalvoFrame.h"
#include "numeric/vecops/KalvoVecOpsCommon.h"
#include "platform/lapack/Lapack.h"
#include "platform/prims/Arith.h"
#include "platform/prims/Move.h"
#include "platform/prims/Stats.h"

namespace kalvo {

using frame::CopyKernel;
using frame::KCplx;
using frame::KCplxAt;

namespace {

// Self := Count elements of Kal from element First, Stride elements apart (Self sized).
void GatherStrided(TVec& Self, const TKal& Kal, int64_t First, int32_t Stride, int32_t Count) {
  // Size runs before any pointer into Self is taken, since it sets both the length and the kind
  // that the pack kernels below write to. A count of zero or less stops after the sizing.
  Self.Size(Count, Kal.Complex());
  if (Count <= 0) return;
  if (Kal.Complex())
    vdpackic_s(Count, KCplx(Kal.CValues() + First), Stride, KCplxAt(Self));
  else
    vspacki(Count, Kal.Values() + First, Stride, Self.Values());
}

// Self keeps its length and kind, so callers must make sure it is complex first; both Ramp
// overloads test FComplex before coming here.
void ComplexRamp(TVec& Self, const TCplx& Offset, const TCplx& Step) {
  const TKernelCplx offset{Offset.Re, Offset.Im};
  const TKernelCplx step{Step.Re, Step.Im};
  if (Self.Length() > 0) Rampc_s(KCplxAt(Self), Self.Length(), &offset, &step);
}

// Euclidean norm of the values as a single; NaN when empty.
TSample NormL2Single(const TKalvo& Vec) {
  // Rms and SumOfSquares pass this NaN on, so an empty vector gives NaN from both instead of 0.
  if (Vec.Length() == 0) return nan;
  if (Vec.Complex()) return static_cast<TSample>(prims::Norm_L2_32fc64f(prims::AsCplx(Vec.CValues()), Vec.Length()));
  return prims::Norm_L2_32f(Vec.Values(), Vec.Length());
}

}  // namespace

// ---- Matrix parts ----

TVec& TVec::GetCol(const TKal& Kal, int32_t Row, int32_t Col, int32_t Len) {
  // Row + Len is formed in 64 bits so that a large Len cannot wrap past the test. With 5 rows, Row
  // 2 and Len 3 just fit. A negative Len slips through the row test and is caught by its own
  // check.
  if (FConditionCheck) {
    if (Col < 0 || Col >= Kal.Cols())
      throw EKalvoRangeError(Format("TVec.GetCol: Col out of range. (Col: %d, Cols: %d)", Col, Kal.Cols()));
    if (Row < 0 || int64_t{Row} + Len > Kal.Rows())
      throw EKalvoRangeError(
          Format("TVec.GetCol: Row out of range (Row: %d, Len: %d, Rows: %d)", Row, Len, Kal.Rows()));
    if (Len < 0) throw EKalvoRangeError(Format("TVec.GetCol: Invalid Length (Len: %d)", Len));
  }
  // A column is read with a step of one full stored row. With LeadingCols 4, Row 2 and Col 1 the
  // elements are 9, 13, 17 and so on.
  GatherStrided(*this, Kal, int64_t{Row} * Kal.LeadingCols() + Col, Kal.LeadingCols(), Len);
  return *this;
}

TVec& TVec::GetRow(const TKal& Kal, int32_t Row) {
  if (FConditionCheck && (Row < 0 || Row >= Kal.Rows()))
    throw EKalvoRangeError(Format("TVec.GetRow: Row out of range. (Row: %d, Rows: %d)", Row, Kal.Rows()));
  Size(Kal.Cols(), Kal.Complex());
  // CopyKernel takes the destination index before the source index: element 0 of Self receives the
  // start of the row.
  CopyKernel(Kal, *this, Kal.Cols(), 0, Row * Kal.LeadingCols());
  return *this;
}

// Unlike the whole-row overload, this one writes Len elements into Self from Index on and leaves
// its length, its kind and the other elements as they are. That is why a differing kind is refused
// here rather than adopted.
TVec& TVec::GetRow(const TKal& Kal, int32_t Row, int32_t Col, int32_t Index, int32_t Len) {
  CheckRange(Index, Len);
  if (FConditionCheck) {
    if (Row < 0 || Row >= Kal.Rows())
      throw EKalvoRangeError(Format("TVec.GetRow: Row out of range. (Row: %d, Rows: %d)", Row, Kal.Rows()));
    if (Col < 0 || int64_t{Col} + Len > Kal.Cols())
      throw EKalvoRangeError(
          Format("TVec.GetRow: Col/Len out of range (Col: %d, Len: %d, Cols: %d)", Col, Len, Kal.Cols()));
    if (FComplex != Kal.Complex()) throw EKalvoInvalidArgument("TVec.GetRow: Complex <> Kal.Complex");
  }
  CopyKernel(Kal, *this, Len, Index, Row * Kal.LeadingCols() + Col);
  return *this;
}

TVec& TVec::Diag(const TKal& Kal, int32_t K) {
  // An empty matrix accepts whatever K is given and yields an empty vector of the matrix's kind;
  // the range error below is for matrices that hold elements.
  if (Kal.Length() == 0) {
    Size(0, Kal.Complex());
    return *this;
  }
  const int32_t rows = Kal.Rows();
  const int32_t cols = Kal.Cols();
  // K <= 0 picks a diagonal at or below the main one, K > 0 one above it. For 3 rows and 4
  // columns, K = -1 gives min(4, 2) = 2 elements and K = 1 gives min(3, 3) = 3, while K = -3 gives
  // 0 and is refused.
  const int64_t count = K <= 0 ? std::min<int64_t>(cols, int64_t{rows} + K) : std::min<int64_t>(int64_t{cols} - K, rows);
  if (count <= 0) throw EKalvoInvalidArgument("TVec.Diag: k out of range");
  const int64_t first = K <= 0 ? -int64_t{K} * Kal.LeadingCols() : K;
  // A step of LeadingCols + 1 goes one row down and one column right. The start is column 0 of row
  // -K, or column K of row 0.
  GatherStrided(*this, Kal, first, Kal.LeadingCols() + 1, static_cast<int32_t>(count));
  return *this;
}

// ---- Differences and ramps ----

TVec& TVec::Difference(const TKalvo& Vec, int32_t Lag) {
  if (&Vec == this) throw EKalvoInvalidArgument("TVec.Difference: Self = Vec");
  // A negative lag would read in front of Vec.
  if (Lag < 0) throw EKalvoInvalidArgument("TVec.Difference: Lag < 0");
  // Elements Lag apart are paired, so the result is Lag shorter: length 5 with Lag 2 pairs 2 with
  // 0, 3 with 1 and 4 with 2. A Lag of at least the length gives an empty result, not an error.
  const int32_t count = std::max(Vec.Length() - Lag, 0);
  Size(count, Vec.Complex());
  if (count == 0) return *this;
  if (FComplex)
    prims::Sub_32fc(prims::AsCplx(Vec.CplxPtr(Lag)), prims::AsCplx(Vec.CValues()), prims::AsCplx(CValues()), count);
  else
    prims::Sub_32f(Vec.RealPtr(Lag), Vec.Values(), Values(), count);
  return *this;
}

TVec& TVec::Ramp() { return Ramp(0.0f, 1.0f); }

// The ramp fills Self at its present length and kind; a complex Self gets zero imaginary parts
// through the zero parts of both arguments.
TVec& TVec::Ramp(TSample Offset, TSample Step) {
  if (FComplex)
    ComplexRamp(*this, {Offset, 0}, {Step, 0});
  else
    prims::VectorSlope_32f(Values(), FLength, Offset, Step);
  return *this;
}

TVec& TVec::Ramp(const TCplx& Offset, const TCplx& Step) {
  // This test does not depend on FConditionCheck, because a real Self has no place for the
  // imaginary parts.
  if (!FComplex) throw EKalvoInvalidArgument("TVec.Ramp: Self is not Complex");
  ComplexRamp(*this, Offset, Step);
  return *this;
}

TVec& TVec::Ramp(const TCplx& Offset, TSample Step) { return Ramp(Offset, TCplx{Step, 0}); }

// ---- Resizing and filling ----

TVec& TVec::Resize(const TKalvo& Src, int32_t Len, bool ZeroIt) {
  // The path below sizes Self before it reads Src, so Self as its own source goes to the in-place
  // overload.
  if (&Src == this) {
    Resize(Len, ZeroIt);
    return *this;
  }
  Size(Len, Src.Complex(), Src.IsInteger());
  const int32_t kept = std::min(Len, Src.Length());
  CopyKernel(Src, *this, kept, 0, 0);
  // Offset and count are in floats, not elements. A complex Src of 3 resized to 5 keeps 3, so
  // zeros start at float 6 and cover 4 floats. Without ZeroIt the tail is not written here.
  if (ZeroIt && Len > kept) prims::Zero_32f(RealPtr(static_cast<int32_t>(FloatsOf(kept))), static_cast<int32_t>(FloatsOf(Len - kept)));
  return *this;
}

TVec& TVec::SetIt(bool AComplex, std::span<const TSample> Values) {
  const auto count = static_cast<int32_t>(Values.size());
  if (AComplex && count % 2 != 0)
    throw EKalvoInvalidArgument(Format("TVec.SetIt: Length of array should be even for complex vector: %d", count));
  // Self is sized as real so that count means floats during the copy; SetComplex then views the
  // same floats as pairs. Six values become three complex elements, which is why an odd count is
  // refused above.
  Size(count, false);
  prims::Copy_32f(Values.data(), this->Values(), count);
  SetComplex(AComplex);
  return *this;
}

TVec& TVec::SetIt(std::span<const TCplx> Values) {
  const auto count = static_cast<int32_t>(Values.size());
  Size(count, true);
  prims::Copy_32fc(prims::AsCplx(Values.data()), prims::AsCplx(CValues()), count);
  return *this;
}

TKal& TKal::SetIt(int32_t ARows, int32_t ACols, bool AComplex, std::span<const TSample> Values) {
  const int64_t floats = int64_t{ARows} * ACols * (AComplex ? 2 : 1);
  if (FConditionCheck) {
    if (ARows < 0 || ACols < 0) throw EKalvoInvalidArgument("(ARows < 0) or (ACols < 0)");
    if (floats != static_cast<int64_t>(Values.size()))
      throw EKalvoInvalidArgument("Matrix size does not match array length!");
  }
  // The columns are doubled while the matrix is still real, then SetComplex pairs them up: a
  // complex 2 x 3 matrix is filled as 2 x 6 floats.
  Size(ARows, AComplex ? 2 * ACols : ACols, false, false);
  // Never past the end of the array, whatever the checks let through.
  const auto copied = static_cast<int32_t>(std::min<int64_t>(floats, static_cast<int64_t>(Values.size())));
  prims::Copy_32f(Values.data(), this->Values(), copied);
  SetComplex(AComplex);
  return *this;
}

// ---- Matrix row flip and block check ----

TKal& TKal::FlipLeftRight(const TKal& SrcKal) {
  if (&SrcKal == this) RaiseKalvoError("Self = SrcKal");
  Size(SrcKal);
  for (int32_t r = 0; r < FRows; ++r) {
    // One offset serves both matrices, which relies on Size(SrcKal) giving Self the same row
    // stride as the source.
    const int64_t row = int64_t{r} * FLeadingCols;
    if (FComplex)
      Reverse_s(KCplx(SrcKal.CValues() + row), KCplx(CValues() + row), FCols);
    else
      prims::Flip_32f(SrcKal.Values() + row, Values() + row, FCols);
  }
  return *this;
}

// Both corners are inclusive, so a single element has Row = ToRow and Col = ToCol. The first three
// tests leave ToRow and ToCol at zero or above, and the last two then need to look at the upper
// bounds alone.
void TKal::CheckBlockRange(int32_t Row, int32_t Col, int32_t ToRow, int32_t ToCol) const {
  if (Row < 0 || Col < 0) throw EKalvoRangeError("(Row < 0) or (Col < 0)");
  if (Row > ToRow) throw EKalvoRangeError("Row > ToRow");
  if (Col > ToCol) throw EKalvoRangeError("Col > ToCol");
  if (ToRow >= FRows) throw EKalvoRangeError("ToRows >= Rows");
  if (ToCol >= FCols) throw EKalvoRangeError("ToCols >= Cols");
}

// ---- Support routines ----

TSample Rms(const TKalvo& Vec) {
  // The norm is rounded to single before it is squared.
  const double norm = NormL2Single(Vec);
  // For the values 3 and 4 the norm is 5 and the result is the root of 25 / 2, about 3.54. Length
  // counts complex elements, so a complex vector gives the root of the mean squared magnitude.
  return static_cast<TSample>(std::sqrt(norm * norm / Vec.Length()));
}

// The sum is the square of a norm already rounded to single, so its last digits can differ from a
// directly added sum.
TSample SumOfSquares(const TKalvo& Vec) {
  const double norm = NormL2Single(Vec);
  return static_cast<TSample>(norm * norm);
}

void SplitWork(TVec& Vec, int32_t N1, int32_t N2, int32_t N3, int32_t N4, TSample*& P1, TSample*& P2, TSample*& P3,
               TSample*& P4) {
  // One allocation is cut into four adjacent pieces owned by Vec, so the pointers hold just as
  // long as Vec keeps this storage. Lengths 4, 2, 3 and 1 take 10 floats, with P2 at 4, P3 at 6
  // and P4 at 9.
  Vec.Size(N1 + N2 + N3 + N4);
  P1 = Vec.Values();
  P2 = P1 + N1;
  P3 = P2 + N2;
  P4 = P3 + N3;
}

}  // namespace kalvo
