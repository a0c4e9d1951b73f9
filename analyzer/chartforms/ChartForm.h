// Base of the chart forms: each shows one or more view modes in a panel that it docks into its
// host's view area. Chart forms never know where data comes from: the host gives them the slot
// list and a callback that returns a slot's signal or spectrum.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QAction;
class QIcon;
class QLabel;
class QObject;
class QToolBar;
class QWidget;

namespace kalvo {

class TAnalysis;
class TChart;
class TChartEditor;
class TSlotList;

/// A view mode of the analyzer; the chart forms receive these numbers.
using TViewMode = uint8_t;
enum : TViewMode {
  vmTimeSignal = 0,
  vmFrequencySpectrum = 1,
  vmSignalAndSpectrum = 2,
  vmAveragedSpectrum = 3,
  vmWaterfall = 4,
  vmSpectrogram = 5,
  vmSpectrogramAnalysis = 6,
  vmSpectrogramSurface = 7,
  vmOrbital = 11,
  vmCrossSpectrum = 12,
  vmSimpleFilter = 13,
  vmSignalGenerator = 16,
};

/// The window a chart form docks its panel into.
class TViewHost {
public:
  virtual ~TViewHost() = default;
  /// Shows Panel in the view area in place of the panel shown before.
  virtual void DockViewPanel(QWidget* Panel) = 0;
};

/// Returns the analysis object of a slot: its signal, or its spectrum when Spectrum is set;
/// nullptr when there is none.
using TGetSlotAnalysisEvent = std::function<TAnalysis*(int SlotIndex, bool Spectrum)>;
/// A chart form's controls have changed (the host updates its chart series actions).
using TControlsUpdateEvent = std::function<void()>;

/// A chart form: its panel, the slot list it shows and the view mode it is set up for.
class TChartForm {
public:
  /// Name: the form's class name (the panel's object name).
  explicit TChartForm(const std::string& Name);
  virtual ~TChartForm();
  TChartForm(const TChartForm&) = delete;
  TChartForm& operator=(const TChartForm&) = delete;

  /// The panel the host docks (of the view set up last); owned by the form.
  virtual QWidget* Panel() const { return FPanel; }
  TSlotList* SlotList() const { return FSlotList; }
  void SetSlotList(TSlotList* Value) { FSlotList = Value; }
  TViewMode ViewMode() const { return FViewMode; }
  /// Sets the form up for Mode and docks its panel into Host.
  virtual void SetupView(TViewMode Mode, TViewHost& Host);
  /// Caption of the panel in Mode.
  virtual std::string PanelCaption(TViewMode Mode) const;
  /// The caption of the view set up last.
  virtual std::string Caption() const;

  // Hooks of the host. A form that shows slots overrides them; the others keep these defaults
  // and show their empty panel.
  /// Shows or hides the slot's series in the form's chart ChartIndex.
  virtual void SetSlotShown(int Slot, int ChartIndex, bool Shown) {}
  /// The slot's series is shown in chart ChartIndex.
  virtual bool SlotShown(int Slot, int ChartIndex) const { return false; }
  /// Reads the charts into the form's controls, then tells the host (the controls-updated or
  /// change callback).
  virtual void UpdateControls() {}
  /// The host's selected slot has changed: the form shows what belongs to it.
  virtual void SelectedSlotChanged() {}
  /// The form's action named Name; nullptr when it has none.
  QAction* Action(const std::string& Name) const;

protected:
  void SetViewMode(TViewMode Mode) { FViewMode = Mode; }

  /// A tool-bar action: its object name, caption, hint and whether it checks.
  struct TToolActionSpec {
    std::string Name;
    std::string Caption;
    std::string Hint;
    bool Checkable = false;
  };
  /// The object that owns the form's actions; the form sets it before it makes any.
  void SetActionOwner(QObject* Owner) { FActionOwner = Owner; }
  /// A new action of the form kept under its name: its tool tip is the caption followed by the
  /// hint, its status tip the hint.
  QAction* NewAction(const std::string& Name, const std::string& Caption, const std::string& Hint, bool Checkable);
  /// Keeps an action made elsewhere under its object name; returns it.
  QAction* KeepAction(QAction* Action);
  /// A new action of Spec with Icon, added to Bar unless Bar is null, whose Handler runs guarded:
  /// an error it raises reaches the user through the message service. A checkable action's
  /// handler may take the new check state.
  QAction* AddToolAction(QToolBar* Bar, const TToolActionSpec& Spec, const QIcon& Icon,
                         std::function<void()> Handler);
  QAction* AddToolAction(QToolBar* Bar, const TToolActionSpec& Spec, const QIcon& Icon,
                         std::function<void(bool)> Handler);
  /// Object names of a chart's Copy, Save, Print, Edit and peak scale reset actions, and the
  /// reset's hint.
  struct TChartCommandNames {
    std::string Copy, Save, Print, Edit, Reset;
    std::string ResetHint = "Reset left axis, if auto peak scaled.";
  };
  /// The command names of the upper (Upper) or the lower chart of a panel of two charts.
  static TChartCommandNames PairedChartCommandNames(bool Upper);
  /// The five commands on Chart as guarded actions on Bar: Edit opens Editor on the chart, Print
  /// previews over PrintParent. Returns the reset action.
  QAction* AddChartCommands(QToolBar* Bar, TChart* Chart, const TChartCommandNames& Names, TChartEditor* Editor,
                            QWidget* PrintParent);
  /// The five actions of a chart's commands.
  struct TChartCommandActions {
    QAction* Copy = nullptr;
    QAction* Save = nullptr;
    QAction* Print = nullptr;
    QAction* Edit = nullptr;
    QAction* Reset = nullptr;
  };
  /// The five commands as guarded actions on Bar (on none when Bar is null) for a form whose
  /// charts change with the view: they act on the chart ChartOf gives when triggered (nothing when
  /// it gives none) and Print previews over the widget PrintParentOf gives then.
  TChartCommandActions AddChartCommands(QToolBar* Bar, std::function<TChart*()> ChartOf,
                                        const TChartCommandNames& Names, TChartEditor* Editor,
                                        std::function<QWidget*()> PrintParentOf);

private:
  QWidget* FPanel;
  QObject* FActionOwner = nullptr;
  std::map<std::string, QAction*> FActions;
  QLabel* FCaption;
  TSlotList* FSlotList = nullptr;
  TViewMode FViewMode = vmTimeSignal;
};

/// A chart form that shows slots' analyses: it asks the host for them and tells it when its
/// controls change.
class TSlotChartForm : public TChartForm {
public:
  using TChartForm::TChartForm;
  void SetOnControlsUpdate(TControlsUpdateEvent Value) { FOnControlsUpdate = std::move(Value); }
  void SetOnGetSlotAnalysis(TGetSlotAnalysisEvent Value) { FOnGetSlotAnalysis = std::move(Value); }
  const TControlsUpdateEvent& OnControlsUpdate() const { return FOnControlsUpdate; }
  const TGetSlotAnalysisEvent& OnGetSlotAnalysis() const { return FOnGetSlotAnalysis; }
  /// Tells the host that the controls changed.
  void UpdateControls() override {
    if (FOnControlsUpdate) FOnControlsUpdate();
  }
  void SelectedSlotChanged() override { UpdateControls(); }

private:
  TControlsUpdateEvent FOnControlsUpdate;
  TGetSlotAnalysisEvent FOnGetSlotAnalysis;
};

/// The name of a view mode as the view panels show it; empty for an unused number.
std::string ViewModeName(TViewMode Mode);

}  // namespace kalvo
