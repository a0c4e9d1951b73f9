// The processor kinds, each compared sample by sample with what it must write: channels split
// and joined, WAV round trips, rate changes judged by their spectra, generated blocks, normalised
// ranges, integration against the closed form, FIR filtering against SciPy, cuts, concatenation,
// band flipping, statistics, and the parameter limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numeric>

#include "tests/batch/BatchFixture.h"
#include "tests/signal/utils/FilterTestUtil.h"
#include "tests/support/ReferenceCases.h"

namespace kalvo::test {
namespace {

using Kinds = BatchTest;

/// Magnitude of the DFT of X at frequency F (Hz) for sampling frequency Fs.
double DftMagnitude(const std::vector<float>& X, double F, double Fs) {
  // The two sums correlate X with a cosine and a sine of frequency F. The phase is computed afresh
  // from i for each sample instead of being accumulated, so rounding does not build up over long
  // records.
  double re = 0, im = 0;
  for (size_t i = 0; i < X.size(); ++i) {
    const double a = 2 * M_PI * F * double(i) / Fs;
    re += X[i] * std::cos(a);
    im -= X[i] * std::sin(a);
  }
  // The factor 2 / N makes a real tone that fits a whole number of periods read as its amplitude,
  // so a tone of amplitude 0.5 gives 0.5 and the tests can compare directly. X must not be empty,
  // because the sum is divided by its size.
  return std::hypot(re, im) * 2 / double(X.size());
}

/// Frequency of the largest DFT bin of X (bins of Fs / X.size()).
double PeakFrequency(const std::vector<float>& X, double Fs) {
  const size_t n = X.size();
  double best = -1, at = 0;
  // Bin 0 is skipped so that a constant offset cannot win, and the scan stops below n / 2 because
  // the upper half mirrors the lower one for real input. Each bin costs a full pass over X, so the
  // work grows with the square of the length; callers pass short slices.
  for (size_t k = 1; k < n / 2; ++k) {
    const double m = DftMagnitude(X, double(k) * Fs / double(n), Fs);
    // Starting from -1 lets the first bin win even when its magnitude is 0, and the strict
    // comparison keeps the lower frequency on a tie. With fewer than 4 samples there is no bin to
    // try and the result is 0.
    if (m > best) {
      best = m;
      at = double(k) * Fs / double(n);
    }
  }
  return at;
}

// Count is in stored values, so for interleaved records it covers all channels together. Nothing
// is clamped: From + Count must not exceed X.size().
std::vector<float> Slice(const std::vector<float>& X, size_t From, size_t Count) {
  return {X.begin() + long(From), X.begin() + long(From + Count)};
}

TEST_F(Kinds, DemultiplexWritesOneFilePerChannelBesideTheNameGiven) {
  std::vector<float> x(3 * 1500);
  // The samples are interleaved, so value i belongs to channel i % 3 at time i / 3, and both can
  // be read back from the number. Value 7 is channel 1 at time 2 and holds 1002.
  for (size_t i = 0; i < x.size(); ++i) x[i] = float((i % 3) * 1000 + i / 3);
  const std::string a = WriteFile("a.dat", x, 3, 500);
  TFileDemultiplex p;
  Run(p, a, Path("b_DX.dat"));
  // The destination name serves as a pattern: the channel number goes before the extension, giving
  // b_DX0.dat to b_DX2.dat, and no file may appear under the plain name.
  EXPECT_FALSE(std::filesystem::exists(Path("b_DX.dat")));
  ASSERT_EQ(p.OutputFiles().size(), 3u);
  for (int c = 0; c < 3; ++c) {
    const std::string f = Path("b_DX" + std::to_string(c) + ".dat");
    EXPECT_EQ(p.OutputFiles()[size_t(c)], f);
    EXPECT_EQ(FactsOf(f).Channels, 1);
    EXPECT_EQ(FactsOf(f).Fs, 500);
    EXPECT_EQ(ReadRecord(f), ChannelOf(x, 3, c)) << f;
  }
}

TEST_F(Kinds, AnOutputRateReplacesTheRateOfEveryDestination) {
  const std::vector<float> x = Tone(2 * 3000, 100, 48000);
  const std::string src = WriteFile("r.dat", x, 2, 48000);
  TFileConvert convert;
  TFileDemultiplex demux;
  // Both kinds take the rate through their common base class, so one loop sets the same override
  // on each.
  for (TFileProcessor* p : std::initializer_list<TFileProcessor*>{&convert, &demux}) {
    p->SetUseOutputRate(true);
    p->SetOutputRate(44100);
  }
  Run(convert, src, Path("r44.dat"));
  EXPECT_EQ(FactsOf(Path("r44.dat")).Fs, 44100);
  // The override relabels the record and does not resample it: the stated rate goes from 48000 to
  // 44100 while the samples stay equal to the source, value for value.
  EXPECT_EQ(ReadRecord(Path("r44.dat")), x);
  Run(demux, src, Path("r44_.dat"));
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(FactsOf(Path("r44_" + std::to_string(c) + ".dat")).Fs, 44100);
    EXPECT_EQ(ReadRecord(Path("r44_" + std::to_string(c) + ".dat")), ChannelOf(x, 2, c));
  }
}

TEST_F(Kinds, MultiplexMakesOneChannelPerFileInListOrder) {
  std::vector<std::string> files;
  std::vector<std::vector<float>> channels;
  for (int i = 0; i < 3; ++i) {
    // Each channel gets its own frequency and amplitude, so channels written in the wrong order
    // cannot compare equal by chance.
    channels.push_back(Tone(2000, 10 + i, 1000, 1 + i));
    files.push_back(WriteFile("m" + std::to_string(i) + ".dat", channels.back(), 1, 1000));
  }
  TFileMultiplex p;
  p.ProcessFiles(files, Path("mux.dat"));
  // The result and error text are read after WaitFor, once the run has ended; the output file is
  // opened only after that result has been checked.
  p.WaitFor();
  ASSERT_EQ(p.LastRunResult(), frDone) << p.LastRunError();
  const std::vector<float> y = ReadRecord(Path("mux.dat"));
  ASSERT_EQ(FactsOf(Path("mux.dat")).Channels, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ChannelOf(y, 3, i), channels[size_t(i)]);
}

TEST_F(Kinds, SixteenBitWavsThroughDatAndBackKeepEverySample) {
  const char* synth[] = {"synth 0.3 sine 440", "synth 0.25 square 100 vol 0.7", "synth 0.2 whitenoise vol 0.5"};
  for (int i = 0; i < 3; ++i) {
    const std::string wav = Path("w" + std::to_string(i) + ".wav");
    // The channel count alternates 1, 2, 1 over the three signals, so both mono and stereo files
    // make the round trip. The sox program must be installed, which the next check reports clearly
    // if the file did not appear.
    RunCommand("sox -n -r 22050 -b 16 -c " + std::to_string(1 + i % 2) + " '" + wav + "' " + synth[i] + " 2>&1");
    ASSERT_TRUE(std::filesystem::exists(wav)) << "sox did not write " << wav;
    TFileConvert toDat;
    // Matching the source is switched off in both directions so that the precision set explicitly
    // applies. Single precision has a 24-bit significand and holds each 16-bit integer exactly,
    // which is why the round trip can be checked for equality rather than closeness.
    toDat.SetMatchSourcePrecision(false);
    toDat.SetPrecision(prSingle);
    Run(toDat, wav, Path("w" + std::to_string(i) + ".dat"));
    TFileConvert toWav;
    toWav.SetMatchSourcePrecision(false);
    toWav.SetPrecision(prSmallInt);
    Run(toWav, Path("w" + std::to_string(i) + ".dat"), Path("w" + std::to_string(i) + "_back.wav"));
    const std::vector<float> before = SoxSamples(wav), after = SoxSamples(Path("w" + std::to_string(i) + "_back.wav"));
    // Two empty vectors would compare equal, so an unreadable source has to fail here before the
    // comparison means anything.
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(after, before) << synth[i];
    EXPECT_EQ(FactsOf(Path("w" + std::to_string(i) + "_back.wav")).Channels, 1 + i % 2);
  }
}

TEST_F(Kinds, HalvingTheRateKeepsTheToneAtItsFrequency) {
  const std::string src = WriteFile("tone48k.dat", Tone(48000, 1000, 48000, 0.5), 1, 48000);
  TFileRateConverter p;
  p.SetFactor(0.5f);
  Run(p, src, Path("tone24k.dat"));
  const TFileFacts f = FactsOf(Path("tone24k.dat"));
  EXPECT_EQ(f.Fs, 24000);
  // 48000 samples at factor 0.5 should give 24000; the 64 samples of slack mean that this test
  // does not fix the exact length. The chirp test below does.
  EXPECT_NEAR(double(f.Length), 24000, 64);
  const std::vector<float> y = ReadRecord(Path("tone24k.dat"));
  // 0.1 s from the middle: bins of 10 Hz, the tone in bin 100.
  const std::vector<float> mid = Slice(y, 10000, 2400);
  // Exact equality works because the tone falls on a bin: bin 100 is 100 * 24000 / 2400 = 1000.
  // Another slice length could put the tone between bins and break both this check and the
  // amplitude check after it.
  EXPECT_EQ(PeakFrequency(mid, 24000), 1000);
  EXPECT_NEAR(DftMagnitude(mid, 1000, 24000), 0.5, 0.01);
}

// Output sample i stands for source time i / output rate from the first sample to the last, as
// scipy's resample_poly gives it: the converters' delay is removed and their tail flushed, also
// where the delay is half a sample (by 0.5) or no whole number at all (48 to 44.1 kHz). The chirp
// starts and stops abruptly and has an odd length; channel 1 is channel 0 negated.
TEST_F(Kinds, RateConversionLinesUpWithResamplePolyFromFirstToLastSample) {
  const auto cases = testing::LoadReferenceCases<testing::TField>("batch_rate.txt");
  const auto& c = cases.at("chirp");
  std::vector<float> x;
  // Each reference value becomes one stereo frame, v followed by -v, so a mix-up of the channels
  // shows as a sign error.
  for (double v : c.at("x").Values) x.insert(x.end(), {float(v), -float(v)});
  const std::string src = WriteFile("chirp.dat", x, 2, 48000);
  struct {
    float Factor;
    const char* Reference;
    double Tolerance;  // away from the ends
  } rows[] = {{0.5f, "half", 1e-3}, {44100.0f / 48000.0f, "r147_160", 4e-3}};
  // One converter serves both rows, so the second conversion also shows that changing the factor
  // after a finished run takes effect.
  TFileRateConverter p;
  for (const auto& row : rows) {
    p.SetFactor(row.Factor);
    const std::string dst = Path(std::string(row.Reference) + ".dat");
    Run(p, src, dst);
    const std::vector<double>& ref = c.at(row.Reference).Values;
    const std::vector<float> y = ReadRecord(dst);
    // The length must match the reference exactly, counted over two interleaved channels. It also
    // protects the loop below, which indexes the output by the size of the reference.
    ASSERT_EQ(y.size(), 2 * ref.size()) << row.Reference;
    for (int ch = 0; ch < 2; ++ch) {
      const std::vector<float> got = ChannelOf(y, 2, ch);
      // Largest difference by distance from the nearer end: the first and last 8 samples, the
      // next 56 (where the filters' ringing after the abrupt ends differs) and the rest.
      double worst[3] = {0, 0, 0};
      for (size_t i = 0; i < ref.size(); ++i) {
        // The distance counts from 0 at either end. In a record of 100 samples, index 97 has
        // distance 2 and falls in the first group, while index 50 has distance 49 and falls in the
        // second.
        const size_t fromEnd = std::min(i, ref.size() - 1 - i);
        double& w = worst[fromEnd < 8 ? 0 : fromEnd < 64 ? 1 : 2];
        w = std::max(w, double(std::fabs(got[i] - (ch == 0 ? ref[i] : -ref[i]))));
      }
      // The limits tighten with distance from the ends: 0.03 for the outermost samples, 0.005 for
      // the ringing zone, then the tolerance of the row. A shift by a fraction of a sample would
      // show in the last group, where the abrupt ends no longer excuse a difference.
      EXPECT_LE(worst[0], 0.03) << row.Reference << " channel " << ch;
      EXPECT_LE(worst[1], 5e-3) << row.Reference << " channel " << ch;
      EXPECT_LE(worst[2], row.Tolerance) << row.Reference << " channel " << ch;
    }
  }
}

TEST_F(Kinds, GeneratorWritesSampleCountSamplesInBlocksOfAtMost4096) {
  TFileSignalGenerator p;
  p.SetSampleCount(10000);
  p.SetSamplingFrequency(8000);
  p.SetPrecision(prSingle);
  // Each generator supplies one output channel, so two of them make a stereo file: a constant 0.25
  // in channel 0 and -2 in channel 1.
  p.Generators()->SetCount(2);
  TFuncSignalRecord line;
  line.Active = 1;
  line.Kind = fkFunction;
  line.Function = gfConstant;
  line.P[0] = 0.25;
  p.Generators()->GetItems(0)->Sounds()->GetTemplate()->AddLine(line);
  line.P[0] = -2;
  p.Generators()->GetItems(1)->Sounds()->GetTemplate()->AddLine(line);
  // The lock guards the list in case the update callback is called from a thread other than the
  // one running the test.
  std::mutex lock;
  std::vector<int> blocks;
  p.Writers()->OnAfterUpdate = [&](TObject*) {
    std::lock_guard<std::mutex> g(lock);
    // The input length counts the values of both channels, so half of it is the number of samples
    // per channel.
    blocks.push_back(p.Writer()->Input()->Length() / 2);
  };
  Run(p, "", Path("gen.dat"));
  // 10000 samples split into two full blocks of 4096 and a remainder of 10000 - 8192 = 1808. The
  // last block must be shortened, not padded.
  EXPECT_EQ(blocks, (std::vector<int>{4096, 4096, 1808}));
  const std::vector<float> y = ReadRecord(Path("gen.dat"));
  ASSERT_EQ(y.size(), 20000u);
  EXPECT_EQ(ChannelOf(y, 2, 0), std::vector<float>(10000, 0.25f));
  EXPECT_EQ(ChannelOf(y, 2, 1), std::vector<float>(10000, -2.0f));
  EXPECT_EQ(FactsOf(Path("gen.dat")).Fs, 8000);
  EXPECT_EQ(p.Generated(), 10000);
  // A second file on the same processor counts from zero again.
  blocks.clear();
  Run(p, "", Path("gen2.dat"));
  EXPECT_EQ(blocks, (std::vector<int>{4096, 4096, 1808}));
  // A count of zero is raised to 1 by the setter, so the smallest generated record has one sample.
  p.SetSampleCount(0);
  EXPECT_EQ(p.SampleCount(), 1);
}

TEST_F(Kinds, NormalisationRemovesTheMeanAndScalesTheLargestDeviationToTheFormat) {
  // Channel 0 around 3 with deviations +0.5 / -0.25; channel 1 entirely negative.
  std::vector<float> x;
  for (int i = 0; i < 3000; ++i) {
    // Each group of three deviations, 0.5 - 0.25 - 0.25, sums to zero, and 3000 is a multiple of
    // 3, so the mean is 3. Channel 1 runs through -5.0 to -5.4 in steps of 0.1, which gives the
    // mean -5.2 and deviations up to 0.2.
    x.push_back(3.0f + (i % 3 == 0 ? 0.5f : (i % 3 == 1 ? -0.25f : -0.25f)));
    x.push_back(-5.0f - 0.1f * float(i % 5));
  }
  const std::string src = WriteFile("n.dat", x, 2, 1000);
  const double mean0 = 3.0, mean1 = -5.2;
  struct TCase {
    TPrecision Precision;
    bool Scale;
    double Full;  // the largest deviation written, 0: not scaled
  };
  int run = 0;
  // The third case asks for scaling with a single precision destination and still expects none:
  // scaling applies to the integer formats. The fourth has an integer format with scaling switched
  // off.
  for (const TCase& c : {TCase{prSmallInt, true, 32767}, TCase{prInt24, true, 8388607}, TCase{prSingle, true, 0},
                         TCase{prSmallInt, false, 0}}) {
    TFileNormalize p;
    p.SetScaleToDynamicRange(c.Scale);
    p.SetMatchSourcePrecision(false);
    p.SetPrecision(c.Precision);
    const std::string dst = Path("n" + std::to_string(run++) + (c.Precision == prInt24 ? ".wav" : ".dat"));
    Run(p, src, dst);
    EXPECT_NEAR(p.MeanValues()->Values()[0], mean0, 1e-5);
    EXPECT_NEAR(p.MeanValues()->Values()[1], mean1, 1e-5);
    EXPECT_FLOAT_EQ(p.MaxValues()->Values()[1], -5.0f);  // an all-negative channel keeps its true maximum
    const std::vector<float> y = ReadRecord(dst);
    ASSERT_EQ(y.size(), x.size());
    if (c.Full > 0) {
      // One scale serves both channels, so their relative levels survive. For 16 bits it is 32767
      // / 0.5 = 65534, and channel 1 with its deviation of 0.2 reaches only about 13107.
      const double scale = c.Full / 0.5;  // the largest deviation is channel 0's +0.5
      if (c.Precision == prInt24) {
        // The largest value written is the format's largest, not one past it.
        EXPECT_EQ(SoxSamples(dst)[0], float(8388607.0 / 8388608.0));
      }
      float largest = 0;
      // The peak is taken over both channels and both signs, so it also catches a negative value
      // that goes beyond the positive full scale.
      for (float v : y) largest = std::max(largest, std::abs(v));
      EXPECT_NEAR(largest, c.Full, 1) << run;
      // One count of the format, or single precision's rounding of a 24-bit scale.
      const double tol = std::max(1.01, c.Full * 1e-6);
      for (size_t i = 0; i < y.size(); ++i)
        ASSERT_NEAR(y[i], (x[i] - (i % 2 ? mean1 : mean0)) * scale, tol) << run << " at " << i;
    } else {
      for (size_t i = 0; i < y.size(); ++i) {
        const double expected = x[i] - (i % 2 ? mean1 : mean0);
        // Without scaling a 16-bit destination stores the deviation as it is (truncated).
        ASSERT_NEAR(y[i], expected, c.Precision == prSmallInt ? 1.0 : 1e-5) << run << " at " << i;
      }
    }
  }
  // A second file on the same processor starts from fresh statistics.
  const std::string other = WriteFile("n2.dat", std::vector<float>(2000, 7), 1, 1000);
  TFileNormalize p;
  Run(p, src, Path("twice0.dat"));
  Run(p, other, Path("twice1.dat"));
  EXPECT_EQ(p.StatsChannels(), 1);
  EXPECT_FLOAT_EQ(p.MeanValues()->Values()[0], 7);
  // A constant record has no deviation at all, so removing its mean must leave plain zeros,
  // without a trace of the first file's mean or scale.
  EXPECT_EQ(ReadRecord(Path("twice1.dat")), std::vector<float>(2000, 0));
}

TEST_F(Kinds, IntegratedCosineIsTheSineOverTwoPiFAcrossBlocks) {
  const double fs = 8000, f = 50, w = 2 * M_PI * f, dt = 1 / fs;
  std::vector<float> x(20000);
  for (size_t i = 0; i < x.size(); ++i) x[i] = float(std::cos(w * double(i) * dt));
  const std::string src = WriteFile("cos.dat", x, 1, fs);
  TFileIntDiff p;
  p.SetIntegration(inOnce);
  Run(p, src, Path("int.dat"));
  const std::vector<float> y = ReadRecord(Path("int.dat"));
  ASSERT_EQ(y.size(), x.size());
  // Simpson steps centred half a sample back: the integral from -dt/2 to t - dt/2.
  for (size_t i = 2; i < y.size(); ++i) {
    const double t = double(i) * dt;
    // This is the closed form of the integral of cos(w t) between those limits. The error is
    // judged relative to the amplitude 1 / w, about 0.0032 here, so the limit is near 3.2e-6. An
    // error in the state carried along would persist in later samples and be caught there.
    ASSERT_NEAR(y[i], (std::sin(w * (t - dt / 2)) + std::sin(w * dt / 2)) / w, 1e-3 / w) << i;
  }
  // Differentiating the sine gives the cosine times 2πf, one sample late.
  std::vector<float> s(x.size());
  for (size_t i = 0; i < s.size(); ++i) s[i] = float(std::sin(w * double(i) * dt));
  const std::string sine = WriteFile("sin.dat", s, 1, fs);
  // The same processor now changes from integrating to differentiating, so what it kept from the
  // first run must not leak into the second.
  p.SetIntegration(diffOnce);
  Run(p, sine, Path("diff.dat"));
  const std::vector<float> d = ReadRecord(Path("diff.dat"));
  // The index i - 1 accounts for the delay of one sample, and the tolerance is relative to the
  // amplitude w of the derivative. The first two outputs are left out, as in the integration
  // check.
  for (size_t i = 2; i < d.size(); ++i) ASSERT_NEAR(d[i], w * std::cos(w * double(i - 1) * dt), 1e-3 * w) << i;
}

TEST_F(Kinds, FirFilteringEqualsLfilterWithTheSameTaps) {
  const auto cases = testing::LoadReferenceCases<testing::TField>("batch_fir.txt");
  const auto& c = cases.at("fir");
  const std::vector<double>& x0 = c.at("x0").Values;
  const std::vector<double>& x1 = c.at("x1").Values;
  std::vector<float> x;
  for (size_t i = 0; i < x0.size(); ++i) {
    x.push_back(float(x0[i]));
    x.push_back(float(x1[i]));
  }
  const std::string src = WriteFile("noise.dat", x, 2, 1000);
  TVec taps;
  testing::FieldToVec(c.at("taps"), taps);
  int run = 0;
  // Both kinds are given the same taps and held to the same reference, so the cross-correlation
  // kind must produce what plain FIR filtering does, without reversing the taps.
  for (TFileDigitalFilter* p : {static_cast<TFileDigitalFilter*>(new TFileDigitalFilter),
                                static_cast<TFileDigitalFilter*>(new TFileCrossCorrelation)}) {
    // Takes ownership of the processor for this pass, so it is deleted at the end of the pass and
    // also when a failed ASSERT leaves the test early.
    std::unique_ptr<TFileDigitalFilter> own(p);
    p->Filter()->SetResponse(rstFIR);
    p->Filter()->SetExternalTaps(true);
    // The filter is given the address of taps, which is declared outside the loop and therefore
    // outlives the processors that use it.
    p->Filter()->SetTaps(&taps);
    const std::string dst = Path("fir" + std::to_string(run++) + ".dat");
    // Twice on the same processor: the second file starts with an empty filter history.
    for (int k = 0; k < 2; ++k) {
      // The first result is removed so that the second pass cannot succeed by reading a file left
      // over from it.
      std::filesystem::remove(dst);
      Run(*p, src, dst);
      const std::vector<float> y = ReadRecord(dst);
      ASSERT_EQ(y.size(), x.size());
      for (int ch = 0; ch < 2; ++ch) {
        const std::vector<double>& ref = c.at(ch == 0 ? "y0" : "y1").Values;
        const std::vector<float> got = ChannelOf(y, 2, ch);
        for (size_t i = 0; i < ref.size(); ++i) ASSERT_NEAR(got[i], ref[i], 2e-6) << "channel " << ch << " at " << i;
      }
    }
  }
}

TEST_F(Kinds, AFilterDesignedFromBandsFiltersEveryChannelWithItsTaps) {
  std::vector<float> x;
  for (int i = 0; i < 3000; ++i) {
    x.push_back(float(std::sin(0.05 * i) + 0.5 * std::sin(2.5 * i)));
    x.push_back(float(std::cos(0.9 * i) - 0.3 * std::sin(0.11 * i)));
  }
  const std::string src = WriteFile("design.dat", x, 2, 1000);
  TFileDigitalFilter p;
  p.Filter()->SetResponse(rstFIR);
  p.Filter()->Filters()->NewTemplate("low");
  // Two bands describe a low-pass: gain 1 up to 0.2 and gain 0 from 0.3 on, with the gap between
  // them left as the transition.
  for (auto [start, stop, gain, ripple] : {std::array<double, 4>{0, 0.2, 1, 1}, std::array<double, 4>{0.3, 1, 0, 60}}) {
    // The record is allocated here and handed to the template with Add; the test does not delete
    // it.
    auto* b = new TBandFilterRecord;
    b->Start = start, b->Stop = stop, b->Gain = gain, b->Ripple = ripple, b->Enabled = true;
    p.Filter()->Filters()->Template()->Add(b);
  }
  Run(p, src, Path("designed.dat"));
  ASSERT_EQ(p.Filters()->GetCount(), 2);
  // The taps are read after Run because the test calls no design step itself: it only describes
  // the bands and then starts the file.
  const TVec& taps = *p.Filter()->Taps();
  ASSERT_GT(taps.Length(), 5);
  // The second channel's filter is a copy of the first.
  ASSERT_EQ(p.Filters()->GetItems(1)->Taps()->Length(), taps.Length());
  for (int k = 0; k < taps.Length(); ++k) ASSERT_EQ(p.Filters()->GetItems(1)->Taps()->Values()[k], taps.Values()[k]);
  const std::vector<float> y = ReadRecord(Path("designed.dat"));
  ASSERT_EQ(y.size(), x.size());
  for (int ch = 0; ch < 2; ++ch) {
    const std::vector<float> in = ChannelOf(x, 2, ch), out = ChannelOf(y, 2, ch);
    for (size_t i = 0; i < in.size(); ++i) {
      double conv = 0;
      // This is a direct causal convolution in double precision, used as the reference. The bound
      // k <= i treats the samples before the record as zeros: at i = 2 only taps 0 to 2 take part.
      // It also keeps the unsigned index from wrapping.
      for (int k = 0; k < taps.Length() && size_t(k) <= i; ++k) conv += double(taps.Values()[k]) * in[i - size_t(k)];
      ASSERT_NEAR(out[i], conv, 2e-5) << "channel " << ch << " at " << i;
    }
  }
}

TEST_F(Kinds, CutWritesExactlyTheSelection) {
  std::vector<float> x(1000);
  // Every sample equals its own index, so a cut that starts or ends one sample off shows at once
  // in the values.
  std::iota(x.begin(), x.end(), 0.0f);
  const std::string src = WriteFile("c.dat", x, 1, 100);
  struct TCase {
    int32_t Start, Stop;
    std::string Error;
    size_t From, Count;
  };
  int run = 0;
  // The start is included and the stop is not: 100..300 gives 200 samples. A stop of -1 means the
  // end of the record, so 950 leaves 50, and a negative start counts as 0. An empty selection and
  // a stop of 1001 in a record of 1000 are refused, not shortened.
  for (const TCase& c : {TCase{100, 300, "", 100, 200}, TCase{950, -1, "", 950, 50}, TCase{-20, 10, "", 0, 10},
                         TCase{100, 100, "SelectionStop - SelectionStart < 1", 0, 0},
                         TCase{0, 1001, "SelectionStop > SRead.RecordLength", 0, 0}}) {
    TFileSignalCut p;
    p.SetSelectionStart(c.Start);
    p.SetSelectionStop(c.Stop);
    const std::string dst = Path("cut" + std::to_string(run++) + ".dat");
    if (!c.Error.empty()) {
      try {
        p.Process(src, dst);
        ADD_FAILURE() << "no error for " << c.Start << ".." << c.Stop;
      } catch (const EKalvoException& e) {
        EXPECT_EQ(e.Message(), c.Error);
      }
      // A refused selection must leave the processor ready for further use and no destination file
      // behind.
      EXPECT_TRUE(p.IsIdle());
      EXPECT_FALSE(std::filesystem::exists(dst));
      continue;
    }
    Run(p, src, dst);
    EXPECT_EQ(ReadRecord(dst), Slice(x, c.From, c.Count)) << c.Start << ".." << c.Stop;
  }
}

TEST_F(Kinds, ConcatenateWritesTheFilesOneAfterAnother) {
  const std::vector<float> a = Tone(1000, 3, 100), b = Tone(333, 7, 100, 2);
  const std::string fa = WriteFile("ca.dat", a, 1, 100), fb = WriteFile("cb.dat", b, 1, 100);
  TFileConcatenate p;
  // The first file is listed twice, so the same source must be readable again from its beginning.
  // The result has 1000 + 333 + 1000 samples.
  p.ProcessFiles({fa, fb, fa}, Path("cat.dat"));
  p.WaitFor();
  ASSERT_EQ(p.LastRunResult(), frDone) << p.LastRunError();
  std::vector<float> expected = a;
  expected.insert(expected.end(), b.begin(), b.end());
  expected.insert(expected.end(), a.begin(), a.end());
  EXPECT_EQ(ReadRecord(Path("cat.dat")), expected);
  EXPECT_EQ(FactsOf(Path("cat.dat")).Fs, 100);
  const std::string stereo = WriteFile("cs.dat", std::vector<float>(200, 1), 2, 100);
  try {
    // The mismatch is reported by ProcessFiles itself, so there is no WaitFor here, and the
    // message names the file that does not fit.
    p.ProcessFiles({fa, stereo}, Path("cat2.dat"));
    ADD_FAILURE() << "files of different channel counts joined";
  } catch (const EKalvoException& e) {
    EXPECT_EQ(e.Message(), "Concatenated files differ in channel count: " + stereo + " !");
  }
  EXPECT_FALSE(std::filesystem::exists(Path("cat2.dat")));
  // A single file afterwards is that file alone: the list's other readers are gone.
  Run(p, fb, Path("cat3.dat"));
  EXPECT_EQ(ReadRecord(Path("cat3.dat")), b);
}

TEST_F(Kinds, BandFlipperNegatesEveryOddSampleOfRealChannels) {
  std::vector<float> x(2 * 512);
  // The values run from -5 to 5 with a period of 11, which is odd, so each of the two interleaved
  // channels meets all of them.
  for (size_t i = 0; i < x.size(); ++i) x[i] = float(i % 11) - 5;
  const std::string src = WriteFile("f.dat", x, 2, 100);
  TFileBandFlipper p;
  Run(p, src, Path("flip.dat"));
  const std::vector<float> y = ReadRecord(Path("flip.dat"));
  for (int ch = 0; ch < 2; ++ch) {
    const std::vector<float> in = ChannelOf(x, 2, ch), out = ChannelOf(y, 2, ch);
    ASSERT_EQ(out.size(), in.size());
    // Odd and even count within a channel, not in the interleaved record: stored value 2 is sample
    // 1 of channel 0 and must be negated. Multiplying by +1, -1, +1 and so on mirrors the spectrum
    // about a quarter of the sampling rate. A zero passes either way, since -0 equals 0.
    for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[i], i % 2 ? -in[i] : in[i]) << ch << " " << i;
  }
}

TEST_F(Kinds, StatisticsOfASelectionCountTheSelectedSamples) {
  std::vector<float> x(2 * 1000);
  for (size_t i = 0; i < x.size(); ++i) x[i] = float(std::sin(0.37 * double(i)) * (i % 2 ? 3 : 1) + (i % 2 ? -1 : 0.5));
  const std::string src = WriteFile("s.dat", x, 2, 100);
  TFileStats p;
  // The selection counts samples per channel, with the start included and the stop not: 500
  // samples in each channel, not 500 stored values.
  p.SetSelectionStart(200);
  p.SetSelectionStop(700);
  Run(p, src, Path("stats.dat"));
  EXPECT_FALSE(std::filesystem::exists(Path("stats.dat")));
  for (int ch = 0; ch < 2; ++ch) {
    const std::vector<float> all = ChannelOf(x, 2, ch);
    const std::vector<float> sel(all.begin() + 200, all.begin() + 700);
    double s = 0, q = 0;
    for (float v : sel) {
      s += v;
      q += double(v) * v;
    }
    const double n = double(sel.size()), mean = s / n;
    double var = 0;
    // The deviation is summed around the finished mean and divided by n - 1 = 499, whereas the RMS
    // value divides by n = 500. The two divisors must not be swapped.
    for (float v : sel) var += (v - mean) * (v - mean);
    EXPECT_NEAR(p.MeanValues()->Values()[ch], mean, 1e-6) << ch;
    EXPECT_NEAR(p.RmsValues()->Values()[ch], std::sqrt(q / n), 1e-6) << ch;
    EXPECT_NEAR(p.StdDevValues()->Values()[ch], std::sqrt(var / (n - 1)), 1e-5) << ch;
    EXPECT_EQ(p.MaxValues()->Values()[ch], *std::max_element(sel.begin(), sel.end())) << ch;
    EXPECT_EQ(p.MinValues()->Values()[ch], *std::min_element(sel.begin(), sel.end())) << ch;
  }
}

TEST_F(Kinds, EnvelopeOfALengthThatIsNoMultipleOfTheFactorDropsTheIncompleteGroup) {
  // Stereo, 6001 samples per channel, factor 4: the result equals that of the first 6000.
  const std::vector<float> x = Tone(2 * 6001, 130, 8000, 0.7);
  const std::string odd = WriteFile("e_odd.dat", x, 2, 8000);
  const std::string whole = WriteFile("e_whole.dat", Slice(x, 0, 2 * 6000), 2, 8000);
  TFileEnvelopeDetector p;
  p.SetFactor(4);
  Run(p, odd, Path("e_odd_env.dat"));
  Run(p, whole, Path("e_whole_env.dat"));
  const std::vector<float> a = ReadRecord(Path("e_odd_env.dat")), b = ReadRecord(Path("e_whole_env.dat"));
  EXPECT_EQ(a.size(), 2u * 1500u);
  // Comparing the values as well as the size shows that the dropped frame does not influence the
  // groups before it either.
  EXPECT_EQ(a, b);
  const std::string tiny = WriteFile("e_tiny.dat", {0.5f, 0.5f, 0.5f}, 1, 8000);
  try {
    p.Process(tiny, Path("e_tiny_env.dat"));
    ADD_FAILURE() << "a signal shorter than the factor was accepted";
  } catch (const EKalvoException& e) {
    EXPECT_EQ(e.Message(), "The signal is shorter than the envelope factor (4 samples)!");
  }
}

TEST_F(Kinds, ParametersAreLimitedAsTheyAreSet) {
  TFileEnvelopeDetector env;
  TFileRateConverter rate;
  TFileDemodulator demod;
  struct TCase {
    std::function<void()> Set;
    std::function<double()> Get;
    double Expected;
    const char* What;
  };
  const TCase cases[] = {
      {[&] { env.SetFactor(100000); }, [&] { return env.Factor(); }, 32768, "envelope factor 100000"},
      {[&] { env.SetFactor(0); }, [&] { return env.Factor(); }, 1, "envelope factor 0"},
      {[&] { rate.SetFactor(-3); }, [&] { return rate.Factor(); }, 0, "negative rate factor"},
      {[&] { rate.SetFactor(7.5f); }, [&] { return rate.Factor(); }, 7.5, "rate factor"},
      {[&] { rate.SetRipple(1e-20f); }, [&] { return rate.Ripple(); }, double(1e-16f), "ripple floor"},
      {[&] { rate.SetRipple(0.5f); }, [&] { return rate.Ripple(); }, double(0.1f), "ripple ceiling"},
      {[&] { rate.SetTransBW(0); }, [&] { return rate.TransBW(); }, double(0.001f), "transition floor"},
      {[&] { rate.SetTransBW(2); }, [&] { return rate.TransBW(); }, 0.5, "transition ceiling"},
      {[&] { demod.SetSubBandFrequency(NAN); }, [&] { return demod.SubBandFrequency(); }, 0, "NaN band"},
      {[&] { demod.SetSubBandWidth(1.5f); }, [&] { return demod.SubBandWidth(); }, 1, "band above 1"},
      {[&] { demod.SetSubBandWidth(-0.5f); }, [&] { return demod.SubBandWidth(); }, 0, "negative band"},
  };
  // Each case sets a value and reads it back at once, so several cases may share a property. The
  // comparison is exact, which is why the float limits are written as double(0.1f): a plain 0.1 is
  // a different double. NaN needs its own case because it compares false with both limits.
  for (const TCase& c : cases) {
    c.Set();
    EXPECT_EQ(c.Get(), c.Expected) << c.What;
  }
}

TEST_F(Kinds, RateKindsChangeRateAndBandAsTheirParametersSay) {
  const double fs = 8000;
  std::vector<float> x = Tone(16000, 1000, fs, 0.5);
  const std::vector<float> far = Tone(16000, 3000, fs, 0.5);
  for (size_t i = 0; i < x.size(); ++i) x[i] += far[i];
  const std::string src = WriteFile("two.dat", x, 1, fs);

  // Narrow band-pass 800..1200 Hz: the 1 kHz tone stays, the 3 kHz tone goes, the rate stays.
  TFileNarrowBandpass bp;
  // Frequencies are fractions of the sampling rate and name the lower edge of the band: 0.1 * 8000
  // = 800 Hz, plus a width of 0.05 * 8000 = 400 Hz.
  bp.SetSubBandFrequency(0.1f);
  bp.SetSubBandWidth(0.05f);
  Run(bp, src, Path("bp.dat"));
  EXPECT_EQ(FactsOf(Path("bp.dat")).Fs, fs);
  // The slice is taken far from both ends, where the filter's run-in could disturb the reading.
  // Its 4000 samples hold whole periods of both tones, so neither leaks into the measurement of
  // the other.
  const std::vector<float> yb = Slice(ReadRecord(Path("bp.dat")), 8000, 4000);
  EXPECT_NEAR(DftMagnitude(yb, 1000, fs), 0.5, 0.02);
  EXPECT_LT(DftMagnitude(yb, 3000, fs), 1e-3);

  // Demodulating 500..1500 Hz: rate × 0.25 (2000 Hz), the band's centre (the 1 kHz tone) at a
  // quarter of the new rate.
  TFileDemodulator dm;
  dm.SetSubBandFrequency(0.0625f);
  dm.SetSubBandWidth(0.125f);
  Run(dm, src, Path("dm.dat"));
  EXPECT_EQ(FactsOf(Path("dm.dat")).Fs, 2000);
  const std::vector<float> yd = Slice(ReadRecord(Path("dm.dat")), 1000, 2000);
  EXPECT_EQ(PeakFrequency(yd, 2000), 500);

  // Envelope of the 1 kHz tone alone, decimated by 4: its amplitude at a quarter of the rate.
  const std::string tone = WriteFile("one.dat", Tone(16000, 1000, fs, 0.5), 1, fs);
  TFileEnvelopeDetector env;
  env.SetFactor(4);
  Run(env, tone, Path("env.dat"));
  EXPECT_EQ(FactsOf(Path("env.dat")).Fs, 2000);
  const std::vector<float> ye = ReadRecord(Path("env.dat"));
  EXPECT_EQ(ye.size(), 4000u);
  // Only the middle half is checked, clear of the ends, and every sample there must stay within
  // 0.01 of the tone's amplitude.
  for (size_t i = 1000; i < 3000; ++i) ASSERT_NEAR(ye[i], 0.5, 0.01) << i;

  // Modulation by 2 with the carrier at 0.25 of the input rate: the 1 kHz tone moves to 3 kHz
  // of a 16 kHz signal.
  TFileModulator mod;
  mod.SetFactor(2);
  // The carrier is a fraction of the input rate, 0.25 * 8000 = 2000 Hz, and it adds to the tone:
  // 1000 + 2000 = 3000 Hz. Taken from the output rate it would be 4000 Hz and the peak would move
  // to 5000 Hz.
  mod.SetCarrierFrequency(0.25f);
  Run(mod, tone, Path("mod.dat"));
  EXPECT_EQ(FactsOf(Path("mod.dat")).Fs, 16000);
  const std::vector<float> ym = ReadRecord(Path("mod.dat"));
  EXPECT_NEAR(double(ym.size()), 32000, 64);
  EXPECT_EQ(PeakFrequency(Slice(ym, 8000, 1600), 16000), 3000);
}

}  // namespace
}  // namespace kalvo::test
