// Spectrum utilities.
#include "signal/utils/FrequencyUtils.h"

#include <algorithm>
#include <cmath>

#include "numeric/scalar/KalMathText.h"

namespace kalvo {

namespace {

// RMS of a sine divided by its peak; BandRMS multiplies by it wherever the spectrum holds peak
// values rather than RMS ones.
constexpr double HalfSqrt2 = 0.70710677;  // the stored single 1/sqrt(2)

void CheckReal(const TVec& Data) {
  if (Data.Complex()) RaiseKalvoError("Data.Complex = True");
}

template <class T>
void RunningAverageOf(T& Avg, const T& Src, int32_t Count, int32_t Length) {
  if (Length <= 1) Length = Count + 1;
  // The first input has nothing to be averaged with, so it replaces whatever Avg held.
  if (Length < 2 || Count <= 0) {
    Avg.Copy(Src);
    return;
  }
  TKalvo& avg = Avg;
  avg.Mul(static_cast<TSample>(Length - 1));
  avg.Add(Src);
  avg.Mul(1.0f / static_cast<TSample>(Length));
}

// Climbs (Sign = 1) or descends (Sign = -1) from Position to the nearest local extreme.
bool LocalExtremeNear(const TVec& Data, int32_t& Position, TSample Sign) {
  CheckReal(Data);
  const int32_t n = Data.Length();
  if (n == 0) return false;
  const TSample* d = Data.Values();
  int32_t i = std::clamp(Position, 0, n - 1);
  while (i > 0 && Sign * d[i - 1] > Sign * d[i]) --i;
  while (i < n - 1 && Sign * d[i + 1] > Sign * d[i]) ++i;
  Position = i;
  return i > 0 && i < n - 1;
}

}  // namespace

std::string SpectrumTypeName(TSpectrumType SpectrumType) {
  // Only the value modulo 128 selects the name, so a type with 128 added reads the same as without
  // it.
  switch (static_cast<uint32_t>(SpectrumType) % 128) {
    case spAmplt: return "Peak amplitude";
    case spRMS: return "Peak RMS";
    case spPower: return "Peak power";
    case spPeakPeak: return "Peak-peak";
    case spRealCepstrum: return "Real cepstrum";
    case spComplex: return "Complex";
  }
  return "";
}

TSample AmpltToLogScale(TVec& Amplt, bool Normalize, TSample Base, TSample Span, TSample Reference) {
  return AmpltToLogScale(Amplt.Values(), Amplt.Complex() ? 2 * Amplt.Length() : Amplt.Length(), Normalize, Base,
                         Span, Reference);
}

TSample AmpltToLogScale(TSample* a, int32_t n, bool Normalize, TSample Base, TSample Span, TSample Reference) {
  // A reference of zero or less has no logarithm, so the whole array goes to the floor.
  if (Reference <= 0) {
    std::fill(a, a + n, -Span);
    return -Span;
  }
  // Logarithms to the base d = Base^0.05: 20·log10 for Base 10.
  const double lnd = 0.05 * std::log(static_cast<double>(Base));
  const double scale = Normalize ? 1.0 / Reference : 1.0;
  // The floor lies Span below the reference. With Base 10, Reference 10 and Span 60 it is -60 when
  // normalized, and 20 - 60 = -40 otherwise.
  const double floorExp = Normalize ? -static_cast<double>(Span) : std::log(static_cast<double>(Reference)) / lnd - Span;
  const double floor = std::exp(floorExp * lnd);
  for (int32_t i = 0; i < n; ++i) {
    double x = a[i] * scale;
    // Raising small values first keeps zeros and negatives away from the logarithm.
    if (x < floor) x = floor;
    a[i] = static_cast<TSample>(std::log(x) / lnd);
  }
  return static_cast<TSample>(floorExp);
}

TSample BandRMS(const TVec& Amplt, TSpectrumType SpectrumType, bool UseType, int32_t Len, int32_t Index) {
  // A Len of -1 means everything from Index to the end.
  if (Len == -1) Len = Amplt.Length() - Index;
  if (Len == 0) return 0;
  // The sum is taken in 64 bits so that a large Index plus Len cannot overflow past the test.
  if (int64_t{Index} + Len > Amplt.Length()) RaiseKalvoError("(Index+Len) > Amplt.Length");
  Amplt.CheckRange(Index, Len);
  const TSpectrumType type = UseType ? SpectrumType : spAmplt;
  if (type == spRealCepstrum || type == spComplex) RaiseKalvoError("RMS of complex or cepstrum SpectrumType not supported!");
  const TSample* a = Amplt.Values() + Index;
  double sum = 0, sumSq = 0;
  for (int32_t i = 0; i < Len; ++i) {
    sum += a[i];
    sumSq += static_cast<double>(a[i]) * a[i];
  }
  switch (type) {
    case spAmplt: return static_cast<TSample>(std::sqrt(sumSq) * HalfSqrt2);
    case spRMS: return static_cast<TSample>(std::sqrt(sumSq));
    // Power values are already squares, so they are summed as they are; the other types use the
    // sum of squares. Peak amplitudes 3 and 4 give sqrt(25)·0.7071, about 3.54.
    case spPower: return static_cast<TSample>(std::sqrt(sum) * HalfSqrt2);
    // A peak-peak spectrum holds twice the amplitude.
    case spPeakPeak: return static_cast<TSample>(std::sqrt(sumSq) * HalfSqrt2 / 2);
    default: return 0;
  }
}

// Sample standard deviation from running sums: sqrt((N·SumSq - X²)/(N·(N - 1))), with X the plain
// sum. For 1, 2, 3 the sums are 14 and 6, so (42 - 36)/6 = 1. N must be at least 2, and Dst must
// not be SumSq, which is read after Dst is overwritten.
void StdDevFromSums(const TVec& SumSq, const TVec& X, int32_t N, TVec& Dst) {
  Dst.Sqr(X);
  static_cast<TKalvo&>(Dst).Add(SumSq, -static_cast<TSample>(N));
  Dst.Mul(static_cast<TSample>(-1.0 / (static_cast<double>(N) * (N - 1.0))));
  Dst.Sqrt();
}

void RunningAverage(TVec& Avg, const TVec& Src, int32_t Count, int32_t Length) {
  RunningAverageOf(Avg, Src, Count, Length);
}

void RunningAverage(TKal& Avg, const TKal& Src, int32_t Count, int32_t Length) {
  RunningAverageOf(Avg, Src, Count, Length);
}

// Ties keep the lowest index, and empty data gives -1. Complex samples are measured by their
// distance in the plane from the real point Value.
int32_t NearestIndex(const TVec& Data, TSample Value) {
  int32_t best = -1;
  double bestDist = 0;
  for (int32_t i = 0; i < Data.Length(); ++i) {
    double dist;
    if (Data.Complex()) dist = std::hypot(static_cast<double>(Data.CValues()[i].Re) - Value, Data.CValues()[i].Im);
    else dist = std::fabs(static_cast<double>(Data.Values()[i]) - Value);
    if (best < 0 || dist < bestDist) {
      best = i;
      bestDist = dist;
    }
  }
  return best;
}

void FindLevelCrossing(const TVec& Data, TSample& Position, TSample& Value, bool Interpolate, TSample Level) {
  CheckReal(Data);
  const int32_t n = Data.Length();
  // The search looks at pairs of samples: a single sample has no segment to cross.
  if (n < 2) RaiseKalvoError("Data.Length < 2");
  const TSample* d = Data.Values();
  const TSample L = Level;
  // Clamping before rounding keeps huge positions within the integer range; a position that is not
  // finite starts at 0.
  const long p = std::isfinite(Position) ? std::lrint(std::clamp(Position, -1.0f, static_cast<TSample>(n))) : 0;
  int32_t a = static_cast<int32_t>(std::clamp<long>(p, 0, n - 2));
  auto upCross = [&](int32_t i) { return d[i] <= L && L <= d[i + 1]; };
  auto downCross = [&](int32_t i) { return d[i] >= L && L >= d[i + 1]; };
  // The slope at the start picks the kind of crossing sought, and the side of the level picks the
  // direction. For 0, 1, 4 with Level 2 from position 0, the slope rises from below, so the walk
  // goes forward to segment 1.
  const bool rising = d[a] < d[a + 1];
  // Forward walks that find nothing end at the last segment, backward ones at the first.
  if (rising && d[a] <= L) {
    while (a < n - 2 && !upCross(a)) ++a;
  } else if (!rising && d[a] >= L) {
    while (a < n - 2 && !downCross(a)) ++a;
  } else if (rising) {
    while (a > 0 && !upCross(a)) --a;
  } else {
    while (a > 0 && !downCross(a)) --a;
  }
  // Without interpolation the result is the segment's left sample, even if the right one is closer
  // to the level.
  if (!Interpolate) {
    Value = d[a];
    Position = static_cast<TSample>(a);
    return;
  }
  const double d0 = d[a], d1 = d[a + 1];
  // A flat segment would divide by zero, so its left end is taken. Between 1 and 4 with Level 2
  // the fraction is 1/3.
  const double frac = d1 == d0 ? 0.0 : (L - d0) / (d1 - d0);
  Position = static_cast<TSample>(a + frac);
  Value = static_cast<TSample>(d0 + frac * (d1 - d0));
}

void FindZeroCrossing(const TVec& Data, TSample& Position, TSample& Value, bool Interpolate) {
  FindLevelCrossing(Data, Position, Value, Interpolate, 0);
}

bool LocalMaximumNear(const TVec& Data, int32_t& Position) { return LocalExtremeNear(Data, Position, 1); }
bool LocalMinimumNear(const TVec& Data, int32_t& Position) { return LocalExtremeNear(Data, Position, -1); }

void ConjugateSpectrum(TVec& X) {
  if (X.Complex()) {
    X.Conj();
    return;
  }
  // Real storage holds the spectrum as Re, Im pairs, so the length must be even; negating the odd
  // positions turns 1, 2, 3, 4 into 1, -2, 3, -4.
  if (X.Length() % 2 != 0) RaiseKalvoError("Odd(X.Length) = True!");
  TSample* v = X.Values();
  for (int32_t i = 1; i < X.Length(); i += 2) v[i] = -v[i];
}

void SignalFormatDescription(TPrecision Precision, int32_t ChannelCount, int32_t RecordCount, std::string& Text,
                             TSample SamplingFrequency) {
  Text = SampleToStr(SamplingFrequency) + " Hz, " + PrecisionName(Precision) + ", Ch: " + std::to_string(ChannelCount);
  // A record count of zero or less is left out of the text.
  if (RecordCount > 0) Text += ", Records: " + std::to_string(RecordCount);
}

void PadText(const std::string& Text, int32_t Width, int32_t Alignment, std::string& Result) {
  const int32_t len = static_cast<int32_t>(Text.size());
  Result = Text;
  // Text that already fills Width is returned whole, never cut.
  if (len >= Width) return;
  const size_t pad = static_cast<size_t>(Width - len);
  switch (Alignment) {
    case 0: Result = Text + std::string(pad, ' '); break;
    case 1: Result = std::string(pad, ' ') + Text; break;
    case 2: Result = std::string(pad / 2, ' ') + Text + std::string(pad / 2, ' '); break;
    default: break;
  }
}

}  // namespace kalvo
