// Complex Exp and Ln at the ends of the single range, scalar and vector forms, against mpmath
// references (tests/data/make_cplx_range.py): Exp where e^x alone overflows but its products
// with cos y and sin y do not, Ln at magnitudes beyond the single range and at subnormal ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/Kalvo.h"
#include "tests/numeric/KalvoMathTestUtil.h"

namespace kalvo {
namespace {

using testing::Units;

struct TCase {
  std::string Fn;
  TCplx Z;
  double Re, Im;
  std::string Text;
};

std::vector<TCase> Cases(const std::string& Fn) {
  std::ifstream f(std::string(KALVO_TEST_DATA) + "/cplx_range.txt");
  std::vector<TCase> cases;
  for (std::string text; std::getline(f, text);) {
    if (text.empty() || text[0] == '#') continue;
    std::istringstream s(text);
    TCase c;
    std::string re, im, bar, wre, wim;
    s >> c.Fn >> re >> im >> bar >> wre >> wim;
    if (c.Fn != Fn) continue;
    // strtof: std::stof refuses the subnormal inputs.
    c.Z = {std::strtof(re.c_str(), nullptr), std::strtof(im.c_str(), nullptr)};
    c.Re = std::strtod(wre.c_str(), nullptr);  // reads "inf" and "-inf" as well
    c.Im = std::strtod(wim.c_str(), nullptr);
    c.Text = text;
    cases.push_back(c);
  }
  return cases;
}

/// A part beyond the single range is the infinity of its sign; any other is within Tol units.
::testing::AssertionResult PartNear(float Got, double Ref, double Tol) {
  if (std::isinf(Ref) ? Got == Ref : Units(std::fabs(Got - Ref), Ref) <= Tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Got << " is not " << Ref;
}

template <class TVector>
void Check(const std::string& Fn, TCplx (*Scalar)(const TCplx&), TVector Vector, double Tol) {
  const std::vector<TCase> cases = Cases(Fn);
  ASSERT_GT(cases.size(), 20u) << Fn;
  TVec src, dst;
  src.Size(static_cast<int32_t>(cases.size()), true);
  for (size_t i = 0; i < cases.size(); ++i) src.CValues()[i] = cases[i].Z;
  Vector(dst, src);
  for (size_t i = 0; i < cases.size(); ++i) {
    const TCase& c = cases[i];
    const TCplx s = Scalar(c.Z);
    const TCplx v = dst.CValues()[i];
    EXPECT_TRUE(PartNear(s.Re, c.Re, Tol)) << "scalar Re: " << c.Text;
    EXPECT_TRUE(PartNear(s.Im, c.Im, Tol)) << "scalar Im: " << c.Text;
    EXPECT_TRUE(PartNear(v.Re, c.Re, Tol)) << "vector Re: " << c.Text;
    EXPECT_TRUE(PartNear(v.Im, c.Im, Tol)) << "vector Im: " << c.Text;
  }
}

// e^x (cos y, sin y): each part is the rounded product of two single-precision functions within
// 1 unit each: 2.5 units.
TEST(KalvoMathRange, ExpBeyondTheOverflowOfItsExponential) {
  Check("Exp", CplxExp, [](TVec& D, const TVec& S) { D.Exp(S); }, 2.5);
}

// ln|z| is formed in double and rounded once; arg z is the single-precision ArcTan2 (1 unit).
TEST(KalvoMathRange, LnOfHugeAndSubnormalMagnitudes) {
  Check("Ln", CplxLn, [](TVec& D, const TVec& S) { D.Ln(S); }, 1);
}

}  // namespace
}  // namespace kalvo
