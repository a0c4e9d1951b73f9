// TKalvo: range checks of ranged operations and sub-range views.
#include "numeric/storage/AbstractKalvo.h"

namespace kalvo {

// Lets an object show a window of memory as its whole value array, and raises the errors for bad
// ranges. OwnSubRangeStart checks a window on the object's own values and returns its address, the
// kind of start EnterSubRange switches to. LeaveSubRange brings back the full range.
void TKalvo::RangeError(int32_t Index, int32_t Len) const {
  throw EKalvoRangeError("Self params out of range: Index: " + IntToStr(Index) + ", Len: " + IntToStr(Len) +
                         ",Length: " + IntToStr(FLength));
}

void TKalvo::SameObjectError() { throw EKalvoInvalidArgument("Invalid params: X is equal to Self"); }

void TKalvo::SourceRangeError(int32_t XIndex, int32_t Len, int32_t XLength) {
  throw EKalvoRangeError("X params out of range: XIndex: " + IntToStr(XIndex) + ", Len: " + IntToStr(Len) +
                         ",Length: " + IntToStr(XLength));
}

void TKalvo::EnterSubRange(uint8_t* Start, int32_t Len, bool AComplex) {
  // Only the first entry saves the settings, so going from view to view still restores the full
  // range in one leave.
  if (!FIsSubRange) {
    FSavedCapacity = FCapacity;
    FSavedLength = FLength;
    FSavedComplex = FComplex;
  }
  FComplex = AComplex;
  FValueStart = Start;
  // The header pointer is derived from FValueStart, so this must follow each change of it.
  UpdateValuePointers();
  FCapacity = Len;
  FLength = Len;
  FIsSubRange = true;
}

bool TKalvo::LeaveSubRange() {
  if (!FIsSubRange) return false;
  // Recomputed from the block, not saved on entry, because DetachFromPool may move the values
  // while a view is active.
  FValueStart = GetValuesStart();
  UpdateValuePointers();
  FCapacity = FSavedCapacity;
  FLength = FSavedLength;
  FComplex = FSavedComplex;
  FIsSubRange = false;
  FSubRangeEnabled = true;
  return true;
}

uint8_t* TKalvo::OwnSubRangeStart(int32_t Index, int32_t& Len) {
  if (!FSubRangeEnabled) RaiseKalvoError("Subrange is blocked!");
  if (Len == -1) Len = FLength - Index;
  // Summed in 64 bits, so a large Index plus Len cannot wrap and pass the checks.
  const int64_t end = int64_t{Index} + Len;
  const bool negative = Index < 0 || Len < 0;
  if (!FIsSubRange) {
    if (negative || end > FLength)
      throw EKalvoRangeError(Format("Self params out of range: Index: %d, Len: %d, Length: %d", Index, Len, FLength));
  } else if (FComplex == FSavedComplex) {
    // Within a view, Index still counts from the start of the full values, so the new range may
    // lie outside the current view.
    if (negative || end > FSavedLength)
      throw EKalvoRangeError(
          Format("Self params out of range: Index: %d, Len: %d, SavedLength: %d", Index, Len, FSavedLength));
  } else if (FComplex) {
    // A complex view of real values: the range ends at 2·(Index + Len) floats.
    if (negative || 2 * end > FSavedLength)
      throw EKalvoRangeError(Format("Self params out of range: 2*Index: %d, 2*Len: %d, SavedLength: %d",
                                    2 * Index, 2 * Len, FSavedLength));
  } else if (negative || end > 2 * int64_t{FSavedLength}) {
    // A real view of complex values: the saved values hold 2·SavedLength floats.
    throw EKalvoRangeError(
        Format("Self params out of range: Index: %d, Len: %d, SavedLength: %d", Index, Len, FSavedLength));
  }
  uint8_t* start = GetValuesStart();
  // Index counts elements of the current type: 3 is 24 bytes in when complex, 12 when real.
  // Without a block the result is null.
  return start ? start + int64_t{Index} * (FComplex ? 8 : 4) : nullptr;
}

void TKalvo::SetFullRange() {
  // DoOnSetSize runs only if a view was really left.
  if (LeaveSubRange()) DoOnSetSize();
}

}  // namespace kalvo
