// The simple filter view's holder without widgets: the analysed impulse response of a filter is
// its taps, scaled and centred, and its spectrum the taps' frequency response (scipy's freqz and
// a closed form); the designs are scipy's (a Kaiser-window band, and "Method 2"'s bands summed),
// the bands of "Method 2" and their complement add up to a unit impulse, and a block of data
// comes out of the analysis as the taps' convolution, aligned, on the data's frequency axis.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "analyzer/holders/SimpleFilterProcessing.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/tools/Signal.h"
#include "tests/support/ReferenceCases.h"

namespace kalvo {
namespace {

struct TField {
  char Kind = 0;
  std::vector<double> Values;
};

const auto& Cases() {
  static const auto cases = testing::LoadReferenceCases<TField>("simple_filter.txt");
  return cases;
}

const std::vector<double>& Field(const std::string& Case, const std::string& Name) {
  return testing::CaseNamed(testing::CaseNamed(Cases(), Case), Name).Values;
}

void SetTaps(TSimpleFilterProcessing& P, const std::vector<double>& Taps) {
  TVec& t = *P.FilterImpulse()->Data();
  t.Size(static_cast<int>(Taps.size()), false);
  for (size_t i = 0; i < Taps.size(); ++i) t.Values()[i] = static_cast<TSample>(Taps[i]);
}

/// |H| of Taps at the normalised frequency F (1 = Nyquist), in double precision.
double Response(const TVec& Taps, double F) {
  std::complex<double> h = 0;
  for (int n = 0; n < Taps.Length(); ++n) h += double(Taps.Values()[n]) * std::polar(1.0, -std::numbers::pi * F * n);
  return std::abs(h);
}

/// The analyzer's amplitude at line K in linear units (it shows decibels unless told otherwise).
double Amplitude(const TSimpleFilterProcessing& P, int K) {
  const double a = P.SpectrumAnalyzer()->Amplt()->Values()[K];
  return P.SpectrumAnalyzer()->Logarithmic() ? std::pow(10, a / 20) : a;
}

TEST(SimpleFilterProcessing, TheImpulseResponseIsTheTapsScaledAndCentred) {
  TSimpleFilterProcessing p;
  EXPECT_EQ(p.FilterImpulse()->Length(), 0);
  EXPECT_EQ(p.FilterImpulse()->SamplingFrequency(), 2);
  EXPECT_EQ(p.SignalImpulse()->SamplingFrequency(), 2);
  const std::vector<std::vector<double>> cases = {Field("known_fir", "taps"), {0.5, 0.3, 0.2}, {1, -2, 3, 4}, {0.7}};
  for (const auto& taps : cases) {
    SetTaps(p, taps);
    p.AnalyseImpulse();
    const TSignal& out = *p.SignalImpulse();
    ASSERT_EQ(out.Length(), kFilterImpulseLength) << taps.size();
    EXPECT_EQ(out.SamplingFrequency(), 2);
    // The impulse of 512 at sample 512 comes out as 512 h[k] at 512 - L/2 + k.
    const int first = kFilterImpulseLength / 2 - static_cast<int>(taps.size()) / 2;
    for (int n = 0; n < out.Length(); ++n) {
      const int k = n - first;
      const double want = k >= 0 && k < int(taps.size()) ? 512 * taps[size_t(k)] : 0;
      ASSERT_NEAR(out.Data()->Values()[n], want, 1e-4 + 1e-6 * std::fabs(want)) << taps.size() << " taps, sample " << n;
    }
    EXPECT_EQ(p.FilterImpulse()->Length(), int(taps.size())) << "the taps stay";
  }
}

TEST(SimpleFilterProcessing, TheImpulsesSpectrumIsTheTapsFrequencyResponse) {
  TSimpleFilterProcessing p;
  const TSpectrumAnalyzer& a = *p.SpectrumAnalyzer();
  // scipy's freqz of a 31-tap FIR on the lines k·2/16384: 1024 samples zero-padded 16 times.
  SetTaps(p, Field("known_fir", "taps"));
  p.AnalyseImpulse();
  EXPECT_EQ(a.ZeroPadding(), 16);
  EXPECT_EQ(a.Window(), wtRectangular);
  EXPECT_FALSE(a.DCDump());
  EXPECT_TRUE(a.Logarithmic());
  ASSERT_EQ(a.Length(), 8192);
  EXPECT_FLOAT_EQ(a.HzRes(), 2.0f / 16384);
  const auto& bins = Field("known_fir", "bins");
  const auto& db = Field("known_fir", "db");
  ASSERT_EQ(bins.size(), db.size());
  for (size_t i = 0; i < bins.size(); ++i) {
    const double want = std::pow(10, db[i] / 20);
    EXPECT_NEAR(Amplitude(p, int(bins[i])), want, 3e-6 + 1e-3 * want)
        << "line " << bins[i] << ", scipy " << db[i] << " dB";
  }
  // [1/4 1/2 1/4] in linear units: |H(f)| = cos²(πf/2), 1 at DC and 0 at the Nyquist frequency.
  SetTaps(p, {0.25, 0.5, 0.25});
  p.AnalyseImpulse();
  p.SetLogarithmic(false);
  EXPECT_FALSE(a.Logarithmic());
  for (int k : {0, 1000, 4096, 6000, 8191}) {
    const double c = std::cos(std::numbers::pi * k / 16384);
    EXPECT_NEAR(Amplitude(p, k), c * c, 1e-5) << k;
  }
  p.SetLogarithmic(true);
  EXPECT_NEAR(a.Amplt()->Values()[4096], 20 * std::log10(0.5), 1e-3) << "-6 dB half way";
}

TEST(SimpleFilterProcessing, TheDesignsAreScipysAndTheSpectrumFollowsAChangeOfTheFilter) {
  TSimpleFilterProcessing p;
  TVec& taps = *p.FilterImpulse()->Data();
  // The view's starting bandpass: the selection 20 .. 40 of a bar 0 .. 152, 80 dB.
  const TFilterBand band = TSimpleFilterProcessing::SelectionBand(20, 40, 0, 152, true);
  EXPECT_EQ(band.Type, fltBandpass);
  const auto& edges = Field("default_bandpass", "edges");
  ASSERT_EQ(band.Edges.size(), edges.size());
  for (size_t i = 0; i < edges.size(); ++i) EXPECT_NEAR(band.Edges[i], edges[i], 1e-12) << i;
  TSimpleFilterProcessing::DesignBand(taps, band, 1e-4);
  const auto& bandTaps = Field("default_bandpass", "taps");
  ASSERT_EQ(taps.Length(), int(bandTaps.size()));
  for (size_t i = 0; i < bandTaps.size(); ++i) ASSERT_NEAR(taps.Values()[i], bandTaps[i], 2e-7) << i;
  p.AnalyseImpulse();
  const auto& bins = Field("default_bandpass", "bins");
  const auto& db = Field("default_bandpass", "db");
  for (size_t i = 0; i < bins.size(); ++i) {
    const double want = std::pow(10, db[i] / 20);
    EXPECT_NEAR(Amplitude(p, int(bins[i])), want, 3e-6 + 1e-3 * want) << "line " << bins[i];
  }

  // "Method 2" with bands 4 and 5 into the same taps: a longer filter, and the spectrum is its
  // response from the next analysis on.
  TVec mask;
  mask.Size(FilterBandCount, false);
  mask.SetZero();
  mask.Values()[4] = mask.Values()[5] = 1;
  TSimpleFilterProcessing::DesignBands(taps, mask, false, 1e-4);
  const auto& bandsTaps = Field("bands_4_5", "taps");
  ASSERT_EQ(taps.Length(), int(bandsTaps.size()));
  for (size_t i = 0; i < bandsTaps.size(); ++i) ASSERT_NEAR(taps.Values()[i], bandsTaps[i], 2e-7) << i;
  p.AnalyseImpulse();
  ASSERT_EQ(p.SpectrumAnalyzer()->Length(), 8192);
  for (int k = 0; k < 8192; k += 97) {
    const double want = Response(taps, k / 8192.0);
    ASSERT_NEAR(Amplitude(p, k), want, 3e-6 + 1e-3 * want) << "line " << k;
  }
  EXPECT_NEAR(Amplitude(p, int(4.5 / 48 * 8192)), 1, 2e-3) << "the bands' middle passes";
  EXPECT_LT(Amplitude(p, int(0.5 * 8192)), 1e-3) << "half the Nyquist frequency is stopped";
}

TEST(SimpleFilterProcessing, TheSelectionGivesABandOrAnEdgeFilterByWhereItReaches) {
  constexpr double t = 0.0125;
  struct TCase {
    int SelStart, SelEnd, Min;
    bool Pass;
    TFilterType Type;
    std::vector<double> Edges;
  } cases[] = {
      {20, 40, 0, true, fltBandpass, {20 / 152.0 - t, 20 / 152.0 + t, 40 / 152.0 - t, 40 / 152.0 + t}},
      {20, 40, 0, false, fltBandstop, {20 / 152.0 - t, 20 / 152.0 + t, 40 / 152.0 - t, 40 / 152.0 + t}},
      {1, 40, 0, true, fltBandpass, {0, 1 / 152.0 + t, 40 / 152.0 - t, 40 / 152.0 + t}},  // clipped at 0
      {5, 40, 10, true, fltBandpass, {10 / 152.0 - t, 10 / 152.0 + t, 40 / 152.0 - t, 40 / 152.0 + t}},
      {0, 20, 0, true, fltLowpass, {20 / 152.0 - t, 20 / 152.0 + t}},
      {-5, 15, 0, false, fltHighpass, {15 / 152.0 - t, 15 / 152.0 + t}},
      {135, 152, 0, true, fltHighpass, {135 / 152.0 - t, 135 / 152.0 + t}},
      {140, 165, 0, false, fltLowpass, {140 / 152.0 - t, 140 / 152.0 + t}},
      {-1, 153, 0, true, fltLowpass, {1 - t, 1}},  // clipped at 1
  };
  for (const TCase& c : cases) {
    const std::string label =
        std::to_string(c.SelStart) + ".." + std::to_string(c.SelEnd) + (c.Pass ? " pass" : " stop");
    const TFilterBand band = TSimpleFilterProcessing::SelectionBand(c.SelStart, c.SelEnd, c.Min, 152, c.Pass);
    EXPECT_EQ(band.Type, c.Type) << label;
    ASSERT_EQ(band.Edges.size(), c.Edges.size()) << label;
    for (size_t i = 0; i < c.Edges.size(); ++i) EXPECT_NEAR(band.Edges[i], c.Edges[i], 1e-6) << label << " edge " << i;
  }
}

TEST(SimpleFilterProcessing, MethodTwosBandsAndTheirComplementSumToAUnitImpulse) {
  // The bands tile 0 .. 1, so all of them make the ideal all-pass: a unit impulse in the middle
  // (the window is 1 there). The length is the Kaiser estimate round((A - 8) / (2.285 π b)) for
  // b = 1/48, made odd.
  struct TCase {
    double Ripple;
    int Length;
  } cases[] = {{1e-4, 481}, {1e-5, 615}, {1e-6, 749}};
  TVec none, some, all;
  for (TVec* m : {&none, &some, &all}) m->Size(FilterBandCount, false);
  none.SetZero();
  all.FillValue(1);
  some.SetZero();
  for (int i : {0, 4, 5, 10, 47, 48}) some.Values()[i] = 1;
  for (const TCase& c : cases) {
    TVec pass, stop;
    auto expectImpulse = [&](const TVec& Taps, double Scale, const char* What) {
      ASSERT_EQ(Taps.Length(), c.Length) << What << " " << c.Ripple;
      for (int n = 0; n < Taps.Length(); ++n)
        ASSERT_NEAR(Taps.Values()[n], n == c.Length / 2 ? Scale : 0, 2e-6) << What << " " << c.Ripple << " tap " << n;
    };
    TSimpleFilterProcessing::DesignBands(pass, all, false, c.Ripple);
    expectImpulse(pass, 1, "all bands");
    TSimpleFilterProcessing::DesignBands(stop, none, true, c.Ripple);
    expectImpulse(stop, 1, "no band stopped");
    TSimpleFilterProcessing::DesignBands(pass, none, false, c.Ripple);
    expectImpulse(pass, 0, "no band");
    // Passing some bands and stopping the same ones add up to everything.
    TSimpleFilterProcessing::DesignBands(pass, some, false, c.Ripple);
    TSimpleFilterProcessing::DesignBands(stop, some, true, c.Ripple);
    pass.Add(stop);
    expectImpulse(pass, 1, "pass + stop");
  }
}

TEST(SimpleFilterProcessing, RealDataIsTheBlockThroughTheTapsOnItsOwnFrequencyAxis) {
  TSimpleFilterProcessing p;
  const std::vector<double> h = {0.5, 0.3, 0.2};
  SetTaps(p, h);
  constexpr int n = 4096;
  TSignal input(nullptr);
  input.SetSamplingFrequency(8000);
  input.Data()->Size(n, false);
  auto x = [](int i) { return i < 0 || i >= n ? 0.0 : std::sin(0.001 * i * i) + 0.25; };
  for (int i = 0; i < n; ++i) input.Data()->Values()[i] = static_cast<TSample>(x(i));

  p.AnalyseSignal(input, 1e-5);
  const TSignal& out = *p.SignalImpulse();
  ASSERT_EQ(out.Length(), n);
  EXPECT_EQ(out.SamplingFrequency(), 8000);
  // Aligned to the input: y[i] = h0 x[i+1] + h1 x[i] + h2 x[i-1], zeros beyond the block.
  for (int i = 0; i < n; ++i)
    ASSERT_NEAR(out.Data()->Values()[i], h[0] * x(i + 1) + h[1] * x(i) + h[2] * x(i - 1), 1e-5) << i;
  EXPECT_FLOAT_EQ(input.Data()->Values()[1], static_cast<TSample>(x(1))) << "the input stays";
  const TSpectrumAnalyzer& a = *p.SpectrumAnalyzer();
  EXPECT_EQ(a.ZeroPadding(), 4);
  EXPECT_EQ(a.Window(), wtKaiser);
  EXPECT_FLOAT_EQ(a.SidelobeAtt(), 100);
  EXPECT_TRUE(a.DCDump());
  EXPECT_EQ(a.Length(), n * 4 / 2);
  EXPECT_FLOAT_EQ(a.HzRes(), 8000.0f / (4 * n));

  // The impulse again: the taps' response on the data's frequency axis.
  p.AnalyseImpulse();
  EXPECT_EQ(out.Length(), kFilterImpulseLength);
  EXPECT_EQ(out.SamplingFrequency(), 8000);
  EXPECT_EQ(a.Window(), wtRectangular);
  EXPECT_FALSE(a.DCDump());
  EXPECT_FLOAT_EQ(a.HzRes(), 8000.0f / 16384);
  for (int k : {0, 2000, 5000, 8191})
    EXPECT_NEAR(Amplitude(p, k), Response(*p.FilterImpulse()->Data(), k / 8192.0), 1e-5) << k;
}

}  // namespace
}  // namespace kalvo
