// The file control form: the reader's settings written from the controls (a table), the facts of
// a one-record and a two-record file, the two overlap edits, the position in samples or seconds,
// "Open file...", "Process all" and Cancel.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <cstring>
#include <fstream>

#include "platform/qt/FileDialogs.h"
#include "platform/rtl/SysUtils.h"
#include "signalio/SignalRead.h"
#include "tests/visual/FormsFixture.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/forms/FileReadForm.h"

namespace kalvo {
namespace {

// KALVO_TEST_DATA is wrapped in a std::string first so that + joins text from there on.
std::string Fixture(const char* Name) { return std::string(KALVO_TEST_DATA) + "/signalio/" + Name; }

// A ".dat" file of two records, each a header (int32 n, double fs, int32 precision, int32 complex,
// int32 channels) and n single values.
void WriteTwoRecordDat(const std::string& Path) {
  // Binary mode keeps a value byte equal to a newline from being expanded on platforms that
  // translate line ends. The stream closes when the function returns, so the file is complete
  // before the form opens it.
  std::ofstream f(Path, std::ios::binary);
  for (int rec = 0; rec < 2; ++rec) {
    const int32_t n = 1000, precision = prSingle, complex = 0, channels = 1;
    const double fs = 100;
    // The fields are written one by one, not as a struct, because a compiler may pad a struct
    // before the double. The header is therefore exactly 4 + 8 + 4 + 4 + 4 = 24 bytes.
    f.write(reinterpret_cast<const char*>(&n), 4);
    f.write(reinterpret_cast<const char*>(&fs), 8);
    f.write(reinterpret_cast<const char*>(&precision), 4);
    f.write(reinterpret_cast<const char*>(&complex), 4);
    f.write(reinterpret_cast<const char*>(&channels), 4);
    for (int i = 0; i < n; ++i) {
      // The values run on across the records: 0 to 999 in the first, 1000 to 1999 in the second.
      const float v = float(rec * 1000 + i);
      f.write(reinterpret_cast<const char*>(&v), 4);
    }
  }
}

// Each test gets a fresh reader with the one-record file already open and a form loaded from it
// and shown. The tests act on the form's controls by name and then look at the reader, while two
// counters record the reader's parameter updates and the form's own update event.
class FileReadFormTest : public test::FormsTest {
public:
  // The reader must have its file open before LoadReader, and both handlers are set before it too,
  // so updates raised while loading are also counted. Tests therefore compare the counters with an
  // earlier value instead of expecting them to start at zero.
  FileReadFormTest() : Form(new TFileReadDialogForm) {
    Reader.SetName("Reader");
    Reader.SetFileName(Fixture("mono16.wav"));
    Reader.OpenFile();
    Reader.SetEditorOpen(true);
    Reader.OnParameterUpdate = [this](TObject*) { ++Updates; };
    Form->OnUpdate = [this](TSignalRead* R) {
      EXPECT_EQ(R, &Reader);
      ++UpdateEvents;
    };
    Form->LoadReader(&Reader, true);
    Form->show();
  }
  // The form goes first, while the reader it was loaded with still exists. The pointer clears
  // itself if the form is destroyed, so a form that is already gone is not deleted twice.
  ~FileReadFormTest() override {
    if (Form) {
      Form->close();
      delete Form.data();
    }
  }
  template <class W> W* Control(const char* Name) { return test::FindControl<W>(Form, Name); }
  void Pick(const char* Combo, int Index) { test::PickItem(Form, Combo, Index); }
  // Selecting everything first makes the typed keys replace the old text instead of adding to it.
  // The keys arrive one at a time, so the edit passes through partial texts: "2.5" is "2", then
  // "2.", then "2.5".
  void Type(const char* Edit, const char* Text) {
    auto* e = Control<TKalFloatEdit>(Edit);
    e->selectAll();
    QTest::keyClicks(e, Text);
  }
  QString Label(const char* Name) { return Control<QLabel>(Name)->text(); }

  TSignalRead Reader{nullptr};
  QPointer<TFileReadDialogForm> Form;
  int Updates = 0, UpdateEvents = 0;
};

TEST_F(FileReadFormTest, ControlsWriteTheReader) {
  const struct {
    const char* Control;
    std::function<void(FileReadFormTest&)> Act;
    std::function<bool(const TSignalRead&)> Holds;
    bool Applies;  // runs the common step (with Live: an update)
  } map[] = {
      {"ScaleFactorEdit", [](auto& t) { t.Type("ScaleFactorEdit", "2.5"); },
       [](auto& r) { return r.ScaleFactor() == 2.5f; }, true},
      {"BlockSizeBox", [](auto& t) { t.Pick("BlockSizeBox", 6); }, [](auto& r) { return r.Length() == 1024; }, true},
      {"LastBlockBox", [](auto& t) { t.Pick("LastBlockBox", 2); },
       [](auto& r) { return r.LastFrameCheck() == lfcAdjustLength; }, true},
      {"LoopBox", [](auto& t) { t.template Control<QCheckBox>("LoopBox")->click(); }, [](auto& r) { return r.Loop(); },
       true},
      {"CurrentEdit", [](auto& t) { t.Type("CurrentEdit", "1000"); },
       [](auto& r) { return r.RecordPosition() == 1000; }, true},
      {"StartSelectionEdit", [](auto& t) { t.Type("StartSelectionEdit", "100"); },
       [](auto& r) { return r.SelectionStart() == 100; }, true},
      {"StopSelectionEdit", [](auto& t) { t.Type("StopSelectionEdit", "3000"); },
       [](auto& r) { return r.SelectionStop() == 3000; }, true},
  };
  // The rows below share one form and one reader, so each setting stays in force for the rows
  // after it. Live is on so that every change also reaches the two counters.
  Form->SetLive(true);
  for (const auto& m : map) {
    const int before = Updates, events = UpdateEvents;
    m.Act(*this);
    EXPECT_TRUE(m.Holds(Reader)) << m.Control;
    // Tested for growth, not for one exact step, since typing several keys may update more than
    // once.
    EXPECT_EQ(Updates > before, m.Applies) << m.Control;
    EXPECT_EQ(UpdateEvents > events, m.Applies) << m.Control;
  }
  // The position shown is the reader's.
  EXPECT_EQ(Control<TKalFloatEdit>("CurrentEdit")->IntPosition(), Reader.RecordPosition());
  // Without Live the reader changes but nothing is updated until "Update".
  Form->SetLive(false);
  // Taken after Live is switched off, so that only the edit below can disturb the count.
  const int before = Updates;
  Type("ScaleFactorEdit", "3");
  EXPECT_EQ(Reader.ScaleFactor(), 3.0f);
  EXPECT_EQ(Updates, before);
  QTest::mouseClick(Form->UpdateButton(), Qt::LeftButton);
  EXPECT_EQ(Updates, before + 1);
}

TEST_F(FileReadFormTest, OneRecordFileDisablesRecordAndFraming) {
  EXPECT_EQ(Label("RecordsCountLabel"), "Records count: 1");
  EXPECT_EQ(Label("RecordLengthLabel"), "Record length: 4000 [samples]");
  EXPECT_EQ(Label("ChannelCountLabel"), "Channel count: 1");
  // 4000 samples at 8000 Hz last 0.5 s.
  EXPECT_EQ(Label("RecordLengthTime"), "Record length: 0.5 [s]");
  EXPECT_EQ(Label("SamplingFreqLabel"), "Sampling freqency: 8000 [Hz]");
  EXPECT_EQ(Label("ComplexLabel"), "Complex: False");
  EXPECT_EQ(Label("FileSizeLabel"), "File size: 8 [kB]");
  EXPECT_FALSE(Label("Taglabel").isEmpty());
  EXPECT_FALSE(Control<TKalFloatEdit>("RecordNumberEdit")->isEnabled());
  EXPECT_FALSE(Control<QComboBox>("FramingBox")->isEnabled());
  EXPECT_EQ(Control<QComboBox>("FramingBox")->currentText(), "Single record");

  // A two-record file enables them; the record number reaches the reader.
  test::TTempFolder dir;
  const std::string path = (dir.Path / "two.dat").string();
  WriteTwoRecordDat(path);
  TFileDialogHandler old = SetFileDialogHandler([&](const TFileDialogRequest& r) {
    // rfind with position 0 matches only at the start, so this checks the beginning of the filter
    // and leaves the rest free.
    EXPECT_EQ(r.Filter.rfind("All know formats|*.dat;*.bin;*.dbn;*.sfs;*.asc;*.sgl;*.wav|", 0), 0u);
    return TFileDialogAnswer{true, path, 1};
  });
  Form->MenuItem("Open file...")->trigger();
  // The handler refers to this test's local path, so the former one is put back before that goes
  // out of scope.
  SetFileDialogHandler(old);
  EXPECT_EQ(Form->windowTitle().toStdString(), "File control - " + path);
  EXPECT_EQ(Label("RecordsCountLabel"), "Records count: 2");
  EXPECT_TRUE(Control<TKalFloatEdit>("RecordNumberEdit")->isEnabled());
  EXPECT_TRUE(Control<QComboBox>("FramingBox")->isEnabled());
  Type("RecordNumberEdit", "1");
  EXPECT_EQ(Reader.RecordNumber(), 1);
  Pick("FramingBox", 1);
  EXPECT_EQ(Reader.Framing(), frAcrossAllRecords);
}

TEST_F(FileReadFormTest, OverlapEditsShowOneValueInTwoUnits) {
  Pick("BlockSizeBox", 5);  // 512
  ASSERT_EQ(Reader.Length(), 512);
  Type("OverlappingEdit", "50");
  EXPECT_EQ(Reader.OverlappingPercent(), 50.0f);
  EXPECT_EQ(Control<TKalFloatEdit>("Overlapping2Edit")->Value(), std::to_string(Reader.OverlappingSamples()));
  // 50 % of 512 samples is 256.
  EXPECT_EQ(Reader.OverlappingSamples(), 256);
  // Had the samples edit's event run back, the percentage would be the samples' 170 / 512.
  Type("OverlappingEdit", "33.3");
  // 33.3 % of 512 is 170.496 samples. A percentage worked back from 170 whole samples would be
  // about 33.203, far enough off to fail here.
  EXPECT_FLOAT_EQ(Reader.OverlappingPercent(), 33.3f);
  Type("Overlapping2Edit", "128");
  EXPECT_EQ(Reader.OverlappingSamples(), 128);
  // 128 of 512 samples is 25 %, so the update also runs from samples to percent.
  EXPECT_EQ(Control<TKalFloatEdit>("OverlappingEdit")->Value(), "25.0");
}

TEST_F(FileReadFormTest, PositionInSamplesOrSeconds) {
  Type("CurrentEdit", "2000");
  EXPECT_EQ(Reader.RecordPosition(), 2000);
  Control<QCheckBox>("SamplesSecsBox")->click();  // to seconds
  EXPECT_EQ(Control<QLabel>("UnitLabels")->text(), "[seconds]");
  // 2000 samples at 8000 Hz are 0.25 s, and 0.125 s below is sample 1000. Both fractions are exact
  // in binary, so plain equality holds.
  EXPECT_EQ(Control<TKalFloatEdit>("CurrentEdit")->Position(), 0.25f);
  Type("CurrentEdit", "0.125");
  EXPECT_EQ(Reader.RecordPosition(), 1000);
  EXPECT_TRUE(Reader.Continuous()) << "off only while the position is read";
}

TEST_F(FileReadFormTest, ProcessAllRestoresContinuousAndLoopAlsoWhenItFails) {
  // Both settings start as the opposite of what the handler sees during the run, so a missing
  // restore would show afterwards.
  Reader.SetContinuous(false);
  Reader.SetLoop(true);
  int runs = 0;
  Reader.OnProcessAll = [&](TObject*) {
    ++runs;
    EXPECT_TRUE(Reader.Continuous());
    EXPECT_FALSE(Reader.Loop());
    EXPECT_TRUE(Reader.SuspendNotifyUpdate());
    Form->ShowInfo();
    EXPECT_EQ(Form->windowTitle().toStdString().rfind("File control - Progress ", 0), 0u);
    // The first run ends normally and the second throws, so the checks after both cover the
    // restore on the failing path, and exactly one message is expected.
    if (runs == 2) throw Exception("disk full");
  };
  Form->MenuItem("Process all")->trigger();
  Form->MenuItem("Process all")->trigger();
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(Reader.Continuous());
  EXPECT_TRUE(Reader.Loop());
  EXPECT_FALSE(Reader.SuspendNotifyUpdate());
  EXPECT_EQ(Form->windowTitle().toStdString(), "File control - " + Reader.FileName());
  ASSERT_EQ(Messages.Requests.size(), 1u);
  EXPECT_EQ(Messages.Requests[0].Text, "disk full");
}

TEST_F(FileReadFormTest, CancelRestoresTheReader) {
  Type("ScaleFactorEdit", "4");
  Pick("BlockSizeBox", 8);
  Control<QCheckBox>("LoopBox")->click();
  Type("OverlappingEdit", "10");
  // Set again just before Cancel, so the false checked below can only come from closing the form.
  Reader.SetEditorOpen(true);
  QTest::mouseClick(Form->CancelButton(), Qt::LeftButton);
  EXPECT_EQ(Form->ModalResult(), mrCancel);
  // These are the values the reader held before the edits above, not zeros or defaults chosen by
  // the form.
  EXPECT_EQ(Reader.ScaleFactor(), 1.0f);
  EXPECT_EQ(Reader.Length(), 128);
  EXPECT_FALSE(Reader.Loop());
  EXPECT_EQ(Reader.OverlappingPercent(), 0.0f);
  EXPECT_FALSE(Reader.EditorOpen());
  // The callback must be empty, as one left behind could still be called after the form has
  // closed.
  EXPECT_FALSE(Reader.OnDisplayUpdate);
  EXPECT_GE(UpdateEvents, 1) << "the update event fires when the form closes";
}

}  // namespace
}  // namespace kalvo
