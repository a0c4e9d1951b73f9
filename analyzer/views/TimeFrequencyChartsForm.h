// The spectrogram charts (views 4 to 7) of one slot's spectrogram, each view one page whose panel
// the host docks:
//   WaterfallTab      WaterfallPanel     4  the spectra over time as slices of a 3-D waterfall
//   PeriodogramTab    PeriodogramPanel   5  the spectrogram as a colour grid with its colour bar
//   PeriodogramExtTab PeriodogramPanel2  6  the grid with a frequency and a time line, the spectrum
//                                           at the time line, the amplitude over time at the
//                                           frequency line and peak traces
//   SurfaceTab        SurfacePanel       7  a time-frequency window of the grid as a 3-D surface
// One grid series (Series1) moves among the grids of views 5 to 7 as the view changes.
//
// Views 4 and 5, the grid series, its palettes and scaling are in TimeFrequencyChartsForm.cpp;
// what views 6 and 7 add (their tools and tool bars, the lines, traces and the surface) is in
// TimeFrequencyAnalysisView.cpp.
#pragma once

#include <QPointer>
#include <memory>
#include <string>

#include "analyzer/chartforms/ChartCommands.h"
#include "analyzer/chartforms/ChartForm.h"
#include "analyzer/chartforms/ChartHandling.h"
#include "analyzer/holders/SpectrogramSlices.h"
#include "visual/chart/tools/ScaleTools.h"

class QAction;
class QComboBox;
class QListWidget;
class QMenu;
class QScrollBar;
class QTabWidget;
class QTimer;
class QToolBar;
class QWidget;

namespace kalvo {

class TChart;
class TChartActionEditor;
class TChartEditor;
class TColorLineTool;
class TColorPalette;
class TComponent;
class TAddTraceForm;
class TKal;
class TKalFloatEdit;
class TKalGridSeries;
class TPlot3D;
class TSignal;
class TSignalChart;
class TSharpContrastAction;
class TSignalMarkTool;
class TSpectrogram;
class TSpectrogramPeakScaleAction;
class TSpectrogramList;
class TSpectrumChart;
class TSurfacePlotEditor;
class TSwapColorsAction;
class TTraceItem;
class TTraceList;

/// The palettes of the palette menus, in menu order.
enum TGridPalette { gpGrayscale, gpWhiteBlue, gpFire, gpRainbow };
/// The palette menus' captions, in TGridPalette order.
extern const char* const GridPaletteNames[4];
/// Sets Palette's colours to Choice: the rainbow settings reset first; "Grayscale" white to black,
/// "White - Blue" white to blue, both without a middle colour; "Fire" blue, yellow, red;
/// "Rainbow" rainbows from bottom to middle and from middle to top.
void ApplyGridPalette(TColorPalette& Palette, TGridPalette Choice);

/// Entries of the pixel resample boxes: "Default" (off), "Average", "Peak".
enum TPixelResampleChoice { prDefault, prAverage, prPeak };

class TSpectrogramChartsForm : public TChartForm {
public:
  /// The slices a waterfall holds at most.
  static constexpr int MaxSlices = 64;

  /// Builds the pages, charts, tools and tool bars; the slice count is 4, Series1's palette runs
  /// from white to blue in 1000 steps.
  TSpectrogramChartsForm();
  ~TSpectrogramChartsForm() override;

  // ---- The host's side ----
  /// Finds Series1 and the colour-bar series again (after a settings load), puts every panel back
  /// on its page and docks the panel of Mode into Host; the actions act on Mode's chart. Raises
  /// "Display type not supported!" for a mode other than 4 to 7 (after the series were found).
  void SetupView(TViewMode Mode, TViewHost& Host) override;
  /// The panel docked last (the base's empty panel before any view).
  QWidget* Panel() const override;
  std::string Caption() const override;
  /// Display type := Mode, the spectrogram := List's item of the selected slot (none without a
  /// list, a bound slot list or a selected slot), then the colour box and the charts refreshed.
  void ShowSpectrograms(TSpectrogramList* List, TViewMode Mode);
  /// The bound slot list's SelectedIndex; -1 without one.
  int GetSelectedSlotIndex() const;
  /// The chart of the display type: WaterfallChart (4), PeriodogramChart (5),
  /// PeriodogramChart2 (6), PeriodogramChart3 (7); raises "Display type not supported!".
  TChart* GetActiveChart() const;
  /// The six charts whose state the settings file keeps: 0 PeriodogramChart, 1 ColorScaleChart1,
  /// 2 PeriodogramChart2, 3 SpectrumChart, 4 SignalChart, 5 PeriodogramChart3.
  TChartHandling* ChartHandling() const { return FChartHandling.get(); }
  /// The first grid series of Chart; nil when none.
  static TKalGridSeries* GetGridSeries(TChart* Chart);

  // ---- State ----
  TViewMode DisplayType() const { return FDisplayType; }
  void SetDisplayType(TViewMode Value) { FDisplayType = Value; }
  /// The spectrogram shown (not owned); nil for none.
  TSpectrogram* Spectrogram() const { return FSpectrogram; }
  void SetSpectrogram(TSpectrogram* Value) { FSpectrogram = Value; }
  /// Waterfall slices kept at most.
  int SliceCount() const { return FSliceCount; }

  // ---- Views 4 and 5 ----
  /// Redraws what the display type shows.
  void RefreshCharts();
  /// The waterfall shows the spectrogram's spectra over time: min(slice count, spectra) slices,
  /// the newest spectrum in front (slice 0), the oldest at the back, the others spread evenly
  /// between them. A spectrogram without spectra empties it; nothing changes without one.
  void AddWaterfallSlice();
  /// The spectrum that slice Slice of Slices shows, of Spectra stored (oldest first).
  static int WaterfallSpectrumIndex(int Slice, int Slices, int Spectra);
  /// Grid := the amplitudes of Spectrogram (columns the spectra, oldest first; rows the bins);
  /// cleared without spectrogram or spectra.
  void ShowGrid(TSpectrogram* Spectrogram, TKalGridSeries* Grid);
  /// The grid series of PeriodogramChart2, else of PeriodogramChart3, else of PeriodogramChart.
  TKalGridSeries* FindSpectrogramGridSeries() const;
  /// The grid series of ColorScaleChart1.
  TKalGridSeries* FindColorBarSeries() const;
  /// Box shows Grid's resampling: off "Default", pdsAverage "Average", any other "Peak".
  static void ShowPixelResampleMode(TKalGridSeries* Grid, QComboBox* Box);
  /// Grid's resampling from a box entry (TPixelResampleChoice); nothing for a nil grid.
  static void SetPixelResampleMode(TKalGridSeries* Grid, int Choice);

  // Handlers of the form's controls (run by the controls; public for the tests and views 6, 7).
  void SlicesCountEditChange();
  void PeriodogramChartAfterDraw();
  void PixelResampleBoxChange();
  void PixelResampleBox2Change();
  void PixelResampleBox3Change();
  void ColorBalanceBarScroll();
  /// ScrollBar2 and Periodogram3ScrollBar: the active chart's grid series.
  void ScrollBar2Scroll(QScrollBar* Bar);
  /// The palette menus of views 5 to 7 (the active chart's grid series).
  void Grayscale1Click() { PaletteItemClick(gpGrayscale); }
  void WhiteBlue1Click() { PaletteItemClick(gpWhiteBlue); }
  void Fire1Click() { PaletteItemClick(gpFire); }
  void Rainbow1Click() { PaletteItemClick(gpRainbow); }
  void PaletteItemClick(TGridPalette Choice);
  void SpectrogramVisibleActionExecute();
  void LogSpectrogramActionExecute();
  void LogSpectrogramActionUpdate();
  void LogSpectrumExtActionExecute();
  void LogSpectrumExtActionUpdate();
  void AutoPeakScaleActionExecute();
  void AutoPeakScaleActionUpdate();
  void AutoPeakScaleExtActionExecute();
  void AutoPeakScaleExtActionUpdate();
  /// The update handlers of every action (run on a short timer while a panel is docked).
  void UpdateActions();

  // ---- Views 6 and 7 (TimeFrequencyAnalysisView.cpp) ----
  /// Tools, tool bars and layout of PeriodogramPanel2 and SurfacePanel (from the constructor,
  /// after the charts of all views exist).
  void BuildAnalysisView();
  void BuildSurfaceView();
  /// The view-particular steps of SetupView (after the common ones).
  void SetupWaterfallView(TViewHost& Host);
  void SetupSpectrogramView(TViewHost& Host);
  void SetupAnalysisView(TViewHost& Host);
  void SetupSurfaceView(TViewHost& Host);
  /// What shows the spectrogram in views 5 to 7 (view 4 adds a waterfall slice).
  void RefreshGrid();
  void RefreshAnalysis();
  void RefreshSurface();
  /// One of the form's views: its active chart, its panel, its set-up and its refresh.
  struct TSpectrogramView;
  /// The view Mode; nullptr when the form does not show it.
  static const TSpectrogramView* ViewOf(TViewMode Mode);
  void ShowSpectrumAtTime(TSpectrogram* Spectrogram);
  void ShowAmplitudeAtFrequency(TSpectrogram* Spectrogram);
  void ShowSurface(TSpectrogram* Spectrogram, TChart* Chart);
  void ResetColorBox();
  void UpdateColorLines(double Frequency, double Time);
  void FrequencyLineDrag(TColorLineTool* Line);
  void TimeLineDrag(TColorLineTool* Line);
  void AddTraceSeries(TTraceItem& Trace);
  void DeleteTrace(int Index);
  /// The series counter, then incremented.
  int NextSeriesNumber() { return FSeriesCounter++; }
  void SurfaceEditorChange();
  void ColorBandLineDrag();
  void ColorBandBoxDrag();
  // Handlers of the controls of views 6 and 7 (the mouse ones serve PeriodogramChart2 and
  // PeriodogramChart3 alike; X, Y in pixels of Chart).
  void PeriodogramChart2MouseDown(int X, int Y);
  void PeriodogramChart2MouseUp(TChart* Chart, Qt::MouseButton Button, int X, int Y);
  void PeriodogramChart2Resize();
  void PeriodogramChart2Scroll();
  void PeriodogramChart2Zoom();
  void PeriodogramChart2UndoZoom();
  void NavigatingLinesActionExecute();
  void SignalMarkBoxChange();
  /// Opens the add-trace wizard on the spectrogram at the frequency line; its traces are added.
  void AddTraceActionExecute();
  void DeleteTraceActionExecute();
  void ClearAllTracesActionExecute();
  void SurfaceResampleBoxChange();
  void SurfaceScrollBarScroll();
  void SurfacePaletteItemClick(TGridPalette Choice);
  void SurfaceChartCopyActionExecute();
  /// Saves the 3-D plot as SVG or PNG, by the file name's extension.
  void SurfaceChartSaveActionExecute();
  void SurfaceChartEditActionExecute();
  void PeakResetSurfaceActionExecute();
  void SwapSurfaceColorsActionExecute();
  void AutoPeakScaleSurfaceActionExecute();
  void AutoPeakScaleSurfaceActionUpdate();
  void ResetColorBoxActionExecute() { ResetColorBox(); }
  /// The add-trace wizard (made on first use) and the surface plot editor.
  TAddTraceForm* AddTraceForm();
  TSurfacePlotEditor* SurfaceEditor();
  QComboBox* SignalMarkBox() const { return FSignalMarkBox; }
  QComboBox* SurfaceResampleBox() const { return FSurfaceResampleBox; }
  QScrollBar* SurfaceScrollBar() const { return FSurfaceScrollBar; }

  // ---- Parts, for the host, views 6 and 7 and the tests ----
  QTabWidget* PageControl() const { return FPageControl; }
  QWidget* WaterfallPanel() const { return FWaterfallPanel; }
  QWidget* PeriodogramPanel() const { return FPeriodogramPanel; }
  QWidget* PeriodogramPanel2() const { return FPeriodogramPanel2; }
  QWidget* SurfacePanel() const { return FSurfacePanel; }
  TChart* WaterfallChart() const { return FWaterfallChart; }
  TChart* PeriodogramChart() const { return FPeriodogramChart; }
  TChart* ColorScaleChart1() const { return FColorScaleChart1; }
  TChart* PeriodogramChart2() const { return FPeriodogramChart2; }
  TSpectrumChart* SpectrumChart() const { return FSpectrumChart; }
  TSignalChart* SignalChart() const { return FSignalChart; }
  TChart* PeriodogramChart3() const { return FPeriodogramChart3; }
  TPlot3D* Plot3D() const { return FPlot3D; }
  TKalGridSeries* Series1() const { return FSeries1; }
  TKalGridSeries* GridSeries() const { return FGridSeries; }
  TAxisScaleTool* WaterfallScaleTool() const { return FWaterfallScaleTool; }
  TKalFloatEdit* SlicesCountEdit() const { return FSlicesCountEdit; }
  QComboBox* PixelResampleBox() const { return FPixelResampleBox; }
  QComboBox* PixelResampleBox2() const { return FPixelResampleBox2; }
  QComboBox* PixelResampleBox3() const { return FPixelResampleBox3; }
  QScrollBar* ColorBalanceBar() const { return FColorBalanceBar; }
  QScrollBar* ScrollBar2() const { return FScrollBar2; }
  QScrollBar* Periodogram3ScrollBar() const { return FPeriodogram3ScrollBar; }
  QListWidget* TraceListBox() const { return FTraceListBox; }
  TTraceList* TraceList() const { return FTraceList.get(); }
  TSignal* Signal() const { return FSlices->Signal(); }
  /// Owner of the series and tools the form makes (series and tools outlive the charts' lists).
  TComponent* Components() const { return FComponents.get(); }

private:
  void Build();
  void BuildWaterfallPage();
  void BuildPeriodogramPage();
  /// The charts of views 6 and 7 (bare: their tools and bars come from BuildAnalysisView and
  /// BuildSurfaceView).
  void BuildExtCharts();
  /// Copy, Save, Print and Edit of the active chart on Bar.
  void AddChartActions(QToolBar* Bar);
  /// A palette menu button whose entries run PaletteItemClick.
  QAction* NewPaletteMenu(const std::string& Name);
  /// Moves Series1 to Chart (its first series), with the axes automatic.
  void MoveGridSeriesTo(TChart* Chart);
  /// Binds the chart actions to the display type's charts.
  void BindActions(TChart* EditChart);
  /// Log and auto peak scale actions shared by a view's check and execute.
  void SetLogarithmic(bool Value);
  void SetAutoPeakScale(bool PeakHold);
  void UpdateAutoPeakScaleCheck(QAction* Action) const;
  void ColorBalance(TKalGridSeries* Grid, QScrollBar* Bar);

  // Owner of series and tools; created first, freed last.
  std::unique_ptr<TComponent> FComponents;
  std::unique_ptr<TChartHandling> FChartHandling;
  std::unique_ptr<TChartEditor> FChartEditor;

  // Actions more than one tool bar shows, or that handlers read.
  QAction* FCopyAction = nullptr;
  QAction* FSaveAction = nullptr;
  QAction* FPrintAction = nullptr;
  TChartActionEditor* FEditAction = nullptr;
  TSpectrogramPeakScaleAction* FPeakScaleAction = nullptr;
  TSwapColorsAction* FSwapColorsAction = nullptr;
  TSharpContrastAction* FSharpContrastAction = nullptr;
  QAction* FWaterfallDeeperAction = nullptr;
  QAction* FWaterfallShallowerAction = nullptr;
  QAction* FAutoPeakScaleAction = nullptr;
  QAction* FLogSpectrogramAction = nullptr;
  QAction* FAutoPeakScaleExtAction = nullptr;
  QAction* FLogSpectrumExtAction = nullptr;
  QAction* FSpectrogramVisibleAction = nullptr;
  QAction* FNavigatingLinesAction = nullptr;
  QAction* FColorPaletteExtAction = nullptr;
  QAction* FAutoPeakScaleSurfaceAction = nullptr;

  // Page control and pages.
  QTabWidget* FPageControl = nullptr;
  QWidget* FWaterfallTab = nullptr;
  QWidget* FPeriodogramTab = nullptr;
  QWidget* FPeriodogramExtTab = nullptr;
  QWidget* FSurfaceTab = nullptr;
  QPointer<QWidget> FWaterfallPanel;
  QPointer<QWidget> FPeriodogramPanel;
  QPointer<QWidget> FPeriodogramPanel2;
  QPointer<QWidget> FSurfacePanel;
  // The panel docked last; null before the first view.
  QPointer<QWidget> FDockedPanel;

  // View 4.
  TChart* FWaterfallChart = nullptr;
  TAxisScaleTool* FWaterfallScaleTool = nullptr;
  QToolBar* FWaterfallToolBar = nullptr;
  QToolBar* FWaterfallCommander = nullptr;
  int FWaterfallDepth = 25;  // percent of the plot, while the depth is on
  TKalFloatEdit* FSlicesCountEdit = nullptr;

  // View 5.
  TChart* FPeriodogramChart = nullptr;
  TChart* FColorScaleChart1 = nullptr;
  TKalGridSeries* FGridSeries = nullptr;  // the colour bar
  QToolBar* FPeriodogramToolBar = nullptr;
  QComboBox* FPixelResampleBox = nullptr;
  QScrollBar* FColorBalanceBar = nullptr;

  // The spectrogram grid series of views 5 to 7.
  TKalGridSeries* FSeries1 = nullptr;

  // View 6 (built by BuildAnalysisView).
  TChart* FPeriodogramChart2 = nullptr;
  TSpectrumChart* FSpectrumChart = nullptr;
  TSignalChart* FSignalChart = nullptr;
  QListWidget* FTraceListBox = nullptr;
  std::unique_ptr<TSpectrogramSlices> FSlices;
  TAxisScaleTool* FSpectrumScaleTool = nullptr;
  TSignalMarkTool* FSignalMarkTool = nullptr;
  QToolBar* FPeriodogram2ToolBar = nullptr;
  QToolBar* FSpectrumToolBar = nullptr;
  QToolBar* FSignalToolBar = nullptr;
  QToolBar* FTraceToolBar = nullptr;
  QComboBox* FPixelResampleBox2 = nullptr;
  QComboBox* FSignalMarkBox = nullptr;
  QScrollBar* FScrollBar2 = nullptr;

  // View 7 (built by BuildSurfaceView).
  TPlot3D* FPlot3D = nullptr;
  TChart* FPeriodogramChart3 = nullptr;
  TSignalColorBandTool* FColorBandTool = nullptr;
  QToolBar* FSurfaceToolBar = nullptr;
  QToolBar* FPeriodogram3ToolBar = nullptr;
  QComboBox* FSurfaceResampleBox = nullptr;
  QScrollBar* FSurfaceScrollBar = nullptr;
  QComboBox* FPixelResampleBox3 = nullptr;
  QScrollBar* FPeriodogram3ScrollBar = nullptr;
  // Made on first use in the views' source; shared pointers free them where only their
  // declarations are known.
  std::shared_ptr<TSurfacePlotEditor> FSurfaceEditor;
  std::shared_ptr<TAddTraceForm> FAddTraceForm;

  // Fields.
  int FMouseDownX = 0, FMouseDownY = 0;
  int FSliceCount = 4;
  TSpectrogram* FSpectrogram = nullptr;
  int FSeriesCounter = 0;
  std::unique_ptr<TTraceList> FTraceList;
  // The amplitudes Series1 shows (the grid views them).
  std::unique_ptr<TKal> FGridMatrix;
  TViewMode FDisplayType = vmSpectrogram;
  QTimer* FUpdateTimer = nullptr;
};

}  // namespace kalvo
