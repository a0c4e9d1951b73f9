// The ALSA backend through ALSA's file plugin on a null device, from a configuration held in
// memory: capture reads a file's samples exactly and unpaced, playback writes them to a file.
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/AlsaAudio.h"
#include "platform/rtl/SysUtils.h"

namespace kalvo::test {
namespace {

QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "test_platform";
  static char* argv[] = {name, nullptr};
  [[maybe_unused]] static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
  return *QCoreApplication::instance();
}

// Runs the Qt loop and the message queue until Done; the minute only guards against a hang.
template <class F> void PumpUntil(F Done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!Done() && std::chrono::steady_clock::now() < end) {
    App().processEvents(QEventLoop::AllEvents, 5);
    ProcessMessages();
  }
}

std::string Scratch(const std::string& Name) {
  return (std::filesystem::temp_directory_path() / ("kalvo_alsa_" + std::to_string(getpid()) + "_" + Name)).string();
}

std::string FileConfig(const std::string& Out, const std::string& In) {
  std::string c = "pcm.default { type file slave { pcm { type null } } file \"" + Out + "\" format \"raw\"";
  if (!In.empty()) c += " infile \"" + In + "\"";
  return c + " }";
}

TWaveFormatExtensible Mono16(uint32_t Rate) {
  TWaveFormatExtensible f;
  f.SamplesPerSec = Rate;
  f.AvgBytesPerSec = Rate * 2;
  return f;
}

TEST(AlsaAudio, CaptureReadsFileExactly) {
  App();
  std::vector<int16_t> fed(3000);
  for (size_t i = 0; i < fed.size(); ++i) fed[i] = int16_t(i * 37 - 20000);
  const std::string in = Scratch("in.raw"), out = Scratch("unused.raw");
  {
    std::ofstream f(in, std::ios::binary);
    f.write(reinterpret_cast<const char*>(fed.data()), std::streamsize(fed.size() * 2));
  }
  TAlsaBackend alsa(FileConfig(out, in));
  std::vector<TWaveHeader*> done;
  TMessageReceiver rx([&](TMessage& M) {
    EXPECT_EQ(M.Msg, MM_WIM_DATA);
    done.push_back(reinterpret_cast<TWaveHeader*>(M.LParam));
  });
  std::unique_ptr<TWaveDevice> dev;
  ASSERT_EQ(alsa.OpenWave(true, -1, Mono16(8000), &rx, 1, dev), MMSYSERR_NOERROR);
  std::vector<std::vector<int16_t>> blocks(3, std::vector<int16_t>(1000));
  std::vector<TWaveHeader> h(3);
  for (int i = 0; i < 3; ++i) {
    h[size_t(i)].Data = reinterpret_cast<uint8_t*>(blocks[size_t(i)].data());
    h[size_t(i)].BufferLength = 2000;
    h[size_t(i)].Flags = WHDR_PREPARED;
    h[size_t(i)].User = i;
    ASSERT_EQ(dev->AddBuffer(&h[size_t(i)]), MMSYSERR_NOERROR);
  }
  ASSERT_EQ(dev->Start(), MMSYSERR_NOERROR);
  PumpUntil([&] { return done.size() == 3; });
  ASSERT_EQ(done.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(done[size_t(i)]->User, i);  // queue order
    EXPECT_EQ(done[size_t(i)]->BytesRecorded, 2000u);
    for (int k = 0; k < 1000; ++k) ASSERT_EQ(blocks[size_t(i)][size_t(k)], fed[size_t(i * 1000 + k)]) << i << " " << k;
  }
  int64_t pos = 0;
  dev->GetPosition(pos);
  EXPECT_EQ(pos, 3000);
  dev.reset();
  std::remove(in.c_str());
  std::remove(out.c_str());
}

TEST(AlsaAudio, PlaybackWritesBuffersInOrderAndResetReturnsAll) {
  App();
  const std::string out = Scratch("out.raw");
  std::vector<int16_t> a(700), b(300);
  for (size_t i = 0; i < a.size(); ++i) a[i] = int16_t(i);
  for (size_t i = 0; i < b.size(); ++i) b[i] = int16_t(-1 - int(i));
  {
    TAlsaBackend alsa(FileConfig(out, ""));
    std::vector<int> done;
    TMessageReceiver rx([&](TMessage& M) { done.push_back(reinterpret_cast<TWaveHeader*>(M.LParam)->User); });
    std::unique_ptr<TWaveDevice> dev;
    ASSERT_EQ(alsa.OpenWave(false, -1, Mono16(8000), &rx, 1, dev), MMSYSERR_NOERROR);
    TWaveHeader ha{reinterpret_cast<uint8_t*>(a.data()), 1400, 0, WHDR_PREPARED, 0, 0};
    TWaveHeader hb{reinterpret_cast<uint8_t*>(b.data()), 600, 0, WHDR_PREPARED, 0, 1};
    ASSERT_EQ(dev->AddBuffer(&ha), MMSYSERR_NOERROR);
    ASSERT_EQ(dev->AddBuffer(&hb), MMSYSERR_NOERROR);
    PumpUntil([&] { return done.size() == 2; });
    EXPECT_EQ(done, (std::vector<int>{0, 1}));
    // A reset gives back what is still queued, each as its own message.
    done.clear();
    dev->Pause();
    TWaveHeader hc{reinterpret_cast<uint8_t*>(a.data()), 1400, 0, WHDR_PREPARED, 0, 2};
    TWaveHeader hd{reinterpret_cast<uint8_t*>(a.data()), 1400, 0, WHDR_PREPARED, 0, 3};
    dev->AddBuffer(&hc);
    dev->AddBuffer(&hd);
    dev->Reset();
    EXPECT_TRUE(done.empty());
    ProcessMessages();
    EXPECT_EQ(done, (std::vector<int>{2, 3}));
  }
  std::ifstream f(out, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 2000u);
  EXPECT_EQ(std::memcmp(bytes.data(), a.data(), 1400), 0);
  EXPECT_EQ(std::memcmp(bytes.data() + 1400, b.data(), 600), 0);
  std::remove(out.c_str());
}

// Devices that cannot be had give clear result codes.
TEST(AlsaAudio, OpenErrors) {
  App();
  TAlsaBackend alsa("pcm.other { type null }");
  std::unique_ptr<TWaveDevice> dev;
  EXPECT_NE(alsa.OpenWave(true, -1, Mono16(8000), nullptr, 1, dev), MMSYSERR_NOERROR);  // no "default"
  TAlsaBackend nul("pcm.default { type null }");
  TWaveFormatExtensible odd = Mono16(8000);
  odd.BitsPerSample = 12;
  EXPECT_EQ(nul.OpenWave(true, -1, odd, nullptr, 1, dev), WAVERR_BADFORMAT);
  EXPECT_EQ(dev, nullptr);
  EXPECT_THROW(TAlsaBackend("pcm.default { type"), Exception);
  // Device n is the n-th card: past the last card there is none to open.
  const int cards = nul.WaveInDeviceCount();
  EXPECT_EQ(nul.OpenWave(true, cards, Mono16(8000), nullptr, 1, dev), cards ? MMSYSERR_BADDEVICEID : MMSYSERR_NODRIVER);
  EXPECT_EQ(nul.OpenWave(true, -2, Mono16(8000), nullptr, 1, dev), MMSYSERR_BADDEVICEID);
}

/// A configuration without a "default" device on a machine with the given cards.
class TCardsAlsa : public TAlsaBackend {
public:
  explicit TCardsAlsa(std::vector<int> Cards) : TAlsaBackend("pcm.other { type null }"), FCards(std::move(Cards)) {}

protected:
  std::vector<int> Cards() const override { return FCards; }

private:
  std::vector<int> FCards;
};

// The default device that cannot be opened: no sound card at all is said as such; with cards,
// the device is the one missing.
TEST(AlsaAudio, ADefaultDeviceWithoutAnyCardIsNoSoundCard) {
  App();
  std::unique_ptr<TWaveDevice> dev;
  for (const bool capture : {false, true}) {
    EXPECT_EQ(TCardsAlsa({}).OpenWave(capture, -1, Mono16(8000), nullptr, 1, dev), MMSYSERR_NODRIVER);
    EXPECT_EQ(TCardsAlsa({0}).OpenWave(capture, -1, Mono16(8000), nullptr, 1, dev), MMSYSERR_BADDEVICEID);
  }
  EXPECT_EQ(WaveErrorText(MMSYSERR_NODRIVER), "There is no sound card installed.");
  EXPECT_EQ(dev, nullptr);
}

}  // namespace
}  // namespace kalvo::test
