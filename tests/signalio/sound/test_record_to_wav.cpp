// A recording written block by block into a WAV file (through libsndfile, standing in for the
// file writer) and read back through our reader gives the fed samples exactly.
#include <sndfile.h>

#include <cstdio>
#include <filesystem>

#include "signalio/SignalRead.h"
#include "tests/signalio/sound/SoundFixture.h"

namespace kalvo::test {
namespace {

/// Input of a recording that appends every block to an open WAV file.
class TWavSink : public TSignal {
public:
  TWavSink(TSignal* Source, SNDFILE* File) : TSignal(nullptr), FFile(File) {
    SetUsesInputs(true);
    SetInput(Source);
  }
  TPipeState InternalUpdate() override {
    const TVec& v = *Input()->Data();
    std::vector<short> block(v.Values(), v.Values() + v.Length());
    sf_write_short(FFile, block.data(), sf_count_t(block.size()));
    return pipeOK;
  }

private:
  SNDFILE* FFile;
};

using RecordToWavTest = FakeAudioTest;

TEST_F(RecordToWavTest, WavHoldsFedSamples) {
  std::vector<int16_t> fed(5 * 2048 * 2);
  for (size_t i = 0; i < fed.size(); ++i) fed[i] = int16_t((i * 2654435761u) >> 16);
  Fake.CaptureSource = Pcm16(fed);
  const std::string path =
      (std::filesystem::temp_directory_path() / ("kalvo_rec_" + std::to_string(getpid()) + ".wav")).string();
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  {
    TSignalIn in(nullptr);
    in.SetChannelCount(2);
    in.SetSamplingFrequency(44100);
    TWavSink sink(&in, file);
    in.SetInput(&sink);
    in.Start();
    for (int i = 0; i < 5; ++i) Run(2048);
    in.Stop();
    ProcessMessages();
  }
  sf_close(file);

  TSignalRead r(nullptr);
  r.SetFileName(path);
  r.SetLength(int32_t(fed.size()));
  r.OpenFile();
  EXPECT_EQ(r.ChannelCount(), 2);
  EXPECT_EQ(r.SamplingFrequency(), 44100);
  ASSERT_EQ(r.RecordLength(), int64_t(fed.size() / 2));
  r.Pull();
  ASSERT_EQ(r.Length(), int(fed.size()));
  for (size_t i = 0; i < fed.size(); ++i) ASSERT_EQ(r.Data()->Values()[i], fed[i]) << i;
  std::remove(path.c_str());
}

}  // namespace
}  // namespace kalvo::test
