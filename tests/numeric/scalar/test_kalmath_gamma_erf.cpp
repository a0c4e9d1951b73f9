// Special functions against scipy.special and scipy.stats.norm (tests/data/make_gamma_erf.py), then
// their poles, limits, symmetries and errors.
//
// Tolerances are in units of u = 2^-24 (one rounding to single) times a scale that says how many
// single roundings of how large a term reach the result; each family states its scale.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/KalMath.h"

namespace kalvo {
namespace {

constexpr double u = 0x1p-24;

struct TCase {
  std::vector<double> In, Out;
  std::string Text;
};

/// The fixture's lines grouped by routine name.
const std::map<std::string, std::vector<TCase>>& Fixture() {
  static const auto cases = [] {
    std::map<std::string, std::vector<TCase>> m;
    std::ifstream f(std::string(KALVO_TEST_DATA) + "/gamma_erf.txt");
    std::string line;
    while (std::getline(f, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream s(line);
      std::string name, tok;
      s >> name;
      TCase c{{}, {}, line};
      bool out = false;
      while (s >> tok) {
        if (tok == "|") out = true;
        else (out ? c.Out : c.In).push_back(std::stod(tok));
      }
      m[name].push_back(std::move(c));
    }
    return m;
  }();
  return cases;
}

const std::vector<TCase>& Cases(const std::string& Name) {
  const auto& m = Fixture();
  const auto it = m.find(Name);
  static const std::vector<TCase> none;
  EXPECT_TRUE(it != m.end()) << "no " << Name << " lines in gamma_erf.txt";
  return it == m.end() ? none : it->second;
}

TSample F(double V) { return static_cast<TSample>(V); }

// ---- Tolerance models ----

/// Relative tolerance of Gamma. Within abs(x) <= 13 the recurrence, the rational form and the
/// small series use no single-precision routine: double accuracy, allowed 64 ulps. Beyond, the
/// Stirling exponent e = (q - 1/2) ln q - q (q = abs(x)) is rounded to single before Exp (an
/// error of abs(e) u), Ln sees q rounded to single and returns a single (each error multiplied
/// by q - 1/2), and the constant sqrt2pi, the reflection sine and the final steps add a few u.
double GammaTolerance(double X) {
  const double q = std::fabs(X);
  if (q <= 13) return 0x1p-46;
  const double e = (q - 0.5) * std::log(q) - q;
  return u * (std::fabs(e) + (q - 0.5) * (1 + std::log(q)) + 8);
}

/// Size of the terms in ln gamma(z): the logarithms the recurrence subtracts (n steps up to a
/// real part of 9, each below ln(abs(z) + n + 1) + pi) and the Stirling term w ln w at the
/// shifted argument w. Each is rounded to single once or twice.
double CplxLnGammaScale(std::complex<double> Z) {
  const double n = Z.real() < 9 ? std::ceil(9 - Z.real()) : 0;
  const std::complex<double> w = Z + n;
  return n * (std::log(std::abs(Z) + n + 1) + M_PI) + std::abs(w) * (1 + std::abs(std::log(w)));
}

/// Absolute tolerance of P = IncompleteGamma(A, X). The factor e^E in front of the series (or of
/// the fraction for 1 - P) carries an absolute error of cond u in E: for A <= 13 the terms of
/// E = A Ln(X) - X - LnGamma(A) are single-precision values; above, E is formed in extended
/// precision and only its rounding for Exp remains, while the series stops once a term falls
/// below u of the sum, which leaves a tail of about sqrt(A) such terms. The error lands on the
/// smaller of P and 1 - P; the final rounding adds a few u of P.
double IncompleteGammaTolerance(double A, double X, double P) {
  if (X == 0) return 0;  // exact
  double cond;
  if (A <= 13) cond = std::fabs(A * std::log(X)) + X + std::fabs(std::lgamma(A));
  else cond = std::fabs(A * std::log(X) - X - std::lgamma(A)) + std::sqrt(A);
  return u * (4 * P + 2 * (cond + 1) * std::min(P, 1 - P));
}

/// Absolute tolerance of Erf(x) = IncompleteGamma(0.5, x^2); squaring x in single moves the
/// result by less than u abs(erf).
double ErfTolerance(double X, double E) {
  return IncompleteGammaTolerance(0.5, X * X, std::fabs(E)) + u * std::fabs(E);
}

/// Absolute tolerance of ErfInv(y) = x: the error of Erf at x (Newton stops where Erf, not the
/// exact erf, meets y), plus an extra u of y for inputs that were rounded to single before the
/// call, mapped through the slope dx/dy = (sqrt(pi)/2) e^(x^2); plus the final rounding of x.
double ErfInvTolerance(double Y, double X, double InputRounding) {
  const double slope = std::sqrt(M_PI) / 2 * std::exp(X * X);
  return slope * (2 * ErfTolerance(X, Y) + InputRounding * u) + 2 * u * std::fabs(X);
}

// ---- Against references ----

TEST(EllipticFuncsReference, GammaAndLnGamma) {
  for (const auto& c : Cases("Gamma")) {
    const double ref = c.Out[0];
    EXPECT_LE(std::fabs(Gamma(c.In[0]) - ref), GammaTolerance(c.In[0]) * std::fabs(ref)) << c.Text;
  }
  // ln gamma is a sum of single-precision logarithms (Ln of the recurrence product, Ln inside
  // Stirling's formula) and extended terms: 3 u of the larger of the result and 1. Near its
  // zeros at 1 and 2 the logarithm and the rational term cancel, hence the absolute floor.
  for (const auto& c : Cases("LnGamma")) {
    const double ref = c.Out[0];
    EXPECT_LE(std::fabs(LnGamma(c.In[0]) - ref), 3 * u * std::max(1.0, std::fabs(ref))) << c.Text;
  }
}

TEST(EllipticFuncsReference, Factorial) {
  for (const auto& c : Cases("Factorial")) {
    const int n = static_cast<int>(c.In[0]);
    const double ref = c.Out[0];
    if (n <= 30) EXPECT_EQ(Factorial(n), ref) << "table entry " << n;  // the nearest double
    else EXPECT_LE(std::fabs(Factorial(n) - ref), GammaTolerance(n + 1.0) * ref) << c.Text;
  }
}

TEST(EllipticFuncsReference, ComplexLnGammaAndGamma) {
  // Normwise: 2 u of the terms' size (each single logarithm and the final stores round once).
  for (const auto& c : Cases("CplxLnGamma")) {
    const TCplx z = {F(c.In[0]), F(c.In[1])};
    const TCplx got = CplxLnGamma(z);
    const std::complex<double> ref(c.Out[0], c.Out[1]);
    const double scale = std::abs(ref) + CplxLnGammaScale({z.Re, z.Im});
    EXPECT_LE(std::abs(std::complex<double>(got.Re, got.Im) - ref), 2 * u * scale)
        << c.Text << "  got " << got.Re << " " << got.Im;
  }
  // gamma = e^(ln gamma): the absolute error of the logarithm becomes a relative error.
  for (const auto& c : Cases("CplxGamma")) {
    const TCplx z = {F(c.In[0]), F(c.In[1])};
    const TCplx got = CplxGamma(z);
    const std::complex<double> ref(c.Out[0], c.Out[1]);
    const double scale = std::abs(std::log(ref)) + CplxLnGammaScale({z.Re, z.Im});
    EXPECT_LE(std::abs(std::complex<double>(got.Re, got.Im) - ref), u * (2 + 2 * scale) * std::abs(ref))
        << c.Text << "  got " << got.Re << " " << got.Im;
  }
}

TEST(EllipticFuncsReference, IncompleteGammaAndErf) {
  for (const auto& c : Cases("IncompleteGamma")) {
    const double a = c.In[0], x = c.In[1], ref = c.Out[0];
    EXPECT_LE(std::fabs(IncompleteGamma(F(a), F(x)) - ref), IncompleteGammaTolerance(a, x, ref)) << c.Text;
  }
  for (const auto& c : Cases("Erf")) {
    const double x = c.In[0], ref = c.Out[0];
    EXPECT_LE(std::fabs(Erf(F(x)) - ref), ErfTolerance(x, ref)) << c.Text;
  }
}

TEST(EllipticFuncsReference, ErfInvAndNormalQuantile) {
  for (const auto& c : Cases("ErfInv")) {
    const double y = c.In[0], ref = c.Out[0];
    EXPECT_LE(std::fabs(ErfInv(F(y)) - ref), ErfInvTolerance(y, ref, 0)) << c.Text;
  }
  // Mean + Sigma sqrt2 ErfInv(2P - 1): 2P - 1 is rounded to single (half a unit of 1), which the
  // slope of the quantile magnifies in the tails; sqrt2 and the final store add 2 u.
  for (const auto& c : Cases("NormalQuantile")) {
    const double p = c.In[0], mean = c.In[1], sigma = c.In[2], ref = c.Out[0];
    const double x = (ref - mean) / (sigma * M_SQRT2);
    const double tol = sigma * M_SQRT2 * ErfInvTolerance(2 * p - 1, x, 1) + 2 * u * std::fabs(ref);
    EXPECT_LE(std::fabs(NormalQuantile(F(p), F(mean), F(sigma)) - ref), tol) << c.Text;
  }
}

// ---- Poles, limits, symmetries, errors ----

bool Same(double A, double B) { return (std::isnan(A) && std::isnan(B)) || A == B; }

struct TValueCase {
  const char* What;
  double Got;
  double Want;
};

void CheckExact(const std::vector<TValueCase>& Cases) {
  for (const auto& c : Cases) EXPECT_TRUE(Same(c.Got, c.Want)) << c.What << ": got " << c.Got << ", want " << c.Want;
}

constexpr double kInf = INFINITY;
constexpr double kNaN = NAN;

TEST(EllipticFuncsEdges, GammaFamilyPolesAndLimits) {
  CheckExact({
      {"Gamma(5)", Gamma(5), 24},
      {"Gamma(0): left-hand sign", Gamma(0), -kInf},
      {"Gamma(-1)", Gamma(-1), kInf},
      {"Gamma(-2)", Gamma(-2), -kInf},
      {"Gamma(200): single exponential overflows", Gamma(200), kInf},
      {"Gamma(35.5): just past the single overflow", Gamma(35.5), kInf},
      {"Gamma(-200.5): reflection of an overflowed value", Gamma(-200.5), 0},
      {"Gamma(+INF)", Gamma(kInf), kInf},
      {"Gamma(-INF): no limit", Gamma(-kInf), kNaN},
      {"Gamma(NaN)", Gamma(kNaN), kNaN},
      {"LnGamma(1)", LnGamma(1), 0},
      {"LnGamma(2)", LnGamma(2), 0},
      {"LnGamma(0): ln abs(gamma) at a pole", LnGamma(0), kInf},
      {"LnGamma(-3)", LnGamma(-3), kInf},
      {"LnGamma(2e36): above LnGammaLimit", LnGamma(2e36), kInf},
      {"LnGamma(NaN)", LnGamma(kNaN), kNaN},
      {"Factorial(0)", Factorial(0), 1},
      {"Factorial(30): table", Factorial(30), 265252859812191058636308480000000.0},
      {"Factorial(34)", Factorial(34), kInf},
  });
  EXPECT_NEAR(Gamma(0.5), std::sqrt(M_PI), 1e-15);
  EXPECT_NEAR(Gamma(-0.5), -3.5449077018110318, 1e-14);
  EXPECT_TRUE(std::isfinite(Factorial(33)));
  EXPECT_TRUE(std::isnan(Factorial(-1)) && std::signbit(Factorial(-1)));
  // The reflection keeps ln abs(gamma) finite on both sides of the half-integer, where the sine
  // changes sign; and for arguments so small that 1/x leaves the single range.
  EXPECT_NEAR(LnGamma(-40.5), -111.02965, 1e-4);
  EXPECT_NEAR(LnGamma(-40.7), -111.5609, 1e-3);
  EXPECT_NEAR(LnGamma(1e-300), 690.77552789821368, 1e-4);
}

TEST(EllipticFuncsEdges, ComplexGamma) {
  const TCplx pole = CplxLnGamma({-2, 0});
  EXPECT_EQ(pole.Re, inf);
  EXPECT_EQ(pole.Im, inf);
  const TCplx zero = CplxGamma({0, 0});
  EXPECT_EQ(zero.Re, inf);
  EXPECT_EQ(zero.Im, inf);
  const TCplx one = CplxGamma({1, 0});
  EXPECT_NEAR(one.Re, 1, 4 * u);
  EXPECT_NEAR(one.Im, 0, 4 * u);
  const TCplx big = CplxGamma({40, 0});  // ln gamma(40) = 106.6 >= 75
  EXPECT_EQ(big.Re, inf);
  EXPECT_EQ(big.Im, inf);
  const TCplx tiny = CplxGamma({-200.5f, 0.5f});  // ln abs(gamma) near -870 < -200
  EXPECT_EQ(tiny.Re, 0);
  EXPECT_EQ(tiny.Im, 0);
  const TCplx undefined = CplxGamma({nan, 1});
  EXPECT_TRUE(std::isnan(undefined.Re));

  for (const TCplx z : {TCplx{0.5f, 0.5f}, TCplx{-3, 4}, TCplx{-1000, 1}, TCplx{-2e4f, 3}}) {
    const TCplx a = CplxLnGamma(z);
    const TCplx b = CplxLnGamma(CplxConj(z));
    EXPECT_EQ(b.Re, a.Re) << z.Re << " " << z.Im;
    EXPECT_EQ(b.Im, -a.Im) << z.Re << " " << z.Im;
    EXPECT_TRUE(std::isfinite(a.Re) && std::isfinite(a.Im)) << z.Re << " " << z.Im;
  }
  // Far below the real part where stepping up would take too long: finite, without a hang.
  const TCplx far = CplxLnGamma({-1e30f, 1});
  EXPECT_TRUE(std::isfinite(far.Re) && std::isfinite(far.Im));
  EXPECT_LT(far.Re, -6e31);
}

TEST(EllipticFuncsEdges, IncompleteGammaAndErf) {
  for (const TSample x : {0.01f, 0.5f, 1.0f, 2.0f, 4.5f, 20.0f}) {
    const double ref = -std::expm1(-double{x});
    EXPECT_NEAR(IncompleteGamma(1, x), ref, IncompleteGammaTolerance(1, x, ref)) << "1 - e^-" << x;
  }
  CheckExact({
      {"IncompleteGamma(0, 1)", IncompleteGamma(0, 1), 0},
      {"IncompleteGamma(2, 0)", IncompleteGamma(2, 0), 0},
      {"IncompleteGamma(-1, 1)", IncompleteGamma(-1, 1), 0},
      {"IncompleteGamma(1, -1)", IncompleteGamma(1, -1), 0},
      {"IncompleteGamma(NaN, 1)", IncompleteGamma(nan, 1), 0},
      {"IncompleteGamma(1, NaN)", IncompleteGamma(1, nan), 0},
      {"IncompleteGamma(3, INF)", IncompleteGamma(3, inf), 1},
      {"IncompleteGamma(INF, 5)", IncompleteGamma(inf, 5), 0},
      {"Erf(0)", Erf(0), 0},
      {"Erf(INF)", Erf(inf), 1},
      {"Erf(-INF)", Erf(-inf), -1},
      {"Erf(1e-30) = 2x/sqrt(pi)", Erf(1e-30f), F(1.1283791670955126 * F(1e-30))},
      {"Erf(NaN)", Erf(nan), kNaN},
  });
  for (const TSample x : {1e-10f, 0.3f, 1.0f, 1.7f, 3.0f, 9.0f}) EXPECT_EQ(Erf(-x), -Erf(x)) << x;
  EXPECT_NEAR(Erf(1), 0.8427008, 1e-6);
}

TEST(EllipticFuncsEdges, ErfInvAndNormalQuantile) {
  EXPECT_EQ(ErfInv(0), 0);
  EXPECT_EQ(std::bit_cast<uint32_t>(ErfInv(1)), 0x7F7FFFFDu);
  EXPECT_EQ(ErfInv(1), 3.4028231e38f);
  EXPECT_EQ(ErfInv(-1), -3.4028231e38f);
  EXPECT_TRUE(std::isnan(ErfInv(nan)));
  EXPECT_NEAR(ErfInv(Erf(0.5f)), 0.5f, 4 * u);
  for (const TSample y : {1.5f, -1.0000001f, inf}) {
    try {
      ErfInv(y);
      ADD_FAILURE() << "ErfInv(" << y << ") did not raise";
    } catch (const EKalvoException& e) {
      EXPECT_STREQ(e.what(), "abs(y) > 0");
    }
  }
  // Erf(ErfInv(y)) returns y to within the roundings of Erf.
  for (const TSample y : {-0.95f, -0.4f, 1e-6f, 0.2f, 0.7f, 0.71f, 0.9f, 0.999f})
    EXPECT_NEAR(Erf(ErfInv(y)), y, 4 * u) << y;

  CheckExact({
      {"NormalQuantile(0.5, 3, 2)", NormalQuantile(0.5f, 3, 2), 3},
      {"NormalQuantile(0, 0, 1)", NormalQuantile(0, 0, 1), -kInf},
      {"NormalQuantile(1, 0, 1)", NormalQuantile(1, 0, 1), kInf},
      {"NormalQuantile(0.5, 0, 0)", NormalQuantile(0.5f, 0, 0), kNaN},
      {"NormalQuantile(0.5, 0, -1)", NormalQuantile(0.5f, 0, -1), kNaN},
      {"NormalQuantile(-0.1, 0, 1)", NormalQuantile(-0.1f, 0, 1), kNaN},
      {"NormalQuantile(1.1, 0, 1)", NormalQuantile(1.1f, 0, 1), kNaN},
      {"NormalQuantile(NaN, 0, 1)", NormalQuantile(nan, 0, 1), kNaN},
      {"NormalQuantile(0.5, 0, NaN)", NormalQuantile(0.5f, 0, nan), kNaN},
  });
  EXPECT_NEAR(NormalQuantile(0.975f, 0, 1), 1.959964, 1e-5);
  // Symmetric about the mean.
  for (const TSample p : {0.01f, 0.2f, 0.45f})
    EXPECT_NEAR(NormalQuantile(p, 5, 2) - 5, 5 - NormalQuantile(1 - p, 5, 2), 1e-5) << p;
}

}  // namespace
}  // namespace kalvo
