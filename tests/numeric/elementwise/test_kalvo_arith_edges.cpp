// Element-wise arithmetic: messages and when they are raised, empty objects and ranges of length
// 0, the mixing and sizing rules on awkward operands, matrices, views and temporaries.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "numeric/Kalvo.h"
#include "tests/numeric/ConvertFixture.h"
#include "tests/numeric/KalvoTestUtil.h"

namespace kalvo {
namespace {

using testing::KalvoCacheTest;
using testing::MessageOf;

void Set(TVec& v, std::initializer_list<float> Values) {
  v.Size(static_cast<int32_t>(Values.size()));
  int32_t i = 0;
  for (float x : Values) v.Values()[i++] = x;
}

void SetC(TVec& v, std::initializer_list<TCplx> Values) {
  v.Size(static_cast<int32_t>(Values.size()), true);
  int32_t i = 0;
  for (TCplx z : Values) v.CValues()[i++] = z;
}

/// Length, complex flag and every float of an object.
struct TSnap {
  int32_t Length;
  bool Complex;
  std::vector<float> Floats;
  explicit TSnap(const TKalvo& V)
      : Length(V.Length()), Complex(V.Complex()),
        Floats(testing::FloatsOf(V)) {}
  bool operator==(const TSnap&) const = default;
};

std::vector<float> Floats(const TKalvo& V) { return testing::FloatsOf(V); }

// ---- Messages ----

enum TWhen { WhileCC, Always };

struct TMessageCase {
  const char* What;
  std::function<void(TVec& Self, TVec& Other)> Run;  ///< Self: 4 reals; Other: 3 reals or Self
  const char* Message;
  TWhen When;
  bool SafeUnchecked = false;  ///< the call is well defined without the check (Other is Self)
};

// Every check raises before Self changes; the while-CC checks are skipped with ConditionCheck off
// (only the well-defined cases are run so), the always checks are not.
TEST(KalvoArithMessages, TextsAndWhenTheyRun) {
  const TMessageCase cases[] = {
      {"Add self", [](TVec& s, TVec&) { s.Add(s); }, "TKalvo.Add: Self = Vec", WhileCC, true},
      {"Add length", [](TVec& s, TVec& o) { s.Add(o); }, "TKalvo.Add: Vec.Length <> Length", WhileCC},
      {"Add factor self", [](TVec& s, TVec&) { static_cast<TKalvo&>(s).Add(s, 2.0f); }, "TKalvo.Add: Self = Vec",
       WhileCC, true},
      {"Add factor length", [](TVec& s, TVec& o) { static_cast<TKalvo&>(s).Add(o, 2.0f); },
       "TKalvo.Add: Vec.Length <> Length", WhileCC},
      {"Add two length first", [](TVec& s, TVec& o) { s.Add(s, o); }, "TKalvo.Add: Vec1.Length <> Vec2.Length",
       WhileCC},
      {"Add two self", [](TVec& s, TVec&) { s.Add(s, s); }, "TKalvo.Add: (Self = Vec1) or (Self = Vec2)", WhileCC,
       true},
      {"Add value self", [](TVec& s, TVec&) { s.Add(s, 1.0f); }, "TDenseKalvo.Add: Vec = Self", WhileCC, true},
      {"Add cvalue self", [](TVec& s, TVec&) { s.Add(s, TCplx{1, 1}); }, "TDenseKalvo.Add: Vec = Self", WhileCC},
      {"Sub value self", [](TVec& s, TVec&) { s.Sub(s, 1.0f); }, "TDenseKalvo.Add: Vec = Self", WhileCC, true},
      {"Sub cvalue self", [](TVec& s, TVec&) { s.Sub(s, TCplx{1, 1}); }, "TDenseKalvo.Add: Vec = Self", WhileCC},
      {"Sub self", [](TVec& s, TVec&) { s.Sub(s); }, "TVec.Sub: Self = Vec", WhileCC, true},
      {"Sub length", [](TVec& s, TVec& o) { s.Sub(o); }, "TVec.Sub: Vec.Length <> Length", WhileCC},
      {"Sub two length", [](TVec& s, TVec& o) { s.Sub(o, s); }, "TVec.Sub: Vec1.Length <> Vec2.Length", WhileCC},
      {"Sub two self", [](TVec& s, TVec&) { s.Sub(s, s); }, "TVec.Sub: (Self = Vec1) or (Self = Vec2)", WhileCC,
       true},
      {"SubFrom self", [](TVec& s, TVec&) { s.SubFrom(s, 1.0f); }, "TDenseKalvo.SubFrom: Vec = Self", WhileCC,
       true},
      {"SubFrom cvalue self", [](TVec& s, TVec&) { s.SubFrom(s, TCplx{1, 1}); }, "TDenseKalvo.SubFrom: Vec = Self",
       WhileCC},
      {"Mul length first", [](TVec& s, TVec& o) { s.Mul(o); }, "Length <> Vec.Length", WhileCC},
      {"Mul self", [](TVec& s, TVec&) { s.Mul(s); }, "Self = Vec", WhileCC, true},
      {"Mul two length", [](TVec& s, TVec& o) { s.Mul(s, o); }, "Vec1.Length <> Vec2.Length", WhileCC},
      {"Mul two self", [](TVec& s, TVec&) { s.Mul(s, s); }, "(Self = Vec1) or (Self = Vec2)", WhileCC, true},
      {"Mul value self", [](TVec& s, TVec&) { s.Mul(s, 2.0f); }, "TDenseKalvo.Mul: Vec = Self", WhileCC, true},
      {"Mul cvalue self", [](TVec& s, TVec&) { s.Mul(s, TCplx{0, 1}); }, "TDenseKalvo.Mul: Vec = Self", WhileCC},
      {"Divide length", [](TVec& s, TVec& o) { s.Divide(o); }, "TKalvo.Divide: Length <> Vec.Length", WhileCC},
      {"Divide self", [](TVec& s, TVec&) { s.Divide(s); }, "TKalvo.Divide: Self = Vec", WhileCC, true},
      {"Divide two length", [](TVec& s, TVec& o) { s.Divide(s, o); }, "Num.Length <> Den.Length", WhileCC},
      {"Divide two self", [](TVec& s, TVec&) { s.Divide(s, s); }, "(Self = Num) or (Self = Den)", WhileCC, true},
      {"Divide threshold length", [](TVec& s, TVec& o) { s.Divide(o, 0.1f); }, "TKalvo.Divide: Length <> Vec.Length",
       WhileCC},
      {"Divide threshold self", [](TVec& s, TVec&) { s.Divide(s, 0.1f); }, "TKalvo.Divide: Self = Vec", WhileCC, true},
      {"DivideBy self", [](TVec& s, TVec&) { s.DivideBy(s, 1.0f); }, "TDenseKalvo.DivideBy: Vec = Self", WhileCC,
       true},
      {"DivideBy cvalue self", [](TVec& s, TVec&) { s.DivideBy(TCplx{1, 0}, s); }, "TDenseKalvo.DivideBy: Vec = Self",
       WhileCC},
      {"Inv self", [](TVec& s, TVec&) { s.Inv(s); }, "Inv: X = Self", WhileCC, true},
      {"Copy self", [](TVec& s, TVec&) { s.Copy(s); }, "TKalvo.Copy: Vec = Self", WhileCC, true},
      {"ConjMul length", [](TVec& s, TVec& o) {
         o.Size(3, true);
         s.ConjMul(s, o);
       }, "Vec1.Length <> Vec2.Length", WhileCC},
      {"Conj self", [](TVec& s, TVec&) { s.Conj(s); }, "TVec.Conj: Self = Vec", Always},
      {"Flip self", [](TVec& s, TVec&) { s.Flip(s); }, "TKalvo.Flip: X = Self", Always},
      {"FlipConj kinds", [](TVec& s, TVec& o) {
         o.Size(3, true);
         s.FlipConj(o, 0, 0, 2);
       }, "TKalvo.FlipConj: X.Complex <> Self.Complex", Always},
      {"Normalize self", [](TVec& s, TVec&) { s.Normalize(s, 0, 1); }, "Self = Vec", Always},
      {"Normalize kinds", [](TVec& s, TVec& o) {
         o.Size(3, true);
         s.Normalize(o, 0, 1, 0, 0, 2);
       }, "Vec.Complex <> Complex", Always},
  };
  for (const TMessageCase& c : cases) {
    for (bool check : {true, false}) {
      TVec self, other;
      Set(self, {1, 2, 3, 4});
      Set(other, {5, 6, 7});
      self.SetConditionCheck(check);
      const TSnap before(self);
      if (check || c.When == Always) {
        std::string text;
        try {
          c.Run(self, other);
          text = "no exception";
        } catch (const EKalvoInvalidArgument& e) {
          text = e.Message();
        }
        EXPECT_EQ(text, c.Message) << c.What << (check ? "" : " without checks");
        EXPECT_TRUE(TSnap(self) == before) << c.What << ": Self changed by a failed call";
      } else if (c.SafeUnchecked) {
        EXPECT_NO_THROW(c.Run(self, other)) << c.What;
      }
    }
  }
}

TEST(KalvoArithMessages, UncheckedCallsTrustTheirArguments) {
  TVec v;
  Set(v, {1, 2, 3});
  v.SetConditionCheck(false);
  v.Add(v);  // Self + Self
  EXPECT_EQ(Floats(v), (std::vector<float>{2, 4, 6}));
  v.Copy(v);
  EXPECT_EQ(Floats(v), (std::vector<float>{2, 4, 6}));
  v.Mul(v, v);
  EXPECT_EQ(Floats(v), (std::vector<float>{4, 16, 36}));
}

TEST(KalvoArithMessages, ThreeRangeChecks) {
  TVec self, x1, x2;
  Set(self, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  Set(x1, {1, 2, 3, 4, 5, 6});
  Set(x2, {1, 2, 3, 4, 5, 6, 7, 8});
  struct TCase {
    int32_t X1Index, X2Index, Index, Len;
    const char* Message;
  };
  const TCase cases[] = {
      {3, 0, 0, 5, "X1 params out of range: Index: 3, Len: 5,Length: 6"},
      {-1, 0, 0, 2, "X1 params out of range: Index: -1, Len: 2,Length: 6"},
      {0, 4, 0, 5, "X2 params out of range: Index: 4, Len: 5,Length: 8"},
      {0, 0, 7, 4, "Self params out of range: Index: 7, Len: 4,Length: 10"},
      {0, 0, 0, -2, "Self params out of range: Index: 0, Len: -2,Length: 10"},
      {0, 0, 5, -1, "no exception"},  // Len = -1: to the end of Self, 5 elements
      {0, 3, 4, -1, "X2 params out of range: Index: 3, Len: 6,Length: 8"},
  };
  for (const TCase& c : cases) {
    if (std::string(c.Message) != "no exception") {
      EXPECT_THROW(self.Mul(x1, x2, c.X1Index, c.X2Index, c.Index, c.Len), EKalvoRangeError);
    }
    EXPECT_EQ(MessageOf([&] { self.Mul(x1, x2, c.X1Index, c.X2Index, c.Index, c.Len); }), c.Message);
  }
  EXPECT_EQ(MessageOf([&] { self.Mul(self, x2, 0, 0, 0, 1); }), "Invalid params: X1 or X2 is equal to Self");
  EXPECT_EQ(MessageOf([&] { self.Mul(x1, self, 0, 0, 0, 1); }), "Invalid params: X1 or X2 is equal to Self");
  EXPECT_THROW(self.Mul(x1, self, 0, 0, 0, 1), EKalvoInvalidArgument);
  // Without checks the Len = -1 substitution still happens: 5 products from index 5.
  self.SetConditionCheck(false);
  self.Mul(x1, x2, 0, 1, 5, -1);
  EXPECT_EQ(Floats(self), (std::vector<float>{0, 0, 0, 0, 0, 2, 6, 12, 20, 30}));
}

TEST(KalvoArithMessages, RangedFormsUseTheRangeChecks) {
  TVec self, x;
  Set(self, {1, 2, 3, 4});
  Set(x, {1, 2, 3});
  EXPECT_EQ(MessageOf([&] { self.Add(x, 2, 0, 2); }), "X params out of range: XIndex: 2, Len: 2,Length: 3");
  EXPECT_EQ(MessageOf([&] { self.Add(5.0f, 3, 2); }), "Self params out of range: Index: 3, Len: 2,Length: 4");
  EXPECT_EQ(MessageOf([&] { self.FillValue(TCplx{1, 1}, 3, 2); }),
            "Self params out of range: Index: 3, Len: 2,Length: 4");
  EXPECT_FALSE(self.Complex());  // checked before the complex value turned Self complex
  EXPECT_EQ(MessageOf([&] { self.Copy(self, 0, 1, 2); }), "Invalid params: X is equal to Self");
  EXPECT_EQ(Floats(self), (std::vector<float>{1, 2, 3, 4}));
}

// ---- Empty objects and ranges of length 0 ----

// Nothing is computed, but a complex operand still turns a real Self complex.
TEST(KalvoArithEmpty, ComplexOperandTurnsEmptySelfComplex) {
  const std::function<void(TVec&, const TVec&)> ops[] = {
      [](TVec& s, const TVec& v) { s.Add(v); },
      [](TVec& s, const TVec& v) { s.Sub(v); },
      [](TVec& s, const TVec& v) { s.Mul(v); },
      [](TVec& s, const TVec& v) { s.Divide(v); },
      [](TVec& s, const TVec& v) { s.Divide(v, 0.1f); },
      [](TVec& s, const TVec& v) { static_cast<TKalvo&>(s).Add(v, 2.0f); },
      [](TVec& s, const TVec&) { s.Add(TCplx{1, 2}); },
      [](TVec& s, const TVec&) { s.Mul(TCplx{1, 2}); },
  };
  int i = 0;
  for (const auto& op : ops) {
    TVec self, vec;
    vec.Size(0, true);
    op(self, vec);
    EXPECT_TRUE(self.Complex()) << "operation " << i;
    EXPECT_EQ(self.Length(), 0) << "operation " << i++;
  }
  TVec self, vec;
  vec.Size(0);
  self.Add(vec).Mul(vec).Divide(vec).Sub(vec).Copy(vec);
  self.Add(1.0f).Mul(2.0f);
  EXPECT_FALSE(self.Complex());
  EXPECT_EQ(self.Length(), 0);
}

// Ranged forms with Len 0: a complex operand (or complex scalar) turns a real Self complex with
// its values kept as (x, 0); real operands leave it alone.
TEST(KalvoArithEmpty, ZeroLengthRangesStillTurnSelfComplex) {
  TVec c;
  SetC(c, {{1, 1}, {2, 2}});
  const std::function<void(TVec&)> turning[] = {
      [&](TVec& s) { s.Add(c, 0, 1, 0); },
      [&](TVec& s) { s.Sub(c, 0, 1, 0); },
      [&](TVec& s) { s.Mul(c, 0, 1, 0); },
      [&](TVec& s) { s.Add(c, 2.0f, 0, 1, 0); },
      [&](TVec& s) { s.Add(c, TCplx{2, 1}, 0, 1, 0); },
      [&](TVec& s) { s.Add(TCplx{1, 1}, 1, 0); },
      [&](TVec& s) { s.Mul(TCplx{1, 1}, 1, 0); },
      [&](TVec& s) { s.FillValue(TCplx{1, 1}, 1, 0); },
      [&](TVec& s) { s.MulI(1, 0); },
      [&](TVec& s) { s.FlipConj(1, 0); },
      [&](TVec& s) { s.Conj(c, 0, 1, 0); },
      [&](TVec& s) { s.ConjMul(c, 0, 1, 0); },
      [&](TVec& s) { s.Copy(c, 0, 1, 0); },
      [&](TVec& s) {
        TVec r;
        Set(r, {1, 2});
        s.Mul(c, r, 0, 0, 1, 0);
      },
  };
  int i = 0;
  for (const auto& op : turning) {
    TVec self;
    Set(self, {5, 6, 7});
    op(self);
    EXPECT_TRUE(self.Complex()) << "operation " << i;
    EXPECT_EQ(Floats(self), (std::vector<float>{5, 0, 6, 0, 7, 0})) << "operation " << i++;
  }
  TVec self, r;
  Set(self, {5, 6, 7});
  Set(r, {1, 2});
  self.Add(r, 0, 1, 0).Mul(r, 0, 1, 0).Copy(r, 0, 1, 0).Conj(r, 0, 1, 0).Add(2.0f, 1, 0);
  EXPECT_EQ(Floats(self), (std::vector<float>{5, 6, 7}));
}

// ---- Edge cases with closed forms ----

TEST(KalvoArithEdges, AddWithFactorOne) {
  for (bool selfComplex : {false, true})
    for (bool vecComplex : {false, true}) {
      TVec a, b, v;
      if (selfComplex) {
        SetC(a, {{1.1f, 2.2f}, {3.3f, -4.4f}});
        SetC(b, {{1.1f, 2.2f}, {3.3f, -4.4f}});
      } else {
        Set(a, {1.1f, 3.3f});
        Set(b, {1.1f, 3.3f});
      }
      if (vecComplex)
        SetC(v, {{0.7f, -0.1f}, {1e-3f, 9}});
      else
        Set(v, {0.7f, 1e-3f});
      static_cast<TKalvo&>(a).Add(v, 1.0f);
      b.Add(v);
      EXPECT_TRUE(TSnap(a) == TSnap(b)) << selfComplex << vecComplex;
    }
  // A real factor on a complex Self and a real Vec changes only the real parts.
  TVec self, v;
  SetC(self, {{1, 10}, {2, 20}});
  Set(v, {3, 4});
  static_cast<TKalvo&>(self).Add(v, 2.0f);
  EXPECT_EQ(Floats(self), (std::vector<float>{7, 10, 10, 20}));
  // The complex factor (1, 0) on real data adds and leaves Self complex with zero imaginary parts.
  Set(self, {1, 2, 3});
  Set(v, {10, 20});
  self.Add(v, TCplx{1, 0}, 0, 1, 2);
  EXPECT_EQ(Floats(self), (std::vector<float>{1, 0, 12, 0, 23, 0}));
}

TEST(KalvoArithEdges, SubtractionOrderAndSubFrom) {
  TVec self, a, b;
  Set(self, {1, 2, 3});
  self.SubFrom(5);
  EXPECT_EQ(Floats(self), (std::vector<float>{4, 3, 2}));
  SetC(self, {{1, 2}});
  self.SubFrom(5);
  EXPECT_EQ(Floats(self), (std::vector<float>{4, -2}));
  Set(a, {10});
  SetC(b, {{1, 2}});
  self.Sub(a, b);
  EXPECT_EQ(Floats(self), (std::vector<float>{9, -2}));
  self.Sub(b, a);
  EXPECT_EQ(Floats(self), (std::vector<float>{-9, 2}));
}

TEST(KalvoArithEdges, DivideWithThresholdClipsSmallDivisors) {
  TVec self, v;
  Set(self, {1, 1, 1, 2});
  Set(v, {0, 1e-5f, -1e-5f, 4});
  self.Divide(v, 0.001f);
  EXPECT_EQ(Floats(self), (std::vector<float>{1.0f / 0.001f, 1.0f / 0.001f, -1.0f / 0.001f, 0.5f}));
  // Without a threshold division by zero gives the IEEE infinity, no exception.
  Set(self, {1, -1});
  Set(v, {0, 0});
  self.Divide(v);
  EXPECT_EQ(Floats(self), (std::vector<float>{inf, -inf}));
}

TEST(KalvoArithEdges, PartExchanges) {
  TVec x, self;
  Set(x, {1, 2});
  self.Flip(x);
  EXPECT_TRUE(self.Complex());
  EXPECT_EQ(Floats(self), (std::vector<float>{0, 1, 0, 2}));
  Set(self, {1, 2});
  self.FlipConj(0, -1);
  EXPECT_EQ(Floats(self), (std::vector<float>{0, -1, 0, -2}));
  Set(self, {1, 2});
  self.MulI(0, -1);
  EXPECT_EQ(Floats(self), (std::vector<float>{0, 1, 0, 2}));
  EXPECT_FALSE(std::signbit(self.Values()[0]));  // (0, x), not (-0, x)
  SetC(self, {{3, 4}});
  self.MulI(0, 1);
  EXPECT_EQ(Floats(self), (std::vector<float>{-4, 3}));
  // Conjugating real data changes nothing; a real Vec is copied.
  Set(self, {1, -2});
  self.Conj().Conj(0, 2);
  EXPECT_EQ(Floats(self), (std::vector<float>{1, -2}));
  TVec c;
  c.Conj(self);
  EXPECT_FALSE(c.Complex());
  EXPECT_EQ(Floats(c), (std::vector<float>{1, -2}));
}

TEST(KalvoArithEdges, ConjMulWithRealVec2IsMul) {
  TVec self, a, b;
  SetC(a, {{1, 2}, {3, 4}});
  Set(b, {2, 3});
  self.ConjMul(a, b);
  EXPECT_EQ(Floats(self), (std::vector<float>{2, 4, 9, 12}));
  SetC(b, {{0, 1}, {1, 0}});
  self.ConjMul(a, b);  // (1 + 2i)(-i) = 2 - i
  EXPECT_EQ(Floats(self), (std::vector<float>{2, -1, 3, 4}));
}

TEST(KalvoArithEdges, FillingAndCopying) {
  TVec self, src;
  Set(self, {1, 2, 3});
  self.SetVal(TCplx{1, -1});
  EXPECT_TRUE(self.Complex());
  EXPECT_EQ(Floats(self), (std::vector<float>{1, -1, 1, -1, 1, -1}));
  self.FillValue(7);
  EXPECT_EQ(Floats(self), (std::vector<float>{7, 0, 7, 0, 7, 0}));
  self.SetZero(1, 1);
  EXPECT_EQ(Floats(self), (std::vector<float>{7, 0, 0, 0, 7, 0}));
  self.SetZero();
  EXPECT_EQ(Floats(self), (std::vector<float>(6, 0.0f)));
  SetC(src, {{1, 2}, {3, 4}});
  self.Copy(src);  // size, complex flag and values
  EXPECT_TRUE(TSnap(self) == TSnap(src));
  // A complex source into a real Self: Self becomes complex, the rest of it (x, 0).
  Set(self, {9, 8, 7});
  self.Copy(src, 1, 0, 1);
  EXPECT_EQ(Floats(self), (std::vector<float>{3, 4, 8, 0, 7, 0}));
}

// ---- Matrices ----

TEST(KalvoArithMatrix, TwoOperandSizingKeepsTheFirstOperandsShape) {
  TKal m, self;
  TVec v, out;
  m.Size(2, 3);
  Set(v, {1, 2, 3, 4, 5, 6});
  for (int32_t i = 0; i < 6; ++i) m.Values()[i] = 10.0f * i;
  self.Add(m, v);  // like Vec1, a matrix
  EXPECT_EQ(self.Rows(), 2);
  EXPECT_EQ(self.Cols(), 3);
  EXPECT_EQ(Floats(self), (std::vector<float>{1, 12, 23, 34, 45, 56}));
  self.Size(3, 2);
  self.Mul(v, m);  // like Vec2, a matrix
  EXPECT_EQ(self.Rows(), 2);
  EXPECT_EQ(self.Cols(), 3);
  self.Size(3, 2);
  self.Sub(v, v);  // like Vec2, a vector: the matrix keeps its shape
  EXPECT_EQ(self.Rows(), 3);
  EXPECT_EQ(self.Cols(), 2);
  out.Add(m, v);  // a vector result takes the element count
  EXPECT_EQ(out.Length(), 6);
  self.Size(4, 4);
  EXPECT_EQ(MessageOf([&] { self.Add(v, v); }),
            "TKalvo.Size: Initializing matrix with vector having different length!");
  // A complex operand: the matrix keeps its rows and columns, now complex.
  self.Size(2, 3);
  self.FillValue(1);
  TVec c;
  c.Size(6, true);
  c.FillValue(TCplx{0, 2}, 0, -1);
  self.Mul(c);
  EXPECT_TRUE(self.Complex());
  EXPECT_EQ(self.Rows(), 2);
  EXPECT_EQ(self.Cols(), 3);
  EXPECT_EQ(self.CValues()[5].Im, 2);
}

// ---- Views and temporaries ----

using KalvoArithCache = KalvoCacheTest;

// A view cannot become complex: the call fails before the view or its source change, and the
// temporary that held the values goes back to the cache.
TEST_F(KalvoArithCache, RealViewRefusesToBecomeComplex) {
  TVec src, view, c;
  Set(src, {1, 2, 3, 4, 5, 6});
  view.SetSubRange(src, 1, 4);
  SetC(c, {{1, 1}, {1, 1}, {1, 1}, {1, 1}});
  const TSnap before(view);
  EXPECT_EQ(MessageOf([&] { view.Add(c); }), "TVec.IsSubRange = True!");
  EXPECT_EQ(MessageOf([&] { view.Mul(TCplx{0, 1}); }), "TVec.IsSubRange = True!");
  EXPECT_EQ(MessageOf([&] { view.Add(c, 0, 0, 1); }), "TVec.IsSubRange = True!");
  EXPECT_TRUE(TSnap(view) == before);
  EXPECT_EQ(Floats(src), (std::vector<float>{1, 2, 3, 4, 5, 6}));
  // Real work on a view writes through to the source.
  TVec r;
  Set(r, {10, 20});
  view.Add(r, 0, 2, 2);
  EXPECT_EQ(Floats(src), (std::vector<float>{1, 2, 3, 14, 25, 6}));
}

// Operations that need temporaries take them from the cache and give them all back, and a cache
// vector that turns complex within its buffer keeps working on it.
TEST_F(KalvoArithCache, TemporariesGoBack) {
  TKalvoTemp<TVec> self, vec;
  self->Size(100);
  self->FillValue(2);
  vec->Size(100, true);
  vec->FillValue(TCplx{0, 1}, 0, -1);
  const void* buffer = self->Values();
  self->Mul(*vec);                // 2i: a real Self's values wait in a temporary
  self->Divide(*vec, 0.5f);       // times the reciprocals -i: 2
  self->ConjMul(*vec, 0, 0, 10);  // times conj(i) on the first ten: -2i
  EXPECT_EQ(self->Values(), buffer);
  EXPECT_EQ(self->CValues()[0].Re, 0);
  EXPECT_EQ(self->CValues()[0].Im, -2);
  EXPECT_EQ(self->CValues()[10].Re, 2);
  EXPECT_EQ(self->CValues()[10].Im, 0);
  EXPECT_EQ(Vecs0().InUse(), 2);
}

}  // namespace
}  // namespace kalvo
