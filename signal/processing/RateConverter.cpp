/*
 * Changes a signal's sampling rate by passing it through up to three inner resampling parts, or by
 * copying it when the factor is about 1. The converter's setters clear FInitialized, and the next
 * update or GetDelay call makes Initialize choose a chain, link its parts from input to output and
 * add up their delays. RunChain then updates the linked parts in the same order and copies the
 * data of the last one. The four parts are shared by all chains, so each setup has to restate
 * settings that another chain may have left behind. The variable converter links the parts in its
 * own order from a range of factors.
 */
#include "signal/processing/RateConverter.h"

#include <algorithm>
#include <cmath>

#include "signal/processing/Demux.h"

namespace kalvo {

namespace {

// Factors this close to 1 count as no conversion, and IsPow2 uses the same margin, so a factor
// that went through single precision still selects the simple chains.
constexpr float kFactorTolerance = 1e-5f;

/// X is a power of two within the factor tolerance.
bool IsPow2(double X) {
  // Truncating first makes the test work from below: 4.5 becomes 4, whose next power of two is 4,
  // and 4 differs from 4.5, so the answer is false. For 3 the next power is 4, which differs too.
  return SampleEqualTol(static_cast<TSample>(NextPow2(static_cast<int32_t>(X))), static_cast<TSample>(X),
                        kFactorTolerance);
}

}  // namespace

TSignalRateConverter::TSignalRateConverter(TComponent* AOwner)
    : TSignal(AOwner),
      FDecimator(std::make_unique<TSignalDecimator>(nullptr)),
      FInterpolator(std::make_unique<TSignalInterpolator>(nullptr)),
      FPreInterpolator(std::make_unique<TSignalInterpolator>(nullptr)),
      FBandlimited(std::make_unique<TBandlimitedInterpolator>(nullptr)) {
  SetUsesInputs(true);
  // These match the initial value of FAudioSignal. SetAudioSignal returns early when the value is
  // unchanged, so it would not pass the initial true on to the parts.
  FDecimator->SetAudioSignal(true);
  FInterpolator->SetAudioSignal(true);
  FPreInterpolator->SetAudioSignal(true);
}

TSignalRateConverter::~TSignalRateConverter() {
  // The parts read each other: unlink them before any is freed.
  FBandlimited->SetInput(nullptr);
  FInterpolator->SetInput(nullptr);
  FDecimator->SetInput(nullptr);
  FPreInterpolator->SetInput(nullptr);
}

void TSignalRateConverter::DeclareProperties(TPropertyBuilder<TSignalRateConverter>& P) {
  using T = TSignalRateConverter;
  P.Component("Input", &T::Input, &T::SetInput).Stored(&T::IsInputStored);
  P.Single("Factor", &T::Factor, &T::SetFactor);
  P.Single("Ripple", &T::Ripple, &T::SetRipple);
  P.Single("TransBW", &T::TransBW, &T::SetTransBW);
  P.Single("ScaleFactor", &T::ScaleFactor, &T::SetScaleFactor);
  P.Bool("AudioSignal", &T::AudioSignal, &T::SetAudioSignal, true);
}

void TSignalRateConverter::Reset() {
  TSignal::Reset();
  FDecimator->Reset();
  FInterpolator->Reset();
  FPreInterpolator->Reset();
  FBandlimited->Reset();
  // Initialize starts by calling Reset and sets the flag as its last step, so a setup that raises
  // halfway leaves the flag clear and is tried again at the next update.
  FInitialized = false;
}

void TSignalRateConverter::SetFactor(float Value) {
  if (Value == FFactor) return;
  if (Value == 0) Value = 1;
  if (Value < 0) RaiseKalvoError("Rate conversion factor can not be negative!");
  if (Value > MaxRateFactor) RaiseKalvoError("Rate conversion factor exceeds 2^20 !");
  // The lower limit is tested on the reciprocal. The division is defined because 0 was replaced by
  // 1 above.
  if (1.0 / Value > MaxRateFactor) RaiseKalvoError("Rate conversion factor exceeds 2^-20 !");
  FFactor = Value;
  Changed();
}

void TSignalRateConverter::SetHalfBand(bool Value) {
  if (Value == FHalfBand) return;
  FHalfBand = Value;
  Changed();
}

void TSignalRateConverter::SetRipple(float Value) {
  // Clamping comes before the comparison, so repeating an out-of-range request is no change:
  // setting 0.5 twice stores 0.1 once and leaves the chain standing the second time.
  Value = std::clamp(Value, 1e-12f, 0.1f);
  if (Value == FRipple) return;
  FRipple = Value;
  Changed();
}

void TSignalRateConverter::SetTransBW(float Value) {
  Value = std::clamp(Value, 1.192093e-7f, 1.0f);
  if (Value == FTransBW) return;
  FTransBW = Value;
  Changed();
}

void TSignalRateConverter::SetScaleFactor(float Value) {
  if (Value == 0) Value = 1;
  if (Value == FScaleFactor) return;
  FScaleFactor = Value;
  Changed();
}

void TSignalRateConverter::SetAudioSignal(bool Value) {
  if (Value == FAudioSignal) return;
  FAudioSignal = Value;
  FDecimator->SetAudioSignal(Value);
  FInterpolator->SetAudioSignal(Value);
  FPreInterpolator->SetAudioSignal(Value);
  Changed();
}

double TSignalRateConverter::GetDelay() {
  if (NeedsInitialize()) Initialize();
  return FDelay;
}

void TSignalRateConverter::Initialize() {
  Reset();
  const double f = FFactor;
  const double ripple = FRipple, tbw = FTransBW;
  TSignal* in = Input();
  // The pre-interpolator's low-pass (Kaiser) ahead of a band-limited interpolator that lowers
  // the rate to R of the pre-interpolated one: its stop band begins at R of that Nyquist
  // frequency (half of it for a complex baseband input, which fills half the band).
  auto antiAliasLowpass = [&](TVec& Taps, double R) {
    // The transition band is tbw of the edge but at most 0.08 wide. With R = 0.375, tbw = 0.1 and
    // a real input, c is 0.375 and m is 0.0375, so the pass band ends at 0.3375 and the stop band
    // starts at 0.375. When m exceeds 0.08 the cap makes the stop band start below c.
    const double c = FHalfBand ? R / 2 : R, m = tbw * c;
    DesignMultirateLowpass(Taps, c - m, c - m + std::min(m, 0.08), ripple);
  };
  // In the chains with a band-limited interpolator the scale factor is applied in this part alone.
  // Their other parts are set to 1, otherwise the gain would be multiplied in once per stage.
  auto setBandlimited = [&](double R) {
    FBandlimited->SetResampleFactor(static_cast<float>(R));
    FBandlimited->SetRipple(FRipple);
    FBandlimited->SetScaleFactor(FScaleFactor);
    FBandlimited->Initialize();
  };
  FDelay = 0;
  // NaN has to be tested by itself: it fails every comparison and would otherwise drop into the
  // rate-lowering branch below. The identity chain unlinks all the parts, so none keeps pointing
  // at an input it no longer serves.
  if (std::isnan(f) || std::fabs(f - 1) <= kFactorTolerance) {
    FChain = chIdentity;
    FDecimator->SetInput(nullptr);
    FInterpolator->SetInput(nullptr);
    FPreInterpolator->SetInput(nullptr);
    FBandlimited->SetInput(nullptr);
  } else if (f > 1) {
    if (IsPow2(f)) {
      FChain = chInterpolator;
      TSignalInterpolator& m = *FInterpolator;
      m.Reset();
      m.SetExternalTaps(false);
      m.SetRipple(FRipple);
      m.SetFactor(static_cast<int>(f));
      m.SetTransBW(FTransBW);
      m.SetInput(in);
      m.SetScaleFactor(FScaleFactor);
      m.SetHalfBand(FHalfBand);
      FDelay = m.GetDelay();
    } else {
      TSignalInterpolator& pre = *FPreInterpolator;
      TSignalInterpolator& m = *FInterpolator;
      pre.SetRipple(FRipple);
      pre.SetFactor(2);
      pre.SetTransBW(FTransBW);
      pre.SetExternalTaps(false);
      pre.SetScaleFactor(1);
      pre.SetHalfBand(FHalfBand);
      m.Reset();
      m.SetExternalTaps(true);
      m.SetFactor(NextPow2(static_cast<int>(f)) / 2);
      m.SetScaleFactor(1);
      // The pre-interpolator doubles the rate, the main interpolator multiplies it by a power of
      // two, and r makes up the rest. For a factor of 5 the next power is 8, the main factor 4 and
      // r = 5/8 = 0.625, which gives 2 * 0.625 * 4 = 5.
      const double r = f / (2.0 * m.Factor());
      setBandlimited(r);
      pre.SetInput(in);
      FBandlimited->SetInput(&pre);
      if (f > 2) {
        FChain = chPreBandlimitedMain;
        DesignHalfBandTaps(*m.HalfBandTaps(), ripple);
        // With r above 1, as for a factor of 4.5 where r = 4.5/4 = 1.125, the signal fills less
        // than half the band reaching the main interpolator, and half-band taps can remove its
        // images. Otherwise it fills more, and a steeper filter is designed just below 0.5: for
        // tbw = 0.1 its transition runs from 0.45 to 0.5.
        if (2 * r > 2) m.LowpassTaps()->Copy(*m.HalfBandTaps());
        else DesignMultirateLowpass(*m.LowpassTaps(), 0.5 - tbw / 2, 0.5 - tbw / 2 + std::min(tbw / 2, 0.08), ripple);
        m.SetInput(FBandlimited.get());
        // Each part's delay is converted to final output samples by the rate changes that follow
        // it: r and the main factor for the pre-interpolator, the main factor alone for the
        // band-limited one.
        FDelay = m.GetDelay() + m.Factor() * (FBandlimited->GetDelay() + pre.GetDelay() * r);
      } else {
        FChain = chPreBandlimited;
        FDelay = FBandlimited->GetDelay() + pre.GetDelay() * r;
      }
    }
  } else {
    const double inv = 1 / f;
    const int b = static_cast<int>(inv);
    TSignalDecimator& dec = *FDecimator;
    if (IsPow2(inv)) {
      FChain = chDecimator;
      dec.Reset();
      // The decimator may have last served the chain with a band-limited stage, which sets both of
      // these flags, so they are cleared here before it works alone.
      dec.SetExternalTaps(false);
      dec.SetLastStageFilterOnly(false);
      dec.SetHalfBand(FHalfBand);
      dec.SetRipple(FRipple);
      dec.SetFactor(b);
      dec.SetTransBW(FTransBW);
      dec.SetInput(in);
      dec.SetScaleFactor(FScaleFactor);
      FDelay = dec.GetDelay();
    } else if (f > 0.5) {
      FChain = chPreBandlimited;
      TSignalInterpolator& pre = *FPreInterpolator;
      // The pre-interpolator doubles the rate first, so a factor of 0.75 needs r = 0.375, as 2 *
      // 0.375 = 0.75.
      const double r = f / 2;
      setBandlimited(r);
      pre.Reset();
      pre.SetRipple(FRipple);
      pre.SetFactor(2);
      pre.SetExternalTaps(true);
      pre.SetTransBW(FTransBW);
      pre.SetScaleFactor(1);
      pre.SetHalfBand(false);
      antiAliasLowpass(*pre.LowpassTaps(), r);
      pre.SetInput(in);
      FBandlimited->SetInput(&pre);
      FDelay = FBandlimited->GetDelay() + pre.GetDelay() * r;
    } else {
      FChain = chDecimatorBandlimited;
      dec.Reset();
      dec.SetExternalTaps(true);
      dec.SetLastStageFilterOnly(true);
      dec.SetScaleFactor(1);
      dec.SetFactor(PrevPow2(b));
      DesignHalfBandTaps(*dec.HalfBandTaps(), ripple);
      // The decimator's last stage does not decimate: its output runs at 2/Factor of the input
      // rate, which the band-limited interpolator lowers by R.
      const double r = dec.Factor() * f * 0.5;
      setBandlimited(r);
      antiAliasLowpass(*dec.LowpassTaps(), r);
      dec.SetInput(in);
      FBandlimited->SetInput(&dec);
      FDelay = FBandlimited->GetDelay() + dec.GetDelay() * r;
    }
  }
  FLinkedInput = in;
  FInitialized = true;
}

void TSignalRateConverter::RunChain() {
  TSignal* last = nullptr;
  switch (FChain) {
    // Returns directly because no part has run and last is still null.
    case chIdentity: Data()->Copy(*Input()->Data()); return;
    case chInterpolator:
      FInterpolator->Update();
      last = FInterpolator.get();
      break;
    case chPreBandlimitedMain:
      FPreInterpolator->Update();
      FBandlimited->Update();
      FInterpolator->Update();
      last = FInterpolator.get();
      break;
    case chPreBandlimited:
      FPreInterpolator->Update();
      FBandlimited->Update();
      last = FBandlimited.get();
      break;
    case chDecimator:
      FDecimator->Update();
      last = FDecimator.get();
      break;
    case chDecimatorBandlimited:
      FDecimator->Update();
      FBandlimited->Update();
      last = FBandlimited.get();
      break;
  }
  Data()->Copy(*last->Data());
}

TPipeState TSignalRateConverter::InternalUpdate() {
  // This also runs when no input is set. A chain linked to null is rebuilt once an input arrives,
  // because FLinkedInput then differs from Input.
  if (NeedsInitialize()) Initialize();
  TSignal* in = Input();
  if (!in) throw Exception("Input = nil!");
  // Set at each update, not in Initialize, so a new rate at the same input reaches the output
  // without rebuilding the chain.
  SetSamplingFrequency(in->SamplingFrequency() * FFactor);
  RunChain();
  return pipeOK;
}

// ---------------------------------------------------------------------------------------------
// TSignalVariableRateConverter

void TSignalVariableRateConverter::DeclareProperties(TPropertyBuilder<TSignalVariableRateConverter>& P) {
  using T = TSignalVariableRateConverter;
  P.Single("MinFactor", &T::MinFactor, &T::SetMinFactor);
  P.Single("MaxFactor", &T::MaxFactor, &T::SetMaxFactor);
}

void TSignalVariableRateConverter::Initialize() {
  // Factors outside the converters' range are taken at the range's ends.
  const double lo = std::clamp(static_cast<double>(FMinFactor), 1.0 / MaxRateFactor, 1.0);
  const double hi = std::clamp(static_cast<double>(FMaxFactor), 1.0, static_cast<double>(MaxRateFactor));
  // Both ends are rounded outwards to powers of two. A range of 0.3 to 3 gives ceil(3.33) = 4, so
  // a = 4, and c = 4; the interpolator then raises the rate by 16 and the decimator lowers it by
  // 4.
  const int a = std::fabs(FMinFactor - 1) <= 1e-8 ? 1 : NextPow2(static_cast<int>(std::ceil(1 / lo)));
  const int c = NextPow2(static_cast<int>(std::ceil(hi)));
  TSignalDecimator& dec = *FDecimator;
  dec.Reset();
  dec.SetInput(FBandlimited.get());
  dec.SetFactor(a);
  dec.SetAudioSignal(AudioSignal());
  dec.SetRipple(Ripple());
  dec.SetTransBW(TransBW());
  dec.SetScaleFactor(ScaleFactor());
  dec.SetHalfBand(false);
  dec.SetName(Name() + "_DownSample");
  TSignalInterpolator& up = *FInterpolator;
  up.Reset();
  up.SetInput(Input());
  up.SetFactor(std::min(a * c, MaxRateFactor));
  up.SetAudioSignal(AudioSignal());
  up.SetRipple(Ripple());
  up.SetTransBW(TransBW());
  up.SetHalfBand(false);
  up.SetName(Name() + "_UpSample");
  FBandlimited->SetInput(&up);
  FBandlimited->SetRipple(Ripple());
  FBandlimited->SetResampleFactor(1);
  FBandlimited->Initialize();
  FLinkedInput = Input();
  FInitialized = true;
}

TPipeState TSignalVariableRateConverter::InternalUpdate() {
  if (NeedsInitialize()) Initialize();
  TSignal* in = Input();
  if (!in) throw Exception("Input = nil!");
  Data()->Copy(*in->Data());
  return pipeOK;
}

TKalComponent* TSignalRateConverterList::CreateItem() { return new TSignalRateConverter(nullptr); }
TKalComponent* TSignalVariableRateConverterList::CreateItem() { return new TSignalVariableRateConverter(nullptr); }

namespace {
// Initialising this constant calls LinkProcessingClasses during static initialisation; the comma
// operator then yields true, whatever the call returns.
[[maybe_unused]] const bool kLinksProcessingClasses = (LinkProcessingClasses(), true);
}  // namespace

}  // namespace kalvo
