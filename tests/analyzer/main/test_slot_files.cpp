// The slot list and the file commands of the main form, driven through its widgets (offscreen):
// linked rows, the refresh after files vanish, opening into the first free slot (the same file
// again too) with its refusals and cancels, closing, deleting, moving and clearing the overview files.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "analyzer/common/FileMove.h"
#include "analyzer/dialogs/OpenSignalForm.h"
#include "analyzer/holders/Processing.h"
#include "analyzer/views/OrbitalAnalysisForm.h"
#include "tests/analyzer/DialogAnswers.h"
#include "tests/analyzer/MainFormFixture.h"
#include "tests/visual/FormsFixture.h"
#include "visual/chart/AnalysisChart.h"

namespace kalvo {
namespace {

namespace fs = std::filesystem;

class SlotFilesTest : public test::TMainFormTest {
protected:
  void SetUp() override {
    TMainFormTest::SetUp();
    Form = Start();
  }
  void TearDown() override {
    Form->close();
    Form.reset();
    TMainFormTest::TearDown();
  }
  /// A short mono WAV named Name in Folder (the temporary home by default).
  std::string MakeWav(const std::string& Name, const fs::path& Folder = {}) {
    const fs::path dir = Folder.empty() ? Home.Dir.Path : Folder;
    fs::create_directories(dir);
    const std::string f = (dir / Name).string();
    Sox("-n -r 8000 -c 1 -b 16 '" + f + "' synth 0.5 sine 440");
    return f;
  }
  /// Opens Files into free slots, one after the other.
  void OpenAll(const std::vector<std::string>& Files) {
    for (const std::string& f : Files) ASSERT_TRUE(Form->OpenFileInFreeSlot(f)) << f;
  }
  QTreeWidget* List() const { return Form->SlotListView(); }
  /// Clicks row Row of the slot list, with Modifier (Ctrl adds to the selection).
  void ClickRow(int Row, Qt::KeyboardModifiers Modifier = Qt::NoModifier) {
    QTreeWidgetItem* item = List()->topLevelItem(Row);
    ASSERT_NE(item, nullptr) << Row;
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, Modifier, List()->visualItemRect(item).center());
  }
  /// Presses the tool button (or runs the menu item) of Action.
  void Press(const char* Action) {
    QAction* a = Form->Actions()[Action];
    if (QWidget* b = Form->MainToolBar()->widgetForAction(a)) QTest::mouseClick(b, Qt::LeftButton);
    else a->trigger();
  }
  std::vector<int> Rows() const {
    std::vector<int> rows;
    for (int r = 0; r < List()->topLevelItemCount(); ++r) rows.push_back(List()->topLevelItem(r)->data(0, Qt::UserRole).toInt());
    return rows;
  }

  std::unique_ptr<TOscilanForm> Form;
};

TEST_F(SlotFilesTest, SelectedRowsAreLinkedAndTheFirstOfThemIsTheSelectedSlot) {
  OpenAll({MakeWav("a.wav"), MakeWav("b.wav"), MakeWav("c.wav"), MakeWav("d.wav")});
  ASSERT_EQ(Rows(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(AppState->SlotList()->ListedSlots(), (std::vector<int32_t>{0, 1, 2, 3}));
  ClickRow(1);
  ClickRow(3, Qt::ControlModifier);
  EXPECT_EQ(Form->LinkedSlots(), (std::vector<int>{1, 3}));
  EXPECT_EQ(Form->GetSelectedSlotIndex(), 1);
  ClickRow(0, Qt::ControlModifier);
  EXPECT_EQ(Form->LinkedSlots(), (std::vector<int>{0, 1, 3})) << "in row order";
  EXPECT_EQ(Form->GetSelectedSlotIndex(), 0) << "the first selected row";
  EXPECT_EQ(Form->LinkedSelection(), AppState->SlotSelectionList()->Items(0));

  // No row selected: the next selection action selects row 0, which alone is linked.
  List()->clearSelection();
  Form->Actions()["SlotSelectionAction"]->trigger();
  EXPECT_EQ(Form->GetSelectedSlotIndex(), 0);
  EXPECT_EQ(Form->LinkedSlots(), (std::vector<int>{0}));
}

TEST_F(SlotFilesTest, AFileDeletedOutsideLosesItsRowAndTheSelectedSlotKeepsItsRow) {
  const std::vector<std::string> files = {MakeWav("a.wav"), MakeWav("b.wav"), MakeWav("c.wav")};
  OpenAll(files);
  ClickRow(2);
  ASSERT_EQ(Form->GetSelectedSlotIndex(), 2);
  fs::remove(files[0]);
  EXPECT_EQ(Rows(), (std::vector<int>{0, 1, 2})) << "until the next refresh";
  Form->RefreshSlots();
  EXPECT_EQ(Rows(), (std::vector<int>{1, 2}));
  EXPECT_EQ(AppState->SlotList()->ListedSlots(), (std::vector<int32_t>{1, 2}));
  EXPECT_FALSE(AppState->SlotList()->Items(0)->HasValidData());
  EXPECT_FALSE(Form->Processing().Reader(0)->IsOpen());
  EXPECT_EQ(Form->GetSelectedSlotIndex(), 2) << "reselected although a row above it went";
  EXPECT_EQ(List()->topLevelItem(1)->text(0), "2") << "rows are numbered again";
  EXPECT_EQ(Form->FindFreeSlot(), 0);
}

TEST_F(SlotFilesTest, WithEverySlotTakenOpenSaysSoAndAsksForNoFile) {
  const std::string f = MakeWav("a.wav");
  for (int i = 0; i < 32; ++i) AppState->SlotList()->Items(i)->SetFileName(f);
  test::TFileAnswer files;
  files.FileName = f;
  Press("OpenFileAction");
  EXPECT_EQ(Messages, (std::vector<std::string>{"No more free slots!"}));
  EXPECT_TRUE(files.Requests.empty()) << "no file dialog";
  EXPECT_EQ(Form->FindFreeSlot(), -1);
}

TEST_F(SlotFilesTest, CancellingTheOpenLeavesTheSlotFreeAndRefreshesNothing) {
  const std::string kept = MakeWav("kept.wav");
  const std::string other = MakeWav("other.wav");
  OpenAll({kept});
  struct Case {
    const char* Name;
    std::string Chosen;  // empty: the file dialog is cancelled
  } cases[] = {{"file dialog cancelled", ""}, {"settings cancelled", other}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove(kept);  // a refresh would drop its row
    test::TFileAnswer files;
    files.FileName = c.Chosen;
    int dialogs = 0;
    test::TModalAnswer answer([&](QDialog& d) {
      ++dialogs;
      d.reject();
    });
    Press("OpenFileAction");
    EXPECT_EQ(files.Requests.size(), 1u);
    EXPECT_EQ(dialogs, c.Chosen.empty() ? 0 : 1);
    EXPECT_EQ(AppState->SlotList()->Items(1)->FileName(), "");
    EXPECT_EQ(Form->FindFreeSlot(), 1);
    EXPECT_EQ(Rows(), (std::vector<int>{0})) << "no refresh ran";
    EXPECT_TRUE(Messages.empty());
    MakeWav("kept.wav");
  }
}

TEST_F(SlotFilesTest, AnOpenedFileIsShownInEveryChartAndClosingDeletesNothing) {
  const std::string f = MakeWav("a.wav");
  test::TFileAnswer files;
  files.FileName = f;
  test::TModalAnswer answer([&](QDialog&) { QTest::mouseClick(Form->OpenSignalForm().OKButton(), Qt::LeftButton); });
  Press("OpenFileAction");
  ASSERT_EQ(Rows(), (std::vector<int>{0}));
  EXPECT_EQ(files.Requests[0].Title, "Open");
  EXPECT_EQ(AppState->SlotList()->Items(0)->FileName(), f);
  for (int chart = 0; chart < 6; ++chart) EXPECT_TRUE(Form->DualChChartsForm().SlotShown(0, chart)) << chart;
  EXPECT_TRUE(Form->OrbitalAnalysisForm().SlotShown(0, 0));

  ClickRow(0);
  Press("FileCloseAction");
  EXPECT_EQ(AppState->SlotList()->Items(0)->FileName(), "");
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(Form->GetSelectedSlotIndex(), -1);
  EXPECT_TRUE(Form->LinkedSlots().empty());
  EXPECT_TRUE(fs::exists(f)) << "closing never deletes";
}

TEST_F(SlotFilesTest, TheSameFileOpenedAgainNamesTheNewSlotAfterIt) {
  const std::string f = MakeWav("take.wav");
  test::TFileAnswer files;
  files.FileName = f;
  test::TModalAnswer answer([&](QDialog&) { QTest::mouseClick(Form->OpenSignalForm().OKButton(), Qt::LeftButton); });
  for (int slot : {0, 1}) {
    Press("OpenFileAction");
    EXPECT_EQ(AppState->SlotList()->Items(slot)->FileName(), f) << slot;
    EXPECT_EQ(AppState->SlotList()->Items(slot)->Name(), "take") << slot;
  }
  EXPECT_TRUE(Form->OpenSignalForm().UseFileNameForSlotBox()->isChecked());
  EXPECT_EQ(Rows(), (std::vector<int>{0, 1}));
}

TEST_F(SlotFilesTest, ReconfiguringASlotRebindsItsChannelAndTheSlotConfigurationRefreshes) {
  const std::string stereo = (Home.Dir.Path / "stereo.wav").string();
  Sox("-n -r 8000 -c 2 -b 16 '" + stereo + "' synth 0.5 sine 440 sine 880");
  const std::string mono = MakeWav("mono.wav");
  OpenAll({stereo, mono});
  ClickRow(0);
  test::TModalAnswer answer([&](QDialog& d) {
    test::TypeInto(&d, "ChannelNumberEdit", "1");
    test::LeaveControl(&d, "ChannelNumberEdit");
    QTest::mouseClick(Form->OpenSignalForm().OKButton(), Qt::LeftButton);
  });
  Press("ReconfigureFileAction");
  EXPECT_EQ(AppState->SlotList()->Items(0)->Channel(), 1);
  EXPECT_EQ(static_cast<TSignalDemux*>(Form->Processing().SignalDemuxList()->GetItems(0))->Channel(), 1);
  // The demultiplexer now holds the right channel: every second sample of the block from 1 on.
  const TSignalRead& r = *Form->Processing().Reader(0);
  const TSignal& d = *Form->Processing().SignalDemuxList()->GetItems(0);
  ASSERT_EQ(d.Length() * 2, r.Data()->Length());
  EXPECT_EQ(d.Data()->Values()[5], r.Data()->Values()[11]);

  // Closing the slot configuration dialog runs the refresh: a vanished file loses its row.
  fs::remove(mono);
  test::TModalAnswer close([](QDialog& d) { d.reject(); });
  Form->Actions()["FileSettingsAction"]->trigger();
  EXPECT_EQ(Rows(), (std::vector<int>{0}));
}

TEST_F(SlotFilesTest, ASlotGivenAnotherFileReadsItFromItsBeginning) {
  const std::string first = (Home.Dir.Path / "first.wav").string();
  const std::string second = (Home.Dir.Path / "second.wav").string();
  Sox("-n -r 8000 -c 1 -b 16 '" + first + "' synth 2 sine 440");
  Sox("-n -r 8000 -c 1 -b 16 '" + second + "' synth 2 sine 1000 fade 0.5");
  TSignalRead expected(nullptr);
  expected.SetFileName(second);
  expected.OpenFile();
  struct Case {
    const char* Name;
    const char* Action;
    bool FirstFileGoes;  // the slot is free again, with the place it had in the file before
  } cases[] = {{"reconfigured with another file", "ReconfigureFileAction", false},
               {"opened into the slot whose file went", "OpenFileAction", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    OpenAll({first});
    ClickRow(0);
    Form->SetLinkedRecordPosition(6000, 0, true);
    ASSERT_EQ(AppState->SlotList()->Items(0)->RecordPosition(), 6000);
    AppState->SlotList()->Items(0)->SetSelectionStart(4000);
    AppState->SlotList()->Items(0)->SetSelectionStop(12000);
    if (c.FirstFileGoes) {
      fs::rename(first, first + ".away");
      Form->RefreshSlots();
      ASSERT_EQ(AppState->SlotList()->Items(0)->FileName(), "");
    }
    test::TFileAnswer files;
    files.FileName = second;
    test::TModalAnswer answer([&](QDialog&) {
      if (!c.FirstFileGoes) QTest::mouseClick(Form->OpenSignalForm().BrowseButton(), Qt::LeftButton);
      QTest::mouseClick(Form->OpenSignalForm().OKButton(), Qt::LeftButton);
    });
    Press(c.Action);
    const TSlotItem& slot = *AppState->SlotList()->Items(0);
    ASSERT_EQ(slot.FileName(), second);
    EXPECT_EQ(slot.RecordPosition(), 0);
    EXPECT_EQ(slot.SelectionStart(), 0);
    EXPECT_EQ(slot.SelectionStop(), -1) << "the whole new file is selected";
    const TSignalRead& r = *Form->Processing().Reader(0);
    EXPECT_EQ(r.RecordPosition(), 0);
    EXPECT_EQ(r.SelectionStart(), 0);
    expected.SetLength(r.Length());
    expected.SetRecordPosition(0);
    EXPECT_GT(r.Data()->Length(), 0);
    EXPECT_EQ(std::vector<TSample>(r.Data()->Values(), r.Data()->Values() + r.Data()->Length()),
              std::vector<TSample>(expected.Data()->Values(), expected.Data()->Values() + expected.Data()->Length()))
        << "the block read is the start of the new file";
    Form->Actions()["FileCloseAction"]->trigger();
    if (c.FirstFileGoes) fs::rename(first + ".away", first);
  }
}

TEST_F(SlotFilesTest, ALoadedSettingsFileSelectsItsRowAgain) {
  OpenAll({MakeWav("a.wav"), MakeWav("b.wav"), MakeWav("c.wav")});
  ClickRow(2);
  const std::string file = (Home.Dir.Path / "three.sav").string();
  Form->SaveSettingsFile(file);
  ClickRow(0);
  ASSERT_TRUE(Form->LoadSettingsFile(file));
  EXPECT_EQ(Form->GetSelectedSlotIndex(), 2);
  EXPECT_EQ(Form->LinkedSlots(), (std::vector<int>{2}));
  EXPECT_EQ(Rows(), (std::vector<int>{0, 1, 2}));
}

TEST_F(SlotFilesTest, DeletingTwoLinkedSlotsAsksOnceAndRemovesTheirFilesAndTheOverviews) {
  const std::vector<std::string> files = {MakeWav("a.wav"), MakeWav("b.wav"), MakeWav("c.wav")};
  OpenAll(files);
  const fs::path peak = AppState->RepositoryPath();
  for (const char* n : {"a.wav.peak", "a.wav.peakk", "c.wav.peak", "notes.txt"}) std::ofstream(peak / n) << "x";
  ClickRow(0);
  ClickRow(1, Qt::ControlModifier);
  ASSERT_EQ(Form->LinkedSlots(), (std::vector<int>{0, 1}));

  Answer = mrNo;
  Press("FileDeleteAction");
  EXPECT_EQ(Messages, (std::vector<std::string>{"Are you sure you want to delete selected files?"}));
  for (const std::string& f : files) EXPECT_TRUE(fs::exists(f)) << "No deletes nothing";

  Messages.clear();
  Answer = mrYes;
  Press("FileDeleteAction");
  EXPECT_EQ(Messages.size(), 1u) << "asked once for both";
  EXPECT_FALSE(fs::exists(files[0]));
  EXPECT_FALSE(fs::exists(files[1]));
  EXPECT_TRUE(fs::exists(files[2]));
  for (const char* n : {"a.wav.peak", "a.wav.peakk", "c.wav.peak"}) EXPECT_FALSE(fs::exists(peak / n)) << n;
  EXPECT_TRUE(fs::exists(peak / "notes.txt"));
  EXPECT_EQ(AppState->SlotList()->Items(0)->FileName(), "");
  EXPECT_EQ(AppState->SlotList()->Items(1)->FileName(), "");
  EXPECT_EQ(Rows(), (std::vector<int>{2}));
}

TEST_F(SlotFilesTest, MovingTakesTheLinkedFilesToTheChosenFolderAndTheSameFolderKeepsThem) {
  const std::vector<std::string> files = {MakeWav("a.wav"), MakeWav("b.wav")};
  OpenAll(files);
  ClickRow(0);
  ClickRow(1, Qt::ControlModifier);
  const fs::path target = Home.Dir.Path / "archive";
  fs::create_directories(target);
  test::TFileAnswer answer;
  answer.FileName = (target / "JustSomeName").string();
  Press("FileMoveAction");
  ASSERT_EQ(answer.Requests.size(), 1u);
  EXPECT_EQ(answer.Requests[0].Title, "Move files");
  EXPECT_EQ(answer.Requests[0].Filter, "All (*.*)|*.*");
  EXPECT_EQ(answer.Requests[0].FileName, "JustSomeName");
  EXPECT_TRUE(answer.Requests[0].Save);
  for (int i = 0; i < 2; ++i) {
    const fs::path moved = target / fs::path(files[size_t(i)]).filename();
    EXPECT_FALSE(fs::exists(files[size_t(i)]));
    EXPECT_TRUE(fs::exists(moved));
    EXPECT_EQ(AppState->SlotList()->Items(i)->FileName(), moved.string());
    EXPECT_EQ(List()->topLevelItem(i)->text(2).toStdString(), moved.string());
  }
  // Into the folder that holds them: they stay, and so do the slots.
  Press("FileMoveAction");
  EXPECT_EQ(Rows(), (std::vector<int>{0, 1}));
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(fs::exists(AppState->SlotList()->Items(i)->FileName()));
  // Cancelled: nothing moves.
  answer.FileName = "";
  Press("FileMoveAction");
  EXPECT_EQ(Rows(), (std::vector<int>{0, 1}));
}

/// The move's file system calls replaced while it lives.
class TMoveCalls {
public:
  explicit TMoveCalls(TFileMoveCalls Calls) : FOld(SetFileMoveCalls(std::move(Calls))) {}
  ~TMoveCalls() { SetFileMoveCalls(FOld); }

private:
  TFileMoveCalls FOld;
};

int SystemRename(const std::string& From, const std::string& To) {
  return std::rename(From.c_str(), To.c_str()) == 0 ? 0 : errno;
}

/// Renames as between two file systems: every rename from one folder into another fails.
int RenameAcrossDevices(const std::string& From, const std::string& To) {
  if (fs::path(From).parent_path() != fs::path(To).parent_path()) return EXDEV;
  return SystemRename(From, To);
}

// The system's rename cannot cross file systems: the files are then copied, checked and only then
// removed, keeping their times, so the overview files made of them stay valid and are not built
// again. Acted out by a rename that fails as between two file systems, and for real from the
// temporary folder to the shared memory folder where those lie on different devices.
TEST_F(SlotFilesTest, MovingToAnotherFileSystemCopiesChecksAndThenRemovesTheFiles) {
  const fs::path shm = "/dev/shm";
  struct stat home {}, memory {};
  const bool realCase = stat(Home.Dir.Path.c_str(), &home) == 0 && stat(shm.c_str(), &memory) == 0 &&
                        home.st_dev != memory.st_dev && access(shm.c_str(), W_OK) == 0;
  for (const bool real : {false, true}) {
    if (real && !realCase) continue;
    SCOPED_TRACE(real ? "shared memory folder" : "rename failing with EXDEV");
    const fs::path source = Home.Dir.Path / (real ? "from-real" : "from");
    const std::vector<std::string> files = {MakeWav("a.wav", source), MakeWav("b.wav", source)};
    std::vector<std::vector<uint8_t>> bytes;
    for (const std::string& f : files) bytes.push_back(test::ReadBytes(f));
    OpenAll(files);
    ClickRow(0);
    ClickRow(1, Qt::ControlModifier);
    const std::string overview = Form->Processing().SignalBrowseList()->GetItems(0)->PeakFileName(files[0]);
    ASSERT_TRUE(fs::exists(overview));
    const auto overviewTime = fs::last_write_time(overview);
    const auto sourceTime = fs::last_write_time(files[0]);

    const fs::path target = real ? shm / ("kalvo_move_" + std::to_string(getpid())) : Home.Dir.Path / "archive";
    fs::create_directories(target);
    struct TGone {
      fs::path Folder;
      ~TGone() { fs::remove_all(Folder); }
    } gone{target};
    test::TFileAnswer answer;
    answer.FileName = (target / "JustSomeName").string();
    std::optional<TMoveCalls> calls;
    if (!real) calls.emplace(TFileMoveCalls{RenameAcrossDevices, {}});
    Messages.clear();
    Press("FileMoveAction");
    EXPECT_TRUE(Messages.empty()) << Messages.front();
    for (size_t i = 0; i < files.size(); ++i) {
      const fs::path moved = target / fs::path(files[i]).filename();
      EXPECT_FALSE(fs::exists(files[i]));
      EXPECT_EQ(test::ReadBytes(moved), bytes[i]);
      EXPECT_EQ(AppState->SlotList()->Items(int(i))->FileName(), moved.string());
    }
    EXPECT_EQ(Rows(), (std::vector<int>{0, 1}));
    EXPECT_EQ(fs::last_write_time(target / "a.wav"), sourceTime);
    EXPECT_EQ(fs::last_write_time(overview), overviewTime) << "the overview was not built again";
    for (const auto& e : fs::directory_iterator(target))
      EXPECT_TRUE(e.path().filename() == "a.wav" || e.path().filename() == "b.wav") << e.path();
    for (int i = 0; i < 2; ++i) AppState->SlotList()->Items(i)->Clear();
    Form->RefreshSlots();
  }
}

// Every way a move can fail leaves the file whole at one place at least, with the slot on it, and
// names the file in one message after the refresh: a file of the same name already in the target
// folder (never replaced), a rename the system refuses, a copy that cannot be written (its place
// taken), an original that cannot be removed after its copy was checked (the slot then names the
// copy; the file lies at both places).
TEST_F(SlotFilesTest, AMoveThatFailsNamesTheFileAndLosesNothing) {
  const fs::path source = Home.Dir.Path / "from";
  const fs::path target = Home.Dir.Path / "archive";
  fs::create_directories(target);
  struct Case {
    const char* Name;
    TFileMoveCalls Calls;
    std::function<void(const fs::path& To)> Prepare;
    bool AtTarget;
    const char* Words;
  };
  const auto refuse = [](int Err) { return [Err](const std::string&, const std::string&) { return Err; }; };
  const Case cases[] = {
      {"name taken", {}, [](const fs::path& To) { std::ofstream(To) << "another file"; }, false, "already there"},
      {"rename refused", {refuse(EACCES), {}}, {}, false, "Permission denied"},
      {"copy cannot be written", {RenameAcrossDevices, {}},
       [](const fs::path& To) { fs::create_directories(To.string() + ".part-" + std::to_string(getpid()) + "/x"); },
       false, "could not be written"},
      {"original cannot be removed", {RenameAcrossDevices, [](const std::string&) { return EBUSY; }}, {}, true,
       "could not be removed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(target);
    fs::create_directories(target);
    const std::string file = MakeWav("a.wav", source);
    const std::vector<uint8_t> bytes = test::ReadBytes(file);
    const fs::path to = target / "a.wav";
    if (c.Prepare) c.Prepare(to);
    const std::vector<uint8_t> before = fs::exists(to) ? test::ReadBytes(to) : std::vector<uint8_t>{};
    OpenAll({file});
    ClickRow(0);
    test::TFileAnswer answer;
    answer.FileName = (target / "JustSomeName").string();
    Messages.clear();
    {
      TMoveCalls calls(c.Calls);
      Press("FileMoveAction");
    }
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find(file), std::string::npos) << Messages[0];
    EXPECT_NE(Messages[0].find(c.Words), std::string::npos) << Messages[0];
    EXPECT_EQ(test::ReadBytes(file), bytes) << "the original is whole";
    const std::string expected = c.AtTarget ? to.string() : file;
    EXPECT_EQ(AppState->SlotList()->Items(0)->FileName(), expected);
    EXPECT_EQ(Rows(), std::vector<int>{0});
    if (c.AtTarget) EXPECT_EQ(test::ReadBytes(to), bytes);
    else if (!before.empty()) EXPECT_EQ(test::ReadBytes(to), before) << "the file there stays";
    else EXPECT_FALSE(fs::exists(to));
    AppState->SlotList()->Items(0)->Clear();
    Form->RefreshSlots();
    fs::remove_all(source);
  }
}

TEST_F(SlotFilesTest, ClearWorkDirectoryDeletesOnlyTheOverviewFiles) {
  const fs::path peak = AppState->RepositoryPath();
  const fs::path work = AppState->WorkPath();
  for (const char* n : {"x.wav.peak", "x.wav.peakk", "keep.dat"}) std::ofstream(peak / n) << "x";
  std::ofstream(work / "y.wav.peak") << "x";
  Form->Actions()["DeleteOverviewFilesAction"]->trigger();
  EXPECT_EQ(Messages, (std::vector<std::string>{"The peak files have been deleted from the work directory!"}));
  EXPECT_FALSE(fs::exists(peak / "x.wav.peak"));
  EXPECT_FALSE(fs::exists(peak / "x.wav.peakk"));
  EXPECT_TRUE(fs::exists(peak / "keep.dat"));
  EXPECT_TRUE(fs::exists(work / "y.wav.peak"));
}

TChartSeries* SeriesOf(TAnalysisChart* Chart, int Slot) {
  return static_cast<TDSPTeeItem*>(Chart->GetItems()->Items(Slot))->Series();
}

// A file that is there but cannot be read (here empty) is named to the user and its slot left
// free, whether it is opened without the file dialog (as from the command line) or comes back
// with the saved slots at the next start after it was cut to nothing. Listed and drawn, it showed
// an empty reader's default signal, 128 samples at 1 Hz, that stretched the time chart to 128 s
// and squeezed the readable slot's block (2048 samples at 8 kHz) against its left edge.
TEST_F(SlotFilesTest, AFileThatCannotBeReadIsNamedAndTakesNoPartInTheCharts) {
  const std::string good = MakeWav("good.wav");
  const std::string empty = (Home.Dir.Path / "empty.wav").string();
  auto expectOnlyGood = [&] {
    ASSERT_EQ(Messages.size(), 1u) << testing::PrintToString(Messages);
    EXPECT_NE(Messages[0].find(empty), std::string::npos) << Messages[0];
    EXPECT_EQ(Rows(), std::vector<int>{0});
    EXPECT_EQ(AppState->SlotList()->Items(1)->FileName(), "");
    EXPECT_FALSE(AppState->SlotList()->Items(1)->HasValidData());
    TAnalysisChart* time = Form->DualChChartsForm().Charts(0);
    const TChartSeries* unreadable = SeriesOf(time, 1);
    EXPECT_TRUE(!unreadable || !unreadable->Active() || unreadable->Count() == 0);
    ASSERT_NE(SeriesOf(time, 0), nullptr);
    EXPECT_EQ(SeriesOf(time, 0)->Count(), 2048);
    time->grab();  // lays the axes out for the series drawn
    // The block's 0.256 s, not the empty reader's 128 s.
    const double shown = time->Geometry().Map(asBottom).Maximum();
    EXPECT_GE(shown, 2047 / 8000.0);
    EXPECT_LT(shown, 0.5);
  };
  std::ofstream{empty};
  ASSERT_TRUE(Form->OpenFileInFreeSlot(good));
  Messages.clear();
  EXPECT_FALSE(Form->OpenFileInFreeSlot(empty));
  {
    SCOPED_TRACE("opened");
    expectOnlyGood();
  }

  fs::copy_file(good, empty, fs::copy_options::overwrite_existing);
  ASSERT_TRUE(Form->OpenFileInFreeSlot(empty));
  Form->close();  // saves the slots
  Form.reset();
  fs::resize_file(empty, 0);
  Messages.clear();
  Form = Start();
  {
    SCOPED_TRACE("restored");
    expectOnlyGood();
  }
}

TEST_F(SlotFilesTest, ABadFileIsNamedInAMessageAndLeavesTheSlotFree) {
  const fs::path dir = Home.Dir.Path;
  const std::string good = MakeWav("good.wav");
  const std::string truncated = (dir / "truncated.wav").string();
  {
    const auto bytes = test::ReadBytes(good);
    std::ofstream(truncated, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 30);
  }
  const std::string text = (dir / "notes.wav").string();
  std::ofstream(text) << "these are notes, not samples\n";
  const std::string empty = (dir / "empty.wav").string();
  std::ofstream{empty};
  const std::string locked = (dir / "locked.wav").string();
  fs::copy_file(good, locked);
  fs::permissions(locked, fs::perms::none);
  const bool rootReads = std::ifstream(locked).good();  // permissions do not stop root
  for (const std::string& bad : {truncated, text, empty, locked}) {
    if (bad == locked && rootReads) continue;
    SCOPED_TRACE(bad);
    Messages.clear();
    test::TFileAnswer files;
    files.FileName = bad;
    test::TModalAnswer answer([&](QDialog&) { QTest::mouseClick(Form->OpenSignalForm().OKButton(), Qt::LeftButton); });
    Press("OpenFileAction");
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find(fs::path(bad).filename().string()), std::string::npos) << Messages[0];
    EXPECT_EQ(AppState->SlotList()->Items(0)->FileName(), "");
    EXPECT_TRUE(Rows().empty());
  }
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_TRUE(Form->OpenFileInFreeSlot(good)) << "the program goes on";
}

}  // namespace
}  // namespace kalvo
