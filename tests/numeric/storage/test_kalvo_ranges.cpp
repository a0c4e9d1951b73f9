// Range checks of ranged operations and sub-range views.
#include <gtest/gtest.h>

#include "numeric/Kalvo.h"
#include "tests/numeric/KalvoTestUtil.h"

namespace kalvo {
namespace {

using testing::MessageOf;

// Each float gets its own index as its value, so a value read through a view tells directly which
// float of the source it came from. Complex lengths count pairs, hence the doubling.
void Ramp(TKalvo& V) {
  const int32_t floats = V.Complex() ? 2 * V.Length() : V.Length();
  for (int32_t i = 0; i < floats; ++i) V.Values()[i] = static_cast<float>(i);
}

TEST(KalvoRanges, OneObjectCheck) {
  TVec v;
  v.Size(10);
  int32_t len = -1;
  // Len is passed by reference, and -1 asks for the rest of the vector: 10 - 2 = 8 is written
  // back.
  v.CheckRange(2, len);
  EXPECT_EQ(len, 8);
  struct Case {
    int32_t Index, Len;
    const char* Message;
  };
  // The bound is Index + Len <= Length, so 8 + 3 = 11 fails while the empty range at 10 passes.
  // For Index 11 the -1 becomes 10 - 11 = -1, still negative, and is refused.
  const Case cases[] = {{8, 3, "Self params out of range: Index: 8, Len: 3,Length: 10"},
                        {-1, 2, "Self params out of range: Index: -1, Len: 2,Length: 10"},
                        {0, -2, "Self params out of range: Index: 0, Len: -2,Length: 10"},
                        {11, -1, "Self params out of range: Index: 11, Len: -1,Length: 10"},
                        {0, 10, "no exception"},
                        {10, 0, "no exception"}};
  for (const Case& c : cases) {
    // CheckRange may rewrite its length argument, so it gets a copy of the const table entry.
    int32_t l = c.Len;
    EXPECT_EQ(MessageOf([&] { v.CheckRange(c.Index, l); }), c.Message);
  }
  int32_t l = 3;
  EXPECT_THROW(v.CheckRange(8, l), EKalvoRangeError);
  v.SetConditionCheck(false);
  EXPECT_NO_THROW(v.CheckRange(8, l));
  // 10 - 12 = -2 comes back without an exception, so with checks off a caller can be left with a
  // negative length.
  l = -1;
  v.CheckRange(12, l);  // the substitution is made also without checks
  EXPECT_EQ(l, -2);
}

TEST(KalvoRanges, TwoObjectCheck) {
  TVec self, x;
  self.Size(10);
  x.Size(6);
  struct Case {
    int32_t XIndex, Index, Len;
    const char* Message;
  };
  // Both ranges share one Len. In the -1 row it becomes 10 - 4 = 6 from Self, and then 1 + 6 = 7
  // exceeds X's 6 elements. The last row ends exactly on both limits, 3 + 3 = 6 and 7 + 3 = 10.
  const Case cases[] = {{4, 0, 3, "X params out of range: XIndex: 4, Len: 3,Length: 6"},
                        {-1, 0, 3, "X params out of range: XIndex: -1, Len: 3,Length: 6"},
                        {0, 8, 3, "Self params out of range: Index: 8, Len: 3,Length: 10"},
                        {0, 0, -3, "Self params out of range: Index: 0, Len: -3,Length: 10"},
                        {1, 4, -1, "X params out of range: XIndex: 1, Len: 6,Length: 6"},  // -1: to Self's end
                        {3, 7, 3, "no exception"}};
  for (const Case& c : cases) {
    int32_t l = c.Len;
    EXPECT_EQ(MessageOf([&] { self.CheckRange(x, c.XIndex, c.Index, l); }), c.Message);
  }
  int32_t l = 1;
  // The range itself would fit, so this message can come only from passing the same object twice.
  EXPECT_EQ(MessageOf([&] { self.CheckRange(self, 0, 0, l); }), "Invalid params: X is equal to Self");
  EXPECT_THROW(self.CheckRange(self, 0, 0, l), EKalvoInvalidArgument);
  l = 3;
  EXPECT_THROW(self.CheckRange(x, 4, 0, l), EKalvoRangeError);
  self.SetConditionCheck(false);  // Self's flag decides
  // Two rules are broken here, the same object and 9 + 3 = 12 > 10, and the cleared flag silences
  // both.
  EXPECT_NO_THROW(self.CheckRange(self, 4, 9, l));
}

TEST(KalvoSubRange, ViewOfAnotherVector) {
  TVec src, view;
  src.Size(10);
  Ramp(src);
  // The view starts out complex with 4 elements, unlike the real source, so both taking over the
  // source's flag and restoring the own one can be seen.
  view.Size(4, true);
  const float* own = view.Values();
  int events = 0;
  view.SetOnSetSize([&](TObject*) { ++events; });
  view.SetSubRange(src, 2, 3);
  EXPECT_EQ(events, 1);
  EXPECT_TRUE(view.IsSubRange());
  EXPECT_FALSE(view.Complex());
  EXPECT_EQ(view.Length(), 3);
  EXPECT_EQ(view.Capacity(), 3);
  EXPECT_EQ(view.Values(), src.Values() + 2);
  view.Values()[0] = 100;
  EXPECT_EQ(src.Values()[2], 100);
  EXPECT_EQ(src.ArrayHeader()[1], 10);  // a view never writes a header
  EXPECT_EQ(MessageOf([&] { view.SetLength(5); }), "TVec.IsSubRange = True!");
  EXPECT_EQ(MessageOf([&] { view.SetActualSize(5); }), "IsSubRange = True!");
  EXPECT_EQ(MessageOf([&] { view.SetSubRange(src, 8, 3); }),
            "Self params out of range: Index: 8, Len: 3,Length: 10");  // Src's check
  // SetSubIndex takes the first and last index, both inclusive: 9 - 5 + 1 = 5 elements.
  view.SetSubIndex(src, 5, 9);
  EXPECT_EQ(view.Length(), 5);
  EXPECT_EQ(view.Values(), src.Values() + 5);
  view.SetFullRange();
  EXPECT_EQ(events, 3);
  EXPECT_FALSE(view.IsSubRange());
  EXPECT_TRUE(view.Complex());
  EXPECT_EQ(view.Length(), 4);
  EXPECT_EQ(view.Values(), own);
  // Locals die in reverse order, so events goes before view. The handler refers to events and must
  // be detached first.
  view.SetOnSetSize(nullptr);

  TVec csrc;
  csrc.Size(4, true);
  // Index and length count complex elements here: -1 gives 4 - 1 = 3, and the start moves by one
  // pair, which is two floats.
  view.SetSubRange(csrc, 1, -1);
  EXPECT_TRUE(view.Complex());
  EXPECT_EQ(view.Length(), 3);
  EXPECT_EQ(view.CValues(), csrc.CValues() + 1);
  TVec empty;
  view.SetSubRange(empty);
  EXPECT_EQ(view.Values(), nullptr);
  // The sources csrc and empty are destroyed before view, so view goes back to its own values
  // first.
  view.SetFullRange();
}

// Re-ranging a view is checked against the saved own values, in the units of the view.
TEST(KalvoSubRange, ViewOfOwnValuesChecksTheSavedLength) {
  TVec v;
  v.Size(10);
  Ramp(v);
  // The object is not yet a view, so the limit is reported as Length. Once it is one, the message
  // says SavedLength.
  EXPECT_EQ(MessageOf([&] { v.SetSubRange(8, 3); }), "Self params out of range: Index: 8, Len: 3, Length: 10");
  EXPECT_FALSE(v.IsSubRange());
  v.SetSubRange(2, -1);
  EXPECT_EQ(v.Length(), 8);
  EXPECT_EQ(v.Values()[0], 2);
  // The index counts from the start of the saved values, not from the current view: the first
  // value is 6, not 2 + 6 = 8.
  v.SetSubRange(6, 4);  // within the saved 10 values, beyond the view's 8
  EXPECT_EQ(v.Values()[0], 6);
  EXPECT_EQ(MessageOf([&] { v.SetSubRange(7, 4); }), "Self params out of range: Index: 7, Len: 4, SavedLength: 10");
  v.SetComplex(true);  // a complex view of the real values
  // Complex index 1 and length 4 cover floats 2 to 9, which just fits the 10 saved floats.
  // Starting at 2 would need 4 + 8 = 12.
  v.SetSubRange(1, 4);
  EXPECT_EQ(v.CValues()[0].Re, 2);
  EXPECT_EQ(MessageOf([&] { v.SetSubRange(2, 4); }),
            "Self params out of range: 2*Index: 4, 2*Len: 8, SavedLength: 10");
  EXPECT_THROW(v.SetSubRange(2, 4), EKalvoRangeError);
  v.SetFullRange();
  EXPECT_FALSE(v.Complex());
  EXPECT_EQ(v.Length(), 10);

  TVec c;
  c.Size(3, true);
  Ramp(c);
  c.SetSubRange(0, 3);
  c.SetComplex(false);  // a real view of the complex values: 2·SavedLength floats
  // Three saved complex elements are 6 floats, so 1 + 5 fits and 2 + 5 = 7 does not. The message
  // still gives the saved length in complex elements, 3.
  c.SetSubRange(1, 5);
  EXPECT_EQ(c.Values()[0], 1);
  EXPECT_EQ(MessageOf([&] { c.SetSubRange(2, 5); }), "Self params out of range: Index: 2, Len: 5, SavedLength: 3");
  c.SetFullRange();
  EXPECT_TRUE(c.Complex());
  EXPECT_EQ(c.Length(), 3);
}

TEST(KalvoSubRange, DisableBlocksOwnViewsUntilEnabled) {
  TVec v;
  v.Size(10);
  v.DisableSubRange();
  // The range 0 to 1 lies well inside the 10 elements, so only the block can refuse it.
  EXPECT_EQ(MessageOf([&] { v.SetSubRange(0, 2); }), "Subrange is blocked!");
  v.SetFullRange();  // not a view: stays blocked
  EXPECT_FALSE(v.SubRangeEnabled());
  TVec src;
  src.Size(4);
  v.SetSubRange(src, 0, 2);  // views of other vectors are not blocked
  v.SetFullRange();  // leaving a view enables again
  EXPECT_TRUE(v.SubRangeEnabled());
  v.DisableSubRange();
  v.EnableSubRange();
  EXPECT_NO_THROW(v.SetSubRange(0, 2));
  v.SetFullRange();
}

TEST(KalvoSubRange, MatrixViewIsOneRow) {
  TKal m;
  m.Size(3, 4);
  Ramp(m);
  // The range runs over the row-by-row storage and may cross rows: floats 5 to 10 start in row 1
  // and end in row 2 of the 3 x 4 matrix.
  m.SetSubRange(5, 6);
  EXPECT_EQ(m.Rows(), 1);
  EXPECT_EQ(m.Cols(), 6);
  EXPECT_EQ(m.Length(), 6);
  EXPECT_EQ(m.Values()[0], 5);
  // Even 4 elements, fewer than the view's 6, are refused: a view can't be resized at all.
  EXPECT_EQ(MessageOf([&] { m.Size(2, 2); }), "IsSubRange = True!");
  m.SetFullRange();
  EXPECT_EQ(m.Rows(), 3);
  EXPECT_EQ(m.Cols(), 4);
  EXPECT_EQ(m.Length(), 12);
  EXPECT_EQ(m.Values()[0], 0);
}

using KalvoSubRangeCache = testing::KalvoCacheTest;

// A cache object returned while it is a view leaves the view.
TEST_F(KalvoSubRangeCache, FreeItLeavesTheView) {
  TVec src;
  src.Size(10);
  TVec* v = nullptr;
  TKal* m = nullptr;
  CreateIt(v);
  CreateIt(m);
  // The address is taken before the view moves the values pointer, to compare with after the
  // return.
  void* buffer = v->GetValuesStart();
  v->SetSubRange(src, 1, 2);
  m->Size(2, 2);
  m->SetSubRange(1, 2);
  FreeIt(m);
  FreeIt(v);
  // Both objects have been handed back, so they are looked at through their cache slots and not
  // through v and m.
  const TVec* back = KalvoController->Pools(0).VecCache().Slot(0).Obj;
  EXPECT_FALSE(back->IsSubRange());
  EXPECT_EQ(back->Values(), buffer);
  EXPECT_FALSE(KalvoController->Pools(0).KalCache().Slot(0).Obj->IsSubRange());
}

}  // namespace
}  // namespace kalvo
