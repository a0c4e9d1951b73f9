// The spectrogram holder on WAV files sox makes: the ridge of a linear chirp against its
// instantaneous frequency, a stopped run keeping the frames it computed after the older spectra,
// the frames batched on the kernel threads against the frame-by-frame graph, and the panel.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "analyzer/slots/Slots.h"
#include "analyzer/holders/Processing.h"
#include "numeric/Kalvo.h"
#include "tests/analyzer/AnalyzerFixture.h"
#include "tests/analyzer/RecordingHost.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {
namespace {

using test::QtApp;
using test::TTempFolder;

void Sox(const std::filesystem::path& Dir, const std::string& Args) {
  const std::string cmd = "cd '" + Dir.string() + "' && sox -R " + Args + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

/// The kernel thread count while it lives.
class TThreads {
public:
  explicit TThreads(int N) : FOld(KalvoController->GetThreadCount()) { KalvoController->SetThreadCount(N); }
  ~TThreads() { KalvoController->SetThreadCount(FOld); }

private:
  int FOld;
};

/// Bin of the largest amplitude of stored spectrum J.
int PeakBin(const TSpectrogram& G, int J) {
  const TVec& a = *G.GetSpectrums(J)->Amplt();
  return static_cast<int>(std::max_element(a.Values(), a.Values() + a.Length()) - a.Values());
}

class SpectrogramTest : public ::testing::Test {
protected:
  void SetUp() override {
    Slots.SetCount(3);
    Holder.SetSlotList(&Slots);
    Holder.SetProgressPanel(&Panel);
    Holder.SetOnSpectrogramDone([this](TObject* Sender) {
      ++Done;
      DoneSender = Sender;
    });
  }
  /// File (in the temporary folder) into Slot, frames of Length with 50 % overlap.
  TSlotItem& Load(int Slot, const std::string& File, int Length, int Channel = 0) {
    TSlotItem& s = *Slots.Items(Slot);
    s.SetFileName((Dir.Path / File).string());
    s.SetFrameLength(Length);
    s.SetOverlappingPercent(50);
    s.SetChannel(Channel);
    return s;
  }
  void Run(int Slot) {
    Holder.Start(Slot);
    Holder.ComputeSpectrogramThread().WaitFor();
    ASSERT_FALSE(Holder.Running());
  }
  TSpectrogram& Spectrogram(int Slot) { return *Holder.SpectrogramList()->GetItems(Slot); }
  TSignalRead& Reader(int Slot) { return *Holder.SignalReadList()->GetItems(Slot); }

  bool App = (QtApp(), true);  // before the panel
  TTempFolder Dir;
  TSlotList Slots;
  TSpectrogramProcessing Holder;
  TKalPositionPanel Panel;
  int Done = 0;
  TObject* DoneSender = nullptr;
};

// A linear sweep from 500 Hz to 2500 Hz over 2 s at 8192 Hz; frames of 1024 at hop 512. The
// peak of every full column lies within one bin of the sweep's frequency at the frame's middle,
// where the Hann window weighs most. The last frame holds only its first half (the window's
// rising half): its peak lies between the sweep's frequency at the middle of those samples and
// at the last one.
TEST_F(SpectrogramTest, ChirpRidgeFollowsTheInstantaneousFrequency) {
  Sox(Dir.Path, "-n -r 8192 -c 1 -b 16 chirp.wav synth 2 sine 500:2500 vol 0.5");
  Load(0, "chirp.wav", 1024);
  Holder.SpectrumAnalyzerList()->GetItems(0)->SetWindow(wtHanning);
  Holder.SpectrumAnalyzerList()->GetItems(0)->SetZeroPadding(1);  // 1024-point spectra
  for (int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    TThreads t(threads);
    Done = 0;
    Run(0);
    const TSpectrogram& g = Spectrogram(0);
    const TSignalRead& r = Reader(0);
    ASSERT_EQ(r.MaxFrames(), 32);
    ASSERT_EQ(g.GetSpectrumCount(), r.MaxFrames());
    EXPECT_EQ(g.MaxSpectrumCount(), 32);
    EXPECT_FLOAT_EQ(g.SpectralSamplingFrequency(), 8192.0f / 512);
    EXPECT_EQ(Done, 1);
    EXPECT_EQ(DoneSender, &Holder.ComputeSpectrogramThread());
    const double n = 2 * 8192.0;
    auto sweep = [](double Sample) { return 500 + 1000 * Sample / 8192; };
    for (int j = 0; j < g.GetSpectrumCount(); ++j) {
      const double start = 512.0 * j, hz = g.GetSpectrums(j)->HzRes();
      if (start + 1024 <= n) {
        EXPECT_NEAR(PeakBin(g, j), sweep(start + 512) / hz, 1.0) << "column " << j;
      } else {
        EXPECT_GE(PeakBin(g, j), std::floor(sweep((start + n) / 2) / hz)) << "column " << j;
        EXPECT_LE(PeakBin(g, j), std::ceil(sweep(n) / hz)) << "column " << j;
      }
    }
  }
}

// Frames of a 3-channel file with a selection, spread on three kernel threads, give the spectra
// of the frame-by-frame graph (the same values read, the same analyzer settings).
TEST_F(SpectrogramTest, BatchedFramesEqualTheFrameByFrameGraph) {
  Sox(Dir.Path, "-n -r 11025 -c 3 -b 16 three.wav synth 3 sine 300 whitenoise sine 2000:4000 vol 0.4");
  TSlotItem& s = Load(2, "three.wav", 512, 1);
  s.SetOverlappingPercent(75);
  s.SetSelectionStart(1000);
  s.SetSelectionStop(30000);
  TSpectrumAnalyzer& a = *Holder.SpectrumAnalyzerList()->GetItems(2);
  a.SetWindow(wtBlackman);
  a.SetZeroPadding(2);
  TKal frameByFrame, batched;
  {
    TThreads t(1);
    Run(2);
    Spectrogram(2).CopyAmplt(frameByFrame);
  }
  {
    TThreads t(3);
    Run(2);
    Spectrogram(2).CopyAmplt(batched);
  }
  ASSERT_EQ(frameByFrame.Cols(), Reader(2).MaxFrames());
  ASSERT_EQ(batched.Rows(), frameByFrame.Rows());
  ASSERT_EQ(batched.Cols(), frameByFrame.Cols());
  const TSample top = frameByFrame.Max();
  for (int i = 0; i < frameByFrame.Rows() * frameByFrame.Cols(); ++i)
    ASSERT_NEAR(batched.Values()[i], frameByFrame.Values()[i], 1e-6 * top) << i;
}

// A run stopped halfway keeps the frames it computed, newest last, after the spectra of the
// earlier run that they did not replace; the panel showed the run and hides at its end.
TEST_F(SpectrogramTest, StoppedRunKeepsItsFramesAfterTheOlderSpectra) {
  Sox(Dir.Path, "-n -r 48000 -c 1 -b 16 low.wav synth 30 sine 1000 vol 0.5");
  Sox(Dir.Path, "-n -r 48000 -c 1 -b 16 high.wav synth 30 sine 6000 vol 0.5");
  for (int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    TThreads t(threads);
    Load(1, "low.wav", 1024);
    Run(1);
    const int64_t total = Reader(1).MaxFrames();
    ASSERT_EQ(Spectrogram(1).GetSpectrumCount(), total);

    Load(1, "high.wav", 1024);
    // The run holds at frame 200 until the stop is asked for, so that it cannot end first.
    std::mutex m;
    std::condition_variable cv;
    bool armed = false, reached = false, stopped = false;
    Reader(1).OnAfterUpdate = [&](TObject*) {
      std::unique_lock lock(m);
      if (!armed || reached || Reader(1).FrameNumber() < 200) return;
      reached = true;
      cv.wait(lock, [&] { return stopped; });
    };
    Holder.Start(1);
    EXPECT_TRUE(Holder.Running());
    EXPECT_FALSE(Panel.isHidden());
    EXPECT_EQ(Panel.Caption(), "Spectrogram 0%");
    Holder.Start(1);  // a second start while running does nothing
    {
      std::lock_guard lock(m);
      armed = true;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] {
      std::lock_guard lock(m);
      return reached;
    }, 60000));
    Holder.Stop();
    {
      std::lock_guard lock(m);
      stopped = true;
    }
    cv.notify_all();
    Holder.ComputeSpectrogramThread().WaitFor();
    Reader(1).OnAfterUpdate = nullptr;
    EXPECT_TRUE(Panel.isHidden());

    const TSpectrogram& g = Spectrogram(1);
    ASSERT_EQ(g.GetSpectrumCount(), total);
    const double hz = g.GetSpectrums(0)->HzRes();
    int newer = 0;
    while (newer < total && std::abs(PeakBin(g, int(total) - 1 - newer) * hz - 6000) < 2 * hz) ++newer;
    EXPECT_GE(newer, 200);
    EXPECT_LT(newer, total);
    for (int j = 0; j < total - newer; ++j) ASSERT_NEAR(PeakBin(g, j) * hz, 1000, 2 * hz) << j;
  }
}

// Decibels are a way of showing a spectrogram: a spectrogram shown in decibels (which refuses new
// spectra) is computed linear, every frame, and shown in decibels again at the end; the run
// reports no error.
TEST_F(SpectrogramTest, SpectrogramInDecibelsIsComputedWholeAndShownInDecibels) {
  Sox(Dir.Path, "-n -r 8000 -c 1 -b 16 tone.wav synth 5 sine 440");
  Load(0, "tone.wav", 256);
  Spectrogram(0).SetLogarithmic(true);
  for (int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    TThreads t(threads);
    Done = 0;
    Run(0);
    EXPECT_EQ(Done, 1);
    EXPECT_TRUE(Panel.isHidden());
    EXPECT_EQ(Spectrogram(0).GetSpectrumCount(), Reader(0).MaxFrames());
    EXPECT_TRUE(Spectrogram(0).Logarithmic());
    EXPECT_EQ(Holder.RunError(), "");
  }
}

// A slot without a file ends the run at once; the panel and the callback still see its end.
// With a host, the run's progress and the wait cursor go to it, not to the panel.
TEST_F(SpectrogramTest, AHostGetsTheProgressAndTheCursor) {
  test::RunSox(Dir.Path, "-n -r 8192 -c 1 -b 16 tone.wav synth 2 sine 1000 vol 0.5");
  Load(0, "tone.wav", 1024);
  test::TRecordingHost host;
  Holder.SetHost(&host);
  Run(0);
  host.ExpectRun("Spectrogram");
  EXPECT_TRUE(Panel.isHidden());
  EXPECT_GT(Spectrogram(0).GetSpectrumCount(), 0);
  Holder.SetHost(nullptr);
}

TEST_F(SpectrogramTest, SlotWithoutFileEndsAtOnce) {
  Slots.Items(0)->SetFileName((Dir.Path / "missing.wav").string());
  Run(0);
  EXPECT_EQ(Done, 1);
  EXPECT_TRUE(Panel.isHidden());
  EXPECT_EQ(Spectrogram(0).GetSpectrumCount(), 0);
}

}  // namespace
}  // namespace kalvo
