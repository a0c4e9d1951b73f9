/*
 * Builds the recorder's main window and carries its commands to the recording graph, the chart
 * form and the settings. The constructor creates the graph and its callbacks, then the layout,
 * then the chart form, and loads the settings last, since loading writes into all of them. Actions
 * are stored by caption and looked up again wherever their state changes. Start, stop and a failed
 * recording each have to bring three things into line: the actions, the valid-data flags of the
 * slots, and the graph. A settings file is one stream whose parts are read in the order they were
 * written.
 */
#include "recorder/main/SignalRecording.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QTimer>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <filesystem>

#include "analyzer/common/BuildVersion.h"
#include "analyzer/common/AboutForm.h"
#include "analyzer/common/CommonRoutines.h"
#include "analyzer/common/FileReplace.h"
#include "analyzer/common/Splash.h"
#include "numeric/Kalvo.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/HandleException.h"
#include "platform/qt/MessageService.h"
#include "platform/qt/Settings.h"
#include "platform/qt/UserFolders.h"
#include "recorder/app/AppConfigVantrel.h"
#include "recorder/dialogs/DisplayConfiguration.h"
#include "recorder/dialogs/RecordingSettings.h"
#include "recorder/dialogs/SaturationWarningDialog.h"
#include "signal/utils/FrequencyUtils.h"
#include "visual/chart/Chart.h"
#include "visual/dialogs/SignalDialogs.h"

namespace kalvo {

namespace {

constexpr const char* RegistrySection = "Settings";
constexpr const char* SettingsFilter = "Settings file|*.sav";

std::string FileNameOnly(const std::string& Path) { return std::filesystem::path(Path).filename().string(); }

// The cast to unsigned char is needed because tolower is undefined for negative char values, which
// bytes above 127 can be.
std::string Lower(std::string S) {
  for (char& c : S) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return S;
}

// Turns a caption into its lookup key: "Save settings &As..." becomes "Save settings As...". The
// dots stay part of the key.
std::string WithoutAccelerator(std::string S) {
  std::erase(S, '&');
  return S;
}

}  // namespace

TSignalRecordingForm::TSignalRecordingForm() {
  setObjectName("SignalRecordingForm");
  // 1-3: the title ends in " (32)", and so does the registry key.
  if (!ApplicationTitle().ends_with(" (32)")) SetApplicationTitle(ApplicationTitle() + " (32)");
  if (KalvoController) KalvoController->SetThreadCount(1);
  FSettingsRegistry = std::make_unique<TRegistryIniFile>("\\Software\\Veltar Research\\" + ApplicationTitle());
  setWindowTitle(QString::fromStdString(ApplicationTitle()));

  FGraph = std::make_unique<TRecordingGraph>(*RecorderAppState);
  FGraph->OnBufferProcessed = [this] {
    DrawOverview();
    UpdateStatusBar();
  };
  FGraph->SignalIn->OnOverrun = [this](TObject*) { UpdateStatusBar(); };
  FGraph->OnRecordingFailed = [this](const std::string& m) { RecordingFailed(m); };
  // Same rule as in SetStreamMode: the timer runs for the raw stream only, so a recording started
  // with another stream on show leaves it off.
  FGraph->OnStart = [this] { SetDisplayTimerEnabled(FStreamMode == 0); };
  // A display error stops the display, never the recording: it is shown, and the timer is off.
  FGraph->DisplayTimer->SetOnTimer([this](TObject*) {
    try {
      RawSignalTimerTimer();
    } catch (const std::exception& e) {
      // The timer goes off before the error is shown, so that no further tick can run into the
      // same error while the message is open.
      SetDisplayTimerEnabled(false);
      ShowException(e);
    }
  });
  FSpectrumAnalyzerDialog = std::make_unique<TSpectrumAnalyzerDialog>(nullptr);
  // Has to come before the slot box is filled and before the settings name is shown, as both write
  // into widgets created here.
  BuildLayout();
  FRecordingSettingsForm = new TRecordingSettingsForm(RecorderAppState, this);
  FSaturationWarningDialog = new TSaturationWarningDialogForm(this);
  FDisplayConfigurationForm = new TDisplayConfigurationForm(RecorderAppState, this);
  FGraph->OnSaturationStatus = [this](TSignalSaturationWarning& Warning, int Channel) {
    // The warning's stop button goes through the Stop action, so it takes the same path as a stop
    // from the menu.
    FSaturationWarningDialog->SetStopHandler([this] { StopFromWarning(); });
    FSaturationWarningDialog->ShowStatus(&Warning, Channel);
  };

  // 4: the splash, painted at once; it closes three seconds after start-up.
  FSplash = std::make_unique<TSplashForm>("Vantrel", "Sound card recorder of the Quorvan suite");
  FSplash->show();
  // The event loop is not running yet, so an ordinary update would stay pending until start-up is
  // over.
  FSplash->repaint();

  // 5-7: the chart form on the two slots, one per input channel.
  FDualChChartsForm = std::make_unique<TDualChChartsForm>();
  FAboutForm = std::make_unique<TAboutForm>(KALVO_BUILD_VERSION);
  TSlotList* slotList = RecorderAppState->SlotList();
  // The slots must exist before FillSlotSelectionBox, which makes one entry for each. They hold no
  // valid data until StartActionExecute marks them.
  slotList->SetCount(2);
  for (int i = 0; i < 2; ++i) slotList->Items(i)->SetHasValidData(false);
  FDualChChartsForm->SetSlotList(slotList);
  FillSlotSelectionBox();
  FDualChChartsForm->SetOnGetSlotAnalysis([this](int i, bool s) { return GetSlotAnalysis(i, s); });
  // 9: the selected channel, the raw signal, the time signals.
  SelectSlotFromBox();
  ShowView(vmTimeSignal);

  // 10: left channel in the left and single charts, right channel in the right ones, both in the
  // two-slot charts.
  static constexpr std::pair<int, int> Shown[] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 0}, {4, 1}, {5, 1}};
  for (auto [chart, slot] : Shown) FDualChChartsForm->ChartHandling()->SetSlotShown(chart, slot, true);

  // 12-13: the settings file the registry names, else the defaults.
  const std::string userConfig = GetConfigFileName();
  FSettingsFileName = FSettingsRegistry->ReadString(RegistrySection, "LastFileName", userConfig);
  // The default of ReadString covers a missing entry; this line covers an entry that is stored but
  // empty.
  if (FSettingsFileName.empty()) FSettingsFileName = userConfig;
  std::error_code ec;
  // The overload with an error code does not throw; a path that cannot be examined counts as
  // missing and leads to the defaults.
  if (std::filesystem::exists(FSettingsFileName, ec)) {
    try {
      LoadSettingsFile(FSettingsFileName);
    } catch (const std::exception& e) {
      ShowException(e);
    }
  } else {
    // FSettingsFileName keeps the name of the missing file here, so the settings are saved under
    // that name on exit and found at the next start.
    LoadDefaultSettings();
  }
  ShowSettingsFileName();
  // Called directly, because SetViewMode does nothing when the view has not changed, and the
  // charts must be set up again after loading.
  ShowView(FViewMode);
  // 14: the splash timer's first tick closes and frees the splash.
  auto* splashTimer = new QTimer(this);
  splashTimer->setObjectName("SplashTimer");
  splashTimer->setSingleShot(true);
  splashTimer->setInterval(3000);
  connect(splashTimer, &QTimer::timeout, this, [this] { FSplash.reset(); });
  splashTimer->start();
}

// The order matters: the recording is stopped first, then the settings are written, and the chart
// form goes last because SaveSettingsFile reads its chart configuration.
TSignalRecordingForm::~TSignalRecordingForm() {
  // Everything recorded so far goes into the files before the settings are written.
  if (FGraph->Recording()) RunGuarded([this] { FGraph->Stop(); });
  std::unique_ptr<TRegistryIniFile> registry = std::move(FSettingsRegistry);
  try {
    // If saving throws, the registry entry is not written, so LastFileName still names the file of
    // the last successful save.
    SaveSettingsFile(FSettingsFileName);
    registry->WriteString(RegistrySection, "LastFileName", FSettingsFileName);
    registry->UpdateFile();
  } catch (const std::exception& e) {
    ShowException(e);
  }
  FDualChChartsForm.reset();
}

// ---- Layout ----

QWidget* TSignalRecordingForm::SplashForm() const { return FSplash.get(); }

void TSignalRecordingForm::AboutActionExecute() { FAboutForm->Execute(); }

// Creates an action and files it under its caption without the ampersand. A null Menu gives an
// action for the tool bar or for internal use; a null Handler leaves the connection to the caller.
QAction* TSignalRecordingForm::AddAction(QMenu* Menu, const std::string& Caption,
                                         void (TSignalRecordingForm::*Handler)()) {
  auto* a = new QAction(QString::fromStdString(Caption), this);
  // An exception must not pass through Qt's signal delivery, so the handler runs inside
  // RunGuarded. StartActionExecute counts on this when it rethrows.
  if (Handler) connect(a, &QAction::triggered, this, [this, Handler] { RunGuarded([&] { (this->*Handler)(); }); });
  if (Menu) Menu->addAction(a);
  FActions[WithoutAccelerator(Caption)] = a;
  return a;
}

// The caption is the key, and callers use the result without testing it. Whoever renames a caption
// in BuildLayout must change each lookup of it too, including those in LiveDisplay.cpp.
QAction* TSignalRecordingForm::Action(const std::string& Caption) const {
  const auto it = FActions.find(Caption);
  return it == FActions.end() ? nullptr : it->second;
}

void TSignalRecordingForm::BuildLayout() {
  using F = TSignalRecordingForm;
  QMenu* file = menuBar()->addMenu("&File");
  AddAction(file, "&New...", &F::NewFileActionExecute);
  file->addSeparator();
  AddAction(file, "&Save settings...", &F::SaveSettingsActionExecute)->setShortcut(QKeySequence("Ctrl+S"));
  AddAction(file, "Save settings &As...", &F::SaveSettingsAsActionExecute);
  AddAction(file, "&Load settings...", &F::LoadSettingsActionExecute)->setShortcut(QKeySequence("Ctrl+L"));
  file->addSeparator();
  AddAction(file, "E&xit", &F::ExitActionExecute);

  QMenu* rec = menuBar()->addMenu("&Recording");
  for (const char* c : {"&Start", "&Pause"}) AddAction(rec, c, nullptr)->setCheckable(true);
  connect(Action("Start"), &QAction::triggered, this, [this] { RunGuarded([this] { StartActionExecute(); }); });
  connect(Action("Pause"), &QAction::triggered, this, [this] { RunGuarded([this] { PauseActionExecute(); }); });
  AddAction(rec, "S&top", &F::StopActionExecute);
  // The same action as in the File menu, not a second one, so its state is shared. It has to be
  // created there first.
  rec->addAction(Action("New..."));
  rec->addSeparator();
  AddAction(rec, "Se&ttings...", &F::SettingsActionExecute);

  QMenu* analysis = menuBar()->addMenu("&Analysis");
  auto* views = new QActionGroup(this);
  const std::pair<const char*, TViewMode> viewActions[] = {{"&Time signals", vmTimeSignal},
                                                           {"&Frequency spectrums", vmFrequencySpectrum},
                                                           {"Time signal &and frequency spectrum", vmSignalAndSpectrum}};
  for (const auto& [caption, mode] : viewActions) {
    QAction* a = AddAction(analysis, caption, nullptr);
    a->setCheckable(true);
    // An action group is exclusive by default, so checking one view unchecks the others.
    a->setActionGroup(views);
    connect(a, &QAction::triggered, this, [this, mode] { RunGuarded([&] { SetViewMode(mode); }); });
  }
  Action("Time signals")->setChecked(true);
  analysis->addSeparator();
  AddAction(analysis, "Spectrum analyzer &settings...", &F::SpectrumAnalyzerEditActionExecute);
  // Serves purely as a switch: ResetAveragingActionExecute and
  // SpectrumAnalyzerDialogParameterUpdate read its check mark.
  QAction* link = AddAction(analysis, "&Link channel settings", nullptr);
  link->setCheckable(true);
  link->setChecked(true);
  AddAction(analysis, "&Reset averaging", &F::ResetAveragingActionExecute);
  analysis->addSeparator();
  AddAction(analysis, "&Display configuration...", &F::DisplayConfigActionExecute);

  QMenu* stream = menuBar()->addMenu("S&tream");
  auto* streams = new QActionGroup(this);
  // The numbers are the stream modes GetStreamSignal switches on. The menu order differs from
  // them, so the number has to travel with the caption.
  const std::pair<const char*, uint8_t> streamActions[] = {{"&Raw signal", 0}, {"&Energy", 2}, {"E&nvelope", 1}};
  for (const auto& [caption, mode] : streamActions) {
    QAction* a = AddAction(stream, caption, nullptr);
    a->setCheckable(true);
    a->setActionGroup(streams);
    connect(a, &QAction::triggered, this, [this, m = mode] { RunGuarded([&] { SetStreamMode(m); }); });
  }
  Action("Raw signal")->setChecked(true);
  // These two streams and clearing the buffers stay unavailable until StartActionExecute enables
  // them.
  Action("Envelope")->setEnabled(false);
  Action("Energy")->setEnabled(false);
  stream->addSeparator();
  AddAction(stream, "&Clear buffers", &F::ClearBuffersActionExecute)->setEnabled(false);

  QMenu* help = menuBar()->addMenu("&Help");
  AddAction(help, "&About...", &F::AboutActionExecute);

  const std::pair<const char*, const char*> hints[] = {
      {"Start", "Start recording"},
      {"Pause", "Pause recording"},
      {"Stop", "Stop recording"},
      {"Time signals", "Display time signal"},
      {"Frequency spectrums", "Display frequency spectrum"},
      {"Time signal and frequency spectrum", "Display frequency spectrum and time signal"},
      {"Reset averaging", "Reset averaging"},
      {"Clear buffers", "Reinitializes the buffering and preserves recording stream."}};
  // Runs after the menus are built, since each caption listed must already be registered as an
  // action.
  for (const auto& [caption, hint] : hints) Action(caption)->setToolTip(hint);

  // Tool bar and overview chart above the view area.
  auto* top = new QWidget;
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  topLayout->setSpacing(0);
  auto* bar = new QToolBar("Main");
  bar->setObjectName("MainToolBar");
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->addAction(Action("Start"));
  bar->addAction(Action("Pause"));
  bar->addAction(Action("Stop"));
  bar->addSeparator();
  QAction* monitor = AddAction(nullptr, "MonitorAction", nullptr);
  // Changes only the visible text; the lookup key stays "MonitorAction".
  monitor->setText("Monitor");
  monitor->setCheckable(true);
  monitor->setChecked(true);
  monitor->setToolTip(
      "Enables monitoring of the signal on the screens, or stops them from updating. The recording is not "
      "interrupted.");
  // Connected after setChecked, so the initial check mark does not write to the graph. Toggled
  // also fires when code changes the state, unlike triggered.
  connect(monitor, &QAction::toggled, this, [this](bool on) { FGraph->Monitoring = on; });
  bar->addAction(monitor);
  bar->addSeparator();
  for (const char* c : {"Time signals", "Frequency spectrums", "Time signal and frequency spectrum"})
    bar->addAction(Action(c));
  bar->addSeparator();
  for (const char* c : {"Raw signal", "Envelope", "Energy"}) bar->addAction(Action(c));
  bar->addSeparator();
  FSlotSelectionBox = new QComboBox;
  FSlotSelectionBox->setObjectName("SlotSelectionBox");
  FSlotSelectionBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  bar->addWidget(FSlotSelectionBox);
  FSlotSelectionAction = AddAction(nullptr, "SlotSelectionAction", &F::SelectSlotFromBox);
  // A choice in the box runs through the action, so it is ignored while FillSlotSelectionBox has
  // the action disabled. Activated fires only for the user's own choice.
  connect(FSlotSelectionBox, &QComboBox::activated, FSlotSelectionAction, &QAction::trigger);
  bar->addAction(Action("Reset averaging"));
  topLayout->addWidget(bar);
  FOverviewChart = new TChart(nullptr, top);
  FOverviewChart->setObjectName("OverviewChart");
  FOverviewChart->SetLegendVisible(false);
  FOverviewChart->setMinimumHeight(110);
  SetupOverviewChart();
  topLayout->addWidget(FOverviewChart);

  auto* split = new QSplitter(Qt::Vertical);
  split->addWidget(top);
  FViewArea = new QStackedWidget;
  FViewArea->setObjectName("ViewArea");
  split->addWidget(FViewArea);
  // Extra height goes to the view area; the tool bar and overview keep theirs.
  split->setStretchFactor(1, 1);
  setCentralWidget(split);

  // Panel 0 shows the recording format, panel 1 the time and sizes, panel 2 the settings file.
  // Only the middle one stretches with the window.
  const int widths[3] = {200, 400, 100};
  for (int i = 0; i < 3; ++i) {
    FStatusPanels[i] = new QLabel;
    FStatusPanels[i]->setObjectName(QString("StatusPanel%1").arg(i));
    FStatusPanels[i]->setMinimumWidth(widths[i]);
    statusBar()->addWidget(FStatusPanels[i], i == 1 ? 1 : 0);
  }
  resize(1240, 760);
}

// ---- Settings ----

void TSignalRecordingForm::ShowSettingsFileName() {
  FStatusPanels[2]->setText(QString::fromStdString(FileNameOnly(FSettingsFileName)));
  FStatusPanels[2]->setToolTip(QString::fromStdString(FSettingsFileName));
}

// Reads the parts in exactly the order SaveSettingsFile writes them: application state, charts,
// then the raw, envelope and energy analyzer templates. A part added to one must be added at the
// same place in the other.
void TSignalRecordingForm::LoadSettingsFile(const std::string& FileName) {
  // Its destructor refreshes the status panel on the way out, on a normal return and on an
  // exception alike.
  struct TShowName {
    TSignalRecordingForm* Form;
    ~TShowName() { Form->ShowSettingsFileName(); }
  } showName{this};
  TFileStream file(FileName, fmOpenRead);
  RecorderAppState->LoadFromStream(file);
  TStringList devices;
  GetWaveInDevices(devices);
  // The saved device may be gone from this machine. With two devices the highest valid index is 1,
  // so a saved 2 becomes -1; with no devices, any index from 0 up does.
  if (RecorderAppState->RecordingDevice() > devices.Count() - 1) RecorderAppState->SetRecordingDevice(-1);
  FDualChChartsForm->ChartHandling()->LoadFromStream(file);
  FGraph->RawSpcList->LoadTemplateFromStream(file);
  FGraph->EnvelopeSpcList->LoadTemplateFromStream(file);
  FGraph->EnergySpcList->LoadTemplateFromStream(file);
  // Loading the defaults never makes them the current settings file.
  if (Lower(FileNameOnly(FileName)) != Lower(DefaultsFileName())) FSettingsFileName = FileName;
}

void TSignalRecordingForm::SaveSettingsFile(const std::string& FileName) {
  WriteFileReplacing(FileName, [this](TStream& s) {
    RecorderAppState->SaveToStream(s);
    FDualChChartsForm->ChartHandling()->SaveToStream(s);
    FGraph->RawSpcList->SaveTemplateToStream(s);
    FGraph->EnvelopeSpcList->SaveTemplateToStream(s);
    FGraph->EnergySpcList->SaveTemplateToStream(s);
  });
  // The new name is taken over only after the write has returned; if it throws, the former file
  // stays the current one.
  FSettingsFileName = FileName;
  ShowSettingsFileName();
}

// If the defaults file is missing, the user is told and the values already in place remain.
void TSignalRecordingForm::LoadDefaultSettings() {
  const std::string defaults = DefaultsFilePath();
  std::error_code ec;
  if (std::filesystem::exists(defaults, ec))
    LoadSettingsFile(defaults);
  else
    MessageDlg("Default settings file \"" + defaults + "\"  not found!", mtConfirmation, mbOK);
}

void TSignalRecordingForm::SaveSettingsActionExecute() { SaveSettingsFile(FSettingsFileName); }

void TSignalRecordingForm::SaveSettingsAsActionExecute() {
  TFileDialogRequest r;
  r.Save = true;
  r.Title = "Save settings";
  r.Filter = SettingsFilter;
  r.FileName = FSettingsFileName;
  const TFileDialogAnswer a = RunFileDialog(r);
  if (!a.Accepted) return;
  // Forces the extension whatever was typed: both "setup" and "setup.txt" become "setup.sav".
  SaveSettingsFile(std::filesystem::path(a.FileName).replace_extension(".sav").string());
}

void TSignalRecordingForm::LoadSettingsActionExecute() {
  TFileDialogRequest r;
  r.Title = "Load settings";
  r.Filter = SettingsFilter;
  r.FileName = FSettingsFileName;
  const TFileDialogAnswer a = RunFileDialog(r);
  if (!a.Accepted) return;
  std::error_code ec;
  // Tested before anything is read, so a missing file leaves the present settings untouched.
  if (!std::filesystem::exists(a.FileName, ec)) {
    MessageDlg("Settings file not found!", mtError, mbOK);
    return;
  }
  LoadSettingsFile(a.FileName);
  FSettingsFileName = a.FileName;
  ShowSettingsFileName();
}

void TSignalRecordingForm::ExitActionExecute() { close(); }

// ---- Recording ----

void TSignalRecordingForm::NewFileActionExecute() {
  TFileDialogRequest r;
  r.Save = true;
  r.Filter = "PCM Audio|*.wav";
  r.FileName = RecorderAppState->LastRecordingLocation();
  const TFileDialogAnswer a = RunFileDialog(r);
  if (!a.Accepted) {
    Action("Start")->setChecked(false);
    return;
  }
  const TRecordingFileNames names = RecordingFileNames(a.FileName);
  for (int i = 0; i < RecorderAppState->SlotList()->Count(); ++i)
    RecorderAppState->SlotList()->Items(i)->SetFileName(names.Raw);
  FGraph->SetFileNames(a.FileName);
  std::string folder = std::filesystem::path(names.Raw).parent_path().string();
  // The closing slash marks the stored path as a folder. Without it, the last part of "/data/rec"
  // would read as a file name when it is offered in the next dialog.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  RecorderAppState->SetLastRecordingLocation(folder);
  setWindowTitle(QString::fromStdString("Quorvan - Vantrel (32) - " + names.Raw));
}

// Asks for a name if there is none, confirms overwriting, and starts the graph. Each way out
// without a recording unchecks Start and allows loading settings again, so a new early return must
// do the same.
void TSignalRecordingForm::StartActionExecute() {
  Action("Envelope")->setEnabled(true);
  Action("Energy")->setEnabled(true);
  Action("Clear buffers")->setEnabled(true);
  Action("Load settings...")->setEnabled(false);
  // A click has already flipped the check mark, so pressing Start during a recording would show it
  // as off. It is set again before the return below.
  Action("Start")->setChecked(true);
  if (FGraph->Recording()) return;
  if (FGraph->RawSignalWrite->FileName().empty()) NewFileActionExecute();
  const std::string raw = FGraph->RawSignalWrite->FileName();
  if (raw.empty()) {
    Action("Start")->setChecked(false);
    Action("Load settings...")->setEnabled(true);
    return;
  }
  std::error_code ec;
  if (std::filesystem::exists(raw, ec) &&
      MessageDlg("The file " + raw + " already exists. Are you sure you want to overwrite?", mtConfirmation,
                 mbYes | mbNo) != mrYes) {
    Action("Start")->setChecked(false);
    Action("Load settings...")->setEnabled(true);
    return;
  }
  // Set before the graph starts; the catch block takes it back if starting fails.
  for (int i = 0; i < RecorderAppState->SlotList()->Count(); ++i)
    RecorderAppState->SlotList()->Items(i)->SetHasValidData(true);
  try {
    FGraph->Start();
  } catch (...) {
    Action("Start")->setChecked(false);
    Action("Load settings...")->setEnabled(true);
    for (int i = 0; i < RecorderAppState->SlotList()->Count(); ++i)
      RecorderAppState->SlotList()->Items(i)->SetHasValidData(false);
    // The title names a recording only while its file exists.
    if (!std::filesystem::exists(raw, ec)) setWindowTitle(QString::fromStdString(ApplicationTitle()));
    // Rethrown after the window is back in its idle state, so that the caller reports the error.
    throw;
  }
  // Read after the start, so the panel describes the input as it was opened. 16 and 24 bits have
  // their own formats, and any other depth is shown as prShortInt.
  const int bits = FGraph->SignalIn->Quantization();
  std::string format;
  SignalFormatDescription(bits == 16 ? prSmallInt : bits == 24 ? prInt24 : prShortInt,
                          FGraph->SignalIn->ChannelCount(), 0, format, FGraph->SignalIn->SamplingFrequency());
  FStatusPanels[0]->setText(QString::fromStdString(format));
  // Clears what the last recording left in the shown signals and spectra before the view is set up
  // again.
  ResetDisplays();
  ShowView(FViewMode);
}

// Qt has already flipped the check mark when this runs, so checked means pause and unchecked means
// go on. Without a recording the mark is taken back.
void TSignalRecordingForm::PauseActionExecute() {
  if (!FGraph->Recording()) {
    Action("Pause")->setChecked(false);
    return;
  }
  FGraph->SetPaused(Action("Pause")->isChecked());
}

// The status line and the peak check read the graph's final figures after it has stopped, so
// ResetComponents has to stay last.
void TSignalRecordingForm::StopActionExecute() {
  Action("Load settings...")->setEnabled(true);
  Action("Start")->setChecked(false);
  Action("Pause")->setChecked(false);
  FGraph->Stop();
  for (int i = 0; i < RecorderAppState->SlotList()->Count(); ++i)
    RecorderAppState->SlotList()->Items(i)->SetHasValidData(false);
  UpdateStatusBar();
  CheckPeakLevels();
  FGraph->ResetComponents();
}

// The graph returns the channel that was recorded too low, or a negative number if there is none.
// As for the 32x in the text, a 16-bit signal has a range of 32768, and 32768 / 32 = 1024.
void TSignalRecordingForm::CheckPeakLevels() {
  const int channel = FGraph->CheckPeakLevels();
  if (channel < 0) return;
  MessageDlg("The maximum detected peak value of the signal recorded on channel " + std::to_string(channel) +
                 " is more than 32x smaller than available " + "dynamic range of the A/D. The recording volume was too low and " +
                 "this results in greater than otherwise " +
                 "noise and hiss. Consider adjusting the recording volume for the next recording!",
             mtWarning, mbOK);
}

void TSignalRecordingForm::SettingsActionExecute() {
  FRecordingSettingsForm->SetRecordingActive(FGraph->Recording());
  FRecordingSettingsForm->ShowSettings();
  // Runs whenever the form returns, whether or not anything was changed.
  FGraph->ConfigureGraph();
}

void TSignalRecordingForm::DisplayConfigActionExecute() {
  // The handler is set before the form opens, so a change it reports reaches the display timer at
  // once.
  FDisplayConfigurationForm->SetChangeHandler([this] { ApplyDisplayUpdateFreq(); });
  FDisplayConfigurationForm->ShowConfig();
}

void TSignalRecordingForm::ApplyDisplayUpdateFreq() {
  FGraph->DisplayTimer->SetFrequency(RecorderAppState->DisplayUpdateFreq());
}

void TSignalRecordingForm::StopFromWarning() { Action("Stop")->trigger(); }

void TSignalRecordingForm::ClearBuffersActionExecute() { FGraph->ClearStoreBuffers(); }

// Puts the window into the same idle state as a stop, but does not call the graph's Stop and skips
// the peak check. The message comes last, so the controls are already right while it is open. It
// reads the file name after ResetComponents, which therefore has to keep that name.
void TSignalRecordingForm::RecordingFailed(const std::string& Message) {
  Action("Load settings...")->setEnabled(true);
  Action("Start")->setChecked(false);
  Action("Pause")->setChecked(false);
  for (int i = 0; i < RecorderAppState->SlotList()->Count(); ++i)
    RecorderAppState->SlotList()->Items(i)->SetHasValidData(false);
  UpdateStatusBar();
  FGraph->ResetComponents();
  MessageDlg("Recording stopped: " + Message + "\nThe file " + FGraph->RawSignalWrite->FileName() +
                 " holds everything recorded up to then.",
             mtError, mbOK);
}

}  // namespace kalvo
