// Multirate filters and rate converters: setter rules, gain and group delay of every cascade and
// chain against delayed closed-form tones, alias rejection, streaming in any block split, the
// errors of bad input, and 48 kHz to 44.1 kHz against the polyphase reference.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "signal/SignalProcessing.h"
#include "tests/signal/processing/MultirateTestUtil.h"
#include "tests/signal/utils/FilterTestUtil.h"

namespace kalvo::test {
namespace {

using testing::BlockSizes;
using testing::CaseNamed;
using testing::LoadReferenceCases;

TEST(Multirate, SetterRules) {
  TSignalDecimator d(nullptr);
  EXPECT_EQ(d.Factor(), 2);
  const std::vector<std::pair<int, int>> factors = {{3, 4}, {1, 1}, {0, 1}, {-5, 1}, {8, 8}, {1000, 1024}};
  for (auto [in, out] : factors) {
    d.SetFactor(in);
    EXPECT_EQ(d.Factor(), out) << in;
  }
  d.SetFactor(4);
  EXPECT_THROW(d.SetFactor(MaxRateFactor + 1), EKalvoException);
  EXPECT_EQ(d.Factor(), 4);
  d.SetEnvelopeFactor(8);
  EXPECT_EQ(d.Factor(), 8);
  EXPECT_EQ(d.EnvelopeFactor(), 8);
  d.SetFactor(2);
  EXPECT_EQ(d.EnvelopeFactor(), 2);
  d.SetEnvelopeFactor(-3);
  EXPECT_EQ(d.EnvelopeFactor(), 0);
  d.SetEnvelopeFactor(3);
  EXPECT_EQ(d.EnvelopeFactor(), 4);
  d.SetLastStageFilterOnly(true);
  d.SetHalfBand(true);
  EXPECT_FALSE(d.LastStageFilterOnly());
  d.SetLastStageFilterOnly(true);
  EXPECT_FALSE(d.HalfBand());
  d.SetTransBW(0);
  EXPECT_FLOAT_EQ(d.TransBW(), 1.192093e-7f);
  d.SetTransBW(3);
  EXPECT_EQ(d.TransBW(), 1);
  d.SetScaleFactor(0);
  EXPECT_EQ(d.ScaleFactor(), 1);

  TSignalInterpolator u(nullptr);
  u.SetFactor(MaxRateFactor);
  EXPECT_EQ(u.Factor(), MaxRateFactor);
  EXPECT_THROW(u.SetFactor(MaxRateFactor + 1), EKalvoException);
  EXPECT_EQ(u.Factor(), MaxRateFactor);

  TBandlimitedInterpolator b(nullptr);
  b.SetRipple(1);
  EXPECT_FLOAT_EQ(b.Ripple(), 0.001f);
  b.SetResampleFactor(0);
  EXPECT_FLOAT_EQ(b.ResampleFactor(), 1.192093e-7f);
  b.SetPhaseCount(0);
  EXPECT_EQ(b.PhaseCount(), 1);
  b.SetFilterLength(20000);
  EXPECT_EQ(b.FilterLength(), 10000);
  b.SetPassBandEdge(1.5f);
  EXPECT_EQ(b.PassBandEdge(), 1);
  EXPECT_EQ(b.StopBandEdge(), 1);
}

// The designed filters: an odd half-band whose even-offset taps vanish, and a low-pass of unit
// DC gain times ScaleFactor; negligible end taps are trimmed.
TEST(Multirate, DesignedTaps) {
  TSignalDecimator d(nullptr);
  d.SetScaleFactor(3);
  d.DesignFilters();
  const TVec& h = *d.HalfBandTaps();
  const int n = h.Length(), c = (n - 1) / 2;
  ASSERT_EQ(n % 2, 1);
  EXPECT_NEAR(h.Values()[c], 0.5, 1e-3);
  for (int k = 2; k <= c; k += 2) EXPECT_NEAR(h.Values()[c + k], 0, 2e-4) << k;
  EXPECT_GE(std::fabs(h.Values()[0]), 1.192093e-5f);
  const TVec& l = *d.LowpassTaps();
  double dc = 0;
  for (int k = 0; k < l.Length(); ++k) dc += l.Values()[k];
  EXPECT_EQ(l.Length() % 2, 1);
  EXPECT_NEAR(dc, 3, 3e-3);
}

struct TCascadeCase {
  bool Decimate;
  int Factor;
  bool HalfBand;
  bool LastStageOnly;
  int Stages;
};

// Gain and group delay of every cascade shape: a tone in the pass band comes out unchanged but
// for GetDelay (in output samples), at the stated rate and with the stated length.
TEST(Multirate, CascadesKeepPassBandToneDelayedByGetDelay) {
  const std::vector<TCascadeCase> cases = {
      {true, 1, false, false, 0}, {true, 2, false, false, 1}, {true, 8, false, false, 3}, {true, 32, false, false, 5},
      {true, 2, true, false, 2},  {true, 8, true, false, 4},  {true, 8, false, true, 3},  {true, 2, false, true, 1},
      {false, 1, false, false, 0}, {false, 2, false, false, 1}, {false, 8, false, false, 3}, {false, 2, true, false, 2},
      {false, 16, true, false, 5}};
  for (const auto& c : cases) {
    std::unique_ptr<TSignalMultiRate> m;
    if (c.Decimate) {
      auto d = std::make_unique<TSignalDecimator>(nullptr);
      d->SetLastStageFilterOnly(c.LastStageOnly);
      m = std::move(d);
    } else {
      m = std::make_unique<TSignalInterpolator>(nullptr);
    }
    if (c.Decimate) static_cast<TSignalDecimator&>(*m).SetFactor(c.Factor);
    else static_cast<TSignalInterpolator&>(*m).SetFactor(c.Factor);
    m->SetHalfBand(c.HalfBand);
    const std::string name = (c.Decimate ? "dec " : "int ") + std::to_string(c.Factor) + (c.HalfBand ? " hb" : "") +
                             (c.LastStageOnly ? " last" : "");
    // Output rate relative to the input, and the tone in cycles per output sample.
    const double ratio = c.Decimate ? (c.LastStageOnly ? 2.0 : 1.0) / c.Factor : c.Factor;
    const double fOut = c.Decimate ? 0.08 : 0.1 / c.Factor;
    const int nIn = c.Decimate ? 160 * c.Factor : 2048 / c.Factor;
    const auto x = Sine(nIn, fOut * ratio);
    const auto y = RunBlocks(*m, x, {nIn}, 1000);
    EXPECT_EQ(m->StageCount(), c.Stages) << name;
    ASSERT_EQ(static_cast<double>(y.size()), nIn * ratio) << name;
    EXPECT_FLOAT_EQ(m->SamplingFrequency(), static_cast<float>(1000 * ratio)) << name;
    const double delay = m->GetDelay();
    const int from = static_cast<int>(2 * delay) + 4;
    ASSERT_LT(from, static_cast<int>(y.size()) - 16) << name;
    EXPECT_LT(MaxToneError(y, fOut, delay, from, static_cast<int>(y.size())), 1e-3) << name << " delay " << delay;
  }
}

// Decimation by 8 keeps tones of the stop band at least 70 dB below their input level.
TEST(Multirate, DecimatorRejectsAliasingTones) {
  for (double f : {0.075, 0.1, 0.19, 0.3, 0.45}) {
    TSignalDecimator d(nullptr);
    d.SetFactor(8);
    const auto y = RunBlocks(d, Sine(8 * 512, f), {8 * 512});
    double peak = 0;
    for (size_t i = 100; i < y.size(); ++i) peak = std::max(peak, std::fabs(double(y[i])));
    EXPECT_LT(20 * std::log10(peak), -70) << f;
  }
}

// Rectification after EnvelopeFactor times decimation: before the first stage the output is the
// plain decimation of |x|, after the last one the magnitude of the plain decimation.
TEST(Multirate, EnvelopeFactorRectifies) {
  const auto x = Sine(8 * 100, 0.05, 1, 0.3);
  std::vector<float> ax(x.size());
  for (size_t i = 0; i < x.size(); ++i) ax[i] = std::fabs(x[i]);
  TSignalDecimator plain(nullptr), ofAbs(nullptr);
  plain.SetFactor(8);
  ofAbs.SetFactor(8);
  const auto y = RunBlocks(plain, x, {800});
  const auto yAbs = RunBlocks(ofAbs, ax, {800});
  for (int e : {1, 8}) {
    TSignalDecimator d(nullptr);
    d.SetFactor(8);
    d.SetEnvelopeFactor(e);
    const auto r = RunBlocks(d, x, {800});
    if (e == 1) {
      EXPECT_EQ(r, yAbs);
    } else {
      ASSERT_EQ(r.size(), y.size());
      for (size_t i = 0; i < r.size(); ++i) EXPECT_EQ(r[i], std::fabs(y[i])) << i;
    }
  }
  TSignalDecimator d(nullptr);
  d.SetFactor(1);
  d.SetEnvelopeFactor(1);
  EXPECT_EQ(RunBlocks(d, {-1, 2, -3}, {3}), (std::vector<float>{1, 2, 3}));
}

TEST(Multirate, DecimatorBadInput) {
  TSignalDecimator d(nullptr);
  d.SetName("Dec");
  d.SetFactor(4);
  EXPECT_TRUE(RunBlocks(d, {}, {0}).empty());
  TSignal src(nullptr);
  d.SetInput(&src);
  src.SetLength(3);
  try {
    d.Update();
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Dec: Input.Length < DecimationFactor (Input buffer too short)");
  }
  src.SetLength(6);
  try {
    d.Update();
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Dec: Input.Length must be divisable with Factor");
  }
  src.SetLength(8);
  src.SetChannelCount(2);
  TSignalInterpolator u(nullptr);
  u.SetName("Up");
  u.SetInput(&src);
  for (TSignalMultiRate* m : {static_cast<TSignalMultiRate*>(&d), static_cast<TSignalMultiRate*>(&u)}) {
    m->Reset();
    try {
      m->Update();
      ADD_FAILURE();
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), m->Name() + ": MultiRate: Input.ChannelCount > 1 not supported!");
    }
  }
  d.SetInput(nullptr);
  u.SetInput(nullptr);
}

// The largest factors: 2^20 with the half-band stage needs 21 stages.
TEST(Multirate, LargestFactorsBuildTheirStages) {
  TSignal src(nullptr);
  for (bool hb : {false, true}) {
    TSignalDecimator d(nullptr);
    d.SetFactor(MaxRateFactor);
    d.SetHalfBand(hb);
    d.SetInput(&src);
    EXPECT_GT(d.GetDelay(), 0);
    EXPECT_EQ(d.StageCount(), hb ? 21 : 20);
    d.SetInput(nullptr);
  }
}

// Process outside a graph equals the update through a graph, and puts Input back.
TEST(Multirate, ProcessOutsideAGraph) {
  const auto x = Sine(256, 0.03);
  TSignalDecimator a(nullptr), b(nullptr);
  a.SetFactor(4);
  b.SetFactor(4);
  TSignal other(nullptr);
  b.SetInput(&other);
  TVec src, dst;
  src.Size(256);
  std::copy(x.begin(), x.end(), src.Values());
  b.Process(src, dst);
  EXPECT_EQ(b.Input(), &other);
  const auto ref = RunBlocks(a, x, {256});
  EXPECT_EQ(std::vector<float>(dst.Values(), dst.Values() + dst.Length()), ref);
  b.SetInput(nullptr);
}

// ExternalTaps: the filters come from OnGetFilterTaps, which a reset fires again.
TEST(Multirate, ExternalTapsComeFromTheEvent) {
  TSignalDecimator d(nullptr);
  d.SetFactor(2);
  d.SetExternalTaps(true);
  int fired = 0;
  d.OnGetFilterTaps = [&](TObject* Sender) {
    EXPECT_EQ(Sender, &d);
    ++fired;
    d.LowpassTaps()->SetIt(false, {0.5f, 0.5f, 0.0f});
  };
  const auto y = RunBlocks(d, {2, 4, 6, 8}, {4});
  EXPECT_EQ(y, (std::vector<float>{1, 5}));
  EXPECT_EQ(fired, 1);
  d.Reset();
  RunBlocks(d, {2, 4}, {2});
  EXPECT_EQ(fired, 2);
}

TEST(BandlimitedInterpolator, UnitFactorBlockLengths) {
  TBandlimitedInterpolator b(nullptr);
  TSignal src(nullptr);
  b.SetInput(&src);
  for (int k = 0; k < 3; ++k) {
    src.SetLength(20);
    b.Update();
    EXPECT_EQ(b.Length(), k == 0 ? 21 : 20);
    EXPECT_DOUBLE_EQ(b.Position(), 1);
  }
  b.SetInput(nullptr);
}

// Resampling by real factors keeps a tone of the pass band, delayed by GetDelay.
TEST(BandlimitedInterpolator, ResamplesToneDelayedByGetDelay) {
  for (double r : {0.7, 1.0, 1.3, 2.5}) {
    TBandlimitedInterpolator b(nullptr);
    b.SetResampleFactor(static_cast<float>(r));
    const double f = 0.02;  // cycles per input sample
    const auto y = RunBlocks(b, Sine(600, f), {600});
    EXPECT_EQ(static_cast<int>(y.size()), static_cast<int>(std::floor(600 * double(float(r)))) + 1) << r;
    EXPECT_FLOAT_EQ(b.SamplingFrequency(), static_cast<float>(1000 * r));
    const double delay = b.GetDelay();
    EXPECT_LT(MaxToneError(y, f / r, delay, static_cast<int>(2 * delay) + 2, static_cast<int>(y.size()) - 2), 2e-3)
        << r;
  }
}

TEST(RateConverter, FactorSetter) {
  TSignalRateConverter c(nullptr);
  EXPECT_TRUE(c.AudioSignal());
  c.SetFactor(0);
  EXPECT_EQ(c.Factor(), 1);
  c.SetFactor(3);
  const std::vector<std::pair<float, std::string>> bad = {{-1.0f, "Rate conversion factor can not be negative!"},
                                                          {2000000.0f, "Rate conversion factor exceeds 2^20 !"},
                                                          {4.0e-7f, "Rate conversion factor exceeds 2^-20 !"}};
  for (const auto& [v, msg] : bad) {
    try {
      c.SetFactor(v);
      ADD_FAILURE() << v;
    } catch (const EKalvoException& e) {
      EXPECT_EQ(e.Message(), msg);
    }
    EXPECT_EQ(c.Factor(), 3);
  }
  c.SetRipple(1);
  EXPECT_FLOAT_EQ(c.Ripple(), 0.1f);
  c.SetAudioSignal(false);
  EXPECT_FALSE(c.Decimator()->AudioSignal());
  EXPECT_FALSE(c.PreInterpolator()->AudioSignal());
}

/// The part of C's chain that delivers the output; "input" for the identity.
std::string LastPart(const TSignalRateConverter& C, const TSignal* Source) {
  if (C.Interpolator()->Input() == Source) return "interpolator";
  if (C.Decimator()->Input() == Source && C.Bandlimited()->Input() != C.Decimator()) return "decimator";
  if (C.Interpolator()->Input() == C.Bandlimited() && C.Bandlimited()->Input()) return "pre+bandlimited+interpolator";
  if (C.Bandlimited()->Input() == C.PreInterpolator()) return "pre+bandlimited";
  if (C.Bandlimited()->Input() == C.Decimator()) return "decimator+bandlimited";
  return "input";
}

// The six chains and the identity: the chain chosen, the output rate and length, and a tone of
// the pass band delayed by GetDelay.
TEST(RateConverter, ChainsKeepToneDelayedByGetDelay) {
  const std::vector<std::pair<float, std::string>> cases = {
      {4.0f, "interpolator"},       {0.25f, "decimator"},       {3.0f, "pre+bandlimited+interpolator"},
      {1.5f, "pre+bandlimited"},    {0.75f, "pre+bandlimited"}, {0.3f, "decimator+bandlimited"},
      {1.000005f, "input"},         {5.3f, "pre+bandlimited+interpolator"}, {2.5f, "pre+bandlimited+interpolator"},
      {0.1f, "decimator+bandlimited"}, {0.6f, "pre+bandlimited"}};
  for (const auto& [factor, chain] : cases) {
    TSignalRateConverter c(nullptr);
    c.SetFactor(factor);
    TSignal src(nullptr);
    c.SetInput(&src);
    c.Initialize();
    EXPECT_EQ(LastPart(c, &src), chain) << factor;
    c.SetInput(nullptr);
    const int n = 4000;
    const double fIn = 0.02 * std::min(1.0f, factor);  // within every chain's pass band
    const auto y = RunBlocks(c, Sine(n, fIn), {n}, 1000);
    // A band-limited step ahead of an interpolator may give one output more per its factor.
    EXPECT_NEAR(static_cast<double>(y.size()), n * factor, 1 + std::ceil(factor)) << factor;
    EXPECT_FLOAT_EQ(c.SamplingFrequency(), 1000 * factor);
    const double delay = c.GetDelay();
    const int from = static_cast<int>(2 * delay) + 4;
    ASSERT_LT(from, static_cast<int>(y.size()) - 50) << factor;
    // Up to three stages, each within the pass-band ripple 0.001.
    EXPECT_LT(MaxToneError(y, fIn / factor, delay, from, static_cast<int>(y.size()) - 4), 4e-3)
        << factor << " delay " << delay;
  }
}

// The ends of the range build their chains.
TEST(RateConverter, RangeEndsBuildTheirChains) {
  const std::vector<std::pair<float, std::string>> cases = {{1048576.0f, "interpolator"},
                                                            {1.0f / 1048576, "decimator"},
                                                            {1000000.0f, "pre+bandlimited+interpolator"},
                                                            {1.0f / 1000000, "decimator+bandlimited"}};
  for (const auto& [factor, chain] : cases) {
    TSignalRateConverter c(nullptr);
    c.SetFactor(factor);
    TSignal src(nullptr);
    c.SetInput(&src);
    const double delay = c.GetDelay();
    EXPECT_EQ(LastPart(c, &src), chain) << factor;
    EXPECT_TRUE(std::isfinite(delay) && delay > 0) << factor;
    c.SetInput(nullptr);
  }
}

// Streaming equals one block: whole, sample by sample (or factor by factor where a decimator
// needs whole steps) and uneven blocks.
TEST(RateConverter, StreamingEqualsOneBlock) {
  for (float factor : {0.91875f, 4.0f, 0.125f, 3.0f, 0.3f}) {
    const int step = factor < 0.5f ? static_cast<int>(PrevPow2(static_cast<int>(1 / factor))) : 1;
    const int n = 1600;
    const auto x = Sine(n, 0.013);
    std::vector<float> whole;
    for (int kind : {0, 1, 2}) {
      TSignalRateConverter c(nullptr);
      c.SetFactor(factor);
      const auto y = RunBlocks(c, x, BlockSizes(n, kind, step));
      if (kind == 0) whole = y;
      else EXPECT_LT(MaxDiff(y, whole), 2e-6) << factor << " kind " << kind;
    }
  }
}

/// Cubic Lagrange interpolation of Y at the fractional index T.
double Interpolate(const std::vector<double>& Y, double T) {
  const int i = static_cast<int>(std::floor(T));
  const double u = T - i;
  const double y0 = Y[i - 1], y1 = Y[i], y2 = Y[i + 1], y3 = Y[i + 2];
  return -u * (u - 1) * (u - 2) / 6 * y0 + (u + 1) * (u - 1) * (u - 2) / 2 * y1 - (u + 1) * u * (u - 2) / 2 * y2 +
         (u + 1) * u * (u - 1) / 6 * y3;
}

// 48 kHz to 44.1 kHz with a 1 kHz sine: amplitude 1 within 1 %, and once aligned by GetDelay the
// output matches the polyphase reference to better than -50 dB.
TEST(RateConverter, ConvertsTo44100LikeThePolyphaseReference) {
  static const auto cases = LoadReferenceCases<testing::TField>("multirate.txt");
  const auto& ref = CaseNamed(CaseNamed(cases, "resample 48000 44100"), "y").Values;
  const int n = 2400;
  std::vector<float> x(n);
  for (int i = 0; i < n; ++i) x[i] = static_cast<float>(std::sin(2 * std::numbers::pi * 1000 * i / 48000));
  TSignalRateConverter c(nullptr);
  c.SetFactor(44100.0f / 48000.0f);
  const auto y = RunBlocks(c, x, {n}, 48000);
  EXPECT_FLOAT_EQ(c.SamplingFrequency(), 44100);
  const double delay = c.GetDelay();
  double peak = 0, err = 0, power = 0;
  const int from = static_cast<int>(2 * delay) + 4, to = static_cast<int>(ref.size()) - 200;
  ASSERT_LT(from, to - 500);
  for (int i = from; i < to; ++i) {
    peak = std::max(peak, std::fabs(double(y[i])));
    const double r = Interpolate(ref, i - delay);
    err += (y[i] - r) * (y[i] - r);
    power += r * r;
  }
  EXPECT_NEAR(peak, 1, 0.01);
  EXPECT_LT(10 * std::log10(err / power), -50) << "delay " << delay;
}

TEST(RateConverter, VariableConverterPassesInputThrough) {
  TSignalVariableRateConverter v(nullptr);
  v.SetName("V");
  v.SetMinFactor(0.3f);
  v.SetMaxFactor(3);
  const auto x = Sine(64, 0.1);
  EXPECT_EQ(RunBlocks(v, x, {64}), x);
  EXPECT_EQ(v.Decimator()->Factor(), 4);
  EXPECT_EQ(v.Interpolator()->Factor(), 16);
  EXPECT_EQ(v.Decimator()->Name(), "V_DownSample");
}

}  // namespace
}  // namespace kalvo::test
