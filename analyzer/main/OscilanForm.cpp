#include "analyzer/main/OscilanForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

#include "analyzer/state/AppState.h"
#include "analyzer/common/BuildVersion.h"
#include "analyzer/state/SettingsFile.h"
#include "analyzer/common/AboutForm.h"
#include "analyzer/common/CommonRoutines.h"
#include "analyzer/common/Splash.h"
#include "analyzer/dialogs/AnalyzerSettingsForm.h"
#include "analyzer/dialogs/FileProcessOptions.h"
#include "analyzer/dialogs/OpenSignalForm.h"
#include "analyzer/dialogs/ProcessingSettingsForm.h"
#include "analyzer/dialogs/TimeFrequencyOptionsForm.h"
#include "analyzer/dialogs/ToolWindows.h"
#include "analyzer/holders/Processing.h"
#include "analyzer/main/Playback.h"
#include "analyzer/main/ViewModes.h"
#include "analyzer/views/CrossChannelChartsForm.h"
#include "analyzer/views/OrbitalAnalysisForm.h"
#include "analyzer/views/SignalGeneratorUnitForm.h"
#include "analyzer/views/SimpleDigitalFilterForm.h"
#include "analyzer/views/TimeFrequencyChartsForm.h"
#include "numeric/Kalvo.h"
#include "platform/qt/HandleException.h"
#include "platform/qt/MessageService.h"
#include "platform/qt/Settings.h"
#include "platform/qt/UserFolders.h"
#include "platform/qt/WaitEvents.h"
#include "signal/processing/SignalFilter.h"
#include "visual/chart/editor/ChartEditor.h"

namespace kalvo {

TOscilanForm::TOscilanForm() {
  setObjectName("OscilanForm");
  BuildLayout();
  BindActions();

  // 1-2: the per-user settings file and the registry key of the program.
  const std::string userConfig = GetConfigFileName();
  FSettingsRegistry = std::make_unique<TRegistryIniFile>("\\Software\\Veltar Research\\" + ApplicationTitle());
  // 4: the native libraries run one thread until the settings give the configured count.
  if (KalvoController) KalvoController->SetThreadCount(1);
  // 6: the splash shows while the rest of start-up runs.
  FSplash = std::make_unique<TSplashForm>();
  FSplash->show();
  FSplash->repaint();
  // 7-8: the holders and their completion callbacks.
  FProcessing = std::make_unique<TProcessing>(AppState->SlotList()->Count());
  FProcessing->SetSlotList(AppState->SlotList());
  FHolderPanel.SetPanel(FProgressPanel);
  FProcessing->SetProgressPanel(FProgressPanel);
  FProcessing->SetHost(this);
  FProcessing->SetRepositoryPath(AppState->RepositoryPath());
  FProcessing->SetOnFileProcessed([this](TObject* s, TKalProgressEvent p) { FileProcessingFinished(s, p); });
  FSpectrogramProcessing = std::make_unique<TSpectrogramProcessing>();
  FSpectrogramProcessing->SetSlotList(AppState->SlotList());
  FSpectrogramProcessing->SetProgressPanel(FProgressPanel);
  FSpectrogramProcessing->SetHost(this);
  FSpectrogramProcessing->SetOnSpectrogramDone([this](TObject* s) { SpectrogramFinished(s); });
  // 9-13: the chart forms.
  FDualChChartsForm = std::make_unique<TDualChChartsForm>();
  FDualChChartsForm->SetSlotList(AppState->SlotList());
  FDualChChartsForm->SetOnControlsUpdate([this] { UpdateChartSeriesActions(); });
  FDualChChartsForm->SetOnGetSlotAnalysis([this](int i, bool s) { return GetSlotAnalysis(i, s); });
  FSpectrogramChartsForm = std::make_unique<TSpectrogramChartsForm>();
  FSignalGeneratorUnitForm = std::make_unique<TSignalGeneratorUnitForm>();
  FOrbitalAnalysisForm = std::make_unique<TOrbitalAnalysisForm>();
  FOrbitalAnalysisForm->SetOnChange([this] { UpdateChartSeriesActions(); });
  FCrossSpectrumChartsForm = std::make_unique<TCrossSpectrumChartsForm>();
  FCrossSpectrumChartsForm->SetSlotList(AppState->SlotList());
  FCrossSpectrumChartsForm->SetOnControlsUpdate([this] { UpdateChartSeriesActions(); });
  FCrossSpectrumChartsForm->SetOnGetSlotAnalysis([this](int i, bool s) { return GetSlotAnalysis(i, s); });
  FSimpleDigitalFilterForm = std::make_unique<TSimpleDigitalFilterForm>();
  // The dialogs and tool windows, created once.
  FOpenSignalForm = std::make_unique<TOpenSignalForm>();
  FAnalyzerSettingsForm = std::make_unique<TAnalyzerSettingsForm>(AppState->SlotList(), FOpenSignalForm.get());
  FProcessingSettingsForm = std::make_unique<TProcessingSettingsForm>(AppState);
  FSpectrogramOptionsForm = std::make_unique<TSpectrogramOptionsForm>();
  FFileProcessOptionsForm = std::make_unique<TFileProcessOptionsForm>(AppState);
  FProcessing->SetFileProcessOptions(FFileProcessOptionsForm.get());
  FAboutForm = std::make_unique<TAboutForm>(KALVO_BUILD_VERSION);
  FFileNavigationForm = new TFileNavigationForm(this);
  FPlaybackOptionsForm = new TPlaybackOptionsForm(this);
  BuildPlaybackGraph();
  SetupAnalysisPosition();
  BindComputationActions();

  // 16: the settings file the registry names (the per-user one by default), else the defaults.
  FSettingsFileName = FSettingsRegistry->ReadString(ConfigRegistrySection, "ConfigFileName", userConfig);
  // A name that is not a whole path, or the defaults file itself, would be written at close: the
  // per-user file takes its place.
  std::error_code same;
  if (FSettingsFileName.empty() || !std::filesystem::path(FSettingsFileName).is_absolute() ||
      std::filesystem::equivalent(FSettingsFileName, DefaultsFilePath(), same))
    FSettingsFileName = userConfig;
  bool loaded = false;
  std::error_code ec;
  if (std::filesystem::exists(FSettingsFileName, ec)) {
    try {
      loaded = LoadSettingsFile(FSettingsFileName);
    } catch (const Exception& e) {
      // A damaged file: say so and start from the defaults rather than not at all.
      MessageDlg(e.Message(), mtError, mbOK);
    }
  }
  if (!loaded) LoadDefaultSettings();
  FOpenSignalForm->SetInitialFolder(AppState->LastPath());

  // 17: the window where it was (default: the designed size, centred).
  const QRect g = geometry();
  setGeometry(FSettingsRegistry->ReadInteger(ConfigRegistrySection, "Left", g.x()),
              FSettingsRegistry->ReadInteger(ConfigRegistrySection, "Top", g.y()),
              FSettingsRegistry->ReadInteger(ConfigRegistrySection, "Width", g.width()),
              FSettingsRegistry->ReadInteger(ConfigRegistrySection, "Height", g.height()));

  // 19: the splash closes three seconds after start-up, however long loading took.
  FSplashTimer = new QTimer(this);
  FSplashTimer->setObjectName("SplashTimer");
  FSplashTimer->setSingleShot(true);
  FSplashTimer->setInterval(3000);
  connect(FSplashTimer, &QTimer::timeout, this, [this] { SplashTimerTimer(); });
  FSplashTimer->start();

  // The enabling rules run on a short timer, as an action list updates when idle.
  FActionTimer = new QTimer(this);
  FActionTimer->setInterval(100);
  connect(FActionTimer, &QTimer::timeout, this, [this] { UpdateActions(); });
  FActionTimer->start();
  UpdateActions();

  qApp->installEventFilter(this);
}

TOscilanForm::~TOscilanForm() {
  qApp->removeEventFilter(this);
  FPlayback.reset();
  FSplash.reset();
  FProcessing.reset();
  FSpectrogramProcessing.reset();
  FDualChChartsForm.reset();
  FSpectrogramChartsForm.reset();
}

QWidget* TOscilanForm::SplashForm() const { return FSplash.get(); }

void TOscilanForm::SplashTimerTimer() {
  FSplashTimer->stop();
  if (FSplash) FSplash->close();
  FSplash.reset();
}

// ---- Closing ----

void TOscilanForm::closeEvent(QCloseEvent* Event) {
  Event->accept();  // the form always may close
  FormClose();
}

void TOscilanForm::FormClose() {
  if (FSplash) SplashTimerTimer();
  // Let timers, progress updates and workers' completion notices run before the state is written.
  for (int i = 0; i < 200 / 20 + 1; ++i) ProcessEventsAndSleep(20);
  if (!FSettingsRegistry) return;  // closed before: nothing is written twice
  std::unique_ptr<TRegistryIniFile> registry = std::move(FSettingsRegistry);
  try {
    // The next run's file choice starts where this one's ended.
    AppState->SetLastPath(FOpenSignalForm->InitialFolder());
    SaveSettingsFile(FSettingsFileName);
    registry->WriteString(ConfigRegistrySection, "ConfigFileName", FSettingsFileName);
    const QRect g = geometry();
    registry->WriteInteger(ConfigRegistrySection, "Left", g.x());
    registry->WriteInteger(ConfigRegistrySection, "Top", g.y());
    registry->WriteInteger(ConfigRegistrySection, "Width", g.width());
    registry->WriteInteger(ConfigRegistrySection, "Height", g.height());
    registry->UpdateFile();
  } catch (const Exception& e) {
    // The window still closes; the registry keeps its previous values.
    MessageDlg(e.Message(), mtError, mbOK);
  }
}

// ---- Keys and work ----

bool TOscilanForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::KeyPress) {
    auto* w = qobject_cast<QWidget*>(Watched);
    if (w && w->window() == this && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) FormKeyPress(27);
  }
  return QMainWindow::eventFilter(Watched, Event);
}

void TOscilanForm::FormKeyPress(char Key) {
  if (Key != 27) return;
  FProcessing->CancelAll();
  FSpectrogramProcessing->Stop();
}

void TOscilanForm::UpdateActions() { FActions->Update({FNavigationMode, View().Form == vcSignalGenerator}); }

void TOscilanForm::SetStatusText(int Index, const std::string& Text) {
  QLabel* panel = FStatusPanels[Index];
  const QString text = QString::fromStdString(Text);
  const int room = panel->width() - panel->contentsMargins().left() - panel->contentsMargins().right() - 4;
  panel->setText(Index == 1 ? text : panel->fontMetrics().elidedText(text, Qt::ElideRight, room));
  panel->setToolTip(text);
}

}  // namespace kalvo
