// The main form's actions: one table gives every action its caption, shortcut, check group,
// category and enabling rule; two more give the main menu and the tool bars. Menu items and tool
// buttons are bound to the actions, so a caption, check state or enabled state has one home.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QMenuBar;
class QMenu;
class QObject;
class QToolBar;
class QWidget;

namespace kalvo {

/// The main form's actions by their object names (tests and settings find them by these names).
// clang-format off
#define KALVO_MAIN_ACTIONS(X) \
  X(OpenFileAction) X(ReconfigureFileAction) X(FileDeleteAction) X(FileMoveAction) X(FileCloseAction) \
  X(SaveSettingsAction) X(SaveSettingsAsAction) X(LoadSettingsAction) X(LoadDefaultsAction) X(FileNavigationAction) \
  X(FileSettingsAction) X(FileDemultiplexAction) X(FileMultiplexAction) X(FileDigitalFilterAction) \
  X(FileCrossCorrAction) X(FileSignalGeneratorAction) X(FileNormalizeAction) X(FileFunctionAction) \
  X(FileIntDiffAction) X(FileRateConvertAction) X(FileDemodulatorAction) X(FileModulatorAction) \
  X(FileNarrowBandpassAction) X(FileConvertFileAction) X(FileCopyAction) X(FileConcatenateAction) X(FileExit) \
  X(TopChartSeriesAction) X(BottomChartSeriesAction) X(BackToStartAction) X(StartAction) X(PauseAction) \
  X(StopAction) X(LoopAction) X(PlaySelectionAction) X(PLaybackSettingsAction) X(SilentPlaybackAction) \
  X(DisplaySignalAndFrequencyAction) X(DisplaySignalAction) X(DisplaySpectrumAction) X(AveragedSpectrumAction) \
  X(SignalGeneratorAnaAction) X(PlainAndSimpleDFAction) X(SpectrogramAction) X(SpectrogramAnalysisAction) \
  X(SpectrogramSurfaceAction) X(WaterfallAction) X(CrossSpectralAction) X(OrbitalAnalysisAction) \
  X(NavAverageSpectrumAction) X(DigitalFilterAction) X(SignalGeneratorAction) X(CrossCorrAction) X(BandFlipAction) \
  X(NormalizeAction) X(FunctionAction) X(IntDiffAction) X(CopyAction) X(RateConvertAction) X(DemodulatorAction) \
  X(ModulatorAction) X(NarrowBandpassAction) X(EditSpectrumAction) X(SettingsAction) X(DeleteOverviewFilesAction) \
  X(AboutAction) X(UsersManualAction) X(NavigationPeakScale) X(ShowSelectedNavChart) X(ShowLinkedNavChart) \
  X(ShowAllNavChart) X(NavChartCopyAction) X(NavChartSaveAction) X(NavChartPrintAction) X(NavChartEditAction) \
  X(NavZoomScrollAction) X(NavAverageSelectionAction) X(SlotSelectionAction) X(ScaleAction) X(FileScaleAction) \
  X(FileBandFlipAction) X(EnvelopeDetectorAction) X(FileEnvelopeDetectorAction)
// clang-format on

/// An action of the main form: menus, tool bars and handlers name actions by these ids, so that a
/// misspelt action does not compile.
enum class TActionId : int {
#define KALVO_ACTION_ID(Name) Name,
  KALVO_MAIN_ACTIONS(KALVO_ACTION_ID)
#undef KALVO_ACTION_ID
};
/// Number of the main form's actions.
inline constexpr int kMainActionCount = 0
#define KALVO_ACTION_ONE(Name) +1
    KALVO_MAIN_ACTIONS(KALVO_ACTION_ONE);
#undef KALVO_ACTION_ONE
/// The object name of an action.
const char* ActionName(TActionId Id);

/// When an action is enabled (run by the update routine while the program is idle).
enum TEnableRule {
  erAlways,            ///< always enabled
  erSectionSelection,  ///< exactly while navigation selects sections (the Processing menu)
  erGeneratorView,     ///< exactly while the signal generator view is shown
  erByView,            ///< set by the views and the navigation mode ("Compute...")
};

/// One action of the main form.
struct TActionSpec {
  TActionId Id;
  const char* Caption;
  const char* Shortcut = "";  ///< key sequence text, empty for none
  int Group = 0;              ///< check group; 0 for none
  bool AutoCheck = false;     ///< checks itself when executed (radio within its group)
  bool Checked = false;       ///< checked at creation
  bool Visible = true;
  TEnableRule Rule = erAlways;
  const char* Category = "";
};

/// Every action of the main form, in the order of the menus.
const std::vector<TActionSpec>& MainActionSpecs();

/// What the enabling rules look at.
struct TActionState {
  int NavigationMode = 0;  ///< 0 zoom and scroll, 1 section selection
  bool GeneratorView = false;  ///< the signal generator's view is shown
};

/// The actions of a main form, with the menus and tool bars bound to them.
class TMainActions {
public:
  /// Creates every action of the table as a child of Owner.
  explicit TMainActions(QObject* Owner);
  QAction* operator[](TActionId Id) const { return FById[static_cast<int>(Id)]; }
  /// Action Name (the object name); std::out_of_range when the table has none.
  QAction* operator[](const std::string& Name) const;
  /// Name of Action; empty when it is not one of these.
  std::string NameOf(const QAction* Action) const;
  /// Fills the menu bar with the main menu.
  void BuildMenus(QMenuBar& Bar);
  /// The main tool bar and the navigation tool bar.
  void BuildMainToolBar(QToolBar& Bar);
  void BuildNavigationToolBar(QToolBar& Bar);
  /// The menu of the menu bar whose caption is Caption ("&Display"), nullptr when none.
  QMenu* Menu(const std::string& Caption) const;
  /// Runs the enabling rules.
  void Update(const TActionState& State);
  /// Binds Handler to the action's execution; an error it raises is shown to the user.
  void OnExecute(TActionId Id, std::function<void()> Handler);

private:
  std::vector<QAction*> FById;
  std::map<std::string, QAction*> FActions;
  std::map<std::string, QMenu*> FMenus;
  std::map<int, QActionGroup*> FGroups;
  std::vector<std::pair<QAction*, TEnableRule>> FRules;
};

}  // namespace kalvo
