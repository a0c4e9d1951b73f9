// Connector items (links to sources, data-ready flags, notifiers) and analysis lists (item by
// item connection, events, driving the items together).
#include <gtest/gtest.h>

#include "tests/numeric/KalvoTestUtil.h"
#include "tests/signal/tools/GraphFixtures.h"

namespace kalvo::test {
namespace {

using testing::MessageOf;

// Drives connector items and analysis lists with scripted sources and steps, and reads the outcome
// from link counts, ready flags, update counters and exception messages. An item's SetInput enters
// a link in the source's ReferenceList, and updating the source reaches its items over those
// links. Lists do the same for many items: SetInput or SetInputs names the feed, ConnectInputs
// links the items, and Update, Pull or PullUntilEnd runs them. Changing a list's feed does not
// touch the item links until the list connects again.
TSignalItem* ItemOf(TSignal& s, int i = 0) { return static_cast<TSignalItem*>(s.Inputs()->Items(i)); }

TEST(ConnectorItems, ItemsLiveOnlyInTheirOwnKindOfCollection) {
  TSignalCollection signals(nullptr);
  TSpectrumCollection spectra(nullptr);
  TKalCollection plain(TSignalItem::StaticClass());
  EXPECT_EQ(MessageOf([&] { new TSignalItem(&spectra); }), "Collection = nil!");
  EXPECT_EQ(MessageOf([&] { new TSpectrumItem(&signals); }), "Collection = nil!");
  // The plain collection is given the right item class, yet Add must still fail: the item checks
  // the kind of collection it is put in.
  EXPECT_EQ(MessageOf([&] { plain.Add(); }), "Collection = nil!");
  EXPECT_EQ(MessageOf([&] { new TSignalItem(nullptr); }), "Collection = nil!");
  // A constructor that raises must not leave a half-built item in the collection.
  EXPECT_EQ(spectra.Count(), 0);
  EXPECT_EQ(signals.Count(), 0);
  EXPECT_EQ(plain.Count(), 0);
  EXPECT_NE(signals.Add(), nullptr);
  EXPECT_NE(spectra.Add(), nullptr);
}

TEST(ConnectorItems, ItemsTakeTheCollectionsNotifier) {
  TSignalCollection coll(nullptr);
  auto* early = coll.Add();
  std::vector<TKalConnectItem*> told;
  TObject chart;
  coll.SetNotifier([&](TKalConnectItem* i) { told.push_back(i); }, &chart);
  // Covers the second way to get a notifier: the early item receives it from SetNotifier, this one
  // when it is added.
  auto* late = coll.Add();
  EXPECT_EQ(early->NotifierChart(), &chart);
  EXPECT_EQ(late->NotifierChart(), &chart);

  TTestSource src(nullptr);
  early->SetInput(&src);
  late->SetInput(&src);
  src.Update();
  EXPECT_EQ(told, (std::vector<TKalConnectItem*>{early, late}));  // in link order
}

TEST(ConnectorItems, OneLinkPerSourceAndNoneWhileLocked) {
  TTestSource a(nullptr), b(nullptr);
  TTestStep step(nullptr);
  step.SetInput(&a);
  // Naming the same source again must not add a second link.
  step.SetInput(&a);
  EXPECT_EQ(a.ReferenceList()->GetCount(), 1);
  // The link is recorded on both sides, in the source and in the item.
  EXPECT_EQ(ItemOf(step)->ReferenceList()->GetCount(), 1);

  a.Update();
  EXPECT_TRUE(ItemOf(step)->DataReady());
  step.SetInput(&b);  // the link moves; the flag is cleared
  EXPECT_EQ(a.ReferenceList()->GetCount(), 0);
  EXPECT_EQ(b.ReferenceList()->GetCount(), 1);
  EXPECT_FALSE(ItemOf(step)->DataReady());

  static_cast<TKalCollection*>(step.Inputs())->SetLocked(true);
  // While the collection is locked the setter is ignored without an exception: the item keeps b,
  // and a gains no link.
  ItemOf(step)->SetInput(&a);
  EXPECT_EQ(step.Input(), &b);
  EXPECT_EQ(a.ReferenceList()->GetCount(), 0);

  // Assign takes the other item's source (through the setter, so the lock holds too).
  static_cast<TKalCollection*>(step.Inputs())->SetLocked(false);
  TTestStep other(nullptr);
  other.SetInput(&a);
  ItemOf(step)->Assign(ItemOf(other));
  EXPECT_EQ(step.Input(), &a);
}

TEST(ConnectorItems, DestroyedSourceClearsEveryItemThatNamedIt) {
  auto* src = new TTestSource(nullptr);
  src->SetName("Reader");
  TTestStep a(nullptr), b(nullptr), mux(nullptr);
  a.SetName("A");
  a.SetInput(src);
  b.SetInput(src);
  mux.SetMultipleInputs(true);
  // The two items name different sources, so deleting src must clear item 0 and leave item 1 on a.
  mux.Inputs()->SetCount(2);
  ItemOf(mux, 0)->SetInput(src);
  ItemOf(mux, 1)->SetInput(&a);
  delete src;
  EXPECT_EQ(a.Input(), nullptr);
  EXPECT_EQ(b.Input(), nullptr);
  EXPECT_EQ(ItemOf(mux, 0)->Input(), nullptr);
  EXPECT_EQ(ItemOf(mux, 1)->Input(), &a);
  // The message starts with the component's name, which is why a was named above.
  EXPECT_EQ(MessageOf([&] { a.Update(); }), "A: Input = nil!");

  // A consumer that goes first leaves no link behind.
  TTestSource other(nullptr);
  {
    TTestStep gone(nullptr);
    gone.SetInput(&other);
    EXPECT_EQ(other.ReferenceList()->GetCount(), 1);
  }
  EXPECT_EQ(other.ReferenceList()->GetCount(), 0);
  // The source must still update normally after its only consumer has gone.
  other.Update();
}

TEST(AnalysisLists, ConnectItemByItemAndShrinkFromTheEnd) {
  std::vector<int> deleted;
  TTestStepList sources(nullptr), steps(nullptr);
  sources.SetCount(4);
  steps.OnItemDelete = [&](TObject*, TKalComponent* Item) {
    // The handler reads the index from the item itself, so the event has to come while the item is
    // still alive.
    deleted.push_back(static_cast<TAnalysis*>(Item)->ListIndex());
  };
  steps.SetInputs(&sources);
  steps.ConnectInputs();
  ASSERT_EQ(steps.GetCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(steps.GetItems(i)->InternalGetInput(), sources.GetItems(i));
    EXPECT_EQ(steps.GetItems(i)->ListIndex(), i);
  }
  sources.SetCount(2);
  // Update runs only this list's own items: the sources are steps without an input and would raise
  // if they were updated too.
  steps.Update();  // the count changed: reconnect first
  EXPECT_EQ(steps.GetCount(), 2);
  // Going from four items to two deletes index 3 first, then 2.
  EXPECT_EQ(deleted, (std::vector<int>{3, 2}));

  // One input feeds every item.
  TTestSource src(nullptr);
  // The single input and the input list exclude each other: setting one clears the other, as
  // checked here and again below.
  steps.SetInput(&src);
  EXPECT_EQ(steps.Inputs(), nullptr);
  steps.SetCount(3);
  steps.ConnectInputs();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(steps.GetItems(i)->InternalGetInput(), &src);
  steps.SetInputs(&sources);
  EXPECT_EQ(steps.Input(), nullptr);
  EXPECT_EQ(src.ReferenceList()->GetCount(), 3);  // the items still name it; the list does not
}

TEST(AnalysisLists, DestroyedInputsAreForgotten) {
  TTestStepList steps(nullptr);
  auto* sources = new TTestStepList(nullptr);
  // The list has no items yet, so this tests the list's own hold on its inputs, apart from any
  // item links.
  steps.SetInputs(sources);
  delete sources;
  EXPECT_EQ(steps.Inputs(), nullptr);
  auto* src = new TTestSource(nullptr);
  steps.SetInput(src);
  delete src;
  EXPECT_EQ(steps.Input(), nullptr);
}

TEST(AnalysisLists, ItemsTakeTheListsSettingsAndReportThroughItsEvents) {
  TTestStepList steps(nullptr);
  steps.SetActive(false);
  steps.SetContinuous(false);
  steps.SetSuspendNotifyUpdate(true);
  // The settings are made before any item exists, so new items must take them from the list; the
  // setters further down must reach items that already exist.
  steps.SetCount(2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(steps.GetItems(i)->Active());
    EXPECT_FALSE(steps.GetItems(i)->Continuous());
    EXPECT_TRUE(steps.GetItems(i)->SuspendNotifyUpdate());
  }
  steps.SetActive(true);
  steps.SetContinuous(true);
  steps.SetSuspendNotifyUpdate(false);
  EXPECT_TRUE(steps.GetItems(1)->Active());
  EXPECT_TRUE(steps.GetItems(1)->Continuous());
  EXPECT_FALSE(steps.GetItems(1)->SuspendNotifyUpdate());

  std::vector<TObject*> after, notify, params;
  // The handlers belong to the list, but the sender they receive is the item that was updated.
  steps.OnAfterUpdate = [&](TObject* s) { after.push_back(s); };
  steps.OnNotifyUpdate = [&](TObject* s) { notify.push_back(s); };
  steps.OnParameterUpdate = [&](TObject* s) { params.push_back(s); };
  TTestSource src(nullptr);
  steps.SetInput(&src);
  steps.ConnectInputs();
  EXPECT_EQ(steps.Update(), pipeOK);
  const std::vector<TObject*> both = {steps.GetItems(0), steps.GetItems(1)};
  EXPECT_EQ(after, both);
  EXPECT_EQ(notify, both);
  steps.GetItems(1)->DoParameterUpdate();
  EXPECT_EQ(params, std::vector<TObject*>{steps.GetItems(1)});

  steps.Delete(0);
  steps.ReindexItems();
  // The former item 1 now sits at position 0, and its ListIndex must agree once ReindexItems has
  // run.
  EXPECT_EQ(steps.GetItems(0)->ListIndex(), 0);
}

TEST(AnalysisLists, EmptyListsAndFailingItems) {
  TTestStepList steps(nullptr);
  EXPECT_EQ(steps.Update(), pipeOK);
  EXPECT_EQ(steps.Pull(), pipeOK);
  // With no item that could ever report the end, the call must return instead of looping.
  EXPECT_EQ(steps.PullUntilEnd(), pipeOK);

  steps.SetName("Steps");
  steps.SetCount(3);
  // Items are named after the list plus their index, which the messages below rely on to tell
  // which item failed.
  EXPECT_EQ(steps.GetItems(1)->Name(), "Steps1");
  // The item that fails stops the pass; the items after it are not updated.
  EXPECT_EQ(MessageOf([&] { steps.Update(); }), "Steps0: Input = nil!");
  TTestSource src(nullptr);
  steps.GetItems(0)->SetInput(&src);
  EXPECT_EQ(MessageOf([&] { steps.Update(); }), "Steps1: Input = nil!");
  // One, not two: the first pass raised before InternalUpdate, where the counter rises, so the
  // missing input is detected ahead of the step's own work.
  EXPECT_EQ(steps.Step(0)->Updates, 1);
  EXPECT_EQ(steps.Step(2)->Updates, 0);

  // With three items the valid source indexes are 0 to 2, so 3 and -1 are the nearest values
  // outside.
  EXPECT_EQ(MessageOf([&] { steps.PropagateSettings(3); }), "not CheckRange(0,SrcIndex,Count-1)");
  EXPECT_EQ(MessageOf([&] { steps.PropagateSettings(-1); }), "not CheckRange(0,SrcIndex,Count-1)");
  steps.Step(2)->SetActive(false);
  // Copies the settings of item 2 to the other items, so its inactive state spreads to both.
  steps.PropagateSettings(2);
  EXPECT_FALSE(steps.GetItems(0)->Active());
  EXPECT_FALSE(steps.GetItems(1)->Active());
}

TEST(AnalysisLists, ChainsOfListsArePulledFromTheSource) {
  // Two sources of different lengths, a list of steps behind them and a second list behind
  // that: the chain is connected from its source end and pulled until one item ends.
  TSignalList readers(nullptr);
  readers.Add(new TTestSource(nullptr, 3));
  readers.Add(new TTestSource(nullptr, 5));
  TTestStepList first(nullptr), second(nullptr);
  first.SetInputs(&readers);
  second.SetInputs(&first);
  // Only the last list is driven; it has to connect and pull the lists before it.
  EXPECT_EQ(second.PullUntilEnd(), pipeEnd);
  ASSERT_EQ(second.GetCount(), 2);
  // The first reader gives three blocks and ends on the fourth pull, so this step does its work
  // three times and then only takes over the end state.
  EXPECT_EQ(second.Step(0)->Updates, 3);
  EXPECT_EQ(second.Step(0)->PipeState(), pipeEnd);
  // The pass in which the first chain ends still serves the second one: four blocks of four values
  // make 16, and the reader's fifth block is never asked for.
  EXPECT_EQ(second.Step(1)->Seen.size(), 16u);
  EXPECT_EQ(static_cast<TTestSource*>(readers.GetItems(1))->Updates, 4);
}

}  // namespace
}  // namespace kalvo::test
