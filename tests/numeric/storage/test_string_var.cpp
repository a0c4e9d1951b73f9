// Value records: automatic lifetime on the object cache, shared copies, the forwarded operations,
// threads, the reference-counted string list and the scalar routines on singles.
#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "numeric/storage/StringVar.h"
#include "tests/numeric/KalvoTestUtil.h"

namespace kalvo::testing::records {

/// Vectors and matrices taken from pool Index.
inline int32_t VecsInUse(int32_t Index = 0) { return KalvoController->Pools(Index).VecCache().InUse(); }
inline int32_t KalsInUse(int32_t Index = 0) { return KalvoController->Pools(Index).KalCache().InUse(); }

/// Runs F on a new thread and waits for it.
template <class F> void OnThread(F&& f) { std::thread(std::forward<F>(f)).join(); }

/// Catches what the object cache shows through ShowKalvoMessage while it lives.
class TMessageCatcher {
public:
  TMessageCatcher() {
    SetKalvoMessageProc([this](const std::string& Caption, const std::string& Text) {
      Messages.push_back(Caption + ": " + Text);
    });
  }
  ~TMessageCatcher() { SetKalvoMessageProc(nullptr); }
  std::vector<std::string> Messages;
};

}  // namespace kalvo::testing::records

namespace kalvo {
namespace {

using testing::KalvoCacheTest;
using testing::MessageOf;
using namespace testing::records;

using ValueRecords = KalvoCacheTest;

// ---- Lifetime on the object cache ----

TEST_F(ValueRecords, CopiesShareOneVectorThatGoesBackWithTheLastCopy) {
  const int32_t before = VecsInUse();
  TVec* shared = nullptr;
  {
    Vector a;
    a.Size(4);
    shared = &a.GetVec();
    EXPECT_EQ(VecsInUse(), before + 1);
    EXPECT_GE(shared->PoolSlot(), 0);
    EXPECT_EQ(shared->RefCount(), 2);  // the pool's and the record's
    {
      Vector b = a;
      b.SetValue(2, 5.0f);
      EXPECT_EQ(&b.GetVec(), shared);
      EXPECT_EQ(a.GetVec().Values()[2], 5.0f);
      EXPECT_EQ(shared->RefCount(), 3);
      EXPECT_EQ(VecsInUse(), before + 1);
    }
    EXPECT_EQ(shared->RefCount(), 2);
    EXPECT_EQ(VecsInUse(), before + 1);  // a still holds it
  }
  EXPECT_EQ(VecsInUse(), before);
  // Back in its slot, reset, resting at the pool's count.
  EXPECT_FALSE(KalvoController->Pools(0).VecCache().Slot(shared->PoolSlot()).InUse);
  EXPECT_EQ(shared->RefCount(), 1);
  EXPECT_EQ(shared->Length(), 0);
}

TEST_F(ValueRecords, AssignmentAndMoveHandTheVectorOver) {
  Vector a;
  a.Size(3);
  TVec* first = &a.GetVec();
  Vector c;
  c.Size(5);
  EXPECT_EQ(VecsInUse(), 2);
  c = a;  // c lets go of its own vector
  EXPECT_EQ(VecsInUse(), 1);
  EXPECT_EQ(&c.GetVec(), first);
  c = c;  // self-assignment keeps it
  EXPECT_EQ(first->RefCount(), 3);
  Vector d = std::move(a);  // a is empty again; no new reference
  EXPECT_EQ(first->RefCount(), 3);
  EXPECT_EQ(&d.GetVec(), first);
  EXPECT_EQ(VecsInUse(), 1);
  EXPECT_EQ(a.GetLength(), 0);  // its next use takes another vector
  EXPECT_NE(&a.GetVec(), first);
  EXPECT_EQ(VecsInUse(), 2);
}

TEST_F(ValueRecords, EmptyRecordTakesNothingUntilItsFirstUse) {
  Vector v;
  Vector copy = v;  // a copy of an empty record is empty too: it does not share a later object
  EXPECT_EQ(VecsInUse(), 0);
  EXPECT_EQ(v.GetLength(), 0);
  EXPECT_EQ(VecsInUse(), 1);
  EXPECT_EQ(copy.GetLength(), 0);
  EXPECT_NE(&copy.GetVec(), &v.GetVec());
  EXPECT_EQ(VecsInUse(), 2);
}

TEST_F(ValueRecords, ExhaustedPoolGivesAPlainVectorThatTheLastCopyDestroys) {
  std::vector<TVec*> taken(60, nullptr);
  for (TVec*& t : taken) CreateIt(t);
  {
    Vector v;
    v.Size(8);
    EXPECT_EQ(v.GetVec().PoolSlot(), -1);
    EXPECT_EQ(v.GetVec().RefCount(), 1);
    Vector w = v;
    EXPECT_EQ(w.GetVec().RefCount(), 2);
  }  // destroyed here; the leak checker sees it otherwise
  EXPECT_EQ(VecsInUse(), 60);
  for (auto it = taken.rbegin(); it != taken.rend(); ++it) FreeIt(*it);
}

TEST_F(ValueRecords, MatrixCopiesShareOneMatrixThatGoesBackWithTheLastCopy) {
  TKal* shared = nullptr;
  {
    Matrix m;
    m.Size(2, 3);
    EXPECT_EQ(m.GetRows(), 2);
    EXPECT_EQ(m.GetCols(), 3);
    EXPECT_EQ(m.GetLength(), 6);
    EXPECT_FALSE(m.ToKal().Complex());
    shared = &m.ToKal();
    {
      Matrix n = m;
      TKal& k = n;  // the implicit conversion
      EXPECT_EQ(&k, shared);
      n.Clear();
      EXPECT_EQ(m.GetRows(), 0);
      EXPECT_EQ(m.GetLength(), 0);
      EXPECT_EQ(KalsInUse(), 1);
    }
    EXPECT_EQ(KalsInUse(), 1);
  }
  EXPECT_EQ(KalsInUse(), 0);
  EXPECT_EQ(shared->RefCount(), 1);
  EXPECT_EQ(VecsInUse(), 0);
}

// ---- Forwarded operations ----

TEST_F(ValueRecords, VectorOperationsActOnTheWrappedVector) {
  Vector re, im, z;
  re.GetVec().SetIt(false, {3, 0, -1});
  im.GetVec().SetIt(false, {4, 2, 0});
  z.RealToCplx(re, im);  // records pass as vectors
  ASSERT_TRUE(z.GetVec().Complex());
  ASSERT_EQ(z.GetLength(), 3);
  EXPECT_EQ(z.GetVec().CValues()[1].Im, 2.0f);

  Vector amplt, phase;
  z.CartToPolar(amplt, phase);
  EXPECT_FLOAT_EQ(amplt.GetVec().Values()[0], 5.0f);
  EXPECT_FLOAT_EQ(phase.GetVec().Values()[1], static_cast<float>(M_PI / 2));
  EXPECT_FLOAT_EQ(phase.GetVec().Values()[2], static_cast<float>(M_PI));

  Vector re2, im2;
  z.CplxToReal(re2, im2);
  EXPECT_EQ(im2.GetVec().Values()[0], 4.0f);
  EXPECT_EQ(re2.GetVec().Values()[2], -1.0f);

  Vector v;
  v.GetVec().SetIt(false, {1, 2, 3});
  v.Resize(5, true);
  ASSERT_EQ(v.GetLength(), 5);
  EXPECT_EQ(v.GetVec().Values()[2], 3.0f);
  EXPECT_EQ(v.GetVec().Values()[4], 0.0f);
  v.Shift(1);  // vacated element 0 keeps its value
  EXPECT_EQ(std::vector<float>(v.GetVec().Values(), v.GetVec().Values() + 5), (std::vector<float>{1, 1, 2, 3, 0}));

  Vector d;
  d.DownSample(v, 2, 1);
  EXPECT_EQ(std::vector<float>(d.GetVec().Values(), d.GetVec().Values() + d.GetLength()),
            (std::vector<float>{1, 3}));

  v.SetSubRange(1, 2);
  EXPECT_EQ(v.GetLength(), 2);
  EXPECT_EQ(v.GetVec().Values()[0], 1.0f);
  v.SetValue(1, 9.0f);  // writes through the view
  v.GetVec().SetFullRange();
  EXPECT_EQ(v.GetVec().Values()[2], 9.0f);

  v.Size(2);
  EXPECT_FALSE(v.GetVec().Complex());
  EXPECT_EQ(v.GetLength(), 2);
  const TKalvo& asKalvo = v;
  EXPECT_EQ(&asKalvo, &v.GetVec());
}

TEST_F(ValueRecords, ArithmeticForwardsActInPlace) {
  Vector v, w;
  v.GetVec().SetIt(false, {1, -2, 4});
  v.Add(1.5f);
  v.Offset(0.5f);
  v.Mul(-2.0f);
  EXPECT_EQ(std::vector<float>(v.GetVec().Values(), v.GetVec().Values() + 3), (std::vector<float>{-6, 0, -12}));
  EXPECT_EQ(v.Max(), 0.0f);
  w.Copy(v);
  EXPECT_NE(&w.GetVec(), &v.GetVec());
  EXPECT_EQ(std::vector<float>(w.GetVec().Values(), w.GetVec().Values() + 3), (std::vector<float>{-6, 0, -12}));
  v.SetZero();
  EXPECT_EQ(std::vector<float>(v.GetVec().Values(), v.GetVec().Values() + 3), (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(w.GetVec().Values()[2], -12.0f);
}

TEST_F(ValueRecords, SetValueTakesNoObjectAndRefusesWritesOutsideTheVector) {
  Vector v;
  EXPECT_EQ(MessageOf([&] { v.SetValue(0, 1.0f); }), "Self params out of range: Index: 0, Len: 1,Length: 0");
  EXPECT_EQ(VecsInUse(), 0);
  v.Size(3);
  v.GetVec().SetConditionCheck(false);  // the check stays: a write outside the values corrupts memory
  EXPECT_THROW(v.SetValue(3, 1.0f), EKalvoRangeError);
  EXPECT_EQ(MessageOf([&] { v.SetValue(-1, 1.0f); }), "Self params out of range: Index: -1, Len: 1,Length: 3");
  v.SetValue(2, 7.0f);
  EXPECT_EQ(v.GetVec().Values()[2], 7.0f);
}

// ---- Threads ----

TEST_F(ValueRecords, RecordsOnAMarkedWorkerUseItsPoolAndGoBackThere) {
  OnThread([] {
    ASSERT_TRUE(KalvoController->MarkThread());
    const int32_t index = KalvoController->ThreadPoolIndex();
    ASSERT_GE(index, 1);
    {
      Vector v;
      Matrix m;
      v.Size(100);
      m.Size(4, 4);
      EXPECT_EQ(v.GetVec().PoolIndex(), index);
      EXPECT_EQ(m.ToKal().PoolIndex(), index);
      Vector copy = v;
      copy.SetValue(99, 1.5f);
      EXPECT_EQ(v.GetVec().Values()[99], 1.5f);
      EXPECT_EQ(VecsInUse(index), 1);
      EXPECT_EQ(KalsInUse(index), 1);
    }
    EXPECT_EQ(VecsInUse(index), 0);
    EXPECT_EQ(KalsInUse(index), 0);
    EXPECT_NO_THROW(KalvoController->UnMarkThread());  // nothing of the pool still taken
  });
  EXPECT_EQ(VecsInUse(), 0);
}

TEST_F(ValueRecords, RecordLetGoOnAnotherThreadIsReportedAndItsVectorStaysInItsPool) {
  std::optional<Vector> record;
  TVec* raw = nullptr;
  int32_t index = 0;
  std::atomic<int> step{0};
  std::thread worker([&] {
    ASSERT_TRUE(KalvoController->MarkThread());
    index = KalvoController->ThreadPoolIndex();
    record.emplace();
    record->Size(3);
    raw = &record->GetVec();
    step = 1;
    while (step != 2) std::this_thread::yield();
    FreeIt(raw);  // its taker may give it back
    KalvoController->UnMarkThread();
  });
  while (step != 1) std::this_thread::yield();
  {
    TMessageCatcher catcher;
    record.reset();  // the last copy goes on the wrong thread
    EXPECT_EQ(catcher.Messages, (std::vector<std::string>{
                                    "Kalvo memory controller: Kalvo.FreeIt: Attempt to free object from thread other "
                                    "than used to create it!"}));
  }
  EXPECT_EQ(VecsInUse(index), 1);
  EXPECT_EQ(raw->RefCount(), 1);
  EXPECT_EQ(raw->Length(), 3);  // not reset: still the taker's
  step = 2;
  worker.join();
  EXPECT_EQ(raw, nullptr);
  EXPECT_EQ(VecsInUse(index), 0);
}

// ---- String lists ----

TEST(StringListRecord, CountsLinesAndSharesTheListBetweenCopies) {
  StringList s;
  EXPECT_EQ(s.GetCount(), 0);
  s.SetText("alpha\r\nbeta\ngamma\n");
  EXPECT_EQ(s.GetCount(), 3);
  s.Add("delta");
  EXPECT_EQ(s.Get(3), "delta");
  EXPECT_EQ(s.Get(1), "beta");
  EXPECT_THROW(s.Get(4), EListError);

  auto* list = dynamic_cast<TInterfacedStringList*>(&s.ToStrings());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->RefCount(), 1);
  {
    StringList t = s;
    EXPECT_EQ(list->RefCount(), 2);
    t.ToStrings().Delete(0);  // a routine that works on the list
    EXPECT_EQ(s.Get(0), "beta");
    StringList u;
    u.Add("x");
    u = t;  // u's own list is destroyed
    EXPECT_EQ(list->RefCount(), 3);
  }
  EXPECT_EQ(list->RefCount(), 1);
  EXPECT_EQ(s.GetCount(), 3);
}  // the last record destroys the list (the leak checker sees it otherwise)

TEST(StringListRecord, InterfacedListLivesByItsCount) {
  auto* list = new TInterfacedStringList;
  EXPECT_EQ(list->RefCount(), 0);
  EXPECT_EQ(list->AddRef(), 1);
  EXPECT_EQ(MessageOf([&] { list->Free(); }), "Invalid pointer operation!");
  EXPECT_THROW(list->Free(), EInvalidPointer);
  EXPECT_EQ(list->AddRef(), 2);
  EXPECT_EQ(list->Release(), 1);
  EXPECT_EQ(list->Release(), 0);  // destroyed

  auto* unreferenced = new TInterfacedStringList;
  unreferenced->Add("a");
  unreferenced->Free();
  EXPECT_TRUE(TInterfacedStringList::StaticClass().InheritsFrom(TStringList::StaticClass()));
}

// ---- Scalar routines ----

TEST(SingleRoutines, TruncRoundSqrAndSqrt) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float X;
    int32_t Trunc, Round;
  };
  const Case cases[] = {
      {-2.7f, -2, -3},       {2.7f, 2, 3},       {2.5f, 2, 2},          {3.5f, 3, 4},
      {-2.5f, -2, -2},       {-0.4f, 0, 0},      {0.0f, 0, 0},          {2147483520.0f, 2147483520, 2147483520},
      {-2147483648.0f, INT32_MIN, INT32_MIN},    {2147483648.0f, INT32_MIN, INT32_MIN},
      {nan, INT32_MIN, INT32_MIN},               {-INFINITY, INT32_MIN, INT32_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TruncSingle(c.X), c.Trunc) << c.X;
    EXPECT_EQ(RoundSingle(c.X), c.Round) << c.X;
  }

  // RoundSingle follows the current rounding mode; TruncSingle truncates in any mode.
  const int mode = std::fegetround();
  std::fesetround(FE_UPWARD);
  const int32_t up = RoundSingle(2.1f), truncUp = TruncSingle(2.9f);
  std::fesetround(FE_DOWNWARD);
  const int32_t down = RoundSingle(-2.1f), truncDown = TruncSingle(-2.9f);
  std::fesetround(mode);
  EXPECT_EQ(up, 3);
  EXPECT_EQ(truncUp, 2);
  EXPECT_EQ(down, -3);
  EXPECT_EQ(truncDown, -2);

  EXPECT_EQ(SqrSingle(-3.0f), 9.0f);
  EXPECT_EQ(SqrSingle(0.1f), 0.1f * 0.1f);  // rounded to single once
  EXPECT_EQ(SqrtSingle(2.0f), std::sqrt(2.0L));  // extended precision, not the single root
  EXPECT_TRUE(std::isnan(SqrtSingle(-1.0f)));
}

}  // namespace
}  // namespace kalvo
