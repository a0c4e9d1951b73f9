/*
 * Computes the time-domain analyzer's output from one or two connected signals. On each update
 * PrepareInputs copies the inputs into FBlocks and conditions them there, so the sources stay
 * untouched; InternalUpdate then runs the chosen transform from those blocks into Data, applies
 * the scale factor and refreshes the amplitude range. The window is cached between updates and
 * rebuilt when its shape no longer fits the input. Integrator and differentiator states also
 * outlive an update, which lets consecutive blocks be processed as one running signal.
 */
#include "signal/analysis/Oscilan.h"

#include <algorithm>

#include "signal/analysis/FrequencyAnalyzer.h"

namespace kalvo {

namespace {

// Gives null when the connected component isn't a TSignal. Index must exist, so callers check the
// input count first.
TSignal* SignalOn(TAnalysisConnectorsCollection* Inputs, int Index) {
  return dynamic_cast<TSignal*>(static_cast<TSignalConnectItem*>(Inputs->Items(Index))->Input());
}

}  // namespace

TOscilan::TOscilan(TComponent* AOwner) : TSignal(AOwner), FReport(std::make_unique<TSignalReport>(this)) {
  SetUsesInputs(true);
  SetMultipleInputs(true);
}

TOscilan::~TOscilan() = default;

void TOscilan::DeclareProperties(TPropertyBuilder<TOscilan>& P) {
  P.Object("Inputs", &TOscilan::Inputs).Stored(&TOscilan::IsInputStored);
  P.Object("Report", &TOscilan::Report, &TOscilan::SetReport);
  P.Bool("RemoveDC", &TOscilan::RemoveDC, &TOscilan::SetRemoveDC, false);
  P.Enum("AutoCorrType", &TOscilan::AutoCorrType, &TOscilan::SetAutoCorrType).NoDefault();
  P.Int("CorrTaps1", &TOscilan::CorrTaps1, &TOscilan::SetCorrTaps1);
  P.Int("CorrTaps2", &TOscilan::CorrTaps2, &TOscilan::SetCorrTaps2);
  P.Single("SidelobeAtt", &TOscilan::SidelobeAtt, &TOscilan::SetSidelobeAtt);
  P.Single("ScaleFactor", &TOscilan::ScaleFactor, &TOscilan::SetScaleFactor);
  P.Enum("Window", &TOscilan::Window, &TOscilan::SetWindow).NoDefault();
  P.Enum("Transform", &TOscilan::Transform, &TOscilan::SetTransform).NoDefault();
  P.Enum("Integration", &TOscilan::Integration, &TOscilan::SetIntegration).NoDefault();
  P.Single("ExpWindow", &TOscilan::ExpWindow, &TOscilan::SetExpWindow);
  P.Int("Rotation", &TOscilan::Rotation, &TOscilan::SetRotation);
}

// Lowering the upper lag pulls the lower one along to keep CorrTaps2 < CorrTaps1: with 50 as lower
// lag, setting 20 here leaves 19. The minimum of 2 leaves room for a lower lag of 0 or 1.
void TOscilan::SetCorrTaps1(int Value) {
  FCorrTaps1 = std::max(Value, 2);
  if (FCorrTaps2 >= FCorrTaps1) FCorrTaps2 = FCorrTaps1 - 1;
}

// The limit is the current CorrTaps1, so raise that first when changing both. From 100, asking for
// 150 here stores 99, and a later CorrTaps1 of 200 doesn't bring the 150 back.
void TOscilan::SetCorrTaps2(int Value) {
  if (Inputs()->Count() != 2) return;
  FCorrTaps2 = std::max(Value, 0);
  if (FCorrTaps2 >= FCorrTaps1) FCorrTaps2 = FCorrTaps1 - 1;
}

void TOscilan::SetSidelobeAtt(TSample Value) {
  const TSample v = std::clamp(Value, 13.0f, 300.0f);
  if (v == FSidelobeAtt) return;
  FSidelobeAtt = v;
  // Only Kaiser and Chebyshev depend on the attenuation; other window types keep their
  // coefficients.
  if ((FWindowType == wtKaiser || FWindowType == wtChebyshev) && Inputs()->Count() > 0 && SignalOn(Inputs(), 0))
    BuildWindow();
}

// Compares the shape only; a change of type is dealt with in SetWindow.
bool TOscilan::WindowValid() const {
  TSignal* in = Inputs()->Count() > 0 ? SignalOn(Inputs(), 0) : nullptr;
  return FWindowValid && in && FWindow.Length() == in->Length() && FWindow.Complex() == in->Complex();
}

void TOscilan::SetWindow(TSignalWindowType Value) {
  TSignal* in = Inputs()->Count() > 0 ? SignalOn(Inputs(), 0) : nullptr;
  if (!in) {
    // With no signal the length is unknown, so only the type is kept and the window is built at a
    // later update.
    FWindowValid = false;
    FWindowType = Value;
    return;
  }
  if (Value == FWindowType && WindowValid()) return;
  FWindowType = Value;
  BuildWindow();
}

// Needs a signal on input 0; the callers make sure of that.
void TOscilan::BuildWindow() {
  TSignal* in = SignalOn(Inputs(), 0);
  FWindow.Size(in->Length(), in->Complex());
  // The window functions work on the vector in place, so starting from ones leaves the bare
  // coefficients. The rectangular window is these ones unchanged.
  FWindow.FillValue(1);
  switch (FWindowType) {
    case wtHanning:
    case wtHamming:
    case wtFlatTop:
    case wtBlackmanHarris:
    case wtBlackmanExact:
      ApplyWindow(FWindow, FWindowType, true, false, 0);
      break;
    case wtBartlett:
      BartlettWindow(FWindow);
      break;
    case wtBlackman:
      BlackmanWindow(FWindow, true, -0.16f);
      break;
    case wtCosineTappered:
      CosineTaperedWindow(FWindow, 20);
      break;
    case wtKaiser:
      // Kaiser takes a beta derived from the attenuation, while Chebyshev takes the attenuation
      // itself.
      KaiserWindow(FWindow, KaiserBetaFromSidelobeAtt(FSidelobeAtt));
      break;
    case wtChebyshev:
      ChebyshevWindow(FWindow, FSidelobeAtt);
      break;
    case wtExponent:
      ExponentWindow(FWindow, FExpWindow);
      break;
    case wtRectangular:
      break;
  }
  FWindowValid = true;
}

void TOscilan::PrepareInputs() {
  const int n = std::min(Inputs()->Count(), 2);
  FBlocks.SetCount(n);
  TKalvoTemp<TVec> t;
  for (int c = 0; c < n; ++c) {
    TVec& block = *FBlocks[c];
    block.Copy(*SignalOn(Inputs(), c)->Data());
    // The mean goes before integration because a constant offset would integrate into a ramp; it
    // is removed again after each pass, since integrating can bring in a new offset.
    if (FRemoveDC) kalvo::RemoveDC(block);
    switch (FIntegration) {
      case inNone:
        break;
      case inOnce:
      case inTwice:
        // Each input and each pass has its own state, so the second integration doesn't mix with
        // the first, nor one channel with the other. The scratch vector holds the source while the
        // block receives the result.
        for (int k = 0; k < (FIntegration == inTwice ? 2 : 1); ++k) {
          t->Copy(block);
          IntegrateWithState(*t, block, FIntegrators[c][k], Dt());
          if (FRemoveDC) kalvo::RemoveDC(block);
        }
        break;
      case diffOnce:
      case diffTwice:
        for (int k = 0; k < (FIntegration == diffTwice ? 2 : 1); ++k) {
          t->Copy(block);
          DifferentiateWithState(*t, block, FDifferentiators[c][k], Dt());
        }
        break;
    }
    // Rotation comes last: done earlier, its wrap-around seam would be integrated or
    // differentiated as if it were part of the signal.
    if (FRotation != 0 && block.Length() > 0) block.Rotate(FRotation);
  }
}

TPipeState TOscilan::InternalUpdate() {
  PrepareInputs();
  const bool any = FBlocks.Count() > 0;
  switch (FTransform) {
    case ttWindow:
      if (!any) break;
      Data()->Copy(*FBlocks[0]);
      // The input may have changed length or complex flag since the window was built, so the check
      // is repeated at each update.
      if (!WindowValid()) BuildWindow();
      if (FWindow.Length() == Data()->Length()) Data()->Mul(FWindow);
      break;
    case ttAutoCorr:
      if (!any) break;
      FCorrTaps1 = std::max(FCorrTaps1, 2);
      switch (FAutoCorrType) {
        case ctNormal:
          Data()->AutoCorrNormal(*FBlocks[0], FCorrTaps1);
          break;
        case ctBiased:
          Data()->AutoCorrBiased(*FBlocks[0], FCorrTaps1);
          break;
        case ctUnbiased:
          Data()->AutoCorrUnBiased(*FBlocks[0], FCorrTaps1);
          break;
      }
      break;
    case ttCrossCorr:
      if (FBlocks.Count() < 2) {
        // A cross-correlation needs two blocks; with fewer, the output is zeros of the usual
        // length.
        Data()->Size(FCorrTaps1, false);
        Data()->SetZero();
      } else {
        FCorrTaps1 = std::max(FCorrTaps1, 2);
        FCorrTaps2 = std::max(FCorrTaps2, 0);
        Data()->CrossCorr(*FBlocks[0], *FBlocks[1], FCorrTaps1, FCorrTaps2);
      }
      break;
    case ttDct:
      if (any) Data()->DCT(*FBlocks[0]);
      break;
    case ttInverseDct:
      if (any) Data()->IDCT(*FBlocks[0]);
      break;
    case ttRealCepstrum:
      if (any) RealCepstrum(*FBlocks[0], *Data(), true, wtHanning, false);
      // The cepstrum outputs carry a fixed sampling frequency of 2, whatever the input's rate.
      SetSamplingFrequency(2);
      break;
    case ttCplxCepstrum:
      if (any) ComplexCepstrum(*FBlocks[0], *Data(), 16);
      SetSamplingFrequency(2);
      break;
  }
  Data()->Mul(FScaleFactor);
  // Has to follow the scaling, so that the range covers the final values.
  UpdateAmpltRange();
  return pipeOK;
}

void TOscilanList::DeclareProperties(TPropertyBuilder<TOscilanList>& P) {
  P.Component("Inputs", &TOscilanList::Inputs, &TOscilanList::SetInputs).Stored(&TOscilanList::IsOutputsStored);
}

TKalComponent* TOscilanList::CreateItem() { return new TOscilan(nullptr); }

namespace {
// The comma expression calls LinkAnalysisClasses during static initialization; the constant itself
// is just a vehicle for that call.
[[maybe_unused]] const bool kLinksAnalysisClasses = (LinkAnalysisClasses(), true);
}  // namespace

}  // namespace kalvo
