/*
 * Builds the text reports of a spectrum analyzer and of the time-domain analyzer. Each report
 * object points back to its analyzer and holds a set of switches; ReportToStrings reads the
 * analyzer's current settings and results and writes the switched-on sections in a fixed order,
 * whatever order the switches were set in. The reports don't run the analysis, so the analyzer has
 * to be updated before the call for the text to match its input. The small templates at the top
 * serve both halves: Switch publishes the Boolean fields, and NameOf and F2 turn enumerations and
 * figures into text.
 */
#include "signal/analysis/FrequencyReport.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "numeric/scalar/KalMathText.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/analysis/Oscilan.h"

namespace kalvo {

namespace {

/// Setter of a Boolean field, for the published switches of the report sets.
template <class T> auto Store(bool T::*Field) {
  // The lambda holds the member pointer by value, so it stays usable after Store has returned.
  return [Field](T& Object, bool Value) { Object.*Field = Value; };
}

// Counterpart of Store: reads the field that the member pointer selects.
template <class T> auto Load(bool T::*Field) {
  return [Field](const T& Object) { return Object.*Field; };
}

// The published default is false, the same as the member initializers in the report sets. The two
// have to stay equal, or a new set would differ from its declared default.
template <class T> void Switch(TPropertyBuilder<T>& P, const char* Name, bool T::*Field) {
  P.Bool(Name, Load(Field), Store(Field), false);
}

// The naming functions write into a string argument; this wrapper returns the text instead, so
// that it can stand inside a concatenation.
template <class F> std::string NameOf(F Name, auto Value) {
  std::string s;
  Name(Value, s);
  return s;
}

// Fixed two decimals for percentages and decibels, independent of the format strings a user sets
// on the report.
std::string F2(TSample X) { return FormatSample("0.00", X); }

/// Appends what Write puts into a fresh list (the listings replace a list's contents).
template <class W> void AppendListing(TStringList& Strings, W Write) {
  TStringList listing;
  Write(listing);
  Strings.AddStrings(listing);
}

}  // namespace

// Uses localtime_r, which fills the caller's own structure, so parallel reports don't share the
// static buffer of localtime. With a four-digit year the text takes 19 characters plus the
// terminator, well within the 32 bytes.
std::string ReportDateTime() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// ---------------------------------------------------------------------------------------------
// Spectrum report

void TSpectrumReportSet::DeclareProperties(TPropertyBuilder<TSpectrumReportSet>& P) {
  using S = TSpectrumReportSet;
  Switch(P, "FrequencyLines", &S::FrequencyLines);
  Switch(P, "GeneralInfo", &S::GeneralInfo);
  Switch(P, "SFDR", &S::SFDR);
  Switch(P, "Phase", &S::Phase);
  Switch(P, "THD", &S::THD);
  Switch(P, "MarkedPeaks", &S::MarkedPeaks);
  Switch(P, "BandsRMS", &S::BandsRMS);
  Switch(P, "NF", &S::NF);
  Switch(P, "THDN", &S::THDN);
  Switch(P, "SNR", &S::SNR);
  Switch(P, "SINAD", &S::SINAD);
  Switch(P, "DateTime", &S::DateTime);
  Switch(P, "RMS", &S::RMS);
}

TSpectrumReport::TSpectrumReport(TSpectrum* AOwner)
    : FOwner(AOwner), FReportItems(std::make_unique<TSpectrumReportSet>()) {
  // ReportToStrings dereferences FOwner without a test, so a missing owner has to be refused here.
  if (!AOwner) throw EKalvoException("AOwner = nil");
}

TSpectrumReport::~TSpectrumReport() = default;

TPersistent* TSpectrumReport::GetOwner() { return FOwner; }

// The three format strings are plain public fields without accessor methods, hence the lambdas;
// ReportItems goes through its getter and setter.
void TSpectrumReport::DeclareProperties(TPropertyBuilder<TSpectrumReport>& P) {
  P.Object("ReportItems", &TSpectrumReport::ReportItems, &TSpectrumReport::SetReportItems);
  P.String("FrequencyFormat", [](const TSpectrumReport& R) { return R.FrequencyFormat; },
           [](TSpectrumReport& R, const std::string& V) { R.FrequencyFormat = V; });
  P.String("AmplitudeFormat", [](const TSpectrumReport& R) { return R.AmplitudeFormat; },
           [](TSpectrumReport& R, const std::string& V) { R.AmplitudeFormat = V; });
  P.String("PhaseFormat", [](const TSpectrumReport& R) { return R.PhaseFormat; },
           [](TSpectrumReport& R, const std::string& V) { R.PhaseFormat = V; });
}

// Walks the sections from date to frequency lines, each guarded by its switch and closed by an
// empty line. Settings come from the descriptor, figures and listings from the spectrum itself.
void TSpectrumReport::ReportToStrings(TStringList& Strings) {
  TSpectrum& s = *FOwner;
  // Descriptor, peak settings and bands are reached through the static analyzer class. For another
  // kind of spectrum the pointer is null: the descriptor falls back to a default one, and the
  // parts that need peaks or bands are left out.
  auto* stat = dynamic_cast<TStaticSpectrumAnalyzer*>(FOwner);
  const TSpectrumDescriptor fallback;
  const TSpectrumDescriptor& d = stat ? *stat->Descriptor() : fallback;
  const TSpectrumReportSet& items = *FReportItems;
  auto f = [this](TSample X) { return FormatSample(FrequencyFormat, X); };
  TSignal* in = s.Input();
  if (items.DateTime) {
    Strings.Add("Date/time: " + ReportDateTime());
    Strings.Add("");
  }
  if (items.GeneralInfo) {
    // With a static analyzer the sampling frequency and, further down, the bin spacing both come
    // from the NormalizedFreq object, otherwise both come from the spectrum. Keep the two choices
    // alike, so that the printed values belong to the same frequency axis.
    const TNormalizedFreq* nf = stat ? stat->Peaks()->NormalizedFreq() : nullptr;
    const TSample fs = nf ? nf->DefaultFS() : s.SamplingFrequency();
    Strings.Add("General info:");
    Strings.Add("");
    Strings.Add("Sampling frequency: " + f(fs) + " [Hz]");
    // The bandwidth is the Nyquist limit, half the sampling frequency: 48000 Hz gives 24000 Hz.
    Strings.Add("Bandwidth: " + f(fs / 2) + " [Hz]");
    if (in) Strings.Add("Samples analyzed: " + std::to_string(in->Length()));
    Strings.Add("Frequency bins: " + std::to_string(s.Length()));
    // Length in seconds and resolution belong to the input signal, so they are omitted when none
    // is connected.
    if (in) {
      Strings.Add("Signal length: " + SampleToStr(in->SamplingTime()) + " [s]");
      Strings.Add("Frequency resolution: " + f(in->FreqStep()) + " [Hz]");
    }
    // Resolution above is asked of the input, spacing of the spectrum. Zero padding adds bins
    // without adding resolution, so the two may differ.
    Strings.Add("Frequency bin spacing: " + f(nf ? nf->DefaultHzRes() : s.HzRes()) + " [Hz]");
    Strings.Add("");
    if (d.Averaging != avNone) {
      Strings.Add("Averaging type: " + NameOf(AveragingName, d.Averaging));
      Strings.Add("Averages made: " + std::to_string(d.AveragesMade));
    }
    Strings.Add("Spectrum type: " + SpectrumTypeName(d.SpectrumType));
    Strings.Add("Spectrum method: " + NameOf(SpectrumMethodName, d.Method));
    // A window is reported for the FFT and CZT methods; the other methods are described by their
    // autoregressive order instead.
    if (d.Method == smFFT || d.Method == smCZT) Strings.Add("Window: " + WindowName(d.Window));
    else Strings.Add("Autoregressive order: " + std::to_string(d.AROrder));
    if (d.Window == wtKaiser) {
      Strings.Add("Kaiser beta: " + SampleToStr(KaiserBetaFromSidelobeAtt(d.SidelobeAtt)));
      Strings.Add("Kaiser sidelobe attenuation: " + F2(d.SidelobeAtt) + " [dB]");
    }
    // A factor of 1 changes nothing and gets no line; the same goes for inNone below.
    if (d.ScaleFactor != 1) Strings.Add("Scale factor: " + SampleToStr(d.ScaleFactor));
    if (d.Integration != inNone) Strings.Add("Integration/differentiation: " + NameOf(IntegrationName, d.Integration));
    Strings.Add("");
  }
  // A complex spectrum is listed as real and imaginary parts, so the amplitude and phase columns
  // get other captions. The captions are worked out once here because the marks listing and the
  // frequency lines share them.
  const bool complexType = d.SpectrumType == spComplex;
  const std::string phaseCaption =
      complexType ? "Imaginary" : s.PhaseUnits() == puRad ? "Phase [radians]" : "Phase [degrees]";
  const std::string ampltCaption = complexType ? "Real" : SpectrumTypeName(d.SpectrumType);
  // The second column is forced on for a complex spectrum, whatever the Phase switch says; without
  // it the imaginary part would be missing.
  const bool withPhase = complexType || items.Phase;
  const int marks = s.Marks().Count();
  // Without marks the whole section goes, heading included, so no empty table appears.
  if (items.MarkedPeaks && marks > 0) {
    Strings.Add("Marked peaks:");
    Strings.Add("");
    AppendListing(Strings, [&](TStringList& L) {
      s.MarksToStrings(L, FrequencyFormat, AmplitudeFormat, PhaseFormat, "Frequency [Hz]", ampltCaption, phaseCaption,
                       withPhase);
    });
    Strings.Add("");
    if (stat) {
      const TSpectrumPeakInterpolation& ip = *stat->Peaks()->Interpolation();
      if (ip.Method() != imNone) {
        Strings.Add("Peak interpolation: " + NameOf(InterpolationMethodName, ip.Method()));
        // The precision sets when the numeric method stops iterating, so it is printed for that
        // method alone.
        if (ip.Method() == imNumeric)
          Strings.Add("Interpolation precision: " + NameOf(InterpolationPrecisionName, ip.Precision()));
      }
    }
    Strings.Add("");
  }
  // Needs both a static analyzer and at least one band in the template; otherwise the heading is
  // dropped as well.
  if (items.BandsRMS && stat && stat->Bands()->Template()->Count() > 0) {
    Strings.Add("RMS of frequency bands:");
    Strings.Add("");
    stat->Bands()->BandsToStrings(Strings, FrequencyFormat, "RMS", "Frequency range [Hz]", AmplitudeFormat);
    Strings.Add("");
  }
  if (items.HasFigures()) {
    // The padding ratio goes to the noise-related figures and to RMS. THD and SFDR are computed
    // without it.
    const TSample r = d.PaddingRatio;
    Strings.Add("Statistics:");
    Strings.Add("");
    if (items.THD) Strings.Add("Total harmonic distortion (THD): " + F2(s.THD()) + " [%]");
    if (items.THDN) Strings.Add("Total harmonic distortion and noise (THDN): " + F2(s.THDN(r)) + " [%]");
    if (items.NF) Strings.Add("Noise floor (NF): " + F2(s.NF(r)) + " [dB]");
    if (items.SFDR) Strings.Add("Spurious free dynamic range (SFDR): " + F2(s.SFDR()) + " [dB]");
    // RMS is in the units of the signal and may be small, so it isn't cut to two decimals: 0.0004
    // would read 0.00 through F2.
    if (items.RMS) Strings.Add("Root mean square (RMS): " + SampleToStr(s.RMS(r)));
    if (items.SINAD) Strings.Add("Signal to noise and distortion (SINAD): " + F2(s.SINAD(r)) + " [dB]");
    if (items.SNR) Strings.Add("Signal to noise (SNR): " + F2(s.SNR(r)) + " [dB]");
    // The notes follow the figures and don't suppress them. No marks gives the first note; one
    // mark gives the second if THD or SFDR was asked for, and nothing otherwise; two or more give
    // an empty line.
    if (marks == 0) Strings.Add("No peaks have been marked!");
    else if (marks == 1 && (items.THD || items.SFDR)) Strings.Add("THD and SFDR require at least two marked peaks!");
    else if (marks >= 2) Strings.Add("");
    // The scale and type notes only warn the reader; the figures above are printed as computed,
    // with no conversion.
    if (d.Logarithmic) Strings.Add("Spectrum scale is not linear!");
    if (items.RMS && d.SpectrumType != spAmplt) Strings.Add("RMS: spectrum type is not peak amplitude!");
    Strings.Add("");
  }
  if (items.FrequencyLines) {
    Strings.Add("Frequency lines:");
    Strings.Add("");
    AppendListing(Strings, [&](TStringList& L) {
      s.ValuesToStrings(L, FrequencyFormat, AmplitudeFormat, PhaseFormat, "Frequency [Hz]", ampltCaption, phaseCaption,
                        withPhase);
    });
    Strings.Add("");
  }
}

// ---------------------------------------------------------------------------------------------
// Signal report

void TSignalReportSet::DeclareProperties(TPropertyBuilder<TSignalReportSet>& P) {
  using S = TSignalReportSet;
  Switch(P, "Mean", &S::Mean);
  Switch(P, "Crest", &S::Crest);
  Switch(P, "Skewness", &S::Skewness);
  Switch(P, "GeneralInfo", &S::GeneralInfo);
  Switch(P, "SignalValues", &S::SignalValues);
  Switch(P, "Kurtosis", &S::Kurtosis);
  Switch(P, "MinMax", &S::MinMax);
  Switch(P, "MarkedValues", &S::MarkedValues);
  Switch(P, "Peak", &S::Peak);
  Switch(P, "RMS", &S::RMS);
  Switch(P, "DateTime", &S::DateTime);
  Switch(P, "StdDev", &S::StdDev);
}

TSignalReport::TSignalReport(TOscilan* AOwner) : FOwner(AOwner), FReportItems(std::make_unique<TSignalReportSet>()) {
  // Same guard as in the spectrum report: the owner is dereferenced later without a test.
  if (!AOwner) throw EKalvoException("AOwner = nil");
}

TSignalReport::~TSignalReport() = default;

TPersistent* TSignalReport::GetOwner() { return FOwner; }

void TSignalReport::DeclareProperties(TPropertyBuilder<TSignalReport>& P) {
  P.Object("ReportItems", &TSignalReport::ReportItems, &TSignalReport::SetReportItems);
  P.String("TimeFormat", [](const TSignalReport& R) { return R.TimeFormat; },
           [](TSignalReport& R, const std::string& V) { R.TimeFormat = V; });
  P.String("AmplitudeFormat", [](const TSignalReport& R) { return R.AmplitudeFormat; },
           [](TSignalReport& R, const std::string& V) { R.AmplitudeFormat = V; });
}

// Copies the switches one by one and doesn't keep the pointer, so Value stays with the caller.
// Null and the report's own set are ignored. A new switch must be added here as well as in
// DeclareProperties, and in HasStatistics if it is a statistic.
void TSignalReport::SetReportItems(TSignalReportSet* Value) {
  if (!Value || Value == FReportItems.get()) return;
  TSignalReportSet& r = *FReportItems;
  const TSignalReportSet& v = *Value;
  r.Mean = v.Mean;
  r.Crest = v.Crest;
  r.Skewness = v.Skewness;
  r.GeneralInfo = v.GeneralInfo;
  r.SignalValues = v.SignalValues;
  r.Kurtosis = v.Kurtosis;
  r.MinMax = v.MinMax;
  r.MarkedValues = v.MarkedValues;
  r.Peak = v.Peak;
  r.RMS = v.RMS;
  r.DateTime = v.DateTime;
  r.StdDev = v.StdDev;
}

// The processing settings between the general info and the statistics have no switch of their own:
// even with every switch off the report holds the transform line and an empty line.
void TSignalReport::ReportToStrings(TStringList& Strings) {
  TOscilan& o = *FOwner;
  const TSignalReportSet& items = *FReportItems;
  TSignal* in = o.Input();
  if (items.DateTime) {
    Strings.Add("Date/time: " + ReportDateTime());
    Strings.Add("");
  }
  if (items.GeneralInfo) {
    Strings.Add("General info:");
    Strings.Add("");
    Strings.Add("Sampling frequency: " + SampleToStr(o.SamplingFrequency()) + " [Hz]");
    Strings.Add("Bandwidth: " + SampleToStr(o.SamplingFrequency() / 2) + " [Hz]");
    if (in) {
      Strings.Add("Samples analyzed: " + std::to_string(in->Length()));
      Strings.Add("Signal length: " + SampleToStr(in->SamplingTime()) + " [s]");
    }
    Strings.Add("");
  }
  // Settings are mentioned only when they alter the signal: a factor of 1, inNone, no mean removal
  // and a rotation of 0 leave no line.
  if (o.ScaleFactor() != 1) Strings.Add("Scale factor: " + SampleToStr(o.ScaleFactor()));
  if (o.Integration() != inNone)
    Strings.Add("Integration/differentiation: " + NameOf(IntegrationName, o.Integration()));
  if (o.RemoveDC()) Strings.Add("Mean subtracted");
  if (o.Rotation() != 0) Strings.Add("Signal rotated by " + std::to_string(o.Rotation()) + " samples.");
  Strings.Add("Transform: " + NameOf(TimeTransformName, o.Transform()));
  // Adds the parameters of the transforms that have some to show; the others need no more than
  // their name.
  switch (o.Transform()) {
    case ttWindow:
      Strings.Add("Window: " + WindowName(o.Window()));
      // Of the window types, these two are shaped by the attenuation, so the line would mean
      // nothing for the rest.
      if (o.Window() == wtKaiser || o.Window() == wtChebyshev)
        Strings.Add("Sidelobe attenuation: " + F2(o.SidelobeAtt()) + " [dB]");
      break;
    case ttAutoCorr:
      Strings.Add("Autocorrelation type: " + NameOf(AutoCorrTypeName, o.AutoCorrType()));
      Strings.Add("Autocorrelation taps: " + std::to_string(o.CorrTaps1()));
      break;
    case ttCrossCorr:
      Strings.Add("Autocorrelation taps 1: " + std::to_string(o.CorrTaps1()));
      Strings.Add("Autocorrelation taps 2: " + std::to_string(o.CorrTaps2()));
      break;
    default: break;
  }
  Strings.Add("");
  if (items.HasStatistics()) {
    // The statistics describe the analyzer's output after transform and scaling, not its input.
    // With an autocorrelation, for example, the mean is that of the lags.
    const TVec& x = *o.Data();
    // Empty data skips the vector calls and reports zeros.
    const bool any = x.Length() > 0;
    const TSample m = any ? x.Mean() : 0;
    // Deviation and range each cost a pass over the data and are computed only if some chosen
    // figure uses them. A new figure relying on sd, lo or hi must be added to these conditions, or
    // it would work with 0.
    const bool needDev = items.Skewness || items.Kurtosis || items.Crest || items.StdDev;
    const bool needRange = items.Peak || items.Crest || items.MinMax;
    const TSample sd = needDev && any ? x.StdDev(m) : 0;
    const TSample lo = needRange && any ? x.Min() : 0;
    const TSample hi = needRange && any ? x.Max() : 0;
    // Peak is the largest distance from the mean, not from zero. Minimum -1, maximum 4 and mean 1
    // give max(3, 2) = 3.
    const TSample peak = std::max(std::fabs(hi - m), std::fabs(m - lo));
    Strings.Add("Statistics:");
    Strings.Add("");
    if (items.Mean) Strings.Add("Mean: " + SampleToStr(m));
    if (items.StdDev) Strings.Add("StdDev: " + SampleToStr(sd));
    if (items.MinMax) {
      Strings.Add("Minimum: " + SampleToStr(lo));
      Strings.Add("Maximum: " + SampleToStr(hi));
    }
    if (items.RMS) Strings.Add("RMS: " + SampleToStr(any ? x.RMS() : 0));
    if (items.Peak) Strings.Add("Peak: " + SampleToStr(peak));
    // Crest is the peak over the standard deviation: a peak of 3 and a deviation of 1.5 give 2. A
    // constant signal has deviation 0 and reports 0 rather than dividing by it.
    if (items.Crest) Strings.Add("CREST: " + SampleToStr(sd == 0 ? 0 : peak / sd));
    if (items.Skewness) Strings.Add("Skewness: " + SampleToStr(any ? x.Skewness(m, sd) : 0));
    if (items.Kurtosis) Strings.Add("Kurtosis: " + SampleToStr(any ? x.Kurtosis(m, sd) : 0));
    Strings.Add("");
  }
  if (items.MarkedValues && o.Marks().Count() > 0) {
    Strings.Add("Marked values:");
    Strings.Add("");
    AppendListing(Strings,
                  [&](TStringList& L) { o.MarksToStrings(L, TimeFormat, AmplitudeFormat, "Time [s]", "Amplitude"); });
    Strings.Add("");
  }
  // Lists the output values with the same formats and captions as the marks, so the two tables can
  // be compared directly.
  if (items.SignalValues) {
    Strings.Add("Signal values:");
    Strings.Add("");
    AppendListing(Strings,
                  [&](TStringList& L) { o.ValuesToStrings(L, TimeFormat, AmplitudeFormat, "Time [s]", "Amplitude"); });
    Strings.Add("");
  }
}

}  // namespace kalvo
