// The cross-spectrum charts (view 12): for every slot it shows, each of the two charts draws one
// result of the slot's cross analysis (input, output or cross spectrum, coherence or transfer
// function) as amplitude of a spectrum type or as phase. Each chart chooses for itself: it draws
// its own copy of the slot's analyzer, which takes the analyzer's accumulated results whenever
// the analyzer notifies, so that "Coherence" below leaves the transfer function above as it is.
//   "Frequency spectrum"  LeftSpectrumChart (0) above RightSpectrumChart (1)
#pragma once

#include <QPointer>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analyzer/chartforms/ChartForm.h"
#include "analyzer/chartforms/ChartHandling.h"

class QAction;
class QComboBox;
class QTabWidget;
class QTimer;
class QToolBar;

namespace kalvo {

class TChart;
class TChartEditor;
class TCrossChartResult;
class TCrossSpectrumAnalyzer;
class TSlotsToChartForm;
class TSpectrumChart;

class TCrossSpectrumChartsForm : public TSlotChartForm {
public:
  TCrossSpectrumChartsForm();
  ~TCrossSpectrumChartsForm() override;

  /// Empties both charts, then in view 12 docks the panel into Host and fills the charts from the
  /// flags; other modes dock nothing.
  void SetupView(TViewMode Mode, TViewHost& Host) override;
  QWidget* Panel() const override;
  std::string Caption() const override;

  /// In view 12 the upper (lower) spectrum chart; otherwise Default.
  TChart* GetUpperChart(TChart* Default) const;
  TChart* GetLowerChart(TChart* Default) const;
  /// Shows the slot's cross analysis in chart ChartIndex when the chart shows the slot and the
  /// host has one; otherwise detaches the slot from that chart.
  void RefreshSlot(int Slot, int ChartIndex);
  /// Binds the chart's copy of Spectrum to the slot's item (a series is made once per item),
  /// coloured and titled by the slot, and draws it. Nothing for a slot without valid data.
  void ShowSpectrum(int Slot, TCrossSpectrumAnalyzer* Spectrum, int ChartIndex);
  /// Empties and deactivates the slot's series, unbinds its input and turns the marking cursors off.
  void DetachSlot(int Slot, int ChartIndex);
  void SetSlotShown(int Slot, int ChartIndex, bool Shown) override;
  bool SlotShown(int Slot, int ChartIndex) const override;
  /// Reads the charts into the tool bars and attaches the mark tools to the selected slot's
  /// series (view 12); then OnControlsUpdate.
  void UpdateControls() override;
  /// Runs the slots-to-chart dialog for chart ChartIndex; after OK applies the checks, the legend
  /// and (when asked) the paired chart's series colours.
  void SelectSeries(int ChartIndex, TChart* Chart, TChart* PairedChart);
  /// The actions' update handlers (run on a short timer while the panel is docked).
  void UpdateActions();

  /// What chart ChartIndex draws for Slot: its own copy of the slot's cross analysis (nil when
  /// the slot was never shown there).
  TCrossSpectrumAnalyzer* ChartResult(int Slot, int ChartIndex) const;
  TChartHandling* ChartHandling() const { return FChartHandling.get(); }
  TSpectrumChart* Charts(int Index) const { return FCharts.at(static_cast<size_t>(Index)).Chart; }
  /// The tool-bar box of chart Index: "Cross", "SpectrumType", "LogRange", "Mark" or "MarksDisplay".
  QComboBox* ChartBox(int Index, const std::string& Kind) const;
  QToolBar* ChartToolBar(int Index) const { return FCharts.at(static_cast<size_t>(Index)).Bar; }
  TSlotsToChartForm* SlotsToChartForm() const { return FSlotsToChart.get(); }
  QWidget* SpectrumPanel() const { return FSpectrumPanel; }

private:
  struct TChartControls {
    TSpectrumChart* Chart = nullptr;
    QToolBar* Bar = nullptr;
    QComboBox* LogRangeBox = nullptr;
    QComboBox* MarkBox = nullptr;
    QComboBox* MarksDisplayBox = nullptr;
    QComboBox* CrossBox = nullptr;
    QComboBox* SpectrumTypeBox = nullptr;
    QAction* Log = nullptr;
    QAction* Marking = nullptr;
    QAction* FilterPeak = nullptr;
    QAction* FilterPeaks = nullptr;
    QAction* MeasureFreq = nullptr;
    QAction* MeasureAmplt = nullptr;
    QAction* Report = nullptr;
    QWidget* ReportPanel = nullptr;
  };

  void Build();
  QWidget* BuildChartPanel(int Index);
  int SelectedSlot() const;
  int SlotCount() const;
  void SetFilterActionsVisible(bool Visible);
  void MeasureAmplitude(int Index, bool Checked);
  void MeasureFrequency(int Index, bool Checked);
  void AfterMarkPeak(int Index);
  void SpectrumTypeChosen(int Index);

  std::unique_ptr<TChartHandling> FChartHandling;
  std::array<TChartControls, 2> FCharts;
  /// Per chart, per slot: the chart's copy of the slot's cross analysis.
  std::array<std::vector<std::unique_ptr<TCrossChartResult>>, 2> FResults;
  QTabWidget* FPages = nullptr;
  QPointer<QWidget> FSpectrumPanel;
  bool FDocked = false;
  std::unique_ptr<TSlotsToChartForm> FSlotsToChart;
  std::unique_ptr<TChartEditor> FChartEditor;
  QTimer* FUpdateTimer = nullptr;
};

}  // namespace kalvo
