// Long and interrupted recording sessions on the fake backend: overruns, positions past 2^31
// frames, and runs that follow each other before the old run's buffers are back.
#include <numeric>

#include "tests/signalio/sound/SoundFixture.h"

namespace kalvo::test {
namespace {

using SignalInSessionTest = FakeAudioTest;

// A main thread that comes back late makes the device lose frames. Each loss is counted, fires
// OnOverrun before the audio after the gap, and shows as a gap in the delivered samples; the
// position counts device frames and the monitor still reads the newest delivered frames.
TEST_F(SignalInSessionTest, OverrunsAreCountedAndShowAsGaps) {
  std::vector<int16_t> fed(60000);
  std::iota(fed.begin(), fed.end(), int16_t(-30000));
  Fake.CaptureSource = Pcm16(fed);
  TSignalIn in(nullptr);
  in.SetMonitorAggressiveness(0);
  TCollectSink sink(&in);
  in.SetInput(&sink);
  struct TSeen {
    size_t Delivered;
    int Overruns;
    int64_t Lost;
  };
  std::vector<TSeen> seen;
  in.OnOverrun = [&](TObject*) { seen.push_back({sink.Values.size(), in.Overruns(), in.LostFrames()}); };
  in.Start();
  Run(4 * 4096 + 1000);  // four buffers filled, then 1000 frames with none queued
  Run(2 * 4096);
  in.UpdatePosition();
  EXPECT_EQ(in.DevicePosition(), 6 * 4096 + 1000);
  TSignal mon(nullptr);
  mon.SetLength(1000);
  in.Monitor(&mon, nullptr);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(mon.Data()->Values()[i], sink.Values[sink.Values.size() - 1000 + size_t(i)]) << i;
  Run(4 * 4096 + 300);
  const std::vector<TSeen> want{{4 * 4096, 1, 1000}, {10 * 4096, 2, 1300}};
  ASSERT_EQ(seen.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(seen[k].Delivered, want[k].Delivered) << k;
    EXPECT_EQ(seen[k].Overruns, want[k].Overruns) << k;
    EXPECT_EQ(seen[k].Lost, want[k].Lost) << k;
  }
  // The delivered samples are the fed ones with the lost stretches cut out.
  std::vector<TSample> expect;
  for (int i = 0; i < 4 * 4096; ++i) expect.push_back(fed[size_t(i)]);
  for (int i = 4 * 4096 + 1000; i < 10 * 4096 + 1000; ++i) expect.push_back(fed[size_t(i)]);
  EXPECT_EQ(sink.Values, expect);
  in.UpdatePosition();
  EXPECT_EQ(in.DevicePosition(), 10 * 4096 + 1300);
  EXPECT_EQ(in.Position(), 10 * 4096 + 1300);
  // The counts belong to one recording.
  in.Stop();
  ProcessMessages();
  EXPECT_EQ(in.Overruns(), 2);
  // Published, read-only (not streamed), for the recorder to show.
  const TPropInfo* overruns = GetPropInfo(in, "Overruns");
  const TPropInfo* lost = GetPropInfo(in, "LostFrames");
  ASSERT_TRUE(overruns && lost && GetPropInfo(in, "OnOverrun"));
  EXPECT_EQ(overruns->GetOrd(in), 2);
  EXPECT_EQ(lost->GetOrd(in), 1300);
  EXPECT_FALSE(overruns->SetOrd || lost->SetOrd);
  in.Start();
  EXPECT_EQ(in.Overruns(), 0);
  EXPECT_EQ(in.LostFrames(), 0);
  in.Stop();
}

// Stereo at 44.1 kHz with the default ring (4 buffers of 2048 frames), a main thread that comes
// back every Period ms: every gap in the delivered frame count is one reported overrun, the gaps
// add up to the lost frames, and the share lost is what the ring cannot hold. At 181 ms (7982
// frames) the ring takes 3 buffers in one period and all 4 in the next; at 1 s it takes 4.
TEST_F(SignalInSessionTest, LateMainThreadLosesOnlyWhatIsReported) {
  struct {
    int PeriodMs;
    double LostShare;
  } cases[] = {{90, 0}, {181, 1 - 7.0 * 2048 / (2 * 7982)}, {1000, 1 - 4.0 * 2048 / 44100}};
  for (const auto& c : cases) {
    constexpr int64_t Seconds = 30, Rate = 44100;
    std::vector<int16_t> fed(size_t(Seconds * Rate * 2));
    for (size_t i = 0; i < fed.size(); ++i) fed[i] = int16_t(uint16_t(i / 2));  // frame count, both channels
    TFakeAudioBackend fake;
    fake.CaptureSource = Pcm16(fed);
    SetAudioBackend(&fake);
    TSignalIn in(nullptr);
    in.SetChannelCount(2);
    in.SetSamplingFrequency(Rate);
    in.SetMonitorAggressiveness(0);
    TCollectSink sink(&in);
    in.SetInput(&sink);
    in.Start();
    const int64_t step = Rate * c.PeriodMs / 1000;
    for (int64_t t = 0; t + step <= (Seconds - 1) * Rate; t += step) {
      fake.Advance(step);
      ProcessMessages();
    }
    fake.Advance(2048);  // a buffer after the last gap
    ProcessMessages();
    int gaps = 0;
    int64_t lost = 0;
    for (size_t i = 2; i < sink.Values.size(); i += 2) {
      const int64_t d = (int64_t(sink.Values[i]) - int64_t(sink.Values[i - 2]) + 65536) % 65536;
      if (d != 1) ++gaps, lost += d - 1;
    }
    EXPECT_EQ(in.Overruns(), gaps) << c.PeriodMs;
    EXPECT_EQ(in.LostFrames(), lost) << c.PeriodMs;
    in.UpdatePosition();
    EXPECT_NEAR(double(lost) / double(in.DevicePosition()), c.LostShare, 0.003) << c.PeriodMs;
    in.Stop();
    ProcessMessages();
    SetAudioBackend(&Fake);
  }
}

// Past 2^31 frames the position wraps to 0 and counts on instead of freezing, the 64-bit
// position keeps the whole count, and the monitor still finds the newest frames in the ring.
TEST_F(SignalInSessionTest, PositionCountsOnPast31Bits) {
  constexpr int64_t F = int64_t{1} << 24;  // frames per buffer: 8-bit mono, 16 MB
  TSignalIn in(nullptr);
  in.SetQuantization(8);
  in.SetNumBuffers(3);
  in.SetBufferSize(int(F));
  in.SetMonitorAggressiveness(0);
  in.Start();
  const int64_t total = (int64_t{1} << 31) + F + 12345;
  for (int64_t done = 0; done < total; done += F) Run(std::min(F, total - done));
  in.UpdatePosition();
  EXPECT_EQ(in.DevicePosition(), total);
  EXPECT_EQ(in.Position(), total - (int64_t{1} << 31));
  Run(100);
  EXPECT_EQ(in.GetPosition(), total + 100 - (int64_t{1} << 31));
  EXPECT_EQ(in.Overruns(), 0);

  // Ring frame G sits in slot G / F mod 3 at frame G mod F; mark every frame by where it sits.
  auto mark = [](int64_t Slot, int64_t Frame) { return uint8_t((Slot * 31 + Frame * 7) % 251); };
  for (int s = 0; s < 3; ++s)
    for (int64_t j = 0; j < F; ++j) in.SlotData(s)[j] = mark(s, j);
  TSignal mon(nullptr);
  mon.SetLength(3000);
  in.Monitor(&mon, nullptr);
  const int64_t end = total + 100;
  for (int i = 0; i < 3000; ++i) {
    const int64_t g = end - 3000 + i;
    ASSERT_EQ(mon.Data()->Values()[i], TSample(mark(g / F % 3, g % F)) - 128) << i;
  }
  in.Stop();
}

// Stop then Start before the stopped run's buffers are back: the stopped run still gets its
// OnStop once its buffers are back, and they do not count into the new run.
TEST_F(SignalInSessionTest, QuickRestartStopsEveryRun) {
  TSignalIn in(nullptr);
  TCollectSink sink(&in);
  in.SetInput(&sink);
  int starts = 0, stops = 0;
  in.OnStart = [&](TObject*) { ++starts; };
  in.OnStop = [&](TObject*) { ++stops; };
  in.Start();
  Run(4096);
  in.Stop();
  in.Start();
  EXPECT_EQ(stops, 0);
  ProcessMessages();
  EXPECT_EQ(stops, 1);
  EXPECT_TRUE(in.Active());
  EXPECT_EQ(in.OutstandingCount(), 4);
  EXPECT_EQ(in.ReturnedCount(), 0u);
  in.Stop();
  in.Start();
  in.Stop();
  ProcessMessages();
  EXPECT_EQ(starts, 3);
  EXPECT_EQ(stops, 3);
  EXPECT_FALSE(in.Active());

  // Playback runs end the same way.
  std::vector<TSample> v(1024 * 40, 3);
  TPlaybackSource src(v, 1024, 1, 8000);
  TSignalOut out(nullptr);
  out.SetInput(&src);
  int outStops = 0;
  out.OnStop = [&](TObject*) { ++outStops; };
  out.Start();
  Run(1024);
  out.Stop();
  out.Start();
  ProcessMessages();
  EXPECT_EQ(outStops, 1);
  EXPECT_TRUE(out.Active());
  out.Stop();
  ProcessMessages();
  EXPECT_EQ(outStops, 2);
}

}  // namespace
}  // namespace kalvo::test
