// The analyzer's main form: menus, tool bars, the slot list, the navigation chart, the view area
// and the status bar; it creates the holders and chart forms, loads the settings at start and
// writes them, with its window placement, when it closes.
//
// What it owns: the actions (TMainActions), the processing holders (TProcessing,
// TSpectrogramProcessing: per-slot graphs, never widgets), the chart forms whose panels it docks
// into its view area (one per group of view modes), the splash window until its timer closes it,
// and its registry object until it closes. The application state (slots, options) is the
// program's (AppState); the form reads and writes it.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analyzer/state/SettingsFile.h"
#include "analyzer/chartforms/ChartForm.h"
#include "analyzer/chartforms/DualChChartsForm.h"
#include "analyzer/holders/HolderHost.h"
#include "analyzer/main/MainActions.h"
#include "signalio/progress/ProgressDialog.h"

class QLabel;
class QRubberBand;
class QStackedWidget;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace kalvo {

struct TViewModeSpec;
class TAboutForm;
class TAnalyzerSettingsForm;
class TChart;
class TChartEditor;
class TCursorTool;
class TCrossSpectrumChartsForm;
class TFileNavigationForm;
class TOpenSignalForm;
struct TPlaybackGraph;
class TPlaybackOptionsForm;
class TProcessingSettingsForm;
class TFileProcessOptionsForm;
class TOrbitalAnalysisForm;
class TProcessing;
class TKalPositionPanel;
class TRegistryIniFile;
class TSignalBrowse;
class TSignal;
class TSignalColorBandTool;
class TSignalRead;
class TSignalFilter;
class TSignalHighLowSeries;
class TVec;
class TSignalGeneratorUnitForm;
class TSimpleDigitalFilterForm;
class TSlotItem;
class TSlotSelectionItem;
class TSpectrogramChartsForm;
class TSpectrogramOptionsForm;
class TSpectrogramProcessing;
class TSplashForm;

/// The application title: at first the executable's name (first letter upper case, the rest
/// lower), then what the program body sets ("Quorvan - Oscilan").
std::string ApplicationTitle();
void SetApplicationTitle(const std::string& Title);
/// The defaults file name: the title at start-up followed by "Defaults.sav".
std::string DefaultsFileName();
/// The defaults file: the executable's folder (or the folder of SetDefaultsFolder) followed by
/// DefaultsFileName().
std::string DefaultsFilePath();
/// Where the defaults file is looked for; empty: the executable's folder (tests use a folder of
/// their own).
void SetDefaultsFolder(const std::string& Folder);
/// The file's name without folder is the defaults file name, in any letter case.
bool NamesDefaultsFile(const std::string& FileName);
/// Section of the main form's registry values.
inline constexpr const char* ConfigRegistrySection = "Config";
/// Filter of the settings dialogs.
inline constexpr const char* SettingsFileFilter = "Configuration files (*.sav)|*.sav";
/// The user guide for a program in ProgramFolder: beside it, else in the documentation folder of
/// its installation; empty when neither holds it.
std::string UsersManualFile(const std::string& ProgramFolder);

class TOscilanForm : public QMainWindow, public TViewHost, public THolderHost {
public:
  /// Builds the window and runs the start-up steps (holders, chart forms, settings, placement).
  TOscilanForm();
  /// Frees the splash, the holders and the chart forms, then the window.
  ~TOscilanForm() override;

  // ---- Settings file (SettingsActions.cpp) ----
  /// True when every part was read; a missing file or a wrong version shows a message, changes
  /// nothing and rebinds. A part that cannot be read raises: the parts before it stay loaded,
  /// the part itself is as it was, and nothing is rebound.
  bool LoadSettingsFile(const std::string& FileName);
  /// Writes the file through a temporary file (an existing file stays whole on failure).
  void SaveSettingsFile(const std::string& FileName);
  /// The defaults file when there is one, else the built-in defaults of the application state;
  /// the file in use stays the same.
  void LoadDefaultSettings();
  /// Rebinds the navigation chart, slots, slot list and view after a load attempt.
  void AfterSettingsLoaded();
  const std::string& SettingsFileName() const { return FSettingsFileName; }
  /// The parts of the settings file after its header, in file order, bound to this form's
  /// objects.
  TSettingsParts SettingsParts();
  /// "Load settings...": a settings file chosen in the open dialog.
  void LoadSettingsActionExecute();
  /// "Save settings": the file in use.
  void SaveSettingsActionExecute();
  /// "Save settings as...": a file chosen in the save dialog becomes the file in use; the
  /// defaults file's name is refused and the file in use is saved instead.
  void SaveSettingsAsActionExecute();
  /// "Load default settings".
  void LoadDefaultsActionExecute();

  // ---- Views ----
  /// The only way to change the view mode; the mode in use does nothing.
  void SetViewMode(TViewMode Mode);
  /// Prepares menus, actions, navigation mode and the docked panel for Mode.
  void SetupView(TViewMode Mode);
  /// Leaving the generator view stops its sound output.
  void LeaveView(TViewMode OldMode);
  TViewMode ViewMode() const { return FViewMode; }
  /// 0 zoom and scroll, 1 section selection.
  void SetNavigationMode(int Mode);
  int NavigationMode() const { return FNavigationMode; }
  /// The chart form whose panel is docked now.
  TChartForm* CurrentView() const { return FCurrentView; }
  void DockViewPanel(QWidget* Panel) override;
  /// Updates the slot's processing chain for the current view (views 0-2, 11 and 13; the
  /// others get their results from "Compute...").
  void UpdateSlotAnalysis(int SlotIndex);
  /// The slot's signal or spectrum for the chart forms in the current view; nullptr for no slot,
  /// and where the view computes none.
  TAnalysis* GetSlotAnalysis(int SlotIndex, bool Spectrum);
  /// The chart forms' controls changed: the chart series actions follow the selected slot.
  void UpdateChartSeriesActions();
  /// Shows or hides the slot in the upper (lower) chart of the view, as the upper (lower) chart
  /// series action is checked.
  void ShowSlotInUpperChart(int SlotIndex);
  void ShowSlotInLowerChart(int SlotIndex);
  /// The simple filter view takes the selected slot's demultiplexer as its input.
  void UpdateFilterViewInput();
  /// "Spectrum analyzer...": the editor of the selected slot's analyzer of the view.
  void EditSpectrumActionExecute();

  // ---- Playback (the selected slot's channel through the sound card) ----
  /// "Start": opens the selected slot's file in the playback reader and starts the output.
  void StartActionExecute();
  /// "Pause" toggles the paused state of whatever plays; with nothing playing it stays unchecked.
  void PauseActionExecute();
  /// "Stop": the generator's output in view 16, else the file playback; Start and Pause unchecked.
  void StopActionExecute();
  /// "Rewind": the playback reader and the selected slot go to the selection start.
  void BackToStartActionExecute();
  void LoopActionExecute();
  void PlaySelectionActionExecute();
  /// "Settings...": fills the playback options window and shows it.
  void PLaybackSettingsActionExecute();
  /// File playback runs (the output is active).
  bool PlaybackRunning() const;
  /// Stops the output, closes the playback reader's file and stops the display timer.
  void StopPlayback();
  /// The playback reader's selection and position follow the zoomed range and the selected slot.
  void SyncPlaybackSelection();
  /// A click during playback: the playback goes on from Time (seconds, kept inside what plays).
  void MovePlaybackCursor(double Time);
  /// Output rate ÷ file rate ÷ speed for the selected slot's file (a speed of 0 is stored as 1).
  float PlaybackRateFactor();
  /// Bits per sample of the output for the selected slot's file: 8, 16 or 24.
  int PlaybackQuantization() const;
  /// 2^(quantization − 1) ÷ peak of the played channel with amplification, else 1.
  float PlaybackScaling();
  /// A control of the playback options window changed.
  void PlaybackOptionChanged(QWidget* Control);
  /// One tick of the display timer: moves the cursor (and, zooming, the linked slots).
  void RawSignalTimerTimer();
  /// The output stopped, by Stop or at the end of a non-looping file.
  void SignalOutStop();
  /// The playback graph: reader, demultiplexer, rate converter, buffer, multiplexer, output, timer.
  TPlaybackGraph& PlaybackGraph() const { return *FPlayback; }

  /// The playback cursor of the navigation chart: shown while a file plays, at a file time in
  /// seconds. The navigation chart's cursor tool follows it through OnPlaybackCursorChanged.
  bool PlaybackCursorActive() const { return FPlaybackCursorActive; }
  double PlaybackCursorTime() const { return FPlaybackCursorTime; }
  void SetOnPlaybackCursorChanged(std::function<void(bool Active, double Time)> Handler) {
    FOnPlaybackCursorChanged = std::move(Handler);
  }

  // ---- Slots ----
  /// "Slot<i>: <file name>", with the record and channel when the file has several.
  std::string SlotCaption(int SlotIndex) const;
  /// The slot list's selected slot (-1, nullptr when none).
  int GetSelectedSlotIndex() const;
  TSlotItem* GetSelectedSlot() const;
  /// The slots that navigation and analysis act on together, in row order.
  TSlotSelectionItem* LinkedSelection() const { return FLinkedSelection; }
  std::vector<int> LinkedSlots() const;
  /// Binds every slot to its reader, demultiplexer and analyzers and names the unnamed slots
  /// that have a file.
  void BindSlotsToProcessing();
  /// One row per slot whose file exists; the row of the slot selected before stays selected.
  void RebuildSlotListView();
  /// The slot list's ListedSlots := the slots of the rows, in row order.
  void StoreSlotDisplayOrder();
  /// The refresh chain every slot change ends in: readers, rows, selection, charts and view.
  void RefreshSlots();
  /// SelectedIndex := the slot of the first selected row (row 0 when none is); nullptr: no rows.
  TSlotItem* SelectSlotFromList();
  /// The linked selection := the slots of the selected rows (the selected slot when none).
  void BuildLinkedSelection();
  /// Selection, linked slots, overviews and the view's controls follow the slot list.
  void SlotSelectionActionExecute();
  /// An analyzer's parameters were edited: the other linked slots take them over.
  void SpectrumParametersChanged(TObject* Sender);
  void CrossSpectrumParametersChanged(TObject* Sender);
  /// Puts FileName into the first free slot and refreshes, without asking; false when every
  /// slot is taken, the file is not there, or it cannot be read (the refresh names it to the
  /// user and leaves the slot free).
  bool OpenFileInFreeSlot(const std::string& FileName);

  // ---- Files ----
  /// The lowest slot without a file; -1 when every slot holds one.
  int FindFreeSlot() const;
  /// "&Open...": the file selection dialog for the first free slot.
  void OpenFileActionExecute();
  /// "Close file": frees the selected slot; nothing is deleted.
  void FileCloseActionExecute();
  /// "&Reconfigure...": the file selection dialog on the selected slot.
  void ReconfigureFileActionExecute();
  /// "&Connfiguration...": the slot configuration dialog.
  void FileSettingsActionExecute();
  /// "Delete file...": after one confirmation, frees the linked slots and deletes their files
  /// and the overview files.
  void FileDeleteActionExecute();
  /// "Move file...": moves the linked slots' files into the folder of a name the user confirms.
  void FileMoveActionExecute();
  /// "Clear work directory": deletes the overview files.
  void DeleteOverviewFilesActionExecute();

  // ---- Analysis position, section selection and the status bar (AnalysisPosition.cpp) ----
  /// Every linked slot's reader goes to Position (samples) and its slot keeps what the reader
  /// took; with Update, their views follow. The navigation window shows Slot's reader, and in
  /// zoom and scroll the band its block.
  void SetLinkedRecordPosition(int64_t Position, int Slot, bool Update);
  /// As SetLinkedRecordPosition, at a time in seconds.
  void SetLinkedTimePosition(int Slot, bool Update, double Time);
  /// Every linked slot's reader takes the selected slot's selection (with a band tool only).
  void ApplySelectionToReaders();
  /// The band spans Reader's selection (to the file's end when it has no stop).
  void BandFromSelection(TSignalRead& Reader, TSignalColorBandTool& Band);
  /// The band spans Reader's block, and every linked slot goes to its start.
  void BandFromRecordPosition(TSignalRead& Reader, TSignalColorBandTool& Band);
  /// Values of Seconds of Signal, all channels: at least 8.
  static int32_t SamplesForDuration(const TSignal& Signal, double Seconds);
  /// The navigation window steps its position and time edits by one frame of Slot's reader.
  void UpdateNavigationIncrements(int Slot);
  /// A control of the navigation window changed: the linked slots follow it.
  void NavigationValueChanged(QWidget* Control);
  /// Panel 0 the selected file's format; panel 1 its block (zoom and scroll) or its selected
  /// section in frames (section selection).
  void UpdateStatusBar();
  /// The navigation chart's mouse, before the chart handles it.
  void NavigationChartMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void NavigationChartMouseMove(int X, int Y);
  void NavigationChartMouseUp(int X, int Y);
  void NavigationChartDblClick();
  /// The band's start or end line was dragged: the block or the section of the linked slots
  /// follows.
  void BandStartLineDragged();
  void BandEndLineDragged();
  /// "Navigation...": the navigation window, filled from the selected slot.
  void FileNavigationActionExecute();
  /// The last cursor tool of the navigation chart (nullptr when none): the playback cursor.
  TCursorTool* GetCursorTool() const;

  // ---- Navigation overview chart (Navigation.cpp) ----
  /// The slots the navigation chart shows, in row order: the selected rows (NavigationDisplay
  /// 0), the checked rows (1) or every row (2).
  std::vector<int> GetShownSlots() const;
  /// Opens each slot's file in its overview browser, building the overview files first where
  /// they are missing or older than the file (waiting, with events flowing, for each build).
  void BuildOverviews(const std::vector<int>& Slots);
  /// BuildOverviews of the shown slots, when a slot is selected.
  void BuildOverviewsOfShownSlots();
  /// Every idle browser of Slots shows its whole record; then DrawOverview.
  void ShowWholeOverview(const std::vector<int>& Slots);
  /// Every idle browser of Slots reads the span of the bottom axis' range; then DrawOverview.
  void SetOverviewSpan(const std::vector<int>& Slots);
  /// One strip per slot, the first slot on top: 1000 high each with "Peak scale", else as high
  /// as the channel's range plus 20 %. Nothing is drawn while a browser of Slots builds.
  void DrawOverview(const std::vector<int>& Slots);
  /// Draws Data (channel values of Browser's span) into Series from T0: as (maximum, minimum)
  /// pairs while Browser shows an overview file, else as a signal.
  void DrawOverviewSeries(TSignalHighLowSeries& Series, const TSignalBrowse& Browser, const TVec& Data, double T0);
  /// The overview browsers' progress: the progress panel while a build runs, the whole files
  /// when it ends.
  void OverviewProgress(TKalProgressEvent Phase);
  /// 0 selected, 1 linked (checked), 2 all rows; a change builds the overviews of the shown slots
  /// and draws them.
  void SetNavigationDisplay(int Display);
  int NavigationDisplay() const { return FNavigationDisplay; }
  /// The first colour band tool of the navigation chart (nullptr when none).
  TSignalColorBandTool* GetColorBandTool() const;
  /// Undoes the navigation chart's zoom and shows the whole files of the shown slots (what the
  /// chart's undo-zoom event does, also when the chart was not zoomed).
  void UndoNavigationZoom();
  void NavigationChartZoom();
  void NavigationChartUndoZoom();
  void NavigationChartScroll();
  void NavigationPeakScaleExecute();
  /// The view area changed size: browsers read spans as wide as the navigation chart.
  void FormResize();

  // ---- Work ----
  /// Esc: stops the holders' background work.
  void FormKeyPress(char Key);
  /// A batch processor's phase: at the clean-up of a completed run on a slot (the Processing
  /// menu), its output goes into the processed slot or the lowest free one, as the batch
  /// settings' DestinationSlot says.
  void FileProcessingFinished(TObject* Sender, TKalProgressEvent Phase);
  /// A spectrogram run ended: the spectrogram views show the holder's spectrograms; a run an
  /// error ended is named to the user with the error instead.
  void SpectrogramFinished(TObject* Sender);

  // ---- Computations, processing actions and help (Computations.cpp) ----
  /// Seconds of the selected slot's selection (to the end of the file when it ends at -1).
  float SelectionDuration() const;
  /// "Compute...": the averaged spectrum (view 3), the spectrogram (4-7) or the cross spectrum
  /// (12) of the selected slot after the window parameters; the digital filter (13) or the
  /// signal generator (16) processing action.
  void NavAverageSpectrumActionExecute();
  /// A processing action of the Processing menu or of File / Batch processing: the batch of its
  /// kind and mode, after the preparations of the filter and generator actions.
  void ProcessingActionExecute(TActionId Action);
  /// "Settings..." of the Options menu: the processing settings dialog.
  void SettingsActionExecute();
  /// "Users manual...": the user guide in the desktop's viewer; nothing when it is missing.
  void UsersManualActionExecute();
  void AboutActionExecute();
  /// Runs the enabling rules now (the timer runs them while idle).
  void UpdateActions();

  TMainActions& Actions() { return *FActions; }
  TProcessing& Processing() { return *FProcessing; }
  TSpectrogramProcessing& SpectrogramProcessing() { return *FSpectrogramProcessing; }
  QTreeWidget* SlotListView() const { return FSlotListView; }
  TChart* NavigationChart() const { return FNavigationChart; }
  /// The editor that the navigation tool bar's "Edit..." opens on the navigation chart.
  TChartEditor* NavigationChartEditor() const { return FNavigationChartEditor.get(); }
  QToolBar* MainToolBar() const { return FMainToolBar; }
  QToolBar* NavigationToolBar() const { return FNavigationToolBar; }
  /// Status bar panel 0 (format), 1 (position), 2 (settings file).
  QLabel* StatusPanel(int Index) const { return FStatusPanels[Index]; }
  /// Progress of the averaged and cross spectra (hidden while none runs).
  TKalPositionPanel* ProgressPanel() const { return FProgressPanel; }
  /// Shows Text in status panel Index, cut with "..." where the panel is too narrow (the whole
  /// text is its tool tip).
  void SetStatusText(int Index, const std::string& Text);
  QWidget* SplashForm() const;

  // ---- Dialogs, created once and reused ----
  TOpenSignalForm& OpenSignalForm() const { return *FOpenSignalForm; }
  TAnalyzerSettingsForm& AnalyzerSettingsForm() const { return *FAnalyzerSettingsForm; }
  TProcessingSettingsForm& ProcessingSettingsForm() const { return *FProcessingSettingsForm; }
  TSpectrogramOptionsForm& SpectrogramOptionsForm() const { return *FSpectrogramOptionsForm; }
  /// The batch processing options wizard.
  TFileProcessOptionsForm& FileProcessOptionsForm() const { return *FFileProcessOptionsForm; }
  TAboutForm& AboutForm() const { return *FAboutForm; }
  /// The chart forms.
  TDualChChartsForm& DualChChartsForm() const { return *FDualChChartsForm; }
  TSpectrogramChartsForm& SpectrogramChartsForm() const { return *FSpectrogramChartsForm; }
  TOrbitalAnalysisForm& OrbitalAnalysisForm() const { return *FOrbitalAnalysisForm; }
  TCrossSpectrumChartsForm& CrossSpectrumChartsForm() const { return *FCrossSpectrumChartsForm; }
  TSimpleDigitalFilterForm& SimpleDigitalFilterForm() const { return *FSimpleDigitalFilterForm; }
  TSignalGeneratorUnitForm& SignalGeneratorUnitForm() const { return *FSignalGeneratorUnitForm; }
  /// The tool windows (children of the form).
  TFileNavigationForm& FileNavigationForm() const { return *FFileNavigationForm; }
  TPlaybackOptionsForm& PlaybackOptionsForm() const { return *FPlaybackOptionsForm; }

  // ---- The holders' host: their progress on the status bar's progress panel, the wait cursor,
  // messages through the message service ----
  void ProgressStart(const std::string& Caption, bool Show) override { FHolderPanel.ProgressStart(Caption, Show); }
  void Progress(const std::string& Caption, double Percent, bool Show) override {
    FHolderPanel.Progress(Caption, Percent, Show);
  }
  void ProgressEnd() override { FHolderPanel.ProgressEnd(); }
  void WaitCursor(bool On) override { FHolderPanel.WaitCursor(On); }
  void Message(const std::string& Text, bool Warning) override { FHolderPanel.Message(Text, Warning); }

protected:
  /// The form always may close; closing settles pending work and writes settings and registry.
  void closeEvent(QCloseEvent* Event) override;
  /// Key preview: the form sees key presses before its controls.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void BuildLayout();
  /// The navigation chart's look, its designed series and band tool, its events and actions.
  void SetupNavigationChart();
  void BindActions();
  void FormClose();
  void SplashTimerTimer();
  void ResetToBuiltInDefaults();
  /// The loaded state reaches the engine: overview folder and native threads.
  void ApplyStateToEngine();
  void ApplyThreadingOptions();
  /// Zoom, scroll and undo-zoom of the navigation chart and the band's edge handlers (again after
  /// the chart's state was loaded).
  void BindNavigationChartEvents();
  void ShowSettingsFileName();
  TChartForm* ChartFormOf(TViewMode Mode) const;
  /// The row of the view shown.
  const TViewModeSpec& View() const;
  /// The spectrogram form shows the spectrograms of the spectrogram view shown.
  void ShowSpectrogramsOfView();
  /// Row of the slot list view that shows Slot; nullptr when none.
  QTreeWidgetItem* RowOfSlot(int Slot) const;
  /// The first selected row in row order; nullptr when none.
  QTreeWidgetItem* FirstSelectedRow() const;
  /// Slot index of a row (its hidden third sub-item).
  static int SlotOfRow(const QTreeWidgetItem* Row);
  void BuildPlaybackGraph();
  /// The navigation chart's mouse, the band's edge handlers and the navigation window's callback.
  void SetupAnalysisPosition();
  /// The band's edge-line handlers ignore drags while the form moves the band itself.
  void DetachBandHandlers();
  void AttachBandHandlers();
  /// The navigation window shows Slot's reader; in zoom and scroll the band spans its block.
  void ShowBlockOfSlot(int Slot);
  /// The linked slots select the samples between the band's lines (section selection).
  void SelectBetweenBandLines();
  /// Binds "Compute...", the processing actions, "Settings...", "Users manual..." and "About...".
  void BindComputationActions();
  /// Output of a processing run on slot SourceSlot into that slot (DestinationSlot 0; the whole
  /// output selected when the run processed a Section) or the lowest free one, whole-file
  /// selected (1); "No more free slots!" when none is free.
  void OpenProcessedFile(const std::string& Output, int SourceSlot, int DestinationSlot, bool Section);
  void SetPlaybackCursor(bool Active, double Time);
  /// NextPow2(channels × rate × 0.5 ÷ rate factor) for the playback reader.
  int32_t PlaybackReaderLength(float Factor) const;

  // State fields
  std::unique_ptr<TRegistryIniFile> FSettingsRegistry;
  std::string FSettingsFileName;
  TViewMode FViewMode = vmTimeSignal;
  TSlotSelectionItem* FLinkedSelection = nullptr;
  int32_t FMouseDownX = 0, FMouseDownY = 0;
  int FNavigationMode = 0;
  bool FSelectionDragging = false;
  int32_t FTimerTicks = 0;
  int32_t FLastMouseX = 0;
  int FNavigationDisplay = 0;
  bool FPlaybackCursorActive = false;
  double FPlaybackCursorTime = 0;
  std::function<void(bool, double)> FOnPlaybackCursorChanged;
  bool FBandHandlersAttached = false;
  /// The navigation window's changes are not acted on (the form fills it meanwhile).
  bool FNavigationChangesOff = false;
  /// The rectangle of a section being selected on the navigation chart.
  QRubberBand* FSelectionRect = nullptr;

  // Parts of the window
  std::unique_ptr<TMainActions> FActions;
  QToolBar* FMainToolBar = nullptr;
  QToolBar* FNavigationToolBar = nullptr;
  QTreeWidget* FSlotListView = nullptr;
  TChart* FNavigationChart = nullptr;
  QStackedWidget* FViewArea = nullptr;
  QLabel* FStatusPanels[3] = {};
  TKalPositionPanel* FProgressPanel = nullptr;
  TPanelHolderHost FHolderPanel;  // the holders' host on FProgressPanel
  QTimer* FSplashTimer = nullptr;
  QTimer* FActionTimer = nullptr;

  // Holders and forms; members, so they go before the window's own children.
  std::unique_ptr<TPlaybackGraph> FPlayback;
  std::unique_ptr<TSplashForm> FSplash;
  std::unique_ptr<TProcessing> FProcessing;
  std::unique_ptr<TSpectrogramProcessing> FSpectrogramProcessing;
  std::unique_ptr<TDualChChartsForm> FDualChChartsForm;
  std::unique_ptr<TSpectrogramChartsForm> FSpectrogramChartsForm;
  std::unique_ptr<TSignalGeneratorUnitForm> FSignalGeneratorUnitForm;
  std::unique_ptr<TOrbitalAnalysisForm> FOrbitalAnalysisForm;
  std::unique_ptr<TCrossSpectrumChartsForm> FCrossSpectrumChartsForm;
  std::unique_ptr<TSimpleDigitalFilterForm> FSimpleDigitalFilterForm;
  TChartForm* FCurrentView = nullptr;
  std::unique_ptr<TOpenSignalForm> FOpenSignalForm;
  std::unique_ptr<TAnalyzerSettingsForm> FAnalyzerSettingsForm;
  std::unique_ptr<TProcessingSettingsForm> FProcessingSettingsForm;
  std::unique_ptr<TSpectrogramOptionsForm> FSpectrogramOptionsForm;
  std::unique_ptr<TFileProcessOptionsForm> FFileProcessOptionsForm;
  std::unique_ptr<TAboutForm> FAboutForm;
  std::unique_ptr<TChartEditor> FNavigationChartEditor;
  /// The batch filter the user set up, kept while the wizard's filter holds the designer's taps.
  std::unique_ptr<TSignalFilter> FBatchFilterAside;
  TFileNavigationForm* FFileNavigationForm = nullptr;
  TPlaybackOptionsForm* FPlaybackOptionsForm = nullptr;
};

}  // namespace kalvo
