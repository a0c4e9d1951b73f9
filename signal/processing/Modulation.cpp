#include "signal/processing/Modulation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "signal/OptimalFir.h"

namespace kalvo {

namespace {

/// Dst := Mix·Src element-wise (complex Mix, real or complex Src).
void MixInto(const TVec& Mix, const TVec& Src, TVec& Dst) {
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
// TSignalDemodulator

TSignalDemodulator::TSignalDemodulator(TComponent* AOwner)
    : TSignalRateConverter(AOwner),
      FMix(std::make_unique<TVec>()),
      FWorkSignal(std::make_unique<TSignal>(nullptr)),
      FWorkConverter(std::make_unique<TSignalRateConverter>(nullptr)) {
  FWorkConverter->SetInput(FWorkSignal.get());
}

TSignalDemodulator::~TSignalDemodulator() { FWorkConverter->SetInput(nullptr); }

void TSignalDemodulator::DeclareProperties(TPropertyBuilder<TSignalDemodulator>& P) {
  using T = TSignalDemodulator;
  P.Single("SubBandFrequency", &T::SubBandFrequency, &T::SetSubBandFrequency);
  P.Single("SubBandWidth", &T::SubBandWidth, &T::SetSubBandWidth);
}

void TSignalDemodulator::SetSubBandFrequency(float Value) {
  FSubBandFrequency = ClampBand(Value);
  FHalfBand = FSubBandFrequency != 0;
  Changed();
}

void TSignalDemodulator::SetSubBandWidth(float Value) {
  FSubBandWidth = ClampBand(Value);
  Changed();
}

double TSignalDemodulator::BandFactor() const {
  const double f = FSubBandFrequency, w = FSubBandWidth;
  return f + w >= 0.5 || w <= 0 ? 1.0 : w / 0.5;
}

void TSignalDemodulator::SetupTones(double Down, double Up) {
  ToneInit(FDownTone, true, 1, 0, static_cast<TSample>(Down));
  ToneInit(FUpTone, true, 2, 0, static_cast<TSample>(Up));
}

void TSignalDemodulator::SetupSubBand() {
  TSignalRateConverter::SetFactor(static_cast<float>(BandFactor()));
  // The tones follow the band also when it is degenerate, so that no earlier set-up stays.
  SetupTones(FSubBandFrequency + FSubBandWidth / 2.0, 0.25);
}

void TSignalDemodulator::NextTone(TCToneState& Tone, int Len, bool Conjugate) {
  FMix->Size(Len, true);
  ToneGenerate(*FMix, Tone);
  if (Conjugate) FMix->Conj();
}

void TSignalDemodulator::MixOut(const TVec& Src) {
  TKalvoTemp<TVec> mixed;
  MixInto(*FMix, Src, *mixed);
  Data()->RealPart(*mixed);
}

void TSignalDemodulator::Initialize() {
  SetupSubBand();
  if (FSubBandFrequency != 0) {
    TSignalRateConverter& w = *FWorkConverter;
    w.Reset();
    w.SetFactor(Factor());
    w.SetAudioSignal(AudioSignal());
    w.SetRipple(Ripple());
    w.SetHalfBand(FHalfBand);
    w.SetTransBW(TransBW());
    w.SetScaleFactor(ScaleFactor());
    w.SetName(Name() + "_WorkConverter");
    FDelay = w.GetDelay();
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
    NextTone(FDownTone, in->Length(), true);
    FWorkSignal->SetSamplingFrequency(in->SamplingFrequency());
    MixInto(*FMix, *in->Data(), *FWorkSignal->Data());
    FWorkConverter->Update();
    NextTone(FUpTone, FWorkConverter->Length(), false);
    MixOut(*FWorkConverter->Data());
  }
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
  FFactor = static_cast<float>(factor);
  const double centre = FSubBandFrequency + FSubBandWidth / 2.0;
  SetupTones(centre, centre);
}

void TSignalBandpass::Initialize() {
  SetupSubBand();
  const bool shifted = FSubBandFrequency != 0;
  TSignalRateConverter& w = *FWorkConverter;
  w.Reset();
  w.SetInput(shifted ? FWorkSignal.get() : Input());
  w.SetFactor(Factor());
  w.SetAudioSignal(AudioSignal());
  w.SetRipple(Ripple());
  w.SetHalfBand(shifted);
  w.SetTransBW(TransBW());
  w.SetScaleFactor(ScaleFactor());
  w.SetName(Name() + "_WorkConverter");
  TSignalRateConverter& up = *FUpConverter;
  up.Reset();
  up.SetInput(&w);
  up.SetFactor(1 / Factor());
  up.SetAudioSignal(AudioSignal());
  up.SetRipple(Ripple());
  up.SetTransBW(TransBW());
  up.SetHalfBand(false);
  up.SetName(Name() + "_UpConverter");
  FDelay = w.GetDelay() * up.Factor() + up.GetDelay();
  // The band leaves the chain FDelay samples late; the shift back starts that far into the
  // carrier, so that the output is the band of the input delayed, carrier phase included.
  const double centre = FSubBandFrequency + FSubBandWidth / 2.0;
  ToneInit(FUpTone, true, 2, -2 * std::numbers::pi * centre * FDelay, static_cast<TSample>(centre));
  FLinkedInput = Input();
  FInitialized = true;
}

TPipeState TSignalBandpass::InternalUpdate() {
  if (NeedsInitialize()) Initialize();
  TSignal* in = Input();
  if (!in) throw Exception("Input = nil!");
  if (FSubBandFrequency != 0) {
    NextTone(FDownTone, in->Length(), true);
    FWorkSignal->SetSamplingFrequency(in->SamplingFrequency());
    MixInto(*FMix, *in->Data(), *FWorkSignal->Data());
  }
  FWorkConverter->Update();
  FUpConverter->Update();
  if (FSubBandFrequency != 0) {
    NextTone(FUpTone, FUpConverter->Length(), false);
    MixOut(*FUpConverter->Data());
  } else {
    Data()->RealPart(*FUpConverter->Data());
  }
  SetStartFrequency(0);
  SetSamplingFrequency(in->SamplingFrequency());
  return pipeOK;
}

// ---------------------------------------------------------------------------------------------
// TSignalModulator

TSignalModulator::TSignalModulator(TComponent* AOwner)
    : TSignalRateConverter(AOwner),
      FMix(std::make_unique<TVec>()),
      FWorkSignal(std::make_unique<TSignal>(nullptr)),
      FWorkConverter(std::make_unique<TSignalRateConverter>(nullptr)) {
  FWorkConverter->SetInput(FWorkSignal.get());
}

TSignalModulator::~TSignalModulator() { FWorkConverter->SetInput(nullptr); }

void TSignalModulator::DeclareProperties(TPropertyBuilder<TSignalModulator>& P) {
  P.Single("CarrierFrequency", &TSignalModulator::CarrierFrequency, &TSignalModulator::SetCarrierFrequency);
}

void TSignalModulator::SetFactor(float Value) {
  if (Value == FFactor) return;
  if (!(Value >= 1)) Value = 1;
  Value = std::min(Value, static_cast<float>(MaxRateFactor));
  TSignalRateConverter::SetFactor(Value);
  Changed();
}

void TSignalModulator::SetCarrierFrequency(float Value) {
  FCarrierFrequency = std::isnan(Value) || Value < 0 ? 0.0f : std::min(Value, FFactor / 2);
  Changed();
}

void TSignalModulator::SetupTones() {
  ToneInit(FUpTone, true, 1, 0, static_cast<TSample>((FCarrierFrequency + 0.25) / FFactor));
  ToneInit(FDownTone, true, 2, 0, 0.25f);
}

void TSignalModulator::Initialize() {
  SetupTones();
  TSignalRateConverter& w = *FWorkConverter;
  w.SetFactor(Factor());
  w.SetAudioSignal(AudioSignal());
  w.SetRipple(Ripple());
  w.SetTransBW(TransBW());
  w.SetScaleFactor(ScaleFactor());
  w.SetHalfBand(true);
  w.Reset();
  TSignalRateConverter::Initialize();
  if (FCarrierFrequency != 0) FDelay = w.GetDelay();
}

TPipeState TSignalModulator::InternalUpdate() {
  if (NeedsInitialize()) Initialize();
  TSignal* in = Input();
  if (!in) throw Exception("Input = nil!");
  if (FCarrierFrequency == 0) {
    TSignalRateConverter::InternalUpdate();
  } else {
    FMix->Size(in->Length(), true);
    ToneGenerate(*FMix, FDownTone);
    FMix->Conj();
    FWorkSignal->SetSamplingFrequency(in->SamplingFrequency());
    MixInto(*FMix, *in->Data(), *FWorkSignal->Data());
    FWorkConverter->Update();
    FMix->Size(FWorkConverter->Length(), true);
    ToneGenerate(*FMix, FUpTone);
    TKalvoTemp<TVec> mixed;
    MixInto(*FMix, *FWorkConverter->Data(), *mixed);
    Data()->RealPart(*mixed);
  }
  SetStartFrequency(0);
  SetSamplingFrequency(in->SamplingFrequency() * FFactor);
  return pipeOK;
}

// ---------------------------------------------------------------------------------------------
// TSignalEnvelopeDetector

TSignalEnvelopeDetector::TSignalEnvelopeDetector(TComponent* AOwner)
    : TSignalDecimator(AOwner), FHilbertTaps(std::make_unique<TVec>()) {}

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
  const TSample w[2] = {FHilbertTransBW, 1 - FHilbertTransBW};
  RemezFirAutoLength(*FHilbertTaps, w, true, 2, 1, fltHilbertIII, FHilbertRipple);
  SetEnvelopeFactor(0);
}

void TSignalEnvelopeDetector::InitStages() {
  TSignalDecimator::InitStages();
  FirInit(*FHilbertTaps, FHilbertState);
  DelayInit(FHilbertTaps->Length() / 2, FDelayState);
}

void TSignalEnvelopeDetector::FreeStages() {
  TSignalDecimator::FreeStages();
  FirFree(FHilbertState);
  DelayFree(FDelayState);
}

double TSignalEnvelopeDetector::GetDelay() {
  const double d = TSignalDecimator::GetDelay();
  return d + (FHilbertTaps->Length() - 1) / 2.0 * OutputRateRatio();
}

TPipeState TSignalEnvelopeDetector::InternalUpdate() {
  Initialize();
  SetEnvelopeFactor(0);
  TSignal* in = Input();
  if (!in) throw Exception("Input = nil!");
  const TVec& src = *in->Data();
  const int n = src.Length();
  if (n > 0 && n < Factor()) RaiseKalvoError("Input.Length < FActor");
  auto [a, b] = CreateTemps<TVec, TVec>();
  FirFilter(src, *a, FHilbertState);
  DelayFilter(src, *b, FDelayState);
  TKalvoTemp<TVec> analytic;
  analytic->RealToCplx(*b, *a);
  a->Abs(*analytic);
  Decimate(*a);
  SetSamplingFrequency(static_cast<TSample>(in->SamplingFrequency() * OutputRateRatio()));
  return pipeOK;
}

namespace {

// The modulation classes can be named by component streams from start-up on.
struct TModulationClasses {
  TModulationClasses() {
    RegisterClasses({&TSignalDemodulator::StaticClass(), &TSignalBandpass::StaticClass(),
                     &TSignalModulator::StaticClass(), &TSignalEnvelopeDetector::StaticClass()});
  }
  ~TModulationClasses() {
    UnRegisterClasses({&TSignalDemodulator::StaticClass(), &TSignalBandpass::StaticClass(),
                       &TSignalModulator::StaticClass(), &TSignalEnvelopeDetector::StaticClass()});
  }
} ModulationClasses;

}  // namespace

}  // namespace kalvo
