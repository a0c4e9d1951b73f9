// The view modes of the main form: what each shows, how switching to it sets up the window.
#pragma once

#include <string>
#include <vector>

#include "analyzer/chartforms/ChartForm.h"

namespace kalvo {

/// Which chart form shows a view.
enum TViewChartForm { vcDualChannel, vcSpectrogram, vcOrbital, vcCrossSpectrum, vcSimpleFilter, vcSignalGenerator };
/// What a view does with "Compute...".
enum TViewCompute { vcpDisable, vcpEnable, vcpUnchanged };
/// What a view does with the "&Display" menu and the chart series actions.
enum TViewSeries {
  vsShownUnchecked,  ///< menu shown, actions shown and unchecked
  vsHidden,          ///< menu and actions hidden
  vsMenuHidden,      ///< menu hidden, actions left as they are
};

struct TViewModeSpec {
  TViewMode Mode;
  const char* Action;        ///< the view's action of check group 5
  bool ChecksAction;         ///< the view checks its action itself
  const char* CaptionSuffix; ///< appended to the window caption; nullptr: the caption stays
  TViewChartForm Form;
  int NavigationMode;        ///< -1: unchanged
  TViewCompute Compute;
  TViewSeries Series;
};

/// The twelve views, in the order of their numbers.
const std::vector<TViewModeSpec>& ViewModeSpecs();
/// The view of a number; nullptr for an unused number.
const TViewModeSpec* FindViewMode(TViewMode Mode);

}  // namespace kalvo
