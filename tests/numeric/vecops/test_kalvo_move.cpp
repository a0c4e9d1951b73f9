// Data movement inside vectors and matrices: scatter by increment, index list and mask,
// down-sampling, reversal, shifts and the index runs of the matrix pixel down-sampling.
#include <gtest/gtest.h>

#include "numeric/Kalvo.h"
#include "tests/numeric/ConvertFixture.h"
#include "tests/numeric/KalvoTestUtil.h"

namespace kalvo {
namespace {

using testing::ConvertRef;
using testing::ExpectExact;
using testing::FloatsOf;
using testing::Load;
using testing::LoadInts;
using testing::Raised;
using testing::TRefField;

// Stands for "not written" in a destination: an element that an operation skipped still reads -1,
// so both stray and missing writes show in an exact comparison.
constexpr float kSentinel = -1;

/// A vector of Len elements (complex or real) whose every single is -1.
void Sentinels(TVec& V, int32_t Len, bool Complex) {
  V.Size(Len, Complex);
  // Values() runs over singles, not elements: 23 complex elements take 46 fills, imaginary parts
  // included.
  std::fill(V.Values(), V.Values() + (Complex ? 2 * Len : Len), kSentinel);
}

// The list sets the length as well as the values: filling a vector of four with {0, 0, 0} leaves
// three elements.
void Fill(TKalvo& V, std::initializer_list<float> Floats) { V.CopyFromArray(TSingleArray(Floats)); }

// Runs each scatter routine directly and again through Scatter, whose type 0, 1 or 2 picks
// increment, index list or mask. Both calls are compared with one reference, so the two ways in
// must agree exactly.
TEST(KalvoScatter, AgainstReference) {
  for (const char* kind : {"real", "cplx"}) {
    const bool complex = std::string(kind) == "cplx";
    const auto& incr = ConvertRef(std::string("scatter_incr_") + kind);
    const auto& index = ConvertRef(std::string("scatter_index_") + kind);
    const auto& mask = ConvertRef(std::string("scatter_mask_") + kind);
    TVec src, dst, idx, msk;
    Load(src, incr.at("src"));

    // The destination goes back to sentinels before each call. Without that, the values left by
    // the previous call at the same positions would hide a call that writes nothing.
    Sentinels(dst, 23, complex);
    dst.ScatterByIncr(src, incr.at("args").Int(0), incr.at("args").Int(1));
    ExpectExact(dst, incr.at("y"), std::string("ScatterByIncr ") + kind);
    Sentinels(dst, 23, complex);
    dst.Scatter(src, nullptr, 0, incr.at("args").Int(0), incr.at("args").Int(1));
    ExpectExact(dst, incr.at("y"), std::string("Scatter type 0 ") + kind);

    LoadInts(idx, index.at("index").Ints());
    Sentinels(dst, 23, complex);
    dst.ScatterByIndexes(src, idx);
    ExpectExact(dst, index.at("y"), std::string("ScatterByIndexes ") + kind);
    Sentinels(dst, 23, complex);
    dst.Scatter(src, &idx, 1, 0, 0);
    ExpectExact(dst, index.at("y"), std::string("Scatter type 1 ") + kind);

    LoadInts(msk, mask.at("mask").Ints());
    Sentinels(dst, 23, complex);
    dst.ScatterByMask(src, msk, false);
    ExpectExact(dst, mask.at("y"), std::string("ScatterByMask ") + kind);
    // Type 2 sizes Self to the mask with Src's complex flag; the positions not selected hold
    // whatever the new storage held, so only the selected ones are compared.
    TVec sized;
    // Starts with the wrong length and the opposite complex flag, so the two assertions after the
    // call hold only if type 2 changes both.
    sized.Size(3, !complex);
    sized.Scatter(src, &msk, 2, 0, 0);
    ASSERT_EQ(sized.Length(), 23);
    ASSERT_EQ(sized.Complex(), complex);
    const TSingleArray got = FloatsOf(sized), want = mask.at("y").Floats();
    // Element i occupies singles i * per to i * per + per - 1; for complex data, element 3 is
    // singles 6 and 7.
    const int per = complex ? 2 : 1;
    for (int32_t i = 0; i < 23; ++i) {
      if (msk.IValues()[i] <= 0) continue;
      for (int p = 0; p < per; ++p) EXPECT_EQ(got[i * per + p], want[i * per + p]) << kind << " " << i;
    }
  }
}

TEST(KalvoScatter, SmallCasesAndMatrixMasks) {
  TVec src, dst;
  Fill(src, {7, 8});
  Fill(dst, {0, 0, 0, 0});
  // Increment 2, Offset 1: source element i lands at 1 + 2·i, so 7 goes to position 1 and 8 to
  // position 3.
  dst.ScatterByIncr(src, 2, 1);
  EXPECT_EQ(FloatsOf(dst), TSingleArray({0, 7, 0, 8}));
  Fill(dst, {0, 0, 0});
  // The last target would be 1 + (2 - 1)·2 = 3, one past a vector of three. The refusal comes
  // before the first write, so the 7 that would have fitted at position 1 is not stored either.
  EXPECT_EQ(Raised([&] { dst.ScatterByIncr(src, 2, 1); }).Message, "(n > 0) and (Length <= Offset + (n-1)*Increment)");
  EXPECT_EQ(FloatsOf(dst), TSingleArray({0, 0, 0}));

  // Mask values: positive selects; 0 and negative values keep the old value.
  TVec mask;
  LoadInts(mask, {0, 1, -1, 1});
  Fill(dst, {5, 5, 5, 5});
  // Source values are taken in sequence, one per selected position, not by the position's own
  // index: 7 goes to position 1 and 8 to position 3. The last argument, false, keeps Self's size,
  // which must then match the mask.
  dst.ScatterByMask(src, mask, false);
  EXPECT_EQ(FloatsOf(dst), TSingleArray({5, 7, 5, 8}));

  // Matrix Self: shaped like a matrix mask, or one row for a vector mask.
  TKal m, kmask;
  // The last argument asks for integer storage, which a mask must have; its entries are then
  // written through IValues().
  kmask.Size(2, 2, false, true);
  const int32_t bits[] = {1, 0, 0, 1};
  std::copy(bits, bits + 4, kmask.IValues());
  // With true, the empty matrix takes the mask's 2 × 2 shape. Only the two selected corners are
  // compared, because the other two elements receive nothing from the source.
  m.ScatterByMask(src, kmask, true);
  EXPECT_EQ(m.Rows(), 2);
  EXPECT_EQ(m.Cols(), 2);
  EXPECT_EQ(m.Values()[0], 7.0f);
  EXPECT_EQ(m.Values()[3], 8.0f);
  // The same matrix changes from 2 × 2 to 1 × 4, as a vector mask has no row count to copy. The
  // first selected position is 1, hence the 7 there.
  m.ScatterByMask(src, mask, true);
  EXPECT_EQ(m.Rows(), 1);
  EXPECT_EQ(m.Cols(), 4);
  EXPECT_EQ(m.Values()[1], 7.0f);
  // Marks position 0, which the mask leaves out, to show that a call without resizing keeps the
  // old value.
  m.Values()[0] = 3;
  m.ScatterByMask(src, mask, false);  // 1 × 4 fits the vector mask
  EXPECT_EQ(m.Values()[0], 3.0f);
  EXPECT_EQ(m.Values()[3], 8.0f);
}

// Collects the argument checks of the scatter routines by message text. The operands are shared by
// all cases, and a refused call must leave them as they were.
TEST(KalvoScatter, Refusals) {
  TVec src, z, dst, idx, flt, mask, one;
  Fill(src, {1, 2, 3});
  Fill(one, {1});
  z.Size(3, true);
  Fill(dst, {0, 0, 0, 0});
  LoadInts(idx, {3, 0});
  Fill(flt, {0, 1});
  LoadInts(mask, {1, 0, 1, 0});
  TKal m, km;
  m.Size(2, 2);
  km.Size(1, 4, false, true);
  struct Case {
    const char* What;
    std::function<void()> Call;
    const char* Message;
  };
  // The order of the rows matters: some calls reload idx or mask before scattering, and later rows
  // see the new content. Where a row breaks two rules, the message shows which check comes first:
  // increment 0 with offset -1 reports the offset.
  const Case cases[] = {
      {"no indexes", [&] { dst.Scatter(src, nullptr, 1, 0, 0); }, "TKalvo.Scatter: Indexes is not assigned"},
      {"no mask", [&] { dst.Scatter(src, nullptr, 2, 0, 0); }, "TKalvo.Scatter: Indexes is not assigned"},
      {"index type", [&] { dst.Scatter(src, &idx, 3, 0, 0); }, "TVec.Scatter: Unexpected IndexType value: 3"},
      {"incr self", [&] { dst.ScatterByIncr(dst, 1, 0); }, "TKalvo.ScatterByIncr: X = Self"},
      {"incr complex", [&] { dst.ScatterByIncr(z, 1, 0); }, "TKalvo.ScatterByIncr: Src.Complex <> Complex"},
      {"incr offset", [&] { dst.ScatterByIncr(src, 0, -1); }, "TKalvo.ScatterByIncr: Offset < 0"},
      {"incr increment", [&] { dst.ScatterByIncr(src, 0, 0); }, "TKalvo.ScatterByIncr: Increment < 0"},
      {"incr end", [&] { dst.ScatterByIncr(src, 1, 2); }, "(n > 0) and (Length <= Offset + (n-1)*Increment)"},
      {"indexes self", [&] { dst.ScatterByIndexes(dst, idx); }, "TKalvo.ScatterByIndexes: X = Self"},
      {"indexes = self", [&] { idx.ScatterByIndexes(src, idx); }, "TKalvo.ScatterByIndexes: Indexes = Self"},
      {"indexes integer", [&] { dst.ScatterByIndexes(src, flt); }, "TVec.ScatterByIndexes: Indexes is not integer"},
      {"indexes complex", [&] { dst.ScatterByIndexes(z, idx); }, "TKalvo.ScatterByIndexes: Src.Complex <> Complex"},
      {"indexes long", [&] { dst.ScatterByIndexes(one, idx); }, "TKalvo.Scatter: Indexes.Length > Src.Length"},
      {"index outside", [&] { LoadInts(idx, {4, 0}); dst.ScatterByIndexes(src, idx); },
       "TKalvo.ScatterByIndexes: Indexes[0] = 4 out of range (Length: 4)"},
      {"index negative", [&] { LoadInts(idx, {0, -1}); dst.ScatterByIndexes(src, idx); },
       "TKalvo.ScatterByIndexes: Indexes[1] = -1 out of range (Length: 4)"},
      {"mask self", [&] { dst.ScatterByMask(dst, mask, false); }, "TKalvo.ScatterByMask: X = Self"},
      {"mask = self", [&] { mask.ScatterByMask(src, mask, false); }, "TKalvo.ScatterByMask: Mask = Self"},
      {"mask integer", [&] { dst.ScatterByMask(src, flt, true); }, "TVec.ScatterByMask: Mask is not integer"},
      {"mask length", [&] { src.ScatterByMask(dst, mask, false); }, "Mask.ScatterByMask: Self.Length <> Mask.Length"},
      {"mask rows", [&] { m.ScatterByMask(src, km, false); },
       "Mask.ScatterByMask: (TKal(Self).Rows <> TKal(Mask).Rows) or (TKal(Self).Cols <> TKal(Mask).Cols)"},
      {"mask one row", [&] { m.ScatterByMask(src, mask, false); },
       "Mask.ScatterByMask: (TKal(Self).Rows <> 1) or (TKal(Self).Cols <> TKal(Mask).Length)"},
      {"mask complex", [&] { dst.ScatterByMask(z, mask, false); }, "Mask.ScatterByMask: Self.Complex <> Src.Complex"},
      {"mask count", [&] { LoadInts(mask, {1, 1, 1, 1}); dst.ScatterByMask(src, mask, false); },
       "TKalvo.ScatterByMask: Src.Length < selected positions (3 < 4)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Raised(c.Call).Message, c.Message) << c.What;
  // Covers partial writes too. Indexes {0, -1} begin with a valid target and the mask {1, 1, 1, 1}
  // has three positions that could be served, yet dst is still zero, so both are checked in full
  // before any copying.
  EXPECT_EQ(FloatsOf(dst), TSingleArray({0, 0, 0, 0}));
  LoadInts(idx, {9});
  // The loop above compares message texts only; here the exception class of a bad index is pinned
  // as well.
  EXPECT_THROW(dst.ScatterByIndexes(src, idx), EKalvoRangeError);
  // The index type is checked always.
  dst.SetConditionCheck(false);
  EXPECT_EQ(Raised([&] { dst.Scatter(src, nullptr, 1, 0, 0); }).Message, "TKalvo.Scatter: Indexes is not assigned");
  // Tries a type below the valid ones, where the table above used 3, which lies above them.
  EXPECT_EQ(Raised([&] { dst.Scatter(src, &idx, -1, 0, 0); }).Message, "TVec.Scatter: Unexpected IndexType value: -1");
}

TEST(KalvoDownSample, AgainstReference) {
  for (const char* kind : {"real", "cplx"}) {
    for (const char* fp : {"3_2", "4_0", "1_0", "5_4"}) {
      const std::string name = std::string("down_") + kind + "_" + fp;
      const auto& ref = ConvertRef(name);
      const TRefField& y = ref.at("y");
      const int32_t factor = ref.at("args").Int(0), srcIndex = ref.at("args").Int(1), len = ref.at("args").Int(2),
                    phase = ref.at("args").Int(3);
      TVec src, dst;
      Load(src, ref.at("src"));
      // One element longer than the expected result at each end. Writing from Index 1 must leave
      // the first and last elements at the sentinel, which catches a run that starts early or ends
      // late.
      Sentinels(dst, y.Count() + 2, src.Complex());
      static_cast<TKalvo&>(dst).DownSample(src, factor, srcIndex, 1, len, phase);
      const TSingleArray got = FloatsOf(dst), want = y.Floats();
      const size_t per = src.Complex() ? 2 : 1;
      ASSERT_EQ(got.size(), want.size() + 2 * per) << name;
      // Cuts one element, not one single, off each end, so that complex results are compared from
      // a whole element on.
      EXPECT_EQ(TSingleArray(got.begin() + per, got.end() - per), want) << name;
      for (size_t p = 0; p < per; ++p) {
        EXPECT_EQ(got[p], kSentinel) << name;
        EXPECT_EQ(got[got.size() - 1 - p], kSentinel) << name;
      }
    }
  }
}

TEST(KalvoDownSample, SmallCasesAndRefusals) {
  TVec src, dst, z;
  Fill(src, {0, 1, 2, 3, 4, 5, 6});
  Fill(dst, {9, 9, 9});
  z.Size(3, true);
  TKalvo& d = dst;
  // Len counts source elements, so 6 with Factor 2 gives three results. Phase 1 picks the second
  // of each pair: positions 1, 3 and 5.
  d.DownSample(src, 2, 0, 0, 6, 1);
  EXPECT_EQ(FloatsOf(dst), TSingleArray({1, 3, 5}));
  Fill(dst, {9, 9, 9});
  d.DownSample(src, 3, 0, 0, 0, 0);  // Len 0: nothing is copied
  d.DownSample(src, 2, 0, 0, -2, 0);  // a negative quotient: nothing either
  EXPECT_EQ(FloatsOf(dst), TSingleArray({9, 9, 9}));

  // The checks in their order: Factor first, before the quotient is formed.
  struct Case {
    int32_t Factor, SrcIndex, Index, Len, Phase;
    bool Complex;
    const char* Message;
  };
  // Apart from the zero factor, each row breaks one rule and satisfies the rest. In the fourth, 6
  // / 2 = 3 results from Index 1 would end at 4 in a vector of 3; in the last, Index -1 with one
  // result still passes the upper bound, so the sign needs its own check.
  const Case cases[] = {
      {0, 0, 0, 5, 0, false, "Factor < 1"},
      {2, 0, 0, 5, 0, false, "(Len mod Factor) <> 0"},
      {2, 2, 0, 6, 0, false, "(SrcIndex + Len) > Src.Length"},
      {2, 0, 1, 6, 0, false, "(Index + ALength) > Length"},
      {2, 0, 0, 6, 0, true, "Complex <> Src.Complex"},
      {2, 0, 0, 6, 2, false, "Phase >= Factor"},
      {2, 0, 0, 6, -1, false, "Phase < 0"},
      {2, -1, 0, 6, 0, false, "SrcIndex < 0"},
      {2, 0, -1, 2, 0, false, "Index < 0"},
  };
  for (const Case& c : cases) {
    // The complex row needs a Self of the other kind; z also has three elements, so the size
    // checks pass and the kind is what fails.
    TKalvo& self = c.Complex ? static_cast<TKalvo&>(z) : d;
    EXPECT_EQ(Raised([&] { self.DownSample(src, c.Factor, c.SrcIndex, c.Index, c.Len, c.Phase); }).Message, c.Message);
  }
  EXPECT_EQ(FloatsOf(dst), TSingleArray({9, 9, 9}));
  // Without checks a factor below 1 copies nothing (there is no quotient to form).
  dst.SetConditionCheck(false);
  d.DownSample(src, 0, 0, 0, 6, 0);
  EXPECT_EQ(FloatsOf(dst), TSingleArray({9, 9, 9}));
}

TEST(KalvoReverse, RangesAndMixedOperands) {
  for (const char* kind : {"real", "cplx"}) {
    const auto& ref = ConvertRef(std::string("reverse_") + kind);
    TVec src, dst;
    Load(src, ref.at("src"));
    Sentinels(dst, 14, src.Complex());
    // The arguments are source index, destination index and length: 12 elements written from
    // position 1 into 14 leave one sentinel element at either end.
    static_cast<TKalvo&>(dst).Reverse(src, 3, 1, 12);
    const TSingleArray got = FloatsOf(dst), want = ref.at("y").Floats();
    const size_t per = src.Complex() ? 2 : 1;
    EXPECT_EQ(TSingleArray(got.begin() + per, got.end() - per), want) << kind;
    EXPECT_EQ(got.front(), kSentinel);
    EXPECT_EQ(got.back(), kSentinel);
  }
  // A real Vec into a complex Self: (x, 0).
  TVec r, c;
  Fill(r, {1, 2, 3});
  c.Size(3, true);
  std::fill(c.Values(), c.Values() + 6, kSentinel);
  TKalvo& k = c;
  // Takes source elements 0 and 1 and writes them backwards from position 1, so 2 comes before 1.
  // The first element keeps both of its -1 singles.
  k.Reverse(r, 0, 1, 2);
  EXPECT_EQ(FloatsOf(c), TSingleArray({-1, -1, 2, 0, 1, 0}));
  k.Reverse(r, 0, 0, -1);  // Len -1: to the end of Self
  EXPECT_EQ(FloatsOf(c), TSingleArray({3, 0, 2, 0, 1, 0}));
  // A complex Vec into a real Self is refused, also without checks.
  TKalvo& kr = r;
  r.SetConditionCheck(false);
  EXPECT_EQ(Raised([&] { kr.Reverse(c, 0, 0, 1); }).Message, "not Complex and Vec.Complex");
  r.SetConditionCheck(true);
  // This call breaks two rules, as the source is complex and 2 + 2 exceeds its length of 3. The
  // range message shows that, with checks on, the range is tested before the kinds.
  EXPECT_EQ(Raised([&] { kr.Reverse(c, 2, 0, 2); }).Message, "X params out of range: XIndex: 2, Len: 2,Length: 3");
  EXPECT_EQ(FloatsOf(r), TSingleArray({1, 2, 3}));
}

TEST(KalvoShift, InsideTheRange) {
  struct Case {
    int32_t Offset, Index, Len;
    TSingleArray Want;
  };
  // Elements move only inside the range and the positions they vacate keep their old values:
  // offset 2 on {1, 2, 3, 4, 5} gives {1, 2, 1, 2, 3}. A Len of -1 reaches to the end of the
  // vector, and an offset as large as the range moves nothing.
  const Case cases[] = {
      {2, 0, 5, {1, 2, 1, 2, 3}},   {-2, 0, 5, {3, 4, 5, 4, 5}}, {1, 1, 3, {1, 2, 2, 3, 5}},
      {-1, 2, -1, {1, 2, 4, 5, 5}}, {0, 0, 5, {1, 2, 3, 4, 5}},  {5, 0, 5, {1, 2, 3, 4, 5}},
      {-7, 0, 5, {1, 2, 3, 4, 5}},  {4, 0, 5, {1, 2, 3, 4, 1}},
  };
  for (const Case& c : cases) {
    TVec v;
    // Shift works in place, so each case needs fresh data.
    Fill(v, {1, 2, 3, 4, 5});
    static_cast<TKalvo&>(v).Shift(c.Offset, c.Index, c.Len);
    EXPECT_EQ(FloatsOf(v), c.Want) << c.Offset << " " << c.Index << " " << c.Len;
  }
  TVec z;
  z.Size(3, true);
  const TCplx values[] = {{1, -1}, {2, -2}, {3, -3}};
  std::copy(values, values + 3, z.CValues());
  TKalvo& k = z;
  // The offset counts complex elements: 1 moves the data by two singles and keeps each real part
  // with its imaginary part.
  k.Shift(1, 0, 3);
  EXPECT_EQ(FloatsOf(z), TSingleArray({1, -1, 1, -1, 2, -2}));
  EXPECT_EQ(Raised([&] { k.Shift(1, 2, 2); }).Message, "Self params out of range: Index: 2, Len: 2,Length: 3");
}

TEST(KalvoPixelIndexRuns, RunsAndExpansion) {
  // Several source positions per destination: runs of equal map values.
  TIntegerArray counts(3, -1), starts(3, -1);
  // Entry j of the map names the destination of source position j, and the 10 is added to each
  // start. Destination 1 appears at entries 2 to 4, so its run starts at 10 + 2 = 12 and has 3
  // positions.
  TKalvo::PixelIndexRuns({0, 0, 1, 1, 1, 2}, 5, 10, counts, starts);
  EXPECT_EQ(starts, TIntegerArray({10, 12, 15}));
  EXPECT_EQ(counts, TIntegerArray({2, 3, 1}));
  // Only the entries up to High count.
  counts.assign(3, -1);
  starts.assign(3, -1);
  // High 2 cuts the map after {0, 1, 1}. Destination 2 occurs only beyond that, so its count and
  // start keep the -1 they were given.
  TKalvo::PixelIndexRuns({0, 1, 1, 2, 2}, 2, 0, counts, starts);
  EXPECT_EQ(starts, TIntegerArray({0, 1, -1}));
  EXPECT_EQ(counts, TIntegerArray({1, 2, -1}));

  // Each source position covers one or more destinations: counts of 1, and each destination
  // starts at the source position that covers it.
  counts.assign(5, -1);
  starts.assign(5, -1);
  // Here entry j is the first destination of source j: source 0 covers destinations 0 and 1,
  // source 1 covers 2, and source 2 covers 3 and everything up to the end of the arrays.
  TKalvo::PixelIndexRuns({0, 2, 3}, 2, 10, counts, starts);
  EXPECT_EQ(counts, TIntegerArray({1, 1, 1, 1, 1}));
  EXPECT_EQ(starts, TIntegerArray({10, 10, 11, 12, 12}));

  // An empty map writes nothing.
  counts.assign(2, -1);
  TKalvo::PixelIndexRuns({}, -1, 0, counts, starts);
  EXPECT_EQ(counts, TIntegerArray({-1, -1}));
}

}  // namespace
}  // namespace kalvo
