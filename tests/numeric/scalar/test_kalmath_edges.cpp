// Special values, branch cuts and integer edge cases of the scalar routines: exact results.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "numeric/KalMath.h"

namespace kalvo {
namespace {

// NaN compares unequal to itself, so an expected NaN has to be checked through Same or std::isnan.
// EXPECT_EQ against this constant would fail even for a correct result.
constexpr TSample kNaN = nan;
// Infinities do compare equal under ==, but only with the same sign, so Same tells kInf from -kInf
// and the tables below check the side of a pole as well.
constexpr TSample kInf = inf;

// Same value: both NaN, or equal (0 equals -0).
bool Same(TSample A, TSample B) { return (std::isnan(A) && std::isnan(B)) || A == B; }

// One row of a table. Got already holds the result: each routine runs while the table is being
// built, so an exception in one row ends the test before any row is compared.
struct TRealCase {
  const char* What;
  TSample Got;
  TSample Want;
};

// Got and Want are compared part by part, so a row also fixes which part holds a NaN or an
// infinity.
struct TCplxCase {
  const char* What;
  TCplx Got;
  TCplx Want;
};

// Compares without tolerance, so Want must be the exact single-precision result. Because 0 equals
// -0 in Same, a zero of the wrong sign passes. EXPECT_TRUE lets the loop go on, and What
// identifies each failing row.
void CheckReal(const std::vector<TRealCase>& Cases) {
  for (const auto& c : Cases) EXPECT_TRUE(Same(c.Got, c.Want)) << c.What << ": got " << c.Got << ", want " << c.Want;
}

// Stricter than the library's CplxEqual: a NaN in Re is matched only by a NaN in Re, whereas
// CplxEqual accepts NaN parts in different places.
void CheckCplx(const std::vector<TCplxCase>& Cases) {
  for (const auto& c : Cases)
    EXPECT_TRUE(Same(c.Got.Re, c.Want.Re) && Same(c.Got.Im, c.Want.Im))
        << c.What << ": got (" << c.Got.Re << ", " << c.Got.Im << "), want (" << c.Want.Re << ", "
        << c.Want.Im << ")";
}

// Power takes no negative base, not even with a whole exponent, so Power(-8, 2) is NaN while
// IntPower(-2, 3) is -8. INT32_MIN is a special exponent because its negation does not fit in 32
// bits.
TEST(KalMathEdges, PowersAndRemainders) {
  // Rem takes the sign of the dividend: -7 - 2·(-3) = -1 and 7 - (-2)·(-3) = 1. FixAngle removes
  // whole turns only, so 3.5 stays although it exceeds pi, while 7 becomes about 0.717. Squaring
  // 1e30 gives 1e60, far above the single limit of about 3.4e38, yet Pythag must return about
  // 1.414e30.
  CheckReal({
      {"Power(0, 0)", Power(0, 0), 1},
      {"Power(0, 2)", Power(0, 2), 0},
      {"Power(0, -1)", Power(0, -1), kInf},
      {"Power(-8, 1/3)", Power(-8, 1.0f / 3), kNaN},
      {"Power(-8, 2): any negative base", Power(-8, 2), kNaN},
      {"Power(NaN, 0)", Power(kNaN, 0), 1},
      {"Power(1, INF) = exp(INF * 0)", Power(1, kInf), kNaN},
      {"Power(4, 0.5)", Power(4, 0.5f), 2},
      {"IntPower(0, 0)", IntPower(0, 0), 1},
      {"IntPower(2, -2)", IntPower(2, -2), 0.25f},
      {"IntPower(0, -1)", IntPower(0, -1), kInf},
      {"IntPower(-2, 3)", IntPower(-2, 3), -8},
      {"IntPower(2, INT32_MIN)", IntPower(2, INT32_MIN), 0},
      {"IntPower(NaN, 0)", IntPower(kNaN, 0), 1},
      {"Rem(7, 2)", Rem(7, 2), 1},
      {"Rem(-7, 2)", Rem(-7, 2), -1},
      {"Rem(7, -2)", Rem(7, -2), 1},
      {"Rem(5, 0)", Rem(5, 0), kNaN},
      {"FixAngle(3.5): no wrap into (-pi, pi]", FixAngle(3.5f), 3.5f},
      {"FixAngle(7)", FixAngle(7), static_cast<TSample>(7 - 2 * M_PIl)},
      {"FixAngle(-7)", FixAngle(-7), static_cast<TSample>(-7 + 2 * M_PIl)},
      {"Sign(3, -0)", Sign(3, -0.0f), 3},
      {"Sign(3, -1)", Sign(3, -1), -3},
      {"Sign(-3, 2)", Sign(-3, 2), 3},
      {"Pythag(3, 4)", Pythag(3, 4), 5},
      {"Pythag(0, -2)", Pythag(0, -2), 2},
      {"Pythag(1e30, 1e30) has no overflow inside", Pythag(1e30f, 1e30f), static_cast<TSample>(1e30L * M_SQRT2l)},
  });
}

// Arguments outside a domain give NaN, and poles give an infinity with a definite sign. ArcCot(-1)
// is 3·pi/4, not the -pi/4 that an arctangent of 1/x would yield.
TEST(KalMathEdges, RealDomainsAndLimits) {
  // The large hyperbolic arguments surround the x87 extended limit, where e^x overflows near x =
  // 11356. 6000 is below it but its double is not, so Tanh must reach 1 without dividing infinity
  // by infinity. For Sinh(1e-30), subtracting two exponentials that both round to 1 would give 0.
  CheckReal({
      {"ArcSin(1.5)", ArcSin(1.5f), kNaN},
      {"ArcCos(-1.01)", ArcCos(-1.01f), kNaN},
      {"ArcSin(1)", ArcSin(1), pidiv2},
      {"ArcCos(-1)", ArcCos(-1), pi},
      {"ArcCot(-1) lies in (0, pi)", ArcCot(-1), static_cast<TSample>(0.75L * M_PIl)},
      {"ArcTan2(0, -1)", ArcTan2(0, -1), pi},
      {"ArcSec(-1)", ArcSec(-1), pi},
      {"ArcSec(0.5)", ArcSec(0.5f), kNaN},
      {"Ln(0)", Ln(0), -kInf},
      {"Ln(-1)", Ln(-1), kNaN},
      {"Log2(8)", Log2(8), 3},
      {"Log10(1000)", Log10(1000), 3},
      {"LogN(1, 1) = 0/0", LogN(1, 1), kNaN},
      {"Exp(INF)", Exp(kInf), kInf},
      {"Exp(-INF)", Exp(-kInf), 0},
      {"Exp10(-2)", Exp10(-2), 0.01f},
      {"Cot(0)", Cot(0), kInf},
      {"Tanh(6000)", Tanh(6000), 1},
      {"Tanh(-6000)", Tanh(-6000), -1},
      {"Tanh(INF)", Tanh(kInf), 1},
      {"Coth(-6000)", Coth(-6000), -1},
      {"Sech(6000)", Sech(6000), 0},
      {"Sech(-20000)", Sech(-20000), 0},
      {"Csch(6000)", Csch(6000), 0},
      {"Sinh(12000)", Sinh(12000), kInf},
      {"Sinh(-12000)", Sinh(-12000), -kInf},
      {"Cosh(-12000)", Cosh(-12000), kInf},
      {"Sinh(1e-30) keeps its digits", Sinh(1e-30f), 1e-30f},
      {"ArcTanh(1)", ArcTanh(1), kInf},
      {"ArcTanh(-1)", ArcTanh(-1), -kInf},
      {"ArcTanh(2)", ArcTanh(2), kNaN},
      {"ArcCoth(1)", ArcCoth(1), kInf},
      {"ArcCoth(-1)", ArcCoth(-1), -kInf},
      {"ArcCoth(0.5)", ArcCoth(0.5f), kNaN},
      {"ArcCosh(-2)", ArcCosh(-2), kNaN},
      {"ArcSech(0)", ArcSech(0), kInf},
      {"ArcSech(-0.5)", ArcSech(-0.5f), kNaN},
      {"ArcCsch(0)", ArcCsch(0), kInf},
  });
}

// The sign of a zero imaginary part does not choose the side of a cut here: 2 + 0i and 2 - 0i
// share one arcsine, and -4 + 0i and -4 - 0i share one square root. A nonzero part does choose, as
// -4 - 1e-30i shows.
TEST(KalMathEdges, ComplexBranchCutsAndSpecialValues) {
  // About 1.316958, computed in extended precision and rounded once to TSample, because the rows
  // that use it are compared exactly.
  const TSample m2 = static_cast<TSample>(std::acosh(2.0L));  // ln(2 + sqrt 3)
  const TCplx asin2 = CplxArcSin({2, 0});
  // The inverse functions hang together: pi/2 - (pi/2 - i·m2) = i·m2 for the arccosine, and i
  // times that is -m2 for CplxArcCosh(2). Powers in polar form keep the tiny cosine left by a
  // rounded pi, so Want for (-4)^0.5 has 2·cos(pi/2) in Re instead of 0. A complex zero base gives
  // 0 for the exponent -1.5, unlike the real Power(0, -1), which is infinite.
  CheckCplx({
      {"CplxArcSin(2): (pi/2, -m)", asin2, {pidiv2, -m2}},
      {"CplxArcSin(2 - 0i) as for +0", CplxArcSin({2, -0.0f}), {pidiv2, -m2}},
      {"CplxArcSin(-2)", CplxArcSin({-2, 0}), {-pidiv2, m2}},
      {"CplxArcSin(0)", CplxArcSin({0, 0}), {0, 0}},
      {"CplxArcCos(2) = pi/2 - CplxArcSin(2)", CplxArcCos({2, 0}), {0, m2}},
      // i (pi/2 - CplxArcSin(z)): the negative branch on the real axis beyond 1.
      {"CplxArcCosh(2)", CplxArcCosh({2, 0}), {-m2, 0}},
      {"CplxArcSinh(2i)", CplxArcSinh({0, 2}), {m2, pidiv2}},
      {"CplxSqrt(-4 + 0i)", CplxSqrt({-4, 0}), {0, 2}},
      {"CplxSqrt(-4 - 0i): zero counts as positive", CplxSqrt({-4, -0.0f}), {0, 2}},
      {"CplxSqrt(0)", CplxSqrt({0, 0}), {0, 0}},
      {"CplxSqrt(-4 - 1e-30i)", CplxSqrt({-4, -1e-30f}), {2.5e-31f, -2}},
      {"CplxLn(-1)", CplxLn({-1, 0}), {0, pi}},
      {"CplxLn(0)", CplxLn({0, 0}), {-kInf, 0}},
      {"CplxArcTan(2i) on the cut", CplxArcTan({0, 2}), {pidiv2, static_cast<TSample>(std::log(9.0L) / 4)}},
      {"CplxArcTan(i) at the pole", CplxArcTan({0, 1}), {0, kInf}},
      {"CplxPower(0, 2 + 0i)", CplxPower(0.0f, TCplx{2, 0}), {0, 0}},
      {"CplxPower(0, 0 + 0i)", CplxPower(0.0f, TCplx{0, 0}), {1, 0}},
      {"CplxPower(-4, 0.5 + 0i)", CplxPower(-4.0f, TCplx{0.5f, 0}), {static_cast<TSample>(2 * std::cos(M_PIl / 2)), 2}},
      {"CplxPower(0 + 0i, -1.5): zero even for a negative exponent", CplxPower(TCplx{0, 0}, -1.5f), {0, 0}},
      {"CplxPower(NaN + 0i, 0)", CplxPower(TCplx{kNaN, 0}, 0.0f), {1, 0}},
      {"CplxPower(0 + 0i, -1 + 0i)", CplxPower(TCplx{0, 0}, TCplx{-1, 0}), {0, 0}},
      {"CplxIntPower(z, 0)", CplxIntPower({kNaN, 3}, 0), {1, 0}},
      {"CplxIntPower(2i, 3)", CplxIntPower({0, 2}, 3), {static_cast<TSample>(8 * std::cos(1.5L * M_PIl)), -8}},
      {"CplxRoot(16, 0, 4)", CplxRoot({16, 0}, 0, 4), {2, 0}},
      // Past the extended range of the doubled arguments the quotients sit at their limits.
      {"CplxTan(0.7 + 6000i)", CplxTan({0.7f, 6000}), {0, 1}},
      {"CplxTan(0.7 - 6000i)", CplxTan({0.7f, -6000}), {0, -1}},
      {"CplxTanh(6000 + 0.3i)", CplxTanh({6000, 0.3f}), {1, 0}},
      {"CplxCoth(-6000 + 0.3i)", CplxCoth({-6000, 0.3f}), {-1, 0}},
      {"CplxCot(0.7 + 6000i)", CplxCot({0.7f, 6000}), {0, -1}},
      {"CplxSech(6000 + 0.5i)", CplxSech({6000, 0.5f}), {0, 0}},
      {"CplxCsch(-6000 + 0.5i)", CplxCsch({-6000, 0.5f}), {0, 0}},
      // The extended range keeps sinh 100 finite, so its product with sin 0 is 0, not NaN.
      {"CplxSinh(100)", CplxSinh({100, 0}), {kInf, 0}},
      {"CplxExp(100)", CplxExp({100, 0}), {kInf, 0}},
      {"CplxSech(200)", CplxSech({200, 0}), {0, 0}},
      {"CplxDiv(1e30 + 0i, 1e30 + 1e30i) unscaled", CplxDiv(TCplx{1e30f, 0}, TCplx{1e30f, 1e30f}), {0.5f, -0.5f}},
  });
  // The sign of the real part separates the two ends of the cuts: the arcsine of 2 lies at +pi/2,
  // that of -2 at -pi/2.
  EXPECT_GT(asin2.Re, 0);
}

TEST(KalMathEdges, ComplexRounding) {
  // CplxRem truncates each part of the quotient: (-7 + 5i)/2 = -3.5 + 2.5i becomes -3 + 2i, and -7
  // + 5i - (-6 + 4i) = -1 + i. CplxCeil keeps 1e10 and NaN because its parts stay floating-point,
  // whereas Ceil and Floor return a 32-bit integer.
  CheckCplx({
      {"CplxRem(7, 2)", CplxRem({7, 0}, {2, 0}), {1, 0}},
      {"CplxRem(-7 + 5i, 2)", CplxRem({-7, 5}, {2, 0}), {-1, 1}},
      {"CplxRound ties to even", CplxRound({2.5f, -2.5f}), {2, -2}},
      {"CplxRound(3.5, 0.5)", CplxRound({3.5f, 0.5f}), {4, 0}},
      {"CplxTrunc", CplxTrunc({-2.7f, 2.7f}), {-2, 2}},
      {"CplxCeil", CplxCeil({1.2f, -1.2f}), {2, -1}},
      {"CplxFloor", CplxFloor({1.2f, -1.2f}), {1, -2}},
      {"CplxCeil beyond 32 bits and NaN", CplxCeil({1e10f, kNaN}), {1e10f, kNaN}},
  });
}

// INT32_MIN is the answer when a result does not fit in 32 bits or the input is NaN. It can also
// be a genuine result, as in Ceil(-2^31), so a caller cannot tell the two apart by value.
TEST(KalMathEdges, IntegerRoutines) {
  struct TCase {
    const char* What;
    // 64 bits wide, because the Lcm row needs about 2^62; the 32-bit results widen without change.
    int64_t Got, Want;
  };
  // Filled by the call below, which has to run before the table and the final checks read it.
  TSample frac = 0;
  const int32_t tf = TruncFrac(-2.75f, frac);
  // Starts at 0 so that the last check proves TruncFrac stored a NaN and did not leave the
  // variable alone.
  TSample nanFrac = 0;
  const int32_t tfNaN = TruncFrac(kNaN, nanFrac);
  // TruncToMultiple(4, 10.7) truncates 10.7/4 to 2 and returns 8. With 1024 and 1e10 the quotient
  // 9765625 fits in 32 bits but the product does not, hence INT32_MIN. The Lcm arguments are
  // consecutive and so coprime, which makes the result their full product, with more digits than a
  // double holds. INT32_MIN / -1 would overflow a plain 32-bit division.
  const TCase cases[] = {
      {"Ceil(-1.5)", Ceil(-1.5f), -1},
      {"Floor(-1.5)", Floor(-1.5f), -2},
      {"Ceil(2)", Ceil(2), 2},
      {"Floor(2)", Floor(2), 2},
      {"Ceil(-2^31)", Ceil(-2147483648.0f), INT32_MIN},
      {"Ceil(NaN)", Ceil(kNaN), INT32_MIN},
      {"Floor(3e9)", Floor(3e9f), INT32_MIN},
      {"Floor(-INF)", Floor(-kInf), INT32_MIN},
      {"TruncFrac(-2.75)", tf, -2},
      {"TruncFrac(NaN)", tfNaN, INT32_MIN},
      {"NextPow2(0)", NextPow2(0), 2},
      {"NextPow2(2)", NextPow2(2), 2},
      {"NextPow2(3)", NextPow2(3), 4},
      {"NextPow2(1000)", NextPow2(1000), 1024},
      {"NextPow2(2^30)", NextPow2(1 << 30), 1 << 30},
      {"NextPow2(2^30 + 1) has no 32-bit answer", NextPow2((1 << 30) + 1), INT32_MIN},
      {"PrevPow2(1)", PrevPow2(1), 1},
      {"PrevPow2(-5)", PrevPow2(-5), 1},
      {"PrevPow2(1000)", PrevPow2(1000), 512},
      {"PrevPow2(1024)", PrevPow2(1024), 1024},
      {"PrevPow2(INT32_MAX)", PrevPow2(INT32_MAX), 1 << 30},
      {"Gcd(-12, 18)", Gcd(-12, 18), 6},
      {"Gcd(0, 5)", Gcd(0, 5), 5},
      {"Gcd(-7, 0)", Gcd(-7, 0), 7},
      {"Gcd(0, 0)", Gcd(0, 0), 0},
      {"Lcm(4, 6)", Lcm(4, 6), 12},
      {"Lcm(0, 0)", Lcm(0, 0), 0},
      {"Lcm beyond 2^53 stays exact", Lcm(2147483647, 2147483646), 4611686011984936962LL},
      {"TruncToMultiple(4, 10.7)", TruncToMultiple(4, 10.7f), 8},
      {"TruncToMultiple(4, -10.7)", TruncToMultiple(4, -10.7f), -8},
      {"TruncToMultiple(0, 5)", TruncToMultiple(0, 5), 0},
      {"TruncToMultiple(1, 1e10)", TruncToMultiple(1, 1e10f), INT32_MIN},
      {"TruncToMultiple(1024, 1e10)", TruncToMultiple(1024, 1e10f), INT32_MIN},
      {"TruncToMultiple(3, NaN)", TruncToMultiple(3, kNaN), INT32_MIN},
      {"IntTruncToMultiple(10, 3)", IntTruncToMultiple(10, 3), 9},
      {"IntTruncToMultiple(-10, 3)", IntTruncToMultiple(-10, 3), -9},
      {"IntTruncToMultiple(INT32_MIN, -1)", IntTruncToMultiple(INT32_MIN, -1), INT32_MIN},
      {"IntTruncToMultiple(5, 0)", IntTruncToMultiple(5, 0), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Got, c.Want) << c.What;
  // The fraction keeps the sign of the input: -2.75 = -2 + (-0.75). These values are exact in
  // binary, so no tolerance is needed.
  EXPECT_EQ(frac, -0.75f);
  EXPECT_TRUE(std::isnan(nanFrac));
}

// This equality departs from IEEE comparison: NaN equals NaN, and the two infinities equal each
// other. NaN, infinite and finite values never match across those groups, not even under an
// infinite tolerance.
TEST(KalMathEdges, EqualityWithNaNAndInfinity) {
  struct TCase {
    const char* What;
    bool Got, Want;
  };
  // A complex value counts as NaN or infinite if either part is, wherever that part stands and
  // whatever its sign. Finite values are compared exactly, so an imaginary part of 1e-30 is enough
  // to make 2 + 1e-30i differ from 2.
  const TCase cases[] = {
      {"SampleEqual(NaN, NaN)", SampleEqual(kNaN, -kNaN), true},
      {"SampleEqual(+INF, -INF)", SampleEqual(kInf, -kInf), true},
      {"SampleEqual(1, INF)", SampleEqual(1, kInf), false},
      {"SampleEqual(INF, 1)", SampleEqual(kInf, 1), false},
      {"SampleEqual(NaN, INF)", SampleEqual(kNaN, kInf), false},
      {"SampleEqual(INF, NaN)", SampleEqual(kInf, kNaN), false},
      {"SampleEqual(0, -0)", SampleEqual(0, -0.0f), true},
      {"SampleEqual(1, 1 + eps)", SampleEqual(1, 1 + SampleEps), false},
      {"SampleEqualTol(1.0, 1.1, 0.2)", SampleEqualTol(1.0f, 1.1f, 0.2f), true},
      {"SampleEqualTol(1.0, 1.3, 0.2)", SampleEqualTol(1.0f, 1.3f, 0.2f), false},
      {"SampleEqualTol(NaN, NaN, 0)", SampleEqualTol(kNaN, kNaN, 0), true},
      {"SampleEqualTol(1, NaN, INF)", SampleEqualTol(1, kNaN, kInf), false},
      {"CplxEqual exact", CplxEqual(TCplx{1, 2}, TCplx{1, 2}), true},
      {"CplxEqual differs", CplxEqual(TCplx{1, 2}, TCplx{1, 2.0001f}), false},
      {"CplxEqual NaN parts anywhere", CplxEqual(TCplx{kNaN, 0}, TCplx{0, kNaN}), true},
      {"CplxEqual NaN against finite", CplxEqual(TCplx{kNaN, 0}, TCplx{1, 0}), false},
      {"CplxEqual INF parts anywhere", CplxEqual(TCplx{kInf, 0}, TCplx{0, -kInf}), true},
      {"CplxEqual INF against NaN", CplxEqual(TCplx{kInf, 0}, TCplx{kNaN, 0}), false},
      {"CplxEqual finite against INF", CplxEqual(TCplx{1, 0}, TCplx{kInf, 0}), false},
      {"CplxEqual(2 + 0i, 2)", CplxEqual(TCplx{2, 0}, 2.0f), true},
      {"CplxEqual(2, 2 + 1e-30i)", CplxEqual(2.0f, TCplx{2, 1e-30f}), false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Got, c.Want) << c.What;
}

// Magnitude decides first and phase in (-pi, pi] breaks ties. Hence -1 ranks above 1, and -5
// (phase pi) above 3 + 4i (phase about 0.93), all at equal magnitude.
TEST(KalMathEdges, ComplexOrder) {
  struct TCase {
    const char* What;
    bool Got, Want;
  };
  // In the row with -1 - 1e-8i the imaginary part is too small to change the magnitude in single
  // precision, so the phase decides, and just below the negative axis it is close to -pi.
  const TCase cases[] = {
      {"CplxGreater(2i, 1): magnitude", CplxGreater(TCplx{0, 2}, 1.0f), true},
      {"CplxGreater(i, 1): equal magnitude, phase pi/2 > 0", CplxGreater(TCplx{0, 1}, 1.0f), true},
      {"CplxGreater(1, i)", CplxGreater(1.0f, TCplx{0, 1}), false},
      {"CplxGreater(1 + 0i, 1)", CplxGreater(TCplx{1, 0}, 1.0f), false},
      {"CplxGreaterEqual(1 + 0i, 1)", CplxGreaterEqual(TCplx{1, 0}, 1.0f), true},
      {"CplxLessEqual(1 + 0i, 1)", CplxLessEqual(TCplx{1, 0}, 1.0f), true},
      {"CplxLess(1, i)", CplxLess(1.0f, TCplx{0, 1}), true},
      {"CplxLess(i, 1)", CplxLess(TCplx{0, 1}, 1.0f), false},
      {"CplxLess(-1, 1)", CplxLess(TCplx{-1, 0}, 1.0f), false},  // phase pi is the largest
      {"CplxGreater(-1 - 1e-8i, 1): phase near -pi is the smallest", CplxGreater(TCplx{-1, -1e-8f}, 1.0f), false},
      {"CplxGreater(3 + 4i, -5 + 0i)", CplxGreater(TCplx{3, 4}, TCplx{-5, 0}), false},
      {"CplxLess(3 - 4i, 3 + 4i)", CplxLess(TCplx{3, -4}, TCplx{3, 4}), true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Got, c.Want) << c.What;

  // Points of equal magnitude in increasing phase over (-pi, pi]: the quadrant rule must agree
  // with the angle in every pair.
  const TCplx ring[] = {{-5, -0.0f}, {-4, -3}, {-3, -4}, {0, -5}, {3, -4}, {4, -3}, {5, 0},
                        {4, 3},      {3, 4},   {0, 5},   {-3, 4}, {-4, 3}, {-5, 0}};
  // {-5, -0} has Im >= 0 (quadrant 4) and so the phase pi: it sorts last, like {-5, 0}.
  for (size_t i = 1; i + 1 < std::size(ring); ++i)
    for (size_t j = 1; j + 1 < std::size(ring); ++j) {
      // Index order equals phase order for entries 1 to 11, so comparing i with j gives the
      // expected answer. With i == j both functions must return false, which checks that the order
      // is strict.
      EXPECT_EQ(CplxPhaseGreater(ring[i], ring[j]), i > j) << i << " " << j;
      EXPECT_EQ(CplxPhaseLess(ring[i], ring[j]), i < j) << i << " " << j;
    }
  // Both end entries are left out of the loops because they share the phase pi, which breaks the
  // link between index and phase. This checks the last one against (-4, -3), whose phase is about
  // -2.5.
  EXPECT_TRUE(CplxPhaseGreater(ring[12], ring[1]));
}

}  // namespace
}  // namespace kalvo
