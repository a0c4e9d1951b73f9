/*
 * Moves a band of a real signal by multiplying it by a complex tone, converting the rate of the
 * complex product and multiplying by a second tone, of which the real part is kept. The
 * demodulator, band-pass and modulator share this path through TBandShifter: on initialisation
 * they set the tones and copy their settings to the work converter, then each block runs MixDown,
 * the converter update and MixUp in that order. With a band start or carrier of 0 they skip the
 * mixing. The envelope detector works without the shifter, decimating the magnitude of a signal
 * paired with its Hilbert transform.
 */
#include "signal/processing/Modulation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "signal/OptimalFir.h"
#include "signal/processing/Demux.h"

namespace kalvo {

namespace {

/// Dst := Mix·Src element-wise (complex Mix, real or complex Src).
void MixInto(const TVec& Mix, const TVec& Src, TVec& Dst) {
  // Mix must already hold at least Src.Length() complex values; both callers size it from the same
  // source just before.
  const int n = Src.Length();
  Dst.Size(n, true);
  const TCplx* m = Mix.CValues();
  TCplx* d = Dst.CValues();
  if (Src.Complex()) {
    const TCplx* s = Src.CValues();
    for (int i = 0; i < n; ++i)
      d[i] = TCplx{m[i].Re * s[i].Re - m[i].Im * s[i].Im, m[i].Re * s[i].Im + m[i].Im * s[i].Re};
  } else {
    const TSample* s = Src.Values();
    for (int i = 0; i < n; ++i) d[i] = TCplx{m[i].Re * s[i], m[i].Im * s[i]};
  }
}

/// Clamps a band edge or width to [0, 0.5]; NaN gives 0.
float ClampBand(float Value) { return std::isnan(Value) ? 0.0f : std::clamp(Value, 0.0f, 0.5f); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TBandShifter

TBandShifter::TBandShifter()
    : Mix(std::make_unique<TVec>()),
      WorkSignal(std::make_unique<TSignal>(nullptr)),
      Converter(std::make_unique<TSignalRateConverter>(nullptr)) {
  Converter->SetInput(WorkSignal.get());
}

// Unhooks whatever the converter reads, which for an unshifted band-pass is the component's own
// input instead of WorkSignal.
TBandShifter::~TBandShifter() { Converter->SetInput(nullptr); }

void TBandShifter::MixDown(const TSignal& Input) {
  Mix->Size(Input.Length(), true);
  ToneGenerate(*Mix, DownTone);
  // The conjugate turns the tone's positive frequency into a negative one, so content at the
  // tone's frequency lands at 0.
  Mix->Conj();
  WorkSignal->SetSamplingFrequency(Input.SamplingFrequency());
  MixInto(*Mix, *Input.Data(), *WorkSignal->Data());
}

void TBandShifter::MixUp(const TVec& Src, TVec& Dst) {
  Mix->Size(Src.Length(), true);
  ToneGenerate(*Mix, UpTone);
  TKalvoTemp<TVec> mixed;
  MixInto(*Mix, Src, *mixed);
  Dst.RealPart(*mixed);
}

// The factor is read from Owner here, so Owner's factor must be settled before this call.
void TBandShifter::Configure(TSignalRateConverter& Owner, bool HalfBand) {
  TSignalRateConverter& w = *Converter;
  w.Reset();
  w.SetFactor(Owner.Factor());
  w.SetAudioSignal(Owner.AudioSignal());
  w.SetRipple(Owner.Ripple());
  w.SetHalfBand(HalfBand);
  w.SetTransBW(Owner.TransBW());
  w.SetScaleFactor(Owner.ScaleFactor());
}

// ---------------------------------------------------------------------------------------------
// TSignalDemodulator

TSignalDemodulator::TSignalDemodulator(TComponent* AOwner) : TSignalRateConverter(AOwner) {}

void TSignalDemodulator::DeclareProperties(TPropertyBuilder<TSignalDemodulator>& P) {
  using T = TSignalDemodulator;
  P.Single("SubBandFrequency", &T::SubBandFrequency, &T::SetSubBandFrequency);
  P.Single("SubBandWidth", &T::SubBandWidth, &T::SetSubBandWidth);
}

void TSignalDemodulator::SetSubBandFrequency(float Value) {
  FSubBandFrequency = ClampBand(Value);
  // A band starting at 0 needs no shift, so the flag is set just for bands that go through the
  // mixer.
  FHalfBand = FSubBandFrequency != 0;
  Changed();
}

void TSignalDemodulator::SetSubBandWidth(float Value) {
  FSubBandWidth = ClampBand(Value);
  Changed();
}

double TSignalDemodulator::BandFactor() const {
  const double f = FSubBandFrequency, w = FSubBandWidth;
  // With f = 0.25 and w = 0.125 the factor is 0.25; with f = 0.4375 and the same w the band passes
  // 0.5 and the factor is 1.
  return f + w >= 0.5 || w <= 0 ? 1.0 : w / 0.5;
}

void TSignalDemodulator::SetupTones(double Down, double Up, double UpPhase) {
  ToneInit(FShifter.DownTone, true, 1, 0, static_cast<TSample>(Down));
  // A real cosine of amplitude A holds two complex halves of A/2. Only one survives the filtering,
  // so magnitude 2 restores A when MixUp takes the real part.
  ToneInit(FShifter.UpTone, true, 2, UpPhase, static_cast<TSample>(Up));
}

void TSignalDemodulator::SetupSubBand() {
  // The qualified call is needed because this class overrides SetFactor with an empty body.
  TSignalRateConverter::SetFactor(static_cast<float>(BandFactor()));
  // The tones follow the band also when it is degenerate, so that no earlier set-up stays.
  SetupTones(FSubBandFrequency + FSubBandWidth / 2.0, 0.25);
}

void TSignalDemodulator::Initialize() {
  SetupSubBand();
  if (FSubBandFrequency != 0) {
    FShifter.Configure(*this, FHalfBand);
    FShifter.Converter->SetName(Name() + "_WorkConverter");
    FDelay = FShifter.Converter->GetDelay();
  } else {
    TSignalRateConverter::Initialize();
  }
  FLinkedInput = Input();
  FInitialized = true;
}

TPipeState TSignalDemodulator::InternalUpdate() {
  if (NeedsInitialize()) Initialize();
  TSignal* in = Input();
  if (!in) throw Exception("Input = nil!");
  if (FSubBandFrequency == 0) {
    TSignalRateConverter::InternalUpdate();
  } else {
    FShifter.MixDown(*in);
    FShifter.Converter->Update();
    FShifter.MixUp(*FShifter.Converter->Data(), *Data());
  }
  // Output frequency 0 stands for the lower band edge: at an input rate of 1000 and a band start
  // of 0.25 this is 250.
  SetStartFrequency(in->SamplingFrequency() * FSubBandFrequency);
  SetSamplingFrequency(in->SamplingFrequency() * Factor());
  return pipeOK;
}

// ---------------------------------------------------------------------------------------------
// TSignalBandpass

TSignalBandpass::TSignalBandpass(TComponent* AOwner)
    : TSignalDemodulator(AOwner), FUpConverter(std::make_unique<TSignalRateConverter>(nullptr)) {}

TSignalBandpass::~TSignalBandpass() { FUpConverter->SetInput(nullptr); }

void TSignalBandpass::SetupSubBand() {
  const double factor = BandFactor();
  if (factor > MaxRateFactor) RaiseKalvoError("Rate conversion factor exceeds 2^20 !");
  if (1 / factor > MaxRateFactor) RaiseKalvoError("Rate conversion factor exceeds 2^-20 !");
  // Written directly to the field after the range checks above, as the inherited SetFactor
  // override does nothing.
  FFactor = static_cast<float>(factor);
  const double centre = FSubBandFrequency + FSubBandWidth / 2.0;
  SetupTones(centre, centre);
}

void TSignalBandpass::Initialize() {
  SetupSubBand();
  const bool shifted = FSubBandFrequency != 0;
  TSignalRateConverter& w = *FShifter.Converter;
  w.SetInput(shifted ? FShifter.WorkSignal.get() : Input());
  FShifter.Configure(*this, shifted);
  w.SetName(Name() + "_WorkConverter");
  TSignalRateConverter& up = *FUpConverter;
  up.Reset();
  up.SetInput(&w);
  // The reciprocal brings the rate back to that of the input: 0.25 down, then 4 up.
  up.SetFactor(1 / Factor());
  up.SetAudioSignal(AudioSignal());
  up.SetRipple(Ripple());
  up.SetTransBW(TransBW());
  up.SetHalfBand(false);
  up.SetName(Name() + "_UpConverter");
  // The first delay is counted at the reduced rate and is scaled to output samples: 10 samples
  // before an up factor of 4, plus 40 of the second converter, give 80.
  FDelay = w.GetDelay() * up.Factor() + up.GetDelay();
  // The band leaves the chain FDelay samples late; the shift back starts that far into the
  // carrier, so that the output is the band of the input delayed, carrier phase included.
  const double centre = FSubBandFrequency + FSubBandWidth / 2.0;
  // Replaces the tones from SetupSubBand, whose up phase was 0, and must follow the FDelay
  // computation. With centre 0.3125 and a delay of 82 the phase is -25.625 cycles, the same as
  // 0.375.
  SetupTones(centre, centre, -2 * std::numbers::pi * centre * FDelay);
  FLinkedInput = Input();
  FInitialized = true;
}

TPipeState TSignalBandpass::InternalUpdate() {
  if (NeedsInitialize()) Initialize();
  TSignal* in = Input();
  if (!in) throw Exception("Input = nil!");
  if (FSubBandFrequency != 0) FShifter.MixDown(*in);
  // The up-converter reads this converter's output, so this update must come first.
  FShifter.Converter->Update();
  FUpConverter->Update();
  if (FSubBandFrequency != 0) FShifter.MixUp(*FUpConverter->Data(), *Data());
  else Data()->RealPart(*FUpConverter->Data());
  SetStartFrequency(0);
  SetSamplingFrequency(in->SamplingFrequency());
  return pipeOK;
}

// ---------------------------------------------------------------------------------------------
// TSignalModulator

void TSignalModulator::DeclareProperties(TPropertyBuilder<TSignalModulator>& P) {
  P.Single("CarrierFrequency", &TSignalModulator::CarrierFrequency, &TSignalModulator::SetCarrierFrequency);
}

void TSignalModulator::SetFactor(float Value) {
  if (Value == FFactor) return;
  // The negated test also catches NaN, which becomes 1.
  if (!(Value >= 1)) Value = 1;
  Value = std::min(Value, static_cast<float>(MaxRateFactor));
  TSignalRateConverter::SetFactor(Value);
  Changed();
}

void TSignalModulator::SetCarrierFrequency(float Value) {
  // The upper limit uses the factor in force at the time of the call: at factor 4 a carrier of 3
  // becomes 2.
  FCarrierFrequency = std::isnan(Value) || Value < 0 ? 0.0f : std::min(Value, FFactor / 2);
  Changed();
}

void TSignalModulator::SetupTones() {
  // The input band, centred on 0 by the 0.25 down tone, is moved to start at the carrier. With
  // factor 4 and carrier 1 the tone is 0.3125, so the band covers 0.25 to 0.375 of the output
  // rate, or 1 to 1.5 of the input rate.
  ToneInit(FShifter.UpTone, true, 1, 0, static_cast<TSample>((FCarrierFrequency + 0.25) / FFactor));
  ToneInit(FShifter.DownTone, true, 2, 0, 0.25f);
}

void TSignalModulator::Initialize() {
  SetupTones();
  FShifter.Configure(*this, true);
  TSignalRateConverter::Initialize();
  // The inherited Initialize runs in both cases; with a carrier the signal goes through the work
  // converter, so its delay replaces the inherited one.
  if (FCarrierFrequency != 0) FDelay = FShifter.Converter->GetDelay();
}

TPipeState TSignalModulator::InternalUpdate() {
  if (NeedsInitialize()) Initialize();
  TSignal* in = Input();
  if (!in) throw Exception("Input = nil!");
  if (FCarrierFrequency == 0) {
    TSignalRateConverter::InternalUpdate();
  } else {
    FShifter.MixDown(*in);
    FShifter.Converter->Update();
    FShifter.MixUp(*FShifter.Converter->Data(), *Data());
  }
  SetStartFrequency(0);
  SetSamplingFrequency(in->SamplingFrequency() * FFactor);
  return pipeOK;
}

// ---------------------------------------------------------------------------------------------
// TSignalEnvelopeDetector

TSignalEnvelopeDetector::TSignalEnvelopeDetector(TComponent* AOwner)
    : TSignalDecimator(AOwner), FHilbertTaps(std::make_unique<TVec>()) {}

// Frees the Hilbert and delay states here, since a virtual call from the base destructor would no
// longer reach this class.
TSignalEnvelopeDetector::~TSignalEnvelopeDetector() { TSignalEnvelopeDetector::FreeStages(); }

void TSignalEnvelopeDetector::DeclareProperties(TPropertyBuilder<TSignalEnvelopeDetector>& P) {
  using T = TSignalEnvelopeDetector;
  P.Single("HilbertTransBW", &T::HilbertTransBW, &T::SetHilbertTransBW);
  P.Single("HilbertRipple", &T::HilbertRipple, &T::SetHilbertRipple);
}

void TSignalEnvelopeDetector::SetHilbertTransBW(float Value) {
  Value = std::clamp(Value, 1.192093e-5f, 0.49998808f);
  if (Value == FHilbertTransBW) return;
  FHilbertTransBW = Value;
  Changed();
}

void TSignalEnvelopeDetector::SetHilbertRipple(float Value) {
  if (Value == FHilbertRipple) return;
  FHilbertRipple = Value;
  Changed();
}

void TSignalEnvelopeDetector::DesignFilters() {
  TSignalDecimator::DesignFilters();
  // A type III transformer has zero gain at both 0 and the Nyquist frequency, so both ends are
  // left out: 0.05 gives the band 0.05 to 0.95.
  const TSample w[2] = {FHilbertTransBW, 1 - FHilbertTransBW};
  RemezFirAutoLength(*FHilbertTaps, w, true, 2, 1, fltHilbertIII, FHilbertRipple);
  SetEnvelopeFactor(0);
}

void TSignalEnvelopeDetector::InitStages() {
  TSignalDecimator::InitStages();
  FirInit(*FHilbertTaps, FHilbertState);
  // The delay must match the transformer's, or the two parts would not belong to the same instant.
  // A type III filter has odd length, so 41 taps give exactly 20 samples. The taps must be
  // designed before this runs.
  DelayInit(FHilbertTaps->Length() / 2, FDelayState);
}

void TSignalEnvelopeDetector::FreeStages() {
  TSignalDecimator::FreeStages();
  FirFree(FHilbertState);
  DelayFree(FDelayState);
}

double TSignalEnvelopeDetector::GetDelay() {
  const double d = TSignalDecimator::GetDelay();
  // The transformer runs before decimation, so its delay is scaled to the output rate: 41 taps at
  // a ratio of 1/4 add 5 samples.
  return d + (FHilbertTaps->Length() - 1) / 2.0 * OutputRateRatio();
}

TPipeState TSignalEnvelopeDetector::InternalUpdate() {
  Initialize();
  SetEnvelopeFactor(0);
  TSignal* in = Input();
  if (!in) throw Exception("Input = nil!");
  const TVec& src = *in->Data();
  const int n = src.Length();
  // An empty block passes; a non-empty one shorter than the factor is refused.
  if (n > 0 && n < Factor()) RaiseKalvoError("Input.Length < FActor");
  auto [a, b] = CreateTemps<TVec, TVec>();
  FirFilter(src, *a, FHilbertState);
  DelayFilter(src, *b, FDelayState);
  TKalvoTemp<TVec> analytic;
  analytic->RealToCplx(*b, *a);
  // For a steady cosine of amplitude A the two parts are A·cos and A·sin, so the magnitude is A.
  // The buffer of the Hilbert output can be reused because analytic already holds its values.
  a->Abs(*analytic);
  Decimate(*a);
  SetSamplingFrequency(static_cast<TSample>(in->SamplingFrequency() * OutputRateRatio()));
  return pipeOK;
}

// Each list's GetItems casts without a check, so CreateItem must return the class that cast names.
TKalComponent* TSignalDemodulatorList::CreateItem() { return new TSignalDemodulator(nullptr); }
TKalComponent* TSignalModulatorList::CreateItem() { return new TSignalModulator(nullptr); }
TKalComponent* TSignalBandpassList::CreateItem() { return new TSignalBandpass(nullptr); }
TKalComponent* TSignalEnvelopeDetectorList::CreateItem() { return new TSignalEnvelopeDetector(nullptr); }

namespace {
// The constant exists for its initialiser, which calls LinkProcessingClasses during static
// initialisation; the comma expression supplies the value.
[[maybe_unused]] const bool kLinksProcessingClasses = (LinkProcessingClasses(), true);
}  // namespace

}  // namespace kalvo
