// Thresholds, value replacement and pseudo-random values of vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "numeric/Kalvo.h"
#include "tests/numeric/ConvertFixture.h"
#include "tests/numeric/KalvoTestUtil.h"

namespace kalvo {
namespace {

using testing::ConvertRef;
using testing::ExpectExact;
using testing::ExpectNear;
using testing::FloatsOf;
using testing::Load;
using testing::Raised;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

void FillCplx(TVec& V, std::initializer_list<TCplx> Values) {
  V.Size(static_cast<int32_t>(Values.size()), true);
  std::copy(Values.begin(), Values.end(), V.CValues());
}

TEST(KalvoThresh, RealThresholdsAgainstReference) {
  const auto& ref = ConvertRef("thresh_real");
  const float lo = ref.at("lo").Scalar(), hi = ref.at("hi").Scalar();
  TVec v, w;
  Load(v, ref.at("x"));
  ExpectExact(v.ThreshBottom(lo), ref.at("bottom"), "ThreshBottom");
  Load(v, ref.at("x"));
  ExpectExact(v.ThreshTop(hi), ref.at("top"), "ThreshTop");
  Load(v, ref.at("x"));
  ExpectExact(w.ThresholdGT_LT(v, hi, 99, lo, -99), ref.at("gtlt"), "ThresholdGT_LT(Vec)");
  ExpectExact(v.ThresholdGT_LT(hi, 99, lo, -99), ref.at("gtlt"), "ThresholdGT_LT in place");
  // A real object takes negative levels.
  TVec n;
  n.CopyFromArray(TSingleArray{-5, -1, 3});
  n.ThreshBottom(-2).ThreshTop(-1.5f);
  EXPECT_EQ(FloatsOf(n), TSingleArray({-2, -1.5f, -1.5f}));
}

TEST(KalvoThresh, ComplexThresholdsKeepThePhase) {
  const auto& ref = ConvertRef("thresh_cplx");
  const float level = ref.at("level").Scalar();
  const TCplxArray z = ref.at("z").Cplxs();
  auto scale = [&](size_t i) { return static_cast<double>(std::hypot(z[i / 2].Re, z[i / 2].Im)) + level; };
  TVec v;
  Load(v, ref.at("z"));
  // Rescaled elements carry the rounding of level/|z|: a few units of the element's magnitude.
  ExpectNear(v.ThreshBottom(level), ref.at("bottom"), 4, "ThreshBottom", scale);
  Load(v, ref.at("z"));
  ExpectNear(v.ThreshTop(level), ref.at("top"), 4, "ThreshTop", scale);
}

TEST(KalvoThresh, ThresholdRefusals) {
  TVec z, r, w;
  FillCplx(z, {{1, 1}});
  r.CopyFromArray(TSingleArray{-30, 0, 30});
  EXPECT_EQ(Raised([&] { z.ThreshBottom(-1); }).Message, "TKalvo.ThreshBottom: Complex and (Value < 0)");
  EXPECT_EQ(Raised([&] { z.ThreshBottom(kNaN); }).Message, "TKalvo.ThreshBottom: Complex and (Value < 0)");
  EXPECT_EQ(Raised([&] { z.ThreshTop(-1); }).Message, "TKalvo.ThreshTop: Complex and (Value < 0)");
  z.SetConditionCheck(false);  // checked always
  EXPECT_THROW(z.ThreshTop(-1), EKalvoInvalidArgument);
  EXPECT_EQ(FloatsOf(z), TSingleArray({1, 1}));

  EXPECT_EQ(Raised([&] { r.ThresholdGT_LT(10, 10, 20, -10); }).Message, "TKalvo.ThresholdGT_LT: LTLevel > GTLevel");
  z.SetConditionCheck(true);
  EXPECT_EQ(Raised([&] { z.ThresholdGT_LT(10, 10, -10, -10); }).Message, "TKalvo.ThresholdGT_LT: Self is Complex");
  EXPECT_EQ(Raised([&] { r.ThresholdGT_LT(r, 10, 10, -10, -10); }).Message, "TKalvo.ThresholdGT_LT: Vec = Self");
  EXPECT_EQ(Raised([&] { w.ThresholdGT_LT(z, 10, 10, -10, -10); }).Message, "TKalvo.ThresholdGT_LT: Vec is Complex");
  EXPECT_EQ(Raised([&] { w.ThresholdGT_LT(r, 10, 10, 20, -10); }).Message, "TKalvo.ThresholdGT_LT: LTLevel > GTLevel");
  EXPECT_EQ(FloatsOf(r), TSingleArray({-30, 0, 30}));
  // Clipping to [-10, 10]; without checks the crossed levels are applied as given.
  r.ThresholdGT_LT(10, 10, -10, -10);
  EXPECT_EQ(FloatsOf(r), TSingleArray({-10, 0, 10}));
  r.SetConditionCheck(false);
  r.ThresholdGT_LT(10, 10, 20, -10);
  EXPECT_EQ(FloatsOf(r), TSingleArray({-10, -10, -10}));
}

TEST(KalvoThresh, Replace) {
  TVec v;
  v.CopyFromArray(TSingleArray{kNaN, 1, kNaN, -kInf});
  v.Replace(kNaN, 0, 0);
  EXPECT_EQ(FloatsOf(v), TSingleArray({0, 1, 0, -kInf}));
  v.Replace(kInf, 7, 0);  // either sign
  EXPECT_EQ(FloatsOf(v), TSingleArray({0, 1, 0, 7}));

  v.CopyFromArray(TSingleArray{0.95f, 1.05f, 1.2f, 1, 0.89f});
  v.Replace(1, 5, 0.1f);
  EXPECT_EQ(FloatsOf(v), TSingleArray({5, 5, 1.2f, 5, 0.89f}));

  // Complex: a finite search value matches the real part with a zero imaginary part; NaN and
  // infinities match in either part; the replacement is (ReplaceValue, 0).
  TVec c;
  FillCplx(c, {{1, 0}, {1, 1}, {2, kNaN}, {kInf, 3}, {kNaN, 0}});
  c.Replace(1, 9, 0);
  EXPECT_EQ(FloatsOf(c)[0], 9.0f);
  EXPECT_EQ(FloatsOf(c)[2], 1.0f);
  c.Replace(kNaN, -1, 0);
  c.Replace(-kInf, -2, 0);
  const TSingleArray got = FloatsOf(c);
  EXPECT_EQ(got, TSingleArray({9, 0, 1, 1, -1, 0, -2, 0, -1, 0}));

  // Ranged form: only the range, with the range check.
  v.CopyFromArray(TSingleArray{1, 1, 1, 1});
  v.Replace(1, 0, 0, 1, 2);
  EXPECT_EQ(FloatsOf(v), TSingleArray({1, 0, 0, 1}));
  v.Replace(1, 0, 0, 3, -1);
  EXPECT_EQ(FloatsOf(v), TSingleArray({1, 0, 0, 0}));
  EXPECT_EQ(Raised([&] { v.Replace(1, 0, 0, 2, 3); }).Message, "Self params out of range: Index: 2, Len: 3,Length: 4");
}

// ---- Pseudo-random values ----

TEST(KalvoRandom, SeededSequencesRepeatAndContinue) {
  TVec a, b, c;
  a.Size(10);
  b.Size(10);
  c.Size(20);
  EXPECT_EQ(FloatsOf(a.RandGauss(77, 1, 2)), FloatsOf(b.RandGauss(77, 1, 2)));
  EXPECT_NE(FloatsOf(a.RandGauss(77, 1, 2)), FloatsOf(b.RandGauss(78, 1, 2)));

  // Successive calls continue one sequence per object and per distribution: two calls of ten
  // values give what one call of twenty gives, whatever other objects and the other
  // distribution of the same object draw in between.
  for (bool gauss : {true, false}) {
    auto seeded = [&](TVec& v, uint32_t seed) {
      return FloatsOf(gauss ? v.RandGauss(seed, 0, 1) : v.RandUniform(seed, -1, 1));
    };
    auto next = [&](TVec& v) { return FloatsOf(gauss ? v.RandGauss(0, 1) : v.RandUniform(-1, 1)); };
    const TSingleArray whole = seeded(c, 5);
    TSingleArray joined = seeded(a, 5);
    seeded(b, 5);
    if (gauss)
      a.RandUniform(3, 0, 1);
    else
      a.RandGauss(3, 0, 1);
    const TSingleArray second = next(a);
    joined.insert(joined.end(), second.begin(), second.end());
    EXPECT_EQ(joined, whole) << (gauss ? "RandGauss" : "RandUniform");
  }

  // A complex object fills both parts: 2·Length values of the same sequence.
  TVec z, r;
  z.Size(5, true);
  r.Size(10);
  EXPECT_EQ(FloatsOf(z.RandUniform(9, 0, 1)), FloatsOf(r.RandUniform(9, 0, 1)));
  EXPECT_EQ(FloatsOf(z.RandGauss(9, 0, 1)), FloatsOf(r.RandGauss(9, 0, 1)));
}

TEST(KalvoRandom, SeedsOfNewAndEmptyObjects) {
  TVec a, b;
  a.Size(16);
  b.Size(16);
  EXPECT_EQ(a.RandGaussSeed(), 0u);
  EXPECT_EQ(a.RandUniformSeed(), 0u);
  // A new object seeds itself once and then continues its sequence: its state after the first
  // call, given to another object, yields what it yields next.
  a.RandGauss();
  const uint32_t state = a.RandGaussSeed();
  EXPECT_NE(state, 0u);
  EXPECT_EQ(a.RandUniformSeed(), 0u);
  EXPECT_EQ(FloatsOf(a.RandGauss()), FloatsOf(b.RandGauss(state, 0, 1)));
  // Reset and Assign leave the seeds alone.
  const uint32_t before = a.RandGaussSeed();
  TVec other;
  a.Assign(&other);
  a.Reset();
  EXPECT_EQ(a.RandGaussSeed(), before);

  // Empty objects: nothing happens, not even the check of the seed.
  TVec e;
  EXPECT_NO_THROW(e.RandUniform(0, -1, 1));
  EXPECT_NO_THROW(e.RandGauss(0, 0, 1));
  e.RandUniform();
  EXPECT_EQ(e.RandUniformSeed(), 0u);
  EXPECT_EQ(e.Length(), 0);

  TVec v;
  v.CopyFromArray(TSingleArray{1, 2});
  v.SetConditionCheck(false);  // checked always
  for (auto call : {+[](TVec& x) { x.RandUniform(0, -1, 1); }, +[](TVec& x) { x.RandGauss(0, 0, 1); }}) {
    const auto r = Raised([&] { call(v); });
    EXPECT_EQ(r.Message, "Seed = 0");
    EXPECT_TRUE(r.Type && *r.Type == typeid(EKalvoException));
  }
  EXPECT_EQ(FloatsOf(v), TSingleArray({1, 2}));
}

/// Mean, variance, and the third and fourth standardised moments, in double precision.
struct TMoments {
  double Mean = 0, Var = 0, Skew = 0, Kurt = 0, Min = INFINITY, Max = -INFINITY;
};
TMoments MomentsOf(const TSingleArray& X) {
  TMoments m;
  for (float x : X) {
    m.Mean += x;
    m.Min = std::min<double>(m.Min, x);
    m.Max = std::max<double>(m.Max, x);
  }
  m.Mean /= X.size();
  double m2 = 0, m3 = 0, m4 = 0;
  for (float x : X) {
    const double d = x - m.Mean;
    m2 += d * d;
    m3 += d * d * d;
    m4 += d * d * d * d;
  }
  m2 /= X.size();
  m.Var = m2;
  m.Skew = m3 / X.size() / std::pow(m2, 1.5);
  m.Kurt = m4 / X.size() / (m2 * m2);
  return m;
}

// Bounds are five standard errors of each estimate for N values (the seeds are fixed, so the
// test is deterministic; the bounds say the generator has the right distribution).
TEST(KalvoRandom, DistributionMoments) {
  constexpr int32_t N = 200000;
  const double n = N;
  TVec v;
  v.Size(N / 2, true);  // complex: both parts are drawn

  v.RandUniform(12345, -3, 5);
  TMoments u = MomentsOf(FloatsOf(v));
  const double var = 64.0 / 12;
  EXPECT_NEAR(u.Mean, 1, 5 * std::sqrt(var / n));
  EXPECT_NEAR(u.Var, var, 5 * std::sqrt((4096.0 / 80 - var * var) / n));
  EXPECT_NEAR(u.Skew, 0, 5 * std::sqrt(2.06 / n));  // sample skewness of a uniform: variance 2.06/n
  EXPECT_GE(u.Min, -3.0);
  EXPECT_LT(u.Max, 5.0);
  // Equal shares in ten bins.
  std::vector<int> bins(10);
  for (float x : FloatsOf(v)) ++bins[std::min(9, static_cast<int>((x + 3) / 0.8f))];
  for (int b : bins) EXPECT_NEAR(b / n, 0.1, 5 * std::sqrt(0.09 / n));

  v.RandGauss(54321, 2, 3);
  const TSingleArray g = FloatsOf(v);
  TMoments m = MomentsOf(g);
  EXPECT_NEAR(m.Mean, 2, 5 * 3 / std::sqrt(n));
  EXPECT_NEAR(m.Var, 9, 5 * std::sqrt(2 * 81 / n));
  EXPECT_NEAR(m.Skew, 0, 5 * std::sqrt(6 / n));
  EXPECT_NEAR(m.Kurt, 3, 5 * std::sqrt(24 / n));
  double inside = 0;
  for (float x : g) inside += std::fabs(x - 2) < 3;
  EXPECT_NEAR(inside / n, 0.682689, 5 * std::sqrt(0.6827 * 0.3173 / n));
  // Neighbouring values are independent (the pairs of one draw too).
  double lag = 0;
  for (size_t i = 1; i < g.size(); ++i) lag += (g[i] - m.Mean) * (g[i - 1] - m.Mean);
  EXPECT_NEAR(lag / (n - 1) / m.Var, 0, 5 / std::sqrt(n));

  // The default forms: standard normal and uniform in [-1, 1).
  TVec d;
  d.Size(N);
  m = MomentsOf(FloatsOf(d.RandGauss()));
  EXPECT_NEAR(m.Mean, 0, 5 / std::sqrt(n));
  EXPECT_NEAR(m.Var, 1, 5 * std::sqrt(2 / n));
  u = MomentsOf(FloatsOf(d.RandUniform()));
  EXPECT_NEAR(u.Mean, 0, 5 * std::sqrt(1 / 3.0 / n));
  EXPECT_GE(u.Min, -1.0);
  EXPECT_LT(u.Max, 1.0);
}

}  // namespace
}  // namespace kalvo
