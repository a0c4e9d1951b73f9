/*
 * Scales a spectrum's amplitudes or frequency axis by a peak and can undo that scaling. Update
 * picks a mark by the tracing mode and hands its value to SetNormalizer, which goes through
 * SetActive to the virtual ApplyTo. FPending is the value to apply next and FApplied the one
 * already in the data, which deactivation multiplies back.
 */
#include "signal/analysis/FrequencyNormalize.h"

#include "signal/tools/FrequencyDomain.h"

namespace kalvo {

void TNormalizedAmplt::DeclareProperties(TPropertyBuilder<TNormalizedAmplt>& P) {
  P.Enum("Tracing", &TNormalizedAmplt::Tracing, &TNormalizedAmplt::SetTracing, otNone);
  P.Int("PeakNumber", &TNormalizedAmplt::PeakNumber, &TNormalizedAmplt::SetPeakNumber, 1);
  P.Bool("Active", &TNormalizedAmplt::Active, &TNormalizedAmplt::SetActive, false);
}

void TNormalizedFreq::DeclareProperties(TPropertyBuilder<TNormalizedFreq>& P) {
  P.Single("DefaultHzRes", &TNormalizedFreq::DefaultHzRes, &TNormalizedFreq::SetDefaultHzRes);
  P.Single("DefaultFS", &TNormalizedFreq::DefaultFS, &TNormalizedFreq::SetDefaultFS);
}

TPersistent* TNormalizedAmplt::GetOwner() { return FOwner; }

void TNormalizedAmplt::SetActive(bool Value) {
  if (Value == FActive) return;
  if (Value) {
    ApplyTo(FPending, true);
    FApplied = FPending;
  } else {
    ApplyTo(FApplied, false);
    FPending = 1;
    FApplied = 1;
  }
  FActive = Value;
}

void TNormalizedAmplt::SetNormalizer(TSample X) {
  if (!(X > 0) || X == FPending) return;
  if (FActive) {
    // The old scaling must come off first, and X is stored after that because deactivating resets
    // FPending to 1. An amplitude of 8 under normaliser 4 reads 2; changing to 2 restores 8, then
    // gives 4.
    SetActive(false);
    FPending = X;
    SetActive(true);
  } else {
    FPending = X;
  }
}

void TNormalizedAmplt::CopySettings(const TNormalizedAmplt& Source) {
  SetActive(false);
  FTracing = Source.FTracing;
  FPeakNumber = Source.FPeakNumber;
  FPending = Source.FPending;
  SetActive(Source.FActive);
}

void TNormalizedAmplt::ApplyTo(TSample N, bool Apply) {
  if (!FOwner || N == 1) return;
  const TSample f = Apply ? 1 / N : N;
  TMarkList& marks = FOwner->Marks();
  for (int i = 0; i < marks.Count(); ++i) marks.GetItems(i)->Amplt *= f;
  FOwner->Amplt()->Mul(f);
}

void TNormalizedFreq::ApplyTo(TSample N, bool Apply) {
  if (!FOwner) return;
  const TSample f = Apply ? 1 / N : N;
  TMarkList& marks = FOwner->Marks();
  for (int i = 0; i < marks.Count(); ++i) marks.GetItems(i)->Freq *= f;
  // The axis follows the sampling frequency: with 1000 and a normaliser of 50 it becomes 20, and a
  // mark at 100 becomes 2.
  FOwner->SetSamplingFrequency(Apply ? DefaultFS() / N : DefaultFS());
}

TSample TNormalizedAmplt::MarkValue(int Index) const { return FOwner->Marks().GetItems(Index)->Amplt; }

TSample TNormalizedFreq::MarkValue(int Index) const { return FOwner->Marks().GetItems(Index)->Freq; }

void TNormalizedAmplt::Update() {
  if (!FOwner || FTracing == otNone) return;
  TMarkList& marks = FOwner->Marks();
  const int n = marks.Count();
  TSample x = 0;
  switch (FTracing) {
    case otFirstPeak:
      if (n != 1) return;
      // Multiplying by FApplied returns a normalised mark to its original scale, so an unchanged
      // peak yields the same normaliser.
      x = MarkValue(0) * FApplied;
      break;
    case otNthPeak:
      x = FPeakNumber - 1 < n ? MarkValue(FPeakNumber - 1) * FApplied : Fallback();
      break;
    case otLargest:
      if (n == 0) {
        x = Fallback();
        break;
      }
      // Sorting puts the largest amplitude last; MarkValue must read it before the marks go back
      // to frequency order.
      marks.SortByAmplt();
      x = MarkValue(n - 1) * FApplied;
      marks.SortByFreq();
      break;
    default: return;
  }
  SetNormalizer(x);
}

}  // namespace kalvo
