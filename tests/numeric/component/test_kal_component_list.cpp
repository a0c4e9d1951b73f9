#include <gtest/gtest.h>

#include <random>

#include "numeric/KalMath.h"
#include "tests/numeric/KalComponentFixtures.h"

namespace kalvo::test {

namespace {

struct Registered {
  Registered() { RegisterKalFixtures(); }
} registered;

std::vector<std::string> Names(const TKalComponentList& L) {
  std::vector<std::string> r;
  for (int i = 0; i < L.GetCount(); ++i) r.push_back(L.Items(i) ? L.Items(i)->Name() : "nil");
  return r;
}

/// A list of three named items A, B, C (the list itself unnamed, so they keep these names).
void MakeABC(TTestKalList& L) {
  L.SetCount(3);
  L.Items(0)->SetName("A");
  L.Items(1)->SetName("B");
  L.Items(2)->SetName("C");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reference lists

TEST(ReferenceList, AddReferenceLinksBothSidesOnce) {
  TTestKal a(nullptr), b(nullptr);
  a.ReferenceList()->AddReference(&b);
  a.ReferenceList()->AddReference(&b);
  b.ReferenceList()->AddReference(&a);  // the pair exists already: nothing happens
  ASSERT_EQ(a.ReferenceList()->GetCount(), 1);
  ASSERT_EQ(b.ReferenceList()->GetCount(), 1);
  const TReferenceListItem* fromA = a.ReferenceList()->GetItem(0);
  const TReferenceListItem* fromB = b.ReferenceList()->GetItem(0);
  EXPECT_EQ(fromA->Owner, &a);
  EXPECT_EQ(fromA->List, b.ReferenceList());
  EXPECT_EQ(fromA->Reference, &b);
  EXPECT_TRUE(static_cast<bool>(fromA->Callback));
  EXPECT_EQ(fromB->Owner, &b);
  EXPECT_EQ(fromB->List, a.ReferenceList());
  EXPECT_EQ(fromB->Reference, &a);
  EXPECT_FALSE(static_cast<bool>(fromB->Callback));  // a's list has no callback of its own
  EXPECT_THROW(a.ReferenceList()->GetItem(1), EListError);
}

TEST(ReferenceList, SurvivorIsToldWhenEitherSideGoesAway) {
  // The referencing side goes first: the referenced component learns it.
  {
    TTestKal b(nullptr);
    auto* a = new TTestKal(nullptr);
    b.Peer = a;
    a->ReferenceList()->AddReference(&b);
    delete a;
    EXPECT_EQ(b.Destroyed, std::vector<TComponent*>{a});
    EXPECT_EQ(b.Peer, nullptr);
    EXPECT_EQ(b.ReferenceList()->GetCount(), 0);
  }
  // The referenced side goes first: the survivor keeps no link; its list's own callback (when
  // set) hears of it.
  {
    TTestKal a(nullptr);
    std::vector<TObject*> heard;
    a.ReferenceList()->SetCallback([&](TObject* o) { heard.push_back(o); });
    auto* b = new TTestKal(nullptr);
    a.ReferenceList()->AddReference(b);
    delete b;
    EXPECT_EQ(a.ReferenceList()->GetCount(), 0);
    EXPECT_EQ(heard, std::vector<TObject*>{b});
    EXPECT_TRUE(a.Destroyed.empty());
  }
}

TEST(ReferenceList, RemovedLinksCallNothing) {
  TTestKal b(nullptr);
  auto* a = new TTestKal(nullptr);
  a->ReferenceList()->AddReference(&b);
  a->ReferenceList()->RemoveReference(&b);
  EXPECT_EQ(a->ReferenceList()->GetCount(), 0);
  EXPECT_EQ(b.ReferenceList()->GetCount(), 0);
  delete a;
  EXPECT_TRUE(b.Destroyed.empty());
  // Removing from the other side works the same.
  auto* c = new TTestKal(nullptr);
  c->ReferenceList()->AddReference(&b);
  b.ReferenceList()->RemoveLink(c->ReferenceList());
  EXPECT_EQ(c->ReferenceList()->GetCount(), 0);
  delete c;
  EXPECT_TRUE(b.Destroyed.empty());
}

TEST(ReferenceList, ManyLinksGoLastFirstAndHandlersMayUnlink) {
  std::vector<std::string> order;
  auto* source = new TTestKal(nullptr);
  source->SetName("Source");
  TTestKal x(nullptr), y(nullptr), z(nullptr);
  x.SetName("X");
  y.SetName("Y");
  z.SetName("Z");
  for (TTestKal* t : {&x, &y, &z}) {
    // A handler in the style of an editor: forget the source and unlink through its list.
    source->ReferenceList()->AddLink(t->ReferenceList(), t, [t, source, &order](TObject* o) {
      order.push_back(t->Name());
      EXPECT_EQ(o, source);
      source->ReferenceList()->RemoveReference(t);
      t->ReferenceList()->AddLink(source->ReferenceList(), source, nullptr);  // refused: it is going away
    });
  }
  EXPECT_EQ(source->ReferenceList()->GetCount(), 3);
  delete source;
  EXPECT_EQ(order, (std::vector<std::string>{"Z", "Y", "X"}));
  for (TTestKal* t : {&x, &y, &z}) EXPECT_EQ(t->ReferenceList()->GetCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Connector items and collections

TEST(KalConnectItem, LinkToASourceAndNotifier) {
  TKalCollection coll(TKalConnectItem::StaticClass());
  auto* item = static_cast<TKalConnectItem*>(coll.Add());
  std::vector<TKalConnectItem*> notified;
  TObject chart;
  item->SetNotifier([&](TKalConnectItem* i) { notified.push_back(i); }, &chart);
  EXPECT_EQ(item->NotifierChart(), &chart);

  auto* source = new TTestKal(nullptr);
  TObject* lost = nullptr;
  EXPECT_EQ(source->ReferenceList()->AddLink(item->ReferenceList(), item, [&](TObject* o) { lost = o; }), 0);
  EXPECT_EQ(source->ReferenceList()->AddLink(item->ReferenceList(), item, nullptr), 0);  // exists: same index
  EXPECT_EQ(source->ReferenceList()->GetItem(0)->Reference, item);
  EXPECT_EQ(item->ReferenceList()->GetItem(0)->Reference, source);

  // What a component does when it has new data: update every collection item it links to.
  for (int i = 0; i < source->ReferenceList()->GetCount(); ++i)
    if (auto* ci = dynamic_cast<TKalCollectionItem*>(source->ReferenceList()->GetItem(i)->Reference))
      ci->Update(source);
  EXPECT_EQ(notified, std::vector<TKalConnectItem*>{item});

  delete source;
  EXPECT_EQ(lost, source);
  EXPECT_EQ(item->ReferenceList()->GetCount(), 0);

  // An item that goes first leaves no link in its source.
  TTestKal other(nullptr);
  other.ReferenceList()->AddLink(item->ReferenceList(), item, nullptr);
  coll.Clear();
  EXPECT_EQ(other.ReferenceList()->GetCount(), 0);

  TKalConnectItem bare(nullptr);
  bare.Update(&other);  // no notifier: nothing to do
}

TEST(KalCollection, SetCountGrowsAndShrinksFromTheEnd) {
  TKalCollection coll(TKalCollectionItem::StaticClass());
  coll.SetCount(4);
  EXPECT_EQ(coll.GetCount(), 4);
  const int firstId = coll.Items(0)->ID();
  const int secondId = coll.Items(1)->ID();
  coll.SetCount(2);
  ASSERT_EQ(coll.GetCount(), 2);
  EXPECT_EQ(coll.Items(0)->ID(), firstId);
  EXPECT_EQ(coll.Items(1)->ID(), secondId);
  coll.SetCount(0);
  EXPECT_EQ(coll.GetCount(), 0);
  EXPECT_FALSE(coll.Locked());
  coll.SetLocked(true);
  EXPECT_TRUE(coll.Locked());
}

// ---------------------------------------------------------------------------------------------
// Component lists

TEST(KalComponentList, AddNamesItemsAfterTheListAndFiresOnItemAdd) {
  TTestKalList list(nullptr);
  list.SetName("Bank");
  std::vector<std::pair<TObject*, TKalComponent*>> added;
  list.OnItemAdd = [&](TObject* s, TKalComponent* i) { added.emplace_back(s, i); };
  list.SetCount(2);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Bank0", "Bank1"}));
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[1].first, &list);
  EXPECT_EQ(added[1].second, list.Items(1));
  EXPECT_EQ(list.Items(0)->ClassName(), "TTestKal");

  // Insert neither names the item nor fires the event.
  list.Insert(1);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Bank0", "", "Bank1"}));
  EXPECT_EQ(added.size(), 2u);
  EXPECT_THROW(list.Insert(5), EListError);
}

TEST(KalComponentList, DeletingFreesItemsFirstFirst) {
  const int liveBefore = TTestKal::Live;
  std::vector<std::string> deleted;
  {
    TTestKalList list(nullptr);
    MakeABC(list);
    EXPECT_EQ(TTestKal::Live, liveBefore + 3);
    list.OnItemDelete = [&](TObject* s, TKalComponent* i) {
      EXPECT_EQ(s, &list);
      deleted.push_back(i->Name());
    };
    list.SetCount(0);
    EXPECT_EQ(deleted, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(TTestKal::Live, liveBefore);

    MakeABC(list);
    deleted.clear();
    try {
      list.Delete(3);
      FAIL();
    } catch (const EKalvoException& e) {
      EXPECT_EQ(e.Message(), "Index >= AList.Count");
    }
    EXPECT_THROW(list.Delete(-1), EListError);
    list.Delete(1);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(deleted, std::vector<std::string>{"B"});
    deleted.clear();
    // The destructor clears: every remaining item, first first.
    list.OnItemDelete = [&](TObject*, TKalComponent* i) { deleted.push_back(i->Name()); };
  }
  EXPECT_EQ(deleted, (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(TTestKal::Live, liveBefore);
}

TEST(KalComponentList, ListThatDoesNotOwnItsItems) {
  TTestKalList list(nullptr);
  list.SetOwnsItems(false);
  list.SetCount(2);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"nil", "nil"}));
  TTestKal kept(nullptr);
  kept.SetName("Kept");
  list.Add(&kept);
  list.Delete(2);  // not freed: the test still owns it
  EXPECT_EQ(kept.Name(), "Kept");
  list.Add(&kept);
  list.SetCount(0);
  EXPECT_EQ(list.GetCount(), 0);
}

TEST(KalComponentList, ItemFreedElsewhereLeavesTheList) {
  TTestKalList list(nullptr);
  MakeABC(list);
  delete list.Items(1);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "C"}));

  // List and item under one owner: the owner frees the item (the later one) first; the list must
  // not free it again. An item that only changes its owner stays in the list.
  const int live = TTestKal::Live;
  {
    TComponent owner(nullptr);
    auto* owned = new TTestKalList(&owner);
    auto* d = new TTestKal(&owner);
    auto* e = new TTestKal(&owner);
    owned->Add(d);
    owned->Add(e);
    TComponent elsewhere(nullptr);
    elsewhere.InsertComponent(d);
    EXPECT_EQ(owned->GetCount(), 2);
    elsewhere.RemoveComponent(d);  // d now belongs to the list alone
  }
  EXPECT_EQ(TTestKal::Live, live);
}

TEST(KalComponentList, Rotate) {
  const struct {
    int N;
    std::vector<std::string> Order;
  } cases[] = {{0, {"A", "B", "C"}},  {3, {"A", "B", "C"}},  {-3, {"A", "B", "C"}}, {1, {"C", "A", "B"}},
               {-1, {"B", "C", "A"}}, {4, {"C", "A", "B"}},  {-4, {"B", "C", "A"}}, {2, {"B", "C", "A"}},
               {-2, {"C", "A", "B"}}, {7, {"C", "A", "B"}}};
  for (const auto& c : cases) {
    TTestKalList list(nullptr);
    MakeABC(list);
    list.Rotate(c.N);
    EXPECT_EQ(Names(list), c.Order) << "N = " << c.N;
  }
  TTestKalList empty(nullptr);
  empty.Rotate(5);
  EXPECT_EQ(empty.GetCount(), 0);
}

TEST(KalComponentList, PropagateCopiesSettingsOrTemplates) {
  for (bool tmpl : {false, true}) {
    TTestKalList list(nullptr);
    MakeABC(list);
    for (int i = 0; i < 3; ++i) Fill(*list.Item(i), i + 1);
    TTestKal before(nullptr);
    Fill(before, 3);
    list.SetPropagateTemplate(tmpl);
    const int targets[] = {2, 0};  // the source index itself is skipped
    list.Propagate(0, targets);
    ExpectSameSettings(*list.Item(0), *list.Item(2));
    if (tmpl) ExpectSameBulk(before, *list.Item(2));
    else ExpectSameBulk(*list.Item(0), *list.Item(2));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(list.Item(1)->Level(), 9);  // not in the list of targets
    EXPECT_FALSE(list.Item(0)->GetTemplateMode());
  }
  TTestKalList list(nullptr);
  MakeABC(list);
  for (int bad : {-1, 3}) {
    try {
      list.Propagate(bad, {});
      ADD_FAILURE();
    } catch (const EKalvoException& e) {
      EXPECT_EQ(e.Message(), "not CheckRange(0,SrcIndex,Count-1)");
    }
  }
}

TEST(KalComponentList, StreamsItsItemsInKalDataValues) {
  TTestKalList src(nullptr);
  src.SetCount(3);
  for (int i = 0; i < 3; ++i) Fill(*src.Item(i), i + 1);
  src.SetPropagateTemplate(true);
  const auto bytes = Save(src);
  EXPECT_TRUE(Contains(bytes, "KalDataValues"));

  // Into an empty list: three items of the item class, each with its own settings and data,
  // named after the target list.
  TTestKalList dst(nullptr);
  dst.SetName("Slots");
  Load(dst, bytes);
  ASSERT_EQ(dst.GetCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(dst.Items(i)->ClassName(), "TTestKal");
    ExpectSameSettings(*src.Item(i), *dst.Item(i));
    ExpectSameBulk(*src.Item(i), *dst.Item(i));
    EXPECT_EQ(dst.Item(i)->ResetCalls, 1);
  }
  EXPECT_EQ(Names(dst), (std::vector<std::string>{"Slots0", "Slots1", "Slots2"}));
  EXPECT_TRUE(dst.PropagateTemplate());

  // Into a longer list: the surplus goes, the rest is overwritten.
  TTestKalList longer(nullptr);
  longer.SetCount(5);
  for (int i = 0; i < 5; ++i) Fill(*longer.Item(i), 10 + i);
  std::vector<TKalComponent*> deleted;
  longer.OnItemDelete = [&](TObject*, TKalComponent* i) { deleted.push_back(i); };
  TKalComponent* fourth = longer.Items(3);
  TKalComponent* fifth = longer.Items(4);
  Load(longer, bytes);
  ASSERT_EQ(longer.GetCount(), 3);
  EXPECT_EQ(deleted, (std::vector<TKalComponent*>{fourth, fifth}));
  longer.OnItemDelete = nullptr;
  for (int i = 0; i < 3; ++i) ExpectSameSettings(*src.Item(i), *longer.Item(i));
}

TEST(KalComponentList, TemplateModeReachesTheItems) {
  TTestKalList src(nullptr);
  src.SetCount(2);
  for (int i = 0; i < 2; ++i) Fill(*src.Item(i), i + 1);
  src.SetTemplateMode(true);
  EXPECT_TRUE(src.Item(0)->GetTemplateMode());
  EXPECT_FALSE(src.GetTemplateMode());  // the list's own flag stays
  src.SetTemplateMode(false);

  TMemoryStream s;
  src.SaveTemplateToStream(s);
  EXPECT_FALSE(src.Item(1)->GetTemplateMode());
  EXPECT_FALSE(Contains(Bytes(s), "SampleData"));
  TTestKalList dst(nullptr);
  dst.SetCount(2);
  dst.Item(1)->Samples = {7.0f};
  s.SetPosition(0);
  dst.LoadTemplateFromStream(s);
  ExpectSameSettings(*src.Item(1), *dst.Item(1));
  EXPECT_EQ(dst.Item(1)->Samples, std::vector<float>{7.0f});

  // A template whose last item is damaged: every item keeps its data, the surplus one too (a
  // template does not carry data, so only keeping the items keeps it).
  TTestKalList three(nullptr);
  three.SetCount(3);
  for (int i = 0; i < 3; ++i) Fill(*three.Item(i), 30 + i);
  const auto before = Save(three);
  auto damaged = Bytes(s);
  const std::string sig = "TPF0";
  auto it = damaged.begin();
  for (int k = 0; k < 3; ++k)  // the list's signature, item 0's, item 1's
    it = std::search(k == 0 ? it : it + 1, damaged.end(), sig.begin(), sig.end());
  ASSERT_NE(it, damaged.end());
  it[3] = '1';
  TMemoryStream c;
  c.WriteBuffer(damaged.data(), static_cast<int64_t>(damaged.size()));
  c.SetPosition(0);
  try {
    three.LoadTemplateFromStream(c);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Invalid stream format");
  }
  EXPECT_EQ(Save(three), before);
}

TEST(KalComponentList, DamagedListStreamsLeaveTheListAsItWas) {
  TTestKalList src(nullptr);
  src.SetCount(3);
  for (int i = 0; i < 3; ++i) Fill(*src.Item(i), i + 1);
  const auto full = Save(src);

  // A count beyond what the item data can hold, and a negative one.
  auto patched = [&](const std::string& CountValue) {
    const std::string key = "\x05" "Count" "\x02\x03";
    auto it = std::search(full.begin(), full.end(), key.begin(), key.end());
    EXPECT_NE(it, full.end());
    std::vector<uint8_t> v(full.begin(), it);
    const std::string repl = "\x05" "Count" + CountValue;
    v.insert(v.end(), repl.begin(), repl.end());
    v.insert(v.end(), it + static_cast<std::ptrdiff_t>(key.size()), full.end());
    return v;
  };
  // A count without the item data that always follows it.
  const std::string dataKey = "\x0d" "KalDataValues";
  std::vector<uint8_t> noData(full.begin(), std::search(full.begin(), full.end(), dataKey.begin(), dataKey.end()));
  noData.insert(noData.end(), {0, 0});
  std::vector<std::vector<uint8_t>> damaged = {patched(std::string("\x04\x00\xca\x9a\x3b", 5)),
                                               patched(std::string("\x02\xff", 2)), noData};
  for (const auto& d : damaged) {
    TTestKalList l(nullptr);
    EXPECT_THROW(Load(l, d), EReadError);
  }
  // Every truncation.
  for (size_t len = 0; len < full.size(); ++len)
    damaged.emplace_back(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(len));
  // Random changes.
  std::mt19937 rng(7);
  for (int round = 0; round < 1500; ++round) {
    auto v = full;
    v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng)] =
        static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 255)(rng));
    damaged.push_back(std::move(v));
  }

  TTestKalList target(nullptr);
  target.SetName("Target");
  target.SetCount(2);
  for (int i = 0; i < 2; ++i) Fill(*target.Item(i), 20 + i);
  const auto before = Save(target);
  const int live = TTestKal::Live;
  int failed = 0;
  for (size_t k = 0; k < damaged.size(); ++k) {
    try {
      Load(target, damaged[k]);
      Load(target, before);  // a change that still reads: start again from the same state
    } catch (const Exception&) {
      ++failed;
      ASSERT_EQ(Save(target), before) << "case " << k;
      ASSERT_EQ(Names(target), (std::vector<std::string>{"Target0", "Target1"})) << "case " << k;
    }
  }
  EXPECT_GE(failed, static_cast<int>(full.size()) + 3);
  EXPECT_EQ(TTestKal::Live, live);
}

}  // namespace kalvo::test
