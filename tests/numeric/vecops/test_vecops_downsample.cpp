// Display down-sampling: block extremes, (maximum, minimum) pairs and X-aware buckets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numeric/Kalvo.h"
#include "tests/numeric/KalvoTestUtil.h"
#include "tests/numeric/VecOpsFixture.h"

namespace kalvo {
namespace {

using testing::ExpectFloats;
using testing::ExpectMatches;
using testing::FloatsAsDoubles;
using testing::LoadVec;
using testing::RaisesExactly;

class VecOpsDownSample : public testing::KalvoCacheTest {
protected:
  void SetUp() override {
    // The base setup runs before any vector is loaded. Y and X are read anew for each test, as
    // GoogleTest builds a fresh fixture object every time.
    KalvoCacheTest::SetUp();
    LoadVec(Y, "pds_y", false);  // 1003 values
    LoadVec(X, "pds_x", false);  // rising, unevenly spaced, with a wide gap
  }
  TVec Y, X;
};

TEST_F(VecOpsDownSample, BlockPairsMatchReference) {
  TVec d;
  // The block length is 1003 div width, so these widths give blocks of 10, 4, 3 and 2. The last
  // two lie on either side of the limit at which mode 1 stops reducing and copies.
  for (const int32_t width : {100, 250, 334, 500}) {
    PixelDownSample(d, width, Y, nullptr, nullptr, 1);
    ExpectMatches(d, "pds_mode1_" + std::to_string(width), false, 0);
  }
  PixelDownSample(d, 250, Y, nullptr, nullptr, 2);
  ExpectMatches(d, "pds_mode2_250", false, 0);
  // Mode 2 needs blocks longer than 3: 1003 div 334 = 3 copies.
  PixelDownSample(d, 334, Y, nullptr, nullptr, 2);
  EXPECT_EQ(FloatsAsDoubles(d), FloatsAsDoubles(Y));
}

TEST_F(VecOpsDownSample, BlockPairsLengthsAndX) {
  TVec src, d, sx, dx;
  src.Size(3000);
  src.Ramp();
  PixelDownSample(d, 1500, src, nullptr, nullptr, 1);  // blocks of 2: copied
  EXPECT_EQ(d.Length(), 3000);
  PixelDownSample(d, 1000, src, nullptr, nullptr, 1);  // blocks of 3: reduced
  EXPECT_EQ(d.Length(), 2000);
  PixelDownSample(d, 500, src, nullptr, nullptr, 1);  // blocks of 6: 500 pairs
  ASSERT_EQ(d.Length(), 1000);
  // The maximum comes first in each pair even though the ramp reaches it last: block 0 to 5 gives
  // (5, 0). The final value is the minimum of the last block, 2994 to 2999.
  EXPECT_EQ(d.Values()[0], 5);
  EXPECT_EQ(d.Values()[1], 0);
  EXPECT_EQ(d.Values()[999], 2994);

  // X from the source X: pair i at X0 + i·(Xlast - X0)/pairs, each value twice.
  sx.Size(3000);
  sx.Ramp(10, 0.5f);
  // Seven values at width 2 make blocks of 7 div 2 = 3 and leave one value over. It forms a short
  // third block, so the result has three pairs, one more than the width asked for.
  src.Size(7);
  src.Ramp();
  sx.Size(7);
  sx.Ramp(10, 0.5f);
  PixelDownSample(d, 2, src, &sx, &dx, 1);  // blocks of 3: (2, 0), (5, 3), (6, 6)
  ExpectFloats(d, {2, 0, 5, 3, 6, 6});
  // Here X runs from 10 to 13 and there are three pairs, so the step is (13 - 10) / 3 = 1. Pairs
  // are spaced evenly and do not take the X found at their block start.
  ExpectFloats(dx, {10, 10, 11, 11, 12, 12});
  PixelDownSample(d, 2, src, nullptr, &dx, 1);  // without a source X: the block starts
  ExpectFloats(dx, {0, 0, 3, 3, 6, 6});
  // Copied blocks copy the X too.
  PixelDownSample(d, 7, src, &sx, &dx, 1);
  EXPECT_EQ(FloatsAsDoubles(dx), FloatsAsDoubles(sx));
}

TEST_F(VecOpsDownSample, BucketsFollowTheX) {
  TVec d, dx;
  // Mode 0 returns an X along with each result, and both are compared exactly, without tolerance.
  for (const int32_t width : {100, 300}) {
    PixelDownSample(d, width, Y, &X, &dx, 0);
    ExpectMatches(d, "pds_mode0_" + std::to_string(width), false, 0);
    ExpectMatches(dx, "pds_mode0_" + std::to_string(width) + "_x", false, 0);
  }
  // Blocks of 2 or fewer copy both.
  PixelDownSample(d, 600, Y, &X, &dx, 0);
  EXPECT_EQ(FloatsAsDoubles(d), FloatsAsDoubles(Y));
  EXPECT_EQ(FloatsAsDoubles(dx), FloatsAsDoubles(X));
}

TEST_F(VecOpsDownSample, ComplexSourcesReducePartByPart) {
  TVec z, d, dx, re, dre, dxre;
  z.Size(Y.Length(), true);
  // The imaginary part is the source mirrored and negated, so its extremes fall elsewhere than
  // those of the real part. Picking both parts at the position of the real extreme would fail
  // below.
  for (int32_t i = 0; i < Y.Length(); ++i) z.CValues()[i] = {Y.Values()[i], -Y.Values()[Y.Length() - 1 - i]};
  re.Resize(Y, Y.Length());
  for (const int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    PixelDownSample(d, 100, z, &X, &dx, mode);
    PixelDownSample(dre, 100, Y, &X, &dxre, mode);
    ASSERT_TRUE(d.Complex());
    ASSERT_EQ(d.Length(), dre.Length());
    // Adding an imaginary part must not change the X: it equals the one from reducing the real
    // part alone.
    EXPECT_EQ(FloatsAsDoubles(dx), FloatsAsDoubles(dxre));
    for (int32_t i = 0; i < d.Length(); ++i) EXPECT_EQ(d.CValues()[i].Re, dre.Values()[i]) << i;
  }
  // The imaginary parts are reduced over the same blocks: here the mirrored, negated source.
  TVec im;
  im.Size(Y.Length());
  for (int32_t i = 0; i < Y.Length(); ++i) im.Values()[i] = z.CValues()[i].Im;
  TVec dim, scratch;
  PixelDownSample(d, 100, z, &X, &dx, 0);
  // The X of this run goes to scratch and is not compared; what counts is that the imaginary
  // values match a separate real reduction.
  PixelDownSample(dim, 100, im, &X, &scratch, 0);
  for (int32_t i = 0; i < d.Length(); ++i) EXPECT_EQ(d.CValues()[i].Im, dim.Values()[i]) << i;
  DownSampleMax(d, 10, z);
  DownSampleMax(dim, 10, im);
  for (int32_t i = 0; i < d.Length(); ++i) EXPECT_EQ(d.CValues()[i].Im, dim.Values()[i]) << i;
}

TEST_F(VecOpsDownSample, BlockExtremes) {
  TVec d, dx;
  for (const int32_t width : {10, 97}) {
    DownSampleMax(d, width, Y);
    ExpectMatches(d, "dsmax_" + std::to_string(width), false, 0);
    DownSampleMin(d, width, Y);
    ExpectMatches(d, "dsmin_" + std::to_string(width), false, 0);
  }
  TVec src, sx;
  src.SetIt(false, {1, 5, 2, 8, 3, 9, 4});
  sx.Size(7);
  sx.Ramp(0, 2);
  // The blocks are {1, 5, 2}, {8, 3, 9} and {4}. X runs from 0 to 12 over three blocks, which
  // gives steps of 4, not the source X at the block starts.
  DownSampleMax(d, 2, src, &sx, &dx);  // blocks of 3, the last one short
  ExpectFloats(d, {5, 9, 4});
  ExpectFloats(dx, {0, 4, 8});
  DownSampleMin(d, 2, src, nullptr, &dx);
  ExpectFloats(d, {1, 3, 4});
  // Without a source X, the results carry the index at which each block starts.
  ExpectFloats(dx, {0, 3, 6});
  DownSampleMax(d, 3, src);  // blocks of 2: copied
  EXPECT_EQ(FloatsAsDoubles(d), FloatsAsDoubles(src));
  // Ranged form over part of the source.
  DownSampleMax(d, 1, src, 1, 5, nullptr, nullptr);
  ExpectFloats(d, {9});
}

TEST_F(VecOpsDownSample, SourcesThatAreAlsoResults) {
  TVec d, y;
  PixelDownSample(d, 100, Y, nullptr, nullptr, 1);
  y.Resize(Y, Y.Length());
  // Source and result are the same vector, so the values must be read before shrinking or
  // overwriting loses them. The run into a separate vector above supplies the expected result.
  PixelDownSample(y, 100, y, nullptr, nullptr, 1);
  EXPECT_EQ(FloatsAsDoubles(y), FloatsAsDoubles(d));
}

TEST_F(VecOpsDownSample, Messages) {
  TVec d, dx, shortX, z;
  shortX.Size(10);
  z.Size(4, true);
  EXPECT_EQ(RaisesExactly<EKalvoException>([&] { PixelDownSample(d, 10, Y, nullptr, &dx, 0); }),
            "(X = nil) or (NX = nil)");
  EXPECT_EQ(RaisesExactly<EKalvoException>([&] { PixelDownSample(d, 10, Y, &X, nullptr, 0); }),
            "(X = nil) or (NX = nil)");
  // The whole-vector form covers all 1003 values, so the X of 10 fails the range check before the
  // lengths are compared.
  EXPECT_EQ(RaisesExactly<EKalvoException>([&] { PixelDownSample(d, 10, Y, &shortX, &dx, 0); }),
            "Index+Len > Src.Length");
  // The range 0 to 4 fits in both vectors, which lets this call pass the range check and reach the
  // comparison of the full lengths.
  EXPECT_EQ(RaisesExactly<EKalvoException>([&] { PixelDownSample(d, 10, Y, 0, 5, &shortX, &dx, 0); }),
            "SrcX.Length <> SrcY.Length");
  // 1000 + 5 = 1005 exceeds the 1003 values; the call below misses by one, with 999 + 5 = 1004.
  EXPECT_EQ(RaisesExactly<EKalvoException>([&] { PixelDownSample(d, 10, Y, 1000, 5, nullptr, nullptr, 1); }),
            "Index+Len > Src.Length");
  EXPECT_EQ(RaisesExactly<EKalvoException>([&] { DownSampleMax(d, 10, Y, 999, 5, nullptr, nullptr); }),
            "Index+Len > Src.Length");
  EXPECT_EQ(RaisesExactly<EKalvoException>([&] { DownSampleMin(d, 10, Y, &shortX, &dx); }), "Index+Len > Src.Length");
  // The demand for both X vectors in mode 0 applies to complex sources too, even with only four
  // elements.
  EXPECT_EQ(RaisesExactly<EKalvoException>([&] { PixelDownSample(d, 1, z, nullptr, nullptr, 0); }),
            "(X = nil) or (NX = nil)");
}

}  // namespace
}  // namespace kalvo
