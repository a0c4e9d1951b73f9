// Element-wise arithmetic and complex parts against NumPy references, in place and out of place.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/prims/Arith.h"
#include "platform/prims/Complex.h"
#include "tests/platform/PrimsTestUtil.h"

namespace kalvo::prims::test {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// One table row. Name is both the key of the reference case and the label on failures; InPlace
// takes the source first and the array to overwrite second, and may be null.
struct RealBinary {
  const char* Name;
  void (*Fn)(const float*, const float*, float*, int);
  void (*InPlace)(const float*, float*, int);
};

// IEEE single operations: the results must equal NumPy's float32 results bit for bit.
TEST(PrimsArith, RealBinaryOperationsAreExact) {
  const RealBinary ops[] = {{"Add_32f", Add_32f, Add_32f_I},
                            {"Sub_32f", Sub_32f, Sub_32f_I},
                            {"Mul_32f", Mul_32f, Mul_32f_I},
                            {"Div_32f_A24", Div_32f_A24, nullptr}};
  for (const auto& op : ops) {
    const Case& c = Ref(op.Name);
    const auto a = c.at("a").Floats(), b = c.at("b").Floats(), want = c.at("out").Floats();
    const int n = static_cast<int>(a.size());
    // The guards let the test notice a write outside the n results, which comparing the values
    // alone would miss.
    Guarded<float> dst(a.size(), kGuard);
    op.Fn(a.data(), b.data(), dst.data(), n);
    ExpectUlps(dst.values(), want, 0, op.Name);
    EXPECT_TRUE(dst.GuardsIntact()) << op.Name;
    if (op.InPlace) {  // srcDst op= src keeps the operand order a op b
      auto x = a;
      // b is the source and x, a copy of a, is overwritten. With a = 5 and b = 3 the Sub row must
      // leave 2, not -2.
      op.InPlace(b.data(), x.data(), n);
      ExpectUlps(x, want, 0, std::string(op.Name) + "_I");
    }
  }
}

struct CplxBinary {
  const char* Name;
  void (*Fn)(const Cplx*, const Cplx*, Cplx*, int);
  void (*InPlace)(const Cplx*, Cplx*, int);
};

TEST(PrimsArith, ComplexBinaryOperationsAreExact) {
  const CplxBinary ops[] = {{"Add_32fc", Add_32fc, Add_32fc_I},
                            {"Sub_32fc", Sub_32fc, Sub_32fc_I},
                            {"Mul_32fc", Mul_32fc, Mul_32fc_I}};
  for (const auto& op : ops) {
    const Case& c = Ref(op.Name);
    const auto a = c.at("a").Cplxs(), b = c.at("b").Cplxs(), want = c.at("out").Cplxs();
    const int n = static_cast<int>(a.size());
    Guarded<Cplx> dst(a.size(), kCGuard);
    op.Fn(a.data(), b.data(), dst.data(), n);
    ExpectCplx(dst.values(), want, 0, op.Name);
    EXPECT_TRUE(dst.GuardsIntact()) << op.Name;
    auto x = a;
    // There is no null check here, unlike in the real test: a row added without an in-place form
    // would crash.
    op.InPlace(b.data(), x.data(), n);
    ExpectCplx(x, want, 0, std::string(op.Name) + "_I");
  }
}

TEST(PrimsArith, RealUnaryAndScalarOperations) {
  struct Op {
    const char* Name;
    // The rows below are lambdas converted to a plain function pointer, so they cannot capture
    // anything; scalars have to come from the Case passed in.
    void (*Run)(const Case&, float* x, int n);  // transforms x (holding "a") in place
  };
  // The Inv and Normalize rows pass x as source and destination to the general form, which tests
  // full overlap as well. Scalar operands are element 0 of their own array in the case.
  const Op ops[] = {
      {"Inv_32f_A24", [](const Case&, float* x, int n) { Inv_32f_A24(x, x, n); }},
      {"Sqr_32f", [](const Case&, float* x, int n) { Sqr_32f_I(x, n); }},
      {"Abs_32f", [](const Case&, float* x, int n) { Abs_32f_I(x, n); }},
      {"MulC_32f_I", [](const Case& c, float* x, int n) { MulC_32f_I(x, n, c.at("val").Floats()[0]); }},
      {"DivC_32f_I", [](const Case& c, float* x, int n) { DivC_32f_I(x, n, c.at("val").Floats()[0]); }},
      {"Normalize_32f",
       [](const Case& c, float* x, int n) { Normalize_32f(x, x, n, c.at("sub").Floats()[0], c.at("div").Floats()[0]); }},
  };
  for (const auto& op : ops) {
    const Case& c = Ref(op.Name);
    // This is a copy, so overwriting x leaves the reference input intact for the out-of-place
    // calls further down.
    auto x = c.at("a").Floats();
    op.Run(c, x.data(), static_cast<int>(x.size()));
    ExpectUlps(x, c.at("out").Floats(), 0, op.Name);
  }
  // the out-of-place forms of the in-place table rows
  const auto a = Ref("Sqr_32f").at("a").Floats();
  std::vector<float> sq(a.size()), ab(a.size());
  Sqr_32f(a.data(), sq.data(), static_cast<int>(a.size()));
  Abs_32f(a.data(), ab.data(), static_cast<int>(a.size()));
  const Case& mc = Ref("MulC_32f_I");
  const auto ma = mc.at("a").Floats();
  std::vector<float> scaled(ma.size());
  MulC_32f(ma.data(), scaled.data(), static_cast<int>(ma.size()), mc.at("val").Floats()[0]);
  ExpectUlps(scaled, mc.at("out").Floats(), 0, "MulC_32f");
  ExpectUlps(sq, Ref("Sqr_32f").at("out").Floats(), 0, "Sqr_32f");
  ExpectUlps(ab, Ref("Abs_32f").at("out").Floats(), 0, "Abs_32f");
}

// A product and a sum in one pass round as two passes do (a fused multiply-add would differ):
// NumPy's float32 results bit for bit, out of place and with the destination on either source.
TEST(PrimsArith, ProductAndSumInOnePassRoundLikeTwoPasses) {
  struct Op {
    const char* Name;
    // Sources and destination are separate parameters so that one row can be run with dst apart
    // from both, on a, or on b.
    void (*Run)(const Case&, const float* a, const float* b, float* dst, int n);
  };
  const Op ops[] = {
      {"MulCAdd_32f", [](const Case& c, const float* a, const float* b, float* d, int n) {
         MulCAdd_32f(a, b, d, n, c.at("val").Floats()[0]);
       }},
      {"MulCSub_32f", [](const Case& c, const float* a, const float* b, float* d, int n) {
         MulCSub_32f(a, b, d, n, c.at("val").Floats()[0]);
       }},
      {"MulCAddC_32f", [](const Case& c, const float* a, const float*, float* d, int n) {
         MulCAddC_32f(a, d, n, c.at("val").Floats()[0], c.at("add").Floats()[0]);
       }},
  };
  for (const auto& op : ops) {
    const Case& c = Ref(op.Name);
    const auto a = c.at("a").Floats(), want = c.at("out").Floats();
    // A case without "b" passes the values of a instead, which keeps the pointer valid; the
    // MulCAddC_32f row ignores that argument.
    const auto b = c.count("b") ? c.at("b").Floats() : a;
    const int n = static_cast<int>(a.size());
    Guarded<float> dst(a.size(), kGuard);
    op.Run(c, a.data(), b.data(), dst.data(), n);
    ExpectUlps(dst.values(), want, 0, op.Name);
    EXPECT_TRUE(dst.GuardsIntact()) << op.Name;
    // Each overlapping call destroys one operand, so each gets its own copy and reads the other
    // operand from an array that is still unchanged.
    auto x = a, y = b;
    op.Run(c, x.data(), b.data(), x.data(), n);
    op.Run(c, a.data(), y.data(), y.data(), n);
    ExpectUlps(x, want, 0, std::string(op.Name) + " into src");
    // Without a "b" the operation never reads y, so y was an ordinary separate destination and
    // there is no overlap to check.
    if (c.count("b")) ExpectUlps(y, want, 0, std::string(op.Name) + " into the second operand");
  }
}

TEST(PrimsArith, ComplexUnaryAndScalarOperations) {
  struct Op {
    const char* Name;
    void (*Run)(const Case&, Cplx* z, int n);
  };
  // As in the real table, the key names the reference case and each lambda fetches its constant
  // from "val", here a complex number.
  const Op ops[] = {
      {"Sqr_32fc", [](const Case&, Cplx* z, int n) { Sqr_32fc_I(z, n); }},
      {"Conj_32fc", [](const Case&, Cplx* z, int n) { Conj_32fc_I(z, n); }},
      {"AddC_32fc_I", [](const Case& c, Cplx* z, int n) { AddC_32fc_I(z, n, c.at("val").Cplxs()[0]); }},
      {"SubC_32fc_I", [](const Case& c, Cplx* z, int n) { SubC_32fc_I(z, n, c.at("val").Cplxs()[0]); }},
      {"SubCRev_32fc_I", [](const Case& c, Cplx* z, int n) { SubCRev_32fc_I(z, n, c.at("val").Cplxs()[0]); }},
      {"MulC_32fc_I", [](const Case& c, Cplx* z, int n) { MulC_32fc_I(z, n, c.at("val").Cplxs()[0]); }},
  };
  for (const auto& op : ops) {
    const Case& c = Ref(op.Name);
    auto z = c.at("a").Cplxs();
    op.Run(c, z.data(), static_cast<int>(z.size()));
    ExpectCplx(z, c.at("out").Cplxs(), 0, op.Name);
  }
  // The out-of-place forms are held to the same references as the in-place rows above, so both
  // forms must agree exactly.
  const auto a = Ref("Sqr_32fc").at("a").Cplxs();
  std::vector<Cplx> sq(a.size()), cj(a.size());
  Sqr_32fc(a.data(), sq.data(), static_cast<int>(a.size()));
  Conj_32fc(a.data(), cj.data(), static_cast<int>(a.size()));
  ExpectCplx(sq, Ref("Sqr_32fc").at("out").Cplxs(), 0, "Sqr_32fc");
  ExpectCplx(cj, Ref("Conj_32fc").at("out").Cplxs(), 0, "Conj_32fc");
}

TEST(PrimsArith, SpecialValuesFollowIeee) {
  // Read the two arrays by column: each index is one special pairing, and the checks below pick
  // the operation for which that pairing matters. Index 4 carries a NaN through all three binary
  // operations.
  const float a[] = {kInf, 0.0f, 1.0f, 0.0f, kNaN, -0.0f};
  const float b[] = {-kInf, kInf, 0.0f, 0.0f, 1.0f, 1.0f};
  float sum[6], prod[6], quot[6], inv[6];
  Add_32f(a, b, sum, 6);
  Mul_32f(a, b, prod, 6);
  Div_32f_A24(a, b, quot, 6);
  Inv_32f_A24(a, inv, 6);
  EXPECT_TRUE(std::isnan(sum[0]));   // inf + -inf
  EXPECT_TRUE(std::isnan(prod[1]));  // 0 * inf
  EXPECT_EQ(quot[2], kInf);          // 1 / 0
  EXPECT_TRUE(std::isnan(quot[3]));  // 0 / 0
  EXPECT_TRUE(std::isnan(sum[4]) && std::isnan(prod[4]) && std::isnan(quot[4]));
  EXPECT_EQ(inv[1], kInf);
  // -0 and 0 compare equal, so the sign of the infinity is what shows that the sign of the zero
  // was kept.
  EXPECT_EQ(inv[5], -kInf);  // 1 / -0
  EXPECT_EQ(inv[0], 0.0f);

  const Cplx z[] = {{kNaN, 1.0f}, {kInf, 0.0f}};
  const Cplx w[] = {{1.0f, 1.0f}, {1.0f, 0.0f}};
  Cplx p[2];
  Mul_32fc(z, w, p, 2);
  // The NaN real part enters both results: Re = NaN * 1 - 1 * 1 and Im = NaN * 1 + 1 * 1.
  EXPECT_TRUE(std::isnan(p[0].Re) && std::isnan(p[0].Im));
  // Re = inf * 1 - 0 * 0 = inf. The imaginary part contains inf * 0, which is NaN under the plain
  // product formula, so the check stops at Re.
  EXPECT_EQ(p[1].Re, kInf);
}

TEST(PrimsArith, ZeroLengthWritesNothing) {
  const float a[1] = {1.0f};
  const Cplx c[1] = {{1.0f, 2.0f}};
  // With no elements between the guards, any value written at all lands on one of them.
  Guarded<float> r(0, kGuard);
  Guarded<Cplx> z(0, kCGuard);
  Add_32f(a, a, r.data(), 0);
  Div_32f_A24(a, a, r.data(), 0);
  Normalize_32f(a, r.data(), 0, 1.0f, 2.0f);
  MulC_32f_I(r.data(), 0, 3.0f);
  Mul_32fc(c, c, z.data(), 0);
  MulC_32fc_I(z.data(), 0, c[0]);
  Magnitude_32fc(c, r.data(), 0);
  Phase_32fc(c, r.data(), 0);
  EXPECT_TRUE(r.GuardsIntact());
  EXPECT_TRUE(z.GuardsIntact());
  Add_32f(nullptr, nullptr, nullptr, 0);  // nothing is touched, so no array is needed
  // A negative count must behave like zero: the loop may not run, nor may the count be turned into
  // a huge unsigned length.
  Mul_32fc(nullptr, nullptr, nullptr, -1);
}

TEST(PrimsComplex, MagnitudePhaseAndPowerAgainstDoubleReferences) {
  // This one input feeds all four functions, while power and phase are compared with their own
  // cases. Those cases must therefore hold results for the same "a", in the same order.
  const auto a = Ref("Magnitude_32fc").at("a").Cplxs();
  const int n = static_cast<int>(a.size());
  std::vector<float> mag(n), pw(n), ph(n), mag2(n), ph2(n);
  Magnitude_32fc(a.data(), mag.data(), n);
  PowerSpectr_32fc(a.data(), pw.data(), n);
  Phase_32fc(a.data(), ph.data(), n);
  CartToPolar_32fc(a.data(), mag2.data(), ph2.data(), n);
  // correctly rounded from double up to a rare double rounding: one step
  ExpectUlps(mag, Ref("Magnitude_32fc").at("out").Floats(), 1, "Magnitude_32fc");
  ExpectUlps(pw, Ref("PowerSpectr_32fc").at("out").Floats(), 1, "PowerSpectr_32fc");
  ExpectUlps(ph, Ref("Phase_32fc").at("out").Floats(), 1, "Phase_32fc");
  // The combined conversion must match the separate functions exactly, with no tolerance. Vector
  // equality also means that a NaN in either result would fail here.
  EXPECT_EQ(mag2, mag);
  EXPECT_EQ(ph2, ph);

  const Case& pc = Ref("PolarToCart_32fc");
  // In this case "a" holds the magnitudes and "b" the phases.
  const auto m = pc.at("a").Floats(), p = pc.at("b").Floats();
  std::vector<Cplx> z(m.size());
  PolarToCart_32fc(m.data(), p.data(), z.data(), static_cast<int>(m.size()));
  ExpectCplx(z, pc.at("out").Cplxs(), 2, "PolarToCart_32fc");  // 1-ulp cosine, then a product
}

TEST(PrimsComplex, MagnitudeNeitherOverflowsNorUnderflows) {
  // Squaring in single precision would lose the first two: 2e38 squared is 4e76, beyond the
  // largest float of about 3.4e38, and 1e-30 squared is 1e-60, which becomes 0. Their magnitudes,
  // about 2.83e38 and 1.41e-30, both fit.
  const Cplx z[] = {{2e38f, 2e38f}, {1e-30f, 1e-30f}, {-3.0f, 4.0f}, {kInf, kNaN}, {-1.0f, 0.0f}, {0, 0}, {0, -1e-23f}};
  float mag[7], ph[7], pw[7];
  Magnitude_32fc(z, mag, 7);
  Phase_32fc(z, ph, 7);
  PowerSpectr_32fc(z, pw, 7);
  EXPECT_EQ(mag[5], 0.0f);
  // 1e-23 squared is 1e-46, smaller than the least subnormal float of about 1.4e-45, yet the
  // magnitude must come back exactly.
  EXPECT_EQ(mag[6], 1e-23f);  // |z|^2 is below the single range
  // An infinite part outweighs a NaN in the other part, as with the standard hypot.
  EXPECT_EQ(mag[3], kInf);
  EXPECT_FLOAT_EQ(mag[0], 2.8284271e38f);
  EXPECT_FLOAT_EQ(mag[1], 1.4142136e-30f);
  EXPECT_EQ(mag[2], 5.0f);
  EXPECT_EQ(pw[2], 25.0f);
  EXPECT_EQ(pw[0], kInf);  // |z|^2 itself is beyond the single range
  // A negative real number with a +0 imaginary part has phase +pi; under atan2 rules a -0 there
  // would give -pi.
  EXPECT_FLOAT_EQ(ph[4], 3.14159265f);
}

TEST(PrimsComplex, PartsSplitAndJoin) {
  // The six values are distinct, so swapped parts or shifted elements cannot pass unnoticed, and
  // as small integers they are exact in float.
  const Cplx z[] = {{1, -2}, {3, 4}, {-5, 6}};
  float re[3], im[3], re2[3], im2[3];
  CplxToReal_32fc(z, re, im, 3);
  Real_32fc(z, re2, 3);
  Imag_32fc(z, im2, 3);
  EXPECT_EQ(std::vector<float>(re, re + 3), (std::vector<float>{1, 3, -5}));
  EXPECT_EQ(std::vector<float>(im, im + 3), (std::vector<float>{-2, 4, 6}));
  EXPECT_EQ(std::vector<float>(re2, re2 + 3), std::vector<float>(re, re + 3));
  EXPECT_EQ(std::vector<float>(im2, im2 + 3), std::vector<float>(im, im + 3));
  Cplx back[3], twin[3];
  // Joining the parts that were just split must restore z exactly, so the two functions are
  // checked as inverses.
  RealToCplx_32f(re, im, back, 3);
  RealToCplx_32f(re, re, twin, 3);  // the same array for both parts gives (x, x)
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(back[i].Re, z[i].Re);
    EXPECT_EQ(back[i].Im, z[i].Im);
    EXPECT_EQ(twin[i].Im, z[i].Re);
  }
}

}  // namespace
}  // namespace kalvo::prims::test
