// Ordering complex roots into conjugate pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "signal/SignalUtils.h"
#include "tests/numeric/KalvoTestUtil.h"

namespace kalvo {
namespace {

using testing::MessageOf;

// Checks SortConjugatePairs by exact results: each test fills a TVec, sorts it in place with a
// tolerance and compares the outcome, mostly through ExpectValues. Complex data must come back as
// conjugate pairs, the negative imaginary member leading, followed by the reals in ascending
// order. Real data must simply come back ascending.
void SetComplex(TVec& x, const std::vector<TCplx>& v) {
  x.Size(static_cast<int32_t>(v.size()), true);
  for (size_t i = 0; i < v.size(); ++i) x.CValues()[i] = v[i];
}

void ExpectValues(const TVec& x, const std::vector<TCplx>& want) {
  // The length has to match before the loop, which indexes x by the size of want.
  ASSERT_EQ(x.Length(), static_cast<int32_t>(want.size()));
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(x.CValues()[i].Re, want[i].Re) << "at " << i;
    EXPECT_EQ(x.CValues()[i].Im, want[i].Im) << "at " << i;
  }
}

TEST(SortConjugatePairs, PairsFirstNegativeMemberFirstThenRealsAscending) {
  TVec x;
  SetComplex(x, {{1, 2}, {3, 0}, {1, -2}, {0.5f, 0}});
  SortConjugatePairs(x, 1e-6f);
  ExpectValues(x, {{1, -2}, {1, 2}, {0.5f, 0}, {3, 0}});
}

TEST(SortConjugatePairs, OrdersByRealPartThenLargerImaginaryPartFirst) {
  // Same real part: the pair with the larger |Im| first; nearly equal real parts tie.
  TVec x;
  SetComplex(x, {{-1, 0.5f}, {-2, 1}, {-1, -3}, {-1, -0.5f}, {-2, -1}, {-1 + 1e-7f, 3}});
  SortConjugatePairs(x, 1e-5f);
  // The value -1 + 1e-7 comes back unchanged: the tolerance of 1e-5 decides the order only and
  // does not merge nearly equal real parts.
  ExpectValues(x, {{-2, -1}, {-2, 1}, {-1, -3}, {-1 + 1e-7f, 3}, {-1, -0.5f}, {-1, 0.5f}});
}

TEST(SortConjugatePairs, ImaginaryPartsWithinToleranceBecomeReal) {
  TVec x;
  SetComplex(x, {{2, 1e-4f}, {-1, 1}, {-3, -1e-4f}, {-1, -1}});
  SortConjugatePairs(x, 1e-3f);
  // With |Im| = 1e-4 below 1e-3 the imaginary part becomes exactly 0, so -3 sorts among the reals
  // and lands after the pair at -1.
  ExpectValues(x, {{-1, -1}, {-1, 1}, {-3, 0}, {2, 0}});
}

TEST(SortConjugatePairs, RangedFormLeavesTheRestAlone) {
  TVec x;
  SetComplex(x, {{9, 9}, {1, 2}, {3, 0}, {1, -2}, {7, 7}});
  // The two integers are start index and length: 1 and 3 cover elements 1 to 3.
  SortConjugatePairs(x, 1, 3, 1e-6f);
  ExpectValues(x, {{9, 9}, {1, -2}, {1, 2}, {3, 0}, {7, 7}});
  // Start 3 with length 3 would end at 6, past the five elements, so the call must raise.
  EXPECT_NE(MessageOf([&] { SortConjugatePairs(x, 3, 3, 1e-6f); }), "no exception");
}

TEST(SortConjugatePairs, RealDataSortsAscendingAndNanStaysInside) {
  TVec r;
  r.Size(4, false);
  const float v[] = {3, -1, 2, 0};
  for (int i = 0; i < 4; ++i) r.Values()[i] = v[i];
  SortConjugatePairs(r, 0.1f);
  EXPECT_EQ(std::vector<float>(r.Values(), r.Values() + 4), (std::vector<float>{-1, 0, 2, 3}));

  // NaN parts compare as ties; every value survives the sort.
  const float nan = std::nanf("");
  TVec x;
  SetComplex(x, {{nan, 1}, {1, -1}, {1, 1}, {nan, 0}, {0, 0}});
  SortConjugatePairs(x, 1e-6f);
  int nans = 0, pairs = 0;
  for (int i = 0; i < 5; ++i) {
    if (std::isnan(x.CValues()[i].Re)) ++nans;
    if (x.CValues()[i].Re == 1) ++pairs;
  }
  // Only counts are checked, because ties leave the exact places of the NaN values open.
  EXPECT_EQ(nans, 2);
  EXPECT_EQ(pairs, 2);
  EXPECT_EQ(x.CValues()[4].Im, 0.0f);  // reals last
}

}  // namespace
}  // namespace kalvo
