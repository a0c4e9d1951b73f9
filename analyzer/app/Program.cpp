#include "analyzer/app/Program.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "analyzer/state/AppState.h"
#include "analyzer/app/DemoFile.h"
#include "analyzer/common/CommonRoutines.h"
#include "analyzer/common/DefaultsFile.h"
#include "analyzer/common/FftPlanTuner.h"
#include "analyzer/common/FileReplace.h"
#include "analyzer/main/OscilanForm.h"
#include "platform/qt/CrashHandler.h"
#include "platform/qt/MessageService.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/rtl/ScopeGuards.h"
#include "visual/forms/EditorForms.h"

namespace kalvo {

namespace {

struct TCommandLine {
  std::vector<std::string> Files;
  std::string Screenshot;
  std::string DefaultsFile;
  bool Demo = false;
  bool QuitAfterFirstPaint = false;
  std::string Error;
};

TCommandLine ParseCommandLine(int argc, char** argv) {
  TCommandLine c;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--demo")
      c.Demo = true;
    else if (a == "--quit-after-first-paint")
      c.QuitAfterFirstPaint = true;
    else if (a == "--screenshot") {
      if (i + 1 >= argc) c.Error = "--screenshot needs the name of a PNG file";
      else c.Screenshot = argv[++i];
    } else if (a == WriteDefaultsOption) {
      if (i + 1 >= argc) c.Error = a + " needs the name of the file to write";
      else c.DefaultsFile = argv[++i];
    } else if (a.rfind("--", 0) == 0)
      c.Error = "Unknown option " + a;
    else
      c.Files.push_back(a);
  }
  return c;
}

// SIGTERM reaches the event loop through a pipe, so that the window closes on the main thread.
int TermPipe[2] = {-1, -1};
void OnTerm(int) {
  const char b = 1;
  [[maybe_unused]] ssize_t n = write(TermPipe[1], &b, 1);
}

/// Ends the event loop after the first paint of any widget of Window.
class TFirstPaintQuit : public QObject {
public:
  explicit TFirstPaintQuit(QWidget* Window) : FWindow(Window) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (!FDone && Event->type() == QEvent::Paint) {
      auto* w = qobject_cast<QWidget*>(Watched);
      if (w && w->window() == FWindow) {
        FDone = true;
        std::cout << "painted" << std::endl;  // the start-up timing's mark
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
      }
    }
    return false;
  }

private:
  QWidget* FWindow;
  bool FDone = false;
};

/// The settings of a first start, saved into FileName by the main form.
void SaveInitialSettings(const std::string& FileName, const std::string& DefaultsFolder) {
  SetDefaultsFolder(DefaultsFolder);
  const auto state = std::make_unique<TFileAnalyzerAppState>(nullptr);
  const TRestoreGuard<TFileAnalyzerAppState*> current(AppState, state.get());
  TOscilanForm form;
  form.SaveSettingsFile(FileName);
}

}  // namespace

int RunOscilan(int argc, char** argv) {
  PrepareDefaultsRun(argc, argv);
  // Before anything else: a SIGTERM from now on closes the window once the loop runs.
  if (pipe2(TermPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    struct sigaction sa {};
    sa.sa_handler = OnTerm;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
  }
  TKalApplication app(argc, argv);
  const TCommandLine cmd = ParseCommandLine(argc, argv);
  if (!cmd.Error.empty()) {
    std::cerr << "Oscilan: " << cmd.Error << "\n"
              << "Usage: Oscilan [--demo] [--screenshot FILE.png] [--quit-after-first-paint] [" << WriteDefaultsOption
              << " FILE.sav] [signal files...]\n";
    return 2;
  }
  InstallCrashHandler("Oscilan");
  // Without a screen nobody can answer a message box: messages go to the error output instead.
  if (QGuiApplication::platformName() == "offscreen" || !cmd.Screenshot.empty() || cmd.QuitAfterFirstPaint)
    SetMessageHandler([](const TMessageRequest& r) {
      std::cerr << "Oscilan: " << r.Text << "\n";
      return r.Buttons & mbOK ? mrOk : r.Buttons & mbNo ? mrNo : mrCancel;
    });
  SetApplicationTitle("Quorvan - Oscilan");
  QGuiApplication::setApplicationName("Oscilan");
  InstallQtMessagePump();
  const TVisualRegistrations visualClasses;
  if (!cmd.DefaultsFile.empty()) return WriteDefaultsFile("Oscilan", cmd.DefaultsFile, SaveInitialSettings);

  AppState = new TFileAnalyzerAppState(nullptr);
  int status = 0;
  {
    // Transforms of new lengths start on quick plans; their measured plans are made meanwhile
    // (declared first, so that closing waits for a measurement only once the window is gone).
    const TFftPlanTuner fftPlans;
    TOscilanForm form;
    // Settings saves killed mid-write left their temporary files beside the settings files.
    {
      const std::string userFolder = GetUserDataFolder();
      const std::string settingsFolder = std::filesystem::path(form.SettingsFileName()).parent_path().string();
      RemoveStaleReplacements(userFolder, ".sav");
      std::error_code ec;
      if (!settingsFolder.empty() && !std::filesystem::equivalent(settingsFolder, userFolder, ec))
        RemoveStaleReplacements(settingsFolder, ".sav");
    }
    QSocketNotifier term(TermPipe[0], QSocketNotifier::Read);
    QObject::connect(&term, &QSocketNotifier::activated, &form, [&form] {
      char b[16];
      while (read(TermPipe[0], b, sizeof b) > 0) {
      }
      form.close();
    });
    TFirstPaintQuit firstPaint(&form);
    if (cmd.QuitAfterFirstPaint) app.installEventFilter(&firstPaint);
    form.show();

    // A crash of an earlier run told only the terminal where its report is: tell the user now.
    if (const auto reports = TakeNewCrashReports(GetUserDataFolder()); !reports.empty())
      MessageDlg("Oscilan stopped after a fatal error in an earlier run. Its report is " + reports.front(),
                 mtInformation, mbOK);
    if (cmd.Demo) form.OpenFileInFreeSlot(WriteDemoFile(GetUserDataFolder()));
    for (const std::string& f : cmd.Files) {
      std::error_code ec;
      if (!std::filesystem::is_regular_file(f, ec))
        MessageDlg("File not found: " + f, mtError, mbOK);
      else if (form.FindFreeSlot() < 0)
        MessageDlg("Every slot holds a file; " + f + " was not opened.", mtInformation, mbOK);
      else
        form.OpenFileInFreeSlot(f);  // a file that cannot be read is named by the form
    }
    if (!cmd.Screenshot.empty())
      QTimer::singleShot(0, &form, [&form, &cmd, &status] {
        const QString path = QString::fromStdString(std::filesystem::absolute(cmd.Screenshot).string());
        if (form.grab().save(path, "PNG")) {
          std::cout << path.toStdString() << std::endl;
        } else {
          std::cerr << "Oscilan: could not write " << path.toStdString() << "\n";
          status = 1;
        }
        form.close();
      });
    const int loop = app.exec();
    if (status == 0) status = loop;
    if (cmd.QuitAfterFirstPaint) app.removeEventFilter(&firstPaint);
  }
  delete AppState;
  AppState = nullptr;
  return status;
}

}  // namespace kalvo
