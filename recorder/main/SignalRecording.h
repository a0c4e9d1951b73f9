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

  // ---- Display ----
  /// Status panel 1: recording time, file sizes, overruns.
  void UpdateStatusBar();
  void ShowView(TViewMode View);
  void DockViewPanel(QWidget* Panel) override;
  /// The raw block, envelope or energy history of a channel, or its spectrum.
  TAnalysis* GetSlotAnalysis(int SlotIndex, bool Spectrum);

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
  TChart* FOverviewChart = nullptr;
  QStackedWidget* FViewArea = nullptr;
  QLabel* FStatusPanels[3] = {};
};

}  // namespace kalvo
