/*
 * Turns a table of specs into the QActions of the main window and places them in its menus and two
 * tool bars. The constructor makes one action per spec row and records it by name and by id; the
 * menu and tool bar builders then look actions up in those records. A menu and a tool bar share
 * the same QAction, so a change of its checked or enabled state shows in both. OnExecute attaches
 * the handlers, and Update adjusts states to the navigation mode and the view. Icons are drawn
 * during construction, so the QApplication must exist before a TMainActions does.
 */
#include "analyzer/main/MainActions.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <stdexcept>

#include "analyzer/main/ViewModes.h"
#include "platform/qt/HandleException.h"

namespace kalvo {

namespace {

// Group 0 means no group: the action is checkable, but checking it unchecks no other.
constexpr TActionSpec Toggle(TActionId Name, const char* Caption, const char* Shortcut, bool Checked,
                             const char* Category) {
  return {Name, Caption, Shortcut, 0, true, Checked, true, erAlways, Category};
}
/// A view's action: its caption and whether it shows come from the view table.
TActionSpec View(TActionId Name) {
  // The lookup result is dereferenced unchecked, so an id passed to View() must have a row in the
  // view table. Group 5 with automatic checking makes the views exclude one another.
  const TViewModeSpec& v = *FindViewModeByAction(Name);
  return {Name, v.ActionCaption, "", 5, true, false, v.ActionVisible, erAlways, "Analysis"};
}
// The rule takes effect only through Update(): the constructor does not touch the enabled state,
// so these actions are enabled until the first Update() call.
constexpr TActionSpec SectionRule(TActionId Name, const char* Caption) {
  return {Name, Caption, "", 0, false, false, true, erSectionSelection, "Processing"};
}
constexpr TActionSpec Plain(TActionId Name, const char* Caption, const char* Category, const char* Shortcut = "") {
  return {Name, Caption, Shortcut, 0, false, false, true, erAlways, Category};
}

}  // namespace

// The table is built on the first call, and that is when View() reads the view table. Row order
// sets only the order of creation; menus and tool bars have their own lists. An id needs a row
// here to get an action: without one its entry in FById stays null and looking it up by name
// throws.
const std::vector<TActionSpec>& MainActionSpecs() {
  using enum TActionId;
  static const std::vector<TActionSpec> specs = {
      // File
      Plain(OpenFileAction, "&Open...", "File", "Ctrl+O"),
      Plain(ReconfigureFileAction, "&Reconfigure...", "File"),
      Plain(FileDeleteAction, "Dele&te file...", "File"),
      Plain(FileMoveAction, "&Move file...", "File"),
      Plain(FileCloseAction, "C&lose file", "File"),
      Plain(SaveSettingsAction, "&Save settings", "File", "Ctrl+S"),
      Plain(SaveSettingsAsAction, "S&ave settings as...", "File"),
      Plain(LoadSettingsAction, "Load s&ettings...", "File", "Ctrl+L"),
      Plain(LoadDefaultsAction, "Loa&d default settings", "File"),
      Plain(FileNavigationAction, "&Navigation...", "File", "Ctrl+N"),
      Plain(FileSettingsAction, "&Connfiguration...", "File"),
      Plain(FileDemultiplexAction, "&Demultiplexer...", "Batch"),
      Plain(FileMultiplexAction, "&Multiplexer...", "Batch"),
      Plain(FileDigitalFilterAction, "D&igital filter...", "Batch"),
      Plain(FileCrossCorrAction, "C&ross-correlation...", "Batch"),
      Plain(FileSignalGeneratorAction, "Si&gnal generator...", "Batch"),
      Plain(FileNormalizeAction, "&Normalize...", "Batch"),
      Plain(FileFunctionAction, "&Function f(x) ...", "Batch"),
      Plain(FileIntDiffAction, "In&tegration and differentiation...", "Batch"),
      Plain(FileRateConvertAction, "&Sampling rate converter...", "Batch"),
      Plain(FileDemodulatorAction, "&Demodulator...", "Batch"),
      Plain(FileModulatorAction, "&Modulator...", "Batch"),
      Plain(FileNarrowBandpassAction, "&Narrow bandpass...", "Batch"),
      Plain(FileConvertFileAction, "Fi&le convert...", "Batch"),
      Plain(FileCopyAction, "&Cut and copy...", "Batch"),
      Plain(FileConcatenateAction, "C&oncatenate...", "Batch"),
      Plain(FileExit, "E&xit", "File", "Ctrl+X"),
      // Display
      Toggle(TopChartSeriesAction, "&Slot in upper chart", "Ctrl+U", false, "Display"),
      Toggle(BottomChartSeriesAction, "S&lot in bottom chart", "Ctrl+B", false, "Display"),
      // Playback
      Plain(BackToStartAction, "&Rewind", "Playback"),
      {StartAction, "&Start", "", 3, true, false, true, erAlways, "Playback"},
      Plain(PauseAction, "&Pause", "Playback"),
      Plain(StopAction, "S&top", "Playback"),
      Toggle(LoopAction, "&Loop the playback", "", true, "Playback"),
      Toggle(PlaySelectionAction, "Pl&ay only the zoomed-in selection", "", false, "Playback"),
      Plain(PLaybackSettingsAction, "S&ettings...", "Playback", "Ctrl+P"),
      {SilentPlaybackAction, "Silent playback", "", 0, false, false, false, erAlways, "Playback"},
      // Analysis: the twelve views
      View(DisplaySignalAndFrequencyAction),
      View(DisplaySignalAction),
      View(DisplaySpectrumAction),
      View(AveragedSpectrumAction),
      View(SignalGeneratorAnaAction),
      View(PlainAndSimpleDFAction),
      View(SpectrogramAction),
      View(SpectrogramAnalysisAction),
      View(SpectrogramSurfaceAction),
      View(WaterfallAction),
      View(CrossSpectralAction),
      View(OrbitalAnalysisAction),
      {NavAverageSpectrumAction, "Co&mpute...", "F9", 5, false, false, true, erByView, "Analysis"},
      // Processing (on the selected section of the linked slots)
      SectionRule(DigitalFilterAction, "&Digital filter..."),
      {SignalGeneratorAction, "S&ignal generator...", "", 0, false, false, true, erGeneratorView, "Processing"},
      SectionRule(CrossCorrAction, "&Cross-correlation..."),
      SectionRule(BandFlipAction, "&Band flipper..."),
      SectionRule(NormalizeAction, "&Normalize..."),
      SectionRule(FunctionAction, "&Function f(x) ..."),
      SectionRule(IntDiffAction, "In&tegration and differentiation..."),
      SectionRule(CopyAction, "C&ut and copy..."),
      SectionRule(RateConvertAction, "&Sampling rate converter..."),
      SectionRule(DemodulatorAction, "&Demodulator..."),
      SectionRule(ModulatorAction, "&Modulator..."),
      SectionRule(NarrowBandpassAction, "&Narrow bandpass..."),
      // Options and Help
      Plain(EditSpectrumAction, "&Spectrum analyzer...", "Options"),
      Plain(SettingsAction, "S&ettings...", "Options"),
      Plain(DeleteOverviewFilesAction, "Clear work directory", "Options"),
      Plain(AboutAction, "&About...", "Help"),
      Plain(UsersManualAction, "Users manual...", "Help"),
      // Navigation tool bar
      Toggle(NavigationPeakScale, "Peak scale", "", true, "Navigation"),
      {ShowSelectedNavChart, "Selected", "", 6, true, true, true, erAlways, "Navigation"},
      {ShowLinkedNavChart, "Linked", "", 6, true, false, true, erAlways, "Navigation"},
      {ShowAllNavChart, "All", "", 6, true, false, true, erAlways, "Navigation"},
      Plain(NavChartCopyAction, "Copy", "Navigation"),
      Plain(NavChartSaveAction, "Save...", "Navigation"),
      Plain(NavChartPrintAction, "Print preview...", "Navigation"),
      Plain(NavChartEditAction, "Edit...", "Navigation"),
      {NavZoomScrollAction, "Zoom and scroll", "", 1, true, false, true, erAlways, "Navigation"},
      {NavAverageSelectionAction, "Select section", "", 1, true, false, true, erAlways, "Navigation"},
      // In no menu or tool bar
      Plain(SlotSelectionAction, "Select slot", "Slots"),
      Plain(ScaleAction, "Scale...", "Processing"),
      Plain(FileScaleAction, "Scale...", "Batch"),
      Plain(FileBandFlipAction, "Band flipper...", "Batch"),
      Plain(EnvelopeDetectorAction, "Envelope detector...", "Processing"),
      Plain(FileEnvelopeDetectorAction, "Envelope detector...", "Batch"),
  };
  return specs;
}

namespace {

/// An entry of a menu: an action, an item of an action that stays hidden, a separator ("-"), a
/// submenu opening (">Caption") or its end ("<").
struct TMenuItem {
  // Both constructors are implicit so that a menu list can mix action ids and string marks in one
  // pair of braces.
  TMenuItem(TActionId Id, bool Hidden = false) : Id(Id), Hidden(Hidden) {}
  TMenuItem(const char* Mark) : Mark(Mark) {}
  // Id means something only while Mark is null. An item made from a mark holds the zero value
  // here, so code that walks the items has to test Mark before it uses Id.
  TActionId Id{};
  bool Hidden = false;
  const char* Mark = nullptr;
};

/// An item that exists in the menu but is hidden.
TMenuItem Hidden(TActionId Id) { return {Id, true}; }

// The marks work like brackets: each ">" needs its own "<" in the same top menu. In "&File" the
// depth goes from 1 to 2 at "Batch &processing", to 3 at "&Sampling rate processing", back to 2 at
// the first "<" and to 1 at the second, so the last separator and FileExit land in the File menu
// itself. A missing "<" would leave the following entries in the submenu.
const std::vector<std::pair<const char*, std::vector<TMenuItem>>>& MainMenu() {
  using enum TActionId;
  static const std::vector<std::pair<const char*, std::vector<TMenuItem>>> menu = {
      {"&File",
       {OpenFileAction, ReconfigureFileAction, FileDeleteAction, FileMoveAction, FileCloseAction, "-",
        SaveSettingsAction, SaveSettingsAsAction, LoadSettingsAction, LoadDefaultsAction, "-",
        FileNavigationAction, FileSettingsAction, ">Batch &processing", FileDemultiplexAction,
        FileMultiplexAction, FileDigitalFilterAction, FileCrossCorrAction, FileSignalGeneratorAction,
        FileNormalizeAction, FileFunctionAction, FileIntDiffAction, "-", ">&Sampling rate processing",
        FileRateConvertAction, FileDemodulatorAction, FileModulatorAction, FileNarrowBandpassAction, "<",
        "-", FileConvertFileAction, FileCopyAction, Hidden(FileConcatenateAction), "<", "-", FileExit}},
      {"&Display", {TopChartSeriesAction, BottomChartSeriesAction}},
      {"&Playback",
       {BackToStartAction, StartAction, PauseAction, StopAction, "-", LoopAction, PlaySelectionAction,
        "-", PLaybackSettingsAction}},
      {"&Analysis",
       {DisplaySignalAndFrequencyAction, DisplaySignalAction, DisplaySpectrumAction, AveragedSpectrumAction,
        SignalGeneratorAnaAction, ">Digita&l filter", PlainAndSimpleDFAction, "<", SpectrogramAction,
        SpectrogramAnalysisAction, SpectrogramSurfaceAction, Hidden(WaterfallAction), "-", CrossSpectralAction,
        OrbitalAnalysisAction, "-", NavAverageSpectrumAction}},
      {"P&rocessing",
       {DigitalFilterAction, SignalGeneratorAction, CrossCorrAction, BandFlipAction, NormalizeAction,
        FunctionAction, IntDiffAction, CopyAction, "-", ">&Sampling rate processing", RateConvertAction,
        DemodulatorAction, ModulatorAction, NarrowBandpassAction, "<"}},
      {"&Options", {EditSpectrumAction, "-", SettingsAction}},
      {"&Help", {AboutAction, UsersManualAction}},
  };
  return menu;
}

/// A tool button picture: the style's own where one fits, else a small drawn glyph.
QIcon ActionIcon(TActionId Name) {
  using enum TActionId;
  static const std::map<TActionId, QStyle::StandardPixmap> standard = {
      {OpenFileAction, QStyle::SP_DialogOpenButton},      {FileCloseAction, QStyle::SP_DialogCloseButton},
      {ReconfigureFileAction, QStyle::SP_FileDialogDetailedView},
      {FileDeleteAction, QStyle::SP_TrashIcon},           {FileMoveAction, QStyle::SP_FileDialogToParent},
      {BackToStartAction, QStyle::SP_MediaSkipBackward},  {StartAction, QStyle::SP_MediaPlay},
      {PauseAction, QStyle::SP_MediaPause},               {StopAction, QStyle::SP_MediaStop},
      {LoopAction, QStyle::SP_BrowserReload},             {PlaySelectionAction, QStyle::SP_MediaSeekForward},
      {SilentPlaybackAction, QStyle::SP_MediaVolumeMuted}, {NavChartSaveAction, QStyle::SP_DialogSaveButton},
      {EditSpectrumAction, QStyle::SP_FileDialogInfoView},
  };
  // The style's picture wins over a glyph. The map is kept between calls but the icon is fetched
  // from the application's current style each time.
  if (auto it = standard.find(Name); it != standard.end()) return QApplication::style()->standardIcon(it->second);
  // Glyphs for the chart actions: a letter on a tinted rounded square.
  static const std::map<TActionId, std::pair<const char*, QColor>> glyphs = {
      {TopChartSeriesAction, {"U", QColor(0x1f, 0x5f, 0xbf)}},
      {BottomChartSeriesAction, {"B", QColor(0x1f, 0x8f, 0x3f)}},
      {NavigationPeakScale, {"P", QColor(0x8f, 0x4f, 0x0f)}},
      {NavChartCopyAction, {"C", QColor(0x4f, 0x4f, 0x6f)}},
      {NavChartPrintAction, {"Pr", QColor(0x4f, 0x4f, 0x6f)}},
      {NavChartEditAction, {"E", QColor(0x4f, 0x4f, 0x6f)}},
      {NavZoomScrollAction, {"Z", QColor(0x0f, 0x6f, 0x8f)}},
      {NavAverageSelectionAction, {"S", QColor(0x0f, 0x6f, 0x8f)}},
      {NavAverageSpectrumAction, {"Σ", QColor(0xbf, 0x3f, 0x1f)}},
  };
  auto it = glyphs.find(Name);
  // An action in neither map gets a null icon and shows as text only.
  if (it == glyphs.end()) return {};
  QPixmap pm(32, 32);
  // A new pixmap has undefined content. The transparent fill keeps the margin of 2 pixels and the
  // rounded corners clear around the 28 by 28 square.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(it->second.second);
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
  QFont f = p.font();
  f.setBold(true);
  const QString text = QString::fromUtf8(it->second.first);
  // The length is taken from the QString, not from the UTF-8 bytes: "Σ" is two bytes but one
  // character, so it gets 18 pixels like "U", while "Pr" has two characters and is set at 13 to
  // fit the square.
  f.setPixelSize(text.size() == 1 ? 18 : 13);
  p.setFont(f);
  // The pen was switched off for the square's outline; without a new one the text would not be
  // drawn.
  p.setPen(Qt::white);
  p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, text);
  return QIcon(pm);
}

}  // namespace

// Yields the identifier as written in KALVO_MAIN_ACTIONS. The enum value is the index, so the
// enumerators must count from 0 in the order of that list; the index is not checked.
const char* ActionName(TActionId Id) {
  static constexpr const char* names[] = {
#define KALVO_ACTION_NAME(Name) #Name,
      KALVO_MAIN_ACTIONS(KALVO_ACTION_NAME)
#undef KALVO_ACTION_NAME
  };
  return names[static_cast<int>(Id)];
}

// Creates the actions with Owner as their parent, which deletes them. FById starts with a null for
// each id and is filled row by row. If two rows had the same id, the later one would replace the
// earlier in both lookups.
TMainActions::TMainActions(QObject* Owner) : FById(kMainActionCount, nullptr) {
  for (const TActionSpec& s : MainActionSpecs()) {
    auto* a = new QAction(QString::fromUtf8(s.Caption), Owner);
    a->setObjectName(ActionName(s.Id));
    if (*s.Shortcut) a->setShortcut(QKeySequence(QString::fromUtf8(s.Shortcut)));
    // Checkable comes before checked, as Qt has a checked state only for checkable actions.
    a->setCheckable(s.AutoCheck);
    a->setChecked(s.Checked);
    a->setVisible(s.Visible);
    a->setIcon(ActionIcon(s.Id));
    // The tool tip is the caption without mnemonic and dots: "&Function f(x) ..." becomes
    // "Function f(x) ..." and then "Function f(x) ", and trimming drops the space left at the end.
    QString hint = QString::fromUtf8(s.Caption).remove('&');
    if (hint.endsWith("...")) hint.chop(3);
    a->setToolTip(hint.trimmed());
    a->setProperty("category", s.Category);
    // Both conditions matter: "Co&mpute..." carries group 5 like the views but is not checkable,
    // so it stays outside their exclusive group. StartAction is alone in group 3, where a click on
    // it while checked does not uncheck it; code has to do that.
    if (s.Group != 0 && s.AutoCheck) {
      // The reference points into the map, so the group made for the first member is stored there
      // and found by the later ones.
      QActionGroup*& g = FGroups[s.Group];
      if (!g) {
        g = new QActionGroup(Owner);
        g->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
      }
      g->addAction(a);
    }
    a->setProperty("group", s.Group);
    FActions[ActionName(s.Id)] = a;
    FById[static_cast<int>(s.Id)] = a;
    // Actions that are always available are left out, so Update() walks only those with a rule.
    if (s.Rule != erAlways) FRules.emplace_back(a, s.Rule);
  }
}

// Uses find so that an unknown name throws instead of adding a null action to the map.
QAction* TMainActions::operator[](const std::string& Name) const {
  auto it = FActions.find(Name);
  if (it == FActions.end()) throw std::out_of_range("No action " + Name);
  return it->second;
}

std::string TMainActions::NameOf(const QAction* Action) const {
  for (const auto& [name, a] : FActions)
    if (a == Action) return name;
  return "";
}

void TMainActions::BuildMenus(QMenuBar& Bar) {
  for (const auto& [caption, items] : MainMenu()) {
    QMenu* top = Bar.addMenu(QString::fromUtf8(caption));
    top->setObjectName(QString::fromUtf8(caption).remove('&') + "Menu");
    // The key keeps the "&" of the caption, while the object name drops it: "P&rocessing" is the
    // key and "ProcessingMenu" the object name.
    FMenus[caption] = top;
    // The innermost open menu is at the back and receives the next entry. The top menu is at the
    // bottom and must never be popped, as back() on an empty vector is undefined.
    std::vector<QMenu*> stack{top};
    for (const TMenuItem& item : items) {
      const std::string mark = item.Mark ? item.Mark : "";
      if (mark == "-")
        stack.back()->addSeparator();
      else if (mark == "<")
        stack.pop_back();
      else if (!mark.empty())
        stack.push_back(stack.back()->addMenu(QString::fromUtf8(item.Mark + 1)));
      else if (item.Hidden) {
        // A hidden item of a visible action: the item gets an action of its own that forwards.
        QAction* target = (*this)[item.Id];
        QAction* proxy = stack.back()->addAction(target->text());
        proxy->setVisible(false);
        QObject::connect(proxy, &QAction::triggered, target, &QAction::trigger);
      } else
        stack.back()->addAction((*this)[item.Id]);
    }
  }
}

namespace {

/// Buttons of the actions Items, a separator for "-".
void AddButtons(TMainActions& Actions, QToolBar& Bar, std::initializer_list<TMenuItem> Items) {
  // A mark of whatever kind becomes a separator here, as tool bars have no submenus, and the
  // Hidden flag is not read.
  for (const TMenuItem& i : Items) {
    if (i.Mark)
      Bar.addSeparator();
    else
      Bar.addAction(Actions[i.Id]);
  }
}

}  // namespace

void TMainActions::BuildMainToolBar(QToolBar& Bar) {
  using enum TActionId;
  AddButtons(*this, Bar,
             {OpenFileAction, FileCloseAction, ReconfigureFileAction, FileDeleteAction, FileMoveAction, "-",
              BackToStartAction, StartAction, PauseAction, StopAction, "-", LoopAction, PlaySelectionAction, "-",
              TopChartSeriesAction, BottomChartSeriesAction, "-", EditSpectrumAction, SilentPlaybackAction});
}

void TMainActions::BuildNavigationToolBar(QToolBar& Bar) {
  using enum TActionId;
  AddButtons(*this, Bar, {NavigationPeakScale});
  // The slots the chart shows: a drop-down of three radio actions, hidden in the design so that
  // the chart shows the selected slots.
  auto* display = new QToolButton(&Bar);
  display->setObjectName("ChartSeriesDisplayButton");
  display->setText("Chart series display");
  display->setPopupMode(QToolButton::InstantPopup);
  // QToolButton::setMenu does not take ownership, so the button is made the menu's parent to have
  // it deleted with the button.
  auto* menu = new QMenu(display);
  menu->addAction((*this)[ShowSelectedNavChart]);
  menu->addAction((*this)[ShowLinkedNavChart]);
  menu->addAction((*this)[ShowAllNavChart]);
  display->setMenu(menu);
  // A widget in a tool bar is shown and hidden through the action that addWidget returns; hiding
  // the button itself would not do.
  Bar.addWidget(display)->setVisible(false);
  AddButtons(*this, Bar,
             {"-", NavChartCopyAction, NavChartSaveAction, NavChartPrintAction, NavChartEditAction, "-",
              NavZoomScrollAction, NavAverageSelectionAction, "-", NavAverageSpectrumAction});
}

// The caption must be given with its "&", as in "&File"; an unknown one gives null.
QMenu* TMainActions::Menu(const std::string& Caption) const {
  auto it = FMenus.find(Caption);
  return it == FMenus.end() ? nullptr : it->second;
}

// Mode 1 enables the section actions and checks "Select section", mode 0 checks "Zoom and scroll",
// and another value leaves both unchecked. An erByView action is in FRules too, but its enabled
// state is not set here. setChecked emits toggled and not triggered, so calling this does not run
// the handlers attached by OnExecute.
void TMainActions::Update(const TActionState& State) {
  for (const auto& [a, rule] : FRules) {
    if (rule == erSectionSelection) a->setEnabled(State.NavigationMode == 1);
    if (rule == erGeneratorView) a->setEnabled(State.GeneratorView);
  }
  (*this)[TActionId::NavZoomScrollAction]->setChecked(State.NavigationMode == 0);
  (*this)[TActionId::NavAverageSelectionAction]->setChecked(State.NavigationMode == 1);
}

// Each call adds a connection: a second handler for the same id runs after the first and does not
// replace it. The connection lasts as long as the action, so whatever the handler captures must
// live as long.
void TMainActions::OnExecute(TActionId Id, std::function<void()> Handler) {
  // An error of a handler is shown; the event loop never sees it.
  QObject::connect((*this)[Id], &QAction::triggered, [h = std::move(Handler)] { RunGuarded(h); });
}

}  // namespace kalvo
