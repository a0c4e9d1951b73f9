// Value records for application code: Vector, Matrix and StringList give a TVec, a TKal or a
// string list as a local variable or a field, with no explicit creation or freeing.
//
//   Vector v;            // empty: no object yet
//   v.Size(100);         // the first use takes a TVec from the calling thread's object cache
//   Vector w = v;        // w shares the vector
//                        // when the last of v and w goes, the vector goes back to the cache
//
// A record holds its object through a counted reference (TKalvo::AddRef / Release). Copies share
// the object; the object goes back to the object cache (a TVec or TKal) or is destroyed (a string
// list) when the last record holding it lets go. A vector or matrix comes from the pool of the
// thread that first uses the record, and the record must go on that thread: records are not
// shared between threads.
//
// The unit also holds four scalar routines on single-precision values.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include "numeric/Kalvo.h"
#include "platform/rtl/StringList.h"

namespace kalvo {

/// A string list with a reference count of its own: a new list starts at 0, Release destroys it
/// when the count comes back to 0. Destroy it through Release or Free, never with delete.
class TInterfacedStringList : public TStringList {
  KALVO_CLASS(TInterfacedStringList, TStringList)

  TInterfacedStringList() = default;

  /// Interlocked increment; returns the new count.
  int32_t AddRef() { return FRefCount.fetch_add(1, std::memory_order_acq_rel) + 1; }
  /// Interlocked decrement; destroys the list when the count reaches 0. Returns the new count.
  int32_t Release();
  int32_t RefCount() const { return FRefCount.load(std::memory_order_acquire); }
  /// Destroys a list that no reference holds; a list still referenced raises EInvalidPointer
  /// "Invalid pointer operation!" and stays.
  void Free();

protected:
  ~TInterfacedStringList() override = default;

private:
  std::atomic<int32_t> FRefCount{0};
};

/// One counted reference to a TVec, a TKal or a TInterfacedStringList: the life of a value
/// record's object.
template <class T> class TCountedRef {
public:
  TCountedRef() = default;
  TCountedRef(const TCountedRef& Other) : FObj(Other.FObj) {
    if (FObj) FObj->AddRef();
  }
  TCountedRef(TCountedRef&& Other) noexcept : FObj(std::exchange(Other.FObj, nullptr)) {}
  /// Shares Other's object; the previous object is let go after the new one is held.
  TCountedRef& operator=(TCountedRef Other) noexcept {
    std::swap(FObj, Other.FObj);
    return *this;
  }
  ~TCountedRef() { Reset(); }

  /// The object held, nullptr when none.
  T* Get() const { return FObj; }
  /// Holds Obj (a new object; the reference adds the count).
  void Attach(T* Obj) {
    Obj->AddRef();
    Reset();
    FObj = Obj;
  }
  /// Lets go of the object. A vector or matrix let go on a thread other than the one whose pool
  /// it came from cannot go back to that pool: the refusal is shown through ShowKalvoMessage (a
  /// record goes in a destructor, which cannot raise) and the object stays counted in its pool.
  void Reset() noexcept;

private:
  T* FObj = nullptr;
};

/// Shows the refusal of a record's release (see TCountedRef::Reset).
void ReportRecordReleaseError(const std::string& Message) noexcept;

template <class T> void TCountedRef<T>::Reset() noexcept {
  T* obj = std::exchange(FObj, nullptr);
  if (!obj) return;
  try {
    obj->Release();
  } catch (const Exception& e) {
    ReportRecordReleaseError(e.Message());
  }
}

/// A vector as a value: the TVec is taken from the object cache on first use and goes back when
/// the last copy of the record goes. Copies share the vector.
class Vector {
public:
  /// The wrapped vector (taken on first use).
  TVec& GetVec();
  operator TVec&() { return GetVec(); }
  operator TKalvo&() { return GetVec(); }

  /// Elements of the vector (taken on first use).
  int32_t GetLength() { return GetVec().Length(); }
  /// A real vector of Len elements.
  void Size(int32_t Len) { GetVec().Size(Len); }
  /// Length change that keeps the values; ZeroIt zeroes grown elements.
  void Resize(int32_t Len, bool ZeroIt) { GetVec().Resize(Len, ZeroIt); }
  /// Writes Value into float Index of the vector's values: no object is taken and no complex
  /// check is made; an empty record or an Index outside the vector's length raises
  /// EKalvoRangeError (always, whatever ConditionCheck says).
  void SetValue(int32_t Index, TSample Value);
  /// Self := ReVec + i·ImVec.
  void RealToCplx(const TKalvo& ReVec, const TKalvo& ImVec) { GetVec().RealToCplx(ReVec, ImVec); }
  /// ReVec := Re, ImVec := Im of the vector.
  void CplxToReal(TKalvo& ReVec, TKalvo& ImVec) { GetVec().CplxToReal(ReVec, ImVec); }
  /// Magnitudes and phases of the complex vector.
  void CartToPolar(TKalvo& AmpltVec, TKalvo& PhaseVec) { GetVec().CartToPolar(AmpltVec, PhaseVec); }
  /// Non-cyclic shift of the whole vector by Offset places.
  void Shift(int32_t Offset) { GetVec().Shift(Offset); }
  /// Every Factor-th element of Src from element Phase.
  void DownSample(const TKalvo& Src, int32_t Factor, int32_t Phase) { GetVec().DownSample(Src, Factor, Phase); }
  /// View of part of the vector's own values (Len = -1: to the end).
  void SetSubRange(int32_t Index, int32_t Len) { GetVec().SetSubRange(Index, Len); }
  /// All values to zero.
  void SetZero() { GetVec().SetZero(); }
  /// Adds a real scalar in place (Offset is the same operation).
  void Add(TSample Value) { GetVec().Add(Value); }
  void Offset(TSample Value) { GetVec().Add(Value); }
  /// Scales in place by a real factor.
  void Mul(TSample Value) { GetVec().Mul(Value); }
  /// Copies Vec into the vector (size, complex flag and values).
  void Copy(const TKalvo& Vec) { GetVec().Copy(Vec); }
  /// Largest of the real values.
  TSample Max() { return GetVec().Max(); }

private:
  TCountedRef<TVec> FRef;
};

/// A matrix as a value: the TKal is taken from the object cache on first use and goes back when
/// the last copy of the record goes. Copies share the matrix.
class Matrix {
public:
  /// The wrapped matrix (taken on first use).
  TKal& ToKal();
  operator TKal&() { return ToKal(); }

  int32_t GetRows() { return ToKal().Rows(); }
  int32_t GetCols() { return ToKal().Cols(); }
  /// Rows·Cols.
  int32_t GetLength() { return ToKal().Length(); }
  /// A real Rows × Cols matrix.
  void Size(int32_t Rows, int32_t Cols) { ToKal().Size(Rows, Cols); }
  /// Sizes the matrix to 0 × 0.
  void Clear() { ToKal().Clear(); }
  /// The matrix reduced to the pixels of ZoomRect (TKal.PixelDownSample).
  void PixelDownSample(TKal& Dst, const TRect& Rect, TPixelDownSample Method) { ToKal().PixelDownSample(Dst, Rect, Method); }

private:
  TCountedRef<TKal> FRef;
};

/// A list of strings as a value: the list is created on first use and destroyed when the last
/// copy of the record goes. Copies share the list.
class StringList {
public:
  /// The wrapped list, for routines that fill or read lists (created on first use).
  TStringList& ToStrings() { return GetList(); }

  /// Appends S.
  void Add(const std::string& S) { GetList().Add(S); }
  /// The string at Index (EListError outside the list).
  std::string Get(int32_t Index) { return GetList().Strings(Index); }
  int32_t GetCount() { return GetList().Count(); }
  /// Replaces the list by the lines of Text.
  void SetText(const std::string& Text) { GetList().SetText(Text); }

private:
  TInterfacedStringList& GetList();

  TCountedRef<TInterfacedStringList> FRef;
};

// ---- Scalar routines on singles ----

/// Square root of X in extended precision.
long double SqrtSingle(TSample X);
/// X·X.
TSample SqrSingle(TSample X);
/// X toward zero as a 32-bit integer; INT32_MIN (the integer indefinite) for NaN and values
/// outside the 32-bit range.
int32_t TruncSingle(TSample X);
/// X to a 32-bit integer in the current rounding mode (to nearest, halves to even, under the
/// library's set-up); INT32_MIN for NaN and values outside the 32-bit range.
int32_t RoundSingle(TSample X);

}  // namespace kalvo
