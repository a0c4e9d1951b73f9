// File playback of the main form: the derived output settings, the played bytes on the fake
// backend and through ALSA's file plugin, loop, play-selection, pause, the playback cursor and a
// machine without a sound card.
// The fake backend's clock is driven by the test; the display timer's ticks are called directly.
#include <QAction>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "analyzer/dialogs/ToolWindows.h"
#include "analyzer/holders/Processing.h"
#include "analyzer/main/Playback.h"
#include "platform/audio/AlsaAudio.h"
#include "platform/audio/FakeAudio.h"
#include "signalio/browse/SignalBrowse.h"
#include "tests/analyzer/MainFormFixture.h"
#include "platform/rtl/FloatFormat.h"
#include "visual/chart/Chart.h"
#include "visual/chart/tools/CursorTool.h"
#include "visual/chart/tools/ScaleTools.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo::test {
namespace {

std::vector<uint8_t> ReadBytes(const std::string& Name) {
  std::ifstream f(Name, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

/// What the output plays of mono PCM bytes: every frame sent to both channels.
std::vector<uint8_t> Stereo(const std::vector<uint8_t>& Mono, int Bytes) {
  std::vector<uint8_t> s;
  for (size_t i = 0; i + size_t(Bytes) <= Mono.size(); i += size_t(Bytes))
    for (int c = 0; c < 2; ++c) s.insert(s.end(), Mono.begin() + long(i), Mono.begin() + long(i) + Bytes);
  return s;
}

// Files of 16 and 24 bits at two rates, each with the playback speed it is played at.
struct TFileCase {
  int FileRate;
  float Speed;
  const char* Format;
  int Bytes;
};
constexpr TFileCase kFileCases[] = {{44100, 1, "-b 16", 2}, {22050, 2, "-b 16", 2}, {44100, 1, "-b 24", 3}, {22050, 2, "-b 24", 3}};

class PlaybackTest : public TMainFormTest {
protected:
  void SetUp() override {
    TMainFormTest::SetUp();
    ProcessMessages();
    FPrevious = SetAudioBackend(&Fake);
    Form = Start();
    // The tests tick the display themselves after each step of the card's clock: the timer's own
    // ticks (a real clock) would move the cursor by its estimate whenever a loaded machine lets
    // one fall inside a step.
    Form->PlaybackGraph().RawSignalTimer->SetOnTimer([](TObject*) {});
  }
  void TearDown() override {
    Form->close();
    Form.reset();
    SetAudioBackend(FPrevious);
    ProcessMessages();
    TMainFormTest::TearDown();
  }
  /// A mono sine file made by sox (Format: sox's sample options), opened in the first free slot;
  /// Raw receives its samples as sox writes them raw.
  std::string MakeFile(const std::string& Name, int Rate, const std::string& Format, double Seconds,
                       std::vector<uint8_t>* Raw = nullptr) {
    const std::string file = (Home.Dir.Path / Name).string();
    Sox("-n -r " + std::to_string(Rate) + " -c 1 " + Format + " '" + file + "' synth " + std::to_string(Seconds) +
        " sine 441 vol 0.6");
    if (Raw) {
      const std::string raw = file + ".raw";
      Sox("'" + file + "' -t raw '" + raw + "'");
      *Raw = ReadBytes(raw);
    }
    EXPECT_TRUE(Form->OpenFileInFreeSlot(file));
    return file;
  }
  /// Closes the file, opens a new one of case C (Seconds long, its samples in Raw), sets the
  /// playback options the case asks for and goes back to the start, not looping.
  void PrepareFileCase(const TFileCase& C, const std::string& Name, double Seconds, std::vector<uint8_t>* Raw) {
    Form->FileCloseActionExecute();
    MakeFile(Name, C.FileRate, C.Format, Seconds, Raw);
    AppState->SetPlaybackFrequency(44100);
    AppState->SetPlaybackSpeed(C.Speed);
    AppState->SetAllow24bitPlayback(C.Bytes == 3);
    AppState->SetAmplifyToDynamicRange(false);
    if (Checked("LoopAction")) Click("LoopAction");
    Click("BackToStartAction");
  }
  /// Clicks the action's tool button, as the user does.
  void Click(const char* Action) {
    QAction* a = Form->Actions()[Action];
    QWidget* w = Form->MainToolBar()->widgetForAction(a);
    ASSERT_NE(w, nullptr) << Action;
    QTest::mouseClick(w, Qt::LeftButton);
  }
  bool Checked(const char* Action) { return Form->Actions()[Action]->isChecked(); }
  /// Runs the output for Frames frames and delivers its buffers.
  void Run(int64_t Frames) {
    Fake.Advance(Frames);
    ProcessMessages();
  }
  /// The cursor at a display timer tick and the bytes played by then.
  struct TTick {
    double Cursor;
    size_t Played;
  };
  /// Runs the output until Start is unchecked (at most Limit frames, in steps of Step), ticking
  /// the display timer after each step.
  std::vector<TTick> PlayToEnd(int64_t Step, int64_t Limit = 10'000'000) {
    std::vector<TTick> ticks;
    for (int64_t done = 0; Checked("StartAction") && done < Limit; done += Step) {
      Run(Step);
      Form->RawSignalTimerTimer();
      if (Form->PlaybackCursorActive()) ticks.push_back({Form->PlaybackCursorTime(), Fake.Played.size()});
    }
    return ticks;
  }

  TFakeAudioBackend Fake;
  std::unique_ptr<TOscilanForm> Form;

private:
  TAudioBackend* FPrevious = nullptr;
};

TEST_F(PlaybackTest, RateFactorQuantizationAndScaleFollowTheFileAndTheOptions) {
  struct Case {
    int FileRate;
    const char* Format;
    float Speed;
    int Output;
    bool Allow24;
    float Factor;
    int Bits;
  };
  const Case cases[] = {
      {22050, "-b 16", 2, 44100, false, 1, 16},   {22050, "-b 16", 0, 44100, false, 2, 16},
      {48000, "-b 8", 1, 96000, true, 2, 8},      {44100, "-b 24", 1, 44100, false, 1, 16},
      {44100, "-b 24", 0.5, 44100, true, 2, 24},  {8000, "-e floating-point -b 32", 1, 44100, false, 5.5125f, 16},
      {8000, "-e floating-point -b 32", 4, 192000, true, 6, 24},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.FileRate) + " " + c.Format + " speed " + std::to_string(c.Speed));
    Form->FileCloseActionExecute();
    MakeFile("f" + std::to_string(n++) + ".wav", c.FileRate, c.Format, 0.1);
    AppState->SetPlaybackSpeed(c.Speed);
    AppState->SetPlaybackFrequency(c.Output);
    AppState->SetAllow24bitPlayback(c.Allow24);
    EXPECT_FLOAT_EQ(Form->PlaybackRateFactor(), c.Factor);
    EXPECT_EQ(AppState->PlaybackSpeed(), c.Speed == 0 ? 1 : c.Speed) << "a speed of 0 is stored as 1";
    EXPECT_EQ(Form->PlaybackQuantization(), c.Bits);
  }
}

TEST_F(PlaybackTest, AmplificationScalesThePeakToTheOutputRange) {
  MakeFile("float.wav", 8000, "-e floating-point -b 32", 0.1);
  TSignalBrowse& browse = *Form->Processing().SignalBrowseList()->GetItems(Form->GetSelectedSlotIndex());
  // The extremes the slot's overview reports for the file.
  browse.MaxValues().SetLength(1);
  browse.MinValues().SetLength(1);
  browse.MaxValues().Values()[0] = 0.25f;
  browse.MinValues().Values()[0] = -0.5f;
  AppState->SetAllow24bitPlayback(false);
  AppState->SetAmplifyToDynamicRange(true);
  EXPECT_FLOAT_EQ(Form->PlaybackScaling(), 65536);
  AppState->SetAllow24bitPlayback(true);
  EXPECT_FLOAT_EQ(Form->PlaybackScaling(), 8388608 / 0.5f);
  AppState->SetAmplifyToDynamicRange(false);
  EXPECT_FLOAT_EQ(Form->PlaybackScaling(), 1);
  // A silent file plays as it is rather than divided by zero.
  AppState->SetAmplifyToDynamicRange(true);
  browse.MaxValues().Values()[0] = 0;
  browse.MinValues().Values()[0] = 0;
  EXPECT_FLOAT_EQ(Form->PlaybackScaling(), 1);
}

TEST_F(PlaybackTest, AFileThatDoesNotLoopPlaysWholeEndsAndUnchecksStart) {
  int n = 0;
  for (const TFileCase& c : kFileCases) {
    SCOPED_TRACE(std::to_string(c.FileRate) + " " + c.Format);
    std::vector<uint8_t> raw;
    const double seconds = 2.5;
    PrepareFileCase(c, "p" + std::to_string(n++) + ".wav", seconds, &raw);
    Fake.Played.clear();
    Click("StartAction");
    ASSERT_TRUE(Checked("StartAction"));
    ASSERT_TRUE(Form->PlaybackRunning());
    EXPECT_EQ(Form->PlaybackGraph().SignalOut->Quantization(), c.Bytes * 8);
    EXPECT_EQ(Form->PlaybackGraph().SignalOut->SamplingFrequency(), 44100);
    EXPECT_TRUE(Form->PlaybackCursorActive());
    EXPECT_EQ(Form->PlaybackCursorTime(), 0);
    const std::vector<TTick> ticks = PlayToEnd(4410);
    EXPECT_FALSE(Form->PlaybackRunning());
    EXPECT_FALSE(Checked("StartAction"));
    EXPECT_FALSE(Form->PlaybackCursorActive());
    EXPECT_FALSE(Form->PlaybackGraph().SignalRead->IsOpen());
    EXPECT_TRUE(Fake.Played == Stereo(raw, c.Bytes)) << Fake.Played.size() << " bytes played of " << 2 * raw.size();
    // The cursor shows what has been heard, from the first buffer to the end of the file.
    ASSERT_GT(ticks.size(), 10u);
    for (const TTick& k : ticks) {
      const double heard = double(k.Played) / (2.0 * c.Bytes) / 44100 * c.Speed;
      EXPECT_NEAR(k.Cursor, std::min(heard, seconds), 1e-3) << heard;
    }
    EXPECT_GE(ticks.back().Played + 4410 * 2 * c.Bytes, Fake.Played.size()) << "ticked up to the last step";
  }
}

TEST_F(PlaybackTest, LoopAndPlaySelectionRepeatTheZoomedRange) {
  std::vector<uint8_t> raw;
  MakeFile("loop.wav", 44100, "-b 16", 2, &raw);
  AppState->SetPlaybackFrequency(44100);
  AppState->SetPlaybackSpeed(1);
  AppState->SetAmplifyToDynamicRange(false);
  ASSERT_TRUE(Checked("LoopAction"));
  // The zoomed range 0.5 s to 1.5 s, with the analysis position left of it.
  Form->NavigationChart()->BottomAxis().SetMinMax(0.5, 1.5);
  Form->Processing().Reader(Form->GetSelectedSlotIndex())->SetRecordPosition(1000);
  Click("PlaySelectionAction");
  ASSERT_TRUE(Checked("PlaySelectionAction"));
  Fake.Played.clear();
  Click("StartAction");
  EXPECT_EQ(Form->PlaybackCursorTime(), 0.5) << "playback starts at the range's start";
  for (int i = 0; i < 40; ++i) Run(4410);
  ASSERT_TRUE(Form->PlaybackRunning()) << "a looping playback goes on";
  const std::vector<uint8_t> range(raw.begin() + 44100 / 2 * 2, raw.begin() + 3 * 44100 / 2 * 2);
  const std::vector<uint8_t> once = Stereo(range, 2);
  ASSERT_GE(Fake.Played.size(), 3 * once.size());
  for (int k = 0; k < 3; ++k)
    EXPECT_TRUE(std::equal(once.begin(), once.end(), Fake.Played.begin() + long(k * once.size()))) << "pass " << k;
  for (const TTick& k : PlayToEnd(4410, 3 * 44100)) {
    EXPECT_GE(k.Cursor, 0.5) << "never left of the zoomed range";
    EXPECT_LE(k.Cursor, 1.5);
    const double heard = std::fmod(double(k.Played) / 4 / 44100, 1.0);
    EXPECT_NEAR(k.Cursor, 0.5 + heard, 1e-3) << "round the loop";
  }
  // Loop off: the range plays to its end and the playback stops.
  Click("LoopAction");
  PlayToEnd(4410);
  EXPECT_FALSE(Form->PlaybackRunning());
  EXPECT_FALSE(Checked("StartAction"));
  EXPECT_EQ(Fake.Played.size() % once.size(), 0u) << "whole passes only";
}

TEST_F(PlaybackTest, ZoomingTheNavigationChartMovesThePlayedSelection) {
  MakeFile("zoom.wav", 44100, "-b 16", 2);
  Click("PlaySelectionAction");
  ASSERT_TRUE(Checked("PlaySelectionAction"));
  const TSignalRead& r = *Form->PlaybackGraph().SignalRead;
  TChart& chart = *Form->NavigationChart();
  chart.Layout(chart.rect(), chart.fontMetrics());
  const QRect plot = chart.ChartRect();
  chart.ZoomRect(QRect(plot.left() + plot.width() / 4, plot.top(), plot.width() / 4, plot.height() / 2));
  const double t0 = chart.BottomAxis().Minimum(), t1 = chart.BottomAxis().Maximum();
  ASSERT_LT(t1 - t0, 1.0);
  EXPECT_NEAR(double(r.SelectionStart()), t0 * 44100, 1);
  EXPECT_NEAR(double(r.SelectionStop()), t1 * 44100, 1);
  // Undoing the zoom shows the whole file again, and the whole file is played.
  chart.UndoZoom();
  EXPECT_EQ(r.SelectionStart(), 0);
  EXPECT_NEAR(double(r.SelectionStop()), 2 * 44100, 441);
}

TEST_F(PlaybackTest, PauseHoldsTheOutputAndResumeLosesNoBuffer) {
  std::vector<uint8_t> raw;
  MakeFile("pause.wav", 44100, "-b 16", 3, &raw);
  AppState->SetPlaybackFrequency(44100);
  AppState->SetPlaybackSpeed(1);
  AppState->SetAmplifyToDynamicRange(false);
  Click("LoopAction");
  ASSERT_FALSE(Checked("LoopAction"));
  Click("PauseAction");
  EXPECT_FALSE(Checked("PauseAction")) << "nothing plays: Pause stays unchecked";
  Fake.Played.clear();
  Click("StartAction");
  Run(40000);
  const size_t before = Fake.Played.size();
  Click("PauseAction");
  EXPECT_TRUE(Checked("PauseAction"));
  EXPECT_TRUE(Form->PlaybackGraph().SignalOut->Paused());
  EXPECT_FALSE(Form->PlaybackGraph().RawSignalTimer->Enabled());
  Run(5 * 44100);
  EXPECT_EQ(Fake.Played.size(), before) << "nothing plays while paused";
  EXPECT_TRUE(Form->PlaybackRunning());
  Click("PauseAction");
  EXPECT_FALSE(Checked("PauseAction"));
  EXPECT_TRUE(Form->PlaybackGraph().RawSignalTimer->Enabled());
  PlayToEnd(4410);
  EXPECT_TRUE(Fake.Played == Stereo(raw, 2)) << Fake.Played.size() << " bytes played of " << 2 * raw.size();
}

TEST_F(PlaybackTest, StopEndsThePlaybackAndAMissingFileIsReported) {
  MakeFile("stop.wav", 44100, "-b 16", 3);
  Click("StartAction");
  Run(10000);
  ASSERT_TRUE(Form->PlaybackRunning());
  Click("PauseAction");
  Click("StopAction");
  ProcessMessages();
  EXPECT_FALSE(Form->PlaybackRunning());
  EXPECT_FALSE(Checked("StartAction"));
  EXPECT_FALSE(Checked("PauseAction"));
  EXPECT_FALSE(Form->PlaybackGraph().RawSignalTimer->Enabled());
  EXPECT_FALSE(Form->PlaybackCursorActive());
  EXPECT_EQ(Fake.OpenStreams(), 0);

  std::remove(AppState->SlotList()->Items(Form->GetSelectedSlotIndex())->FileName().c_str());
  Messages.clear();
  Click("StartAction");
  EXPECT_FALSE(Checked("StartAction"));
  EXPECT_FALSE(Form->PlaybackRunning());
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "File does not exist!");
}

/// ALSA on a machine without a sound card, whose configuration names no device the cards would
/// give.
class TCardlessAlsa : public TAlsaBackend {
public:
  TCardlessAlsa() : TAlsaBackend("pcm.other { type null }") {}

protected:
  std::vector<int> Cards() const override { return {}; }
};

TEST_F(PlaybackTest, WithoutASoundCardStartSaysSo) {
  MakeFile("quiet.wav", 44100, "-b 16", 1);
  TCardlessAlsa alsa;
  TAudioBackend* previous = SetAudioBackend(&alsa);
  Messages.clear();
  Click("StartAction");
  SetAudioBackend(previous);
  EXPECT_EQ(Messages, (std::vector<std::string>{"There is no sound card installed."}));
  EXPECT_FALSE(Checked("StartAction"));
  EXPECT_FALSE(Form->PlaybackRunning());
}

TEST_F(PlaybackTest, TheOptionsWindowSetsTheOptionsAndTheRunningSpeed) {
  MakeFile("opt.wav", 22050, "-b 16", 1);
  Form->Actions()["PLaybackSettingsAction"]->trigger();
  TPlaybackOptionsForm& f = Form->PlaybackOptionsForm();
  ASSERT_TRUE(f.isVisible());
  EXPECT_EQ(f.PlaybackFSBox()->currentText(), "44100");
  Click("StartAction");
  f.PlaybackSpeedBox()->SetPosition(2);
  f.NotifyChange(f.PlaybackSpeedBox());
  EXPECT_EQ(AppState->PlaybackSpeed(), 2);
  EXPECT_FLOAT_EQ(Form->PlaybackGraph().SignalRateConverter->Factor(), 1) << "the running playback follows";
  f.PlaybackFSBox()->setCurrentText("96000");
  EXPECT_EQ(AppState->PlaybackFrequency(), 96000);
  f.FPSBox()->SetPosition(5);
  f.NotifyChange(f.FPSBox());
  EXPECT_EQ(AppState->FramesPerSecond(), 5);
  EXPECT_EQ(Form->PlaybackGraph().RawSignalTimer->Frequency(), 5);
  f.PlaybackBox()->click();
  EXPECT_EQ(AppState->Allow24bitPlayback(), f.PlaybackBox()->isChecked());
  f.AmplifyBox()->click();
  EXPECT_EQ(AppState->AmplifyToDynamicRange(), f.AmplifyBox()->isChecked());
  Click("StopAction");
}

TEST_F(PlaybackTest, TheNavigationCursorFollowsThePlaybackAndAClickMovesIt) {
  std::vector<uint8_t> raw;
  MakeFile("cursor.wav", 44100, "-b 16", 4, &raw);
  AppState->SetPlaybackFrequency(44100);
  AppState->SetPlaybackSpeed(1);
  AppState->SetAmplifyToDynamicRange(false);
  TCursorTool* cursor = Form->GetCursorTool();
  TSignalColorBandTool* band = Form->GetColorBandTool();
  ASSERT_NE(cursor, nullptr);
  EXPECT_FALSE(cursor->Active()) << "no cursor while nothing plays";
  Fake.Played.clear();
  Click("StartAction");
  EXPECT_TRUE(cursor->Active());
  EXPECT_FALSE(band->Active()) << "the block's band would hide the cursor";
  // Each display tick: the cursor, the linked slots' block, the navigation window and the status
  // bar show the time heard.
  TSignalRead& slotReader = *Form->Processing().Reader(Form->GetSelectedSlotIndex());
  for (int i = 0; i < 20; ++i) {
    Run(4410);
    Form->RawSignalTimerTimer();
    const double t = Form->PlaybackCursorTime();
    EXPECT_EQ(cursor->XValue(), t);
    EXPECT_NEAR(double(slotReader.RecordPosition()), t * 44100, 1);
    EXPECT_NEAR(Form->FileNavigationForm().TimeEdit()->Position(), t, 1e-6);
    EXPECT_EQ(Form->StatusPanel(1)->text().toStdString().rfind("Position = " + FloatToStrGeneral(slotReader.RecordTimePosition(), 7, 0) + "[s], " + std::to_string(slotReader.RecordPosition()) + "[sample]", 0), 0u)
        << Form->StatusPanel(1)->text().toStdString();
  }
  EXPECT_GT(Form->PlaybackCursorTime(), 1.5);
  // A click moves the playback: what was queued plays out, then the file from the clicked time.
  TChart& chart = *Form->NavigationChart();
  chart.Layout(chart.rect(), chart.fontMetrics());
  const int x = chart.BottomAxis().CalcPosValue(0.5);
  const int64_t at = std::llround(chart.BottomAxis().CalcPosPoint(x) * 44100);
  const size_t queued = size_t(Form->PlaybackGraph().FramesFed + Form->PlaybackGraph().SignalBuffer->BufferedCount());
  QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(x, chart.ChartRect().center().y()));
  EXPECT_DOUBLE_EQ(Form->PlaybackCursorTime(), double(at) / 44100);
  EXPECT_EQ(Form->PlaybackGraph().SignalRead->RecordPosition(), at);
  for (int i = 0; i < 40; ++i) {
    Run(4410);
    Form->RawSignalTimerTimer();
    const double heard = double(Fake.Played.size()) / 4;
    if (heard <= double(queued)) EXPECT_DOUBLE_EQ(Form->PlaybackCursorTime(), double(at) / 44100) << "still the queue";
    else EXPECT_NEAR(Form->PlaybackCursorTime(), (double(at) + heard - double(queued)) / 44100, 1e-3);
  }
  ASSERT_GT(Fake.Played.size(), queued * 4 + 88200 * 4);
  const std::vector<uint8_t> after(raw.begin() + long(at) * 2, raw.begin() + long(at) * 2 + 88200 * 2);
  const std::vector<uint8_t> expected = Stereo(after, 2);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), Fake.Played.begin() + long(queued) * 4))
      << "the file from the clicked time";
  Click("StopAction");
  EXPECT_FALSE(cursor->Active());
  EXPECT_TRUE(band->Active());
}

// ALSA's file plugin as the default output: the file it writes holds exactly what was played.
// Its null slave consumes at once, so the output runs at the speed of the main thread.
TEST_F(PlaybackTest, AlsaFilePluginReceivesTheExpectedPcm) {
  int n = 0;
  for (const TFileCase& c : kFileCases) {
    SCOPED_TRACE(std::to_string(c.FileRate) + " " + c.Format);
    const std::string out = (Home.Dir.Path / ("alsa" + std::to_string(n) + ".raw")).string();
    TAlsaBackend alsa("pcm.default { type file slave { pcm { type null } } file \"" + out + "\" format \"raw\" }");
    TAudioBackend* previous = SetAudioBackend(&alsa);
    std::vector<uint8_t> raw;
    PrepareFileCase(c, "a" + std::to_string(n++) + ".wav", 1.5, &raw);
    Click("StartAction");
    EXPECT_TRUE(QTest::qWaitFor([&] { return ProcessMessages(), !Form->PlaybackRunning(); }, 60000));
    EXPECT_FALSE(Checked("StartAction"));
    SetAudioBackend(previous);
    const std::vector<uint8_t> written = ReadBytes(out);
    EXPECT_TRUE(written == Stereo(raw, c.Bytes)) << written.size() << " bytes written of " << 2 * raw.size();
  }
}

}  // namespace
}  // namespace kalvo::test
