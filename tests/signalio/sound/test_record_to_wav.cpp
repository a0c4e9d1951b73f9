// A recording wired into our file writer (the writer's Input is the recording component, the
// recording pulls the writer after every buffer) gives a WAV file that our reader and libsndfile
// read back as exactly the fed samples.
#include <sndfile.h>

#include <cstdio>
#include <filesystem>

#include "signalio/SignalRead.h"
#include "signalio/writer/SignalWrite.h"
#include "tests/signalio/sound/SoundFixture.h"

namespace kalvo::test {
namespace {

/// Passes the blocks of its input on; reports pipeEnd, with no output, once MaxBlocks were passed.
class TBlockLimit : public TSignal {
public:
  TBlockLimit(TSignal* Source, int MaxBlocks) : TSignal(nullptr), FMaxBlocks(MaxBlocks) {
    SetUsesInputs(true);
    SetInput(Source);
  }
  TPipeState InternalUpdate() override {
    if (FBlocks == FMaxBlocks) return pipeEnd;
    Data()->Copy(*Input()->Data());
    ++FBlocks;
    return pipeOK;
  }

private:
  int FMaxBlocks;
  int FBlocks = 0;
};

class RecordToWavTest : public FakeAudioTest {
protected:
  void SetUp() override {
    FakeAudioTest::SetUp();
    Fed.resize(5 * 2048 * 2);
    for (size_t i = 0; i < Fed.size(); ++i) Fed[i] = int16_t((i * 2654435761u) >> 16);
    Fake.CaptureSource = Pcm16(Fed);
    Path = (std::filesystem::temp_directory_path() / ("kalvo_rec_" + std::to_string(getpid()) + ".wav")).string();
  }
  void TearDown() override {
    std::remove(Path.c_str());
    FakeAudioTest::TearDown();
  }
  /// A stereo 44100 Hz recording in 16 bits; blocks of 2048 frames (the default buffer size).
  static void Configure(TSignalIn& In) {
    In.SetChannelCount(2);
    In.SetSamplingFrequency(44100);
  }
  static void Configure(TSignalWrite& W, const std::string& FileName) {
    W.SetFileName(FileName);
    W.SetPrecision(prSmallInt);
  }
  /// Our reader and libsndfile both give the first Count fed samples, and nothing more.
  void ExpectFileHolds(size_t Count) const {
    TSignalRead r(nullptr);
    r.SetFileName(Path);
    r.SetLength(int32_t(Count));
    r.OpenFile();
    EXPECT_EQ(r.ChannelCount(), 2);
    EXPECT_EQ(r.SamplingFrequency(), 44100);
    ASSERT_EQ(r.RecordLength(), int64_t(Count / 2));
    r.Pull();
    ASSERT_EQ(r.Length(), int(Count));
    for (size_t i = 0; i < Count; ++i) ASSERT_EQ(r.Data()->Values()[i], Fed[i]) << "reader, sample " << i;

    SF_INFO info{};
    SNDFILE* f = sf_open(Path.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    ASSERT_EQ(info.frames, sf_count_t(Count / 2));
    std::vector<short> back(Count);
    EXPECT_EQ(sf_read_short(f, back.data(), sf_count_t(Count)), sf_count_t(Count));
    sf_close(f);
    for (size_t i = 0; i < Count; ++i) ASSERT_EQ(back[i], Fed[i]) << "libsndfile, sample " << i;
  }

  std::vector<int16_t> Fed;
  std::string Path;
};

TEST_F(RecordToWavTest, StoppedRecordingClosedByWriterHoldsFedSamples) {
  TSignalIn in(nullptr);
  Configure(in);
  TSignalWrite writer(nullptr);
  Configure(writer, Path);
  writer.SetInput(&in);
  in.SetInput(&writer);
  in.Start();
  for (int i = 0; i < 5; ++i) Run(2048);
  EXPECT_EQ(in.FilledCount(), 5u);
  EXPECT_EQ(writer.TotalRecordLength(), int32_t(Fed.size()));
  // Stopping the device leaves the file to its owner, which closes it.
  in.Stop();
  ProcessMessages();
  EXPECT_TRUE(writer.IsOpen());
  writer.CloseFile();
  EXPECT_FALSE(writer.IsOpen());
  ExpectFileHolds(Fed.size());
}

TEST_F(RecordToWavTest, EndOfTheChainClosesTheWavAndEndsTheRecording) {
  TSignalIn in(nullptr);
  Configure(in);
  int stops = 0;
  in.OnStop = [&](TObject*) { ++stops; };
  TBlockLimit limit(&in, 3);
  TSignalWrite writer(nullptr);
  Configure(writer, Path);
  writer.SetInput(&limit);
  in.SetInput(&writer);
  in.Start();
  for (int i = 0; i < 3; ++i) Run(2048);
  EXPECT_TRUE(writer.IsOpen());
  EXPECT_TRUE(in.Active());
  // The fourth buffer meets the end of the chain: the writer closes its file by itself and the
  // buffer is not queued again; the buffers still out are pulled into the closed chain.
  Run(2048);
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_EQ(writer.PipeState(), pipeEnd);
  Run(2048 * 4);
  EXPECT_FALSE(in.Active());
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(writer.IsOpen());
  ExpectFileHolds(3 * 2048 * 2);
}

}  // namespace
}  // namespace kalvo::test
