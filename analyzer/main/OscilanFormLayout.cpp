// The main form's window: menus, tool bars, the upper band with the slot list and the navigation
// chart, the view area and the status bar; the actions' bindings and the view modes.
#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "analyzer/state/AppState.h"
#include "analyzer/common/AboutForm.h"
#include "analyzer/chartforms/ChartCommands.h"
#include "analyzer/holders/Processing.h"
#include "analyzer/main/OscilanForm.h"
#include "analyzer/main/ViewModes.h"
#include "analyzer/views/CrossChannelChartsForm.h"
#include "analyzer/views/OrbitalAnalysisForm.h"
#include "analyzer/views/SignalGeneratorUnitForm.h"
#include "analyzer/views/SimpleDigitalFilterForm.h"
#include "analyzer/views/TimeFrequencyChartsForm.h"
#include "visual/chart/Chart.h"
#include "visual/chart/editor/ChartEditor.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {

namespace {

/// A status panel that ends its text with "..." where the panel is narrower than the text (as
/// while the progress panel stands beside it); the text itself stays whole.
class TElidingLabel : public QLabel {
protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QRect r = contentsRect();
    p.drawText(r, int(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
  }
};

}  // namespace

void TOscilanForm::BuildLayout() {
  FActions = std::make_unique<TMainActions>(this);
  FActions->BuildMenus(*menuBar());

  FMainToolBar = addToolBar("Main");
  FMainToolBar->setObjectName("MainToolBar");
  FMainToolBar->setMovable(false);
  FMainToolBar->setIconSize(QSize(22, 22));
  FMainToolBar->setFixedHeight(31);
  FMainToolBar->setStyleSheet(
      "QToolBar#MainToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fbfbfb, stop:1 #e2e6ec);"
      " border-bottom: 1px solid #c8ccd2; }");
  FActions->BuildMainToolBar(*FMainToolBar);

  // Upper band: the slot list on the left, the navigation tool bar and chart on the right.
  auto* upper = new QSplitter(Qt::Horizontal);
  upper->setObjectName("UpperBand");
  FSlotListView = new QTreeWidget;
  FSlotListView->setObjectName("SlotSelectionList");
  FSlotListView->setColumnCount(3);
  FSlotListView->setHeaderLabels({"#", "Slot /Title", "Filename"});
  FSlotListView->setColumnWidth(0, 25);
  FSlotListView->setColumnWidth(1, 75);
  FSlotListView->setColumnWidth(2, 300);
  FSlotListView->setRootIsDecorated(false);
  FSlotListView->setUniformRowHeights(true);
  FSlotListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FSlotListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  FSlotListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FSlotListView->setMinimumSize(300, 100);
  // The selection stays visible while the list has no focus.
  QPalette pal = FSlotListView->palette();
  pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
  pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
  FSlotListView->setPalette(pal);
  upper->addWidget(FSlotListView);

  auto* navigation = new QWidget;
  navigation->setObjectName("NavigationPanel");
  auto* navLayout = new QVBoxLayout(navigation);
  navLayout->setContentsMargins(0, 0, 0, 0);
  navLayout->setSpacing(0);
  FNavigationToolBar = new QToolBar("Navigation");
  FNavigationToolBar->setObjectName("NavigationToolBar");
  FNavigationToolBar->setIconSize(QSize(18, 18));
  FActions->BuildNavigationToolBar(*FNavigationToolBar);
  navLayout->addWidget(FNavigationToolBar);
  FNavigationChart = new TChart(nullptr, navigation);
  FNavigationChart->setObjectName("NavigationChart");
  FNavigationChart->SetLegendVisible(false);
  FNavigationChart->LeftAxis().SetVisible(false);
  navLayout->addWidget(FNavigationChart, 1);
  upper->addWidget(navigation);
  upper->setStretchFactor(1, 1);
  upper->setSizes({326, 604});

  // The view area below a second splitter.
  FViewArea = new QStackedWidget;
  FViewArea->setObjectName("ViewArea");
  auto* body = new QSplitter(Qt::Vertical);
  body->setObjectName("BodySplitter");
  body->addWidget(upper);
  body->addWidget(FViewArea);
  body->setStretchFactor(1, 1);
  body->setSizes({142, 360});
  setCentralWidget(body);

  // Status bar: format, position or selection, settings file.
  for (int i = 0; i < 3; ++i) {
    FStatusPanels[i] = i == 1 ? new TElidingLabel : new QLabel;
    FStatusPanels[i]->setObjectName(QString("StatusPanel%1").arg(i));
  }
  // The middle panel takes the rest: at the designed size it holds a whole selection text.
  FStatusPanels[0]->setFixedWidth(180);
  FStatusPanels[2]->setFixedWidth(160);
  statusBar()->addWidget(FStatusPanels[0]);
  statusBar()->addWidget(FStatusPanels[1], 1);
  // Progress of whole-file computations and overview builds, between the position text and the
  // settings file's name, shown only while one runs: the middle panel gives it room, and neither
  // text it stands beside is covered. However long the position text, the window keeps its width.
  FStatusPanels[1]->setMinimumWidth(1);
  FProgressPanel = new TKalPositionPanel;
  FProgressPanel->setObjectName("ProgressPanel");
  FProgressPanel->setFixedWidth(200);
  statusBar()->addPermanentWidget(FProgressPanel);
  FProgressPanel->setVisible(false);
  statusBar()->addPermanentWidget(FStatusPanels[2]);
  SetupNavigationChart();

  // Client area of the design, centred on the screen.
  resize(930, 581);
  if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

void TOscilanForm::BindActions() {
  using enum TActionId;
  TMainActions& a = *FActions;
  // Every handler of the main form's actions; the processing actions are bound with their batch
  // kinds (BindComputationActions). A handler's error is shown to the user.
  using THandler = void (TOscilanForm::*)();
  static constexpr std::pair<TActionId, THandler> handlers[] = {
      {OpenFileAction, &TOscilanForm::OpenFileActionExecute},
      {FileCloseAction, &TOscilanForm::FileCloseActionExecute},
      {ReconfigureFileAction, &TOscilanForm::ReconfigureFileActionExecute},
      {FileSettingsAction, &TOscilanForm::FileSettingsActionExecute},
      {FileDeleteAction, &TOscilanForm::FileDeleteActionExecute},
      {FileMoveAction, &TOscilanForm::FileMoveActionExecute},
      {DeleteOverviewFilesAction, &TOscilanForm::DeleteOverviewFilesActionExecute},
      {SaveSettingsAction, &TOscilanForm::SaveSettingsActionExecute},
      {SaveSettingsAsAction, &TOscilanForm::SaveSettingsAsActionExecute},
      {LoadSettingsAction, &TOscilanForm::LoadSettingsActionExecute},
      {LoadDefaultsAction, &TOscilanForm::LoadDefaultsActionExecute},
      {FileNavigationAction, &TOscilanForm::FileNavigationActionExecute},
      {EditSpectrumAction, &TOscilanForm::EditSpectrumActionExecute},
      {SlotSelectionAction, &TOscilanForm::SlotSelectionActionExecute},
      {StartAction, &TOscilanForm::StartActionExecute},
      {PauseAction, &TOscilanForm::PauseActionExecute},
      {StopAction, &TOscilanForm::StopActionExecute},
      {BackToStartAction, &TOscilanForm::BackToStartActionExecute},
      {LoopAction, &TOscilanForm::LoopActionExecute},
      {PlaySelectionAction, &TOscilanForm::PlaySelectionActionExecute},
      {PLaybackSettingsAction, &TOscilanForm::PLaybackSettingsActionExecute},
      {NavigationPeakScale, &TOscilanForm::NavigationPeakScaleExecute},
      {NavAverageSpectrumAction, &TOscilanForm::NavAverageSpectrumActionExecute},
      {SettingsAction, &TOscilanForm::SettingsActionExecute},
      {UsersManualAction, &TOscilanForm::UsersManualActionExecute},
      {AboutAction, &TOscilanForm::AboutActionExecute},
  };
  for (const auto& [id, handler] : handlers) a.OnExecute(id, [this, h = handler] { (this->*h)(); });
  for (const TViewModeSpec& v : ViewModeSpecs()) {
    const TViewMode mode = v.Mode;
    a.OnExecute(v.Action, [this, mode] { SetViewMode(mode); });
  }
  a.OnExecute(FileExit, [this] { close(); });
  a.OnExecute(TopChartSeriesAction, [this] {
    for (int c : LinkedSlots()) ShowSlotInUpperChart(c);
  });
  a.OnExecute(BottomChartSeriesAction, [this] {
    for (int c : LinkedSlots()) ShowSlotInLowerChart(c);
  });
  a.OnExecute(NavZoomScrollAction, [this] { SetNavigationMode(0); });
  a.OnExecute(NavAverageSelectionAction, [this] { SetNavigationMode(1); });
  a.OnExecute(ShowSelectedNavChart, [this] { SetNavigationDisplay(0); });
  a.OnExecute(ShowLinkedNavChart, [this] { SetNavigationDisplay(1); });
  a.OnExecute(ShowAllNavChart, [this] { SetNavigationDisplay(2); });
  a.OnExecute(NavChartCopyAction, [this] { CopyChartCommand(FNavigationChart); });
  a.OnExecute(NavChartSaveAction, [this] { SaveChartCommand(FNavigationChart); });
  a.OnExecute(NavChartPrintAction, [this] { PrintChartCommand(FNavigationChart, this); });
  a.OnExecute(NavChartEditAction, [this] {
    FNavigationChartEditor->SetChart(FNavigationChart);
    FNavigationChartEditor->Execute();
  });
  connect(FSlotListView, &QTreeWidget::itemClicked, this, [this] { (*FActions)[SlotSelectionAction]->trigger(); });
  connect(FSlotListView, &QTreeWidget::itemDoubleClicked, this, [this] {
    (*FActions)[TopChartSeriesAction]->trigger();
    (*FActions)[BottomChartSeriesAction]->trigger();
  });
}

}  // namespace kalvo
