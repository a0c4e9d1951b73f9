// Reductions against NumPy references computed in double precision.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/prims/Stats.h"
#include "tests/platform/PrimsTestUtil.h"

namespace kalvo::prims::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Double-precision sums round once: the results are the correctly rounded reference values
// (one step allowed for a double rounding).
TEST(PrimsStats, RealReductionsMatchReferences) {
  const Case& c = Ref("Stats_32f");
  const auto a = c.at("a").Floats(), b = c.at("b").Floats();
  const int n = static_cast<int>(a.size());
  EXPECT_LE(UlpSteps(Mean_32f(a.data(), n), c.at("mean").Floats()[0]), 1);
  EXPECT_LE(UlpSteps(Norm_L2_32f(a.data(), n), c.at("norm").Floats()[0]), 1);
  EXPECT_LE(UlpSteps(StdDev_32f(a.data(), n), c.at("std").Floats()[0]), 1);
  EXPECT_LE(UlpSteps(DotProd_32f(a.data(), b.data(), n), c.at("dot").Floats()[0]), 1);
  const auto ext = c.at("extremes").Floats();
  const auto idx = c.at("index").As<int>();
  int minI = -2, maxI = -2, i1 = -2, i2 = -2;
  float mn = 0, mx = 0;
  EXPECT_EQ(Min_32f(a.data(), n), ext[0]);
  EXPECT_EQ(Max_32f(a.data(), n), ext[1]);
  EXPECT_EQ(MinIndx_32f(a.data(), n, i1), ext[0]);
  EXPECT_EQ(MaxIndx_32f(a.data(), n, i2), ext[1]);
  EXPECT_EQ(i1, idx[0]);
  EXPECT_EQ(i2, idx[1]);
  MinMaxIndx_32f(a.data(), n, mn, minI, mx, maxI);
  EXPECT_EQ(mn, ext[0]);
  EXPECT_EQ(mx, ext[1]);
  EXPECT_EQ(minI, idx[0]);
  EXPECT_EQ(maxI, idx[1]);
  MinMax_32f(a.data(), n, mn, mx);
  EXPECT_EQ(mn, ext[0]);
  EXPECT_EQ(mx, ext[1]);
}

TEST(PrimsStats, ComplexReductionsMatchReferences) {
  const Case& c = Ref("Stats_32fc");
  const auto a = c.at("a").Cplxs();
  const int n = static_cast<int>(a.size());
  ExpectCplx({Mean_32fc(a.data(), n)}, c.at("mean").Cplxs(), 1, "Mean_32fc");
  EXPECT_NEAR(Norm_L2_32fc64f(a.data(), n), c.at("norm").Values[0], 1e-12 * c.at("norm").Values[0]);
}

// Single-precision running sums would lose these: the small values vanish next to the large
// ones, and the mean of a constant drifts.
TEST(PrimsStats, AccumulationIsInDoublePrecision) {
  std::vector<float> v(1 << 20, 0.1f);
  const int n = static_cast<int>(v.size());
  EXPECT_EQ(Mean_32f(v.data(), n), 0.1f);
  EXPECT_FLOAT_EQ(StdDev_32f(v.data(), n), 0.0f);
  std::vector<float> big{1e8f, 1.0f, -1e8f, 1.0f};
  std::vector<float> ones(4, 1.0f);
  EXPECT_EQ(DotProd_32f(big.data(), ones.data(), 4), 2.0f);
  EXPECT_EQ(Mean_32f(big.data(), 4), 0.5f);
}

// The one-pass form gives what the separate searches give: ties in different lanes and in the
// tail, extremes in the tail, NaN in the lanes or the tail, every length from 4 to 21.
TEST(PrimsStats, MinMaxWithIndexesAgreesWithTheSeparateSearches) {
  const std::vector<std::vector<float>> patterns = {
      {5, 1, 9, 1, 9, 0, 0, 0, 5, 9, 1, 9, 3, 3, 3, 3, 0, 9, 1, 1, 9},
      {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
      {0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 1},
      {3, -kInf, kInf, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
      {1, 2, 3, 4, 5, 6, kNaN, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, kNaN},
      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, kNaN},
  };
  for (size_t p = 0; p < patterns.size(); ++p)
    for (int n = 4; n <= 21; ++n) {
      const float* a = patterns[p].data();
      int wantMin = -2, wantMax = -2, gotMin = -3, gotMax = -3;
      const float mn = MinIndx_32f(a, n, wantMin), mx = MaxIndx_32f(a, n, wantMax);
      float gmn = 0, gmx = 0;
      MinMaxIndx_32f(a, n, gmn, gotMin, gmx, gotMax);
      EXPECT_TRUE(gmn == mn || (std::isnan(gmn) && std::isnan(mn))) << p << " " << n;
      EXPECT_TRUE(gmx == mx || (std::isnan(gmx) && std::isnan(mx))) << p << " " << n;
      EXPECT_EQ(gotMin, wantMin) << p << " " << n;
      EXPECT_EQ(gotMax, wantMax) << p << " " << n;
    }
}

TEST(PrimsStats, ExtremesTiesNaNAndEmptyInput) {
  const float ties[] = {3, 7, 1, 7, 1};
  int i = -2;
  EXPECT_EQ(MaxIndx_32f(ties, 5, i), 7.0f);
  EXPECT_EQ(i, 1);  // first occurrence
  EXPECT_EQ(MinIndx_32f(ties, 5, i), 1.0f);
  EXPECT_EQ(i, 2);

  const float withNaN[] = {3, kNaN, 9, kNaN};
  EXPECT_TRUE(std::isnan(MaxIndx_32f(withNaN, 4, i)));
  EXPECT_EQ(i, 1);
  EXPECT_TRUE(std::isnan(Min_32f(withNaN, 4)));
  const float inf[] = {-kInf, 0, kInf};
  EXPECT_EQ(Max_32f(inf, 3), kInf);
  EXPECT_EQ(Min_32f(inf, 3), -kInf);

  // more than one block of lanes, extreme in the tail
  std::vector<float> v(21, 0.0f);
  v[20] = -5;
  v[13] = 4;
  EXPECT_EQ(MinIndx_32f(v.data(), 21, i), -5.0f);
  EXPECT_EQ(i, 20);
  EXPECT_EQ(MaxIndx_32f(v.data(), 21, i), 4.0f);
  EXPECT_EQ(i, 13);

  float mn = 0, mx = 0;
  int mi = 0, xi = 0;
  EXPECT_TRUE(std::isnan(Max_32f(nullptr, 0)));
  EXPECT_TRUE(std::isnan(MinIndx_32f(nullptr, 0, i)));
  EXPECT_EQ(i, -1);
  MinMaxIndx_32f(nullptr, 0, mn, mi, mx, xi);
  EXPECT_TRUE(std::isnan(mn) && std::isnan(mx));
  EXPECT_EQ(mi, -1);
  EXPECT_EQ(xi, -1);
  EXPECT_TRUE(std::isnan(Mean_32f(nullptr, 0)));
  EXPECT_EQ(Norm_L2_32f(nullptr, 0), 0.0f);
  EXPECT_EQ(DotProd_32f(nullptr, nullptr, 0), 0.0f);
  const float one = 4;
  EXPECT_TRUE(std::isnan(StdDev_32f(&one, 1)));
  const float four[] = {1, 2, 3, 4};
  EXPECT_FLOAT_EQ(StdDev_32f(four, 4), std::sqrt(5.0f / 3.0f));
}

}  // namespace
}  // namespace kalvo::prims::test
