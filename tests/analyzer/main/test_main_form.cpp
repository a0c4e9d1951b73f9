// The main form driven through its real widgets (offscreen): start-up and closing with the
// settings file, the window keys and the file choice's folder, the settings file's header rules,
// the menus and actions with their check groups and enabling rules, the frame of the twelve views,
// and Esc.
#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <atomic>
#include <map>
#include <set>
#include <filesystem>
#include <thread>

#include "analyzer/state/AppState.h"
#include "analyzer/app/DemoFile.h"
#include "analyzer/state/SettingsFile.h"
#include "analyzer/common/CommonRoutines.h"
#include "analyzer/dialogs/OpenSignalForm.h"
#include "analyzer/holders/Processing.h"
#include "analyzer/main/OscilanForm.h"
#include "platform/qt/MessageService.h"
#include "platform/qt/Settings.h"
#include "tests/analyzer/AnalyzerFixture.h"
#include "tests/analyzer/DialogAnswers.h"
#include "tests/analyzer/MainFormFixture.h"
#include "tests/visual/FormsFixture.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {
namespace {

namespace fs = std::filesystem;

using MainFormTest = test::TMainFormTest;

// Copies the first eight bytes into two integers in the host's byte order, so a settings file
// reads as {4, 2}: tag 4, then version 2. A file shorter than eight bytes gives an empty vector,
// which makes the caller's comparison fail instead of reading past the end of the buffer.
std::vector<int32_t> HeadOf(const std::string& File) {
  const auto b = test::ReadBytes(File);
  if (b.size() < 8) return {};
  int32_t h[2];
  std::memcpy(h, b.data(), 8);
  return {h[0], h[1]};
}

/// The file holds the tag, the version and a whole application state.
void ExpectLoads(const std::string& File) {
  // LoadFromStream goes on from the stream's current position, so the two header integers have to
  // be consumed first. Their values are not compared here. The state is loaded into a local
  // object, which leaves the global AppState of the running test as it is.
  TFileStream f(File, fmOpenRead);
  int32_t head[2];
  f.ReadBuffer(head, sizeof head);
  TFileAnalyzerAppState state(nullptr);
  EXPECT_NO_THROW(state.LoadFromStream(f));
}

// Two runs in one test. The inner block ends the first form before the file and the registry are
// examined, and the second Start then has only these two to restore from.
TEST_F(MainFormTest, FirstRunClosesIntoTheUserFileAndTheNextRunRestoresTheWindow) {
  const std::string userFile = GetConfigFileName();
  {
    auto form = Start();
    // The streamed part is evaluated only when the expectation fails, that is when Messages has at
    // least one entry, so front() is not reached on an empty list.
    EXPECT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(form->SettingsFileName(), userFile);
    EXPECT_EQ(form->width(), 930);
    EXPECT_EQ(form->height(), 581);
    EXPECT_EQ(form->windowTitle().toStdString(), "Quorvan - Oscilan (32) - Time signal analysis");
    // 24 differs from the default of 10 frames per second, and the geometry below differs from the
    // 930 x 581 of a first start. Finding these values again in the second run therefore proves
    // that they were restored and not just defaulted.
    AppState->SetFramesPerSecond(24);
    form->setGeometry(40, 50, 1000, 640);
    form->close();
    EXPECT_FALSE(form->isVisible());
  }
  EXPECT_EQ(HeadOf(userFile), (std::vector<int32_t>{4, 2}));
  TRegistryIniFile reg = Registry();
  EXPECT_EQ(reg.ReadString("Config", "ConfigFileName", ""), userFile);
  // The fallback of -1 is none of the expected values, so a key that was not written fails the
  // comparison.
  EXPECT_EQ(reg.ReadInteger("Config", "Left", -1), 40);
  EXPECT_EQ(reg.ReadInteger("Config", "Top", -1), 50);
  EXPECT_EQ(reg.ReadInteger("Config", "Width", -1), 1000);
  EXPECT_EQ(reg.ReadInteger("Config", "Height", -1), 640);

  auto again = Start();
  EXPECT_EQ(again->geometry(), QRect(40, 50, 1000, 640));
  EXPECT_EQ(AppState->FramesPerSecond(), 24.0f) << "the settings of the last run";
  EXPECT_TRUE(Messages.empty());
  // Closing twice writes once: the second close finds no registry object.
  again->close();
  // With the file removed between the two closes, a second write would show up as the file
  // existing again.
  fs::remove(userFile);
  again->close();
  EXPECT_FALSE(fs::exists(userFile));
}

TEST_F(MainFormTest, TheFileChoiceStartsInTheFolderOfTheLastRunsChoice) {
  const fs::path data = Home.Dir.Path / "measurements";
  fs::create_directories(data);
  const std::string file = (data / "run.wav").string();
  // Makes a real mono 16-bit file of 0.2 s at 8000 Hz, that is 1600 samples, because the first run
  // has to open it through to a filled slot.
  Sox("-n -r 8000 -c 1 -b 16 '" + file + "' synth 0.2 sine 440");
  {
    auto form = Start();
    // Both answers are in place before the action is triggered, since the file choice and the open
    // dialog run inside trigger(). When it returns, the slot is already filled and can be checked
    // on the next line.
    test::TFileAnswer files;
    files.FileName = file;
    test::TModalAnswer answer([&](QDialog&) { QTest::mouseClick(form->OpenSignalForm().OKButton(), Qt::LeftButton); });
    form->Actions()["OpenFileAction"]->trigger();
    ASSERT_EQ(AppState->SlotList()->Items(0)->FileName(), file);
    form->close();
  }
  auto again = Start();
  test::TFileAnswer files;  // cancelled
  again->Actions()["OpenFileAction"]->trigger();
  // An assertion that ends the test, because Requests[0] below is valid only if the file choice
  // was really asked for. The folder expected there is that of run.wav, without the file name.
  ASSERT_EQ(files.Requests.size(), 1u);
  EXPECT_EQ(files.Requests[0].InitialDir, data.string());
  EXPECT_EQ(AppState->LastPath(), data.string());
  again->close();
}

TEST_F(MainFormTest, TheSplashShowsDuringStartAndClosesAboutThreeSecondsLater) {
  auto form = Start();
  ASSERT_NE(form->SplashForm(), nullptr);
  EXPECT_TRUE(form->SplashForm()->isVisible());
  EXPECT_EQ(form->SplashForm()->size(), QSize(506, 306));
  // No event has run since the start: the splash waits for its timer, three seconds single-shot,
  // whose tick the test gives.
  auto* timer = form->findChild<QTimer*>("SplashTimer");
  // The timer is found by its object name, so renaming it in the form breaks this test. The
  // assertion protects the dereferences that follow.
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  EXPECT_TRUE(timer->isSingleShot());
  EXPECT_EQ(timer->interval(), 3000);
  // Invoking the signal emits it on the spot. The form's handler runs in the same thread before
  // the call returns, so the splash can be expected gone at once, without waiting three seconds.
  ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
  EXPECT_EQ(form->SplashForm(), nullptr);
  form->close();
}

// The registry names a file that does not exist. The start keeps that name without a message and
// takes the default settings; the close then creates the file under this name, and the user file
// must not appear beside it.
TEST_F(MainFormTest, AConfigFileNameOfADeletedFileLoadsTheDefaultsAndIsWrittenAtClose) {
  const std::string gone = (Home.Dir.Path / "project.sav").string();
  {
    // The block ends this registry object before Start reads the same entry.
    TRegistryIniFile reg = Registry();
    reg.WriteString("Config", "ConfigFileName", gone);
  }
  auto form = Start();
  EXPECT_EQ(form->SettingsFileName(), gone);
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(AppState->FramesPerSecond(), 10.0f);
  form->close();
  EXPECT_EQ(HeadOf(gone), (std::vector<int32_t>{4, 2}));
  EXPECT_FALSE(fs::exists(GetConfigFileName()));
}

TEST_F(MainFormTest, ADamagedSettingsFileAtStartIsReportedAndTheDefaultsLoad) {
  const std::string userFile = GetConfigFileName();
  // The header is a valid {4, 2}, so the version check passes and the failure comes from the state
  // behind it. The length announces 1 << 20 = 1048576 characters, but only the 21 of the name
  // follow: the file ends after 8 + 4 + 21 = 33 bytes.
  WriteFileReplacing(userFile, [](TStream& s) {
    const int32_t head[2] = {4, 2};
    s.WriteBuffer(head, sizeof head);
    const int32_t nameLength = 1 << 20;  // a class name longer than the file
    s.WriteBuffer(&nameLength, 4);
    s.WriteBuffer("TFileAnalyzerAppState", 21);
  });
  auto form = Start();
  EXPECT_EQ(Messages.size(), 1u);
  EXPECT_EQ(AppState->SlotList()->Count(), 32);
  EXPECT_EQ(AppState->FramesPerSecond(), 10.0f);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->CurrentView()->Caption(), "Time signals");
  form->close();
  // The close has replaced the damaged file by a complete one, so the next start would not report
  // it again.
  ExpectLoads(userFile);
}

// Saves one good file and varies only its header. As the body stays loadable in every copy,
// acceptance or refusal can come only from the tag and the version.
TEST_F(MainFormTest, SettingsFilesAreCheckedByVersionOnly) {
  auto form = Start();
  const std::string file = (Home.Dir.Path / "a.sav").string();
  AppState->SetPlaybackSpeed(2.5f);
  AppState->SlotList()->Items(7)->SetName("seven");
  form->SaveSettingsFile(file);
  // The third status panel shows the bare file name without its folder.
  EXPECT_EQ(form->StatusPanel(2)->text(), "a.sav");

  // Copies the saved file with bytes 0 to 3 replaced by the tag and bytes 4 to 7 by the version,
  // and returns the path of the copy. Tag 7 and version 2 give v7_2.sav, so the cases do not
  // overwrite each other or the original a.sav.
  auto patch = [&](int32_t Tag, int32_t Version) {
    auto b = test::ReadBytes(file);
    std::memcpy(b.data(), &Tag, 4);
    std::memcpy(b.data() + 4, &Version, 4);
    const std::string out = (Home.Dir.Path / ("v" + std::to_string(Tag) + "_" + std::to_string(Version) + ".sav")).string();
    WriteFileReplacing(out, [&](TStream& s) { s.WriteBuffer(b.data(), static_cast<int64_t>(b.size())); });
    return out;
  };
  // The second case shows that a foreign tag does not matter. The last two lie one above and one
  // below the accepted version: it has to be equal, and an older file is refused just like a newer
  // one.
  struct Case {
    int32_t Tag, Version;
    bool Loads;
  } cases[] = {{4, 2, true}, {7, 2, true}, {4, 3, false}, {4, 1, false}};
  for (const Case& c : cases) {
    // Set back to 1 before each load, so that 2.5 can come only from the file. After a refusal the
    // 1 must still stand, which shows that the state was not touched.
    AppState->SetPlaybackSpeed(1);
    Messages.clear();
    const std::string f = patch(c.Tag, c.Version);
    const std::string before = form->SettingsFileName();
    EXPECT_EQ(form->LoadSettingsFile(f), c.Loads) << c.Tag << " " << c.Version;
    EXPECT_EQ(AppState->PlaybackSpeed(), c.Loads ? 2.5f : 1.0f);
    EXPECT_EQ(form->SettingsFileName(), c.Loads ? f : before) << "a refused file is not taken up";
    if (!c.Loads) {
      ASSERT_EQ(Messages.size(), 1u);
      EXPECT_EQ(Messages[0], "Configuration file " + f + " is not compatible with this version.");
    }
  }
  Messages.clear();
  const std::string missing = (Home.Dir.Path / "missing.sav").string();
  // A missing file has its own message, different from the one for a wrong version, and is also
  // answered with false instead of an exception.
  EXPECT_FALSE(form->LoadSettingsFile(missing));
  EXPECT_EQ(Messages, (std::vector<std::string>{"Configuration file " + missing + " was not found!"}));
  form->close();
}

// ---- Menus and actions ----

/// Every menu item: path, caption, shortcut; and the items that exist but are hidden.
struct TMenuRow {
  // The texts of the menus above the item, joined with "/", ampersands included, exactly as the
  // walk in the test builds them.
  const char* Path;
  const char* Caption;
  // The shortcut as QKeySequence writes it; an empty string means that the item has none.
  const char* Shortcut;
  bool Visible;
};

// The rows stand in menu order and are compared as one sequence. A new item needs its row at the
// same position, and moving an item means moving its row. Separators and the submenus themselves
// have no rows; a submenu shows only in the paths of its items.
const TMenuRow MenuTable[] = {
    {"&File", "&Open...", "Ctrl+O", true},
    {"&File", "&Reconfigure...", "", true},
    {"&File", "Dele&te file...", "", true},
    {"&File", "&Move file...", "", true},
    {"&File", "C&lose file", "", true},
    {"&File", "&Save settings", "Ctrl+S", true},
    {"&File", "S&ave settings as...", "", true},
    {"&File", "Load s&ettings...", "Ctrl+L", true},
    {"&File", "Loa&d default settings", "", true},
    {"&File", "&Navigation...", "Ctrl+N", true},
    {"&File", "&Connfiguration...", "", true},
    {"&File/Batch &processing", "&Demultiplexer...", "", true},
    {"&File/Batch &processing", "&Multiplexer...", "", true},
    {"&File/Batch &processing", "D&igital filter...", "", true},
    {"&File/Batch &processing", "C&ross-correlation...", "", true},
    {"&File/Batch &processing", "Si&gnal generator...", "", true},
    {"&File/Batch &processing", "&Normalize...", "", true},
    {"&File/Batch &processing", "&Function f(x) ...", "", true},
    {"&File/Batch &processing", "In&tegration and differentiation...", "", true},
    {"&File/Batch &processing/&Sampling rate processing", "&Sampling rate converter...", "", true},
    {"&File/Batch &processing/&Sampling rate processing", "&Demodulator...", "", true},
    {"&File/Batch &processing/&Sampling rate processing", "&Modulator...", "", true},
    {"&File/Batch &processing/&Sampling rate processing", "&Narrow bandpass...", "", true},
    {"&File/Batch &processing", "Fi&le convert...", "", true},
    {"&File/Batch &processing", "&Cut and copy...", "", true},
    {"&File/Batch &processing", "C&oncatenate...", "", false},
    {"&File", "E&xit", "Ctrl+X", true},
    {"&Display", "&Slot in upper chart", "Ctrl+U", true},
    {"&Display", "S&lot in bottom chart", "Ctrl+B", true},
    {"&Playback", "&Rewind", "", true},
    {"&Playback", "&Start", "", true},
    {"&Playback", "&Pause", "", true},
    {"&Playback", "S&top", "", true},
    {"&Playback", "&Loop the playback", "", true},
    {"&Playback", "Pl&ay only the zoomed-in selection", "", true},
    {"&Playback", "S&ettings...", "Ctrl+P", true},
    {"&Analysis", "&Time signal and frequency spectrum...", "", true},
    {"&Analysis", "T&ime signals...", "", true},
    {"&Analysis", "&Frequency spectrums...", "", true},
    {"&Analysis", "&Averaged spectrums...", "", true},
    {"&Analysis", "Si&gnal generator...", "", true},
    {"&Analysis/Digita&l filter", "&Simple filter...", "", true},
    {"&Analysis", "&Spectrogram...", "", true},
    {"&Analysis", "S&pectrogram analysis...", "", true},
    {"&Analysis", "Sp&ectrogram surface", "", true},
    {"&Analysis", "Sp&ectrum waterfall", "", false},
    {"&Analysis", "Cr&oss spectral analysis...", "", true},
    {"&Analysis", "Or&bital X-Y chart...", "", true},
    {"&Analysis", "Co&mpute...", "F9", true},
    {"P&rocessing", "&Digital filter...", "", true},
    {"P&rocessing", "S&ignal generator...", "", true},
    {"P&rocessing", "&Cross-correlation...", "", true},
    {"P&rocessing", "&Band flipper...", "", true},
    {"P&rocessing", "&Normalize...", "", true},
    {"P&rocessing", "&Function f(x) ...", "", true},
    {"P&rocessing", "In&tegration and differentiation...", "", true},
    {"P&rocessing", "C&ut and copy...", "", true},
    {"P&rocessing/&Sampling rate processing", "&Sampling rate converter...", "", true},
    {"P&rocessing/&Sampling rate processing", "&Demodulator...", "", true},
    {"P&rocessing/&Sampling rate processing", "&Modulator...", "", true},
    {"P&rocessing/&Sampling rate processing", "&Narrow bandpass...", "", true},
    {"&Options", "&Spectrum analyzer...", "", true},
    {"&Options", "S&ettings...", "", true},
    {"&Help", "&About...", "", true},
    {"&Help", "Users manual...", "", true},
};

TEST_F(MainFormTest, MenusHoldEveryActionWithItsCaptionAndShortcut) {
  auto form = Start();
  std::vector<std::string> got;
  for (QAction* top : form->menuBar()->actions()) {
    for (QAction* a : top->menu()->actions()) {
      // A std::function because the lambda calls itself for submenus. Each level appends its own
      // text to the path: "&File" becomes "&File/Batch &processing" and then "&File/Batch
      // &processing/&Sampling rate processing". Only items without a submenu are recorded.
      std::function<void(QAction*, const QString&)> walk = [&](QAction* x, const QString& path) {
        if (x->isSeparator()) return;
        if (x->menu()) {
          for (QAction* y : x->menu()->actions()) walk(y, path + "/" + x->text());
          return;
        }
        // Hidden items stay in the menu's action list, so they are recorded too and marked as
        // hidden instead of being left out.
        got.push_back((path + " | " + x->text() + " | " + x->shortcut().toString() + " | " +
                       (x->isVisible() ? "shown" : "hidden"))
                          .toStdString());
      };
      walk(a, top->text());
    }
  }
  std::vector<std::string> want;
  for (const TMenuRow& r : MenuTable)
    want.push_back(std::string(r.Path) + " | " + r.Caption + " | " + r.Shortcut + " | " + (r.Visible ? "shown" : "hidden"));
  EXPECT_EQ(got, want);
  form->close();
}

TEST_F(MainFormTest, CheckGroupsAndTogglesStartAsDesigned) {
  auto form = Start();
  TMainActions& a = form->Actions();
  struct Row {
    const char* Action;
    // A label that ties together the rows expected to share one QActionGroup; 0 means that the
    // action belongs to no group.
    int Group;
    bool Checked;
  } rows[] = {
      {"DisplaySignalAction", 5, true},  // the start view checks its action
      {"DisplaySpectrumAction", 5, false},  {"DisplaySignalAndFrequencyAction", 5, false},
      {"AveragedSpectrumAction", 5, false}, {"SpectrogramAction", 5, false},
      {"SpectrogramAnalysisAction", 5, false}, {"SpectrogramSurfaceAction", 5, false},
      {"WaterfallAction", 5, false},        {"CrossSpectralAction", 5, false},
      {"OrbitalAnalysisAction", 5, false},  {"PlainAndSimpleDFAction", 5, false},
      {"SignalGeneratorAnaAction", 5, false}, {"NavZoomScrollAction", 1, true},
      {"NavAverageSelectionAction", 1, false}, {"StartAction", 3, false},
      {"ShowSelectedNavChart", 6, true},    {"ShowLinkedNavChart", 6, false},
      {"ShowAllNavChart", 6, false},        {"TopChartSeriesAction", 0, false},
      {"BottomChartSeriesAction", 0, false}, {"LoopAction", 0, true},
      {"PlaySelectionAction", 0, false},    {"NavigationPeakScale", 0, true},
  };
  std::map<int, QActionGroup*> groups;
  for (const Row& r : rows) {
    QAction* x = a[r.Action];
    EXPECT_TRUE(x->isCheckable()) << r.Action;
    EXPECT_EQ(x->isChecked(), r.Checked) << r.Action;
    EXPECT_EQ(x->actionGroup() != nullptr, r.Group != 0) << r.Action;
    if (r.Group != 0) {
      // The first row of a group number stores its QActionGroup. For later rows emplace inserts
      // nothing and returns the stored entry, so each of them is compared with the group of the
      // first.
      EXPECT_EQ(groups.emplace(r.Group, x->actionGroup()).first->second, x->actionGroup()) << r.Action;
    }
  }
  // The rows above prove only that equal numbers share a group. A set of four different pointers
  // adds that different numbers do not share one.
  EXPECT_EQ(std::set<QActionGroup*>({groups[1], groups[3], groups[5], groups[6]}).size(), 4u);
  EXPECT_FALSE(a["NavAverageSpectrumAction"]->isCheckable()) << "group 5 without automatic checking";
  form->close();
}

TEST_F(MainFormTest, ProcessingItemsFollowTheNavigationModeAtTheNextIdleUpdate) {
  auto form = Start();
  TMainActions& a = form->Actions();
  const char* section[] = {"DigitalFilterAction", "CrossCorrAction", "BandFlipAction",    "NormalizeAction",
                           "FunctionAction",      "IntDiffAction",   "CopyAction",        "RateConvertAction",
                           "DemodulatorAction",   "ModulatorAction", "NarrowBandpassAction"};
  // The form starts in navigation mode 0, zoom and scroll, where no section is selected for these
  // items to work on.
  for (const char* n : section) EXPECT_FALSE(a[n]->isEnabled()) << n << " in zoom and scroll";
  EXPECT_FALSE(a["SignalGeneratorAction"]->isEnabled()) << "only in the generator view";
  // Everything outside the rules stays enabled.
  for (const char* n : {"OpenFileAction", "FileDigitalFilterAction", "EditSpectrumAction", "AboutAction"})
    EXPECT_TRUE(a[n]->isEnabled()) << n;

  // The section-selection button of the navigation tool bar; the rules run on the idle timer.
  QWidget* button = form->NavigationToolBar()->widgetForAction(a["NavAverageSelectionAction"]);
  ASSERT_NE(button, nullptr);
  // Clicked on the tool bar button instead of triggering the action, so the connection between
  // button and action is tested as well.
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(form->NavigationMode(), 1);
  EXPECT_TRUE(a["NavAverageSelectionAction"]->isChecked());
  EXPECT_FALSE(a["NavZoomScrollAction"]->isChecked());
  // The mode changes at once, but the enabling follows only when the idle update runs, so the test
  // has to let events pass. The wait ends as soon as the condition holds; 60000 ms is just the
  // upper limit. The other items are expected to have changed in the same update.
  EXPECT_TRUE(QTest::qWaitFor([&] { return a["NormalizeAction"]->isEnabled(); }, 60000));
  for (const char* n : section) EXPECT_TRUE(a[n]->isEnabled()) << n;
  EXPECT_FALSE(a["SignalGeneratorAction"]->isEnabled());

  // Entered while section selection is on, so the return to mode 0 is a real change made by the
  // view. It also disables the section items again, although nobody clicked the zoom button.
  a["SignalGeneratorAnaAction"]->trigger();
  EXPECT_EQ(form->ViewMode(), 16);
  EXPECT_EQ(form->NavigationMode(), 0) << "the generator view navigates by zoom and scroll";
  EXPECT_TRUE(QTest::qWaitFor([&] { return a["SignalGeneratorAction"]->isEnabled(); }, 60000));
  for (const char* n : section) EXPECT_FALSE(a[n]->isEnabled()) << n;
  form->close();
}

// Goes through the views in one form, so each row also tests leaving the view of the row before.
// DisplaySignalAction comes last because it is the start view: as the first row its trigger would
// do nothing and the caption would not be set.
TEST_F(MainFormTest, ViewActionsAreRadioItemsThatSetUpTheirView) {
  auto form = Start();
  TMainActions& a = form->Actions();
  QMenu* display = a.Menu("&Display");
  struct Row {
    const char* Action;
    int Mode;
    const char* Suffix;  // nullptr: the caption stays
    const char* Panel;
    int Navigation;
    // Compute is the expected enabling of NavAverageSpectrumAction, DisplayMenu the visibility of
    // the whole Display menu, and SeriesActions that of TopChartSeriesAction. The last two are
    // separate because views such as mode 13 hide the menu but leave the action itself visible.
    bool Compute, DisplayMenu, SeriesActions;
  } rows[] = {
      {"DisplaySpectrumAction", 1, " - Frequency analysis", "Frequency spectra", 0, false, true, true},
      {"DisplaySignalAndFrequencyAction", 2, " - Frequency and Time signal analysis",
       "Time signal and frequency spectrum", 0, false, true, true},
      {"AveragedSpectrumAction", 3, " - Averaged frequency analysis", "Averaged spectra", 1, true, true, true},
      {"WaterfallAction", 4, " - Waterfall", "Spectrum waterfall", 1, true, false, false},
      {"SpectrogramAction", 5, " - Spectrogram", "Spectrogram", 1, true, false, false},
      {"SpectrogramAnalysisAction", 6, " - Spectrogram analysis", "Spectrogram analysis", 1, true, false, false},
      {"SpectrogramSurfaceAction", 7, " - Spectrogram surface analysis", "Spectrogram surface", 1, true, false, false},
      // The orbital view reports its flags: the actions show (without a selected slot unchecked).
      {"OrbitalAnalysisAction", 11, " - Orbital X-Y chart analysis", "Orbital X-Y chart", 0, true, false, true},
      {"CrossSpectralAction", 12, " - Cross spectral analysis", "Cross spectra", 1, true, true, true},
      {"PlainAndSimpleDFAction", 13, " - Basic digital filter designer", "Simple digital filter", 0, true, false, true},
      {"SignalGeneratorAnaAction", 16, nullptr, "Signal generator", 0, true, false, true},
      {"DisplaySignalAction", 0, " - Time signal analysis", "Time signals", 0, false, true, true},
  };
  // Carried from row to row. A row without a suffix expects the caption of the row before it: the
  // generator view still shows " - Basic digital filter designer", so the order of these rows
  // matters.
  QString title = form->windowTitle();
  for (const Row& r : rows) {
    // Checked before each change of view, so that finding it unchecked afterwards proves that the
    // set-up cleared it.
    a["TopChartSeriesAction"]->setChecked(true);
    a[r.Action]->trigger();
    EXPECT_EQ(form->ViewMode(), r.Mode) << r.Action;
    EXPECT_TRUE(a[r.Action]->isChecked()) << r.Action;
    for (QAction* other : a[r.Action]->actionGroup()->actions())
      if (other != a[r.Action]) {
        EXPECT_FALSE(other->isChecked()) << r.Action << " left " << other->objectName().toStdString();
      }
    if (r.Suffix) title = QString("Quorvan - Oscilan (32)") + r.Suffix;
    EXPECT_EQ(form->windowTitle(), title) << r.Action;
    ASSERT_NE(form->CurrentView(), nullptr);
    EXPECT_EQ(form->CurrentView()->Caption(), r.Panel);
    EXPECT_TRUE(form->CurrentView()->Panel()->isVisible()) << r.Action;
    EXPECT_EQ(form->NavigationMode(), r.Navigation) << r.Action;
    EXPECT_EQ(display->menuAction()->isVisible(), r.DisplayMenu) << r.Action;
    EXPECT_EQ(a["TopChartSeriesAction"]->isVisible(), r.SeriesActions) << r.Action;
    if (r.DisplayMenu) {
      EXPECT_FALSE(a["TopChartSeriesAction"]->isChecked()) << "shown unchecked";
    }
    // Modes 11 and 13 are left out of this comparison, so the Compute value in their rows is not
    // tested.
    if (r.Mode != 11 && r.Mode != 13) {
      EXPECT_EQ(a["NavAverageSpectrumAction"]->isEnabled(), r.Compute) << r.Action;
    }
  }
  // The action of the view in use does nothing: no new set-up.
  form->setWindowTitle("kept");
  // The loop ended with this view, so it is the one in use. A repeated set-up would write the
  // caption again and replace "kept".
  a["DisplaySignalAction"]->trigger();
  EXPECT_EQ(form->windowTitle(), "kept");
  form->close();
}

TEST_F(MainFormTest, NothingIsClippedAtTheDesignSize) {
  auto form = Start();
  // The expectations below hold only for this size, so the test ends here if the form starts with
  // another one.
  ASSERT_EQ(form->size(), QSize(930, 581));
  test::SettleLayouts();
  // Translates the widget's corner into the coordinates of the outer widget and demands that the
  // whole rectangle lies inside. In an outer widget 930 wide, a widget at x = 900 with a width of
  // 40 reaches to 939 and fails.
  auto inside = [](QWidget* Outer, QWidget* W) {
    const QRect r(W->mapTo(Outer, QPoint(0, 0)), W->size());
    return Outer->rect().contains(r);
  };
  QMenuBar* bar = form->menuBar();
  for (QAction* m : bar->actions()) {
    if (!m->isVisible()) continue;
    EXPECT_TRUE(bar->rect().contains(bar->actionGeometry(m))) << m->text().toStdString();
    EXPECT_FALSE(bar->actionGeometry(m).isEmpty()) << m->text().toStdString();
  }
  for (QToolBar* tb : {form->MainToolBar(), form->NavigationToolBar()}) {
    for (QAction* a : tb->actions()) {
      QWidget* w = tb->widgetForAction(a);
      // Hidden actions, separators and actions without a widget on this bar have no button to
      // measure.
      if (!a->isVisible() || !w || a->isSeparator()) continue;
      EXPECT_TRUE(w->isVisible()) << a->objectName().toStdString();
      EXPECT_TRUE(inside(tb, w)) << a->objectName().toStdString();
    }
    // Buttons that do not fit go behind the bar's extension button: it must not be needed.
    for (QWidget* ext : tb->findChildren<QWidget*>("qt_toolbar_ext_button"))
      EXPECT_FALSE(ext->isVisible()) << tb->objectName().toStdString();
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(inside(form.get(), form->StatusPanel(i))) << i;
    // Lying inside the form is not enough, as a panel squeezed to a few pixels would pass that
    // check as well. The minimum sizes here and below catch such a collapse.
    EXPECT_GT(form->StatusPanel(i)->width(), 100) << i;
  }
  EXPECT_EQ(form->StatusPanel(2)->text(), QString::fromStdString(fs::path(GetConfigFileName()).filename().string()));
  EXPECT_GE(form->SlotListView()->width(), 300);
  EXPECT_GE(form->SlotListView()->height(), 100);
  EXPECT_GT(form->CurrentView()->Panel()->height(), 200);
  form->close();
}

TEST_F(MainFormTest, EscStopsTheHoldersBackgroundWork) {
  auto form = Start();
  // Counted up by the callbacks of both dialogs while the test's thread reads it, hence atomic. It
  // is declared before the dialogs, so it outlives them and their callbacks.
  std::atomic<int> rounds{0};
  TKalProgressDialog work(nullptr), spectrogram(nullptr);
  for (TKalProgressDialog* d : {&work, &spectrogram}) {
    d->SetShowDialog(false);
    d->SetInternalLoop(true);
    // The loop has no end of its own, so the WaitFor calls below return only if Esc has really
    // stopped both.
    d->SetInfiniteLoop(true);
    d->SetOnCompute([&](TObject*) {
      ++rounds;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
  }
  // Each dialog is registered with a different holder, so the test fails if Esc reaches only one
  // of the two.
  form->Processing().Work().Add(&work);
  form->SpectrogramProcessing().Work().Add(&spectrogram);
  work.Start();
  spectrogram.Start();
  // Makes sure that work is going on before Esc is pressed. The counter is the sum of both
  // dialogs, so it does not tell how the rounds are divided between them.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rounds > 10; }, 60000));
  EXPECT_TRUE(form->Processing().Work().Running());
  // The key goes to the slot list and not to the form itself: Esc has to work while a child widget
  // has the focus.
  QTest::keyClick(form->SlotListView(), Qt::Key_Escape);
  work.WaitFor();
  spectrogram.WaitFor();
  EXPECT_TRUE(work.Stopped());
  EXPECT_TRUE(spectrogram.Stopped());
  EXPECT_FALSE(form->Processing().Work().Running());
  // The lists were given the addresses of local objects, which are destroyed before the form. They
  // are taken out here so that the closing form does not meet dialogs that are gone.
  form->Processing().Work().Remove(&work);
  form->SpectrogramProcessing().Work().Remove(&spectrogram);
  form->close();
}

TEST_F(MainFormTest, EscCancelsTheAveragedSpectrumOnTheProgressPanel) {
  auto form = Start();
  test::TTempFolder dir;
  const std::string wav = (dir.Path / "long.wav").string();
  // 120 s at 48000 Hz give 5760000 samples, enough for thousands of frames. The option -R makes
  // sox repeat the same noise in every run.
  ASSERT_EQ(std::system(("sox -R -n -r 48000 -c 1 -b 16 '" + wav + "' synth 120 whitenoise vol 0.5").c_str()), 0);
  ASSERT_TRUE(form->OpenFileInFreeSlot(wav));
  const int slot = AppState->SlotList()->SelectedIndex();
  AppState->SlotList()->Items(slot)->SetFrameLength(4096);
  TKalProgressDialog& run = form->Processing().ComputeAverageThread();
  const TSpectrumAnalyzer& a = *form->Processing().AveragedSpectrumList()->GetItems(slot);
  // The run holds at frame 10 until Esc has been pressed, so that it cannot end first.
  test::TFrameGate gate(*form->Processing().AveragedReadList()->GetItems(slot), 10);
  form->Processing().ComputeAveragedSpectrum(slot);
  // Already shown when the call returns, while the computation is still held by the gate.
  EXPECT_FALSE(form->ProgressPanel()->isHidden());
  ASSERT_TRUE(gate.WaitReached());
  // Esc comes while the run is held, and only then is the gate released. In the opposite order the
  // run might finish by itself before the key arrives, and Stopped() would depend on timing.
  QTest::keyClick(form->SlotListView(), Qt::Key_Escape);
  gate.Release();
  run.WaitFor();
  EXPECT_TRUE(run.Stopped());
  // The frame count of a complete run: frames of 4096 samples advancing by 2048 give (5760000 -
  // 4096) / 2048 = 2810 in integer division, plus the first one, 2811. A cancelled run must have
  // averaged fewer.
  EXPECT_LT(a.Stats()->Averaged(), static_cast<uint32_t>((120 * 48000 - 4096) / 2048 + 1));
  EXPECT_TRUE(form->ProgressPanel()->isHidden());
  form->close();
}

TEST_F(MainFormTest, AFileOpensIntoTheFirstFreeSlotAndIsListed) {
  auto form = Start();
  EXPECT_EQ(form->SlotListView()->topLevelItemCount(), 0);
  // A file that cannot be found is refused and must not take a slot, so the list stays empty.
  EXPECT_FALSE(form->OpenFileInFreeSlot((Home.Dir.Path / "none.dat").string()));
  EXPECT_EQ(form->SlotListView()->topLevelItemCount(), 0);

  // Occupies slot 0 with a path that does not exist. If the binding did not free it, the demo file
  // below would not land in slot 0 and the row texts would differ.
  AppState->SlotList()->Items(0)->SetFileName("/elsewhere/gone.dat");
  form->BindSlotsToProcessing();
  EXPECT_EQ(AppState->SlotList()->Items(0)->FileName(), "") << "a slot whose file is gone is freed";
  const std::string demo = WriteDemoFile(Home.Dir.Path.string());
  ASSERT_TRUE(form->OpenFileInFreeSlot(demo));
  ASSERT_EQ(form->SlotListView()->topLevelItemCount(), 1);
  QTreeWidgetItem* row = form->SlotListView()->topLevelItem(0);
  // The first column counts from 1, while the slot name in the second keeps the index from 0: slot
  // 0 appears as "1" and "Slot0".
  EXPECT_EQ(row->text(0), "1");
  EXPECT_EQ(row->text(1), "Slot0: demo.dat");
  EXPECT_EQ(row->text(2).toStdString(), demo);
  const TSlotItem* slot = AppState->SlotList()->Items(0);
  EXPECT_TRUE(slot->HasValidData());
  EXPECT_EQ(slot->SamplingFrequency(), 22050.0f);
  EXPECT_EQ(slot->ChannelCount(), 1);
  EXPECT_EQ(AppState->SlotList()->ListedSlots(), (std::vector<int32_t>{0}));
  EXPECT_TRUE(form->StatusPanel(0)->text().startsWith("22050 Hz")) << form->StatusPanel(0)->text().toStdString();
  // Measured with the panel's own font, since the text that fits depends on the font and not on a
  // number of characters.
  EXPECT_LE(form->StatusPanel(0)->fontMetrics().horizontalAdvance(form->StatusPanel(0)->text()),
            form->StatusPanel(0)->width())
      << "a long format text is cut to its panel";
  form->close();
}

}  // namespace
}  // namespace kalvo
