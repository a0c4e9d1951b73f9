// Vector operations that build or reorder values: concatenation, convolution, correlation,
// reversal, rotation, shifts, down-sampling, gathers, sorting and index selection.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "kernels/VectorKernels.h"
#include "numeric/fft/FftCache.h"
#include "numeric/Kalvo.h"
#include "numeric/elementwise/KalvoFrame.h"
#include "numeric/vecops/KalvoVecOpsCommon.h"
#include "platform/lapack/Lapack.h"
#include "platform/prims/Arith.h"
#include "platform/prims/Complex.h"
#include "platform/prims/Correlation.h"
#include "platform/prims/Move.h"

namespace kalvo {

using frame::CopyKernel;
using frame::KCplxAt;
using vecops::VectorSelf;

namespace {

// Being noreturn, this lets ParseCompareOp end in a refusal without a return value.
[[noreturn]] void Refuse(const std::string& Msg) { throw EKalvoInvalidArgument(Msg); }

// ---- Convolution ----

// Full spectrum of N points of Src followed by zeros, in T (N complex values).
void PaddedSpectrum(const TKalvo& Src, TVec& T, int32_t N) {
  // N must be at least the length of Src, because N - len is the count of zeros appended. T is
  // complex for a real Src too, so both spectra can be multiplied element by element.
  T.Size(N, true);
  const int32_t len = Src.Length();
  if (Src.Complex()) {
    prims::Copy_32fc(prims::AsCplx(Src.CValues()), prims::AsCplx(T.CValues()), len);
    prims::Zero_32fc(prims::AsCplx(T.CplxPtr(len)), N - len);
    FFTCplx(T.CValues(), N, false, "TVec.FFT: ");
  } else {
    // The real transform reads N samples from the first N floats and fills all 2N.
    prims::Copy_32f(Src.Values(), T.Values(), len);
    prims::Zero_32f(T.RealPtr(len), N - len);
    FFTRealConjExtend(T.Values(), N, "TVec.FFT: ");
  }
}

// Self := X * H through the product of the two zero-padded spectra (Self already sized).
void ConvolveByFft(const TKalvo& X, const TKalvo& H, TVec& Self) {
  // Self has xl + hl - 1 elements, the full length of the linear convolution, so the circular
  // product of the spectra does not wrap round. Lengths 3 and 2 need 4 points.
  const int32_t n = Self.Length();
  auto [tx, th] = CreateTemps<TVec, TVec>();
  PaddedSpectrum(X, *tx, n);
  PaddedSpectrum(H, *th, n);
  // The product overwrites the spectrum of X, which is not needed again, and the inverse transform
  // then writes into Self.
  prims::Mul_32fc(prims::AsCplx(tx->CValues()), prims::AsCplx(th->CValues()), prims::AsCplx(tx->CValues()), n);
  IFFTCplx(tx->CValues(), Self.CValues(), n, false, false, "TVec.IFFT: ");
}

// Self := X * H as the sum over i of X[i]·H placed at element i (Self complex, already sized).
void ConvolveDirect(const TKalvo& X, const TKalvo& H, TVec& Self) {
  const int32_t xl = X.Length();
  const int32_t hl = H.Length();
  TCplx* y = Self.CValues();
  // The loops below add into the result, so it has to start at zero.
  prims::Zero_32fc(prims::AsCplx(y), Self.Length());
  for (int32_t i = 0; i < xl; ++i) {
    // The last write lands on element (xl - 1) + (hl - 1), which is the last element of Self.
    TCplx* yi = y + i;
    if (X.Complex() && H.Complex()) {
      const TCplx a = X.CValues()[i];
      const TCplx* h = H.CValues();
      for (int32_t k = 0; k < hl; ++k) {
        yi[k].Re += a.Re * h[k].Re - a.Im * h[k].Im;
        yi[k].Im += a.Re * h[k].Im + a.Im * h[k].Re;
      }
    } else if (X.Complex()) {
      const TCplx a = X.CValues()[i];
      const TSample* h = H.Values();
      for (int32_t k = 0; k < hl; ++k) {
        yi[k].Re += a.Re * h[k];
        yi[k].Im += a.Im * h[k];
      }
    } else {
      // This branch takes a real X and reads H as complex. It relies on Convolve sending two real
      // operands to the real kernel instead.
      const TSample a = X.Values()[i];
      const TCplx* h = H.CValues();
      for (int32_t k = 0; k < hl; ++k) {
        yi[k].Re += a * h[k].Re;
        yi[k].Im += a * h[k].Im;
      }
    }
  }
}

// ---- Auto-correlation ----

using TRealCorr = void (*)(const float*, int, float*, int);
using TCplxCorr = void (*)(const prims::Cplx*, int, prims::Cplx*, int);

// Shared body of the three auto-correlations, which differ in the kernel pair they pass and in the
// name used in messages. Lags may equal the length of Vec. Self must be another object, since it
// is resized before Vec is read.
TVec& AutoCorr(TVec& Self, const TKalvo& Vec, int32_t Lags, const char* Name, TRealCorr Real, TCplxCorr Cplx) {
  const std::string prefix = std::string("TVec.") + Name + ": ";
  if (Lags > Vec.Length()) Refuse(prefix + "Lags > Vec.Length");
  if (&Vec == &Self) Refuse(prefix + "Self = Vec");
  Self.Size(Lags, Vec.Complex());
  if (Lags <= 0) return Self;
  if (Vec.Complex())
    Cplx(prims::AsCplx(Vec.CValues()), Vec.Length(), prims::AsCplx(Self.CValues()), Lags);
  else
    Real(Vec.Values(), Vec.Length(), Self.Values(), Lags);
  return Self;
}

// ---- Sorting and selection ----

// Ascending |z|², NaN keys last; equal keys ordered by phase quadrant, then real part.
void SortComplex(TCplx* Values, int32_t Len) {
  // The sort permutes indexes instead of values, so each squared magnitude is computed once and
  // stays matched to its element. The copy is needed because Values is overwritten while the old
  // elements are still being read.
  auto [keys, order, copy] = CreateTemps<TVec, TVec, TVec>();
  keys->Size(Len);
  prims::PowerSpectr_32fc(prims::AsCplx(Values), keys->Values(), Len);
  order->Size(Len, false, true);
  copy->Size(Len, true);
  prims::Copy_32fc(prims::AsCplx(Values), prims::AsCplx(copy->CValues()), Len);
  const TSample* k = keys->Values();
  const TCplx* v = copy->CValues();
  int32_t* idx = order->IValues();
  for (int32_t i = 0; i < Len; ++i) idx[i] = i;
  std::sort(idx, idx + Len, [k, v](int32_t a, int32_t b) {
    const bool nanA = std::isnan(k[a]);
    const bool nanB = std::isnan(k[b]);
    // A number goes before a NaN and two NaNs count as equal. Comparing NaN keys with < alone
    // would break the strict ordering that std::sort requires.
    if (nanA || nanB) return !nanA && nanB;
    if (k[a] != k[b]) return k[a] < k[b];
    return CplxPhaseLess(v[a], v[b]);
  });
  // Place i takes the element whose index was sorted there: keys 9, 1, 4 give the order 1, 2, 0,
  // so Values[0] becomes the old element 1.
  for (int32_t i = 0; i < Len; ++i) Values[i] = v[idx[i]];
}

enum TCompareOp { coLess, coLessEqual, coGreater, coGreaterEqual, coEqual, coNotEqual };

// The two-character orderings are accepted in either order of their signs. Inequality is spelled
// "<>" alone, so "!=" is refused.
TCompareOp ParseCompareOp(const std::string& Op) {
  if (Op == "<") return coLess;
  if (Op == "<=" || Op == "=<") return coLessEqual;
  if (Op == ">") return coGreater;
  if (Op == ">=" || Op == "=>") return coGreaterEqual;
  if (Op == "=" || Op == "==") return coEqual;
  if (Op == "<>") return coNotEqual;
  Refuse("Parameter: " + Op + " not recognized!");
}

// Equality as FindIndexes tests it: NaN finds NaN, an infinity finds either infinity.
bool MatchesReal(TSample X, TSample B) {
  // NaN == NaN is false, so a plain comparison would never find a NaN. For infinities the sign is
  // ignored.
  if (std::isnan(B)) return std::isnan(X);
  if (std::isinf(B)) return std::isinf(X);
  return X == B;
}

bool MatchesCplx(const TCplx& Z, TSample B) {
  // One part is enough: an element with a NaN real part and imaginary part 2 matches a NaN B.
  if (std::isnan(B)) return std::isnan(Z.Re) || std::isnan(Z.Im);
  if (std::isinf(B)) return std::isinf(Z.Re) || std::isinf(Z.Im);
  return CplxEqual(Z, B);
}

// The ordering tests use plain float comparison, so a NaN on either side makes them false, while
// coNotEqual holds for a NaN X against an ordinary B. With X = -inf and B = +inf both coLess and
// coEqual hold.
bool HoldsReal(TSample X, TCompareOp Op, TSample B) {
  switch (Op) {
    case coLess: return X < B;
    case coLessEqual: return X <= B;
    case coGreater: return X > B;
    case coGreaterEqual: return X >= B;
    case coEqual: return MatchesReal(X, B);
    case coNotEqual: return !MatchesReal(X, B);
  }
  return false;
}

bool HoldsCplx(const TCplx& Z, TCompareOp Op, TSample B) {
  switch (Op) {
    case coLess: return CplxLess(Z, B);
    case coLessEqual: return CplxLessEqual(Z, B);
    case coGreater: return CplxGreater(Z, B);
    case coGreaterEqual: return CplxGreaterEqual(Z, B);
    case coEqual: return MatchesCplx(Z, B);
    case coNotEqual: return !MatchesCplx(Z, B);
  }
  return false;
}

}  // namespace

// ---- Concatenation ----

TKalvo& TKalvo::Copy(const TKalvo& Vec1, const TKalvo& Vec2) {
  if (FConditionCheck) {
    if (&Vec1 == this) Refuse("TVec.Copy: Self = Vec1");
    if (&Vec2 == this) Refuse("TVec.Copy: Self = Vec2");
  }
  // The operation is declared on TKalvo but gives a vector, so a matrix Self is refused before
  // anything is resized.
  TVec& self = VectorSelf(*this, "TVec.Copy: ");
  const int32_t n1 = Vec1.Length();
  const int32_t n2 = Vec2.Length();
  // One complex operand makes the result complex, and the real one is widened as it is copied.
  // With lengths 3 and 2, Vec2 lands on elements 3 and 4.
  self.Size(n1 + n2, Vec1.Complex() || Vec2.Complex());
  CopyKernel(Vec1, self, n1, 0, 0);
  CopyKernel(Vec2, self, n2, n1, 0);
  return *this;
}

// ---- Convolution and correlation ----

TVec& TVec::Convolve(const TKalvo& X, const TKalvo& H) {
  if (&X == this || &H == this) Refuse("TVec.Convolve: (Self = X) or (Self = H)");
  // An empty H is refused but an empty X is not. With X empty, an H of length 4 gives 3 zeros and
  // an H of length 1 gives an empty result.
  if (H.Length() == 0) Refuse("TVec.Convolve: H.Length = 0");
  const int32_t xl = X.Length();
  const int32_t hl = H.Length();
  const bool cplx = X.Complex() || H.Complex();
  Size(xl + hl - 1, cplx);
  const int32_t n = Length();
  if (n == 0) return *this;
  if (xl == 0) {
    // An empty X contributes nothing: the result holds zeros.
    prims::Zero_32f(Values(), cplx ? 2 * n : n);
  } else if (!cplx) {
    prims::Conv_32f(X.Values(), xl, H.Values(), hl, Values());
  } else if (double(xl) * hl >= 3.0 * std::log2(double(n)) * n) {
    // The direct sum costs xl·hl complex products, the transforms about 3·N·log2(N).
    ConvolveByFft(X, H, *this);
  } else {
    // Short operands stay here. Two complex vectors of 8 cost 64 products against about 176 for
    // the transforms (n = 15); two of 64 cost 4096 against about 2663 (n = 127) and take the FFT
    // path.
    ConvolveDirect(X, H, *this);
  }
  return *this;
}

TVec& TVec::AutoCorrNormal(const TKalvo& Vec, int32_t Lags) {
  return AutoCorr(*this, Vec, Lags, "AutoCorrNormal", prims::AutoCorr_32f, prims::AutoCorr_32fc);
}

TVec& TVec::AutoCorrBiased(const TKalvo& Vec, int32_t Lags) {
  return AutoCorr(*this, Vec, Lags, "AutoCorrBiased", prims::AutoCorr_NormA_32f, prims::AutoCorr_NormA_32fc);
}

TVec& TVec::AutoCorrUnBiased(const TKalvo& Vec, int32_t Lags) {
  return AutoCorr(*this, Vec, Lags, "AutoCorrUnBiased", prims::AutoCorr_NormB_32f, prims::AutoCorr_NormB_32fc);
}

namespace {

// From this many products of the direct sums on, a cross-correlation goes through the FFT.
constexpr int64_t FftCorrWork = int64_t{1} << 24;

// Dst[j] := r[LoLag + j] by the transforms: with A and B the spectra of Vec1 and Vec2 zero-padded
// to M >= len1 + len2 - 1 points, r[lag] is the inverse transform of B·conj(A) at lag mod M.
void CrossCorrByFft(const TKalvo& Vec1, const TKalvo& Vec2, int32_t LoLag, TVec& Dst) {
  const int32_t n1 = Vec1.Length(), n2 = Vec2.Length();
  // A power of two of at least n1 + n2 - 1 gives every possible lag its own index. Lengths 5 and 4
  // have 8 lags and get m = 8.
  int32_t m = 1;
  while (m < n1 + n2 - 1) m <<= 1;
  auto [a, b] = CreateTemps<TVec, TVec>();
  for (auto [src, t] : {std::pair{&Vec1, a}, std::pair{&Vec2, b}}) {
    t->Size(m, true);
    // The copy below fills just the first Length elements, so the padding has to be cleared
    // beforehand.
    t->SetZero();
    TCplx* d = t->CValues();
    if (src->Complex()) std::copy(src->CValues(), src->CValues() + src->Length(), d);
    else
      for (int32_t i = 0; i < src->Length(); ++i) d[i] = {src->Values()[i], 0};
    t->FFT();
  }
  TCplx* pa = a->CValues();
  const TCplx* pb = b->CValues();
  for (int32_t i = 0; i < m; ++i) {
    const TCplx x = pa[i], y = pb[i];
    // This is y times the conjugate of x, written out. Conjugating y instead would mirror the
    // lags. Both factors are copied first because pa[i] is overwritten.
    pa[i] = {y.Re * x.Re + y.Im * x.Im, y.Im * x.Re - y.Re * x.Im};
  }
  // The spectrum in b is used up by now, so b can take the inverse transform.
  b->IFFT(*a);
  const TCplx* r = b->CValues();
  const int32_t len = Dst.Length();
  for (int32_t j = 0; j < len; ++j) {
    // Negative lags sit at the end of the transform. With m = 8, lag -3 gives -3 % 8 = -3, and
    // adding 8 leads to index 5; the second modulo brings lags of zero and above back into range.
    const TCplx v = r[((int64_t{LoLag} + j) % m + m) % m];
    if (Dst.Complex()) Dst.CValues()[j] = v;
    else Dst.Values()[j] = v.Re;
  }
}

}  // namespace

TVec& TVec::CrossCorr(const TKalvo& Vec1, const TKalvo& Vec2, int32_t HiLag, int32_t LoLag) {
  if (&Vec1 == this || &Vec2 == this) Refuse("TVec.CrossCorr: (Self = Vec1) or (Self = Vec2)");
  // Lags run from -(Vec1.Length - 1) to Vec2.Length - 1, so lengths 5 and 3 allow -4 to 2. These
  // tests come before the empty case, so an empty Vec1 still refuses LoLag <= 0 and an empty Vec2
  // refuses HiLag >= 0.
  if (LoLag <= -Vec1.Length()) Refuse("TVec.CrossCorr: LoLag <= -Vec1.Length");
  if (HiLag >= Vec2.Length()) Refuse("TVec.CrossCorr: HiLag >= Vec2.Length");
  if (HiLag < LoLag) Refuse("TVec.CrossCorr: HiLag < LoLag");
  const bool cplx = Vec1.Complex() || Vec2.Complex();
  const bool empty = Vec1.Length() == 0 || Vec2.Length() == 0;
  Size(empty ? 0 : HiLag - LoLag + 1, cplx);
  if (empty) return *this;
  // The work is estimated as the number of lags times the shorter length, in 64 bits. 4096 lags
  // with a shorter operand of 4096 reach the limit exactly and go through the FFT.
  if (int64_t{Length()} * std::min(Vec1.Length(), Vec2.Length()) >= FftCorrWork) {
    CrossCorrByFft(Vec1, Vec2, LoLag, *this);
    return *this;
  }
  if (!cplx) {
    // Swapping the operands of a correlation mirrors its lags, so Vec2 goes first both here and in
    // the complex call below.
    prims::CrossCorr_32f(Vec2.Values(), Vec2.Length(), Vec1.Values(), Vec1.Length(), Values(), Length(), LoLag);
    return *this;
  }
  // The real operand, if any, goes through a complex temporary with zero imaginary parts.
  TKalvoTemp<TVec> widened;
  // One temporary is enough because the case of two real operands has already returned. Widening a
  // second operand would overwrite the first.
  auto complexOf = [&widened](const TKalvo& V) -> const TCplx* {
    if (V.Complex()) return V.CValues();
    widened->Size(V.Length(), true);
    CopyKernel(V, *widened, V.Length(), 0, 0);
    return widened->CValues();
  };
  const TCplx* v1 = complexOf(Vec1);
  const TCplx* v2 = complexOf(Vec2);
  prims::CrossCorr_32fc(prims::AsCplx(v2), Vec2.Length(), prims::AsCplx(v1), Vec1.Length(), prims::AsCplx(CValues()),
                        Length(), LoLag);
  return *this;
}

// ---- Reversal, rotation, shifts ----

TKalvo& TKalvo::Reverse() {
  if (FLength <= 0) return *this;
  // The complex branch passes the same pointer as source and destination, so Reverse_s has to work
  // in place.
  if (FComplex)
    Reverse_s(KCplxAt(*this), KCplxAt(*this), FLength);
  else
    prims::Flip_32f_I(Values(), FLength);
  return *this;
}

TKalvo& TKalvo::Reverse(const TKalvo& Vec) {
  if (&Vec == this) Refuse("Self = Vec");
  Size(Vec);
  if (FLength <= 0) return *this;
  if (FComplex)
    Reverse_s(KCplxAt(Vec), KCplxAt(*this), FLength);
  else
    prims::Flip_32f(Vec.Values(), Values(), FLength);
  return *this;
}

TVec& TVec::Rotate(int32_t Offset) {
  const int32_t n = FLength;
  if (n <= 0 || Offset == 0) return *this;
  // The absolute value is taken in 64 bits because the lowest int32_t has no positive counterpart.
  // For n = 5, Offset 7 gives 2 and Offset -2 gives 5 - 2 = 3; the outer modulo below turns Offset
  // -5 into 0 rather than 5.
  int64_t b = std::abs(int64_t{Offset}) % n;
  if (Offset < 0) b = (n - b) % n;
  if (b == 0) return *this;
  // Element i takes the old element (i - b) mod n: the last b elements come round to the front.
  const auto shift = static_cast<int32_t>(b);
  // The two copies would overwrite elements still to be read, so they read from a copy. With n = 5
  // and shift 2, old elements 3 and 4 go to the front and 0 to 2 follow.
  TKalvoTemp<TVec> old;
  vecops::CopyRange(*old, *this, 0, n);
  CopyKernel(*old, *this, shift, 0, n - shift);
  CopyKernel(*old, *this, n - shift, shift, 0);
  return *this;
}

TVec& TVec::Rotate(const TKalvo& Src, int32_t Offset) {
  if (FConditionCheck && &Src == this) Refuse("Rotate: Self = Src");
  Size(Src);
  const int32_t n = FLength;
  if (n == 0) return *this;
  const int32_t offset = Offset % n;  // truncating: keeps the sign of Offset
  if (offset > 0) {
    CopyKernel(Src, *this, offset, 0, n - offset);
    CopyKernel(Src, *this, n - offset, offset, 0);
  } else if (offset < 0) {
    // With n = 5 and offset -2, elements 2 to 4 move to the front and elements 0 and 1 follow at
    // index 3.
    CopyKernel(Src, *this, n + offset, 0, -offset);
    CopyKernel(Src, *this, -offset, n + offset, 0);
  } else {
    CopyKernel(Src, *this, n, 0, 0);
  }
  return *this;
}

TKalvo& TKalvo::Shift(int32_t Offset) {
  const int32_t n = FLength;
  // A shift by the whole length or more leaves Self unchanged instead of clearing it. Within
  // range, 1 2 3 4 5 shifted by 2 becomes 1 2 1 2 3.
  if (Offset == 0 || std::abs(int64_t{Offset}) >= n) return *this;
  // Overlapping moves; the places left behind keep their values.
  const int32_t from = Offset > 0 ? 0 : -Offset;
  const int32_t to = Offset > 0 ? Offset : 0;
  const int32_t count = n - std::abs(Offset);
  if (FComplex)
    prims::Move_32fc(prims::AsCplx(CplxPtr(from)), prims::AsCplx(CplxPtr(to)), count);
  else
    prims::Move_32f(RealPtr(from), RealPtr(to), count);
  return *this;
}

TKalvo& TKalvo::Shift(const TKalvo& Src, int32_t Offset) {
  if (FConditionCheck && &Src == this) Refuse("Shift: Self = Src");
  Size(Src);
  const int32_t n = FLength;
  if (Offset > 0 && Offset < n) {
    // The places left behind take the elements of Src at the same index, which matches the
    // in-place Shift. An offset of zero or beyond the length becomes a plain copy.
    CopyKernel(Src, *this, Offset, 0, 0);
    CopyKernel(Src, *this, n - Offset, Offset, 0);
  } else if (Offset < 0 && Offset > -n) {
    CopyKernel(Src, *this, -Offset, n + Offset, n + Offset);
    CopyKernel(Src, *this, n + Offset, 0, -Offset);
  } else {
    CopyKernel(Src, *this, n, 0, 0);
  }
  return *this;
}

// ---- Down-sampling and gathers ----

TKalvo& TKalvo::DownSample(const TKalvo& Src, int32_t Factor, int32_t Phase) {
  if (Phase >= Factor) Refuse("Phase >= Factor");
  if (&Src == this) Refuse("Self = Src");
  if (Factor < 1) Refuse("Factor < 1");
  if (Phase < 0) Refuse("Phase < 0");
  // Factor 1 returns before the vector test, so a matrix Self is accepted and takes the shape of
  // Src; larger factors need a vector.
  if (Factor == 1) {
    Size(Src);
    CopyKernel(Src, *this, FLength, 0, 0);
    return *this;
  }
  TVec& self = VectorSelf(*this, "TVec.DownSample: ");
  const int64_t len = Src.Length();
  // This counts the elements Phase, Phase + Factor and so on that lie inside Src. Length 10 with
  // Factor 3 and Phase 1 gives 11 / 3 = 3, the elements 1, 4 and 7.
  const auto count = static_cast<int32_t>(std::max<int64_t>((len + Factor - Phase - 1) / Factor, 0));
  self.Size(count, Src.Complex());
  if (count == 0) return *this;
  if (Src.Complex())
    prims::SampleDown_32fc(prims::AsCplx(Src.CValues()), Src.Length(), prims::AsCplx(CValues()), Factor, Phase);
  else
    vspacki(count, Src.RealPtr(Phase), Factor, Values());
  return *this;
}

TVec& TVec::GatherByIncr(const TKalvo& X, int32_t Increment, int32_t Offset) {
  if (FConditionCheck && &X == this) Refuse("TVec.GatherByIncr: X = Self");
  // Checked also without ConditionCheck: a zero increment would divide by zero and a negative
  // offset read in front of X.
  if (Increment <= 0) Refuse("TVec.GatherByIncr: Increment <= 0");
  if (Offset < 0) Refuse("TVec.GatherByIncr: Offset < 0");
  const int64_t len = X.Length();
  // Offset may exceed Increment here, unlike Phase in DownSample, and one at or past the end gives
  // an empty result. Length 10, Increment 3 and Offset 4 give 8 / 3 = 2, the elements 4 and 7.
  const auto count = static_cast<int32_t>(Offset < len ? (len + Increment - Offset - 1) / Increment : 0);
  Size(count, X.Complex());
  if (count == 0) return *this;
  if (X.Complex())
    vdpackic_s(count, KCplxAt(X, Offset), Increment, KCplxAt(*this));
  else
    vspacki(count, X.RealPtr(Offset), Increment, Values());
  return *this;
}

TVec& TVec::GatherMyMask(const TKalvo& X, const TKalvo& Mask) {
  if (FConditionCheck) {
    if (&X == this) Refuse("TVec.GatherMyMask: X = Self");
    if (&Mask == this) Refuse("TVec.GatherMyMask: Mask = Self");
    if (!Mask.IsInteger()) Refuse("TVec.GatherMyMask: Mask is not integer");
    if (X.Length() < Mask.Length()) Refuse("X.Length < Mask.Length");
  }
  // The number of selected elements is known after packing, so Self is sized for the case that all
  // are taken and cut to count at the end.
  Size(X.Length(), X.Complex());
  // Never past the end of X, whatever the checks let through.
  const int32_t n = std::min(Mask.Length(), X.Length());
  int32_t count = 0;
  if (n > 0) {
    count = X.Complex() ? PackByMaskc_s(n, KCplxAt(X), KCplxAt(*this), Mask.IValues())
                        : PackByMask_s(n, X.Values(), Values(), Mask.IValues());
  }
  Resize(count);
  return *this;
}

// ---- Sorting and index selection ----

TVec& TVec::SortAscend() { return SortAscend(0, FLength); }

TVec& TVec::SortAscend(int32_t Index, int32_t Len) {
  // The range is checked even when there is too little to sort. Elements outside Index to Index +
  // Len - 1 keep their places.
  CheckRange(Index, Len);
  if (Len <= 1) return *this;
  if (FComplex)
    SortComplex(CplxPtr(Index), Len);
  else
    prims::SortAscend_32f_I(RealPtr(Index), Len);
  return *this;
}

TVec& TVec::FindIndexes(const TKalvo& A, const std::string& Op, TSample B) {
  if (&A == this) Refuse("a = Self");
  // The operator is parsed before Self is resized, so an unknown one leaves Self as it was.
  const TCompareOp op = ParseCompareOp(Op);
  const int32_t n = A.Length();
  // Self becomes an integer vector with room for every index and is cut to the hits at the end.
  // They come out ascending: 5, 1, 7 with ">" and 4 gives 0 and 2.
  Size(n, false, true);
  int32_t* found = IValues();
  int32_t count = 0;
  for (int32_t i = 0; i < n; ++i) {
    const bool holds = A.Complex() ? HoldsCplx(A.CValues()[i], op, B) : HoldsReal(A.Values()[i], op, B);
    if (holds) found[count++] = i;
  }
  Resize(count);
  return *this;
}

}  // namespace kalvo
