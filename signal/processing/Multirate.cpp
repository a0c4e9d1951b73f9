/*
 * Changes the sample rate of a signal, either through a cascade of FIR stages or by computing each
 * output from a table of filter phases. In the cascade classes the setters mostly just clear
 * flags; the next update calls Initialize, which designs the taps if FDesigned is false and
 * rebuilds the stages if FInitialized is false. InternalUpdate then passes the block from stage to
 * stage, the last one writing Data. The interpolator runs its low-pass first and the decimator
 * runs it last, so that filter works at the low-rate end of the chain. TBandlimitedInterpolator
 * shares none of this: it keeps its own table, sample history and stream position. Rebuilding
 * discards the filter memory, so the stream starts afresh.
 */
#include "signal/processing/Multirate.h"

#include <algorithm>
#include <cmath>

#include "platform/prims/Filter.h"
#include "signal/OptimalFir.h"
#include "signal/processing/Demux.h"
#include "signal/utils/FirDesign.h"
#include "signal/utils/Windows.h"

namespace kalvo {

namespace {

// Keeps the transition band wider than zero; at zero both edges computed in DesignFilters would
// fall on 0.5.
constexpr float kMinTransBW = 1.192093e-7f;
// A first tap below this is dropped with the last one: it adds length but nothing to the response.
constexpr float kNegligibleTap = 1.192093e-5f;

/// Removes the first and the last tap when the first is negligible.
void TrimEndTaps(TVec& H) {
  if (H.Length() > 2 && std::fabs(H.Values()[0]) < kNegligibleTap) {
    // The rotation puts the first tap behind the last, so one cut at the end removes both: a b c d
    // e becomes b c d e a, then b c d. An odd length stays odd, which keeps a centre tap. The
    // length test above prevents a cut down to nothing.
    H.Rotate(-1);
    H.Resize(H.Length() - 2);
  }
}

}  // namespace

void DesignHalfBandTaps(TVec& H, double Ripple) {
  const TSample w[2] = {0.25f, 0.75f};
  RemezFirAutoLength(H, w, true, 2, 1, fltLowpass, static_cast<TSample>(Ripple));
  // The equiripple half-band has, but for rounding, the centre tap 1/2 and zeros at every even
  // distance from it; exact zeros let the stages skip them.
  const int c = (H.Length() - 1) / 2;
  TSample* h = H.Values();
  h[c] = 0.5f;
  // This must come before the trim. With 9 taps, c is 4 and the zeros fall on indexes 2, 6, 0 and
  // 8; the outer two are then exactly zero and TrimEndTaps shortens the filter to 7.
  for (int k = 2; k <= c; k += 2) h[c - k] = h[c + k] = 0;
  TrimEndTaps(H);
}

void DesignMultirateLowpass(TVec& H, double Pass, double Stop, double Ripple) {
  const double w[2] = {Pass, Stop};
  KaiserFirDesign(H, w, true, 2, 1, fltLowpass, Ripple);
  TrimEndTaps(H);
}

// ---------------------------------------------------------------------------------------------
// TSignalMultiRate

TSignalMultiRate::TSignalMultiRate(TComponent* AOwner)
    : TSignal(AOwner), FHalfBandTaps(std::make_unique<TVec>()), FLowpassTaps(std::make_unique<TVec>()) {
  SetUsesInputs(true);
}

// The qualified call states what happens anyway in a destructor: overrides in derived classes are
// no longer reachable here. FirFree has to run for each stage, since clearing the vector is not
// what releases the filter states.
TSignalMultiRate::~TSignalMultiRate() { TSignalMultiRate::FreeStages(); }

void TSignalMultiRate::DeclareProperties(TPropertyBuilder<TSignalMultiRate>& P) {
  using T = TSignalMultiRate;
  P.Component("Input", &T::Input, &T::SetInput).Stored(&T::IsInputStored);
  P.Bool("HalfBand", &T::HalfBand, &T::SetHalfBand, false);
  P.Single("ScaleFactor", &T::ScaleFactor, &T::SetScaleFactor);
  P.Bool("AudioSignal", &T::AudioSignal, &T::SetAudioSignal, false);
  P.Bool("ExternalTaps", &T::ExternalTaps, &T::SetExternalTaps, false);
  P.Event("OnGetFilterTaps");
}

// Designed taps survive a reset, so the next update only rebuilds the stages and thereby clears
// their memory.
void TSignalMultiRate::Reset() {
  TSignal::Reset();
  FInitialized = false;
  if (FExternalTaps) FDesigned = false;
}

void TSignalMultiRate::Changed() {
  FDesigned = false;
  FInitialized = false;
}

void TSignalMultiRate::SetRipple(float Value) {
  if (Value == FRipple) return;
  FRipple = Value;
  Changed();
}

void TSignalMultiRate::SetTransBW(float Value) {
  Value = std::clamp(Value, kMinTransBW, 1.0f);
  if (Value == FTransBW) return;
  FTransBW = Value;
  Changed();
}

void TSignalMultiRate::SetScaleFactor(float Value) {
  if (Value == 0) Value = 1;
  if (Value == FScaleFactor) return;
  FScaleFactor = Value;
  Changed();
}

void TSignalMultiRate::SetAudioSignal(bool Value) {
  if (Value == FAudioSignal) return;
  FAudioSignal = Value;
  Changed();
}

void TSignalMultiRate::SetExternalTaps(bool Value) {
  if (Value == FExternalTaps) return;
  FExternalTaps = Value;
  Changed();
}

void TSignalMultiRate::SetHalfBand(bool Value) {
  if (Value == FHalfBand) return;
  FHalfBand = Value;
  Changed();
}

// The taps do not depend on the factor, so FDesigned is left alone and only the stages are
// rebuilt. A Value of 5 becomes 8; zero and negative values become 1, which means no rate change.
void TSignalMultiRate::SetFactor(int Value) {
  if (Value == FFactor) return;
  FFactor = Value < 2 ? 1 : NextPow2(Value);
  FInitialized = false;
}

int TSignalMultiRate::CountStages() const {
  int k = 0;
  // Factor 8 passes through 8, 4 and 2, giving 3 stages, or 4 with HalfBand; factor 1 gives 0 or
  // 1.
  for (int f = FFactor; f >= 2; f /= 2) ++k;
  return FHalfBand ? k + 1 : k;
}

void TSignalMultiRate::DesignFilters() {
  if (!FExternalTaps) {
    DesignHalfBandTaps(*FHalfBandTaps, FRipple * 4.0 / 5.0);
    // 0.5 is the Nyquist frequency of the halved rate. With TransBW 0.1 the band runs from 0.45 to
    // 0.55, so content between 0.5 and 0.55 can fold back above 0.45; AudioSignal ends the band at
    // 0.5 instead.
    const double pass = 0.5 - FTransBW / 2.0;
    DesignMultirateLowpass(*FLowpassTaps, pass, FAudioSignal ? 0.5 : 0.5 + FTransBW / 2.0, FRipple);
    // Only the low-pass carries the scale, because it occurs once in a cascade while the half-band
    // taps may serve many stages. External taps are not scaled.
    FLowpassTaps->Mul(FScaleFactor);
  }
  if (OnGetFilterTaps) OnGetFilterTaps(this);
  if (!FDesigned) FInitialized = false;
  FDesigned = true;
}

// Without an input this returns quietly and leaves the flag false, so a later call tries again.
// The flag is set last for the same reason: an exception from the design or the stage setup leaves
// the component uninitialised.
void TSignalMultiRate::Initialize() {
  if (FInitialized) return;
  TSignal* in = Input();
  if (!in) return;
  if (in->ChannelCount() > 1) RaiseKalvoError("MultiRate: Input.ChannelCount > 1 not supported!");
  if (!FDesigned) DesignFilters();
  FreeStages();
  InitStages();
  FInitialized = true;
}

void TSignalMultiRate::FreeStages() {
  for (TStage& s : FStages) FirFree(s.State);
  FStages.clear();
}

double TSignalMultiRate::GetDelay() {
  if (!FInitialized) Initialize();
  return FDelay;
}

// Src is copied before the update overwrites Data, and Dst is filled at the end, so both may be
// the same vector. The private signal replaces the connected input only for the update, and the
// old input is put back even when the update throws.
void TSignalMultiRate::Process(const TVec& Src, TVec& Dst) {
  if (!FProcessInput) FProcessInput = std::make_unique<TSignal>(nullptr);
  FProcessInput->Data()->Copy(Src);
  TSignal* saved = Input();
  SetInput(FProcessInput.get());
  try {
    Update();
  } catch (...) {
    SetInput(saved);
    throw;
  }
  SetInput(saved);
  Dst.Copy(*Data());
}

// ---------------------------------------------------------------------------------------------
// TSignalInterpolator

void TSignalInterpolator::DeclareProperties(TPropertyBuilder<TSignalInterpolator>& P) {
  using T = TSignalInterpolator;
  P.Int("Factor", &T::Factor, &T::SetFactor, 2);
  P.Single("Ripple", &T::Ripple, &T::SetRipple);
  P.Single("TransBW", &T::TransBW, &T::SetTransBW);
}

void TSignalInterpolator::SetFactor(int Value) {
  if (Value == FFactor) return;
  // Checking before the rounding is enough: the limit is itself a power of two, so a value that
  // passes cannot be rounded beyond it. This also bounds the number of stages to 21.
  if (Value > MaxRateFactor) RaiseKalvoError("Rate conversion factor exceeds 2^20!");
  TSignalMultiRate::SetFactor(Value);
}

void TSignalInterpolator::InitStages() {
  const int n = CountStages();
  FStages.resize(static_cast<size_t>(n));
  // Zero stuffing divides the gain by two; the taps of the stages are doubled to restore it.
  TKalvoTemp<TVec> taps;
  if (n > 0) {
    taps->Copy(*FLowpassTaps);
    if (!FHalfBand) taps->Mul(2);
    // With HalfBand this stage filters at the input rate without zero stuffing, so its taps are
    // not doubled and the remaining stages supply the whole factor.
    FirInit(*taps, FStages[0].State, FHalfBand ? 1 : 2, 0, 1, 0);
  }
  taps->Copy(*FHalfBandTaps);
  taps->Mul(2);
  for (int i = 1; i < n; ++i) FirInit(*taps, FStages[static_cast<size_t>(i)].State, 2, 0, 1, 0);
  for (int i = 0; i + 1 < n; ++i) FStages[static_cast<size_t>(i)].Work = std::make_unique<TVec>();
  FDelay = 0;
  if (n > 0) {
    FDelay = (FLowpassTaps->Length() - 1) / 2.0;
    // Each later stage doubles the rate, so the delay so far counts twice as many samples before
    // the stage adds its own. With 41 low-pass taps, 7 half-band taps and factor 4 this gives 2 *
    // 20 + 3 = 43 output samples.
    for (int i = 1; i < n; ++i) FDelay = 2 * FDelay + (FHalfBandTaps->Length() - 1) / 2.0;
  }
}

TPipeState TSignalInterpolator::InternalUpdate() {
  Initialize();
  TSignal* in = Input();
  if (!in) throw Exception("Input = nil!");
  SetSamplingFrequency(in->SamplingFrequency() * FFactor);
  const int n = StageCount();
  const TVec* src = in->Data();
  if (n == 0) {
    Data()->Copy(*src);
    return pipeOK;
  }
  // Each stage reads what the previous one wrote: the input goes through the Work vectors in turn,
  // and the last stage writes Data directly.
  for (int i = 0; i < n; ++i) {
    TVec& dst = i + 1 < n ? *FStages[static_cast<size_t>(i)].Work : *Data();
    FirFilter(*src, dst, FStages[static_cast<size_t>(i)].State);
    src = &dst;
  }
  return pipeOK;
}

// ---------------------------------------------------------------------------------------------
// TSignalDecimator

TSignalDecimator::~TSignalDecimator() = default;

void TSignalDecimator::DeclareProperties(TPropertyBuilder<TSignalDecimator>& P) {
  using T = TSignalDecimator;
  P.Int("Factor", &T::Factor, &T::SetFactor, 2);
  P.Single("Ripple", &T::Ripple, &T::SetRipple);
  P.Single("TransBW", &T::TransBW, &T::SetTransBW);
  P.Int("EnvelopeFactor", &T::EnvelopeFactor, &T::SetEnvelopeFactor, 0);
  P.Bool("LastStageFilterOnly", &T::LastStageFilterOnly, &T::SetLastStageFilterOnly, false);
}

void TSignalDecimator::SetFactor(int Value) {
  if (Value == FFactor) return;
  if (Value > MaxRateFactor) RaiseKalvoError("Rate conversion factor exceeds 2^20!");
  TSignalMultiRate::SetFactor(Value);
  // Keeps the envelope factor reachable: the cascade cannot rectify after more decimation than it
  // performs.
  FEnvelopeFactor = std::min(FEnvelopeFactor, FFactor);
  FInitialized = false;
}

void TSignalDecimator::SetEnvelopeFactor(int Value) {
  if (Value == FEnvelopeFactor) return;
  if (Value > MaxRateFactor) RaiseKalvoError("Rate conversion factor exceeds 2^20!");
  if (Value > 1) Value = NextPow2(Value);
  else if (Value < 0) Value = 0;
  // The factor is raised first, as SetFactor limits the envelope factor still stored; the new one
  // is written afterwards. With Factor 2, a Value of 5 is rounded to 8 and both end up as 8.
  SetFactor(std::max(FFactor, Value));
  FEnvelopeFactor = Value;
  FInitialized = false;
}

void TSignalDecimator::SetHalfBand(bool Value) {
  TSignalMultiRate::SetHalfBand(Value);
  if (Value) FLastStageFilterOnly = false;
}

void TSignalDecimator::SetLastStageFilterOnly(bool Value) {
  if (Value == FLastStageFilterOnly) return;
  FLastStageFilterOnly = Value;
  // The two options exclude each other because both stop the last stage from decimating. HalfBand
  // adds a stage to make up for it, whereas this option leaves the output at twice the rate.
  // Passing false does not clear the flag just set.
  if (Value) SetHalfBand(false);
  FInitialized = false;
}

double TSignalDecimator::OutputRateRatio() const {
  // Factor 8 gives 1/8, or 2/8 with LastStageFilterOnly. Factor 1 has no decimating stage to skip,
  // so its ratio stays 1.
  return (FLastStageFilterOnly && FFactor > 1 ? 2.0 : 1.0) / FFactor;
}

void TSignalDecimator::InitStages() {
  const int n = CountStages();
  FStages.resize(static_cast<size_t>(n));
  for (int i = 0; i + 1 < n; ++i) {
    FStages[static_cast<size_t>(i)].Work = std::make_unique<TVec>();
    FirInit(*FHalfBandTaps, FStages[static_cast<size_t>(i)].State, 1, 0, 2, 0);
  }
  // The low-pass comes last, after the half-band stages have lowered the rate. It decimates by two
  // unless one of the two options makes it filter only.
  if (n > 0) FirInit(*FLowpassTaps, FStages.back().State, 1, 0, FLastStageFilterOnly || FHalfBand ? 1 : 2, 0);
  // Group delay in input samples, every stage's delay counted at the rate it runs at, then
  // converted to the samples the output actually has.
  double d = 0;
  for (int i = 0; i + 1 < n; ++i) d += (FHalfBandTaps->Length() - 1) / 2.0 * (1 << i);
  // With 7 half-band taps, 41 low-pass taps and factor 4, d is 3 + 20 * 2 = 43 input samples. That
  // is 10.75 output samples, or 21.5 with LastStageFilterOnly.
  if (n > 0) d += (FLowpassTaps->Length() - 1) / 2.0 * (1 << (n - 1));
  FDelay = d * OutputRateRatio();
}

// Uses the stages as they stand, so Initialize must have run for the current settings;
// InternalUpdate sees to that. An empty block gives an empty output, while a non-empty one shorter
// than the factor raises.
void TSignalDecimator::Decimate(const TVec& Src) {
  const int len = Src.Length();
  if (len < FFactor) {
    if (len > 0) RaiseKalvoError("Input.Length < DecimationFactor (Input buffer too short)");
    Data()->Size(0, Src.Complex());
    return;
  }
  // A whole multiple lets each decimating stage halve an even number of samples, so no block ends
  // between two outputs.
  if (len % FFactor != 0) RaiseKalvoError("Input.Length must be divisable with Factor");
  const int n = StageCount();
  const int e = FEnvelopeFactor;
  const TVec* src = &Src;
  // An envelope factor of 1 rectifies ahead of the first stage. The result goes to a separate
  // vector because Src belongs to the caller and must stay unchanged.
  if (e == 1 && n > 0) {
    if (!FMagnitude) FMagnitude = std::make_unique<TVec>();
    FMagnitude->Abs(Src);
    src = FMagnitude.get();
  }
  if (n == 0) {
    if (e == 1) Data()->Abs(Src);
    else Data()->Copy(Src);
    return;
  }
  for (int i = 0; i < n; ++i) {
    TVec& dst = i + 1 < n ? *FStages[static_cast<size_t>(i)].Work : *Data();
    FirFilter(*src, dst, FStages[static_cast<size_t>(i)].State);
    // Rectified after the stage whose cumulative decimation is the envelope factor.
    if (e > 1 && (2 << i) == e) dst.Abs();
    src = &dst;
  }
}

TPipeState TSignalDecimator::InternalUpdate() {
  Initialize();
  TSignal* in = Input();
  if (!in) throw Exception("Input = nil!");
  Decimate(*in->Data());
  SetSamplingFrequency(static_cast<TSample>(in->SamplingFrequency() * OutputRateRatio()));
  return pipeOK;
}

// ---------------------------------------------------------------------------------------------
// TBandlimitedInterpolator

namespace {
constexpr double kPrototypeRipple = 1e-6;
}

TBandlimitedInterpolator::TBandlimitedInterpolator(TComponent* AOwner)
    : TSignal(AOwner),
      FPhaseTable(std::make_unique<TKal>()),
      FPrototype(std::make_unique<TVec>()) {
  SetUsesInputs(true);
}

TBandlimitedInterpolator::~TBandlimitedInterpolator() = default;

void TBandlimitedInterpolator::DeclareProperties(TPropertyBuilder<TBandlimitedInterpolator>& P) {
  using T = TBandlimitedInterpolator;
  P.Component("Input", &T::Input, &T::SetInput).Stored(&T::IsInputStored);
  P.Single("ResampleFactor", &T::ResampleFactor, &T::SetResampleFactor);
  P.Single("Ripple", &T::Ripple, &T::SetRipple);
  P.Single("ScaleFactor", &T::ScaleFactor, &T::SetScaleFactor);
}

void TBandlimitedInterpolator::Reset() {
  TSignal::Reset();
  FInitialized = false;
}

// The phase table does not depend on the factor, so nothing is redesigned. The lower limit keeps
// the step 1/R finite.
void TBandlimitedInterpolator::SetResampleFactor(float Value) {
  Value = std::clamp(Value, 1.192093e-7f, 2147483648.0f);
  if (Value == FResampleFactor) return;
  // The stream goes on from where it is, at the new step.
  const double pos = Position();
  FResampleFactor = Value;
  FOutputCount = 0;
  FBase = -pos;
}

void TBandlimitedInterpolator::SetRipple(float Value) {
  Value = std::clamp(Value, 1e-8f, 0.001f);
  if (Value == FRipple) return;
  FRipple = Value;
  FInitialized = false;
}

void TBandlimitedInterpolator::SetScaleFactor(float Value) {
  if (Value == 0) Value = 1;
  if (Value == FScaleFactor) return;
  FScaleFactor = Value;
  FInitialized = false;
}

void TBandlimitedInterpolator::SetPassBandEdge(float Value) {
  // The stop edge is only ever raised here, so the pass edge cannot end up above it.
  FPassBandEdge = std::clamp(Value, 0.0f, 1.0f);
  FStopBandEdge = std::max(FStopBandEdge, FPassBandEdge);
}

void TBandlimitedInterpolator::SetPhaseCount(int Value) { FPhaseCount = std::clamp(Value, 1, 30000); }

void TBandlimitedInterpolator::SetFilterLength(int Value) { FFilterLength = std::clamp(Value, 3, 10000); }

// Restarts the stream: the counts return to zero and the history is filled with silence. The
// edges, phase count and taps per phase are set before the design because the prototype and the
// table are sized from them.
void TBandlimitedInterpolator::Initialize() {
  FOutputCount = 0;
  FBase = 0;
  SetPassBandEdge(0.8f);
  if (FRipple <= 0.001f) {
    SetPhaseCount(100);
    SetFilterLength(13);
  } else {
    SetPassBandEdge(0.7f);
    SetPhaseCount(60);
    SetFilterLength(11);
  }
  const int p = FPhaseCount, l = FFilterLength;
  // The prototype spans FilterLength + 1 input samples on a grid of 1/PhaseCount.
  const double w[2] = {FPassBandEdge, FStopBandEdge};
  TVec& h = *FPrototype;
  FirImpulseFractional(l + 2, h, w, 2, fltLowpass, 1.0 / p, 0);
  KaiserWindow(h, KaiserBetaFromRipple(kPrototypeRipple));
  // The first PhaseCount values move to the end and are cut off there. BuildPhaseTable reads up to
  // index P * L, so at least P * L + 1 values must remain: 1301 for 100 phases of 13 taps.
  h.Rotate(-p);
  h.Resize(h.Length() - p);
  h.Mul(FScaleFactor);
  BuildPhaseTable();
  FHistory.assign(static_cast<size_t>(l), 0.0f);
  FHistoryComplex = false;
  FInitialized = true;
}

void TBandlimitedInterpolator::BuildPhaseTable() {
  const int p = FPhaseCount, l = FFilterLength;
  const TSample* h = FPrototype->Values();
  FPhaseTable->Size(2, p * l);
  TSample* slopes = FPhaseTable->Values();
  TSample* taps = slopes + p * l;
  // Block d holds the taps of phase d (prototype indexes d, d + P, d + 2P, ...) and the slopes
  // toward the next phase, so that taps + (c - d/P)·slopes interpolates between phases.
  for (int d = 0; d < p; ++d)
    for (int k = 0; k < l; ++k) {
      const int i = d + k * p;
      taps[d * l + k] = h[i];
      // The difference is taken in double because neighbouring values are close. It is scaled by P
      // since the fraction is measured in input samples: with P = 100, a fraction of 0.007 moves a
      // tap 0.7 of the way to the next phase. For the last phase, h[i + 1] is the following tap of
      // phase 0, so the interpolation has no gap.
      slopes[d * l + k] = static_cast<TSample>((static_cast<double>(h[i + 1]) - h[i]) * p);
    }
  // Rounds up to a multiple of 8: 13 taps take a stride of 16, and the last 3 values of each block
  // stay zero.
  FStride = (l + 7) / 8 * 8;
  FPaddedTaps.assign(static_cast<size_t>(p) * FStride, 0.0f);
  FPaddedSlopes.assign(static_cast<size_t>(p) * FStride, 0.0f);
  for (int d = 0; d < p; ++d) {
    std::copy_n(taps + d * l, l, FPaddedTaps.begin() + static_cast<ptrdiff_t>(d) * FStride);
    std::copy_n(slopes + d * l, l, FPaddedSlopes.begin() + static_cast<ptrdiff_t>(d) * FStride);
  }
}

double TBandlimitedInterpolator::GetDelay() {
  if (!FInitialized) Initialize();
  // Output i reads the input at i/R - (L + 1)/2: the centre of the taps lies (L - 1)/2 samples
  // into the history, which starts L samples before the block.
  return (FFilterLength + 1) / 2.0 * FResampleFactor;
}

TPipeState TBandlimitedInterpolator::InternalUpdate() {
  if (!FInitialized) Initialize();
  TSignal* in = Input();
  if (!in) throw Exception("Input = nil!");
  const TVec& src = *in->Data();
  const int l = FFilterLength, p = FPhaseCount, n = src.Length();
  const bool cplx = src.Complex();
  const int fp = cplx ? 2 : 1;
  const double r = FResampleFactor, step = 1 / r;
  // History: the last L samples of the stream followed by the block.
  std::vector<TSample>& hist = FHistory;
  // Real and complex samples are laid out differently, so old history cannot be reused when the
  // kind changes; the filter starts again from zeros.
  if (FHistoryComplex != cplx) hist.assign(static_cast<size_t>(l * fp), 0.0f);
  FHistoryComplex = cplx;
  // Zeros after the block: the padded taps of the real path read up to FStride values. The
  // buffer only grows (shrinking and growing again would clear it for every block).
  const size_t used = static_cast<size_t>((l + n) * fp), needed = used + static_cast<size_t>(FStride - l);
  if (hist.size() < needed) hist.resize(needed);
  std::copy_n(src.Values(), n * fp, hist.data() + l * fp);
  // A longer earlier block may have left samples here, so the zeros are written each time.
  std::fill(hist.begin() + static_cast<ptrdiff_t>(used), hist.begin() + static_cast<ptrdiff_t>(needed), 0.0f);
  // Every output whose read position lies within the block; positions are computed alike for
  // every block split.
  auto positionOf = [&](int64_t I) { return static_cast<double>(FOutputCount + I) * step - FBase; };
  // The closed form is only an estimate; the two loops settle the count with the same formula as
  // the positions, so rounding cannot lose or repeat an output. With R = 2 from a fresh start, a
  // block of 4 gives positions 0 to 4 in steps of 0.5, 9 outputs, and the next block gives 8. A
  // small R can give none.
  int m = std::max(0, static_cast<int>(std::floor((FBase + n) * r - FOutputCount)) - 1);
  while (m > 0 && positionOf(m - 1) > n) --m;
  while (positionOf(m) <= n) ++m;
  TVec& dst = *Data();
  dst.Size(m, cplx);
  const TSample* slopes = FPhaseTable->Values();
  const TSample* taps = slopes + p * l;
  FStarts.resize(static_cast<size_t>(m));
  FPhases.resize(static_cast<size_t>(m));
  FFractions.resize(static_cast<size_t>(m));
  prims::PhasePositions_64f(static_cast<double>(FOutputCount), step, FBase, n, p, FStarts.data(), FPhases.data(),
                            FFractions.data(), m);
  if (!cplx) {
    prims::PhaseInterpDot_32f(FPaddedTaps.data(), FPaddedSlopes.data(), FStride, FPhases.data(), FFractions.data(),
                              FStarts.data(), hist.data(), dst.Values(), m);
  } else {
    for (int i = 0; i < m; ++i) {
      const size_t k0 = static_cast<size_t>(i);
      const TSample dc = FFractions[k0];
      // This path uses the unpadded table, so it reads exactly L pairs. Start indexes count
      // samples, hence the factor fp for the interleaved parts.
      const TSample* t = taps + FPhases[k0] * l;
      const TSample* s = slopes + FPhases[k0] * l;
      const TSample* xs = hist.data() + static_cast<ptrdiff_t>(FStarts[k0]) * fp;
      TSample re = 0, im = 0;
      for (int k = 0; k < l; ++k) {
        const TSample wk = t[k] + dc * s[k];
        re += wk * xs[2 * k], im += wk * xs[2 * k + 1];
      }
      dst.CValues()[i] = TCplx{re, im};
    }
  }
  // The counts move on only after the positions of this block have been computed from them.
  FOutputCount += m;
  FBase += n;
  // Keeps the last L samples as the history of the next block. A block of 5 with L = 13 leaves 8
  // older samples ahead of the 5 new ones; the forward copy handles that overlap because the
  // target lies before the source.
  std::copy_n(hist.data() + static_cast<ptrdiff_t>(n) * fp, l * fp, hist.data());
  SetSamplingFrequency(static_cast<TSample>(in->SamplingFrequency() * r));
  return pipeOK;
}

// GetItems casts without a check, so each list must create exactly the class it casts to.
TKalComponent* TSignalInterpolatorList::CreateItem() { return new TSignalInterpolator(nullptr); }
TKalComponent* TSignalDecimatorList::CreateItem() { return new TSignalDecimator(nullptr); }
TKalComponent* TBandlimitedInterpolatorList::CreateItem() { return new TBandlimitedInterpolator(nullptr); }

namespace {
// The initialiser runs LinkProcessingClasses during static initialisation; the comma operator
// drops its result and stores true.
[[maybe_unused]] const bool kLinksProcessingClasses = (LinkProcessingClasses(), true);
}  // namespace

}  // namespace kalvo
