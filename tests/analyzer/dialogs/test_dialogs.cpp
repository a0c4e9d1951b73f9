// The analyzer's dialogs driven through their controls: the file selection dialog on real files
// (WAV from the fixtures, a two-record ".dat" and raw ".pcm" files made from their layouts), the
// slot configuration grid, the two tool windows' change reports, the processing settings and the
// about box.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>

#include "analyzer/state/AppState.h"
#include "analyzer/common/BuildVersion.h"
#include "analyzer/common/AboutForm.h"
#include "analyzer/slots/Slots.h"
#include "analyzer/dialogs/AnalyzerSettingsForm.h"
#include "analyzer/dialogs/OpenSignalForm.h"
#include "analyzer/dialogs/ProcessingSettingsForm.h"
#include "analyzer/dialogs/ToolWindows.h"
#include "numeric/Kalvo.h"
#include "numeric/storage/NativeControl.h"
#include "signalio/SignalRead.h"
#include "tests/analyzer/AnalyzerFixture.h"
#include "tests/analyzer/DialogAnswers.h"
#include "tests/visual/FormsFixture.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {
namespace {

namespace fs = std::filesystem;
using test::TFileAnswer;
using test::TModalAnswer;

// Runs the dialogs without a user: a handler held by a local TModalAnswer works the widgets while
// a form's Execute is on the stack, and the test then looks at the slot, the application state or
// the form that Execute leaves behind. Because the handler runs inside Execute, it must be set up
// before that call, and checks made in it see the dialog while it is open. File choices and
// message boxes get prepared replies in a similar way, through TFileAnswer and the fixture's
// Messages. Signal files are copied or written into the fixture's temporary folder.
std::string Fixture(const char* Name) { return std::string(KALVO_TEST_DATA) + "/signalio/" + Name; }

// Gives a raw file an exact size, which is what the tests on ".pcm" files depend on: the bytes
// carry no header, so the length is all that a reader can work from.
void WriteBytes(const fs::path& Path, const std::vector<uint8_t>& Bytes) {
  std::ofstream f(Path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
}

/// A ".dat" file of Records records of 64 16-bit mono samples at 1 kHz: per record the int32
/// count, the double rate, the int32 precision, complex flag and channel count, then the samples.
void WriteDat(const fs::path& Path, int Records) {
  // One record takes 24 bytes of header and 64 · 2 = 128 bytes of samples, 152 in all, so two
  // records make a file of 304 bytes. The fields are appended one by one, not as a struct, because
  // a struct could have padding after the first int32.
  std::vector<uint8_t> b;
  // Copies the bytes as they lie in memory, so the file gets the byte order of the machine that
  // runs the test.
  auto put = [&](const void* P, size_t N) { b.insert(b.end(), (const uint8_t*)P, (const uint8_t*)P + N); };
  for (int r = 0; r < Records; ++r) {
    const int32_t n = 64, precision = prSmallInt, complex = 0, channels = 1;
    // Hides the namespace alias of the same name inside the loop; filesystem calls do not work
    // under that name here.
    const double fs = 1000;
    put(&n, 4);
    put(&fs, 8);
    put(&precision, 4);
    put(&complex, 4);
    put(&channels, 4);
    for (int i = 0; i < n; ++i) {
      // The record number shifts the values: record 0 holds 0 to 63 and record 1 holds 100 to 163,
      // so no value occurs in both.
      const int16_t v = int16_t(100 * r + i);
      put(&v, 2);
    }
  }
  WriteBytes(Path, b);
}

// Gives each test its own temporary folder. Fixtures are copied there under a chosen name, so that
// whatever a dialog writes beside a signal file stays out of the shared test data.
class Dialogs : public test::FormsTest {
protected:
  test::TTempFolder Dir;
  fs::path Copy(const char* FixtureName, const char* As) {
    const fs::path p = Dir.Path / As;
    fs::copy_file(Fixture(FixtureName), p);
    return p;
  }
};

// 3145728 bytes are 3 · 1024 · 1024, hence exactly "3.000MB" in binary megabytes. The bytes are
// zero and have no header, so the form must count the whole file as one record and open the panel
// for describing it by hand.
TEST_F(Dialogs, AFileOfThreeMebibytesShowsItsSizeAndRecords) {
  const fs::path pcm = Dir.Path / "block.pcm";
  WriteBytes(pcm, std::vector<uint8_t>(3145728));
  TSlotItem slot;
  slot.SetFileName(pcm.string());
  TOpenSignalForm f;
  TModalAnswer answer([&](QDialog&) {
    EXPECT_EQ(f.FileSizeLabel()->text(), "File size: 3.000MB");
    EXPECT_EQ(f.TotalRecordsLabel()->text(), "Total records: 1");
    EXPECT_TRUE(f.FormatLabel()->text().startsWith("Format: "));
    EXPECT_FALSE(f.RecordNumberEdit()->isEnabled()) << "one record";
    EXPECT_FALSE(f.RawFormatPanel()->isHidden()) << "a raw file is described by hand";
    EXPECT_TRUE(f.PrecisionBox()->isEnabled());
    QTest::mouseClick(f.OKButton(), Qt::LeftButton);
  });
  // The expectations on the form stand in the handler, since they concern the open dialog; out
  // here only the result of pressing OK is left to check.
  EXPECT_TRUE(f.Execute(&slot));
}

// Follows one choice through three places: the slot, the header file that OK writes beside the raw
// file, and a separate reader that opens the raw file afterwards. 6000 bytes are 2000 whole
// samples of three bytes.
TEST_F(Dialogs, ARawFileDescribedAs24BitWritesItsHeaderAndReadsBackSo) {
  const fs::path pcm = Dir.Path / "take.pcm";
  WriteBytes(pcm, std::vector<uint8_t>(6000));
  TSlotItem slot;
  slot.SetFileName(pcm.string());
  TOpenSignalForm f;
  TModalAnswer answer([&](QDialog&) {
    test::PickItem(&f, "PrecisionBox", 3);
    EXPECT_EQ(f.PrecisionBox()->currentText(), "24bit signed integer");
    QTest::mouseClick(f.OKButton(), Qt::LeftButton);
  });
  ASSERT_TRUE(f.Execute(&slot));
  EXPECT_EQ(slot.Precision(), prInt24);
  ASSERT_TRUE(fs::exists(Dir.Path / "take.header"));
  // A fresh reader knows nothing of the form or the slot, so the precision it reports after being
  // given just the file name must come from what was written to disk.
  TSignalRead r(nullptr);
  r.SetFileName(pcm.string());
  r.OpenFile();
  EXPECT_EQ(r.Precision(), prInt24);
  // Shown again from the header: list position 3.
  TModalAnswer again([&](QDialog&) { EXPECT_EQ(f.PrecisionBox()->currentIndex(), 3); });
  f.Execute(&slot);
}

// The form writes edits into the slot while it is still open, as the checks before the Cancel
// click show. Cancel therefore has to put back the earlier values, and comparing whole records
// catches a field that was forgotten.
TEST_F(Dialogs, CancelGivesTheSlotBackExactly) {
  const fs::path wav = Copy("stereo16.wav", "stereo.wav");
  TSlotList slotList;
  slotList.SetCount(3);
  TSlotItem& slot = *slotList.Items(2);
  slot.SetFileName(wav.string());
  slot.SetName("Vibration");
  slot.SetChannel(1);
  slot.SetScaleFactor(0.25f);
  const TSlotRecord before = slot.ToRecord();
  TOpenSignalForm f;
  TModalAnswer answer([&](QDialog& D) {
    // The same handler answers two dialogs. Clicking the colour swatch further down opens the
    // colour dialog inside the outer call, the handler is entered again for it, and this branch
    // must return before the code meant for the file form.
    if (auto* colours = qobject_cast<QColorDialog*>(&D)) {
      colours->setCurrentColor(QColor(10, 20, 30));
      colours->accept();
      return;
    }
    EXPECT_EQ(f.ChannelNumberEdit()->IntPosition(), 1) << "the slot's channel is shown";
    EXPECT_TRUE(f.SeriesTitleEdit()->isEnabled()) << "a name of its own";
    f.SeriesTitleEdit()->setText("Other");
    f.ChannelNumberEdit()->SetIntPosition(0);
    f.RecordNumberEdit()->SetIntPosition(0);
    f.ScaleFactorEdit()->SetPosition(4);
    QTest::mouseClick(f.ColorSwatch(), Qt::LeftButton);
    // Red sits in the lowest byte: 10 + 20 · 256 + 30 · 65536 = 1971210. The order is the reverse
    // of the usual RRGGBB notation.
    EXPECT_EQ(slot.Color(), 10 | (20 << 8) | (30 << 16));
    EXPECT_EQ(slot.Name(), "Other");
    EXPECT_EQ(slot.ScaleFactor(), 4.0f);
    QTest::mouseClick(f.CancelButton(), Qt::LeftButton);
  });
  EXPECT_FALSE(f.Execute(&slot));
  EXPECT_EQ(slot.ToRecord(), before);
  // The file's own properties still reach the slot.
  EXPECT_EQ(slot.ChannelCount(), 2);
  EXPECT_GT(slot.SamplingFrequency(), 0);
}

// Each case checks that an edit is enabled only where there is a choice: the record edit for more
// than one record, the channel edit for more than one channel. The two-record file and the stereo
// file each enable one of them, the mono file neither.
TEST_F(Dialogs, FieldsFollowTheFilesChannelsAndRecords) {
  const fs::path mono = Copy("mono16.wav", "mono.wav");
  const fs::path records = Dir.Path / "records.dat";
  WriteDat(records, 2);
  struct TCase {
    fs::path File;
    int Records, Channels;
  } cases[] = {{mono, 1, 1}, {Copy("stereo16.wav", "stereo.wav"), 1, 2}, {records, 2, 1}};
  for (const TCase& c : cases) {
    TSlotItem slot;
    slot.SetFileName(c.File.string());
    // Channel 1 is the second channel, which only the stereo file has. For the other two it is out
    // of range on purpose, so that the form has to bring it back to 0.
    slot.SetChannel(1);
    TOpenSignalForm f;
    TModalAnswer answer([&](QDialog&) {
      EXPECT_EQ(f.RecordNumberEdit()->isEnabled(), c.Records > 1) << c.File;
      EXPECT_EQ(f.ChannelNumberEdit()->isEnabled(), c.Channels > 1) << c.File;
      EXPECT_EQ(f.TotalRecordsLabel()->text().toStdString(), "Total records: " + std::to_string(c.Records));
      EXPECT_TRUE(f.RawFormatPanel()->isHidden()) << "the file describes itself";
      QTest::mouseClick(f.OKButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(f.Execute(&slot));
    EXPECT_EQ(slot.Channel(), c.Channels > 1 ? 1 : 0) << c.File << ": one channel forces channel 0";
  }
}

// No case clicks OK, so a true result from Execute can only come from the Return key. The same key
// press must also take over the typed text first, or the slot would keep its old value.
TEST_F(Dialogs, ReturnInANumberFieldPressesOK) {
  const fs::path records = Dir.Path / "records.dat";
  WriteDat(records, 2);
  const fs::path pcm = Dir.Path / "take.pcm";
  WriteBytes(pcm, std::vector<uint8_t>(4000));
  struct TCase {
    fs::path File;
    // A pointer to the getter, not to the widget, because the form is created anew in each pass of
    // the loop and its edits do not exist yet when the table is built.
    TKalFloatEdit* (TOpenSignalForm::*Edit)() const;
    const char* Typed;
    std::function<bool(const TSlotItem&)> Took;
  } cases[] = {
      {Copy("mono16.wav", "mono.wav"), &TOpenSignalForm::ScaleFactorEdit, "2",
       [](const TSlotItem& S) { return S.ScaleFactor() == 2.0f; }},
      {Copy("stereo16.wav", "stereo.wav"), &TOpenSignalForm::ChannelNumberEdit, "1",
       [](const TSlotItem& S) { return S.Channel() == 1; }},
      {records, &TOpenSignalForm::RecordNumberEdit, "1", [](const TSlotItem& S) { return S.RecordNumber() == 1; }},
      {pcm, &TOpenSignalForm::ChannelCountEdit, "2", [](const TSlotItem& S) { return S.ChannelCount() == 2; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File.filename().string());
    TSlotItem slot;
    slot.SetFileName(c.File.string());
    TOpenSignalForm f;
    TModalAnswer answer([&](QDialog&) {
      TKalFloatEdit* edit = (f.*c.Edit)();
      // A failed ASSERT inside the handler leaves the handler alone, not the test; the checks
      // after Execute still run.
      ASSERT_TRUE(edit->isEnabled());
      edit->setFocus();
      // With the old text selected, the typed digit replaces it. Without this, typing 2 next to a
      // shown 1 could give 12 or 21.
      edit->selectAll();
      QTest::keyClicks(edit, c.Typed);
      QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_TRUE(f.Execute(&slot)) << "Return pressed OK";
    EXPECT_TRUE(c.Took(slot));
  }
}

// One form serves the whole test, first for a file that exists and then for one that does not, to
// show that nothing of the first inspection leaks into the second slot.
TEST_F(Dialogs, ANewFileTakesItsNameAndAMissingOneSaysSo) {
  const fs::path wav = Copy("mono16.wav", "run7.wav");
  TOpenSignalForm f;
  f.SetInitialFolder(Dir.Path.string());
  TFileAnswer files;
  files.FileName = wav.string();
  TSlotItem slot;
  // A name that OpenNew has to replace: the slot ends up as "run7", the file name without folder
  // and extension.
  slot.SetName("Slot3");
  TModalAnswer answer([&](QDialog&) {
    EXPECT_EQ(f.windowTitle(), "File selection");
    EXPECT_FALSE(f.SeriesTitleEdit()->isEnabled());
    QTest::mouseClick(f.OKButton(), Qt::LeftButton);
  });
  EXPECT_TRUE(f.OpenNew(&slot));
  EXPECT_EQ(slot.Name(), "run7");
  EXPECT_EQ(slot.FileName(), wav.string());
  ASSERT_EQ(files.Requests.size(), 1u);
  EXPECT_EQ(files.Requests[0].FilterIndex, 8) << "all known file extensions";
  EXPECT_EQ(files.Requests[0].Filter, TOpenSignalForm::FileFilter());
  EXPECT_EQ(files.Requests[0].InitialDir, Dir.Path.string());

  files.FileName.clear();
  EXPECT_FALSE(f.OpenNew(&slot)) << "the choice was cancelled";

  TSlotItem gone;
  gone.SetFileName((Dir.Path / "gone.wav").string());
  // The mono file inspected before has one channel, so a count of 3 that survives OK proves that
  // the form did not carry over the earlier figures.
  gone.SetChannelCount(3);
  TModalAnswer missing([&](QDialog&) {
    EXPECT_EQ(f.windowTitle(), "File selection - File specified does not exist!");
    EXPECT_FALSE(f.RecordNumberEdit()->isEnabled());
    EXPECT_FALSE(f.ChannelNumberEdit()->isEnabled());
    EXPECT_TRUE(f.UseFileNameForSlotBox()->isChecked());
    QTest::mouseClick(f.OKButton(), Qt::LeftButton);
  });
  EXPECT_TRUE(f.Execute(&gone));
  EXPECT_EQ(gone.ChannelCount(), 3) << "nothing taken from the file inspected before";
  EXPECT_FALSE(f.Execute(nullptr));
}

// Row numbers equal slot indices, so slot 4 is found in row 4 with its number in column 0. The
// slot gets a value for every column, which lets the row be compared as a whole.
TEST_F(Dialogs, SlotConfigurationListsEverySlotAndClearsOne) {
  TSlotList slotList;
  slotList.SetCount(32);
  TSlotItem& s4 = *slotList.Items(4);
  s4.SetFileName("/data/run4.wav");
  s4.SetRecordNumber(2);
  s4.SetChannel(1);
  s4.SetName("Run four");
  s4.SetColor(0x123456);
  TOpenSignalForm open;
  TAnalyzerSettingsForm f(&slotList, &open);
  int runs = 0;
  TModalAnswer answer([&](QDialog& D) {
    ++runs;
    // Both dialogs arrive here, the configuration form first and the file form after the click on
    // Edit. Cancelling the file form keeps slot 4 as it was, so the checks after Clear see the
    // effect of Clear alone.
    if (&D == &open) QTest::mouseClick(open.CancelButton(), Qt::LeftButton);
  });
  f.Execute();
  QTableWidget* g = f.SlotDefGrid();
  // Has to stop the test on failure, because the cells of row 4 are dereferenced below and do not
  // exist in a shorter grid.
  ASSERT_EQ(g->rowCount(), 32);
  EXPECT_EQ(g->horizontalHeaderItem(1)->text(), "File name");
  EXPECT_EQ(g->horizontalHeaderItem(4)->text(), "Slot name");
  const QStringList row4 = {"4", "/data/run4.wav", "2", "1", "Run four"};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(g->item(4, c)->text(), row4[c]) << c;
  EXPECT_EQ(g->columnWidth(1), 400);

  g->setCurrentCell(4, 1);
  QTest::mouseClick(f.EditButton(), Qt::LeftButton);
  EXPECT_EQ(runs, 2) << "the file selection dialog ran for the row's slot";
  QTest::mouseClick(f.ClearButton(), Qt::LeftButton);
  EXPECT_EQ(s4.FileName(), "");
  EXPECT_EQ(s4.Name(), "Run four");
  EXPECT_EQ(s4.Color(), 0x123456);
  EXPECT_EQ(g->item(4, 1)->text(), "");
  EXPECT_EQ(slotList.Items(3)->FileName(), "") << "only the row's slot";
}

// A report must mean that the user changed something. Filling the controls from a reader therefore
// has to stay silent, while each later change gives exactly one report naming the control itself.
TEST_F(Dialogs, ToolWindowsReportEachChangedControlButNotTheirFilling) {
  TFileNavigationForm nav;
  std::vector<QWidget*> changed;
  nav.SetOnValueChanged([&](QWidget* C) { changed.push_back(C); });
  TSignalRead reader(nullptr);
  reader.SetFileName(Fixture("stereo16.wav"));
  reader.OpenFile();
  reader.SetOverlappingPercent(25);
  reader.SetRecordPosition(100);
  nav.ShowReader(&reader);
  EXPECT_TRUE(changed.empty());
  EXPECT_EQ(nav.OverlappingEditP()->IntPosition(), 25);
  EXPECT_EQ(nav.FilePositionEdit()->IntPosition(), 100);
  // Length counts the values of both channels together, so the samples shown per channel are half
  // of it for this stereo file.
  EXPECT_EQ(nav.SamplesBox()->currentText().toInt(), reader.Length() / 2);
  nav.ShowReader(nullptr);
  QWidget* controls[] = {nav.FilePositionEdit(), nav.OverlappingEdit(), nav.OverlappingEditP(), nav.TimeEdit()};
  for (QWidget* c : controls) {
    changed.clear();
    // The cast is unchecked: a control may be added to the array only if it really is a
    // TKalFloatEdit.
    static_cast<TKalFloatEdit*>(c)->setText("7");
    // Exactly one report is wanted, so an edit that brings related controls up to date must not
    // report those as well.
    ASSERT_EQ(changed.size(), 1u) << c->objectName().toStdString();
    EXPECT_EQ(changed[0], c);
  }
  changed.clear();
  nav.SamplesBox()->setCurrentText("4096");
  EXPECT_EQ(changed, std::vector<QWidget*>{nav.SamplesBox()});

  TPlaybackOptionsForm play;
  std::vector<QWidget*> reported;
  play.SetOnValueChanged([&](QWidget* C) { reported.push_back(C); });
  play.PlaybackSpeedBox()->SetPosition(2);
  play.FPSBox()->SetPosition(5);
  play.PlaybackFSBox()->setCurrentIndex(2);
  play.PlaybackBox()->click();
  play.AmplifyBox()->click();
  EXPECT_EQ(reported, (std::vector<QWidget*>{play.PlaybackSpeedBox(), play.FPSBox(), play.PlaybackFSBox(),
                                             play.PlaybackBox(), play.AmplifyBox()}));
  EXPECT_EQ(play.PlaybackSpeedBox()->Position(), 2.0f);
  // Comes after the list of reports has been compared, so that one more change of this control
  // cannot disturb the expected sequence.
  play.PlaybackSpeedBox()->SetPosition(100);
  EXPECT_EQ(play.PlaybackSpeedBox()->Position(), 40.0f) << "clamped to its range";
  EXPECT_TRUE(play.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(Dialogs, ProcessingSettingsSetTheThreadCountsAndTheFolders) {
  // Declared before the state, so it is in place when the state is built and, by the reverse order
  // of destruction, outlives it.
  test::TTempHome home;
  TFileAnalyzerAppState state(nullptr);
  const int before = KalvoController->GetThreadCount();
  // Picks a count that differs from the current one where possible, 7 for 8, but never falls below
  // one thread: 1 stays 1.
  const int target = before > 1 ? before - 1 : 1;
  const fs::path peaks = Dir.Path / "peaks";
  fs::create_directories(peaks);
  WriteBytes(peaks / "a.wav.peak", {1, 2, 3});
  const std::string workBefore = state.WorkPath();
  TProcessingSettingsForm f(&state);
  EXPECT_TRUE(f.CpuCoreCountLabel()->text().startsWith("CPU core count = "));
  EXPECT_TRUE(f.CPUCacheSizeLabel()->text().endsWith(" [KB]"));
  // Captured by reference, so one handler serves both runs: the first ends with OK, and after this
  // is set to false the second ends with Cancel.
  bool ok = true;
  TModalAnswer answer([&](QDialog&) {
    EXPECT_EQ(f.PageControl()->currentIndex(), 0);
    EXPECT_EQ(f.CoreCountEdit()->IntPosition(), KalvoController->GetThreadCount()) << "the native thread count";
    f.CoreCountEdit()->SetIntPosition(target);
    f.MultiThreadingBox()->setChecked(true);
    f.PeakDirEdit()->setText(QString::fromStdString(peaks.string()));
    f.WorkDirEdit()->setText(QString::fromStdString((Dir.Path / "no such folder").string()));
    QTest::mouseClick(ok ? f.OKButton() : f.CancelButton(), Qt::LeftButton);
  });
  EXPECT_TRUE(f.Execute());
  EXPECT_EQ(KalvoController->GetThreadCount(), target);
  EXPECT_EQ(NativeThreadCount(), target) << "the BLAS threads follow";
  EXPECT_EQ(state.CpuCoreCount(), target);
  EXPECT_TRUE(state.AggressiveThreading());
  EXPECT_EQ(KalvoController->BlockTime(), 1);
  // The stored folder has a trailing slash that the typed text lacked. The comparison notices the
  // difference, since a path ending in a slash is not equal to the same path without it.
  EXPECT_EQ(fs::path(state.RepositoryPath()), fs::path(peaks.string() + "/"));
  EXPECT_EQ(state.WorkPath(), workBefore) << "a folder that does not exist is ignored";

  ok = false;
  EXPECT_FALSE(f.Execute());
  EXPECT_TRUE(state.AggressiveThreading()) << "the box acts at once, Cancel keeps it";
  // The controller is shared by the whole process, so the thread count and block time are reset
  // for the tests that run afterwards.
  KalvoController->SetThreadCount(before);
  KalvoController->SetBlockTime(0);

  // Clearing asks first; only OK deletes.
  f.PeakDirEdit()->setText(QString::fromStdString(peaks.string()));
  // Cancel has to be tried first, as the file is gone once the question has been answered with OK.
  Messages.Answer = mrCancel;
  QTest::mouseClick(f.ClearPeakFilesButton(), Qt::LeftButton);
  EXPECT_TRUE(fs::exists(peaks / "a.wav.peak"));
  ASSERT_EQ(Messages.Requests.size(), 1u);
  EXPECT_EQ(Messages.Requests[0].Text, "Are you sure you want to delete all files in the \"peaks\" dir?");
  EXPECT_EQ(Messages.Requests[0].Buttons, unsigned(mbOK | mbCancel));
  Messages.Answer = mrOk;
  QTest::mouseClick(f.ClearPeakFilesButton(), Qt::LeftButton);
  EXPECT_FALSE(fs::exists(peaks / "a.wav.peak"));
  // The folder button takes the folder of the file picked in it.
  TFileAnswer files;
  // The picked file does not exist, only its folder does. The edit is set to the parent folder
  // beforehand, so ending up at "peaks" shows that the choice was taken over.
  files.FileName = (peaks / "any.txt").string();
  f.WorkDirEdit()->setText(QString::fromStdString(Dir.Path.string()));
  QTest::mouseClick(f.WorkDirButton(), Qt::LeftButton);
  EXPECT_EQ(files.Requests.back().InitialDir, Dir.Path.string()) << "the choice starts in the edit's folder";
  EXPECT_EQ(f.WorkDirEdit()->text().toStdString(), peaks.string());
}

// The handler counts its calls, which shows that Execute really opened the box once and that the
// Close button, not something else in the test, ended it.
TEST_F(Dialogs, AboutBoxShowsTheBuildsVersion) {
  TAboutForm f(KALVO_BUILD_VERSION);
  EXPECT_EQ(f.windowTitle(), "About Quorvan");
  EXPECT_EQ(f.VersionLabel()->text(), QString("Version: ") + KALVO_BUILD_VERSION);
  EXPECT_EQ(f.PrecisionLabel()->text(), "Computational precision: 32bit (single)");
  int runs = 0;
  TModalAnswer answer([&](QDialog&) {
    ++runs;
    QTest::mouseClick(f.CloseButton(), Qt::LeftButton);
  });
  f.Execute();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(f.isVisible());
}

}  // namespace
}  // namespace kalvo
