/*
 * Turns a block of samples, or a pair of blocks, into an amplitude and phase spectrum and answers
 * lookups at single frequencies. InternalUpdate drives the work: SpectrumOf leaves an unscaled
 * complex result in FWork and its scale in FResultScale, a second input is combined with the
 * first, ToSpectrumType writes Amplt and Phase, the statistics average them, and peaks and bands
 * are taken before ToDecibels. The window cache, FTimeBlock, FPaddingRatio and FResultScale
 * outlive the update, and the lookups read them, so a lookup refers to the latest transform. A
 * static object at the end registers the analysis classes.
 */
#include "signal/analysis/FrequencyAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

#include "numeric/KalMath.h"
#include "numeric/routines/Levinson.h"
#include "signal/analysis/BifrequencyAnalyzer.h"
#include "signal/analysis/CrossFrequencyAnalyzer.h"
#include "signal/analysis/Oscilan.h"
#include "signal/utils/ArEstimators.h"
#include "signal/utils/FrequencyLines.h"

namespace kalvo {

namespace {

// Peak to RMS of a sine: amplitude 1 becomes 0.7071.
constexpr TSample kInvSqrt2 = 0.70710677f;
constexpr double kTwoPi = 2 * std::numbers::pi;

/// Span in dB of each TLogSpan.
constexpr TSample kLogSpanDb[] = {30, 45, 60, 90, 120, 150, 200, 350};

/// Rotates a signal's data in place and back when it goes, also when the step raises.
class TRotationGuard {
public:
  // The vector is held by reference, so it must outlive the guard, and it must keep its length
  // until Restore for the reverse rotation to undo the first one exactly.
  TRotationGuard(TVec& Data, int Rotation) : FData(Data), FRotation(Rotation) {
    if (FRotation != 0 && FData.Length() > 0) FData.Rotate(FRotation);
  }
  ~TRotationGuard() { Restore(); }
  void Restore() {
    // Clearing FRotation afterwards makes a second call harmless: InternalUpdate restores early
    // and the destructor then finds nothing left to undo.
    if (FRotation != 0 && FData.Length() > 0) FData.Rotate(-FRotation);
    FRotation = 0;
  }

private:
  TVec& FData;
  int FRotation;
};

/// The mean of the first N values (complex values averaged as pairs) removed from them.
void RemoveMean(TVec& X, int N) {
  // Without values there is no mean to take.
  if (N <= 0) return;
  if (X.Complex()) {
    TCplx m;
    X.Mean(m, 0, N);
    X.Add(TCplx{-m.Re, -m.Im}, 0, N);
  } else {
    X.Add(-X.Mean(0, N), 0, N);
  }
}

/// Dst := Src's values followed by zeros up to Length (Dst takes Src's complex flag).
void PaddedCopy(TVec& Dst, const TVec& Src, int Length) {
  Dst.Size(Length, Src.Complex());
  // A source longer than Length is cut. With 5 values and Length 8, five are copied and indices 5
  // to 7 are zeroed.
  const int n = std::min(Src.Length(), Length);
  if (n > 0) Dst.Copy(Src, 0, 0, n);
  if (Length > n) Dst.SetZero(n, Length - n);
}

}  // namespace

// The enumerator's value is the table index, so the order of TLogSpan must match the eight entries
// and Value must lie in 0 to 7.
TSample LogSpanToDb(TLogSpan Value) { return kLogSpanDb[Value]; }

// ---------------------------------------------------------------------------------------------
// TStaticSpectrumAnalyzer

TStaticSpectrumAnalyzer::TStaticSpectrumAnalyzer(TComponent* AOwner)
    : TSpectrum(AOwner),
      FPeaks(std::make_unique<TSpectrumPeaksAnalyzer>(this)),
      FBands(std::make_unique<TSpectrumBandsAnalyzer>(this)),
      FDescriptor(std::make_unique<TSpectrumDescriptor>()) {
  FReport = CreateReport();
}

TStaticSpectrumAnalyzer::~TStaticSpectrumAnalyzer() = default;

void TStaticSpectrumAnalyzer::DeclareProperties(TPropertyBuilder<TStaticSpectrumAnalyzer>& P) {
  P.Object("Report", &TStaticSpectrumAnalyzer::Report, &TStaticSpectrumAnalyzer::SetReport);
  P.Object("Peaks", &TStaticSpectrumAnalyzer::Peaks, &TStaticSpectrumAnalyzer::SetPeaks);
  P.Object("Bands", &TStaticSpectrumAnalyzer::Bands, &TStaticSpectrumAnalyzer::SetBands);
  P.Event("OnPeaksUpdate");
  P.Event("OnBandsUpdate");
}

std::unique_ptr<TSpectrumReport> TStaticSpectrumAnalyzer::CreateReport() {
  return std::make_unique<TSpectrumReport>(this);
}

void TStaticSpectrumAnalyzer::UpdatePeaksAndBands() {
  // A handler replaces the built-in step instead of adding to it: with OnPeaksUpdate assigned,
  // FPeaks is updated only if the handler does so. The same goes for the bands.
  if (OnPeaksUpdate) OnPeaksUpdate(this);
  else FPeaks->Update();
  if (OnBandsUpdate) OnBandsUpdate(this);
  else FBands->Update();
}

TSample TStaticSpectrumAnalyzer::RefinePeakFrequency(TSample Freq) { return FPeaks->RefineFrequency(Freq); }

// Computes no spectrum: peaks and bands are taken from the amplitudes already present.
TPipeState TStaticSpectrumAnalyzer::InternalUpdate() {
  UpdatePeaksAndBands();
  return pipeOK;
}

// ---------------------------------------------------------------------------------------------
// TCustomSpectrumAnalyzer

void TCustomSpectrumAnalyzer::DeclareProperties(TPropertyBuilder<TCustomSpectrumAnalyzer>& P) {
  P.Enum("Integration", &TCustomSpectrumAnalyzer::Integration, &TCustomSpectrumAnalyzer::SetIntegration, inNone);
  P.Enum("LogType", &TCustomSpectrumAnalyzer::LogType, &TCustomSpectrumAnalyzer::SetLogType, ltAbsolute);
  P.Bool("Logarithmic", &TCustomSpectrumAnalyzer::Logarithmic, &TCustomSpectrumAnalyzer::SetLogarithmic, false);
  P.Enum("LogSpan", &TCustomSpectrumAnalyzer::LogSpan, &TCustomSpectrumAnalyzer::SetLogSpan, ls120);
  P.Single("ScaleFactor", &TCustomSpectrumAnalyzer::ScaleFactor, &TCustomSpectrumAnalyzer::SetScaleFactor);
  P.Int("Rotation", &TCustomSpectrumAnalyzer::Rotation, &TCustomSpectrumAnalyzer::SetRotation, 0);
  P.Enum("SpectrumType", &TCustomSpectrumAnalyzer::SpectrumType, &TCustomSpectrumAnalyzer::SetSpectrumType, spAmplt);
}

void TCustomSpectrumAnalyzer::SetLogSpan(TLogSpan Value) {
  // The enumerator and its decibel value are kept in step here, as ToDecibels reads only the
  // decibel value.
  FLogSpan = Value;
  FLogSpanDb = kLogSpanDb[Value];
}

// The twice forms run the single step two times, and inNone leaves the amplitudes alone.
// ToSpectrumType calls this after scaling but before squaring for power, so the step works on
// amplitudes.
void TCustomSpectrumAnalyzer::ApplyIntegration() {
  switch (FIntegration) {
    case inOnce: Integrate(); break;
    case inTwice: Integrate(); Integrate(); break;
    case diffOnce: Differentiate(); break;
    case diffTwice: Differentiate(); Differentiate(); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// TSpectrumAnalyzer: construction and settings

TSpectrumAnalyzer::TSpectrumAnalyzer(TComponent* AOwner)
    : TCustomSpectrumAnalyzer(AOwner),
      FStats(std::make_unique<TSpectrumStats>(this)),
      FCZT(std::make_unique<TSpectrumCZT>()) {
  SetUsesInputs(true);
  // The second input slot holds what Output returns, the signal that is set against Input.
  SetMultipleInputs(true);
}

TSpectrumAnalyzer::~TSpectrumAnalyzer() {
  // The internal signals go before the inputs that name them.
  if (FInternalInput && Input() == FInternalInput.get()) SetInput(nullptr);
  if (FInternalOutput && Output() == FInternalOutput.get()) SetOutput(nullptr);
}

void TSpectrumAnalyzer::DeclareProperties(TPropertyBuilder<TSpectrumAnalyzer>& P) {
  P.Redeclare("SpectrumType");
  P.Component("Input", &TSpectrumAnalyzer::Input, &TSpectrumAnalyzer::SetInput).Stored(&TSpectrumAnalyzer::IsInputStored);
  P.Bool("ConjFlip", &TSpectrum::ConjFlip, &TSpectrum::SetConjFlip, true);
  P.Bool("ConjExtend", &TSpectrum::ConjExtend, &TSpectrum::SetConjExtend, false);
  P.Bool("CrossSpectral", &TSpectrumAnalyzer::CrossSpectral, &TSpectrumAnalyzer::SetCrossSpectral, false);
  P.Int("AROrder", &TSpectrumAnalyzer::AROrder, &TSpectrumAnalyzer::SetAROrder, 100);
  P.Object("Stats", &TSpectrumAnalyzer::Stats, &TSpectrumAnalyzer::SetStats);
  P.Object("CZT", &TSpectrumAnalyzer::CZT, &TSpectrumAnalyzer::SetCZT);
  P.Bool("DCDump", &TSpectrumAnalyzer::DCDump, &TSpectrumAnalyzer::SetDCDump, true);
  P.Single("ExpWindow", &TSpectrumAnalyzer::ExpWindow, &TSpectrumAnalyzer::SetExpWindow);
  P.Enum("Method", &TSpectrumAnalyzer::Method, &TSpectrumAnalyzer::SetMethod, smFFT);
  P.Bool("UnwrapPhase", &TSpectrumAnalyzer::UnwrapPhase, &TSpectrumAnalyzer::SetUnwrapPhase, false);
  P.Enum("RunningPhase", &TSpectrumAnalyzer::RunningPhase, &TSpectrumAnalyzer::SetRunningPhase, rpConstPhase);
  P.Single("SidelobeAtt", &TSpectrumAnalyzer::SidelobeAtt, &TSpectrumAnalyzer::SetSidelobeAtt);
  P.Enum("Window", &TSpectrumAnalyzer::Window, &TSpectrumAnalyzer::SetWindow, wtRectangular);
  P.Event("OnAfterComplexSpectrum");
  P.Event("OnBeforeSpectrumType");
  P.Event("OnBeforeAverage");
  P.Event("OnAfterAverage");
}

// An average gathered under the old type is in other units, so its count goes back to 0. Setting
// the same value again returns early and leaves a running average untouched.
void TSpectrumAnalyzer::SetSpectrumType(TSpectrumType Value) {
  if (Value == FSpectrumType) return;
  FSpectrumType = Value;
  FStats->SetAveraged(0);
}

void TSpectrumAnalyzer::SetIntegration(TIntegration Value) {
  if (Value == FIntegration) return;
  FIntegration = Value;
  FStats->SetAveraged(0);
}

void TSpectrumAnalyzer::SetZeroPadding(int Value) {
  if (Value == ZeroPadding()) return;
  // Padding changes the number of bins, so blocks averaged before no longer line up with the new
  // ones.
  TCustomSpectrumAnalyzer::SetZeroPadding(Value);
  FStats->SetAveraged(0);
}

void TSpectrumAnalyzer::SetDCDump(bool Value) {
  if (Value == FDCDump) return;
  FDCDump = Value;
  FStats->SetAveraged(0);
}

void TSpectrumAnalyzer::SetExpWindow(TSample Value) {
  // For a floating type min() is the smallest positive normal value, not the most negative one, so
  // zero and negative settings become a tiny positive number.
  FExpWindow = std::max(Value, std::numeric_limits<TSample>::min());
}

void TSpectrumAnalyzer::SetSidelobeAtt(TSample Value) {
  // Clamping comes before the comparison: a request for 5 becomes 13, and if 13 is already set
  // nothing is rebuilt.
  Value = std::clamp(Value, TSample{13}, TSample{300});
  if (Value == FSidelobeAtt) return;
  FSidelobeAtt = Value;
  // Of the window types, these two take their shape from the attenuation. The cached length and
  // complex flag are reused, so the new window fits the same blocks as the old one.
  if (Input() && (FWindowType == wtKaiser || FWindowType == wtChebyshev) && FWindowValid)
    BuildWindow(FWindowLength, FWindowComplex);
}

void TSpectrumAnalyzer::SetWindow(TSignalWindowType Value) {
  TSignal* in = Input();
  // Without an input the length is unknown. Marking the window invalid makes CheckWindow build it
  // at the next transform and restart the average there.
  if (!in) {
    FWindowValid = false;
    FWindowType = Value;
    return;
  }
  // The same type is a no-op only if the cached window also fits the current input; otherwise it
  // is rebuilt at once.
  const bool valid = FWindowValid && FWindowLength == in->Length() && FWindowComplex == in->Complex();
  if (Value == FWindowType && valid) return;
  FWindowType = Value;
  FWindowValid = true;
  FStats->SetAveraged(0);
  BuildWindow(in->Length(), in->Complex());
}

// Must run before the cached window or FWindowGain is used, since both belong to the last length
// and complex flag built.
void TSpectrumAnalyzer::CheckWindow(const TSignal& Src) {
  // Averaging restarts when the input's blocks change. An output block of another length takes
  // a window of its own length, but is no new input: it leaves the average running.
  bool restart = !FWindowValid;
  // FInputLength is tracked apart from FWindowLength. With an input of 1024 and an output of 2048
  // samples the window is rebuilt for each in turn, yet FInputLength stays 1024 and the average
  // goes on.
  if (&Src == Input()) {
    restart = restart || FInputLength != Src.Length() || FInputComplex != Src.Complex();
    FInputLength = Src.Length();
    FInputComplex = Src.Complex();
  }
  if (restart) FStats->SetAveraged(0);
  if (FWindowValid && FWindowLength == Src.Length() && FWindowComplex == Src.Complex()) return;
  FWindowValid = true;
  BuildWindow(Src.Length(), Src.Complex());
}

// The window is made by applying it to a block of ones, so the rectangular type, which falls to
// the default case, simply stays all ones.
void TSpectrumAnalyzer::BuildWindow(int Length, bool Complex) {
  FWindowLength = Length;
  FWindowComplex = Complex;
  FWindow.Size(Length, false);
  FWindow.FillValue(TSample{1});
  switch (FWindowType) {
    case wtHanning:
    case wtHamming:
    case wtFlatTop:
    case wtBlackmanHarris:
    case wtBlackmanExact: ApplyWindow(FWindow, FWindowType, true, false, 0); break;
    case wtBartlett:
    case wtCosineTappered: ApplyWindow(FWindow, FWindowType, false, false, 0); break;
    case wtBlackman: ApplyWindow(FWindow, wtBlackman, true, false, -0.16f); break;
    // Kaiser takes a shape parameter derived from the attenuation, while Chebyshev below takes the
    // attenuation itself.
    case wtKaiser: ApplyWindow(FWindow, wtKaiser, false, false, KaiserBetaFromSidelobeAtt(FSidelobeAtt)); break;
    case wtChebyshev: ApplyWindow(FWindow, wtChebyshev, false, false, FSidelobeAtt); break;
    case wtExponent: ApplyWindow(FWindow, wtExponent, false, false, FExpWindow); break;
    default: break;
  }
  // The gain is the reciprocal of the mean weight, which restores the level the window takes away:
  // a mean of 0.5 gives a gain of 2. An empty window gets 1. It is taken while the weights are
  // still real.
  const TSample mean = Length > 0 ? FWindow.Mean() : 1;
  FWindowGain = 1 / mean;
  if (Complex) {
    // Each weight in both parts, so that it scales interleaved pairs alike.
    FWindow.Size(Length, true);
    // Widened in place from the end: weight i goes to slots 2i and 2i+1, never below i, so no
    // unread weight is overwritten. With 4 weights, i = 3 fills slots 6 and 7, and i = 1 fills 2
    // and 3 after both have been read.
    for (int i = Length - 1; i >= 0; --i) {
      const TSample w = FWindow.Values()[i];
      FWindow.CValues()[i] = TCplx{w, w};
    }
  }
}

// Counts scalars, so 3 complex values take 6 products against the doubled weights. CheckWindow
// must have run for the same source, so that the complex flags of FWork and FWindow agree. Values
// past the window's length keep their level.
void TSpectrumAnalyzer::ApplyCachedWindow(int Length) {
  const int n = (FWork.Complex() ? 2 : 1) * std::min(Length, FWindowLength);
  TSample* x = FWork.Values();
  const TSample* w = FWindow.Values();
  for (int i = 0; i < n; ++i) x[i] *= w[i];
}

// Copies, removes the mean, weights and pads a real block in one pass. Length must be at least N,
// as N values are written whatever Length is; SpectrumOf rejects shorter targets.
void TSpectrumAnalyzer::WindowedCopy(const TVec& Src, int N, int Length, bool RemoveMean) {
  FWork.Size(Length, false);
  const TSample shift = RemoveMean ? -Src.Mean(0, N) : 0;
  const int windowed = std::min(N, FWindowLength);
  const TSample* s = Src.Values();
  const TSample* w = FWindow.Values();
  TSample* x = FWork.Values();
  if (RemoveMean) {
    // The mean goes before weighting. Subtracted afterwards, it would leave a trace of the offset
    // in the shape of the window.
    for (int i = 0; i < windowed; ++i) x[i] = (s[i] + shift) * w[i];
    for (int i = windowed; i < N; ++i) x[i] = s[i] + shift;
  } else {
    for (int i = 0; i < windowed; ++i) x[i] = s[i] * w[i];
    for (int i = windowed; i < N; ++i) x[i] = s[i];
  }
  // The padding is neither shifted nor weighted, so it stays exactly zero.
  if (Length > N) FWork.SetZero(N, Length - N);
}

// ---------------------------------------------------------------------------------------------
// Inputs

TSignal* TSpectrumAnalyzer::Output() const {
  auto* inputs = InternalGetInputs();
  // The second signal sits at index 1 and is optional. The cast below also gives null if the
  // connected component is no TSignal.
  if (!inputs || inputs->Count() < 2) return nullptr;
  return dynamic_cast<TSignal*>(static_cast<TSignalConnectItem*>(inputs->Items(1))->Input());
}

void TSpectrumAnalyzer::SetOutput(TSignal* Value) {
  // Reassigning the same signal changes nothing, and in template mode the connection is left
  // alone.
  if (Value == Output() || GetTemplateMode()) return;
  auto* inputs = InternalGetInputs();
  while (inputs->Count() < 2) inputs->Add();
  static_cast<TSignalConnectItem*>(inputs->Items(1))->SetInput(Value);
}

void TSpectrumAnalyzer::CopyInputParams() {
  TSpectrum::CopyInputParams();
  TSignal* in = Input();
  if (!in) return;
  if (FMethod == smCZT) {
    // The zoom's offset is added to the input's own start, and half the sampling frequency becomes
    // the zoom's width. A zoom from 100 to 300 on an input starting at 0 gives a start of 100 and
    // a sampling frequency of 400.
    SetStartFrequency(in->StartFrequency() + FCZT->StartFrequency());
    SetSamplingFrequency(2 * (FCZT->StopFrequency() - FCZT->StartFrequency()));
  } else if (in->Complex() && ConjFlip()) {
    // Matches the rotation in SpectrumOf that puts zero frequency in the middle: a bandwidth of
    // 1000 starts at -500.
    SetStartFrequency(-in->BandWidth() / 2);
  } else if (!in->Complex() && ConjExtend() && !ConjFlip()) {
    SetStartFrequency(in->StartFrequency() - in->BandWidth());
  }
}

// Drops the signals Process made once neither slot names them. The internal output is detached
// first: if the caller has since connected another input, it would otherwise still be paired with
// the old numerator. The order matters, since a signal still connected is not freed.
void TSpectrumAnalyzer::ReleaseInternalSignals() {
  if (Input() != FInternalInput.get() && FInternalOutput && Output() == FInternalOutput.get()) SetOutput(nullptr);
  if (FInternalInput && Input() != FInternalInput.get() && Output() != FInternalInput.get()) FInternalInput.reset();
  if (FInternalOutput && Input() != FInternalOutput.get() && Output() != FInternalOutput.get())
    FInternalOutput.reset();
}

// ---------------------------------------------------------------------------------------------
// The complex spectrum

bool TSpectrumAnalyzer::KeepsTimeBlock() const { return Peaks()->Interpolation()->Method() != imNone; }

void TSpectrumAnalyzer::ComputeComplexSpectrum(int TargetLength, TVec* Dst) {
  TSignal* in = Input();
  if (!in) throw EKalvoException("Input = nil");
  SpectrumOf(*in, TargetLength, Dst);
}

// Transforms the real block in FWork. Without Dst the result replaces FWork, which goes through a
// temporary because FWork is also the source.
void TSpectrumAnalyzer::RealTransform(TVec* Dst, bool ConjExtension) {
  if (Dst) {
    Dst->FFT(FWork, ConjExtension);
    return;
  }
  TKalvoTemp<TVec> t;
  t->FFT(FWork, ConjExtension);
  // The real transform holds one value more than the bins kept (the Nyquist bin).
  const int keep = ConjExtension ? t->Length() : t->Length() - 1;
  // For 1024 real samples the transform has 513 values, of which the first 512 are kept. A
  // two-sided result is kept whole.
  FWork.Size(keep, true);
  FWork.Copy(*t, 0, 0, keep);
}

// Expects the model's coefficients in FWork and turns them into a spectrum by transforming them
// zero-padded and taking the reciprocal. With 101 coefficients and no extra padding the length is
// NextPow2(404) = 512, and the ratio 512 / 101 is about 5.07.
void TSpectrumAnalyzer::ArSpectrum(TVec* Dst, TSample Factor) {
  const int count = FWork.Length();
  const int length = NextPow2(4 * count) * ZeroPadding();
  FPaddingRatio = static_cast<TSample>(static_cast<double>(length) / count);
  {
    // PaddedCopy resizes FWork, so the coefficients are set aside first.
    TKalvoTemp<TVec> a;
    a->Copy(FWork);
    PaddedCopy(FWork, *a, length);
  }
  RealTransform(Dst, false);
  TVec& r = Dst ? *Dst : FWork;
  r.Inv();
  if (Factor != 1) r.Mul(Factor);
}

// The result in Dst or FWork is unscaled: the caller must multiply it by FResultScale. Each call
// overwrites FWork, FTimeBlock, FPaddingRatio and FResultScale, so a caller needing two spectra
// must save the first.
void TSpectrumAnalyzer::SpectrumOf(TSignal& Src, int TargetLength, TVec* Dst) {
  const bool conj = ConjExtend() && FSpectrumType != spRealCepstrum;
  const int n = Src.Length();
  // A shorter target would cut samples off the block, so it is refused.
  if (TargetLength < n) throw EKalvoException("TargetLength < Input.Length");
  const bool removeMean = FDCDump || FSpectrumType == spRealCepstrum;
  TSample windowGain = 1;
  switch (FMethod) {
    case smFFT: {
      // With 1000 samples, a target of 1000 and a padding of 2 the length is 1024 * 2 = 2048, and
      // the padding ratio is 2.048.
      const int length = NextPow2(TargetLength) * ZeroPadding();
      FPaddingRatio = static_cast<TSample>(static_cast<double>(length) / n);
      CheckWindow(Src);
      // The one-pass route needs real data of exactly n values. Otherwise the same steps run one
      // by one, again with the mean removed before the window is applied.
      if (n > 0 && !Src.Data()->Complex() && Src.Data()->Length() == n) {
        WindowedCopy(*Src.Data(), n, length, removeMean);
      } else {
        PaddedCopy(FWork, *Src.Data(), length);
        if (removeMean) RemoveMean(FWork, n);
        ApplyCachedWindow(n);
      }
      windowGain = FWindowGain;
      // Copied before the transform, which may overwrite FWork. An empty block tells the lookups
      // that there is nothing to evaluate.
      if (KeepsTimeBlock()) FTimeBlock.Copy(FWork);
      else FTimeBlock.Size(0, false);
      if (Dst) Dst->FFT(FWork, conj);
      else if (FWork.Complex()) FWork.FFT();
      else RealTransform(nullptr, conj);
      break;
    }
    case smYuleWalker: {
      // The model-based methods use no window, so windowGain stays 1.
      FWork.Copy(*Src.Data());
      if (FDCDump) RemoveMean(FWork, n);
      TKalvoTemp<TVec> r;
      // The lag argument is limited to the number of samples. Levinson then turns the
      // autocorrelation into the coefficients that ArSpectrum expects in FWork.
      r->AutoCorrBiased(FWork, std::min(n, FAROrder));
      Levinson(*r, FWork);
      FTimeBlock.Size(0, false);
      ArSpectrum(Dst, static_cast<TSample>(FAROrder / 2.0));
      break;
    }
    case smBurg:
    case smCov:
    case smMCov: {
      auto [x, k] = CreateTemps<TVec, TVec>();
      x->Copy(*Src.Data());
      if (FDCDump) RemoveMean(*x, n);
      // The order is limited to half the samples: 150 samples with AROrder 100 give an order of
      // 75.
      const int order = std::min(FAROrder, n / 2);
      TSample variance = 0;
      if (FMethod == smBurg) BurgAR(*x, order, FWork, variance, *k);
      else if (FMethod == smCov) CovarianceAR(*x, order, FWork, variance);
      else ModifiedCovarianceAR(*x, order, FWork, variance);
      FTimeBlock.Size(0, false);
      ArSpectrum(Dst, 1);
      break;
    }
    case smCZT: {
      FWork.Copy(*Src.Data());
      if (FDCDump) RemoveMean(FWork, n);
      CheckWindow(Src);
      ApplyCachedWindow(n);
      windowGain = FWindowGain;
      if (KeepsTimeBlock()) FTimeBlock.Copy(FWork);
      else FTimeBlock.Size(0, false);
      // The number of whole steps in the zoom range: 100 to 300 in steps of 0.5 gives 400 points.
      const double k = std::trunc((static_cast<double>(FCZT->StopFrequency()) - FCZT->StartFrequency()) /
                                  FCZT->FrequencyStep());
      // A step of zero gives infinity, or NaN when the range is empty too. NaN becomes 0 and the
      // rest is held within 0 to 1000000, so the conversion to int is defined.
      const int count = static_cast<int>(std::clamp(std::isnan(k) ? 0.0 : k, 0.0, 1000000.0));
      // Chosen so that ratio / count is 2 / n, as for a one-sided FFT: 400 points from 1000
      // samples give 0.8, and 0.8 / 400 = 2 / 1000.
      FPaddingRatio = static_cast<TSample>(n > 0 ? 2.0 * count / n : 1);
      TKalvoTemp<TVec> src;
      // The result may be written to FWork, so the source is moved out of it first.
      src->Copy(FWork);
      ChirpZTransform(*src, count, Dst ? *Dst : FWork, FCZT->StopRadius(), FCZT->StartRadius(),
                      Src.SamplingFrequency(), FCZT->StopFrequency(), FCZT->StartFrequency());
      break;
    }
  }
  if (conj) SetSamplingFrequency(2 * SamplingFrequency());
  TVec& result = Dst ? *Dst : FWork;
  // Half a turn brings zero frequency to the middle: of 8 bins, bin 0 moves to index 4.
  if ((Src.Complex() || conj) && ConjFlip()) result.Rotate(result.Length() / 2);
  // Gives a sine its own amplitude. With 1000 samples padded to 2048 and 1024 bins kept, 2.048 /
  // 1024 = 0.002; a unit sine centred on a bin sums to about 500 under a rectangular window, which
  // gives 1.
  double scale = static_cast<double>(windowGain) * FScaleFactor * FPaddingRatio / std::max(result.Length(), 1);
  // The cepstrum is transformed a second time and is divided by the normalizer there, so it is
  // left out here to avoid applying it twice.
  if (FSpectrumType != spRealCepstrum) scale /= Peaks()->NormalizedAmplt()->Normalizer();
  FResultScale = static_cast<TSample>(scale);
}

// ---------------------------------------------------------------------------------------------
// The update

void TSpectrumAnalyzer::ToSpectrumType() {
  const TSample s = FResultScale;
  switch (FSpectrumType) {
    case spAmplt:
    case spRMS:
    case spPower:
    case spPeakPeak: {
      SetFromComplex(FWork);
      // From a scaled amplitude of 3, RMS gives 2.12, peak to peak 6 and power 9; the squaring for
      // power comes after integration.
      const TSample f = FSpectrumType == spRMS ? kInvSqrt2 * s : FSpectrumType == spPeakPeak ? 2 * s : s;
      Amplt()->Mul(f);
      ApplyIntegration();
      if (FSpectrumType == spPower) Amplt()->Sqr();
      break;
    }
    case spRealCepstrum: {
      Amplt()->Mag(FWork);
      Amplt()->Mul(s);
      ApplyIntegration();
      TKalvoTemp<TVec> c;
      c->Copy(*Amplt());
      c->Abs();
      c->Ln();
      const int nc = c->Length();
      for (int i = 0; i < nc; ++i) {
        TSample& v = c->Values()[i];
        if (std::isnan(v) || v == std::numeric_limits<TSample>::infinity()) v = 0;
      }
      RemoveMean(*c, nc);
      const int length = NextPow2(nc) * ZeroPadding();
      FPaddingRatio = static_cast<TSample>(static_cast<double>(length) / std::max(nc, 1));
      c->Rotate(nc / 3);
      PaddedCopy(FWork, *c, length);
      ApplyWindow(FWork, wtHanning, true, 0, nc, true, 0);
      SetSamplingFrequency(static_cast<TSample>(nc));
      // From here on the time block holds the prepared log spectrum, so lookups evaluate the
      // cepstrum and not the first spectrum.
      if (KeepsTimeBlock()) FTimeBlock.Copy(FWork);
      RealTransform(nullptr, false);
      // Replaces the first transform's scale, which is already in the amplitudes. Lookups need
      // this new scale because the time block has changed as well.
      FResultScale = static_cast<TSample>(FPaddingRatio * 2.0 / std::max(FWork.Length(), 1) /
                                          Peaks()->NormalizedAmplt()->Normalizer());
      SetFromComplex(FWork);
      Amplt()->Mul(FResultScale);
      break;
    }
    case spComplex: {
      FWork.Mul(s);
      const int n = FWork.Length();
      Amplt()->Size(n, false);
      Phase()->Size(n, false);
      for (int i = 0; i < n; ++i) {
        // For this type Amplt carries the real parts and Phase the imaginary parts, which is why
        // InternalUpdate skips phase unwrapping and ToDecibels leaves the values linear.
        Amplt()->Values()[i] = FWork.CValues()[i].Re;
        Phase()->Values()[i] = FWork.CValues()[i].Im;
      }
      ApplyIntegration();
      break;
    }
  }
}

void TSpectrumAnalyzer::ToDecibels() {
  if (!FLogarithmic) {
    // Marks turned to decibels before read the linear amplitudes again.
    if (FMarksInDecibels) Peaks()->MarksToLog();
    FMarksInDecibels = false;
    return;
  }
  // Power goes back to amplitude, 9 to 3, so that both types pass through the same conversion.
  if (FSpectrumType == spPower) Amplt()->Sqrt();
  if (FSpectrumType == spComplex) return;
  // The largest amplitude is noted while still linear, because the conversion needs it as an
  // argument and overwrites the values.
  FLastMax = Amplt()->Length() > 0 ? Amplt()->Max() : 0;
  AmpltToLog(FLogType == ltAbsolute, 10, FLogSpanDb, FLastMax);
  Peaks()->MarksToLog();
  FMarksInDecibels = true;
}

TPipeState TSpectrumAnalyzer::InternalUpdate() {
  TSignal* in = Input();
  if (!in || in->Length() == 0) return pipeOK;
  const TAveraging averaging = FStats->Averaging();
  // These three modes stop at a set number of blocks; the other modes go on taking blocks in.
  if ((averaging == avLinear || averaging == avPeakHold || averaging == avCplxLinear) &&
      FStats->Averaged() >= FStats->Averages())
    return pipeOK;  // the average is complete: the output stays
  // Runs before Output is read below, so that a leftover internal output is not taken for a second
  // input.
  ReleaseInternalSignals();
  in = Input();
  // Only the first input is rotated, and only for the transform. The guard also turns it back if a
  // step raises.
  TRotationGuard rotation(*in->Data(), FRotation);
  TSignal* out = Output();
  if (!out) {
    ComputeComplexSpectrum(in->Length(), nullptr);
  } else {
    // Both blocks get one target length so that their bins line up: 1000 and 1500 samples both aim
    // at 1500 and are padded alike.
    const int length = std::max(in->Length(), out->Length());
    SpectrumOf(*in, length, nullptr);
    // The next SpectrumOf call overwrites FWork and FResultScale, so the first spectrum is saved
    // with its scale applied. Each needs its own scale, since window gain and padding ratio differ
    // when the lengths do.
    FCross.Copy(FWork);
    FCross.Mul(FResultScale);
    // A two-sided spectrum doubles the sampling frequency once per transform: once is right.
    const TSample fs = SamplingFrequency();
    SpectrumOf(*out, length, nullptr);
    if (SamplingFrequency() != fs) SetSamplingFrequency(fs);
    FWork.Mul(FResultScale);
    // The scale is already in the values; 1 keeps ToSpectrumType and the lookups from applying it
    // again.
    FResultScale = 1;
    const int n = std::min(FWork.Length(), FCross.Length());
    TCplx* y = FWork.CValues();
    const TCplx* x = FCross.CValues();
    for (int i = 0; i < n; ++i) {
      const std::complex<double> yi(y[i].Re, y[i].Im), xi(x[i].Re, x[i].Im);
      // Either the second signal times the conjugate of the first, or the second divided by the
      // first: y = 4 and x = 2 give 8 or 2. In the ratio, a zero bin of the first signal yields a
      // non-finite value.
      const std::complex<double> r = FCrossSpectral ? yi * std::conj(xi) : yi / xi;
      y[i] = TCplx{static_cast<TSample>(r.real()), static_cast<TSample>(r.imag())};
    }
    // The time block still holds the second signal alone. It is replaced by the inverse transform
    // of the combined spectrum, so that lookups evaluate the combination.
    if (!(FTimeBlock.Length() == 0)) {
      TKalvoTemp<TVec> t;
      t->Copy(FWork);
      FTimeBlock.IFFT(*t);
    }
  }
  if (OnAfterComplexSpectrum) OnAfterComplexSpectrum(this);
  // Averages complex values before amplitudes are formed, so parts whose phase varies from block
  // to block cancel out.
  if (averaging == avCplxLinear || averaging == avCplxLinearInf || averaging == avCplxExponentInf) {
    if (FCplxAverage.Length() != FWork.Length()) FStats->SetAveraged(0);
    const uint32_t n = FStats->Averaged();
    if (n == 0) {
      FCplxAverage.Copy(FWork);
    } else {
      // A running mean: after two blocks averaging 4, a new value of 10 gives k = 3 and (4 * 2 +
      // 10) / 3 = 6. In the exponential mode k is fixed, so old blocks fade out.
      const double k = averaging == avCplxExponentInf ? FStats->ExpDecay() : static_cast<double>(n) + 1;
      FCplxAverage.Mul(static_cast<TSample>(k - 1));
      FCplxAverage.Add(FWork);
      FCplxAverage.Mul(static_cast<TSample>(1 / k));
    }
    FStats->SetAveraged(n + 1);
    FWork.Copy(FCplxAverage);
  } else {
    // The emptied average differs in length from the next spectrum, so returning to a complex mode
    // starts a new average.
    FCplxAverage.Size(0, false);
  }
  // OnAfterComplexSpectrum has run with the input still rotated; the handlers from here on see it
  // in its own order.
  rotation.Restore();
  if (OnBeforeSpectrumType) OnBeforeSpectrumType(this);
  ToSpectrumType();
  if (FSpectrumType != spComplex) ApplyPhaseUnwrap();
  if (OnBeforeAverage) OnBeforeAverage(this);
  FStats->Update();
  if (OnAfterAverage) OnAfterAverage(this);
  if (averaging != avNone) {
    // Without a recursive average the update ends here: the block is counted in, but peaks,
    // decibels and range wait for Recalculate. Otherwise the average replaces this block's values
    // before they are measured.
    if (!FStats->Recursive()) return pipeOK;
    CopyFrom(*FStats->AveragedSpectrum());
  }
  Peaks()->NormalizedFreq()->SetDefaultFS(SamplingFrequency());
  Peaks()->NormalizedFreq()->SetDefaultHzRes(HzRes());
  ApplyPhaseRange();
  FillDescriptor();
  // Must come before ToDecibels: peaks and bands are measured on linear amplitudes, and the marks
  // are then converted along with the spectrum.
  UpdatePeaksAndBands();
  ToDecibels();
  UpdateRange();
  return pipeOK;
}

void TSpectrumAnalyzer::SaveToStream(TStream& Stream) {
  Bands()->RefreshTemplate();
  TCustomSpectrumAnalyzer::SaveToStream(Stream);
}

void TSpectrumAnalyzer::LoadFromStream(TStream& Stream) {
  // The base loading runs as a callback, which lets the bands act before and after it.
  Bands()->LoadDeselected([&] { TCustomSpectrumAnalyzer::LoadFromStream(Stream); });
}

// Records the settings behind the current result. It runs after averaging, so AveragesMade
// includes the block just processed.
void TSpectrumAnalyzer::FillDescriptor() {
  TSpectrumDescriptor& d = *Descriptor();
  d.Method = FMethod;
  d.Integration = FIntegration;
  d.Logarithmic = FLogarithmic;
  d.AveragesMade = static_cast<int32_t>(FStats->Averaged());
  d.Averaging = FStats->Averaging();
  d.SamplingTime = SamplingTime();
  d.SamplingFrequency = SamplingFrequency();
  d.AROrder = FAROrder;
  d.Window = FWindowType;
  d.ScaleFactor = FScaleFactor;
  d.SpectrumType = FSpectrumType;
  d.SidelobeAtt = FSidelobeAtt;
  d.PaddingRatio = FPaddingRatio;
}

// Works through the analyzer's own buffers, so later lookups evaluate Src and its scale, not the
// block of the last update.
void TSpectrumAnalyzer::ScaledSpectrumOf(TSignal& Src, int TargetLength, TVec& Dst) {
  SpectrumOf(Src, TargetLength, nullptr);
  Dst.Copy(FWork);
  Dst.Mul(FResultScale);
}

void TSpectrumAnalyzer::ApplyPhaseRange() {
  if (PhaseMode() != pm360 || PhaseRange() != prZeroTwoPi) return;
  Phase()->Add(PhaseUnits() == puRad ? static_cast<TSample>(std::numbers::pi) : TSample{180});
}

void TSpectrumAnalyzer::ApplyPhaseUnwrap() {
  if (PhaseMode() != pm360 || !FUnwrapPhase) return;
  TSignal* in = Input();
  const int n = in ? in->Length() : 0;
  // Widens the padding ratio by n / (n - 1): 1000 samples and a ratio of 2.048 give 2048 / 999,
  // about 2.05. A single sample would divide by zero and uses the plain ratio.
  const double scale = n > 1 ? static_cast<double>(n) * FPaddingRatio / (n - 1) : FPaddingRatio;
  // The namespace is spelled out because the member of the same name hides the free function.
  kalvo::UnwrapPhase(*Phase(), *Phase(), FRunningPhase, 180, PhaseUnits() == puRad, static_cast<TSample>(scale));
}

void TSpectrumAnalyzer::ResetAveraging() {
  FStats->Reset();
  FResultFrozen = false;
}

// With averaging on, takes in no new block: it publishes the average gathered so far through the
// same closing steps as InternalUpdate, peaks again before decibels. No Update runs on that route,
// so the consumers are notified here.
void TSpectrumAnalyzer::Recalculate() {
  if (FStats->Averaging() == avNone) {
    Update();
    return;
  }
  CopyFrom(*FStats->AveragedSpectrum());
  Peaks()->NormalizedFreq()->SetDefaultFS(SamplingFrequency());
  Peaks()->NormalizedFreq()->SetDefaultHzRes(HzRes());
  ApplyPhaseRange();
  if (OnPeaksUpdate) OnPeaksUpdate(this);
  else Peaks()->Update();
  ToDecibels();
  UpdateRange();
  NotifyConsumers();
}

TPipeState TSpectrumAnalyzer::Process(TVec* Num, TVec* Den, TSample SamplingFrequency) {
  if (!Num) throw EKalvoException("Num = nil");
  if (!FInternalInput) FInternalInput = std::make_unique<TSignal>(nullptr);
  if (Den) {
    if (!FInternalOutput) FInternalOutput = std::make_unique<TSignal>(nullptr);
    // The denominator becomes the first input and the numerator the second, because InternalUpdate
    // divides the second by the first.
    SetInput(FInternalInput.get());
    FInternalInput->SetData(Den);
    FInternalInput->SetSamplingFrequency(SamplingFrequency);
    SetOutput(FInternalOutput.get());
    FInternalOutput->SetData(Num);
    FInternalOutput->SetSamplingFrequency(SamplingFrequency);
  } else {
    SetInput(FInternalInput.get());
    FInternalInput->SetData(Num);
    FInternalInput->SetSamplingFrequency(SamplingFrequency);
  }
  return Update();
}

// Either destination may be null. For spComplex the two receive the real and imaginary parts.
TPipeState TSpectrumAnalyzer::ProcessToAmpltPhase(TVec* Num, TVec* Den, TVec* AmpltDst, TVec* PhaseDst,
                                                  TSample SamplingFrequency) {
  const TPipeState r = Process(Num, Den, SamplingFrequency);
  if (AmpltDst) AmpltDst->Copy(*Amplt());
  if (PhaseDst) PhaseDst->Copy(*Phase());
  return r;
}

// ---------------------------------------------------------------------------------------------
// Lookups

TSample TSpectrumAnalyzer::LookupFrequency(TSample Freq) const {
  const bool complexBlock = FTimeBlock.Complex();
  const double c = complexBlock ? 1 : 0;
  if (!(complexBlock && ConjFlip())) Freq -= StartFrequency();
  double a;
  if (FMethod == smCZT) {
    // The zoomed spectrum starts at the zoom's start: back to the input's frequencies (the
    // vector form below shares this offset).
    TSignal* in = Input();
    // With a zoom from 100 on an input that starts at 0, 150 has become 50 above; adding 100
    // restores 150, and a bandwidth of 500 gives 0.15.
    a = (Freq + FCZT->StartFrequency()) / ((2 - c) * (in ? in->BandWidth() : BandWidth()));
  } else {
    a = Freq / ((2 - c) * BandWidth());
  }
  // Written as a negation so that NaN is caught too. The two limits keep the result strictly
  // inside the open range, below 0.5 for real and 1 for complex blocks.
  if (!(a > 0)) a = 1.1920930E-7;
  a = std::min(a, complexBlock ? 0.99999988 : 0.49999988);
  return static_cast<TSample>(a);
}

TCplx TSpectrumAnalyzer::ComplexAt(TSample Freq) {
  // The model-based methods keep no time block, so they give zero here. Other results are
  // unscaled; AmpltOfAt applies the scale.
  if ((FTimeBlock.Length() == 0) || (FMethod != smFFT && FMethod != smCZT)) return {0, 0};
  TCplx z{0, 0};
  Goertzel(FTimeBlock, z, LookupFrequency(Freq));
  return z;
}

void TSpectrumAnalyzer::ComplexAtFreqs(const TVec& Freqs, TVec& Dst) {
  const int n = Freqs.Length();
  Dst.Size(n, true);
  if ((FTimeBlock.Length() == 0) || (FMethod != smFFT && FMethod != smCZT)) {
    Dst.SetZero();
    return;
  }
  TKalvoTemp<TVec> a;
  a->Size(n, false);
  for (int i = 0; i < n; ++i) a->Values()[i] = LookupFrequency(Freqs.Values()[i]);
  GoertzelAt(FTimeBlock, *a, Dst);
}

TSample TSpectrumAnalyzer::AmpltOf(const TCplx& Z) { return AmpltOfAt(Z, 0); }

TSample TSpectrumAnalyzer::AmpltOfAt(const TCplx& Z, TSample Freq) {
  // Repeats for one value what ToSpectrumType does for a whole spectrum, so a change to the
  // scaling there must be made here too.
  double r = std::hypot(static_cast<double>(Z.Re), static_cast<double>(Z.Im)) * FResultScale;
  if (FSpectrumType == spRMS) r *= kInvSqrt2;
  else if (FSpectrumType == spPeakPeak) r *= 2;
  // Integration divides by the angular frequency and differentiation multiplies by it: amplitude 2
  // at 10 Hz, differentiated once, gives 2 * 62.83 = 125.7.
  const double w = kTwoPi * Freq;
  switch (FIntegration) {
    case inOnce: r /= w; break;
    case inTwice: r /= w * w; break;
    case diffOnce: r *= w; break;
    case diffTwice: r *= w * w; break;
    default: break;
  }
  // Left unsquared for a logarithmic display, matching the square root ToDecibels takes.
  if (FSpectrumType == spPower && !FLogarithmic) r *= r;
  return static_cast<TSample>(r);
}

void TSpectrumAnalyzer::AmpltOfValues(const TVec& Freqs, const TVec& Values, TVec& Dst) {
  const int n = std::min(Freqs.Length(), Values.Length());
  Dst.Size(n, false);
  auto& freqs = const_cast<TVec&>(Freqs);  // the caller's frequencies are left as angular ones
  freqs.Mul(static_cast<TSample>(kTwoPi));
  if (FIntegration == inTwice || FIntegration == diffTwice) freqs.Sqr();
  for (int i = 0; i < n; ++i) {
    // Real values count as complex ones with a zero imaginary part.
    const TCplx z = Values.Complex() ? Values.CValues()[i] : TCplx{Values.Values()[i], 0};
    // Freqs now holds ω (or ω²): the once-forms divide by it, the twice-forms too.
    const double w = freqs.Values()[i];
    double r = std::hypot(static_cast<double>(z.Re), static_cast<double>(z.Im)) * FResultScale;
    if (FSpectrumType == spRMS) r *= kInvSqrt2;
    else if (FSpectrumType == spPeakPeak) r *= 2;
    if (FIntegration == inOnce || FIntegration == inTwice) r /= w;
    else if (FIntegration == diffOnce || FIntegration == diffTwice) r *= w;
    if (FSpectrumType == spPower && !FLogarithmic) r *= r;
    Dst.Values()[i] = static_cast<TSample>(r);
  }
}

TSample TSpectrumAnalyzer::AmpltAt(TSample Freq) {
  // The time block holds a single block, so it can stand for the spectrum only while nothing is
  // averaged. Otherwise the base class looks the value up.
  if (FStats->Averaging() == avNone && KeepsTimeBlock() && FLookup) return AmpltOfAt(ComplexAt(Freq), Freq);
  return TSpectrum::AmpltAt(Freq);
}

TSample TSpectrumAnalyzer::PhaseAt(TSample Freq) {
  // An unwrapped phase depends on its neighbours, which a single evaluated point does not have, so
  // that case goes to the base class as well.
  if (FStats->Averaging() == avNone && KeepsTimeBlock() && FLookup && !FUnwrapPhase)
    return PhaseOf(ComplexAt(Freq), Freq);
  return TSpectrum::PhaseAt(Freq);
}

void TSpectrumAnalyzer::PeakFilter(int Index) { Peaks()->PeakFilter(Index); }

// Overwrites Phase with delays, so a second call without a new spectrum would treat delays as
// angles.
void TSpectrumAnalyzer::ComputePhaseDelay() {
  kalvo::UnwrapPhase(*Phase(), *Phase(), rpConstPhase, 180, PhaseUnits() == puRad, FPaddingRatio);
  const int n = Phase()->Length();
  if (n == 0) return;
  // Bin 0 has frequency 0 and would divide by zero.
  Phase()->Values()[0] = 0;
  const double turn = PhaseUnits() == puRad ? kTwoPi : 360;
  // Delay is minus phase over a full turn times frequency, with bin i taken at i * HzRes. At a
  // resolution of 2, bin 5 lies at 10 Hz, and -36 degrees give -36 / (-360 * 10) = 0.01 s.
  for (int i = 1; i < n; ++i) Phase()->Values()[i] /= static_cast<TSample>(-turn * HzRes() * i);
}

void TSpectrumAnalyzer::ComputeGroupDelay() {
  ComputePhaseDelay();
  // Multiplying by the sampling frequency turns seconds into samples: 0.01 s at 1000 Hz is 10.
  Phase()->Mul(Peaks()->NormalizedFreq()->DefaultFS());
}

TKalComponent* TSpectrumAnalyzerList::CreateItem() { return new TSpectrumAnalyzer(nullptr); }

namespace {

// The analysis classes can be named by component streams from start-up on: the analyzers, then
// their lists. One unit registers them all, so that linking any of them registers every one.
struct TSpectrumAnalyzerClasses {
  // Runs during static initialization. A class added here must be added to the destructor's list
  // too, so that it is unregistered at exit.
  TSpectrumAnalyzerClasses() {
    RegisterClasses({&TSpectrumAnalyzer::StaticClass(), &TOscilan::StaticClass(),
                     &TCrossSpectrumAnalyzer::StaticClass(), &TBiSpectrumAnalyzer::StaticClass(),
                     &TSpectrumAnalyzerList::StaticClass(), &TOscilanList::StaticClass(),
                     &TCrossSpectrumAnalyzerList::StaticClass(), &TBiSpectrumAnalyzerList::StaticClass(),
                     &TStaticSpectrumAnalyzer::StaticClass()});
  }
  ~TSpectrumAnalyzerClasses() {
    UnRegisterClasses({&TSpectrumAnalyzer::StaticClass(), &TOscilan::StaticClass(),
                       &TCrossSpectrumAnalyzer::StaticClass(), &TBiSpectrumAnalyzer::StaticClass(),
                       &TSpectrumAnalyzerList::StaticClass(), &TOscilanList::StaticClass(),
                       &TCrossSpectrumAnalyzerList::StaticClass(), &TBiSpectrumAnalyzerList::StaticClass(),
                       &TStaticSpectrumAnalyzer::StaticClass()});
  }
} SpectrumAnalyzerClasses;

}  // namespace

// Does nothing itself: a call to it makes the linker take this unit from a static library, and
// with it the registering object above.
void LinkAnalysisClasses() {}

}  // namespace kalvo
