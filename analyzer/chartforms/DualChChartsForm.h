// The dual-channel chart form: the charts of the analyzer's first four views and the recorder's
// three live views. Three pages, each a panel of an upper and a lower chart with a tool bar each:
//   "Time signal"         LeftSignalChart (0) above RightSignalChart (1)
//   "Frequency spectrum"  LeftSpectrumChart (2) above RightSpectrumChart (3)
//   "Signal/Spectrum"     SpectrumChart (4) above SignalChart (5)
// The form is never a window: SetupView docks the panel of a view into the host. Every chart
// shows one series per slot, made when the slot is first shown and named "<chart>_Slot<n>"; the
// chart state says which slots each chart shows. Where the signals and spectra come from is the
// host's business: it answers OnGetSlotAnalysis.
#pragma once

#include <QPointer>
#include <array>
#include <map>
#include <memory>
#include <string>

#include "analyzer/chartforms/ChartForm.h"
#include "analyzer/chartforms/ChartHandling.h"

class QAction;
class QComboBox;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolBar;

namespace kalvo {

class TAnalysisChart;
class TChart;
class TChartEditor;
class TSignal;
class TSignalChart;
class TSlotsToChartForm;
class TSpectrum;
class TSpectrumChart;

/// Number of charts of the form.
constexpr int DualChChartCount = 6;

class TDualChChartsForm : public TSlotChartForm {
public:
  /// Builds the pages and charts; the chart state holds the six charts.
  TDualChChartsForm();
  /// Frees the panels wherever they are docked.
  ~TDualChChartsForm() override;

  /// Prepares view Mode (0 time signals, 1 spectra, 2 signal and spectrum, 3 and 12 spectra
  /// without the filter actions) and docks its panel into Host; other modes dock nothing.
  void SetupView(TViewMode Mode, TViewHost& Host) override;
  /// The panel docked by the last set-up (the base panel before any).
  QWidget* Panel() const override;
  std::string Caption() const override;

  /// By the view: 0 chart 0 / 1; 1 and 3 chart 2 / 3; 2 chart 4 / 5; else Default.
  TChart* GetUpperChart(TChart* Default) const;
  TChart* GetLowerChart(TChart* Default) const;
  /// Shows the slot's signal or spectrum in chart ChartIndex when the chart shows the slot and the
  /// host has one; otherwise detaches the slot from that chart.
  void RefreshSlot(int Slot, int ChartIndex);
  /// Binds Signal to the slot's item (a series is made once per item), coloured and titled by the
  /// slot, and draws it. Nothing for a slot without valid data.
  void ShowSignal(int Slot, TSignal* Signal, TSignalChart* Chart);
  void ShowSpectrum(int Slot, TSpectrum* Spectrum, TSpectrumChart* Chart);
  /// Empties and deactivates the slot's series in the chart, unbinds its input and turns the
  /// chart's marking cursors off.
  void DetachSlot(int Slot, int ChartIndex);
  /// Sets the flag, refreshes the slot in that chart, then UpdateControls.
  void SetSlotShown(int Slot, int ChartIndex, bool Shown) override;
  /// The chart state's flag (false outside the charts or slots).
  bool SlotShown(int Slot, int ChartIndex) const override;
  /// SetSlotShown with Shown for all six charts.
  void ShowSlotInAllCharts(int Slot);
  /// Reads the charts of the view into the tool bars and attaches the mark tools to the selected
  /// slot's series; then OnControlsUpdate.
  void UpdateControls() override;
  /// Runs the slots-to-chart dialog for chart ChartIndex; after OK applies the checks, the legend
  /// and (when asked) the paired chart's series colours.
  void SelectSeries(int ChartIndex, TChart* Chart, TChart* PairedChart);
  /// The actions' update handlers (run on a short timer while a page is docked).
  void UpdateActions();

  TChartHandling* ChartHandling() const { return FChartHandling.get(); }
  /// Chart Index (0..5) in chart-state order.
  TAnalysisChart* Charts(int Index) const { return FCharts.at(static_cast<size_t>(Index)).Chart; }
  /// The tool-bar box of chart Index: "Mark" (value or peak marking mode), "LogRange",
  /// "MarksDisplay", "SpectrumType" or "ComplexPart"; nil when the chart has none.
  QComboBox* ChartBox(int Index, const std::string& Kind) const;
  QToolBar* ChartToolBar(int Index) const { return FCharts.at(static_cast<size_t>(Index)).Bar; }
  /// Chart Index's complex part box is shown in its tool bar.
  bool ComplexBoxShown(int Index) const;
  /// Chart Index's report panel (nil for a signal chart).
  QWidget* ReportPanel(int Index) const { return FCharts.at(static_cast<size_t>(Index)).ReportPanel; }
  TSlotsToChartForm* SlotsToChartForm() const { return FSlotsToChart.get(); }
  /// The chart editor the edit actions open (title "Editing chart...").
  TChartEditor* ChartEditor() const { return FChartEditor.get(); }
  /// The page control that holds the panels while they are not docked (never shown).
  QTabWidget* PageControl() const { return FPages; }

private:
  /// What the tool bar of one chart holds.
  struct TChartControls {
    TAnalysisChart* Chart = nullptr;
    QToolBar* Bar = nullptr;
    QComboBox* MarkBox = nullptr;
    QComboBox* LogRangeBox = nullptr;
    QComboBox* MarksDisplayBox = nullptr;
    QComboBox* SpectrumTypeBox = nullptr;
    QComboBox* ComplexBox = nullptr;
    /// The tool-bar entry of ComplexBox (a tool bar shows and hides its widgets through these).
    QAction* ComplexEntry = nullptr;
    QAction* Marking = nullptr;
    QAction* Log = nullptr;
    QAction* FilterPeak = nullptr;
    QAction* FilterPeaks = nullptr;
    QAction* MeasureFreq = nullptr;
    QAction* MeasureAmplt = nullptr;
    QAction* Report = nullptr;
    QWidget* ReportPanel = nullptr;
    QPlainTextEdit* Memo = nullptr;
  };
  /// The copy, save, print, edit and peak-scale-reset actions of the upper or the lower chart,
  /// and the chart of the view they act on.
  struct TActionSet {
    TChartCommandActions Actions;
    TChart* Chart = nullptr;
  };

  // Building (DualChChartsFormLayout.cpp).
  void BuildPages();
  QWidget* BuildChartPanel(int Index, bool Upper, const char* PanelName, const char* Letters);
  QWidget* BuildPagePanel(const char* Name, QWidget* Top, QWidget* Bottom);
  void BuildChart(int Index, const char* Name, bool Spectrum);
  void BuildActionSet(TActionSet& Set, bool Upper);
  void AddSignalTools(int Index, bool Upper, const char* Letters);
  void AddSpectrumTools(int Index, bool Upper, const char* Letters);

  // Behaviour (DualChChartsForm.cpp).
  int SelectedSlot() const;
  int SlotCount() const;
  void BindActionSet(TActionSet& Set, TChart* Chart);
  void ShowInHost(QWidget* Panel, TViewHost& Host);
  void ReturnPanelsToPages();
  void PeakScaleReset(TChart* Chart);
  void ToggleLog(TChartControls& C);
  void ToggleMarking(TChartControls& C);
  void FilterMode(TChartControls& C);
  void MeasureAmplitude(TChartControls& C, bool Checked);
  void MeasureFrequency(TChartControls& C, bool Checked);
  void AfterMarkPeak(TChartControls& C);
  void ShowReport(TChartControls& C, bool Shown);
  void SpectrumTypeChosen(TChartControls& C);
  void SeriesSelection(bool Upper);
  /// Index of Chart among the six (-1 when not one of them).
  int IndexOf(const TChart* Chart) const;

  std::unique_ptr<TChartHandling> FChartHandling;
  std::array<TChartControls, DualChChartCount> FCharts;
  TActionSet FUpperSet, FLowerSet;
  QAction* FSeriesSelectionU = nullptr;
  QAction* FSeriesSelectionB = nullptr;
  QTabWidget* FPages = nullptr;
  std::array<QPointer<QWidget>, 3> FPagePanels;
  QPointer<QWidget> FDocked;
  std::unique_ptr<TSlotsToChartForm> FSlotsToChart;
  std::unique_ptr<TChartEditor> FChartEditor;
  QTimer* FUpdateTimer = nullptr;
};

}  // namespace kalvo
