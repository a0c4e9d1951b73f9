// The recorder's own components: statistics buffers, the saturation watch and the overview
// buffer, against closed forms and the rules of their limits, latches and levels.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "recorder/components/RecorderAnalysis.h"
#include "signal/processing/Buffers.h"

namespace kalvo::test {
namespace {

/// A source whose Data the test sets directly.
struct TBlock : TSignal {
  explicit TBlock(TSample Fs, int Channels = 1) : TSignal(nullptr) {
    SetChannelCount(Channels);
    SetSamplingFrequency(Fs);
  }
  void Set(const std::vector<TSample>& v) {
    Data()->Size(int(v.size()));
    for (size_t i = 0; i < v.size(); ++i) Data()->Values()[i] = v[i];
  }
};

TEST(SignalStatsBufferTest, StatisticsOfOneBlockAgainstClosedForms) {
  // 1000 samples, 10 periods of 3 + 2 sin: mean 3, std 2/sqrt2, RMS sqrt(9 + 2), peak 2.
  std::vector<TSample> v(1000);
  for (size_t i = 0; i < v.size(); ++i) v[i] = TSample(3 + 2 * std::sin(2 * std::numbers::pi * double(i) / 100));
  // The standard deviation is the sample one (N - 1).
  const double sd = 2 / std::sqrt(2.0) * std::sqrt(1000.0 / 999.0);
  const struct {
    TSignalStatistics Stat;
    double Want, Tol;
  } cases[] = {
      {ssRMS, std::sqrt(11.0), 1e-5}, {ssMean, 3, 1e-5},           {ssStdDev, sd, 1e-4},
      {ssPeak, 2, 1e-5},              {ssCrest, 2 / sd, 1e-4},      {ssMax, 5, 1e-6},
      {ssMin, 1, 1e-6},               {ssSkewness, 0, 1e-4},        {ssKurtosis, -1.5, 5e-3},  // sine: excess -1.5 (less by the N-1 normalisation)
  };
  TBlock in(100);
  in.Set(v);
  for (const auto& c : cases) {
    TSignalStatsBuffer s(nullptr);
    s.SetInput(&in);
    s.SetLength(4);
    s.SetStatistics(c.Stat);
    s.Update();
    EXPECT_NEAR(s.Data()->Values()[0], c.Want, c.Tol) << int(c.Stat);
    EXPECT_EQ(s.WriteIndex(), 1);
  }
  // The custom statistic comes from the event; without it the slot keeps its value.
  TSignalStatsBuffer s(nullptr);
  s.SetInput(&in);
  s.SetLength(2);
  s.Data()->SetZero();
  s.SetStatistics(ssSignalCustom);
  s.Update();
  EXPECT_EQ(s.Data()->Values()[0], 0);
  EXPECT_EQ(s.WriteIndex(), 1);
  s.OnComputeStats = [](TObject*, TSample& x) { x = 42; };
  s.Update();
  EXPECT_EQ(s.Data()->Values()[1], 42);
}

TEST(SignalStatsBufferTest, FillsEveryLengthUpdatesAndTakesItsRateFromTheFramer) {
  TBlock in(44100);
  in.Set(std::vector<TSample>(4096, 1));
  TSignalBuffer framer(nullptr);
  framer.SetInput(&in);
  framer.SetLength(2048);
  framer.SetStrideLength(0);
  TSignalStatsBuffer s(nullptr);
  s.SetInput(&framer);
  s.SetLength(16);
  int filled = 0;
  s.OnBufferFilled = [&](TObject*) { ++filled; };
  framer.Update();
  for (int k = 1; k <= 48; ++k) {
    EXPECT_EQ(s.Update(), k % 16 == 0 ? pipeOK : pipeStream) << k;
    EXPECT_EQ(filled, k / 16) << k;
  }
  EXPECT_NEAR(s.SamplingFrequency(), 44100.0 / 2048, 1e-4);
  framer.SetOverlapping(75);
  s.Update();
  EXPECT_EQ(s.StrideLength(), 512);
  for (int stride : {0, -5}) {
    s.SetStrideLength(stride);
    EXPECT_EQ(s.StrideLength(), 1) << stride;
  }
}

TEST(SignalStatsBufferTest, TakesMeanFromAnotherBufferAndForgetsItWhenItGoes) {
  TBlock in(10);
  in.Set({1, 3});
  auto mean = std::make_unique<TSignalStatsBuffer>(nullptr);
  mean->SetInput(&in);
  mean->SetLength(4);
  mean->SetStatistics(ssMean);
  mean->Data()->SetZero();
  TSignalStatsBuffer peak(nullptr);
  peak.SetInput(&in);
  peak.SetLength(4);
  peak.SetStatistics(ssPeak);
  peak.SetMean(mean.get());
  // The mean buffer has nothing yet: the block's own mean 2, peak 1.
  peak.Update();
  EXPECT_FLOAT_EQ(peak.Data()->Values()[0], 1);
  mean->Update();
  mean->Update();  // two values now; its newest is taken: 2 → peak 1 again
  mean->Data()->Values()[1] = 0;  // a mean of 0 makes the peak 3
  peak.Update();
  EXPECT_FLOAT_EQ(peak.Data()->Values()[1], 3);
  mean.reset();
  EXPECT_EQ(peak.Mean(), nullptr);
  peak.Update();
  EXPECT_FLOAT_EQ(peak.Data()->Values()[2], 1);
}

TEST(SignalSaturationWarningTest, LimitsOfEachFormat) {
  TSignalSaturationWarning w(nullptr);
  EXPECT_FLOAT_EQ(w.UpperLimit(), 32440.32f);
  EXPECT_FLOAT_EQ(w.LowerLimit(), -32439.32f);
  TBlock in(1000);
  w.SetInput(&in);
  const struct {
    TSample Max, Min;
    bool Clips;
  } signed16[] = {{32440, 0, false}, {32441, 0, true}, {0, -32439.32f, true}, {0, -32439, false}};
  for (const auto& c : signed16) {
    w.Reset();
    in.Set({c.Max, c.Min, 0});
    w.Update();
    EXPECT_EQ(w.ClippedNow(), c.Clips) << c.Max << " " << c.Min;
    EXPECT_EQ(w.Length(), 0);
  }
  // 8-bit unsigned: 256 cannot be reached, 0 is the lower limit itself.
  w.SetPrecisionBits(8);
  w.SetSigned(false);
  EXPECT_EQ(w.UpperLimit(), 256);
  EXPECT_EQ(w.LowerLimit(), 0);
  for (const auto& [v, clips] : std::vector<std::pair<TSample, bool>>{{255, false}, {0, true}, {1, false}}) {
    w.Reset();
    in.Set({v, v});
    w.Update();
    EXPECT_EQ(w.ClippedNow(), clips) << v;
  }
}

TEST(SignalSaturationWarningTest, RecentClipHoldsForTheWindowThenIsJudgedAgain) {
  TSignalSaturationWarning w(nullptr);
  TBlock in(1000, 2);
  w.SetInput(&in);
  std::vector<TSample> quiet(2000, 10), loud(2000, 10);  // 1 s of stereo per block
  loud[7] = 33000;
  in.Set(loud);
  w.Update();
  EXPECT_TRUE(w.ClippedNow() && w.ClippedRecently() && w.Clipped());
  in.Set(quiet);
  // Silence: the timer reaches 5 s after five blocks (not above the window yet), 6 s after six.
  for (int k = 1; k <= 5; ++k) {
    w.Update();
    EXPECT_TRUE(w.ClippedRecently()) << k;
    EXPECT_FALSE(w.ClippedNow());
  }
  w.Update();
  EXPECT_FALSE(w.ClippedRecently());
  EXPECT_TRUE(w.Clipped());  // latched until reset
  EXPECT_EQ(w.WindowTime(), 0);
  w.Reset();
  EXPECT_FALSE(w.Clipped());
  EXPECT_FLOAT_EQ(w.UpperLimit(), 32440.32f);  // limits kept
}

/// Feeds one sample per block and keeps what was fed.
struct TBrowseFeed {
  TBlock In{100};
  TSignalBrowseBuffer B{nullptr};
  std::vector<TSample> All;
  TBrowseFeed(int SpanLimit, int Increment) {
    B.SetInput(&In);
    B.SetSpanLimit(SpanLimit);
    B.SetIncrement(Increment);
  }
  TPipeState Feed(TSample V) {
    All.push_back(V);
    In.Set({V});
    return B.Update();
  }
  /// The data are the (max, min) pairs of consecutive Frame-sample frames of everything fed.
  void ExpectPairsOf(int Frame) const {
    const int pairs = int(All.size()) / Frame;
    ASSERT_EQ(B.Length(), 2 * pairs);
    for (int p = 0; p < pairs; ++p) {
      const auto first = All.begin() + Frame * p;
      EXPECT_EQ(B.Data()->Values()[2 * p], *std::max_element(first, first + Frame)) << p;
      EXPECT_EQ(B.Data()->Values()[2 * p + 1], *std::min_element(first, first + Frame)) << p;
    }
    // One pair step spans one frame.
    EXPECT_FLOAT_EQ(B.SamplingFrequency(), 2 * 100.0f / TSample(Frame));
  }
};

TEST(SignalBrowseBufferTest, RawSamplesUntilTheSpanLimitIsPassedThenPairs) {
  TBrowseFeed f(10, 2);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(f.Feed(TSample(k * k % 7)), pipeOK);
    EXPECT_EQ(f.B.Level(), 0);
    EXPECT_EQ(f.B.Length(), k + 1);
  }
  f.Feed(5);
  EXPECT_EQ(f.B.Level(), 1);
  EXPECT_TRUE(f.B.Decimated());
  EXPECT_EQ(f.B.Length(), 11);  // the block that passed the limit still shows raw samples
  EXPECT_FALSE(f.B.HoldsPairs());
  // From now on pairs of 2-sample frames from the very first sample; a block that completes no
  // frame adds nothing, and the raw store is never filled again.
  EXPECT_EQ(f.Feed(-3), pipeOK);
  f.ExpectPairsOf(2);
  EXPECT_TRUE(f.B.HoldsPairs());
  EXPECT_EQ(f.Feed(4), pipeStream);
  EXPECT_EQ(f.B.Length(), 12);
  f.B.Reset();
  EXPECT_EQ(f.B.Level(), 0);
  EXPECT_FALSE(f.B.Decimated());
  EXPECT_FALSE(f.B.HoldsPairs());
  f.All.clear();
  EXPECT_EQ(f.Feed(1), pipeOK);
  EXPECT_EQ(f.B.Length(), 1);
}

TEST(SignalBrowseBufferTest, CoarserPairsOnceTheFirstLevelHoldsTwiceTheSpanLimit) {
  TBrowseFeed f(10, 4);
  while (f.B.Level() < 1) f.Feed(TSample(f.All.size() * 7 % 11));
  while (f.All.size() % 4) f.Feed(TSample(f.All.size() % 5));
  f.ExpectPairsOf(4);
  // More than 20 first-level values (10 frames of 4) moves to level 2: frames of 2 pairs, 8 samples.
  while (f.B.Level() < 2) f.Feed(TSample(f.All.size() * 3 % 13) - 6);
  while (f.All.size() % 8) f.Feed(TSample(f.All.size() % 3));
  f.ExpectPairsOf(8);
}

TEST(SignalBrowseBufferTest, AnInputPastTheFramerLimitIsRefused) {
  TBlock in(100);
  in.Set(std::vector<TSample>(size_t(TSignalBrowseBuffer::BufferSizeLimit) + 1));
  TSignalBrowseBuffer b(nullptr);
  b.SetInput(&in);
  EXPECT_THROW(
      {
        try {
          b.Update();
        } catch (const Exception& e) {
          EXPECT_NE(e.Message().find("BufferSizeLimit exceeded!"), std::string::npos);
          throw;
        }
      },
      Exception);
}

}  // namespace
}  // namespace kalvo::test
