// The analyzer's start-up as a new user meets it: a message shown while the splash is up opens over
// it, and the defaults file the build places beside the program gives the state a first start
// without it has.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "analyzer/state/SettingsFile.h"
#include "analyzer/common/CommonRoutines.h"
#include "analyzer/common/FileReplace.h"
#include "analyzer/main/OscilanForm.h"
#include "platform/qt/Settings.h"
#include "tests/analyzer/MainFormFixture.h"
#include "tests/platform/qt/AnsweredMessageBoxes.h"

namespace kalvo {
namespace {

namespace fs = std::filesystem;

using StartupTest = test::TMainFormTest;

/// Every part of the settings file as the form writes it now.
std::vector<std::vector<uint8_t>> PartBytes(TOscilanForm& Form) {
  std::vector<std::vector<uint8_t>> out;
  for (const TSettingsPart& p : Form.SettingsParts()) {
    TMemoryStream s;
    p.Save(s);
    out.emplace_back(s.Memory(), s.Memory() + s.Size());
  }
  return out;
}

TEST_F(StartupTest, AStartUpMessageOpensOverTheSplash) {
  // The registry names a settings file of another version: start-up says so while the splash,
  // kept on top, is up; the real box must not be under it.
  const std::string file = (Home.Dir.Path / "other.sav").string();
  WriteFileReplacing(file, [](TStream& s) {
    const int32_t head[2] = {4, 3};
    s.WriteBuffer(head, sizeof head);
  });
  Registry().WriteString("Config", "ConfigFileName", file);
  test::TAnsweredMessageBoxes boxes;
  auto form = Start();
  ASSERT_EQ(boxes.Seen.size(), 1u);
  EXPECT_EQ(boxes.Seen[0].Text, "Configuration file " + file + " is not compatible with this version.");
  EXPECT_EQ(boxes.Seen[0].KeptOnTop, std::vector<std::string>{});
}

TEST_F(StartupTest, TheBuildPlacesTheDefaultsFileBesideTheProgram) {
  const fs::path built = fs::path(OSCILAN_EXE).parent_path() / "OscilanDefaults.sav";
  ASSERT_TRUE(fs::exists(built));
  // A first start without a defaults file, then one that finds the file the build wrote (under
  // the name this test program looks for).
  const fs::path program = Home.Dir.Path / "program";
  fs::create_directories(program);
  SetDefaultsFolder(program.string());
  const auto builtIn = PartBytes(*Start());
  fs::copy_file(built, program / DefaultsFileName());
  auto form = Start();
  SetDefaultsFolder("");
  EXPECT_EQ(Messages, std::vector<std::string>{});
  EXPECT_EQ(form->SettingsFileName(), GetConfigFileName()) << "the defaults never become the file in use";
  const auto fromDefaults = PartBytes(*form);
  ASSERT_EQ(fromDefaults.size(), builtIn.size());
  // Every part comes back as the first start has it.
  for (size_t i = 0; i < builtIn.size(); ++i) EXPECT_EQ(fromDefaults[i], builtIn[i]) << form->SettingsParts()[i].Name;
}

}  // namespace
}  // namespace kalvo
