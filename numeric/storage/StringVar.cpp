// Value records (Vector, Matrix, StringList), the reference-counted string list and the scalar
// routines on singles.
#include "numeric/storage/StringVar.h"

#include <cmath>

namespace kalvo {

// ---- Reference-counted string list ----

int32_t TInterfacedStringList::Release() {
  const int32_t count = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (count == 0) delete this;
  return count;
}

void TInterfacedStringList::Free() {
  if (RefCount() != 0) throw EInvalidPointer("Invalid pointer operation!");
  delete this;
}

// ---- Records ----

void ReportRecordReleaseError(const std::string& Message) noexcept {
  try {
    ShowKalvoMessage("Kalvo memory controller", Message);
  } catch (...) {
    // Nothing more can be done from a record's destructor.
  }
}

TVec& Vector::GetVec() {
  if (!FRef.Get()) {
    TVec* v = nullptr;
    CreateIt(v);
    FRef.Attach(v);
  }
  return *FRef.Get();
}

void Vector::SetValue(int32_t Index, TSample Value) {
  // The one operation that takes no object. Its range check is kept (unlike the other ranged
  // writes it ignores ConditionCheck): a write outside the values would corrupt the heap.
  TVec* v = FRef.Get();
  const int32_t length = v ? v->Length() : 0;
  if (Index < 0 || Index >= length)
    throw EKalvoRangeError("Self params out of range: Index: " + IntToStr(Index) + ", Len: 1,Length: " +
                           IntToStr(length));
  v->Values()[Index] = Value;
}

TKal& Matrix::ToKal() {
  if (!FRef.Get()) {
    TKal* m = nullptr;
    CreateIt(m);
    FRef.Attach(m);
  }
  return *FRef.Get();
}

TInterfacedStringList& StringList::GetList() {
  if (!FRef.Get()) FRef.Attach(new TInterfacedStringList);
  return *FRef.Get();
}

// ---- Scalar routines ----

namespace {
/// An integral single as a 32-bit integer; INT32_MIN for NaN and values out of range, as the
/// processor's conversion gives them, so that no conversion is undefined.
int32_t IntegralSingleToInt32(float T) {
  return (T >= -2147483648.0f && T < 2147483648.0f) ? static_cast<int32_t>(T) : INT32_MIN;
}
}  // namespace

long double SqrtSingle(TSample X) { return std::sqrt(static_cast<long double>(X)); }

TSample SqrSingle(TSample X) { return X * X; }

int32_t TruncSingle(TSample X) { return IntegralSingleToInt32(std::trunc(X)); }

// nearbyint rounds in the current rounding mode without raising the inexact exception.
int32_t RoundSingle(TSample X) { return IntegralSingleToInt32(std::nearbyint(X)); }

}  // namespace kalvo
