// Moving a frequency band of a real single-channel signal by complex mixing and rate conversion:
// sub-band demodulator, modulator and band-pass; and the envelope detector (magnitude of the
// analytic signal, decimated).
#pragma once

#include <memory>

#include "signal/processing/RateConverter.h"
#include "signal/utils/Tones.h"

namespace kalvo {

/// The mixing parts of the modulating components: the work signal (the input times the
/// conjugated down-mixing tone), the work converter that reads it, and the two tones, whose
/// phases run on from block to block.
struct TBandShifter {
  TBandShifter();
  ~TBandShifter();
  /// Work signal := Input times the next samples of the conjugated down-mixing tone.
  void MixDown(const TSignal& Input);
  /// Dst := the real part of Src times the next samples of the up-mixing tone.
  void MixUp(const TVec& Src, TVec& Dst);
  /// Reset, then the factor, audio flag, ripple, transition band and scale factor of Owner and
  /// the half-band flag HalfBand.
  void Configure(TSignalRateConverter& Owner, bool HalfBand);

  std::unique_ptr<TVec> Mix;
  std::unique_ptr<TSignal> WorkSignal;
  std::unique_ptr<TSignalRateConverter> Converter;
  TCToneState DownTone;
  TCToneState UpTone;
};

/// Cuts the band [SubBandFrequency, SubBandFrequency + SubBandWidth] (fractions of the input
/// rate) out of its input and delivers it as a real signal at 2·SubBandWidth times the input
/// rate, the band's centre at a quarter of the new rate.
class TSignalDemodulator : public TSignalRateConverter {
  KALVO_CLASS(TSignalDemodulator, TSignalRateConverter)

  explicit TSignalDemodulator(TComponent* AOwner);
  static void DeclareProperties(TPropertyBuilder<TSignalDemodulator>& P);

  /// The factor follows SubBandWidth.
  void SetFactor(float) override {}
  /// The half-band flag follows SubBandFrequency.
  void SetHalfBand(bool) override {}
  void Initialize() override;
  TPipeState InternalUpdate() override;
  /// Factor and mixing tones for the band; a band reaching the Nyquist frequency (or empty) gives
  /// Factor 1.
  virtual void SetupSubBand();

  float SubBandFrequency() const { return FSubBandFrequency; }
  /// Clamped to [0, 0.5] (NaN gives 0).
  void SetSubBandFrequency(float Value);
  float SubBandWidth() const { return FSubBandWidth; }
  /// Clamped to [0, 0.5] (NaN gives 0).
  void SetSubBandWidth(float Value);
  TSignalRateConverter* WorkConverter() const { return FShifter.Converter.get(); }

protected:
  /// Factor of the band by the rule of SetupSubBand (1 for a degenerate band).
  double BandFactor() const;
  /// The mixing tones: down at Down (magnitude 1), up at Up (magnitude 2, starting at UpPhase).
  void SetupTones(double Down, double Up, double UpPhase = 0);

  TBandShifter FShifter;
  float FSubBandFrequency = 0;
  float FSubBandWidth = 0;
};

/// Keeps the sub-band at the input rate: down-conversion, up-conversion and the shift back.
class TSignalBandpass : public TSignalDemodulator {
  KALVO_CLASS(TSignalBandpass, TSignalDemodulator)

  explicit TSignalBandpass(TComponent* AOwner);
  ~TSignalBandpass() override;

  void Initialize() override;
  TPipeState InternalUpdate() override;
  void SetupSubBand() override;

private:
  std::unique_ptr<TSignalRateConverter> FUpConverter;
};

/// Raises the rate by Factor and shifts the input band by CarrierFrequency (a fraction of the
/// input rate, 0 .. Factor/2).
class TSignalModulator : public TSignalRateConverter {
  KALVO_CLASS(TSignalModulator, TSignalRateConverter)

  explicit TSignalModulator(TComponent* AOwner) : TSignalRateConverter(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSignalModulator>& P);

  /// Below 1 gives 1, above 2^20 gives 2^20.
  void SetFactor(float Value) override;
  void SetHalfBand(bool) override {}
  void Initialize() override;
  TPipeState InternalUpdate() override;
  /// Prepares the mixing tones.
  void SetupTones();

  float CarrierFrequency() const { return FCarrierFrequency; }
  /// Negative or NaN gives 0; at most Factor/2.
  void SetCarrierFrequency(float Value);

private:
  TBandShifter FShifter;
  float FCarrierFrequency = 0;
};

/// Magnitude of the analytic signal (a Hilbert transformer and a matching delay), decimated by
/// Factor.
class TSignalEnvelopeDetector : public TSignalDecimator {
  KALVO_CLASS(TSignalEnvelopeDetector, TSignalDecimator)

  explicit TSignalEnvelopeDetector(TComponent* AOwner);
  ~TSignalEnvelopeDetector() override;
  static void DeclareProperties(TPropertyBuilder<TSignalEnvelopeDetector>& P);

  /// The inherited filters, then the Hilbert transformer.
  void DesignFilters() override;
  TPipeState InternalUpdate() override;
  /// The decimator's delay plus the Hilbert transformer's, in output samples.
  double GetDelay() override;

  float HilbertTransBW() const { return FHilbertTransBW; }
  /// Clamped to [1.192093e-5, 0.49998808]; a change redesigns.
  void SetHilbertTransBW(float Value);
  float HilbertRipple() const { return FHilbertRipple; }
  /// A change redesigns.
  void SetHilbertRipple(float Value);
  TVec* HilbertTaps() const { return FHilbertTaps.get(); }

protected:
  void InitStages() override;
  void FreeStages() override;

private:
  std::unique_ptr<TVec> FHilbertTaps;
  TFirState FHilbertState;
  THistoryState FDelayState;
  float FHilbertTransBW = 0.05f;
  float FHilbertRipple = 0.0001f;
};

class TSignalDemodulatorList : public TSignalList {
  KALVO_CLASS(TSignalDemodulatorList, TSignalList)
  explicit TSignalDemodulatorList(TComponent* AOwner) : TSignalList(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSignalDemodulatorList>& P) { DeclareListInputs(P); }
  TKalComponent* CreateItem() override;
  TSignalDemodulator* GetItems(int Index) const { return static_cast<TSignalDemodulator*>(Items(Index)); }
};

class TSignalModulatorList : public TSignalList {
  KALVO_CLASS(TSignalModulatorList, TSignalList)
  explicit TSignalModulatorList(TComponent* AOwner) : TSignalList(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSignalModulatorList>& P) { DeclareListInputs(P); }
  TKalComponent* CreateItem() override;
  TSignalModulator* GetItems(int Index) const { return static_cast<TSignalModulator*>(Items(Index)); }
};

class TSignalBandpassList : public TSignalList {
  KALVO_CLASS(TSignalBandpassList, TSignalList)
  explicit TSignalBandpassList(TComponent* AOwner) : TSignalList(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSignalBandpassList>& P) { DeclareListInputs(P); }
  TKalComponent* CreateItem() override;
  TSignalBandpass* GetItems(int Index) const { return static_cast<TSignalBandpass*>(Items(Index)); }
};

/// Its items take their inputs from Inputs, or all from Input.
class TSignalEnvelopeDetectorList : public TSignalList {
  KALVO_CLASS(TSignalEnvelopeDetectorList, TSignalList)
  explicit TSignalEnvelopeDetectorList(TComponent* AOwner) : TSignalList(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSignalEnvelopeDetectorList>& P) { DeclareListInputs(P, true); }
  TKalComponent* CreateItem() override;
  TSignalEnvelopeDetector* GetItems(int Index) const { return static_cast<TSignalEnvelopeDetector*>(Items(Index)); }
};

}  // namespace kalvo
