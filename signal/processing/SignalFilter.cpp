/*
 * Filters a signal in one of several ways and designs the taps from frequency bands when they are
 * not supplied from outside. An update sets the output rate, has PrepareFilter run Design and then
 * InitState, and passes the input data through the resulting state. FPrepared guards this work:
 * while it is set, taps and state stay as they are, which lets the filter's history carry over
 * from one update to the next. FTaps holds the design without the scale factor, which InitState
 * puts into the FIR and IIR states. Designs that choose a length or order themselves write it back
 * to FFirLength or FOrder.
 */
#include "signal/processing/SignalFilter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/rtl/FloatFormat.h"
#include "signal/OptimalFir.h"
#include "signal/processing/Demux.h"
#include "signal/utils/FirDesign.h"
#include "signal/utils/SavitzkyGolay.h"

namespace kalvo {

namespace {

constexpr int kMaxFirLength = 10000;

void RaiseStalled() { RaiseKalvoError("Invalid filter design: Remez exchange did not converge!"); }

bool IsFirResponse(TResponseType R) {
  // The range test relies on the order of the enumeration: a kind inserted between rstFIR and
  // rstHilbert is treated as FIR, both here and in InitState's check for empty taps.
  return (R >= rstFIR && R <= rstHilbert) || R == rstSavGolay || R == rstMovingAverage;
}

int MakeOdd(int N) { return N % 2 == 0 ? N + 1 : N; }

}  // namespace

std::string ResponseTypeName(TResponseType Response) {
  // Indexed by the enumerator's value, so the entries must stay in the order of TResponseType. A
  // value outside the table gives an empty string.
  static const char* const names[] = {"Unit",    "Fir",         "Differentiator", "Differentiator 2x", "Integrator",
                                      "Integrator 2x", "Hilbert", "Iir", "Savitzky-Golay", "Moving average",
                                      "Median", "Envelope detector", "Wavelet", "Integer delay"};
  const int i = static_cast<int>(Response);
  return i >= 0 && i < static_cast<int>(std::size(names)) ? names[i] : "";
}

// ---------------------------------------------------------------------------------------------
// Construction and streaming

TSignalFilter::TSignalFilter(TComponent* AOwner)
    : TSignal(AOwner),
      FFilters(std::make_unique<TFilterList>(this)),
      FTaps(std::make_unique<TVec>()),
      FIirZeros(std::make_unique<TVec>()),
      FIirPoles(std::make_unique<TVec>()) {
  SetUsesInputs(true);
}

TSignalFilter::~TSignalFilter() {
  FirFree(FFirState);
  IirFree(FIirState);
  MedianFree(FHistory);
}

void TSignalFilter::DeclareProperties(TPropertyBuilder<TSignalFilter>& P) {
  using T = TSignalFilter;
  P.Component("Input", &T::Input, &T::SetInput).Stored(&T::IsInputStored);
  P.Object("Filters", &T::Filters, &T::SetFilters);
  P.Object("Taps", &T::Taps, &T::SetTaps);
  // Each factor is declared ahead of its delay because the delay setters cap at the factor less
  // one. Read the other way round, a delay of 3 would be cut to 0 while the factor was still 1.
  P.Int("UpSample", &T::UpSample, &T::SetUpSample, 1);
  P.Int("UpDelay", &T::UpDelay, &T::SetUpDelay, 0);
  P.Int("DownSample", &T::DownSample, &T::SetDownSample, 1);
  P.Int("DownDelay", &T::DownDelay, &T::SetDownDelay, 0);
  P.Bool("ExternalTaps", &T::ExternalTaps, &T::SetExternalTaps, false);
  P.Enum("FirMethod", &T::FirMethod, &T::SetFirMethod, fimWindow);
  P.Enum("IirMethod", &T::IirMethod, &T::SetIirMethod, fimButter);
  P.Enum("IIRFrequencyTransform", &T::IIRFrequencyTransform, &T::SetIIRFrequencyTransform, ftStateSpaceAnalog);
  P.Enum("Window", &T::Window, &T::SetWindow, wtKaiser);
  P.Enum("Response", &T::Response, &T::SetResponse);
  P.Single("Beta", &T::Beta, &T::SetBeta);
  P.Int("GridDensity", &T::GridDensity, &T::SetGridDensity, 16);
  P.Int("Order", &T::Order, &T::SetOrder, 4);
  P.Single("NormalizedFrequency", &T::NormalizedFrequency, &T::SetNormalizedFrequency);
  P.Bool("UseNormalizedFrequency", &T::UseNormalizedFrequency, &T::SetUseNormalizedFrequency, true);
  P.Bool("AutoFilterOrder", &T::AutoFilterOrder, &T::SetAutoFilterOrder, true);
  P.Int("FirLength", &T::FirLength, &T::SetFirLength, 1);
  P.Bool("IgnoreAtt", &T::IgnoreAtt, &T::SetIgnoreAtt, false);
  P.Enum("Wavelet", &T::Wavelet, &T::SetWavelet, wtHaar);
  P.Int("WaveletP1", &T::WaveletP1, &T::SetWaveletP1, 1);
  P.Int("WaveletP2", &T::WaveletP2, &T::SetWaveletP2, 1);
  P.Enum("WaveletDecomp", &T::WaveletDecomp, &T::SetWaveletDecomp, wtApproximation);
  P.Single("ScaleFactor", &T::ScaleFactor, &T::SetScaleFactor);
}

void TSignalFilter::Assign(TPersistent* Source) {
  TSignal::Assign(Source);
  FPrepared = false;
}

void TSignalFilter::SaveToStream(TStream& Stream) {
  FFilters->RefreshTemplate();
  TSignal::SaveToStream(Stream);
}

void TSignalFilter::LoadFromStream(TStream& Stream) {
  FFilters->LoadDeselected([&] { TSignal::LoadFromStream(Stream); });
}

void TSignalFilter::Reset() {
  TSignal::Reset();
  FPrepared = false;
}

// SetOrder, SetFirLength and the up- and down-sampling setters only store their values. A prepared
// filter picks them up after this method or Reset has cleared the flag.
void TSignalFilter::ParametersChanged() {
  TSignal::ParametersChanged();
  FPrepared = false;
}

// For example, a stream holds Savitzky-Golay, order 4 and length 21. While the length is still 1,
// the order is limited to min(4, 0) = 0, and reading the length later starts from that 0. Only
// FRequestedOrder still holds the 4 that is restored here.
void TSignalFilter::Loaded() {
  TSignal::Loaded();
  // A stream sets Response and Order before FirLength, so a Savitzky-Golay order was limited by
  // a length that was not read yet.
  ApplyOrder(FRequestedOrder);
}

// ---------------------------------------------------------------------------------------------
// Property setters

void TSignalFilter::SetTaps(TVec* Value) {
  // The values are copied, so the caller keeps ownership of its vector. Null and the filter's own
  // vector are ignored.
  if (Value && Value != FTaps.get()) FTaps->Copy(*Value);
}

void TSignalFilter::SetUpSample(int Value) {
  FUpSample = std::max(Value, 0);
  // The delay is a position within one step of the factor and must stay below it: going from
  // factor 8 with delay 5 to factor 4 leaves a delay of 3.
  FUpDelay = std::min(FUpDelay, FUpSample - 1);
}

void TSignalFilter::SetUpDelay(int Value) { FUpDelay = std::min(Value, FUpSample - 1); }

void TSignalFilter::SetDownSample(int Value) {
  FDownSample = std::max(Value, 0);
  FDownDelay = std::min(FDownDelay, FDownSample - 1);
}

void TSignalFilter::SetDownDelay(int Value) { FDownDelay = std::min(Value, FDownSample - 1); }

void TSignalFilter::SetResponse(TResponseType Value) {
  if (Value == FResponse) return;
  FResponse = Value;
  FPrepared = false;
  // Savitzky-Golay needs an odd length and an order below it. SetFirLength enforces both, but only
  // when FResponse already holds the new kind, hence the order of these steps.
  if (FResponse == rstSavGolay) SetFirLength(FFirLength);
}

void TSignalFilter::SetOrder(int Value) {
  FRequestedOrder = Value;
  ApplyOrder(Value);
}

void TSignalFilter::ApplyOrder(int Value) {
  // A polynomial fitted through FFirLength points is determined only up to degree FFirLength - 1,
  // so a length of 5 allows order 4 at most. The other kinds share the IIR limits.
  FOrder = FResponse == rstSavGolay ? std::min(Value, FFirLength - 1) : std::clamp(Value, 1, MaxIirOrder);
}

void TSignalFilter::SetFirLength(int Value) {
  FFirLength = std::clamp(Value, 1, kMaxFirLength);
  if (FResponse == rstSavGolay) {
    FFirLength = MakeOdd(FFirLength);
    ApplyOrder(FOrder);
  }
}

double TSignalFilter::DesignNyquist() const {
  // Band edges are in the units of this value. A normalized frequency of 2 gives 1, making edges
  // fractions of half the rate; otherwise they are in the units of the signal's sampling
  // frequency.
  return (FUseNormalizedFrequency ? FNormalizedFrequency : SamplingFrequency()) / 2.0;
}

// ---------------------------------------------------------------------------------------------
// Processing

TPipeState TSignalFilter::InternalUpdate() {
  TSignal* in = Input();
  if (!in) throw Exception("Input = nil!");
  // Must precede PrepareFilter, since the designs read SamplingFrequency through DesignNyquist
  // when the normalized frequency is off. A later change of rate alone does not start a new
  // design.
  SetSamplingFrequency(in->SamplingFrequency() * FUpSample / FDownSample);
  const TVec& src = *in->Data();
  TVec& dst = *Data();
  try {
    PrepareFilter();
  } catch (...) {
    dst.Size(0, src.Complex());  // nothing filtered, nothing delivered
    throw;
  }
  switch (FResponse) {
    case rstUnit: dst.Copy(src); break;
    case rstIIR: IirFilter(src, dst, FIirState); break;
    case rstMedian:
      MedianFilter(src, dst, FHistory);
      // The median, envelope and delay kinds have no taps to carry the scale factor, so it is
      // applied to their output. FIR and IIR states already contain it, and multiplying here would
      // apply it twice.
      dst.Mul(FScaleFactor);
      break;
    case rstEnvelope:
      EnvelopeByFrames(src, dst, FFirLength);
      dst.Mul(FScaleFactor);
      break;
    case rstIntegerDelay:
      DelayFilter(src, dst, FHistory);
      dst.Mul(FScaleFactor);
      break;
    case rstWavelet: break;
    default: FirFilter(src, dst, FFirState); break;
  }
  return pipeOK;
}

void TSignalFilter::PrepareFilter() {
  if (FPrepared) return;
  // External taps are used as they stand. The flag is set after both steps, so a design or state
  // that raises is tried again at the next update.
  if (!FExternalTaps) Design();
  InitState();
  FPrepared = true;
}

void TSignalFilter::InitState() {
  // Catches external taps that were switched on but not assigned.
  if ((IsFirResponse(FResponse) || FResponse == rstIIR) && FTaps->Length() == 0)
    RaiseKalvoError("Filter taps are empty!");
  if (IsFirResponse(FResponse)) {
    // The state gets the scaled taps; the published taps stay as designed.
    TKalvoTemp<TVec> scaled;
    scaled->Copy(*FTaps);
    scaled->Mul(FScaleFactor);
    FirFree(FFirState);
    FirInit(*scaled, FFirState, FUpSample, FDownDelay, FDownSample, FUpDelay);
    return;
  }
  switch (FResponse) {
    case rstIIR: {
      TKalvoTemp<TVec> scaled;
      scaled->Copy(*FTaps);
      // FTaps holds the numerator followed by the denominator, and only the first half is scaled;
      // scaling both would cancel out. With 3 + 3 coefficients the factor goes into the first
      // three.
      scaled->Mul(FScaleFactor, 0, FTaps->Length() / 2);
      IirFree(FIirState);
      TSignal* in = Input();
      const bool complex = in && in->Complex();
      // Zeros and poles are preferred because expanded polynomials lose accuracy to rounding as
      // the order grows. The taps are the fallback for external taps, for designs that give no
      // zeros and poles, and when IirInitZp returns false.
      if (!FExternalTaps && FHasIirZp &&
          IirInitZp(*FIirZeros, *FIirPoles, FIirGain * FScaleFactor, FIirState, complex))
        return;
      IirInit(*scaled, FIirState, complex);
      return;
    }
    case rstMedian:
      MedianFree(FHistory);
      // FFirLength also serves kinds without taps: here as the median length, elsewhere as the
      // envelope's frame length and the length of the delay line.
      MedianInit(FFirLength, FHistory);
      return;
    case rstIntegerDelay:
      DelayFree(FHistory);
      DelayInit(FFirLength, FHistory);
      return;
    case rstWavelet: {
      TSignal* in = Input();
      if (!in) RaiseKalvoError("Input not assigned!");
      WaveletInit(in->Length(), FWaveletP1, FWaveletP2, FWaveletState, FWavelet, FOrder);
      return;
    }
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// Designs

void TSignalFilter::CheckBandEdges() const {
  const TBandFilterList& bands = *FFilters->Template();
  const double nyq = DesignNyquist();
  for (int i = 0; i < bands.Count(); ++i)
    for (const double edge : {bands.GetItems(i)->Start, bands.GetItems(i)->Stop})
      // A little room above half the rate, for an edge written as a rounded decimal.
      if (!(edge >= 0 && edge <= nyq * (1 + 1e-6)))
        RaiseKalvoError("Filter band edge " + FloatToStr(edge) + " lies outside 0 .. " + FloatToStr(nyq) + "!");
}

void TSignalFilter::Design() {
  // Cleared first, so InitState cannot pair the new taps with zeros and poles from an earlier IIR
  // design if this one gives none.
  FHasIirZp = false;
  if (FResponse >= rstFIR && FResponse <= rstIIR) CheckBandEdges();  // the kinds designed from bands
  switch (FResponse) {
    case rstFIR:
      // The old taps are dropped before designing, so a design that raises does not leave the
      // previous filter's taps published.
      FTaps->Size(0, false);
      if (FFirMethod == fimWindow)
        DesignWindowed();
      else
        DesignEquiripple();
      break;
    case rstDifferentiator:
    case rstDoubleDifferentiator:
    case rstIntegrator:
    case rstDoubleIntegrator:
    case rstHilbert:
      FTaps->Size(0, false);
      DesignSingleBand();
      break;
    case rstIIR:
      FTaps->Size(0, false);
      DesignIir();
      break;
    case rstSavGolay:
      FTaps->Size(0, false);
      SavGolayImpulse(*FTaps, FFirLength, FOrder);
      break;
    case rstMovingAverage:
      FTaps->Size(FFirLength, false);
      // Equal taps that add up to 1 keep a constant signal unchanged: a length of 4 gives four
      // taps of 0.25.
      FTaps->FillValue(1.0f / FFirLength);
      break;
    default: break;
  }
}

void TSignalFilter::DesignWindowed() {
  TBandFilterList& bands = *FFilters->Template();
  // The kind is worked out from the position of the bands, so they have to be in order of
  // frequency. The template itself is sorted.
  bands.Sort();
  const int n = bands.Count();
  if (n != 2 && n != 3) RaiseKalvoError("Windowed filter design: 2 or 3 bands required!");
  const double fs = 2 * DesignNyquist();
  const TBandFilterRecord &b0 = *bands.GetItems(0), &b1 = *bands.GetItems(1);
  const bool band1Gain = b1.Gain != 0;
  const TFilterType kind = n == 2 ? (band1Gain ? fltHighpass : fltLowpass) : (band1Gain ? fltBandpass : fltBandstop);
  // A window gives about the same deviation in pass and stop bands, so the strictest band sets it
  // for all.
  double delta = std::min(b0.Deviation(), b1.Deviation());
  // Holds the transition edges in pairs, the end of one band and the start of the next: bands 0 to
  // 0.2 and 0.3 to 1 give 0.2 and 0.3. A third band adds a second pair.
  std::vector<double> w = {b0.Stop, b1.Start};
  if (n == 3) {
    const TBandFilterRecord& b2 = *bands.GetItems(2);
    delta = std::min(delta, b2.Deviation());
    w.push_back(b1.Stop);
    w.push_back(b2.Start);
  }
  const double gain = (kind == fltLowpass || kind == fltBandstop) ? b0.Gain : b1.Gain;
  if (FAutoFilterOrder && FWindow == wtKaiser) {
    FFirLength = KaiserFirLength(std::span(w).first(2), fs, delta);
    if (kind == fltBandpass) FFirLength = std::max(FFirLength, KaiserFirLength(std::span(w).subspan(2, 2), fs, delta));
  }
  FFirLength = std::clamp(FFirLength, 3, kMaxFirLength);
  FTaps->Size(FFirLength, false);
  // What this means depends on the window. Kaiser takes a beta computed from the deviation unless
  // IgnoreAtt asks for Beta itself. Chebyshev takes decibels: a deviation of 0.001 is 60 dB, and
  // times 0.8 that gives 48.
  TSample param = 0;
  if (FWindow == wtBlackman)
    param = FBeta;
  else if (FWindow == wtKaiser)
    param = FIgnoreAtt ? FBeta : KaiserBetaFromRipple(delta);
  else if (FWindow == wtChebyshev)
    param = static_cast<TSample>(-20 * std::log10(delta) * 0.8);
  FirDesignByWindow(*FTaps, w, fs, gain, FWindow, kind, param);
  // Read back from the taps so that FFirLength agrees with the length the design ended with.
  FFirLength = FTaps->Length();
}

void TSignalFilter::DesignEquiripple() {
  TBandFilterList& bands = *FFilters->Template();
  const int n = bands.Count();
  const TSample fs = static_cast<TSample>(2 * DesignNyquist());
  std::vector<TSample> edges, gains, devs;
  for (int i = 0; i < n; ++i) {
    const TBandFilterRecord& b = *bands.GetItems(i);
    edges.push_back(static_cast<TSample>(b.Start));
    edges.push_back(static_cast<TSample>(b.Stop));
    gains.push_back(static_cast<TSample>(b.Gain));
    devs.push_back(static_cast<TSample>(b.Deviation()));
  }
  TKalvoTemp<TVec> weights;
  if (FAutoFilterOrder) {
    FFirLength = RemezOrder(edges, gains, devs, fs, *weights);
    if (FFirLength < 5 || FFirLength > 20000) RaiseKalvoError("Invalid filter design: RemezLength failed!");
  } else {
    weights->Size(n, false);
    // The test for n keeps an empty range from being dereferenced. Weights are relative to the
    // loosest band: deviations 0.01 and 0.001 give weights 1 and 10, so the tighter band counts
    // ten times as much.
    const TSample maxDev = n ? *std::max_element(devs.begin(), devs.end()) : 0;
    for (int i = 0; i < n; ++i) weights->Values()[i] = maxDev / devs[static_cast<size_t>(i)];
    // A symmetric filter of even length always has a zero at half the sampling rate, so it cannot
    // pass a last band that reaches up to there. One more tap removes that restriction.
    if (FFirLength % 2 == 0 && n > 0 && gains.back() != 0) ++FFirLength;
  }
  FFirLength = std::clamp(FFirLength, 4, kMaxFirLength);
  FTaps->Size(FFirLength, false);
  // Remez takes no density argument, so the setting has to be in place before the call.
  RemezGridDensity = FGridDensity;
  if (n == 0) {
    // With no bands the taps become a unit impulse, which passes the signal unchanged apart from
    // the scale factor.
    FTaps->SetZero();
    FTaps->Values()[0] = 1;
    return;
  }
  const std::span<const TSample> w(weights->Values(), static_cast<size_t>(n));
  // A stalled exchange reports the same as its iteration limit: the taps miss the bands.
  if (Remez(*FTaps, edges, true, fs, rtMultiband, w, gains) > RemezIterLimit) RaiseStalled();
}

void TSignalFilter::DesignSingleBand() {
  if (FFilters->Templates()->Count() < 1) RaiseKalvoError("Filters.Templates.Count < 1");
  const TBandFilterRecord& b0 = *FFilters->Template()->GetItems(0);
  // Turns the ripple in decibels into a deviation: 0.1 dB gives 10^-0.005 = 0.98855, and half of
  // the missing 0.01145 is about 0.0057.
  const double delta = (1 - std::pow(10.0, -b0.Ripple / 20)) / 2;
  const double nyq = DesignNyquist(), fs = 2 * nyq;
  // Only the plain differentiator and the Hilbert transformer have a windowed design here. The
  // double differentiator and both integrators take the Remez path whatever FirMethod says.
  const bool window = (FResponse == rstDifferentiator || FResponse == rstHilbert) && FFirMethod == fimWindow;
  if (window) {
    if (FAutoFilterOrder && FWindow == wtKaiser) {
      // The transition is twice the gap between the band's end and half the rate, centred on the
      // band's end: with nyq = 1 and Stop = 0.95 it runs from 0.9 to 1.
      const double wl[2] = {nyq - 2 * (nyq - b0.Stop), nyq};
      FFirLength = MakeOdd(KaiserFirLength(wl, fs, delta / 2));
    }
    FFirLength = std::clamp(FFirLength, 4, kMaxFirLength);
    FTaps->Size(FFirLength, false);
    TSample param = FBeta;
    if (FWindow == wtKaiser && !FIgnoreAtt)
      param = KaiserBetaFromRipple(delta / 2);
    else if (FWindow == wtChebyshev)
      param = static_cast<TSample>(-20 * std::log10(delta / 2) * 0.8);
    // The parity decides the antisymmetric type. Type III has odd length and no response at 0 or
    // half the rate; type IV has even length and is zero only at 0, so it can reach the top of the
    // band.
    const bool odd = FFirLength % 2 == 1;
    TFilterType kind;
    std::vector<double> w = {0, b0.Stop};
    if (FResponse == rstHilbert)
      kind = odd ? fltHilbertIII : fltHilbertIV;
    else if (odd)
      kind = fltDifferentiatorIII;
    else {
      kind = fltDifferentiatorIV;
      w = {nyq - b0.Stop, nyq};
    }
    FirDesignByWindow(*FTaps, w, fs, b0.Gain, FWindow, kind, param);
    FFirLength = FTaps->Length();
    return;
  }
  TFilterType odd, even;
  // The differentiators replace the lower edge by 0, where their ideal gain vanishes. Hilbert and
  // the integrators keep Start: an integrator's ideal gain grows without limit towards 0, so its
  // band has to begin above it.
  std::vector<TSample> w = {static_cast<TSample>(b0.Start), static_cast<TSample>(b0.Stop)};
  switch (FResponse) {
    case rstDifferentiator: odd = fltDifferentiatorIII, even = fltDifferentiatorIV, w[0] = 0; break;
    case rstDoubleDifferentiator: odd = fltDoubleDifferentiatorIII, even = fltDoubleDifferentiatorIV, w[0] = 0; break;
    case rstHilbert: odd = fltHilbertIII, even = fltHilbertIV; break;
    case rstIntegrator: odd = fltIntegratorIII, even = fltIntegratorIV; break;
    default: odd = fltDoubleIntegratorIII, even = fltDoubleIntegratorIV; break;
  }
  if (FAutoFilterOrder) {
    // The length is estimated for the odd kind and rounded up to odd to agree with it. The final
    // choice between the two kinds is made from FFirLength after the clamp.
    FFirLength = MakeOdd(RemezLength(w, odd, static_cast<TSample>(fs), static_cast<TSample>(delta)));
    if ((FResponse == rstHilbert || FResponse == rstIntegrator) && (FFirLength < 5 || FFirLength > 20000))
      RaiseKalvoError("Invalid filter design: RemezLength failed!");
  }
  FFirLength = std::clamp(FFirLength, 4, kMaxFirLength);
  FTaps->Size(FFirLength, false);
  RemezGridDensity = FGridDensity;
  if (!RemezFir(*FTaps, w, static_cast<TSample>(fs), static_cast<TSample>(b0.Gain), FFirLength % 2 ? odd : even))
    RaiseStalled();
}

void TSignalFilter::DesignIir() {
  TBandFilterList& bands = *FFilters->Template();
  const int n = bands.Count();
  const double nyq = DesignNyquist();
  auto band = [&](int i) -> const TBandFilterRecord& { return *bands.GetItems(i); };
  // 0 lowpass, 1 highpass, 2 bandpass, 3 bandstop
  uint8_t kind = 0;
  if (n == 2)
    kind = band(0).Gain != 0 ? 0 : 1;
  else if (n == 3)
    kind = band(0).Gain != 0 ? 3 : 2;
  // Edges become fractions of half the rate: with nyq = 500, a first band ending at 100 and a
  // second starting at 150 give 0.2 and 0.3. The bands are taken to be in rising order of
  // frequency.
  std::vector<TSample> c = {static_cast<TSample>(band(0).Stop / nyq), static_cast<TSample>(band(1).Start / nyq)};
  double rp, rs;
  if (kind >= 2) {
    c.push_back(static_cast<TSample>(band(1).Stop / nyq));
    c.push_back(static_cast<TSample>(band(2).Start / nyq));
  }
  switch (kind) {
    case 0: rp = band(0).Ripple, rs = band(1).Ripple; break;
    case 1: rp = band(1).Ripple, rs = band(0).Ripple; break;
    // A stop band's Ripple is its attenuation, so the larger of the two satisfies both sides.
    case 2: rp = band(1).Ripple, rs = std::max(band(0).Ripple, band(2).Ripple); break;
    default: rs = band(1).Ripple, rp = std::max(band(0).Ripple, band(2).Ripple); break;
  }
  const auto Rp = static_cast<TSample>(rp), Rs = static_cast<TSample>(rs);
  TSample cutoff[2] = {0, 0};
  const int ncut = kind >= 2 ? 2 : 1;
  // The DC and notch designs have no order to estimate. They use the edges directly and report an
  // order of 1.
  const bool estimates = FIirMethod != fimDC && FIirMethod != fimNotch;
  if (FAutoFilterOrder && estimates) {
    int order = 0;
    const std::span<TSample> out(cutoff, static_cast<size_t>(ncut));
    switch (FIirMethod) {
      case fimChebyshevI: order = ChebyshevIOrder(c, kind, Rp, Rs, out, false); break;
      case fimChebyshevII: order = ChebyshevIIOrder(c, kind, Rp, Rs, out, false); break;
      case fimElliptic: order = EllipticOrder(c, kind, Rp, Rs, out, false); break;
      default: order = ButterOrder(c, kind, Rp, Rs, out, false); break;
    }
    if (order == 0) RaiseKalvoError("Invalid IIR Filter design: Order = 0");
    FOrder = order;
  } else {
    // Without an estimate the cutoffs are the pass band's own edges. Bands 0 to 0.2, 0.3 to 0.5
    // and 0.6 to 1 give 0.3 and 0.5 for a band-pass, or 0.2 and 0.6 for a band-stop.
    switch (kind) {
      case 0: cutoff[0] = c[0]; break;
      case 1: cutoff[0] = c[1]; break;
      case 2: cutoff[0] = c[1], cutoff[1] = c[2]; break;
      default: cutoff[0] = c[0], cutoff[1] = c[3]; break;
    }
  }
  // Also limits an estimated order, while the cutoffs found with it are kept.
  FOrder = std::clamp(FOrder, 1, MaxIirOrder);
  const std::span<const TSample> wn(cutoff, static_cast<size_t>(ncut));
  auto [num, den] = CreateTemps<TVec, TVec>();
  switch (FIirMethod) {
    case fimButter: ButterTf(FOrder, wn, kind, false, *num, *den, FIIRFrequencyTransform); break;
    case fimChebyshevI: ChebyshevITf(FOrder, wn, Rp, kind, false, *num, *den, FIIRFrequencyTransform); break;
    case fimChebyshevII: ChebyshevIITf(FOrder, wn, Rs, kind, false, *num, *den, FIIRFrequencyTransform); break;
    case fimElliptic: EllipticTf(FOrder, wn, Rp, Rs, kind, false, *num, *den, FIIRFrequencyTransform); break;
    case fimBessel: BesselTf(FOrder, wn, kind, false, *num, *den, FIIRFrequencyTransform); break;
    case fimDC:
      DCFilterDesign(*num, *den, 2, c[1]);
      FOrder = 1;
      break;
    case fimNotch:
      // With three bands the notch sits in the middle of the second one, so 0.3 to 0.5 puts it at
      // 0.4. With two it sits in the gap between them, so 0.2 and 0.3 put it at 0.25.
      if (n == 3)
        NotchFilterDesign(*num, *den, 2, 0.99f, (c[1] + c[2]) / 2);
      else
        NotchFilterDesign(*num, *den, 2, 0.9999f, (c[0] + c[1]) / 2);
      FOrder = 1;
      break;
  }
  // Numerator first, then denominator. InitState scales exactly the first half, so the two must
  // have the same length.
  FTaps->Size(num->Length() + den->Length(), false);
  FTaps->Copy(*num, 0, 0, num->Length());
  FTaps->Copy(*den, 0, num->Length(), den->Length());
  // The same design in zero-pole form for the state.
  TSample k = 0;
  // These calls must take the same order, cutoffs and ripples as the polynomial designs above, or
  // the published taps and the running filter would differ. DC and notch return here with
  // FHasIirZp still false, so their state is built from the taps.
  switch (FIirMethod) {
    case fimButter: ButterZp(FOrder, wn, kind, false, *FIirZeros, *FIirPoles, k, FIIRFrequencyTransform); break;
    case fimChebyshevI: ChebyshevIZp(FOrder, wn, Rp, kind, false, *FIirZeros, *FIirPoles, k, FIIRFrequencyTransform); break;
    case fimChebyshevII:
      ChebyshevIIZp(FOrder, wn, Rs, kind, false, *FIirZeros, *FIirPoles, k, FIIRFrequencyTransform);
      break;
    case fimElliptic:
      EllipticZp(FOrder, wn, Rp, Rs, kind, false, *FIirZeros, *FIirPoles, k, FIIRFrequencyTransform);
      break;
    case fimBessel: BesselZp(FOrder, wn, kind, false, *FIirZeros, *FIirPoles, k, FIIRFrequencyTransform); break;
    default: return;
  }
  // Kept without the scale factor, which InitState multiplies in when it builds the state.
  FIirGain = k;
  FHasIirZp = true;
}

TKalComponent* TSignalFilterList::CreateItem() { return new TSignalFilter(nullptr); }

namespace {
// Evaluated for the sake of the call, which runs during static initialisation; the constant itself
// is not read.
[[maybe_unused]] const bool kLinksProcessingClasses = (LinkProcessingClasses(), true);
}  // namespace

}  // namespace kalvo
