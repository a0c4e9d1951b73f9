// MinBrent and Simplex: exact iterate sequences against an independent step-by-step run of the
// same rules (tests/data/make_optim.py), minima of closed-form problems and of a double-precision
// Brent search, iteration limits, stop codes, logs, and the cache on every exit.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "numeric/routines/Optimization.h"
#include "platform/rtl/StringList.h"
#include "tests/numeric/KalvoTestUtil.h"
#include "tests/numeric/OptimFixture.h"

namespace kalvo {
namespace {

using testing::optim::Floats;
using testing::optim::ReadFixture;

constexpr TSample Eps = 1.192093E-7f;

/// The fixture's test functions, in double from single arguments, rounded once to single.
TSample Value(const std::string& Name, const TSample* p) {
  const double x = p[0];
  if (Name == "parabola") return static_cast<TSample>((x - 0.3) * (x - 0.3));
  if (Name == "expline") return static_cast<TSample>(std::exp(x) - 2.0 * x);
  if (Name == "shifted") return static_cast<TSample>((x - 2.0) * (x - 2.0));
  if (Name == "quartic") return static_cast<TSample>(std::pow(x - 1.5, 4) + 0.25 * (x - 1.5) * (x - 1.5));
  const double y = p[1];
  if (Name == "rosenbrock") return static_cast<TSample>(100.0 * (y - x * x) * (y - x * x) + (1.0 - x) * (1.0 - x));
  if (Name == "bowl") {
    const double z = p[2];
    return static_cast<TSample>((x - 1.0) * (x - 1.0) + 4.0 * (y + 0.5) * (y + 0.5) + (z - 10.0) * (z - 10.0));
  }
  throw std::invalid_argument(Name);
}

/// A callback that evaluates the named function and records every point it is given.
struct TRecorder {
  explicit TRecorder(std::string AName) : Name(std::move(AName)) {}
  std::string Name;
  std::vector<float> Points;
  int32_t Calls = 0;
  TMinFunction Fun() {
    return [this](TVec& Pars, std::span<const TSample>, std::span<TObject* const>) {
      ++Calls;
      Points.insert(Points.end(), Pars.Values(), Pars.Values() + Pars.Length());
      return Value(Name, Pars.Values());
    };
  }
};

class OptimizationTest : public testing::KalvoCacheTest {};

TEST_F(OptimizationTest, MinBrentRunsTheReferenceIterates) {
  for (const auto& line : ReadFixture("optim.txt", "brent")) {
    const auto& in = line[0];
    SCOPED_TRACE(in[1] + " bracket " + in[2] + " " + in[3] + " MaxIter " + in[4]);
    TRecorder rec{in[1]};
    TSample xmin = -1;
    const int32_t k = MinBrent(rec.Fun(), {}, std::stof(in[2]), std::stof(in[3]), {}, xmin, std::stoi(in[4]),
                               std::stof(in[5]), nullptr);
    EXPECT_EQ(k, std::stoi(line[1][0]));
    EXPECT_EQ(xmin, std::stof(line[1][1]));
    EXPECT_EQ(rec.Points, Floats(line[2]));
  }
}

TEST_F(OptimizationTest, MinBrentFindsTheMinimaOfADoublePrecisionSearch) {
  for (const auto& line : ReadFixture("optim.txt", "fminbound")) {
    const auto& in = line[0];
    SCOPED_TRACE(in[1]);
    TRecorder rec{in[1]};
    TSample xmin = 0;
    MinBrent(rec.Fun(), {}, std::stof(in[2]), std::stof(in[3]), {}, xmin, 50, Eps, nullptr);
    const double ref = std::stod(line[1][0]);
    // The search stops within about 3 tol1 = 3 (sqrt(eps) |x| + Tol / 3) of the minimum; a
    // flat (quartic-like) bottom leaves single-precision function values no better guide.
    EXPECT_NEAR(xmin, ref, 3 * (3.4527e-4 * std::fabs(ref) + Eps));
  }
  // The bracket given backwards is exchanged; the parabola's vertex is found exactly.
  TRecorder rec{"parabola"};
  TSample xmin = 0;
  EXPECT_EQ(MinBrent(rec.Fun(), {}, 1, 0, {}, xmin, 50, Eps, nullptr), 5);
  EXPECT_NEAR(xmin, 0.3, 1e-6);
}

TEST_F(OptimizationTest, MinBrentStopsAfterMaxIterPlusOneIterations) {
  for (int32_t maxIter : {-1, 0, 1, 3}) {
    TRecorder rec{"parabola"};
    TSample xmin = 0;
    const int32_t k = MinBrent(rec.Fun(), {}, 0, 1, {}, xmin, maxIter, Eps, nullptr);
    EXPECT_EQ(k, maxIter + 1) << maxIter;  // -1: the limit stops before any iteration
    EXPECT_EQ(rec.Calls, k + 1) << maxIter;
  }
}

TEST_F(OptimizationTest, CallbacksGetTheCallersConstantsAndACacheVector) {
  const std::vector<TSample> consts = {0.7f};
  TStringList marker;
  TObject* const objs[] = {&marker};
  bool fromCache = false;
  auto fun = [&](TVec& Pars, std::span<const TSample> C, std::span<TObject* const> O) {
    EXPECT_EQ(C.data(), consts.data());
    EXPECT_EQ(C.size(), 1u);
    EXPECT_EQ(O.size(), 1u);
    EXPECT_EQ(O[0], &marker);
    fromCache = Vecs0().InUse() > 0;
    const TSample d = Pars.Values()[0] - C[0];
    return d * d;
  };
  TSample xmin = 0;
  MinBrent(fun, consts, 0, 1, objs, xmin, 50, Eps, nullptr);
  EXPECT_TRUE(fromCache);
  EXPECT_NEAR(xmin, 0.7, 1e-6);

  std::vector<TSample> pars = {0};
  TSample fmin = 1;
  uint8_t stop = 0;
  Simplex(fun, pars, consts, objs, fmin, stop, 50, Eps, nullptr);
  EXPECT_EQ(stop, SimplexConverged);
  EXPECT_NEAR(pars[0], 0.7, 1e-6);
}

TEST_F(OptimizationTest, AnExceptionOfTheCallbackLeavesAfterTheCacheObjectsWentBack) {
  int calls = 0;
  auto fun = [&](TVec& Pars, std::span<const TSample>, std::span<TObject* const>) -> TSample {
    if (++calls == 4) throw std::runtime_error("callback failed");
    return Pars.Values()[0] * Pars.Values()[0];
  };
  TSample xmin = 5;
  EXPECT_THROW(MinBrent(fun, {}, -1, 2, {}, xmin, 50, Eps, nullptr), std::runtime_error);
  EXPECT_EQ(xmin, 5);  // not written
  calls = 0;
  std::vector<TSample> pars = {3, 4};
  TSample fmin = 0;
  uint8_t stop = 9;
  EXPECT_THROW(Simplex(fun, pars, {}, {}, fmin, stop, 50, Eps, nullptr), std::runtime_error);
  EXPECT_EQ(pars, (std::vector<TSample>{3, 4}));
  // TearDown checks that every temporary is back in the cache.
}

TEST_F(OptimizationTest, SimplexRunsTheReferenceIterates) {
  for (const auto& line : ReadFixture("optim.txt", "simplex")) {
    const auto& in = line[0];
    SCOPED_TRACE(in[1] + " MaxIter " + in[2]);
    std::vector<TSample> pars = Floats(in, 4);
    TRecorder rec{in[1]};
    TSample fmin = -1;
    uint8_t stop = 0;
    const int32_t its = Simplex(rec.Fun(), pars, {}, {}, fmin, stop, std::stoi(in[2]), std::stof(in[3]), nullptr);
    EXPECT_EQ(its, std::stoi(line[1][0]));
    EXPECT_EQ(stop, std::stoi(line[1][1]));
    EXPECT_EQ(fmin, std::stof(line[1][2]));
    EXPECT_EQ(pars, Floats(line[1], 3));
    EXPECT_EQ(rec.Points, Floats(line[2]));
  }
}

TEST_F(OptimizationTest, SimplexStartsFromItsOwnVertices) {
  // Each coordinate in its own row grows by 5 %, a zero one becomes 0.0025; the last row is the
  // start point.
  TRecorder rec{"bowl"};
  std::vector<TSample> pars = {10, 0, 3};
  TSample fmin = 0;
  uint8_t stop = 0;
  Simplex(rec.Fun(), pars, {}, {}, fmin, stop, 0, Eps, nullptr);
  rec.Points.resize(12);
  EXPECT_EQ(rec.Points, (std::vector<float>{10.5f, 0, 3, 10, 0.0025f, 3, 10, 0, 3.15f, 10, 0, 3}));
}

TEST_F(OptimizationTest, SimplexClosedFormMinima) {
  struct Case {
    const char* Name;
    std::vector<TSample> Start, Min;
    int32_t MaxIter;
    TSample Tol, Within;
  };
  // Rosenbrock's valley is long and flat: the simplex stops 1e-6 across with its vertex a few
  // units of 1e-6 from (1, 1).
  for (const Case& c : {Case{"shifted", {0}, {2}, 50, Eps, 1e-6f}, Case{"rosenbrock", {-1.2f, 1}, {1, 1}, 1000, 1e-6f, 1e-5f},
                        Case{"bowl", {10, 0, 3}, {1, -0.5f, 10}, 400, 1e-6f, 1e-5f}}) {
    SCOPED_TRACE(c.Name);
    TRecorder rec{c.Name};
    std::vector<TSample> pars = c.Start;
    TSample fmin = 1;
    uint8_t stop = 0;
    const int32_t its = Simplex(rec.Fun(), pars, {}, {}, fmin, stop, c.MaxIter, c.Tol, nullptr);
    EXPECT_EQ(stop, SimplexConverged);
    EXPECT_LE(its, c.MaxIter);
    for (size_t i = 0; i < pars.size(); ++i) EXPECT_NEAR(pars[i], c.Min[i], c.Within);
    EXPECT_LT(fmin, 1e-10);
    EXPECT_EQ(fmin, Value(c.Name, pars.data()));
  }
}

TEST_F(OptimizationTest, SimplexLimitWinsOverTolerance) {
  // (p - 2)^2 from 0 meets the tolerance in iteration 29: with MaxIter 29 that is convergence,
  // with MaxIter 28 the limit code stands although the tolerance was met in the same iteration.
  for (auto [maxIter, its, stop] : {std::tuple{29, 29, SimplexConverged}, std::tuple{28, 29, SimplexMaxIter},
                                    std::tuple{0, 1, SimplexMaxIter}, std::tuple{10, 11, SimplexMaxIter}}) {
    TRecorder rec{"shifted"};
    std::vector<TSample> pars = {0};
    TSample fmin = 0;
    uint8_t reason = 0;
    EXPECT_EQ(Simplex(rec.Fun(), pars, {}, {}, fmin, reason, maxIter, Eps, nullptr), its) << maxIter;
    EXPECT_EQ(reason, stop) << maxIter;
  }
}

TEST_F(OptimizationTest, LogsOfBothMinimisers) {
  TStringList log;
  TRecorder brent{"parabola"};
  TSample xmin = 0;
  MinBrent(brent.Fun(), {}, 1, 0, {}, xmin, 50, Eps, &log);
  ASSERT_EQ(log.Count(), 2 + 5);
  EXPECT_EQ(log.Strings(0), "MinBrent");
  EXPECT_EQ(log.Strings(1), "Iteration x");
  EXPECT_EQ(log.Strings(2), "0002\t0.381966");  // the start abscissa a + c (b - a)
  EXPECT_EQ(log.Strings(6).substr(0, 5), "0006\t");

  log.Clear();
  TRecorder simplex{"shifted"};
  std::vector<TSample> pars = {0};
  TSample fmin = 0;
  uint8_t stop = 0;
  const int32_t its = Simplex(simplex.Fun(), pars, {}, {}, fmin, stop, 50, 1e-3f, &log);
  ASSERT_EQ(log.Count(), 2 + its);
  EXPECT_EQ(log.Strings(0), "Simplex");
  EXPECT_EQ(log.Strings(1), "Iteration\tFun");
  EXPECT_EQ(log.Strings(2), "0000\t3.99");  // (0.0025 - 2)^2 in 3 digits
  EXPECT_EQ(log.Strings(3).substr(0, 5), "0001\t");
}

}  // namespace
}  // namespace kalvo
