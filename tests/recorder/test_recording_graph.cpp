// The recording graph on the fake sound card (and once on ALSA's file plugin): the WAV file
// holds exactly the fed samples, the envelope and energy files run at their rates with the
// right values, the settings give the documented device and chain sizes, and a full disk or a
// removed card ends the recording with a valid WAV of everything recorded before.
#include <QCoreApplication>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sys/resource.h>

#include "platform/audio/AlsaAudio.h"
#include "recorder/app/AppConfigVantrel.h"
#include "recorder/graph/RecordingGraph.h"
#include "tests/recorder/RecorderFixture.h"

namespace kalvo::test {
namespace {

constexpr int Frames = BufferFrames;

class RecordingGraphTest : public RecorderAudioTest {
protected:
  void SetUp() override {
    RecorderAudioTest::SetUp();
    Graph = std::make_unique<TRecordingGraph>(State);
    Graph->SetFileNames(Path("take.wav"));
    Graph->OnRecordingFailed = [this](const std::string& m) { Failures.push_back(m); };
  }
  void TearDown() override {
    Graph.reset();
    RecorderAudioTest::TearDown();
  }
  /// Feeds the card Seconds of the stereo tone.
  void Feed(double Seconds, double A) {
    Fed = StereoTone(Seconds, 1000, A);
    Fake.CaptureSource = Bytes(Fed);
  }
  std::vector<int16_t> FedPrefix(size_t FrameCount) const {
    return {Fed.begin(), Fed.begin() + std::ptrdiff_t(2 * FrameCount)};
  }

  TRecorderAppState State{nullptr};
  std::unique_ptr<TRecordingGraph> Graph;
  std::vector<int16_t> Fed;
  std::vector<std::string> Failures;
};

TEST_F(RecordingGraphTest, FiveSecondsOfToneGiveTheRawEnvelopeAndEnergyFiles) {
  const double A = 12000;
  Feed(5, A);
  Graph->Start();
  EXPECT_TRUE(Graph->Recording());
  for (int b = 0; b < 6; ++b) Run(Frames);
  Graph->Stop();
  EXPECT_TRUE(Failures.empty());
  EXPECT_FALSE(Graph->Recording());

  // The six whole buffers, exactly.
  const TWavContent wav = ReadWav(Path("take.wav"));
  ASSERT_TRUE(wav.Opened);
  EXPECT_EQ(wav.Channels, 2);
  EXPECT_EQ(wav.Rate, 44100);
  EXPECT_EQ(wav.Format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  EXPECT_EQ(wav.Samples, FedPrefix(6 * Frames));

  // Envelope: 44100 / 2048 Hz, 16 values per channel and buffer; the rectified, low-passed tone
  // is the mean of |A sin|, 2A/pi (the high-pass in front passes 1 kHz whole).
  const TDatContent env = ReadDat(Path("take-envelope.dat"));
  EXPECT_EQ(env.Channels, 2);
  EXPECT_NEAR(env.Fs, 21.533, 1e-3);
  ASSERT_EQ(env.Values.size(), size_t(2 * 6 * 16));
  // The decimators' sharp low-pass rings for about 2.5 s (55 samples) after the start.
  for (size_t k = 2 * 55; k < env.Values.size(); k += 2) {
    EXPECT_NEAR(env.Values[k], A * 2 / std::numbers::pi, 0.001 * A) << k;
    EXPECT_NEAR(env.Values[k + 1], A / std::numbers::pi, 0.0005 * A) << k;
  }
  EXPECT_LT(std::abs(env.Values[0]), 1.0f);  // nothing before the tone's first periods

  // Energy: the RMS of every 2048-sample frame, A/sqrt(2) and half of it (a frame holds 46.4
  // periods: the partial period moves the RMS by less than 0.5 %).
  const TDatContent energy = ReadDat(Path("take-energy.dat"));
  EXPECT_EQ(energy.Channels, 2);
  EXPECT_NEAR(energy.Fs, 21.533, 1e-3);
  ASSERT_EQ(energy.Values.size(), size_t(2 * 6 * 16));
  for (size_t k = 0; k < energy.Values.size(); k += 2) {
    EXPECT_NEAR(energy.Values[k], A / std::sqrt(2.0), 0.005 * A) << k;
    EXPECT_NEAR(energy.Values[k + 1], A / 2 / std::sqrt(2.0), 0.005 * A) << k;
  }
  // A loud recording gives no low-level warning.
  EXPECT_EQ(Graph->CheckPeakLevels(), -1);
}

TEST_F(RecordingGraphTest, AQuietRecordingIsFoundAfterStop) {
  // Peaks of 500 counts: 32 x 500 = 16000 stays below the 16-bit limit 32440.32.
  Feed(2, 500);
  Graph->Start();
  Run(Frames);
  Run(Frames);
  Graph->Stop();
  EXPECT_EQ(Graph->CheckPeakLevels(), 0);
  // Only the right channel quiet: channel 1 is reported.
  Feed(2, 30000);
  for (size_t i = 1; i < Fed.size(); i += 2) Fed[i] = int16_t(Fed[i] / 100);
  Fake.CaptureSource = Bytes(Fed);
  Graph->ResetComponents();
  Graph->Start();
  Run(Frames);
  Graph->Stop();
  EXPECT_EQ(Graph->CheckPeakLevels(), 1);
}

TEST_F(RecordingGraphTest, PausedBuffersAreLeftOutAndNothingElseIsLost) {
  Feed(5, 8000);
  Graph->Start();
  Run(Frames);
  Graph->SetPaused(true);
  Run(Frames);
  Run(Frames);
  Graph->SetPaused(false);
  Run(Frames);
  Run(Frames);
  Graph->Stop();
  std::vector<int16_t> want = FedPrefix(Frames);
  want.insert(want.end(), Fed.begin() + 2 * 3 * Frames, Fed.begin() + 2 * 5 * Frames);
  EXPECT_EQ(ReadWav(Path("take.wav")).Samples, want);
  EXPECT_EQ(ReadDat(Path("take-envelope.dat")).Values.size(), size_t(2 * 3 * 16));
  EXPECT_EQ(ReadDat(Path("take-energy.dat")).Values.size(), size_t(2 * 3 * 16));
}

TEST_F(RecordingGraphTest, StopKeepsWhatTheLastBufferHeld) {
  Feed(3, 8000);
  Graph->Start();
  Run(Frames);
  Run(10000);
  Graph->Stop();
  EXPECT_TRUE(Failures.empty());
  EXPECT_FALSE(Graph->Recording());
  EXPECT_EQ(Fake.OpenStreams(), 0);
  EXPECT_EQ(ReadWav(Path("take.wav")).Samples, FedPrefix(Frames + 10000));
  EXPECT_EQ(Graph->RecordedFrames(), Frames + 10000);
  EXPECT_EQ(ReadDat(Path("take-energy.dat")).Values.size(), size_t(2 * 16));
}

TEST_F(RecordingGraphTest, FileNamesFollowTheChosenName) {
  const struct {
    const char *Chosen, *Raw, *Envelope, *Energy;
  } cases[] = {
      {"/d/take.1.wav", "/d/take.1.wav", "/d/take.1-envelope.dat", "/d/take.1-energy.dat"},
      {"/d/take", "/d/take.wav", "/d/take-envelope.dat", "/d/take-energy.dat"},
      {"/d/x.txt", "/d/x.wav", "/d/x-envelope.dat", "/d/x-energy.dat"},
  };
  for (const auto& c : cases) {
    Graph->SetFileNames(c.Chosen);
    EXPECT_EQ(Graph->RawSignalWrite->FileName(), c.Raw);
    EXPECT_EQ(Graph->EnvelopeWrite->FileName(), c.Envelope);
    EXPECT_EQ(Graph->EnergyWrite->FileName(), c.Energy);
  }
}

TEST_F(RecordingGraphTest, SettingsGiveTheDeviceAndChainSizes) {
  const struct {
    int Fs, Channels, Bits;
    bool Zoom;
    int BufferSize, NumBuffers, Factor, FrameLength, StatsLength;
    TPrecision Precision;
  } cases[] = {
      {44100, 2, 16, false, 131072, 4, 2048, 2048, 16, prSmallInt},
      {48000, 2, 24, false, 196608, 4, 2048, 2048, 24, prInt24},
      {44100, 2, 16, true, 131072, 4, 2048, 2048, 16, prSmallInt},  // zoom: RawBufferTime 1 s
      {44100, 1, 16, false, 65536, 4, 2048, 2048, 8, prSmallInt},
      // Three channels: a power of two of frames per channel, so the decimators get whole frames.
      {44100, 3, 16, false, 196608, 4, 2048, 2048, 24, prSmallInt},
      {8000, 2, 16, false, 16384, 4, 512, 256, 8, prSmallInt},  // 267 rounds up to 512
  };
  for (const auto& c : cases) {
    State.SetSamplingFrequency(c.Fs);
    State.SetChannelCount(c.Channels);
    State.SetDynamics(c.Bits);
    State.SetZoomSpectrumEnabled(c.Zoom);
    Graph->ConfigureGraph();
    const std::string at = std::to_string(c.Fs) + " Hz, " + std::to_string(c.Channels) + " ch";
    EXPECT_EQ(Graph->SignalIn->BufferSize(), c.BufferSize) << at;
    EXPECT_EQ(Graph->SignalIn->NumBuffers(), c.NumBuffers) << at;
    EXPECT_EQ(Graph->RawSignalWrite->Precision(), c.Precision) << at;
    ASSERT_EQ(Graph->SignalDecimatorList->GetCount(), c.Channels) << at;
    ASSERT_EQ(Graph->SaturationWarnList->GetCount(), c.Channels) << at;
    ASSERT_EQ(Graph->SignalBrowseList->GetCount(), c.Channels) << at;
    for (int i = 0; i < c.Channels; ++i) {
      EXPECT_EQ(Graph->SignalDecimatorList->GetItems(i)->Factor(), c.Factor) << at;
      EXPECT_EQ(Graph->SignalBufferList->GetItems(i)->Length(), c.FrameLength) << at;
      EXPECT_EQ(Graph->SignalStatsBufferList->GetItems(i)->Length(), c.StatsLength) << at;
    }
  }
  for (auto [seconds, buffers] : std::vector<std::pair<int, int>>{{20 * 44100, 18}, {13230, 4}, {2 * 44100, 6}}) {
    State.SetZoomSpectrumEnabled(false);
    State.SetSamplingFrequency(44100);
    State.SetRawBufferLength(seconds);
    Graph->ConfigureGraph();
    EXPECT_EQ(Graph->SignalIn->NumBuffers(), buffers) << seconds;
  }
  // Zoom on, normal resolution: 0..4000 Hz, 8000 samples: band 0.0907, raw block 65536.
  State.SetRawBufferLength(8000);
  State.SetZoomSpectrumEnabled(true);
  Graph->ConfigureGraph();
  EXPECT_EQ(Graph->RawSignalList->GetItems(0)->Length(), 65536);
  EXPECT_NEAR(Graph->RawSignalDemodList->GetItems(0)->SubBandWidth(), 4000.0 / 44100, 1e-6);
}

TEST_F(RecordingGraphTest, NoCardStopsStartWithItsMessage) {
  Fake.Devices.clear();
  try {
    Graph->Start();
    FAIL() << "started without a card";
  } catch (const EKalvoException& e) {
    EXPECT_EQ(e.Message(), "Audio input device could not be found!");
  }
  EXPECT_FALSE(Graph->Recording());
  EXPECT_FALSE(std::filesystem::exists(Path("take.wav")));
}

/// Limits the size of files this process writes, as a full disk does.
class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t Bytes) {
    getrlimit(RLIMIT_FSIZE, &FOld);
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG
    rlimit r = FOld;
    r.rlim_cur = Bytes;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &FOld);
    std::signal(SIGXFSZ, FOldHandler);
  }

private:
  rlimit FOld{};
  void (*FOldHandler)(int) = nullptr;
};

TEST_F(RecordingGraphTest, AFullDiskStopsTheRecordingAndKeepsAValidWav) {
  Feed(5, 9000);
  Graph->Start();
  {
    // Room for two and a half buffers of the WAV file.
    TFileSizeLimit full(44 + 5 * Frames * 2);
    for (int b = 0; b < 4 && Graph->Recording(); ++b) Run(Frames);
  }
  ASSERT_EQ(Failures.size(), 1u);
  EXPECT_NE(Failures[0].find("RawSignalWrite"), std::string::npos) << Failures[0];
  EXPECT_FALSE(Graph->Recording());
  EXPECT_EQ(Fake.OpenStreams(), 0);
  const TWavContent wav = ReadWav(Path("take.wav"));
  ASSERT_TRUE(wav.Opened);
  EXPECT_EQ(wav.Samples, FedPrefix(2 * Frames));
  // The derived files are finished too.
  EXPECT_EQ(ReadDat(Path("take-envelope.dat")).Values.size() % 2, 0u);
}

TEST_F(RecordingGraphTest, ARemovedCardStopsTheRecordingAndKeepsEverySampleIn) {
  Feed(5, 9000);
  Graph->Start();
  Run(Frames);
  Run(Frames);
  Fake.Advance(10000);  // part of the third buffer
  Fake.Unplug();
  ProcessMessages();
  ASSERT_EQ(Failures.size(), 1u);
  EXPECT_FALSE(Graph->Recording());
  const TWavContent wav = ReadWav(Path("take.wav"));
  ASSERT_TRUE(wav.Opened);
  EXPECT_EQ(wav.Samples, FedPrefix(2 * Frames + 10000));
  // The cut buffer holds no whole envelope frame: the envelope ends with the last whole buffer.
  EXPECT_EQ(ReadDat(Path("take-envelope.dat")).Values.size(), size_t(2 * 2 * 16));
}

// The same recording through ALSA's file plugin (a raw file read by the "default" capture
// device, unpaced) gives the same take.wav as the fake card.
TEST_F(RecordingGraphTest, AlsaFilePluginGivesTheSameTake) {
  static int argc = 1;
  static char name[] = "test_recorder";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  Feed(10, 12000);
  const std::string raw = Path("in.raw");
  {
    std::ofstream f(raw, std::ios::binary);
    f.write(reinterpret_cast<const char*>(Fed.data()), std::streamsize(Fed.size() * 2));
  }
  TAlsaBackend alsa("pcm.default { type file slave { pcm { type null } } file \"" + Path("unused.raw") +
                    "\" format \"raw\" infile \"" + raw + "\" }");
  TAudioBackend* previous = SetAudioBackend(&alsa);
  // The plugin delivers as fast as buffers are queued: six buffers, then no more queuing.
  int buffers = 0;
  Graph->OnBufferProcessed = [&] {
    if (++buffers == 6) Graph->SignalIn->StopQueuing();
  };
  Graph->Start();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Graph->Recording() && std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ProcessMessages();
  }
  Graph->Stop();
  SetAudioBackend(previous);
  ProcessMessages();
  EXPECT_TRUE(Failures.empty());
  EXPECT_EQ(ReadWav(Path("take.wav")).Samples, FedPrefix(6 * Frames));
  EXPECT_EQ(ReadDat(Path("take-envelope.dat")).Values.size(), size_t(2 * 6 * 16));
}

}  // namespace
}  // namespace kalvo::test
