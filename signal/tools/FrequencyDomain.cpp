/*
 * Holds a spectrum as amplitude and phase vectors, places its bins on the frequency axis and
 * derives quality figures from marked peaks. Complex data enters through SetFromComplex or
 * SetAmpltPhase. A length change in either vector calls UpdateHzRes, which ends in
 * ApplySamplingTime, the place where bin spacing and bandwidth are derived; lookups by frequency
 * rely on that spacing. The figures sort the shared mark list, cut a main lobe around each mark
 * and compare what lies outside with the marks. Their sorting stays visible to later users of the
 * marks.
 */
#include "signal/tools/FrequencyDomain.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "numeric/scalar/KalMathText.h"
#include "signal/tools/TextColumns.h"
#include "signal/utils/FrequencyUtils.h"

namespace kalvo {

namespace {

// 1/√2 as the single the figures use.
constexpr double kInvSqrt2 = 0.70710677;

/// Nearest integer, halves to even.
int RoundBin(double X) { return static_cast<int>(std::nearbyint(X)); }

/// The range Index .. Index+Len-1 of Amplt; raises for a range outside it (the figures turn
/// that into 0).
void CheckBins(const TVec& A, int Index, int Len) {
  // The sum is formed in 64 bits so that a large Index plus Len cannot wrap round and pass. A
  // length of 0 is accepted, even with Index equal to the vector's length, and gives a sum of 0.
  if (Index < 0 || Len < 0 || int64_t{Index} + Len > A.Length()) throw EKalvoException("Index out of range");
}

/// Sum of |A_i| over Len bins from Index.
double SumAbs(const TVec& A, int Index, int Len) {
  CheckBins(A, Index, Len);
  double s = 0;
  for (int i = Index; i < Index + Len; ++i) s += std::fabs(A.Values()[i]);
  return s;
}

/// Sum of |A_i| for i = First .. Last (inclusive).
double SumAbsFromTo(const TVec& A, int First, int Last) { return SumAbs(A, First, Last - First + 1); }

/// P(Index, Len): the sum of squares of Len bins from Index.
double SumSqr(const TVec& A, int Index, int Len) {
  CheckBins(A, Index, Len);
  double s = 0;
  // Squared in double, so a large single cannot overflow before it is added.
  for (int i = Index; i < Index + Len; ++i) s += double{A.Values()[i]} * A.Values()[i];
  return s;
}

/// Main-lobe bounds lo_j, hi_j of the marks in their current order.
struct TLobes {
  // Entry j of both vectors belongs to one mark. Sorting the marks again does not reorder these,
  // so they keep the order in which they were computed.
  std::vector<int> Lo, Hi;
};

/// Runs a figure; any error gives 0.
template <class F> TSample Guarded(F&& Figure) {
  // Just exceptions become 0. Floating-point results such as the logarithm of 0 raise none and
  // come through as an infinity or NaN.
  try {
    return static_cast<TSample>(Figure());
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and streaming

TSpectrum::TSpectrum(TComponent* AOwner)
    : TAnalysis(AOwner), FAmplt(std::make_unique<TVec>()), FPhase(std::make_unique<TVec>()) {
  // Installed before the first SetLength, so the bin placement follows the vectors from the start.
  FAmplt->SetOnSetSize([this](TObject* Sender) { UpdateHzRes(Sender); });
  FPhase->SetOnSetSize([this](TObject* Sender) { UpdateHzRes(Sender); });
  FMarks.SetSortOrder(0);
  SetLength(64);
  // Fresh storage holds whatever the heap left there: a new spectrum reads as silence.
  FAmplt->SetZero();
  FPhase->SetZero();
  SetSamplingFrequency(1);
}

TSpectrum::~TSpectrum() {
  // The callbacks hold a bare pointer to this object and are taken off before the vectors and the
  // other members are torn down.
  FAmplt->SetOnSetSize(nullptr);
  FPhase->SetOnSetSize(nullptr);
}

void TSpectrum::DeclareProperties(TPropertyBuilder<TSpectrum>& P) {
  P.Object("Amplt", &TSpectrum::Amplt, &TSpectrum::SetAmplt).Stored(&TSpectrum::IsAmpltStored);
  P.Object("Phase", &TSpectrum::Phase, &TSpectrum::SetPhase).Stored(&TSpectrum::IsAmpltStored);
  // No setter: the bandwidth is a result of ApplySamplingTime.
  P.Single("BandWidth", &TSpectrum::BandWidth, nullptr);
  P.Int("Length", &TSpectrum::Length, &TSpectrum::SetLength, 64);
  P.Int("MainlobeWidth", &TSpectrum::MainlobeWidth, &TSpectrum::SetMainlobeWidth, 8);
  P.Enum("PhaseMode", &TSpectrum::PhaseMode, &TSpectrum::SetPhaseMode, pm360);
  P.Enum("PhaseUnits", &TSpectrum::PhaseUnits, &TSpectrum::SetPhaseUnits, puDeg);
  P.Enum("PhaseRange", &TSpectrum::PhaseRange, &TSpectrum::SetPhaseRange);
  // SamplingFrequency, SamplingTime and Dt are views of one state: each setter recalculates the
  // others, so the one applied last decides.
  P.Single("SamplingFrequency", &TSpectrum::SamplingFrequency, &TSpectrum::SetSamplingFrequency);
  P.Single("SamplingTime", &TSpectrum::SamplingTime, &TSpectrum::SetSamplingTime);
  P.Single("HzRes", &TSpectrum::HzRes, &TSpectrum::SetHzRes);
  P.Single("Dt", &TSpectrum::Dt, &TSpectrum::SetDt);
  P.Int("Harmonics", &TSpectrum::Harmonics, &TSpectrum::SetHarmonics, 10);
  P.Bool("Complex", &TSpectrum::Complex, &TSpectrum::SetComplex, false);
  P.Int("ZeroPadding", &TSpectrum::ZeroPadding, &TSpectrum::SetZeroPadding, 1);
}

void TSpectrum::DefineProperties(TFiler& Filer) {
  TAnalysis::DefineProperties(Filer);
  // The marks travel as one binary block, on the condition StoreDataValues() alone; the vectors
  // are also held back while designing.
  Filer.DefineBinaryProperty(
      "SpectrumBinaryData", [this](TStream& S) { ReadMarks(S); }, [this](TStream& S) { WriteMarks(S); },
      StoreDataValues());
}

void TSpectrum::WriteMarks(TStream& Stream) { FMarks.WriteToStream(Stream); }

void TSpectrum::ReadMarks(TStream& Stream) { FMarks.ReadFromStream(Stream); }

bool TSpectrum::IsAmpltStored() const { return StoreDataValues() && !ComponentState().Contains(csDesigning); }

void TSpectrum::CopyInputParams() {
  if (!UsesInputs()) return;
  // An input that is not a TSignal leaves the present settings untouched.
  auto* src = dynamic_cast<TSignal*>(InternalGetInput());
  if (!src) return;
  // Sets the span that the sampling frequency below is turned into a duration with.
  SetComplex(src->Complex());
  SetStartFrequency(src->StartFrequency());
  SetSamplingFrequency(src->SamplingFrequency());
}

// ---------------------------------------------------------------------------------------------
// Bin placement

void TSpectrum::SetSamplingTime(TSample T) { ApplySamplingTime(T); }

void TSpectrum::ApplySamplingTime(double T) {
  // Remembers the bin count this duration belongs to; UpdateHzRes needs it as the old length at
  // the next change.
  FLength = FAmplt->Length();
  FSamplingTime = static_cast<TSample>(T);
  // Written as a negation so that a NaN duration lands here as well. FSamplingFrequency is left
  // alone, which lets a spectrum that was emptied get its spacing back once it has bins again.
  if (!(T > 0) || FLength <= 0) {
    // No duration or no bins: nothing derived from an earlier duration stays, or it would come
    // back through Dt (which a save writes and a load applies last).
    FBandWidth = FSamplingTime = FDt = FHzRes = 0;
  } else {
    // Derived in double from a duration in double, so that a sampling frequency carried
    // through a change of length or padding comes back as the same single.
    const double fs = static_cast<double>(FLength) * FSpan / FZeroPadding / T;
    // With 64 bins, span 2, padding 1 and T = 128, fs is 64 * 2 / 1 / 128 = 1, so Dt is 1, the
    // bandwidth 0.5 and the bin spacing 0.5 / 64 = 0.0078125.
    FSamplingFrequency = static_cast<TSample>(fs);
    FDt = static_cast<TSample>(1 / fs);
    FBandWidth = static_cast<TSample>(fs / FSpan);
    FHzRes = static_cast<TSample>(fs / FSpan / FLength);
  }
  // Done for both branches: without a valid duration the band shrinks to the start frequency.
  FStopFrequency = FBandWidth + FStartFrequency;
}

void TSpectrum::SetSamplingFrequency(TSample Value) {
  // The inverse of the formula in ApplySamplingTime. A value of 0 or less, or a spectrum without
  // bins, gives duration 0 and clears the derived fields.
  const double t = Value > 0 ? static_cast<double>(FAmplt->Length()) * FSpan / FZeroPadding / Value : 0;
  ApplySamplingTime(t);
  // Stored again after the derivation, so the caller reads back exactly the value given, also when
  // there are no bins to derive it from.
  FSamplingFrequency = Value;
}

void TSpectrum::UpdateHzRes(TObject*) {
  // The bins are those of Amplt, also when Phase changed its length (an emptied phase leaves
  // them in place).
  const int newLength = FAmplt->Length();
  double t;
  // A known sampling frequency is held and the duration follows the bins. Otherwise the duration
  // grows in proportion: 10 over 64 bins becomes 20 over 128. FLength still holds the old count
  // here.
  if (FSamplingFrequency > 0) {
    t = static_cast<double>(newLength) * FSpan / FZeroPadding / FSamplingFrequency;
  } else {
    t = FSamplingTime;
    if (newLength > 0 && FLength > 0 && FSamplingTime > 0) t = t * newLength / FLength;
  }
  ApplySamplingTime(t);
}

void TSpectrum::SetComplex(bool Value) {
  FComplex = Value;
  // The bins cover the whole sampling frequency for complex data and half of it for real data. At
  // sampling frequency 1, 64 bins and padding 1, switching to complex moves the bandwidth from 0.5
  // to 1 and the spacing from 1/128 to 1/64.
  FSpan = Value ? 1 : 2;
  if (FZeroPadding > 0)
    ApplySamplingTime(static_cast<double>(FAmplt->Length()) * FSpan / FZeroPadding *
                      (FSamplingFrequency > 0 ? 1 / static_cast<double>(FSamplingFrequency) : FDt));
}

void TSpectrum::SetZeroPadding(int Value) {
  if (Value == FZeroPadding) return;
  FZeroPadding = Value < 1 ? 1 : Value;
  // The sampling frequency is held and the duration gives way: 64 bins of span 2 at frequency 1
  // last 128 with padding 1 and 32 with padding 4. The bin spacing does not depend on the padding
  // and stays the same.
  SetSamplingFrequency(FSamplingFrequency);
}

void TSpectrum::SetDt(TSample Value) {
  // A spacing of 0 (as loading resets every float before it reads the stream) is no spacing: no
  // sampling frequency, not an infinite one.
  SetSamplingFrequency(Value > 0 ? static_cast<TSample>(1 / static_cast<double>(Value)) : 0);
}

void TSpectrum::SetStartFrequency(TSample Value) {
  // The band moves as a whole; its width is kept.
  FStartFrequency = Value;
  FStopFrequency = FStartFrequency + FBandWidth;
}

void TSpectrum::SetLength(int Value) {
  FAmplt->SetLength(Value);
  FPhase->SetLength(Value);
}

void TSpectrum::SetMainlobeWidth(int Value) { FMainlobeWidth = std::clamp(Value, 2, 100); }

void TSpectrum::SetAmplt(TVec* Value) {
  // Copies the contents; the spectrum keeps its own vector and the caller keeps Value. Null or the
  // vector itself changes nothing.
  if (Value && Value != FAmplt.get()) FAmplt->Copy(*Value);
}

void TSpectrum::SetPhase(TVec* Value) {
  if (Value && Value != FPhase.get()) FPhase->Copy(*Value);
}

// ---------------------------------------------------------------------------------------------
// Amplitude and phase

void TSpectrum::ComputeGroupDelay() { RaiseKalvoError("Not implemented!"); }

void TSpectrum::ComputePhaseDelay() { RaiseKalvoError("Not implemented"); }

void TSpectrum::ToDegrees(TVec& V) const {
  if (FPhaseUnits == puDeg) V.Mul(static_cast<TSample>(180 / M_PI));
}

void TSpectrum::SetFromComplex(const TVec& X) {
  FAmplt->Mag(X);
  if (FPhaseMode == pmIgnore) {
    // With the phase ignored the vector is empty, so code that indexes it must check its length
    // first, as PhaseAt does.
    FPhase->SetLength(0);
    return;
  }
  FPhase->Phase(X);
  ToDegrees(*FPhase);
  if (FPhaseMode == pmPhaseDelay) ComputePhaseDelay();
  else if (FPhaseMode == pmGroupDelay) ComputeGroupDelay();
}

void TSpectrum::SetFromComplexRMS(const TVec& X) {
  SetFromComplex(X);
  // Turns peak amplitudes into RMS ones, 10 into about 7.07; the phase is not affected.
  FAmplt->Mul(static_cast<TSample>(kInvSqrt2));
}

void TSpectrum::SetAmpltPhase(const TVec& X) {
  // Unlike SetFromComplex this leaves the squared magnitude in the amplitude vector: 3 + 4i has
  // magnitude 5 and is stored as 25.
  FAmplt->Mag(X);
  switch (FPhaseMode) {
    case pmIgnore:
      FAmplt->Sqr();
      FPhase->SetLength(0);
      break;
    case pm360:
    case pmPhaseDelay:
      FPhase->Phase(X);
      ToDegrees(*FPhase);
      FAmplt->Sqr();
      if (FPhaseMode == pmPhaseDelay) ComputePhaseDelay();
      break;
    case pmGroupDelay:
      FAmplt->Sqr();
      ComputeGroupDelay();
      break;
  }
}

// Replaces the phase alone, from the complex values P; the amplitude is kept, and with pmIgnore so
// is the phase.
void TSpectrum::ConvertPhase(const TVec& P) {
  switch (FPhaseMode) {
    case pm360:
    case pmPhaseDelay:
      FPhase->Phase(P);
      ToDegrees(*FPhase);
      if (FPhaseMode == pmPhaseDelay) ComputePhaseDelay();
      break;
    case pmGroupDelay:
      ComputeGroupDelay();
      break;
    case pmIgnore:
      break;
  }
}

int TSpectrum::BinOf(TSample Freq) const {
  if (FHzRes <= 0) return 0;
  // Not limited to the existing bins, so callers clamp the result. With start 10 and spacing 0.5,
  // 11.3 lies at 2.6 and gives bin 3, while 9 gives -2.
  return RoundBin((static_cast<double>(Freq) - FStartFrequency) / FHzRes);
}

TSample TSpectrum::AmpltAt(TSample Freq) {
  if (FAmplt->Length() == 0) return 0;
  // A frequency outside the band reads the first or the last bin.
  return FAmplt->Values()[std::clamp(BinOf(Freq), 0, FAmplt->Length() - 1)];
}

TSample TSpectrum::PhaseAt(TSample Freq) {
  if (FPhase->Length() == 0) return 0;
  return FPhase->Values()[std::clamp(BinOf(Freq), 0, FPhase->Length() - 1)];
}

TSample TSpectrum::AmpltOf(const TCplx& Z) {
  return static_cast<TSample>(std::sqrt(double{Z.Re} * Z.Re + double{Z.Im} * Z.Im));
}

namespace {

/// Dst[i] := Src at the bin of Freqs[i] (bins outside Src keep their bin number).
void ValuesAtFreqs(const TVec& Freqs, TVec& Dst, const TVec& Src, TSample Start, TSample HzRes, TSample BandWidth) {
  Dst.Size(Freqs.Length());
  if (Dst.Length() == 0) return;
  // Without a bin spacing no frequency can be placed, so the result is filled with zeros.
  if (HzRes <= 0) {
    Dst.SetZero();
    return;
  }
  // Offset of the last bin: a bandwidth of 0.5 over 64 bins leaves 63 spacings. Clamping to it
  // keeps frequencies above the band on bin 63 instead of bin 64.
  const double top = static_cast<double>(BandWidth) - HzRes;
  for (int i = 0; i < Freqs.Length(); ++i) {
    double f = static_cast<double>(Freqs.Values()[i]) - Start;
    f = std::min(std::max(f, 0.0), top);
    const auto bin = static_cast<TSample>(f / HzRes);
    const int k = RoundBin(bin);
    Dst.Values()[i] = k >= 0 && k < Src.Length() ? Src.Values()[k] : bin;
  }
}

}  // namespace

void TSpectrum::AmpltAtFreqs(const TVec& Freqs, TVec& Dst) {
  ValuesAtFreqs(Freqs, Dst, *FAmplt, FStartFrequency, FHzRes, FBandWidth);
}

void TSpectrum::PhaseAtFreqs(const TVec& Freqs, TVec& Dst) {
  if (FPhaseMode == pmIgnore) {
    // The result gets its length here but no values.
    Dst.Size(Freqs.Length());
    return;
  }
  ValuesAtFreqs(Freqs, Dst, *FPhase, FStartFrequency, FHzRes, FBandWidth);
}

void TSpectrum::AmpltOfValues(const TVec& Freqs, const TVec& Values, TVec& Dst) {
  Dst.Size(Freqs.Length());
  // The magnitudes come from Values; Freqs does no more than give the count.
  if (Dst.Length() > 0) Dst.Mag(Values);
}

TSample TSpectrum::PhaseOf(const TCplx& Z, TSample Freq) {
  // The delay modes read the stored phase at the nearest bin and do not look at Z; pm360 works
  // from Z itself.
  switch (FPhaseMode) {
    case pmIgnore:
      return 0;
    case pmPhaseDelay:
    case pmGroupDelay:
      return PhaseAt(Freq);
    case pm360:
      break;
  }
  // Z is the line's value summed from the block start (the Goertzel lookups), so its angle is
  // already that of the line at Freq; the quarter turn refers it to a sine. No correction for
  // the distance to the nearest bin: that would turn an off-bin line by up to a full turn.
  double phi = std::atan2(double{Z.Im}, double{Z.Re}) + M_PI / 2;
  while (phi < -M_PI) phi += 2 * M_PI;
  // For Z = 0 - 1i the angle is -90 degrees, so the quarter turn makes it 0; with prZeroTwoPi the
  // result is 180.
  if (FPhaseUnits == puDeg) {
    phi *= 57.29578;
    if (FPhaseRange == prZeroTwoPi) phi += 180;
  } else if (FPhaseRange == prZeroTwoPi) {
    phi += M_PI;
  }
  return static_cast<TSample>(phi);
}

void TSpectrum::PhaseOfValues(const TVec& Freqs, const TVec& Values, TVec& Dst) {
  Dst.Size(Freqs.Length());
  if (Dst.Length() == 0 || FPhaseMode == pmIgnore) return;
  // Complex value i belongs to frequency i, so Values must hold at least as many complex values as
  // Freqs has entries.
  for (int i = 0; i < Freqs.Length(); ++i) Dst.Values()[i] = PhaseOf(Values.CValues()[i], Freqs.Values()[i]);
}

TSample TSpectrum::RefinePeakFrequency(TSample Freq) { return Freq; }

TSample TSpectrum::FindPeakFrequency(TSample Freq) {
  if (FAmplt->Length() == 0) return Freq;
  // Raised to 0 for frequencies below the band, so the search starts from a bin that exists at the
  // lower end.
  int32_t bin = std::max(BinOf(Freq), 0);
  LocalMaximumNear(*FAmplt, bin);
  // The answer lies on the bin grid: bin 3 with start 10 and spacing 0.5 gives 11.5.
  // RefinePeakFrequency returns its argument unchanged in this class.
  return static_cast<TSample>(FStartFrequency + static_cast<double>(bin) * FHzRes);
}

void TSpectrum::PeakFilter(int) { throw Exception("Peak filter method not supported!"); }

void TSpectrum::CopyFrom(TSpectrum& Src) {
  FAmplt->Copy(*Src.FAmplt);
  SetZeroPadding(Src.ZeroPadding());
  SetStartFrequency(Src.StartFrequency());
  // Comes after the amplitude and the padding because the duration is calculated from both.
  SetSamplingFrequency(Src.SamplingFrequency());
  // This spectrum's own phase mode decides, not that of Src.
  if (FPhaseMode != pmIgnore) FPhase->Copy(*Src.FPhase);
}

void TSpectrum::AddSpectrum(TSpectrum& Src) {
  // Amplitudes and phases are summed separately, not as complex numbers. Clear, one AddSpectrum
  // per spectrum and Scale by 1/count give an average: 3 and 5 scaled by 0.5 give 4.
  FAmplt->Add(*Src.FAmplt);
  if (FPhaseMode != pmIgnore) FPhase->Add(*Src.FPhase);
}

void TSpectrum::Scale(TSample Factor) {
  FAmplt->Mul(Factor);
  if (FPhaseMode != pmIgnore) FPhase->Mul(Factor);
}

void TSpectrum::Clear() {
  FAmplt->SetZero();
  if (FPhaseMode != pmIgnore) FPhase->SetZero();
}

void TSpectrum::Divide(TSpectrum& Src) {
  FAmplt->Divide(*Src.FAmplt, 0);
  // As in a quotient of complex numbers, amplitudes divide and phases subtract.
  if (FPhaseMode != pmIgnore) FPhase->Sub(*Src.FPhase);
}

void TSpectrum::Sqr(TSpectrum& Src) {
  FAmplt->Sqr(*Src.FAmplt);
  if (FPhaseMode != pmIgnore) FPhase->Sqr(*Src.FPhase);
}

TSample TSpectrum::AmpltToLog(bool Normalize, TSample Base, TSample Span, TSample Reference) {
  return AmpltToLogScale(*FAmplt, Normalize, Base, Span, Reference);
}

void TSpectrum::UpdateRange() {
  // Empty vectors leave the earlier extremes in place.
  if (FAmplt->Length() > 0) {
    int32_t maxIndex = 0, minIndex = 0;
    FAmplt->MinMax(FMaxAmplt, maxIndex, FMinAmplt, minIndex);
    FMaxIndex = maxIndex;
  }
  if (FPhaseMode != pmIgnore && FPhase->Length() > 0) FPhase->MinMax(FMaxPhase, FMinPhase);
}

void TSpectrum::ScaleByOmega(bool DivideByOmega) {
  const int n = FAmplt->Length();
  if (n == 0) return;
  // The start frequency counted in bins, so that bin i has the angular frequency 2π * HzRes * (s +
  // i). With start 10 and spacing 0.5, s is 20 and bin 3 stands for 2π * 11.5.
  const double s = FHzRes > 0 ? static_cast<double>(FStartFrequency) / FHzRes : 0;
  TSample* a = FAmplt->Values();
  auto apply = [&](int i) {
    const double w = 2 * M_PI * FHzRes * (s + i);
    a[i] = static_cast<TSample>(DivideByOmega ? a[i] / w : a[i] * w);
  };
  // No division at zero frequency.
  const int first = DivideByOmega && s == 0 ? 1 : 0;
  // Without the conjugate half each bin is scaled by its own frequency.
  if (!FConjExtend) {
    for (int i = first; i < n; ++i) apply(i);
    return;
  }
  const int h = n / 2;
  if (FConjFlip) {
    // The lower half is scaled and copied to its mirror image: with n = 8, bins 1, 2, 3 go to 7,
    // 6, 5. Bin 0 has no partner, since n - 0 lies past the end.
    for (int i = first; i < h; ++i) {
      apply(i);
      if (i >= 1) a[n - i] = a[i];
    }
  } else {
    // Here the mirror axis is bin n/2: with n = 8, bins 5, 6, 7 are scaled and copied to 3, 2, 1.
    // The lower side takes the finished value and is not scaled itself.
    for (int j = first; j < h; ++j) {
      apply(h + j);
      a[h - j] = a[h + j];
    }
  }
}

void TSpectrum::Differentiate() { ScaleByOmega(false); }

void TSpectrum::Integrate() { ScaleByOmega(true); }

// ---------------------------------------------------------------------------------------------
// Text listings

namespace {

/// Header (when any caption is given) and one line per row of frequency, amplitude and, with
/// the phase column, phase.
template <class Row>
void WriteListing(TStringList& Strings, int Rows, const Row& RowAt, const std::string& FreqFormat,
                  const std::string& AmpltFormat, const std::string& PhaseFormat, const std::string& FreqCaption,
                  const std::string& AmpltCaption, const std::string& PhaseCaption, bool WithPhase) {
  Strings.BeginUpdate();
  Strings.Clear();
  // One caption is enough for a header line; with none the listing starts with the first row.
  if (!FreqCaption.empty() || !AmpltCaption.empty() || !PhaseCaption.empty())
    Strings.Add(TextColumn(FreqCaption) + TextColumn(AmpltCaption) + (WithPhase ? PhaseCaption : std::string()));
  for (int i = 0; i < Rows; ++i) {
    const TMarkRecord r = RowAt(i);
    std::string line = TextColumn(FormatSample(FreqFormat, r.Freq)) + TextColumn(FormatSample(AmpltFormat, r.Amplt));
    // The last column, so it is added without TextColumn.
    if (WithPhase) line += FormatSample(PhaseFormat, r.Phase);
    Strings.Add(line);
  }
  Strings.EndUpdate();
}

}  // namespace

void TSpectrum::ValuesToStrings(TStringList& Strings, const std::string& FreqFormat, const std::string& AmpltFormat,
                                const std::string& PhaseFormat, const std::string& FreqCaption,
                                const std::string& AmpltCaption, const std::string& PhaseCaption, bool WithPhase) {
  // Bin i at i·HzRes, without the start frequency.
  auto bin = [this](int i) {
    return TMarkRecord{static_cast<TSample>(i * static_cast<double>(FHzRes)), FAmplt->Values()[i],
                       i < FPhase->Length() ? FPhase->Values()[i] : 0, 0};
  };
  // The phase column is dropped when the phase is ignored, even if the caller asked for it.
  WriteListing(Strings, FAmplt->Length(), bin, FreqFormat, AmpltFormat, PhaseFormat, FreqCaption, AmpltCaption,
               PhaseCaption, WithPhase && FPhaseMode != pmIgnore);
}

void TSpectrum::MarksToStrings(TStringList& Strings, const std::string& FreqFormat, const std::string& AmpltFormat,
                               const std::string& PhaseFormat, const std::string& FreqCaption,
                               const std::string& AmpltCaption, const std::string& PhaseCaption, bool WithPhase) {
  // Rows follow the current order of the marks, which the figures change: NF and THDN leave them
  // sorted by amplitude, SINAD and SFDR by frequency.
  auto mark = [this](int i) { return *FMarks.GetItems(i); };
  WriteListing(Strings, FMarks.Count(), mark, FreqFormat, AmpltFormat, PhaseFormat, FreqCaption, AmpltCaption,
               PhaseCaption, WithPhase && FPhaseMode != pmIgnore);
}

// ---------------------------------------------------------------------------------------------
// Figures from marks

namespace {

/// Main-lobe bounds of every mark (in list order) for padding ratio R.
TLobes Lobes(const TMarkList& Marks, TSample Start, TSample HzRes, int MainlobeWidth, TSample R) {
  TLobes l;
  const double h = HzRes;
  // Lobe width in bins, half of it on each side of the mark. A mark at 50 with start 0, spacing
  // 0.5 and width 8 sits at bin 100 and gets 96 to 104 for R = 1, 92 to 108 for R = 2. The bounds
  // are not cut to the spectrum, so a lobe near the edge can start below 0.
  const double w = static_cast<double>(MainlobeWidth) * R;
  for (int j = 0; j < Marks.Count(); ++j) {
    const double f = Marks.GetItems(j)->Freq;
    l.Lo.push_back(RoundBin((f - Start - h * w / 2) / h));
    l.Hi.push_back(RoundBin((f - Start + h * w / 2) / h));
  }
  return l;
}

/// E of RMS and THDN: the power outside the main lobes.
double OutsidePower(const TVec& A, const TLobes& l) {
  const int k = static_cast<int>(l.Lo.size());
  const int n = A.Length();
  // Needs at least one lobe and lobes in rising frequency; callers return early without marks and
  // sort first. Lobes 96 to 104 and 196 to 204 in 300 bins leave bins 0 to 95, 104 to 196 and 204
  // to 299. Lobes that overlap by more than a bin give a negative length, which raises and turns
  // the figure into 0.
  double e = SumSqr(A, 0, l.Lo[0]);
  for (int j = 0; j + 1 < k; ++j) e += SumSqr(A, l.Hi[j], std::min(l.Lo[j + 1] - l.Hi[j] + 1, n));
  return e + SumSqr(A, l.Hi[k - 1], n - l.Hi[k - 1]);
}

/// Σ|A_i| below the first lobe, in every gap from hi_j to lo_(j+1) + GapEnd, and from the last
/// lobe's end to the last bin (SINAD: GapEnd −1, SNR: 0).
double NoiseOutsideLobes(const TVec& A, const TLobes& l, int GapEnd) {
  const int k = static_cast<int>(l.Lo.size());
  double n = SumAbsFromTo(A, 0, l.Lo[0] - 1);
  // For lobes 96 to 104 and 196 to 204 the gap runs from 104 to 195 with GapEnd -1 and to 196 with
  // GapEnd 0.
  for (int j = 0; j + 1 < k; ++j) n += SumAbsFromTo(A, l.Hi[j], l.Lo[j + 1] + GapEnd);
  return n + SumAbsFromTo(A, l.Hi[k - 1], A.Length() - 1);
}

/// The largest amplitude (the last mark once sorted by amplitude).
double LargestAmplt(const TMarkList& Marks) { return Marks.GetItems(Marks.Count() - 1)->Amplt; }

}  // namespace

TSample TSpectrum::NF(TSample R) {
  return Guarded([&]() -> double {
    if (FMarks.Count() == 0) return 0;
    FMarks.SortByFreq();
    const TLobes l = Lobes(FMarks, FStartFrequency, FHzRes, FMainlobeWidth, R);
    const int k = FMarks.Count();
    const int n = FAmplt->Length();
    double n1 = 0;
    if (l.Lo[0] >= 0) n1 += SumAbsFromTo(*FAmplt, 0, l.Lo[0]);
    // Counts the bins outside the lobes, to turn the sum into a mean. With lobes 96 to 104 and 196
    // to 204 in 300 bins, d becomes 96 + 92 = 188, and the divisor below uses 300 + 188 - 204 - 1
    // = 283.
    double d = l.Lo[0];
    for (int j = 0; j + 1 < k; ++j) {
      if (l.Lo[j + 1] >= l.Hi[j]) n1 += SumAbsFromTo(*FAmplt, l.Hi[j], l.Lo[j + 1]);
      d += l.Lo[j + 1] - l.Hi[j];
    }
    n1 += SumAbsFromTo(*FAmplt, l.Hi[k - 1], n - 1);
    // The lobes were taken in frequency order and stay valid; this sort just brings the largest
    // mark to the end for LargestAmplt.
    FMarks.SortByAmplt();
    const double aMax = LargestAmplt(FMarks);
    // The mean noise per bin relative to the largest mark, in decibels: a mean of 0.001 against a
    // mark of 1 with R = 1 gives -60.
    return 20 * std::log10(n1 / (aMax * R * (n + d - l.Hi[k - 1] - 1)));
  });
}

TSample TSpectrum::SFDR() {
  return Guarded([&]() -> double {
    if (FMarks.Count() < 2) return 0;
    FMarks.SortByAmplt();
    const int k = FMarks.Count();
    // Compares the two largest marks and looks at no other bins: 1 against 0.01 gives 40 dB. With
    // fewer than two marks there is nothing to compare.
    const double r = double{FMarks.GetItems(k - 1)->Amplt} / FMarks.GetItems(k - 2)->Amplt;
    FMarks.SortByFreq();
    return 20 * std::log10(r);
  });
}

TSample TSpectrum::SINAD(TSample R) {
  return Guarded([&]() -> double {
    if (FMarks.Count() == 0) return 0;
    FMarks.SortByFreq();
    const TLobes l = Lobes(FMarks, FStartFrequency, FHzRes, FMainlobeWidth, R);
    const int k = FMarks.Count();
    const double n2 = NoiseOutsideLobes(*FAmplt, l, -1);
    FMarks.SortByAmplt();
    double others = 0;
    // Stops before the last mark, which is the largest after the amplitude sort; the rest count as
    // disturbance.
    for (int j = 0; j + 1 < k; ++j) others += std::fabs(FMarks.GetItems(j)->Amplt);
    const double aMax = LargestAmplt(FMarks);
    FMarks.SortByFreq();
    // Amplitudes are added, not powers. A largest mark of 1, other marks of 0.06 and noise of 0.04
    // with R = 1 give 1 / 0.1, that is 20 dB.
    return 20 * std::log10(aMax / (n2 / R + others));
  });
}

TSample TSpectrum::SNR(TSample R) {
  return Guarded([&]() -> double {
    if (FMarks.Count() == 0) return 0;
    FMarks.SortByFreq();
    const TLobes l = Lobes(FMarks, FStartFrequency, FHzRes, FMainlobeWidth, R);
    const double n3 = NoiseOutsideLobes(*FAmplt, l, 0);
    double signal = 0;
    // Here each mark counts as signal, harmonics included, whereas SINAD puts all but the largest
    // on the noise side.
    for (int j = 0; j < FMarks.Count(); ++j) signal += std::fabs(FMarks.GetItems(j)->Amplt);
    return 20 * std::log10(signal / (n3 / R));
  });
}

TSample TSpectrum::RMS(TSample R) {
  return Guarded([&]() -> double {
    // Without marks there are no lobes to cut out, so the whole spectrum is measured.
    if (FMarks.Count() == 0) return BandRMS(*FAmplt, spAmplt, false, -1, 0) / std::sqrt(static_cast<double>(R));
    FMarks.SortByFreq();
    const double e = OutsidePower(*FAmplt, Lobes(FMarks, FStartFrequency, FHzRes, FMainlobeWidth, R));
    double marks = 0;
    for (int j = 0; j < FMarks.Count(); ++j) marks += double{FMarks.GetItems(j)->Amplt} * FMarks.GetItems(j)->Amplt;
    // Inside the lobes the marks' own amplitudes stand in for the bins. The factor turns peak into
    // RMS: one mark of 10 with nothing outside its lobe gives about 7.07.
    return kInvSqrt2 * std::sqrt(e / R + marks);
  });
}

TSample TSpectrum::THD() {
  return Guarded([&]() -> double {
    if (FMarks.Count() == 0) return 0;
    FMarks.SortByFreq();
    // FHarmonics includes the fundamental, so 10 allows at most nine further marks.
    const int n = std::min(FHarmonics, FMarks.Count()) - 1;
    double s = 0;
    for (int j = 1; j <= n; ++j) s += double{FMarks.GetItems(j)->Amplt} * FMarks.GetItems(j)->Amplt;
    // The reference is the mark of lowest frequency, not the largest, and the marks above it are
    // taken as harmonics without checking their frequencies. Amplitudes 1, 0.03 and 0.04 give 100
    // * 0.05 = 5 percent.
    return 100 * std::sqrt(s) / std::fabs(FMarks.GetItems(0)->Amplt);
  });
}

TSample TSpectrum::THDN(TSample R) {
  return Guarded([&]() -> double {
    if (FMarks.Count() == 0) return 0;
    FMarks.SortByFreq();
    const double e = OutsidePower(*FAmplt, Lobes(FMarks, FStartFrequency, FHzRes, FMainlobeWidth, R));
    // The outside power needed the frequency order; from here the largest mark must be last, as it
    // is the reference, unlike in THD.
    FMarks.SortByAmplt();
    const int k = FMarks.Count();
    double others = 0;
    for (int j = 0; j + 1 < k; ++j) others += double{FMarks.GetItems(j)->Amplt} * FMarks.GetItems(j)->Amplt;
    // Outside power 0.0009 with R = 1 and one other mark of 0.04 against a largest mark of 1 give
    // 100 * sqrt(0.0025) = 5 percent.
    return 100 * std::sqrt(e / R + others) / std::fabs(LargestAmplt(FMarks));
  });
}

// The new item has no owner component that would free it.
TKalComponent* TSpectrumList::CreateItem() { return new TSpectrum(nullptr); }

}  // namespace kalvo
