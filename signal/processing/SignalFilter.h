// The general-purpose filter component: its input's data through one filter chosen by Response
// (FIR by window or equiripple design from band templates, IIR, differentiators, integrators,
// Hilbert transformers, Savitzky-Golay, moving average, median, frame envelope, integer delay),
// with optional up- and down-sampling around a FIR filter and an overall scale factor.
//
// The filter is designed lazily, on the first block after a parameter change. A design that
// fails leaves the filter unprepared and raises its error; the block then delivers no data, so
// that unfiltered data is never passed off as filtered. The next block tries again.
#pragma once

#include <cstdint>

#include "signal/IIRFilters.h"
#include "signal/processing/FilterBands.h"
#include "signal/tools/Signal.h"
#include "signal/utils/FilterStates.h"
#include "signal/utils/Windows.h"

namespace kalvo {

/// What the filter does (ordinals are stored).
KALVO_ENUM(TResponseType, rstUnit, rstFIR, rstDifferentiator, rstDoubleDifferentiator, rstIntegrator,
           rstDoubleIntegrator, rstHilbert, rstIIR, rstSavGolay, rstMovingAverage, rstMedian, rstEnvelope,
           rstWavelet, rstIntegerDelay)
/// FIR design method: by window or equiripple.
KALVO_ENUM(TFirFilterMethod, fimWindow, fimParksMcClellan)
/// Wavelet family.
KALVO_ENUM(TWaveletType, wtHaar, wtDaublet, wtSymmlet, wtCoiflet, wtVaidyanathan, wtBSpline, wtBSplineDual,
           wtLinSpline, wtQuadSpline, wtByFilter)
/// Wavelet decomposition kept with the filter.
KALVO_ENUM(TWaveletDecomp, wtApproximation, wtDetail)

/// Display name of a response kind ("Unit", "Fir", ...); empty outside the type.
std::string ResponseTypeName(TResponseType Response);

class TSignalFilter : public TSignal {
  KALVO_CLASS(TSignalFilter, TSignal)

  explicit TSignalFilter(TComponent* AOwner);
  ~TSignalFilter() override;
  static void DeclareProperties(TPropertyBuilder<TSignalFilter>& P);

  /// Inherited assignment, then unprepared.
  void Assign(TPersistent* Source) override;
  std::string GetEditorFormClassName() const override { return "TFIRDesignForm"; }
  /// Stores the working bands into the selected template first.
  void SaveToStream(TStream& Stream) override;
  /// Deselects the template first (its bands are stored into it), so the stream decides.
  void LoadFromStream(TStream& Stream) override;
  void Reset() override;
  void ParametersChanged() override;
  /// Re-applies the order last given once every property is read: the order is limited by
  /// FirLength, which a stream delivers after it.
  void Loaded() override;
  TPipeState InternalUpdate() override;

  /// Designs (unless ExternalTaps) and initialises the filter state when not prepared; an error
  /// leaves the filter unprepared and is raised.
  void PrepareFilter();
  bool Prepared() const { return FPrepared; }
  void SetPrepared(bool Value) { FPrepared = Value; }
  /// Half the design sampling frequency: NormalizedFrequency/2 or SamplingFrequency/2.
  double DesignNyquist() const;

  // ---- Published properties ----
  TFilterList* Filters() const { return FFilters.get(); }
  /// The owned templates stay.
  void SetFilters(TFilterList*) {}
  TVec* Taps() const { return FTaps.get(); }
  /// Copies Value into the owned taps; nil is ignored.
  void SetTaps(TVec* Value);
  int UpSample() const { return FUpSample; }
  void SetUpSample(int Value);
  int UpDelay() const { return FUpDelay; }
  void SetUpDelay(int Value);
  int DownSample() const { return FDownSample; }
  void SetDownSample(int Value);
  int DownDelay() const { return FDownDelay; }
  void SetDownDelay(int Value);
  bool ExternalTaps() const { return FExternalTaps; }
  void SetExternalTaps(bool Value) { FExternalTaps = Value; }
  TFirFilterMethod FirMethod() const { return FFirMethod; }
  void SetFirMethod(TFirFilterMethod Value) { FFirMethod = Value; }
  TIirFilterMethod IirMethod() const { return FIirMethod; }
  void SetIirMethod(TIirFilterMethod Value) { FIirMethod = Value; }
  TIirFrequencyTransform IIRFrequencyTransform() const { return FIIRFrequencyTransform; }
  void SetIIRFrequencyTransform(TIirFrequencyTransform Value) { FIIRFrequencyTransform = Value; }
  TSignalWindowType Window() const { return FWindow; }
  void SetWindow(TSignalWindowType Value) { FWindow = Value; }
  TResponseType Response() const { return FResponse; }
  /// A changed value clears Prepared; rstSavGolay re-applies FirLength.
  void SetResponse(TResponseType Value);
  float Beta() const { return FBeta; }
  void SetBeta(float Value) { FBeta = Value; }
  int GridDensity() const { return FGridDensity; }
  void SetGridDensity(int Value) { FGridDensity = Value; }
  int Order() const { return FOrder; }
  /// At most FirLength - 1 under rstSavGolay, else clamped to 1..MaxIirOrder.
  void SetOrder(int Value);
  float NormalizedFrequency() const { return FNormalizedFrequency; }
  void SetNormalizedFrequency(float Value) { FNormalizedFrequency = Value; }
  bool UseNormalizedFrequency() const { return FUseNormalizedFrequency; }
  void SetUseNormalizedFrequency(bool Value) { FUseNormalizedFrequency = Value; }
  bool AutoFilterOrder() const { return FAutoFilterOrder; }
  void SetAutoFilterOrder(bool Value) { FAutoFilterOrder = Value; }
  int FirLength() const { return FFirLength; }
  /// Clamped to 1..10000; under rstSavGolay made odd, and Order re-applied.
  void SetFirLength(int Value);
  bool IgnoreAtt() const { return FIgnoreAtt; }
  void SetIgnoreAtt(bool Value) { FIgnoreAtt = Value; }
  TWaveletType Wavelet() const { return FWavelet; }
  void SetWavelet(TWaveletType Value) { FWavelet = Value; }
  int WaveletP1() const { return FWaveletP1; }
  void SetWaveletP1(int Value) { FWaveletP1 = Value; }
  int WaveletP2() const { return FWaveletP2; }
  void SetWaveletP2(int Value) { FWaveletP2 = Value; }
  TWaveletDecomp WaveletDecomp() const { return FWaveletDecomp; }
  void SetWaveletDecomp(TWaveletDecomp Value) { FWaveletDecomp = Value; }
  float ScaleFactor() const { return FScaleFactor; }
  /// 0 is stored as 1.
  void SetScaleFactor(float Value) { FScaleFactor = Value == 0 ? 1.0f : Value; }

private:
  void ApplyOrder(int Value);
  /// Every edge of the selected template within 0 .. half the design sampling frequency, else
  /// "Filter band edge E lies outside 0 .. F!".
  void CheckBandEdges() const;
  void Design();
  void DesignWindowed();
  void DesignEquiripple();
  void DesignSingleBand();
  void DesignIir();
  /// The filter state for the designed taps; "Filter taps are empty!" for a FIR or IIR response
  /// without taps.
  void InitState();

  std::unique_ptr<TFilterList> FFilters;
  std::unique_ptr<TVec> FTaps;
  // The last IIR design in zero-pole form: the state runs it as sections in double, since the
  // single-precision transfer function in Taps loses the response of high orders and narrow bands.
  std::unique_ptr<TVec> FIirZeros, FIirPoles;
  double FIirGain = 0;
  bool FHasIirZp = false;
  TFirState FFirState;
  TIirState FIirState;
  THistoryState FHistory;
  TWaveletState FWaveletState;
  bool FPrepared = false;
  int FUpSample = 1;
  int FUpDelay = 0;
  int FDownSample = 1;
  int FDownDelay = 0;
  bool FExternalTaps = false;
  TFirFilterMethod FFirMethod = fimWindow;
  TIirFilterMethod FIirMethod = fimButter;
  TIirFrequencyTransform FIIRFrequencyTransform = ftStateSpaceAnalog;
  TSignalWindowType FWindow = wtKaiser;
  TResponseType FResponse = rstUnit;
  float FBeta = 4.0f;
  int FGridDensity = 16;
  int FOrder = 4;
  // The order last asked for, before the FirLength limit.
  int FRequestedOrder = 4;
  float FNormalizedFrequency = 2.0f;
  bool FUseNormalizedFrequency = true;
  bool FAutoFilterOrder = true;
  int FFirLength = 1;
  bool FIgnoreAtt = false;
  TWaveletType FWavelet = wtHaar;
  int FWaveletP1 = 1;
  int FWaveletP2 = 1;
  TWaveletDecomp FWaveletDecomp = wtApproximation;
  float FScaleFactor = 1.0f;
};

/// One filter per channel or slot.
class TSignalFilterList : public TSignalList {
  KALVO_CLASS(TSignalFilterList, TSignalList)

  explicit TSignalFilterList(TComponent* AOwner) : TSignalList(AOwner) {}
  TKalComponent* CreateItem() override;
  TSignalFilter* GetItems(int Index) const { return static_cast<TSignalFilter*>(Items(Index)); }
};

}  // namespace kalvo
