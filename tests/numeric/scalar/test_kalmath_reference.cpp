// Scalar routines against references computed with mpmath (tests/data/make_kalmath.py).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/KalMath.h"

namespace kalvo {
namespace {

struct TRefLine {
  std::string Sig, Name;
  std::vector<double> In, Out;
  std::string Text;
};

std::vector<TRefLine> LoadReferences() {
  std::ifstream f(std::string(KALVO_TEST_DATA) + "/kalmath.txt");
  std::vector<TRefLine> lines;
  std::string text;
  while (std::getline(f, text)) {
    if (text.empty() || text[0] == '#') continue;
    std::istringstream s(text);
    TRefLine l;
    l.Text = text;
    s >> l.Sig >> l.Name;
    std::vector<double>* dst = &l.In;
    std::string tok;
    while (s >> tok) {
      if (tok == "|") dst = &l.Out;
      else dst->push_back(std::stod(tok));
    }
    lines.push_back(std::move(l));
  }
  return lines;
}

const std::vector<TRefLine>& References() {
  static const std::vector<TRefLine> lines = LoadReferences();
  return lines;
}

// Errors are counted in units of 2^-24 abs(reference) (at least 2^-150, half the smallest
// denormal step): a correctly rounded single result is within 1 of these units.
double Units(double Err, double Ref) { return Err / std::max(std::fabs(Ref) * 0x1p-24, 0x1p-150); }

TSample F(double V) { return static_cast<TSample>(V); }
TCplx C(double Re, double Im) { return {F(Re), F(Im)}; }

// Tolerances in the units above. Routines that compute in extended precision and round once are
// allowed 1 unit (correct rounding, plus the double rounding from 64 to 24 bits).
constexpr double kOnce = 1.01;
// Complex results are measured normwise; each part is rounded once, which stays within 1 unit
// of the modulus, and the extended intermediates add far less.
constexpr double kCplx = 1.01;

const std::map<std::string, TSample (*)(TSample)>& Real1() {
  static const std::map<std::string, TSample (*)(TSample)> m = {
      {"Sin", Sin}, {"Cos", Cos}, {"Tan", Tan}, {"Sec", Sec}, {"Csc", Csc}, {"Cot", Cot},
      {"ArcSin", ArcSin}, {"ArcCos", ArcCos}, {"ArcTan", ArcTan}, {"ArcCot", ArcCot},
      {"ArcSec", ArcSec}, {"ArcCsc", ArcCsc}, {"Ln", Ln}, {"Log2", Log2}, {"Log10", Log10},
      {"Exp", Exp}, {"Exp2", Exp2}, {"Exp10", Exp10}, {"Sinh", Sinh}, {"Cosh", Cosh},
      {"Tanh", Tanh}, {"Coth", Coth}, {"Sech", Sech}, {"Csch", Csch}, {"ArcSinh", ArcSinh},
      {"ArcCosh", ArcCosh}, {"ArcTanh", ArcTanh}, {"ArcCoth", ArcCoth}, {"ArcSech", ArcSech},
      {"ArcCsch", ArcCsch}, {"FixAngle", FixAngle}};
  return m;
}

const std::map<std::string, TSample (*)(TSample, TSample)>& Real2() {
  static const std::map<std::string, TSample (*)(TSample, TSample)> m = {
      {"ArcTan2", ArcTan2}, {"Pythag", Pythag}, {"Power", Power}, {"LogN", LogN}, {"Rem", Rem}};
  return m;
}

const std::map<std::string, TCplx (*)(const TCplx&)>& Cplx1() {
  static const std::map<std::string, TCplx (*)(const TCplx&)> m = {
      {"CplxInv", CplxInv}, {"CplxSqr", CplxSqr}, {"CplxLn", CplxLn}, {"CplxLog2", CplxLog2},
      {"CplxLog10", CplxLog10}, {"CplxExp", CplxExp}, {"CplxExp2", CplxExp2},
      {"CplxExp10", CplxExp10}, {"CplxSqrt", CplxSqrt}, {"CplxSin", CplxSin}, {"CplxCos", CplxCos},
      {"CplxTan", CplxTan}, {"CplxCot", CplxCot}, {"CplxSinh", CplxSinh}, {"CplxCosh", CplxCosh},
      {"CplxTanh", CplxTanh}, {"CplxCoth", CplxCoth}, {"CplxSech", CplxSech},
      {"CplxCsch", CplxCsch}, {"CplxArcSin", CplxArcSin}, {"CplxArcCos", CplxArcCos},
      {"CplxArcTan", CplxArcTan}, {"CplxArcCot", CplxArcCot}, {"CplxArcSec", CplxArcSec},
      {"CplxArcCsc", CplxArcCsc}, {"CplxArcSinh", CplxArcSinh}, {"CplxArcCosh", CplxArcCosh},
      {"CplxArcTanh", CplxArcTanh}, {"CplxArcCoth", CplxArcCoth}, {"CplxArcSech", CplxArcSech},
      {"CplxArcCsch", CplxArcCsch}};
  return m;
}

TCplx EvalCplx(const TRefLine& l) {
  const auto& in = l.In;
  if (l.Sig == "c1") return Cplx1().at(l.Name)(C(in[0], in[1]));
  if (l.Sig == "c2") {
    const TCplx a = C(in[0], in[1]), b = C(in[2], in[3]);
    if (l.Name == "CplxMul") return CplxMul(a, b);
    if (l.Name == "CplxDiv") return CplxDiv(a, b);
    if (l.Name == "CplxPythag") return CplxPythag(a, b);
    if (l.Name == "CplxPower") return CplxPower(a, b);
    if (l.Name == "CplxLogN") return CplxLogN(a, b);
  }
  if (l.Sig == "rc") {
    if (l.Name == "CplxPower") return CplxPower(F(in[0]), C(in[1], in[2]));
    if (l.Name == "CplxLogN") return CplxLogN(F(in[0]), C(in[1], in[2]));
  }
  if (l.Sig == "cr") {
    if (l.Name == "CplxPower") return CplxPower(C(in[0], in[1]), F(in[2]));
    if (l.Name == "CplxLogN") return CplxLogN(C(in[0], in[1]), F(in[2]));
  }
  if (l.Sig == "ci") return CplxIntPower(C(in[0], in[1]), static_cast<int32_t>(in[2]));
  if (l.Sig == "cii")
    return CplxRoot(C(in[0], in[1]), static_cast<int32_t>(in[2]), static_cast<int32_t>(in[3]));
  ADD_FAILURE() << "unknown reference line: " << l.Text;
  return cnan;
}

// Complex routines whose result passes through more than one single-precision rounding.
double CplxTolerance(const std::string& Name) {
  // CplxRoot multiplies the single result of Power by the cosine and sine of the angle: two
  // roundings. CplxPower of two complex values exponentiates a product rounded to single; the
  // reference rounds it the same way, the exponential and the final store add up to 2 units.
  if (Name == "CplxRoot" || Name == "CplxPower") return 2.02;
  return kCplx;
}

TEST(KalMathReference, Constants) {
  const std::map<std::string, TSample> consts = {
      {"pi", pi}, {"ln2", ln2}, {"ln10", ln10}, {"lnpi", lnpi}, {"invln2", invln2},
      {"invln10", invln10}, {"twopi", twopi}, {"invtwopi", invtwopi}, {"pidiv2", pidiv2},
      {"sqrtpi", sqrtpi}, {"sqrt2pi", sqrt2pi}, {"invsqrt2pi", invsqrt2pi},
      {"lnsqrt2pi", lnsqrt2pi}, {"ln2pidiv2", ln2pidiv2}, {"sqrt2", sqrt2},
      {"sqrt2div2", sqrt2div2}, {"gold", gold}, {"cgold", cgold}, {"pi180", pi180},
      {"invpi180", invpi180}, {"SampleEps", SampleEps}, {"SampleMinPositive", SampleMinPositive},
      {"FactorialLimit", FactorialLimit}, {"LnGammaLimit", LnGammaLimit},
      {"HyperbolicLimit", HyperbolicLimit}};
  size_t seen = 0;
  for (const auto& l : References()) {
    if (l.Sig != "const") continue;
    ++seen;
    // The constant's name is the second token, its value the first number.
    std::istringstream s(l.Text);
    std::string kind, name;
    double v;
    s >> kind >> name >> v;
    ASSERT_TRUE(consts.count(name)) << name;
    EXPECT_EQ(consts.at(name), F(v)) << name;
  }
  EXPECT_EQ(seen, consts.size());
  EXPECT_TRUE(std::isnan(nan) && !std::signbit(nan));
  EXPECT_TRUE(std::isinf(inf) && inf > 0);
  EXPECT_TRUE(std::isnan(cnan.Re) && std::isnan(cnan.Im));
  EXPECT_EQ(cinf.Re, inf);
  EXPECT_EQ(cinf.Im, inf);
}

TEST(KalMathReference, FactorialAndPrimeTables) {
  int facts = 0;
  for (const auto& l : References()) {
    if (l.Sig == "fact") {
      std::istringstream s(l.Text);
      std::string kind;
      int n;
      double v;
      s >> kind >> n >> v;
      EXPECT_EQ(FactorialTable[n], v) << n << "!";
      ++facts;
    } else if (l.Sig == "primes") {
      std::istringstream s(l.Text);
      std::string kind;
      s >> kind;
      TIntegerArray expected;
      int32_t p;
      while (s >> p) expected.push_back(p);
      ASSERT_EQ(expected.size(), 1000u);
      EXPECT_EQ(PrimeTable, expected);
    }
  }
  EXPECT_EQ(facts, 31);
  EXPECT_EQ(PrimeTable.back(), 7919);
}

TEST(KalMathReference, RealFunctions) {
  int checked = 0;
  for (const auto& l : References()) {
    TSample got;
    if (l.Sig == "r1") got = Real1().at(l.Name)(F(l.In[0]));
    else if (l.Sig == "r2") got = Real2().at(l.Name)(F(l.In[0]), F(l.In[1]));
    else if (l.Sig == "ri") got = IntPower(F(l.In[0]), static_cast<int32_t>(l.In[1]));
    else continue;
    ++checked;
    const double ref = l.Out[0];
    EXPECT_LE(Units(std::fabs(got - ref), ref), kOnce) << l.Text << "  got " << got;
  }
  EXPECT_GT(checked, 300);
}

TEST(KalMathReference, ComplexFunctions) {
  int checked = 0;
  for (const auto& l : References()) {
    if (l.Sig != "c1" && l.Sig != "c2" && l.Sig != "rc" && l.Sig != "cr" && l.Sig != "ci" &&
        l.Sig != "cii")
      continue;
    ++checked;
    const TCplx got = EvalCplx(l);
    const std::complex<double> ref(l.Out[0], l.Out[1]);
    const double err = std::abs(std::complex<double>(got.Re, got.Im) - ref);
    EXPECT_LE(Units(err, std::abs(ref)), CplxTolerance(l.Name))
        << l.Text << "  got " << got.Re << " " << got.Im;
  }
  EXPECT_GT(checked, 300);
}

}  // namespace
}  // namespace kalvo
