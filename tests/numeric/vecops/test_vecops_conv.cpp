// Concatenation, convolution and correlation of vectors against NumPy references.
#include <gtest/gtest.h>

#include <string>

#include "numeric/fft/FftCache.h"
#include "numeric/Kalvo.h"
#include "tests/numeric/KalvoTestUtil.h"
#include "tests/numeric/VecOpsFixture.h"

namespace kalvo {
namespace {

using testing::ExpectFloats;
using testing::ExpectMatches;
using testing::LoadVec;
using testing::RaisesExactly;

// TEST_F names the suite after the fixture class, so this empty subclass gives the tests a suite
// name of their own while keeping the shared setup.
class VecOpsConv : public testing::KalvoCacheTest {};

TEST_F(VecOpsConv, CopyConcatenatesAndWidensRealParts) {
  TVec a, b, r;
  a.SetIt(false, {1, 2});
  b.SetIt({{3, 4}});
  // One complex operand makes the whole result complex, and the real values 1 and 2 become (1, 0)
  // and (2, 0) ahead of (3, 4).
  r.Copy(a, b);
  ExpectFloats(r, {1, 0, 2, 0, 3, 4});
  EXPECT_TRUE(r.Complex());

  LoadVec(a, "reorder_x", false);
  LoadVec(b, "reorder_z", true);
  r.Copy(a, b);
  ExpectMatches(r, "concat_xz", true, 0);
  r.Copy(b, a);
  ExpectMatches(r, "concat_zx", true, 0);
  TVec empty;
  // An empty real operand adds neither elements nor a complex flag, so the result is an exact copy
  // of a.
  r.Copy(empty, a);
  EXPECT_EQ(testing::FloatsAsDoubles(r), testing::FloatsAsDoubles(a));
  EXPECT_FALSE(r.Complex());

  TKal m;
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { m.Copy(a, b); }), "TVec.Copy: Self is not a vector");
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { r.Copy(r, a); }), "TVec.Copy: Self = Vec1");
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { r.Copy(a, r); }), "TVec.Copy: Self = Vec2");
}

// The complex cases lie on both sides of the switch to transforms (X.Length·H.Length against
// 3·N·log2(N)); 36 × 36 is the last square size below it and 37 × 37 the first above.
TEST_F(VecOpsConv, ConvolveMatchesNumPy) {
  struct Case {
    const char* Name;
    bool XComplex, HComplex;
  };
  const Case cases[] = {{"rr", false, false},      {"cc_small", true, true}, {"rc_small", false, true},
                        {"cr_small", true, false}, {"cc_36", true, true},    {"cc_37", true, true},
                        {"cc_large", true, true},  {"rc_large", false, true}, {"cr_large", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TVec x, h, y;
    LoadVec(x, std::string("conv_") + c.Name + "_x", c.XComplex);
    LoadVec(h, std::string("conv_") + c.Name + "_h", c.HComplex);
    y.Convolve(x, h);
    // Single-precision sums of up to 120 products of values below 1 (or their transforms).
    ExpectMatches(y, std::string("conv_") + c.Name, c.XComplex || c.HComplex, 2e-5);
  }
}

TEST_F(VecOpsConv, ConvolveSwitchesToTransformsWhereTheCostSaysSo) {
  // Emptying the descriptor cache first means that a descriptor found later was made by a
  // convolution in this test. That is how the chosen path is observed, since both paths give
  // nearly the same values.
  FreeDFTIDescriptorCache();
  // Looks for a transform length among the cached entries; for a full convolution that length is
  // X.Length + H.Length - 1.
  auto hasDescriptor = [](int32_t N) {
    for (const auto& e : GetDFTIDescriptorCache().Entries())
      if (e.N1 == N) return true;
    return false;
  };
  TVec x, h, y;
  LoadVec(x, "conv_cc_36_x", true);
  LoadVec(h, "conv_cc_36_h", true);
  y.Convolve(x, h);  // 1296 < 3·71·log2(71) ≈ 1310: direct
  EXPECT_FALSE(hasDescriptor(71));
  LoadVec(x, "conv_cc_37_x", true);
  LoadVec(h, "conv_cc_37_h", true);
  y.Convolve(x, h);  // 1369 ≥ 3·73·log2(73) ≈ 1355: transforms of 73 points
  EXPECT_TRUE(hasDescriptor(73));
  // Real data never go through transforms.
  TVec xr, hr;
  // 300 · 300 = 90000 is far above 3·599·log2(599), about 16600, so cost alone would choose
  // transforms. Only the real kind of the data keeps this on the direct path.
  xr.Size(300);
  hr.Size(300);
  xr.Ramp();
  hr.Ramp();
  y.Convolve(xr, hr);
  EXPECT_FALSE(hasDescriptor(599));
}

TEST_F(VecOpsConv, ConvolveEdgeCasesAndMessages) {
  TVec x, h, y;
  x.SetIt(false, {1, 2, 3});
  h.SetIt(false, {1, 1});
  // Each result sums the products whose indexes add up to its own: 1, 2 + 1, 3 + 2, 3.
  y.Convolve(x, h);
  ExpectFloats(y, {1, 3, 5, 3});

  // An empty X gives H.Length - 1 zeros; an empty result stays empty.
  TVec empty;
  // The length formula still holds for an empty X: 0 + 2 - 1 = 1 zero here, and 0 + 1 - 1 = 0
  // elements with the one-element H below.
  y.Convolve(empty, h);
  ExpectFloats(y, {0});
  h.SetIt(false, {5});
  y.Convolve(empty, h);
  EXPECT_EQ(y.Length(), 0);
  h.SetIt({{1, 1}});
  // Multiplying by the single value 1 + i puts each real input into both parts of the result.
  y.Convolve(x, h);
  ExpectFloats(y, {1, 1, 2, 2, 3, 3});

  // H is treated differently from X: an empty X gives a result, an empty H is an error.
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { y.Convolve(x, empty); }), "TVec.Convolve: H.Length = 0");
  // Checked also without ConditionCheck.
  y.SetConditionCheck(false);
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { y.Convolve(y, h); }),
            "TVec.Convolve: (Self = X) or (Self = H)");
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { y.Convolve(x, y); }),
            "TVec.Convolve: (Self = X) or (Self = H)");
}

// Compares the three normalisations over the same input and lag count, once for real and once for
// complex data. Their references are separate, so swapping two of them would show.
TEST_F(VecOpsConv, AutoCorrelationsMatchNumPy) {
  for (const bool complex : {false, true}) {
    const std::string kind = complex ? "c" : "r";
    const int32_t lags = complex ? 5 : 10;
    TVec x, r;
    LoadVec(x, "acorr_" + kind + "_x", complex);
    r.AutoCorrNormal(x, lags);
    ExpectMatches(r, "acorr_" + kind + "_normal", complex, 1e-5);
    r.AutoCorrBiased(x, lags);
    ExpectMatches(r, "acorr_" + kind + "_biased", complex, 1e-6);
    r.AutoCorrUnBiased(x, lags);
    ExpectMatches(r, "acorr_" + kind + "_unbiased", complex, 1e-6);
  }
}

TEST_F(VecOpsConv, AutoCorrelationMessages) {
  TVec x, r;
  x.SetIt(false, {1, 2, 3});
  r.SetConditionCheck(false);  // the checks run regardless
  struct Case {
    const char* Name;
    // A member pointer lets one loop put all three routines through the same checks; the name
    // beside it forms the expected message prefix.
    TVec& (TVec::*Op)(const TKalvo&, int32_t);
  };
  const Case cases[] = {{"AutoCorrNormal", &TVec::AutoCorrNormal},
                        {"AutoCorrBiased", &TVec::AutoCorrBiased},
                        {"AutoCorrUnBiased", &TVec::AutoCorrUnBiased}};
  for (const Case& c : cases) {
    const std::string prefix = std::string("TVec.") + c.Name + ": ";
    EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { (r.*c.Op)(x, 4); }), prefix + "Lags > Vec.Length");
    // Zero lags leave nothing to compute, yet Self as the source is still refused. The same lag
    // count with a separate source is valid and yields an empty result.
    EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { (r.*c.Op)(r, 0); }), prefix + "Self = Vec");
    (r.*c.Op)(x, 0);
    EXPECT_EQ(r.Length(), 0);
  }
}

TEST_F(VecOpsConv, CrossCorrelationMatchesNumPy) {
  struct Case {
    const char* Name;
    bool C1, C2;
    int32_t Len1, Len2;
  };
  const Case cases[] = {{"rr", false, false, 12, 9}, {"cc", true, true, 6, 8}, {"rc", false, true, 7, 5},
                        {"cr", true, false, 5, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string name = c.Name;
    TVec v1, v2, r;
    LoadVec(v1, "xcorr_" + name + "_v1", c.C1);
    LoadVec(v2, "xcorr_" + name + "_v2", c.C2);
    // Holds all lags in rising order, starting at 1 - Len1, with two numbers per lag for complex
    // results.
    const auto& full = testing::TVecOpsReference::Values("xcorr_" + name + "_full");
    const bool complex = c.C1 || c.C2;
    // Every lag, then a window around zero.
    for (const auto& [lo, hi] : {std::pair{1 - c.Len1, c.Len2 - 1}, std::pair{-2, 3}}) {
      // The upper lag is passed before the lower one, the reverse of the order in the pair.
      r.CrossCorr(v1, v2, hi, lo);
      ASSERT_EQ(r.Length(), hi - lo + 1);
      EXPECT_EQ(r.Complex(), complex);
      const int per = complex ? 2 : 1;
      for (int32_t lag = lo; lag <= hi; ++lag)
        for (int p = 0; p < per; ++p) {
          // Lag L sits at L + Len1 - 1 in the full reference. For "rr", with Len1 = 12, lag -2 is
          // entry 9, while in the window starting at -2 it is entry 0.
          const double ref = full[static_cast<size_t>((lag + c.Len1 - 1) * per + p)];
          EXPECT_NEAR(r.Values()[(lag - lo) * per + p], ref, 1e-5) << "lag " << lag;
        }
    }
  }
}

TEST_F(VecOpsConv, CrossCorrelationChecksInOrder) {
  TVec a, b, r;
  a.SetIt(false, {1, 2, 3});
  b.SetIt(false, {4, 5});
  r.SetConditionCheck(false);  // the checks run regardless
  struct Case {
    int32_t Hi, Lo;
    const char* Message;
  };
  // For lengths 3 and 2 the valid lags run from -2 to 1, which the last row uses in full. The row
  // 5, -5 breaks both bounds and reports the lower one, so that is checked first.
  const Case cases[] = {{1, -3, "TVec.CrossCorr: LoLag <= -Vec1.Length"},
                        {2, -2, "TVec.CrossCorr: HiLag >= Vec2.Length"},
                        {-1, 0, "TVec.CrossCorr: HiLag < LoLag"},
                        {5, -5, "TVec.CrossCorr: LoLag <= -Vec1.Length"},
                        {1, -2, "no exception"}};
  for (const Case& c : cases)
    EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { r.CrossCorr(a, b, c.Hi, c.Lo); }), c.Message);
  // These lags are invalid as well, but the message names the shared operand: that check precedes
  // the lag checks.
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { r.CrossCorr(r, b, 5, -5); }),
            "TVec.CrossCorr: (Self = Vec1) or (Self = Vec2)");
  // r[lag] = sum b[n + lag]·a[n]: lag -2 pairs b[0] with a[2].
  r.CrossCorr(a, b, 1, -2);
  // Lag -1 gives 4·2 + 5·3 = 23, lag 0 gives 4·1 + 5·2 = 14 and lag 1 leaves only 5·1.
  ExpectFloats(r, {12, 23, 14, 5});
  // An empty source gives an empty result once the lags pass.
  TVec empty;
  // With Vec2 empty, HiLag must be below 0 to pass, hence -1. The window spans two lags, but the
  // result has no elements rather than two zeros.
  r.CrossCorr(a, empty, -1, -2);
  EXPECT_EQ(r.Length(), 0);
}

}  // namespace
}  // namespace kalvo
