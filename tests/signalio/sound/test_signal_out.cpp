#include <numeric>

#include "tests/signalio/sound/SoundFixture.h"

namespace kalvo::test {
namespace {

using SignalOutTest = FakeAudioTest;


// Saturation, rounding and scaling of the encoder; the input keeps its values.
TEST_F(SignalOutTest, EncodesWithScaleAndRounding) {
  struct {
    int Bits;
    TRounding Rounding;
    TSample Scale;
    TSample Value;
    std::vector<uint8_t> Want;
  } cases[] = {
      {8, rnTrunc, 1, 200, {255}},
      {8, rnTrunc, 1, -1, {127}},
      {16, rnRound, 1, 1.6f, {2, 0}},
      {16, rnTrunc, 1, 1.6f, {1, 0}},
      {16, rnTrunc, 1000, 0.5f, {0xF4, 0x01}},
      {16, rnTrunc, 1, 40000, {0xFF, 0x7F}},
      {24, rnTrunc, 1, -2, {0xFE, 0xFF, 0xFF}},
      {32, rnRound, 1, 65536, {0, 0, 1, 0}},
  };
  for (const auto& c : cases) {
    TSignal in(nullptr);
    in.SetLength(1);
    in.Data()->Values()[0] = c.Value;
    TSignalOut out(nullptr);
    out.SetQuantization(c.Bits);
    out.SetRounding(c.Rounding);
    out.SetScaleFactor(c.Scale);
    out.SetInput(&in);
    out.SetAutoPull(false);
    std::vector<uint8_t> got;
    out.OnBufferFill = [&](TObject*, int& Length) {
      out.Update();
      Length = in.Length();
      return true;
    };
    out.Start();
    got.assign(out.SlotData(0), out.SlotData(0) + c.Want.size());
    EXPECT_EQ(got, c.Want) << c.Bits << " bits, value " << c.Value;
    EXPECT_FLOAT_EQ(in.Data()->Values()[0], c.Value);
    out.Stop();
    ProcessMessages();
  }
}

// Start takes the input's format; an input block larger than the buffer is refused.
TEST_F(SignalOutTest, StartTakesInputFormat) {
  std::vector<TSample> v(4096 * 3, 1);
  TPlaybackSource src(v, 4096, 2, 11025);
  TSignalOut out(nullptr);
  out.SetInput(&src);
  out.Start();
  EXPECT_EQ(out.BufferSize(), 8192);
  EXPECT_EQ(out.ChannelCount(), 2);
  EXPECT_EQ(out.WaveFormat().SamplesPerSec, 11025u);
  out.Stop();
  ProcessMessages();

  TSignal big(nullptr);
  big.SetLength(5000);
  TSignalOut o2(nullptr);
  o2.SetInput(&big);
  o2.SetAutoPull(false);
  o2.OnBufferFill = [&](TObject*, int&) {
    o2.Update();
    return true;
  };
  try {
    o2.Start();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("BufferSize < Input.Length!"), std::string::npos) << e.Message();
  }
  EXPECT_FALSE(o2.Active());
  EXPECT_EQ(Fake.OpenStreams(), 0);
}

// Blocks are played in order, the short last one with its own length; the end of the input fires
// OnStop at once and again when the last queued buffer is back.
TEST_F(SignalOutTest, PlaysBlocksInOrderAndStopsTwice) {
  std::vector<TSample> v(1024 * 6 + 300);
  for (size_t i = 0; i < v.size(); ++i) v[i] = TSample(int(i % 40000) - 20000);
  TPlaybackSource src(v, 1024, 1, 8000);
  TSignalOut out(nullptr);
  out.SetInput(&src);
  int stops = 0, starts = 0;
  out.OnStop = [&](TObject*) { ++stops; };
  out.OnStart = [&](TObject*) { ++starts; };
  out.Start();
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(out.BufferSize(), 2048);
  Run(1024 * 4);  // four buffers played, refilled with blocks 4, 5, 6 (short) and the end
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(out.Active());
  Run(1024 * 4);
  EXPECT_EQ(stops, 2);
  EXPECT_EQ(Fake.OpenStreams(), 0);
  std::vector<int16_t> want(v.begin(), v.end());
  EXPECT_EQ(Fake.Played, Pcm16(want));
}

// Pause holds the device; Reset gives back every queued buffer as a message.
TEST_F(SignalOutTest, PauseAndReset) {
  std::vector<TSample> v(1024 * 20, 3);
  TPlaybackSource src(v, 1024, 1, 8000);
  TSignalOut out(nullptr);
  out.SetInput(&src);
  out.SetPaused(true);  // not playing: only stored
  out.Start();          // starts paused
  Run(4096);
  EXPECT_TRUE(Fake.Played.empty());
  out.SetPaused(false);
  Run(1024);
  EXPECT_EQ(Fake.Played.size(), 2048u);
  out.SetPaused(true);
  Run(1024);
  EXPECT_EQ(Fake.Played.size(), 2048u);
  int stops = 0;
  out.OnStop = [&](TObject*) { ++stops; };
  out.Stop();
  EXPECT_EQ(TMessageQueue::PendingCount(), 4);
  ProcessMessages();
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(out.ReturnedCount(), 5u);
}

// Device errors: no device and a busy one refuse the start; a device lost while playing ends
// the playback with its error.
TEST_F(SignalOutTest, DeviceErrors) {
  std::vector<TSample> v(1024 * 20, 3);
  TPlaybackSource src(v, 1024, 1, 8000);
  TSignalOut a(nullptr), b(nullptr);
  a.SetInput(&src);
  b.SetInput(&src);
  a.Start();
  ExpectKalvoError([&] { b.Start(); }, "The specified device is already in use.");
  EXPECT_FALSE(b.Active());
  int stops = 0;
  a.OnStop = [&](TObject*) { ++stops; };
  Run(1024);
  const size_t played = Fake.Played.size();
  Fake.Unplug();
  ExpectKalvoError([&] { ProcessMessages(); }, "The sound device was removed while it was in use.");
  ProcessMessages();
  EXPECT_GE(stops, 1);
  EXPECT_FALSE(a.Active());
  EXPECT_EQ(Fake.OpenStreams(), 0);
  EXPECT_EQ(Fake.Played.size(), played);
}

// The input reads the played samples again, scaled back.
TEST_F(SignalOutTest, MonitorShowsPlayingFrames) {
  std::vector<TSample> v(1024 * 8);
  std::iota(v.begin(), v.end(), TSample(0));
  TPlaybackSource src(v, 1024, 1, 8000);
  TSignalOut out(nullptr);
  out.SetInput(&src);
  out.SetMonitorAggressiveness(0);
  out.Start();
  Run(100);
  TSignal mon(nullptr);
  mon.SetLength(200);
  out.Monitor(&mon, nullptr);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(mon.Data()->Values()[i], TSample(100 + i)) << i;
  out.Stop();
}

}  // namespace
}  // namespace kalvo::test
