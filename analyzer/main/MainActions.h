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

/// When an action is enabled (run by the update routine while the program is idle).
enum TEnableRule {
  erAlways,            ///< always enabled
  erSectionSelection,  ///< exactly while navigation selects sections (the Processing menu)
  erGeneratorView,     ///< exactly while the signal generator view is shown
  erByView,            ///< set by the views and the navigation mode ("Compute...")
};

/// One action of the main form.
struct TActionSpec {
  const char* Name;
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
  int ViewMode = 0;
};

/// The actions of a main form, with the menus and tool bars bound to them.
class TMainActions {
public:
  /// Creates every action of the table as a child of Owner.
  explicit TMainActions(QObject* Owner);
  /// Action Name; std::out_of_range when the table has none.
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
  /// Binds Handler to the action's execution.
  void OnExecute(const std::string& Name, std::function<void()> Handler);

private:
  std::map<std::string, QAction*> FActions;
  std::map<std::string, QMenu*> FMenus;
  std::map<int, QActionGroup*> FGroups;
  std::vector<std::pair<QAction*, TEnableRule>> FRules;
};

}  // namespace kalvo
