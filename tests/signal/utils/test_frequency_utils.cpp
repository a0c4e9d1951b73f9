// Spectrum utilities: names, logarithmic scale, band RMS, averaging steps, searches and texts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "signal/SignalUtils.h"
#include "tests/numeric/KalvoTestUtil.h"

namespace kalvo {
namespace {

using testing::MessageOf;

// A real vector of the given values.
std::unique_ptr<TVec> Real(std::initializer_list<TSample> Values) {
  // The vector is held through a pointer so that a test can write *Real({...}) inside a call. The
  // temporary owner keeps it alive until that full expression ends, so no reference to it may be
  // kept longer.
  auto v = std::make_unique<TVec>();
  v->SetIt(false, Values);
  return v;
}

TEST(SpectrumUtils, SpectrumTypeNamesTakeTheValueModulo128) {
  const std::vector<std::string> names = {"Peak amplitude", "Peak RMS", "Peak power", "Peak-peak", "Real cepstrum",
                                          "Complex"};
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(SpectrumTypeName(static_cast<TSpectrumType>(i)), names[i]);
    // Adding 128 must not change the name: 128 gives "Peak amplitude" and 133 gives "Complex".
    EXPECT_EQ(SpectrumTypeName(static_cast<TSpectrumType>(i + 128)), names[i]);
  }
  // 6 is the first value past the names; it yields an empty text, not an error.
  EXPECT_EQ(SpectrumTypeName(static_cast<TSpectrumType>(6)), "");
}

// The conversion works in place and returns the floor it used. Arguments after the vector:
// normalise or not, base of the logarithm, Span in decibels, reference amplitude.
TEST(SpectrumUtils, AmpltToLogScale) {
  // No reference: every value becomes -Span.
  TVec a;
  a.SetIt(false, {1, 2, 3});
  EXPECT_EQ(AmpltToLogScale(a, true, 10, 80, 0), -80.0f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a.Values()[i], -80.0f);
  // Normalised decibels: the reference is 0 dB, silence sits at the floor -Span.
  a.SetIt(false, {2, 0, 20, 0.2f});
  EXPECT_EQ(AmpltToLogScale(a, true, 10, 100, 2), -100.0f);
  // 20·log10(a/2) for each input: 2 gives 0, 20 gives 20 and 0.2 gives -20. The zero has no finite
  // logarithm and takes the floor, -100.
  const std::vector<double> normalised = {0, -100, 20, -20};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(a.Values()[i], normalised[static_cast<size_t>(i)], 1e-4) << i;
  // Absolute decibels: the floor lies Span below the reference's level and is returned.
  a.SetIt(false, {2, 0, 20});
  // About 6.02 dB, so the floor is -33.98 and the amplitude 20 comes out at 26.02.
  const double ref = 20 * std::log10(2.0);
  EXPECT_NEAR(AmpltToLogScale(a, false, 10, 40, 2), ref - 40, 1e-4);
  const std::vector<double> absolute = {ref, ref - 40, ref + 20};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a.Values()[i], absolute[static_cast<size_t>(i)], 1e-4) << i;
  // Another base: logarithm to the base e^0.05 is 20·ln.
  a.SetIt(false, {std::exp(1.0f)});
  AmpltToLogScale(a, false, std::exp(1.0f), 100, 1);
  EXPECT_NEAR(a.Values()[0], 20, 1e-4);
}

// A line of peak amplitude A has the RMS A/sqrt(2), and lines add by their squares. The band {3,
// 4} thus gives sqrt((9 + 16) / 2) = 3.54, and each type differs only in how a value is turned
// into that square.
TEST(SpectrumUtils, BandRms) {
  struct TCase {
    std::vector<TSample> Amplt;
    TSpectrumType Type;
    bool UseType;
    // A Len of -1 takes the band from Index to the end of the vector; 0 is an empty band with RMS
    // 0.
    int32_t Len, Index;
    double Want;
  };
  const double s = 0.70710677;
  // RMS values need no factor 1/sqrt(2), and powers are squares already. With UseType false the
  // type is ignored: {9, 16} gives 81 + 256 = 337 under the root. The undefined type 6 yields 0.
  const std::vector<TCase> cases = {
      {{7, 3, 4}, spAmplt, true, 2, 1, 5 * s},
      {{7, 3, 4}, spRMS, true, -1, 1, 5},
      {{9, 16}, spPower, true, -1, 0, 5 * s},
      {{6, 8}, spPeakPeak, true, 2, 0, 5 * s},          // twice the amplitudes 3 and 4
      {{9, 16}, spPower, false, -1, 0, std::sqrt(337.0) * s},  // read as amplitudes
      {{9, 16}, spAmplt, true, 0, 0, 0},
      {{9, 16}, static_cast<TSpectrumType>(6), true, 2, 0, 0},
  };
  for (const auto& c : cases) {
    TVec a;
    a.SetIt(false, std::span<const TSample>(c.Amplt));
    EXPECT_NEAR(BandRMS(a, c.Type, c.UseType, c.Len, c.Index), c.Want, 1e-5) << c.Type << " " << c.Len;
  }
  TVec a;
  a.SetIt(false, {1, 2, 3});
  // 1 + 3 = 4 exceeds the length 3; the range is refused, not shortened.
  EXPECT_EQ(MessageOf([&] { BandRMS(a, spAmplt, true, 3, 1); }), "(Index+Len) > Amplt.Length");
  for (const TSpectrumType t : {spRealCepstrum, spComplex})
    EXPECT_EQ(MessageOf([&] { BandRMS(a, t, true, 2, 0); }), "RMS of complex or cepstrum SpectrumType not supported!");
}

// The variance follows from the sums alone as (sumSq - sum²/n) / (n - 1). First column: (14 -
// 36/3) / 2 = 1. Second: 12 - 36/3 = 0, where a rounding error below zero would make the root NaN.
TEST(SpectrumUtils, StdDevFromSumsOfThreeVectors) {
  // Columns of samples {1, 2, 3}, {2, 2, 2}, {-1, 4, 0.5}: sample standard deviations.
  TVec sum, sumSq;
  sum.SetIt(false, {6, 6, 3.5f});
  sumSq.SetIt(false, {14, 12, 17.25f});
  TVec dst;
  StdDevFromSums(sumSq, sum, 3, dst);
  ASSERT_EQ(dst.Length(), 3);
  const double m = 3.5 / 3;
  const double third = std::sqrt(((-1 - m) * (-1 - m) + (4 - m) * (4 - m) + (0.5 - m) * (0.5 - m)) / 2);
  EXPECT_NEAR(dst.Values()[0], 1, 1e-6);
  EXPECT_NEAR(dst.Values()[1], 0, 1e-6);
  EXPECT_NEAR(dst.Values()[2], third, 1e-5);
}

TEST(SpectrumUtils, RunningAverageOfVectorsAndMatrices) {
  // Length 0: the mean of every block so far.
  TVec avg, src;
  for (int k = 0; k < 4; ++k) {
    // At k = 0 the still empty average takes over size and complexity from the source. The real
    // parts 1, 2, 3, 4 then average to 2.5, the imaginary parts -2, -4, -6, -8 to -5.
    src.SetIt(true, {static_cast<TSample>(k + 1), static_cast<TSample>(-2 * (k + 1))});
    RunningAverage(avg, src, k, 0);
  }
  ASSERT_TRUE(avg.Complex());
  EXPECT_FLOAT_EQ(avg.CValues()[0].Re, 2.5f);
  EXPECT_FLOAT_EQ(avg.CValues()[0].Im, -5.0f);
  // A fixed length weighs the newest block by 1/Length.
  avg.SetIt(false, {4, 8});
  // The old mean moves a quarter of the way to the new block: 4 + (0 - 4)/4 = 3 and 8 + (4 - 8)/4
  // = 7.
  RunningAverage(avg, *Real({0, 4}), 5, 4);
  EXPECT_FLOAT_EQ(avg.Values()[0], 3.0f);
  EXPECT_FLOAT_EQ(avg.Values()[1], 7.0f);
  // Count 0 starts afresh whatever the length.
  RunningAverage(avg, *Real({9, 9}), 0, 4);
  EXPECT_EQ(avg.Values()[0], 9.0f);
  TKal kavg, ksrc;
  ksrc.Size(2, 2);
  ksrc.FillValue(6);
  kavg.Size(2, 2);
  kavg.FillValue(2);
  // Count 1 says that one block is already in the average, so the result is (2 + 6) / 2 = 4.
  RunningAverage(kavg, ksrc, 1, 0);
  EXPECT_EQ(kavg.Rows(), 2);
  EXPECT_FLOAT_EQ(kavg.Values()[3], 4.0f);
}

TEST(SpectrumUtils, NearestIndexTakesTheFirstOnTies) {
  EXPECT_EQ(NearestIndex(*Real({5, 1, 3, 1}), 1.2f), 1);
  // Indices 1, 2 and 3 all lie at distance 1 from 2.0; the lowest wins.
  EXPECT_EQ(NearestIndex(*Real({5, 1, 3, 1}), 2.0f), 1);
  EXPECT_EQ(NearestIndex(*Real({5, 1, 3, 1}), 10.0f), 0);
  TVec c;
  c.SetIt({TCplx{0, 3}, TCplx{2, 0.5f}, TCplx{1, -4}});
  // The real part alone would pick index 2, an exact match, so the imaginary parts must count in
  // the comparison.
  EXPECT_EQ(NearestIndex(c, 1.0f), 1);
  // With nothing to search the result is -1, which callers must not use as an index.
  EXPECT_EQ(NearestIndex(TVec(), 1.0f), -1);
}

// The search runs the way the data approaches the level: forward if the local slope leads towards
// it, else backward. Position is both input and output. Without interpolation it returns the start
// of the segment and that sample; with it, the crossing on the straight line between the two
// samples.
TEST(SpectrumUtils, FindLevelCrossingFollowsTheLocalSlope) {
  struct TCase {
    TSample Position, Level;
    double Segment, Crossing;  // start of the segment found; interpolated position
  };
  TVec d;
  d.SetIt(false, {0, 1, 3, 2, 0, -1, 1, 2});
  // Second case: from 2.4 the data falls towards 1.5, and segment 3 runs from 2 to 0, so the
  // crossing is 3 + (2 - 1.5)/2 = 3.25. Last case: segment 6 rises from 1 by 1 per sample and
  // meets 10 at 6 + 9 = 15.
  const std::vector<TCase> cases = {
      {0, 1.5f, 1, 1.25},    // below on a rising slope: forward
      {2.4f, 1.5f, 3, 3.25},  // above on a falling slope: forward
      {6, 1.5f, 6, 6.5},
      {7, 1.5f, 6, 6.5},      // the last sample starts no segment
      {1, 0.5f, 0, 0.5},      // above on a rising slope: backward
      {4, 2.5f, 2, 2.5},      // below on a falling slope: backward
      {0, 10, 6, 15},         // no crossing ahead: the last segment, extrapolated
  };
  for (const auto& c : cases) {
    TSample pos = c.Position, value = 0;
    FindLevelCrossing(d, pos, value, false, c.Level);
    EXPECT_EQ(pos, c.Segment) << c.Position << " " << c.Level;
    EXPECT_EQ(value, d.Values()[static_cast<int>(c.Segment)]);
    // The first call has overwritten pos, so the start must be set again.
    pos = c.Position;
    FindLevelCrossing(d, pos, value, true, c.Level);
    EXPECT_NEAR(pos, c.Crossing, 1e-6) << c.Position << " " << c.Level;
    EXPECT_NEAR(value, c.Level, 1e-5);
  }
  // Values 0 and 2 at positions 3 and 4 cross 1 at 3.5.
  TSample pos = 3, value = 0;
  FindLevelCrossing(*Real({5, 4, 3, 0, 2, 3}), pos, value, true, 1);
  EXPECT_FLOAT_EQ(pos, 3.5f);
  EXPECT_FLOAT_EQ(value, 1.0f);
  // Equal neighbours: no fraction.
  pos = 0;
  // The interpolation divides by the difference of the two samples, here 0; the position then
  // stays at the segment start.
  FindLevelCrossing(*Real({1, 1, 1}), pos, value, true, 5);
  EXPECT_EQ(pos, 0.0f);
  EXPECT_EQ(value, 1.0f);
  pos = 2;
  FindZeroCrossing(d, pos, value, true);
  EXPECT_NEAR(pos, 4, 1e-6);
  TVec c;
  c.Size(4, true);
  EXPECT_EQ(MessageOf([&] { FindLevelCrossing(c, pos, value, true, 0); }), "Data.Complex = True");
  EXPECT_EQ(MessageOf([&] { FindLevelCrossing(*Real({1}), pos, value, true, 0); }), "Data.Length < 2");
}

TEST(SpectrumUtils, LocalExtremesNear) {
  struct TCase {
    bool Maximum;
    int32_t From, To;
    // False when the walk ends on the first or last sample, where a neighbour is lacking on one
    // side.
    bool Inside;
  };
  TVec d;
  d.SetIt(false, {0, 2, 5, 3, 1, 4, 4, 0});
  // The walk moves only to a strictly better neighbour: from 7 it climbs to the first 4 it meets,
  // at 6, and from 5 it stays on the same plateau. A start of 100 is first brought back to the
  // last sample, 7.
  const std::vector<TCase> cases = {
      {true, 3, 2, true},  {true, 5, 5, true},  {true, 0, 2, true},   {true, 7, 6, true}, {true, 100, 6, true},
      {false, 3, 4, true}, {false, 0, 0, false}, {false, 6, 7, false},
  };
  for (const auto& c : cases) {
    int32_t pos = c.From;
    EXPECT_EQ(c.Maximum ? LocalMaximumNear(d, pos) : LocalMinimumNear(d, pos), c.Inside) << c.From;
    EXPECT_EQ(pos, c.To) << c.Maximum << " from " << c.From;
  }
  TVec c;
  c.Size(4, true);
  int32_t pos = 0;
  EXPECT_EQ(MessageOf([&] { LocalMaximumNear(c, pos); }), "Data.Complex = True");
  EXPECT_EQ(MessageOf([&] { LocalMinimumNear(c, pos); }), "Data.Complex = True");
}

TEST(SpectrumUtils, ConjugateSpectrum) {
  TVec c;
  c.SetIt({TCplx{1, 2}, TCplx{-3, -4}});
  ConjugateSpectrum(c);
  EXPECT_EQ(c.CValues()[0].Im, -2.0f);
  EXPECT_EQ(c.CValues()[1].Im, 4.0f);
  TVec r;
  // A real vector is read as Re, Im pairs, so every second value changes sign. This is why an odd
  // length is refused below, before any value is touched.
  r.SetIt(false, {1, 2, -3, -4});
  ConjugateSpectrum(r);
  const std::vector<TSample> want = {1, -2, -3, 4};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r.Values()[i], want[static_cast<size_t>(i)]);
  TVec odd;
  odd.SetIt(false, {1, 2, 3});
  EXPECT_EQ(MessageOf([&] { ConjugateSpectrum(odd); }), "Odd(X.Length) = True!");
  EXPECT_EQ(odd.Values()[1], 2.0f);
}

TEST(SpectrumUtils, FormatDescriptionAndPadding) {
  std::string text;
  SignalFormatDescription(prSmallInt, 2, 0, text, 44100);
  EXPECT_EQ(text, "44100 Hz, integer, 2 bytes, Ch: 2");
  // The record count appears only when it is not 0, and the rate shows decimals only when it has
  // them.
  SignalFormatDescription(prSingle, 1, 12, text, 22050.5f);
  EXPECT_EQ(text, "22050.5 Hz, float, 4 bytes, Ch: 1, Records: 12");
  const struct {
    // Alignment 0 pads on the right, 1 on the left, 2 on both sides with half the slack rounded
    // down: "ab" in 5 gets 3 / 2 = 1 blank each side and comes out 4 wide. Longer texts are not
    // cut.
    const char* Text;
    int32_t Width, Alignment;
    const char* Want;
  } pads[] = {{"ab", 6, 0, "ab    "}, {"ab", 6, 1, "    ab"}, {"ab", 6, 2, "  ab  "},
              {"ab", 5, 2, " ab "},   {"abcdef", 3, 1, "abcdef"}};
  for (const auto& p : pads) {
    PadText(p.Text, p.Width, p.Alignment, text);
    EXPECT_EQ(text, p.Want) << p.Text << " " << p.Width << " " << p.Alignment;
  }
}

}  // namespace
}  // namespace kalvo
