// Helpers of the recorder tests: the fake sound card installed for one test, a scratch folder,
// a stereo tone fed to the card, WAV files read back through libsndfile and ".dat" files through
// the project's reader.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/FakeAudio.h"
#include "platform/rtl/MessageQueue.h"
#include "signalio/SignalRead.h"

namespace kalvo::test {

/// Frames per channel of one device buffer at 44100 Hz, stereo, 16 bits.
constexpr int BufferFrames = 32768;

/// Interleaved stereo 16-bit samples of a Hz tone of amplitude A at Fs; the right channel is
/// the left one at half amplitude, so that the channels can be told apart.
inline std::vector<int16_t> StereoTone(double Seconds, double Hz, double A, double Fs = 44100) {
  const size_t frames = size_t(std::lround(Seconds * Fs));
  std::vector<int16_t> v(2 * frames);
  for (size_t i = 0; i < frames; ++i) {
    const double x = A * std::sin(2 * std::numbers::pi * Hz * double(i) / Fs);
    v[2 * i] = int16_t(std::lround(x));
    v[2 * i + 1] = int16_t(std::lround(x / 2));
  }
  return v;
}

inline std::vector<uint8_t> Bytes(const std::vector<int16_t>& Values) {
  std::vector<uint8_t> b(Values.size() * 2);
  std::memcpy(b.data(), Values.data(), b.size());
  return b;
}

/// What libsndfile reads from a WAV file.
struct TWavContent {
  bool Opened = false;
  int Channels = 0, Rate = 0, Format = 0;
  std::vector<int16_t> Samples;
};

inline TWavContent ReadWav(const std::string& Path) {
  TWavContent w;
  SF_INFO info{};
  SNDFILE* f = sf_open(Path.c_str(), SFM_READ, &info);
  if (!f) return w;
  w.Opened = true;
  w.Channels = info.channels;
  w.Rate = info.samplerate;
  w.Format = info.format;
  w.Samples.resize(size_t(info.frames) * size_t(info.channels));
  w.Samples.resize(size_t(sf_read_short(f, w.Samples.data(), sf_count_t(w.Samples.size()))));
  sf_close(f);
  return w;
}

/// The whole of a ".dat" signal file.
struct TDatContent {
  int Channels = 0;
  TSample Fs = 0;
  std::vector<TSample> Values;
};

inline TDatContent ReadDat(const std::string& Path) {
  TSignalRead r(nullptr);
  r.SetFileName(Path);
  r.OpenFile();
  TDatContent d;
  d.Channels = r.ChannelCount();
  d.Fs = r.SamplingFrequency();
  r.SetLength(int32_t(r.RecordLength() * d.Channels));
  if (r.Length() > 0) {
    r.Pull();
    d.Values.assign(r.Data()->Values(), r.Data()->Values() + r.Length());
  }
  return d;
}

/// A fresh fake card for the test and a scratch folder that is removed afterwards.
class RecorderAudioTest : public ::testing::Test {
protected:
  void SetUp() override {
    ProcessMessages();
    FPrevious = SetAudioBackend(&Fake);
    Folder = std::filesystem::temp_directory_path() /
             ("kalvo_rec_" + std::to_string(getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(Folder);
  }
  void TearDown() override {
    SetAudioBackend(FPrevious);
    ProcessMessages();
    std::error_code ec;
    std::filesystem::remove_all(Folder, ec);
  }
  /// Runs the card for Frames frames and delivers what it posted.
  void Run(int64_t Frames) {
    Fake.Advance(Frames);
    ProcessMessages();
  }
  std::string Path(const std::string& Name) const { return (Folder / Name).string(); }

  TFakeAudioBackend Fake;
  std::filesystem::path Folder;

private:
  TAudioBackend* FPrevious = nullptr;
};

}  // namespace kalvo::test
