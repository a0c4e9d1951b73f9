// Thresholds, filling, copying, moving, resampling, ramps and sorting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>

#include "platform/prims/Move.h"
#include "platform/prims/Threshold.h"
#include "tests/platform/PrimsTestUtil.h"

namespace kalvo::prims::test {
namespace {

// Exercises the primitives that limit, fill, copy, reorder and generate arrays. The threshold
// tests compare with stored cases from Ref and then try special values by hand, while the other
// tests use arrays small or regular enough to state the result directly. Guarded buffers show
// whether a routine writes outside its destination. Several tests reuse one array through
// successive calls, so each expectation depends on the calls before it and their order matters.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(PrimsThreshold, RealThresholdsMatchReferences) {
  {
    const Case& c = Ref("Threshold_LT_32f_I");
    auto x = c.at("a").Floats();
    // The level is stored as an array of one element, hence the [0].
    Threshold_LT_32f_I(x.data(), static_cast<int>(x.size()), c.at("level").Floats()[0]);
    ExpectUlps(x, c.at("out").Floats(), 0, "Threshold_LT_32f_I");
  }
  {
    const Case& c = Ref("Threshold_GT_32f_I");
    auto x = c.at("a").Floats();
    Threshold_GT_32f_I(x.data(), static_cast<int>(x.size()), c.at("level").Floats()[0]);
    ExpectUlps(x, c.at("out").Floats(), 0, "Threshold_GT_32f_I");
  }
  {
    const Case& c = Ref("Threshold_LTValGTVal_32f");
    const auto a = c.at("a").Floats(), lev = c.at("lev").Floats();
    Guarded<float> dst(a.size(), kGuard);
    // The four parameters are passed in the order in which the case stores them, so the stored
    // order and the signature must stay in step.
    Threshold_LTValGTVal_32f(a.data(), dst.data(), static_cast<int>(a.size()), lev[0], lev[1], lev[2], lev[3]);
    ExpectUlps(dst.values(), c.at("out").Floats(), 0, "Threshold_LTValGTVal_32f");
    EXPECT_TRUE(dst.GuardsIntact());
    // The in-place form gets its own copy and must reproduce the out-of-place result. Vector
    // equality never holds when an element is NaN, so this check relies on results without NaN.
    auto x = a;
    Threshold_LTValGTVal_32f_I(x.data(), static_cast<int>(x.size()), lev[0], lev[1], lev[2], lev[3]);
    EXPECT_EQ(x, dst.values());
  }
  {
    const Case& c = Ref("Threshold_LTInv_32f");
    auto x = c.at("a").Floats();
    std::vector<float> y(x.size());
    const float level = c.at("level").Floats()[0];
    Threshold_LTInv_32f(x.data(), y.data(), static_cast<int>(x.size()), level);
    ExpectUlps(y, c.at("out").Floats(), 0, "Threshold_LTInv_32f");
    Threshold_LTInv_32f_I(x.data(), static_cast<int>(x.size()), level);
    EXPECT_EQ(x, y);
  }
  // The two reciprocal calls only read v and write to inv. The in-place threshold changes v and
  // therefore comes last.
  float v[] = {kNaN, 0.0f, -0.0f, -3.0f};
  float inv[4];
  Threshold_LTInv_32f(v, inv, 4, 0.0f);  // level 0: the plain reciprocal
  EXPECT_TRUE(std::isnan(inv[0]));
  EXPECT_EQ(inv[1], kInf);
  EXPECT_EQ(inv[2], -kInf);
  Threshold_LTInv_32f(v, inv, 4, 0.001f);  // both zeros become +0.001
  // 0.001 has no exact float form, so its reciprocal is compared within a few ulps.
  EXPECT_FLOAT_EQ(inv[1], 1000.0f);
  EXPECT_FLOAT_EQ(inv[2], 1000.0f);
  Threshold_LT_32f_I(v, 4, 1.0f);  // NaN passes
  EXPECT_TRUE(std::isnan(v[0]));
  EXPECT_EQ(v[3], 1.0f);
}

TEST(PrimsThreshold, ComplexThresholdsKeepThePhase) {
  for (const char* name : {"Threshold_LT_32fc_I", "Threshold_GT_32fc_I"}) {
    const Case& c = Ref(name);
    auto z = c.at("a").Cplxs();
    const float level = c.at("level").Floats()[0];
    if (std::string(name) == "Threshold_LT_32fc_I")
      Threshold_LT_32fc_I(z.data(), static_cast<int>(z.size()), level);
    else
      Threshold_GT_32fc_I(z.data(), static_cast<int>(z.size()), level);
    // Complex results may differ from the reference by one ulp, whereas the real thresholds above
    // must match exactly.
    ExpectCplx(z, c.at("out").Cplxs(), 1, name);
  }
  const Case& c = Ref("Threshold_LTInv_32fc");
  auto z = c.at("a").Cplxs();
  std::vector<Cplx> r(z.size());
  const float level = c.at("level").Floats()[0];
  Threshold_LTInv_32fc(z.data(), r.data(), static_cast<int>(z.size()), level);
  ExpectCplx(r, c.at("out").Cplxs(), 1, "Threshold_LTInv_32fc");
  Threshold_LTInv_32fc_I(z.data(), static_cast<int>(z.size()), level);
  ExpectCplx(z, r, 0, "Threshold_LTInv_32fc_I");

  // In order: zero, an infinite real part, an infinite imaginary part, a NaN part, and a value
  // whose squared magnitude, 1.8e77, is far beyond the float range.
  Cplx s[] = {{0, 0}, {kInf, 0}, {0, -kInf}, {kNaN, 1}, {3e38f, 3e38f}};
  Cplx o[5];
  Threshold_LTInv_32fc(s, o, 5, 0.0f);
  EXPECT_EQ(o[0].Re, kInf);  // the reciprocal of zero
  EXPECT_EQ(o[0].Im, 0.0f);
  EXPECT_EQ(o[1].Re, 0.0f);
  // This comparison accepts a zero of either sign.
  EXPECT_EQ(o[2].Im, 0.0f);
  EXPECT_TRUE(std::isnan(o[3].Re));
  // The expected real part is Re / |z|^2, about 1.67e-39. That is a denormal float, so a result of
  // plain zero would fail too.
  EXPECT_FLOAT_EQ(o[4].Re, static_cast<float>(3e38 / 1.8e77));  // no overflow of |z|^2
  Threshold_GT_32fc_I(s, 5, 2.0f);  // infinite parts keep their direction
  EXPECT_EQ(s[1].Re, 2.0f);
  EXPECT_NEAR(s[2].Im, -2.0f, 1e-6);
  // Both parts are equal, so a magnitude cut to 2 leaves 2 / sqrt(2) = sqrt(2) in each.
  EXPECT_FLOAT_EQ(s[4].Re, std::sqrt(2.0f));
  // Only the first element is processed. It is still zero because its magnitude was below the
  // level 2 of the preceding call.
  Threshold_LT_32fc_I(s, 1, 0.5f);  // zero has no phase: it becomes (level, 0)
  EXPECT_EQ(s[0].Re, 0.5f);
  EXPECT_EQ(s[0].Im, 0.0f);
}

TEST(PrimsMove, FillCopyMoveAndFlip) {
  Guarded<float> f(5, kGuard);
  Set_32f(f.data(), 5, 2.5f);
  EXPECT_EQ(f.values(), std::vector<float>(5, 2.5f));
  // Clearing three of the five elements shows that the length is respected: the last two keep 2.5.
  Zero_32f(f.data(), 3);
  EXPECT_EQ(f.values(), (std::vector<float>{0, 0, 0, 2.5f, 2.5f}));
  EXPECT_TRUE(f.GuardsIntact());
  Guarded<Cplx> z(3, kCGuard);
  Set_32fc(z.data(), 3, {1, -1});
  Zero_32fc(z.data(), 1);
  EXPECT_EQ(z.values()[0].Re, 0.0f);
  EXPECT_EQ(z.values()[2].Im, -1.0f);
  EXPECT_TRUE(z.GuardsIntact());

  std::vector<float> a{1, 2, 3, 4, 5, 6};
  std::vector<float> b(6);
  Copy_32f(a.data(), b.data(), 6);
  EXPECT_EQ(a, b);
  // A plain forward copy would read elements it had already overwritten and give 1, 2, 1, 2, 1, 2.
  Move_32f(a.data(), a.data() + 2, 4);  // overlapping, toward higher indexes
  EXPECT_EQ(a, (std::vector<float>{1, 2, 1, 2, 3, 4}));
  // Here a copy running from the end would go wrong, giving 3, 4, 3, 4, 3, 4. The two moves
  // together need the direction chosen from the overlap.
  Move_32f(a.data() + 2, a.data(), 4);  // overlapping, toward lower indexes
  EXPECT_EQ(a, (std::vector<float>{1, 2, 3, 4, 3, 4}));
  std::vector<Cplx> c{{1, 2}, {3, 4}, {5, 6}};
  Move_32fc(c.data(), c.data() + 1, 2);
  EXPECT_EQ(c[2].Im, 4.0f);
  std::vector<Cplx> cc(3);
  Copy_32fc(c.data(), cc.data(), 3);
  EXPECT_EQ(cc[1].Re, 1.0f);
  const uint8_t bytes[] = {1, 2, 3};
  uint8_t bytesOut[3] = {};
  Copy_8u(bytes, bytesOut, 3);
  EXPECT_EQ(bytesOut[2], 3);

  // b was copied before the moves and still holds 1 to 6.
  Flip_32f(b.data(), a.data(), 6);
  EXPECT_EQ(a, (std::vector<float>{6, 5, 4, 3, 2, 1}));
  // An odd length leaves the middle element, 4, where it is; the sixth element lies outside the
  // range and stays 1.
  Flip_32f_I(a.data(), 5);
  EXPECT_EQ(a, (std::vector<float>{2, 3, 4, 5, 6, 1}));
  // With length zero, null pointers must be accepted; the test passes if the calls return.
  Copy_32f(nullptr, nullptr, 0);
  Move_32f(nullptr, nullptr, 0);
}

TEST(PrimsMove, SampleDownAndUp) {
  std::vector<Cplx> src(10);
  for (int i = 0; i < 10; ++i) src[i] = {float(i), -float(i)};
  Guarded<Cplx> down(4, kCGuard);
  // The next index would be 10, one past the source, so the count is 3.
  EXPECT_EQ(SampleDown_32fc(src.data(), 10, down.data(), 3, 1), 3);  // elements 1, 4, 7
  EXPECT_EQ(down.values()[2].Re, 7.0f);
  EXPECT_EQ(down.values()[2].Im, -7.0f);
  EXPECT_EQ(down.values()[3].Re, kCGuard.Re);  // only three written
  // Starting at 0 takes elements 0, 3, 6 and 9, which fills the buffer exactly.
  EXPECT_EQ(SampleDown_32fc(src.data(), 10, down.data(), 3, 0), 4);
  EXPECT_EQ(down.values()[3].Re, 9.0f);
  // The starting index 2 is already beyond a source of one element, so nothing is taken.
  EXPECT_EQ(SampleDown_32fc(src.data(), 1, down.data(), 3, 2), 0);
  EXPECT_TRUE(down.GuardsIntact());

  const float x[] = {1, 2, 3};
  Guarded<float> up(6, kGuard);
  EXPECT_EQ(SampleUp_32f(x, 3, up.data(), 2, 0), 6);  // (x, 0) pairs: a real array made complex
  EXPECT_EQ(up.values(), (std::vector<float>{1, 0, 2, 0, 3, 0}));
  // Values land at indexes 2 and 5. The previous call left 1 and 3 at indexes 0 and 4, so the
  // zeros expected there must be written by this call.
  EXPECT_EQ(SampleUp_32f(x, 2, up.data(), 3, 2), 6);
  EXPECT_EQ(up.values(), (std::vector<float>{0, 0, 1, 0, 0, 2}));
  EXPECT_TRUE(up.GuardsIntact());
}

TEST(PrimsMove, RampIsExactForWholeSteps) {
  std::vector<float> r(20000);
  VectorSlope_32f(r.data(), static_cast<int>(r.size()), 0.0, 1.0);
  // Each index is below 2^24 and so exact as a float, which allows strict equality; the first
  // mismatch ends the test.
  for (size_t i = 0; i < r.size(); ++i) ASSERT_EQ(r[i], float(i));
  float s[4];
  // Start and step are doubles. Adding a rounded float step again and again could drift away from
  // the nearest float.
  VectorSlope_32f(s, 4, 0.1, 0.1);  // one rounding: 0.1 + 3*0.1 = 0.4
  EXPECT_EQ(s[3], 0.4f);
  EXPECT_EQ(s[2], 0.3f);
}

TEST(PrimsMove, SortAscendPutsNaNLast) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> d(-100, 100);
  std::vector<float> v(1000);
  for (auto& x : v) x = d(rng);
  v[10] = kNaN;
  v[500] = -kInf;
  v[900] = kNaN;
  SortAscend_32f_I(v.data(), static_cast<int>(v.size()));
  EXPECT_EQ(v[0], -kInf);
  // NaN has no place in the order, so the two expected at the end are left out of this check and
  // tested separately.
  EXPECT_TRUE(std::is_sorted(v.begin(), v.end() - 2));
  EXPECT_TRUE(std::isnan(v[998]) && std::isnan(v[999]));
  // One element and an empty null array are the smallest inputs; the single value must survive
  // unchanged.
  float one = 3;
  SortAscend_32f_I(&one, 1);
  SortAscend_32f_I(nullptr, 0);
  EXPECT_EQ(one, 3.0f);
}

}  // namespace
}  // namespace kalvo::prims::test
