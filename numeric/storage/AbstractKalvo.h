// The abstract vector and matrix: TKalvo holds the values of every vector and matrix in one block
// of single-precision floats (its own aligned block or a buffer of the object cache), with typed
// views, length and complex bookkeeping, sub-range views, range checks and a reference count.
// TDenseKalvo adds the storage options of real-to-complex transforms.
//
// Value layout: element 0 starts on a 64-byte boundary (a cache line, as wide as the widest vector
// registers), and the 8 bytes directly in front of it hold the array header, two 32-bit integers
// [1, Length], rewritten whenever Length changes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "numeric/fft/FftCache.h"
#include "numeric/KalMath.h"
#include "platform/rtl/Objects.h"

namespace kalvo {

class TKalvoPool;
class TKalvoController;
template <class T> class TKalvoCacheList;

/// Event with the sender only.
using TNotifyEvent = std::function<void(TObject* Sender)>;

/// Alignment of the first element of every value block, in bytes.
inline constexpr int32_t KalvoValueAlignment = 64;
/// Size of the array header in front of the first element, in bytes.
inline constexpr int32_t KalvoHeaderBytes = 8;
/// Bytes an own value block has beyond its floats: the header and the worst alignment gap.
inline constexpr int32_t KalvoBlockExtraBytes = KalvoHeaderBytes + KalvoValueAlignment;

/// The first 64-byte boundary that leaves at least KalvoHeaderBytes free bytes above Address.
inline uint8_t* AlignValueStart(void* Address) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(Address) + KalvoHeaderBytes;
  constexpr uintptr_t mask = KalvoValueAlignment - 1;
  return reinterpret_cast<uint8_t*>((a + mask) & ~mask);
}

// Library defaults: process-wide, written only at start-up.

/// ConditionCheck of new vectors.
extern bool VecConditionCheckDefault;
/// ConditionCheck of new matrices.
extern bool KalConditionCheckDefault;
/// TVec.Assign and TKal.Assign copy size and values (not only the settings).
extern bool AssignCopiesValuesDefault;

/// Abstract vector or matrix: the value block, its length and complex flag, the settings that
/// travel with the values, sub-range views and the range checks of ranged operations.
class TKalvo : public TPersistent {
  KALVO_CLASS(TKalvo, TPersistent)

  static void DeclareProperties(TPropertyBuilder<TKalvo>& P);
  ~TKalvo() override;

  // ---- Size and flags ----

  /// Number of elements; a complex element counts once.
  int32_t Length() const { return FLength; }
  /// Changes the number of elements (TVec); matrices refuse (TKal). Empty here.
  virtual void SetLength(int32_t Value) {}
  bool Complex() const { return FComplex; }
  /// Reinterprets the same floats as complex pairs or as reals (DoSetComplex).
  void SetComplex(bool Value) {
    if (Value == FComplex) return;
    FComplex = Value;
    DoSetComplex();
  }
  /// Floats available from the value start.
  int32_t Capacity() const { return FCapacity; }
  /// The floats' bits hold 32-bit integers.
  bool IsInteger() const { return FIsInteger; }
  void SetIsInteger(bool Value) { FIsInteger = Value; }
  /// Argument and range checks run while this is on.
  bool ConditionCheck() const { return FConditionCheck; }
  void SetConditionCheck(bool Value) { FConditionCheck = Value; }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value) { FCaption = Value; }
  int32_t Tag() const { return FTag; }
  void SetTag(int32_t Value) { FTag = Value; }
  /// The object belongs to a vector list that frees it.
  bool Owned() const { return FOwned; }
  void SetOwned(bool Value) { FOwned = Value; }
  TPrecision StorePrecision() const { return FStorePrecision; }
  void SetStorePrecision(TPrecision Value) { FStorePrecision = Value; }
  TRounding StoreRounding() const { return FStoreRounding; }
  void SetStoreRounding(TRounding Value) { FStoreRounding = Value; }
  /// Fired after every change of size.
  const TNotifyEvent& OnSetSize() const { return FOnSetSize; }
  void SetOnSetSize(TNotifyEvent Event) { FOnSetSize = std::move(Event); }
  /// Scales of the next product written into the object: Alpha·product + Beta·previous contents.
  const TCplx& Alpha() const { return FAlpha; }
  void SetAlpha(const TCplx& Value) { FAlpha = Value; }
  const TCplx& Beta() const { return FBeta; }
  void SetBeta(const TCplx& Value) { FBeta = Value; }

  /// Slot in its pool's slot table; -1 for an object not from the object cache.
  int32_t PoolSlot() const { return FPoolSlot; }
  /// Buffer of its pool the object owns for life; -1 for an object not from the cache.
  int32_t BufferIndex() const { return FBufferIndex; }
  /// Pool that made the object (meaningful when PoolSlot >= 0).
  int32_t PoolIndex() const { return FPoolIndex; }

  // ---- Sizing ----

  /// Size(Src, Src.Complex).
  void Size(const TKalvo& Src) { Size(Src, Src.Complex()); }
  /// Takes Src's size (vector length, or matrix rows and columns) and IsInteger, with AComplex.
  virtual void Size(const TKalvo& Src, bool AComplex);
  /// (Re)allocates the value block for Floats floats (rounded up to even); values are not kept.
  virtual void SetActualSize(int32_t Floats);
  /// Sizes to zero.
  virtual void Clear() {}
  /// Back to the defaults (when an object returns to the object cache): Tag 0, Alpha and Beta.
  virtual void Reset() {
    FTag = 0;
    FAlpha = {1, 0};
    FBeta = {0, 0};
  }
  /// Copies the settings of another vector or matrix (not size nor values).
  void Assign(TPersistent* Source) override;

  // ---- Sub-range views ----

  /// A view of part of the object's own (saved) values; Len = -1 means to the end. Empty here.
  virtual void SetSubRange(int32_t Index, int32_t Len) {}
  /// Leaves a view: back to the object's own values, length, capacity and complex flag.
  virtual void SetFullRange();
  /// Blocks SetSubRange(Index, Len) until EnableSubRange or the next SetFullRange of a view.
  void DisableSubRange() { FSubRangeEnabled = false; }
  void EnableSubRange() { FSubRangeEnabled = true; }
  bool SubRangeEnabled() const { return FSubRangeEnabled; }
  /// The object views other values.
  bool IsSubRange() const { return FIsSubRange; }

  // ---- Range checks of ranged operations ----

  /// Len = -1 becomes Length - Index; then, while ConditionCheck, the range must lie inside Self.
  void CheckRange(int32_t Index, int32_t& Len) const {
    if (Len == -1) Len = FLength - Index;
    if (FConditionCheck && (Index < 0 || Len < 0 || int64_t{Index} + Len > FLength)) RangeError(Index, Len);
  }
  /// Range check of Self with a source X: Len = -1 becomes Length - Index; then, while
  /// ConditionCheck, X must differ from Self and both ranges lie inside their objects.
  void CheckRange(const TKalvo& X, int32_t XIndex, int32_t Index, int32_t& Len) const {
    if (Len == -1) Len = FLength - Index;
    if (!FConditionCheck) return;
    if (&X == this) SameObjectError();
    if (XIndex < 0 || int64_t{XIndex} + Len > X.FLength) SourceRangeError(XIndex, Len, X.FLength);
    if (Index < 0 || Len < 0 || int64_t{Index} + Len > FLength) RangeError(Index, Len);
  }

  // ---- Values (no checks) ----

  /// The values as singles, complex pairs and 32-bit integers; nullptr without values.
  TSample* Values() const { return reinterpret_cast<TSample*>(FValueStart); }
  TCplx* CValues() const { return reinterpret_cast<TCplx*>(FValueStart); }
  int32_t* IValues() const { return reinterpret_cast<int32_t*>(FValueStart); }
  TSample* RealPtr(int32_t Index) const { return Values() + Index; }
  TCplx* CplxPtr(int32_t Index) const { return CValues() + Index; }
  TSample RealValue(int32_t Index) const { return Values()[Index]; }
  int32_t* IntPtr(int32_t Index) const { return IValues() + Index; }
  /// Start of the object's own values (also while it views other values); nullptr without block.
  uint8_t* GetValuesStart() const;
  /// The header [1, Length] in front of element 0; nullptr without values.
  int32_t* ArrayHeader() const { return FHeader; }

  // ---- Reference counting (value records hold vectors and matrices through it) ----

  /// Interlocked increment; returns the new count.
  int32_t AddRef() { return FRefCount.fetch_add(1, std::memory_order_acq_rel) + 1; }
  /// Interlocked decrement; a cache object that comes back to 1, or another object that comes
  /// to 0, goes to FreeToCache (back to its pool, or destroyed). Returns the new count.
  int32_t Release();
  int32_t RefCount() const { return FRefCount.load(std::memory_order_acquire); }

  // ---- Element-wise arithmetic ----
  // Forms of an operation: F(X) sizes Self like X; F() works in place; F(Index, Len) on a range of
  // Self; F(X, XIndex, Index, Len) from a range of X into a range of Self. Len = -1 means to the
  // end of Self. Scalars stand before the indexes. A complex operand turns a real Self complex; a
  // real operand acts on complex data as (x, 0). Two-operand results are sized like Vec1 when it
  // is a matrix, else like Vec2, and are complex when either operand is. Every form returns Self.

  /// Self := Self + Vec.
  TKalvo& Add(const TKalvo& Vec);
  /// Self := Self + Factor·Vec. On vectors and matrices TDenseKalvo.Add(Vec, Value) (Self := Vec
  /// + Value) hides this form; it is reached through a TKalvo reference.
  TKalvo& Add(const TKalvo& Vec, TSample Factor);
  /// Self := Vec1 + Vec2.
  TKalvo& Add(const TKalvo& Vec1, const TKalvo& Vec2);
  /// Self[range] += Vec[range].
  TKalvo& Add(const TKalvo& Vec, int32_t VecIndex, int32_t Index, int32_t Len);
  /// Self[range] += Factor·Vec[range].
  TKalvo& Add(const TKalvo& Vec, TSample Factor, int32_t VecIndex, int32_t Index, int32_t Len);
  /// Self[range] += Factor·Vec[range]; Self ends complex.
  TKalvo& Add(const TKalvo& Vec, const TCplx& Factor, int32_t VecIndex, int32_t Index, int32_t Len);
  /// Adds Value to a range (a complex element's real part).
  TKalvo& Add(TSample Value, int32_t Index, int32_t Len);
  /// Adds Value to a range; a real Self becomes complex.
  TKalvo& Add(const TCplx& Value, int32_t Index, int32_t Len);

  /// Self := Self - Vec.
  TKalvo& Sub(const TKalvo& Vec);
  /// Self := Vec1 - Vec2.
  TKalvo& Sub(const TKalvo& Vec1, const TKalvo& Vec2);
  /// Self[range] -= Vec[range].
  TKalvo& Sub(const TKalvo& Vec, int32_t VecIndex, int32_t Index, int32_t Len);
  /// Self := Value - Self.
  TKalvo& SubFrom(TSample Value);

  /// Self := Self·Vec.
  TKalvo& Mul(const TKalvo& Vec);
  /// Self := Vec1·Vec2.
  TKalvo& Mul(const TKalvo& Vec1, const TKalvo& Vec2);
  /// Self[range] := X1[range]·X2[range].
  TKalvo& Mul(const TKalvo& X1, const TKalvo& X2, int32_t X1Index, int32_t X2Index, int32_t Index, int32_t Len);
  /// Self[range] ·= Vec[range].
  TKalvo& Mul(const TKalvo& Vec, int32_t VecIndex, int32_t Index, int32_t Len);
  /// Self ·= Factor.
  TKalvo& Mul(TSample Factor);
  /// Self ·= Factor; Self ends complex.
  TKalvo& Mul(const TCplx& Factor);
  /// Self[range] ·= Factor.
  TKalvo& Mul(TSample Factor, int32_t Index, int32_t Len);
  /// Self[range] ·= Factor; a real Self becomes complex.
  TKalvo& Mul(const TCplx& Factor, int32_t Index, int32_t Len);
  /// Self := -Self.
  TKalvo& Negate();

  /// Self := Self/Vec.
  TKalvo& Divide(const TKalvo& Vec);
  /// Self := Num/Den.
  TKalvo& Divide(const TKalvo& Num, const TKalvo& Den);
  /// Self := Self·R, R[i] = 1/Vec[i] with |Vec[i]| first raised to at least Threshold.
  TKalvo& Divide(const TKalvo& Vec, TSample Threshold);
  /// Self := 1/X.
  TKalvo& Inv(const TKalvo& X);
  TKalvo& Inv();
  TKalvo& Inv(int32_t Index, int32_t Len);

  /// Complex conjugate in place; a real object is left unchanged.
  TKalvo& Conj();
  /// Self := conj(Vec); a real Vec is copied.
  TKalvo& Conj(const TKalvo& Vec);
  TKalvo& Conj(int32_t Index, int32_t Len);
  TKalvo& Conj(const TKalvo& Vec, int32_t VecIndex, int32_t Index, int32_t Len);
  /// Self := Vec1·conj(Vec2).
  TKalvo& ConjMul(const TKalvo& Vec1, const TKalvo& Vec2);
  /// Self[range] ·= conj(Vec[range]).
  TKalvo& ConjMul(const TKalvo& Vec, int32_t VecIndex, int32_t Index, int32_t Len);
  /// Multiplies a range by i; a real Self becomes complex.
  TKalvo& MulI(int32_t Index, int32_t Len);
  /// Self := (Im X, Re X), complex.
  TKalvo& Flip(const TKalvo& X);
  /// (a, b) -> (b, -a), a multiplication by -i; a real Self becomes complex.
  TKalvo& FlipConj(int32_t Index, int32_t Len);
  TKalvo& FlipConj(const TKalvo& X, int32_t XIndex, int32_t Index, int32_t Len);
  /// Self := (Vec - SubValue)/DivFactor.
  TKalvo& Normalize(const TKalvo& Vec, TSample SubValue, TSample DivFactor);
  TKalvo& Normalize(const TKalvo& Vec, TSample SubValue, TSample DivFactor, int32_t VecIndex, int32_t Index,
                    int32_t Len);

  /// Every element := Value; Self becomes complex.
  TKalvo& SetVal(const TCplx& Value);
  /// Every element := Value ((Value, 0) when complex).
  TKalvo& FillValue(TSample Value);
  /// Range := Value; a real Self becomes complex.
  TKalvo& FillValue(const TCplx& Value, int32_t Index, int32_t Len);
  TKalvo& FillValue(TSample Value, int32_t Index, int32_t Len);
  TKalvo& SetZero();
  TKalvo& SetZero(int32_t Index, int32_t Len);
  /// Self := Vec: size, complex flag and values.
  TKalvo& Copy(const TKalvo& Vec);
  /// Self[range] := Src[range]: a real source into a complex Self as (x, 0); a complex source
  /// turns a real Self complex.
  TKalvo& Copy(const TKalvo& Src, int32_t SrcIndex, int32_t Index, int32_t Len);

  // ---- Conversions, rounding, thresholds, random values, data movement ----

  /// Self := Re Vec, real (a real Vec is copied).
  TKalvo& RealPart(const TKalvo& Vec);
  /// A range of a real Self := Re of a range of Vec.
  TKalvo& RealPart(const TKalvo& Vec, int32_t VecIndex, int32_t Index, int32_t Len);
  /// Self := Im Vec, real.
  TKalvo& ImagPart(const TKalvo& Vec);
  /// ReVec := Re Self, ImVec := Im Self, both real and sized like Self.
  TKalvo& CplxToReal(TKalvo& ReVec, TKalvo& ImVec);
  /// Ranges of ReVec and ImVec from a range of Self.
  TKalvo& CplxToReal(TKalvo& ReVec, TKalvo& ImVec, int32_t ReIndex, int32_t ImIndex, int32_t Index, int32_t Len);
  /// Self := ReVec + i·ImVec.
  TKalvo& RealToCplx(const TKalvo& ReVec, const TKalvo& ImVec);
  /// A range of a complex Self from ranges of ReVec and ImVec.
  TKalvo& RealToCplx(const TKalvo& ReVec, const TKalvo& ImVec, int32_t ReIndex, int32_t ImIndex, int32_t Index,
                     int32_t Len);
  /// Complex copy of Src: a real x becomes (x, 0) with Zeros, else (x, x).
  TKalvo& ExtendToComplex(const TKalvo& Src, bool Zeros);
  /// A real Self becomes complex in place by the same rule; a complex Self is unchanged.
  TKalvo& ExtendToComplex(bool Zeros);
  /// A range of Self from a range of Src by the same rule; a real Self first becomes complex
  /// as a whole, its values x becoming (x, 0).
  TKalvo& ExtendToComplex(const TKalvo& Src, bool Zeros, int32_t SrcIndex, int32_t Index, int32_t Len);
  /// Magnitudes and phases of a complex Self, sized like Self.
  TKalvo& CartToPolar(TKalvo& AmpltVec, TKalvo& PhaseVec);
  /// Magnitudes and phases of a range of Self into ranges of AmpltVec and PhaseVec.
  TKalvo& CartToPolar(TKalvo& AmpltVec, TKalvo& PhaseVec, int32_t AmpltIndex, int32_t PhaseIndex, int32_t Index,
                      int32_t Len);
  /// Self := AmpltVec·(cos PhaseVec + i·sin PhaseVec).
  TKalvo& PolarToCart(const TKalvo& AmpltVec, const TKalvo& PhaseVec);

  /// Nearest whole number (halves to even), in place; complex: both parts.
  TKalvo& Round();
  TKalvo& Round(const TKalvo& Src);
  /// Whole number toward zero.
  TKalvo& Trunc();
  TKalvo& Trunc(const TKalvo& Src);
  /// Self := Src's values as 32-bit integers (IsInteger set).
  TKalvo& ConvertToInt(const TKalvo& Src, TRounding Rounding);

  /// Self becomes real with the array's length and values.
  TKalvo& CopyFromArray(const TSingleArray& Src);
  /// Len elements from Index take the array's singles from SrcIndex (two per complex element).
  TKalvo& CopyFromArray(const TSingleArray& Src, int32_t SrcIndex, int32_t Index, int32_t Len);
  /// Len complex elements from Index take the array's elements from SrcIndex.
  TKalvo& CopyFromArray(const TCplxArray& Src, int32_t SrcIndex, int32_t Index, int32_t Len);
  /// Self becomes real with the array's length, each integer converted to single.
  TKalvo& CopyFromArray(const TIntegerArray& Src);
  /// The singles of Len elements from Index (two per complex element) go to Dst from DstIdx.
  void CopyToArray(TSingleArray& Dst, int32_t DstIdx, int32_t Index, int32_t Len) const;
  /// Len complex elements from Index go to Dst from DstIdx.
  void CopyToArray(TCplxArray& Dst, int32_t DstIdx, int32_t Index, int32_t Len) const;
  /// Dst becomes every single of Self as a double.
  void CopyToArray(TDoubleArray& Dst) const;
  /// Dst becomes every single of Self as a 32-bit integer, truncated toward zero.
  void CopyToArray(TIntegerArray& Dst) const;

  /// Values (complex: magnitudes) below Value become Value, phases kept.
  TKalvo& ThreshBottom(TSample Value);
  /// Values (complex: magnitudes) above Value become Value, phases kept.
  TKalvo& ThreshTop(TSample Value);
  /// Real values above GTLevel become GTValue, below LTLevel LTValue.
  TKalvo& ThresholdGT_LT(TSample GTLevel, TSample GTValue, TSample LTLevel, TSample LTValue);
  /// Self := Vec thresholded the same way.
  TKalvo& ThresholdGT_LT(const TKalvo& Vec, TSample GTLevel, TSample GTValue, TSample LTLevel, TSample LTValue);
  /// Elements equal to SearchValue (within Tolerance; NaN and infinities by kind) become ReplaceValue.
  TKalvo& Replace(TSample SearchValue, TSample ReplaceValue, TSample Tolerance);
  TKalvo& Replace(TSample SearchValue, TSample ReplaceValue, TSample Tolerance, int32_t Index, int32_t Len);

  /// Every single := a normal value; the object's own sequence continues from call to call.
  TKalvo& RandGauss(TSample Mean, TSample StdDev);
  /// RandGauss(0, 1).
  TKalvo& RandGauss();
  /// Restarts the object's normal sequence at Seed, then RandGauss(Mean, StdDev).
  TKalvo& RandGauss(uint32_t Seed, TSample Mean, TSample StdDev);
  /// Every single := a uniform value between Low and High; the object's own sequence.
  TKalvo& RandUniform(TSample Low, TSample High);
  /// RandUniform(-1, 1).
  TKalvo& RandUniform();
  /// Restarts the object's uniform sequence at Seed, then RandUniform(Low, High).
  TKalvo& RandUniform(uint32_t Seed, TSample Low, TSample High);
  /// Current state of the normal and the uniform sequence; 0 = not yet seeded.
  uint32_t RandGaussSeed() const { return FRandGaussSeed; }
  uint32_t RandUniformSeed() const { return FRandUniformSeed; }

  /// IndexType 0: ScatterByIncr; 1: ScatterByIndexes; 2: ScatterByMask sizing Self to the mask.
  TKalvo& Scatter(const TKalvo& Src, const TKalvo* Indexes, int32_t IndexType, int32_t Increment, int32_t Offset);
  /// Self[Offset + i·Increment] := Src[i].
  TKalvo& ScatterByIncr(const TKalvo& Src, int32_t Increment, int32_t Offset);
  /// Self[Indexes[i]] := Src[i] for every i of the integer Indexes.
  TKalvo& ScatterByIndexes(const TKalvo& Src, const TKalvo& Indexes);
  /// Each position whose integer mask value is positive takes the next value of Src; SizeSelf
  /// first sizes Self like the mask with Src's complex flag.
  TKalvo& ScatterByMask(const TKalvo& Src, const TKalvo& Mask, bool SizeSelf);
  /// Self[Index + k] := Src[SrcIndex + Phase + k·Factor] for k below Len div Factor.
  TKalvo& DownSample(const TKalvo& Src, int32_t Factor, int32_t SrcIndex, int32_t Index, int32_t Len, int32_t Phase);
  /// Self[Index + i] := Vec[VecIndex + Len - 1 - i].
  TKalvo& Reverse(const TKalvo& Vec, int32_t VecIndex, int32_t Index, int32_t Len);
  /// Moves the range's elements by Offset places within the range; vacated places keep their values.
  TKalvo& Shift(int32_t Offset, int32_t Index, int32_t Len);
  /// Runs of source rows or columns per destination for the matrix pixel down-sampling: Map[0..High]
  /// gives each source position's destination (non-decreasing); Counts and Starts are sized by the
  /// caller to the destination count.
  static void PixelIndexRuns(const TIntegerArray& Map, int32_t High, int32_t Base, TIntegerArray& Counts,
                             TIntegerArray& Starts);

  // ---- Math functions ----
  //
  // Element-wise functions of real and complex data. Forms: F(X) makes Self like X and refuses
  // X = Self while ConditionCheck is on; F() works in place; F(Index, Len) in place on a range;
  // F(X, XIndex, Index, Len) from a range of X into a range of Self. Complex data follow the
  // composed formulas (principal branches of the library, see the .cpp files). All return Self.

  /// x^2, complex z^2.
  TKalvo& Sqr(const TKalvo& X);
  TKalvo& Sqr();
  /// Square root; complex: the principal root.
  TKalvo& Sqrt(const TKalvo& X);
  TKalvo& Sqrt();
  /// Cube root; complex: exp(ln(z)/3) with 1/3 as the single 0.33333334.
  TKalvo& Cbrt();
  TKalvo& Exp(const TKalvo& X);
  TKalvo& Exp();
  TKalvo& Exp(int32_t Index, int32_t Len);
  TKalvo& Exp(const TKalvo& X, int32_t XIndex, int32_t Index, int32_t Len);
  /// exp(x ln 2) with the single ln2.
  TKalvo& Exp2(const TKalvo& X);
  /// exp(x ln 10) with the single ln10.
  TKalvo& Exp10(const TKalvo& X);
  /// Natural logarithm; complex: ln|z| + i arg z.
  TKalvo& Ln(const TKalvo& X);
  TKalvo& Ln();
  TKalvo& Log10(const TKalvo& X);
  TKalvo& Log10();
  TKalvo& Log2(const TKalvo& X);
  /// Ln(X)/Ln(N); refuses X = Self and N = 0 always.
  TKalvo& LogN(TSample N, const TKalvo& X);
  TKalvo& LogN(TSample N);
  TKalvo& Sin(const TKalvo& X);
  TKalvo& Sin();
  TKalvo& Cos(const TKalvo& X);
  TKalvo& Cos();
  TKalvo& Tan(const TKalvo& X);
  TKalvo& Tan();
  /// 1/Tan, 1/Cos, 1/Sin.
  TKalvo& Cot(const TKalvo& X);
  TKalvo& Sec(const TKalvo& X);
  TKalvo& Csc(const TKalvo& X);
  TKalvo& ArcSin(const TKalvo& X);
  TKalvo& ArcSin();
  TKalvo& ArcSin(int32_t Index, int32_t Len);
  /// pi/2 - ArcSin.
  TKalvo& ArcCos(const TKalvo& X);
  TKalvo& ArcTan(int32_t Index, int32_t Len);
  /// ArcTan(1/x), ArcCos(1/x), ArcSin(1/x).
  TKalvo& ArcCot(const TKalvo& X);
  TKalvo& ArcSec(const TKalvo& X);
  TKalvo& ArcCsc(const TKalvo& X);
  /// Four-quadrant arctangent of Y/X, real data only.
  TKalvo& ArcTan2(const TKalvo& Y, const TKalvo& X);
  TKalvo& Sinh(const TKalvo& X);
  TKalvo& Cosh(const TKalvo& X);
  TKalvo& Tanh(const TKalvo& X);
  /// 1/Tanh, 1/Cosh, 1/Sinh.
  TKalvo& Coth(const TKalvo& X);
  TKalvo& Sech(const TKalvo& X);
  TKalvo& Csch(const TKalvo& X);
  /// Complex: -i ArcSin(i z).
  TKalvo& ArcSinh(const TKalvo& X);
  /// Complex: i ArcCos(z) (negative real part below the real axis and on it beyond 1).
  TKalvo& ArcCosh(const TKalvo& X);
  /// Complex: -i ArcTan(i z).
  TKalvo& ArcTanh(const TKalvo& X);
  /// ArcTanh(1/x), ArcCosh(1/x), ArcSinh(1/x).
  TKalvo& ArcCoth(const TKalvo& X);
  TKalvo& ArcSech(const TKalvo& X);
  TKalvo& ArcCsch(const TKalvo& X);
  /// Magnitudes of X into a real Self (Abs and Mag differ only in their messages).
  TKalvo& Abs(const TKalvo& X);
  TKalvo& Mag(const TKalvo& X);
  /// Magnitudes in place; a complex Self becomes real.
  TKalvo& Abs();
  /// arg z in (-pi, pi] of a complex Vec into a real Self.
  TKalvo& Phase(const TKalvo& Vec);
  /// |z|^2 of a complex Vec into a real Self.
  TKalvo& PowerSpectrum(const TKalvo& Vec);
  TKalvo& PowerSpectrum(const TKalvo& Vec, int32_t VecIndex, int32_t Index, int32_t Len);
  /// Sign (-1, 0, 1) of Src, complex sign for complex data; the result is real.
  TKalvo& Sgn(const TKalvo& Src);
  /// Self := Self times the sign of Src, element by element.
  TKalvo& SgnMul(const TKalvo& Src);
  /// x - y Trunc(x/y) element by element, real data only.
  TKalvo& Rem(const TKalvo& X, const TKalvo& Y);
  TKalvo& Rem(const TKalvo& X, TSample Y);
  /// Smallest integer not below / largest not above; complex: both parts.
  TKalvo& Ceil(const TKalvo& Src);
  TKalvo& Floor(const TKalvo& Src);
  /// cos w + i sin w of the real phases of Self, which becomes complex.
  TKalvo& Expj();
  TKalvo& Expj(const TKalvo& Omega);
  TKalvo& Expj(const TKalvo& Omega, int32_t OmegaIndex, int32_t Index, int32_t Len);
  /// Base^Exponent by repeated squaring (complex Base: in polar form).
  TKalvo& IntPower(const TKalvo& Base, int32_t Exponent);
  TKalvo& IntPower(int32_t Exponent);
  /// Powers of vectors and scalars; zero bases follow the zero rule (Exponent e with Im e <> 0:
  /// cnan; Re e > 0: 0; Re e = 0: 1; Re e < 0: +INF).
  TKalvo& Power(const TKalvo& Base, TSample Exponent);
  TKalvo& Power(const TKalvo& Base, const TCplx& Exponent);
  TKalvo& Power(TSample Base, const TKalvo& Exponent);
  TKalvo& Power(const TCplx& Base, const TKalvo& Exponent);
  TKalvo& Power(const TKalvo& Base, const TKalvo& Exponent);

  // ---- Statistics and reductions ----

  // Real reductions refuse complex data ("Complex = True"), complex ones real data; ranged forms
  // check the range first (Len = -1: to the end). Empty data: NaN (indexes -1), sums and means 0,
  // products 1.

  /// Sum of the real values (mean times count).
  TSample Sum() const;
  void Sum(TSample& Value, int32_t Index, int32_t Len) const;
  /// Complex sum; a real object raises "TKalvo.Sum: Self is not complex" while ConditionCheck.
  void Sum(TCplx& Value) const;
  void Sum(TCplx& Value, int32_t Index, int32_t Len) const;
  /// Mean of the real values.
  TSample Mean() const;
  TSample Mean(int32_t Index, int32_t Len) const;
  void Mean(TSample& Value, int32_t Index, int32_t Len) const;
  /// Complex mean; a real object raises "Complex = False".
  void Mean(TCplx& Value) const;
  void Mean(TCplx& Value, int32_t Index, int32_t Len) const;
  void Mean(int32_t Index, int32_t Len, TCplx& Value) const;

  /// Largest (smallest) real value.
  TSample Max() const;
  TSample Min() const;
  void Max(TSample& Value, int32_t Index, int32_t Len) const;
  void Min(TSample& Value, int32_t Index, int32_t Len) const;
  /// Smallest real value and the index of its first occurrence.
  void Min(TSample& Value, int32_t& AIndex) const;
  /// Extreme of a range and its index in the whole object (first occurrence).
  void Max(TSample& Value, int32_t& AIndex, int32_t Index, int32_t Len) const;
  void Min(TSample& Value, int32_t& AIndex, int32_t Index, int32_t Len) const;
  /// Complex element of largest (smallest) magnitude, ties by phase angle; returns its index in
  /// the whole object.
  int32_t Max(TCplx& Value) const;
  int32_t Max(TCplx& Value, int32_t Index, int32_t Len) const;
  int32_t Max(int32_t Index, int32_t Len, TCplx& Value) const;
  int32_t Min(TCplx& Value) const;
  int32_t Min(TCplx& Value, int32_t Index, int32_t Len) const;
  /// Largest and smallest real value ("Complex = true").
  void MinMax(TSample& AMax, TSample& AMin) const;
  void MinMax(TSample& AMax, TSample& AMin, int32_t Index, int32_t Len) const;
  void MinMax(TSample& AMax, int32_t& MaxIdx, TSample& AMin, int32_t& MinIdx) const;

  /// Euclidean norm of real or complex values.
  TSample NormL2() const;
  TSample NormL2(int32_t Index, int32_t Len) const;
  /// Root mean square of real or complex values.
  TSample RMS() const;
  TSample RMS(int32_t Index, int32_t Len) const;
  /// Sample standard deviation (divisor n - 1); NaN for fewer than 2 values.
  TSample StdDev() const;
  /// Standard deviation around a given mean.
  TSample StdDev(TSample AMean) const;
  TSample StdDev(TSample AMean, int32_t Index, int32_t Len) const;
  /// Sample skewness from the given mean and standard deviation; NaN for fewer than 3 values.
  TSample Skewness(TSample AMean, TSample AStdDev) const;
  /// Sample excess kurtosis from the given mean and standard deviation; NaN for fewer than 4.
  TSample Kurtosis(TSample AMean, TSample AStdDev) const;
  /// Median of a real range.
  TSample Median(int32_t Index, int32_t Len) const;
  /// Product of the real values.
  TSample Product() const;
  void Product(TSample& Value, int32_t Index, int32_t Len) const;
  /// Product of all values, real or complex.
  void Product(TCplx& Value) const;
  /// Sum of Self[i]·Vec[i] of two real objects.
  TSample DotProd(const TKalvo& Vec) const;
  /// Sum of Self[i]·Vec[i], at least one object complex.
  void DotProd(const TKalvo& Vec, TCplx& Value) const;
  /// As above; with ConjVec the sum of conj(Vec[i])·Self[i].
  void DotProd(const TKalvo& Vec, bool ConjVec, TCplx& Value) const;
  /// First and last real value; raise on empty and complex objects.
  TSample First() const;
  TSample Last() const;

  // ---- Vector operations ----

  /// Vec1 followed by Vec2 (a vector Self); complex when either is, real values widened to (x, 0).
  TKalvo& Copy(const TKalvo& Vec1, const TKalvo& Vec2);
  /// Elements in reverse order, in place.
  TKalvo& Reverse();
  /// Self := Vec in reverse order.
  TKalvo& Reverse(const TKalvo& Vec);
  /// Non-cyclic shift in place by Offset places (positive toward higher indexes); the vacated
  /// places keep their old values; nothing when |Offset| >= Length.
  TKalvo& Shift(int32_t Offset);
  /// Self := Src shifted by Offset places; the vacated places hold Src's values at those places.
  TKalvo& Shift(const TKalvo& Src, int32_t Offset);
  /// Self := every Factor-th element of Src from element Phase (a vector Self; Factor 1 copies).
  TKalvo& DownSample(const TKalvo& Src, int32_t Factor, int32_t Phase);

  // ---- Streams ----

  /// Format version written into every header.
  static constexpr int32_t StreamVersion = 352;
  /// Mark of the headers of version 105 and later (FA13 hex).
  static constexpr int32_t StreamMark = 64019;

  /// Header, caption and values; the values in StorePrecision, integer precisions rounded as
  /// StoreRounding says. Refuses (before writing anything) to store values as prDouble.
  void SaveToStream(TStream& Stream) const;
  /// Rebuilds the object from a stream of SaveToStream: ReadHeader, then ReadValues. A damaged
  /// or short stream raises a read error and leaves size, values and settings as they were.
  void LoadFromStream(TStream& Stream);
  /// Creates (or truncates) the file, or with Append opens the existing file at its end, and
  /// saves the object into it.
  void SaveToFile(const std::string& FileName, bool Append = false) const;
  /// Opens the file read-only and loads the object from it.
  void LoadFromFile(const std::string& FileName);
  /// The vector header (11 floats), the caption record and the header extension.
  virtual void WriteHeader(TStream& Stream, TPrecision Precision, TRounding Rounding) const;
  /// Reads and checks a vector header and its caption and applies them; returns the precision of
  /// the values that follow. Checks that the stream holds those values before changing anything.
  virtual TPrecision ReadHeader(TStream& Stream);
  /// The values (Length elements) in Precision.
  virtual void WriteValues(TStream& Stream, TPrecision Precision, TRounding Rounding) const;
  /// Length elements stored in Precision (Rows·Cols for a matrix).
  virtual void ReadValues(TStream& Stream, TPrecision Precision);
  /// "DataValues": the object's stream (SaveToStream / LoadFromStream), always written.
  void DefineProperties(TFiler& Filer) override;

protected:
  /// Hooks after the caption of a vector header; empty.
  virtual void WriteHeaderExt(TStream& Stream) const {}
  virtual void ReadHeaderExt(TStream& Stream) {}
  /// Format version of the header read by the load in progress; back to StreamVersion once its
  /// values are read.
  int32_t FLoadVersion = StreamVersion;

public:
  // ---- Values as text ----

  /// One-line summary of the first (at most 1000) values as reals; empty here.
  virtual void RealValuesToText(std::string& Text) const { Text.clear(); }
  /// One-line summary of the first (at most 1000) values as complex numbers; empty here.
  virtual void CplxValuesToText(std::string& Text) const { Text.clear(); }

protected:
  TKalvo();

  /// Frees an own block (never a pool buffer).
  virtual void ReleaseMemory();
  /// A block of Bytes bytes from the general heap; nullptr when refused (or Bytes is 0).
  virtual void* AllocateMemory(int64_t Bytes);
  /// Changes Length keeping the first min(old, new) elements; ZeroIt zeroes grown elements.
  virtual void InternalResize(int32_t NewLength, bool ZeroIt);
  /// The header pointer and the typed views from the value start.
  virtual void UpdateValuePointers();
  /// Called by SetComplex after the flag changed. Empty here.
  virtual void DoSetComplex() {}
  /// This object's pool buffer (vector or matrix kind); nullptr here.
  virtual void* GetCacheMemory() { return nullptr; }
  /// Floats of this object's pool buffer; 0 here and for objects not from the cache.
  virtual int32_t GetCacheLength() const { return 0; }
  /// Gives the object back to the object cache (or destroys it). Empty here.
  virtual void FreeToCache() {}

  /// Storage for Floats floats by the rules of Length changes: an object not from the cache
  /// reallocates on every change, a cache object only when it leaves or returns to its buffer.
  void SizeStorage(int64_t Floats);
  /// Writes [1, Length] in front of the values when the object has a block and is not a view.
  void WriteHeaderCount() {
    if (FCapacity > 0 && !FIsSubRange && FHeader) {
      FHeader[0] = 1;
      FHeader[1] = FLength;
    }
  }
  void DoOnSetSize() {
    if (FOnSetSize) FOnSetSize(this);
  }
  /// Enters a view of Len elements at Start, complex or real, saving the own state on the first
  /// call.
  void EnterSubRange(uint8_t* Start, int32_t Len, bool AComplex);
  /// Restores the own values, capacity, length and complex flag of a view (without the size
  /// event); false when the object is no view.
  bool LeaveSubRange();
  /// The checks of SetSubRange(Index, Len) on the object's own values; returns the value start.
  uint8_t* OwnSubRangeStart(int32_t Index, int32_t& Len);
  /// Copies Len elements of Src (from SrcIndex) to this object (from Index); same Complex.
  void CopyValues(const TKalvo& Src, int32_t SrcIndex, int32_t Index, int32_t Len);
  /// Floats of Len elements at the current Complex.
  int64_t FloatsOf(int64_t Len) const { return FComplex ? 2 * Len : Len; }
  /// Elements the current capacity holds.
  int32_t ElementCapacity() const { return FComplex ? FCapacity / 2 : FCapacity; }

  std::string FCaption;
  TNotifyEvent FOnSetSize;
  int32_t FTag = 0;
  bool FOwned = false;
  int32_t FLength = 0;
  bool FComplex = false;
  int32_t FCapacity = 0;
  uint8_t* FBlock = nullptr;  ///< own block or pool buffer
  int64_t FBlockSize = 0;     ///< bytes of the own block; 0 for a pool buffer or none
  bool FIsInteger = false;
  bool FConditionCheck = true;
  int32_t FPoolSlot = -1;
  int32_t* FHeader = nullptr;
  uint8_t* FValueStart = nullptr;
  bool FSubRangeEnabled = true;
  int32_t FSavedCapacity = 0;
  int32_t FSavedLength = 0;
  bool FSavedComplex = false;
  bool FIsSubRange = false;
  TPrecision FStorePrecision = prSingle;
  TRounding FStoreRounding = rnTrunc;
  int32_t FBufferIndex = -1;
  std::atomic<int32_t> FRefCount{0};
  int32_t FPoolIndex = 0;
  TKalvoPool* FPool = nullptr;  ///< pool of a cache object
  /// Seeds of the normal and the uniform pseudo-random values; 0 = not yet seeded.
  uint32_t FRandGaussSeed = 0;
  uint32_t FRandUniformSeed = 0;
  TCplx FBeta = {0, 0};
  TCplx FAlpha = {1, 0};

private:
  template <class T> friend class TKalvoCacheList;
  friend class TKalvoPool;
  friend class TKalvoController;

  /// Turns a cache object whose pool goes away while it is taken into a plain object with its
  /// own copy of its buffer; false when no block could be had (it then stays on the buffer).
  bool DetachFromPool();

  [[noreturn]] void RangeError(int32_t Index, int32_t Len) const;
  [[noreturn]] static void SameObjectError();
  [[noreturn]] static void SourceRangeError(int32_t XIndex, int32_t Len, int32_t XLength);
};

/// Vector or matrix with dense storage: adds the storage options of real-to-complex transforms.
class TDenseKalvo : public TKalvo {
  KALVO_CLASS(TDenseKalvo, TKalvo)

  /// Layout of the spectrum of real data.
  TFFTStorageFormat FFTStorageFormat() const { return FFFTStorageFormat; }
  void SetFFTStorageFormat(TFFTStorageFormat Value) { FFFTStorageFormat = Value; }
  bool FFTScrambled() const { return FFFTScrambled; }
  void SetFFTScrambled(bool Value) { FFFTScrambled = Value; }
  bool RealFFTOddLength() const { return FRealFFTOddLength; }
  void SetRealFFTOddLength(bool Value) { FRealFFTOddLength = Value; }

  /// Inherited, then the three transform options when Source is a TDenseKalvo.
  void Assign(TPersistent* Source) override;
  /// Inherited, then the transform options back to fsfCCS, False, False.
  void Reset() override {
    TKalvo::Reset();
    FFFTStorageFormat = fsfCCS;
    FFFTScrambled = false;
    FRealFFTOddLength = false;
  }

  // ---- Element-wise arithmetic ----
  // The forms declared here take priority over TKalvo's forms of the same parameters.
  using TKalvo::Add;
  using TKalvo::Mul;
  using TKalvo::Sub;
  using TKalvo::SubFrom;

  /// Self += Value (a complex element's real part).
  TDenseKalvo& Add(TSample Value);
  /// Self += Value; Self ends complex.
  TDenseKalvo& Add(const TCplx& Value);
  /// Self := Vec + Value, sized like Vec.
  TDenseKalvo& Add(const TKalvo& Vec, TSample Value);
  /// Self := Vec + Value, sized like Vec, complex.
  TDenseKalvo& Add(const TKalvo& Vec, const TCplx& Value);
  /// Self := Vec - Value.
  TDenseKalvo& Sub(const TKalvo& Vec, TSample Value);
  TDenseKalvo& Sub(const TKalvo& Vec, const TCplx& Value);
  /// Self := Value - Vec.
  TDenseKalvo& SubFrom(const TKalvo& Vec, TSample Value);
  TDenseKalvo& SubFrom(const TKalvo& Vec, const TCplx& Value);
  /// Self := Vec·Value.
  TDenseKalvo& Mul(const TKalvo& Vec, TSample Value);
  TDenseKalvo& Mul(const TKalvo& Vec, const TCplx& Value);
  /// Self := Value/Vec.
  TDenseKalvo& DivideBy(const TKalvo& Vec, TSample Value);
  TDenseKalvo& DivideBy(const TCplx& Value, const TKalvo& Vec);

  // ---- Transforms ----

  // ---- Math functions ----

  // ---- Statistics and reductions ----

protected:
  TDenseKalvo() = default;

  TFFTStorageFormat FFFTStorageFormat = fsfCCS;
  bool FFFTScrambled = false;
  bool FRealFFTOddLength = false;
};

// ---- Pointers for native routines ----

/// Address of element 0; nullptr when Length <= 0.
void GetVecPointer(const TKalvo& Vec, void*& P);
/// Both addresses as GetVecPointer (both cleared first).
void GetVecPointers(const TKalvo& Vec1, const TKalvo& Vec2, void*& P1, void*& P2);
/// Clears the variable.
inline void ReleaseVecPointer(void*& P) { P = nullptr; }

/// When A's length differs from Len: A becomes Len zeroed elements; otherwise A is not touched.
template <class E>
void SizeArray(std::vector<E>& A, int32_t Len) {
  const size_t n = Len > 0 ? static_cast<size_t>(Len) : 0;
  if (A.size() == n) return;
  A.clear();
  A.resize(n, E{});
}
/// SizeArray of A to Vec's float count (2·Length when complex).
void SizeDoubles(const TKalvo& Vec, TDoubleArray& A);

}  // namespace kalvo
