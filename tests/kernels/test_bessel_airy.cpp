// The exported Airy functions: argument checks, the error codes of the range and overflow tests,
// underflow, the values at the origin, the Wronskian Ai Bi' - Ai' Bi = 1/pi and the symmetry under
// conjugation. Values against references are in test_bessel_reference.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kernels/bessel/BesselExports.h"
#include "kernels/bessel/BesselMachine.h"

using kalvo::bessel::TComplex;

namespace {

constexpr double PI = 3.141592653589793;
const TComplex kUntouched(7.0, -7.0);

struct TAiry {
  TComplex V = kUntouched;
  int32_t NZ = 99;
  int32_t IERR = 99;
};

// Calls through the exported entry points, every argument by reference.
TAiry Ai(TComplex z, int32_t ID, int32_t KODE) {
  TAiry r;
  const double Z[2] = {z.real(), z.imag()};
  double AI[2] = {r.V.real(), r.V.imag()};
  CAIRY(Z, &ID, &KODE, AI, &r.NZ, &r.IERR);
  r.V = {AI[0], AI[1]};
  return r;
}

TAiry Bi(TComplex z, int32_t ID, int32_t KODE) {
  TAiry r;
  const double Z[2] = {z.real(), z.imag()};
  double BI[2] = {r.V.real(), r.V.imag()};
  CBIRY(Z, &ID, &KODE, BI, &r.IERR);
  r.V = {BI[0], BI[1]};
  return r;
}

// zeta = (2/3) z^(3/2), principal branch.
TComplex Zeta(TComplex z) { return 2.0 / 3.0 * z * std::sqrt(z); }

}  // namespace

TEST(AiryExports, InputErrorsLeaveTheResultUntouched) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct {
    TComplex Z;
    int32_t ID, KODE;
  } bad[] = {{{1.0, 0.5}, 2, 1}, {{1.0, 0.5}, -1, 1}, {{1.0, 0.5}, 0, 0}, {{1.0, 0.5}, 1, 3},
             {{nan, 0.5}, 0, 1}, {{0.5, nan}, 0, 2},  {{inf, 0.0}, 0, 1}, {{0.0, -inf}, 1, 2}};
  for (const auto& c : bad) {
    SCOPED_TRACE(testing::Message() << "z = " << c.Z << ", ID = " << c.ID << ", KODE = " << c.KODE);
    const TAiry a = Ai(c.Z, c.ID, c.KODE);
    EXPECT_EQ(a.IERR, 1);
    EXPECT_EQ(a.NZ, 0);
    EXPECT_EQ(a.V, kUntouched);
    const TAiry b = Bi(c.Z, c.ID, c.KODE);
    EXPECT_EQ(b.IERR, 1);
    EXPECT_EQ(b.V, kUntouched);
  }
  // A missing argument is reported the same way.
  int32_t ID = 0, KODE = 1, NZ = 5, IERR = 0;
  double out[2] = {1.0, 2.0};
  CAIRY(nullptr, &ID, &KODE, out, &NZ, &IERR);
  EXPECT_EQ(IERR, 1);
  IERR = 0;
  CBIRY(out, &ID, nullptr, out, &IERR);
  EXPECT_EQ(IERR, 1);
  EXPECT_EQ(out[0], 1.0);
}

TEST(AiryExports, ValuesAtTheOriginAreUnscaled) {
  // Ai(0) = 1/(3^(2/3) Gamma(2/3)), Ai'(0) = -1/(3^(1/3) Gamma(1/3)), Bi(0) = sqrt(3) Ai(0),
  // Bi'(0) = -sqrt(3) Ai'(0).
  const double ai0 = 1.0 / (std::cbrt(9.0) * std::tgamma(2.0 / 3.0));
  const double aip0 = -1.0 / (std::cbrt(3.0) * std::tgamma(1.0 / 3.0));
  for (int32_t KODE : {1, 2}) {
    for (TComplex z : {TComplex(0.0, 0.0), TComplex(-0.0, -0.0), TComplex(1e-300, -1e-300)}) {
      SCOPED_TRACE(testing::Message() << "KODE = " << KODE << ", z = " << z);
      EXPECT_NEAR(Ai(z, 0, KODE).V.real(), ai0, 2e-16);
      EXPECT_NEAR(Ai(z, 1, KODE).V.real(), aip0, 2e-16);
      EXPECT_NEAR(Bi(z, 0, KODE).V.real(), std::sqrt(3.0) * ai0, 2e-16);
      EXPECT_NEAR(Bi(z, 1, KODE).V.real(), -std::sqrt(3.0) * aip0, 2e-16);
      EXPECT_EQ(Ai(z, 0, KODE).IERR, 0);
      EXPECT_EQ(Bi(z, 1, KODE).IERR, 0);
    }
  }
}

TEST(AiryExports, RangeCodes) {
  // |z| > 1024 (about): half the digits lost; |z| > 1048576 (about): none left. The values are
  // computed either way.
  struct {
    double AZ;
    int32_t IERR;
  } cases[] = {{1023.9999, 0}, {1024.0, 3}, {1048575.9, 3}, {1048576.5, 4}};
  for (const auto& c : cases) {
    for (TComplex dir : {TComplex(1.0, 0.0), TComplex(0.0, -1.0), TComplex(-0.6, 0.8)}) {
      SCOPED_TRACE(testing::Message() << "|z| = " << c.AZ << " along " << dir);
      const TAiry a = Ai(c.AZ * dir, 0, 2);
      EXPECT_EQ(a.IERR, c.IERR);
      EXPECT_TRUE(kalvo::bessel::FiniteArgument(a.V));
      const TAiry b = Bi(c.AZ * dir, 1, 2);
      EXPECT_EQ(b.IERR, c.IERR);
      EXPECT_TRUE(kalvo::bessel::FiniteArgument(b.V));
    }
  }
}

TEST(AiryExports, HugeArgumentsEndWithoutFault) {
  // Far beyond the range test zeta itself overflows; the call still ends with an error code (4, or
  // a later 2 or 5 that replaces it) and no fault.
  for (double r : {1e20, 1e150, 1e250, 1e300}) {
    for (double t : {0.0, 1.0, 2.1, 2.0 * PI / 3.0, PI, -1.5}) {
      for (int32_t KODE : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "z = " << std::polar(r, t) << ", KODE = " << KODE);
        const int32_t ai = Ai(std::polar(r, t), 0, KODE).IERR;
        const int32_t bi = Bi(std::polar(r, t), 1, KODE).IERR;
        EXPECT_TRUE(ai == 4 || ai == 2 || ai == 5) << ai;
        EXPECT_TRUE(bi == 4 || bi == 2 || bi == 5) << bi;
      }
    }
  }
}

TEST(AiryExports, OverflowAndUnderflow) {
  // Ai decays like exp(-zeta): on the positive axis beyond zeta ~ ELIM it underflows (NZ = 1, value
  // 0); where Re zeta <= -ALIM it overflows unscaled. Bi grows like exp(|Re zeta|).
  const TComplex right(120.0, 0.0), left = std::polar(120.0, 2.0 * PI / 3.0);
  TAiry a = Ai(right, 0, 1);
  EXPECT_EQ(a.IERR, 0);
  EXPECT_EQ(a.NZ, 1);
  EXPECT_EQ(a.V, TComplex(0.0));
  a = Ai(left, 1, 1);
  EXPECT_EQ(a.IERR, 2);
  EXPECT_EQ(a.NZ, 0);
  EXPECT_EQ(Bi(right, 0, 1).IERR, 2);
  EXPECT_EQ(Bi(left, 1, 1).IERR, 2);

  // Scaled results stay on scale: Ai e^zeta ~ z^(-1/4) / (2 sqrt(pi)), Bi e^-|Re zeta| likewise
  // within a factor two on these rays.
  for (TComplex z : {right, left}) {
    for (int32_t ID : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "z = " << z << ", ID = " << ID);
      const double size = std::pow(std::abs(z), ID == 0 ? -0.25 : 0.25) / (2.0 * std::sqrt(PI));
      a = Ai(z, ID, 2);
      EXPECT_EQ(a.IERR, 0);
      EXPECT_EQ(a.NZ, 0);
      EXPECT_GT(std::abs(a.V), 0.5 * size);
      EXPECT_LT(std::abs(a.V), 4.0 * size);
      const TAiry b = Bi(z, ID, 2);
      EXPECT_EQ(b.IERR, 0);
      EXPECT_GT(std::abs(b.V), 0.5 * size);
      EXPECT_LT(std::abs(b.V), 4.0 * size);
    }
  }
}

TEST(AiryExports, WronskianOnAGrid) {
  // Ai Bi' - Ai' Bi = 1/pi. The two products are of the size of |z|^(1/2) / pi here, and each
  // value carries the rounding of its exponential factor, about eps |zeta|.
  const double eps = std::numeric_limits<double>::epsilon();
  for (double x = -14.0; x <= 14.0; x += 1.75) {
    for (double y = -14.0; y <= 14.0; y += 1.75) {
      const TComplex z(x, y);
      SCOPED_TRACE(testing::Message() << "z = " << z);
      const TComplex ai = Ai(z, 0, 1).V, aip = Ai(z, 1, 1).V;
      const TComplex bi = Bi(z, 0, 1).V, bip = Bi(z, 1, 1).V;
      const double size = std::abs(ai * bip) + std::abs(aip * bi);
      const double tol = (1e-13 + 8.0 * eps * std::abs(Zeta(z))) * size;
      EXPECT_LE(std::abs(ai * bip - aip * bi - 1.0 / PI), tol);
    }
  }
  // Scaled values on a wider grid: the Wronskian then carries exp(zeta - |Re zeta|).
  for (double r : {0.3, 0.9, 1.1, 4.0, 30.0, 200.0, 900.0}) {
    for (double t = -PI; t < PI; t += PI / 7.0) {
      const TComplex z = std::polar(r, t);
      SCOPED_TRACE(testing::Message() << "z = " << z);
      const TComplex zeta = Zeta(z);
      const TComplex ai = Ai(z, 0, 2).V, aip = Ai(z, 1, 2).V;
      const TComplex bi = Bi(z, 0, 2).V, bip = Bi(z, 1, 2).V;
      const TComplex expected = std::exp(zeta - std::abs(zeta.real())) / PI;
      const double size = std::abs(ai * bip) + std::abs(aip * bi);
      const double tol = (1e-13 + 8.0 * eps * std::abs(zeta)) * size;
      EXPECT_LE(std::abs(ai * bip - aip * bi - expected), tol);
    }
  }
}

TEST(AiryExports, ConjugateArgumentsGiveConjugateValues) {
  // A zero imaginary part of either sign counts as positive: on the negative real axis both signs
  // give the same values.
  for (TComplex z : {TComplex(0.3, 0.4), TComplex(-2.0, 3.0), TComplex(-7.0, 0.5),
                     TComplex(5.0, 9.0), TComplex(-30.0, 1.0), TComplex(2.0, 0.0)}) {
    for (int32_t ID : {0, 1}) {
      for (int32_t KODE : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "z = " << z << ", ID = " << ID << ", KODE = " << KODE);
        EXPECT_EQ(Ai(std::conj(z), ID, KODE).V, std::conj(Ai(z, ID, KODE).V));
        EXPECT_EQ(Bi(std::conj(z), ID, KODE).V, std::conj(Bi(z, ID, KODE).V));
      }
    }
  }
  for (double x : {-0.5, -3.0, -10.0, -40.0}) {
    for (int32_t ID : {0, 1}) {
      EXPECT_EQ(Ai({x, 0.0}, ID, 1).V, Ai({x, -0.0}, ID, 1).V) << x;
      EXPECT_EQ(Bi({x, 0.0}, ID, 1).V, Bi({x, -0.0}, ID, 1).V) << x;
    }
  }
}
