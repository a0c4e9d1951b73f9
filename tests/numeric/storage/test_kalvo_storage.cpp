// Storage of vectors and matrices: value blocks, header, capacity, sizing, complex flag, resize,
// reset, assignment and reference counting.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "numeric/Kalvo.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "tests/numeric/KalvoTestUtil.h"

namespace kalvo {
namespace {

using testing::Aligned64;
using testing::KalvoCacheTest;
using testing::MessageOf;

// Values count up from First, one per float, so a complex element holds two consecutive numbers.
// The 64-bit product keeps doubling a large length from overflowing.
void Fill(TKalvo& V, float First = 1) {
  const int64_t floats = V.Complex() ? 2 * int64_t{V.Length()} : V.Length();
  for (int64_t i = 0; i < floats; ++i) V.Values()[i] = First + static_cast<float>(i);
}

// Own blocks: the first element on a 64-byte boundary, the header [1, Length] right in front of
// it, an even capacity, and every float of the capacity inside the block (ASan checks the writes).
TEST(KalvoStorage, OwnBlocksAreAlignedWithHeaderAndEvenCapacity) {
  // Odd and even lengths exercise the rounding, 63 to 65 lie around a multiple of 64, and 4197 is
  // one more than the 4196 floats of a cache vector's buffer.
  for (int32_t len : {1, 2, 3, 5, 7, 16, 63, 64, 65, 1000, 4197, 100001, 1500001}) {
    for (bool complex : {false, true}) {
      SCOPED_TRACE(std::to_string(len) + (complex ? " complex" : " real"));
      TVec v;
      v.Size(len, complex);
      const int64_t floats = complex ? 2 * int64_t{len} : len;
      EXPECT_EQ(v.Length(), len);
      // Real length 5 rounds up to 6 floats, while complex length 5 needs 10 and is even already.
      EXPECT_EQ(v.Capacity(), (floats + 1) / 2 * 2);
      EXPECT_TRUE(Aligned64(v.Values()));
      EXPECT_EQ(static_cast<void*>(v.CValues()), static_cast<void*>(v.Values()));
      EXPECT_EQ(static_cast<void*>(v.IValues()), static_cast<void*>(v.Values()));
      // The header is two int32 values, so it takes the 8 bytes just before the first element.
      ASSERT_EQ(v.ArrayHeader(), reinterpret_cast<int32_t*>(v.Values()) - 2);
      EXPECT_EQ(v.ArrayHeader()[0], 1);
      EXPECT_EQ(v.ArrayHeader()[1], len);
      // The whole capacity is written, not just the length: for real length 5 that includes the
      // sixth, padding float.
      std::memset(v.Values(), 0x5A, static_cast<size_t>(v.Capacity()) * 4);
      EXPECT_EQ(v.ArrayHeader()[1], len);
    }
  }
}

// A large matrix's block starts on a huge page where huge pages fit (its values then fault once per
// huge page); a small one's comes from the heap as before.
TEST(KalvoStorage, LargeBlocksStartOnAHugePage) {
  const int64_t huge = HugePageSize();
  const int64_t bytes = int64_t{1000} * 3001 * 4 + KalvoBlockExtraBytes;
  // The answer may change while the test runs, so it is asked before and after the allocation, and
  // the placement is checked only if both say yes.
  const bool fitsBefore = HugePageAdviceFits(bytes);
  TKal m;
  m.Size(1000, 3001);
  const bool fitsAfter = HugePageAdviceFits(bytes);
  const auto values = reinterpret_cast<uintptr_t>(m.Values());
  if (huge > 0 && fitsBefore && fitsAfter) {
    // The block itself begins on the huge page boundary, and the values follow one
    // KalvoValueAlignment later, which leaves room for the header in front of them.
    EXPECT_EQ(values % static_cast<uintptr_t>(huge), uintptr_t{KalvoValueAlignment});
  }
  std::memset(m.Values(), 0x5A, static_cast<size_t>(m.Capacity()) * 4);
}

TEST(KalvoStorage, EmptyVectorHasNoValues) {
  TVec v;
  EXPECT_EQ(v.Length(), 0);
  EXPECT_EQ(v.Capacity(), 0);
  EXPECT_EQ(v.Values(), nullptr);
  EXPECT_EQ(v.ArrayHeader(), nullptr);
  EXPECT_EQ(v.GetValuesStart(), nullptr);
  // p starts out non-null, so a null afterwards proves that GetVecPointer wrote it.
  void* p = &v;
  GetVecPointer(v, p);
  EXPECT_EQ(p, nullptr);
  v.Size(3);
  void* q = nullptr;
  GetVecPointers(v, v, p, q);
  EXPECT_EQ(p, v.Values());
  v.Size(0);
  EXPECT_EQ(v.Values(), nullptr);  // a plain vector gives its block back
}

TEST(KalvoStorage, SetActualSizeRoundsUpToEvenAndRefusesNegative) {
  TVec v;
  v.SetActualSize(5);
  EXPECT_EQ(v.Capacity(), 6);
  // The refusal comes before any change, so the capacity of 6 from the previous call stays.
  EXPECT_EQ(MessageOf([&] { v.SetActualSize(-1); }), "SetActualSize: Value < 0");
  EXPECT_EQ(v.Capacity(), 6);
  v.Size(6);
  Fill(v);
  // Length may not exceed the capacity, so 6 elements are cut to 4 and the header is updated along
  // with Length.
  v.SetActualSize(4);  // Length follows the capacity down
  EXPECT_EQ(v.Length(), 4);
  EXPECT_EQ(v.ArrayHeader()[1], 4);
  v.Size(3, true);
  v.SetActualSize(5);  // capacity 6 floats = 3 complex elements
  EXPECT_EQ(v.Length(), 3);
  // Four floats hold only two complex elements, so the length drops from 3 to 2.
  v.SetActualSize(4);
  EXPECT_EQ(v.Length(), 2);
}

TEST(KalvoStorage, LengthErrorsLeaveTheVectorAlone) {
  TVec v;
  v.Size(4);
  Fill(v);
  EXPECT_EQ(MessageOf([&] { v.SetLength(-1); }), "TVec.Length can not be smaller than zero!");
  EXPECT_THROW(v.SetLength(-1), EKalvoInvalidArgument);
  // The negative length is refused before anything is touched, so length and values are as they
  // were before both calls.
  EXPECT_EQ(v.Length(), 4);
  EXPECT_EQ(v.Values()[3], 4);
}

// The complex flag reinterprets the same floats: an odd real length loses its last float.
TEST(KalvoStorage, ComplexFlagHalvesAndDoublesTheLength) {
  TVec v;
  v.Size(7);
  Fill(v);
  const float* values = v.Values();
  // 7 / 2 gives 3 pairs. Element 1 is made of floats 2 and 3, which Fill set to 3 and 4.
  v.SetComplex(true);
  EXPECT_EQ(v.Length(), 3);
  EXPECT_EQ(v.ArrayHeader()[1], 3);
  EXPECT_EQ(v.CValues()[1].Re, 3);
  EXPECT_EQ(v.CValues()[1].Im, 4);
  // Going back gives 2 * 3 = 6, not 7, so switching the flag twice does not restore an odd length.
  // The values themselves stay in place.
  v.SetComplex(false);
  EXPECT_EQ(v.Length(), 6);
  EXPECT_EQ(v.Values(), values);

  TVec c;
  c.Size(5, true);
  EXPECT_GE(c.Capacity(), 10);
  // The order matters: clearing the complex flag doubles the old length of 5 to 10, and setting
  // the length last still ends at 4.
  c.Size(4, false, true);  // IsInteger, Complex, then Length
  EXPECT_TRUE(c.IsInteger());
  EXPECT_FALSE(c.Complex());
  EXPECT_EQ(c.Length(), 4);
}

TEST(KalvoStorage, SizeFromAnotherObject) {
  TVec src, v;
  src.Size(6, false, true);
  // The explicit argument decides the complex flag, while the length and the integer flag come
  // from src.
  v.Size(src, true);
  EXPECT_EQ(v.Length(), 6);
  EXPECT_TRUE(v.Complex());
  EXPECT_TRUE(v.IsInteger());
  // Sizing from itself keeps the length while the flag changes (the length is read first).
  src.Size(src, true);
  // Had the length been read after the flag was set, the 6 real elements would have counted as 3
  // complex ones.
  EXPECT_EQ(src.Length(), 6);
  EXPECT_TRUE(src.Complex());
  TKal m;
  m.Size(2, 3);
  // A matrix gives its total length, 2 * 3 = 6, and without an explicit argument its complex flag
  // replaces the one v had.
  v.Size(m);
  EXPECT_EQ(v.Length(), 6);
  EXPECT_FALSE(v.Complex());
  TVec a, b, c;
  SizeAll({&a, &b, &c}, 5, true);
  for (TVec* x : {&a, &b, &c}) EXPECT_TRUE(x->Length() == 5 && x->Complex());
}

// A vector whose memory request is refused is left empty.
class TRefusingVec : public TVec {
protected:
  // Returning null plays the part of a failed allocation, which Size must turn into EOutOfMemory.
  void* AllocateMemory(int64_t) override { return nullptr; }
};

TEST(KalvoStorage, RefusedAllocationLeavesTheObjectEmpty) {
  TRefusingVec v;
  EXPECT_EQ(MessageOf([&] { v.Size(10); }), "Kalvo: Out of memory!");
  // A second attempt fails in the same way, and the checks below show that no length, capacity or
  // pointer is left behind from either one.
  EXPECT_THROW(v.Size(10), EOutOfMemory);
  EXPECT_EQ(v.Length(), 0);
  EXPECT_EQ(v.Capacity(), 0);
  EXPECT_EQ(v.Values(), nullptr);
  EXPECT_EQ(v.ArrayHeader(), nullptr);
  TVec w;
  // INT32_MAX / 2 + 1 = 1073741824 complex elements need 2147483648 floats, one more than an
  // int32_t can count.
  EXPECT_THROW(w.Size(INT32_MAX / 2 + 1, true), EOutOfMemory);  // more floats than a capacity holds
  EXPECT_EQ(w.Length(), 0);
}

TEST(KalvoStorage, ResizeKeepsValuesAndZeroesTheGrowth) {
  struct Case {
    bool Pool;
    bool Complex;
    int32_t From;
    int32_t To;
  };
  // Pool objects within the buffer, pool objects moving to an own block, plain objects.
  const Case cases[] = {{false, false, 3, 5},    {false, false, 5, 3},    {false, true, 3, 5},
                        {true, false, 3, 5},     {true, true, 5, 3},      {true, false, 4000, 5000},
                        {true, true, 2000, 2100}, {true, false, 5000, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.From) + "->" + std::to_string(c.To) + (c.Pool ? " pool" : " plain") +
                 (c.Complex ? " complex" : " real"));
    // A plain vector is owned here and v only borrows it. A pool vector leaves this pointer empty
    // and goes back through FreeIt.
    std::unique_ptr<TVec> plain;
    TVec* v = nullptr;
    if (c.Pool)
      CreateIt(v);
    else
      plain = std::make_unique<TVec>(), v = plain.get();
    v->Size(c.From, c.Complex);
    // Starting at 0.5 keeps every old value different from the zeros expected in the growth.
    Fill(*v, 0.5f);
    int sizeEvents = 0;
    v->SetOnSetSize([&](TObject* Sender) {
      EXPECT_EQ(Sender, v);
      ++sizeEvents;
    });
    v->Resize(c.To, true);
    // The number of events is left open and at least one is required, as a resize may set the size
    // more than once on its way.
    EXPECT_GE(sizeEvents, 1);
    // The handler refers to locals of this loop pass, so it is removed before the object returns
    // to the pool or is destroyed.
    v->SetOnSetSize(nullptr);
    EXPECT_EQ(v->Length(), c.To);
    EXPECT_EQ(v->ArrayHeader()[1], c.To);
    const int32_t f = c.Complex ? 2 : 1;
    for (int32_t i = 0; i < f * std::min(c.From, c.To); ++i) ASSERT_EQ(v->Values()[i], 0.5f + i) << i;
    // When the vector shrinks, the start lies beyond the end and nothing is checked.
    for (int32_t i = f * c.From; i < f * c.To; ++i) ASSERT_EQ(v->Values()[i], 0.0f) << i;
    if (c.Pool) FreeIt(v);
  }
}

using KalvoPoolStorage = KalvoCacheTest;

// A cache vector stays on its 4196-float buffer (no allocation, values kept) while its floats
// fit, moves to an own block beyond, and returns to the buffer when it fits again.
TEST_F(KalvoPoolStorage, CacheVectorUsesItsBufferWhileTheSizeFits) {
  TVec* v = nullptr;
  CreateIt(v);
  void* buffer = Pool0().VecBuffer(v->BufferIndex());
  EXPECT_EQ(v->Values(), buffer);
  EXPECT_EQ(v->Capacity(), 4196);
  v->Size(4196);
  Fill(*v);
  EXPECT_EQ(v->Values(), buffer);
  // 2 * 2098 = 4196 floats fill the buffer exactly. One more element needs 4198, which forces an
  // own block.
  v->Size(2098, true);
  EXPECT_EQ(v->Values(), buffer);
  EXPECT_EQ(v->Values()[4195], 4196);  // values kept
  v->Size(2099, true);
  EXPECT_NE(v->Values(), buffer);
  EXPECT_EQ(v->Capacity(), 4198);
  EXPECT_TRUE(Aligned64(v->Values()));
  v->Size(10);
  EXPECT_EQ(v->Values(), buffer);
  EXPECT_EQ(v->Capacity(), 4196);
  v->Size(5000);  // FreeIt's reset brings it back onto the buffer
  FreeIt(v);
  // v was given back, so the object is inspected through its cache slot.
  const TVec* back = Vecs0().Slot(0).Obj;
  EXPECT_EQ(back->Values(), buffer);
  EXPECT_EQ(back->Capacity(), 4196);
}

TEST(KalvoStorage, ResetRestoresTheDefaults) {
  TVec v;
  // 5000 complex elements take 10000 floats, well above 4196, so the drop in capacity after Reset
  // can be seen.
  v.Size(5000, true, true);
  v.SetCaption("kept");
  v.SetTag(3);
  v.SetConditionCheck(false);
  v.SetAlpha({2, 3});
  v.SetBeta({4, 5});
  v.SetFFTStorageFormat(fsfPerm);
  v.SetFFTScrambled(true);
  v.SetRealFFTOddLength(true);
  int events = 0;
  v.SetOnSetSize([&](TObject*) { ++events; });
  v.Reset();
  // However many settings Reset changes, the size event is raised once.
  EXPECT_EQ(events, 1);
  EXPECT_EQ(v.Length(), 0);
  EXPECT_FALSE(v.Complex());
  EXPECT_FALSE(v.IsInteger());
  EXPECT_TRUE(v.ConditionCheck());
  EXPECT_EQ(v.Tag(), 0);
  // The caption survives a reset, but the tag does not.
  EXPECT_EQ(v.Caption(), "kept");
  EXPECT_TRUE(CplxEqual(v.Alpha(), CplxOne));
  EXPECT_TRUE(CplxEqual(v.Beta(), CplxZero));
  EXPECT_EQ(v.FFTStorageFormat(), fsfCCS);
  EXPECT_FALSE(v.FFTScrambled());
  EXPECT_FALSE(v.RealFFTOddLength());
  EXPECT_EQ(v.Capacity(), 4196);  // no vector keeps a block above the cache buffer length
}

TEST(KalvoStorage, AssignCopiesSettingsAndVectorValues) {
  TVec src, dst;
  src.Size(3, true);
  Fill(src);
  src.SetCaption("src");
  src.SetTag(9);
  src.SetConditionCheck(false);
  src.SetStorePrecision(prInteger);
  src.SetStoreRounding(rnRound);
  src.SetAlpha({2, 0});
  src.SetFFTStorageFormat(fsfPack);
  dst.Assign(&src);
  EXPECT_EQ(dst.Caption(), "src");
  EXPECT_EQ(dst.Tag(), 9);
  EXPECT_FALSE(dst.ConditionCheck());
  EXPECT_EQ(dst.StorePrecision(), prInteger);
  EXPECT_EQ(dst.StoreRounding(), rnRound);
  EXPECT_EQ(dst.Alpha().Re, 2);
  EXPECT_EQ(dst.FFTStorageFormat(), fsfPack);
  ASSERT_EQ(dst.Length(), 3);
  ASSERT_TRUE(dst.Complex());
  // Three complex elements are 6 floats, so real and imaginary parts are both compared.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(dst.Values()[i], src.Values()[i]);

  TKal m;  // a matrix gives its settings only
  m.Size(2, 2);
  m.SetTag(4);
  // The length of 3 checked below is the one from the previous Assign: the matrix's 4 values do
  // not replace the vector's contents.
  dst.Assign(&m);
  EXPECT_EQ(dst.Tag(), 4);
  EXPECT_EQ(dst.Length(), 3);

  EXPECT_EQ(MessageOf([&] { dst.Assign(&dst); }), "TVec.Assign: Src = Self");
  TStringList list;
  EXPECT_EQ(MessageOf([&] { dst.Assign(&list); }), "TKalvo.Assign: Src Type is not the same as Dst Type!");
  // A null source is refused with the same message as an object of an unrelated class.
  EXPECT_EQ(MessageOf([&] { dst.Assign(nullptr); }), "TKalvo.Assign: Src Type is not the same as Dst Type!");
}

// ---- Reference counting ----

// Counts its destruction, to see who destroys it.
class TCountedVec : public TVec {
public:
  // The counter belongs to the caller and must outlive the object, so that it can still be read
  // after the destruction.
  explicit TCountedVec(int& Destroyed) : FDestroyed(Destroyed) {}
  ~TCountedVec() override { ++FDestroyed; }

private:
  int& FDestroyed;
};

TEST(KalvoRefCount, LastReleaseDestroysAPlainObject) {
  int destroyed = 0;
  auto* v = new TCountedVec(destroyed);
  // A plain object starts with no references, so the creator's pointer is not counted and the
  // first AddRef gives 1.
  EXPECT_EQ(v->RefCount(), 0);
  EXPECT_EQ(v->AddRef(), 1);
  EXPECT_EQ(v->AddRef(), 2);
  EXPECT_EQ(v->Release(), 1);
  EXPECT_EQ(destroyed, 0);
  // This call deletes the object, so v must not be used afterwards. Only the external counter is
  // read.
  EXPECT_EQ(v->Release(), 0);
  EXPECT_EQ(destroyed, 1);
}

TEST(KalvoRefCount, FreeItRefusesAReferencedPlainObject) {
  TVec* v = new TVec;
  v->AddRef();
  // The refusal must leave both the object and the pointer alone, since the remaining reference is
  // released through v below.
  EXPECT_THROW(FreeIt(v), EInvalidPointer);
  ASSERT_NE(v, nullptr);
  v->Release();  // destroys it
}

using KalvoPoolRefCount = KalvoCacheTest;

TEST_F(KalvoPoolRefCount, ReleaseToOneReturnsACacheObject) {
  TVec* v = nullptr;
  CreateIt(v);
  EXPECT_EQ(v->RefCount(), 1);  // the pool's reference
  v->AddRef();
  EXPECT_EQ(Vecs0().InUse(), 1);
  // The pool's own reference stays, so the limit is 1 here and not 0 as for a plain object. This
  // Release has already returned the vector, so no FreeIt follows.
  EXPECT_EQ(v->Release(), 1);
  EXPECT_EQ(Vecs0().InUse(), 0);
  EXPECT_FALSE(Vecs0().Slot(0).InUse);
}

// ---- Matrices ----

TEST(KalvoMatrixStorage, SizeSetsRowsColsAndLength) {
  TKal m;
  EXPECT_TRUE(m.ConditionCheck());
  m.Size(3, 4);
  EXPECT_EQ(m.Rows(), 3);
  EXPECT_EQ(m.Cols(), 4);
  EXPECT_EQ(m.LeadingCols(), 4);
  EXPECT_EQ(m.Length(), 12);
  EXPECT_FALSE(m.Quadratic());
  EXPECT_EQ(m.ArrayHeader()[1], 12);
  EXPECT_TRUE(Aligned64(m.Values()));
  m.Size(3, 4, true);
  EXPECT_GE(m.Capacity(), 24);
  // The same 24 floats are read as 3 rows of 8 instead of 3 rows of 4 pairs, so Length goes from
  // 12 to 24.
  m.SetComplex(false);  // Cols doubles, Rows stays
  EXPECT_EQ(m.Cols(), 8);
  EXPECT_EQ(m.Length(), 24);
  m.SetComplex(true);
  EXPECT_EQ(m.Cols(), 4);
  // SetRows keeps the 4 columns and the complex flag, which makes the matrix 4 x 4. SetCols then
  // gives 4 * 2 = 8 elements.
  m.SetRows(4);
  EXPECT_TRUE(m.Quadratic());
  EXPECT_TRUE(m.Complex());
  m.SetCols(2);
  EXPECT_EQ(m.Length(), 8);

  EXPECT_EQ(MessageOf([&] { m.SetLength(5); }), "TKal: Length can not be set. Use Size!");
  // Setting the length that the matrix already has, 4 * 2 = 8, is accepted. Another value would
  // leave rows and columns undetermined.
  EXPECT_NO_THROW(m.SetLength(8));
  // 70000 * 70000 is 4.9 billion elements, beyond the int32_t range. The size is refused before
  // the dimensions change.
  EXPECT_EQ(MessageOf([&] { m.Size(70000, 70000); }), "Out of memory! Attempted to allocate over 2GB!");
  EXPECT_EQ(m.Rows(), 4);
  TVec v;
  v.Size(7);
  EXPECT_EQ(MessageOf([&] { m.Size(v); }), "TKalvo.Size: Initializing matrix with vector having different length!");
  v.Size(8, false, true);
  // Besides keeping the 4 x 2 shape, the matrix takes over both flags of v, real and integer.
  m.Size(v);  // a vector of the same length keeps the dimensions
  EXPECT_EQ(m.Rows(), 4);
  EXPECT_FALSE(m.Complex());
  EXPECT_TRUE(m.IsInteger());
  TKal n;
  n.Size(m, true);
  EXPECT_EQ(n.Rows(), 4);
  EXPECT_EQ(n.Cols(), 2);
  EXPECT_TRUE(n.Complex());
}

TEST(KalvoMatrixStorage, ResizeKeepsTheTopLeftBlock) {
  for (bool complex : {false, true}) {
    SCOPED_TRACE(complex ? "complex" : "real");
    TKal m;
    m.Size(3, 3, complex);
    Fill(m);
    const int f = complex ? 2 : 1;
    // The offset uses the current number of columns of k, so it stays right after each resize.
    auto at = [&](const TKal& k, int r, int c, int part) { return k.Values()[f * (r * k.Cols() + c) + part]; };
    // The values are copied out first, because Resize rearranges them and may move them to another
    // block.
    std::vector<float> old(m.Values(), m.Values() + 9 * f);
    m.Resize(2, 2);
    ASSERT_EQ(m.Rows(), 2);
    ASSERT_EQ(m.Complex(), complex);
    // The old data has rows of 3 and the new matrix rows of 2, so element (1, 0) moves from
    // position 3 to position 2. A plain truncation of the block would fail here.
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c)
        for (int p = 0; p < f; ++p) EXPECT_EQ(at(m, r, c, p), old[static_cast<size_t>(f * (r * 3 + c) + p)]);
    m.Resize(70, 80);  // beyond the buffer of a cache matrix, through a temporary
    // Only the 2 x 2 block from the previous step can still be compared, since the rest of the 3 x
    // 3 values was dropped there.
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) EXPECT_EQ(at(m, r, c, 0), old[static_cast<size_t>(f * (r * 3 + c))]);
    EXPECT_EQ(MessageOf([&] { m.Resize(0, 3); }), "Kal.Resize: Row <= 0");
    EXPECT_EQ(MessageOf([&] { m.Resize(3, 0); }), "Kal.Resize: Col <= 0");
    // Both dimensions at zero are allowed and empty the matrix, while a single zero is refused
    // above. The complex flag stays as it was.
    m.Resize(0, 0);
    EXPECT_EQ(m.Length(), 0);
    EXPECT_EQ(m.Complex(), complex);
  }
}

TEST(KalvoMatrixStorage, ResetAndAssign) {
  TKal src;
  src.Size(2, 3, true);
  Fill(src);
  // The settings up to SetAutoKalType differ from what Reset restores, so both the copy and the
  // later reset leave a visible change.
  src.SetTriangleForm(tfLower);
  src.SetBalance(btScale);
  src.SetConditionNumber(cnNorm1);
  src.SetEigGenType(etBAz);
  src.SetRefineSolution(true);
  src.SetTriangleUnit(true);
  src.SetAutoKalType(true);
  src.SetSuperDiag(2);
  src.SetSubDiag(1);
  TKal dst;
  dst.Assign(&src);
  EXPECT_EQ(dst.Rows(), 2);
  EXPECT_EQ(dst.Cols(), 3);
  ASSERT_TRUE(dst.Complex());
  // 2 * 3 complex elements are 12 floats.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(dst.Values()[i], src.Values()[i]);
  EXPECT_EQ(dst.TriangleForm(), tfLower);
  EXPECT_EQ(dst.Balance(), btScale);
  EXPECT_EQ(dst.ConditionNumber(), cnNorm1);
  EXPECT_EQ(dst.EigGenType(), etBAz);
  EXPECT_TRUE(dst.RefineSolution() && dst.TriangleUnit() && dst.AutoKalType());
  EXPECT_EQ(dst.SuperDiag(), 2);
  EXPECT_EQ(dst.SubDiag(), 1);
  EXPECT_EQ(MessageOf([&] { dst.Assign(&dst); }), "TKal.Assign: Src = Self");
  EXPECT_THROW(dst.Assign(&dst), EKalvoInvalidArgument);

  // Reset also undoes the shape and the complex flag that came with Assign.
  dst.Reset();
  EXPECT_EQ(dst.Rows(), 0);
  EXPECT_EQ(dst.Cols(), 0);
  EXPECT_FALSE(dst.Complex());
  EXPECT_EQ(dst.TriangleForm(), tfUpper);
  EXPECT_EQ(dst.Balance(), btFull);
  EXPECT_EQ(dst.ConditionNumber(), cnNone);
  EXPECT_EQ(dst.EigGenType(), etAzBz);
  EXPECT_FALSE(dst.RefineSolution() || dst.TriangleUnit() || dst.AutoKalType());
  EXPECT_EQ(dst.SuperDiag(), 2);  // band widths survive a reset
}

using KalvoPoolMatrix = KalvoCacheTest;

TEST_F(KalvoPoolMatrix, CacheMatrixUsesItsBufferWhileTheSizeFits) {
  TKal* m = nullptr;
  CreateIt(m);
  void* buffer = Pool0().KalBuffer(m->BufferIndex());
  m->Size(64, 64);  // 4096 floats
  Fill(*m);
  EXPECT_EQ(m->Values(), buffer);
  // 32 * 64 complex elements are again 4096 floats, so the matrix stays on the buffer and the last
  // value written by Fill is still there.
  m->Size(32, 64, true);
  EXPECT_EQ(m->Values(), buffer);
  EXPECT_EQ(m->Values()[4095], 4096);
  // 65 * 65 = 4225 floats no longer fit, so the matrix moves to an own block until a smaller size
  // brings it back.
  m->Size(65, 65);
  EXPECT_NE(m->Values(), buffer);
  m->Size(2, 2);
  EXPECT_EQ(m->Values(), buffer);
  // The matrix is handed back while it holds 20000 floats in an own block, so FreeIt has to empty
  // it.
  m->Size(100, 100, true);
  FreeIt(m);
  EXPECT_EQ(Pool0().KalCache().Slot(0).Obj->Length(), 0);
  TKal* again = nullptr;
  CreateIt(again);
  again->Size(3, 3);
  // The next user gets the same matrix on its original buffer, with nothing left of the large
  // block.
  EXPECT_EQ(again->Values(), buffer);
  FreeIt(again);
}

}  // namespace
}  // namespace kalvo
