/*
 * Carries a tool-bar choice to the spectra and tools of a chart, and reads the chart's state back
 * into the combo boxes. The setters walk the chart's items, change those whose source is of a
 * fitting analyzer class and let them recompute; a change of display then also empties the marks
 * and informs the axis scale tools. The Show routines look only at the first spectrum or the first
 * matching tool and take it to stand for the whole chart. No state is kept here, and a null chart
 * or one of another kind simply makes a call do nothing or return null.
 */
#include "analyzer/chartforms/ChartHelpers.h"

#include <QComboBox>

#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/analysis/FrequencyPeaks.h"
#include "visual/chart/series/PointSeries.h"

namespace kalvo {

namespace {

// A null chart gives null like a missing tool, so callers need to test only the result.
template <class T> T* FirstTool(TChart* Chart) {
  if (!Chart) return nullptr;
  for (int i = 0; i < Chart->ToolCount(); ++i)
    if (auto* t = dynamic_cast<T*>(Chart->Tools(i))) return t;
  return nullptr;
}

// Zero for a null chart or one that is not a spectrum chart, which leaves the loops below with
// nothing to visit.
int ItemCount(TChart* Chart) {
  auto* c = dynamic_cast<TSpectrumChart*>(Chart);
  return c ? c->GetSpectrums()->Count() : 0;
}

// Fn(spectrum, item index) for every item that has a spectrum, in item order.
template <class F> void ForEachSpectrum(TChart* Chart, F Fn) {
  for (int i = 0; i < ItemCount(Chart); ++i)
    if (TSpectrum* s = GetChartSpectrum(Chart, i)) Fn(*s, i);
}

TSpectrum* FirstSpectrum(TChart* Chart) {
  for (int i = 0; i < ItemCount(Chart); ++i)
    if (TSpectrum* s = GetChartSpectrum(Chart, i)) return s;
  return nullptr;
}

// Null for a spectrum that is not a static analyzer; the normalisation code skips such spectra.
TSpectrumPeaksAnalyzer* PeaksOf(TSpectrum& S) {
  auto* a = dynamic_cast<TStaticSpectrumAnalyzer*>(&S);
  return a ? a->Peaks() : nullptr;
}

// The marks shown are stale once the display changes: the first spectrum mark tool with a mark
// series has that series emptied.
void ClearChartMarks(TChart* Chart) {
  for (int i = 0; Chart && i < Chart->ToolCount(); ++i)
    if (auto* t = dynamic_cast<TSpectrumMarkTool*>(Chart->Tools(i)); t && t->MarkSeries()) {
      t->MarkSeries()->Clear();
      return;
    }
}

// Qt signals a changed index here just as it does after a user's choice, so a handler connected to
// the box may run. A form without the box passes null.
void SetBoxIndex(QComboBox* Box, int Index) {
  if (Box) Box->setCurrentIndex(Index);
}

// Shared part of the two normalisation switches: Of picks the normaliser of a spectrum.
template <class Of> TSpectrum* SetNormalization(TChart* Chart, int ItemIndex, bool Active, Of NormalizerOf) {
  TSpectrum* s = GetChartSpectrum(Chart, ItemIndex);
  if (!s) return nullptr;
  TSpectrumPeaksAnalyzer* peaks = PeaksOf(*s);
  // A spectrum without peaks is still returned, but neither it nor the others are switched.
  if (!peaks) return s;
  TNormalizedAmplt* n = NormalizerOf(*peaks);
  // The peak to follow has to be chosen before Update, which works from it; a choice made earlier
  // is kept.
  if (Active && n->Tracing() == otNone) n->SetTracing(otFirstPeak);
  n->Update();
  n->SetActive(Active);
  s->NotifyConsumers();
  // Read after Update, so that the other spectra get the new value. They take it as a fixed number
  // instead of working out their own, which keeps all curves on one common scale.
  const TSample value = n->PendingNormalizer();
  ForEachSpectrum(Chart, [&](TSpectrum& other, int i) {
    TSpectrumPeaksAnalyzer* p = PeaksOf(other);
    // Two items may share one source; the pointer test keeps the leading spectrum from being
    // handled again through its second item.
    if (i == ItemIndex || &other == s || !p) return;
    NormalizerOf(*p)->SetNormalizer(value);
    NormalizerOf(*p)->SetActive(Active);
    other.NotifyConsumers();
  });
  return s;
}

template <class Tool> void AttachMarkTool(TChart* Chart, int ItemIndex, TConnectorsCollection* Items) {
  Tool* tool = FirstTool<Tool>(Chart);
  if (ItemIndex < 0 || !tool || !Items) return;
  TChartSeries* series = nullptr;
  // An index past the end leaves series null: with two items, index 2 detaches the tool and turns
  // its cursor off, whereas a negative index leaves the tool as it is.
  if (ItemIndex < Items->Count()) series = static_cast<TDSPTeeItem*>(Items->Items(ItemIndex))->Series();
  tool->SetSeries(series);
  if (!series || !series->Active()) tool->SetCursorActive(false);
}

}  // namespace

TSpectrum* GetChartSpectrum(TChart* Chart, int ItemIndex) {
  auto* c = dynamic_cast<TSpectrumChart*>(Chart);
  if (!c || ItemIndex < 0 || ItemIndex >= c->GetSpectrums()->Count()) return nullptr;
  // Also null when the item has no source or its source is not a spectrum.
  return dynamic_cast<TSpectrum*>(c->GetSpectrums()->GetItem(ItemIndex)->Source());
}

// Works like the two switches below but refreshes both normalisers at once and leaves their active
// states alone, so a normalisation that is off stays off with a current value.
TSpectrum* UpdateNormalization(TChart* Chart, int ItemIndex) {
  TSpectrum* s = GetChartSpectrum(Chart, ItemIndex);
  if (!s) return nullptr;
  TSpectrumPeaksAnalyzer* peaks = PeaksOf(*s);
  if (!peaks) return s;
  peaks->NormalizedFreq()->Update();
  peaks->NormalizedAmplt()->Update();
  s->NotifyConsumers();
  const TSample freq = peaks->NormalizedFreq()->PendingNormalizer();
  const TSample amplt = peaks->NormalizedAmplt()->PendingNormalizer();
  ForEachSpectrum(Chart, [&](TSpectrum& other, int i) {
    TSpectrumPeaksAnalyzer* p = PeaksOf(other);
    if (i == ItemIndex || &other == s || !p) return;
    p->NormalizedFreq()->SetNormalizer(freq);
    p->NormalizedAmplt()->SetNormalizer(amplt);
    other.NotifyConsumers();
  });
  return s;
}

TSpectrum* SetFreqNormalization(TChart* Chart, int ItemIndex, bool Active) {
  // The spelled-out return type hands over the frequency normaliser as a TNormalizedAmplt, the
  // type the shared routine works with.
  return SetNormalization(Chart, ItemIndex, Active,
                          [](TSpectrumPeaksAnalyzer& P) -> TNormalizedAmplt* { return P.NormalizedFreq(); });
}

TSpectrum* SetAmpltNormalization(TChart* Chart, int ItemIndex, bool Active) {
  return SetNormalization(Chart, ItemIndex, Active, [](TSpectrumPeaksAnalyzer& P) { return P.NormalizedAmplt(); });
}

void TellAxisScaleTools(TChart* Chart, bool DataIsSpectrum) {
  for (int i = 0; Chart && i < Chart->ToolCount(); ++i)
    if (auto* t = dynamic_cast<TAxisScaleTool*>(Chart->Tools(i))) {
      t->SetDataIsSpectrum(DataIsSpectrum);
      // The held range was gathered from the data shown before and would otherwise go on
      // stretching the axis for the new ones.
      if (t->AxisScaleMode() == amPeakHold) t->ResetPeakHold();
    }
}

// Padding is only ever raised: 4 becomes 16, 32 stays, and a later return to type 0 keeps the 16.
// A type outside 0 to 3 still turns the chart to phase and updates the spectra, but leaves their
// phase mode as it was.
void SetPhaseDisplay(TChart* Chart, int PhaseType) {
  if (auto* c = dynamic_cast<TSpectrumChart*>(Chart)) c->SetSpectrumPart(sppPhase);
  ForEachSpectrum(Chart, [&](TSpectrum& s, int) {
    auto* a = dynamic_cast<TSpectrumAnalyzer*>(&s);
    // Types 0 and 1 share pm360 and differ only in the unwrap flag, which ShowPhaseType reads to
    // tell them apart. The delay types leave that flag untouched.
    switch (PhaseType) {
      case 0:
        s.SetPhaseMode(pm360);
        if (a) a->SetUnwrapPhase(false);
        break;
      case 1:
        s.SetPhaseMode(pm360);
        if (a) {
          a->SetUnwrapPhase(true);
          a->SetRunningPhase(dynamic_cast<TCrossSpectrumAnalyzer*>(a) ? rpDefault : rpConstPhase);
        }
        break;
      case 2: s.SetPhaseMode(pmPhaseDelay); break;
      case 3: s.SetPhaseMode(pmGroupDelay); break;
      default: break;
    }
    // Unwrapping and delays need a finely sampled phase.
    if (PhaseType >= 1 && PhaseType <= 3 && s.ZeroPadding() < 16) s.SetZeroPadding(16);
    s.Update();
  });
  ClearChartMarks(Chart);
  TellAxisScaleTools(Chart, false);
}

void SetAmplitudeDisplay(TChart* Chart, TSpectrumType SpectrumType) {
  if (auto* c = dynamic_cast<TSpectrumChart*>(Chart)) c->SetSpectrumPart(sppAmplt);
  ForEachSpectrum(Chart, [&](TSpectrum& s, int) {
    auto* a = dynamic_cast<TCustomSpectrumAnalyzer*>(&s);
    // Spectra already of this type are not recomputed; the marks and axis tools are still handled
    // below, since the chart may have come from the phase display.
    if (!a || a->SpectrumType() == SpectrumType) return;
    a->SetSpectrumType(SpectrumType);
    a->Update();
  });
  ClearChartMarks(Chart);
  TellAxisScaleTools(Chart, true);
}

void SetCrossTransform(TChart* Chart, TCrossTransform Transform) {
  ForEachSpectrum(Chart, [&](TSpectrum& s, int) {
    auto* a = dynamic_cast<TCrossSpectrumAnalyzer*>(&s);
    if (!a || a->CrossAnalyzer()->Transform() == Transform) return;
    a->CrossAnalyzer()->SetTransform(Transform);
    a->Update();
  });
  ClearChartMarks(Chart);
  auto* c = dynamic_cast<TSpectrumChart*>(Chart);
  // The transform can change in either display, so the axis tools are told the part now shown
  // instead of a fixed one.
  if (c) TellAxisScaleTools(Chart, c->SpectrumPart() == sppAmplt);
}

void SetLogSpan(TChart* Chart, int SpanIndex) {
  // Checked before the cast to TLogSpan; this also drops the -1 that a combo box without a
  // selection gives.
  if (SpanIndex < ls30 || SpanIndex > ls350) return;
  ForEachSpectrum(Chart, [&](TSpectrum& s, int) {
    auto* a = dynamic_cast<TCustomSpectrumAnalyzer*>(&s);
    if (!a) return;
    a->SetLogSpan(static_cast<TLogSpan>(SpanIndex));
    // Only a TSpectrumAnalyzer is recalculated here; other analyzers just receive the span.
    if (auto* sa = dynamic_cast<TSpectrumAnalyzer*>(a)) sa->Recalculate();
  });
}

void SetSpectrumMarkType(TChart* Chart, int Value) {
  // Value is a plain box index, so one outside the enumeration is ignored and the tool keeps its
  // type. The two mode setters below do the same.
  if (auto* t = FindSpectrumMarkTool(Chart); t && Value >= mtAmplt && Value <= mtAmpltPhase)
    t->SetMarkType(static_cast<TSpectrumMarkType>(Value));
}

void SetPeakMarkMode(TChart* Chart, int Value) {
  if (auto* t = FindSpectrumMarkTool(Chart); t && Value >= mmSingle && Value <= mmFreeStyle)
    t->SetMarkMode(static_cast<TSpectrumMarkMode>(Value));
}

void SetSignalMarkMode(TChart* Chart, int Value) {
  if (auto* t = FindSignalMarkTool(Chart); t && Value >= tmMaximum && Value <= tmFreeStyle)
    t->SetMarkMode(static_cast<TSignalMarkMode>(Value));
}

TSpectrumMarkTool* FindSpectrumMarkTool(TChart* Chart) { return FirstTool<TSpectrumMarkTool>(Chart); }
TSignalMarkTool* FindSignalMarkTool(TChart* Chart) { return FirstTool<TSignalMarkTool>(Chart); }
TSignalColorBandTool* FindColorBandTool(TChart* Chart) { return FirstTool<TSignalColorBandTool>(Chart); }

// FirstTool would stop at the first colour line whatever its axis; this search passes over lines
// on other axes.
TColorLineTool* FindColorLineTool(TChart* Chart, TAxisSide Axis) {
  if (!Chart) return nullptr;
  for (int i = 0; i < Chart->ToolCount(); ++i)
    if (auto* t = dynamic_cast<TColorLineTool*>(Chart->Tools(i)); t && t->Axis() == Axis) return t;
  return nullptr;
}

void AttachSpectrumMarkTool(TChart* Chart, int ItemIndex) {
  auto* c = dynamic_cast<TSpectrumChart*>(Chart);
  AttachMarkTool<TSpectrumMarkTool>(Chart, ItemIndex, c ? c->GetSpectrums() : nullptr);
}

void AttachSignalMarkTool(TChart* Chart, int ItemIndex) {
  auto* c = dynamic_cast<TSignalChart*>(Chart);
  AttachMarkTool<TSignalMarkTool>(Chart, ItemIndex, c ? c->GetSignals() : nullptr);
}

// One call serves one tool. A second call picks the same point series again and gives it to the
// next cursor mark tool still without one.
void AttachMarkSeries(TChart* Chart) {
  if (!Chart) return;
  TPointSeries* points = nullptr;
  for (int i = 0; i < Chart->SeriesCount() && !points; ++i) points = dynamic_cast<TPointSeries*>(Chart->Series(i));
  if (!points) return;
  for (int i = 0; i < Chart->ToolCount(); ++i)
    if (auto* t = dynamic_cast<TCursorMarkTool*>(Chart->Tools(i)); t && !t->MarkSeries()) {
      t->SetMarkSeries(points);
      return;
    }
}

void ShowLogSpan(TChart* Chart, QComboBox* Box) {
  // The enumeration value is used directly as the box position, so the box entries must keep the
  // order of TLogSpan.
  if (auto* a = dynamic_cast<TCustomSpectrumAnalyzer*>(FirstSpectrum(Chart))) SetBoxIndex(Box, a->LogSpan());
}

void ShowSpectrumType(TChart* Chart, QComboBox* Box) {
  if (auto* a = dynamic_cast<TCustomSpectrumAnalyzer*>(FirstSpectrum(Chart))) SetBoxIndex(Box, a->SpectrumType());
}

void ShowPhaseType(TChart* Chart, QComboBox* Box) {
  TSpectrum* s = FirstSpectrum(Chart);
  if (!s) return;
  auto* a = dynamic_cast<TSpectrumAnalyzer*>(s);
  switch (s->PhaseMode()) {
    // An unwrapped spectrum gives 5 + 1 = 6. One that is not a TSpectrumAnalyzer has no unwrap
    // flag and shows as wrapped, 5.
    case pm360: SetBoxIndex(Box, FirstPhaseTypeIndex + (a && a->UnwrapPhase() ? 1 : 0)); break;
    case pmPhaseDelay: SetBoxIndex(Box, FirstPhaseTypeIndex + 2); break;
    case pmGroupDelay: SetBoxIndex(Box, FirstPhaseTypeIndex + 3); break;
    default: break;  // pmIgnore: the box stays
  }
}

void ShowCrossTransform(TChart* Chart, QComboBox* Box) {
  // If the first spectrum is no cross-spectrum analyzer the box stays as it is, even when a later
  // item has one.
  if (auto* a = dynamic_cast<TCrossSpectrumAnalyzer*>(FirstSpectrum(Chart)))
    SetBoxIndex(Box, a->CrossAnalyzer()->Transform());
}

void ShowPeakMarkMode(TChart* Chart, QComboBox* Box) {
  if (auto* t = FindSpectrumMarkTool(Chart)) SetBoxIndex(Box, t->MarkMode());
}

void ShowSpectrumMarkType(TChart* Chart, QComboBox* Box) {
  if (auto* t = FindSpectrumMarkTool(Chart)) SetBoxIndex(Box, t->MarkType());
}

void ShowSignalMarkMode(TChart* Chart, QComboBox* Box) {
  if (auto* t = FindSignalMarkTool(Chart)) SetBoxIndex(Box, t->MarkMode());
}

}  // namespace kalvo
