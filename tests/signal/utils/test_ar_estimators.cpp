// AR model estimators against a NumPy model (tests/data/make_routines.py) and against the known
// reflection coefficients of synthetic AR processes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "signal/SignalUtils.h"
#include "tests/signal/utils/RoutinesFixture.h"

namespace kalvo::routines_test {
namespace {

using TEstimator = void (*)(const TVec&, int32_t, TVec&, TSample&);

// Gives BurgAR the TEstimator signature, so it can share tables and loops with the two
// least-squares estimators. The reflection coefficients land in a local vector and are dropped;
// tests that need them call BurgAR directly.
void Burg(const TVec& X, int32_t Order, TVec& A, TSample& Variance) {
  TVec k;
  BurgAR(X, Order, A, Variance, k);
}

TEST(ArEstimators, MatchTheNumPyModel) {
  const struct {
    const char* Prefix;
    TEstimator Fn;
    double Tol;  // single-precision data; the least-squares methods solve in single precision
  } methods[] = {{"burg/", Burg, 2e-5}, {"cov/", CovarianceAR, 2e-3}, {"mcov/", ModifiedCovarianceAR, 2e-3}};
  for (const auto& m : methods) {
    for (const char* data : {"real", "real4", "complex"}) {
      const std::string name = std::string(m.Prefix) + data;
      const auto& c = RoutinesRef(name);
      TVec x, a;
      Load(x, FieldOf(c, "x"));
      TSample var = 0;
      m.Fn(x, FieldOf(c, "order").Int(0), a, var);
      ExpectNear(a, FieldOf(c, "a"), m.Tol, false, name);
      // The tolerance is relative, as in ExpectNear, which scales Tol by the largest magnitude of
      // the reference field.
      EXPECT_NEAR(var, FieldOf(c, "var").Scalar(), m.Tol * FieldOf(c, "var").Scalar()) << name;
    }
  }
  // The table above goes through Burg, which drops the reflection coefficients, so they are
  // compared here in a separate run.
  const auto& c = RoutinesRef("burg/complex");
  TVec x, a, k;
  TSample var;
  Load(x, FieldOf(c, "x"));
  BurgAR(x, FieldOf(c, "order").Int(0), a, var, k);
  ExpectNear(k, FieldOf(c, "k"), 2e-5, false, "reflection");
}

// x[n] = -a1 x[n-1] - a2 x[n-2] + e[n] with unit normal e, after a settling run.
void ArProcess(TVec& X, int32_t N, double A1, double A2) {
  TVec e;
  // The recursion starts from zeros, so 500 extra samples let that start die out: with poles of
  // radius 0.9 it has shrunk by 0.9^500, about 1e-23.
  e.Size(N + 500);
  e.RandGauss(11u, 0.0f, 1.0f);
  X.Size(N);
  double x1 = 0, x2 = 0;
  for (int32_t i = 0; i < N + 500; ++i) {
    const double x = -A1 * x1 - A2 * x2 + e.Values()[i];
    // x2 must take the old x1 before x1 is overwritten, or both delays would hold the newest
    // sample.
    x2 = x1;
    x1 = x;
    if (i >= 500) X.Values()[i - 500] = static_cast<TSample>(x);
  }
}

TEST(ArEstimators, RecoverTheReflectionCoefficientsOfKnownProcesses) {
  TVec x, a, k;
  TSample var;
  // AR(1): A = [1, -0.7], K[0] = -0.7 (the statistical error is about 1/sqrt(N)).
  ArProcess(x, 20000, -0.7, 0);
  BurgAR(x, 1, a, var, k);
  EXPECT_NEAR(a.Values()[1], -0.7, 0.02);
  EXPECT_NEAR(k.Values()[0], -0.7, 0.02);
  EXPECT_NEAR(var, 1.0, 0.05);
  // AR(2) with poles 0.9 exp(+-0.6i): a1 = -1.8 cos 0.6, a2 = 0.81; k2 = a2, k1 = a1/(1 + a2).
  const double a1 = -1.8 * std::cos(0.6), a2 = 0.81;
  ArProcess(x, 20000, a1, a2);
  BurgAR(x, 2, a, var, k);
  // The order recursion gives a1 = k1 (1 + k2), hence the division: a1 is about -1.486, so k1 is
  // about -1.486 / 1.81 = -0.821.
  EXPECT_NEAR(k.Values()[0], a1 / (1 + a2), 0.02);
  EXPECT_NEAR(k.Values()[1], a2, 0.02);
  EXPECT_NEAR(a.Values()[1], a1, 0.03);
  EXPECT_NEAR(a.Values()[2], a2, 0.03);
  for (TEstimator fn : {static_cast<TEstimator>(CovarianceAR), static_cast<TEstimator>(ModifiedCovarianceAR)}) {
    fn(x, 2, a, var);
    EXPECT_NEAR(a.Values()[1], a1, 0.03);
    EXPECT_NEAR(a.Values()[2], a2, 0.03);
    EXPECT_NEAR(var, 1.0, 0.05);
  }
}

TEST(ArEstimators, OrderZeroIsThePowerOfTheData) {
  TVec x, a, k;
  x.SetIt(false, {1, -2, 3, 1});
  for (TEstimator fn : {static_cast<TEstimator>(Burg), static_cast<TEstimator>(CovarianceAR),
                        static_cast<TEstimator>(ModifiedCovarianceAR)}) {
    TSample var = 0;
    fn(x, 0, a, var);
    ASSERT_EQ(a.Length(), 1);
    EXPECT_EQ(a.Values()[0], 1.0f);
    // With nothing to predict from, the variance is the mean square, (1 + 4 + 9 + 1) / 4 = 3.75.
    // The mean of 0.75 is not taken out first.
    EXPECT_NEAR(var, 15.0 / 4, 1e-6);
  }
}

TEST(ArEstimators, RefuseOrdersTheDataCannotCarry) {
  TVec x, a, k, empty;
  TSample var;
  x.Size(9);
  x.RandGauss(1u, 0.0f, 1.0f);
  EXPECT_EQ(MessageOf([&] { BurgAR(x, 5, a, var, k); }), "Burg: Order*2 > c.Length");
  EXPECT_EQ(MessageOf([&] { CovarianceAR(x, 5, a, var); }), "x.Length < 2*Order");
  EXPECT_EQ(MessageOf([&] { ModifiedCovarianceAR(x, 7, a, var); }), "Order*3/2 > x.Length");
  // Order 6 is the largest that nine samples allow here, since 6*3/2 = 9 is not above 9, while
  // order 7 gives at least 10.
  EXPECT_EQ(MessageOf([&] { ModifiedCovarianceAR(x, 6, a, var); }), "no exception");
  EXPECT_EQ(MessageOf([&] { BurgAR(x, -1, a, var, k); }), "Order < 0");
  // Order 0 passes the length check against 2*Order even without data, so a separate check has to
  // catch the empty input.
  EXPECT_EQ(MessageOf([&] { CovarianceAR(empty, 0, a, var); }), "X.Length = 0");
  EXPECT_EQ(MessageOf([&] { ModifiedCovarianceAR(empty, 1, a, var); }), "Order*3/2 > x.Length");
}

}  // namespace
}  // namespace kalvo::routines_test
