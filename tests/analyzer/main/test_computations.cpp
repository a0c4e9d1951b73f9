// What the main form starts and what it does with the results: every processing action through
// its real QAction to the batch kind and mode it starts, the output of a Processing-menu run put
// back into the processed slot or into the lowest free slot, "Compute..." in the views that
// compute, the selection's duration handed to the window parameters, and the user guide.
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <thread>

#include "analyzer/batch/FileProcessor.h"
#include "analyzer/batch/FileProcessorKinds.h"
#include "analyzer/common/AboutForm.h"
#include "analyzer/dialogs/FileProcessOptions.h"
#include "analyzer/dialogs/ProcessingSettingsForm.h"
#include "analyzer/dialogs/TimeFrequencyOptionsForm.h"
#include "analyzer/holders/Processing.h"
#include "analyzer/views/SignalGeneratorUnitForm.h"
#include "analyzer/views/SimpleDigitalFilterForm.h"
#include "analyzer/views/TimeFrequencyChartsForm.h"
#include "visual/chart/Chart.h"
#include "visual/chart/series/GridSeries.h"
#include "platform/qt/OpenDocument.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/qt/UserFolders.h"
#include "signal/processing/Generator.h"
#include "signal/processing/SignalFilter.h"
#include "signal/analysis/TimeFrequency.h"
#include "signalio/SignalRead.h"
#include "tests/analyzer/DialogAnswers.h"
#include "tests/analyzer/MainFormFixture.h"
#include "tests/visual/FormsFixture.h"

namespace kalvo {
namespace {

namespace fs = std::filesystem;

/// Every value of a signal file, channels interleaved.
std::vector<float> ReadAll(const std::string& File) {
  TSignalRead r(nullptr);
  r.SetFileName(File);
  r.OpenFile();
  r.SetLength(static_cast<int>(r.RecordLength() * r.ChannelCount()));
  r.SetRecordPosition(0);
  return std::vector<float>(r.Data()->Values(), r.Data()->Values() + r.Data()->Length());
}

class ComputationsTest : public test::TMainFormTest {
protected:
  void SetUp() override {
    TMainFormTest::SetUp();
    // The batch timer runs on the message queue, as in the program.
    InstallQtMessagePump();
    Form = Start();
  }
  void TearDown() override {
    if (Form->Processing().FileProcessingRunning()) Form->Processing().CancelFileProcessing();
    Form->close();
    Form.reset();
    RemoveQtMessagePump();
    TMainFormTest::TearDown();
  }
  /// A sox-made WAV of 0.25 s at 8 kHz: a 440 Hz sine of amplitude Amplitude on Offset.
  std::string MakeWav(const std::string& Name, double Amplitude, double Offset, int Channels = 1) {
    const std::string f = (Home.Dir.Path / Name).string();
    Sox("-n -r 8000 -c " + std::to_string(Channels) + " -b 16 '" + f + "' synth 0.25 sine 440 vol " +
        std::to_string(Amplitude) + " dcshift " + std::to_string(Offset));
    return f;
  }
  /// Clicks the slot list's row that shows Slot.
  void ClickSlot(int Slot) {
    QTreeWidget* list = Form->SlotListView();
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
      QTreeWidgetItem* row = list->topLevelItem(r);
      if (row->data(0, Qt::UserRole).toInt() != Slot) continue;
      QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(row).center());
      return;
    }
    FAIL() << "no row shows slot " << Slot;
  }
  /// Works the wizard: on the output page choose item Destination (-1: leave it), then " >> " to
  /// the end. Titles receives the wizard's caption.
  test::TModalAnswer AnswerWizard(int Destination, std::vector<std::string>* Titles = nullptr) {
    return test::TModalAnswer([=, this](QDialog& D) {
      auto& w = Form->FileProcessOptionsForm();
      if (&D != &w) return;
      if (Titles) Titles->push_back(w.windowTitle().toStdString());
      for (int i = 0; i < 20 && w.isVisible(); ++i) {
        if (Destination >= 0 && w.PageControl()->currentWidget()->objectName() == "NewOpenTab")
          QTest::mouseClick(w.findChild<QWidget*>("NewOpenGroup")->findChildren<QRadioButton*>().at(Destination),
                            Qt::LeftButton);
        QTest::mouseClick(w.NextButton(), Qt::LeftButton);
      }
    });
  }
  bool WaitForBatch() {
    return QTest::qWaitFor([&] { return !Form->Processing().FileProcessingRunning(); }, 60000);
  }
  TSlotItem* Slot(int I) const { return AppState->SlotList()->Items(I); }
  /// "Compute..." in a spectrogram view with frames of Frame samples; returns when the run ended.
  void ComputeSpectrogram(int Frame) {
    Form->UpdateActions();
    Slot(0)->SetFrameLength(Frame);
    TSpectrogramOptionsForm& d = Form->SpectrogramOptionsForm();
    test::TModalAnswer answer([&](QDialog&) { QTest::mouseClick(d.OkButton(), Qt::LeftButton); });
    Form->Actions()["NavAverageSpectrumAction"]->trigger();
    Form->SpectrogramProcessing().ComputeSpectrogramThread().WaitFor();
  }

  std::unique_ptr<TOscilanForm> Form;
};

TEST_F(ComputationsTest, EveryProcessingActionStartsItsKindInItsMode) {
  // The processing actions as the user knows them: the menu item and the batch it runs.
  struct Case {
    const char* Action;
    const char* Kind;
    TProcessMode Mode;
  };
  const Case cases[] = {
      {"DigitalFilterAction", "TFileDigitalFilter", fpIDE},
      {"CrossCorrAction", "TFileCrossCorrelation", fpIDE},
      {"BandFlipAction", "TFileBandFlipper", fpIDE},
      {"NormalizeAction", "TFileNormalize", fpIDE},
      {"FunctionAction", "TFileFunction", fpIDE},
      {"IntDiffAction", "TFileIntDiff", fpIDE},
      {"CopyAction", "TFileSignalCut", fpIDE},
      {"RateConvertAction", "TFileRateConverter", fpIDE},
      {"DemodulatorAction", "TFileDemodulator", fpIDE},
      {"ModulatorAction", "TFileModulator", fpIDE},
      {"NarrowBandpassAction", "TFileNarrowBandpass", fpIDE},
      {"SignalGeneratorAction", "TFileSignalGenerator", fpIDE},
      {"FileDemultiplexAction", "TFileDemultiplex", fpBatch},
      {"FileMultiplexAction", "TFileMultiplex", fpBatch},
      {"FileDigitalFilterAction", "TFileDigitalFilter", fpBatch},
      {"FileCrossCorrAction", "TFileCrossCorrelation", fpBatch},
      {"FileSignalGeneratorAction", "TFileSignalGenerator", fpBatch},
      {"FileNormalizeAction", "TFileNormalize", fpBatch},
      {"FileFunctionAction", "TFileFunction", fpBatch},
      {"FileIntDiffAction", "TFileIntDiff", fpBatch},
      {"FileRateConvertAction", "TFileRateConverter", fpBatch},
      {"FileDemodulatorAction", "TFileDemodulator", fpBatch},
      {"FileModulatorAction", "TFileModulator", fpBatch},
      {"FileNarrowBandpassAction", "TFileNarrowBandpass", fpBatch},
      {"FileConvertFileAction", "TFileConvert", fpBatch},
      {"FileCopyAction", "TFileSignalCut", fpBatch},
      {"FileConcatenateAction", "TFileConcatenate", fpBatch},
      {"FileBandFlipAction", "TFileBandFlipper", fpBatch},
      {"ScaleAction", "TFileScale", fpBatch},
      {"FileScaleAction", "TFileScale", fpBatch},
  };
  // The correlation kernel: a file.
  AppState->FileProcessing()->SetCrossCorrKernel(0);
  AppState->FileProcessing()->SetCrossCorrFile(MakeWav("kernel.wav", 0.5, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Action);
    // The Processing menu works while sections are selected, the generator in its own view.
    const bool generator = std::string(c.Action) == "SignalGeneratorAction";
    Form->SetViewMode(generator ? vmSignalGenerator : vmTimeSignal);
    Form->SetNavigationMode(generator ? 0 : 1);
    Form->UpdateActions();
    // The mode the batch settings held before: the other one.
    AppState->FileProcessing()->SetProcessMode(c.Mode == fpIDE ? fpBatch : fpIDE);
    std::vector<std::string> titles;
    {
      test::TModalAnswer answer = AnswerWizard(-1, &titles);
      Form->Actions()[c.Action]->trigger();
    }
    TProcessing& p = Form->Processing();
    ASSERT_TRUE(p.FileProcessingRunning()) << "wizard " << (titles.empty() ? "not shown" : titles[0]);
    ASSERT_FALSE(p.Processors().empty());
    EXPECT_EQ(p.Processors()[0]->ClassType().ClassName(), c.Kind);
    EXPECT_EQ(AppState->FileProcessing()->ProcessMode(), c.Mode);
    // The concatenation alone starts without the wizard.
    EXPECT_EQ(titles.size(), std::string(c.Kind) == "TFileConcatenate" ? 0u : 1u);
    p.CancelFileProcessing();
  }
  // A second batch while one runs changes nothing.
  Form->SetNavigationMode(1);
  Form->UpdateActions();
  {
    test::TModalAnswer answer = AnswerWizard(-1);
    Form->Actions()["FileConvertFileAction"]->trigger();
    ASSERT_TRUE(Form->Processing().FileProcessingRunning());
    Messages.clear();
    Form->Actions()["NormalizeAction"]->trigger();
  }
  EXPECT_EQ(Messages, std::vector<std::string>{kBatchAlreadyRunning});
  EXPECT_EQ(Form->Processing().Processors()[0]->ClassType().ClassName(), "TFileConvert");
  EXPECT_EQ(AppState->FileProcessing()->ProcessMode(), fpBatch);
}

TEST_F(ComputationsTest, TheDesignerViewFiltersWithItsTapsAndTheGeneratorViewGeneratesItsSignals) {
  ASSERT_TRUE(Form->OpenFileInFreeSlot(MakeWav("f.wav", 0.5, 0)));
  TFileProcessOptionsForm& w = Form->FileProcessOptionsForm();
  TSignalFilter& filter = *w.SignalFilter();
  // The user's batch filter: designed by its parameters.
  filter.SetExternalTaps(false);
  filter.SetResponse(rstUnit);
  const std::vector<float> userTaps{0.25f, 0.5f, 0.25f};
  filter.Taps()->SetLength(3);
  std::copy(userTaps.begin(), userTaps.end(), filter.Taps()->Values());
  auto taps = [](const TVec& V) { return std::vector<float>(V.Values(), V.Values() + V.Length()); };
  auto run = [&](const char* Action, std::vector<std::string>* Pages) {
    test::TModalAnswer answer([&](QDialog&) {
      for (int i = 0; i < 20 && w.isVisible(); ++i) {
        Pages->push_back(w.PageControl()->currentWidget()->objectName().toStdString());
        QTest::mouseClick(w.NextButton(), Qt::LeftButton);
      }
    });
    Form->UpdateActions();
    Form->Actions()[Action]->trigger();
    ASSERT_TRUE(Form->Processing().FileProcessingRunning()) << Action;
    Form->Processing().CancelFileProcessing();
  };
  auto has = [](const std::vector<std::string>& Pages, const char* Page) {
    return std::find(Pages.begin(), Pages.end(), Page) != Pages.end();
  };

  // In the designer's view the designed taps are filtered with, and the wizard skips the filter page.
  Form->SetViewMode(vmSimpleFilter);
  Form->SetNavigationMode(1);
  std::vector<std::string> pages;
  run("DigitalFilterAction", &pages);
  const TVec& designed = *Form->SimpleDigitalFilterForm().FilterImpulse()->Data();
  ASSERT_GT(designed.Length(), 3);
  EXPECT_EQ(taps(*filter.Taps()), taps(designed));
  EXPECT_TRUE(filter.ExternalTaps());
  EXPECT_EQ(filter.Response(), rstFIR);
  EXPECT_FALSE(has(pages, "DigitalFilterTab"));
  // The batch filter afterwards is the user's own again, with its page.
  pages.clear();
  run("FileDigitalFilterAction", &pages);
  EXPECT_EQ(taps(*filter.Taps()), userTaps);
  EXPECT_FALSE(filter.ExternalTaps());
  EXPECT_EQ(filter.Response(), rstUnit);
  EXPECT_TRUE(has(pages, "DigitalFilterTab"));

  // The generator view's generators, at their sampling frequency.
  Form->SetViewMode(vmSignalGenerator);
  TSignalGeneratorList& view = *Form->SignalGeneratorUnitForm().SignalGenerators();
  ASSERT_GT(view.GetCount(), 0);
  view.GetItems(0)->SetSamplingFrequency(22050);
  pages.clear();
  run("SignalGeneratorAction", &pages);
  EXPECT_EQ(AppState->FileProcessing()->GeneratorSamplingFrequency(), 22050.0f);
  EXPECT_TRUE(w.UseViewGenerators());
  EXPECT_EQ(w.SignalGenerators()->GetCount(), view.GetCount());
  EXPECT_EQ(w.SignalGenerators()->GetItems(0)->SamplingFrequency(), 22050.0f);
  pages.clear();
  run("FileSignalGeneratorAction", &pages);
  EXPECT_FALSE(w.UseViewGenerators());
  EXPECT_EQ(w.SignalGenerators()->GetCount(), 1);
}

// The cross-correlation's kernel is no filter design: a digital filter run after a
// cross-correlation filters with the user's filter (here the unit response, which gives the
// source back), and the next cross-correlation again correlates with the kernel.
TEST_F(ComputationsTest, AFilterRunAfterACrossCorrelationFiltersWithTheUsersDesign) {
  ASSERT_TRUE(Form->OpenFileInFreeSlot(MakeWav("f.wav", 0.5, 0)));
  TSignalFilter& user = *Form->FileProcessOptionsForm().SignalFilter();
  user.SetExternalTaps(false);
  user.SetResponse(rstUnit);
  AppState->FileProcessing()->SetCrossCorrKernel(0);
  AppState->FileProcessing()->SetCrossCorrFile(MakeWav("kernel.wav", 0.3, 0));
  const std::vector<float> source = ReadAll(Slot(0)->FileName());
  // Each run on slot 0 opens its output in the lowest free slot: 1, 2, 3.
  const char* runs[] = {"CrossCorrAction", "DigitalFilterAction", "CrossCorrAction"};
  for (const char* action : runs) {
    SCOPED_TRACE(action);
    ClickSlot(0);
    Form->SetNavigationMode(1);
    Form->UpdateActions();
    {
      test::TModalAnswer answer = AnswerWizard(1);
      Form->Actions()[action]->trigger();
    }
    ASSERT_TRUE(WaitForBatch());
  }
  for (int s = 1; s <= 3; ++s) ASSERT_FALSE(Slot(s)->FileName().empty()) << s;
  const std::vector<float> correlated = ReadAll(Slot(1)->FileName()), filtered = ReadAll(Slot(2)->FileName());
  ASSERT_EQ(filtered.size(), source.size());
  for (size_t i = 0; i < source.size(); ++i) ASSERT_NEAR(filtered[i], source[i], 1e-4) << i;
  EXPECT_EQ(ReadAll(Slot(3)->FileName()), correlated);
  double diff = 0;
  for (size_t i = 0; i < std::min(correlated.size(), source.size()); ++i) diff = std::max(diff, double(std::abs(correlated[i] - source[i])));
  EXPECT_GT(diff, 0.01) << "the correlation is no copy";
}

TEST_F(ComputationsTest, ANormalizedSlotOpensInTheSameSlotOrInTheLowestFreeOne) {
  // Four files; slot 1 is freed, so that the lowest free slot lies between taken ones.
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(Form->OpenFileInFreeSlot(MakeWav(std::string(1, char('a' + i)) + ".wav", 0.2 + 0.1 * i, 0.3)));
  Slot(1)->Clear();
  Form->RefreshSlots();
  const std::vector<float> source = ReadAll(Slot(2)->FileName());
  const double mean = std::accumulate(source.begin(), source.end(), 0.0) / double(source.size());
  ASSERT_GT(mean, 0.25) << "the source carries its offset";
  const fs::path work = AppState->WorkPath();

  struct Case {
    int Destination;
    int Slot;  ///< where the output shows
  };
  for (const Case c : {Case{0, 2}, Case{1, 1}}) {
    SCOPED_TRACE(c.Destination);
    ClickSlot(2);
    Form->SetNavigationMode(1);
    Form->UpdateActions();
    // Section selection may narrow the slot's selection: the whole file is processed here.
    Slot(2)->SetSelectionStart(0);
    Slot(2)->SetSelectionStop(-1);
    {
      test::TModalAnswer answer = AnswerWizard(c.Destination);
      Form->Actions()["NormalizeAction"]->trigger();
    }
    ASSERT_TRUE(WaitForBatch());
    const fs::path output(Slot(c.Slot)->FileName());
    EXPECT_TRUE(fs::equivalent(output.parent_path(), work)) << output;
    EXPECT_EQ(output.stem().string().rfind("c_NL", 0), 0u) << output;
    EXPECT_EQ(Slot(c.Slot)->Name(), output.stem().string());
    // What the slot reads is the source less its mean.
    const std::vector<float> shown = ReadAll(output.string());
    ASSERT_EQ(shown.size(), source.size());
    for (size_t i = 0; i < shown.size(); i += 97) ASSERT_NEAR(shown[i], source[i] - mean, 1e-3) << i;
    EXPECT_EQ(Form->Processing().Reader(c.Slot)->FileName(), output.string()) << "the views read the output";
    if (c.Destination == 1) {
      EXPECT_EQ(Slot(c.Slot)->SelectionStart(), 0);
      EXPECT_EQ(Slot(c.Slot)->SelectionStop(), -1);
      EXPECT_EQ(Slot(c.Slot)->RecordPosition(), 0);
      EXPECT_EQ(Slot(c.Slot)->Channel(), 0);
      EXPECT_EQ(Slot(c.Slot)->ScaleFactor(), 1.0f);
      EXPECT_EQ(Slot(c.Slot)->OverlappingMethod(), omFromFrameCount);
      EXPECT_EQ(Slot(2)->Name(), fs::path(Slot(2)->FileName()).stem().string()) << "the source slot keeps its file";
      EXPECT_TRUE(Slot(4)->FileName().empty()) << "nothing else opened";
    }
  }
}

TEST_F(ComputationsTest, ABatchOnChosenFilesOpensNoSlot) {
  const std::string a = MakeWav("a.wav", 0.5, 0.1);
  ASSERT_TRUE(Form->OpenFileInFreeSlot(a));
  test::TTempFolder out;
  // Left from a Processing-menu run: outputs into a new slot.
  AppState->FileProcessing()->SetDestinationSlot(1);
  {
    test::TModalAnswer answer([&](QDialog&) {
      auto& w = Form->FileProcessOptionsForm();
      test::TypeInto(&w, "SourceFilterEdit", a.c_str());
      QTest::mouseClick(test::FindControl<QPushButton>(&w, "AddButton"), Qt::LeftButton);
      for (int i = 0; i < 20 && w.isVisible(); ++i) {
        if (w.PageControl()->currentWidget()->objectName() == "DestinationTab")
          test::TypeInto(&w, "DstDirEdit", out.Path.c_str());
        QTest::mouseClick(w.NextButton(), Qt::LeftButton);
      }
    });
    Form->Actions()["FileNormalizeAction"]->trigger();
  }
  ASSERT_TRUE(WaitForBatch());
  EXPECT_EQ(Messages, std::vector<std::string>{"Processing has finished."});
  EXPECT_TRUE(fs::exists(out.Path / "a_NL.dat") || fs::exists(out.Path / "a_NL.wav"));
  EXPECT_EQ(Slot(0)->FileName(), a);
  EXPECT_TRUE(Slot(1)->FileName().empty()) << "files chosen in the wizard stay out of the slots";
}

TEST_F(ComputationsTest, AnOutputWithNoFreeSlotStaysOnDiskAndIsReported) {
  const std::string a = MakeWav("a.wav", 0.5, 0.1);
  for (int i = 0; i < AppState->SlotList()->Count(); ++i) ASSERT_TRUE(Form->OpenFileInFreeSlot(a)) << i;
  ClickSlot(0);
  Form->SetNavigationMode(1);
  Form->UpdateActions();
  std::vector<std::string> before;
  for (int i = 0; i < AppState->SlotList()->Count(); ++i) before.push_back(Slot(i)->FileName());
  {
    test::TModalAnswer answer = AnswerWizard(1);
    Form->Actions()["NormalizeAction"]->trigger();
  }
  ASSERT_TRUE(WaitForBatch());
  EXPECT_NE(std::find(Messages.begin(), Messages.end(), "No more free slots!"), Messages.end()) << testing::PrintToString(Messages);
  std::vector<std::string> after;
  for (int i = 0; i < AppState->SlotList()->Count(); ++i) after.push_back(Slot(i)->FileName());
  EXPECT_EQ(after, before);
  bool written = false;
  for (const auto& e : fs::directory_iterator(AppState->WorkPath())) written |= e.path().stem() == "a_NL";
  EXPECT_TRUE(written) << "the output stays on disk";
}

TEST_F(ComputationsTest, ComputeRunsTheViewsComputationAfterTheWindowParameters) {
  ASSERT_TRUE(Form->OpenFileInFreeSlot(MakeWav("s.wav", 0.5, 0, 2)));
  ClickSlot(0);
  TProcessing& p = Form->Processing();
  TSpectrogramProcessing& g = Form->SpectrogramProcessing();
  struct Case {
    TViewMode View;
    std::function<int64_t()> Result;  ///< frames the computation took in
    std::function<void()> Wait;
  };
  const Case cases[] = {
      {vmAveragedSpectrum, [&] { return int64_t(p.AveragedSpectrumList()->GetItems(0)->Stats()->Averaged()); },
       [&] { p.ComputeAverageThread().WaitFor(); }},
      {vmSpectrogram, [&] { return int64_t(g.SpectrogramList()->GetItems(0)->GetSpectrumCount()); },
       [&] { g.ComputeSpectrogramThread().WaitFor(); }},
      {vmCrossSpectrum, [&] { return int64_t(p.CrossSpectrumList()->GetItems(0)->Stats()->Averaged()); },
       [&] { p.CrossSpectrumThread().WaitFor(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.View));
    Form->SetViewMode(c.View);
    Form->UpdateActions();
    ASSERT_TRUE(Form->Actions()["NavAverageSpectrumAction"]->isEnabled());
    for (const bool ok : {false, true}) {
      TSpectrogramOptionsForm& d = Form->SpectrogramOptionsForm();
      bool shown = false;
      test::TModalAnswer answer([&](QDialog& D) {
        shown = &D == &d;
        QTest::mouseClick(ok ? d.OkButton() : d.CancelButton(), Qt::LeftButton);
      });
      Form->Actions()["NavAverageSpectrumAction"]->trigger();
      ASSERT_TRUE(shown) << "the window parameters come first";
      c.Wait();
      if (ok) EXPECT_GT(c.Result(), 0) << "computed";
      else EXPECT_EQ(c.Result(), 0) << "a cancelled dialog starts nothing";
    }
  }
}

// A spectrogram computed in one spectrogram view is shown by the next one as soon as it is entered:
// the grid after a run in the waterfall, the waterfall after a run in the grid.
TEST_F(ComputationsTest, ASpectrogramViewShowsTheSpectrogramWhenEntered) {
  ASSERT_TRUE(Form->OpenFileInFreeSlot(MakeWav("s.wav", 0.5, 0)));
  ClickSlot(0);
  TSpectrogramProcessing& g = Form->SpectrogramProcessing();
  TSpectrogramChartsForm& charts = Form->SpectrogramChartsForm();
  TSpectrogram& spectrogram = *g.SpectrogramList()->GetItems(0);
  auto compute = [&](int Frame) {
    Form->UpdateActions();
    Slot(0)->SetFrameLength(Frame);
    TSpectrogramOptionsForm& d = Form->SpectrogramOptionsForm();
    test::TModalAnswer answer([&](QDialog&) { QTest::mouseClick(d.OkButton(), Qt::LeftButton); });
    Form->Actions()["NavAverageSpectrumAction"]->trigger();
    g.ComputeSpectrogramThread().WaitFor();
  };
  Form->SetViewMode(vmWaterfall);
  compute(256);
  const int first = spectrogram.GetSpectrumCount();
  ASSERT_GT(first, 1);
  // The run's done callback has shown it in the waterfall.
  ASSERT_TRUE(QTest::qWaitFor([&] { return charts.WaterfallChart()->SeriesCount() > 0; }, 60000));
  Form->SetViewMode(vmSpectrogram);
  const TKal* grid = charts.Series1()->Matrix();
  ASSERT_NE(grid, nullptr) << "the grid shows the run at once";
  EXPECT_EQ(grid->Cols(), first);

  compute(512);
  const int second = spectrogram.GetSpectrumCount();
  ASSERT_NE(second, first);
  ASSERT_TRUE(QTest::qWaitFor([&] { return charts.Series1()->Matrix() && charts.Series1()->Matrix()->Cols() == second; }, 60000));
  Form->SetViewMode(vmWaterfall);
  TChart& fall = *charts.WaterfallChart();
  ASSERT_EQ(fall.SeriesCount(), std::min(charts.SliceCount(), second));
  const TStaticSpectrumAnalyzer& newest = *spectrogram.GetSpectrums(second - 1);
  ASSERT_EQ(fall.Series(0)->Count(), newest.Amplt()->Length()) << "the waterfall shows the new run";
  EXPECT_EQ(fall.Series(0)->YValues()[10], newest.Amplt()->Values()[10]);
}

// "Compute..." in the spectrogram view: the spectrogram of the selected slot with the frame
// length of the window parameters. Its analyzer starts from the component's defaults, so the
// first spectrogram has the bins its frames give (8000 Hz / 256 = 31.25 Hz apart), not twice as
// many from the zero padding the processing holder gives its own spectrum analyzers.
TEST_F(ComputationsTest, TheFirstSpectrogramHasTheBinsItsFramesGive) {
  ASSERT_TRUE(Form->OpenFileInFreeSlot(MakeWav("s.wav", 0.5, 0)));
  ClickSlot(0);
  Form->SetViewMode(vmSpectrogram);
  ComputeSpectrogram(256);
  const TSpectrogram& g = *Form->SpectrogramProcessing().SpectrogramList()->GetItems(0);
  ASSERT_GT(g.GetSpectrumCount(), 0);
  EXPECT_FLOAT_EQ(g.GetSpectrums(0)->HzRes(), 8000.0f / 256);
  EXPECT_EQ(g.GetSpectrums(0)->Amplt()->Length(), 128) << "half the frame";
}

// Log is a way of showing the spectrogram: with it on, "Compute..." computes as with it off (it
// stopped at the first frame, as the spectrogram in decibels refuses new spectra) and shows the
// result in decibels, which switch back to the linear amplitudes of a run made with Log off.
TEST_F(ComputationsTest, LogShowsTheSpectrogramInDecibelsAndComputesAsWithoutIt) {
  ASSERT_TRUE(Form->OpenFileInFreeSlot(MakeWav("s.wav", 0.5, 0)));
  ClickSlot(0);
  Form->SetViewMode(vmSpectrogram);
  TSpectrogram& g = *Form->SpectrogramProcessing().SpectrogramList()->GetItems(0);
  auto amplitudes = [&] {
    std::vector<std::vector<float>> a;
    for (int j = 0; j < g.GetSpectrumCount(); ++j) {
      const TVec& v = *g.GetSpectrums(j)->Amplt();
      a.emplace_back(v.Values(), v.Values() + v.Length());
    }
    return a;
  };
  ComputeSpectrogram(512);
  const auto linear512 = amplitudes();
  ComputeSpectrogram(256);
  const int frames256 = g.GetSpectrumCount();
  ASSERT_NE(int(linear512.size()), frames256);
  QAction* log = Form->SpectrogramChartsForm().Action("LogSpectrogramAction");
  log->trigger();
  ASSERT_TRUE(g.Logarithmic());

  Messages.clear();
  ComputeSpectrogram(512);
  EXPECT_TRUE(Messages.empty()) << Messages.front();
  EXPECT_TRUE(g.Logarithmic()) << "shown in decibels";
  Form->SpectrogramChartsForm().UpdateActions();  // as the idle update does
  EXPECT_TRUE(log->isChecked());
  ASSERT_EQ(g.GetSpectrumCount(), int(linear512.size())) << "every frame";
  EXPECT_NE(amplitudes(), linear512);
  log->trigger();
  ASSERT_FALSE(g.Logarithmic());
  EXPECT_EQ(amplitudes(), linear512);
}

// An error inside a cycle ends the run; the user is told so in the error's own words, naming the
// slot, and the view is not redrawn with the frames computed before the error as if complete.
TEST_F(ComputationsTest, ASpectrogramRunThatFailsSaysWhy) {
  ASSERT_TRUE(Form->OpenFileInFreeSlot(MakeWav("s.wav", 0.5, 0)));
  ClickSlot(0);
  Form->SetViewMode(vmSpectrogram);
  ComputeSpectrogram(256);
  Messages.clear();
  // The slot's file fails to read on the worker.
  TSignalRead& reader = *Form->SpectrogramProcessing().SignalReadList()->GetItems(0);
  const std::thread::id main = std::this_thread::get_id();
  reader.OnAfterUpdate = [main](TObject*) {
    if (std::this_thread::get_id() != main) throw EReadError("Read error on the disk");
  };
  ComputeSpectrogram(512);
  reader.OnAfterUpdate = nullptr;
  ASSERT_EQ(Messages.size(), 1u) << testing::PrintToString(Messages);
  EXPECT_NE(Messages[0].find("Read error on the disk"), std::string::npos) << Messages[0];
  EXPECT_NE(Messages[0].find(Slot(0)->Name()), std::string::npos) << Messages[0];
  EXPECT_NE(Form->SpectrogramProcessing().RunError().find("Read error on the disk"), std::string::npos);
  // The next run that completes reports nothing.
  Messages.clear();
  ComputeSpectrogram(256);
  EXPECT_TRUE(Messages.empty()) << Messages.front();
  EXPECT_EQ(Form->SpectrogramProcessing().RunError(), "");
}

TEST_F(ComputationsTest, TheWindowParametersGetTheSelectionsDuration) {
  ASSERT_TRUE(Form->OpenFileInFreeSlot(MakeWav("d.wav", 0.5, 0)));  // 2000 frames at 8 kHz
  ClickSlot(0);
  Form->SetViewMode(vmAveragedSpectrum);
  Form->UpdateActions();
  // Four frames of 1024 samples over the selection's T seconds overlap by
  // P = (Tw - T/4) / Tw * 100 percent, Tw = 1024 / 8000 s.
  TSlotItem& slot = *Slot(0);
  slot.SetFrameLength(1024);
  slot.SetOverlappingMethod(omFromFrameCount);
  slot.SetFrameCountToAnalyze(4);
  struct Case {
    int Start, Stop;
    float Seconds;
  };
  for (const Case c : {Case{0, -1, 0.25f}, Case{400, 1200, 0.1f}, Case{1000, -1, 0.125f}}) {
    SCOPED_TRACE(std::to_string(c.Start) + ".." + std::to_string(c.Stop));
    TSignalRead& r = *Form->Processing().Reader(0);
    r.SetSelectionStart(c.Start);
    r.SetSelectionStop(c.Stop);
    EXPECT_FLOAT_EQ(Form->SelectionDuration(), c.Seconds);
    TSpectrogramOptionsForm& d = Form->SpectrogramOptionsForm();
    float percent = -1;
    test::TModalAnswer answer([&](QDialog&) {
      percent = d.OverlappingPercent();
      QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
    });
    Form->Actions()["NavAverageSpectrumAction"]->trigger();
    const double tw = 1024 / 8000.0;
    EXPECT_NEAR(percent, (tw - c.Seconds / 4) / tw * 100, 1e-3);
  }
}

TEST_F(ComputationsTest, ASectionProcessedInPlaceLeavesItsSlotOnTheWholeOutput) {
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(Form->OpenFileInFreeSlot(MakeWav(std::string(1, char('a' + i)) + ".wav", 0.2 + 0.1 * i, 0.3)));
  const std::vector<float> source = ReadAll(Slot(2)->FileName());
  ClickSlot(2);
  Slot(2)->SetSelectionStart(400);
  Slot(2)->SetSelectionStop(1200);
  Slot(2)->SetRecordPosition(1000);
  Form->RefreshSlots();
  Form->SetNavigationMode(1);
  Form->UpdateActions();
  {
    test::TModalAnswer answer = AnswerWizard(0);
    Form->Actions()["NormalizeAction"]->trigger();
  }
  ASSERT_TRUE(WaitForBatch());
  EXPECT_EQ(fs::path(Slot(2)->FileName()).stem(), "c_NL");
  const TSignalRead& r = *Form->Processing().Reader(2);
  ASSERT_EQ(r.FileName(), Slot(2)->FileName());
  ASSERT_EQ(r.RecordLength(), 800) << "the section alone";
  // The selection and position of the source would lie past the output's end.
  EXPECT_EQ(Slot(2)->SelectionStart(), 0);
  EXPECT_EQ(Slot(2)->SelectionStop(), -1);
  EXPECT_EQ(Slot(2)->RecordPosition(), 0);
  const double mean = std::accumulate(source.begin() + 400, source.begin() + 1200, 0.0) / 800;
  const std::vector<float> shown = ReadAll(Slot(2)->FileName());
  for (size_t i = 0; i < shown.size(); i += 37) ASSERT_NEAR(shown[i], source[400 + i] - mean, 1e-3) << i;
}

TEST_F(ComputationsTest, SettingsAndAboutShowTheirDialogs) {
  struct Case {
    const char* Action;
    QDialog* Dialog;
  };
  for (const Case c : {Case{"SettingsAction", &Form->ProcessingSettingsForm()}, Case{"AboutAction", &Form->AboutForm()}}) {
    std::vector<QDialog*> shown;
    test::TModalAnswer answer([&](QDialog& D) {
      shown.push_back(&D);
      D.reject();
    });
    Form->Actions()[c.Action]->trigger();
    EXPECT_EQ(shown, std::vector<QDialog*>{c.Dialog}) << c.Action;
  }
}

// A desktop without a viewer for the guide: the user is told where the guide is.
TEST_F(ComputationsTest, UsersManualWithoutAViewerNamesTheGuidesPlace) {
  const TDocumentOpener old = SetDocumentOpener([](const std::string&) { return false; });
  Form->Actions()["UsersManualAction"]->trigger();
  SetDocumentOpener(old);
  const fs::path guide = fs::path(ProgramExecutable()).parent_path() / "oscilan-guide.html";
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find(guide.string()), std::string::npos) << Messages[0];
}

TEST_F(ComputationsTest, UsersManualOpensTheGuideBesideTheProgramOrInItsInstallation) {
  std::vector<std::string> opened;
  const TDocumentOpener old = SetDocumentOpener([&](const std::string& F) {
    opened.push_back(F);
    return true;
  });
  Form->Actions()["UsersManualAction"]->trigger();
  SetDocumentOpener(old);
  // The build puts the guide beside the programs that open it: the analyzer and this test.
  const fs::path beside = fs::path(ProgramExecutable()).parent_path() / "oscilan-guide.html";
  ASSERT_EQ(opened, std::vector<std::string>{beside.string()});
  EXPECT_EQ(UsersManualFile(fs::path(OSCILAN_EXE).parent_path().string()),
            (fs::path(OSCILAN_EXE).parent_path() / "oscilan-guide.html").string());
  std::ifstream f(opened[0]);
  const std::string text{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find("<title>Oscilan user guide</title>"), std::string::npos);

  // An installation keeps it in its documentation folder; without either nothing is found.
  test::TTempFolder root;
  fs::create_directories(root.Path / "bin");
  EXPECT_EQ(UsersManualFile((root.Path / "bin").string()), "");
  const fs::path installed = root.Path / "share/doc/Kalvo/oscilan-guide.html";
  fs::create_directories(installed.parent_path());
  fs::copy_file(beside, installed);
  EXPECT_EQ(UsersManualFile((root.Path / "bin").string()), installed.string());
  fs::copy_file(beside, root.Path / "bin/oscilan-guide.html");
  EXPECT_EQ(UsersManualFile((root.Path / "bin").string()), (root.Path / "bin/oscilan-guide.html").string());
}

}  // namespace
}  // namespace kalvo
