/*
 * Finds, follows and refines the peaks of a spectrum and stores them as the owner's marks. Update
 * is the entry point: it refreshes the sampling frequency and bin limits, lets the trace method
 * choose bins, moves each choice off the bin grid with RefineFrequency, and reads amplitude and
 * phase through LookUp. The normalisers run last because they derive their values from the
 * finished marks. Marks, harmonic count and amplitudes belong to the owning spectrum, so several
 * methods here change it. MarksToLog and PeakFilter work afterwards on marks that already exist.
 */
#include "signal/analysis/FrequencyPeaks.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "numeric/KalMath.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/utils/Tones.h"

namespace kalvo {

namespace {

// Indexed by the precision setting. Numeric refinement stops once its step is no larger than the
// bin spacing divided by this factor, so 1e4 means a ten-thousandth of a bin.
constexpr double kPrecisionFactors[] = {1e2, 1e4, 1e6, 1e8};

/// The nearest integer, halves to the even one.
int NearestInt(double X) { return static_cast<int>(std::lrint(X)); }

std::complex<double> AsComplex(const TCplx& Z) { return {Z.Re, Z.Im}; }

/// The correction term of the second Quinn estimator.
double QuinnTau(double X) {
  // X is a squared bin offset and so not negative; with r about 0.816, the arguments of both
  // logarithms stay positive.
  const double r = std::sqrt(2.0 / 3.0);
  return 0.25 * std::log(3 * X * X + 6 * X + 1) - std::sqrt(6.0) / 24 * std::log((X + 1 - r) / (X + 1 + r));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TSpectrumPeakInterpolation

void TSpectrumPeakInterpolation::DeclareProperties(TPropertyBuilder<TSpectrumPeakInterpolation>& P) {
  P.Enum("Method", &TSpectrumPeakInterpolation::Method, &TSpectrumPeakInterpolation::SetMethod, imNumeric);
  P.Enum("Precision", &TSpectrumPeakInterpolation::Precision, &TSpectrumPeakInterpolation::SetPrecision, ip6);
  P.Bool("Harmonics", &TSpectrumPeakInterpolation::Harmonics, &TSpectrumPeakInterpolation::SetHarmonics, false);
}

void TSpectrumPeakInterpolation::SetPrecision(TInterpolationPrecision Value) {
  FPrecision = Value;
  // Cached for RefineFrequency, so the precision must be changed through this setter.
  FPrecisionFactor = kPrecisionFactors[Value];
}

// ---------------------------------------------------------------------------------------------
// TSpectrumPeaksAnalyzer: settings

TSpectrumPeaksAnalyzer::TSpectrumPeaksAnalyzer(TSpectrum* AOwner)
    : FOwner(AOwner),
      FNormalizedFreq(std::make_unique<TNormalizedFreq>(AOwner)),
      FNormalizedAmplt(std::make_unique<TNormalizedAmplt>(AOwner)) {}

TSpectrumPeaksAnalyzer::~TSpectrumPeaksAnalyzer() = default;

TPersistent* TSpectrumPeaksAnalyzer::GetOwner() { return FOwner; }

void TSpectrumPeaksAnalyzer::DeclareProperties(TPropertyBuilder<TSpectrumPeaksAnalyzer>& P) {
  P.Bool("Active", &TSpectrumPeaksAnalyzer::Active, &TSpectrumPeaksAnalyzer::SetActive, true);
  P.Object("Interpolation", &TSpectrumPeaksAnalyzer::Interpolation, &TSpectrumPeaksAnalyzer::SetInterpolation);
  P.Int("LargestCount", &TSpectrumPeaksAnalyzer::LargestCount, &TSpectrumPeaksAnalyzer::SetLargestCount, 1);
  P.Enum("TraceMethod", &TSpectrumPeaksAnalyzer::TraceMethod, &TSpectrumPeaksAnalyzer::SetTraceMethod, ptNone);
  P.Single("TraceInterval", &TSpectrumPeaksAnalyzer::TraceInterval, &TSpectrumPeaksAnalyzer::SetTraceInterval);
  P.Int("HarmonicsCount", &TSpectrumPeaksAnalyzer::HarmonicsCount, &TSpectrumPeaksAnalyzer::SetHarmonicsCount, 10);
  P.Single("BandwidthL", &TSpectrumPeaksAnalyzer::BandwidthL, &TSpectrumPeaksAnalyzer::SetBandwidthL);
  P.Single("BandwidthH", &TSpectrumPeaksAnalyzer::BandwidthH, &TSpectrumPeaksAnalyzer::SetBandwidthH);
  P.Bool("UseFullBandwidth", &TSpectrumPeaksAnalyzer::UseFullBandwidth, &TSpectrumPeaksAnalyzer::SetUseFullBandwidth,
         true);
  P.Object("NormalizedFreq", &TSpectrumPeaksAnalyzer::NormalizedFreq, &TSpectrumPeaksAnalyzer::SetNormalizedFreq);
  P.Object("NormalizedAmplt", &TSpectrumPeaksAnalyzer::NormalizedAmplt, &TSpectrumPeaksAnalyzer::SetNormalizedAmplt);
}

void TSpectrumPeaksAnalyzer::SetInterpolation(TSpectrumPeakInterpolation* Value) {
  // The settings are copied into the object already owned here; the caller keeps Value.
  if (!Value || Value == FInterpolation.get()) return;
  FInterpolation->SetMethod(Value->Method());
  FInterpolation->SetPrecision(Value->Precision());
  FInterpolation->SetHarmonics(Value->Harmonics());
}

void TSpectrumPeaksAnalyzer::SetTraceInterval(TSample Value) {
  // The interval is a percentage. NaN needs its own test because it compares false with both
  // limits and would pass through clamp.
  FTraceInterval = std::isnan(Value) ? 0 : std::clamp(Value, TSample{0}, TSample{100});
}

int TSpectrumPeaksAnalyzer::HarmonicsCount() const { return FOwner->Harmonics(); }

void TSpectrumPeaksAnalyzer::SetHarmonicsCount(int Value) { FOwner->SetHarmonics(Value); }

void TSpectrumPeaksAnalyzer::SetBandwidthL(TSample Value) {
  FBandwidthL = Value;
  const double h = FNormalizedFreq->DefaultHzRes();
  // The limit is turned into a bin with the stored default spacing, not the owner's current one,
  // which shrinks with a normalised axis. With spacing 2 and start 0, a limit of 100 is bin 50; a
  // limit below the start becomes bin 0.
  FLo = h == 0 ? 0 : std::max(NearestInt((Value - FOwner->StartFrequency()) / h), 0);
}

void TSpectrumPeaksAnalyzer::SetBandwidthH(TSample Value) {
  FBandwidthH = Value;
  const double h = FNormalizedFreq->DefaultHzRes();
  FHi = h == 0 ? 0 : std::min(NearestInt((Value - FOwner->StartFrequency()) / h), FOwner->Length() - 1);
}

int TSpectrumPeaksAnalyzer::LastBin() const {
  const int last = FOwner->Length() - 1;
  // FHi may date from a longer spectrum, so it is capped again at the present last bin.
  return FUseFullBandwidth ? last : std::min(FHi, last);
}

void TSpectrumPeaksAnalyzer::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TSpectrumPeaksAnalyzer*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  // Copies interpolation, tracing, harmonic count and normalisation; the activity flag and the
  // bandwidth settings keep their values. The harmonic count goes to this object's owner, and
  // CopySettings may rescale that owner's data.
  SetInterpolation(s->Interpolation());
  FLargestCount = s->FLargestCount;
  FTraceMethod = s->FTraceMethod;
  FTraceInterval = s->FTraceInterval;
  SetHarmonicsCount(s->HarmonicsCount());
  FNormalizedFreq->CopySettings(*s->FNormalizedFreq);
  FNormalizedAmplt->CopySettings(*s->FNormalizedAmplt);
}

// ---------------------------------------------------------------------------------------------
// Refinement

int TSpectrumPeaksAnalyzer::BinOf(TSample Freq) const {
  const double h = FOwner->HzRes();
  return h > 0 ? NearestInt((static_cast<double>(Freq) - FOwner->StartFrequency()) / h) : 0;
}

TInterpolationMethod TSpectrumPeaksAnalyzer::EffectiveMethod() const {
  TInterpolationMethod m = FInterpolation->Method();
  auto* a = dynamic_cast<TSpectrumAnalyzer*>(FOwner);
  if (!a) return m;
  const TSpectrumType type = a->SpectrumType();
  // This comparison relies on the enumeration order: the methods after imNumeric assume the bin
  // shape of a plain, unpadded amplitude spectrum, so padding, a logarithmic scale, or a power or
  // complex type switches them off.
  if ((std::fabs(a->PaddingRatio() - 1) > 1.192093e-5 || a->Logarithmic() || type == spPower || type == spComplex) &&
      m > imNumeric)
    m = imNone;
  // These three methods evaluate the spectrum between or at bins through AmpltAt or ComplexAt,
  // which averaged results or an empty time block rule out. The methods that read only stored
  // amplitudes stay available.
  if ((a->Stats()->Averaged() > 0 || a->TimeBlock().Length() == 0) &&
      (m == imNumeric || m == imQuinnFirst || m == imQuinnSecond))
    m = imNone;
  return m;
}

TSample TSpectrumPeaksAnalyzer::RefineFrequency(TSample Freq) {
  const TInterpolationMethod method = EffectiveMethod();
  const double h = FOwner->HzRes();
  const double s = FOwner->StartFrequency();
  // Refinement starts from the peak the owner finds near Freq, not from Freq itself; this is also
  // the result whenever no refinement applies.
  const TSample f0 = FOwner->FindPeakFrequency(Freq);
  const int k = BinOf(f0);
  const int n = FOwner->Length();
  if (method == imNone || h <= 0) return f0;
  if (method == imNumeric) {
    // Hill climbing on the exact amplitude, in shrinking steps.
    double f = f0, a = FOwner->AmpltAt(f0), step = h / 8;
    // With a factor of 1e2 the steps are 0.125, 0.041 and 0.014 of a bin; the next, 0.0045, is
    // below 0.01 and ends the search after three passes.
    const double last = h / FInterpolation->PrecisionFactor();
    while (step > last) {
      bool up = false;
      // Keeps moving up while the amplitude strictly rises, so a plateau ends the climb. The
      // downward search runs only if no upward step succeeded, since after a climb the lower side
      // is already known to be smaller.
      for (TSample v; (v = FOwner->AmpltAt(static_cast<TSample>(f + step))) > a; up = true) {
        f += step;
        a = v;
      }
      if (!up)
        for (TSample v; (v = FOwner->AmpltAt(static_cast<TSample>(f - step))) > a;) {
          f -= step;
          a = v;
        }
      step *= 0.33;
    }
    return static_cast<TSample>(f);
  }
  // The three-bin methods need both neighbours: a peak at either end stays on its bin.
  if (k < 1 || k > n - 2) return f0;
  double delta = 0;
  if (method == imQuinnFirst || method == imQuinnSecond) {
    auto& an = static_cast<TSpectrumAnalyzer&>(*FOwner);
    const auto x0 = AsComplex(an.ComplexAt(static_cast<TSample>(s + k * h)));
    const auto xm = AsComplex(an.ComplexAt(static_cast<TSample>(s + (k - 1) * h)));
    const auto xp = AsComplex(an.ComplexAt(static_cast<TSample>(s + (k + 1) * h)));
    // The neighbours are divided by this value next, so an empty centre bin keeps the unrefined
    // frequency.
    if (x0 == std::complex<double>(0, 0)) return f0;
    const double am = (xm / x0).real(), ap = (xp / x0).real();
    if (method == imQuinnFirst) {
      // Each neighbour gives its own estimate of the offset in bins. A tone a quarter bin above k,
      // without a window, has ratios am = 0.2 and ap = -1/3, and both estimates come to 0.25. The
      // upper one is used only when both are positive.
      const double d1 = am / (1 - am), d2 = -ap / (1 - ap);
      delta = d1 > 0 && d2 > 0 ? d2 : d1;
    } else {
      const double dp = -ap / (1 - ap), dm = am / (1 - am);
      // Averages the two estimates and corrects them by the difference of their tau terms, which
      // cancels when they agree: 0.25 and 0.25 give 0.25.
      delta = (dp + dm) / 2 + QuinnTau(dp * dp) - QuinnTau(dm * dm);
    }
    return static_cast<TSample>(f0 + h * delta);
  }
  const TSample* A = FOwner->Amplt()->Values();
  const double am = A[k - 1], a0 = A[k], ap = A[k + 1];
  switch (method) {
    // Vertex of the parabola through the three bins: amplitudes 2, 4 and 3 give 1 / (2 * 3), about
    // 0.17 bin upwards.
    case imQuadratic: delta = (ap - am) / (2 * (2 * a0 - am - ap)); break;
    // Centre of gravity of the three bins: 2, 4 and 3 give 1 / 9, about 0.11 bin upwards.
    case imBarycentric: delta = (ap - am) / (am + a0 + ap); break;
    // Uses the centre and its larger neighbour, counted from the lower bin of the pair. Amplitudes
    // 2, 4 and 3 give r = 0.75 and position k + 0.43; mirrored as 3, 4 and 2 they give k - 0.43.
    case imJain: {
      double position;
      if (ap < am) {
        const double r = a0 / am;
        position = (k - 1) + r / (r + 1);
      } else {
        const double r = ap / a0;
        position = k + r / (r + 1);
      }
      return static_cast<TSample>(s + h * position);
    }
    default: break;
  }
  // Three equal bins make the quadratic denominator zero, and three zero bins the barycentric one;
  // the peak then stays on its bin.
  if (!std::isfinite(delta)) return f0;
  return static_cast<TSample>(f0 + h * delta);
}

// ---------------------------------------------------------------------------------------------
// Update

TSample TSpectrumPeaksAnalyzer::TraceSearch(TSample Freq) const {
  // Without an interval the mark is not moved here, though the caller may still refine it.
  if (FTraceInterval <= 0) return Freq;
  const double h = FOwner->HzRes();
  if (h <= 0 || FOwner->Length() == 0) return Freq;
  const double s = FOwner->StartFrequency();
  // The interval is the full width of the window in percent of the bandwidth, hence 200 for each
  // side: 10 percent of a bandwidth of 500 searches 25 either way.
  const double w = FTraceInterval / 200.0 * FOwner->BandWidth();
  const int lo = FirstBin(), hi = LastBin();
  const int b0 = std::clamp(NearestInt((Freq - s - w) / h), lo, hi);
  const int b1 = std::clamp(NearestInt((Freq - s + w) / h), lo, hi);
  int bin;
  if (b1 - b0 < 1) {
    const int c = NearestInt((Freq - s) / h);
    bin = std::abs(c - lo) <= std::abs(c - hi) ? lo : hi;
  } else {
    const TSample* a = FOwner->Amplt()->Values();
    bin = static_cast<int>(std::max_element(a + b0, a + b1) - a);
  }
  return static_cast<TSample>(bin * h + s);
}

void TSpectrumPeaksAnalyzer::LookUp(int Index) {
  // Reads at the mark's present frequency, so it must run after any refinement of that frequency.
  TMarkRecord& m = *FOwner->Marks().GetItems(Index);
  m.Amplt = FOwner->AmpltAt(m.Freq);
  m.Phase = FOwner->PhaseAt(m.Freq);
}

void TSpectrumPeaksAnalyzer::PlaceHarmonics(TSample F1) {
  TMarkList& marks = FOwner->Marks();
  // F1 was passed by value, so clearing the marks is fine even when it came from one of them.
  marks.Clear();
  const double s = FOwner->StartFrequency();
  const int count = HarmonicsCount();
  for (int n = 1; n <= count; ++n) {
    const double f = n == 1 ? F1 : n * static_cast<double>(F1) + s;
    // The fundamental is exempt from this limit and is placed in any case. With a start of 0, F1 =
    // 50 and a stop of 220, marks land on 50, 100, 150 and 200, and 250 ends the loop.
    if (n > 1 && f > FOwner->StopFrequency()) break;
    TMarkRecord m;
    m.Freq = static_cast<TSample>(f);
    // Harmonics stay at exact multiples unless their refinement is switched on; the fundamental
    // was refined by the caller.
    if (n > 1 && FInterpolation->Harmonics()) m.Freq = RefineFrequency(m.Freq);
    marks.Add(m);
  }
  for (int i = 0; i < marks.Count(); ++i) LookUp(i);
}

void TSpectrumPeaksAnalyzer::Update() {
  // Restores the normalised axis before any bin is converted to a frequency: a default of 1000
  // with normaliser 50 gives 20. The test for zero protects the division.
  if (FNormalizedFreq->Active() && FNormalizedFreq->PendingNormalizer() != 0)
    FOwner->SetSamplingFrequency(FNormalizedFreq->DefaultFS() / FNormalizedFreq->PendingNormalizer());
  // The bin limits depend on the spectrum's length and spacing, so they are derived again from the
  // stored frequencies before a trace method uses them.
  SetBandwidthH(FBandwidthH);
  SetBandwidthL(FBandwidthL);
  // An inactive analyzer or an empty spectrum leaves the marks alone, but the main lobe width and
  // the normalisers below are still updated.
  if (FActive && FOwner->Length() > 0) {
    TMarkList& marks = FOwner->Marks();
    const double h = FOwner->HzRes();
    const double s = FOwner->StartFrequency();
    switch (FTraceMethod) {
      case ptNone:
        for (int i = 0; i < marks.Count(); ++i) LookUp(i);
        break;
      case ptCurrent:
        for (int i = 0; i < marks.Count(); ++i) {
          TMarkRecord& m = *marks.GetItems(i);
          // The search finds the strongest nearby bin first, and refinement then moves off the bin
          // grid.
          m.Freq = RefineFrequency(TraceSearch(m.Freq));
          LookUp(i);
        }
        break;
      case ptLargest: {
        marks.Clear();
        if (FLargestCount < 1) break;
        const TSample* a = FOwner->Amplt()->Values();
        // The loop reads up to i + 2, so it must stop three short of the length.
        const int last = FUseFullBandwidth ? FOwner->Length() - 3 : std::min(FHi, FOwner->Length() - 3);
        // The tested peak is bin i + 1. Requiring a strict fall only on the right counts a plateau
        // once, at its last bin: 1, 3, 3, 2 gives a single mark on the second 3.
        for (int i = FirstBin(); i <= last; ++i)
          if (a[i] <= a[i + 1] && a[i + 1] > a[i + 2]) {
            TMarkRecord m;
            m.Freq = static_cast<TSample>((i + 1) * h + s);
            m.Amplt = a[i + 1];
            marks.Add(m);
          }
        // Ascending order puts the weakest peaks first, so deleting from the front keeps the
        // largest. The sort needs the bin amplitudes stored above; LookUp replaces them after
        // refinement.
        marks.SortByAmplt();
        while (marks.Count() > FLargestCount) marks.Delete(0);
        for (int i = 0; i < marks.Count(); ++i) {
          marks.GetItems(i)->Freq = RefineFrequency(marks.GetItems(i)->Freq);
          LookUp(i);
        }
        break;
      }
      case ptAmpltHarmonics: {
        marks.Clear();
        if (HarmonicsCount() < 1) break;
        int index = FOwner->MaxIndex();
        // The owner's maximum covers the whole spectrum, so a restricted band or an index out of
        // range calls for a new search. The end is lo at least, and hi + 1 includes the last bin.
        if (!FUseFullBandwidth || index >= FOwner->Length()) {
          const TSample* a = FOwner->Amplt()->Values();
          const int lo = FirstBin(), hi = std::max(LastBin(), lo);
          index = static_cast<int>(std::max_element(a + lo, a + hi + 1) - a);
        }
        PlaceHarmonics(RefineFrequency(static_cast<TSample>(index * h + s)));
        break;
      }
      case ptFreqHarmonics: {
        if (HarmonicsCount() < 1 || marks.Count() == 0) break;
        // The lowest mark serves as the fundamental, so the marks must be in frequency order
        // before the first one is read.
        marks.SortByFreq();
        PlaceHarmonics(RefineFrequency(TraceSearch(marks.GetItems(0)->Freq)));
        break;
      }
    }
  }
  UpdateMainlobeWidth();
  FNormalizedFreq->Update();
  FNormalizedAmplt->Update();
}

void TSpectrumPeaksAnalyzer::UpdateMainlobeWidth() {
  int width = 6;
  auto* a = dynamic_cast<TSpectrumAnalyzer*>(FOwner);
  if (a && (a->Window() == wtKaiser || a->Window() == wtChebyshev)) {
    static constexpr struct {
      TSample Att;
      int Width;
    } kSteps[] = {{55, 8},   {90, 9},   {100, 10}, {115, 12}, {130, 14}, {145, 16},
                  {160, 17}, {175, 18}, {190, 19}, {205, 21}, {230, 23}};
    // The thresholds ascend and the last one exceeded wins: 95 passes 55 and 90 and gives 9, while
    // exactly 90 still gives 8. Up to 55 the width stays 6.
    for (const auto& step : kSteps)
      if (a->SidelobeAtt() > step.Att) width = step.Width;
  }
  FOwner->SetMainlobeWidth(width);
}

// ---------------------------------------------------------------------------------------------
// Decibels and the peak filter

TSample SpectrumValueAt(TSpectrumAnalyzer& Analyzer, TSample Freq) {
  const bool exact = Analyzer.Stats()->Averaging() == avNone &&
                     Analyzer.Peaks()->Interpolation()->Method() != imNone && Analyzer.TimeBlock().Length() > 0;
  if (exact) {
    const double v = Analyzer.AmpltAt(Freq);
    if (!Analyzer.Logarithmic()) return static_cast<TSample>(v);
    // LastMax is the reference for the decibel range. With v = 1, m = 10 and a span of 60,
    // ltAbsolute gives -20, bounded below by -60; the other type gives 0, bounded by 20 - 60 =
    // -40. These bounds also catch v = 0, whose logarithm is minus infinity.
    const double span = Analyzer.LogSpanDb(), m = Analyzer.LastMax();
    if (m <= 0) return static_cast<TSample>(-span);
    if (Analyzer.LogType() == ltAbsolute) return static_cast<TSample>(std::max(20 * std::log10(v / m), -span));
    return static_cast<TSample>(std::max(20 * std::log10(v), 20 * std::log10(m) - span));
  }
  const double h = Analyzer.HzRes();
  const int n = Analyzer.Length();
  if (n == 0) return 0;
  if (h <= 0) return Analyzer.Amplt()->Values()[0];
  // Without an exact value the nearest stored bin is returned as it stands. The offset is held
  // between the first and last bin, so frequencies outside the spectrum read its ends.
  const double offset = std::clamp(static_cast<double>(Freq) - Analyzer.StartFrequency(), 0.0,
                                   std::max(static_cast<double>(Analyzer.BandWidth()) - h, 0.0));
  return Analyzer.Amplt()->Values()[std::clamp(NearestInt(offset / h), 0, n - 1)];
}

void TSpectrumPeaksAnalyzer::MarksToLog() {
  TMarkList& marks = FOwner->Marks();
  auto* a = dynamic_cast<TSpectrumAnalyzer*>(FOwner);
  for (int i = 0; i < marks.Count(); ++i) {
    TMarkRecord& m = *marks.GetItems(i);
    // Only the amplitude changes here; frequency and phase stay as they are.
    m.Amplt = a ? SpectrumValueAt(*a, m.Freq) : FOwner->AmpltAt(m.Freq);
  }
}

void TSpectrumPeaksAnalyzer::PeakFilter(int Index) {
  auto* a = dynamic_cast<TSpectrumAnalyzer*>(FOwner);
  if (!a) throw EKalvoException("TSpectrumPeaksAnalyzer.Filter: TSpectrumAnalyzer is not the Owner!");
  if (a->TimeBlock().Length() == 0 || a->Stats()->Averaging() != avNone || FInterpolation->Method() != imNumeric)
    throw EKalvoException(
        "Peak interpolation must be numeric and spectrum may not be averaged. Complex spectrum must be available.");
  TSignal* in = a->Input();
  if (!in) throw EKalvoException("Input = nil");
  double f = FOwner->Marks().GetItems(Index)->Freq;
  // Marks carry normalised frequencies while that mode is active; this returns to the original
  // scale, the one DefaultFS uses below.
  if (FNormalizedFreq->Active()) f *= FNormalizedFreq->Normalizer();
  const TCplx z = a->ComplexAt(static_cast<TSample>(f));
  const double magnitude = std::hypot(double{z.Re}, double{z.Im}) * a->ResultScale();
  // The phase of the line itself, for a sine from the block's start, whatever the phase mode.
  const double phase = std::atan2(double{z.Im}, double{z.Re}) + std::numbers::pi / 2;
  const double fs = FNormalizedFreq->DefaultFS();
  if (fs <= 0) return;
  TCToneState state;
  // The tone's frequency is given as a fraction of the sampling frequency: 50 at 1000 gives 0.05.
  ToneInit(state, in->Complex(), static_cast<TSample>(magnitude), phase, static_cast<TSample>(f / fs));
  TKalvoTemp<TVec> tone;
  // The tone takes the input's length and complex flag so that the two match element by element.
  tone->Size(in->Length(), in->Complex());
  ToneGenerate(*tone, state);
  // The input's samples are changed in place; this method does not recompute the spectrum or its
  // marks.
  in->Data()->Sub(*tone);
}

}  // namespace kalvo
