// The programs as processes: Oscilan on a private X server closing on SIGTERM with its settings
// written, its screenshot run, and the crash reporter's report from programs that crash.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "analyzer/state/AppState.h"
#include "platform/qt/CrashHandler.h"
#include "platform/qt/Settings.h"
#include "tests/analyzer/AnalyzerFixture.h"
#include "tests/analyzer/ProcessFixture.h"

namespace kalvo {
namespace {

namespace fs = std::filesystem;
using test::TChild;
using test::TXvfb;

std::string ReadText(const fs::path& P) {
  std::ifstream f(P);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

/// The environment of a program run in Home on Display: its own data and settings folders. The
/// X libraries keep caches for the life of the process, so the leak checker stays off in these
/// children (the in-process tests check the main form for leaks).
std::map<std::string, std::string> ChildEnv(const fs::path& Home, const std::string& Display) {
  return {{"XDG_DATA_HOME", (Home / "data").string()},
          {"XDG_CONFIG_HOME", (Home / "config").string()},
          {"XDG_RUNTIME_DIR", ""},
          {"DISPLAY", Display},
          {"QT_QPA_PLATFORM", Display.empty() ? "offscreen" : "xcb"},
          {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"}};
}

/// The settings file starts with the tag 4 and the version 2 and its state reads back whole; in
/// a file of the analyzer the other parts follow it (the settings file tests read them all), a
/// file of the crashing test program ends there.
void ExpectWholeSettingsFile(const fs::path& File, bool MoreParts = true) {
  ASSERT_TRUE(fs::exists(File)) << File;
  TFileStream f(File.string(), fmOpenRead);
  int32_t head[2];
  f.ReadBuffer(head, sizeof head);
  EXPECT_EQ(head[0], 4);
  EXPECT_EQ(head[1], 2);
  TFileAnalyzerAppState state(nullptr);
  EXPECT_NO_THROW(state.LoadFromStream(f));
  if (MoreParts) EXPECT_LT(f.Position(), f.Size());
  else EXPECT_EQ(f.Position(), f.Size());
}

TEST(OscilanProcess, ClosesOnTheCloseButtonAndOnSigtermUnderXWithItsSettingsWritten) {
  TXvfb x;
  ASSERT_FALSE(x.Display.empty()) << "Xvfb did not start (scripts/install-deps.sh installs it)";
  for (const bool button : {true, false}) {
    test::TTempFolder home;
    TChild osc({OSCILAN_EXE}, ChildEnv(home.Path, x.Display));
    ASSERT_GT(osc.Pid(), 0);
    const fs::path data = home.Path / "data" / "oscilan";
    if (button) {
      // The window manager's close button: WM_DELETE_WINDOW to the main window.
      TChild press({X_CLOSE_WINDOW_EXE, "Quorvan - Oscilan (32)", "60"}, {{"DISPLAY", x.Display}});
      const auto pressed = press.Wait(90);
      ASSERT_TRUE(pressed && WIFEXITED(*pressed) && WEXITSTATUS(*pressed) == 0) << "no main window appeared";
    } else {
      // The data folder appears while the main form is created, after the SIGTERM handler is in.
      for (int i = 0; i < 1500 && !fs::exists(data); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ASSERT_TRUE(fs::exists(data));
      osc.Signal(SIGTERM);
    }
    const auto status = osc.Wait(60);
    ASSERT_TRUE(status.has_value()) << "still running after " << (button ? "the close button" : "SIGTERM");
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    ExpectWholeSettingsFile(data / "oscilan.sav");
    EXPECT_TRUE(fs::is_directory(data / "Peak"));
    EXPECT_TRUE(fs::is_directory(data / "Work"));
    const std::string ini = ReadText(home.Path / "config" / "Veltar Research" / "Quorvan - Oscilan.ini");
    for (const char* key : {"ConfigFileName=", "Left=", "Top=", "Width=930", "Height=581"})
      EXPECT_NE(ini.find(key), std::string::npos) << key << " in\n" << ini;
  }
}

TEST(OscilanProcess, ScreenshotRunShowsTheDemoInTheDesignedWindow) {
  TXvfb x;
  ASSERT_FALSE(x.Display.empty()) << "Xvfb did not start (scripts/install-deps.sh installs it)";
  test::TTempFolder home;
  const fs::path png = home.Path / "shot.png";
  const fs::path out = home.Path / "stdout.txt";
  TChild osc({OSCILAN_EXE, "--demo", "--screenshot", png.string()}, ChildEnv(home.Path, x.Display), out.string());
  const auto status = osc.Wait(60);
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_EQ(ReadText(out), png.string() + "\n") << "the path is printed";
  EXPECT_TRUE(fs::exists(home.Path / "data" / "oscilan" / "demo.dat"));
  ExpectWholeSettingsFile(home.Path / "data" / "oscilan" / "oscilan.sav");

  QImage shot(QString::fromStdString(png.string()));
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.size(), QSize(930, 581));
  // Rows that must carry drawing: the menu bar's text, the tool bar's icons, the selected row of
  // the slot list (the demo in slot 1) and the status bar's text.
  auto darkIn = [&](int y0, int y1, int x0, int x1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int xx = x0; xx < x1; ++xx)
        if (QColor(shot.pixel(xx, y)).lightness() < 100) ++n;
    return n;
  };
  EXPECT_GT(darkIn(0, 20, 0, 400), 50) << "menu captions";
  EXPECT_GT(darkIn(20, 50, 0, 400), 100) << "tool bar icons";
  EXPECT_GT(darkIn(560, 581, 0, 230), 30) << "the demo's format in the status bar";
  int highlighted = 0;
  for (int y = 60; y < 120; ++y)
    for (int xx = 0; xx < 320; ++xx) {
      const QColor c(shot.pixel(xx, y));
      if (c.blue() > 150 && c.red() < 120) ++highlighted;
    }
  EXPECT_GT(highlighted, 500) << "the demo's row is selected";
  // The view panel's caption at the top of the view area.
  EXPECT_GT(darkIn(200, 230, 0, 200), 30) << "view caption";
}

// "Oscilan good.wav empty.wav": the empty file cannot be read; it is named (the screenshot run
// writes its messages to the error output) and its slot stays free, so that the time chart shows
// the good file's block across its whole width. Drawn, the empty slot stretched the chart to 128 s
// and squeezed the good file's block into its first pixels.
TEST(OscilanProcess, AFileThatCannotBeReadIsNamedAndTheOthersFillTheTimeChart) {
  TXvfb x;
  ASSERT_FALSE(x.Display.empty()) << "Xvfb did not start (scripts/install-deps.sh installs it)";
  test::TTempFolder home;
  test::RunSox(home.Path, "-n -r 8000 -c 1 -b 16 good.wav synth 1 sine 50 vol 0.9");
  std::ofstream(home.Path / "empty.wav");
  const fs::path png = home.Path / "shot.png", err = home.Path / "stderr.txt";
  TChild osc({OSCILAN_EXE, (home.Path / "good.wav").string(), (home.Path / "empty.wav").string(), "--screenshot",
              png.string()},
             ChildEnv(home.Path, x.Display), "", err.string());
  const auto status = osc.Wait(60);
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  const std::string messages = ReadText(err);
  EXPECT_NE(messages.find((home.Path / "empty.wav").string() + " cannot be read"), std::string::npos) << messages;

  QImage shot(QString::fromStdString(png.string()));
  ASSERT_FALSE(shot.isNull());
  // The view area below the slot list and the navigation chart: slot 0's blue curve reaches the
  // right half of the time charts; slot 1's green is nowhere.
  auto count = [&](int x0, int x1, auto Near) {
    int n = 0;
    for (int y = 240; y < 550; ++y)
      for (int xx = x0; xx < x1; ++xx)
        if (Near(QColor(shot.pixel(xx, y)))) ++n;
    return n;
  };
  const auto blue = [](QColor c) { return c.blue() > 180 && c.red() < 100 && c.green() < 100; };
  const auto green = [](QColor c) { return c.green() > 90 && c.red() < 60 && c.blue() < 60; };
  EXPECT_GT(count(500, 900, blue), 300) << "the good file's block across the chart";
  EXPECT_EQ(count(0, 930, green), 0) << "no curve of the empty file";
}

// Settings saves killed before their rename left "<file>.sav.tmp-<pid>" files: the next start
// removes those of processes that no longer run, and nothing else.
TEST(OscilanProcess, StartRemovesWhatKilledSettingsSavesLeft) {
  test::TTempFolder home;
  const fs::path data = home.Path / "data" / "oscilan";
  fs::create_directories(data);
  TChild gone({"/bin/true"}, {});
  ASSERT_TRUE(gone.Wait(30).has_value());
  const std::string dead = std::to_string(gone.Pid()), alive = std::to_string(getpid());
  const std::vector<std::string> stale = {"oscilan.sav.tmp-" + dead, "project.sav.tmp-" + dead};
  const std::vector<std::string> kept = {"oscilan.sav.tmp-" + alive,  // its writer still runs
                                         "notes.txt.tmp-" + dead,     // not a settings file's
                                         "oscilan.sav.tmp-" + dead + "x", "oscilan.sav.tmp-0" + dead,
                                         "oscilan.sav"};
  for (const std::string& f : stale) std::ofstream(data / f) << "half a file";
  for (const std::string& f : kept) std::ofstream(data / f) << "keep";
  fs::create_directories(data / ("folder.sav.tmp-" + dead));
  fs::create_symlink(data / "oscilan.sav", data / ("link.sav.tmp-" + dead));
  TChild osc({OSCILAN_EXE, "--quit-after-first-paint"}, ChildEnv(home.Path, ""), (home.Path / "out.txt").string());
  const auto status = osc.Wait(60);
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status)) << *status;
  for (const std::string& f : stale) EXPECT_FALSE(fs::exists(data / f)) << f;
  for (const std::string& f : kept) EXPECT_TRUE(fs::exists(data / f)) << f;
  EXPECT_TRUE(fs::is_directory(data / ("folder.sav.tmp-" + dead)));
  EXPECT_TRUE(fs::is_symlink(data / ("link.sav.tmp-" + dead)));
}

struct TCrashCase {
  const char* Program;
  const char* ReportWords;
};

TEST(CrashReporter, CrashingProgramsLeaveAReportWithABacktrace) {
  const TCrashCase cases[] = {{CRASH_IN_EVENT_EXE, "raised in an event handler"},
                              {CRASH_NULL_EXE, "SIGSEGV"}};
  for (const TCrashCase& c : cases) {
    test::TTempFolder home;
    const fs::path settings = home.Path / "run.sav";
    TChild p({c.Program, settings.string()}, ChildEnv(home.Path, ""));
    const auto status = p.Wait(60);
    ASSERT_TRUE(status.has_value()) << c.Program;
    EXPECT_FALSE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << c.Program << " must fail";
    const fs::path folder = home.Path / "data" / fs::path(c.Program).filename();
    std::vector<fs::path> reports;
    if (fs::exists(folder))
      for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind("crash-", 0) == 0) reports.push_back(e.path());
    ASSERT_EQ(reports.size(), 1u) << c.Program;
    const std::string report = ReadText(reports[0]);
    EXPECT_NE(report.find(c.ReportWords), std::string::npos) << report;
    const size_t bt = report.find("Backtrace:\n");
    ASSERT_NE(bt, std::string::npos) << report;
    EXPECT_GE(std::count(report.begin() + static_cast<long>(bt), report.end(), '\n'), 4) << report;
    EXPECT_NE(report.find("main+"), std::string::npos) << "frames carry function names\n" << report;
    if (std::string(c.Program) == CRASH_IN_EVENT_EXE) ExpectWholeSettingsFile(settings, false);
    // The next start learns of the report once.
    EXPECT_EQ(TakeNewCrashReports(folder.string()), (std::vector<std::string>{reports[0].string()}));
    EXPECT_TRUE(TakeNewCrashReports(folder.string()).empty());
  }
}

}  // namespace
}  // namespace kalvo
