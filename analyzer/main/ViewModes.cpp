/*
 * Holds the fixed table that ties each view to its action, captions, chart form, feed and compute
 * rule, and answers lookups on it. The lookups scan the rows from the top and hand out pointers
 * into the table, so callers share the same constant rows. A number or action without a row gives
 * nullptr, which callers must check.
 */
#include "analyzer/main/ViewModes.h"

namespace kalvo {

// The rows are built on the first call and live until the program ends, so pointers to them stay
// valid. Values are matched to TViewModeSpec's fields by position: a field added or moved there
// must be added or moved in every row. Dual channel views differ in their chart pair, such as 0
// and 1 for the time signal but 2 and 3 for both spectrum views.
const std::vector<TViewModeSpec>& ViewModeSpecs() {
  using enum TActionId;
  // clang-format off
  static const std::vector<TViewModeSpec> specs = {
      {vmTimeSignal, DisplaySignalAction, "T&ime signals...", true, true, " - Time signal analysis",
       vcDualChannel, vfSignal, 0, vcpDisable, crNone, veSpectrogram, vsShownUnchecked, 0, 1},
      {vmFrequencySpectrum, DisplaySpectrumAction, "&Frequency spectrums...", true, true, " - Frequency analysis",
       vcDualChannel, vfSignalAndSpectrum, 0, vcpDisable, crNone, veSpectrum, vsShownUnchecked, 2, 3},
      {vmSignalAndSpectrum, DisplaySignalAndFrequencyAction, "&Time signal and frequency spectrum...", true, true,
       " - Frequency and Time signal analysis",
       vcDualChannel, vfSignalAndSpectrum, 0, vcpDisable, crNone, veSpectrum, vsShownUnchecked, 4, 5},
      {vmAveragedSpectrum, AveragedSpectrumAction, "&Averaged spectrums...", true, false,
       " - Averaged frequency analysis",
       vcDualChannel, vfAveraged, 1, vcpEnable, crAveragedSpectrum, veAveraged, vsShownUnchecked, 2, 3},
      {vmWaterfall, WaterfallAction, "Sp&ectrum waterfall", false, true, " - Waterfall",
       vcSpectrogram, vfSpectrogram, 1, vcpEnable, crSpectrogram, veSpectrogram, vsHidden, -1, -1},
      {vmSpectrogram, SpectrogramAction, "&Spectrogram...", true, true, " - Spectrogram",
       vcSpectrogram, vfSpectrogram, 1, vcpEnable, crSpectrogram, veSpectrogram, vsHidden, -1, -1},
      {vmSpectrogramAnalysis, SpectrogramAnalysisAction, "S&pectrogram analysis...", true, true,
       " - Spectrogram analysis",
       vcSpectrogram, vfSpectrogram, 1, vcpEnable, crSpectrogram, veSpectrogram, vsHidden, -1, -1},
      {vmSpectrogramSurface, SpectrogramSurfaceAction, "Sp&ectrogram surface", true, true,
       " - Spectrogram surface analysis",
       vcSpectrogram, vfSpectrogram, 1, vcpEnable, crSpectrogram, veSpectrogram, vsHidden, -1, -1},
      // The orbital form has one chart.
      {vmOrbital, OrbitalAnalysisAction, "Or&bital X-Y chart...", true, true, " - Orbital X-Y chart analysis",
       vcOrbital, vfOrbital, 0, vcpUnchanged, crNone, veSelected, vsMenuHidden, 0, -1},
      {vmCrossSpectrum, CrossSpectralAction, "Cr&oss spectral analysis...", true, true, " - Cross spectral analysis",
       vcCrossSpectrum, vfCrossSpectrum, 1, vcpEnable, crCrossSpectrum, veCross, vsShownUnchecked, 0, 1},
      {vmSimpleFilter, PlainAndSimpleDFAction, "&Simple filter...", true, true, " - Basic digital filter designer",
       vcSimpleFilter, vfFilterInput, 0, vcpUnchanged, crDigitalFilter, veSelected, vsMenuHidden, -1, -1},
      {vmSignalGenerator, SignalGeneratorAnaAction, "Si&gnal generator...", true, false, nullptr,
       vcSignalGenerator, vfNone, 0, vcpAlways, crSignalGenerator, veGenerator, vsMenuHidden, -1, -1},
  };
  // clang-format on
  return specs;
}

const TViewModeSpec* FindViewMode(TViewMode Mode) {
  // The loop variable must remain a reference, since its address is returned; a copy would be gone
  // after the return.
  for (const TViewModeSpec& s : ViewModeSpecs())
    if (s.Mode == Mode) return &s;
  return nullptr;
}

// Each action occurs in one row only, so the first match is the sole one.
const TViewModeSpec* FindViewModeByAction(TActionId Action) {
  for (const TViewModeSpec& s : ViewModeSpecs())
    if (s.Action == Action) return &s;
  return nullptr;
}

bool IsSpectrogramView(TViewMode Mode) {
  // An unused number finds no row and counts as no spectrogram view.
  const TViewModeSpec* v = FindViewMode(Mode);
  return v && v->Form == vcSpectrogram;
}

}  // namespace kalvo
