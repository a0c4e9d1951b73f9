// Element-wise math functions of vectors and matrices: forms, sizing, checks and messages, the
// special values of the powers, and the branches on the cuts (against the scalar core).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "numeric/Kalvo.h"
#include "tests/numeric/KalvoMathTestUtil.h"
#include "tests/numeric/KalvoTestUtil.h"

namespace kalvo {
namespace {

using testing::MessageOf;
using testing::Near;
using testing::SetCplx;
using testing::SetReal;

class MathFunctions : public testing::KalvoCacheTest {};

bool SameBits(const TKalvo& A, const TKalvo& B) {
  const int32_t floats = A.Complex() ? 2 * A.Length() : A.Length();
  return A.Length() == B.Length() && A.Complex() == B.Complex() &&
         std::memcmp(A.Values(), B.Values(), sizeof(float) * static_cast<size_t>(floats)) == 0;
}

const std::vector<float> kReal = {0.25f, -1.5f, 0.75f, 2.0f, -0.1f, 0.5f};
const std::vector<TCplx> kCplx = {{0.25f, 0.5f}, {-1.5f, 0.3f}, {0.75f, -2.0f}, {2.0f, 0.1f}, {-0.1f, -0.2f}};

// ---- Forms ----

struct TForms {
  const char* Name;
  std::function<void(TKalvo&, const TKalvo&)> FromX;
  std::function<void(TKalvo&)> InPlace;
};

TEST_F(MathFunctions, InPlaceFormsEqualTheFormFromX) {
  const TForms forms[] = {
      {"Sqr", [](TKalvo& s, const TKalvo& x) { s.Sqr(x); }, [](TKalvo& s) { s.Sqr(); }},
      {"Sqrt", [](TKalvo& s, const TKalvo& x) { s.Sqrt(x); }, [](TKalvo& s) { s.Sqrt(); }},
      {"Exp", [](TKalvo& s, const TKalvo& x) { s.Exp(x); }, [](TKalvo& s) { s.Exp(); }},
      {"Ln", [](TKalvo& s, const TKalvo& x) { s.Ln(x); }, [](TKalvo& s) { s.Ln(); }},
      {"Log10", [](TKalvo& s, const TKalvo& x) { s.Log10(x); }, [](TKalvo& s) { s.Log10(); }},
      {"LogN", [](TKalvo& s, const TKalvo& x) { s.LogN(7, x); }, [](TKalvo& s) { s.LogN(7); }},
      {"Sin", [](TKalvo& s, const TKalvo& x) { s.Sin(x); }, [](TKalvo& s) { s.Sin(); }},
      {"Cos", [](TKalvo& s, const TKalvo& x) { s.Cos(x); }, [](TKalvo& s) { s.Cos(); }},
      {"Tan", [](TKalvo& s, const TKalvo& x) { s.Tan(x); }, [](TKalvo& s) { s.Tan(); }},
      {"ArcSin", [](TKalvo& s, const TKalvo& x) { s.ArcSin(x); }, [](TKalvo& s) { s.ArcSin(); }},
      {"ArcSin range", [](TKalvo& s, const TKalvo& x) { s.ArcSin(x); }, [](TKalvo& s) { s.ArcSin(0, -1); }},
      {"Exp range", [](TKalvo& s, const TKalvo& x) { s.Exp(x); }, [](TKalvo& s) { s.Exp(0, -1); }},
      // Exponent 5: both forms square repeatedly for real data and use the polar form for
      // complex data.
      {"IntPower", [](TKalvo& s, const TKalvo& x) { s.IntPower(x, 5); }, [](TKalvo& s) { s.IntPower(5); }},
  };
  for (bool complex : {false, true}) {
    for (const TForms& f : forms) {
      TVec x, a, b;
      if (complex) SetCplx(x, kCplx); else SetReal(x, kReal);
      f.FromX(a, x);
      if (complex) SetCplx(b, kCplx); else SetReal(b, kReal);
      f.InPlace(b);
      EXPECT_TRUE(SameBits(a, b)) << f.Name << (complex ? " complex" : " real");
      EXPECT_EQ(a.Complex(), complex) << f.Name;
    }
  }
}

TEST_F(MathFunctions, RangedFormsTouchOnlyTheRange) {
  using TRanged = std::function<void(TKalvo&, int32_t, int32_t)>;
  const std::pair<const char*, TRanged> forms[] = {
      {"Exp", [](TKalvo& s, int32_t i, int32_t l) { s.Exp(i, l); }},
      {"ArcSin", [](TKalvo& s, int32_t i, int32_t l) { s.ArcSin(i, l); }},
      {"ArcTan", [](TKalvo& s, int32_t i, int32_t l) { s.ArcTan(i, l); }},
  };
  for (bool complex : {false, true}) {
    for (const auto& [name, ranged] : forms) {
      TVec orig, part, whole;
      for (TVec* v : {&orig, &part, &whole})
        if (complex) SetCplx(*v, kCplx); else SetReal(*v, kReal);
      ranged(part, 1, 2);
      ranged(whole, 0, -1);  // Len = -1: to the end
      const size_t size = complex ? 8 : 4;
      for (int32_t i = 0; i < orig.Length(); ++i) {
        const TVec& expected = (i == 1 || i == 2) ? whole : orig;
        EXPECT_EQ(std::memcmp(part.Values() + i * size / 4, expected.Values() + i * size / 4, size), 0)
            << name << (complex ? " complex" : " real") << " element " << i;
      }
      EXPECT_EQ(MessageOf([&] { ranged(part, 4, 3); }),
                "Self params out of range: Index: 4, Len: 3,Length: " + std::to_string(orig.Length()))
          << name;
      EXPECT_THROW(ranged(part, -1, 1), EKalvoRangeError);
    }
  }
}

TEST_F(MathFunctions, ExpFromARangeOfX) {
  TVec x, self, cx, cs;
  SetReal(x, {0.0f, 1.0f, 2.0f, 3.0f});
  SetReal(self, {9, 9, 9, 9, 9});
  self.Exp(x, 1, 2, 2);
  const float expected[] = {9, 9, std::exp(1.0f), std::exp(2.0f), 9};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(self.Values()[i], expected[i], 1e-6f * expected[i]) << i;
  SetCplx(cx, {{0, 0}, {1, pidiv2}});
  SetCplx(cs, {{5, 5}, {5, 5}});
  cs.Exp(cx, 1, 0, 1);
  EXPECT_TRUE(Near(cs.CValues()[0], 0, std::exp(1.0), 1e-6));
  EXPECT_TRUE(Near(cs.CValues()[1], 5, 5, 0));

  EXPECT_EQ(MessageOf([&] { self.Exp(cx, 0, 0, 1); }), "Exp: Self.Complex <> X.Complex");
  EXPECT_THROW(cs.Exp(x, 0, 0, 1), EKalvoInvalidArgument);
  EXPECT_EQ(MessageOf([&] { self.Exp(self, 0, 1, 1); }), "Invalid params: X is equal to Self");
  EXPECT_EQ(MessageOf([&] { self.Exp(x, 3, 0, 2); }), "X params out of range: XIndex: 3, Len: 2,Length: 4");

  // Without the checks the operands mix: a complex X turns a real Self complex ((x, 0) for its
  // values), a real X gives (e^x, 0) in a complex Self.
  self.SetConditionCheck(false);
  self.Exp(cx, 1, 0, 1);
  ASSERT_TRUE(self.Complex());
  ASSERT_EQ(self.Length(), 5);
  EXPECT_TRUE(Near(self.CValues()[0], 0, std::exp(1.0), 1e-6));
  EXPECT_TRUE(Near(self.CValues()[1], 9, 0, 0));
  cs.SetConditionCheck(false);
  cs.Exp(x, 2, 1, 1);
  EXPECT_TRUE(Near(cs.CValues()[1], std::exp(2.0), 0, 1e-5));
}

// ---- Checks and messages ----

struct TCheck {
  std::string Expected;
  std::function<void(TVec& Self, TVec& Other)> Call;
};

TEST_F(MathFunctions, XEqualToSelfIsRefusedWhileConditionCheck) {
  const TCheck checks[] = {
      {"Sqr: X = Self", [](TVec& s, TVec&) { s.Sqr(s); }},
      {"Sqrt: X = Self", [](TVec& s, TVec&) { s.Sqrt(s); }},
      {"Exp: X = Self", [](TVec& s, TVec&) { s.Exp(s); }},
      {"Exp2: X = Self", [](TVec& s, TVec&) { s.Exp2(s); }},
      {"Exp10: X = Self", [](TVec& s, TVec&) { s.Exp10(s); }},
      {"Ln: X = Self", [](TVec& s, TVec&) { s.Ln(s); }},
      {"Log10: X = Self", [](TVec& s, TVec&) { s.Log10(s); }},
      {"Log2: X = Self", [](TVec& s, TVec&) { s.Log2(s); }},
      {"Sin: X = Self", [](TVec& s, TVec&) { s.Sin(s); }},
      {"Cos: X = Self", [](TVec& s, TVec&) { s.Cos(s); }},
      {"Tan: X = Self", [](TVec& s, TVec&) { s.Tan(s); }},
      {"Cot: X = Self", [](TVec& s, TVec&) { s.Cot(s); }},
      {"Sec: X = Self", [](TVec& s, TVec&) { s.Sec(s); }},
      {"Csc: X = Self", [](TVec& s, TVec&) { s.Csc(s); }},
      {"ArcSin: X = Self", [](TVec& s, TVec&) { s.ArcSin(s); }},
      {"ArcCos: X = Self", [](TVec& s, TVec&) { s.ArcCos(s); }},
      {"ArcCot: X = Self", [](TVec& s, TVec&) { s.ArcCot(s); }},
      {"ArcSec: X = Self", [](TVec& s, TVec&) { s.ArcSec(s); }},
      {"ArcCsc: X = Self", [](TVec& s, TVec&) { s.ArcCsc(s); }},
      {"Sinh: X = Self", [](TVec& s, TVec&) { s.Sinh(s); }},
      {"Cosh: X = Self", [](TVec& s, TVec&) { s.Cosh(s); }},
      {"Tanh: X = Self", [](TVec& s, TVec&) { s.Tanh(s); }},
      {"Coth: X = Self", [](TVec& s, TVec&) { s.Coth(s); }},
      {"Sech: X = Self", [](TVec& s, TVec&) { s.Sech(s); }},
      {"Csch: X = Self", [](TVec& s, TVec&) { s.Csch(s); }},
      {"ArcSinh: X = Self", [](TVec& s, TVec&) { s.ArcSinh(s); }},
      {"ArcCosh: X = Self", [](TVec& s, TVec&) { s.ArcCosh(s); }},
      {"ArcTanh: X = Self", [](TVec& s, TVec&) { s.ArcTanh(s); }},
      {"ArcCoth: X = Self", [](TVec& s, TVec&) { s.ArcCoth(s); }},
      {"ArcSech: X = Self", [](TVec& s, TVec&) { s.ArcSech(s); }},
      {"ArcCsch: X = Self", [](TVec& s, TVec&) { s.ArcCsch(s); }},
      {"TKalvo.Abs: Self = X", [](TVec& s, TVec&) { s.Abs(s); }},
      {"TKalvo.Mag: Self = X", [](TVec& s, TVec&) { s.Mag(s); }},
      {"TKalvo.Sgn: Self = Src", [](TVec& s, TVec&) { s.Sgn(s); }},
      {"TKalvo.Ceil: Src = Self", [](TVec& s, TVec&) { s.Ceil(s); }},
      {"TKalvo.Floor: Src = Self", [](TVec& s, TVec&) { s.Floor(s); }},
      {"TKalvo.Expj: Omega = Self", [](TVec& s, TVec&) { s.Expj(s); }},
  };
  for (const TCheck& c : checks) {
    TVec self, other;
    SetReal(self, kReal);
    EXPECT_EQ(MessageOf([&] { c.Call(self, other); }), c.Expected);
    TVec untouched;
    SetReal(untouched, kReal);
    EXPECT_TRUE(SameBits(self, untouched)) << c.Expected << ": a refused call changes nothing";
    EXPECT_THROW(c.Call(self, other), EKalvoInvalidArgument);
    // Without the check the function runs in place.
    self.SetConditionCheck(false);
    EXPECT_EQ(MessageOf([&] { c.Call(self, other); }), "no exception") << c.Expected;
  }
}

// A view takes results of its own size only: a call that would resize it (here also make it
// complex) fails before the view or its source change; a result that fits writes through.
TEST_F(MathFunctions, ViewRefusesAResultOfAnotherSize) {
  TVec src, view, c, untouched;
  SetReal(src, kReal);
  SetReal(untouched, kReal);
  view.SetSubRange(src, 1, 4);
  SetCplx(c, kCplx);
  EXPECT_EQ(MessageOf([&] { view.Sqrt(c); }), "TVec.IsSubRange = True!");
  EXPECT_FALSE(view.Complex());
  EXPECT_EQ(view.Length(), 4);
  EXPECT_TRUE(SameBits(src, untouched));
  TVec x;
  SetReal(x, {1, 4, 9, 16});
  view.Sqrt(x);
  EXPECT_EQ(std::vector<float>(src.Values(), src.Values() + 6),
            (std::vector<float>{kReal[0], 1, 2, 3, 4, kReal[5]}));
}

TEST_F(MathFunctions, ChecksInTheirOrder) {
  TVec r4, r3, c4, k;
  SetReal(r4, {1, 2, 3, 4});
  SetReal(r3, {1, 2, 3});
  SetCplx(c4, {{1, 1}, {2, 2}, {3, 3}, {4, 4}});
  const TCheck checks[] = {
      // ArcTan2: complex operands, lengths, Y = Self, X = Self.
      {"TKalvo.ArcTan2: X.Complex or Y.Complex", [&](TVec& s, TVec&) { s.ArcTan2(r3, c4); }},
      {"TKalvo.ArcTan2: X.Length <> Y.Length", [&](TVec& s, TVec&) { s.ArcTan2(s, r3); }},
      {"TKalvo.ArcTan2: Y = Self", [&](TVec& s, TVec&) { s.ArcTan2(s, s); }},
      {"TKalvo.ArcTan2: X = Self", [&](TVec& s, TVec&) { s.ArcTan2(r4, s); }},
      // Rem of two vectors: X = Self, complex X, Y = Self, complex Y, lengths.
      {"TKalvo.Rem: X = Self", [&](TVec& s, TVec&) { s.Rem(s, c4); }},
      {"TKalvo.Rem: X is Complex", [&](TVec& s, TVec&) { s.Rem(c4, s); }},
      {"TKalvo.Rem: Y = Self", [&](TVec& s, TVec&) { s.Rem(r3, s); }},
      {"TKalvo.Rem: Y is Complex", [&](TVec& s, TVec&) { s.Rem(r3, c4); }},
      {"TKalvo.Rem: X.Length <> Y.Length", [&](TVec& s, TVec&) { s.Rem(r3, r4); }},
      {"TKalvo.Rem: X = Self", [&](TVec& s, TVec&) { s.Rem(s, 2.0f); }},
      {"TKalvo.Rem: X is Complex", [&](TVec& s, TVec&) { s.Rem(c4, 2.0f); }},
      // SgnMul: Self = Src, then lengths.
      {"TKalvo.SgnMul: Self = Src", [&](TVec& s, TVec&) { s.SgnMul(s); }},
      {"TKalvo.SgnMul: Self.Length <> Src.Length", [&](TVec& s, TVec&) { s.SgnMul(r3); }},
      // Expj: a complex Omega before Omega = Self; the ranged form wants a complex Self.
      {"TKalvo.Expj: Omega.Complex = True", [&](TVec& s, TVec&) { s.Expj(c4); }},
      {"TKalvo.Expj: Omega.Complex = True", [&](TVec& s, TVec&) { s.Expj(c4, 0, 0, 1); }},
      {"TKalvo.Expj: Complex = False", [&](TVec& s, TVec&) { s.Expj(r4, 0, 0, 1); }},
  };
  for (const TCheck& c : checks) {
    TVec self;
    SetReal(self, {5, 6, 7, 8});
    EXPECT_EQ(MessageOf([&] { c.Call(self, k); }), c.Expected);
  }
  // The one check of these that the programs rely on being skipped without ConditionCheck.
  TVec self;
  self.SetConditionCheck(false);
  EXPECT_EQ(MessageOf([&] { self.ArcTan2(r4, c4); }), "no exception");
  EXPECT_FALSE(self.Complex());
}

TEST_F(MathFunctions, ChecksThatRunAlways) {
  TVec r, c;
  SetReal(r, {1, 2});
  SetCplx(c, {{1, 1}, {2, 2}});
  const TCheck checks[] = {
      {"Self = Vec", [](TVec& s, TVec&) { s.Phase(s); }},
      {"Vec.Complex = False", [&](TVec& s, TVec&) { s.Phase(r); }},
      {"Self = Vec", [](TVec& s, TVec&) { s.PowerSpectrum(s); }},
      {"Vec.Complex = False", [&](TVec& s, TVec&) { s.PowerSpectrum(r); }},
      {"Vec.Complex = False", [&](TVec& s, TVec&) { s.PowerSpectrum(r, 0, 0, 1); }},
      {"Complex = True", [&](TVec& s, TVec&) {
         s.Size(2, true);
         s.PowerSpectrum(c, 0, 0, 1);
       }},
      {"TVec.LogN: X = Self", [](TVec& s, TVec&) { s.LogN(0, s); }},
      {"TVec.LogN: N = 0", [&](TVec& s, TVec&) { s.LogN(0, r); }},
      {"N = 0", [](TVec& s, TVec&) { s.LogN(0); }},
      {"Complex = True", [](TVec& s, TVec&) {
         s.Size(1, true);
         s.Expj();
       }},
      {"Self = Base", [](TVec& s, TVec&) { s.IntPower(s, 2); }},
      {"Self = Base", [](TVec& s, TVec&) { s.Power(s, 2.0f); }},
      {"Self = Base", [](TVec& s, TVec&) { s.Power(s, TCplx{2, 0}); }},
      {"Self = Exponent", [](TVec& s, TVec&) { s.Power(2.0f, s); }},
      {"Self = Exponent", [](TVec& s, TVec&) { s.Power(TCplx{2, 0}, s); }},
      {"Self = Base", [](TVec& s, TVec&) { s.Power(s, s); }},
      {"Self = Exponent", [&](TVec& s, TVec&) { s.Power(c, s); }},
      {"Base.Length <> Exponent.Length", [&](TVec& s, TVec& o) {
         o.Size(3);
         s.Power(c, o);
       }},
  };
  for (const TCheck& c : checks) {
    for (bool cc : {true, false}) {
      TVec self, other;
      SetReal(self, {5, 6});
      self.SetConditionCheck(cc);
      EXPECT_EQ(MessageOf([&] { c.Call(self, other); }), c.Expected) << "ConditionCheck " << cc;
    }
  }
}

// ---- Sizing ----

TEST_F(MathFunctions, ResultsTakeTheShapeOfTheirOperand) {
  TKal m, r;
  m.Size(2, 3, true);
  for (int i = 0; i < 6; ++i) m.CValues()[i] = {0.1f * i, 0.5f};
  r.Sin(m);
  EXPECT_EQ(r.Rows(), 2);
  EXPECT_EQ(r.Cols(), 3);
  EXPECT_TRUE(r.Complex());
  r.Abs(m);  // real result, matrix shape kept
  EXPECT_EQ(r.Rows(), 2);
  EXPECT_EQ(r.Cols(), 3);
  EXPECT_FALSE(r.Complex());
  TVec v;
  v.Phase(m);
  EXPECT_EQ(v.Length(), 6);
  EXPECT_FALSE(v.Complex());

  // Two operands: the first named operand's shape when it is a matrix, else the other one's.
  TKal a, b, self;
  a.Size(2, 2);
  b.Size(4, 1);
  TVec x;
  SetReal(x, {1, 2, 3, 4});
  for (TKalvo* o : {static_cast<TKalvo*>(&a), static_cast<TKalvo*>(&b)})
    for (int i = 0; i < 4; ++i) o->Values()[i] = 1.0f + i;
  self.ArcTan2(a, b);  // like Y
  EXPECT_EQ(self.Rows(), 2);
  self.ArcTan2(x, b);  // Y is a vector: like X
  EXPECT_EQ(self.Rows(), 4);
  self.Rem(a, b);  // like X
  EXPECT_EQ(self.Rows(), 2);
  self.Rem(x, b);
  EXPECT_EQ(self.Rows(), 4);
  self.Power(a, b);  // like Base
  EXPECT_EQ(self.Rows(), 2);
  self.Power(x, b);
  EXPECT_EQ(self.Rows(), 4);
  TVec c;
  SetCplx(c, {{1, 1}, {2, 0}, {0, 3}, {1, 1}});
  self.Power(a, c);  // complex when either operand is
  EXPECT_TRUE(self.Complex());
  EXPECT_EQ(self.Rows(), 2);
}

TEST_F(MathFunctions, EmptyObjects) {
  TVec e, ce, self;
  ce.Size(0, true);
  const std::function<void(TVec&, const TVec&)> calls[] = {
      [](TVec& s, const TVec& x) { s.Sin(x); },        [](TVec& s, const TVec& x) { s.ArcCosh(x); },
      [](TVec& s, const TVec& x) { s.Power(x, 0.5f); }, [](TVec& s, const TVec& x) { s.Power(x, TCplx{2, 1}); },
      [](TVec& s, const TVec& x) { s.Power(2.0f, x); }, [](TVec& s, const TVec& x) { s.Power(x, x); },
      [](TVec& s, const TVec& x) { s.IntPower(x, -3); }, [](TVec& s, const TVec& x) { s.Abs(x); },
      [](TVec& s, const TVec& x) { s.Expj(x); },       [](TVec& s, const TVec& x) { s.LogN(2, x); },
  };
  for (const auto& call : calls) {
    for (const TVec* x : {&e, &ce}) {
      if (x->Complex() && (&call == &calls[8])) continue;  // Expj refuses complex phases
      self.Size(3);
      call(self, *x);
      EXPECT_EQ(self.Length(), 0);
    }
  }
  // In place: nothing happens, except that Abs makes an empty complex object real and Expj an
  // empty real object complex.
  TVec v;
  v.Size(0, true);
  EXPECT_EQ(&v.Sin(), &v);
  EXPECT_EQ(&v.Cbrt().IntPower(5).Exp(0, 0), &v);
  EXPECT_TRUE(v.Complex());
  v.Abs();
  EXPECT_FALSE(v.Complex());
  v.Expj();
  EXPECT_TRUE(v.Complex());
  EXPECT_EQ(v.Length(), 0);
}

// ---- Values ----

TEST_F(MathFunctions, SignsRemaindersFloorAndCeiling) {
  const float n = nan;
  TVec x, c, r;
  SetReal(x, {-2, 0, -0.0f, n, 3});
  r.Sgn(x);
  EXPECT_EQ(r.Values()[0], -1);
  EXPECT_EQ(r.Values()[1], 0);
  EXPECT_EQ(r.Values()[2], 0);
  EXPECT_EQ(r.Values()[3], 0);
  EXPECT_EQ(r.Values()[4], 1);
  SetCplx(c, {{0, -2}, {n, 3}, {0, 0}, {-1, 5}});
  r.Sgn(c);  // decided by the real part, then by the imaginary part; a real result
  ASSERT_FALSE(r.Complex());
  EXPECT_EQ((std::vector<float>(r.Values(), r.Values() + 4)), (std::vector<float>{-1, 1, 0, -1}));

  TVec self, src;
  SetReal(self, {1, 2, 3, 4});
  SetReal(src, {-1, 0, n, 2});
  self.SgnMul(src);
  EXPECT_EQ((std::vector<float>(self.Values(), self.Values() + 4)), (std::vector<float>{-1, 0, 3, 4}));
  SetCplx(self, {{1, 2}, {3, 4}});
  SetCplx(src, {{0, -1}, {0, 0}});
  self.SgnMul(src);  // both complex: decided by the imaginary part when the real part is 0
  EXPECT_TRUE(Near(self.CValues()[0], -1, -2, 0));
  EXPECT_TRUE(Near(self.CValues()[1], 0, 0, 0));
  SetReal(src, {-3, 1});
  SetCplx(self, {{1, 2}, {3, 4}});
  self.SgnMul(src);  // real Src, complex Self
  EXPECT_TRUE(Near(self.CValues()[0], -1, -2, 0));
  EXPECT_TRUE(Near(self.CValues()[1], 3, 4, 0));
  SetCplx(src, {{-1, 9}, {2, -9}});
  SetReal(self, {5, 6});
  self.SgnMul(src);  // complex Src, real Self
  EXPECT_EQ(self.Values()[0], -5);
  EXPECT_EQ(self.Values()[1], 6);

  TVec a, b;
  SetReal(a, {7, -7, 7, 6, 5});
  SetReal(b, {2, 2, -2, 3, 0});
  r.Rem(a, b);  // truncated quotient: the sign of the dividend; a zero divisor keeps the dividend
  EXPECT_EQ((std::vector<float>(r.Values(), r.Values() + 5)), (std::vector<float>{1, -1, 1, 0, 5}));
  r.Rem(a, 4.0f);
  EXPECT_EQ((std::vector<float>(r.Values(), r.Values() + 5)), (std::vector<float>{3, -3, 3, 2, 1}));

  SetReal(x, {-1.5f, 2, 2.25f, -0.25f});
  r.Ceil(x);
  EXPECT_EQ((std::vector<float>(r.Values(), r.Values() + 4)), (std::vector<float>{-1, 2, 3, 0}));
  r.Floor(x);
  EXPECT_EQ((std::vector<float>(r.Values(), r.Values() + 4)), (std::vector<float>{-2, 2, 2, -1}));
  SetCplx(c, {{-1.5f, 2.25f}});
  r.Floor(c);  // both parts
  EXPECT_TRUE(Near(r.CValues()[0], -2, 2, 0));
  r.Ceil(c);
  EXPECT_TRUE(Near(r.CValues()[0], -1, 3, 0));
}

TEST_F(MathFunctions, MagnitudePhaseAndPower) {
  TVec c, r, m;
  SetCplx(c, {{3, 4}, {-1, 0}, {0, -2}});
  r.Abs(c);
  m.Mag(c);
  EXPECT_TRUE(SameBits(r, m));
  EXPECT_EQ(r.Values()[0], 5);
  r.Phase(c);
  EXPECT_FLOAT_EQ(r.Values()[1], pi);
  EXPECT_FLOAT_EQ(r.Values()[2], -pidiv2);
  r.PowerSpectrum(c);
  EXPECT_EQ(r.Values()[0], 25);
  SetReal(r, {7, 7, 7});
  r.PowerSpectrum(c, 1, 1, 2);
  EXPECT_EQ((std::vector<float>(r.Values(), r.Values() + 3)), (std::vector<float>{7, 1, 4}));
  c.Abs();  // in place: a real object with the magnitudes
  ASSERT_FALSE(c.Complex());
  EXPECT_EQ((std::vector<float>(c.Values(), c.Values() + 3)), (std::vector<float>{5, 1, 2}));
  c.Abs();
  SetReal(c, {-2, 3});
  c.Abs();
  EXPECT_EQ(c.Values()[0], 2);
}

TEST_F(MathFunctions, ComplexExponentialsOfPhases) {
  TVec w, r;
  SetReal(w, {0, pidiv2, pi, -pidiv2});
  r.Expj(w);
  ASSERT_TRUE(r.Complex());
  const double expected[][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(r.CValues()[i], expected[i][0], expected[i][1], 1e-7)) << i;
  w.Expj();  // in place
  EXPECT_TRUE(SameBits(w, r));
  SetCplx(r, {{9, 9}, {9, 9}, {9, 9}});
  SetReal(w, {0, pi, 5});
  r.Expj(w, 1, 2, 1);
  EXPECT_TRUE(Near(r.CValues()[2], -1, 0, 1e-7));
  EXPECT_TRUE(Near(r.CValues()[1], 9, 9, 0));
  // Without the checks a real Self becomes complex before complex values go into it.
  TVec real;
  SetReal(real, {4, 5});
  real.SetConditionCheck(false);
  real.Expj(w, 1, 1, 1);
  ASSERT_TRUE(real.Complex());
  EXPECT_TRUE(Near(real.CValues()[0], 4, 0, 0));
  EXPECT_TRUE(Near(real.CValues()[1], -1, 0, 1e-7));
}

TEST_F(MathFunctions, EdgeCasesOfRootsLogarithmsAndInverses) {
  TVec x, r;
  SetReal(x, {-4});
  r.Sqrt(x);
  EXPECT_TRUE(std::isnan(r.Values()[0]));
  SetCplx(x, {{-4, 0}});
  r.Sqrt(x);
  EXPECT_TRUE(Near(r.CValues()[0], 0, 2, 0));
  SetCplx(x, {{-1, 0}});
  r.Ln(x);
  EXPECT_TRUE(Near(r.CValues()[0], 0, pi, 0));
  SetReal(x, {2});
  r.ArcCos(x);
  EXPECT_TRUE(std::isnan(r.Values()[0]));
  SetCplx(x, {{2, 0}});
  r.ArcCos(x);
  EXPECT_TRUE(Near(r.CValues()[0], 0, 1.3169579, 2e-7));
  SetReal(x, {10});
  r.Exp2(x);
  EXPECT_NEAR(r.Values()[0], 1024, 1024 * 0x1p-22);
  // LogN(10, X) equals Log10(X) to single precision, for real and complex data.
  TVec l, ln;
  SetReal(x, {0.001f, 0.3f, 7, 1e6f});
  l.LogN(10, x);
  ln.Log10(x);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(l.Values()[i], ln.Values()[i], 0x1p-22 * std::fabs(ln.Values()[i])) << i;
  SetCplx(x, {{0.5f, -3}, {40, 2}});
  l.LogN(10, x);
  ln.Log10(x);
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(Near(l.CValues()[i], ln.CValues()[i].Re, ln.CValues()[i].Im, 4e-7)) << i;
  // Near |z| = 1 the logarithm of the magnitude keeps its digits: ln|1 + 1e-6 i| = 5e-13.
  SetCplx(x, {{1, 1e-6f}, {0.6f, 0.8f}});
  r.Ln(x);
  const double y1 = 1e-6f;
  EXPECT_NEAR(r.CValues()[0].Re, 0.5 * y1 * y1, 1e-18);
  EXPECT_NEAR(r.CValues()[1].Re, 0.5 * std::log1p(double{0.6f} * 0.6f + double{0.8f} * 0.8f - 1), 1e-14);
}

// Beyond the domain of the textbook formulas: large imaginary parts of tan and tanh, zeros of
// sinh and sin near the axes, arcsine and arctangent of small and large values.
TEST_F(MathFunctions, ComposedFunctionsKeepTheirLimits) {
  TVec x, r;
  SetCplx(x, {{0.5f, 60}, {0.5f, -200}, {0, 200}});
  r.Tan(x);
  EXPECT_TRUE(Near(r.CValues()[0], 0, 1, 1e-7));
  EXPECT_TRUE(Near(r.CValues()[1], 0, -1, 1e-7));
  EXPECT_TRUE(Near(r.CValues()[2], 0, 1, 0));
  SetCplx(x, {{200, 0.5f}});
  r.Tanh(x);
  EXPECT_TRUE(Near(r.CValues()[0], 1, 0, 1e-7));
  SetCplx(x, {{1e-8f, 0}, {0, 1e-8f}, {100, 0}});
  r.Sinh(x);
  EXPECT_FLOAT_EQ(r.CValues()[0].Re, 1e-8f);
  EXPECT_FLOAT_EQ(r.CValues()[1].Im, 1e-8f);
  EXPECT_TRUE(std::isinf(r.CValues()[2].Re));
  EXPECT_EQ(r.CValues()[2].Im, 0);  // not inf times 0
  r.Exp(x);
  EXPECT_TRUE(std::isinf(r.CValues()[2].Re));
  EXPECT_EQ(r.CValues()[2].Im, 0);
  SetCplx(x, {{0.3f, 1e-6f}, {1e-7f, 1e-7f}, {3e20f, 0}});
  r.ArcSin(x);
  const double x0 = 0.3f, y0 = 1e-6f;
  EXPECT_NEAR(r.CValues()[0].Im, y0 / std::sqrt(1 - x0 * x0), 1e-12);
  EXPECT_TRUE(Near(r.CValues()[1], 1e-7, 1e-7, 1e-13));
  EXPECT_TRUE(Near(r.CValues()[2], pidiv2, -std::log(6e20), 1e-5));
  SetCplx(r, {{1e-7f, 1e-7f}, {1e30f, 2}});
  r.ArcTan(0, -1);
  EXPECT_TRUE(Near(r.CValues()[0], 1e-7, 1e-7, 1e-13));
  EXPECT_TRUE(Near(r.CValues()[1], pidiv2, 0, 1e-7));
}

TEST_F(MathFunctions, IntegerPowers) {
  TVec b, r;
  SetCplx(b, {{0, 1}, {2, -1}});
  r.IntPower(b, 0);
  EXPECT_TRUE(Near(r.CValues()[0], 1, 0, 0));
  EXPECT_TRUE(Near(r.CValues()[1], 1, 0, 0));
  r.IntPower(b, 2);  // polar form
  EXPECT_TRUE(Near(r.CValues()[0], -1, 0, 2e-7));
  SetCplx(r, {{0, 1}});
  r.IntPower(2);  // repeated squaring in place
  EXPECT_TRUE(Near(r.CValues()[0], -1, 0, 2e-7));
  SetCplx(r, {{0, 1}});
  r.IntPower(6);  // |Exponent| > 4: polar form in place
  EXPECT_TRUE(Near(r.CValues()[0], -1, 0, 1e-6));
  SetReal(b, {2, -3, 0});
  r.IntPower(b, -2);
  EXPECT_EQ(r.Values()[0], 0.25f);
  EXPECT_FLOAT_EQ(r.Values()[1], 1.0f / 9);
  EXPECT_EQ(r.Values()[2], inf);
  r.IntPower(b, 0);
  EXPECT_EQ((std::vector<float>(r.Values(), r.Values() + 3)), (std::vector<float>{1, 1, 1}));
  r.IntPower(b, 3);
  EXPECT_EQ((std::vector<float>(r.Values(), r.Values() + 3)), (std::vector<float>{8, -27, 0}));
  SetReal(r, {-2, 0.5f});
  r.IntPower(-3);
  EXPECT_EQ(r.Values()[0], -0.125f);
  EXPECT_EQ(r.Values()[1], 8);
  r.IntPower(0);
  EXPECT_EQ(r.Values()[0], 1);
  SetReal(r, {1});
  r.IntPower(INT32_MIN);  // |Exponent| does not overflow
  EXPECT_EQ(r.Values()[0], 1);
}

TEST_F(MathFunctions, PowersOfZeroBasesAndNegativeBases) {
  TVec b, e, r;
  // A complex base containing 0 with a real exponent.
  SetCplx(b, {{0, 0}, {4, 0}});
  r.Power(b, 0.5f);
  EXPECT_TRUE(Near(r.CValues()[0], 0, 0, 0));
  EXPECT_TRUE(Near(r.CValues()[1], 2, 0, 1e-6));
  r.Power(b, -0.5f);
  EXPECT_TRUE(Near(r.CValues()[0], inf, 0, 0));
  r.Power(b, 0.0f);
  EXPECT_TRUE(Near(r.CValues()[0], 1, 0, 0));
  // The zero base with exponents (2, 0), (0, 0), (-1, 0), (1, 1): 0, 1, +INF, cnan.
  SetCplx(e, {{2, 0}, {0, 0}, {-1, 0}, {1, 1}});
  r.Power(TCplx{0, 0}, e);
  EXPECT_TRUE(Near(r.CValues()[0], 0, 0, 0));
  EXPECT_TRUE(Near(r.CValues()[1], 1, 0, 0));
  EXPECT_TRUE(Near(r.CValues()[2], inf, 0, 0));
  EXPECT_TRUE(std::isnan(r.CValues()[3].Re) && std::isnan(r.CValues()[3].Im));
  SetReal(e, {2, 0, -1});
  r.Power(TCplx{0, 0}, e);
  EXPECT_TRUE(Near(r.CValues()[0], 0, 0, 0));
  EXPECT_TRUE(Near(r.CValues()[1], 1, 0, 0));
  EXPECT_TRUE(Near(r.CValues()[2], inf, 0, 0));
  r.Power(0.0f, e);  // real base, real exponents: the real power
  EXPECT_EQ((std::vector<float>(r.Values(), r.Values() + 3)), (std::vector<float>{0, 1, inf}));
  SetCplx(e, {{2, 0}, {0, 0}, {-1, 0}, {1, 1}});
  r.Power(0.0f, e);
  EXPECT_TRUE(Near(r.CValues()[0], 0, 0, 0));
  EXPECT_TRUE(Near(r.CValues()[2], inf, 0, 0));
  EXPECT_TRUE(std::isnan(r.CValues()[3].Re));

  // -8 to the power 1/3: NaN as a real power, the principal complex cube root otherwise.
  SetReal(e, {1.0f / 3});
  r.Power(-8.0f, e);
  EXPECT_TRUE(std::isnan(r.Values()[0]));
  SetCplx(e, {{1.0f / 3, 0}, {0, 0}});
  r.Power(-8.0f, e);
  EXPECT_TRUE(Near(r.CValues()[0], 1, std::sqrt(3.0), 1e-6));
  EXPECT_TRUE(Near(r.CValues()[1], 1, 0, 0));
  SetReal(b, {-8, 0, 8});
  r.Power(b, TCplx{1.0f / 3, 0});
  EXPECT_TRUE(Near(r.CValues()[0], 1, std::sqrt(3.0), 1e-6));
  EXPECT_TRUE(Near(r.CValues()[1], 0, 0, 0));
  EXPECT_TRUE(Near(r.CValues()[2], 2, 0, 1e-6));
  r.Power(b, TCplx{0, 0});
  EXPECT_TRUE(Near(r.CValues()[0], 1, 0, 0));
  r.Power(b, 1.0f / 3);  // real power: NaN for the negative base
  EXPECT_TRUE(std::isnan(r.Values()[0]));
  EXPECT_NEAR(r.Values()[2], 2, 1e-6);

  // Two vectors: complex zero bases follow the zero rule with their exponent; zero exponents
  // give 1; real negative bases with complex exponents take the complex power.
  SetCplx(b, {{0, 0}, {0, 0}, {2, 1}, {-8, 0}});
  SetReal(e, {3, -1, 0, 1.0f / 3});
  r.Power(b, e);
  EXPECT_TRUE(Near(r.CValues()[0], 0, 0, 0));
  EXPECT_TRUE(Near(r.CValues()[1], inf, 0, 0));
  EXPECT_TRUE(Near(r.CValues()[2], 1, 0, 0));
  EXPECT_TRUE(Near(r.CValues()[3], 1, std::sqrt(3.0), 1e-6));
  SetReal(b, {0, -8, 5, 0});
  SetCplx(e, {{1, 1}, {1.0f / 3, 0}, {0, 0}, {2, 0}});
  r.Power(b, e);
  EXPECT_TRUE(std::isnan(r.CValues()[0].Re));
  EXPECT_TRUE(Near(r.CValues()[1], 1, std::sqrt(3.0), 1e-6));
  EXPECT_TRUE(Near(r.CValues()[2], 1, 0, 0));
  EXPECT_TRUE(Near(r.CValues()[3], 0, 0, 0));
  SetCplx(b, {{0, 0}, {1, 1}});
  SetCplx(e, {{0, 2}, {0, 0}});
  r.Power(b, e);
  EXPECT_TRUE(std::isnan(r.CValues()[0].Re));
  EXPECT_TRUE(Near(r.CValues()[1], 1, 0, 0));
}

// On the branch cuts the vector functions take the library's branches: those of the scalar
// complex routines, which follow the same formulas (and differ from the principal values of
// acosh below the real axis and on it beyond 1).
TEST_F(MathFunctions, BranchCutsFollowTheScalarRoutines) {
  struct TPair {
    const char* Name;
    std::function<void(TVec&, const TVec&)> Vector;
    TCplx (*Scalar)(const TCplx&);
  };
  const TPair pairs[] = {
      {"Sqrt", [](TVec& r, const TVec& x) { r.Sqrt(x); }, CplxSqrt},
      {"Ln", [](TVec& r, const TVec& x) { r.Ln(x); }, CplxLn},
      {"Log10", [](TVec& r, const TVec& x) { r.Log10(x); }, CplxLog10},
      {"ArcSin", [](TVec& r, const TVec& x) { r.ArcSin(x); }, CplxArcSin},
      {"ArcCos", [](TVec& r, const TVec& x) { r.ArcCos(x); }, CplxArcCos},
      {"ArcTan", [](TVec& r, const TVec& x) { r.Size(x); std::memcpy(r.Values(), x.Values(), 8 * x.Length()); r.ArcTan(0, -1); },
       CplxArcTan},
      {"ArcCot", [](TVec& r, const TVec& x) { r.ArcCot(x); }, CplxArcCot},
      {"ArcSec", [](TVec& r, const TVec& x) { r.ArcSec(x); }, CplxArcSec},
      {"ArcCsc", [](TVec& r, const TVec& x) { r.ArcCsc(x); }, CplxArcCsc},
      {"ArcSinh", [](TVec& r, const TVec& x) { r.ArcSinh(x); }, CplxArcSinh},
      {"ArcCosh", [](TVec& r, const TVec& x) { r.ArcCosh(x); }, CplxArcCosh},
      {"ArcTanh", [](TVec& r, const TVec& x) { r.ArcTanh(x); }, CplxArcTanh},
      {"ArcCoth", [](TVec& r, const TVec& x) { r.ArcCoth(x); }, CplxArcCoth},
      // ArcSech is ArcCosh(1/z) for vectors: i ArcCos(1/z), the negative of the scalar CplxArcSech.
      {"ArcSech", [](TVec& r, const TVec& x) { r.ArcSech(x); }, [](const TCplx& z) { return CplxArcCosh(CplxInv(z)); }},
      {"ArcCsch", [](TVec& r, const TVec& x) { r.ArcCsch(x); }, CplxArcCsch},
  };
  // Points on the real and imaginary axes on both sides of +-1 and +-i, zeros of either sign,
  // and two points off the axes.
  const std::vector<TCplx> points = {{2, 0},    {-2, 0},   {0, 2},     {0, -2},   {0.5f, 0}, {-0.5f, 0},
                                     {0, 0.5f}, {0, -0.5f}, {-3, -0.0f}, {-0.0f, 3}, {0.2f, -0.7f}, {-1.5f, 0.4f}};
  for (const TPair& p : pairs) {
    TVec x, r;
    SetCplx(x, points);
    p.Vector(r, x);
    for (size_t i = 0; i < points.size(); ++i) {
      // The square-root primitive gives a negative zero imaginary part the sign of -0 (the
      // scalar root takes it as +0).
      if (std::string(p.Name) == "Sqrt" && std::signbit(points[i].Im)) continue;
      const TCplx s = p.Scalar(points[i]);
      const TCplx v = r.CValues()[i];
      EXPECT_LE(testing::CplxUnits(v, {s.Re, s.Im}), 8.0)
          << p.Name << "(" << points[i].Re << ", " << points[i].Im << "): vector (" << v.Re << ", " << v.Im
          << "), scalar (" << s.Re << ", " << s.Im << ")";
    }
  }
}

}  // namespace
}  // namespace kalvo
