/*
 * Builds the panel of a chart form and the actions that work on its charts. The constructor makes
 * a white panel with a bold caption; SetupView stores the view mode, renews the caption and hands
 * the panel to the host. NewAction creates an action and files it by object name in FActions,
 * where Action finds it again. AddToolAction adds the icon, the guarded handler and the place on
 * the tool bar, and AddChartCommands builds its five buttons with it. FActionOwner must be set
 * before the first tool action is added, because Qt refuses a connection without a receiver.
 */
#include "analyzer/chartforms/ChartForm.h"

#include <QAction>
#include <QFrame>
#include <QIcon>
#include <QToolBar>
#include <QLabel>
#include <QVBoxLayout>
#include <utility>

#include "analyzer/chartforms/ChartCommands.h"
#include "platform/qt/HandleException.h"
#include "visual/chart/editor/ChartEditor.h"

namespace kalvo {

namespace {

/// The view modes' names, shared by both programs' chart forms.
constexpr std::pair<TViewMode, const char*> kViewModeNames[] = {
    {vmTimeSignal, "Time signals"},
    {vmFrequencySpectrum, "Frequency spectra"},
    {vmSignalAndSpectrum, "Time signal and frequency spectrum"},
    {vmAveragedSpectrum, "Averaged spectra"},
    {vmWaterfall, "Spectrum waterfall"},
    {vmSpectrogram, "Spectrogram"},
    {vmSpectrogramAnalysis, "Spectrogram analysis"},
    {vmSpectrogramSurface, "Spectrogram surface"},
    {vmOrbital, "Orbital X-Y chart"},
    {vmCrossSpectrum, "Cross spectra"},
    {vmSimpleFilter, "Simple digital filter"},
    {vmSignalGenerator, "Signal generator"},
};

}  // namespace

// Searches the table from the top; a mode that is not listed gives an empty string, and so an
// empty caption.
std::string ViewModeName(TViewMode Mode) {
  for (const auto& [mode, name] : kViewModeNames)
    if (mode == Mode) return name;
  return "";
}

TChartForm::TChartForm(const std::string& Name) {
  auto* panel = new QFrame;
  panel->setObjectName(QString::fromStdString(Name));
  panel->setFrameShape(QFrame::StyledPanel);
  // The white window colour set below is painted only because automatic filling is on; otherwise
  // the parent's background would show once the panel is docked.
  panel->setAutoFillBackground(true);
  QPalette pal = panel->palette();
  pal.setColor(QPalette::Window, Qt::white);
  panel->setPalette(pal);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(8, 6, 8, 6);
  FCaption = new QLabel(panel);
  FCaption->setObjectName("Caption");
  QFont f = FCaption->font();
  f.setBold(true);
  FCaption->setFont(f);
  layout->addWidget(FCaption);
  // The stretch takes up the spare height, which keeps the caption at the top of the panel.
  layout->addStretch(1);
  FPanel = panel;
  // Inside the constructor this call reaches TChartForm's own PanelCaption, so a caption supplied
  // by a derived class can appear only from SetupView on.
  FCaption->setText(QString::fromStdString(PanelCaption(FViewMode)));
}

// The caption label and the layout are children of the panel and go with it.
TChartForm::~TChartForm() { delete FPanel; }

void TChartForm::SetupView(TViewMode Mode, TViewHost& Host) {
  FViewMode = Mode;
  FCaption->setText(QString::fromStdString(PanelCaption(Mode)));
  Host.DockViewPanel(FPanel);
}

std::string TChartForm::PanelCaption(TViewMode Mode) const { return ViewModeName(Mode); }

std::string TChartForm::Caption() const { return FCaption->text().toStdString(); }

QAction* TChartForm::Action(const std::string& Name) const {
  // Looks up with find, as operator[] would add an empty entry for an unknown name. Callers must
  // expect null.
  auto it = FActions.find(Name);
  return it == FActions.end() ? nullptr : it->second;
}

QAction* TChartForm::NewAction(const std::string& Name, const std::string& Caption, const std::string& Hint,
                               bool Checkable) {
  auto* a = new QAction(QString::fromStdString(Caption), FActionOwner);
  a->setObjectName(QString::fromStdString(Name));
  // Caption "Save" with the hint "Save chart as image" gives the tool tip "Save: Save chart as
  // image"; without a hint the caption stands alone.
  a->setToolTip(QString::fromStdString(Hint.empty() ? Caption : Caption + ": " + Hint));
  a->setStatusTip(QString::fromStdString(Hint));
  a->setCheckable(Checkable);
  return KeepAction(a);
}

QAction* TChartForm::KeepAction(QAction* Action) {
  // The object name is the key, so it must be set before this call. A second action of the same
  // name replaces the first in the map, but the first still exists and keeps working on its tool
  // bar.
  FActions[Action->objectName().toStdString()] = Action;
  return Action;
}

QAction* TChartForm::AddToolAction(QToolBar* Bar, const TToolActionSpec& Spec, const QIcon& Icon,
                                   std::function<void()> Handler) {
  // The handler's signature picks the overload; this one wraps a handler without arguments and
  // drops the checked state.
  return AddToolAction(Bar, Spec, Icon, [h = std::move(Handler)](bool) { h(); });
}

QAction* TChartForm::AddToolAction(QToolBar* Bar, const TToolActionSpec& Spec, const QIcon& Icon,
                                   std::function<void(bool)> Handler) {
  QAction* a = NewAction(Spec.Name, Spec.Caption, Spec.Hint, Spec.Checkable);
  a->setIcon(Icon);
  // triggered comes from a click, a shortcut or trigger(), not from setChecked, so code can change
  // the check mark without running the handler. An error raised in the handler, such as that of
  // ResetPeakScaleCommand, ends up in this RunGuarded.
  QObject::connect(a, &QAction::triggered, FActionOwner,
                   [h = std::move(Handler)](bool On) { RunGuarded([&] { h(On); }); });
  // Without a bar the action is still created, connected and registered, just not placed.
  if (Bar) Bar->addAction(a);
  return a;
}

// The two sets have no name in common, so the commands of both charts can stand in FActions
// together.
TChartForm::TChartCommandNames TChartForm::PairedChartCommandNames(bool Upper) {
  if (Upper)
    return {"ChartActionCopyWMF", "ChartActionSave", "ChartActionPrint", "UpperChartSSActionEditor",
            "PeakScaleResetAction"};
  return {"CopyBottomSSChart", "SaveBottomSSChart", "PrintBottomSSChart", "BottomChartSSActionEditor",
          "PeakScaleResetSSBottomAction"};
}

QAction* TChartForm::AddChartCommands(QToolBar* Bar, TChart* Chart, const TChartCommandNames& Names,
                                      TChartEditor* Editor, QWidget* PrintParent) {
  // The chart is captured as a plain pointer and must outlive the actions.
  return AddChartCommands(Bar, [Chart] { return Chart; }, Names, Editor, [PrintParent] { return PrintParent; }).Reset;
}

// ChartOf and PrintParentOf are called at each trigger, not now, so the buttons follow whichever
// chart is current. ChartOf may return null; each of the five commands then does nothing.
TChartForm::TChartCommandActions TChartForm::AddChartCommands(QToolBar* Bar, std::function<TChart*()> ChartOf,
                                                              const TChartCommandNames& Names, TChartEditor* Editor,
                                                              std::function<QWidget*()> PrintParentOf) {
  TChartCommandActions a;
  a.Copy = AddToolAction(Bar, {Names.Copy, "Copy", "Copy chart to clipboard"}, GlyphIcon(gCopy),
                         [ChartOf] { CopyChartCommand(ChartOf()); });
  a.Save = AddToolAction(Bar, {Names.Save, "Save", "Save chart as image"}, GlyphIcon(gSave),
                         [ChartOf] { SaveChartCommand(ChartOf()); });
  a.Print = AddToolAction(Bar, {Names.Print, "Print", "Print chart"}, GlyphIcon(gPrint),
                          [ChartOf, PrintParentOf] { PrintChartCommand(ChartOf(), PrintParentOf()); });
  a.Edit = AddToolAction(Bar, {Names.Edit, "Edit", "Edit chart"}, GlyphIcon(gEdit), [ChartOf, Editor] {
    TChart* chart = ChartOf();
    if (!chart) return;
    // The editor is pointed at the current chart just before it opens, so one editor can serve
    // several charts. It is used without a null check and must outlive the action.
    Editor->SetChart(chart);
    Editor->Execute();
  });
  a.Reset = AddToolAction(Bar, {Names.Reset, "Reset peak scale", Names.ResetHint}, GlyphIcon(gReset),
                          [ChartOf] { ResetPeakScaleCommand(ChartOf()); });
  return a;
}

}  // namespace kalvo
