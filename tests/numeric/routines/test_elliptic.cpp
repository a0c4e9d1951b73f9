// Complete elliptic integrals and Jacobi elliptic functions against scipy.special
// (tests/data/make_elliptic.py), their closed-form edges, parameter errors and extreme
// tolerances.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "numeric/routines/EllipticFuncs.h"
#include "tests/numeric/KalvoTestUtil.h"
#include "tests/numeric/OptimFixture.h"

namespace kalvo {
namespace {

using testing::optim::ReadFixture;

class EllipticTest : public testing::KalvoCacheTest {};

TEST_F(EllipticTest, CompleteIntegralsMatchReferences) {
  for (const auto& line : ReadFixture("elliptic.txt", "K")) {
    const TSample m = std::stof(line[0][1]);
    const double k = std::stod(line[1][0]), e = std::stod(line[1][1]);
    TSample E = 0;
    const TSample K = EllipComplete(m, SampleEps, E);
    // A few single-precision roundings per AGM step; K grows like -ln(1 - m)/2 near 1, but m
    // itself is exact here, so the relative error stays at a few units of 2^-24.
    EXPECT_NEAR(K, k, 4e-7 * k) << "m = " << m;
    EXPECT_NEAR(E, e, 4e-7 * e) << "m = " << m;
    EXPECT_EQ(EllipComplete(m), K);
  }
}

TEST_F(EllipticTest, JacobiFunctionsMatchReferences) {
  for (const auto& line : ReadFixture("elliptic.txt", "J")) {
    const TSample u = std::stof(line[0][1]), m = std::stof(line[0][2]);
    TSample sn, cn, dn;
    EllipJacoby(u, m, SampleEps, sn, cn, dn);
    // The phase 2^N a_N u is stored as a single, so its absolute error grows with |u|.
    const double tol = 3e-7 * (1 + std::fabs(u));
    EXPECT_NEAR(sn, std::stod(line[1][0]), tol) << "u = " << u << ", m = " << m;
    EXPECT_NEAR(cn, std::stod(line[1][1]), tol) << "u = " << u << ", m = " << m;
    // dn = sqrt(1 - m sn^2) amplifies the error of sn by m |sn| / dn, large where dn is small.
    const double snRef = std::stod(line[1][0]), dnRef = std::stod(line[1][2]);
    EXPECT_NEAR(dn, dnRef, tol * (1 + m * std::fabs(snRef) / dnRef)) << "u = " << u << ", m = " << m;
  }
}

TEST_F(EllipticTest, EdgeValues) {
  TSample E = 0;
  EXPECT_EQ(EllipComplete(0, SampleEps, E), pidiv2);
  EXPECT_EQ(E, pidiv2);
  EXPECT_EQ(EllipComplete(1, SampleEps, E), std::numeric_limits<TSample>::infinity());
  EXPECT_EQ(E, 1);
  // A tolerance of 1 or more makes no AGM step: K = pi/2 whatever m.
  EXPECT_EQ(EllipComplete(0.9f, 1, E), pidiv2);

  for (TSample u : {-3.0f, -0.5f, 0.0f, 0.8f, 2.0f, 12.0f}) {
    TSample sn, cn, dn;
    EllipJacoby(u, 0, SampleEps, sn, cn, dn);
    EXPECT_NEAR(sn, std::sin(double(u)), 2e-7) << u;
    EXPECT_NEAR(cn, std::cos(double(u)), 2e-7) << u;
    EXPECT_EQ(dn, 1) << u;
    EllipJacoby(u, 1, SampleEps, sn, cn, dn);
    EXPECT_NEAR(sn, std::tanh(double(u)), 1e-7) << u;
    EXPECT_NEAR(cn, 1 / std::cosh(double(u)), 1e-7 / std::cosh(double(u)) + 1e-30) << u;
    EXPECT_EQ(dn, cn) << u;
  }

  // sn(K) = 1 and cn(K) = 0: a quarter period.
  const TSample K = EllipComplete(0.5f);
  EXPECT_NEAR(K, 1.854075, 1e-6);
  TSample sn, cn, dn;
  EllipJacoby(K, 0.5f, SampleEps, sn, cn, dn);
  EXPECT_NEAR(sn, 1, 1e-6);
  EXPECT_NEAR(cn, 0, 1e-3);  // cn falls like sqrt of the phase error at the quarter period
  EXPECT_NEAR(dn, std::sqrt(0.5), 1e-6);
}

TEST_F(EllipticTest, ParameterOutsideTheUnitIntervalRaisesThePlainException) {
  const TSample nan = std::numeric_limits<TSample>::quiet_NaN();
  for (TSample m : {-0.1f, 1.5f, -1e-30f, 1.0000001f, nan}) {
    SCOPED_TRACE(m);
    TSample E = 7, sn = 7, cn = 7, dn = 7;
    for (auto call : {std::function<void()>([&] { EllipComplete(m, SampleEps, E); }),
                      std::function<void()>([&] { EllipComplete(m); })}) {
      EXPECT_EQ(testing::MessageOf(call), "EllipComplete: (m < 0) or (1 < m)");
      try {
        call();
      } catch (const EKalvoException&) {
        ADD_FAILURE() << "the library's own exception class";
      } catch (const Exception&) {
      }
    }
    EXPECT_EQ(testing::MessageOf([&] { EllipJacoby(0.5f, m, SampleEps, sn, cn, dn); }),
              "EllipJacoby: (m < 0) or (1 < m)");
    EXPECT_THROW(
        try { EllipJacoby(0.5f, m, SampleEps, sn, cn, dn); } catch (const EKalvoException&) {
          ADD_FAILURE();
        },
        Exception);
    EXPECT_EQ(E, 7);
    EXPECT_TRUE(sn == 7 && cn == 7 && dn == 7);
  }
}

TEST_F(EllipticTest, TolerancesBeyondSinglePrecisionEndWithTheConvergedValues) {
  // Tol 0 or below can never be met once the sequence stops changing; both routines end there
  // with the values the normal tolerance gives. m = 1 with a tiny Tol halves c a hundred times
  // and grows the work vectors well past their first 8 elements.
  for (TSample m : {0.1f, 0.5f, 0.999999f}) {
    for (TSample tol : {0.0f, -1.0f, 1e-30f}) {
      SCOPED_TRACE(std::to_string(m) + " tol " + std::to_string(tol));
      TSample E0, E;
      const TSample K0 = EllipComplete(m, SampleEps, E0);
      EXPECT_NEAR(EllipComplete(m, tol, E), K0, 2e-7 * K0);
      EXPECT_NEAR(E, E0, 2e-7 * E0);
      TSample sn0, cn0, dn0, sn, cn, dn;
      EllipJacoby(1.3f, m, SampleEps, sn0, cn0, dn0);
      EllipJacoby(1.3f, m, tol, sn, cn, dn);
      EXPECT_NEAR(sn, sn0, 1e-6);
      EXPECT_NEAR(cn, cn0, 1e-6);
      EXPECT_NEAR(dn, dn0, 1e-6);
    }
  }
  TSample sn, cn, dn;
  EllipJacoby(0.7f, 1, 1e-30f, sn, cn, dn);
  EXPECT_NEAR(sn, std::tanh(0.7), 1e-7);
  EllipJacoby(0.7f, 1, 0, sn, cn, dn);
  EXPECT_NEAR(cn, 1 / std::cosh(0.7), 1e-7);
}

}  // namespace
}  // namespace kalvo
