// Helpers of the sound-card component tests: the fake backend installed for one test, a block
// source for playback and a sink that collects what a recording delivers.
#pragma once

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/FakeAudio.h"
#include "signalio/sound/AudioSignal.h"

namespace kalvo::test {

/// Installs a fresh fake backend and drops messages left by earlier tests.
class FakeAudioTest : public ::testing::Test {
protected:
  void SetUp() override {
    ProcessMessages();
    FPrevious = SetAudioBackend(&Fake);
  }
  void TearDown() override {
    SetAudioBackend(FPrevious);
    ProcessMessages();
  }
  /// Runs the fake devices for Frames frames and delivers the messages that posted.
  void Run(int64_t Frames) {
    Fake.Advance(Frames);
    ProcessMessages();
  }

  TFakeAudioBackend Fake;

private:
  TAudioBackend* FPrevious = nullptr;
};

/// Delivers Values in blocks of BlockLength interleaved samples, the last one short; pipeEnd after.
class TPlaybackSource : public TSignal {
public:
  TPlaybackSource(std::vector<TSample> Values, int BlockLength, int Channels, TSample Fs)
      : TSignal(nullptr), FValues(std::move(Values)), FBlock(BlockLength) {
    SetChannelCount(Channels);
    SetSamplingFrequency(Fs);
    SetLength(BlockLength);
  }
  TPipeState InternalUpdate() override {
    if (FNext >= FValues.size()) return pipeEnd;
    const size_t n = std::min(FValues.size() - FNext, size_t(FBlock));
    SetLength(int(n));
    std::memcpy(Data()->Values(), FValues.data() + FNext, n * sizeof(TSample));
    FNext += n;
    return pipeOK;
  }
  TPipeState InternalPull() override { return Update(); }

private:
  std::vector<TSample> FValues;
  int FBlock;
  size_t FNext = 0;
};

/// Input of a recording: appends every block it receives; reports pipeEnd once Limit samples
/// have arrived (0: never).
class TCollectSink : public TSignal {
public:
  explicit TCollectSink(TSignal* Source, size_t Limit = 0) : TSignal(nullptr), FLimit(Limit) {
    SetUsesInputs(true);
    SetInput(Source);
  }
  TPipeState InternalUpdate() override {
    const TVec& v = *Input()->Data();
    Values.insert(Values.end(), v.Values(), v.Values() + v.Length());
    ++Blocks;
    return FLimit && Values.size() >= FLimit ? pipeEnd : pipeOK;
  }
  std::vector<TSample> Values;
  int Blocks = 0;

private:
  size_t FLimit;
};

/// Call raises EKalvoException with exactly Message.
template <class F> void ExpectKalvoError(F Call, const std::string& Message) {
  try {
    Call();
    ADD_FAILURE() << "no error; expected \"" << Message << "\"";
  } catch (const EKalvoException& e) {
    EXPECT_EQ(e.Message(), Message);
  }
}

/// Little-endian 16-bit PCM bytes of Values.
inline std::vector<uint8_t> Pcm16(const std::vector<int16_t>& Values) {
  std::vector<uint8_t> b(Values.size() * 2);
  std::memcpy(b.data(), Values.data(), b.size());
  return b;
}

}  // namespace kalvo::test
