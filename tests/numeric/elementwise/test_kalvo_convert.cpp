// Conversions of vectors and matrices: real and imaginary parts, polar form, extension to complex,
// rounding, integer conversion and copies to and from dynamic arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "numeric/Kalvo.h"
#include "tests/numeric/ConvertFixture.h"
#include "tests/numeric/KalvoTestUtil.h"

namespace kalvo {
namespace {

using testing::ConvertRef;
using testing::ExpectExact;
using testing::ExpectNear;
using testing::FloatsOf;
using testing::Load;
using testing::Raised;
using testing::TRaised;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class KalvoConvert : public testing::KalvoCacheTest {};

// Relies on the whole-array CopyFromArray, which sizes V to the list, so callers need not size V
// first. CopiesFromArrays tests that overload directly; if it breaks, the tests built on Fill fail
// too.
void Fill(TKalvo& V, std::initializer_list<float> Floats) {
  V.CopyFromArray(TSingleArray(Floats));
}
void FillCplx(TVec& V, std::initializer_list<TCplx> Values) {
  // Sizing comes first because std::copy below writes through CValues() with no bounds check of
  // its own.
  V.Size(static_cast<int32_t>(Values.size()), true);
  std::copy(Values.begin(), Values.end(), V.CValues());
}

/// One refused call: the expected message and exception class.
struct TRefusal {
  const char* What;
  // Run later by ExpectRefusals, so a lambda that captures by reference sees its operands as the
  // earlier cases left them, not as they were when the table was built.
  std::function<void()> Call;
  const char* Message;
  // Holding a reference is sound because type_info objects returned by typeid live until the
  // program ends.
  const std::type_info& Type;
};
// Runs the cases strictly in table order, one call each, and checks message and class from that
// single run. A case may resize or refill vectors that later cases use, so reordering or removing
// entries can change the lengths in later messages.
void ExpectRefusals(const std::vector<TRefusal>& Cases) {
  for (const TRefusal& c : Cases) {
    const TRaised r = Raised(c.Call);
    EXPECT_EQ(r.Message, c.Message) << c.What;
    // The pointer is tested before it is dereferenced, so a call that raises nothing fails here
    // and prints "none". The comparison is for the exact class: an exception derived from the
    // expected one does not pass.
    EXPECT_TRUE(r.Type && *r.Type == c.Type) << c.What << ": " << (r.Type ? r.Type->name() : "none");
  }
}

TEST_F(KalvoConvert, PartsAndExtensionAgainstReference) {
  const auto& ref = ConvertRef("parts");
  TVec z, x, re, im, a;
  Load(z, ref.at("z"));
  Load(x, ref.at("x"));

  // The same vector a receives one result after another and switches between real and complex, so
  // these lines also check that a destination drops its former size and kind.
  ExpectExact(a.RealPart(z), ref.at("re"), "RealPart");
  ExpectExact(a.ImagPart(z), ref.at("im"), "ImagPart");
  z.CplxToReal(re, im);
  ExpectExact(re, ref.at("re"), "CplxToReal re");
  ExpectExact(im, ref.at("im"), "CplxToReal im");
  // Closes the round trip: re and im come from CplxToReal(z) above, and joining them must give z
  // back exactly.
  ExpectExact(a.RealToCplx(re, im), ref.at("z"), "RealToCplx");
  ExpectExact(a.RealPart(x), ref.at("x"), "RealPart of a real vector copies it");

  ExpectExact(a.ExtendToComplex(x, true), ref.at("x0"), "ExtendToComplex(x, True)");
  ExpectExact(a.ExtendToComplex(x, false), ref.at("xx"), "ExtendToComplex(x, False)");
  ExpectExact(a.ExtendToComplex(z, false), ref.at("z"), "ExtendToComplex of complex data copies");

  // In place, on a plain vector (reallocated) and on a cache temporary (stays on its buffer).
  for (bool zeros : {true, false}) {
    TVec plain;
    Load(plain, ref.at("x"));
    // Widening in place doubles the data: value i ends up at floats 2i and 2i+1. In a shared
    // buffer a front-to-back pass would lose data, since for {1, 2} writing (1, 0) overwrites the
    // 2 before it is read.
    ExpectExact(plain.ExtendToComplex(zeros), ref.at(zeros ? "x0" : "xx"), "in place, plain");
    TKalvoTemp<TVec> t;
    Load(*t, ref.at("x"));
    ExpectExact(t->ExtendToComplex(zeros), ref.at(zeros ? "x0" : "xx"), "in place, cache object");
  }
  ExpectExact(z.ExtendToComplex(true), ref.at("z"), "in place on complex data changes nothing");
}

TEST_F(KalvoConvert, SmallCasesAndMatrixShapes) {
  TVec x, a;
  Fill(x, {1, 2});
  a.ExtendToComplex(x, false);
  EXPECT_EQ(FloatsOf(a), TSingleArray({1, 1, 2, 2}));
  a.ExtendToComplex(x, true);
  EXPECT_EQ(FloatsOf(a), TSingleArray({1, 0, 2, 0}));

  // A matrix keeps its rows and columns through the conversions.
  TKal re, im, c, m;
  re.Size(2, 3);
  im.Size(2, 3);
  for (int i = 0; i < 6; ++i) {
    // Element i becomes (i, -i), so the sign shows which part a value came from and the magnitude
    // shows its position.
    re.Values()[i] = static_cast<float>(i);
    im.Values()[i] = static_cast<float>(-i);
  }
  c.RealToCplx(re, im);
  EXPECT_EQ(c.Rows(), 2);
  EXPECT_EQ(c.Cols(), 3);
  EXPECT_TRUE(c.Complex());
  EXPECT_EQ(c.CValues()[5].Re, 5.0f);
  EXPECT_EQ(c.CValues()[5].Im, -5.0f);
  m.ImagPart(c);
  EXPECT_EQ(m.Rows(), 2);
  EXPECT_EQ(m.Cols(), 3);
  EXPECT_FALSE(m.Complex());
  EXPECT_EQ(m.Values()[4], -4.0f);
  // Rows and columns count elements, not floats: the 2 x 3 matrix keeps its shape while its
  // storage grows from 6 floats to 12.
  m.ExtendToComplex(true);  // in place on a matrix
  EXPECT_EQ(m.Rows(), 2);
  EXPECT_EQ(m.Cols(), 3);
  EXPECT_EQ(FloatsOf(m), TSingleArray({0, 0, -1, 0, -2, 0, -3, 0, -4, 0, -5, 0}));

  // Empty operands size the result and call no kernel.
  TVec e, r;
  r.RealPart(e);
  EXPECT_EQ(r.Length(), 0);
  // The complex flag must change even when there are no elements to convert.
  e.ExtendToComplex(true);
  EXPECT_TRUE(e.Complex());
  EXPECT_EQ(e.Length(), 0);
}

TEST_F(KalvoConvert, RangedPartsTouchOnlyTheirRange) {
  TVec z, r, re, im;
  FillCplx(z, {{1, -1}, {2, -2}, {3, -3}, {4, -4}});

  Fill(r, {9, 9, 9, 9, 9});
  // The arguments after the source are source index, index in Self and length. Elements 1 and 2 of
  // z, with real parts 2 and 3, land at positions 2 and 3 of r, and the surrounding nines must
  // survive.
  r.RealPart(z, 1, 2, 2);
  EXPECT_EQ(FloatsOf(r), TSingleArray({9, 9, 2, 3, 9}));
  TVec x;
  Fill(x, {5, 6, 7});
  // Self has 5 elements and the range starts at 3, so the length becomes 2 and x[1], x[2] = 6, 7
  // are copied. A real source is accepted here and copied as it is.
  r.RealPart(x, 1, 3, -1);  // Len -1: to the end of Self
  EXPECT_EQ(FloatsOf(r), TSingleArray({9, 9, 2, 6, 7}));
  Fill(re, {0, 0, 0});
  Fill(im, {0, 0, 0});
  // Each output has its own start, followed by the index in Self and the length. z[2] and z[3]
  // send 3, 4 to re[1..2] and -3, -4 to im[0..1].
  z.CplxToReal(re, im, 1, 0, 2, 2);
  EXPECT_EQ(FloatsOf(re), TSingleArray({0, 3, 4}));
  EXPECT_EQ(FloatsOf(im), TSingleArray({-3, -4, 0}));

  TVec c;
  FillCplx(c, {{7, 7}, {7, 7}, {7, 7}});
  // Uses re and im as the call above left them: re[1..2] = 3, 4 pairs with im[0..1] = -3, -4 and
  // goes to c[1..2].
  c.RealToCplx(re, im, 1, 0, 1, 2);
  EXPECT_EQ(FloatsOf(c), TSingleArray({7, 7, 3, -3, 4, -4}));

  // ExtendToComplex into a range: complex source copied, real source as (x, 0) or (x, x).
  FillCplx(c, {{7, 7}, {7, 7}, {7, 7}});
  // Takes x[1], x[2] = 6, 7 to c[0..1] as (6, 6) and (7, 7). c[2] is (7, 7) from the fill, not
  // from this call.
  c.ExtendToComplex(x, false, 1, 0, 2);
  EXPECT_EQ(FloatsOf(c), TSingleArray({6, 6, 7, 7, 7, 7}));
  c.ExtendToComplex(x, true, 0, 2, 1);
  EXPECT_EQ(FloatsOf(c), TSingleArray({6, 6, 7, 7, 5, 0}));
  // The zero flag has no effect on a complex source: z[3] = (4, -4) arrives unchanged in c[0].
  c.ExtendToComplex(z, true, 3, 0, 1);
  EXPECT_EQ(FloatsOf(c), TSingleArray({4, -4, 7, 7, 5, 0}));
  // A real Self becomes complex as a whole first, its values x becoming (x, 0).
  TVec s;
  Fill(s, {1, 2, 3});
  // The flag governs only the copied range: x[2] = 7 becomes (7, 7) in s[1], while the old values
  // 1 and 3 are widened with zero although the flag is false.
  s.ExtendToComplex(x, false, 2, 1, 1);
  EXPECT_EQ(FloatsOf(s), TSingleArray({1, 0, 7, 7, 3, 0}));
}

TEST_F(KalvoConvert, PolarFormAgainstReference) {
  const auto& polar = ConvertRef("polar");
  TVec z, amplt, phase;
  Load(z, polar.at("z"));
  z.CartToPolar(amplt, phase);
  const TSingleArray wantAmplt = polar.at("amplt").Floats();
  // Magnitude and phase: a few units in the last place of the value itself (phase near 0 of a
  // tiny imaginary part is relative too).
  ExpectNear(amplt, polar.at("amplt"), 2, "amplt", [&](size_t i) { return wantAmplt[i]; });
  ExpectNear(phase, polar.at("phase"), 2, "phase", [&](size_t i) { return std::fabs(polar.at("phase").Values[i]); });

  // Self as one of the outputs: its complex values are read before it is sized real.
  TVec z2, other;
  Load(z2, polar.at("z"));
  // z2 is both source and magnitude output, so it changes from complex to real within the call.
  // Sizing it before reading would destroy the input.
  z2.CartToPolar(z2, other);
  ExpectNear(z2, polar.at("amplt"), 2, "Self = AmpltVec", [&](size_t i) { return wantAmplt[i]; });
  ExpectNear(other, polar.at("phase"), 2, "phase beside Self", [&](size_t i) { return std::fabs(polar.at("phase").Values[i]); });

  const auto& cart = ConvertRef("cart");
  TVec m, p, c;
  Load(m, cart.at("amplt"));
  Load(p, cart.at("phase"));
  c.PolarToCart(m, p);
  // Each part carries the rounding of cos or sin times the magnitude: within 3 units of the
  // magnitude's last place.
  const TSingleArray mags = cart.at("amplt").Floats();
  // The result is stored as alternating real and imaginary floats, so i / 2 finds the magnitude of
  // the element: floats 6 and 7 both use mags[3].
  ExpectNear(c, cart.at("z"), 3, "PolarToCart", [&](size_t i) { return mags[i / 2]; });

  // Ranged form: range of Self into ranges of both outputs.
  TVec a2, p2;
  Fill(a2, {-1, -1, -1});
  Fill(p2, {-1, -1, -1});
  // Only z[3] is converted: its magnitude goes to a2[2] and its phase to p2[0]. The entries still
  // at -1 show that nothing else was written.
  z.CartToPolar(a2, p2, 2, 0, 3, 1);
  EXPECT_NEAR(a2.Values()[2], wantAmplt[3], 1e-5 * wantAmplt[3]);
  EXPECT_NEAR(p2.Values()[0], polar.at("phase").Values[3], 1e-6);
  EXPECT_EQ(a2.Values()[0], -1.0f);
  EXPECT_EQ(p2.Values()[1], -1.0f);
}

TEST_F(KalvoConvert, RoundingAgainstReference) {
  const auto& ref = ConvertRef("rounding");
  const auto& parts = ConvertRef("parts");
  TVec x, z, a;
  Load(x, ref.at("x"));
  Load(z, parts.at("z"));
  ExpectExact(a.Round(x), ref.at("round"), "Round(Src)");
  ExpectExact(a.Trunc(x), ref.at("trunc"), "Trunc(Src)");
  ExpectExact(a.Round(z), ref.at("zround"), "Round of complex data: both parts");
  ExpectExact(a.Trunc(z), ref.at("ztrunc"), "Trunc of complex data");
  // The in-place forms overwrite their operand, so a is loaded afresh before each one. Here it
  // also still holds the complex result of Trunc(z).
  Load(a, ref.at("x"));
  ExpectExact(a.Round(), ref.at("round"), "Round()");
  Load(a, ref.at("x"));
  ExpectExact(a.Trunc(), ref.at("trunc"), "Trunc()");

  // 32-bit integers: toward zero or to nearest (halves to even), saturated, NaN 0.
  for (auto [rounding, name] : {std::pair{rnTrunc, "int_trunc"}, std::pair{rnRound, "int_round"}}) {
    TVec i;
    i.ConvertToInt(x, rounding);
    EXPECT_TRUE(i.IsInteger());
    EXPECT_EQ(TIntegerArray(i.IValues(), i.IValues() + i.Length()), ref.at(name).Ints()) << name;
  }
  // Complex data: both parts of every element.
  TVec c, ci;
  FillCplx(c, {{1.5f, -1.5f}, {2.5f, -7.9f}});
  ci.ConvertToInt(c, rnRound);
  EXPECT_TRUE(ci.Complex());
  // Two complex elements give four integers, twice Length(). To nearest, 1.5 and 2.5 both become 2
  // because halves go to the even neighbour, and -7.9 becomes -8.
  EXPECT_EQ(TIntegerArray(ci.IValues(), ci.IValues() + 4), TIntegerArray({2, -2, 2, -8}));
}

TEST_F(KalvoConvert, ConvertToIntSmallCase) {
  TVec x, i, j;
  Fill(x, {1.5f, -1.5f, 2.5f});
  i.ConvertToInt(x, rnTrunc);
  EXPECT_EQ(TIntegerArray(i.IValues(), i.IValues() + 3), TIntegerArray({1, -1, 2}));
  // i already holds integers and is still accepted as destination; integer data is refused only as
  // the source, as the next call shows.
  i.ConvertToInt(x, rnRound);
  EXPECT_EQ(TIntegerArray(i.IValues(), i.IValues() + 3), TIntegerArray({2, -2, 2}));
  const TRaised r = Raised([&] { j.ConvertToInt(i, rnTrunc); });
  EXPECT_EQ(r.Message, "Src.IsInteger = true");
  EXPECT_TRUE(r.Type && *r.Type == typeid(EKalvoException));  // the bare error, not an argument error
  EXPECT_EQ(j.Length(), 0);
}

TEST_F(KalvoConvert, CopiesFromArrays) {
  TVec v;
  v.CopyFromArray(TSingleArray{1, 2, 3});
  EXPECT_FALSE(v.Complex());
  EXPECT_EQ(FloatsOf(v), TSingleArray({1, 2, 3}));
  v.CopyFromArray(TIntegerArray{-7, 16777217, 0});
  EXPECT_FALSE(v.IsInteger());
  EXPECT_EQ(FloatsOf(v), TSingleArray({-7, 16777216, 0}));  // 2^24 + 1 rounds to even

  // Into a range; a complex Self reads two singles per element, also without checks.
  const TSingleArray src{10, 11, 12, 13, 14};
  for (bool check : {true, false}) {
    TVec c;
    FillCplx(c, {{0, 0}, {0, 0}, {0, 0}});
    c.SetConditionCheck(check);
    // The length counts elements of Self, so 2 complex elements consume four singles, 10 to 13.
    // The 14 stays unread and the last element stays zero.
    c.CopyFromArray(src, 0, 0, 2);
    EXPECT_EQ(FloatsOf(c), TSingleArray({10, 11, 12, 13, 0, 0})) << check;
  }
  TVec r;
  Fill(r, {0, 0, 0, 0});
  // From index 2 to the end of r are 2 elements, which take src[3] and src[4], exactly the last
  // values of the array.
  r.CopyFromArray(src, 3, 2, -1);  // Len -1: to the end of Self
  EXPECT_EQ(FloatsOf(r), TSingleArray({0, 0, 13, 14}));

  TVec c;
  FillCplx(c, {{0, 0}, {0, 0}, {0, 0}});
  c.CopyFromArray(TCplxArray{{1, 2}, {3, 4}, {5, 6}}, 1, 1, 2);
  EXPECT_EQ(FloatsOf(c), TSingleArray({0, 0, 3, 4, 5, 6}));
}

TEST_F(KalvoConvert, CopiesToArrays) {
  TVec c, r;
  FillCplx(c, {{1.5f, -2.5f}, {3, 4}, {5.9f, -6.9f}});
  TDoubleArray d{99};
  // The whole-array form resizes its target: d goes from one entry to 6, two per complex element.
  // The expected values use 5.9f because the double holds the widened single, which differs from
  // 5.9.
  c.CopyToArray(d);
  EXPECT_EQ(d, TDoubleArray({1.5, -2.5, 3, 4, 5.9f, -6.9f}));
  TIntegerArray ints;
  c.CopyToArray(ints);
  EXPECT_EQ(ints, TIntegerArray({1, -2, 3, 4, 5, -6}));  // toward zero

  TSingleArray s(6, -1);
  // The ranged form writes into the array's existing size. The array index counts singles and the
  // index in Self counts elements, so c[1] and c[2] fill s[1..4] and both end entries stay -1.
  c.CopyToArray(s, 1, 1, 2);
  EXPECT_EQ(s, TSingleArray({-1, 3, 4, 5.9f, -6.9f, -1}));
  Fill(r, {1, 2, 3, 4});
  s.assign(3, -1);
  r.CopyToArray(s, 0, 1, -1);
  EXPECT_EQ(s, TSingleArray({2, 3, 4}));

  TCplxArray ca(3, TCplx{-1, -1});
  c.CopyToArray(ca, 2, 0, 1);
  EXPECT_EQ(ca[2].Re, 1.5f);
  EXPECT_EQ(ca[2].Im, -2.5f);
  EXPECT_EQ(ca[1].Re, -1.0f);

  // Reference conversion of awkward values: saturation, NaN and ties truncated.
  const auto& ref = ConvertRef("rounding");
  TVec x;
  Load(x, ref.at("x"));
  // Must agree with ConvertToInt using rnTrunc, as both are held to the same reference values.
  x.CopyToArray(ints);
  EXPECT_EQ(ints, ref.at("int_trunc").Ints());
}

TEST_F(KalvoConvert, Refusals) {
  TVec r, z, z2, re, im, e;
  Fill(r, {1, 2, 3});
  FillCplx(z, {{1, 1}, {2, 2}, {3, 3}});
  FillCplx(z2, {{1, 1}, {2, 2}});
  // These sizes set the limits in the messages below: three elements from index 2 need 5 singles,
  // and three complex elements need 6, both more than 4.
  TSingleArray s(4);
  TCplxArray ca(2);
  // Wrong kinds of operand, aliasing and unequal lengths expect the argument error; an index or
  // length outside its object expects the range error.
  const auto& Inv = typeid(EKalvoInvalidArgument);
  const auto& Rng = typeid(EKalvoRangeError);
  // Some calls break several rules at once and so fix the order of the checks. ImagPart(r) on r
  // itself reports the real source before the aliasing. The ranged CplxToReal reports X1, then X2,
  // then Self: with length 3, X2 = 4 exceeds 6 and Self index 1 exceeds 3, yet X2 is named. The X2
  // and Self cases need the length 6 given to re and im in the X1 case.
  ExpectRefusals({
      {"RealPart self", [&] { r.RealPart(r); }, "Self = Vec", Inv},
      {"RealPart complex Self", [&] { z2.RealPart(r, 0, 0, 1); }, "Self.Complex = True", Inv},
      {"RealPart range", [&] { re.Size(2); re.RealPart(z, 2, 0, 2); }, "X params out of range: XIndex: 2, Len: 2,Length: 3", Rng},
      {"ImagPart real", [&] { r.ImagPart(r); }, "Vec.Complex = False", Inv},
      {"ImagPart self", [&] { z.ImagPart(z); }, "Self = Vec", Inv},
      {"CplxToReal real", [&] { r.CplxToReal(re, im); }, "Complex = False", Inv},
      {"CplxToReal self", [&] { z.CplxToReal(re, z); }, "(Self = ReVec) or (Self = ImVec)", Inv},
      {"CplxToReal ranged self", [&] { z.CplxToReal(z, im, 0, 0, 0, 1); }, "Invalid params: X1 or X2 is equal to Self", Inv},
      {"CplxToReal ranged X1", [&] { re.Size(6); im.Size(6); z.CplxToReal(re, im, 3, 0, 0, 5); },
       "X1 params out of range: Index: 3, Len: 5,Length: 6", Rng},
      {"CplxToReal ranged X2", [&] { z.CplxToReal(re, im, 0, 4, 1, 3); }, "X2 params out of range: Index: 4, Len: 3,Length: 6", Rng},
      {"CplxToReal ranged Self", [&] { z.CplxToReal(re, im, 0, 0, 2, 2); }, "Self params out of range: Index: 2, Len: 2,Length: 3", Rng},
      {"CplxToReal ranged real Self", [&] { r.CplxToReal(re, im, 0, 0, 0, 1); }, "Complex = False", Inv},
      {"CplxToReal ranged complex ReVec", [&] { z.CplxToReal(z2, im, 0, 0, 0, 1); }, "ReVec.Complex = True", Inv},
      {"RealToCplx complex", [&] { e.RealToCplx(z, r); }, "ReVec.Complex = True", Inv},
      {"RealToCplx complex ImVec", [&] { e.RealToCplx(r, z); }, "ImVec.Complex = True", Inv},
      {"RealToCplx lengths", [&] { re.Size(2); e.RealToCplx(r, re); }, "ReVec.Length <> ImVec.Length", Inv},
      {"RealToCplx self", [&] { r.RealToCplx(r, r); }, "(Self = ReVec) or (Self = ImVec)", Inv},
      {"RealToCplx ranged real Self", [&] { Fill(re, {1, 2}); e.Size(2); e.RealToCplx(re, re, 0, 0, 0, 2); }, "Complex = False", Inv},
      {"ExtendToComplex self", [&] { r.ExtendToComplex(r, true); }, "Self = Src", Inv},
      {"ExtendToComplex ranged self", [&] { z.ExtendToComplex(z, true, 0, 0, 1); }, "Self = Src", Inv},
      {"CartToPolar real", [&] { r.CartToPolar(re, im); }, "TVec.CartToPolar: Not complex!", Inv},
      {"CartToPolar ranged complex amplt", [&] { z.CartToPolar(z2, im, 0, 0, 0, 1); }, "AmplTKalvo.Complex = True", Inv},
      {"CartToPolar ranged complex phase", [&] { Fill(re, {0, 0}); z.CartToPolar(re, z2, 0, 0, 0, 1); }, "PhaseVec.Complex = True", Inv},
      {"CartToPolar ranged real", [&] { Fill(im, {0, 0}); r.CartToPolar(re, im, 0, 0, 0, 1); }, "Not complex", Inv},
      {"PolarToCart complex", [&] { e.PolarToCart(z, r); }, "AmpltVec.Complex = True", Inv},
      {"PolarToCart complex phase", [&] { e.PolarToCart(r, z); }, "PhaseVec.Complex = True", Inv},
      {"PolarToCart lengths", [&] { e.PolarToCart(r, re); }, "AmpltVec.Length <> PhaseVec.Length", Inv},
      {"PolarToCart self", [&] { r.PolarToCart(r, r); }, "(Self = AmpltVec) or (Self = PhaseVec)", Inv},
      {"Round self", [&] { r.Round(r); }, "TKalvo.Round: Self = Src", Inv},
      {"Trunc self", [&] { r.Trunc(r); }, "TKalvo.Trunc: Self = Src", Inv},
      {"CopyFromArray short", [&] { Fill(r, {1, 2, 3}); r.CopyFromArray(s, 2, 0, 3); },
       "ValidateRealArrayIndexes: SrcIndex + Len > SrcLen (2 + 3 > 4)", Rng},
      {"CopyFromArray short complex", [&] { z.CopyFromArray(s, 0, 0, 3); },
       "ValidateRealArrayIndexes: SrcIndex + Len > SrcLen (0 + 6 > 4)", Rng},
      {"CopyFromArray negative", [&] { r.CopyFromArray(s, -1, 0, 1); }, "ValidateRealArrayIndexes: SrcIndex < 0 (-1)", Rng},
      {"CopyFromArray range", [&] { r.CopyFromArray(s, 0, 2, 2); }, "Self params out of range: Index: 2, Len: 2,Length: 3", Rng},
      {"CopyFromArray cplx real Self", [&] { r.CopyFromArray(ca, 0, 0, 1); }, "ValidateCplxArrayIndexes: Self must be Complex", Inv},
      {"CopyFromArray cplx short", [&] { z.CopyFromArray(ca, 1, 0, 2); }, "ValidateCplxArrayIndexes: SrcIndex + Len > SrcLen (1 + 2 > 2)", Rng},
      {"CopyFromArray cplx negative", [&] { z.CopyFromArray(ca, -1, 0, 1); }, "ValidateCplxArrayIndexes: SrcIndex < 0 (-1)", Rng},
      {"CopyToArray negative", [&] { r.CopyToArray(s, -1, 0, 1); }, "DstIdx < 0", Rng},
      {"CopyToArray short", [&] { r.CopyToArray(s, 2, 0, 3); }, "DstIdx+Len > Length(Dst)", Rng},
      {"CopyToArray short complex", [&] { z.CopyToArray(s, 0, 0, 3); }, "DstIdx+Len > Length(Dst)", Rng},
      {"CopyToArray cplx real Self", [&] { r.CopyToArray(ca, 0, 0, 1); }, "ValidateCplxArrayIndexes: Self must be Complex", Inv},
      {"CopyToArray cplx short", [&] { z.CopyToArray(ca, 1, 0, 2); }, "ValidateCplxArrayIndexes: SrcIndex + Len > SrcLen (1 + 2 > 2)", Rng},
      {"CopyToArray cplx negative", [&] { z.CopyToArray(ca, -1, 0, 1); }, "ValidateCplxArrayIndexes: SrcIndex < 0 (-1)", Rng},
  });
  // Refused calls change nothing.
  EXPECT_EQ(FloatsOf(r), TSingleArray({1, 2, 3}));
  // z serves as source or Self in many of the cases and is never refilled, so this covers the
  // whole table.
  EXPECT_EQ(FloatsOf(z), TSingleArray({1, 1, 2, 2, 3, 3}));
}

TEST_F(KalvoConvert, ChecksThatRunAlwaysAndOnlyWhileChecking) {
  TVec r, z, re, im;
  Fill(r, {1, 2, 3});
  FillCplx(z, {{1, 1}, {2, 2}, {3, 3}});
  // The switch belongs to the object, so it is turned off on r and z, the objects the refused
  // calls below are made on.
  r.SetConditionCheck(false);
  z.SetConditionCheck(false);
  // Always: these refuse also without checks.
  EXPECT_EQ(Raised([&] { r.ImagPart(r); }).Message, "Vec.Complex = False");
  EXPECT_EQ(Raised([&] { z.ImagPart(z); }).Message, "Self = Vec");
  EXPECT_EQ(Raised([&] { r.CplxToReal(re, im); }).Message, "Complex = False");
  EXPECT_EQ(Raised([&] { r.CartToPolar(re, im); }).Message, "TVec.CartToPolar: Not complex!");
  EXPECT_EQ(Raised([&] { r.Round(r); }).Message, "TKalvo.Round: Self = Src");
  TCplxArray ca(2);
  EXPECT_EQ(Raised([&] { r.CopyToArray(ca, 0, 0, 1); }).Message, "ValidateCplxArrayIndexes: Self must be Complex");
  TSingleArray s(2);
  // Two values from index 1 need 3 entries and s has 2. Without this refusal the copy would write
  // past the end of the array.
  EXPECT_EQ(Raised([&] { r.CopyToArray(s, 1, 0, 2); }).Message, "DstIdx+Len > Length(Dst)");
  // While checking only: an array copy that fits is not held up by a check of the array.
  TSingleArray big{7, 8, 9, 10};
  // Reads big[1..3], which ends exactly at the array's last entry.
  r.CopyFromArray(big, 1, 0, 3);
  EXPECT_EQ(FloatsOf(r), TSingleArray({8, 9, 10}));
  // A real Self in the ranged RealToCplx goes unchecked: its check runs only while checking.
  TVec z2;
  FillCplx(z2, {{0, 0}, {0, 0}});
  Fill(re, {4, 5});
  Fill(im, {6, 7});
  z2.SetConditionCheck(false);
  // z2 is already complex with 2 elements, so the unchecked call fills exactly its four floats,
  // pairing 4 with 6 and 5 with 7.
  z2.RealToCplx(re, im, 0, 0, 0, 2);
  EXPECT_EQ(FloatsOf(z2), TSingleArray({4, 6, 5, 7}));
}

}  // namespace
}  // namespace kalvo
