#include <numeric>

#include "platform/rtl/ComponentStream.h"

#include "tests/signalio/sound/SoundFixture.h"

namespace kalvo::test {
namespace {

using SignalInTest = FakeAudioTest;

// Format rules: buffer size, block alignment, extensible format, clamps.
TEST_F(SignalInTest, FormatAndBufferRules) {
  TSignalIn in(nullptr);
  EXPECT_EQ(in.BufferSize(), 8192);
  EXPECT_EQ(in.WaveFormat().FormatTag, WAVE_FORMAT_PCM);
  in.SetBufferSize(100);
  EXPECT_EQ(in.BufferSize(), 512);

  in.SetChannelCount(2);  // doubles block alignment and byte rate
  EXPECT_EQ(in.WaveFormat().BlockAlign, 4);
  EXPECT_EQ(in.WaveFormat().AvgBytesPerSec, 4u * 22050);

  TSignalIn x(nullptr);
  x.SetChannelCount(3);
  x.SetQuantization(24);
  x.SetBufferSize(8192);
  x.SetBufferSize(8191);
  x.SetBufferSize(8192);
  EXPECT_EQ(x.BufferSize(), 8190);
  EXPECT_EQ(x.WaveFormat().FormatTag, WAVE_FORMAT_EXTENSIBLE);
  EXPECT_EQ(x.WaveFormat().ExtraSize, 22);
  EXPECT_EQ(x.WaveFormat().ValidBitsPerSample, 24);
  EXPECT_EQ(x.WaveFormat().ChannelMask, 3u);

  struct {
    int NumBuffers, WantBuffers, Aggr, WantAggr, Quant, WantQuant;
  } cases[] = {{1, 2, 900, 500, 20, 16}, {30, 24, -900, -500, 8, 8}, {5, 5, 0, 0, 33, 32}};
  for (const auto& c : cases) {
    TSignalIn s(nullptr);
    s.SetNumBuffers(c.NumBuffers);
    s.SetMonitorAggressiveness(c.Aggr);
    s.SetQuantization(c.Quant);
    EXPECT_EQ(s.NumBuffers(), c.WantBuffers);
    EXPECT_EQ(s.MonitorAggressiveness(), c.WantAggr);
    EXPECT_EQ(s.Quantization(), c.WantQuant);
  }
  TSignalIn d(nullptr);
  d.SetSamplingFrequency(8000);
  EXPECT_EQ(d.DefaultBufferSize(), 4096);
  d.SetChannelCount(2);
  d.SetSamplingFrequency(44100);
  EXPECT_EQ(d.DefaultBufferSize(), 65536);
  d.SetSamplingFrequency(0);
  EXPECT_EQ(d.DefaultBufferSize(), 2);
}

// Decoding of every coded sample size, including the unsigned 8-bit offset and the extremes.
TEST_F(SignalInTest, DecodesEachQuantization) {
  struct {
    int Bits;
    std::vector<uint8_t> Bytes;
    std::vector<TSample> Want;
  } cases[] = {
      {8, {0, 128, 255}, {-128, 0, 127}},
      {16, {0x00, 0x80, 0xFF, 0x7F, 0xFF, 0xFF}, {-32768, 32767, -1}},
      {24, {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x01, 0x00, 0x00}, {-8388608, 8388607, 1}},
      {32, {0x00, 0x00, 0x00, 0x80, 0x10, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF}, {-2147483648.0f, 16, -2}},
  };
  for (const auto& c : cases) {
    TSignalIn in(nullptr);
    in.SetQuantization(c.Bits);
    TVec dst;
    dst.Size(3);
    in.DecodeBuffer(c.Bytes.data(), dst, 0, 0, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(dst.Values()[i], c.Want[size_t(i)]) << c.Bits << " bits, value " << i;
  }
  TSignalIn in(nullptr);
  TVec small;
  small.Size(2);
  std::vector<uint8_t> buf(8192);
  EXPECT_THROW(in.DecodeBuffer(buf.data(), small, 0, 0, 3), EKalvoException);
  EXPECT_THROW(in.DecodeBuffer(buf.data(), small, 4095, 0, 2), EKalvoException);
  // Outside the buffer cycle there is no buffer to decode.
  EXPECT_THROW(in.Pull(), Exception);
}

// 16-bit stereo samples fed to the device come out of the recording unchanged, block by block.
TEST_F(SignalInTest, RecordsFedSamplesExactly) {
  std::vector<int16_t> fed(3 * 2048 * 2);
  for (size_t i = 0; i < fed.size(); ++i) fed[i] = int16_t((i * 7919) % 65536 - 32768);
  Fake.CaptureSource = Pcm16(fed);
  TSignalIn in(nullptr);
  in.SetChannelCount(2);
  TCollectSink sink(&in);
  in.SetInput(&sink);
  int starts = 0;
  in.OnStart = [&](TObject*) { ++starts; };
  ASSERT_TRUE(in.Start());
  EXPECT_TRUE(in.Active());
  EXPECT_EQ(starts, 1);
  for (int i = 0; i < 3; ++i) Run(2048);
  ASSERT_EQ(sink.Values.size(), fed.size());
  for (size_t i = 0; i < fed.size(); ++i) ASSERT_EQ(sink.Values[i], fed[i]) << i;
  EXPECT_EQ(sink.Blocks, 3);
  EXPECT_EQ(in.FilledCount(), 3u);
  EXPECT_EQ(in.OutstandingCount(), 4);  // every buffer went back into the device
  in.Stop();
}

// Every coded sample size records interleaved channels exactly, extremes included.
TEST_F(SignalInTest, RecordsEachQuantization) {
  for (int bits : {8, 16, 24, 32}) {
    const int bytes = bits / 8;
    const int64_t lo = -(int64_t{1} << (bits - 1)), hi = (int64_t{1} << (bits - 1)) - 1;
    std::vector<int64_t> want;
    for (int i = 0; i < 3 * 1024; ++i) want.push_back(i % 3 == 0 ? lo : i % 3 == 1 ? hi : (i * 977) % 201 - 100);
    // Little-endian two's complement; 8-bit samples are unsigned around 128.
    std::vector<uint8_t> raw;
    for (int64_t v : want) {
      const uint64_t u = bits == 8 ? uint64_t(v + 128) : uint64_t(v);
      for (int k = 0; k < bytes; ++k) raw.push_back(uint8_t(u >> (8 * k)));
    }
    TFakeAudioBackend fake;
    fake.CaptureSource = raw;
    SetAudioBackend(&fake);
    TSignalIn in(nullptr);
    in.SetChannelCount(3);
    in.SetQuantization(bits);
    in.SetBufferSize(1024 * bytes * 3 / 2);
    TCollectSink sink(&in);
    in.SetInput(&sink);
    in.Start();
    fake.Advance(1024);
    ProcessMessages();
    ASSERT_EQ(sink.Values.size(), want.size()) << bits;
    for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(sink.Values[i], TSample(want[i])) << bits << " bits, sample " << i;
    in.Stop();
    ProcessMessages();
    SetAudioBackend(&Fake);
  }
}

// pipeEnd from the chain stops re-queuing; the outstanding buffers are still decoded and OnStop
// fires once when the last is back.
TEST_F(SignalInTest, PipeEndDrainsThenStopsOnce) {
  std::vector<int16_t> fed(4096 * 8);
  std::iota(fed.begin(), fed.end(), int16_t(-16000));
  Fake.CaptureSource = Pcm16(fed);
  TSignalIn in(nullptr);
  TCollectSink sink(&in, 4096 * 2);
  in.SetInput(&sink);
  int stops = 0;
  in.OnStop = [&](TObject*) { ++stops; };
  in.Start();
  Run(4096 * 2);  // the second buffer makes the sink end
  EXPECT_EQ(in.OutstandingCount(), 3);
  EXPECT_EQ(stops, 0);
  Run(4096 * 10);
  EXPECT_FALSE(in.Active());
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(Fake.OpenStreams(), 0);
  // The buffers that came back after the end were decoded in order as well.
  ASSERT_EQ(sink.Values.size(), 4096u * 5);
  for (size_t i = 0; i < sink.Values.size(); ++i) ASSERT_EQ(sink.Values[i], fed[i]) << i;
}

// Stop fires no OnStop itself; the buffers the reset gives back arrive as messages, Active reads
// True while they are handled and OnStop fires after the last.
TEST_F(SignalInTest, StopReturnsBuffersAsMessages) {
  TSignalIn in(nullptr);
  TCollectSink sink(&in);
  in.SetInput(&sink);
  int stops = 0;
  bool activeDuring = false;
  in.OnStop = [&](TObject*) { ++stops; };
  in.Start();
  Run(4096);
  in.Stop();
  EXPECT_FALSE(in.Active());
  EXPECT_EQ(stops, 0);
  EXPECT_EQ(TMessageQueue::PendingCount(), 4);
  ASSERT_TRUE(TMessageQueue::ProcessOneMessage());
  activeDuring = in.Active();
  ProcessMessages();
  EXPECT_TRUE(activeDuring);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(in.ReturnedCount(), 5u);
  EXPECT_EQ(sink.Blocks, 1);  // buffers returned by the reset are refused
  // A new recording does not count the old one's messages.
  in.Start();
  in.Stop();
  in.Start();
  ProcessMessages();
  EXPECT_EQ(in.OutstandingCount(), 4);
  in.Stop();
}

// Paused recording keeps the buffers circulating and the counters running; Data keeps the last
// decoded block.
TEST_F(SignalInTest, PausedDropsContents) {
  std::vector<int16_t> fed(4096 * 3, 5);
  std::fill(fed.begin() + 4096, fed.end(), int16_t(9));
  Fake.CaptureSource = Pcm16(fed);
  TSignalIn in(nullptr);
  TCollectSink sink(&in);
  in.SetInput(&sink);
  in.Start();
  Run(4096);
  in.SetPaused(true);
  Run(4096 * 2);
  EXPECT_EQ(in.ReturnedCount(), 3u);
  EXPECT_EQ(in.FilledCount(), 3u);
  EXPECT_EQ(sink.Blocks, 1);
  EXPECT_EQ(in.Data()->Values()[0], 5);
  in.Stop();
}

// The monitor reads the newest frames from the slots as they fill.
TEST_F(SignalInTest, MonitorReadsNewestFrames) {
  std::vector<int16_t> fed(4096 * 4);
  std::iota(fed.begin(), fed.end(), int16_t(0));
  Fake.CaptureSource = Pcm16(fed);
  TSignalIn in(nullptr);
  in.SetSamplingFrequency(8000);
  in.SetMonitorAggressiveness(0);
  TCollectSink sink(&in);
  in.SetInput(&sink);
  in.Start();
  Run(4096 + 1000);  // slot 0 back and queued again, slot 1 holds 1000 frames
  TSignal mon(nullptr);
  mon.SetLength(1500);
  in.Monitor(&mon, nullptr);
  EXPECT_EQ(in.Position(), 5096);
  for (int i = 0; i < 1500; ++i) ASSERT_EQ(mon.Data()->Values()[i], TSample(5096 - 1500 + i)) << i;
  EXPECT_EQ(mon.SamplingFrequency(), 8000);
  // More than has been recorded: zeros before the available frames.
  Run(100);
  mon.SetLength(6000);
  in.Monitor(&mon, nullptr);
  EXPECT_EQ(mon.Data()->Values()[1], 1);
  EXPECT_EQ(mon.Data()->Values()[5999], 0);
  EXPECT_EQ(mon.Data()->Values()[5195], 5195);
  EXPECT_GT(in.MonitorFreq(), 0);
  in.Stop();
}

// Device errors reach the caller as clear errors; a device lost mid-recording keeps what it
// recorded and ends the recording once its buffers are back.
TEST_F(SignalInTest, DeviceErrors) {
  {
    TFakeAudioBackend none;
    none.Devices.clear();
    SetAudioBackend(&none);
    TSignalIn in(nullptr);
    ExpectKalvoError([&] { in.Start(); }, "There is no sound card installed.");
    EXPECT_FALSE(in.Active());
    SetAudioBackend(&Fake);
  }
  TSignalIn a(nullptr), b(nullptr);
  a.Start();
  ExpectKalvoError([&] { b.Start(); }, "The specified device is already in use.");
  a.Stop();
  TSignalIn bad(nullptr);
  bad.SetWaveDevice(3);
  EXPECT_THROW(bad.Start(), EKalvoException);
  Fake.SupportedBits = {16};
  TSignalIn f(nullptr);
  f.SetQuantization(24);
  ExpectKalvoError([&] { f.Start(); }, "The sound device does not support the requested wave format.");
  EXPECT_FALSE(f.Active());
  ProcessMessages();

  std::vector<int16_t> fed(4096 + 1500);
  std::iota(fed.begin(), fed.end(), int16_t(1));
  Fake.CaptureSource = Pcm16(fed);
  TSignalIn in(nullptr);
  TCollectSink sink(&in);
  in.SetInput(&sink);
  int stops = 0;
  in.OnStop = [&](TObject*) { ++stops; };
  in.Start();
  Fake.Advance(4096 + 1500);
  Fake.Unplug();
  EXPECT_THROW(ProcessMessages(), EKalvoException);
  ProcessMessages();
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(in.Active());
  ASSERT_EQ(sink.Values.size(), fed.size());
  for (size_t i = 0; i < fed.size(); ++i) ASSERT_EQ(sink.Values[i], fed[i]) << i;
}

// The published settings stream and read back; read-only values are not taken from a stream.
TEST_F(SignalInTest, SettingsStreamRoundTrip) {
  TSignalIn in(nullptr);
  in.SetName("Rec");
  in.SetNumBuffers(6);
  in.SetQuantization(24);
  in.SetChannelCount(2);
  in.SetBufferSize(6000);
  in.SetWaveDevice(2);
  in.SetMonitorAggressiveness(-250);
  in.SetTriggering(trAuto);
  in.SetTriggerMode(trPeak);
  in.SetTriggerChannel(chRight);
  in.SetTriggerAbove(0.25f);
  in.SetTriggerDelay(77);
  TMemoryStream s;
  WriteComponent(s, &in);
  s.SetPosition(0);
  TSignalIn back(nullptr);
  ReadComponent(s, &back);
  EXPECT_EQ(back.NumBuffers(), 6);
  EXPECT_EQ(back.Quantization(), 24);
  EXPECT_EQ(back.ChannelCount(), 2);
  EXPECT_EQ(back.BufferSize(), 6000);
  EXPECT_EQ(back.WaveFormat().FormatTag, WAVE_FORMAT_EXTENSIBLE);
  EXPECT_EQ(back.WaveDevice(), 2);
  EXPECT_EQ(back.MonitorAggressiveness(), -250);
  EXPECT_EQ(back.Triggering(), trAuto);
  EXPECT_EQ(back.TriggerMode(), trPeak);
  EXPECT_EQ(back.TriggerChannel(), chRight);
  EXPECT_EQ(back.TriggerAbove(), 0.25f);
  EXPECT_EQ(back.TriggerDelay(), 77);
  EXPECT_FALSE(back.Active());
  EXPECT_FALSE(back.UsesInputs());

  TSignalOut out(nullptr);
  out.SetScaleFactor(32767);
  out.SetRounding(rnRound);
  TMemoryStream so;
  WriteComponent(so, &out);
  so.SetPosition(0);
  TSignalOut outBack(nullptr);
  ReadComponent(so, &outBack);
  EXPECT_EQ(outBack.ScaleFactor(), 32767);
  EXPECT_EQ(outBack.Rounding(), rnRound);
}

// The device list names every capture device in order, cut to 31 characters.
TEST_F(SignalInTest, ListsCaptureDevices) {
  Fake.Devices = {"First card", std::string(40, 'x')};
  TStringList names;
  names.Add("stale");
  GetWaveInDevices(names);
  ASSERT_EQ(names.Count(), 2);
  EXPECT_EQ(names.Strings(0), "First card");
  EXPECT_EQ(names.Strings(1), std::string(31, 'x'));
}

}  // namespace
}  // namespace kalvo::test
