// The kinds that change the sampling rate channel by channel: rate conversion, demodulation,
// envelope detection, narrow band-pass filtering and modulation. Each puts its component list
// over the demultiplexers and a multiplexer before the writer.
#include <algorithm>
#include <cmath>
#include <string>

#include "analyzer/batch/FileProcessorKinds.h"

namespace kalvo {

namespace {

float ClampRipple(float Value) { return std::clamp(Value, 1e-16f, 0.1f); }
float ClampTransBW(float Value) { return std::clamp(Value, 0.001f, 0.5f); }
/// 0 .. 1; anything that is not >= 0 (NaN too) gives 0.
float ClampUnit(float Value) { return Value >= 0 ? std::min(Value, 1.0f) : 0.0f; }

/// Every component of List, fresh for a new file: no history of the previous file stays in it.
template <class TList, class F> void ForEachFresh(TList& List, F Configure) {
  for (int i = 0; i < List.GetCount(); ++i) {
    auto* c = List.GetItems(i);
    c->Reset();
    Configure(*c);
  }
}

}  // namespace

// ---- Rate converter ----

TFileRateConverter::TFileRateConverter()
    : FMultiplexer(std::make_unique<TSignalMux>(nullptr)), FConverters(std::make_unique<TSignalRateConverterList>(nullptr)) {}

void TFileRateConverter::DeclareProperties(TPropertyBuilder<TFileRateConverter>& P) {
  using T = TFileRateConverter;
  P.Single("Factor", &T::Factor, &T::SetFactor);
  P.Single("Ripple", &T::Ripple, &T::SetRipple);
  P.Single("TransBW", &T::TransBW, &T::SetTransBW);
}

void TFileRateConverter::SetFactor(float Value) { FFactor = Value < 0 ? 0 : Value; }
void TFileRateConverter::SetRipple(float Value) { FRipple = ClampRipple(Value); }
void TFileRateConverter::SetTransBW(float Value) { FTransBW = ClampTransBW(Value); }

void TFileRateConverter::Setup() {
  ConnectThroughList(*FMultiplexer, *FConverters);
  ForEachFresh(*FConverters, [this](TSignalRateConverter& c) {
    c.SetFactor(FFactor);
    c.SetRipple(FRipple);
    c.SetTransBW(FTransBW);
  });
}

float TFileRateConverter::RateFactor() { return FFactor; }

// ---- Demodulator ----

TFileDemodulator::TFileDemodulator()
    : FMultiplexer(std::make_unique<TSignalMux>(nullptr)), FDemodulators(std::make_unique<TSignalDemodulatorList>(nullptr)) {}

void TFileDemodulator::DeclareProperties(TPropertyBuilder<TFileDemodulator>& P) {
  using T = TFileDemodulator;
  P.Single("SubBandFrequency", &T::SubBandFrequency, &T::SetSubBandFrequency);
  P.Single("SubBandWidth", &T::SubBandWidth, &T::SetSubBandWidth);
  P.Single("Ripple", &T::Ripple, &T::SetRipple);
  P.Single("TransBW", &T::TransBW, &T::SetTransBW);
}

void TFileDemodulator::SetSubBandFrequency(float Value) { FSubBandFrequency = ClampUnit(Value); }
void TFileDemodulator::SetSubBandWidth(float Value) { FSubBandWidth = ClampUnit(Value); }
void TFileDemodulator::SetRipple(float Value) { FRipple = ClampRipple(Value); }
void TFileDemodulator::SetTransBW(float Value) { FTransBW = ClampTransBW(Value); }

void TFileDemodulator::Setup() {
  ConnectThroughList(*FMultiplexer, *FDemodulators);
  ForEachFresh(*FDemodulators, [this](TSignalDemodulator& d) {
    d.SetSubBandFrequency(FSubBandFrequency);
    d.SetSubBandWidth(FSubBandWidth);
    d.SetRipple(FRipple);
    d.SetTransBW(FTransBW);
  });
  // The last block is padded with zeros: the demodulator's decimation needs whole blocks.
  Reader()->SetLastFrameCheck(lfcZeroPadded);
}

float TFileDemodulator::RateFactor() { return FDemodulators->GetCount() > 0 ? FDemodulators->GetItems(0)->Factor() : 1; }

// ---- Envelope detector ----

TFileEnvelopeDetector::TFileEnvelopeDetector()
    : FMultiplexer(std::make_unique<TSignalMux>(nullptr)), FDetectors(std::make_unique<TSignalEnvelopeDetectorList>(nullptr)) {}

void TFileEnvelopeDetector::DeclareProperties(TPropertyBuilder<TFileEnvelopeDetector>& P) {
  using T = TFileEnvelopeDetector;
  P.Single("TransBW", &T::TransBW, &T::SetTransBW);
  P.Int("Factor", &T::Factor, &T::SetFactor, 1);
  P.Single("Ripple", &T::Ripple, &T::SetRipple);
}

void TFileEnvelopeDetector::SetTransBW(float Value) { FTransBW = ClampTransBW(Value); }
void TFileEnvelopeDetector::SetFactor(int32_t Value) { FFactor = Value <= 0 ? 1 : std::min(Value, 32768); }
void TFileEnvelopeDetector::SetRipple(float Value) { FRipple = ClampRipple(Value); }

void TFileEnvelopeDetector::Setup() {
  ConnectThroughList(*FMultiplexer, *FDetectors);
  ForEachFresh(*FDetectors, [this](TSignalEnvelopeDetector& d) {
    d.SetFactor(FFactor);
    d.SetRipple(FRipple);
    d.SetTransBW(FTransBW);
    d.SetHilbertTransBW(FTransBW);
    d.SetHilbertRipple(FRipple);
  });
  // The detector decimates whole groups of Factor samples: the selection read ends at the last
  // whole group (the rest, fewer than Factor samples, is less than one output sample). The
  // blocks are powers of two of at least Factor samples, so every block holds whole groups.
  TSignalRead* r = Reader();
  const int64_t start = std::max<int64_t>(r->SelectionStart(), 0);
  const int64_t end = r->SelectionStop() < 0 ? r->RecordLength() : std::min(r->SelectionStop(), r->RecordLength());
  const int64_t whole = (end - start) / FFactor * FFactor;
  if (whole <= 0) RaiseKalvoError("The signal is shorter than the envelope factor (" + std::to_string(FFactor) + " samples)!");
  if (start + whole != end) r->SetSelectionStop(start + whole);
}

float TFileEnvelopeDetector::RateFactor() {
  return FDetectors->GetCount() > 0 ? static_cast<float>(FDetectors->GetItems(0)->Factor()) : 1;
}

// ---- Narrow band-pass ----

TFileNarrowBandpass::TFileNarrowBandpass()
    : FMultiplexer(std::make_unique<TSignalMux>(nullptr)), FBandpasses(std::make_unique<TSignalBandpassList>(nullptr)) {}

void TFileNarrowBandpass::DeclareProperties(TPropertyBuilder<TFileNarrowBandpass>& P) {
  using T = TFileNarrowBandpass;
  P.Single("SubBandFrequency", &T::SubBandFrequency, &T::SetSubBandFrequency);
  P.Single("SubBandWidth", &T::SubBandWidth, &T::SetSubBandWidth);
  P.Single("Ripple", &T::Ripple, &T::SetRipple);
  P.Single("TransBW", &T::TransBW, &T::SetTransBW);
}

void TFileNarrowBandpass::Setup() {
  ConnectThroughList(*FMultiplexer, *FBandpasses);
  ForEachFresh(*FBandpasses, [this](TSignalBandpass& b) {
    b.SetSubBandFrequency(FSubBandFrequency);
    b.SetSubBandWidth(FSubBandWidth);
    b.SetTransBW(FTransBW);
    b.SetRipple(FRipple);
  });
}

float TFileNarrowBandpass::RateFactor() { return FBandpasses->GetCount() > 0 ? FBandpasses->GetItems(0)->Factor() : 1; }

// ---- Modulator ----

TFileModulator::TFileModulator()
    : FMultiplexer(std::make_unique<TSignalMux>(nullptr)), FModulators(std::make_unique<TSignalModulatorList>(nullptr)) {}

void TFileModulator::DeclareProperties(TPropertyBuilder<TFileModulator>& P) {
  using T = TFileModulator;
  P.Single("CarrierFrequency", &T::CarrierFrequency, &T::SetCarrierFrequency);
  P.Single("Factor", &T::Factor, &T::SetFactor);
  P.Single("Ripple", &T::Ripple, &T::SetRipple);
  P.Single("TransBW", &T::TransBW, &T::SetTransBW);
}

void TFileModulator::Setup() {
  ConnectThroughList(*FMultiplexer, *FModulators);
  ForEachFresh(*FModulators, [this](TSignalModulator& m) {
    // The factor first: the carrier is limited to half of it.
    m.SetFactor(FFactor);
    m.SetCarrierFrequency(FCarrierFrequency);
    m.SetTransBW(FTransBW);
    m.SetRipple(FRipple);
  });
}

float TFileModulator::RateFactor() { return FModulators->GetCount() > 0 ? FModulators->GetItems(0)->Factor() : 1; }

}  // namespace kalvo
