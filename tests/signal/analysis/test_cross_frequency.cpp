// The two-channel analyzer against SciPy's coherence and Welch cross spectra, the spectrum types
// of one block against the single-channel analyzer, a delayed and scaled copy, block mode and the
// frozen result, its refusals, and the list that pairs inputs with outputs.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

#include "signal/SignalAnalysis.h"
#include "tests/signal/analysis/AnalysisFixture.h"

namespace kalvo {
namespace {

using testing::AnalysisRef;
using testing::FieldOf;
using testing::MessageOf;

const char* kFile = "cross_frequency.txt";
constexpr double kFs = 48000;
constexpr double kPi = std::numbers::pi;
constexpr int kSeg = 1024;
constexpr int kHop = 512;
constexpr int kLen = 16384;
// The last start that still fits a whole segment counts too: (16384 - 1024) / 512 + 1 = 31
// segments. The last one starts at sample 15360 and ends exactly at kLen, so Block never reads
// past the channels.
constexpr int kBlocks = (kLen - kSeg) / kHop + 1;

/// The two channels of the reference generator: a tone in noise, and a filtered copy in other noise.
struct TChannels {
  std::vector<float> X, Y;
};

// The noise is computed from the sample index alone, with no random generator or carried state, so
// a run always yields the same samples. The stored reference values belong to exactly these
// formulas: a changed constant, or another order of rounding to float, moves the results away from
// them.
TChannels TestChannels() {
  TChannels c;
  c.X.resize(kLen);
  c.Y.resize(kLen);
  for (int i = 0; i < kLen; ++i) {
    const auto n = static_cast<uint64_t>(i);
    const double u1 = static_cast<double>((1103515245ULL * n + 12345) % (1ULL << 31)) / static_cast<double>(1ULL << 31);
    // The tone falls on the centre of a bin: bins are 48000 / 1024 = 46.875 Hz wide and 1500 /
    // 46.875 = 32. The noise added to it lies in [-0.5, 0.5).
    c.X[i] = static_cast<float>(std::sin(2 * kPi * 1500 * static_cast<double>(i) / kFs) + (u1 - 0.5));
  }
  for (int i = 0; i < kLen; ++i) {
    const auto n = static_cast<uint64_t>(i);
    const double u2 = static_cast<double>((69069ULL * n + 1) % (1ULL << 32)) / static_cast<double>(1ULL << 32);
    // The filter starts from rest: the sample before the first one counts as 0. Y is thus 0.5 +
    // 0.3 z^-1 applied to X, a gain of 0.8 at 0 Hz falling to 0.2 at Nyquist, and the added noise
    // of at most 0.2 keeps the coherence below 1.
    const double prev = i > 0 ? c.X[i - 1] : 0.0;
    c.Y[i] = static_cast<float>(0.5 * c.X[i] + 0.3 * prev + 0.4 * (u2 - 0.5));
  }
  return c;
}

// Copies Len samples into V as a real vector. There is no range check: Start + Len must not exceed
// X.size().
void Block(TVec& V, const std::vector<float>& X, size_t Start, int Len) {
  V.Size(Len, false);
  for (int i = 0; i < Len; ++i) V.Values()[i] = X[Start + i];
}

/// Every Welch segment of the channels through A (Input x, Output y).
void RunSegments(TCrossSpectrumAnalyzer& A, const TChannels& C) {
  TVec x, y;
  for (int k = 0; k < kBlocks; ++k) {
    Block(x, C.X, static_cast<size_t>(kHop) * k, kSeg);
    Block(y, C.Y, static_cast<size_t>(kHop) * k, kSeg);
    // The output block comes first and the input block second. Swapping them would turn the
    // transfer function Y/X into X/Y, while the coherence, being symmetric, would not show the
    // mistake.
    A.Process(&y, &x, static_cast<TSample>(kFs));
  }
}

// Magnitude and degrees become one complex number so that two results can be compared by distance.
// Phases of 359.9 and 0.1 degrees are then close, as they should be, and the phase of a tiny
// magnitude hardly counts.
std::complex<double> Polar(double Mag, double Deg) { return std::polar(Mag, Deg * kPi / 180); }

TEST(CrossSpectrumAnalyzer, CoherenceAndTransferFunctionMatchWelch) {
  const TChannels ch = TestChannels();
  const auto& ref = AnalysisRef(kFile, "welch");
  const auto& coh = FieldOf(ref, "coh").Values;
  const auto& hmag = FieldOf(ref, "hmag").Values;
  const auto& hdeg = FieldOf(ref, "hdeg").Values;
  const auto& pxx = FieldOf(ref, "pxx").Values;
  // Recursive means and block-mode sums must give the same results.
  for (const bool recursive : {true, false}) {
    TCrossSpectrumAnalyzer a(nullptr);
    a.SetWindow(wtHanning);
    a.CrossAnalyzer()->SetRecursive(recursive);
    int notified = 0;
    a.OnNotifyUpdate = [&](TObject*) { ++notified; };
    RunSegments(a, ch);
    ASSERT_EQ(a.Stats()->Averaged(), static_cast<uint32_t>(kBlocks));
    // Recursive mode brings out a result with each block, hence 31 notifications. Block mode only
    // accumulates and stays silent until UpdateSpectrum is called.
    EXPECT_EQ(notified, recursive ? kBlocks : 0);
    // Switches the view and derives it from sums already gathered, without feeding more blocks.
    // The three calls below therefore check three products of the same 31 segments.
    auto finish = [&](TCrossTransform T, TSpectrumType Type) {
      a.CrossAnalyzer()->SetTransform(T);
      a.SetSpectrumType(Type);
      if (recursive) a.Recalculate();
      else a.UpdateSpectrum();
      ASSERT_EQ(a.Length(), kSeg / 2);
    };
    // Bin 0 holds only what is left of the removed mean: 0/0.
    finish(ctCoherence, spAmplt);
    // Coherence is a real ratio, so the phase vector is left empty; do not index it in this view.
    EXPECT_EQ(a.Phase()->Length(), 0);
    for (int i = 1; i < kSeg / 2; ++i) EXPECT_NEAR(a.Amplt()->Values()[i], coh[i], 1e-5) << i << " " << recursive;
    finish(ctTransferFunction, spAmplt);
    for (int i = 1; i < kSeg / 2; ++i) {
      const auto h = Polar(a.Amplt()->Values()[i], a.Phase()->Values()[i]);
      EXPECT_NEAR(std::abs(h - Polar(hmag[i], hdeg[i])), 0, 1e-5) << i << " " << recursive;
    }
    // The input spectrum as power per bin is the mean of the blocks: twice the one-sided Welch.
    finish(ctInputSpectrum, spPower);
    EXPECT_EQ(a.Phase()->Length(), 0);
    // Power here is the squared amplitude: a sine of amplitude 1 reads 1, twice its mean square of
    // 0.5. The tolerance is relative for expected values above 1 and absolute below.
    for (int i = 1; i < kSeg / 2; ++i)
      EXPECT_NEAR(a.Amplt()->Values()[i], 2 * pxx[i], 1e-5 * std::max(1.0, 2 * pxx[i])) << i << " " << recursive;
  }
}

TEST(CrossSpectrumAnalyzer, BlockTypesFollowTheSingleChannelAmplitudes) {
  const TChannels ch = TestChannels();
  TVec x, y;
  Block(x, ch.X, 0, kSeg);
  Block(y, ch.Y, 0, kSeg);
  TSpectrumAnalyzer single(nullptr);
  single.SetWindow(wtHanning);
  std::vector<float> ax, ay;
  single.Process(&x, nullptr, static_cast<TSample>(kFs));
  // The amplitudes are copied out because the same analyzer processes y next and its output vector
  // then holds the other channel.
  ax.assign(single.Amplt()->Values(), single.Amplt()->Values() + single.Length());
  single.Process(&y, nullptr, static_cast<TSample>(kFs));
  ay.assign(single.Amplt()->Values(), single.Amplt()->Values() + single.Length());

  // Expected maps the two single-channel amplitudes of a bin to the value this view must show. The
  // lambdas capture nothing, so they convert to plain function pointers.
  struct TCase {
    TCrossTransform Transform;
    TSpectrumType Type;
    double (*Expected)(double Ax, double Ay);
  };
  // With Ax = 2 and Ay = 8, the cross spectrum reads sqrt(16) = 4 as amplitude, 16 as power and 8
  // peak to peak; the transfer function reads 4 as amplitude, 2.83 as RMS and 16 as power. The
  // cross amplitude is a geometric mean, so its power is Ax·Ay and not the square of that product.
  const TCase cases[] = {
      {ctInputSpectrum, spAmplt, [](double Ax, double) { return Ax; }},
      {ctInputSpectrum, spRMS, [](double Ax, double) { return Ax * std::sqrt(0.5); }},
      {ctInputSpectrum, spPower, [](double Ax, double) { return Ax * Ax; }},
      {ctOutputSpectrum, spPeakPeak, [](double, double Ay) { return 2 * Ay; }},
      {ctCrossSpectrum, spAmplt, [](double Ax, double Ay) { return std::sqrt(Ax * Ay); }},
      {ctCrossSpectrum, spPower, [](double Ax, double Ay) { return Ax * Ay; }},
      {ctCrossSpectrum, spPeakPeak, [](double Ax, double Ay) { return 2 * std::sqrt(Ax * Ay); }},
      {ctTransferFunction, spAmplt, [](double Ax, double Ay) { return Ay / Ax; }},
      {ctTransferFunction, spRMS, [](double Ax, double Ay) { return Ay / Ax * std::sqrt(0.5); }},
      {ctTransferFunction, spPower, [](double Ax, double Ay) { return (Ay / Ax) * (Ay / Ax); }},
      // One block: the coherence of anything with anything is 1.
      {ctCoherence, spPower, [](double, double) { return 1.0; }},
  };
  for (const TCase& c : cases) {
    // A fresh analyzer per case keeps the average at exactly one block. With more blocks the
    // coherence would drop below 1 and the products would no longer follow from ax and ay.
    TCrossSpectrumAnalyzer a(nullptr);
    a.SetWindow(wtHanning);
    a.CrossAnalyzer()->SetTransform(c.Transform);
    a.SetSpectrumType(c.Type);
    a.Process(&y, &x, static_cast<TSample>(kFs));
    ASSERT_EQ(a.Length(), static_cast<int>(ax.size()));
    for (int i = 1; i < a.Length(); ++i) {
      const double e = c.Expected(ax[i], ay[i]);
      ASSERT_NEAR(a.Amplt()->Values()[i], e, 2e-5 * std::max(1.0, e)) << c.Transform << " " << c.Type << " " << i;
    }
  }
}

TEST(CrossSpectrumAnalyzer, ScaledDelayedCopyGivesGainAndPhaseDelay) {
  const TChannels ch = TestChannels();
  struct TCase {
    float Gain;
    int Delay;
  };
  for (const TCase& c : {TCase{1, 0}, TCase{2, 5}}) {
    // A circular delay inside each block is an exact phase ramp of every bin.
    TCrossSpectrumAnalyzer a(nullptr);
    // No window is set, unlike in the Welch test: a taper does not commute with a circular shift,
    // so the phase ramp would no longer be exact.
    a.CrossAnalyzer()->SetTransform(ctTransferFunction);
    a.SetPhaseMode(pmPhaseDelay);
    TVec x, y;
    for (int k = 0; k < 4; ++k) {
      Block(x, ch.X, static_cast<size_t>(kSeg) * k, kSeg);
      y.Size(kSeg, false);
      // Adding kSeg keeps the left side of % from going negative, since C++ keeps its sign. For a
      // delay of 5, sample 0 takes x[(0 - 5 + 1024) % 1024] = x[1019].
      for (int i = 0; i < kSeg; ++i) y.Values()[i] = c.Gain * x.Values()[(i - c.Delay + kSeg) % kSeg];
      a.Process(&y, &x, static_cast<TSample>(kFs));
    }
    for (int i = 1; i < a.Length(); ++i) {
      ASSERT_NEAR(a.Amplt()->Values()[i], c.Gain, 2e-5) << c.Delay << " " << i;
      // The phase delay is in seconds and positive when the output lags: 5 samples at 48000 Hz are
      // about 104.17 µs.
      ASSERT_NEAR(a.Phase()->Values()[i], c.Delay / kFs, 1e-9) << c.Delay << " " << i;
    }
    // Bin 0 has frequency 0, where a phase divided by frequency has no value; it must read 0 and
    // not NaN.
    EXPECT_EQ(a.Phase()->Values()[0], 0);
    a.SetPhaseMode(pm360);
    a.CrossAnalyzer()->SetTransform(ctCoherence);
    // Recalculate derives the new view from the four blocks already accumulated. The coherence is
    // 1 even after averaging because the gain and delay are the same in all of them.
    a.Recalculate();
    for (int i = 1; i < a.Length(); ++i) ASSERT_NEAR(a.Amplt()->Values()[i], 1, 1e-5) << c.Delay << " " << i;
    // In absolute decibels the gain reads 20·log10(gain); the coherence never turns into decibels.
    a.SetLogarithmic(true);
    // With ltRelative the decibels are not referred to the largest bin. The gain is the same in
    // every bin, so such a reference would give 0 dB, whereas a gain of 2 must read 6.02 dB.
    a.SetLogType(ltRelative);
    a.Recalculate();
    // Still 1 with the logarithmic scale on; converted, it would read 0.
    EXPECT_NEAR(a.Amplt()->Values()[10], 1, 1e-5);
    a.CrossAnalyzer()->SetTransform(ctTransferFunction);
    a.Recalculate();
    EXPECT_NEAR(a.Amplt()->Values()[10], 20 * std::log10(c.Gain), 1e-3);
  }
}

// The marks turn into decibels with the spectrum: a mark reads what its bin reads.
TEST(CrossSpectrumAnalyzer, MarksFollowTheDecibelScale) {
  const TChannels ch = TestChannels();
  for (TLogType logType : {ltAbsolute, ltRelative}) {
    SCOPED_TRACE(logType);
    TCrossSpectrumAnalyzer a(nullptr);
    a.CrossAnalyzer()->SetTransform(ctTransferFunction);
    a.SetLogarithmic(true);
    a.SetLogType(logType);
    // The peak search is set up before the blocks run, so the marks come from the same pass that
    // turns the spectrum into decibels.
    a.Peaks()->SetTraceMethod(ptLargest);
    a.Peaks()->SetLargestCount(3);
    RunSegments(a, ch);
    ASSERT_EQ(a.Marks().Count(), 3);
    for (int i = 0; i < 3; ++i) {
      const TMarkRecord& m = *a.Marks().GetItems(i);
      // Gives the bin nearest to the mark: at 46.875 Hz per bin, 1500 Hz gives 32. Rounding
      // matters, as truncation could land one bin low on a small float error.
      const int bin = static_cast<int>(std::lround(m.Freq / a.HzRes()));
      EXPECT_NEAR(m.Amplt, a.Amplt()->Values()[bin], 1e-4) << i;
      EXPECT_LE(m.Amplt, a.Amplt()->Max()) << i;
    }
  }
}

TEST(CrossSpectrumAnalyzer, FrozenResultStaysUntilAveragingRestarts) {
  const TChannels ch = TestChannels();
  TCrossSpectrumAnalyzer a(nullptr);
  a.SetWindow(wtHanning);
  a.CrossAnalyzer()->SetRecursive(false);
  a.CrossAnalyzer()->SetTransform(ctCoherence);
  TVec x, y;
  for (int k = 0; k < 3; ++k) {
    Block(x, ch.X, static_cast<size_t>(kHop) * k, kSeg);
    Block(y, ch.Y, static_cast<size_t>(kHop) * k, kSeg);
    a.Process(&y, &x, static_cast<TSample>(kFs));
  }
  // A consumer hears of the result only when the run ends (and of every frozen update).
  TAnalysis consumer(nullptr);
  // The consumer is connected after the three blocks, so its count starts at the end of the run.
  // The notifier on its input collection counts what actually reaches a downstream component.
  consumer.InternalSetInput(&a);
  int notified = 0, updated = 0;
  static_cast<TConnectorsCollection*>(consumer.InternalGetInputs())
      ->SetNotifier([&](TKalConnectItem*) { ++notified; }, nullptr);
  a.OnUpdateSpectrum = [&](TObject*) { ++updated; };
  a.UpdateSpectrum();
  EXPECT_EQ(updated, 1);
  EXPECT_EQ(notified, 1);
  const std::vector<float> frozen(a.Amplt()->Values(), a.Amplt()->Values() + a.Length());
  // Bin 32 holds the 1500 Hz tone, so the sum is large there and another accumulated block would
  // visibly change it.
  const float sxx = a.CrossAnalyzer()->Sxx().Values()[32];
  // Frozen: a new block is not accumulated; the output is derived again from the sums.
  Block(x, ch.X, 8192, kSeg);
  Block(y, ch.Y, 8192, kSeg);
  a.Process(&y, &x, static_cast<TSample>(kFs));
  EXPECT_EQ(a.Stats()->Averaged(), 3u);
  EXPECT_EQ(a.CrossAnalyzer()->Sxx().Values()[32], sxx);
  // Exact equality is meant: the output is computed again from unchanged sums, so not even the
  // last bit may differ.
  for (int i = 0; i < a.Length(); ++i) ASSERT_EQ(a.Amplt()->Values()[i], frozen[i]) << i;
  EXPECT_EQ(updated, 2);
  // A restart thaws it: the next block starts a new sum.
  a.ResetAveraging();
  a.Process(&y, &x, static_cast<TSample>(kFs));
  EXPECT_EQ(a.Stats()->Averaged(), 1u);
  EXPECT_NE(a.CrossAnalyzer()->Sxx().Values()[32], sxx);
  // The two notifications are the UpdateSpectrum call and the frozen update. The block after the
  // restart adds none, because block mode is accumulating again.
  EXPECT_EQ(notified, 2);
}

TEST(CrossSpectrumAnalyzer, CompletedLinearAverageIgnoresFurtherBlocks) {
  const TChannels ch = TestChannels();
  TCrossSpectrumAnalyzer a(nullptr);
  a.Stats()->SetAveraging(avLinear);
  a.Stats()->SetAverages(2);
  TVec x, y;
  Block(x, ch.X, 0, kSeg);
  Block(y, ch.Y, 0, kSeg);
  a.Process(&y, &x, static_cast<TSample>(kFs));
  a.Process(&y, &x, static_cast<TSample>(kFs));
  const float sxy = a.CrossAnalyzer()->Sxy().CValues()[40].Re;
  // Scaling y makes the third block tell: repeating the same block would leave a mean unchanged
  // even if it were accumulated. With the factor 3, a mean s would move to (s + s + 3s) / 3 =
  // 5s/3.
  y.Mul(TSample{3});
  a.Process(&y, &x, static_cast<TSample>(kFs));
  EXPECT_EQ(a.Stats()->Averaged(), 2u);
  EXPECT_EQ(a.CrossAnalyzer()->Sxy().CValues()[40].Re, sxy);
}

TEST(CrossSpectrumAnalyzer, AShorterOutputBlockDoesNotRestartTheAverage) {
  // The output's window has its own length; the input's blocks, and so their power, are the same
  // as with an output of the input's length.
  const TChannels ch = TestChannels();
  TCrossSpectrumAnalyzer same(nullptr), shorter(nullptr);
  TVec x, y, yShort;
  for (TCrossSpectrumAnalyzer* a : {&same, &shorter}) a->SetWindow(wtHanning);
  for (int k = 0; k < 5; ++k) {
    Block(x, ch.X, static_cast<size_t>(kHop) * k, kSeg);
    Block(y, ch.Y, static_cast<size_t>(kHop) * k, kSeg);
    Block(yShort, ch.Y, static_cast<size_t>(kHop) * k, kSeg - 24);
    same.Process(&y, &x, static_cast<TSample>(kFs));
    shorter.Process(&yShort, &x, static_cast<TSample>(kFs));
  }
  // Five blocks with 1024 input and 1000 output samples must count as one run; a restart on the
  // differing lengths would leave a smaller count.
  EXPECT_EQ(shorter.Stats()->Averaged(), 5u);
  const TVec& want = same.CrossAnalyzer()->Sxx();
  const TVec& got = shorter.CrossAnalyzer()->Sxx();
  ASSERT_EQ(got.Length(), want.Length());
  for (int i = 0; i < want.Length(); ++i)
    EXPECT_NEAR(got.Values()[i], want.Values()[i], 1e-5 * std::max(1.0f, want.Values()[i])) << i;
  // A new input length restarts, even when the window cached last already has that length.
  Block(x, ch.X, 0, kSeg - 24);
  // yShort still holds its 1000 samples from the loop, so the input length is the only one that
  // changes here, from 1024 to 1000.
  shorter.Process(&yShort, &x, static_cast<TSample>(kFs));
  EXPECT_EQ(shorter.Stats()->Averaged(), 1u);
}

TEST(CrossSpectrumAnalyzer, RefusalsInTheSystemsWords) {
  TVec x, y;
  x.Size(256, false);
  y.Size(256, false);
  for (int i = 0; i < 256; ++i) x.Values()[i] = y.Values()[i] = static_cast<float>(std::sin(0.1 * i));
  TSignal in(nullptr), out(nullptr);
  in.SetData(&x);
  out.SetData(&y);
  TCrossSpectrumAnalyzer a(nullptr);
  a.SetName("Cross");
  a.SetInput(&in);
  // Each refusal is provoked alone: the cause of the previous one is removed before the next is
  // set up, so the messages do not depend on the order of the checks.
  EXPECT_EQ(MessageOf([&] { a.Update(); }), "Cross: Output = nil");
  a.SetOutput(&out);
  in.SetSamplingFrequency(44100);
  out.SetSamplingFrequency(48000);
  EXPECT_EQ(MessageOf([&] { a.Update(); }), "Cross: Input.SamplingFrequency <> Output.SamplingFrequency");
  out.SetSamplingFrequency(44100);
  // The bispectrum analyzer falls back to smFFT when given this method; the two-channel analyzer
  // keeps the setting and refuses to update.
  a.SetMethod(smBurg);
  EXPECT_EQ(MessageOf([&] { a.Update(); }), "Cross: not ((Method = smfFFT) or (Method = smfCZT))");
  // Nothing was accumulated by the refused updates, and the data stayed as it was.
  EXPECT_EQ(a.Stats()->Averaged(), 0u);
  EXPECT_EQ(a.CrossAnalyzer()->Sxy().Length(), 0);
  // Sample 10 was made from sin(0.1 · 10) = sin(1.0). An exact match shows that the caller's data
  // was not altered in place.
  EXPECT_EQ(x.Values()[10], static_cast<float>(std::sin(1.0)));
  a.SetMethod(smFFT);
  EXPECT_EQ(a.Update(), pipeOK);
  EXPECT_EQ(a.Stats()->Averaged(), 1u);
}

TEST(CrossSpectrumAnalyzer, EventsSupplyTheSpectra) {
  TCrossSpectrumAnalyzer a(nullptr);
  a.CrossAnalyzer()->SetTransform(ctTransferFunction);
  // In this type the two output vectors carry a complex number: Amplt the real part and Phase the
  // imaginary part, not degrees.
  a.SetSpectrumType(spComplex);
  // The handlers size and fill the spectra themselves. For bin 0, X = 1 + i and Y = 2i, so Y/X =
  // 2i(1 - i) / 2 = 1 + i, and both outputs must read 1.
  a.OnGetInputSpectrum = [](TObject*, TVec& X) {
    X.Size(4, true);
    for (int i = 0; i < 4; ++i) X.CValues()[i] = {1.0f + i, 1};
  };
  a.OnGetoutputSpectrum = [](TObject*, TVec& Y) {
    Y.Size(4, true);
    for (int i = 0; i < 4; ++i) Y.CValues()[i] = {0, 2.0f + i};
  };
  TVec x;
  x.Size(8, false);
  // The samples are zero, so a nonzero result can come only from the handlers. Eight real samples
  // go with the four bins they supply.
  x.SetZero();
  a.Process(&x, &x, 8);
  ASSERT_EQ(a.Length(), 4);
  for (int i = 0; i < 4; ++i) {
    const std::complex<double> h = std::complex<double>(0, 2.0 + i) / std::complex<double>(1.0 + i, 1);
    EXPECT_NEAR(a.Amplt()->Values()[i], h.real(), 1e-6) << i;
    EXPECT_NEAR(a.Phase()->Values()[i], h.imag(), 1e-6) << i;
  }
}

TEST(CrossSpectrumAnalyzer, SettingsTravelInComponentStreams) {
  TCrossSpectrumAnalyzer src(nullptr);
  src.CrossAnalyzer()->SetRecursive(false);
  src.CrossAnalyzer()->SetTransform(ctCoherence);
  src.CrossAnalyzer()->Analysis()->SetCoherence(false);
  TMemoryStream s;
  src.SaveToStream(s);
  s.SetPosition(0);
  TCrossSpectrumAnalyzer dst(nullptr);
  // Set to something other than the source's ctCoherence, so that a transform loaded from the
  // stream would be noticed below.
  dst.CrossAnalyzer()->SetTransform(ctCrossSpectrum);
  dst.LoadFromStream(s);
  EXPECT_FALSE(dst.CrossAnalyzer()->Recursive());
  EXPECT_FALSE(dst.CrossAnalyzer()->Analysis()->Coherence());
  EXPECT_TRUE(dst.CrossAnalyzer()->Analysis()->TransferFunction());
  EXPECT_EQ(dst.CrossAnalyzer()->Transform(), ctCrossSpectrum);  // the view is not stored
  EXPECT_EQ(dst.Stats()->Averaging(), avLinearInf);
  // Assigning a set copies its values: the analyzer keeps its own.
  TCrossAnalysisSet set;
  set.SetTransferFunction(false);
  // The address is kept to tell copying from adopting. The set passed in is a local of this test,
  // so an analyzer that held on to its pointer would outlive it in the wrong hands.
  TCrossAnalysisSet* own = dst.CrossAnalyzer()->Analysis();
  dst.CrossAnalyzer()->SetAnalysis(&set);
  EXPECT_EQ(dst.CrossAnalyzer()->Analysis(), own);
  EXPECT_FALSE(own->TransferFunction());
}

TEST(CrossSpectrumAnalyzerList, PairsInputsWithOutputs) {
  TSignalList ins(nullptr), outs(nullptr), three(nullptr);
  ins.SetCount(2);
  outs.SetCount(2);
  three.SetCount(3);
  TSignal single(nullptr);
  TCrossSpectrumAnalyzerList list(nullptr);
  list.SetInputs(&ins);
  EXPECT_EQ(MessageOf([&] { list.ConnectInputs(); }), "not Assigned(Inputs) or not Assigned(Outputs)");
  list.SetOutputs(&three);
  EXPECT_EQ(MessageOf([&] { list.ConnectInputs(); }), "Inputs.Count <> Outputs.Count");
  list.SetOutputs(&outs);
  list.ConnectInputs();
  ASSERT_EQ(list.GetCount(), 2);
  // Pairs are formed by index, and the pointers must be the lists' own signals, not copies.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(list.GetItems(i)->Input(), ins.GetItems(i));
    EXPECT_EQ(list.GetItems(i)->Output(), outs.GetItems(i));
  }
  // Output and Outputs exclude each other; a stored Output alone does not connect.
  list.SetOutput(&single);
  EXPECT_EQ(list.Outputs(), nullptr);
  EXPECT_EQ(MessageOf([&] { list.ConnectInputs(); }), "not Assigned(Inputs) or not Assigned(Outputs)");
  // The exclusion works in this direction too: setting the list clears the single output set just
  // before.
  list.SetOutputs(&outs);
  EXPECT_EQ(list.Output(), nullptr);
}

}  // namespace
}  // namespace kalvo
