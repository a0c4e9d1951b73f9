// The recorder's main form: menus, tool bar, the overview chart, the view area into which the
// dual-channel chart form docks, and the status bar; it owns the recording graph, loads the last
// settings file at start and writes it, with the registry value, when it is destroyed.
#pragma once

#include <QMainWindow>
#include <map>
#include <memory>
#include <string>

#include "analyzer/chartforms/DualChChartsForm.h"
#include "recorder/graph/RecordingGraph.h"

class QAction;
class QComboBox;
class QLabel;
class QStackedWidget;

namespace kalvo {

class TAboutForm;
class TDisplayConfigurationForm;
class TRecordingSettingsForm;
class TSaturationWarningDialogForm;
class TSplashForm;
class TChart;
class TRegistryIniFile;
class TSpectrumAnalyzerDialog;

/// "hh:mm:ss, Size = x.xxxMB": the recording time and the byte count in MB (1048576 bytes).
std::string FormatRecordingTime(int64_t Bytes, double Seconds);

class TSignalRecordingForm : public QMainWindow, public TViewHost {
public:
  /// The start-up steps: title, registry, chart form, slots, settings file or defaults.
  TSignalRecordingForm();
  /// Stops a running recording, then writes the settings file and the registry value.
  ~TSignalRecordingForm() override;

  // ---- Settings ----
  /// Reads the five parts; a read error propagates after the file is closed, the parts read
  /// before it stay applied.
  void LoadSettingsFile(const std::string& FileName);
  void SaveSettingsFile(const std::string& FileName);
  /// The defaults file beside the program, or a message naming where it was looked for.
  void LoadDefaultSettings();
  const std::string& SettingsFileName() const { return FSettingsFileName; }
  TDualChChartsForm* ChartsForm() const { return FDualChChartsForm.get(); }
  /// The splash while it shows (nil once closed).
  QWidget* SplashForm() const;

  // ---- Commands ----
  void NewFileActionExecute();
  void SaveSettingsActionExecute();
  void SaveSettingsAsActionExecute();
  void LoadSettingsActionExecute();
  void ExitActionExecute();
  void StartActionExecute();
  void PauseActionExecute();
  void StopActionExecute();
  void ClearBuffersActionExecute();
  void AboutActionExecute();
  /// The recording settings dialog, then the graph takes the settings.
  void SettingsActionExecute();
  /// The display configuration window (it does not block).
  void DisplayConfigActionExecute();
  /// The display timer takes the state's rate.
  void ApplyDisplayUpdateFreq();
  /// "Stop recording" of the saturation warning.
  void StopFromWarning();
  /// The low-level warning after Stop.
  void CheckPeakLevels();

  // ---- Live display (LiveDisplay.cpp) ----
  /// Status panel 1: the sizes of the files stored, the raw file's recording time, overruns.
  void UpdateStatusBar();
  /// Sets the chart form up for View, docked into this form.
  void ShowView(TViewMode View);
  /// ShowView when View is another than the one shown.
  void SetViewMode(TViewMode View);
  /// 0 raw signal, 1 envelope, 2 energy; the display timer runs only for the raw signal.
  void SetStreamMode(uint8_t Stream);
  void DockViewPanel(QWidget* Panel) override;
  /// The provider of the chart form: the stream's signal or spectrum of a channel; nil for a
  /// negative SlotIndex.
  TAnalysis* GetSlotAnalysis(int SlotIndex, bool Spectrum);
  /// Channel Index's signal in the current stream: the newest raw block (or its zoom band), the
  /// envelope or the energy history; nil beyond the channels.
  TSignal* GetStreamSignal(int Index) const;
  TSpectrumAnalyzer* GetStreamSpectrum(int Index) const;
  TSpectrumAnalyzerList* GetStreamSpectrumList() const;
  /// One entry "Input channel i" per slot, the slots named alike; keeps the selected text.
  void FillSlotSelectionBox();
  /// The slot list's displayed slots become the entries' slot numbers.
  void StoreDisplayedSlots();
  /// The selected entry's slot becomes the slot list's selection.
  void SelectSlotFromBox();
  /// Every channel's overview in a band of its own of the overview chart.
  void DrawOverview();
  /// Grey line Index of the overview chart at Value of the left axis (made when missing).
  void SetOverviewLine(int Index, double Value);
  /// At Start: the stream's signals and spectra of every slot cleared, averaging restarted.
  void ResetDisplays();
  void SetDisplayTimerEnabled(bool Enabled);
  /// The display timer's tick: the newest raw blocks, calibrated, their spectra, the status.
  void RawSignalTimerTimer();
  /// Runs the spectrum analyzer dialog on the selected channel's spectrum in the current stream.
  void SpectrumAnalyzerEditActionExecute();
  /// With "Link channel settings" checked the other channels take the selected one's settings.
  void SpectrumAnalyzerDialogParameterUpdate();
  void ResetAveragingActionExecute();
  QComboBox* SlotSelectionBox() const { return FSlotSelectionBox; }
  TSpectrumAnalyzerDialog* SpectrumAnalyzerDialog() const { return FSpectrumAnalyzerDialog.get(); }
  TViewMode ViewMode() const { return FViewMode; }

  TRecordingGraph& Graph() { return *FGraph; }
  /// The action with this caption (accelerator marks left out); nullptr when none.
  QAction* Action(const std::string& Caption) const;
  QLabel* StatusPanel(int Index) const { return FStatusPanels[Index]; }
  TChart* OverviewChart() const { return FOverviewChart; }
  int StreamMode() const { return FStreamMode; }
  TRecordingSettingsForm* RecordingSettingsForm() const { return FRecordingSettingsForm; }
  TSaturationWarningDialogForm* SaturationWarningDialog() const { return FSaturationWarningDialog; }
  TDisplayConfigurationForm* DisplayConfigurationForm() const { return FDisplayConfigurationForm; }

private:
  void BuildLayout();
  QAction* AddAction(QMenu* Menu, const std::string& Caption, void (TSignalRecordingForm::*Handler)());
  void RecordingFailed(const std::string& Message);
  void ShowSettingsFileName();
  /// The overview chart's look and its two series (LiveDisplay.cpp).
  void SetupOverviewChart();

  std::unique_ptr<TRegistryIniFile> FSettingsRegistry;
  std::string FSettingsFileName;
  uint8_t FStreamMode = 0;
  TViewMode FViewMode = vmTimeSignal;

  std::unique_ptr<TRecordingGraph> FGraph;
  std::unique_ptr<TDualChChartsForm> FDualChChartsForm;
  std::unique_ptr<TAboutForm> FAboutForm;
  std::unique_ptr<TSplashForm> FSplash;
  // The dialogs are the form's children.
  TRecordingSettingsForm* FRecordingSettingsForm = nullptr;
  TSaturationWarningDialogForm* FSaturationWarningDialog = nullptr;
  TDisplayConfigurationForm* FDisplayConfigurationForm = nullptr;
  std::map<std::string, QAction*> FActions;
  QComboBox* FSlotSelectionBox = nullptr;
  QAction* FSlotSelectionAction = nullptr;
  std::unique_ptr<TSpectrumAnalyzerDialog> FSpectrumAnalyzerDialog;
  TChart* FOverviewChart = nullptr;
  QStackedWidget* FViewArea = nullptr;
  QLabel* FStatusPanels[3] = {};
};

}  // namespace kalvo
