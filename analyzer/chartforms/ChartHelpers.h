// Small routines the chart forms of both programs share: switching a spectrum chart between
// amplitude and phase displays, spectrum types, decibel spans and cross-spectrum transforms;
// normalising the spectra of a chart to the marks of one of them; finding, setting and attaching
// the mark tools; and copying a chart's state into the combo boxes of its tool bar.
//
// A chart's spectra are the sources of the items of a spectrum chart (items without one are
// skipped); "the first tool of a class" is the first tool of the chart's list of that class or
// a descendant.
#pragma once

#include "signal/analysis/CrossFrequencyAnalyzer.h"
#include "visual/chart/AnalysisChart.h"
#include "visual/chart/tools/ColorLineTool.h"
#include "visual/chart/tools/MarkTools.h"
#include "visual/chart/tools/ScaleTools.h"
#include "visual/chart/tools/SignalMarkTool.h"

class QComboBox;

namespace kalvo {

/// Combo-box position of the first phase entry of the spectrum-type boxes: 0-4 are the amplitude
/// types in TSpectrumType order, 5-8 phase, unwrapped phase, delay [s] and delay [samples].
constexpr int FirstPhaseTypeIndex = 5;

/// The item's Input, else Inputs[InputsItemIndex] when in range; nil for an index outside the
/// items or a chart that is not a spectrum chart.
TSpectrum* GetChartSpectrum(TChart* Chart, int ItemIndex);

/// Recomputes the frequency and amplitude normalisers of the item's spectrum from its marks and
/// gives every other spectrum of the chart the same values; returns the spectrum (nil: none).
TSpectrum* UpdateNormalization(TChart* Chart, int ItemIndex);
/// Switches the frequency normalisation of the item's spectrum (following the first peak when it
/// followed none) and of every other spectrum of the chart; returns the spectrum.
TSpectrum* SetFreqNormalization(TChart* Chart, int ItemIndex, bool Active);
/// The same for the amplitude normalisation.
TSpectrum* SetAmpltNormalization(TChart* Chart, int ItemIndex, bool Active);

/// The chart shows phase: type 0 wrapped, 1 unwrapped, 2 phase delay, 3 group delay (types 1-3
/// raise a zero padding below 16 to 16). Each spectrum updates; marks cleared, axis scale told
/// the data are no spectrum.
void SetPhaseDisplay(TChart* Chart, int PhaseType);
/// The chart shows amplitude of SpectrumType; spectra of another type change and update.
void SetAmplitudeDisplay(TChart* Chart, TSpectrumType SpectrumType);
/// Every cross-spectrum analyzer of the chart computes Transform.
void SetCrossTransform(TChart* Chart, TCrossTransform Transform);
/// The decibel span of every spectrum, each recalculated.
void SetLogSpan(TChart* Chart, int SpanIndex);
/// MarkType and MarkMode of the first spectrum mark tool; MarkMode of the first signal mark tool.
void SetSpectrumMarkType(TChart* Chart, int Value);
void SetPeakMarkMode(TChart* Chart, int Value);
void SetSignalMarkMode(TChart* Chart, int Value);

TSpectrumMarkTool* FindSpectrumMarkTool(TChart* Chart);
TSignalMarkTool* FindSignalMarkTool(TChart* Chart);
TSignalColorBandTool* FindColorBandTool(TChart* Chart);
/// The first colour line of the chart on Axis; nil when none.
TColorLineTool* FindColorLineTool(TChart* Chart, TAxisSide Axis);

/// The spectrum mark tool marks the item's series; a missing or inactive series turns its cursor
/// off. Nothing for an index below 0 or a chart without the tool.
void AttachSpectrumMarkTool(TChart* Chart, int ItemIndex);
/// The same on a signal chart's signal mark tool.
void AttachSignalMarkTool(TChart* Chart, int ItemIndex);
/// The chart's first point series becomes the mark series of the first cursor mark tool that has
/// none.
void AttachMarkSeries(TChart* Chart);

/// The boxes show the chart's state (nothing changes without the spectrum or tool looked at).
void ShowLogSpan(TChart* Chart, QComboBox* Box);
void ShowSpectrumType(TChart* Chart, QComboBox* Box);
/// 5 wrapped, 6 unwrapped, 7 phase delay, 8 group delay; pmIgnore leaves the box.
void ShowPhaseType(TChart* Chart, QComboBox* Box);
void ShowCrossTransform(TChart* Chart, QComboBox* Box);
void ShowPeakMarkMode(TChart* Chart, QComboBox* Box);
void ShowSpectrumMarkType(TChart* Chart, QComboBox* Box);
void ShowSignalMarkMode(TChart* Chart, QComboBox* Box);

/// Every axis scale tool of the chart, in tool order, takes DataIsSpectrum; one in peak-hold mode
/// forgets its held range.
void TellAxisScaleTools(TChart* Chart, bool DataIsSpectrum);

}  // namespace kalvo
