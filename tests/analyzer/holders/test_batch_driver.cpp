// The batch driver of the processing holder, end to end: the wizard answered through its widgets,
// a pool of processors started by timer ticks, destination names that never overwrite, outputs
// compared sample by sample with the sources (16-bit WAVs whose raw samples sox wrote beside
// them), the final report of every file that failed, and a cancelled batch.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QThread>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

#include "analyzer/state/AppState.h"
#include "analyzer/batch/FileProcessorKinds.h"
#include "analyzer/dialogs/FileProcessOptions.h"
#include "analyzer/holders/Processing.h"
#include "platform/qt/QtMessagePump.h"
#include "signalio/SignalRead.h"
#include "signalio/sound/AudioSignal.h"
#include "tests/analyzer/AnalyzerFixture.h"
#include "tests/analyzer/DialogAnswers.h"
#include "tests/visual/FormsFixture.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {
namespace {

namespace fs = std::filesystem;

// Drives whole batches through the processing holder. A prepared handler fills in the wizard when
// StartFileProcessing opens it, the holder then hands files to its processors on timer ticks, and
// the test either calls a tick itself or lets WaitForBatch run the event loop until the batch
// ends. Results are judged by reading the output files back and by the last message box. The
// handler must be set up before the start, and the wizard form lives as long as the fixture, so
// later batches in a test can build on settings made for earlier ones.
std::string Fixture(const std::string& Name) { return std::string(KALVO_TEST_DATA) + "/signalio/" + Name; }

// Gives the expected values without going through the reader under test. The bytes are taken as
// 16-bit numbers in the machine's own order, and an odd last byte would be dropped by the
// division.
std::vector<int16_t> RawSamples(const std::string& Name) {
  std::ifstream f(Fixture(Name), std::ios::binary);
  std::vector<char> b{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  std::vector<int16_t> s(b.size() / 2);
  std::memcpy(s.data(), b.data(), s.size() * 2);
  return s;
}

/// Every value of a signal file, channels interleaved, as the reader gives them.
std::vector<float> ReadAll(const fs::path& File, int* Channels = nullptr) {
  TSignalRead r(nullptr);
  r.SetFileName(File.string());
  r.OpenFile();
  if (Channels) *Channels = r.ChannelCount();
  // The reader's length counts values of all channels, the record length counts samples per
  // channel. A stereo record of 4000 samples thus needs a length of 8000 to come back whole.
  r.SetLength(static_cast<int>(r.RecordLength() * r.ChannelCount()));
  r.SetRecordPosition(0);
  // The values are copied out because the reader, and its buffer with it, is gone when the
  // function returns.
  return std::vector<float>(r.Data()->Values(), r.Data()->Values() + r.Data()->Length());
}

/// A 16-bit mono WAV of N samples of a slow ramp.
void WriteWav16(const fs::path& Path, int N) {
  // Written field by field in the machine's byte order, which has to be little-endian for a valid
  // WAV. The sizes come before the data, so N must be known from the start.
  std::ofstream f(Path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4);
  // The RIFF size leaves out the first 8 bytes of the file: 36 bytes of remaining header plus the
  // samples. For N = 200000 that is 400036 in a file of 400044 bytes.
  u32(36 + 2 * N);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(48000);
  // Bytes per second: 48000 samples of 2 bytes each. It has to agree with the rate before it and
  // the block size after it.
  u32(96000);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(2 * N);
  // Runs from -10000 to 9999 and starts again every 20000 samples, so the value always fits into
  // 16 bits however large N is.
  for (int i = 0; i < N; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(i % 20000 - 10000)));
}

// The order of the members matters. The temporary home comes before the state, and the state
// before the options form and the holder, which are built from it; destruction runs the other way
// round, so the holder goes before the objects it points to.
class BatchDriver : public test::FormsTest {
protected:
  BatchDriver() : State(nullptr), Options(&State), Holder(State.SlotList()->Count()) {
    InstallQtMessagePump();
    Holder.SetSlotList(State.SlotList());
    Holder.SetFileProcessOptions(&Options);
  }
  ~BatchDriver() override {
    // A failed ASSERT can leave a test with its batch still running. It is cancelled here, in the
    // destructor's body, while the state, the options form and the message pump still exist.
    if (Holder.FileProcessingRunning()) Holder.CancelFileProcessing();
    RemoveQtMessagePump();
  }

  /// Answers the wizard: the sources of Pattern, Threads threads, Suffix, the destination folder,
  /// and (with Format >= 0) that format entry in single precision; then clicks to the end. The
  /// list of an earlier run is cleared first.
  void AnswerWizard(const std::string& Pattern, int Threads, const char* Suffix, const std::string& Dir, int Format) {
    FAnswer.reset();  // the old answer restores its predecessor first
    // Runs only when the wizard opens, after this function has returned, hence the copies of the
    // arguments. The suffix is copied as a bare pointer, so callers must pass text that lives on,
    // such as a literal.
    FAnswer = std::make_unique<test::TModalAnswer>([=, this](QDialog&) {
      QTest::mouseClick(test::FindControl<QPushButton>(&Options, "ClearButton"), Qt::LeftButton);
      if (!Pattern.empty()) {
        test::TypeInto(&Options, "SourceFilterEdit", Pattern.c_str());
        QTest::mouseClick(test::FindControl<QPushButton>(&Options, "AddButton"), Qt::LeftButton);
      }
      test::TypeInto(&Options, "ThreadCountEdit", std::to_string(Threads).c_str());
      // One click per page, with the page looked up anew each time. The limit of 12 ends the loop
      // if a page refuses to move on, where waiting for the form to close would hang the test.
      for (int i = 0; i < 12 && Options.isVisible(); ++i) {
        const std::string page = Options.PageControl()->currentWidget()->objectName().toStdString();
        if (page == "ConversionTab" && Format >= 0) {
          // Both boxes are unticked before the lists are used, so that format and precision come
          // from the entries picked below and not from each source file.
          test::FindControl<QCheckBox>(&Options, "MatchSourceFormatBox")->setChecked(false);
          test::FindControl<QCheckBox>(&Options, "MatchSourcePrecisionBox")->setChecked(false);
          test::PickItem(&Options, "FileFormatBox", Format);
          test::PickItem(&Options, "PrecisionBox", Options.PrecisionBox()->findText("32bit single"));
        }
        if (page == "DestinationTab") {
          test::TypeInto(&Options, "RCEdit", Suffix);
          test::FindControl<QLineEdit>(&Options, "DstDirEdit")->setText(QString::fromStdString(Dir));
        }
        QTest::mouseClick(Options.NextButton(), Qt::LeftButton);
      }
    });
  }
  /// Processes events until the batch has ended (a minute at most).
  bool WaitForBatch(int Ms = 60000) {
    // The batch advances by timer ticks, and these arrive only while events are processed; merely
    // sleeping here would never finish it. On a timeout the function returns false and leaves the
    // batch running, so callers have to check the result.
    QElapsedTimer t;
    t.start();
    while (Holder.FileProcessingRunning() && t.elapsed() < Ms) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(2);
    }
    return !Holder.FileProcessingRunning();
  }
  std::string LastMessage() const { return Messages.Requests.empty() ? "" : Messages.Requests.back().Text; }

  test::TTempHome Home;
  test::TTempFolder Src, Out;
  TFileAnalyzerAppState State;
  TFileProcessOptionsForm Options;
  TProcessing Holder;
  std::unique_ptr<test::TModalAnswer> FAnswer;
};

// Follows the samples through two conversions, 16-bit WAV to single precision and back. A float
// holds every 16-bit integer exactly, so the comparisons ask for equality and need no tolerance.
TEST_F(BatchDriver, ThreeWavsConvertOnThreeThreadsFromOneTickAndKeepEverySample) {
  const char* names[] = {"mono16", "stereo16", "tone44"};
  for (const char* n : names) fs::copy_file(Fixture(std::string(n) + ".wav"), Src.Path / (std::string(n) + ".wav"));
  AnswerWizard((Src.Path / "*.wav").string(), 3, "_CNV", Out.Path.string(), 0);
  std::vector<std::string> done;  // what the main form hears at each file's clean-up
  Holder.SetOnFileProcessed([&](TObject* Sender, TKalProgressEvent Phase) {
    if (Phase == peCleanUp) done.push_back(static_cast<TFileProcessor*>(Sender)->GetDestinationFileName());
  });
  Holder.StartFileProcessing(TFileConvert::StaticClass(), fpBatch);
  ASSERT_TRUE(Holder.FileProcessingRunning());
  ASSERT_EQ(Holder.Processors().size(), 3u);
  // One tick starts all three, one per processor.
  Holder.FileProcessingTimerTimer();
  EXPECT_EQ(Holder.FilesStarted(), 3);
  for (const auto& p : Holder.Processors()) EXPECT_FALSE(p->IsIdle());
  EXPECT_TRUE(Holder.FileProcessingTimer().Enabled());
  ASSERT_TRUE(WaitForBatch());
  EXPECT_EQ(LastMessage(), "Processing has finished.");
  EXPECT_TRUE(Holder.Processors().empty() || !Holder.Processors()[0]) << "the pool goes with the batch";
  // Three threads may finish in any order, so the names are sorted before they are compared.
  std::sort(done.begin(), done.end());
  EXPECT_EQ(done, (std::vector<std::string>{(Out.Path / "mono16_CNV.dat").string(), (Out.Path / "stereo16_CNV.dat").string(),
                                            (Out.Path / "tone44_CNV.dat").string()}));
  // The callback refers to a local list, while the holder belongs to the fixture and outlives the
  // test body. Taking it away also keeps the second batch from adding names.
  Holder.SetOnFileProcessed(nullptr);
  for (const char* n : names) {
    int channels = 0;
    const std::vector<float> out = ReadAll(Out.Path / (std::string(n) + "_CNV.dat"), &channels);
    const std::vector<int16_t> raw = RawSamples(std::string(n) + ".s16");
    ASSERT_EQ(out.size(), raw.size()) << n;
    for (size_t i = 0; i < raw.size(); ++i) ASSERT_EQ(out[i], float(raw[i])) << n << " value " << i;
  }
  // Back from ".dat" to 16-bit WAV on one thread: one file per tick.
  FAnswer.reset();
  FAnswer = std::make_unique<test::TModalAnswer>([this, pattern = (Out.Path / "*.dat").string()](QDialog&) {
    test::TypeInto(&Options, "SourceFilterEdit", pattern.c_str());
    QTest::mouseClick(test::FindControl<QPushButton>(&Options, "AddButton"), Qt::LeftButton);
    test::TypeInto(&Options, "ThreadCountEdit", "1");
    for (int i = 0; i < 12 && Options.isVisible(); ++i) {
      const std::string page = Options.PageControl()->currentWidget()->objectName().toStdString();
      if (page == "ConversionTab") {
        test::FindControl<QCheckBox>(&Options, "MatchSourceFormatBox")->setChecked(false);
        test::FindControl<QCheckBox>(&Options, "MatchSourcePrecisionBox")->setChecked(false);
        test::PickItem(&Options, "FileFormatBox", 3);
        test::PickItem(&Options, "PrecisionBox", 3);  // "16bit integer"
      }
      if (page == "DestinationTab") test::TypeInto(&Options, "RCEdit", "_W");
      QTest::mouseClick(Options.NextButton(), Qt::LeftButton);
    }
  });
  Holder.StartFileProcessing(TFileConvert::StaticClass(), fpBatch);
  Holder.FileProcessingTimerTimer();
  // With a single processor one tick can start no more than one file, although several are
  // waiting; the others follow from the ticks inside WaitForBatch.
  EXPECT_EQ(Holder.FilesStarted(), 1);
  ASSERT_TRUE(WaitForBatch());
  for (const char* n : names) {
    // Each conversion adds its suffix to the name it was given: "mono16" became "mono16_CNV" and
    // now "mono16_CNV_W".
    const std::vector<float> back = ReadAll(Out.Path / (std::string(n) + "_CNV_W.wav"));
    const std::vector<int16_t> raw = RawSamples(std::string(n) + ".s16");
    ASSERT_EQ(back.size(), raw.size()) << n;
    for (size_t i = 0; i < raw.size(); ++i) ASSERT_EQ(back[i], float(raw[i])) << n << " value " << i;
  }
}

// Names are asked for directly, without running a batch. The source file itself is never created,
// as the name is worked out from its path; what counts are the two files placed in the way.
TEST_F(BatchDriver, DestinationNamesNeverTakeAnExistingFileOrOneGivenToAnotherFile) {
  AnswerWizard("", 1, "", "", -1);
  TFileProcessingSettings& s = *State.FileProcessing();
  const std::string src = (Src.Path / "run1.wav").string();
  std::ofstream(Src.Path / "run1_DF.dat") << "kept";
  std::ofstream(Out.Path / "run1.dat") << "kept";
  // The rows depend on their order: the second repeats the first and gets another number only
  // because the first name has already been given out. Where MatchFormat is set, the extension is
  // that of the source.
  struct TCase {
    const char* Suffix;
    std::string Dir;
    TFileFormat Format;
    bool MatchFormat;
    std::string Expected;
  } cases[] = {
      {"_DF", "", ffDat, false, (Src.Path / "run1_DF0.dat").string()},  // run1_DF.dat exists
      {"_DF", "", ffDat, false, (Src.Path / "run1_DF1.dat").string()},  // run1_DF0.dat was given out
      {"_DF", "", ffWav, true, (Src.Path / "run1_DF.wav").string()},
      {"_RC", Out.Path.string(), ffWav, false, (Out.Path / "run1_RC.wav").string()},  // folder without '/'
      {"", Out.Path.string() + "/", ffDat, false, (Out.Path / "run10.dat").string()},  // run1.dat exists
      {"", "", ffDat, false, ""},  // nowhere to go: the processor refuses the empty name
  };
  for (const TCase& c : cases) {
    s.SetDestinationFile(c.Suffix);
    s.SetDestinationDir(c.Dir);
    s.SetFileFormat(c.Format);
    s.SetSourceFileFormat(c.MatchFormat);
    EXPECT_EQ(Holder.MakeDestinationName(src), c.Expected) << c.Suffix << " in '" << c.Dir << "'";
  }
  // Multiplexer and generator: the settings' name in the folder (the work folder without one).
  s.SetDestinationFile("aFileName");
  s.SetFileFormat(ffWav);
  s.SetDestinationDir(Out.Path.string());
  EXPECT_EQ(Holder.MakeCombinedDestinationName(), (Out.Path / "aFileName.wav").string());
  // Now the plain name is taken on disk as well, so the next request has to move on to
  // "aFileName0".
  std::ofstream(Out.Path / "aFileName.wav") << "kept";
  EXPECT_EQ(Holder.MakeCombinedDestinationName(), (Out.Path / "aFileName0.wav").string());
  s.SetDestinationDir("");
  EXPECT_EQ(Holder.MakeCombinedDestinationName(), State.WorkPath() + "aFileName.wav");
  // Still the 4 bytes of "kept": working out a name must not open or empty the file it steers
  // around.
  EXPECT_EQ(test::ReadBytes(Src.Path / "run1_DF.dat").size(), 4u);
}

// An empty destination folder puts the output beside its source, where the old result is in the
// way. The pattern takes WAV files only, so that old ".dat" file is not picked up as a source.
TEST_F(BatchDriver, AnExistingOutputMakesANumberedOneAndStaysAsItWas) {
  fs::copy_file(Fixture("mono16.wav"), Src.Path / "run1.wav");
  std::ofstream(Src.Path / "run1_DF.dat") << "an earlier result";
  AnswerWizard((Src.Path / "*.wav").string(), 2, "_DF", "", 0);
  Holder.StartFileProcessing(TFileConvert::StaticClass(), fpBatch);
  ASSERT_TRUE(WaitForBatch());
  EXPECT_EQ(LastMessage(), "Processing has finished.");
  EXPECT_EQ(test::ReadBytes(Src.Path / "run1_DF.dat").size(), std::string("an earlier result").size());
  EXPECT_EQ(ReadAll(Src.Path / "run1_DF0.dat").size(), 4000u);
}

// Three files fail for different reasons between two that succeed, which shows that a failure ends
// neither the batch nor the work of the processor that met it.
TEST_F(BatchDriver, FilesThatFailReachTheEndReportAndTheOthersComplete) {
  fs::copy_file(Fixture("mono16.wav"), Src.Path / "a_good.wav");
  fs::copy_file(Fixture("tone44.wav"), Src.Path / "e_good.wav");
  std::ofstream(Src.Path / "b_damaged.wav") << "RIFF....not a wave file at all";
  std::ofstream(Src.Path / "c_unknown.xyz") << "1 2 3";
  WriteWav16(Src.Path / "d_large.wav", 200000);  // 800 kB as single precision
  // A file-size limit stands in for a full disk: the large output cannot be written.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // 131072 bytes lie between the outputs: the good files need about 16000 and 17640 bytes of
  // samples, the large one 800000. Only the soft limit is lowered, so it can be raised again
  // without special rights. The large source had to be written before this.
  small.rlim_cur = 128 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  AnswerWizard((Src.Path / "*.*").string(), 2, "_CNV", Out.Path.string(), 0);
  Holder.StartFileProcessing(TFileConvert::StaticClass(), fpBatch);
  const bool ended = WaitForBatch();
  // The limit holds for the whole process, so it is lifted before the first ASSERT that could
  // leave the test.
  setrlimit(RLIMIT_FSIZE, &old);
  ASSERT_TRUE(ended);
  ASSERT_FALSE(Messages.Requests.empty());
  const TMessageRequest& r = Messages.Requests.back();
  EXPECT_EQ(r.DlgType, mtWarning);
  // A search from the end that may only match at position 0 is a test for how the text begins; the
  // list of failed files follows after it.
  EXPECT_EQ(r.Text.rfind("Processing has finished.", 0), 0u) << r.Text;
  for (const char* failed : {"b_damaged.wav: ", "c_unknown.xyz: ", "d_large.wav: "})
    EXPECT_NE(r.Text.find((Src.Path / failed).string()), std::string::npos) << failed << " in\n" << r.Text;
  EXPECT_EQ(Holder.RunErrors().Count(), 3) << r.Text;
  EXPECT_EQ(r.Text.find(": : "), std::string::npos) << "each reason is told once, plainly:\n" << r.Text;
  EXPECT_FALSE(fs::exists(Out.Path / "d_large_CNV.dat")) << "no cut-off output is left behind";
  EXPECT_EQ(ReadAll(Out.Path / "a_good_CNV.dat").size(), 4000u);
  EXPECT_EQ(ReadAll(Out.Path / "e_good_CNV.dat").size(), 4410u);
}

// One processor makes the state at the moment of cancelling known: once the second file has
// started, the first is finished and the third has not begun. The files are large, 12 MB of output
// each, so that the second is still being written then.
TEST_F(BatchDriver, CancellingKeepsFinishedOutputsWholeRemovesThePartialOneAndSaysWhich) {
  for (const char* n : {"f1.wav", "f2.wav", "f3.wav"}) WriteWav16(Src.Path / n, 3000000);
  AnswerWizard((Src.Path / "*.wav").string(), 1, "_CNV", Out.Path.string(), 0);
  Holder.StartFileProcessing(TFileConvert::StaticClass(), fpBatch);
  QElapsedTimer t;
  t.start();
  while (Holder.FilesStarted() < 2 && t.elapsed() < 120000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_EQ(Holder.FilesStarted(), 2);
  ASSERT_FALSE(Holder.Processors()[0]->IsIdle()) << "the second file is being written";
  Holder.CancelAll();  // Esc on the main form
  EXPECT_FALSE(Holder.FileProcessingRunning());
  EXPECT_EQ(ReadAll(Out.Path / "f1_CNV.dat").size(), 3000000u) << "finished and whole";
  EXPECT_FALSE(fs::exists(Out.Path / "f2_CNV.dat")) << "the partial output is gone";
  EXPECT_FALSE(fs::exists(Out.Path / "f3_CNV.dat"));
  const std::string report = LastMessage();
  EXPECT_EQ(report.rfind("Processing has finished.", 0), 0u);
  // The report names the interrupted file and also the one that was never started, so the user can
  // see everything that still has to be done.
  EXPECT_NE(report.find((Src.Path / "f2.wav").string()), std::string::npos) << report;
  EXPECT_NE(report.find((Src.Path / "f3.wav").string()), std::string::npos) << report;
  EXPECT_EQ(report.find((Src.Path / "f1.wav").string()), std::string::npos) << report;
}

TEST_F(BatchDriver, StartRulesEmptyListSecondStartAndCancelledWizard) {
  TKalPositionPanel panel;
  // The holder keeps only a pointer to this local panel and outlives it, which is why it is set to
  // null again at the end of the test.
  Holder.SetProgressPanel(&panel);
  // A cancelled wizard starts nothing and leaves the panel alone.
  panel.SetCaption("untouched");
  FAnswer.reset();
  FAnswer = std::make_unique<test::TModalAnswer>([](QDialog& D) { QTest::keyClick(&D, Qt::Key_Escape); });
  Holder.StartFileProcessing(TFileConvert::StaticClass(), fpBatch);
  EXPECT_FALSE(Holder.FileProcessingRunning());
  EXPECT_EQ(panel.Caption(), "untouched");
  // No files: the first tick ends the batch.
  AnswerWizard("", 2, "_CNV", Out.Path.string(), 0);
  Holder.StartFileProcessing(TFileConvert::StaticClass(), fpBatch);
  ASSERT_TRUE(Holder.FileProcessingRunning());
  // An empty list must still give a sensible figure, although there is no number of files to
  // divide by.
  EXPECT_EQ(panel.Caption(), "Progress 0%");
  // EXPECT_THROW looks only at the type of the exception. The inner try checks the text as well
  // and throws the exception on for the outer check.
  EXPECT_THROW(
      try { Holder.StartFileProcessing(TFileConvert::StaticClass(), fpBatch); } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Background file processing is already running!");
        throw;
      },
      Exception);
  Holder.FileProcessingTimerTimer();
  EXPECT_FALSE(Holder.FileProcessingRunning());
  EXPECT_FALSE(Holder.FileProcessingTimer().Enabled());
  EXPECT_EQ(LastMessage(), "Processing has finished.");
  Holder.SetProgressPanel(nullptr);
}


// These kinds combine their sources or have none, so the text typed as a suffix serves as the
// whole name. It stays the same for all three batches, and as "aFileName.wav" is already taken,
// they end up with the numbers 0, 1 and 2.
TEST_F(BatchDriver, MultiplexConcatenationAndGeneratorWriteOneFileUnderTheSettingsName) {
  // Two mono WAVs of 4000 samples become one stereo WAV, channel by channel.
  fs::copy_file(Fixture("mono16.wav"), Src.Path / "a.wav");
  fs::copy_file(Fixture("f32.wav"), Src.Path / "b.wav");  // the same samples / 32768, as floats
  std::ofstream(Out.Path / "aFileName.wav") << "kept";
  AnswerWizard((Src.Path / "*.wav").string(), 2, "aFileName", Out.Path.string(), 3);
  Holder.StartFileProcessing(TFileMultiplex::StaticClass(), fpBatch);
  ASSERT_TRUE(WaitForBatch());
  EXPECT_EQ(LastMessage(), "Processing has finished.");
  int channels = 0;
  const std::vector<float> both = ReadAll(Out.Path / "aFileName0.wav", &channels);
  ASSERT_EQ(channels, 2);
  const std::vector<float> a = ReadAll(Src.Path / "a.wav"), b = ReadAll(Src.Path / "b.wav");
  ASSERT_EQ(both.size(), a.size() + b.size());
  // Interleaved stereo: sample i of the first file stands at 2i and that of the second at 2i + 1.
  // For i = 3 these are the places 6 and 7.
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(both[2 * i], a[i]) << i;
    ASSERT_EQ(both[2 * i + 1], b[i]) << i;
  }
  // Concatenation starts without the wizard and joins the same list one file after the other.
  Holder.StartFileProcessing(TFileConcatenate::StaticClass(), fpBatch);
  ASSERT_TRUE(WaitForBatch());
  EXPECT_EQ(LastMessage(), "Processing has finished.");
  const std::vector<float> joined = ReadAll(Out.Path / "aFileName1.wav", &channels);
  ASSERT_EQ(channels, 1);
  ASSERT_EQ(joined.size(), a.size() + b.size());
  // The two halves are compared separately: the first file has to fill the places from 0 and the
  // second those from a.size(), so a swapped order would be noticed.
  EXPECT_TRUE(std::equal(a.begin(), a.end(), joined.begin()));
  EXPECT_TRUE(std::equal(b.begin(), b.end(), joined.begin() + std::ptrdiff_t(a.size())));
  // The generator has no source: 10000 samples under the same name, numbered on.
  FAnswer.reset();
  FAnswer = std::make_unique<test::TModalAnswer>([this](QDialog&) {
    test::TypeInto(&Options, "SampleCountEdit", "10000");
    // Neither format nor name is set here; the ".wav" ending and "aFileName" expected below are
    // those chosen for the multiplexer.
    for (int i = 0; i < 6 && Options.isVisible(); ++i) {
      if (Options.PageControl()->currentWidget()->objectName() == "DestinationTab")
        test::FindControl<QLineEdit>(&Options, "DstDirEdit")->setText(QString::fromStdString(Out.Path.string()));
      QTest::mouseClick(Options.NextButton(), Qt::LeftButton);
    }
  });
  Holder.StartFileProcessing(TFileSignalGenerator::StaticClass(), fpBatch);
  ASSERT_TRUE(WaitForBatch());
  EXPECT_EQ(LastMessage(), "Processing has finished.");
  EXPECT_EQ(ReadAll(Out.Path / "aFileName2.wav").size(), 10000u);
}

TEST_F(BatchDriver, PanelShowsOneFilesOwnProgressOrTheShareOfStartedFiles) {
  for (const char* n : {"f1.wav", "f2.wav", "f3.wav"}) WriteWav16(Src.Path / n, 100000);
  TKalPositionPanel panel;
  Holder.SetProgressPanel(&panel);
  AnswerWizard((Src.Path / "*.wav").string(), 2, "_CNV", Out.Path.string(), 0);
  Holder.StartFileProcessing(TFileConvert::StaticClass(), fpBatch);
  Holder.FileProcessingTimerTimer();
  EXPECT_EQ(Holder.FilesStarted(), 2);
  // The share counts files started, not finished: 2 of 3 is 66.7 %, shown as 67, even though
  // neither has to be complete yet.
  EXPECT_EQ(panel.Caption(), "Progress 67%");
  EXPECT_EQ(Holder.Processors()[0]->ProgressPanel(), nullptr) << "several files: the share of started files";
  ASSERT_TRUE(WaitForBatch());
  // Two threads are asked for again, so it is the single file in the list, not the number of
  // processors, that hands the panel to the processor.
  AnswerWizard((Src.Path / "f1.wav").string(), 2, "_ONE", Out.Path.string(), 0);
  Holder.StartFileProcessing(TFileConvert::StaticClass(), fpBatch);
  Holder.FileProcessingTimerTimer();
  EXPECT_EQ(Holder.Processors()[0]->ProgressPanel(), &panel) << "one file: its own percentage";
  ASSERT_TRUE(WaitForBatch());
  Holder.SetProgressPanel(nullptr);
}

}  // namespace
}  // namespace kalvo
