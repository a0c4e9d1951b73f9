// Reordering, gathering, sorting and filling of vectors against NumPy references and the
// closed forms of the operations.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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

// Checks the operations that move, select, sort, compare or fill vector elements. Short literal
// inputs are compared with expected float lists, while X and Z, loaded again before each test, are
// compared with stored arrays looked up by a name built from the parameters. Expected lists for
// complex vectors hold Re and Im in turn, so three complex values appear as six floats. Result
// vectors are often reused between real and complex calls, which also shows that an operation sets
// the kind and length of its destination. Error cases compare the exception type and the exact
// message text.
class VecOpsOrder : public testing::KalvoCacheTest {
protected:
  void SetUp() override {
    KalvoCacheTest::SetUp();
    LoadVec(X, "reorder_x", false);
    LoadVec(Z, "reorder_z", true);
  }
  TVec X, Z;  // 11 real and 7 complex values
};

TEST_F(VecOpsOrder, ReverseBothForms) {
  TVec r;
  r.SetIt(false, {1, 2, 3, 4, 5});
  r.Reverse();
  ExpectFloats(r, {5, 4, 3, 2, 1});
  r.SetIt({{1, 2}, {3, 4}, {5, 6}});
  r.Reverse();
  // Complex elements move as whole pairs, so the last pair comes out as 5, 6 and not 6, 5.
  ExpectFloats(r, {5, 6, 3, 4, 1, 2});
  r.Reverse(Z);
  for (int32_t i = 0; i < 7; ++i) {
    EXPECT_EQ(r.CValues()[i].Re, Z.CValues()[6 - i].Re);
    EXPECT_EQ(r.CValues()[i].Im, Z.CValues()[6 - i].Im);
  }
  // r still holds 7 complex values here, so the call must change both its length and its kind.
  r.Reverse(X);
  EXPECT_FALSE(r.Complex());
  for (int32_t i = 0; i < 11; ++i) EXPECT_EQ(r.Values()[i], X.Values()[10 - i]);
  // With the condition check off the self-assignment is still refused.
  r.SetConditionCheck(false);
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { r.Reverse(r); }), "Self = Vec");
}

TEST_F(VecOpsOrder, RotateMatchesRoll) {
  // The offsets come from the reference data as doubles. The cast value also forms the array name,
  // so a negative offset puts its minus sign into the key.
  const auto& offsets = testing::TVecOpsReference::Values("roll_offsets");
  for (const double o : offsets) {
    const auto offset = static_cast<int32_t>(o);
    SCOPED_TRACE(offset);
    TVec r;
    r.Rotate(X, offset);
    // Tolerance 0 asks for an exact match, because a rotation moves values without computing new
    // ones.
    ExpectMatches(r, "roll_x_" + std::to_string(offset), false, 0);
    r.Rotate(Z, offset);
    ExpectMatches(r, "roll_z_" + std::to_string(offset), true, 0);
    // In place: a copy of the source rotated by the same offset.
    r.Resize(Z, Z.Length());
    r.Rotate(offset);
    ExpectMatches(r, "roll_z_" + std::to_string(offset), true, 0);
    r.Resize(X, X.Length());
    r.Rotate(offset);
    ExpectMatches(r, "roll_x_" + std::to_string(offset), false, 0);
  }
  TVec r, e;
  // An empty source with a non-zero offset must give an empty result.
  r.Rotate(e, 3);
  EXPECT_EQ(r.Length(), 0);
  r.Rotate(5);  // empty: nothing
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { r.Rotate(r, 1); }), "Rotate: Self = Src");
}

TEST_F(VecOpsOrder, ShiftBothForms) {
  TVec src, r;
  src.SetIt(false, {1, 2, 3, 4});
  struct Case {
    int32_t Offset;
    std::vector<float> FromSrc, InPlace;
  };
  // Positions that receive no shifted element keep their old value instead of becoming zero.
  // Offset 1 on {1, 2, 3, 4} moves 1, 2, 3 up one place and leaves the 1 at position 0; offset -3
  // moves only the 4, to position 0. An offset of 4 or more in either direction changes nothing.
  const Case cases[] = {{1, {1, 1, 2, 3}, {1, 1, 2, 3}},  {-1, {2, 3, 4, 4}, {2, 3, 4, 4}},
                        {3, {1, 2, 3, 1}, {1, 2, 3, 1}},  {-3, {4, 2, 3, 4}, {4, 2, 3, 4}},
                        {4, {1, 2, 3, 4}, {1, 2, 3, 4}},  {-4, {1, 2, 3, 4}, {1, 2, 3, 4}},
                        {0, {1, 2, 3, 4}, {1, 2, 3, 4}},  {-100, {1, 2, 3, 4}, {1, 2, 3, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Offset);
    r.Shift(src, c.Offset);
    ExpectFloats(r, c.FromSrc);
    // The in-place form needs the unshifted values again, since r holds the result of the previous
    // call.
    r.Resize(src, 4);
    r.Shift(c.Offset);
    ExpectFloats(r, c.InPlace);
  }
  TVec zs;
  zs.SetIt({{1, -1}, {2, -2}, {3, -3}});
  r.Shift(zs, 2);
  // Offsets count complex elements, not floats: element 0 lands at position 2 and the first two
  // stay.
  ExpectFloats(r, {1, -1, 2, -2, 1, -1});
  r.Shift(-1);
  // In place from {1-i, 2-2i, 1-i}: elements 1 and 2 move down one and the last keeps its value.
  ExpectFloats(r, {2, -2, 1, -1, 1, -1});
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { r.Shift(r, 1); }), "Shift: Self = Src");
}

TEST_F(VecOpsOrder, DownSampleMatchesSlicing) {
  // Edge cases are at the end: phase 10 is the last of the 11 elements of X but lies past the 7 of
  // Z, and factor 12 exceeds both lengths, so just element 0 is taken.
  const std::pair<int32_t, int32_t> cases[] = {{2, 0}, {2, 1}, {3, 2}, {4, 3}, {11, 10}, {12, 0}};
  TVec r;
  for (const auto& [factor, phase] : cases) {
    const std::string key = std::to_string(factor) + "_" + std::to_string(phase);
    r.DownSample(X, factor, phase);
    ExpectMatches(r, "down_x_" + key, false, 0);
    r.DownSample(Z, factor, phase);
    ExpectMatches(r, "down_z_" + key, true, 0);
  }
  TVec ten;
  ten.Size(10);
  ten.Ramp();
  r.DownSample(ten, 3, 1);
  // Indexes 1, 4 and 7 are taken; the next, 10, is past the end.
  ExpectFloats(r, {1, 4, 7});
  r.DownSample(ten, 1, 0);
  EXPECT_EQ(FloatsAsDoubles(r), FloatsAsDoubles(ten));

  r.SetConditionCheck(false);  // the checks run regardless, in this order
  struct Case {
    TVec* Src;
    int32_t Factor, Phase;
    const char* Message;
  };
  // Some cases break two rules to fix which one is reported. With r as source and phase 2, the
  // phase message wins over the self message; with factor 0 and phase -1, the factor message wins.
  const Case errors[] = {{&ten, 2, 2, "Phase >= Factor"}, {&r, 2, 2, "Phase >= Factor"}, {&r, 2, 1, "Self = Src"},
                         {&ten, 0, -1, "Factor < 1"},     {&ten, 2, -1, "Phase < 0"}};
  for (const Case& c : errors)
    EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { r.DownSample(*c.Src, c.Factor, c.Phase); }), c.Message);
}

TEST_F(VecOpsOrder, GatherByIncrementMatchesSlicing) {
  // Offset 10 is the last element of X, and offset 11 starts exactly at its end.
  const std::pair<int32_t, int32_t> cases[] = {{1, 0}, {2, 1}, {3, 0}, {5, 4}, {4, 10}, {7, 11}};
  TVec r;
  for (const auto& [inc, off] : cases) {
    const std::string key = std::to_string(inc) + "_" + std::to_string(off);
    r.GatherByIncr(X, inc, off);
    ExpectMatches(r, "gather_x_" + key, false, 0);
    r.GatherByIncr(Z, inc, off);
    ExpectMatches(r, "gather_z_" + key, true, 0);
  }
  TVec five;
  five.Size(5);
  five.Ramp();
  r.GatherByIncr(five, 2, 1);
  ExpectFloats(r, {1, 3});
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { r.GatherByIncr(r, 1, 0); }), "TVec.GatherByIncr: X = Self");
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { r.GatherByIncr(five, 0, 0); }),
            "TVec.GatherByIncr: Increment <= 0");
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { r.GatherByIncr(five, 1, -1); }), "TVec.GatherByIncr: Offset < 0");
}

TEST_F(VecOpsOrder, GatherByMask) {
  TVec mask, r;
  mask.Size(5, false, true);
  const int32_t bits[] = {1, 0, 7, 0, -1};  // the kernel selects positive mask values
  for (int32_t i = 0; i < 5; ++i) mask.IValues()[i] = bits[i];
  // The mask may be shorter than X. Values 1 and 7 select, 0 and -1 do not, so elements 0 and 2
  // remain and those past index 4 are ignored.
  r.GatherMyMask(X, mask);
  ExpectFloats(r, {X.Values()[0], X.Values()[2]});
  r.GatherMyMask(Z, mask);
  ExpectFloats(r, {Z.CValues()[0].Re, Z.CValues()[0].Im, Z.CValues()[2].Re, Z.CValues()[2].Im});
  // An empty mask gives an empty result that still takes its complex kind from the source.
  mask.Size(0, false, true);
  r.GatherMyMask(Z, mask);
  EXPECT_EQ(r.Length(), 0);
  EXPECT_TRUE(r.Complex());

  TVec plain, longMask;
  plain.Size(3);
  longMask.Size(12, false, true);
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { r.GatherMyMask(r, mask); }), "TVec.GatherMyMask: X = Self");
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { r.GatherMyMask(X, r); }), "TVec.GatherMyMask: Mask = Self");
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { r.GatherMyMask(X, plain); }),
            "TVec.GatherMyMask: Mask is not integer");
  // This length check, 11 against 12, goes away with the condition check, as the steps below show.
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { r.GatherMyMask(X, longMask); }), "X.Length < Mask.Length");
  // Without the checks a mask longer than X still reads only X's elements.
  for (int32_t i = 0; i < 12; ++i) longMask.IValues()[i] = 1;
  r.SetConditionCheck(false);
  r.GatherMyMask(X, longMask);
  EXPECT_EQ(FloatsAsDoubles(r), FloatsAsDoubles(X));
}

TEST_F(VecOpsOrder, SortAscend) {
  TVec s;
  LoadVec(s, "sort_x", false);
  s.SortAscend();
  ExpectMatches(s, "sort_x_sorted", false, 0);

  s.SetIt(false, {5, 4, 3, 2, 1});
  // The arguments are start index and count: 4, 3, 2 at indexes 1 to 3 are sorted and both ends
  // stay in place.
  s.SortAscend(1, 3);
  ExpectFloats(s, {5, 2, 3, 4, 1});
  // A length of -1 means up to the end, so the last two elements, 4 and 1, are sorted.
  s.SortAscend(3, -1);
  ExpectFloats(s, {5, 2, 3, 1, 4});
  // Index 3 plus length 3 reaches 6, past the 5 elements.
  EXPECT_EQ(RaisesExactly<EKalvoRangeError>([&] { s.SortAscend(3, 3); }),
            "Self params out of range: Index: 3, Len: 3,Length: 5");

  // Magnitude first; equal magnitudes by quadrant code (Re >= 0, Im < 0) = 2, (Re >= 0, Im >= 0)
  // = 3, (Re < 0, Im >= 0) = 4, then by the real part.
  s.SetIt({{0, 3}, {-3, 0}, {1, 0}});
  s.SortAscend();
  // 1 has the smallest magnitude. 3i and -3 tie at 3, so code 3 goes before code 4.
  ExpectFloats(s, {1, 0, 0, 3, -3, 0});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  s.SetIt({{nan, 0}, {0, -2}, {2, 0}, {-2, 0}, {0, 2}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}, {0, 0}});
  s.SortAscend();
  // The magnitude ties run -1-i, 1-i, 1+i, -1+i, then -2i, 2, 2i, -2. Both 2 and 2i have code 3,
  // and 2, with the larger real part, comes first. The list stops at nine pairs because the NaN
  // element sorts last and cannot be compared with equality.
  const std::vector<float> expected = {0, 0, -1, -1, 1, -1, 1, 1, -1, 1, 0, -2, 2, 0, 0, 2, -2, 0};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(s.Values()[i], expected[i]) << "float " << i;
  EXPECT_TRUE(std::isnan(s.CValues()[9].Re));
}

TEST_F(VecOpsOrder, FindIndexes) {
  TVec a, r;
  a.SetIt(false, {1, 3, 2, 5});
  r.FindIndexes(a, ">", 2);
  EXPECT_TRUE(r.IsInteger());
  // Stops the test on a wrong length, so the reads below stay inside the result.
  ASSERT_EQ(r.Length(), 2);
  EXPECT_EQ(r.IValues()[0], 1);
  EXPECT_EQ(r.IValues()[1], 3);

  // Captures r by reference, so each call copies the indexes of the latest search.
  auto indexes = [&r] { return std::vector<int32_t>(r.IValues(), r.IValues() + r.Length()); };
  TVec x;
  LoadVec(x, "find_x", false);
  const auto refIndexes = [](const char* Name) {
    const auto& v = testing::TVecOpsReference::Values(Name);
    return std::vector<int32_t>(v.begin(), v.end());
  };
  r.FindIndexes(x, ">", 0.25f);
  EXPECT_EQ(indexes(), refIndexes("find_gt"));
  // "=<" is accepted as another spelling of "<=".
  r.FindIndexes(x, "=<", -0.1f);
  EXPECT_EQ(indexes(), refIndexes("find_le"));

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  TVec b;
  b.SetIt(false, {nan, 2, -inf, 2, inf, 0});
  struct Case {
    const char* Op;
    float B;
    std::vector<int32_t> Found;
  };
  // Equality treats NaN as equal to NaN, and infinities as equal whatever their sign: "==" with
  // inf finds indexes 2 and 4, and "<>" with -inf leaves out both. The ordering operators skip NaN
  // elements, and an ordering against NaN finds nothing.
  const Case cases[] = {{"=", nan, {0}},          {"<>", nan, {1, 2, 3, 4, 5}}, {"==", inf, {2, 4}},
                        {"<>", -inf, {0, 1, 3, 5}}, {"=", 2, {1, 3}},           {"<", 2, {2, 5}},
                        {"<=", 2, {1, 2, 3, 5}},  {">=", 2, {1, 3, 4}},       {"=>", 2, {1, 3, 4}},
                        {"<", nan, {}}};
  for (const Case& c : cases) {
    r.FindIndexes(b, c.Op, c.B);
    EXPECT_EQ(indexes(), c.Found) << c.Op << " " << c.B;
  }
  // Complex: by magnitude, then phase; equality needs a zero imaginary part.
  TVec z;
  z.SetIt({{2, 0}, {0, 2}, {-2, 0}, {1, 0}, {nan, 1}, {3, 0}});
  // 2i and -2 have magnitude 2 but a larger phase than 2, so they count as greater and not as
  // equal. The NaN search finds element 4 even though its imaginary part is 1.
  const Case complexCases[] = {{"=", 2, {0}}, {">", 2, {1, 2, 5}}, {"<", 2, {3}}, {"=", nan, {4}}, {"<=", 2, {0, 3}}};
  for (const Case& c : complexCases) {
    r.FindIndexes(z, c.Op, c.B);
    EXPECT_EQ(indexes(), c.Found) << c.Op << " " << c.B;
  }

  r.SetConditionCheck(false);  // checked regardless
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { r.FindIndexes(r, ">", 0); }), "a = Self");
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { r.FindIndexes(a, "!=", 0); }), "Parameter: != not recognized!");
}

TEST_F(VecOpsOrder, DifferenceMatchesNumPy) {
  TVec r;
  // Lag 11 equals the length of X and exceeds that of Z; lag 15 exceeds both.
  for (const int32_t lag : {0, 1, 3, 11, 15}) {
    r.Difference(X, lag);
    // Subtraction can round, so a small tolerance replaces the exact match used where elements
    // merely move.
    ExpectMatches(r, "diff_x_" + std::to_string(lag), false, 1e-7);
    r.Difference(Z, lag);
    ExpectMatches(r, "diff_z_" + std::to_string(lag), true, 1e-7);
  }
  r.SetConditionCheck(false);
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { r.Difference(r, 1); }), "TVec.Difference: Self = Vec");
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { r.Difference(X, -1); }), "TVec.Difference: Lag < 0");
}

TEST_F(VecOpsOrder, Ramps) {
  TVec r;
  r.Size(4);
  r.Ramp();
  ExpectFloats(r, {0, 1, 2, 3});
  r.Ramp(1.5f, -0.5f);
  ExpectFloats(r, {1.5f, 1, 0.5f, 0});
  r.Size(3, true);
  // A real start and step on a complex vector fill the real parts and set the imaginary parts to
  // zero.
  r.Ramp(2, 3);
  ExpectFloats(r, {2, 0, 5, 0, 8, 0});
  r.Ramp(TCplx{1, -1}, TCplx{0.5f, 2});
  // Element k is start plus k times step: for k = 2, 1 + 2 * 0.5 = 2 and -1 + 2 * 2 = 3.
  ExpectFloats(r, {1, -1, 1.5f, 1, 2, 3});
  r.Ramp(TCplx{1, -1}, 2.0f);
  ExpectFloats(r, {1, -1, 3, -1, 5, -1});
  // Large ramps hold the exact integers (no accumulated rounding).
  r.Size(1 << 20);
  r.Ramp();
  // Integers up to 2^24 are exact in a float, so 2^20 - 1 can be compared exactly.
  EXPECT_EQ(r.Values()[(1 << 20) - 1], float((1 << 20) - 1));
  // Makes r real again, which both complex overloads must refuse.
  r.Size(2);
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { r.Ramp(TCplx{0, 0}, TCplx{1, 0}); }),
            "TVec.Ramp: Self is not Complex");
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { r.Ramp(TCplx{0, 0}, 1.0f); }), "TVec.Ramp: Self is not Complex");
}

TEST_F(VecOpsOrder, ResizeFromSource) {
  TVec src, r;
  src.SetIt({{1, 2}, {3, 4}, {5, 6}});
  r.Size(10);
  r.Ramp();
  // r takes the complex kind of src, and the flag zeroes the two added elements, which are four
  // floats.
  r.Resize(src, 5, true);
  ExpectFloats(r, {1, 2, 3, 4, 5, 6, 0, 0, 0, 0});
  r.Resize(src, 2);
  ExpectFloats(r, {1, 2, 3, 4});
  r.Resize(r, 3, true);  // from itself: the in-place resize
  ExpectFloats(r, {1, 2, 3, 4, 0, 0});
}

TEST_F(VecOpsOrder, SetItFromArrays) {
  TVec r;
  r.SetIt(true, {1, 2, 3, 4});
  EXPECT_TRUE(r.Complex());
  EXPECT_EQ(r.Length(), 2);
  ExpectFloats(r, {1, 2, 3, 4});
  r.SetIt(false, {7});
  EXPECT_FALSE(r.Complex());
  ExpectFloats(r, {7});
  r.SetIt({{1, -1}});
  ExpectFloats(r, {1, -1});
  r.SetConditionCheck(false);  // checked regardless
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { r.SetIt(true, {1, 2, 3}); }),
            "TVec.SetIt: Length of array should be even for complex vector: 3");
  // The odd length was refused before r was touched, so its former value is still there.
  ExpectFloats(r, {1, -1});
}

}  // namespace
}  // namespace kalvo
