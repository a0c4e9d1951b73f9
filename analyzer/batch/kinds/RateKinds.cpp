// The kinds that change the sampling rate channel by channel: rate conversion, demodulation,
// envelope detection, narrow band-pass filtering and modulation. Each puts its component list
// over the demultiplexers and a multiplexer before the writer.
#include <algorithm>
#include <climits>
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
    : FMultiplexer(std::make_unique<TSignalMux>(nullptr)), FConverters(std::make_unique<TSignalRateConverterList>(nullptr)) {
  FMultiplexer->OnAfterUpdate = [this](TObject*) { TrimOutput(); };
}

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
  // Output sample i stands for source time i / output rate, and the whole source arrives: the
  // converters' delay D (output samples) is dropped from the start and the source is followed
  // by zeros until its last sample has passed through. D is seldom whole (half a sample for a
  // decimation by two), so the source is first delayed by the lead of L zero frames that
  // makes D + L·factor (nearly) whole; the output is then cut to ceil(length·factor) frames.
  TSignalRead* r = Reader();
  const int64_t record = r->RecordLength();
  const int64_t start = std::max<int64_t>(r->SelectionStart(), 0);
  const int64_t end = r->SelectionStop() < 0 ? record : std::min(r->SelectionStop(), record);
  const int64_t n = std::max<int64_t>(end - start, 0);
  FLead = 0;
  FCarry.clear();
  FSkip = 0;
  FLeft = n;
  // Files joined as channels (a list run) keep the converters' output as it comes.
  if (FReaders->GetCount() > 1) FLeft = INT64_MAX;
  const double f = FConverters->GetCount() > 0 ? FConverters->GetItems(0)->Factor() : 1;
  if (std::fabs(f - 1) <= 1e-5 || n == 0 || FReaders->GetCount() > 1) return;  // the identity: every frame as it is
  const double d = FConverters->GetItems(0)->GetDelay();
  // Leads up to one output sample's worth of input (and a few more for factors with a long
  // period): the first that leaves no fraction, else the one that leaves the least.
  const int32_t maxLead = static_cast<int32_t>(std::min(std::ceil(1 / f) + 256, 4096.0));
  double best = 1;
  for (int32_t lead = 0; lead <= maxLead && best > 1e-6; ++lead) {
    const double e = d + lead * f, frac = std::fabs(e - std::round(e));
    if (frac < best) best = frac, FLead = lead;
  }
  FSkip = std::llround(d + FLead * f);
  FLeft = static_cast<int64_t>(std::ceil(static_cast<double>(n) * f - 1e-3));
  FCarry.assign(static_cast<size_t>(FLead) * static_cast<size_t>(std::max(r->ChannelCount(), 1)), 0.0f);
  // Zeros after the source: the lead, the delay, and room for the last block and the
  // interpolators' taps. Read past the record's end as zeros; within a longer record the
  // selection is extended instead (the source's continuation, as the filters would see it).
  const int64_t tail = FLead + static_cast<int64_t>(std::ceil(d / f)) + 2 * static_cast<int64_t>(std::ceil(1 / f)) + 64;
  if (r->SelectionStop() >= 0 && end + tail <= record) {
    r->SetSelectionStop(end + tail);
  } else {
    if (r->SelectionStop() >= 0) r->SetSelectionStop(-1);
    r->SetPostBufferSamples(static_cast<int32_t>(std::min<int64_t>(end + tail - record, INT32_MAX)));
  }
  // Every block whole: the decimators take multiples of their factor only.
  r->SetLastFrameCheck(lfcZeroPadded);
}

void TFileRateConverter::BlockRead(TObject* Sender) {
  TFileProcessor::BlockRead(Sender);
  if (FCarry.empty() || Sender != Reader()) return;
  // A delay line of FLead frames: the block's last values wait for the next block.
  TVec& x = *Reader()->Data();
  const size_t len = static_cast<size_t>(x.Length()) * (x.Complex() ? 2 : 1);
  TSample* v = x.Values();
  FCarry.insert(FCarry.end(), v, v + len);
  std::copy_n(FCarry.begin(), len, v);
  FCarry.erase(FCarry.begin(), FCarry.begin() + static_cast<std::ptrdiff_t>(len));
}

void TFileRateConverter::TrimOutput() {
  TVec& y = *FMultiplexer->Data();
  const int32_t ch = std::max(FMultiplexer->ChannelCount(), 1);
  const int64_t frames = y.Length() / ch;
  const int64_t drop = std::min(FSkip, frames);
  const int64_t keep = std::clamp<int64_t>(frames - drop, 0, FLeft);
  FSkip -= drop;
  FLeft -= keep;
  if (drop == 0 && keep == frames) return;
  const size_t width = static_cast<size_t>(ch) * (y.Complex() ? 2 : 1);
  TSample* v = y.Values();
  std::copy_n(v + drop * static_cast<int64_t>(width), keep * static_cast<int64_t>(width), v);
  y.Resize(static_cast<int32_t>(keep * ch));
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
