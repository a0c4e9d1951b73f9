// The set-up pages of the signal series and the chart tools, as the chart editor shows them:
// "Signal Point" series, spectrum and signal mark tools, axis scale and colour band. Each is
// created by its class name (RegisterEditorForms) and edits the object SetEdited gives it.
#pragma once

#include "visual/forms/ChartEditorPage.h"

class QTabWidget;

namespace kalvo {

class TColorButton;
class TKalFloatEdit;

/// The page of a TSignalDiscreteSeries: colours, stem origin, stem line and point marker.
class TSignalDiscreteSeriesEditor : public TChartEditorPage {
public:
  TSignalDiscreteSeriesEditor();

protected:
  void ReadEdited() override;

private:
  QCheckBox *FColorEach, *FUseOrigin;
  TColorButton* FColor;
  TKalFloatEdit *FOrigin, *FPointerSize;
  QComboBox* FPointerStyle;
};

/// The page of a TSpectrumMarkTool: what is marked and how, the texts, the mouse, and the series
/// of the confidence limits.
class TSpectrumMarkToolEditor : public TChartEditorPage {
public:
  TSpectrumMarkToolEditor();
  QTabWidget* PageControl() const { return FPages; }

protected:
  void ReadEdited() override;

private:
  QTabWidget* FPages;
  QComboBox *FSpectrumBox, *FMarkSeriesBox, *FMarkModeBox, *FMarkTypeBox, *FUpperLimitBox, *FLowerLimitBox;
  QCheckBox *FActiveBox, *FLabelHeadersBox, *FDoubleClickClear, *FFilterBox, *FPeakZoomBandBox, *FConfidenceBox;
  QLineEdit *FAmplitudeEdit, *FPhaseEdit, *FFrequencyEdit;
};

/// The page of a TSignalMarkTool: the signal, the mark series and mode, the texts.
class TSignalMarkToolEditor : public TChartEditorPage {
public:
  TSignalMarkToolEditor();
  QTabWidget* PageControl() const { return FPages; }

protected:
  void ReadEdited() override;

private:
  QTabWidget* FPages;
  QComboBox *FSpectrumBox, *FMarkSeriesBox, *FMarkModeBox;
  QCheckBox *FActiveBox, *FClearMarksDblClickBox;
  QLineEdit *FAmplitudeEdit, *FTimeEdit;
};

/// The page of a TAxisScaleTool: the axis, its scale mode and margins, its automatic ends.
class TAxisScaleToolEditor : public TChartEditorPage {
public:
  TAxisScaleToolEditor();

protected:
  void ReadEdited() override;

private:
  void ShowAxisFlags();
  QComboBox *FAxisBox, *FScaleModeBox;
  TKalFloatEdit *FUpperMargin, *FLowerMargin;
  QCheckBox *FAutoMinBox, *FAutoMaxBox, *FIsSpectrum;
};

/// The page of a TSignalColorBandTool: the four values and their edges, the fill and layering.
class TSignalColorBandToolEditor : public TChartEditorPage {
public:
  TSignalColorBandToolEditor();
  QTabWidget* PageControl() const { return FPages; }

protected:
  void ReadEdited() override;

private:
  QTabWidget* FPages;
  QLineEdit* FValues[4];
  QCheckBox* FResize[4];
  TKalFloatEdit* FTransparency;
  QCheckBox *FDrawBehind, *FBeforeAxes;
  QComboBox* FCursorBox;
  TColorButton* FColor;
};

}  // namespace kalvo
