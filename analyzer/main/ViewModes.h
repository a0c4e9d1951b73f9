// The view modes of the main form, one row per view: its number, its action and captions, the
// chart form that shows it, the holder list that feeds it, what "Compute..." runs in it, the
// pages the spectrum analyzer editor shows and the charts the series actions act on. The main
// form reads the rows; what differs between the chart forms is in their virtuals.
#pragma once

#include <string>
#include <vector>

#include "analyzer/chartforms/ChartForm.h"
#include "analyzer/main/MainActions.h"

namespace kalvo {

/// Which chart form shows a view.
enum TViewChartForm { vcDualChannel, vcSpectrogram, vcOrbital, vcCrossSpectrum, vcSimpleFilter, vcSignalGenerator };
inline constexpr int kViewChartFormCount = 6;
/// Whether a view enables "Compute...".
enum TViewCompute {
  vcpDisable,    ///< disabled
  vcpEnable,     ///< enabled; zoom and scroll disables it again
  vcpUnchanged,  ///< left as the navigation mode set it
  vcpAlways,     ///< enabled in every navigation mode
};
/// What "Compute..." runs in a view.
enum TViewComputeRun {
  crNone,             ///< nothing ("Compute..." is disabled)
  crAveragedSpectrum, ///< the averaged spectrum of the selection
  crSpectrogram,      ///< the spectrogram holder over the selection
  crCrossSpectrum,    ///< the cross spectrum of the selection
  crDigitalFilter,    ///< the digital filter of the Processing menu
  crSignalGenerator,  ///< the signal generator of the Processing menu
};
/// Which holder list feeds a view's charts with a slot's analyses.
enum TViewFeed {
  vfNone,              ///< the form has its own (the signal generator)
  vfSignal,            ///< the demultiplexed signals, read at once; spectra taken as they are
  vfSignalAndSpectrum, ///< the demultiplexed signals and their spectra, read at once
  vfAveraged,          ///< the averaged spectra, computed by "Compute..."
  vfCrossSpectrum,     ///< the cross spectra, computed by "Compute..."
  vfSpectrogram,       ///< the spectrogram holder, computed by "Compute..."
  vfOrbital,           ///< the orbital form's own slot signals, read at once
  vfFilterInput,       ///< the selected slot's demultiplexed signal is the designer's input
};
/// What the spectrum analyzer editor edits in a view.
enum TViewEditor {
  veSelected,     ///< the analyzer of the selected slot as the editor holds it
  veSpectrogram,  ///< the spectrogram holder's analyzers, averaging page only
  veSpectrum,     ///< the spectrum analyzers, every page
  veAveraged,     ///< the averaged spectra, measurement and band pages
  veCross,        ///< the cross spectrum analyzer's own editor
  veGenerator,    ///< the generator form's analyzer
};
/// What a view does with the "&Display" menu and the chart series actions.
enum TViewSeries {
  vsShownUnchecked,  ///< menu shown, actions shown and unchecked
  vsHidden,          ///< menu and actions hidden
  vsMenuHidden,      ///< menu hidden, actions left as they are
};

struct TViewModeSpec {
  TViewMode Mode;
  TActionId Action;          ///< the view's action of check group 5
  const char* ActionCaption; ///< its caption in the "&Analysis" menu
  bool ActionVisible;
  bool ChecksAction;         ///< the view checks its action itself
  const char* CaptionSuffix; ///< appended to the window caption; nullptr: the caption stays
  TViewChartForm Form;
  TViewFeed Feed;
  int NavigationMode;        ///< -1: unchanged
  TViewCompute Compute;
  TViewComputeRun ComputeRun;
  TViewEditor Editor;
  TViewSeries Series;
  int UpperChart;            ///< the form's chart the upper series action acts on; -1 none
  int LowerChart;            ///< the form's chart the lower series action acts on; -1 none
  /// The view's name as its panel shows it.
  std::string Name() const { return ViewModeName(Mode); }
};

/// The twelve views, in the order of their numbers.
const std::vector<TViewModeSpec>& ViewModeSpecs();
/// The view of a number; nullptr for an unused number.
const TViewModeSpec* FindViewMode(TViewMode Mode);
/// The view whose action is Action; nullptr when none.
const TViewModeSpec* FindViewModeByAction(TActionId Action);
/// The view is one of the spectrogram form's.
bool IsSpectrogramView(TViewMode Mode);

}  // namespace kalvo
