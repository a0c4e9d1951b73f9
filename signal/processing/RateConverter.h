// Rate conversion of a single-channel signal by any real factor between 2^-20 and 2^20: a chain
// of a two-times pre-interpolator, the band-limited interpolator, a power-of-two interpolator or
// decimator, chosen per factor.
#pragma once

#include <memory>

#include "signal/processing/Multirate.h"

namespace kalvo {

/// Converts the sampling rate of its input by Factor.
class TSignalRateConverter : public TSignal {
  KALVO_CLASS(TSignalRateConverter, TSignal)

  explicit TSignalRateConverter(TComponent* AOwner);
  ~TSignalRateConverter() override;
  static void DeclareProperties(TPropertyBuilder<TSignalRateConverter>& P);

  /// Resets the inner parts; the chain is rebuilt at the next update.
  void Reset() override;
  TPipeState InternalUpdate() override;
  /// Chooses the chain for Factor and sets up its parts.
  virtual void Initialize();
  /// Keep only the lower half of the output band (the input is a complex baseband signal).
  virtual void SetHalfBand(bool Value);
  /// 0 becomes 1; negative values and factors beyond 2^±20 raise.
  virtual void SetFactor(float Value);
  /// Group delay of the chain in output samples (initialises when needed).
  double GetDelay();

  float Factor() const { return FFactor; }
  bool HalfBand() const { return FHalfBand; }
  float Ripple() const { return FRipple; }
  /// Clamped to [1e-12, 0.1].
  void SetRipple(float Value);
  float TransBW() const { return FTransBW; }
  /// Clamped to [1.192093e-7, 1].
  void SetTransBW(float Value);
  float ScaleFactor() const { return FScaleFactor; }
  /// 0 is stored as 1.
  void SetScaleFactor(float Value);
  bool AudioSignal() const { return FAudioSignal; }
  /// Also the inner decimator's and interpolators'.
  void SetAudioSignal(bool Value);
  bool Initialized() const { return FInitialized; }

  TSignalDecimator* Decimator() const { return FDecimator.get(); }
  TSignalInterpolator* Interpolator() const { return FInterpolator.get(); }
  TSignalInterpolator* PreInterpolator() const { return FPreInterpolator.get(); }
  TBandlimitedInterpolator* Bandlimited() const { return FBandlimited.get(); }

protected:
  /// The chain the factor selects.
  enum TChain { chIdentity, chInterpolator, chPreBandlimitedMain, chPreBandlimited, chDecimator, chDecimatorBandlimited };

  /// Clears the initialised flag.
  void Changed() { FInitialized = false; }
  /// Not initialised, or the chain was linked to another input.
  bool NeedsInitialize() const { return !FInitialized || FLinkedInput != Input(); }
  /// Runs the chain on the input's data into Data.
  void RunChain();

  std::unique_ptr<TSignalDecimator> FDecimator;
  std::unique_ptr<TSignalInterpolator> FInterpolator;
  std::unique_ptr<TSignalInterpolator> FPreInterpolator;
  std::unique_ptr<TBandlimitedInterpolator> FBandlimited;
  TChain FChain = chIdentity;
  bool FHalfBand = false;
  double FDelay = 0;
  bool FInitialized = false;
  TSignal* FLinkedInput = nullptr;  // the input the chain was linked to
  float FFactor = 1;

private:
  float FRipple = 0.001f;
  float FTransBW = 0.1f;
  float FScaleFactor = 1;
  bool FAudioSignal = true;
};

/// Rate converter prepared for a range of factors; its update passes the input through.
class TSignalVariableRateConverter : public TSignalRateConverter {
  KALVO_CLASS(TSignalVariableRateConverter, TSignalRateConverter)

  explicit TSignalVariableRateConverter(TComponent* AOwner) : TSignalRateConverter(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSignalVariableRateConverter>& P);

  void Initialize() override;
  TPipeState InternalUpdate() override;

  float MinFactor() const { return FMinFactor; }
  void SetMinFactor(float Value) { FMinFactor = Value; }
  float MaxFactor() const { return FMaxFactor; }
  void SetMaxFactor(float Value) { FMaxFactor = Value; }

private:
  float FMinFactor = 0;
  float FMaxFactor = 0;
};

class TSignalRateConverterList : public TSignalList {
  KALVO_CLASS(TSignalRateConverterList, TSignalList)
  explicit TSignalRateConverterList(TComponent* AOwner) : TSignalList(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSignalRateConverterList>& P) { DeclareListInputs(P); }
  TKalComponent* CreateItem() override;
  TSignalRateConverter* GetItems(int Index) const { return static_cast<TSignalRateConverter*>(Items(Index)); }
};

class TSignalVariableRateConverterList : public TSignalList {
  KALVO_CLASS(TSignalVariableRateConverterList, TSignalList)
  explicit TSignalVariableRateConverterList(TComponent* AOwner) : TSignalList(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSignalVariableRateConverterList>& P) { DeclareListInputs(P); }
  TKalComponent* CreateItem() override;
  TSignalVariableRateConverter* GetItems(int Index) const {
    return static_cast<TSignalVariableRateConverter*>(Items(Index));
  }
};

}  // namespace kalvo
