// The recorder's main form on the fake card for one test: a fresh state and form per program
// run, a scratch registry and data folder, and answered message boxes and file dialogs.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/FileDialogs.h"
#include "platform/qt/MessageService.h"
#include "platform/qt/Settings.h"
#include "recorder/app/AppConfigVantrel.h"
#include "recorder/main/SignalRecording.h"
#include "tests/platform/qt/QtTestApp.h"
#include "tests/recorder/RecorderFixture.h"

namespace kalvo::test {

class RecorderFormTest : public RecorderAudioTest {
protected:
  void SetUp() override {
    RecorderAudioTest::SetUp();
    QtApp();
    setenv("XDG_DATA_HOME", Path("data").c_str(), 1);
    TRegistryIniFile::SetRootFolder(Path("config"));
    SetApplicationTitle("Quorvan - Vantrel");
    FOldMessages = SetMessageHandler([this](const TMessageRequest& r) {
      Messages.push_back(r.Text);
      return r.Buttons & mbYes ? Answer : mrOk;
    });
    FOldDialogs = SetFileDialogHandler([this](const TFileDialogRequest& r) {
      Dialogs.push_back(r);
      return TFileDialogAnswer{!DialogAnswer.empty(), DialogAnswer, 1};
    });
  }
  void TearDown() override {
    Form.reset();
    delete RecorderAppState;
    RecorderAppState = nullptr;
    SetMessageHandler(FOldMessages);
    SetFileDialogHandler(FOldDialogs);
    TRegistryIniFile::SetRootFolder("");
    unsetenv("XDG_DATA_HOME");
    RecorderAudioTest::TearDown();
  }
  /// A new run of the program: a fresh state and main form.
  void StartProgram() {
    Form.reset();
    delete RecorderAppState;
    RecorderAppState = new TRecorderAppState(nullptr);
    Form = std::make_unique<TSignalRecordingForm>();
    Form->show();
  }
  TRegistryIniFile Registry() const { return TRegistryIniFile("\\Software\\Veltar Research\\Quorvan - Vantrel (32)"); }

  std::unique_ptr<TSignalRecordingForm> Form;
  std::vector<std::string> Messages;
  std::vector<TFileDialogRequest> Dialogs;
  std::string DialogAnswer;
  TModalResult Answer = mrYes;

private:
  TMessageHandler FOldMessages;
  TFileDialogHandler FOldDialogs;
};

}  // namespace kalvo::test
