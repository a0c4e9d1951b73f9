// The filter component: property rules, lazy design and design errors reaching the caller, every
// response kind streamed whole, sample by sample and in uneven blocks, band templates and their
// byte stream, save/load round trips, and the acceptance template.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "signal/OptimalFir.h"
#include "signal/SignalProcessing.h"
#include "tests/numeric/ConvertFixture.h"
#include "tests/numeric/KalvoTestUtil.h"
#include "tests/signal/processing/MultirateTestUtil.h"
#include "tests/signal/utils/FilterTestUtil.h"
#include "tests/support/ReferenceCases.h"

namespace kalvo::test {
namespace {

using testing::BlockSizes;
using Cx = std::complex<double>;

// Drives the signal filter from the outside: a test picks a response and its options, fills a band
// template and pushes a repeatable test signal through in blocks. The design runs when a block
// arrives, so Taps, Order and Prepared are read after a run, not straight after the setters.
// Failures surface as exceptions from that same run. Small helpers build bands, signals and
// frequency gains, and the rest compares outputs, saved bytes and designed responses with direct
// sums, fixture files or a second run of the same filter. A filter that is run again from the
// start of a signal is Reset first.
constexpr double Pi = std::numbers::pi;

/// A band: start, stop, gain, ripple or attenuation (dB).
TBandFilterRecord Band(double Start, double Stop, double Gain, double Ripple) {
  // Reserved is not set here, so a test that needs a value in it assigns it afterwards. Whether
  // Ripple means pass-band ripple or stop-band attenuation follows from Gain: Band(0, 0.2, 1, 1)
  // passes with 1 dB ripple, Band(0.3, 1, 0, 40) stops with 40 dB.
  TBandFilterRecord b;
  b.Start = Start, b.Stop = Stop, b.Gain = Gain, b.Ripple = Ripple, b.Enabled = true;
  return b;
}

/// A new template named Name holding Bands, selected.
void SetBands(TSignalFilter& F, const std::vector<TBandFilterRecord>& Bands, const std::string& Name = "t") {
  // NewTemplate must come first: it makes the new template the selected one, and Template() in the
  // loop below adds to whichever is selected. A second call therefore leaves the earlier template
  // alone and moves the selection on. With no Bands the template exists but is empty.
  F.Filters()->NewTemplate(Name);
  // Add receives a heap copy of each band that nothing here deletes, so the list has to take it
  // over; the caller's vector stays independent.
  for (const auto& b : Bands) F.Filters()->Template()->Add(new TBandFilterRecord(b));
}

// A complex vector stores two floats per element, so Length() counts half of its floats: 3 complex
// elements give 6 values.
std::vector<float> ValuesOf(const TVec& V) { return {V.Values(), V.Values() + V.Length() * (V.Complex() ? 2 : 1)}; }

/// A deterministic test signal of N samples.
std::vector<float> TestSignal(int N) {
  std::vector<float> x(static_cast<size_t>(N));
  // The fixed seed makes every call return the same samples, and a shorter signal is a prefix of a
  // longer one. Tests rely on this when they compare two separate runs.
  uint32_t seed = 7;
  for (int i = 0; i < N; ++i) {
    // The unsigned product wraps modulo 2^32, which is well defined. The shift below drops the
    // weaker low bits and leaves a fraction in [0, 1), so the noise lies in [-0.125, 0.125). For i
    // = 0 the seed becomes 1025555898, the fraction about 0.2388 and the noise about -0.0653,
    // which gives x[0] = 0 + 0.5 - 0.0653 = 0.4347.
    seed = seed * 1664525u + 1013904223u;
    x[static_cast<size_t>(i)] = static_cast<float>(std::sin(0.07 * i) + 0.5 * std::cos(1.9 * i) +
                                                   0.25 * ((seed >> 8) / 16777216.0 - 0.5));
  }
  return x;
}

/// H(e^jw) of FIR taps at w = 2·pi·f/Fs.
double FirGainDb(const TVec& Taps, double F, double Fs) {
  // Sums the taps as phasors, tap k turned by -2·pi·F/Fs·k. Taps {0.5, 0.25} give 0.75 at F = 0,
  // about -2.5 dB, and 0.25 at F = Fs/2, about -12 dB. An exact zero gives minus infinity, which
  // the maximum taken in FirMeasures tolerates.
  Cx h = 0;
  for (int k = 0; k < Taps.Length(); ++k) h += double(Taps.Values()[k]) * std::polar(1.0, -2 * Pi * F / Fs * k);
  return 20 * std::log10(std::abs(h));
}

// ---------------------------------------------------------------------------------------------

TEST(SignalFilter, NewFilterPassesItsInputThrough) {
  TSignalFilter f(nullptr);
  f.SetName("F");
  EXPECT_EQ(f.Response(), rstUnit);
  EXPECT_EQ(f.GetEditorFormClassName(), "TFIRDesignForm");
  const auto x = TestSignal(64);
  // Compared for exact equality, not within a tolerance: the unit response may not even round a
  // sample.
  EXPECT_EQ(RunBlocks(f, x, {64}, 8000), x);
  EXPECT_EQ(f.SamplingFrequency(), 8000);
  EXPECT_TRUE(f.Prepared());
}

// The wavelet kind only sets up its state (for a power-of-two input) and leaves Data as it was.
TEST(SignalFilter, WaveletLeavesDataAsItWas) {
  TSignalFilter f(nullptr);
  f.SetResponse(rstWavelet);
  // Three recognisable values go in before the run, so a filter that resized, cleared or copied
  // its input into Data would show up below.
  f.SetLength(3);
  f.Data()->SetIt(false, {7, 8, 9});
  RunBlocks(f, TestSignal(64), {64});
  EXPECT_TRUE(f.Prepared());
  EXPECT_EQ(ValuesOf(*f.Data()), (std::vector<float>{7, 8, 9}));
}

// Out-of-range values are clamped rather than refused, and changing one property can pull another
// back into range. The order of the calls matters, as each expectation builds on the state left by
// the lines before it.
TEST(SignalFilter, SetterRules) {
  TSignalFilter f(nullptr);
  f.SetScaleFactor(0);
  EXPECT_EQ(f.ScaleFactor(), 1);
  f.SetFirLength(0);
  EXPECT_EQ(f.FirLength(), 1);
  f.SetFirLength(20000);
  EXPECT_EQ(f.FirLength(), 10000);
  f.SetOrder(60);
  EXPECT_EQ(f.Order(), MaxIirOrder);
  f.SetOrder(0);
  EXPECT_EQ(f.Order(), 1);
  // Savitzky-Golay needs an odd length and an order below it. Length 10 with order 12 is accepted
  // while another response is set; switching the response then rounds the length up to 11 and cuts
  // the order to 10. Length 4 later becomes 5 and takes the order down to 4.
  f.SetOrder(12);
  f.SetFirLength(10);
  f.SetResponse(rstSavGolay);
  EXPECT_EQ(f.FirLength(), 11);
  EXPECT_EQ(f.Order(), 10);
  f.SetFirLength(4);
  EXPECT_EQ(f.FirLength(), 5);
  EXPECT_EQ(f.Order(), 4);

  // A delay lies between 0 and its factor minus one. With factor 3 a delay of 5 becomes 2, and
  // lowering the factor to 2 trims the stored delay again, to 1. Hence the factor has to be set
  // before the delay.
  f.SetUpSample(3);
  f.SetUpDelay(5);
  EXPECT_EQ(f.UpDelay(), 2);
  f.SetUpSample(2);
  EXPECT_EQ(f.UpDelay(), 1);
  f.SetDownSample(-4);
  EXPECT_EQ(f.DownSample(), 0);
  f.SetDownSample(4);
  f.SetDownDelay(9);
  EXPECT_EQ(f.DownDelay(), 3);

  // A changed response clears Prepared; the same response keeps it.
  f.SetPrepared(true);
  f.SetResponse(rstSavGolay);
  EXPECT_TRUE(f.Prepared());
  f.SetResponse(rstMedian);
  EXPECT_FALSE(f.Prepared());
  f.SetPrepared(true);
  f.ParametersChanged();
  EXPECT_FALSE(f.Prepared());
  EXPECT_EQ(ResponseTypeName(rstSavGolay), "Savitzky-Golay");
  EXPECT_EQ(ResponseTypeName(rstIntegerDelay), "Integer delay");
  EXPECT_THROW(f.Filters()->SetTemplate(nullptr), Exception);
}

TEST(SignalFilter, ScaleFactorAndUpSampling) {
  TSignalFilter f(nullptr);
  f.SetResponse(rstFIR);
  // With external taps the filter skips the design and needs no band template, which makes the
  // output predictable by hand.
  f.SetExternalTaps(true);
  TVec taps;
  taps.SetIt(false, {0.5f, 0.25f});
  f.SetTaps(&taps);
  f.SetScaleFactor(2);
  const auto x = TestSignal(32);
  const auto y = RunBlocks(f, x, {32});
  ASSERT_EQ(y.size(), x.size());
  // The scale multiplies the filtered sum: 2·(0.5·x[i] + 0.25·x[i-1]) = x[i] + 0.5·x[i-1]. For
  // x[i] = 1 and x[i-1] = 0.4 that is 1.2. The loop starts at 1 because sample 0 has no
  // predecessor in x.
  for (size_t i = 1; i < x.size(); ++i) ASSERT_NEAR(y[i], x[i] + 0.5f * x[i - 1], 1e-6) << i;
  // The published taps stay as given.
  EXPECT_EQ(ValuesOf(*f.Taps()), ValuesOf(taps));

  f.SetScaleFactor(1);
  // Doubling the rate turns 32 samples at 500 Hz into 64 at 1000 Hz, so the output length and the
  // reported sampling frequency must both grow by the factor.
  f.SetUpSample(2);
  f.Reset();
  EXPECT_EQ(RunBlocks(f, x, {32}, 500).size(), 64u);
  EXPECT_EQ(f.SamplingFrequency(), 1000);
  EXPECT_EQ(f.Length(), 64);
}

TEST(SignalFilter, MovingAverageRunsAcrossBlocks) {
  TSignalFilter f(nullptr);
  f.SetResponse(rstMovingAverage);
  f.SetFirLength(4);
  const auto x = TestSignal(40);
  const auto y = RunBlocks(f, x, {7, 13, 20});
  ASSERT_EQ(y.size(), x.size());
  // The check starts at 3, the first sample with a full window of four. The blocks end after
  // samples 6 and 19, so windows such as x[4] to x[7] straddle a boundary and come out right only
  // if the filter keeps the earlier samples.
  for (size_t i = 3; i < x.size(); ++i) ASSERT_NEAR(y[i], (x[i] + x[i - 1] + x[i - 2] + x[i - 3]) / 4, 1e-6) << i;
}

/// The message of the exception F raises, empty when it raises none.
std::string RaisedBy(const std::function<void()>& F) {
  // Exceptions of other types are not caught and fail the test by themselves. A caller can take an
  // empty result as success only as long as raised messages are never empty.
  try {
    F();
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}

// A design that fails reaches the caller with the filter's name, and the filter delivers no
// data: its input is never passed off as filtered. The next block tries again.
TEST(SignalFilter, DesignErrorsReachTheCaller) {
  const auto x = TestSignal(50);
  // Setup configures a fresh filter so that its design must fail; Message is a part of the text
  // expected, without the filter name in front.
  struct TCase {
    const char* Name;
    std::function<void(TSignalFilter&)> Setup;
    const char* Message;
  };
  const TCase cases[] = {
      {"windowed design from one band",
       [](TSignalFilter& f) {
         f.SetResponse(rstFIR);
         SetBands(f, {Band(0, 0.2, 1, 1)});
       },
       "Windowed filter design: 2 or 3 bands required!"},
      {"windowed design from four bands",
       [](TSignalFilter& f) {
         f.SetResponse(rstFIR);
         SetBands(f, {Band(0, 0.1, 0, 40), Band(0.2, 0.3, 1, 1), Band(0.4, 0.5, 0, 40), Band(0.6, 1, 1, 1)});
       },
       "Windowed filter design: 2 or 3 bands required!"},
      {"single-band response without templates", [](TSignalFilter& f) { f.SetResponse(rstHilbert); },
       "Filters.Templates.Count < 1"},
      {"iir order 0 from crossed edges",
       [](TSignalFilter& f) {
         // The pass band ends at 0.4, beyond the start of the stop band at 0.3, which leaves no
         // transition to derive an order from.
         f.SetResponse(rstIIR);
         SetBands(f, {Band(0, 0.4, 1, 1), Band(0.3, 1, 0, 40)});
       },
       "Invalid IIR Filter design: Order = 0"},
      {"external taps without taps",
       [](TSignalFilter& f) {
         f.SetResponse(rstFIR);
         f.SetExternalTaps(true);
       },
       "Filter taps are empty!"},
      // Edges in Hz while the template is taken as normalised (half the sampling rate is 1).
      {"iir edges in Hz, normalised frequencies",
       [](TSignalFilter& f) {
         f.SetResponse(rstIIR);
         SetBands(f, {Band(0, 1000, 1, 1), Band(1500, 24000, 0, 60)});
       },
       "Filter band edge 1000 lies outside 0 .. 1!"},
      {"fir edges beyond half the sampling rate",
       [](TSignalFilter& f) {
         // Without normalised frequencies the edges are measured against the input's own rate. The
         // source below runs at 1000 Hz, so the limit is 500 and the edge at 600 is refused.
         f.SetResponse(rstFIR);
         f.SetUseNormalizedFrequency(false);
         SetBands(f, {Band(0, 100, 1, 1), Band(150, 600, 0, 60)});
       },
       "Filter band edge 600 lies outside 0 .. 500!"},
      {"negative edge",
       [](TSignalFilter& f) {
         f.SetResponse(rstDifferentiator);
         SetBands(f, {Band(-0.5, 0.5, 1, 1)});
       },
       "Filter band edge -0.5 lies outside 0 .. 1!"},
      {"wavelet on a length that is no power of two", [](TSignalFilter& f) { f.SetResponse(rstWavelet); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TSignalFilter f(nullptr);
    f.SetName("F");
    c.Setup(f);
    // The source is wired by hand so that the filter's own Data and Prepared can be inspected
    // after each failed Update. Its 50 samples are deliberately not a power of two, which is what
    // makes the wavelet case fail.
    TSignal src(nullptr);
    src.SetSamplingFrequency(1000);
    src.SetLength(50);
    std::copy(x.begin(), x.end(), src.Data()->Values());
    f.SetInput(&src);
    // The second pass shows that a failed design is attempted again and fails in the same way,
    // instead of the first failure leaving the filter looking ready.
    for (int block = 0; block < 2; ++block) {
      const std::string message = RaisedBy([&] { f.Update(); });
      // Searching backwards from position 0 can match only at the very start, so this demands the
      // filter name as a prefix.
      EXPECT_EQ(message.rfind("F: ", 0), 0u) << message;
      // An empty Message is found in any text, so the wavelet case checks the prefix and the
      // filter's state but not the wording.
      EXPECT_NE(message.find(c.Message), std::string::npos) << message;
      EXPECT_EQ(f.Data()->Length(), 0);
      EXPECT_FALSE(f.Prepared());
    }
  }
}

// Once the template makes sense, the next block designs and filters.
TEST(SignalFilter, RepairedTemplateDesignsOnTheNextBlock) {
  TSignalFilter f(nullptr);
  f.SetResponse(rstIIR);
  SetBands(f, {Band(0, 1000, 1, 1), Band(1500, 24000, 0, 60)});
  const auto x = TestSignal(64);
  EXPECT_THROW(RunBlocks(f, x, {64}, 48000), Exception);
  // The upper limit for band edges is half the normalised frequency, so 48000 admits edges up to
  // 24000 and the same template becomes valid. ParametersChanged then clears Prepared, which makes
  // the next block design again.
  f.SetNormalizedFrequency(48000);
  f.ParametersChanged();
  const auto y = RunBlocks(f, x, {64}, 48000);
  EXPECT_TRUE(f.Prepared());
  EXPECT_NE(y, x);
}

// The exchange can stall on a set far from optimal and say so only through its result: the
// filter must not take those taps.
TEST(SignalFilter, StalledExchangeLeavesTheFilterUnprepared) {
  TSignalFilter f(nullptr);
  f.SetResponse(rstFIR);
  f.SetFirMethod(fimParksMcClellan);
  // With the automatic order off, the length stays at 151, so the filter and the direct Remez call
  // below solve the same problem.
  f.SetAutoFilterOrder(false);
  // A normalised frequency of 1 puts the upper edge limit at 0.5, the scale on which the direct
  // call gives its bands.
  f.SetNormalizedFrequency(1);
  f.SetFirLength(151);
  SetBands(f, {Band(0, 0.15, 1, 0.1), Band(0.35, 0.5, 0, 40)});
  TVec h;
  h.Size(151);
  const std::vector<TSample> bands = {0, 0.15f, 0.35f, 0.5f}, gains = {1, 0};
  TVec w;
  const std::vector<TSample> devs = {static_cast<TSample>(Band(0, 0.15, 1, 0.1).Deviation()),
                                     static_cast<TSample>(Band(0.35, 0.5, 0, 40).Deviation())};
  // Called for the weights it leaves in w, one per band; the two of them go into the Remez call.
  // The length is not taken from here, since it is fixed at 151.
  RemezOrder(bands, gains, devs, 1, w);
  // The returned iteration count is the sole sign of a stall: a value above RemezIterLimit means
  // the exchange did not converge. The test does not presume which way it goes; it requires the
  // filter to be prepared, and silent, exactly when this direct call converges.
  const bool converged = Remez(h, bands, true, 1, rtMultiband, {w.Values(), 2}, gains) <= RemezIterLimit;
  const auto x = TestSignal(64);
  const std::string message = RaisedBy([&] { RunBlocks(f, x, {64}); });
  EXPECT_EQ(f.Prepared(), converged);
  EXPECT_EQ(message.empty(), converged) << message;
}

// ---------------------------------------------------------------------------------------------
// Streaming: whole, sample by sample and in uneven blocks give the same output.

struct TKind {
  const char* Name;
  std::function<void(TSignalFilter&)> Setup;
  int32_t Step = 1;  // blocks are multiples of this
};

// Builds the table of setups from small factories. The lambdas they return outlive this function's
// locals, so everything is captured by value; a capture by reference would dangle once the table
// is returned.
std::vector<TKind> Kinds() {
  auto lowpass = [](TSignalFilter& f) { SetBands(f, {Band(0, 0.2, 1, 1), Band(0.3, 1, 0, 40)}); };
  auto fir = [lowpass](TFirFilterMethod M) {
    return [lowpass, M](TSignalFilter& f) {
      f.SetResponse(rstFIR);
      f.SetFirMethod(M);
      lowpass(f);
    };
  };
  // For the responses designed from a single band: the band gives the range in which the response
  // has to hold, and no stop band is added.
  auto single = [](TResponseType R, TFirFilterMethod M, double Start, double Stop) {
    return [=](TSignalFilter& f) {
      f.SetResponse(R);
      f.SetFirMethod(M);
      SetBands(f, {Band(Start, Stop, 1, 1)});
    };
  };
  // The band pattern decides the filter type: gains 1, 0 make a lowpass, 0, 1 a highpass, 1, 0, 1
  // a bandstop and 0, 1, 0 a bandpass. For the notch the gap runs from 0.55 to 2·1.9/pi - 0.55 =
  // 0.6596; its middle, 0.6048, is 1.9/pi, the tone on the normalised scale.
  auto iir = [](TIirFilterMethod M, std::vector<TBandFilterRecord> B) {
    return [=](TSignalFilter& f) {
      f.SetResponse(rstIIR);
      f.SetIirMethod(M);
      SetBands(f, B);
    };
  };
  auto plain = [](TResponseType R, int Length) {
    return [=](TSignalFilter& f) {
      f.SetResponse(R);
      f.SetFirLength(Length);
      // The order is set after the length and stays below it for Savitzky-Golay: 3 with 11 taps.
      f.SetOrder(3);
    };
  };
  return {
      {"fir window", fir(fimWindow)},
      {"fir equiripple", fir(fimParksMcClellan)},
      {"fir up 2 down 3",
       [fir](TSignalFilter& f) {
         fir(fimWindow)(f);
         // Three input samples become six after upsampling and two after downsampling. Blocks are
         // therefore multiples of 3, so that each one yields a whole number of outputs; 480
         // samples give 320.
         f.SetUpSample(2);
         f.SetDownSample(3);
         f.SetDownDelay(1);
       },
       3},
      {"differentiator window", single(rstDifferentiator, fimWindow, 0, 0.8)},
      {"differentiator equiripple", single(rstDifferentiator, fimParksMcClellan, 0, 0.8)},
      {"double differentiator", single(rstDoubleDifferentiator, fimParksMcClellan, 0, 0.8)},
      {"integrator", single(rstIntegrator, fimParksMcClellan, 0.1, 0.9)},
      {"double integrator", single(rstDoubleIntegrator, fimParksMcClellan, 0.1, 0.9)},
      {"hilbert window", single(rstHilbert, fimWindow, 0.1, 0.9)},
      {"hilbert equiripple", single(rstHilbert, fimParksMcClellan, 0.1, 0.9)},
      {"iir butterworth lowpass", iir(fimButter, {Band(0, 0.2, 1, 1), Band(0.3, 1, 0, 40)})},
      {"iir chebyshev I highpass", iir(fimChebyshevI, {Band(0, 0.2, 0, 40), Band(0.3, 1, 1, 1)})},
      {"iir chebyshev II bandstop",
       iir(fimChebyshevII, {Band(0, 0.2, 1, 1), Band(0.3, 0.5, 0, 40), Band(0.6, 1, 1, 1)})},
      {"iir elliptic bandpass", iir(fimElliptic, {Band(0, 0.2, 0, 40), Band(0.3, 0.5, 1, 1), Band(0.6, 1, 0, 40)})},
      {"iir bessel lowpass", iir(fimBessel, {Band(0, 0.2, 1, 1), Band(0.3, 1, 0, 40)})},
      {"iir dc blocker", iir(fimDC, {Band(0, 0.01, 0, 40), Band(0.05, 1, 1, 1)})},
      // The notch lands on the test signal's tone at 1.9 rad/sample.
      {"iir notch", iir(fimNotch, {Band(0, 0.55, 1, 1), Band(2 * 1.9 / Pi - 0.55, 1, 1, 1)})},
      {"savitzky-golay", plain(rstSavGolay, 11)},
      {"moving average", plain(rstMovingAverage, 5)},
      {"median", plain(rstMedian, 5)},
      {"envelope", plain(rstEnvelope, 4), 4},
      {"integer delay", plain(rstIntegerDelay, 7)},
  };
}

TEST(SignalFilter, StreamingEqualsWholeForEveryKind) {
  // 480 is divisible by the steps 1, 3 and 4 used in the table, so every kind can be cut into
  // valid blocks without a remainder.
  const int32_t n = 480;
  const auto x = TestSignal(n);
  for (const TKind& k : Kinds()) {
    SCOPED_TRACE(k.Name);
    TSignalFilter f(nullptr);
    f.SetName("F");
    k.Setup(f);
    const auto whole = RunBlocks(f, x, {n});
    ASSERT_TRUE(f.Prepared());
    ASSERT_FALSE(whole.empty());
    double scale = 0, diff = 0;
    // Resampling changes the number of samples, so the comparison stops at the shorter of the two.
    // It guards against an empty proof: a filter that passed its input through would also give
    // equal output for every block size.
    for (size_t i = 0; i < std::min(whole.size(), x.size()); ++i) diff = std::max(diff, double(std::fabs(whole[i] - x[i])));
    for (float v : whole) scale = std::max(scale, double(std::fabs(v)));
    EXPECT_TRUE(whole.size() != x.size() || diff > 1e-3) << "the filter changed nothing";
    for (int kind : {1, 2}) {
      // Clears the history left by the previous run. Otherwise the first samples would be filtered
      // against the end of the last signal and differ from the whole run.
      f.Reset();
      const auto blocks = RunBlocks(f, x, BlockSizes(n, kind, k.Step));
      ASSERT_EQ(blocks.size(), whole.size()) << kind;
      // The tolerance follows the largest output but never falls below 1e-5, so kinds with high
      // gain are not held to absolute rounding: a peak of 50 allows 5e-4, a peak of 0.3 allows
      // 1e-5.
      for (size_t i = 0; i < whole.size(); ++i) ASSERT_NEAR(blocks[i], whole[i], 1e-5 * std::max(scale, 1.0)) << kind << " " << i;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Band templates

std::vector<uint8_t> FixtureBytes() {
  // The fixture is one word of hexadecimal text, two digits per byte, so "3f" becomes 63. Reading
  // stops at the first white space and an odd last digit is dropped. A missing file yields no
  // bytes, which the size check in the caller catches.
  std::ifstream in(std::string(KALVO_TEST_DATA) + "/filter_bands.txt");
  std::string hex;
  in >> hex;
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

TEST(FilterBands, StreamIsByteExact) {
  TBandFilterList list;
  TBandFilterRecord b[3] = {Band(0, 1000, 1, 0.5), Band(1500, 9000, 0, 60), Band(9500, 24000, 2, 1)};
  // Reserved and Enabled get unusual values here so that the byte comparison and the read back
  // cover them too.
  b[1].Reserved = 0.25, b[1].Enabled = false;
  b[2].Reserved = -3.5;
  for (auto& r : b) list.Add(new TBandFilterRecord(r));
  TMemoryStream s;
  list.WriteToStream(s);
  const auto want = FixtureBytes();
  // Three bands fill four record-sized slots: the count takes up the first, as a double at its
  // very start, and the records follow.
  ASSERT_EQ(want.size(), 4u * kBandRecordSize);
  ASSERT_EQ(s.Size(), static_cast<int64_t>(want.size()));
  EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(s.Memory()), static_cast<uint8_t*>(s.Memory()) + s.Size()), want);

  TMemoryStream in;
  in.WriteBuffer(want.data(), static_cast<int64_t>(want.size()));
  // Writing leaves the position at the end, so the stream has to be rewound before anything can be
  // read from it.
  in.SetPosition(0);
  TBandFilterList read;
  read.ReadFromStream(in);
  ASSERT_EQ(read.Count(), 3);
  EXPECT_EQ(read.GetItems(1)->Stop, 9000);
  EXPECT_EQ(read.GetItems(1)->Reserved, 0.25);
  EXPECT_FALSE(read.GetItems(1)->Enabled);
  EXPECT_EQ(read.GetItems(2)->Gain, 2);

  // A count the stream cannot hold is refused, and the bands stay.
  for (double count : {4.0, -1.0, 1.5}) {
    std::vector<uint8_t> bad = want;
    // Overwrites just the leading count and leaves the three records intact. A count of 4 promises
    // one record more than there is, while -1 and 1.5 are not counts at all.
    std::memcpy(bad.data(), &count, 8);
    TMemoryStream damaged;
    damaged.WriteBuffer(bad.data(), static_cast<int64_t>(bad.size()));
    damaged.SetPosition(0);
    EXPECT_THROW(read.ReadFromStream(damaged), EReadError) << count;
    EXPECT_EQ(read.Count(), 3);
  }
}

TEST(FilterBands, CheckBands) {
  struct TCase {
    std::vector<TBandFilterRecord> Bands;
    // Result is 0 for usable bands and otherwise a code; Index names the band at fault. In the
    // table, repeating gain 0 in bands 1 and 2 gives code 2 at index 1, a band from 0.3 to 0.3
    // gives 3, an overlap gives 4, an edge at 1.2 gives 5, and too small an attenuation or too
    // large a ripple gives 6. An overlap does not end the check, so a later code 6 replaces it.
    int Result, Index;
  };
  const TCase cases[] = {
      {{Band(0, 0.2, 1, 1), Band(0.3, 1, 0, 40)}, 0, 0},
      {{Band(0.3, 1, 0, 40), Band(0, 0.2, 1, 1)}, 0, 0},  // checked sorted
      {{Band(0, 0.1, 1, 1), Band(0.2, 0.3, 0, 40), Band(0.4, 1, 0, 40)}, 2, 1},
      {{Band(0, 0.2, 1, 1), Band(0.3, 0.3, 0, 40)}, 3, 1},
      {{Band(0, 0.35, 1, 1), Band(0.3, 1, 0, 40)}, 4, 1},
      {{Band(0, 0.2, 1, 1), Band(0.3, 1, 0, 1)}, 6, 1},
      {{Band(0, 0.2, 1, 2), Band(0.3, 1, 0, 40)}, 6, 0},
      {{Band(0, 0.2, 1, 1), Band(1.2, 1.5, 0, 40)}, 5, 1},
      {{Band(0, 0.35, 1, 1), Band(0.3, 1, 0, 0.5)}, 6, 1},  // 4 is only remembered
      {{}, 1, 0},                                           // nothing to design from
      {{Band(0, 0.2, 1, 1)}, 1, 0},
      {{Band(0.3, 1, 0, 40)}, 1, 0},
  };
  for (const auto& c : cases) {
    TSignalFilter f(nullptr);
    SetBands(f, c.Bands);
    // Starts at a value no case expects, so a check that leaves the index untouched is noticed.
    int index = -1;
    EXPECT_EQ(f.Filters()->Template()->CheckBands(index), c.Result) << c.Result;
    EXPECT_EQ(index, c.Index) << c.Result;
    // The working bands keep their order.
    if (!c.Bands.empty()) {
      EXPECT_EQ(f.Filters()->Template()->GetItems(0)->Start, c.Bands[0].Start);
    }
  }
  // A filter without any named template still returns a template object, and its check gives 0.
  // That differs from the empty template in the table, which was created by name and gives 1.
  TSignalFilter f(nullptr);
  int index = -1;
  EXPECT_EQ(f.Filters()->Template()->CheckBands(index), 0);
}

// ---------------------------------------------------------------------------------------------
// Save and load

std::vector<uint8_t> Saved(TSignalFilter& F) {
  // The bytes are copied out of the stream's memory, so the result stays valid after the stream is
  // gone.
  TMemoryStream s;
  F.SaveToStream(s);
  return {static_cast<uint8_t*>(s.Memory()), static_cast<uint8_t*>(s.Memory()) + s.Size()};
}

TEST(SignalFilter, SaveLoadKeepsEveryValueOfEveryKind) {
  for (int r = rstUnit; r <= rstIntegerDelay; ++r) {
    SCOPED_TRACE(ResponseTypeName(static_cast<TResponseType>(r)));
    TSignalFilter f(nullptr);
    f.SetResponse(static_cast<TResponseType>(r));
    // These values respect the limits of every response in the loop: 21 is odd, order 6 is below
    // it, and the delays 2 and 1 fit the factors 3 and 2 set just before them. Clamping would
    // otherwise change a value before it is saved and hide a loss.
    f.SetFirLength(21);
    f.SetOrder(6);
    f.SetUpSample(3);
    f.SetUpDelay(2);
    f.SetDownSample(2);
    f.SetDownDelay(1);
    f.SetExternalTaps(true);
    f.SetFirMethod(fimParksMcClellan);
    f.SetIirMethod(fimElliptic);
    f.SetIIRFrequencyTransform(ftZeroPoleDiscrete);
    f.SetWindow(wtHamming);
    f.SetBeta(6.5f);
    f.SetGridDensity(20);
    f.SetNormalizedFrequency(48000);
    f.SetUseNormalizedFrequency(false);
    f.SetAutoFilterOrder(false);
    f.SetIgnoreAtt(true);
    f.SetWavelet(wtCoiflet);
    f.SetWaveletP1(3);
    f.SetWaveletP2(2);
    f.SetWaveletDecomp(wtDetail);
    f.SetScaleFactor(0.5f);
    TVec taps;
    taps.SetIt(false, {0.25f, 0.5f, 0.25f});
    f.SetTaps(&taps);
    SetBands(f, {Band(0, 1000, 1, 1), Band(1500, 24000, 0, 60)}, "low");
    SetBands(f, {Band(0, 500, 0, 50), Band(800, 24000, 1, 0.5)}, "high");
    const auto saved = Saved(f);

    // Into a new filter, and into one whose current settings get in the way.
    TSignalFilter fresh(nullptr), used(nullptr);
    // Savitzky-Golay with length 3 allows an order of at most 2. If loading applied the saved
    // order 6 while these settings still held, it would be cut down and the expectation on Order
    // below would fail.
    used.SetResponse(rstSavGolay);
    used.SetFirLength(3);
    SetBands(used, {Band(0, 1, 1, 1)}, "other");
    for (TSignalFilter* g : {&fresh, &used}) {
      TMemoryStream s;
      s.WriteBuffer(saved.data(), static_cast<int64_t>(saved.size()));
      s.SetPosition(0);
      g->LoadFromStream(s);
      EXPECT_EQ(g->Order(), 6);
      EXPECT_EQ(g->FirLength(), 21);
      EXPECT_EQ(g->Filters()->TemplateName(), "high");
      ASSERT_EQ(g->Filters()->Template()->Count(), 2);
      EXPECT_EQ(g->Filters()->Template()->GetItems(1)->Start, 800);
      // Saving again and comparing bytes covers every stored property, including those without an
      // expectation of their own.
      EXPECT_EQ(Saved(*g), saved);
    }
  }
}

// A stream holding fewer templates than the filter has, none at all included (the user removed
// every template), leaves exactly the stream's templates, selection and bands.
TEST(SignalFilter, LoadLeavesExactlyTheTemplatesOfTheStream) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Kept;  // templates left in the saved filter, in order
  };
  const std::vector<TCase> cases = {{"every template removed", {}}, {"one of three kept", {"high"}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSignalFilter f(nullptr);
    SetBands(f, {Band(0, 1000, 1, 1), Band(1500, 24000, 0, 60)}, "low");
    SetBands(f, {Band(0, 500, 0, 50), Band(800, 24000, 1, 0.5)}, "high");
    SetBands(f, {Band(0, 200, 1, 1)}, "narrow");
    // Runs from the last index down, because a deletion shifts the templates behind it. When
    // "high" is kept, "narrow" goes at index 2 and "low" at index 0, which leaves "high" at index
    // 0.
    for (int i = f.Filters()->Templates()->Count() - 1; i >= 0; --i) {
      const std::string name = f.Filters()->Templates()->Strings(i);
      if (std::find(c.Kept.begin(), c.Kept.end(), name) == c.Kept.end()) f.Filters()->DeleteTemplate(i);
    }
    // Deleting may have moved the selection, so it is set explicitly; with no template left there
    // is no index to select.
    if (!c.Kept.empty()) f.Filters()->SetTemplateIndex(0);
    const auto saved = Saved(f);

    TSignalFilter used(nullptr);
    // Three templates with other names, more than either saved stream holds, so any that survive
    // the load show up in names.
    SetBands(used, {Band(0, 1, 1, 1)}, "a");
    SetBands(used, {Band(0, 2, 1, 1)}, "b");
    SetBands(used, {Band(0, 3, 1, 1), Band(4, 5, 0, 40)}, "c");
    TMemoryStream s;
    s.WriteBuffer(saved.data(), static_cast<int64_t>(saved.size()));
    s.SetPosition(0);
    ASSERT_NO_THROW(used.LoadFromStream(s));

    TStringStreamList* templates = used.Filters()->Templates();
    std::vector<std::string> names;
    for (int i = 0; i < templates->Count(); ++i) names.push_back(templates->Strings(i));
    EXPECT_EQ(names, c.Kept);
    // An index of -1 stands for no selection. Template() can still be called then and reports no
    // bands.
    EXPECT_EQ(used.Filters()->TemplateIndex(), c.Kept.empty() ? -1 : 0);
    if (c.Kept.empty()) {
      EXPECT_EQ(used.Filters()->Template()->Count(), 0);
    } else {
      ASSERT_EQ(used.Filters()->Template()->Count(), 2);
      EXPECT_EQ(used.Filters()->Template()->GetItems(1)->Start, 800);
    }
    EXPECT_EQ(Saved(used), saved);
  }
}

// Order 4 is the default and so not in the stream; it must survive a load all the same.
TEST(SignalFilter, SaveLoadKeepsTheDefaultSavitzkyGolayOrder) {
  TSignalFilter f(nullptr);
  f.SetResponse(rstSavGolay);
  f.SetFirLength(9);
  f.SetOrder(4);
  const auto saved = Saved(f);
  TSignalFilter g(nullptr);
  // Length 3 forces the order of g down to 2 at most. The stream carries length 9 but no order, so
  // the load has to restore the default 4 itself rather than keep the reduced value.
  g.SetResponse(rstSavGolay);
  g.SetFirLength(3);
  TMemoryStream s;
  s.WriteBuffer(saved.data(), static_cast<int64_t>(saved.size()));
  s.SetPosition(0);
  g.LoadFromStream(s);
  EXPECT_EQ(g.FirLength(), 9);
  EXPECT_EQ(g.Order(), 4);
}

// ---------------------------------------------------------------------------------------------
// 0-1 kHz pass 1 dB, 1.5-24 kHz stop 60 dB at 48 kHz.

void AcceptanceTemplate(TSignalFilter& F) {
  // Lifts the edge limit to 24000, exactly the last edge of the template, so that the bands can be
  // given in Hz.
  F.SetNormalizedFrequency(48000);
  SetBands(F, {Band(0, 1000, 1, 1), Band(1500, 24000, 0, 60)});
}

/// Pass-band spread and worst stop-band gain (dB) of FIR taps.
std::pair<double, double> FirMeasures(const TVec& Taps) {
  // Starting values beyond any real gain, so the first frequency replaces them. The grid steps by
  // 5 Hz and includes both ends of each band. The first result is a spread, unaffected by overall
  // gain: +0.4 and -0.5 dB give 0.9. The second is the absolute gain in the stop band, not one
  // relative to the pass band.
  double lo = 1e9, hi = -1e9, stop = -1e9;
  for (double f = 0; f <= 1000; f += 5) {
    const double g = FirGainDb(Taps, f, 48000);
    lo = std::min(lo, g), hi = std::max(hi, g);
  }
  for (double f = 1500; f <= 24000; f += 5) stop = std::max(stop, FirGainDb(Taps, f, 48000));
  return {hi - lo, stop};
}

/// A prepared FIR filter designed for the template; Length 0 lets the estimate choose.
void DesignFir(TSignalFilter& F, TFirFilterMethod Method, int Length) {
  F.SetResponse(rstFIR);
  F.SetFirMethod(Method);
  // The automatic order has to be off for an explicit length to hold; with it on, the design
  // writes its estimate into FirLength.
  F.SetAutoFilterOrder(Length == 0);
  if (Length) F.SetFirLength(Length);
  AcceptanceTemplate(F);
  // The block is there to trigger the design; its output is ignored.
  RunBlocks(F, TestSignal(64), {64}, 48000);
  // A fatal assertion in a helper returns from the helper alone, so the calling test would go on
  // to its own checks.
  ASSERT_TRUE(F.Prepared());
  EXPECT_EQ(F.FirLength(), F.Taps()->Length());
}

// The length estimates (Kaiser's and the equiripple one) are approximations that land within
// 1 dB of the stop band; a few taps more meet the template, the equiripple design with far fewer
// taps than the Kaiser design.
TEST(SignalFilter, AcceptanceTemplateFir) {
  TSignalFilter kaiser(nullptr), remez(nullptr);
  DesignFir(kaiser, fimWindow, 0);
  DesignFir(remez, fimParksMcClellan, 0);
  EXPECT_LT(remez.FirLength(), kaiser.FirLength());
  for (TSignalFilter* f : {&kaiser, &remez}) {
    const auto [spread, stop] = FirMeasures(*f->Taps());
    // The estimated lengths get 0.01 dB and 1 dB of slack here. The explicit lengths further down
    // must meet 1 dB and 60 dB in full.
    EXPECT_LE(spread, 1.01);
    EXPECT_LE(stop, -59.0);
  }
  struct TCase {
    TFirFilterMethod Method;
    int Length;
  };
  for (const TCase c : {TCase{fimWindow, 361}, TCase{fimParksMcClellan, 211}}) {
    TSignalFilter f(nullptr);
    DesignFir(f, c.Method, c.Length);
    EXPECT_EQ(f.FirLength(), c.Length);
    const auto [spread, stop] = FirMeasures(*f.Taps());
    EXPECT_LE(spread, 1.0) << c.Length;
    EXPECT_LE(stop, -60.0) << c.Length;
  }
}

// The elliptic design takes the order of ellipord for the template.
TEST(SignalFilter, AcceptanceTemplateEllipticOrder) {
  TSignalFilter ellip(nullptr);
  ellip.SetResponse(rstIIR);
  ellip.SetIirMethod(fimElliptic);
  AcceptanceTemplate(ellip);
  RunBlocks(ellip, TestSignal(64), {64}, 48000);
  ASSERT_TRUE(ellip.Prepared());
  const auto cases = testing::LoadReferenceCases<testing::TRefField>("iir.txt");
  EXPECT_EQ(ellip.Order(), cases.at("accept/ellip").at("order").Int(0));
  // Room for a numerator and a denominator of Order + 1 coefficients each; order 6, for instance,
  // would give 14 values.
  EXPECT_EQ(ellip.Taps()->Length(), 2 * (ellip.Order() + 1));
}

// What the elliptic filter does to a signal, from its impulse response, stays within 0.1 dB of
// ellip(*ellipord(...)) in the pass band.
TEST(SignalFilter, AcceptanceTemplateEllipticResponse) {
  TSignalFilter ellip(nullptr);
  ellip.SetResponse(rstIIR);
  ellip.SetIirMethod(fimElliptic);
  AcceptanceTemplate(ellip);
  // A single 1 followed by zeros makes the output the impulse response itself. 32768 samples last
  // about 0.68 s at 48 kHz, and the small last value checked below justifies treating the cut-off
  // sum as the full response.
  std::vector<float> impulse(32768, 0.0f);
  impulse[0] = 1;
  const auto h = RunBlocks(ellip, impulse, {32768}, 48000);
  ASSERT_TRUE(ellip.Prepared());
  // The response has died out long before the end.
  EXPECT_LT(std::fabs(h.back()), 1e-6);
  // Held by value, so that f and want refer to data that lives until the end of the test.
  const auto ref = testing::LoadReferenceCases<testing::TRefField>("iir.txt").at("accept/ellip");
  const auto& f = ref.at("fpass").Values;
  const auto& want = ref.at("hpass").Values;
  for (size_t i = 0; i < f.size(); ++i) {
    // Sums the impulse response against a phasor at f[i] to get the response at that frequency.
    // The reference stores real and imaginary parts in turn, so frequency i uses want[2i] and
    // want[2i + 1]. Magnitudes in dB are compared; phase is not.
    Cx got = 0;
    for (size_t n = 0; n < h.size(); ++n) got += double(h[n]) * std::polar(1.0, -2 * Pi * f[i] / 48000 * double(n));
    const double wantDb = 20 * std::log10(std::abs(Cx(want[2 * i], want[2 * i + 1])));
    EXPECT_NEAR(20 * std::log10(std::abs(got)), wantDb, 0.1) << f[i] << " Hz";
  }
}

}  // namespace
}  // namespace kalvo::test
