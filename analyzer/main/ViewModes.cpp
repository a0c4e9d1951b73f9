#include "analyzer/main/ViewModes.h"

namespace kalvo {

const std::vector<TViewModeSpec>& ViewModeSpecs() {
  static const std::vector<TViewModeSpec> specs = {
      {vmTimeSignal, "DisplaySignalAction", true, " - Time signal analysis", vcDualChannel, 0, vcpDisable,
       vsShownUnchecked},
      {vmFrequencySpectrum, "DisplaySpectrumAction", true, " - Frequency analysis", vcDualChannel, 0, vcpDisable,
       vsShownUnchecked},
      {vmSignalAndSpectrum, "DisplaySignalAndFrequencyAction", true, " - Frequency and Time signal analysis",
       vcDualChannel, 0, vcpDisable, vsShownUnchecked},
      {vmAveragedSpectrum, "AveragedSpectrumAction", false, " - Averaged frequency analysis", vcDualChannel, 1,
       vcpEnable, vsShownUnchecked},
      {vmWaterfall, "WaterfallAction", true, " - Waterfall", vcSpectrogram, 1, vcpEnable, vsHidden},
      {vmSpectrogram, "SpectrogramAction", true, " - Spectrogram", vcSpectrogram, 1, vcpEnable, vsHidden},
      {vmSpectrogramAnalysis, "SpectrogramAnalysisAction", true, " - Spectrogram analysis", vcSpectrogram, 1,
       vcpEnable, vsHidden},
      {vmSpectrogramSurface, "SpectrogramSurfaceAction", true, " - Spectrogram surface analysis", vcSpectrogram, 1,
       vcpEnable, vsHidden},
      {vmOrbital, "OrbitalAnalysisAction", true, " - Orbital X-Y chart analysis", vcOrbital, 0, vcpUnchanged,
       vsMenuHidden},
      {vmCrossSpectrum, "CrossSpectralAction", true, " - Cross spectral analysis", vcCrossSpectrum, 1, vcpEnable,
       vsShownUnchecked},
      {vmSimpleFilter, "PlainAndSimpleDFAction", true, " - Basic digital filter designer", vcSimpleFilter, 0,
       vcpUnchanged, vsMenuHidden},
      {vmSignalGenerator, "SignalGeneratorAnaAction", false, nullptr, vcSignalGenerator, 0, vcpEnable,
       vsMenuHidden},
  };
  return specs;
}

const TViewModeSpec* FindViewMode(TViewMode Mode) {
  for (const TViewModeSpec& s : ViewModeSpecs())
    if (s.Mode == Mode) return &s;
  return nullptr;
}

}  // namespace kalvo
