/*
 * Checks the Qt side of the platform layer: messages posted across threads, waiting while events
 * run, settings kept in files, the per-user data folder, forms made by name, file dialog filters,
 * message requests and control events. Tests that need an event loop or widgets call QtApp first,
 * which creates the application object once. Several parts keep state for the whole process, such
 * as the message pump, the settings root, an environment variable, the form registry and the
 * message handler, so a test that changes one of these puts it back or removes it before it ends.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/qt/EventSemantics.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/FormFactory.h"
#include "platform/qt/MessageService.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/qt/Settings.h"
#include "platform/qt/UserFolders.h"
#include "platform/qt/WaitEvents.h"
#include "platform/rtl/MessageQueue.h"
#include "platform/rtl/SysUtils.h"
#include "tests/platform/qt/QtTestApp.h"

namespace kalvo {

using test::QtApp;
using test::TTempFolder;

TEST(QtMessagePump, MessagesPostedOnOtherThreadsArriveThroughTheEventLoopInOrder) {
  QtApp();
  InstallQtMessagePump();
  std::vector<intptr_t> got;
  TMessageReceiver r([&](TMessage& m) { got.push_back(m.LParam); });
  std::thread poster([&] {
    for (int i = 0; i < 50; ++i) r.Post(1, 0, i);
  });
  // Joining first means all fifty messages are posted before the event loop runs. The vector needs
  // no lock, because the handler then fills it from this thread's loop.
  poster.join();
  // Only the Qt event loop runs here; nobody calls ProcessMessages by hand.
  // The minute only guards against a hang.
  EXPECT_TRUE(QTest::qWaitFor([&] { return got.size() >= 50; }, 60000));
  RemoveQtMessagePump();
  // A fatal check, because the loop below indexes fifty entries and a shorter vector would be read
  // past its end.
  ASSERT_EQ(got.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(got[i], i);
  r.Post(2);  // without the pump the message waits for a manual pump
  QCoreApplication::processEvents();
  // With the pump removed, running Qt events must leave the message queued. The manual call then
  // delivers it and returns how many it handled, 1.
  EXPECT_EQ(TMessageQueue::PendingCount(), 1);
  EXPECT_EQ(ProcessMessages(), 1);
}

TEST(QtWait, WaitWithEventsSeesANoticeQueuedToTheMainThreadAndGivesUpAfterItsRounds) {
  QtApp();
  bool done = false;  // written on the main thread only, by the queued call
  std::thread worker([&] {
    // The delay of 30 ms lets the wait, in rounds of 5 ms, go through several rounds before the
    // notice comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // The queued call runs in the thread of the application object, so it is seen only if the wait
    // handles Qt events.
    QMetaObject::invokeMethod(&QtApp(), [&] { done = true; }, Qt::QueuedConnection);
  });
  EXPECT_TRUE(WaitWithEvents([&] { return done; }, 5, 12000));  // a minute of rounds: a hang guard only
  worker.join();
  auto t0 = std::chrono::steady_clock::now();
  // Five rounds of 2 ms give the lower bound of 10 ms. There is no upper bound, since a busy
  // machine may take longer.
  EXPECT_FALSE(WaitWithEvents([] { return false; }, 2, 5));
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(10));
}

// Each test gets a new folder as the settings root, so values written by one test cannot be read
// by another.
class SettingsTest : public ::testing::Test {
protected:
  void SetUp() override { TRegistryIniFile::SetRootFolder(Root.Path.string()); }
  // Runs before the Root member is destroyed, so the shared setting is changed while the folder
  // still exists.
  void TearDown() override { TRegistryIniFile::SetRootFolder(""); }
  TTempFolder Root;
};

// After Software, the next part of a key names a folder and the one after it the .ini file. A
// further part, such as SpectrumDialog1, becomes a group in that file.
TEST_F(SettingsTest, KeyPathPicksFileAndGroupsAndValuesRoundTrip) {
  // A value holding slashes and a space.
  const std::string savePath = (Root.Path / "a b.sav").string();
  {
    // The inner scope ends both writers before new objects read the values back and the file is
    // opened as plain text.
    TRegistryIniFile reg("\\Software\\Veltar Research\\Oscilan");
    EXPECT_EQ(reg.FileName(), (Root.Path / "Veltar Research" / "Oscilan.ini").string());
    reg.WriteString("Config", "ConfigFileName", savePath);
    reg.WriteInteger("Config", "Left", -12);
    reg.WriteFloat("Config", "Scale", 0.1);
    reg.WriteBool("Config", "Maximized", true);
    TRegistryIniFile edits("\\Software\\VeltarResearch\\Kalvo\\SpectrumDialog1");
    edits.WriteString("KalFloatEdit1", "ReFormat", "0.00");
  }
  TRegistryIniFile reg("\\Software\\Veltar Research\\Oscilan");
  EXPECT_EQ(reg.ReadString("Config", "ConfigFileName", ""), savePath);
  EXPECT_EQ(reg.ReadInteger("Config", "Left", 0), -12);
  // 0.1 has no exact binary form, so exact equality needs a stored text with enough digits to
  // rebuild the same double.
  EXPECT_EQ(reg.ReadFloat("Config", "Scale", 0), 0.1);
  EXPECT_TRUE(reg.ReadBool("Config", "Maximized", false));
  // The deeper key is a group path inside the application's file; a section may itself be a path.
  TRegistryIniFile kalvo("\\Software\\VeltarResearch\\Kalvo");
  EXPECT_EQ(kalvo.ReadString("SpectrumDialog1\\KalFloatEdit1", "ReFormat", ""), "0.00");
  std::ifstream f(Root.Path / "VeltarResearch" / "Kalvo.ini");
  std::stringstream text;
  text << f.rdbuf();
  EXPECT_NE(text.str().find("[SpectrumDialog1]"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("KalFloatEdit1\\ReFormat=0.00"), std::string::npos) << text.str();
}

TEST_F(SettingsTest, MissingOrMalformedValuesGiveTheDefaultAndDeletingRemoves) {
  TRegistryIniFile reg("\\Software\\A\\B");
  reg.WriteString("S", "Word", "abc");
  // Numbers fall back to the default both for a missing value and for the text abc. Booleans
  // differ: missing gives the default true, but abc reads as false.
  struct Case { const char* ident; int i; double d; bool b; } cases[] = {
      {"Missing", 7, 2.5, true}, {"Word", 7, 2.5, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(reg.ReadInteger("S", c.ident, 7), c.i) << c.ident;
    EXPECT_EQ(reg.ReadFloat("S", c.ident, 2.5), c.d) << c.ident;
    EXPECT_EQ(reg.ReadBool("S", c.ident, true), c.b) << c.ident;
  }
  EXPECT_TRUE(reg.ValueExists("S", "Word"));
  reg.DeleteKey("S", "Word");
  EXPECT_FALSE(reg.ValueExists("S", "Word"));
  reg.WriteInteger("T", "X", 1);
  reg.WriteInteger("U", "X", 2);
  reg.EraseSection("T");
  EXPECT_FALSE(reg.ValueExists("T", "X"));
  // Section U uses the same identifier X, which shows that erasing T removes one section and not
  // the value name everywhere.
  EXPECT_EQ(reg.ReadInteger("U", "X", 0), 2);
  EXPECT_THROW(TRegistryIniFile("\\Software\\"), Exception);
}

TEST(UserFolders, DataFolderIsNamedAfterTheProgramUnderTheUsersDataHome) {
  TTempFolder home;
  std::string old = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
  // Neither deeper nor share exists yet, so the call has to create the whole chain of folders.
  setenv("XDG_DATA_HOME", (home.Path / "deeper" / "share").c_str(), 1);
  std::string folder = GetUserDataFolder();
  if (old.empty()) unsetenv("XDG_DATA_HOME"); else setenv("XDG_DATA_HOME", old.c_str(), 1);
  EXPECT_EQ(folder, (home.Path / "deeper" / "share" / "test_platform").string() + "/");
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST(FormFactory, CreatesRegisteredFormsByNameIgnoringCase) {
  QtApp();
  RegisterFormClass("TFileReadDialogForm", [] {
    auto* w = new QWidget;
    w->setObjectName("made");
    return w;
  });
  for (const char* name : {"TFileReadDialogForm", "tfilereaddialogform", "TFILEREADDIALOGFORM"}) {
    // The caller owns the new widget, and the smart pointer frees it at the end of each round.
    std::unique_ptr<QWidget> w(CreateFormByName(name));
    ASSERT_NE(w, nullptr) << name;
    EXPECT_EQ(w->objectName(), "made");
  }
  // The whole name has to match; a registered name followed by more characters finds nothing and
  // gives null.
  EXPECT_EQ(CreateFormByName("TFileReadDialogForm2"), nullptr);
  UnRegisterFormClass("tFileReadDialogForm");
  EXPECT_FALSE(FormClassRegistered("TFileReadDialogForm"));
  EXPECT_EQ(CreateFormByName("TFileReadDialogForm"), nullptr);
}

TEST(FileDialogs, FiltersListEveryPatternInBothLetterCases) {
  // Lower case patterns come first, then upper case; *.* has no letters and is listed once. A list
  // in the label that equals the patterns apart from case is replaced, otherwise the patterns are
  // appended.
  const struct {
    const char* Filter;
    std::vector<std::string> Listed;
  } cases[] = {
      {"Config files (*.cfg)|*.cfg|All files (*.*)|*.*", {"Config files (*.cfg *.CFG)", "All files (*.*)"}},
      {"Kal files (*.kal)|*.KAL|text file (*.txt)|*.TXT", {"Kal files (*.kal *.KAL)", "text file (*.txt *.TXT)"}},
      // A text that names other patterns than it matches keeps its words.
      {"Matrix market files (*.mtx)|*.tmx", {"Matrix market files (*.mtx) (*.tmx *.TMX)"}},
      {"Signals|*.dat;*.Wav", {"Signals (*.dat *.wav *.DAT *.WAV)"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(FileDialogNameFilters(c.Filter), c.Listed) << c.Filter;
}

TEST(MessageService, RequestsReachTheInstalledHandlerWhichAnswersThem) {
  std::vector<TMessageRequest> seen;
  TMessageHandler old = SetMessageHandler([&](const TMessageRequest& r) {
    seen.push_back(r);
    return r.Buttons & mbNo ? mrNo : mrOk;
  });
  EXPECT_EQ(MessageDlg("Delete?", mtConfirmation, mbYes | mbNo), mrNo);
  ShowMessage("Done");
  EXPECT_EQ(MessageBox("Leak", "Kalvo memory controller", mtError, mbOK), mrOk);
  // The handler refers to the local vector, so it must be taken out before the test returns.
  SetMessageHandler(old);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].Text, "Delete?");
  EXPECT_EQ(seen[0].DlgType, mtConfirmation);
  EXPECT_EQ(seen[1].DlgType, mtInformation);
  EXPECT_EQ(seen[1].Buttons, unsigned(mbOK));
  EXPECT_EQ(seen[2].Caption, "Kalvo memory controller");
}

TEST(EventSemantics, ControlsFireTheirHandlersAsTheFormsExpect) {
  QtApp();
  QWidget form;
  auto* check = new QCheckBox(&form);
  auto* combo = new QComboBox(&form);
  auto* edit = new QLineEdit(&form);
  combo->addItems({"a", "b", "c"});
  int clicks = 0, combos = 0, edits = 0, exits = 0;
  BindClick(check, [&] { ++clicks; });
  BindChange(combo, [&] { ++combos; });
  BindChange(edit, [&] { ++edits; });
  BindExit(edit, [&] { ++exits; });

  check->setChecked(true);  // set by code: the click handler fires
  check->setChecked(true);  // no change: nothing
  EXPECT_EQ(clicks, 1);
  check->click();  // as the user's click
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(check->isChecked());

  combo->setCurrentIndex(2);  // set by code: no change handler
  EXPECT_EQ(combos, 0);
  QTest::keyClick(combo, Qt::Key_Up);  // the user's choice
  EXPECT_EQ(combos, 1);
  EXPECT_EQ(combo->currentIndex(), 1);

  edit->setText("1.5");  // code
  QTest::keyClicks(edit, "e3");  // two keystrokes, two changes
  // One change from setText and two from the keys make 3: unlike the combo box, the edit also
  // reports changes made by code.
  EXPECT_EQ(edits, 3);
  EXPECT_EQ(edit->text(), "1.5e3");

  // The form is never shown and gets no real focus, so the event is sent to the edit directly.
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QCoreApplication::sendEvent(edit, &out);
  EXPECT_EQ(exits, 1);
}

}  // namespace kalvo
