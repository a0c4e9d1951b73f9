#include "analyzer/main/OscilanForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

#include "analyzer/app/AppState.h"
#include "analyzer/app/BuildVersion.h"
#include "analyzer/app/SettingsFile.h"
#include "analyzer/chartforms/AboutForm.h"
#include "analyzer/chartforms/CommonRoutines.h"
#include "analyzer/chartforms/Splash.h"
#include "analyzer/dialogs/AnalyzerSettingsForm.h"
#include "analyzer/dialogs/FileProcessOptions.h"
#include "analyzer/dialogs/OpenSignalForm.h"
#include "analyzer/dialogs/ProcessingSettingsForm.h"
#include "analyzer/dialogs/TimeFrequencyOptionsForm.h"
#include "analyzer/dialogs/ToolWindows.h"
#include "analyzer/holders/Processing.h"
#include "analyzer/main/Playback.h"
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

namespace kalvo {

namespace {

std::string InitialTitle() {
  std::string name = std::filesystem::path(ProgramExecutable()).stem().string();
  for (size_t i = 0; i < name.size(); ++i)
    name[i] = static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(name[i]))
                                       : std::tolower(static_cast<unsigned char>(name[i])));
  return name;
}

std::string& Title() {
  static std::string title = InitialTitle();
  return title;
}

/// Fixed when first asked, as the settings unit forms it before the program body sets the title.
const std::string& DefaultsName() {
  static const std::string name = Title() + "Defaults.sav";
  return name;
}

std::string FileNameOnly(const std::string& Path) { return std::filesystem::path(Path).filename().string(); }

std::string Lower(std::string S) {
  for (char& c : S) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return S;
}

constexpr const char* RegistrySection = "Config";

}  // namespace

std::string ApplicationTitle() { return Title(); }
void SetApplicationTitle(const std::string& T) {
  DefaultsName();
  Title() = T;
}
std::string DefaultsFileName() { return DefaultsName(); }
std::string DefaultsFilePath() {
  return (std::filesystem::path(ProgramExecutable()).parent_path() / DefaultsName()).string();
}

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
  FProcessing->SetProgressPanel(FProgressPanel);
  FProcessing->SetRepositoryPath(AppState->RepositoryPath());
  FProcessing->SetOnFileProcessed([this](TObject* s, TKalProgressEvent p) { FileProcessingFinished(s, p); });
  FSpectrogramProcessing = std::make_unique<TSpectrogramProcessing>();
  FSpectrogramProcessing->SetSlotList(AppState->SlotList());
  FSpectrogramProcessing->SetProgressPanel(FProgressPanel);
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
  FSettingsFileName = FSettingsRegistry->ReadString(RegistrySection, "ConfigFileName", userConfig);
  if (FSettingsFileName.empty()) FSettingsFileName = userConfig;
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
  setGeometry(FSettingsRegistry->ReadInteger(RegistrySection, "Left", g.x()),
              FSettingsRegistry->ReadInteger(RegistrySection, "Top", g.y()),
              FSettingsRegistry->ReadInteger(RegistrySection, "Width", g.width()),
              FSettingsRegistry->ReadInteger(RegistrySection, "Height", g.height()));

  // 19: the splash closes three seconds after start-up, however long loading took.
  FSplashTimer = new QTimer(this);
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
    SaveSettingsFile(FSettingsFileName);
    registry->WriteString(RegistrySection, "ConfigFileName", FSettingsFileName);
    const QRect g = geometry();
    registry->WriteInteger(RegistrySection, "Left", g.x());
    registry->WriteInteger(RegistrySection, "Top", g.y());
    registry->WriteInteger(RegistrySection, "Width", g.width());
    registry->WriteInteger(RegistrySection, "Height", g.height());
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

void TOscilanForm::UpdateActions() { FActions->Update({FNavigationMode, FViewMode}); }

// ---- Settings file ----

bool TOscilanForm::LoadSettingsFile(const std::string& FileName) {
  bool result = false;
  std::error_code ec;
  if (!std::filesystem::exists(FileName, ec)) {
    MessageDlg("Configuration file " + FileName + " was not found!", mtInformation, mbOK);
  } else {
    TFileStream file(FileName, fmOpenRead);
    int32_t head[2];
    file.ReadBuffer(head, sizeof head);
    if (head[1] != SettingsFileVersion) {
      MessageDlg("Configuration file " + FileName + " is not " + "compatible with this version.", mtInformation,
                 mbOK);
    } else {
      AppState->LoadFromStream(file);
      ApplyThreadingOptions();
      result = true;
      if (Lower(FileNameOnly(FileName)) != Lower(DefaultsFileName())) FSettingsFileName = FileName;
      ShowSettingsFileName();
    }
  }
  try {
    AfterSettingsLoaded();
  } catch (const Exception& e) {
    MessageDlg(e.Message(), mtError, mbOK);
  }
  return result;
}

void TOscilanForm::SaveSettingsFile(const std::string& FileName) {
  AppState->SetSlotSelectionIndex(FSlotListView->currentItem() ? FSlotListView->indexOfTopLevelItem(
                                                                     FSlotListView->currentItem())
                                                               : -1);
  WriteFileReplacing(FileName, [](TStream& s) {
    const int32_t head[2] = {SettingsFileTag, SettingsFileVersion};
    s.WriteBuffer(head, sizeof head);
    AppState->SaveToStream(s);
  });
  SetStatusText(2, FileNameOnly(FileName));
}

void TOscilanForm::SetStatusText(int Index, const std::string& Text) {
  QLabel* panel = FStatusPanels[Index];
  const QString text = QString::fromStdString(Text);
  const int room = panel->width() - panel->contentsMargins().left() - panel->contentsMargins().right() - 4;
  panel->setText(Index == 1 ? text : panel->fontMetrics().elidedText(text, Qt::ElideRight, room));
  panel->setToolTip(text);
}

void TOscilanForm::LoadDefaultSettings() {
  std::error_code ec;
  const std::string defaults = DefaultsFilePath();
  if (std::filesystem::exists(defaults, ec)) {
    LoadSettingsFile(defaults);
    return;
  }
  // No defaults file beside the program: the built-in defaults are the factory state.
  ResetToBuiltInDefaults();
  AfterSettingsLoaded();
}

void TOscilanForm::ResetToBuiltInDefaults() {
  TMemoryStream fresh;
  {
    TFileAnalyzerAppState factory(nullptr);
    factory.SaveToStream(fresh);
  }
  fresh.SetPosition(0);
  AppState->LoadFromStream(fresh);
  ApplyThreadingOptions();
  ShowSettingsFileName();
}

void TOscilanForm::ApplyThreadingOptions() {
  if (!KalvoController) return;
  if (AppState->AggressiveThreading()) KalvoController->SetBlockTime(1);
  KalvoController->SetThreadCount(AppState->CpuCoreCount());
  KalvoController->SetThreadCount(std::min(KalvoController->GetThreadCount(), KalvoController->GetCpuCores()));
}

void TOscilanForm::ShowSettingsFileName() {
  SetStatusText(2, FileNameOnly(FSettingsFileName));
}

void TOscilanForm::AfterSettingsLoaded() {
  TSlotSelectionList* selections = AppState->SlotSelectionList();
  if (selections->Count() == 0) selections->Add();
  FLinkedSelection = selections->Items(0);
  BindSlotsToProcessing();
  RebuildSlotListView();
  if (FNavigationMode != 1)
    for (int i = 0; i < AppState->SlotList()->Count(); ++i)
      if (AppState->SlotList()->Items(i)->HasValidData()) UpdateSlotAnalysis(i);
  const int row = AppState->SlotSelectionIndex();
  if (row >= 0 && row < FSlotListView->topLevelItemCount())
    FSlotListView->setCurrentItem(FSlotListView->topLevelItem(row));
  (*FActions)["SlotSelectionAction"]->trigger();
  SetupView(FViewMode);
}

}  // namespace kalvo
