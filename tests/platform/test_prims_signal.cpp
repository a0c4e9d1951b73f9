// Convolution, correlation, windows and random values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/prims/Correlation.h"
#include "platform/prims/Random.h"
#include "platform/prims/Window.h"
#include "tests/platform/PrimsTestUtil.h"

namespace kalvo::prims::test {
namespace {

// Direct double-precision sums, one rounding: one step from NumPy's double results at most.
TEST(PrimsCorrelation, ConvolutionAndAutocorrelationMatchReferences) {
  const Case& cv = Ref("Conv_32f");
  const auto x = cv.at("a").Floats(), h = cv.at("b").Floats();
  // A full convolution has one output for each overlap position, so sizes p and q give p + q - 1
  // values. The guarded buffer has exactly that length, and a write past the last output shows up
  // in GuardsIntact.
  Guarded<float> conv(x.size() + h.size() - 1, kGuard);
  Conv_32f(x.data(), static_cast<int>(x.size()), h.data(), static_cast<int>(h.size()), conv.data());
  ExpectUlps(conv.values(), cv.at("out").Floats(), 1, "Conv_32f");
  EXPECT_TRUE(conv.GuardsIntact());
  Conv_32f(h.data(), static_cast<int>(h.size()), x.data(), static_cast<int>(x.size()), conv.data());  // commutes
  ExpectUlps(conv.values(), cv.at("out").Floats(), 1, "Conv_32f swapped");
  // Small enough to follow by hand: the sums are 1, 2 + 1 = 3, 3 + 2 = 5 and 3. They are small
  // integers, which floats hold exactly, so plain equality is right here.
  const float a[] = {1, 2, 3}, b[] = {1, 1};
  float c[4];
  Conv_32f(a, 3, b, 2, c);
  EXPECT_EQ(std::vector<float>(c, c + 4), (std::vector<float>{1, 3, 5, 3}));

  using RealAuto = void (*)(const float*, int, float*, int);
  using CplxAuto = void (*)(const Cplx*, int, Cplx*, int);
  // The string is both the key of the reference case and the label in failure messages, so it has
  // to match the fixture name letter for letter.
  const std::pair<const char*, RealAuto> real[] = {
      {"AutoCorr_32f", AutoCorr_32f}, {"AutoCorr_NormA_32f", AutoCorr_NormA_32f}, {"AutoCorr_NormB_32f", AutoCorr_NormB_32f}};
  const std::pair<const char*, CplxAuto> cplx[] = {{"AutoCorr_32fc", AutoCorr_32fc},
                                                   {"AutoCorr_NormA_32fc", AutoCorr_NormA_32fc},
                                                   {"AutoCorr_NormB_32fc", AutoCorr_NormB_32fc}};
  for (auto [name, fn] : real) {
    const auto s = Ref(name).at("a").Floats();
    const int n = static_cast<int>(s.size());
    // Three lags more than there are samples: at lags n to n + 2 the shifted signal no longer
    // overlaps itself, so the sum has no terms.
    Guarded<float> r(n + 3, kGuard);
    fn(s.data(), n, r.data(), n + 3);  // lags past the end are 0
    auto got = r.values();
    EXPECT_EQ(got[n], 0.0f);
    EXPECT_EQ(got[n + 2], 0.0f);
    // The reference holds n lags, so the zero tail is cut off before the comparison. The checks of
    // got[n] and got[n + 2] must come first, while those elements still exist.
    got.resize(n);
    ExpectUlps(got, Ref(name).at("out").Floats(), 1, name);
    EXPECT_TRUE(r.GuardsIntact());
  }
  for (auto [name, fn] : cplx) {
    const auto s = Ref(name).at("a").Cplxs();
    std::vector<Cplx> r(s.size());
    fn(s.data(), static_cast<int>(s.size()), r.data(), static_cast<int>(s.size()));
    ExpectCplx(r, Ref(name).at("out").Cplxs(), 1, name);
    EXPECT_EQ(r[0].Im, 0.0f);  // lag 0 is the energy, real
  }
}

TEST(PrimsCorrelation, CrossCorrelationOverAnyLagRange) {
  const Case& c = Ref("CrossCorr_32f");
  // The reference starts at lag -(nv - 1), so lag L sits at full[L + nv - 1]. The last argument of
  // CrossCorr_32f is the lag of the first output, and the length before it says how many
  // consecutive lags follow.
  const auto a = c.at("a").Floats(), v = c.at("b").Floats(), full = c.at("out").Floats();
  const int na = static_cast<int>(a.size()), nv = static_cast<int>(v.size());
  // every lag from -(nv-1) to na-1, then a window that reaches beyond on both sides
  std::vector<float> r(full.size());
  CrossCorr_32f(a.data(), na, v.data(), nv, r.data(), static_cast<int>(r.size()), -(nv - 1));
  ExpectUlps(r, full, 1, "CrossCorr_32f");
  // Six extra places, three on each side. Starting three lags early puts the first real lag at
  // index 3, so trimming three values from both ends must give the full reference again.
  std::vector<float> wide(full.size() + 6);
  CrossCorr_32f(a.data(), na, v.data(), nv, wide.data(), static_cast<int>(wide.size()), -(nv - 1) - 3);
  EXPECT_EQ(wide[0], 0.0f);
  EXPECT_EQ(wide[2], 0.0f);
  EXPECT_EQ(wide.back(), 0.0f);
  ExpectUlps(std::vector<float>(wide.begin() + 3, wide.end() - 3), full, 1, "CrossCorr_32f wide");
  std::vector<float> part(4);
  CrossCorr_32f(a.data(), na, v.data(), nv, part.data(), 4, 2);  // lags 2..5
  // Lag 2 is at index nv - 1 + 2, and the end iterator stands one past lag 5, at nv - 1 + 6. The
  // slice is valid only while the fixture's first signal has at least six samples.
  ExpectUlps(part, std::vector<float>(full.begin() + nv - 1 + 2, full.begin() + nv - 1 + 6), 1, "lags 2..5");

  const Case& cc = Ref("CrossCorr_32fc");
  const auto ca = cc.at("a").Cplxs(), cv = cc.at("b").Cplxs();
  std::vector<Cplx> rc(cc.at("out").Cplxs().size());
  CrossCorr_32fc(ca.data(), static_cast<int>(ca.size()), cv.data(), static_cast<int>(cv.size()), rc.data(),
                 static_cast<int>(rc.size()), -(static_cast<int>(cv.size()) - 1));
  ExpectCplx(rc, cc.at("out").Cplxs(), 1, "CrossCorr_32fc");
}

TEST(PrimsWindow, WindowsMatchReferencesAndAreSymmetric) {
  using RealWin = void (*)(float*, int);
  using CplxWin = void (*)(Cplx*, int);
  // The name and the length together form the reference key, for example "WinHann 64". The
  // Blackman windows take a third argument, so lambdas without captures fix it and still convert
  // to the two-argument function pointers.
  const struct {
    const char* Name;
    RealWin Real;
    CplxWin Complex;
  } windows[] = {{"WinHann", WinHann_32f_I, WinHann_32fc_I},
                 {"WinHamming", WinHamming_32f_I, WinHamming_32fc_I},
                 {"WinBartlett", WinBartlett_32f_I, WinBartlett_32fc_I},
                 {"WinBlackman", [](float* x, int n) { WinBlackman_32f_I(x, n, -0.16f); },
                  [](Cplx* x, int n) { WinBlackman_32fc_I(x, n, -0.16f); }},
                 {"WinBlackman-0.25", [](float* x, int n) { WinBlackman_32f_I(x, n, -0.25f); },
                  [](Cplx* x, int n) { WinBlackman_32fc_I(x, n, -0.25f); }}};
  for (const auto& w : windows)
    for (int n : {5, 64, 301}) {
      const std::string name = std::string(w.Name) + " " + std::to_string(n);
      const auto want = Ref(name).at("out").Floats();
      Guarded<float> x(n, kGuard);
      // The windows scale the data in place, so starting from ones leaves the coefficients
      // themselves in the buffer.
      std::fill(x.data(), x.data() + n, 1.0f);
      w.Real(x.data(), n);
      EXPECT_TRUE(x.GuardsIntact()) << name;
      const auto got = x.values();
      for (int i = 0; i < n; ++i) {
        // single-precision sines inside: a few steps, or a few steps of the peak near the zeros
        if (UlpSteps(got[i], want[i]) > 3) {
          // The absolute limit applies only when the step count is exceeded. Near a zero of the
          // window a float step is tiny, so a harmless error spans many steps; 3e-7 is about five
          // steps just below the peak of 1.
          EXPECT_NEAR(got[i], want[i], 3e-7) << name << " [" << i << "]";
        }
        // Exact equality on purpose: both halves have to yield the same float, not just close
        // ones.
        EXPECT_EQ(got[i], got[n - 1 - i]) << name << " symmetry at " << i;
      }
      // Different parts show that both are scaled by the same real coefficient. Multiplying a
      // float by -2 only changes its sign and exponent, so the results can be compared with the
      // real window without a tolerance.
      std::vector<Cplx> z(n, Cplx{1.0f, -2.0f});
      w.Complex(z.data(), n);
      for (int i = 0; i < n; ++i) {
        EXPECT_EQ(z[i].Re, got[i]) << name;
        EXPECT_EQ(z[i].Im, -2 * got[i]) << name;
      }
    }
  float one[2] = {3, 3};
  WinHann_32f_I(one, 1);  // fewer than two points: untouched
  EXPECT_EQ(one[0], 3.0f);
  WinHann_32f_I(one, 2);  // two points: both ends of the window, zero
  EXPECT_EQ(one[1], 0.0f);
}

TEST(PrimsWindow, HannKeepsRelativeAccuracyNearTheEnds) {
  const int n = 4096;
  std::vector<float> w(n, 1.0f);
  WinHann_32f_I(w.data(), n);
  for (int i : {1, 2, 3, 100}) {
    // At i = 1 the window is about 5.9e-7, and the cosine is only some twenty float steps below 1.
    // The reference is therefore formed in double, where the subtraction still leaves plenty of
    // digits.
    const double exact = 0.5 - 0.5 * std::cos(2 * M_PI * i / (n - 1));
    EXPECT_LE(UlpError(w[i], exact), 4.0) << i;  // 1 - cos would lose most digits here
  }
}

TEST(PrimsRandom, SequencesContinueAndRepeatBySeed) {
  // The seed is passed by reference and carries the generator's position. Drawing 20 and then 44
  // values must give the same 64 values as one call, and leave the same seed behind.
  uint32_t s1 = 12345, s2 = 12345;
  std::vector<float> whole(64), part(64);
  RandUniform_Direct_32f(whole.data(), 64, -1, 1, s1);
  RandUniform_Direct_32f(part.data(), 20, -1, 1, s2);
  RandUniform_Direct_32f(part.data() + 20, 44, -1, 1, s2);
  EXPECT_EQ(whole, part);
  EXPECT_EQ(s1, s2);
  // If the seed did not move, the next call would repeat the same values.
  EXPECT_NE(s1, 12345u);

  uint32_t g1 = 99, g2 = 99;
  RandGauss_Direct_32f(whole.data(), 64, 0, 1, g1);
  RandGauss_Direct_32f(part.data(), 32, 0, 1, g2);
  RandGauss_Direct_32f(part.data() + 32, 32, 0, 1, g2);
  EXPECT_EQ(whole, part);

  uint32_t other = 100;
  RandGauss_Direct_32f(part.data(), 64, 0, 1, other);
  EXPECT_NE(whole, part);
  // A length of zero accepts a null pointer and must not advance the seed, so an empty block does
  // not disturb the sequence.
  uint32_t untouched = 7;
  RandGauss_Direct_32f(nullptr, 0, 0, 1, untouched);
  EXPECT_EQ(untouched, 7u);
}

// Moments within five standard errors; neighbouring seeds give uncorrelated sequences.
TEST(PrimsRandom, DistributionsHaveTheirMoments) {
  // 2^18 samples make se below exactly 1/512, so five standard errors are about 0.0098 times the
  // spread of the measured quantity.
  const int n = 1 << 18;
  std::vector<float> u(n), g(n), g2(n);
  uint32_t su = 1, sg = 1, sg2 = 2;
  RandUniform_Direct_32f(u.data(), n, 2.0f, 6.0f, su);
  RandGauss_Direct_32f(g.data(), n, 10.0f, 3.0f, sg);
  RandGauss_Direct_32f(g2.data(), n, 0.0f, 1.0f, sg2);
  double mu = 0, vu = 0, mg = 0, vg = 0, m4 = 0, within = 0, cross = 0;
  for (int i = 0; i < n; ++i) {
    // The upper bound is exclusive. ASSERT leaves the test at the first bad value instead of
    // reporting up to 262144 of them.
    ASSERT_TRUE(u[i] >= 2.0f && u[i] < 6.0f) << u[i];
    mu += u[i];
    mg += g[i];
  }
  mu /= n;
  mg /= n;
  for (int i = 0; i < n; ++i) {
    vu += (u[i] - mu) * (u[i] - mu);
    // The Gaussian is normalised with its nominal mean and deviation, not the measured ones, so an
    // error in either also shows in vg and m4.
    const double z = (g[i] - 10.0) / 3.0;
    vg += z * z;
    m4 += z * z * z * z;
    within += std::fabs(z) < 1;
    cross += z * g2[i];
  }
  vu /= n;
  vg /= n;
  m4 /= n;
  const double se = 1 / std::sqrt(double(n));
  // A uniform value on [2, 6) has mean 4 and variance (6 - 2)^2 / 12 = 16 / 12. The next limit
  // uses 1.33 for the spread of the squared deviations, which is really about 1.19, so it is
  // slightly wider than five errors.
  EXPECT_NEAR(mu, 4.0, 5 * se * std::sqrt(16.0 / 12));
  EXPECT_NEAR(vu, 16.0 / 12, 5 * se * 16.0 / 12);
  EXPECT_NEAR(mg, 10.0, 5 * se * 3);
  // For a standard normal z the variance of z^2 is 3 - 1 = 2, and that of z^4 is 105 - 9 = 96,
  // hence the two square roots.
  EXPECT_NEAR(vg, 1.0, 5 * se * std::sqrt(2.0));
  EXPECT_NEAR(m4, 3.0, 5 * se * std::sqrt(96.0));
  // The share within one deviation is a yes-or-no count with p = 0.683, whose spread is sqrt(p(1 -
  // p)), about 0.47.
  EXPECT_NEAR(within / n, 0.682689, 5 * se * 0.47);
  // The product of two independent standard normals has mean 0 and variance 1, so its average
  // should stay within five plain standard errors.
  EXPECT_NEAR(cross / n, 0.0, 5 * se);
}

}  // namespace
}  // namespace kalvo::prims::test
