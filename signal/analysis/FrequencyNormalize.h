// Normalisation of a spectrum to a chosen peak: the frequency axis in multiples of the peak's
// frequency, or the amplitudes as fractions of the peak's amplitude.
#pragma once

#include "numeric/Kalvo.h"

namespace kalvo {

class TSpectrum;

/// Which peak a normalisation follows.
KALVO_ENUM(TNormTracing, otNone, otFirstPeak, otNthPeak, otLargest)

/// Normalisation of a spectrum's amplitudes: the owner's amplitudes and marks divided by the
/// normaliser while active.
class TNormalizedAmplt : public TPersistent {
  KALVO_CLASS(TNormalizedAmplt, TPersistent)
  explicit TNormalizedAmplt(TSpectrum* AOwner = nullptr) : FOwner(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TNormalizedAmplt>& P);
  TPersistent* GetOwner() override;

  TNormTracing Tracing() const { return FTracing; }
  void SetTracing(TNormTracing Value) { FTracing = Value; }
  int PeakNumber() const { return FPeakNumber; }
  /// Below 1 becomes 1.
  void SetPeakNumber(int Value) { FPeakNumber = Value < 1 ? 1 : Value; }
  bool Active() const { return FActive; }
  /// Activating applies the pending normaliser, deactivating takes the applied one back.
  void SetActive(bool Value);
  /// Stores X as the pending normaliser (re-applied when active); X <= 0 is ignored.
  void SetNormalizer(TSample X);
  /// The normaliser that applies next.
  TSample PendingNormalizer() const { return FPending; }
  /// The normaliser in use (1 while inactive).
  TSample Normalizer() const { return FApplied; }
  /// Derives the normaliser from the owner's marks by Tracing.
  void Update();
  /// Copies the active flag, the pending normaliser, Tracing and PeakNumber.
  void CopySettings(const TNormalizedAmplt& Source);

protected:
  /// Divides (Apply) or multiplies the owner's values by N.
  virtual void ApplyTo(TSample N, bool Apply);
  /// The value of a mark that the normaliser follows.
  virtual TSample MarkValue(int Index) const;
  /// The normaliser when the followed mark does not exist.
  virtual TSample Fallback() const { return 1; }

  TSpectrum* FOwner;
  TNormTracing FTracing = otNone;
  int FPeakNumber = 1;
  bool FActive = false;
  TSample FPending = 1;
  TSample FApplied = 1;
};

/// Normalisation of a spectrum's frequency axis; keeps the sampling frequency and bin spacing of
/// the last spectrum.
class TNormalizedFreq : public TNormalizedAmplt {
  KALVO_CLASS(TNormalizedFreq, TNormalizedAmplt)
  explicit TNormalizedFreq(TSpectrum* AOwner = nullptr) : TNormalizedAmplt(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TNormalizedFreq>& P);

  TSample DefaultFS() const { return FDefaultFS; }
  void SetDefaultFS(TSample Value) { FDefaultFS = Value; }
  TSample DefaultHzRes() const { return FDefaultHzRes; }
  void SetDefaultHzRes(TSample Value) { FDefaultHzRes = Value; }

protected:
  void ApplyTo(TSample N, bool Apply) override;
  TSample MarkValue(int Index) const override;
  TSample Fallback() const override { return FDefaultFS; }

private:
  TSample FDefaultFS = 0;
  TSample FDefaultHzRes = 0;
};

}  // namespace kalvo
