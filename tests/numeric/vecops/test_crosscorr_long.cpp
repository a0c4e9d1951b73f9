// Long cross-correlations go through the FFT: they must agree with the direct sums, which short
// lag windows of the same data still use.
#include <gtest/gtest.h>

#include <cmath>

#include "numeric/Kalvo.h"

namespace kalvo {
namespace {

TEST(CrossCorrLong, TransformPathMatchesDirectSums) {
  for (bool cplx : {false, true}) {
    SCOPED_TRACE(cplx ? "complex" : "real");
    const int n1 = 4096, n2 = 4500, lo = -300, hi = 4195;  // (hi - lo + 1)·n1 is past the switch
    TVec a, b, whole, part;
    a.Size(n1, cplx);
    b.Size(n2, cplx);
    a.RandGauss(3, 0, 1);
    b.RandGauss(4, 0, 1);
    whole.CrossCorr(a, b, hi, lo);
    ASSERT_EQ(whole.Length(), hi - lo + 1);
    ASSERT_EQ(whole.Complex(), cplx);
    double worst = 0;
    for (int start = lo; start <= hi; start += 250) {
      const int stop = std::min(start + 249, hi);
      part.CrossCorr(a, b, stop, start);
      for (int j = 0; j < part.Length(); ++j) {
        const int k = start - lo + j;
        const double d = cplx ? std::hypot(part.CValues()[j].Re - whole.CValues()[k].Re,
                                           part.CValues()[j].Im - whole.CValues()[k].Im)
                              : std::fabs(part.Values()[j] - whole.Values()[k]);
        worst = std::max(worst, d);
      }
    }
    // Sums of about 4000 unit-variance products: values near 60, FFT error a few 1e-4.
    EXPECT_LT(worst, 2e-3);
    EXPECT_GT(whole.Length(), 0);
  }
}

}  // namespace
}  // namespace kalvo
