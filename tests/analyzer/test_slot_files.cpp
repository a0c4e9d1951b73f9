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
#include <filesystem>
#include <fstream>

#include "analyzer/dialogs/OpenSignalForm.h"
#include "analyzer/holders/Processing.h"
#include "analyzer/views/OrbitalAnalysisForm.h"
#include "tests/analyzer/DialogAnswers.h"
#include "tests/analyzer/MainFormFixture.h"
#include "tests/visual/FormsFixture.h"

namespace kalvo {
namespace {

namespace fs = std::filesystem;

// Runs the main form for each test and drives it through real clicks where it can. Tests compare
// three views of the same state: the rows of the list widget, the slot list in AppState and the
// files on disk. Message boxes end up in Messages and are answered with Answer, both from the base
// fixture.
class SlotFilesTest : public test::TMainFormTest {
protected:
  // The base has to be set up first, since Start builds the form on what it prepares.
  void SetUp() override {
    TMainFormTest::SetUp();
    Form = Start();
  }
  // The reverse order of SetUp: the form is closed and destroyed while the state it works on still
  // exists.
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
    // Half a second at 8000 Hz gives 4000 samples of 16 bits. The path stands in single quotes, so
    // blanks in it are fine but a quote character would break the command.
    Sox("-n -r 8000 -c 1 -b 16 '" + f + "' synth 0.5 sine 440");
    return f;
  }
  /// Opens Files into free slots, one after the other.
  void OpenAll(const std::vector<std::string>& Files) {
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on with fewer
    // slots filled.
    for (const std::string& f : Files) ASSERT_TRUE(Form->OpenFileInFreeSlot(f)) << f;
  }
  QTreeWidget* List() const { return Form->SlotListView(); }
  /// Clicks row Row of the slot list, with Modifier (Ctrl adds to the selection).
  void ClickRow(int Row, Qt::KeyboardModifiers Modifier = Qt::NoModifier) {
    QTreeWidgetItem* item = List()->topLevelItem(Row);
    ASSERT_NE(item, nullptr) << Row;
    // visualItemRect gives viewport coordinates, so the click has to go to the viewport and not to
    // the tree widget itself.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, Modifier, List()->visualItemRect(item).center());
  }
  /// Presses the tool button (or runs the menu item) of Action.
  void Press(const char* Action) {
    QAction* a = Form->Actions()[Action];
    // widgetForAction returns null for an action that is not on the tool bar; such an action is
    // triggered directly.
    if (QWidget* b = Form->MainToolBar()->widgetForAction(a)) QTest::mouseClick(b, Qt::LeftButton);
    else a->trigger();
  }
  // Returns the slot index stored with each row, not the row number. Once slot 0 has lost its row
  // the result is {1, 2}, although the rows themselves are 0 and 1.
  std::vector<int> Rows() const {
    std::vector<int> rows;
    for (int r = 0; r < List()->topLevelItemCount(); ++r) rows.push_back(List()->topLevelItem(r)->data(0, Qt::UserRole).toInt());
    return rows;
  }

  // Made in SetUp and released in TearDown, so it is valid throughout a test body.
  std::unique_ptr<TOscilanForm> Form;
};

TEST_F(SlotFilesTest, SelectedRowsAreLinkedAndTheFirstOfThemIsTheSelectedSlot) {
  OpenAll({MakeWav("a.wav"), MakeWav("b.wav"), MakeWav("c.wav"), MakeWav("d.wav")});
  ASSERT_EQ(Rows(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(AppState->SlotList()->ListedSlots(), (std::vector<int32_t>{0, 1, 2, 3}));
  // A plain click replaces the selection and a Ctrl click extends it, which links slots 1 and 3.
  ClickRow(1);
  ClickRow(3, Qt::ControlModifier);
  EXPECT_EQ(Form->LinkedSlots(), (std::vector<int>{1, 3}));
  EXPECT_EQ(Form->GetSelectedSlotIndex(), 1);
  // Row 0 is clicked last but stands first, so the selected slot moves from 1 to 0: the order of
  // the rows decides, not the order of the clicks.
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
  // The last row is chosen so that removing the first file shifts it: slot 2 moves from row 2 to
  // row 1, and a selection remembered by row number would be lost.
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
  // Column 0 shows the row number counted from 1, so the second row reads "2" while it stands for
  // slot 2 by its stored index.
  EXPECT_EQ(List()->topLevelItem(1)->text(0), "2") << "rows are numbered again";
  // The slot of the vanished file is free again, and being the lowest it is the next one to be
  // filled.
  EXPECT_EQ(Form->FindFreeSlot(), 0);
}

TEST_F(SlotFilesTest, WithEverySlotTakenOpenSaysSoAndAsksForNoFile) {
  const std::string f = MakeWav("a.wav");
  // Setting the file name alone makes a slot count as taken, so all 32 are filled without opening
  // anything.
  for (int i = 0; i < 32; ++i) AppState->SlotList()->Items(i)->SetFileName(f);
  // An answer stands ready, so if the command did ask for a file, the request would be recorded
  // here instead of leaving the test waiting in a dialog.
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
    // Row 0 therefore serves as the detector: it survives the command only if the list was not
    // refreshed.
    fs::remove(kept);  // a refresh would drop its row
    test::TFileAnswer files;
    files.FileName = c.Chosen;
    int dialogs = 0;
    // Counts the settings dialogs and cancels each. None may appear when the file dialog was
    // already cancelled, and exactly one when a file was chosen.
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
    // Puts the file back, so the next case can remove it again.
    MakeWav("kept.wav");
  }
}

TEST_F(SlotFilesTest, AnOpenedFileIsShownInEveryChartAndClosingDeletesNothing) {
  const std::string f = MakeWav("a.wav");
  test::TFileAnswer files;
  files.FileName = f;
  // Has to exist before the command is pressed: the settings dialog is modal, so Press does not
  // return until this has clicked OK.
  test::TModalAnswer answer([&](QDialog&) { QTest::mouseClick(Form->OpenSignalForm().OKButton(), Qt::LeftButton); });
  Press("OpenFileAction");
  ASSERT_EQ(Rows(), (std::vector<int>{0}));
  EXPECT_EQ(files.Requests[0].Title, "Open");
  EXPECT_EQ(AppState->SlotList()->Items(0)->FileName(), f);
  for (int chart = 0; chart < 6; ++chart) EXPECT_TRUE(Form->DualChChartsForm().SlotShown(0, chart)) << chart;
  EXPECT_TRUE(Form->OrbitalAnalysisForm().SlotShown(0, 0));

  ClickRow(0);
  // Closing works on the linked rows, so the row is clicked first.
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
  // Both opens choose the same path. Slot 0 is taken by then, so the second goes to slot 1, and
  // both are named after the file without its extension.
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
  // The two channels carry different tones, so a demultiplexer still bound to the left channel
  // would hold other samples.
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
  // The demultiplexer has its own channel setting, so it is checked apart from the slot's: the two
  // have to change together.
  EXPECT_EQ(static_cast<TSignalDemux*>(Form->Processing().SignalDemuxList()->GetItems(0))->Channel(), 1);
  // The demultiplexer now holds the right channel: every second sample of the block from 1 on.
  const TSignalRead& r = *Form->Processing().Reader(0);
  // The block in the reader is interleaved. Sample 5 of channel 1 is therefore value 5 * 2 + 1 =
  // 11 of the block, and the demultiplexed signal is half as long.
  const TSignal& d = *Form->Processing().SignalDemuxList()->GetItems(0);
  ASSERT_EQ(d.Length() * 2, r.Data()->Length());
  EXPECT_EQ(d.Data()->Values()[5], r.Data()->Values()[11]);

  // Closing the slot configuration dialog runs the refresh: a vanished file loses its row.
  fs::remove(mono);
  // The dialog is cancelled, which shows that the refresh does not depend on OK.
  test::TModalAnswer close([](QDialog& d) { d.reject(); });
  Form->Actions()["FileSettingsAction"]->trigger();
  EXPECT_EQ(Rows(), (std::vector<int>{0}));
}

TEST_F(SlotFilesTest, ASlotGivenAnotherFileReadsItFromItsBeginning) {
  const std::string first = (Home.Dir.Path / "first.wav").string();
  const std::string second = (Home.Dir.Path / "second.wav").string();
  Sox("-n -r 8000 -c 1 -b 16 '" + first + "' synth 2 sine 440");
  // The second file is as long as the first, 16000 samples, so the old position and selection
  // would be valid in it too and only a reset explains the zeros. The fade makes its beginning
  // differ from its middle.
  Sox("-n -r 8000 -c 1 -b 16 '" + second + "' synth 2 sine 1000 fade 0.5");
  // A reader apart from the form supplies the expected samples straight from the file.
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
    // Moves the slot away from the beginning, and the lines below narrow its selection, so that
    // leftovers from the first file would show.
    Form->SetLinkedRecordPosition(6000, 0, true);
    ASSERT_EQ(AppState->SlotList()->Items(0)->RecordPosition(), 6000);
    AppState->SlotList()->Items(0)->SetSelectionStart(4000);
    AppState->SlotList()->Items(0)->SetSelectionStop(12000);
    if (c.FirstFileGoes) {
      // Renamed rather than deleted, so the file is gone for the refresh but can be put back
      // afterwards.
      fs::rename(first, first + ".away");
      Form->RefreshSlots();
      ASSERT_EQ(AppState->SlotList()->Items(0)->FileName(), "");
    }
    test::TFileAnswer files;
    files.FileName = second;
    test::TModalAnswer answer([&](QDialog&) {
      // When reconfiguring, the new file is picked with the Browse button inside the dialog. When
      // opening, the file dialog has already been answered before this one appears.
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
    // Gives the comparison reader the same block length, since the two blocks are compared as
    // wholes.
    expected.SetLength(r.Length());
    expected.SetRecordPosition(0);
    // Two empty blocks would compare equal, so this makes sure that samples were read.
    EXPECT_GT(r.Data()->Length(), 0);
    EXPECT_EQ(std::vector<TSample>(r.Data()->Values(), r.Data()->Values() + r.Data()->Length()),
              std::vector<TSample>(expected.Data()->Values(), expected.Data()->Values() + expected.Data()->Length()))
        << "the block read is the start of the new file";
    // Frees slot 0, so that the next case opens its file there again.
    Form->Actions()["FileCloseAction"]->trigger();
    if (c.FirstFileGoes) fs::rename(first + ".away", first);
  }
}

TEST_F(SlotFilesTest, ALoadedSettingsFileSelectsItsRowAgain) {
  OpenAll({MakeWav("a.wav"), MakeWav("b.wav"), MakeWav("c.wav")});
  ClickRow(2);
  const std::string file = (Home.Dir.Path / "three.sav").string();
  Form->SaveSettingsFile(file);
  // Moves the selection away after saving, so row 2 can only come back through the loaded file.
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
  // The overview of c.wav is included although that file is not deleted: deleting clears the
  // folder of all overviews, while a file with another ending stays.
  for (const char* n : {"a.wav.peak", "a.wav.peakk", "c.wav.peak", "notes.txt"}) std::ofstream(peak / n) << "x";
  ClickRow(0);
  ClickRow(1, Qt::ControlModifier);
  ASSERT_EQ(Form->LinkedSlots(), (std::vector<int>{0, 1}));

  Answer = mrNo;
  Press("FileDeleteAction");
  EXPECT_EQ(Messages, (std::vector<std::string>{"Are you sure you want to delete selected files?"}));
  for (const std::string& f : files) EXPECT_TRUE(fs::exists(f)) << "No deletes nothing";

  // Emptied so that the count below covers the second press alone. The selection is still in place
  // after the answer No, so no new clicks are needed.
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
  // Only the folder of the answer counts. The files keep their own names, so nothing called
  // JustSomeName appears.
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
    // The slot has to follow its file; with the old path the next refresh would take the file for
    // missing and drop the row.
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

TEST_F(SlotFilesTest, ClearWorkDirectoryDeletesOnlyTheOverviewFiles) {
  const fs::path peak = AppState->RepositoryPath();
  const fs::path work = AppState->WorkPath();
  for (const char* n : {"x.wav.peak", "x.wav.peakk", "keep.dat"}) std::ofstream(peak / n) << "x";
  // Has the same ending but lies in the other folder, so it must survive: the command goes by
  // folder as well as by ending.
  std::ofstream(work / "y.wav.peak") << "x";
  Form->Actions()["DeleteOverviewFilesAction"]->trigger();
  EXPECT_EQ(Messages, (std::vector<std::string>{"The peak files have been deleted from the work directory!"}));
  EXPECT_FALSE(fs::exists(peak / "x.wav.peak"));
  EXPECT_FALSE(fs::exists(peak / "x.wav.peakk"));
  EXPECT_TRUE(fs::exists(peak / "keep.dat"));
  EXPECT_TRUE(fs::exists(work / "y.wav.peak"));
}

TEST_F(SlotFilesTest, ABadFileIsNamedInAMessageAndLeavesTheSlotFree) {
  const fs::path dir = Home.Dir.Path;
  const std::string good = MakeWav("good.wav");
  const std::string truncated = (dir / "truncated.wav").string();
  {
    const auto bytes = test::ReadBytes(good);
    // Thirty bytes end inside the header of a WAV file, before any samples. The temporary stream
    // closes at the end of the statement, so the bytes are on disk when the file is opened.
    std::ofstream(truncated, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 30);
  }
  const std::string text = (dir / "notes.wav").string();
  std::ofstream(text) << "these are notes, not samples\n";
  const std::string empty = (dir / "empty.wav").string();
  // The braces matter: with parentheses this statement would declare a variable named empty
  // instead of creating the file.
  std::ofstream{empty};
  const std::string locked = (dir / "locked.wav").string();
  fs::copy_file(good, locked);
  fs::permissions(locked, fs::perms::none);
  // Tries the file instead of asking for the user, so the locked case is skipped wherever the
  // permissions have no effect.
  const bool rootReads = std::ifstream(locked).good();  // permissions do not stop root
  for (const std::string& bad : {truncated, text, empty, locked}) {
    if (bad == locked && rootReads) continue;
    SCOPED_TRACE(bad);
    Messages.clear();
    test::TFileAnswer files;
    files.FileName = bad;
    test::TModalAnswer answer([&](QDialog&) { QTest::mouseClick(Form->OpenSignalForm().OKButton(), Qt::LeftButton); });
    Press("OpenFileAction");
    // Has to stop the test on failure, because the next check reads the first message.
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find(fs::path(bad).filename().string()), std::string::npos) << Messages[0];
    // A refused file must not use up its slot; each of the cases in this loop is opened into slot
    // 0 again.
    EXPECT_EQ(AppState->SlotList()->Items(0)->FileName(), "");
    EXPECT_TRUE(Rows().empty());
  }
  fs::permissions(locked, fs::perms::owner_all);
  // A good file still opens after all the refusals, so none of them left the form unusable.
  EXPECT_TRUE(Form->OpenFileInFreeSlot(good)) << "the program goes on";
}

}  // namespace
}  // namespace kalvo
