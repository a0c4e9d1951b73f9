// Recording and playback components on the ALSA backend, through ALSA's file plugin on a null
// device from a configuration held in memory: no sound card is needed.
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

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

template <class F> void PumpUntil(F Done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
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
    FAlsa = std::make_unique<TAlsaBackend>(c + " }");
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

}  // namespace
}  // namespace kalvo::test
