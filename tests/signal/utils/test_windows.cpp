// Time windows against SciPy (and NumPy models of our own series), in both modes, on real and
// complex data, whole and ranged.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "signal/SignalUtils.h"
#include "tests/numeric/KalvoTestUtil.h"
#include "tests/support/ReferenceCases.h"

namespace kalvo {
namespace {

using testing::MessageOf;

struct TField {
  char Kind = 0;
  std::vector<double> Values;
};

const std::map<std::string, std::map<std::string, TField>>& Cases() {
  // Loaded on the first call and kept for the rest of the run, so the returned reference and the
  // iterators of the tests stay valid.
  static const auto cases = testing::LoadReferenceCases<TField>("windows.txt");
  return cases;
}

// Fixture names of the windows and their ApplyWindow types.
const std::map<std::string, TSignalWindowType> kApplied = {
    {"hanning", wtHanning},           {"hamming", wtHamming},
    {"blackman", wtBlackman},         {"blackman_alpha", wtBlackman},
    {"flattop", wtFlatTop},           {"blackmanharris", wtBlackmanHarris},
    {"blackmanexact", wtBlackmanExact}, {"bartlett", wtBartlett},
    {"cosinetapered", wtCosineTappered}, {"kaiser", wtKaiser},
    {"chebyshev", wtChebyshev},       {"exponent", wtExponent},
};

// The routine of a fixture window on a range.
void RunRanged(const std::string& Name, TVec& V, bool Periodic, TSample Param, int32_t Index, int32_t Len) {
  // Names are compared in full because "blackman" also begins two other windows; only
  // "cosinetapered" is matched as a prefix, to take in its variants. Windows without a periodic
  // form ignore Periodic. FAIL() returns from the function, which requires it to be void.
  if (Name == "hanning") HanningWindow(V, Periodic, Index, Len);
  else if (Name == "hamming") HammingWindow(V, Periodic, Index, Len);
  else if (Name == "blackman" || Name == "blackman_alpha") BlackmanWindow(V, Periodic, Param, Index, Len);
  else if (Name == "flattop") FlatTopWindow(V, Periodic, Index, Len);
  else if (Name == "blackmanharris") BlackmanHarrisWindow(V, Periodic, Index, Len);
  else if (Name == "blackmanexact") BlackmanExactWindow(V, Periodic, Index, Len);
  else if (Name == "bartlett") BartlettWindow(V, Index, Len);
  else if (Name.rfind("cosinetapered", 0) == 0) CosineTaperedWindow(V, Param, Index, Len);
  else if (Name == "kaiser") KaiserWindow(V, Param, Index, Len);
  else if (Name == "chebyshev") ChebyshevWindow(V, Param, Index, Len);
  else if (Name == "exponent") ExponentWindow(V, Param, Index, Len);
  else FAIL() << "unknown window " << Name;
}

// Single-precision window values built from double formulas: a few ulps of 1.
constexpr double kTol = 2e-6;

TEST(Windows, WholeRealWindowsThroughApplyWindowMatchReferences) {
  int checked = 0;
  for (const auto& [key, fields] : Cases()) {
    std::istringstream ks(key);
    std::string name, mode;
    int32_t n = 0;
    // A key reads "name length mode"; mode "p" asks for the periodic form.
    ks >> name >> n >> mode;
    const auto type = kApplied.find(name);
    // Skips entries that ApplyWindow is not tested with, such as the Bessel values under "i0".
    if (type == kApplied.end()) continue;
    const auto& want = fields.at("w").Values;
    TVec v;
    v.Size(n, false);
    // Windows multiply the data in place, so a vector of ones becomes the window itself.
    v.FillValue(1.0f);
    ApplyWindow(v, type->second, mode == "p", false, static_cast<TSample>(fields.at("param").Values[0]));
    for (int32_t i = 0; i < n; ++i) EXPECT_NEAR(v.Values()[i], want[static_cast<size_t>(i)], kTol) << key << " at " << i;
    ++checked;
  }
  // Without this count, an empty reference file or renamed keys would let the loop pass with
  // nothing compared.
  EXPECT_GT(checked, 100);
}

TEST(Windows, RangedComplexWindowsScaleBothPartsAndNothingElse) {
  int checked = 0;
  for (const auto& [key, fields] : Cases()) {
    std::istringstream ks(key);
    std::string name, mode;
    int32_t n = 0;
    ks >> name >> n >> mode;
    if (name == "i0") continue;
    const auto& want = fields.at("w").Values;
    // Three elements before the range, two after: all must survive.
    TVec v;
    v.Size(n + 5, true);
    // Each element differs, so a shifted range shows up. Element 4 holds 5 - 2i and belongs to
    // window value 1; a weight of 0.5 must give 2.5 - 1i.
    for (int32_t i = 0; i < n + 5; ++i) v.CValues()[i] = TCplx{1.0f + i, -0.5f * i};
    RunRanged(name, v, mode == "p", static_cast<TSample>(fields.at("param").Values[0]), 3, n);
    for (int32_t i = 0; i < n + 5; ++i) {
      const double w = (i >= 3 && i < 3 + n) ? want[static_cast<size_t>(i - 3)] : 1.0;
      // The tolerance grows with the element because single-precision rounding is relative to its
      // size.
      EXPECT_NEAR(v.CValues()[i].Re, (1.0 + i) * w, kTol * (1 + i)) << key << " at " << i;
      EXPECT_NEAR(v.CValues()[i].Im, -0.5 * i * w, kTol * (1 + i)) << key << " at " << i;
    }
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

// The two end samples are exactly 0 for any beta tried, even for beta 0, where the Kaiser formula
// I0(0)/I0(0) would give 1 throughout. Only the inner samples follow it there.
TEST(Windows, KaiserEndsExactlyZeroAndBetaZeroInsideIsOne) {
  for (const TSample beta : {0.0f, 0.5f, 6.5f, 30.0f}) {
    TVec v;
    v.Size(5, false);
    v.FillValue(1.0f);
    KaiserWindow(v, beta);
    EXPECT_EQ(v.Values()[0], 0.0f) << beta;
    EXPECT_EQ(v.Values()[4], 0.0f) << beta;
    if (beta == 0) {
      for (int i = 1; i < 4; ++i) EXPECT_EQ(v.Values()[i], 1.0f);
    }
  }
}

TEST(Windows, ExponentRunsFromOneToFinalValue) {
  TVec v;
  v.Size(7, false);
  v.FillValue(1.0f);
  // The parameter is the weight of the last sample, not a decay rate.
  ExponentWindow(v, 0.5f);
  EXPECT_FLOAT_EQ(v.Values()[0], 1.0f);
  EXPECT_FLOAT_EQ(v.Values()[6], 0.5f);
}

TEST(Windows, NormalizeDividesTheRangeByItsMean) {
  TVec v;
  v.Size(64, false);
  v.FillValue(3.0f);
  // The mean is taken after windowing, so the constant 3 cancels: 3w / mean(3w) = w / mean(w).
  ApplyWindow(v, wtHanning, true, true, 0);
  EXPECT_NEAR(v.Mean(), 1.0, 1e-6);
  EXPECT_EQ(v.Values()[0], 0.0f);
  // Complex data: divided by its complex mean.
  TVec c;
  c.Size(16, true);
  c.FillValue(TCplx{1.0f, 1.0f}, 0, 16);
  // The common factor 1 + i cancels in the same way, which leaves a real window with mean 1 + 0i.
  // Dividing by the magnitude of the mean would leave an imaginary part.
  ApplyWindow(c, wtBlackmanHarris, false, true, 0);
  TCplx m;
  c.Mean(m);
  EXPECT_NEAR(m.Re, 1.0, 1e-6);
  EXPECT_NEAR(m.Im, 0.0, 1e-6);
  // Rectangular leaves the data alone even when normalising.
  v.FillValue(3.0f);
  // Had normalising been applied, the constant 3 would have become 1.
  ApplyWindow(v, wtRectangular, false, true, 0);
  EXPECT_EQ(v.Values()[10], 3.0f);
}

TEST(Windows, BadArgumentsRaiseAndChangeNothing) {
  TVec v;
  v.Size(8, false);
  v.FillValue(2.0f);
  EXPECT_EQ(MessageOf([&] { CosineTaperedWindow(v, 101); }), "not (0 < Percent < 100)");
  EXPECT_EQ(MessageOf([&] { CosineTaperedWindow(v, -1); }), "not (0 < Percent < 100)");
  // Samples 4 to 8 would be needed, but the last index is 7. "no exception" is the text for a call
  // that did not throw, so these checks accept any message.
  EXPECT_NE(MessageOf([&] { HanningWindow(v, false, 4, 5); }), "no exception");
  EXPECT_NE(MessageOf([&] { KaiserWindow(v, 3, -1, 2); }), "no exception");
  // The ranged form takes Index 6 and Len 3 before the normalise flag; 6 + 3 = 9 exceeds 8.
  EXPECT_NE(MessageOf([&] { ApplyWindow(v, wtChebyshev, false, 6, 3, true, 60); }), "no exception");
  // Arguments must be checked before the first write, or a refused call would leave the data
  // partly windowed.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(v.Values()[i], 2.0f);
  // An empty range is no error and changes nothing.
  ChebyshevWindow(v, 60, 8, 0);
  EXPECT_EQ(v.Values()[7], 2.0f);
}

TEST(Windows, Names) {
  const std::vector<std::string> names = {"Rectangular", "Hanning", "Hamming", "Flat top", "Bartlett", "Blackman",
                                          "Blackman-Harris", "Blackman exact", "Cosine tappered", "Kaiser",
                                          "Chebyshev", "Exponent down"};
  // The list must keep the order of the enumeration, since the position is cast to the type.
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(WindowName(static_cast<TSignalWindowType>(i)), names[i]);
  EXPECT_EQ(WindowName(static_cast<TSignalWindowType>(12)), "");
}

TEST(Windows, BesselI0MatchesSciPy) {
  const auto& c = Cases().at("i0");
  for (size_t i = 0; i < c.at("x").Values.size(); ++i) {
    const double want = c.at("i0").Values[i];
    // The tolerance is relative because I0 grows almost like e^x, so a fixed one would be
    // meaningless for large arguments.
    EXPECT_NEAR(BesselI0(c.at("x").Values[i]), want, 5e-7 * want) << c.at("x").Values[i];
  }
}

TEST(Windows, KaiserBetaFromSidelobeAttenuation) {
  EXPECT_EQ(KaiserBetaFromSidelobeAtt(13), 0.0f);
  EXPECT_EQ(KaiserBetaFromSidelobeAtt(-50), 0.0f);
  // Just under 13.26, the offset in the formula: 13.25 - 13.26 is negative, and its power 0.4
  // would be NaN.
  EXPECT_EQ(KaiserBetaFromSidelobeAtt(13.25f), 0.0f);
  // Attenuations above 300 dB are held at 300, where beta is about 38.1.
  EXPECT_EQ(KaiserBetaFromSidelobeAtt(300), KaiserBetaFromSidelobeAtt(1000));
  EXPECT_NEAR(KaiserBetaFromSidelobeAtt(300), 0.12438 * 306.3, 1e-5);
  // 50 dB: 0.76609·36.74^0.4 + 0.09834·36.74.
  EXPECT_NEAR(KaiserBetaFromSidelobeAtt(50), 0.76609 * std::pow(36.74, 0.4) + 0.09834 * 36.74, 1e-5);
}

}  // namespace
}  // namespace kalvo
