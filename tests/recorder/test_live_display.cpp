// The recorder's live display on the fake card: the status line and its time format, the overview
// bands, the stream and view choice with the display timer, the channel selector, the provider of
// the chart form, channel linking of the spectrum settings, and the newest block's spectrum with
// the card running at real-time pace.
#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QtTest/QTest>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "platform/qt/ModalDialogs.h"
#include "platform/qt/QtMessagePump.h"
#include "recorder/main/SignalRecording.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "tests/recorder/RecorderFormFixture.h"
#include "tests/visual/FormsFixture.h"
#include "visual/chart/AnalysisChart.h"
#include "visual/chart/Chart.h"
#include "visual/chart/ChartItems.h"
#include "visual/chart/series/SignalSeries.h"
#include "visual/chart/tools/ColorLineTool.h"
#include "visual/dialogs/SignalDialogs.h"
#include "visual/forms/EditorForms.h"
#include "visual/forms/FrequencyForms.h"

namespace kalvo::test {
namespace {

constexpr int Frames = 32768;  // per buffer at 44100 Hz, stereo, 16 bits

TEST(RecordingTimeFormat, HoursMinutesSecondsAndMegabytes) {
  const struct {
    int64_t Bytes;
    double Seconds;
    const char* Text;
  } cases[] = {
      {12582912, 3725.9, "01:02:05, Size = 12.000MB"},
      {0, 0, "00:00:00, Size = 0.000MB"},
      {131072, 59.99, "00:00:59, Size = 0.125MB"},
      // Past 2 GiB the count stays whole.
      {int64_t{3} << 30, 36000 + 5 * 60 + 7.5, "10:05:07, Size = 3072.000MB"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatRecordingTime(c.Bytes, c.Seconds), c.Text) << c.Seconds;
}

class LiveDisplayTest : public RecorderFormTest {
protected:
  /// Starts recording Tone (interleaved stereo) into take.wav.
  void StartRecording(const std::vector<int16_t>& Tone) {
    StartProgram();
    DialogAnswer = Path("take.wav");
    Fake.CaptureSource = Bytes(Tone);
    Form->Action("Start")->trigger();
    ASSERT_TRUE(Form->Graph().Recording());
  }
  TSignalTimer& Timer() { return *Form->Graph().DisplayTimer; }
  /// What chart Index of the chart form shows of the left channel.
  TAnalysis* ShownIn(int Index) const {
    TConnectorsCollection* items = Form->ChartsForm()->Charts(Index)->GetItems();
    return items->Count() > 0 ? static_cast<TDSPTeeItem*>(items->Items(0))->Input() : nullptr;
  }
};

TEST_F(LiveDisplayTest, TheOverviewGivesEachChannelABandOfItsOwn) {
  const double A = 9000;
  StartRecording(StereoTone(3, 1000, A));
  TChart* chart = Form->OverviewChart();
  EXPECT_FALSE(chart->LeftAxis().Visible());
  EXPECT_EQ(chart->BottomAxis().ValueFormat(), "#,##0.###s");
  Run(Frames);
  // 16 bits: bands of trunc(65536 x 1.1) = 72089, centred at 36044 and 108133.
  EXPECT_FALSE(chart->LeftAxis().Automatic());
  EXPECT_EQ(chart->LeftAxis().Minimum(), 0);
  EXPECT_EQ(chart->LeftAxis().Maximum(), 144178);
  ASSERT_EQ(chart->ToolCount(), 4);
  const double lines[] = {3604.45, 68484.55, 75693.45, 140573.55};
  for (int i = 0; i < 4; ++i) {
    auto* line = dynamic_cast<TColorLineTool*>(chart->Tools(i));
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->Value(), lines[i], 1e-6) << i;
    EXPECT_EQ(line->Pen()->Color(), clGray);
  }
  // One buffer of raw samples: lines around the band centres, a sample every 1/44100 s.
  auto* left = dynamic_cast<TSignalHighLowSeries*>(chart->Series(0));
  auto* right = dynamic_cast<TSignalHighLowSeries*>(chart->Series(1));
  ASSERT_TRUE(left && right);
  EXPECT_EQ(left->SeriesDataType(), ssdLine);
  ASSERT_EQ(left->Count(), Frames);
  EXPECT_NEAR(left->XValues()[Frames - 1], (Frames - 1) / 44100.0, 1e-6);
  auto range = [](const TChartValueList& L) {
    const auto [lo, hi] = std::minmax_element(L.Value.begin(), L.Value.begin() + L.Count);
    return std::pair{*lo, *hi};
  };
  EXPECT_NEAR(range(left->YValues()).first, 36044 - A, 1);
  EXPECT_NEAR(range(left->YValues()).second, 36044 + A, 1);
  EXPECT_NEAR(range(right->YValues()).second, 108133 + A / 2, 1);
  // The second buffer passes the raw span but still shows raw samples; from the third on the
  // overview holds (maximum, minimum) pairs of 40-sample frames from the start.
  Run(Frames);
  EXPECT_EQ(left->SeriesDataType(), ssdLine);
  EXPECT_EQ(left->Count(), 2 * Frames);
  Run(Frames);
  EXPECT_EQ(left->SeriesDataType(), ssdHighLow);
  ASSERT_EQ(left->Count(), 3 * Frames / 40);
  EXPECT_NEAR(left->XValues()[1], 40 / 44100.0, 1e-6);
  EXPECT_NEAR(range(left->YValues()).second, 36044 + A, 1);
  EXPECT_NEAR(range(left->LowValues()).first, 36044 - A, 1);
  EXPECT_GT(range(left->YValues()).first, 36044 + A / 2);  // a frame spans most of a period
  EXPECT_LT(range(left->LowValues()).second, 36044 - A / 2);
  Form->RawSignalTimerTimer();  // the buffer just processed is in the file now
  EXPECT_EQ(Form->StatusPanel(1)->text().toStdString(),
            "Raw: 00:00:02, Size = 0.375MB, Env = 0.000MB, Energy = 0.000MB");
  // Files not stored leave their part out.
  RecorderAppState->SetStoreEnvelope(false);
  Form->UpdateStatusBar();
  EXPECT_EQ(Form->StatusPanel(1)->text().toStdString(), "Raw: 00:00:02, Size = 0.375MB, Energy = 0.000MB");
  Form->Action("Stop")->trigger();
}

TEST_F(LiveDisplayTest, EnvelopeStopsTheDisplayTimerAndRawRestartsIt) {
  StartProgram();
  Form->Action("Time signal and frequency spectrum")->trigger();
  EXPECT_EQ(Form->ViewMode(), vmSignalAndSpectrum);
  EXPECT_FALSE(Form->Action("Envelope")->isEnabled());
  DialogAnswer = Path("take.wav");
  Fake.CaptureSource = Bytes(StereoTone(2, 1000, 9000));
  Form->Action("Start")->trigger();
  EXPECT_TRUE(Timer().Enabled());
  EXPECT_EQ(Timer().Frequency(), 10);
  TChartHandling* h = Form->ChartsForm()->ChartHandling();
  ASSERT_TRUE(h->GetSlotShown(5, 0));
  auto shownSignal = [&] { return ShownIn(5); };
  EXPECT_EQ(shownSignal(), Form->Graph().RawSignalList->GetItems(0));

  Form->Action("Envelope")->trigger();
  EXPECT_EQ(Form->StreamMode(), 1);
  EXPECT_FALSE(Timer().Enabled());
  EXPECT_EQ(shownSignal(), Form->Graph().EnvBufferList->GetItems(0));
  Form->Action("Energy")->trigger();
  EXPECT_FALSE(Timer().Enabled());
  EXPECT_EQ(shownSignal(), Form->Graph().EnergyBufferList->GetItems(0));
  Form->Action("Raw signal")->trigger();
  EXPECT_TRUE(Timer().Enabled());
  EXPECT_EQ(shownSignal(), Form->Graph().RawSignalList->GetItems(0));

  Form->Action("Stop")->trigger();
  EXPECT_FALSE(Timer().Enabled());
  // Chosen while idle, a stream other than the raw signal keeps the timer off at Start.
  Form->Action("Envelope")->trigger();
  Answer = mrYes;
  Form->Action("Start")->trigger();
  ASSERT_TRUE(Form->Graph().Recording());
  EXPECT_FALSE(Timer().Enabled());
  Form->Action("Stop")->trigger();
}

TEST_F(LiveDisplayTest, TheChannelSelectorNamesTheSlotsAndSelectsOne) {
  StartProgram();
  QComboBox* box = Form->SlotSelectionBox();
  ASSERT_EQ(box->count(), 2);
  TSlotList* slotList = RecorderAppState->SlotList();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(box->itemText(i).toStdString(), "Input channel " + std::to_string(i));
    EXPECT_EQ(slotList->Items(i)->Name(), "Input channel " + std::to_string(i));
  }
  EXPECT_EQ(slotList->ListedSlots(), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(slotList->SelectedIndex(), 0);
  PickItem(Form.get(), "SlotSelectionBox", 1);
  EXPECT_EQ(slotList->SelectedIndex(), 1);
  // Refilling keeps the entry shown; an entry whose object is 100 or more selects nothing.
  Form->FillSlotSelectionBox();
  EXPECT_EQ(box->currentIndex(), 1);
  box->setItemData(1, 100);
  Form->SelectSlotFromBox();
  EXPECT_EQ(slotList->SelectedIndex(), -1);
}

TEST_F(LiveDisplayTest, TheProviderFollowsTheStreamAndTheZoomSpectrum) {
  StartProgram();
  RecorderAppState->SetZoomSpectrumStop(4000);
  TRecordingGraph& g = Form->Graph();
  const struct {
    const char* Stream;
    bool Zoom, Extended;
    TAnalysisList *Signals, *Spectra;
  } cases[] = {
      {"Raw signal", false, false, g.RawSignalList.get(), g.RawSpcList.get()},
      {"Raw signal", true, false, g.RawSignalDemodList.get(), g.RawSpcList.get()},
      {"Raw signal", true, true, g.ExtendedBufferList.get(), g.RawSpcList.get()},
      {"Envelope", true, true, g.EnvBufferList.get(), g.EnvelopeSpcList.get()},
      {"Energy", false, false, g.EnergyBufferList.get(), g.EnergySpcList.get()},
  };
  Form->Action("Start")->trigger();  // enables the stream actions (no file chosen: nothing records)
  for (const auto& c : cases) {
    RecorderAppState->SetZoomSpectrumEnabled(c.Zoom);
    RecorderAppState->SetZoomSpectrumExtResolution(c.Extended);
    g.ConfigureGraph();
    Form->Action(c.Stream)->trigger();
    for (int i = 0; i < 2; ++i) {
      ASSERT_LT(i, c.Signals->GetCount()) << c.Stream;
      EXPECT_EQ(Form->GetSlotAnalysis(i, false), c.Signals->Items(i)) << c.Stream << c.Zoom << c.Extended;
      EXPECT_EQ(Form->GetSlotAnalysis(i, true), c.Spectra->Items(i)) << c.Stream;
    }
    EXPECT_EQ(Form->GetSlotAnalysis(-1, false), nullptr);
    EXPECT_EQ(Form->GetSlotAnalysis(-1, true), nullptr);
    EXPECT_EQ(Form->GetSlotAnalysis(2, true), nullptr);
  }
}

TEST_F(LiveDisplayTest, WithTheExtendedZoomSpectrumTheTimerLeavesTheBlocksAndTheStatusAlone) {
  StartRecording(StereoTone(2, 1000, 9000));
  Run(Frames);
  TSignal* raw = Form->Graph().RawSignalList->GetItems(0);
  Form->RawSignalTimerTimer();
  ASSERT_EQ(raw->Length(), 8000);
  EXPECT_GT(raw->Data()->Max(), 1000);
  RecorderAppState->SetZoomSpectrumEnabled(true);
  RecorderAppState->SetZoomSpectrumExtResolution(true);
  raw->Data()->SetZero();
  Form->StatusPanel(1)->setText("before");
  Form->RawSignalTimerTimer();
  EXPECT_EQ(raw->Data()->Max(), 0);
  EXPECT_EQ(Form->StatusPanel(1)->text(), "before");
  RecorderAppState->SetZoomSpectrumEnabled(false);
  Form->Action("Stop")->trigger();
}

TEST_F(LiveDisplayTest, StartClearsTheDisplayedBlocksAndSpectra) {
  StartRecording(StereoTone(4, 1000, 9000));
  Run(Frames);
  Form->RawSignalTimerTimer();
  TSpectrumAnalyzer& spectrum = *Form->Graph().RawSpcList->GetItems(0);
  TSignal& block = *Form->Graph().RawSignalList->GetItems(0);
  ASSERT_GT(spectrum.Amplt()->Max(), 1000);
  spectrum.Stats()->SetAveraged(3);
  Form->Action("Stop")->trigger();
  Form->Action("Start")->trigger();  // the file exists: the overwrite question is answered Yes
  ASSERT_TRUE(Form->Graph().Recording());
  EXPECT_EQ(block.Data()->Max(), 0);
  EXPECT_EQ(block.Data()->Min(), 0);
  EXPECT_EQ(spectrum.Amplt()->Max(), 0);
  EXPECT_EQ(spectrum.Stats()->Averaged(), 0u);
  // Paused, the timer leaves the block alone (the tone has moved on meanwhile).
  Run(Frames);
  Form->Action("Pause")->trigger();
  ASSERT_TRUE(Form->Graph().SignalIn->Paused());
  Form->RawSignalTimerTimer();
  const std::vector<TSample> before(block.Data()->Values(), block.Data()->Values() + block.Length());
  Fake.Advance(1001);
  Form->RawSignalTimerTimer();
  EXPECT_TRUE(std::equal(before.begin(), before.end(), block.Data()->Values()));
  Form->Action("Pause")->trigger();
  Form->RawSignalTimerTimer();
  EXPECT_FALSE(std::equal(before.begin(), before.end(), block.Data()->Values()));
  Form->Action("Stop")->trigger();
}

class LinkedSettingsTest : public LiveDisplayTest, public ::testing::WithParamInterface<bool> {
protected:
  TVisualRegistrations Registrations;
};

TEST_P(LinkedSettingsTest, TheOtherChannelsFollowTheEditedOneOnlyWhenLinked) {
  const bool linked = GetParam();
  StartProgram();
  QAction* link = Form->Action("Link channel settings");
  EXPECT_TRUE(link->isChecked());  // linked at start
  link->trigger();
  EXPECT_FALSE(link->isChecked());
  if (linked) link->trigger();
  PickItem(Form.get(), "SlotSelectionBox", 1);
  TSpectrumAnalyzerList& spectra = *Form->Graph().RawSpcList;
  // The editor is shown modally; the settings are changed in it, then it is closed.
  bool shown = false;
  const TModalFormHandler old = SetModalFormHandler([&](QWidget& W) {
    auto* f = dynamic_cast<TSpectrumAnaForm*>(&W);
    ASSERT_NE(f, nullptr);
    shown = true;
    EXPECT_EQ(f, Form->SpectrumAnalyzerDialog()->Form());
    EXPECT_EQ(f->EditedComponent(), spectra.GetItems(1));
    PickItem(f, "WindowBox", int(wtBlackmanHarris));
    EXPECT_EQ(spectra.GetItems(1)->Window(), wtBlackmanHarris);
    EXPECT_EQ(spectra.GetItems(0)->Window() == wtBlackmanHarris, linked);
    f->close();
  });
  Form->Action("Spectrum analyzer settings...")->trigger();
  SetModalFormHandler(old);
  EXPECT_TRUE(shown);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Reset averaging: every channel when linked, else the selected one.
  for (int i = 0; i < 2; ++i) spectra.GetItems(i)->Stats()->SetAveraged(5);
  Form->Action("Reset averaging")->trigger();
  EXPECT_EQ(spectra.GetItems(1)->Stats()->Averaged(), 0u);
  EXPECT_EQ(spectra.GetItems(0)->Stats()->Averaged(), linked ? 0u : 5u);
}
INSTANTIATE_TEST_SUITE_P(Link, LinkedSettingsTest, ::testing::Bool());

/// Runs the card at the pace of the wall clock until it has delivered Seconds, with the event
/// loop (and through it the display timer) running as in the program.
class RealTimeDisplayTest : public LiveDisplayTest {
protected:
  void SetUp() override {
    LiveDisplayTest::SetUp();
    InstallQtMessagePump();
  }
  void TearDown() override {
    RemoveQtMessagePump();
    LiveDisplayTest::TearDown();
  }
  /// Runs the card until it has delivered Seconds of sound, Pace times as fast as a real card
  /// by the wall clock. A tick delivers a tenth of a second at the most: when the machine holds
  /// the test back, the card falls behind the clock rather than skipping what the buffers the
  /// recorder queued could not yet take (a loaded machine is not a slow recorder).
  void RunRealTime(double Seconds, double Pace = 1) {
    const int64_t total = std::llround(Seconds * 44100 * Pace), most = std::llround(0.1 * 44100 * Pace);
    QElapsedTimer clock;
    clock.start();
    int64_t fed = 0;
    QTimer card;
    QObject::connect(&card, &QTimer::timeout, [&] {
      const int64_t due = std::min<int64_t>(total, std::llround(double(clock.nsecsElapsed()) * 1e-9 * 44100 * Pace));
      const int64_t step = std::min(due - fed, most);
      Fake.Advance(step);
      fed += step;
    });
    card.start(10);
    // Ten minutes only guard against a hang.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fed >= total; }, 600000));
  }
};

/// Interleaved stereo: the left channel Hz1 until Switch seconds and Hz2 after, the right one a
/// steady tone of Hz3, both of amplitude A.
std::vector<int16_t> SwitchingTone(double Seconds, double Switch, double Hz1, double Hz2, double Hz3, double A) {
  const size_t frames = size_t(Seconds * 44100);
  std::vector<int16_t> v(2 * frames);
  for (size_t i = 0; i < frames; ++i) {
    const double t = double(i) / 44100;
    v[2 * i] = int16_t(std::lround(A * std::sin(2 * std::numbers::pi * (t < Switch ? Hz1 : Hz2) * t)));
    v[2 * i + 1] = int16_t(std::lround(A * std::sin(2 * std::numbers::pi * Hz3 * t)));
  }
  return v;
}

TEST_F(RealTimeDisplayTest, TheDisplayShowsTheNewestBlocksSpectrumPeak) {
  const double A = 8000;
  StartProgram();
  RecorderAppState->SetLeftChannelScale(0.5f);
  DialogAnswer = Path("take.wav");
  // The left tone changes 1.2 s in, while the first device buffer (0.74 s) and the second are
  // still filling: only the newest samples show the new tone.
  Fake.CaptureSource = Bytes(SwitchingTone(10, 1.2, 1000, 3000, 2500, A));
  Form->Action("Time signal and frequency spectrum")->trigger();
  Form->Action("Start")->trigger();
  ASSERT_TRUE(Form->Graph().Recording());
  RunRealTime(2.0);
  TSpectrumAnalyzerList& spectra = *Form->Graph().RawSpcList;
  auto peakHz = [&](int Channel) {
    const TSpectrumAnalyzer& s = *spectra.GetItems(Channel);
    const TVec& a = *s.Amplt();
    int best = 0;
    for (int k = 1; k < a.Length(); ++k)
      if (a.Values()[k] > a.Values()[best]) best = k;
    return s.StartFrequency() + best * s.HzRes();
  };
  const double df = spectra.GetItems(0)->HzRes();
  EXPECT_GT(df, 0);
  EXPECT_LT(df, 10);
  // A loaded machine (sanitizers, parallel tests) may still be working through the buffers fed:
  // the display keeps ticking until it shows the newest of them.
  QTRY_VERIFY_WITH_TIMEOUT(std::abs(peakHz(0) - 3000) <= df, 30000);
  EXPECT_GE(Timer().TickCount(), 15u);
  EXPECT_NEAR(peakHz(0), 3000, df);
  EXPECT_NEAR(peakHz(1), 2500, df);
  // The block is calibrated: half the fed amplitude on the left.
  const TVec& left = *Form->Graph().RawSignalList->GetItems(0)->Data();
  EXPECT_NEAR(left.Max(), A / 2, A * 0.01);
  // The upper chart shows the spectrum, the lower one the block.
  EXPECT_EQ(ShownIn(4), spectra.GetItems(0));
  EXPECT_EQ(ShownIn(5), Form->Graph().RawSignalList->GetItems(0));
  // Each tick redrew them: the series hold the newest block, reduced to the chart's width.
  TChartSeries* drawn = static_cast<TDSPTeeItem*>(Form->ChartsForm()->Charts(5)->GetItems()->Items(0))->Series();
  ASSERT_NE(drawn, nullptr);
  ASSERT_GT(drawn->Count(), 100);
  const auto& y = drawn->YValues().Value;
  EXPECT_NEAR(*std::max_element(y.begin(), y.begin() + drawn->Count()), A / 2, A * 0.01);
  EXPECT_EQ(Form->StatusPanel(1)->text().left(12), "Raw: 00:00:0");
  Form->Action("Stop")->trigger();
  EXPECT_EQ(Form->Graph().SignalIn->Overruns(), 0);
}

TEST_F(RealTimeDisplayTest, ADisplayErrorStopsTheDisplayNotTheRecording) {
  StartRecording(StereoTone(4, 1000, 9000));
  Form->Graph().RawSpcList->GetItems(0)->OnBeforeUpdate = [](TObject*) { throw Exception("no spectrum today"); };
  Messages.clear();
  RunRealTime(1.0);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find("no spectrum today"), std::string::npos) << Messages[0];
  EXPECT_FALSE(Timer().Enabled());
  EXPECT_TRUE(Form->Graph().Recording());
  const int64_t frames = int64_t(Fake.CaptureCursor() / 4);
  Form->Action("Stop")->trigger();
  EXPECT_EQ(ReadWav(Path("take.wav")).Samples.size(), size_t(2 * frames));
}

// A minute of recording with the display running on a real X server (the recorder_screens ctest
// entry runs it under Xvfb), the card running twice as fast as a real one and the display timer at
// twice the default rate: the per-buffer work and the display's ticks compete for the main thread
// harder than in a real minute, through every level of the overview. No frame is lost, the WAV
// holds every sample fed, and the ticks run on the timer's clock without falling behind it.
TEST_F(RealTimeDisplayTest, ScreensAMinuteOfRecordingLosesNothingWhileTheDisplayKeepsUp) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server";
  constexpr double Pace = 2, Seconds = 60, Rate = 20;
  const std::vector<int16_t> fed = StereoTone(Seconds + 2, 1000, 9000);
  StartProgram();
  RecorderAppState->SetDisplayUpdateFreq(float(Rate));
  Form->Action("Time signal and frequency spectrum")->trigger();
  // Lag of a tick: how many ticks of the timer's clock it runs behind the first one's time.
  QElapsedTimer sinceFirst;
  int handled = 0;
  double lag = 0;
  Timer().SetOnTimer([&](TObject*) {
    if (handled++ == 0) sinceFirst.start();
    lag = std::max(lag, double(sinceFirst.nsecsElapsed()) * 1e-9 * Rate - (handled - 1));
    Form->RawSignalTimerTimer();
  });
  DialogAnswer = Path("take.wav");
  Fake.CaptureSource = Bytes(fed);
  Form->Action("Start")->trigger();
  ASSERT_TRUE(Form->Graph().Recording());
  QElapsedTimer wall;
  wall.start();
  RunRealTime(Seconds / Pace, Pace);
  const double elapsed = double(wall.elapsed()) / 1000;
  const int64_t frames = int64_t(Fake.CaptureCursor() / 4);
  EXPECT_EQ(Form->Graph().SignalBrowseList->GetItems(0)->Level(), 2);
  Form->Action("Stop")->trigger();
  EXPECT_GE(frames, int64_t(Seconds * 44100 * 0.98));
  EXPECT_EQ(Form->Graph().SignalIn->Overruns(), 0);
  EXPECT_EQ(Form->Graph().SignalIn->LostFrames(), 0);
  const TWavContent wav = ReadWav(Path("take.wav"));
  ASSERT_EQ(wav.Samples.size(), size_t(2 * frames));
  EXPECT_TRUE(std::equal(wav.Samples.begin(), wav.Samples.end(), fed.begin()));
  // The display ran all along; whether it kept the timer's pace is a timing target, checked only
  // on a quiet machine (KALVO_SOAK set; the display tick's cost is measured in the benchmarks):
  // the ticks ran at the timer's rate and never fell a quarter of a second behind its clock.
  EXPECT_GE(handled, int(0.5 * elapsed * Rate));
  if (std::getenv("KALVO_SOAK")) {
    EXPECT_GE(handled, int(0.95 * elapsed * Rate));
    EXPECT_LT(lag, Rate / 4);
  }
  std::cout << "recorded " << double(frames) / 44100 << " s in " << elapsed << " s; " << handled
            << " display ticks, at most " << lag << " ticks late\n";
}

}  // namespace
}  // namespace kalvo::test
