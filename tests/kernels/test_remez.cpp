#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "kernels/Remez.h"
#include "tests/kernels/ReferenceRecords.h"
#include "tests/kernels/RemezDesign.h"

using namespace kalvo::remeztest;
using kalvo::reftest::ReadRecords;
using kalvo::reftest::TRecord;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TDesign DesignOf(const TRecord& r) {
  return {static_cast<int>(r.Scalar("taps")), r["bands"], r["gains"], r["weights"],
          static_cast<TResponse>(static_cast<int>(r.Scalar("response"))), 16};
}

// Weighted error of the filter h at every grid point of the design.
std::vector<double> WeightedErrors(const TExchange& e, const std::vector<double>& h) {
  std::vector<double> err(e.Ngrid);
  for (int32_t l = 0; l < e.Ngrid; ++l) err[l] = (Amplitude(h, e.Neg, e.Grid[l]) - e.Des0[l]) * e.Wt0[l];
  return err;
}

// The cosine series sum of Alpha[k] cos((k - 1) w) at x = cos w, by the Chebyshev recurrence.
double CosineSeries(const TExchange& e, double x) {
  double tPrev = 1.0, t = x, sum = e.Alpha[0];
  for (int k = 1; k < e.Nfcns; ++k) {
    sum += e.Alpha[k] * t;
    const double next = 2.0 * x * t - tPrev;
    tPrev = t;
    t = next;
  }
  return sum;
}

// The returned coefficients describe the polynomial through the returned reference: Y[j] at X[j].
void ExpectCoefficientsInterpolate(const TExchange& e, double tolerance) {
  for (int j = 0; j <= e.Nfcns; ++j) EXPECT_NEAR(CosineSeries(e, e.X[j]), e.Y[j], tolerance) << "extremal " << j + 1;
}

// Positions are whole grid indices in increasing order; the slot after the last holds NGRID + 1.
void ExpectWholeIncreasingPositions(const TExchange& e) {
  for (int j = 0; j <= e.Nfcns; ++j) {
    EXPECT_EQ(e.Iext[j], std::trunc(e.Iext[j])) << "extremal " << j + 1;
    EXPECT_GE(e.Iext[j], 1.0);
    EXPECT_LE(e.Iext[j], e.Ngrid);
    if (j > 0) {
      EXPECT_GT(e.Iext[j], e.Iext[j - 1]);
    }
  }
  EXPECT_EQ(e.Iext[e.Nfcns + 1], e.Ngrid + 1.0);
}

// Lowpass, bandpass, Hilbert and differentiator designs against scipy.signal.remez, which runs
// the same exchange on a slightly different grid: deviation and taps agree to a small fraction
// of the ripple. On the design's own grid the result must be optimal: the weighted error takes
// the value +-DEV with alternating signs at the NZ extremals and exceeds DEV nowhere.
TEST(Remez, DesignsMatchScipyAndAlternate) {
  const std::vector<TRecord> cases = ReadRecords("remez");
  ASSERT_EQ(cases.size(), 11u);
  for (const TRecord& c : cases) {
    SCOPED_TRACE(c.Name);
    TExchange e = Prepare(DesignOf(c));
    const std::vector<double> grid = e.Grid;
    std::fill(e.Alpha.begin(), e.Alpha.end(), kNaN);
    RunExchange(e);

    EXPECT_GE(e.Niter, 1);
    EXPECT_LT(e.Niter, 20);  // these designs converge in a few iterations
    EXPECT_EQ(e.Grid, grid);  // element 1 served as scratch and is restored
    EXPECT_EQ(e.X[e.Nfcns + 1], -2.0);
    ExpectWholeIncreasingPositions(e);
    if (e.Nfcns <= 3) {
      EXPECT_EQ(e.Alpha[e.Nfcns], 0.0);
      EXPECT_EQ(e.Alpha[e.Nfcns + 1], 0.0);
    }

    // The reference deviation is the peak weighted error of scipy's taps on a dense grid, which
    // no approximation can undercut on the bands; DEV is the best error on the design's own
    // grid, which misses the peaks between its points by up to a few percent at density 16.
    // The taps of the two designs differ by a small fraction of the ripple.
    const double devScipy = c.Scalar("dev");
    EXPECT_LE(e.Dev, devScipy * (1.0 + 1e-3));
    EXPECT_GE(e.Dev, devScipy * 0.96);
    const std::vector<double> h = ImpulseResponse(e);
    const std::vector<double>& hScipy = c["h"];
    ASSERT_EQ(h.size(), hScipy.size());
    for (size_t i = 0; i < h.size(); ++i) EXPECT_NEAR(h[i], hScipy[i], 0.03 * e.Dev) << "tap " << i;

    // The coefficients come from samples of the best approximation in x = cos(2 pi f); a sample
    // within 1e-6 of an extremal in x takes the extremal's value. Near x = +-1 that is a visible
    // step in f, so the taps meet the ripple to about 1e-3 of DEV (at 511 taps), not to rounding.
    const std::vector<double> err = WeightedErrors(e, h);
    const double rounding = 1e-3 * e.Dev;
    for (int j = 0; j <= e.Nfcns; ++j) {
      const double ej = err[static_cast<int>(e.Iext[j]) - 1];
      EXPECT_NEAR(std::fabs(ej), e.Dev, rounding) << "extremal " << j + 1;
      if (j > 0) {
        EXPECT_LT(ej * err[static_cast<int>(e.Iext[j - 1]) - 1], 0.0) << "extremal " << j + 1;
      }
    }
    double peak = 0.0;
    for (double v : err) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, e.Dev + rounding);
    // ERR holds the weighted error at some grid point, the last one the search examined.
    double nearest = std::numeric_limits<double>::infinity();
    for (double v : err) nearest = std::min(nearest, std::fabs(v - e.Err));
    EXPECT_LE(nearest, rounding);
    ExpectCoefficientsInterpolate(e, rounding);
  }
}

// The search beyond the ends of the extremal set, followed by hand on the smallest problem: one
// cosine function (a constant level c), two extremals, unit weights. The reference (a, b) has
// c = (des[a] + des[b]) / 2 and DEV = |des[a] - des[b]| / 2; the search looks below the set for
// a point of the sign opposite to the first extremal, and above it for one of the sign opposite
// to the last, each beating the error of the extremal that a shifted set would drop.
TEST(Remez, ExtremalsGainedAtTheGridEnds) {
  struct TCase {
    const char* What;
    std::vector<double> Des, Start;
    int Niter;
    double Dev;
    std::vector<double> Final;
    double Level;
  };
  const TCase cases[] = {
      // (1, 2): c = 0.5; point 3 errs by 1.0 with the sign opposite to extremal 2: the set
      // shifts down to (2, 3) and converges there.
      {"above", {1.0, 0.0, 1.5}, {1, 2}, 2, 0.75, {2, 3}, 0.75},
      // (2, 3): c = 0.5; point 1 errs by 1.5 with the sign opposite to extremal 1: the set
      // shifts up to (1, 2).
      {"below", {-1.0, 1.0, 0.0}, {2, 3}, 2, 1.0, {1, 2}, 0.0},
      // Both found; the lower find (1.5) raises the bar for the upper one, which beats it (2.0):
      // the set shifts down to (3, 4), then extremal 1 moves to point 1.
      {"both, above wins", {-1.0, 1.0, 0.0, 2.5}, {2, 3}, 3, 1.75, {1, 4}, 0.75},
      // As before, but the upper candidate (1.0) stays below the raised bar: the set shifts up to
      // (1, 2), then extremal 2 moves to point 4.
      {"both, below wins", {-1.0, 1.0, 0.0, 1.5}, {2, 3}, 3, 1.25, {1, 4}, 0.25},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TExchange e;
    e.Nfcns = 1;
    e.Ngrid = static_cast<int32_t>(c.Des.size());
    e.Des = c.Des;
    e.Wt.assign(c.Des.size(), 1.0);
    for (int32_t l = 0; l < e.Ngrid; ++l) e.Grid.push_back(0.1 * l);
    std::copy(c.Start.begin(), c.Start.end(), e.Iext.begin());
    std::fill(e.Alpha.begin(), e.Alpha.end(), kNaN);
    RunExchange(e);
    EXPECT_EQ(e.Niter, c.Niter);
    EXPECT_NEAR(e.Dev, c.Dev, 1e-12);
    EXPECT_EQ(e.Iext[0], c.Final[0]);
    EXPECT_EQ(e.Iext[1], c.Final[1]);
    EXPECT_NEAR(e.Alpha[0], c.Level, 1e-12);
    EXPECT_EQ(e.Alpha[1], 0.0);  // fewer than four cosine functions: two zeros follow the series
    EXPECT_EQ(e.Alpha[2], 0.0);
  }
}

// Positions are read truncated toward zero: fractional starting positions give the very result
// of their whole parts.
TEST(Remez, FractionalPositionsAreTruncated) {
  const TDesign lowpass{31, {0.0, 0.2, 0.3, 0.5}, {1.0, 0.0}, {1.0, 1.0}, rsMultiband, 16};
  TExchange fractional = Prepare(lowpass);
  TExchange whole = Prepare(lowpass);
  for (int j = 0; j <= whole.Nfcns; ++j) {
    whole.Iext[j] = std::trunc(whole.Iext[j]);
    fractional.Iext[j] = whole.Iext[j] + 0.75;
  }
  fractional.Iext[fractional.Nfcns] = fractional.Ngrid + 0.5;  // truncates to the last point
  RunExchange(fractional);
  RunExchange(whole);
  EXPECT_EQ(fractional.Niter, whole.Niter);
  EXPECT_EQ(fractional.Dev, whole.Dev);
  EXPECT_EQ(fractional.Iext, whole.Iext);
  EXPECT_EQ(fractional.Alpha, whole.Alpha);
  ExpectWholeIncreasingPositions(fractional);
}

// A desired response with no structure keeps the exchange moving until the limit of 50
// iterations: NITER reports 51 and the coefficients belong to the last reference computed.
TEST(Remez, IterationLimitReports51) {
  TExchange e;
  e.Nfcns = 20;
  e.Ngrid = 600;
  for (int l = 0; l < e.Ngrid; ++l) {
    e.Grid.push_back(0.5 * l / (e.Ngrid - 1));
    e.Des.push_back(std::sin(0.37 * l * l));
    e.Wt.push_back(1.0);
  }
  for (int j = 0; j <= e.Nfcns; ++j) e.Iext[j] = 1 + j * (e.Ngrid - 1) / e.Nfcns;
  RunExchange(e);
  EXPECT_EQ(e.Niter, 51);
  EXPECT_GT(e.Dev, 0.0);
  EXPECT_TRUE(std::isfinite(e.Dev));
  ExpectWholeIncreasingPositions(e);
  ExpectCoefficientsInterpolate(e, 1e-9);
}

// A lowpass whose best error lies below double-precision rounding: the levelled deviation is
// rounding noise, soon fails to grow, and the exchange stops without a message well inside the
// limit. (The set it stops on is a poor one; its coefficients are returned as they are.)
TEST(Remez, DeviationThatStopsGrowingEndsTheExchange) {
  const TDesign easy{151, {0.0, 0.15, 0.35, 0.5}, {1.0, 0.0}, {1.0, 1.0}, rsMultiband, 16};
  TExchange e = Prepare(easy);
  const std::vector<double> grid = e.Grid;
  RunExchange(e);
  EXPECT_GT(e.Niter, 1);
  EXPECT_LT(e.Niter, 51);
  EXPECT_LT(e.Dev, 1e-14);
  EXPECT_EQ(e.Grid, grid);
  ExpectWholeIncreasingPositions(e);

  // A set on which the exchange had converged would end a fresh start at once; this one does not,
  // so it was the deviation test that stopped the first call.
  TExchange again = Prepare(easy);
  again.Iext = e.Iext;
  RunExchange(again);
  EXPECT_GT(again.Niter, 1);
}

// With no cosine function or no grid point there is nothing to compute; NITER reports 0 and no
// array is touched (null pointers prove it).
TEST(Remez, EmptyProblemComputesNothing) {
  for (auto [nfcns, ngrid] : {std::pair{0, 10}, std::pair{-1, 10}, std::pair{5, 0}}) {
    double dev = 7.0, err = 7.0;
    int32_t niter = -1;
    REMEZ(nullptr, &dev, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &nfcns,
          &ngrid, nullptr, nullptr, nullptr, &err, &niter);
    EXPECT_EQ(niter, 0);
    EXPECT_EQ(dev, 7.0);
    EXPECT_EQ(err, 7.0);
  }
}

}  // namespace
