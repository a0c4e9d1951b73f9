#include "recorder/app/Program.h"

#include <QAction>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <numbers>
#include <string>

#include "analyzer/common/CommonRoutines.h"
#include "analyzer/common/DefaultsFile.h"
#include "analyzer/common/FftPlanTuner.h"
#include "platform/audio/FakeAudio.h"
#include "platform/qt/CrashHandler.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/MessageService.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/rtl/ScopeGuards.h"
#include "recorder/app/AppConfigVantrel.h"
#include "recorder/main/SignalRecording.h"
#include "visual/forms/EditorForms.h"

namespace kalvo {

namespace {

struct TCommandLine {
  double DemoSeconds = 0;
  std::string Screenshot;
  std::string DefaultsFile;
  std::string Error;
};

TCommandLine ParseCommandLine(int argc, char** argv) {
  TCommandLine c;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--screenshot" || a == "--demo-record" || a == WriteDefaultsOption) {
      if (i + 1 >= argc) {
        c.Error = a + " needs a value";
        break;
      }
      const std::string v = argv[++i];
      if (a == "--screenshot") {
        c.Screenshot = v;
      } else if (a == WriteDefaultsOption) {
        c.DefaultsFile = v;
      } else {
        char* end = nullptr;
        c.DemoSeconds = std::strtod(v.c_str(), &end);
        if (end == v.c_str() || *end || !(c.DemoSeconds > 0) || c.DemoSeconds > 3600) c.Error = "--demo-record needs seconds (0 to 3600)";
      }
    } else {
      c.Error = "Unknown argument " + a;
    }
  }
  return c;
}

/// A sound card that plays a 1 kHz tone (left) and a 250 Hz tone (right) in real time.
class TDemoCard {
public:
  explicit TDemoCard(double Seconds) {
    const int64_t frames = std::llround((Seconds + 2) * 44100);
    std::vector<int16_t> v(size_t(2 * frames));
    for (int64_t i = 0; i < frames; ++i) {
      const double t = double(i) / 44100;
      v[size_t(2 * i)] = int16_t(std::lround(12000 * std::sin(2 * std::numbers::pi * 1000 * t)));
      v[size_t(2 * i + 1)] = int16_t(std::lround(6000 * std::sin(2 * std::numbers::pi * 250 * t)));
    }
    Fake.CaptureSource.resize(v.size() * 2);
    std::memcpy(Fake.CaptureSource.data(), v.data(), Fake.CaptureSource.size());
    FPrevious = SetAudioBackend(&Fake);
  }
  ~TDemoCard() { SetAudioBackend(FPrevious); }
  TFakeAudioBackend Fake;

private:
  TAudioBackend* FPrevious;
};

/// The settings of a first start, saved into FileName by the main form.
void SaveInitialSettings(const std::string& FileName, const std::string& DefaultsFolder) {
  SetDefaultsFolder(DefaultsFolder);
  const auto state = std::make_unique<TRecorderAppState>(nullptr);
  const TRestoreGuard<TRecorderAppState*> current(RecorderAppState, state.get());
  TSignalRecordingForm form;
  form.SaveSettingsFile(FileName);
}

}  // namespace

int RunVantrel(int argc, char** argv) {
  PrepareDefaultsRun(argc, argv);
  TKalApplication app(argc, argv);
  const TCommandLine cmd = ParseCommandLine(argc, argv);
  if (!cmd.Error.empty()) {
    std::cerr << "Vantrel: " << cmd.Error << "\n"
              << "Usage: Vantrel [--demo-record SECONDS] [--screenshot FILE.png] [" << WriteDefaultsOption
              << " FILE.sav]\n";
    return 2;
  }
  InstallCrashHandler("Vantrel");
  // Without a screen nobody can answer a message box: messages go to the error output instead.
  if (QGuiApplication::platformName() == "offscreen" || !cmd.Screenshot.empty())
    SetMessageHandler([](const TMessageRequest& r) {
      std::cerr << "Vantrel: " << r.Text << "\n";
      return r.Buttons & mbYes ? mrYes : r.Buttons & mbOK ? mrOk : mrCancel;
    });
  ApplicationTitle();  // the defaults file is named after the executable, before the title is set
  DefaultsFileName();
  SetApplicationTitle("Quorvan - Vantrel");
  QGuiApplication::setApplicationName("Vantrel");
  InstallQtMessagePump();
  const TVisualRegistrations visualClasses;
  if (!cmd.DefaultsFile.empty()) return WriteDefaultsFile("Vantrel", cmd.DefaultsFile, SaveInitialSettings);

  std::unique_ptr<TDemoCard> card;
  if (cmd.DemoSeconds > 0) card = std::make_unique<TDemoCard>(cmd.DemoSeconds);

  RecorderAppState = new TRecorderAppState(nullptr);
  int status = 0;
  {
    // Transforms of new lengths start on quick plans; their measured plans are made meanwhile
    // (declared first, so that closing waits for a measurement only once the window is gone).
    const TFftPlanTuner fftPlans;
    TSignalRecordingForm form;
    form.show();
    auto saveScreenshot = [&] {
      if (cmd.Screenshot.empty()) return;
      const QString path = QString::fromStdString(std::filesystem::absolute(cmd.Screenshot).string());
      if (form.grab().save(path, "PNG")) {
        std::cout << path.toStdString() << std::endl;
      } else {
        std::cerr << "Vantrel: could not write " << path.toStdString() << "\n";
        status = 1;
      }
    };
    auto screenshot = [&] {
      if (cmd.Screenshot.empty()) return;
      saveScreenshot();
      form.close();
    };
    QTimer clock;
    if (card) {
      // The simulated card runs on the wall clock: 50 ms of frames every 50 ms.
      const std::string take = GetUserDataFolder() + "demo-recording.wav";
      SetFileDialogHandler([take](const TFileDialogRequest&) { return TFileDialogAnswer{true, take, 1}; });
      const int64_t total = std::llround(cmd.DemoSeconds * 44100);
      QObject::connect(&clock, &QTimer::timeout, &form, [&, total] {
        card->Fake.Advance(2205);
        if (int64_t(card->Fake.CaptureCursor() / 4) >= total && form.Graph().Recording()) {
          clock.stop();
          // The picture shows the live display, taken before the recording stops.
          saveScreenshot();
          form.Action("Stop")->trigger();
          std::cout << "Recorded " << form.Graph().RawSignalWrite->FileName() << std::endl;
          if (!cmd.Screenshot.empty()) QTimer::singleShot(0, &form, [&] { form.close(); });
        }
      });
      QTimer::singleShot(0, &form, [&] {
        form.Action("New...")->trigger();
        form.Action("Start")->trigger();
        clock.start(50);
      });
    } else if (!cmd.Screenshot.empty()) {
      QTimer::singleShot(0, &form, screenshot);
    }
    const int loop = app.exec();
    if (status == 0) status = loop;
  }
  delete RecorderAppState;
  RecorderAppState = nullptr;
  return status;
}

}  // namespace kalvo
