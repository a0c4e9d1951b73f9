// TKal: storage, sizing, reshaping, views, reset and assignment of the matrix.
#include <algorithm>

#include "kernels/MatrixKernels.h"
#include "numeric/Kalvo.h"

namespace kalvo {

TKal::TKal() { FConditionCheck = KalConditionCheckDefault; }

TKal::~TKal() {
  // Leaves a view here rather than through SetFullRange, so no size event comes from a matrix that
  // is being destroyed.
  LeaveSubRange();
  FRows = FCols = FLength = 0;
  FComplex = false;
}

void TKal::DeclareProperties(TPropertyBuilder<TKal>& P) {
  // A matrix is sized by Rows and Cols; its Length is not stored, and a stored one (which could
  // only be refused, because it comes before Rows and Cols) is passed over.
  P.Int("Length", &TKal::Length, [](TKal&, int32_t) {}).Stored(false);
  P.Bool("AutoKalType", &TKal::AutoKalType, &TKal::SetAutoKalType, false);
  P.Enum("Balance", &TKal::Balance, &TKal::SetBalance, btFull);
  // The function gives the element count that a new Cols would bring, in 64 bits: 100000 columns
  // on 50000 rows make 5000000000, beyond an int32_t. While Rows is still 0 it gives 0, and the
  // Rows property then yields the full count.
  P.Int("Cols", &TKal::Cols, &TKal::SetCols, 0).SizesStorage([](TKal& M, int64_t V) { return V * M.Rows(); });
  P.Enum("ConditionNumber", &TKal::ConditionNumber, &TKal::SetConditionNumber, cnNone);
  P.Enum("EigGenType", &TKal::EigGenType, &TKal::SetEigGenType, etAzBz);
  P.Bool("RefineSolution", &TKal::RefineSolution, &TKal::SetRefineSolution, false);
  P.Int("Rows", &TKal::Rows, &TKal::SetRows, 0).SizesStorage([](TKal& M, int64_t V) { return V * M.Cols(); });
  P.Int("LeadingCols", &TKal::LeadingCols, &TKal::SetLeadingCols)  // writes through the Cols setter
      .SizesStorage([](TKal& M, int64_t V) { return V * M.Rows(); });
  P.Int("SuperDiag", &TKal::SuperDiag, &TKal::SetSuperDiag, 0);
  P.Int("SubDiag", &TKal::SubDiag, &TKal::SetSubDiag, 0);
  P.Enum("TriangleForm", &TKal::TriangleForm, &TKal::SetTriangleForm, tfUpper);
  P.Bool("TriangleUnit", &TKal::TriangleUnit, &TKal::SetTriangleUnit, false);
}

void TKal::Size(int32_t ARows, int32_t ACols, bool AComplex, bool AIsInteger) {
  FIsInteger = AIsInteger;
  // An unchanged shape ends here: no allocation, no size event, and no refusal on a view. The
  // integer flag is set above so that it is updated even then.
  if (ARows == FRows && ACols == FCols && AComplex == FComplex) return;
  if (ARows < 0 || ACols < 0) RaiseKalvoError("SetActualSize: Value < 0");
  // Multiplied in 64 bits, so that 70000 × 70000 reaches the limit check as 4900000000 instead of
  // wrapping.
  const int64_t count = int64_t{ARows} * ACols;
  if (count > MaxElements) RaiseKalvoError("Out of memory! Attempted to allocate over 2GB!");
  // A view has no storage of its own to size.
  if (FIsSubRange) RaiseKalvoError("IsSubRange = True!");
  try {
    // A complex element takes two floats: 3 × 4 complex asks for 24. The new shape is recorded
    // only once the storage is there.
    SizeStorage(AComplex ? 2 * count : count);
  } catch (const EOutOfMemory&) {
    FRows = FCols = FLeadingCols = 0;
    FQuadratic = true;
    throw;
  }
  FComplex = AComplex;
  FLength = static_cast<int32_t>(count);
  FRows = ARows;
  FCols = ACols;
  FLeadingCols = ACols;
  WriteHeaderCount();
  FQuadratic = ARows == ACols;
  // Comes last, so that whatever reacts to the event finds the new shape complete.
  DoOnSetSize();
}

void TKal::Size(const TKalvo& Src, bool AComplex) {
  if (const auto* kal = dynamic_cast<const TKal*>(&Src)) {
    Size(kal->FRows, kal->FCols, AComplex, kal->FIsInteger);
    return;
  }
  // A vector has no rows or columns to copy, so the matrix keeps its own shape and the lengths
  // must agree: 12 elements fit a 3 × 4 matrix.
  if (Src.Length() != FLength)
    throw EKalvoInvalidArgument("TKalvo.Size: Initializing matrix with vector having different length!");
  Size(FRows, FCols, AComplex, Src.IsInteger());
}

void TKal::SetLength(int32_t Value) {
  if (Value != FLength) throw EKalvoInvalidArgument("TKal: Length can not be set. Use Size!");
}

// Runs with FComplex already switched and reinterprets the same floats: 3 × 4 real becomes 3 × 2
// complex, and back. An odd column count rounds down, so 3 × 5 real also becomes 3 × 2 complex,
// with three floats beyond its length.
void TKal::DoSetComplex() {
  FCols = FComplex ? FCols / 2 : 2 * FCols;
  FLeadingCols = FCols;
  FLength = FRows * FCols;
  FQuadratic = FRows == FCols;
  WriteHeaderCount();
  DoOnSetSize();
}

void TKal::Resize(int32_t ARows, int32_t ACols) {
  if (ARows == FRows && ACols == FCols) return;
  // Handled before the range checks, which would refuse 0 × 0.
  if (ARows == 0 && ACols == 0) {
    Size(0, 0, FComplex, false);
    return;
  }
  if (FConditionCheck) {
    if (ARows < 1) throw EKalvoRangeError("Kal.Resize: Row <= 0");
    if (ACols < 1) throw EKalvoRangeError("Kal.Resize: Col <= 0");
  }
  const int32_t oldRows = FRows;
  const int32_t oldCols = FCols;
  if (FLength == 0) {
    Size(ARows, ACols, FComplex, FIsInteger);
    return;
  }
  // The values go through a temporary, because the new size may need a new block. The matrix
  // stays complex or real: its values are kept.
  TKalvoTemp<TKal> keep;
  keep->Size(oldRows, oldCols, FComplex, FIsInteger);
  keep->CopyValues(*this, 0, 0, FLength);
  Size(ARows, ACols, FComplex, FIsInteger);
  // Only the overlap is copied. From 3 × 4 to 2 × 6 that is 2 rows of 4 columns, read with a row
  // step of 4 and written with a row step of 6.
  const int32_t rows = std::min(ARows, oldRows);
  const int32_t cols = std::min(ACols, oldCols);
  if (FComplex)
    ResizeMatrixc_s(reinterpret_cast<const TKernelCplx*>(keep->CValues()), reinterpret_cast<TKernelCplx*>(CValues()),
                    rows, cols, oldCols, FCols);
  else
    ResizeMatrix_s(keep->Values(), Values(), rows, cols, oldCols, FCols);
}

void TKal::Clear() { Size(0, 0, false, false); }

void TKal::Reset() {
  // The view has to be left first, because Size refuses to change the shape of one.
  if (FIsSubRange) SetFullRange();
  FTriangleForm = tfUpper;
  FConditionNumber = cnNone;
  FBalance = btFull;
  FConditionCheck = KalConditionCheckDefault;
  FAutoKalType = false;
  FSolveErrorText.clear();
  FEigGenType = etAzBz;
  FRefineSolution = false;
  FTriangleUnit = false;
  Size(0, 0);
  FComplex = false;
  FIsInteger = false;
  TDenseKalvo::Reset();
}

void TKal::Assign(TPersistent* Source) {
  if (Source == this) throw EKalvoInvalidArgument("TKal.Assign: Src = Self");
  TDenseKalvo::Assign(Source);
  const auto* src = dynamic_cast<const TKal*>(Source);
  // A source that is not a matrix gets only the base class's assignment.
  if (!src) return;
  Size(*src);
  if (AssignCopiesValuesDefault) CopyValues(*src, 0, 0, FLength);
  FQuadratic = src->FQuadratic;
  FAutoKalType = src->FAutoKalType;
  FEigGenType = src->FEigGenType;
  FBalance = src->FBalance;
  FConditionNumber = src->FConditionNumber;
  FRCond = src->FRCond;
  FRefineSolution = src->FRefineSolution;
  FTriangleForm = src->FTriangleForm;
  FTriangleUnit = src->FTriangleUnit;
  FSuperDiag = src->FSuperDiag;
  FSubDiag = src->FSubDiag;
}

void TKal::SetSubRange(int32_t Index, int32_t Len) {
  uint8_t* start = OwnSubRangeStart(Index, Len);
  // Saved only on entry from the full matrix. Moving from one view to another must not replace the
  // saved 3 × 4, say, with the 1 × Len of the first view.
  if (!FIsSubRange) {
    FSavedRows = FRows;
    FSavedCols = FCols;
  }
  EnterSubRange(start, Len, FComplex);
  FRows = 1;
  FCols = FLeadingCols = Len;
  FQuadratic = Len == 1;
  DoOnSetSize();
}

void TKal::SetFullRange() {
  // Without a view the saved sizes mean nothing, so the shape stays and no event is raised.
  if (!LeaveSubRange()) return;
  FRows = FSavedRows;
  FCols = FLeadingCols = FSavedCols;
  FQuadratic = FRows == FCols;
  DoOnSetSize();
}

void TKal::SetRefineSolution(bool Value) {
  // Both error values belong to an earlier solution, so they are cleared even when the setting
  // does not change.
  FRefineSolution = Value;
  FForwardError = 0;
  FBackwardError = 0;
}

void* TKal::GetCacheMemory() { return FPool ? FPool->KalBuffer(FBufferIndex) : nullptr; }

int32_t TKal::GetCacheLength() const { return FPool ? FPool->KalCache().Length() : 0; }

void TKal::FreeToCache() {
  // FreeIt is given a pointer variable, which this is not. The matrix must not be used after the
  // call.
  TKal* self = this;
  FreeIt(self);
}

}  // namespace kalvo
