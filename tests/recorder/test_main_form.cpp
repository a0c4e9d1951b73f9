// The recorder's main form on the fake card: start-up with and without settings, the settings
// file and the registry value, the device index check, and the recording commands with their
// messages.
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdlib>

#include "analyzer/chartforms/ChartHandling.h"
#include "analyzer/common/CommonRoutines.h"
#include "analyzer/common/FileReplace.h"
#include "analyzer/slots/Slots.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/MessageService.h"
#include "platform/qt/ModalDialogs.h"
#include "platform/qt/Settings.h"
#include "platform/qt/UserFolders.h"
#include "recorder/app/AppConfigVantrel.h"
#include "recorder/main/SignalRecording.h"
#include "tests/platform/qt/AnsweredMessageBoxes.h"
#include "tests/platform/qt/QtTestApp.h"
#include "tests/recorder/RecorderFormFixture.h"
#include "tests/visual/ScreenFixture.h"
#include "visual/chart/AnalysisChart.h"
#include "visual/chart/Chart.h"
#include "visual/chart/ChartColors.h"

namespace kalvo::test {
namespace {

namespace fs = std::filesystem;

TEST_F(RecorderFormTest, FirstStartWithoutDefaultsFileNamesWhereItWasLookedFor) {
  StartProgram();
  const std::string defaults = (fs::path(ProgramExecutable()).parent_path() / DefaultsFileName()).string();
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "Default settings file \"" + defaults + "\"  not found!");
  EXPECT_EQ(Form->windowTitle().toStdString(), "Quorvan - Vantrel (32)");
  EXPECT_EQ(RecorderAppState->SlotList()->Count(), 2);
  EXPECT_EQ(RecorderAppState->SamplingFrequency(), 44100);
  // The per-user file is the current one; the shut-down creates it and names it in the registry.
  const std::string user = GetUserDataFolder() + ProgramName() + ".sav";
  EXPECT_EQ(Form->SettingsFileName(), user);
  EXPECT_EQ(Form->StatusPanel(2)->text().toStdString(), fs::path(user).filename().string());
  RecorderAppState->SetRawBufferLength(4321);
  Form.reset();
  EXPECT_TRUE(fs::exists(user));
  EXPECT_EQ(Registry().ReadString("Settings", "LastFileName", ""), user);
  Messages.clear();
  StartProgram();
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(RecorderAppState->RawBufferLength(), 4321);
}

TEST_F(RecorderFormTest, SaveAsTakesTheSettingsExtensionAndLoadingFollowsIt) {
  StartProgram();
  RecorderAppState->SetDisplayUpdateFreq(4);
  DialogAnswer = Path("mine.txt");
  Form->Action("Save settings As...")->trigger();
  ASSERT_EQ(Dialogs.size(), 1u);
  EXPECT_EQ(Dialogs[0].Title, "Save settings");
  EXPECT_EQ(Dialogs[0].Filter, "Settings file|*.sav");
  EXPECT_TRUE(fs::exists(Path("mine.sav")));
  EXPECT_FALSE(fs::exists(Path("mine.txt")));
  EXPECT_EQ(Form->SettingsFileName(), Path("mine.sav"));
  RecorderAppState->SetDisplayUpdateFreq(9);
  DialogAnswer = Path("mine.sav");
  Form->Action("Load settings...")->trigger();
  EXPECT_EQ(RecorderAppState->DisplayUpdateFreq(), 4);
  DialogAnswer = Path("missing.sav");
  Form->Action("Load settings...")->trigger();
  EXPECT_EQ(Messages.back(), "Settings file not found!");
  EXPECT_EQ(Form->SettingsFileName(), Path("mine.sav"));
}

TEST_F(RecorderFormTest, ADeviceIndexBeyondTheCardsBecomesTheDefaultDevice) {
  StartProgram();
  RecorderAppState->SetRecordingDevice(3);
  Form->SaveSettingsFile(Path("dev.sav"));
  for (auto [cards, want] : std::vector<std::pair<int, int>>{{2, -1}, {3, -1}, {4, 3}}) {
    Fake.Devices.assign(size_t(cards), "card");
    Form->LoadSettingsFile(Path("dev.sav"));
    EXPECT_EQ(RecorderAppState->RecordingDevice(), want) << cards;
  }
}

TEST_F(RecorderFormTest, TheChartStateTravelsInTheSettingsFile) {
  StartProgram();
  TChartHandling* h = Form->ChartsForm()->ChartHandling();
  // At start both channels show in every chart.
  for (int c = 0; c < 6; ++c)
    for (int s = 0; s < 2; ++s) EXPECT_TRUE(h->GetSlotShown(c, s)) << c << " " << s;
  h->SetSlotShown(0, 1, false);
  h->SetSlotShown(4, 0, false);
  Form->SaveSettingsFile(Path("charts.sav"));
  h->SetSlotShown(0, 1, true);
  h->SetSlotShown(4, 0, true);
  // The spectrum lists after the chart state read back too (a misplaced part would throw).
  EXPECT_NO_THROW(Form->LoadSettingsFile(Path("charts.sav")));
  EXPECT_FALSE(h->GetSlotShown(0, 1));
  EXPECT_FALSE(h->GetSlotShown(4, 0));
  EXPECT_TRUE(h->GetSlotShown(1, 1));
}

TEST_F(RecorderFormTest, TheSplashShowsDuringStartAndClosesAboutThreeSecondsLater) {
  StartProgram();
  ASSERT_NE(Form->SplashForm(), nullptr);
  EXPECT_TRUE(Form->SplashForm()->isVisible());
  // No event has run since the start: the splash waits for its timer, three seconds single-shot,
  // whose tick the test gives.
  auto* timer = Form->findChild<QTimer*>("SplashTimer");
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  EXPECT_TRUE(timer->isSingleShot());
  EXPECT_EQ(timer->interval(), 3000);
  ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
  EXPECT_EQ(Form->SplashForm(), nullptr);
}

TEST_F(RecorderFormTest, AStartUpMessageOpensOverTheSplash) {
  // The real box: the splash, kept on top, must not cover it while the program waits for it.
  TAnsweredMessageBoxes boxes;
  StartProgram();
  ASSERT_EQ(boxes.Seen.size(), 1u);
  EXPECT_TRUE(boxes.Seen[0].Text.ends_with("  not found!")) << boxes.Seen[0].Text;
  EXPECT_EQ(boxes.Seen[0].KeptOnTop, std::vector<std::string>{});
}

TEST_F(RecorderFormTest, TheBuildPlacesTheDefaultsFileBesideTheProgram) {
  // What the program saves at a first start without any defaults file.
  StartProgram();
  ASSERT_EQ(Messages.size(), 1u);
  Form->SaveSettingsFile(Path("first.sav"));
  // The file the build wrote beside the program is that save, and a first start that finds it
  // (under the name this test program looks for) says nothing, keeps the per-user file in use and
  // starts in the same state.
  const fs::path built = fs::path(VANTREL_EXE).parent_path() / "VantrelDefaults.sav";
  ASSERT_TRUE(fs::exists(built));
  EXPECT_EQ(ReadBytes(built), ReadBytes(Path("first.sav")));
  fs::create_directories(Path("program"));
  fs::copy_file(built, fs::path(Path("program")) / DefaultsFileName());
  SetDefaultsFolder(Path("program"));
  Form.reset();
  fs::remove_all(Path("config"));  // a new user: no registry value names "first.sav"
  Messages.clear();
  StartProgram();
  SetDefaultsFolder("");
  EXPECT_EQ(Messages, std::vector<std::string>{});
  EXPECT_EQ(Form->SettingsFileName(), GetConfigFileName());
  Form->SaveSettingsFile(Path("from-defaults.sav"));
  EXPECT_EQ(ReadBytes(Path("from-defaults.sav")), ReadBytes(Path("first.sav")));
}

TEST_F(RecorderFormTest, AFailedStartLeavesTheFileItNeverWroteOutOfTheTitle) {
  StartProgram();
  Fake.Devices.clear();
  DialogAnswer = Path("never.wav");
  Form->Action("Start")->trigger();
  EXPECT_EQ(Messages.back(), "Audio input device could not be found!");
  EXPECT_FALSE(Form->Graph().Recording());
  EXPECT_FALSE(fs::exists(Path("never.wav")));
  EXPECT_EQ(Form->windowTitle().toStdString(), "Quorvan - Vantrel (32)");
}

TEST_F(RecorderFormTest, AboutShowsTheSharedAboutBox) {
  StartProgram();
  std::string shown;
  const TModalHandler old = SetModalHandler([&](QDialog& d) {
    shown = d.windowTitle().toStdString();
    d.accept();
  });
  ASSERT_TRUE(Form->Action("About...")->isEnabled());
  Form->Action("About...")->trigger();
  SetModalHandler(old);
  EXPECT_EQ(shown, "About Quorvan");
}

TEST_F(RecorderFormTest, AShortenedFileKeepsThePartsReadAndReportsTheError) {
  StartProgram();
  RecorderAppState->SetEnergyBufferLength(777);
  Form->SaveSettingsFile(Path("full.sav"));
  const auto size = fs::file_size(Path("full.sav"));
  fs::copy_file(Path("full.sav"), Path("cut.sav"));
  fs::resize_file(Path("cut.sav"), size - 200);
  RecorderAppState->SetEnergyBufferLength(5);
  EXPECT_THROW(Form->LoadSettingsFile(Path("cut.sav")), Exception);
  EXPECT_EQ(RecorderAppState->EnergyBufferLength(), 777);
}

TEST_F(RecorderFormTest, ASettingsFileWithAnAnalyzerOfAnotherClassIsRefused) {
  StartProgram();
  TSpectrumAnalyzer* first = Form->Graph().RawSpcList->GetItems(0);
  first->SetZeroPadding(8);
  Form->SaveSettingsFile(Path("good.sav"));
  // The first analyzer of the raw-signal list (part 3) names a class of the same length that is
  // not a spectrum analyzer.
  auto bytes = ReadBytes(Path("good.sav"));
  const std::string from = "TPF0\x11TSpectrumAnalyzer", to = "TPF0\x11TUnknownAnalyzers";
  const auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
  ASSERT_NE(at, bytes.end());
  std::copy(to.begin(), to.end(), at);
  WriteFileReplacing(Path("bad.sav"), [&](TStream& s) { s.WriteBuffer(bytes.data(), int64_t(bytes.size())); });
  first->SetZeroPadding(2);
  Messages.clear();
  DialogAnswer = Path("bad.sav");
  Form->Action("Load settings...")->trigger();
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find("Data format type missmatch: TUnknownAnalyzers <> TSpectrumAnalyzer"), std::string::npos)
      << Messages[0];
  EXPECT_EQ(first->ZeroPadding(), 2);
}

TEST_F(RecorderFormTest, RecordingCommandsAndTheLowLevelWarning) {
  StartProgram();
  // Start without a file name and Cancel in the save dialog: nothing records.
  DialogAnswer.clear();
  Form->Action("Start")->trigger();
  EXPECT_FALSE(Form->Action("Start")->isChecked());
  EXPECT_FALSE(Form->Graph().Recording());
  EXPECT_EQ(Dialogs.back().Filter, "PCM Audio|*.wav");

  DialogAnswer = Path("take.1.wav");
  Form->Action("New...")->trigger();
  EXPECT_EQ(Form->windowTitle().toStdString(), "Quorvan - Vantrel (32) - " + Path("take.1.wav"));
  EXPECT_EQ(RecorderAppState->LastRecordingLocation(), Folder.string() + "/");
  Fake.CaptureSource = Bytes(StereoTone(2, 1000, 500));
  Form->Action("Start")->trigger();
  EXPECT_TRUE(Form->Graph().Recording());
  EXPECT_FALSE(Form->Action("Load settings...")->isEnabled());
  EXPECT_TRUE(Form->Action("Energy")->isEnabled());
  EXPECT_EQ(Form->StatusPanel(0)->text().toStdString(), "44100 Hz, integer, 2 bytes, Ch: 2");
  Run(32768);
  Messages.clear();
  Form->Action("Stop")->trigger();
  EXPECT_FALSE(Form->Graph().Recording());
  EXPECT_TRUE(Form->Action("Load settings...")->isEnabled());
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0],
            "The maximum detected peak value of the signal recorded on channel 0 is more than 32x smaller than "
            "available dynamic range of the A/D. The recording volume was too low and this results in greater than "
            "otherwise noise and hiss. Consider adjusting the recording volume for the next recording!");
  for (const char* f : {"take.1.wav", "take.1-envelope.dat", "take.1-energy.dat"}) EXPECT_TRUE(fs::exists(Path(f))) << f;

  // The file exists now: No leaves it alone.
  Answer = mrNo;
  Form->Action("Start")->trigger();
  EXPECT_NE(Messages.back().find("already exists. Are you sure you want to overwrite?"), std::string::npos);
  EXPECT_FALSE(Form->Graph().Recording());
  EXPECT_FALSE(Form->Action("Start")->isChecked());
}

TEST_F(RecorderFormTest, ARemovedCardStopsTheRecordingWithAMessage) {
  StartProgram();
  DialogAnswer = Path("take.wav");
  Fake.CaptureSource = Bytes(StereoTone(2, 1000, 9000));
  Form->Action("Start")->trigger();
  Run(32768);
  Fake.Unplug();
  ProcessMessages();
  EXPECT_FALSE(Form->Graph().Recording());
  EXPECT_FALSE(Form->Action("Start")->isChecked());
  ASSERT_FALSE(Messages.empty());
  EXPECT_EQ(Messages.back().rfind("Recording stopped: ", 0), 0u) << Messages.back();
  EXPECT_NE(Messages.back().find("holds everything recorded up to then"), std::string::npos);
  EXPECT_EQ(ReadWav(Path("take.wav")).Samples.size(), size_t(2 * 32768));
}

TEST_F(RecorderFormTest, OverrunsAreShownWithTheFramesTheyLost) {
  StartProgram();
  DialogAnswer = Path("take.wav");
  Fake.CaptureSource = Bytes(StereoTone(6, 1000, 9000));
  Form->Action("Start")->trigger();
  // The main thread stays away while the card fills all four buffers and one buffer more.
  Fake.Advance(5 * 32768);
  ProcessMessages();
  Run(32768);  // the gap is reported before the buffer after it
  const std::string status = Form->StatusPanel(1)->text().toStdString();
  EXPECT_NE(status.find("overruns: 1 (32768 frames lost)"), std::string::npos) << status;
  Form->Action("Stop")->trigger();
  // The lost frames are a gap in the file, the rest is whole.
  const std::vector<int16_t> fed = StereoTone(6, 1000, 9000);
  std::vector<int16_t> want(fed.begin(), fed.begin() + 2 * 4 * 32768);
  want.insert(want.end(), fed.begin() + 2 * 5 * 32768, fed.begin() + 2 * 6 * 32768);
  EXPECT_EQ(ReadWav(Path("take.wav")).Samples, want);
}

// The main window on a real X server while it records (the recorder_screens ctest entry runs it
// under Xvfb): the tool bar shows every control without an overflow menu; the overview shows each
// channel in its colour in a band of its own; the live charts show the newest block and its
// spectrum; the status bar shows the format and what was stored. The picture lands in
// KALVO_SCREEN_DIR.
TEST_F(RecorderFormTest, ScreensMainWindowWhileRecording) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server";
  StartProgram();
  Form->Action("Time signal and frequency spectrum")->trigger();
  DialogAnswer = Path("take.wav");
  Fake.CaptureSource = Bytes(StereoTone(4, 1000, 9000));
  Form->Action("Start")->trigger();
  for (int b = 0; b < 3; ++b) Run(32768);
  Fake.Advance(20000);  // the next buffer half full: the display shows its newest samples
  Form->RawSignalTimerTimer();
  // The window shown and laid out, and the charts' queued redraws and messages all delivered.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get(), 60000));
  do QCoreApplication::processEvents();
  while (ProcessMessages() > 0);
  const QImage shot = Form->grab().toImage();
  if (const char* dir = getenv("KALVO_SCREEN_DIR")) {
    fs::create_directories(dir);
    shot.save(QString::fromStdString((fs::path(dir) / "vantrel-main.png").string()));
  }
  auto* bar = Form->findChild<QToolBar*>("MainToolBar");
  ASSERT_NE(bar, nullptr);
  auto* box = Form->findChild<QComboBox*>("SlotSelectionBox");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible()) << "the channel selector went into the tool bar's overflow";
  const QColor blue = ToQColor(SlotColorAt(0)), green = ToQColor(SlotColorAt(1));
  // Overview: the left channel (blue) in the lower band, the right one (green) in the upper.
  TChart* overview = Form->OverviewChart();
  const QRect plot = overview->ChartRect().translated(AreaOf(*overview, shot).topLeft());
  const QRect upper(plot.left(), plot.top(), plot.width(), plot.height() / 2);
  const QRect lower(plot.left(), plot.top() + plot.height() / 2, plot.width(), plot.height() / 2);
  EXPECT_GT(PixelsNear(shot, lower, blue), 200);
  EXPECT_EQ(PixelsNear(shot, upper, blue), 0);
  EXPECT_GT(PixelsNear(shot, upper, green), 200);
  EXPECT_EQ(PixelsNear(shot, lower, green), 0);
  // The four grey lines along the band edges.
  EXPECT_GT(PixelsNear(shot, plot, QColor(128, 128, 128), 24), 3 * plot.width());
  // The spectrum (upper) and the block (lower) of both channels.
  for (int chart : {4, 5}) {
    TChart* c = Form->ChartsForm()->Charts(chart);
    const QRect area = c->ChartRect().translated(AreaOf(*c, shot).topLeft());
    EXPECT_GT(PixelsNear(shot, area, blue), 100) << chart;
    EXPECT_GT(PixelsNear(shot, area, green), 100) << chart;
  }
  // Text in the format and storage panels.
  for (int panel : {0, 1}) {
    QLabel* l = Form->StatusPanel(panel);
    EXPECT_GT(DarkPixels(shot, AreaOf(*l, shot)), 50) << "panel " << panel << ": " << l->text().toStdString();
  }
  EXPECT_EQ(Form->StatusPanel(1)->text().toStdString(),
            "Raw: 00:00:02, Size = 0.375MB, Env = 0.000MB, Energy = 0.000MB");
  Form->Action("Stop")->trigger();
}

}  // namespace
}  // namespace kalvo::test
