// Recording and playback components on the ALSA backend, through ALSA's file plugin on a null
// device or a test card that keeps time, from a configuration held in memory: no sound card is
// needed.
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/audio/AlsaAudio.h"
#include "tests/signalio/sound/SoundFixture.h"

namespace kalvo::test {
namespace {

void PumpQt(int Ms) {
  static int argc = 1;
  static char name[] = "test_signalio";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  QCoreApplication::processEvents(QEventLoop::AllEvents, Ms);
  ProcessMessages();
}

// Pumps until Done(); the deadline only keeps a broken build from hanging the run.
template <class F> void PumpUntil(F Done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  do PumpQt(5);
  while (!Done() && std::chrono::steady_clock::now() < end);
}

std::string Scratch(const std::string& Name) {
  return (std::filesystem::temp_directory_path() / ("kalvo_sound_" + std::to_string(getpid()) + "_" + Name)).string();
}

// The backend for one test: a "default" PCM that reads In (when given) and writes Out.
class AlsaFileTest : public ::testing::Test {
protected:
  void Use(const std::string& Out, const std::string& In) {
    std::string c = "pcm.default { type file slave { pcm { type null } } file \"" + Out + "\" format \"raw\"";
    if (!In.empty()) c += " infile \"" + In + "\"";
    UseConfig(c + " }");
  }
  void UseConfig(const std::string& Config) {
    FAlsa = std::make_unique<TAlsaBackend>(Config);
    FPrevious = SetAudioBackend(FAlsa.get());
  }
  void TearDown() override {
    SetAudioBackend(FPrevious);
    ProcessMessages();
  }

private:
  std::unique_ptr<TAlsaBackend> FAlsa;
  TAudioBackend* FPrevious = nullptr;
};

TEST_F(AlsaFileTest, RecordingReproducesFileSamples) {
  std::vector<int16_t> fed(2 * 4096 * 2);
  for (size_t i = 0; i < fed.size(); ++i) fed[i] = int16_t(i * 131 - 30000);
  const std::string in = Scratch("in.raw"), out = Scratch("in_unused.raw");
  {
    std::ofstream f(in, std::ios::binary);
    f.write(reinterpret_cast<const char*>(fed.data()), std::streamsize(fed.size() * 2));
  }
  Use(out, in);
  TSignalIn rec(nullptr);
  rec.SetChannelCount(2);
  rec.SetSamplingFrequency(8000);
  TCollectSink sink(&rec, fed.size());
  rec.SetInput(&sink);
  int stops = 0;
  rec.OnStop = [&](TObject*) { ++stops; };
  rec.Start();
  PumpUntil([&] { return stops > 0; });
  EXPECT_EQ(stops, 1);
  ASSERT_GE(sink.Values.size(), fed.size());
  for (size_t i = 0; i < fed.size(); ++i) ASSERT_EQ(sink.Values[i], fed[i]) << i;
  std::remove(in.c_str());
  std::remove(out.c_str());
}

TEST_F(AlsaFileTest, PlaybackWritesExpectedPcm) {
  const std::string out = Scratch("out.raw");
  std::vector<TSample> v(1024 * 5 + 77);
  for (size_t i = 0; i < v.size(); ++i) v[i] = TSample(int(i * 53 % 60000) - 30000);
  Use(out, "");
  {
    TPlaybackSource src(v, 1024, 1, 8000);
    TSignalOut play(nullptr);
    play.SetInput(&src);
    int stops = 0;
    play.OnStop = [&](TObject*) { ++stops; };
    play.Start();
    PumpUntil([&] { return stops == 2; });
    EXPECT_EQ(stops, 2);
  }
  std::ifstream f(out, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<int16_t> want(v.begin(), v.end());
  EXPECT_EQ(bytes, Pcm16(want));
  std::remove(out.c_str());
}

// A card that keeps time overruns while the main thread stays away longer than the card's
// buffer: every overrun is counted and reported with the frames it lost, which are the jump in
// the card's frame count in the delivered samples, and the position counts them.
TEST_F(AlsaFileTest, OverrunsAreCountedWithTheirFrames) {
  UseConfig(std::string("pcm_type.kalvoclock { lib \"") + KALVO_CLOCKED_PCM + "\" } pcm.default { type kalvoclock }");
  PumpQt(0);  // the card's wake-ups need the event loop
  TSignalIn rec(nullptr);
  rec.SetSamplingFrequency(8000);
  rec.SetBufferSize(1600);  // 800 frames, 100 ms
  rec.SetMonitorAggressiveness(0);
  TCollectSink sink(&rec);
  rec.SetInput(&sink);
  int events = 0;
  rec.OnOverrun = [&](TObject*) { ++events; };
  rec.Start();
  PumpUntil([&] { return sink.Values.size() >= 2 * 800; });
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the main thread is away
  const size_t before = sink.Values.size();
  PumpUntil([&] { return events > 0 && sink.Values.size() >= before + 3 * 800; });
  rec.UpdatePosition();
  const int64_t position = rec.DevicePosition();
  const int64_t delivered = int64_t(sink.Values.size());
  rec.Stop();
  ProcessMessages();

  // The first frame delivered is frame 0 of the card's life unless the card overran before the
  // first read (the main thread away from the start).
  ASSERT_FALSE(sink.Values.empty());
  int64_t lost = (int(sink.Values[0]) + 65536) % 65536;
  int gaps = lost > 0 ? 1 : 0;
  for (size_t i = 1; i < sink.Values.size(); ++i) {
    const int step = (int(sink.Values[i]) - int(sink.Values[i - 1]) + 65536) % 65536;
    if (step != 1) {
      ++gaps;
      lost += step - 1;
    }
  }
  // A card that overruns again before the first frame after its restart is read leaves one gap
  // for both overruns (a loaded machine keeps the main thread away more than once).
  ASSERT_GE(gaps, 1);
  EXPECT_GE(rec.Overruns(), gaps);
  EXPECT_EQ(events, rec.Overruns());
  // The lost frames are measured on the clock: allow 10 ms either way per overrun.
  const double slack = 80.0 * rec.Overruns();
  EXPECT_NEAR(double(rec.LostFrames()), double(lost), slack);
  // Read frames not delivered yet are those of the buffer being filled.
  EXPECT_GE(double(position), double(delivered + lost) - slack);
  EXPECT_LT(double(position), double(delivered + lost + 800) + slack);
}

}  // namespace
}  // namespace kalvo::test
