// TKalvo data movement: scatter by increment, index list or mask, down-sampling, reversal and
// shifts inside an object, and the index runs of the matrix pixel down-sampling.
#include <algorithm>

#include "kernels/VectorKernels.h"
#include "numeric/storage/AbstractKalvo.h"
#include "numeric/Kalvo.h"
#include "numeric/elementwise/KalvoFrame.h"
#include "platform/lapack/Lapack.h"
#include "platform/prims/Move.h"

namespace kalvo {
namespace {

using frame::KCplx;
using prims::AsCplx;

// Marked noreturn so that a function may end in a call to it, as the default branch of Scatter
// does, without returning a value.
[[noreturn]] void Invalid(const std::string& Msg) { throw EKalvoInvalidArgument(Msg); }

}  // namespace

// ---- Scatter ----

TKalvo& TKalvo::Scatter(const TKalvo& Src, const TKalvo* Indexes, int32_t IndexType, int32_t Increment,
                        int32_t Offset) {
  // Type 0 uses only Increment and Offset, while types 1 and 2 use only Indexes, which holds
  // positions for 1 and a mask for 2.
  switch (IndexType) {
    case 0:
      return ScatterByIncr(Src, Increment, Offset);
    case 1:
    case 2:
      if (!Indexes) Invalid("TKalvo.Scatter: Indexes is not assigned");
      // The true lets the mask form resize Self to the shape of the mask. The index form writes
      // into Self at its present length.
      return IndexType == 1 ? ScatterByIndexes(Src, *Indexes) : ScatterByMask(Src, *Indexes, true);
    default:
      Invalid("TVec.Scatter: Unexpected IndexType value: " + IntToStr(IndexType));
  }
}

// Src[i] goes to Offset + i·Increment, and the elements in between keep their values. With 3
// values, Offset 2 and Increment 4 the targets are 2, 6 and 10, so Self needs a Length of at least
// 11.
TKalvo& TKalvo::ScatterByIncr(const TKalvo& Src, int32_t Increment, int32_t Offset) {
  const int32_t n = Src.Length();
  if (FConditionCheck) {
    if (&Src == this) Invalid("TKalvo.ScatterByIncr: X = Self");
    if (Src.Complex() != FComplex) Invalid("TKalvo.ScatterByIncr: Src.Complex <> Complex");
    if (Offset < 0) Invalid("TKalvo.ScatterByIncr: Offset < 0");
    if (Increment < 1) Invalid("TKalvo.ScatterByIncr: Increment < 0");
    // The last target is formed in 64 bits, since a large Increment could overflow 32 bits and
    // pass the test.
    if (n > 0 && FLength <= Offset + int64_t{n - 1} * Increment)
      Invalid("(n > 0) and (Length <= Offset + (n-1)*Increment)");
  }
  if (n <= 0) return *this;
  if (FComplex) {
    if (Increment == 1)
      prims::Copy_32fc(AsCplx(Src.CValues()), AsCplx(CplxPtr(Offset)), n);
    else
      vdunpackic_s(n, KCplx(Src.CValues()), KCplx(CplxPtr(Offset)), Increment);
  } else if (Increment == 1) {
    prims::Copy_32f(Src.Values(), RealPtr(Offset), n);
  } else {
    vsunpacki(n, Src.Values(), RealPtr(Offset), Increment);
  }
  return *this;
}

// Src[i] goes to position Indexes[i]: with indexes 4, 0 the first value lands at 4 and the second
// at 0. The length of Indexes sets the count, so Src may be longer and its tail is not used.
TKalvo& TKalvo::ScatterByIndexes(const TKalvo& Src, const TKalvo& Indexes) {
  const int32_t n = Indexes.Length();
  if (FConditionCheck) {
    if (&Src == this) Invalid("TKalvo.ScatterByIndexes: X = Self");
    if (&Indexes == this) Invalid("TKalvo.ScatterByIndexes: Indexes = Self");
    if (!Indexes.IsInteger()) Invalid("TVec.ScatterByIndexes: Indexes is not integer");
    if (Src.Complex() != FComplex) Invalid("TKalvo.ScatterByIndexes: Src.Complex <> Complex");
    if (n > Src.Length()) Invalid("TKalvo.Scatter: Indexes.Length > Src.Length");
    // An index outside Self would write beyond its values.
    const int32_t* index = Indexes.IValues();
    // The whole list is tested before the first write, so a bad index leaves Self unchanged.
    for (int32_t i = 0; i < n; ++i)
      if (index[i] < 0 || index[i] >= FLength)
        throw EKalvoRangeError("TKalvo.ScatterByIndexes: Indexes[" + IntToStr(i) + "] = " + IntToStr(index[i]) +
                               " out of range (Length: " + IntToStr(FLength) + ")");
  }
  if (n <= 0) return *this;
  if (FComplex)
    vdunpackvc_s(n, KCplx(Src.CValues()), KCplx(CValues()), Indexes.IValues());
  else
    vsunpackv(n, Src.Values(), Values(), Indexes.IValues());
  return *this;
}

// Src is read consecutively and its values are spread over the selected positions: mask 0, 1, 0, 1
// puts Src[0] at 1 and Src[1] at 3.
TKalvo& TKalvo::ScatterByMask(const TKalvo& Src, const TKalvo& Mask, bool SizeSelf) {
  const int32_t n = Mask.Length();
  // Self and Mask may each be a matrix or a vector; a null cast result means "not a matrix" and
  // steers both the shape checks and the sizing below.
  auto* selfKal = dynamic_cast<TKal*>(this);
  const auto* maskKal = dynamic_cast<const TKal*>(&Mask);
  if (FConditionCheck) {
    if (&Src == this) Invalid("TKalvo.ScatterByMask: X = Self");
    if (&Mask == this) Invalid("TKalvo.ScatterByMask: Mask = Self");
    if (!Mask.IsInteger()) Invalid("TVec.ScatterByMask: Mask is not integer");
    if (!SizeSelf) {
      if (!selfKal) {
        if (FLength != n) Invalid("Mask.ScatterByMask: Self.Length <> Mask.Length");
      } else if (maskKal) {
        if (selfKal->Rows() != maskKal->Rows() || selfKal->Cols() != maskKal->Cols())
          Invalid("Mask.ScatterByMask: (TKal(Self).Rows <> TKal(Mask).Rows) or (TKal(Self).Cols <> TKal(Mask).Cols)");
      } else if (selfKal->Rows() != 1 || selfKal->Cols() != n) {
        Invalid("Mask.ScatterByMask: (TKal(Self).Rows <> 1) or (TKal(Self).Cols <> TKal(Mask).Length)");
      }
      if (FComplex != Src.Complex()) Invalid("Mask.ScatterByMask: Self.Complex <> Src.Complex");
    }
    // Every selected position takes a value of Src: Src must have that many.
    const int32_t* mask = Mask.IValues();
    const auto selected = static_cast<int32_t>(std::count_if(mask, mask + std::max(n, 0), [](int32_t m) { return m > 0; }));
    if (selected > Src.Length())
      throw EKalvoRangeError("TKalvo.ScatterByMask: Src.Length < selected positions (" + IntToStr(Src.Length()) +
                             " < " + IntToStr(selected) + ")");
  }
  // Sizing follows the checks, so a rejected call leaves Self as it was. It precedes the FComplex
  // test below, which must see the complexity taken from Src.
  if (SizeSelf) {
    if (!selfKal)
      static_cast<TVec*>(this)->Size(n, Src.Complex());
    else if (maskKal)
      selfKal->Size(maskKal->Rows(), maskKal->Cols(), Src.Complex());
    else
      selfKal->Size(1, n, Src.Complex());
  }
  // Tested only after the sizing, so that an empty mask still gives Self its new size.
  if (n <= 0) return *this;
  if (FComplex)
    vdunpackmc_s(n, KCplx(Src.CValues()), KCplx(CValues()), Mask.IValues());
  else
    vsunpackm(n, Src.Values(), Values(), Mask.IValues());
  return *this;
}

// ---- Down-sampling, reversal and shifts ----

TKalvo& TKalvo::DownSample(const TKalvo& Src, int32_t Factor, int32_t SrcIndex, int32_t Index, int32_t Len,
                           int32_t Phase) {
  // One value is kept from every Factor, at position Phase of its group. With SrcIndex 0, Len 12,
  // Factor 4 and Phase 1, elements 1, 5 and 9 go to Index, Index + 1 and Index + 2.
  if (FConditionCheck) {
    if (Factor < 1) Invalid("Factor < 1");
    if (Len % Factor != 0) Invalid("(Len mod Factor) <> 0");
    if (int64_t{SrcIndex} + Len > Src.Length()) Invalid("(SrcIndex + Len) > Src.Length");
    if (int64_t{Index} + Len / Factor > FLength) Invalid("(Index + ALength) > Length");
    if (FComplex != Src.Complex()) Invalid("Complex <> Src.Complex");
    if (Phase >= Factor) Invalid("Phase >= Factor");
    if (Phase < 0) Invalid("Phase < 0");
    // Negative starts would read or write outside the objects.
    if (SrcIndex < 0) throw EKalvoRangeError("SrcIndex < 0");
    if (Index < 0) throw EKalvoRangeError("Index < 0");
  }
  if (Factor < 1) return *this;  // unchecked: no quotient to form
  // With checks off Len need not be a multiple of Factor; an incomplete last group is dropped, so
  // Len 10 and Factor 4 give 2 values.
  const int32_t count = Len / Factor;
  if (count <= 0) return *this;
  if (FComplex)
    prims::SampleDown_32fc(AsCplx(Src.CplxPtr(SrcIndex)), count * Factor, AsCplx(CplxPtr(Index)), Factor, Phase);
  else
    vspacki(count, Src.RealPtr(SrcIndex + Phase), Factor, RealPtr(Index));
  return *this;
}

TKalvo& TKalvo::Reverse(const TKalvo& Vec, int32_t VecIndex, int32_t Index, int32_t Len) {
  CheckRange(Vec, VecIndex, Index, Len);
  // Tested even when FConditionCheck is off, because the real branch below would read complex
  // values as plain reals.
  if (!FComplex && Vec.Complex()) Invalid("not Complex and Vec.Complex");
  if (Len <= 0) return *this;
  if (!FComplex) {
    prims::Flip_32f(Vec.RealPtr(VecIndex), RealPtr(Index), Len);
  } else if (Vec.Complex()) {
    Reverse_s(KCplx(Vec.CplxPtr(VecIndex)), KCplx(CplxPtr(Index)), Len);
  } else {
    // A real source widens into a complex Self, with imaginary parts 0; for Len 3, dst[0] takes
    // src[2].
    const TSample* src = Vec.RealPtr(VecIndex);
    TCplx* dst = CplxPtr(Index);
    for (int32_t i = 0; i < Len; ++i) dst[i] = {src[Len - 1 - i], 0};
  }
  return *this;
}

// Values move inside the range Index .. Index + Len - 1, and those pushed past its end are lost.
// With Index 10, Len 5 and Offset 2, elements 10 to 12 move to 12 to 14, while 10 and 11 keep
// their old values.
TKalvo& TKalvo::Shift(int32_t Offset, int32_t Index, int32_t Len) {
  CheckRange(Index, Len);
  // Worked in 64 bits because negating the lowest int32_t would overflow.
  const int64_t count = int64_t{Len} - (Offset >= 0 ? int64_t{Offset} : -int64_t{Offset});
  if (Offset == 0 || count <= 0) return *this;
  const int32_t from = Offset > 0 ? Index : Index - Offset;
  const int32_t to = Offset > 0 ? Index + Offset : Index;
  const auto n = static_cast<int>(count);
  // Source and target overlap when the offset is smaller than count, so this needs the Move
  // primitives; a plain copy could overwrite values not yet read.
  if (FComplex)
    prims::Move_32fc(AsCplx(CplxPtr(from)), AsCplx(CplxPtr(to)), n);
  else
    prims::Move_32f(RealPtr(from), RealPtr(to), n);
  return *this;
}

// ---- Index runs of the matrix pixel down-sampling ----

void TKalvo::PixelIndexRuns(const TIntegerArray& Map, int32_t High, int32_t Base, TIntegerArray& Counts,
                            TIntegerArray& Starts) {
  // High is the last map index, inclusive, and is cut back to the size of Map.
  const int64_t m = std::min<int64_t>(int64_t{High} + 1, static_cast<int64_t>(Map.size()));
  if (m <= 0) return;
  // Map must not decrease, so its last value tells reduction from enlargement. Map 0, 0, 1, 1 has
  // m = 4 and last value 1, giving Counts 2, 2 and Starts Base, Base + 2.
  if (Map[static_cast<size_t>(m - 1)] < m) {
    // Several source positions fall on one destination: one run of equal map values each.
    size_t run = 0;
    int64_t first = 0;
    // Running to m inclusive closes the last run; i < m is tested first so that Map is not read
    // past the end.
    for (int64_t i = 1; i <= m; ++i) {
      if (i < m && Map[static_cast<size_t>(i)] == Map[static_cast<size_t>(first)]) continue;
      // The arrays are not resized here: runs beyond their size are dropped, and surplus entries
      // keep their old values.
      if (run < Counts.size()) Counts[run] = static_cast<int32_t>(i - first);
      if (run < Starts.size()) Starts[run] = static_cast<int32_t>(Base + first);
      ++run;
      first = i;
    }
    return;
  }
  // Each source position covers one or more destinations: one source position per destination,
  // the last one whose map value does not exceed the destination.
  std::fill(Counts.begin(), Counts.end(), 1);
  // Kept across destinations, since the map only rises. Map 0, 2, 4 with six Starts gives offsets
  // 0, 0, 1, 1, 2, 2 from Base.
  int64_t i = 0;
  for (size_t j = 0; j < Starts.size(); ++j) {
    while (i + 1 < m && Map[static_cast<size_t>(i + 1)] <= static_cast<int64_t>(j)) ++i;
    Starts[j] = static_cast<int32_t>(Base + i);
  }
}

}  // namespace kalvo
