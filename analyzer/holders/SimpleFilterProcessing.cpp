/*
 * Designs linear-phase FIR filters and analyses their effect. The static designs write taps into a
 * vector of the caller's and touch no holder state; AnalyseImpulse and AnalyseSignal load
 * SignalImpulse, filter it in place through the taps in FilterImpulse and update the analyzer that
 * reads it. The taps therefore have to be in FilterImpulse before either analysis.
 */
#include "analyzer/holders/SimpleFilterProcessing.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/analysis/FrequencyAveraging.h"
#include "signal/analysis/FrequencyPeaks.h"
#include "signal/tools/Signal.h"
#include "signal/utils/FilterStates.h"
#include "signal/utils/FirDesign.h"

namespace kalvo {

namespace {

/// Half-width of the transitions around a selection's ends.
constexpr float kTransition = 0.0125f;

}  // namespace

TSimpleFilterProcessing::TSimpleFilterProcessing()
    : FFilterImpulse(std::make_unique<TSignal>(nullptr)),
      FSignalImpulse(std::make_unique<TSignal>(nullptr)),
      FSpectrumAnalyzer(std::make_unique<TSpectrumAnalyzer>(nullptr)) {
  FFilterImpulse->SetName("FilterImpulse");
  FFilterImpulse->SetSamplingFrequency(2);
  FFilterImpulse->SetLength(0);
  FSignalImpulse->SetName("SignalImpulse");
  FSignalImpulse->SetSamplingFrequency(2);
  TSpectrumAnalyzer& a = *FSpectrumAnalyzer;
  a.SetName("SpectrumAnalyzer");
  a.SetInput(FSignalImpulse.get());
  a.SetLogarithmic(true);
  a.SetLogSpan(ls200);
  a.SetPhaseRange(prPiPi);
  a.Stats()->SetAveraging(avNone);
  a.Peaks()->Interpolation()->SetMethod(imNumeric);
  a.Peaks()->SetHarmonicsCount(10);
}

TSimpleFilterProcessing::~TSimpleFilterProcessing() = default;

// ---- Designs ----

TFilterBand TSimpleFilterProcessing::SelectionBand(int SelStart, int SelEnd, int Min, int Max, bool Pass) {
  // On a bar from 0 to 100, a selection from 20 to 40 gives l = 0.2 and u = 0.4, hence edges
  // 0.1875, 0.2125, 0.3875 and 0.4125. Max must be above zero.
  const float l = static_cast<float>(std::max(SelStart, Min)) / static_cast<float>(Max);
  const float u = static_cast<float>(std::min(SelEnd, Max)) / static_cast<float>(Max);
  const float l1 = std::max(l - kTransition, 0.0f), l2 = std::min(l + kTransition, 1.0f);
  const float u1 = std::max(u - kTransition, 0.0f), u2 = std::min(u + kTransition, 1.0f);
  if (SelStart > 0 && SelEnd < Max) return {{l1, l2, u1, u2}, Pass ? fltBandpass : fltBandstop};
  if (SelStart > 0) return {{l1, l2}, Pass ? fltHighpass : fltLowpass};
  return {{u1, u2}, Pass ? fltLowpass : fltHighpass};
}

void TSimpleFilterProcessing::DesignBand(TVec& Taps, const TFilterBand& Band, double Ripple) {
  KaiserFirDesign(Taps, Band.Edges, false, 2, 1, Band.Type, Ripple);
}

void TSimpleFilterProcessing::DesignBands(TVec& Taps, const TVec& BandMask, bool Bandstop, double Ripple) {
  const int n = BandMask.Length();
  // The small term keeps (n - 1) * b just under 1, so the last bandpass does not reach past half
  // the sampling frequency. With 49 bands b is about 0.0208.
  const double b = 1 / (n - 1 + 1.192093e-6);
  const double first[] = {0, b};
  int32_t len = KaiserFirLength(first, 2, Ripple);
  // A symmetric filter of even length has a zero at half the sampling frequency, which would spoil
  // the highpass band.
  if (len % 2 == 0) ++len;
  auto [h, w, weights] = CreateTemps<TVec, TVec, TVec>();
  h->Size(len, false);
  w->Size(len, false);
  w->FillValue(1);
  KaiserWindow(*w, KaiserBetaFromRipple(Ripple));
  Taps.Size(len, false);
  Taps.SetZero();
  weights->Copy(BandMask);
  if (Bandstop) {
    // On the copy of the mask, 1 becomes 0 and 0 becomes 1.
    weights->Mul(-1);
    weights->Add(1, 0, n);
  }
  auto addBand = [&](std::span<const double> Edges, TFilterType Type, int Band) {
    FirImpulse(*h, Edges, 2, Type);
    h->Mul(*w);
    h->Mul(weights->Values()[Band]);
    Taps.Add(*h);
  };
  addBand(first, fltLowpass, 0);
  for (int i = 1; i < n - 1; ++i) {
    // The two transitions meet at i * b and each is shared with a neighbour, so adjacent bands
    // cross over there. With 49 bands, i = 24 gives about 0.479, 0.5, 0.5 and 0.521.
    const double edges[] = {(i - 1) * b, i * b, i * b, (i + 1) * b};
    addBand(edges, fltBandpass, i);
  }
  const double last[] = {1 - b, 1};
  addBand(last, fltHighpass, n - 1);
}

// ---- Analysis ----

void TSimpleFilterProcessing::AnalyseImpulse() {
  TVec& block = *FSignalImpulse->Data();
  block.Size(kFilterImpulseLength, false);
  block.SetZero();
  // Sample 512 of 1024 gets height 512; with amplitudes scaled by 2/N that reads as 1, or 0 dB.
  block.Values()[kFilterImpulseLength / 2] = kFilterImpulseLength / 2;
  TSpectrumAnalyzer& a = *FSpectrumAnalyzer;
  a.SetZeroPadding(16);
  a.SetWindow(wtRectangular);
  a.SetDCDump(false);
  Filter();
}

void TSimpleFilterProcessing::AnalyseSignal(const TSignal& Input, double Ripple) {
  CopySignalData(*FSignalImpulse, Input);
  TSpectrumAnalyzer& a = *FSpectrumAnalyzer;
  a.SetZeroPadding(4);
  a.SetWindow(wtKaiser);
  // A Ripple of 0.001 gives 60 dB; Ripple must be above zero.
  a.SetSidelobeAtt(static_cast<TSample>(-20 * std::log10(Ripple)));
  a.SetDCDump(true);
  Filter();
}

void TSimpleFilterProcessing::Filter() {
  // The result replaces the block, so each analysis loads it afresh; filtering again without that
  // would apply the taps twice.
  FirFilterCentered(*FSignalImpulse->Data(), *FFilterImpulse->Data());
  FSignalImpulse->NotifyConsumers();
  FFilterImpulse->NotifyConsumers();
  FSpectrumAnalyzer->Update();
}

void TSimpleFilterProcessing::SetLogarithmic(bool On) {
  FSpectrumAnalyzer->SetLogarithmic(On);
  // The block is already filtered, so only the spectrum is redone and Filter is not run again.
  FSpectrumAnalyzer->Recalculate();
}

}  // namespace kalvo
