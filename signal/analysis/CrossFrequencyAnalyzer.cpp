/*
 * Each block's two spectra are reduced to cross products and powers, which are averaged bin by bin
 * or summed, and amplitude and phase are derived from those accumulators rather than from the
 * block. InternalUpdate drives this: BlockSpectra, Accumulate, then ComputeOutput in recursive
 * mode. In block mode the sums wait until UpdateSpectrum freezes the result and derives the
 * output. TCrossAnalyzer holds the shared accumulators and FBlocks, the number of blocks in them,
 * which turns sums into means. The list class pairs two signal lists and keeps its references to
 * them registered.
 */
#include "signal/analysis/CrossFrequencyAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "numeric/KalMath.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/utils/FrequencyUtils.h"
#include "signal/utils/PhaseUnwrap.h"

namespace kalvo {

namespace {

// 1/√2 turns the peak amplitude of a sine into its RMS value.
constexpr TSample kInvSqrt2 = 0.70710677f;

/// Element I of V as a complex value (a real vector gives a zero imaginary part).
TCplx CplxAt(const TVec& V, int I) { return V.Complex() ? V.CValues()[I] : TCplx{V.Values()[I], 0}; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCrossAnalysisSet, TCrossAnalyzer

void TCrossAnalysisSet::DeclareProperties(TPropertyBuilder<TCrossAnalysisSet>& P) {
  P.Bool("TransferFunction", &TCrossAnalysisSet::TransferFunction, &TCrossAnalysisSet::SetTransferFunction, true);
  P.Bool("Coherence", &TCrossAnalysisSet::Coherence, &TCrossAnalysisSet::SetCoherence, true);
}

TCrossAnalyzer::TCrossAnalyzer(TCrossSpectrumAnalyzer* AOwner)
    : FOwner(AOwner), FAnalysis(std::make_unique<TCrossAnalysisSet>()) {}

TCrossAnalyzer::~TCrossAnalyzer() = default;

TPersistent* TCrossAnalyzer::GetOwner() { return FOwner; }

void TCrossAnalyzer::DeclareProperties(TPropertyBuilder<TCrossAnalyzer>& P) {
  // Transform is declared as not stored, unlike the two properties after it.
  P.Enum("Transform", &TCrossAnalyzer::Transform, &TCrossAnalyzer::SetTransform, ctInputSpectrum).Stored(false);
  P.Bool("Recursive", &TCrossAnalyzer::Recursive, &TCrossAnalyzer::SetRecursive, true);
  P.Object("Analysis", &TCrossAnalyzer::Analysis, &TCrossAnalyzer::SetAnalysis);
}

// Running means and plain sums share the same accumulators, so a switch between them must start
// from an empty average. An equal value returns early and keeps the average collected so far.
void TCrossAnalyzer::SetRecursive(bool Value) {
  if (Value == FRecursive) return;
  FRecursive = Value;
  if (FOwner) FOwner->ResetAveraging();
}

void TCrossAnalyzer::SetAnalysis(TCrossAnalysisSet* Value) {
  // The owned set keeps its identity: a set passed in stays its caller's.
  if (!Value || Value == FAnalysis.get()) return;
  FAnalysis->SetTransferFunction(Value->TransferFunction());
  FAnalysis->SetCoherence(Value->Coherence());
}

// ---------------------------------------------------------------------------------------------
// TCrossSpectrumAnalyzer

TCrossSpectrumAnalyzer::TCrossSpectrumAnalyzer(TComponent* AOwner)
    : TSpectrumAnalyzer(AOwner), FCrossAnalyzer(std::make_unique<TCrossAnalyzer>(this)) {
  // avLinearInf is one of the three modes that Accumulate really averages; InternalUpdate sets no
  // block limit for it.
  Stats()->SetAveraging(avLinearInf);
}

TCrossSpectrumAnalyzer::~TCrossSpectrumAnalyzer() = default;

void TCrossSpectrumAnalyzer::DeclareProperties(TPropertyBuilder<TCrossSpectrumAnalyzer>& P) {
  P.Object("Inputs", [](TCrossSpectrumAnalyzer& A) { return A.InternalGetInputs(); })
      .Stored(&TCrossSpectrumAnalyzer::IsInputStored);
  P.Component("Output", &TCrossSpectrumAnalyzer::Output, &TCrossSpectrumAnalyzer::SetOutput)
      .Stored(&TCrossSpectrumAnalyzer::IsInputStored);
  P.Object("CrossAnalyzer", &TCrossSpectrumAnalyzer::CrossAnalyzer, &TCrossSpectrumAnalyzer::SetCrossAnalyzer);
  P.Event("OnGetInputSpectrum");
  P.Event("OnGetoutputSpectrum");
  P.Event("OnUpdateSpectrum");
}

TPipeState TCrossSpectrumAnalyzer::Update() {
  if (FCrossAnalyzer->Recursive()) return TSpectrumAnalyzer::Update();
  // The guard restores the earlier notification state on leaving the scope, also when the base
  // Update raises an error.
  TQuietUpdate quiet(*this);
  return TSpectrumAnalyzer::Update();
}

// Both transforms are asked for with the longer of the two lengths, so signals of unequal length
// still give bins that correspond. An assigned event replaces the transform of its own channel
// only.
void TCrossSpectrumAnalyzer::BlockSpectra(TSignal& In, TSignal& Out, TVec& X, TVec& Y) {
  const int length = std::max(In.Length(), Out.Length());
  if (OnGetInputSpectrum) OnGetInputSpectrum(this, X);
  else ScaledSpectrumOf(In, length, X);
  // A two-sided spectrum doubles the sampling frequency once per transform: once is right.
  const TSample fs = SamplingFrequency();
  if (OnGetoutputSpectrum) OnGetoutputSpectrum(this, Y);
  else ScaledSpectrumOf(Out, length, Y);
  // fs was read after the first transform and before the second, so it already holds the one
  // wanted doubling.
  if (SamplingFrequency() != fs) SetSamplingFrequency(fs);
}

// A frozen result is derived again from the accumulators without touching the signals, so this
// path works with no Input or Output. Otherwise the checks run before any accumulator changes, and
// an error leaves the average as it was.
TPipeState TCrossSpectrumAnalyzer::InternalUpdate() {
  if (ResultFrozen()) {
    UpdateSpectrum();
    return pipeOK;
  }
  TSignal* out = Output();
  if (!out) RaiseKalvoError("Output = nil");
  TSpectrumStats& stats = *Stats();
  const TAveraging averaging = stats.Averaging();
  // Further blocks are ignored once the wanted count is reached; the accumulators and the last
  // output stay.
  if ((averaging == avLinear || averaging == avPeakHold || averaging == avCplxLinear) &&
      stats.Averaged() >= stats.Averages())
    return pipeOK;  // the average is complete
  TSignal* in = Input();
  if (!in) RaiseKalvoError("Input = nil");
  if (in->SamplingFrequency() != out->SamplingFrequency())
    RaiseKalvoError("Input.SamplingFrequency <> Output.SamplingFrequency");
  // Other methods are refused even if both events supply the spectra.
  if (Method() != smFFT && Method() != smCZT) RaiseKalvoError("not ((Method = smfFFT) or (Method = smfCZT))");

  auto [x, y, x2, y2] = CreateTemps<TVec, TVec, TVec, TVec>();
  BlockSpectra(*in, *out, *x, *y);
  // An event may fill a vector of another length, so only the bins present in both spectra are
  // used.
  const int n = std::min(x->Length(), y->Length());
  TVec& cross = FCrossAnalyzer->FCrossBlock;
  cross.Size(n, true);
  x2->Size(n, false);
  y2->Size(n, false);
  for (int i = 0; i < n; ++i) {
    const TCplx a = CplxAt(*x, i), b = CplxAt(*y, i);
    // This is b·conj(a), so its phase is that of the output minus that of the input. With a = 1+2i
    // and b = 3+4i it gives 11-2i, and the powers are 5 and 25. Since 121+4 = 5·25, a single block
    // has coherence 1 in every bin with power; only averaging over blocks makes the value
    // informative.
    cross.CValues()[i] = TCplx{b.Re * a.Re + b.Im * a.Im, b.Im * a.Re - b.Re * a.Im};
    x2->Values()[i] = a.Re * a.Re + a.Im * a.Im;
    y2->Values()[i] = b.Re * b.Re + b.Im * b.Im;
  }
  Accumulate(*x2, *y2);
  if (FCrossAnalyzer->Recursive()) ComputeOutput();
  return pipeOK;
}

// The three accumulators must cover the same blocks, so every branch treats them alike and FBlocks
// is set together with them.
void TCrossSpectrumAnalyzer::Accumulate(const TVec& X2, const TVec& Y2) {
  TCrossAnalyzer& c = *FCrossAnalyzer;
  TSpectrumStats& stats = *Stats();
  c.FBlockPadding = ZeroPadding();
  // A changed number of bins cannot be added to the old data, so the count returns to zero and the
  // average starts again with this block.
  if (c.FSxy.Length() != c.FCrossBlock.Length()) stats.SetAveraged(0);
  const TAveraging averaging = stats.Averaging();
  // Any other averaging mode keeps just the latest block: the count of Stats stays 0 while FBlocks
  // is 1.
  if (averaging != avLinearInf && averaging != avExponentInf && averaging != avLinear) {
    stats.SetAveraged(0);
    c.FBlocks = 1;
    c.FSxy.Copy(c.FCrossBlock);
    c.FSxx.Copy(X2);
    c.FSyy.Copy(Y2);
    return;
  }
  const auto n = static_cast<int32_t>(stats.Averaged());
  if (c.FRecursive) {
    // Linear averaging passes the block number including this one, so the third block has n = 2
    // and k = 3. Exponential averaging passes the fixed decay instead.
    const int32_t k = averaging == avExponentInf ? stats.ExpDecay() : n + 1;
    RunningAverage(c.FSxy, c.FCrossBlock, n, k);
    RunningAverage(c.FSxx, X2, n, k);
    RunningAverage(c.FSyy, Y2, n, k);
  } else if (n == 0) {
    // The first block replaces what an earlier run left behind; later blocks are added.
    c.FSxy.Copy(c.FCrossBlock);
    c.FSxx.Copy(X2);
    c.FSyy.Copy(Y2);
  } else {
    c.FSxy.Add(c.FCrossBlock);
    c.FSxx.Add(X2);
    c.FSyy.Add(Y2);
  }
  stats.SetAveraged(static_cast<uint32_t>(n) + 1);
  c.FBlocks = n + 1;
}

// Expects powers in Amplt and overwrites them in place. A power of 9 becomes the amplitude 3,
// about 2.12 for spRMS and 6 for spPeakPeak.
void TCrossSpectrumAnalyzer::PowerToType(bool KeepPower) {
  TVec& amplt = *Amplt();
  const TSpectrumType type = SpectrumType();
  if (KeepPower) {
    // A power is integrated as an amplitude.
    if (Integration() == inNone) return;
    // The root is taken and squared again because ApplyIntegration works on amplitudes; without
    // integration the round trip is skipped.
    amplt.Sqrt();
    ApplyIntegration();
    amplt.Sqr();
    return;
  }
  amplt.Sqrt();
  if (type == spRMS) amplt.Mul(kInvSqrt2);
  else if (type == spPeakPeak) amplt.Mul(TSample{2});
  ApplyIntegration();
}

void TCrossSpectrumAnalyzer::OutputOf(TSample Factor) {
  const TCrossAnalyzer& c = *FCrossAnalyzer;
  const TCrossTransform transform = c.FTransform;
  const TSpectrumType type = SpectrumType();
  // A real cepstrum is not derived from the accumulators, so Amplt and Phase keep their contents;
  // coherence does not depend on the spectrum type and goes on.
  if (type == spRealCepstrum && transform != ctCoherence) return;
  const int n = c.FSxy.Length();
  TVec& amplt = *Amplt();
  TVec& phase = *Phase();
  // Block mode keeps sums: Factor turns them into means.
  auto sxx = [&](int i) { return c.FSxx.Values()[i] * Factor; };
  auto syy = [&](int i) { return c.FSyy.Values()[i] * Factor; };
  auto sxy = [&](int i) { const TCplx z = c.FSxy.CValues()[i]; return TCplx{z.Re * Factor, z.Im * Factor}; };
  // Real parts of Sxy into Amplt, imaginary parts into Phase, each over Sxx for the transfer
  // function.
  auto splitCross = [&](bool OverSxx) {
    amplt.Size(n, false);
    phase.Size(n, false);
    for (int i = 0; i < n; ++i) {
      const TCplx z = sxy(i);
      const TSample d = OverSxx ? sxx(i) : 1;
      amplt.Values()[i] = z.Re / d;
      phase.Values()[i] = z.Im / d;
    }
  };
  auto setFromCross = [&] {
    TKalvoTemp<TVec> z;
    z->Copy(c.FSxy);
    z->Mul(Factor);
    SetFromComplex(*z);
  };
  switch (transform) {
    case ctInputSpectrum:
    case ctOutputSpectrum: {
      const TVec& src = transform == ctInputSpectrum ? c.FSxx : c.FSyy;
      amplt.Size(n, false);
      for (int i = 0; i < n; ++i) amplt.Values()[i] = src.Values()[i] * Factor;
      // A power has no phase, so Phase is emptied rather than left with values of an earlier
      // transform.
      phase.Size(0, false);
      PowerToType(type == spPower || type == spComplex);
      break;
    }
    case ctCrossSpectrum:
      // For spComplex, Amplt and Phase carry real and imaginary parts, and no root or integration
      // is applied.
      if (type == spComplex) {
        splitCross(false);
        break;
      }
      setFromCross();  // |Sxy|: a power
      PowerToType(type == spPower);
      break;
    case ctCoherence:
      amplt.Size(n, false);
      for (int i = 0; i < n; ++i) {
        const TCplx z = sxy(i);
        // Factor cancels out here, as it does in the transfer function, so sums and means give the
        // same ratio.
        amplt.Values()[i] = (z.Re * z.Re + z.Im * z.Im) / sxx(i) / syy(i);
      }
      phase.Size(0, false);
      break;
    case ctTransferFunction: {
      if (type == spComplex) {
        splitCross(true);
        break;
      }
      setFromCross();
      const TSample typeFactor = type == spRMS ? kInvSqrt2 : type == spPeakPeak ? 2 : 1;
      // The quotient is already a ratio of amplitudes, so no root is taken: |Sxy| = 6 over Sxx = 2
      // gives 3, or 9 for spPower.
      for (int i = 0; i < n; ++i) amplt.Values()[i] = amplt.Values()[i] / sxx(i) * typeFactor;
      if (type == spPower) amplt.Sqr();
      break;
    }
  }
}

void TCrossSpectrumAnalyzer::ComputeOutput() {
  // Block mode holds sums; a change of settings may have reset the count of Stats since.
  const int32_t n = FCrossAnalyzer->FBlocks;
  // Four summed blocks give the factor 0.25. Recursive accumulators are means already and use 1.
  OutputOf(!FCrossAnalyzer->Recursive() && n > 1 ? 1.0f / static_cast<TSample>(n) : 1);
  // With spComplex, Phase holds imaginary parts, which must not be unwrapped as angles.
  if (SpectrumType() != spComplex) ApplyPhaseUnwrap();
  Peaks()->NormalizedFreq()->SetDefaultFS(SamplingFrequency());
  Peaks()->NormalizedFreq()->SetDefaultHzRes(HzRes());
  FillDescriptor();
  // Peaks and bands are updated while Amplt is still linear, before the decibel conversion; the
  // range comes last and follows the final values. Coherence stays a plain ratio.
  UpdatePeaksAndBands();
  if (FCrossAnalyzer->Transform() != ctCoherence) ToDecibels();
  UpdateRange();
}

// Freezing comes first, so later updates derive the output again instead of adding blocks to the
// finished sums.
void TCrossSpectrumAnalyzer::UpdateSpectrum() {
  SetResultFrozen(true);
  Recalculate();
}

void TCrossSpectrumAnalyzer::TakeResults(const TCrossSpectrumAnalyzer& Source) {
  TCrossAnalyzer& c = *FCrossAnalyzer;
  const TCrossAnalyzer& s = *Source.FCrossAnalyzer;
  c.FSxy.Copy(s.FSxy);
  c.FSxx.Copy(s.FSxx);
  c.FSyy.Copy(s.FSyy);
  c.FBlocks = s.FBlocks;
  // The field is written directly because SetRecursive would restart averaging.
  c.FRecursive = s.FRecursive;
  Stats()->SetAveraged(Source.Stats()->Averaged());
  SetComplex(Source.Complex());
  // The padding recorded with the blocks takes precedence, since Source's setting may have changed
  // after they were transformed. A recorded value of zero falls back to the current setting.
  SetZeroPadding(s.FBlockPadding > 0 ? s.FBlockPadding : Source.ZeroPadding());
  SetStartFrequency(Source.StartFrequency());
  SetSamplingFrequency(Source.SamplingFrequency());
  SetResultFrozen(true);
}

// The event runs after the output is complete and before the consumers, so its handler sees the
// result first.
void TCrossSpectrumAnalyzer::Recalculate() {
  ComputeOutput();
  if (OnUpdateSpectrum) OnUpdateSpectrum(this);
  NotifyConsumers();
}

void TCrossSpectrumAnalyzer::ComputePhaseDelay() {
  const bool radians = PhaseUnits() == puRad;
  // Wrapped phase would lose whole turns and give delays that are too small, so it is unwrapped
  // before the division.
  kalvo::UnwrapPhase(*Phase(), *Phase(), rpDefault, 180, radians, PaddingRatio());
  const int n = Phase()->Length();
  if (n == 0) return;
  TSample* p = Phase()->Values();
  // Bin 0 is taken as zero frequency, where the division below would be by zero.
  p[0] = 0;
  // Delay is minus phase over 360·f, or over 2π·f in radians. With HzRes = 2, bin 5 lies at 10 Hz;
  // a phase of -36° divided by 5·(-720) gives 0.01 s.
  const double a = (radians ? -2 * std::numbers::pi : -360.0) * HzRes();
  for (int i = 1; i < n; ++i) p[i] = static_cast<TSample>(p[i] / (i * a));
}

void TCrossSpectrumAnalyzer::ApplyPhaseUnwrap() {
  if (PhaseMode() != pm360 || !UnwrapPhase()) return;
  TSignal* in = Input();
  const int n = in ? in->Length() : 0;
  const double r = PaddingRatio();
  // The padding ratio is stretched by n/(n-1): five samples with ratio 2 give 2.5. With no input
  // or a single sample the plain ratio is used, which avoids a division by zero.
  const double factor = n > 1 ? n * r / (n - 1) : r;
  kalvo::UnwrapPhase(*Phase(), *Phase(), rpDefault, 180, PhaseUnits() == puRad, static_cast<TSample>(factor));
}

// ---------------------------------------------------------------------------------------------
// TCrossSpectrumAnalyzerList

TCrossSpectrumAnalyzerList::~TCrossSpectrumAnalyzerList() {
  // The signals outlive this list in many setups, so its entries in their reference lists have to
  // go before it does.
  DropOutputs();
  DropOutput();
}

void TCrossSpectrumAnalyzerList::DeclareProperties(TPropertyBuilder<TCrossSpectrumAnalyzerList>& P) {
  P.Component("Inputs", &TCrossSpectrumAnalyzerList::Inputs, &TCrossSpectrumAnalyzerList::SetInputs)
      .Stored(&TCrossSpectrumAnalyzerList::IsOutputsStored);
  P.Component("Outputs", &TCrossSpectrumAnalyzerList::Outputs, &TCrossSpectrumAnalyzerList::SetOutputs)
      .Stored(&TCrossSpectrumAnalyzerList::IsOutputsStored);
  P.Component("Output", &TCrossSpectrumAnalyzerList::Output, &TCrossSpectrumAnalyzerList::SetOutput)
      .Stored(&TCrossSpectrumAnalyzerList::IsOutputsStored);
}

TKalComponent* TCrossSpectrumAnalyzerList::CreateItem() { return new TCrossSpectrumAnalyzer(nullptr); }

void TCrossSpectrumAnalyzerList::DropOutputs() {
  if (FOutputs) FOutputs->ReferenceList()->RemoveReference(this);
  FOutputs = nullptr;
}

void TCrossSpectrumAnalyzerList::DropOutput() {
  if (FOutput) FOutput->ReferenceList()->RemoveReference(this);
  FOutput = nullptr;
}

// Registering with the new list is what lets ReferenceDestroyed clear the pointer later. Only a
// non-nil value displaces Output, and it does so through DropOutput, so the two setters never call
// each other.
void TCrossSpectrumAnalyzerList::SetOutputs(TSignalList* Value) {
  if (Value == FOutputs) return;
  DropOutputs();
  FOutputs = Value;
  if (Value) {
    Value->ReferenceList()->AddReference(this);
    DropOutput();
  }
}

void TCrossSpectrumAnalyzerList::SetOutput(TSignal* Value) {
  if (Value == FOutput) return;
  DropOutput();
  FOutput = Value;
  if (Value) {
    Value->ReferenceList()->AddReference(this);
    DropOutputs();
  }
}

// The pointers are only cleared here, without RemoveReference, because the component is already
// being destroyed.
void TCrossSpectrumAnalyzerList::ReferenceDestroyed(TComponent* AComponent) {
  TSpectrumList::ReferenceDestroyed(AComponent);
  if (AComponent && AComponent == static_cast<TComponent*>(FOutputs)) FOutputs = nullptr;
  if (AComponent && AComponent == static_cast<TComponent*>(FOutput)) FOutput = nullptr;
}

void TCrossSpectrumAnalyzerList::ConnectInputs() {
  if (!Inputs() || !FOutputs) RaiseKalvoError("not Assigned(Inputs) or not Assigned(Outputs)");
  if (Continuous()) FOutputs->ConnectChain();
  // Counts are compared before the base class connects anything, so the loop below can pair items
  // by index.
  if (Inputs()->GetCount() != FOutputs->GetCount()) RaiseKalvoError("Inputs.Count <> Outputs.Count");
  TSpectrumList::ConnectInputs();
  for (int i = 0; i < GetCount(); ++i)
    if (TCrossSpectrumAnalyzer* item = GetItems(i)) item->SetOutput(FOutputs->GetItems(i));
}

namespace {
// The initialiser exists for its call, made once during static initialisation; the comma operator
// then supplies the value of the constant.
[[maybe_unused]] const bool kLinksAnalysisClasses = (LinkAnalysisClasses(), true);
}  // namespace

}  // namespace kalvo
