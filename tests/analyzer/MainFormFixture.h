// A main form over a fresh application state in a temporary home, with every message box
// answered and recorded, and signal files made by sox.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "analyzer/state/AppState.h"
#include "analyzer/main/OscilanForm.h"
#include "platform/qt/MessageService.h"
#include "tests/analyzer/AnalyzerFixture.h"

namespace kalvo::test {

class TMainFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    QtApp();
    SetApplicationTitle("Quorvan - Oscilan");
    AppState = new TFileAnalyzerAppState(nullptr);
    FOld = SetMessageHandler([this](const TMessageRequest& r) {
      Messages.push_back(r.Text);
      return Answer;
    });
  }
  void TearDown() override {
    SetMessageHandler(FOld);
    delete AppState;
    AppState = nullptr;
  }
  TRegistryIniFile Registry() const { return TRegistryIniFile("\\Software\\Veltar Research\\Quorvan - Oscilan"); }
  /// A new main form over a fresh application state (as a new run of the program).
  std::unique_ptr<TOscilanForm> Start() {
    delete AppState;
    AppState = new TFileAnalyzerAppState(nullptr);
    auto f = std::make_unique<TOscilanForm>();
    f->show();
    return f;
  }
  /// Runs sox with Arguments (the output file among them); fails the test when sox fails.
  static void Sox(const std::string& Arguments) {
    ASSERT_EQ(std::system(("sox -R " + Arguments).c_str()), 0) << Arguments;
  }

  TTempHome Home;
  std::vector<std::string> Messages;
  /// What every message box answers.
  TModalResult Answer = mrOk;

private:
  TMessageHandler FOld;
};

}  // namespace kalvo::test
