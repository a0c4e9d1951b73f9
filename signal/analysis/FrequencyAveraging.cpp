/*
 * Combines the owner's successive amplitude and phase spectra, one for each Update call, into
 * FAverage. Update copies complex averages as they are and sends the rest to RunningUpdate, which
 * leaves a finished mean or peak spectrum each time, or to BlockUpdate, which leaves sums that
 * Finish must divide at the end of a run. An FAveraged of 0 makes the next update start over, so
 * setters and format changes restart by zeroing it. FSums changes meaning with the mode: squares
 * for the deviations, or counters for peak hold.
 */
#include "signal/analysis/FrequencyAveraging.h"

#include <algorithm>
#include <cmath>

#include "numeric/KalMath.h"
#include "signal/utils/FrequencyUtils.h"

namespace kalvo {

namespace {

// Kept below 100, because at 100 percent the tail probability in SetConfidenceInterval would be 0,
// which has no finite normal quantile.
constexpr TSample kMaxConfidence = 99.99999f;

/// Self := Self + Factor·Vec (the scaled form hidden on dense vectors).
void AddScaled(TVec& Self, const TVec& Vec, TSample Factor) { static_cast<TKalvo&>(Self).Add(Vec, Factor); }

/// Held := New where the counter has run past Hold or New exceeds Held (counter restarts);
/// else the counter counts one more spectrum.
void HoldPeaks(TVec& Held, TVec& Counter, const TVec& New, uint32_t Hold) {
  const int n = std::min({Held.Length(), Counter.Length(), New.Length()});
  TSample* h = Held.Values();
  TSample* c = Counter.Values();
  const TSample* x = New.Values();
  for (int i = 0; i < n; ++i) {
    // A bin outlasts Hold + 1 spectra that do not exceed it. With Hold 2 and a held 5, three
    // spectra of 4 raise the counter to 1, 2 and 3; at the fourth the counter is past Hold and the
    // held value becomes 4.
    if (c[i] <= static_cast<double>(Hold) && !(h[i] < x[i])) {
      c[i] += 1;
    } else {
      h[i] = x[i];
      c[i] = 0;
    }
  }
}

/// Avg := (Avg·Keep + X)·Scale element by element: Mul, Add and Mul in one pass, with the same
/// single-precision steps. Vectors that differ in length or kind take the three calls.
void MulAddMul(TVec& Avg, const TVec& X, TSample Keep, TSample Scale) {
  if (Avg.Length() != X.Length() || Avg.Complex() || X.Complex()) {
    Avg.Mul(Keep);
    Avg.Add(X);
    Avg.Mul(Scale);
    return;
  }
  const int n = Avg.Length();
  TSample* a = Avg.Values();
  const TSample* x = X.Values();
  for (int i = 0; i < n; ++i) a[i] = (a[i] * Keep + x[i]) * Scale;
}

/// Held := Held·Decay where it is not below New, else New.
void DecayPeaks(TVec& Held, const TVec& New, TSample Decay) {
  const int n = std::min(Held.Length(), New.Length());
  TSample* h = Held.Values();
  const TSample* x = New.Values();
  for (int i = 0; i < n; ++i) h[i] = h[i] >= x[i] ? h[i] * Decay : x[i];
}

}  // namespace

TSpectrumStats::TSpectrumStats(TSpectrum* AOwner)
    : FOwner(AOwner),
      FAverage(std::make_unique<TSpectrum>(nullptr)),
      FSums(std::make_unique<TVecList>()),
      FStdDev(std::make_unique<TVecList>()),
      FLowerLimit(std::make_unique<TVecList>()),
      FUpperLimit(std::make_unique<TVecList>()) {
  // The member starts at 99 and the setter returns early on an equal value, which would leave
  // FLimitFactor at 0. Storing 0 first forces the calculation.
  FConfidenceInterval = 0;
  SetConfidenceInterval(99);
}

TSpectrumStats::~TSpectrumStats() = default;

void TSpectrumStats::DeclareProperties(TPropertyBuilder<TSpectrumStats>& P) {
  P.Enum("Averaging", &TSpectrumStats::Averaging, &TSpectrumStats::SetAveraging, avNone);
  P.Int64(
       "Averages", [](TSpectrumStats& S) { return int64_t{S.Averages()}; },
       [](TSpectrumStats& S, int64_t V) { S.SetAverages(static_cast<uint32_t>(V)); })
      .Default(30);
  P.Int64(
      "Averaged", [](TSpectrumStats& S) { return int64_t{S.Averaged()}; },
      [](TSpectrumStats& S, int64_t V) { S.SetAveraged(static_cast<uint32_t>(V)); });
  P.Int("ExpDecay", &TSpectrumStats::ExpDecay, &TSpectrumStats::SetExpDecay, 5);
  P.Bool("Recursive", &TSpectrumStats::Recursive, &TSpectrumStats::SetRecursive, true);
  P.Bool("CalcStdDev", &TSpectrumStats::CalcStdDev, &TSpectrumStats::SetCalcStdDev, false);
  P.Bool("CalcLimits", &TSpectrumStats::CalcLimits, &TSpectrumStats::SetCalcLimits, false);
  P.Single("ConfidenceInterval", &TSpectrumStats::ConfidenceInterval, &TSpectrumStats::SetConfidenceInterval);
  // Results, not settings: never stored, and their setters ignore the value.
  P.Unstreamed("StdDev", &TSpectrumStats::StdDev, &TSpectrumStats::IgnoreList);
  P.Unstreamed("LowerLimit", &TSpectrumStats::LowerLimit, &TSpectrumStats::IgnoreList);
  P.Unstreamed("UpperLimit", &TSpectrumStats::UpperLimit, &TSpectrumStats::IgnoreList);
}

void TSpectrumStats::SetAveraging(TAveraging Value) {
  if (Value == FAveraging) return;
  FAveraging = Value;
  // Zeroing the count is enough to restart: the next update then replaces the old contents of
  // FAverage instead of adding to them.
  FAveraged = 0;
}

void TSpectrumStats::SetExpDecay(int Value) {
  if (Value == FExpDecay) return;
  FExpDecay = std::max(Value, 1);
  FAveraged = 0;
}

void TSpectrumStats::SetCalcStdDev(bool Value) {
  if (Value == FCalcStdDev) return;
  FCalcStdDev = Value;
  // The squares of spectra already averaged were not kept, so deviations must begin again from a
  // first spectrum. Switching off leaves the mean usable and the count alone.
  if (Value) FAveraged = 0;
}

void TSpectrumStats::SetConfidenceInterval(TSample Value) {
  if (Value == FConfidenceInterval) return;
  FConfidenceInterval = std::clamp(Value, TSample{1}, kMaxConfidence);
  // The remaining probability is split between both tails: 99 percent gives (1 - 0.99) / 2 =
  // 0.005, whose quantile is about -2.5758; fabs makes the factor positive.
  FLimitFactor = std::fabs(NormalQuantile(static_cast<TSample>((1 - FConfidenceInterval / 100.0) / 2), 0, 1));
}

void TSpectrumStats::Reset() {
  FAveraged = 0;
  if (FAveraging == avPeakHold || FAveraging == avPeakHoldInf || FAveraging == avPeakAndDecay) {
    for (int i = 0; i < FSums->Count(); ++i) FSums->Items(i)->SetZero();
    FAverage->Clear();
  }
}

void TSpectrumStats::Update() {
  if (ComplexMode()) {
    // The analyzer averaged the complex values and counts them: its spectrum is the average.
    FAverage->SetPhaseMode(FOwner->PhaseMode());
    FAverage->CopyFrom(*FOwner);
  } else if (FRecursive) {
    RunningUpdate();
  } else {
    BlockUpdate();
  }
}

void TSpectrumStats::CheckFormat(const TSpectrum& A) {
  FAverage->SetPhaseMode(A.PhaseMode());
  // The new length is not stored here; with the count at 0, StartMean or StartHold gives FAverage
  // its new format.
  if (FAverage->Length() != A.Length()) FAveraged = 0;
  if (FAverage->SamplingFrequency() != A.SamplingFrequency()) {
    FAverage->SetSamplingFrequency(A.SamplingFrequency());
    FAveraged = 0;
  }
  if (!FCalcStdDev) {
    FStdDev->Clear();
    FLowerLimit->Clear();
    FUpperLimit->Clear();
  }
}

void TSpectrumStats::StartMean(TSpectrum& A) {
  FAverage->CopyFrom(A);
  if (FCalcStdDev) {
    FStdDev->SetCount(2);
    // Slots 0 and 1 are the running sums of squared amplitude and phase; slots 2 and 3 are scratch
    // space for AddSquares.
    FSums->SetCount(4);
    FSums->Items(0)->Sqr(*A.Amplt());
    FSums->Items(1)->Sqr(*A.Phase());
  } else {
    FSums->Clear();
  }
}

void TSpectrumStats::AddSquares(TSpectrum& A) {
  FSums->SetCount(4);
  FSums->Items(2)->Sqr(*A.Amplt());
  FSums->Items(3)->Sqr(*A.Phase());
  FSums->Items(0)->Add(*FSums->Items(2));
  if (FAverage->PhaseMode() != pmIgnore) FSums->Items(1)->Add(*FSums->Items(3));
}

// Callers run this while FAverage is still unscaled, before the division that turns it into the
// mean.
void TSpectrumStats::DeviationsFromSums(uint32_t N) {
  FStdDev->SetCount(2);
  StdDevFromSums(*FSums->Items(0), *FAverage->Amplt(), static_cast<int32_t>(N), *FStdDev->Items(0));
  if (FAverage->PhaseMode() != pmIgnore)
    StdDevFromSums(*FSums->Items(1), *FAverage->Phase(), static_cast<int32_t>(N), *FStdDev->Items(1));
}

// Needs FStdDev filled and FAverage already scaled to the mean, so it comes last in RunningUpdate
// and Finish. A mean of 10 with deviation 2 and factor 2.5758 gives limits of about 15.15 and
// 4.85.
void TSpectrumStats::Limits() {
  FUpperLimit->SetCount(2);
  FLowerLimit->SetCount(2);
  const TVec* mean[2] = {FAverage->Amplt(), FAverage->Phase()};
  for (int i = 0; i < 2; ++i) {
    if (i == 1 && FAverage->PhaseMode() == pmIgnore) break;
    FUpperLimit->Items(i)->Copy(*mean[i]);
    AddScaled(*FUpperLimit->Items(i), *FStdDev->Items(i), FLimitFactor);
    FLowerLimit->Items(i)->Copy(*mean[i]);
    AddScaled(*FLowerLimit->Items(i), *FStdDev->Items(i), -FLimitFactor);
  }
}

// The lengths are set here because HoldPeaks and DecayPeaks run over the shortest of their vectors
// and would skip the bins beyond a held vector left too short.
void TSpectrumStats::StartHold(const TSpectrum& A, bool Counters) {
  FAverage->SetComplex(A.Complex());
  FAverage->SetLength(A.Length());
  FAverage->Phase()->SetLength(A.Phase()->Length());
  FAverage->SetSamplingFrequency(A.SamplingFrequency());
  FAverage->SetStartFrequency(A.StartFrequency());
  FAverage->Clear();
  if (!Counters) return;
  FSums->SetCount(2);
  FSums->Items(0)->SetLength(A.Amplt()->Length());
  FSums->Items(1)->SetLength(A.Phase()->Length());
  FSums->Items(0)->SetZero();
  FSums->Items(1)->SetZero();
}

void TSpectrumStats::PeakHold(TSpectrum& A) {
  // SetAveraged can make the count nonzero before any hold counters exist, so their presence is
  // tested as well.
  if (FAveraged == 0 || FSums->Count() < 2) StartHold(A, true);
  HoldPeaks(*FAverage->Amplt(), *FSums->Items(0), *A.Amplt(), FAverages);
  HoldPeaks(*FAverage->Phase(), *FSums->Items(1), *A.Phase(), FAverages);
}

void TSpectrumStats::PeakAndDecay(TSpectrum& A) {
  if (FAveraged == 0) StartHold(A, false);
  // An ExpDecay of 5 gives 0.8, so a held 10 falls to 8 and then 6.4 while the new values stay
  // smaller. SetExpDecay keeps the divisor at 1 or more.
  const auto decay = static_cast<TSample>(1 - 1.0 / FExpDecay);
  DecayPeaks(*FAverage->Amplt(), *A.Amplt(), decay);
  DecayPeaks(*FAverage->Phase(), *A.Phase(), decay);
}

bool TSpectrumStats::ComplexMode() const {
  return FAveraging == avCplxLinear || FAveraging == avCplxLinearInf || FAveraging == avCplxExponentInf;
}

void TSpectrumStats::RunningUpdate() {
  TSpectrum& a = *FOwner;
  CheckFormat(a);
  switch (FAveraging) {
    case avLinearInf:
    case avExponentInf:
    case avLinear: {
      if (FAveraged == 0) {
        StartMean(a);
        break;
      }
      // The new mean is (old mean * (k - 1) + new) / k. In the linear modes k counts the new
      // spectrum too: after three spectra with mean 2, a 6 gives (2 * 3 + 6) / 4 = 3. The
      // exponential mode keeps k fixed, so older spectra fade.
      const double k = FAveraging == avExponentInf ? FExpDecay : static_cast<double>(FAveraged) + 1;
      if (!FCalcStdDev) {
        // The deviations need the sum between the steps; without them, one pass.
        MulAddMul(*FAverage->Amplt(), *a.Amplt(), static_cast<TSample>(k - 1), static_cast<TSample>(1 / k));
        if (FAverage->PhaseMode() != pmIgnore)
          MulAddMul(*FAverage->Phase(), *a.Phase(), static_cast<TSample>(k - 1), static_cast<TSample>(1 / k));
        break;
      }
      FAverage->Scale(static_cast<TSample>(k - 1));
      FAverage->AddSpectrum(a);
      AddSquares(a);
      DeviationsFromSums(FAveraged + 1);
      FAverage->Scale(static_cast<TSample>(1 / k));
      if (FCalcLimits) Limits();
      break;
    }
    case avPeakHold:
    case avPeakHoldInf:
      PeakHold(a);
      break;
    case avPeakAndDecay:
      PeakAndDecay(a);
      break;
    case avNone:
      FAveraged = 0;
      return;
    default:
      return;
  }
  ++FAveraged;  // wraps to 0 past the largest count
}

void TSpectrumStats::BlockUpdate() {
  TSpectrum& a = *FOwner;
  CheckFormat(a);
  switch (FAveraging) {
    case avLinearInf:
    case avLinear:
      if (FAveraged == 0) {
        StartMean(a);
      } else {
        FAverage->AddSpectrum(a);
        if (FCalcStdDev) AddSquares(a);
      }
      ++FAveraged;
      break;
    default:
      // The other modes have no block form; the zero count makes Finish return without touching
      // FAverage.
      FAveraged = 0;
  }
}

// Call once at the end of a block run: the count is kept, so a second call would divide again, and
// it must return to 0 before the next run adds spectra. Deviations are taken from the sums first,
// then the mean, then the limits around it.
void TSpectrumStats::Finish() {
  if (FAveraged == 0) return;
  if (FCalcStdDev) DeviationsFromSums(FAveraged);
  FAverage->Scale(static_cast<TSample>(1.0 / FAveraged));
  if (FCalcStdDev && FCalcLimits) Limits();
}

}  // namespace kalvo
