// The pull-update-notify pipeline: input checks, events, pipe states, notification and the
// error chain.
#include <gtest/gtest.h>

#include <random>

#include "tests/numeric/KalvoTestUtil.h"
#include "tests/signal/tools/GraphFixtures.h"

namespace kalvo::test {
namespace {

using testing::MessageOf;

/// Connects Consumer's input item so that a notification updates Consumer.
void PushInto(TAnalysis& Consumer) {
  // The notifier keeps Consumer by reference, so it must not fire after Consumer is gone. Tests
  // therefore declare both ends of a connection in one scope.
  static_cast<TConnectorsCollection*>(Consumer.InternalGetInputs())
      ->SetNotifier([&Consumer](TKalConnectItem*) { Consumer.Update(); }, nullptr);
}

TEST(Pipeline, MissingInputsRaiseWithTheComponentsName) {
  TTestStep step(nullptr);
  step.SetName("Step");
  // The missing input is found before anything is computed, so the counter below stays at 0.
  EXPECT_EQ(MessageOf([&] { step.Update(); }), "Step: Input = nil!");
  EXPECT_EQ(step.Updates, 0);

  // The handler may connect the input at this moment.
  TTestSource src(nullptr);
  // This event runs ahead of the input check, so a source connected here satisfies the very Update
  // call that would otherwise raise.
  step.OnGetInput = [&](TObject* Sender) {
    EXPECT_EQ(Sender, &step);
    step.SetInput(&src);
  };
  EXPECT_EQ(step.Update(), pipeOK);
  EXPECT_EQ(step.Updates, 1);

  // With multiple inputs the message gives the zero-based index of the first item without a
  // source. Item 0 is connected while 1 and 2 are empty, so index 1 is reported.
  TTestStep mux(nullptr);
  mux.SetName("Mux");
  mux.SetMultipleInputs(true);
  mux.Inputs()->SetCount(3);
  static_cast<TSignalItem*>(mux.Inputs()->Items(0))->SetInput(&src);
  EXPECT_EQ(MessageOf([&] { mux.Update(); }), "Mux: Inputs[1] = nil!");

  // A component that does not use inputs runs without one.
  TSignal plain(nullptr);
  EXPECT_EQ(plain.Update(), pipeOK);
}

TEST(Pipeline, UpdateFiresItsEventsInOrder) {
  TTestSource src(nullptr);
  TTestStep step(nullptr);
  step.SetInput(&src);
  std::vector<std::string> log;
  step.OnGetInput = [&](TObject*) { log.push_back("GetInput"); };
  // The counter is read when the event fires: "Before0" and "After1" show that the computation
  // lies between the two events.
  step.OnBeforeUpdate = [&](TObject*) { log.push_back("Before" + std::to_string(step.Updates)); };
  step.OnAfterUpdate = [&](TObject*) { log.push_back("After" + std::to_string(step.Updates)); };
  step.OnNotifyUpdate = [&](TObject*) { log.push_back("Notify"); };
  step.OnDisplayUpdate = [&](TObject*) { log.push_back("Display"); };
  step.Update();
  EXPECT_EQ(log, (std::vector<std::string>{"GetInput", "Before0", "After1", "Notify"}));

  // The display event waits for an open editor.
  log.clear();
  step.SetEditorOpen(true);
  step.Update();
  // Display comes after the computation but ahead of Notify. The numbers go on from the first
  // update, hence Before1 and After2.
  EXPECT_EQ(log, (std::vector<std::string>{"GetInput", "Before1", "After2", "Display", "Notify"}));

  // The handler writes into the step's own log, so a single comparison shows that the step handles
  // the change before the event is raised.
  step.OnParameterUpdate = [&](TObject*) { step.Log.push_back("OnParameterUpdate"); };
  step.DoParameterUpdate();
  EXPECT_EQ(step.Log, (std::vector<std::string>{"ParametersChanged", "OnParameterUpdate"}));
}

TEST(Pipeline, NotificationOnlyForDeliveredResultsWhileNotSuspended) {
  // Delivery and notification have separate columns because suspending stops only the second: a
  // suspended pipeOK still marks the consumer's item ready but calls no handler.
  struct Case {
    TPipeState State;
    bool Suspend;
    bool Delivers;  // consumers marked ready
    bool Notifies;  // OnNotifyUpdate and connector items
  };
  const Case cases[] = {
      {pipeOK, false, true, true},      {pipeBuffer, false, true, true},   {pipeStream, false, false, false},
      {pipeEnd, false, false, false},   {pipeOK, true, true, false},       {pipeBuffer, true, true, false},
      {pipeStream, true, false, false}, {pipeEnd, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "state " << c.State << " suspend " << c.Suspend);
    // Each case builds new components, so ready marks and counters cannot carry over from the case
    // before.
    TTestSource src(nullptr);
    TTestStep producer(nullptr);
    producer.SetInput(&src);
    TTestStep consumer(nullptr);
    consumer.SetInput(&producer);
    int notified = 0, events = 0;
    // This notifier only counts. If it updated the consumer, that update would use up the data and
    // clear the ready mark checked below.
    static_cast<TConnectorsCollection*>(consumer.Inputs())->SetNotifier([&](TKalConnectItem*) { ++notified; }, nullptr);
    producer.OnNotifyUpdate = [&](TObject*) { ++events; };
    producer.SetSuspendNotifyUpdate(c.Suspend);
    producer.Script = {c.State};
    EXPECT_EQ(producer.Update(), c.State);
    EXPECT_EQ(producer.PipeState(), c.State);
    EXPECT_EQ(static_cast<TSignalItem*>(consumer.Inputs()->Items(0))->DataReady(), c.Delivers);
    EXPECT_EQ(notified, c.Notifies ? 1 : 0);
    EXPECT_EQ(events, c.Notifies ? 1 : 0);
  }
}

TEST(Pipeline, OwnUpdateConsumesTheInputsData) {
  TTestSource src(nullptr);
  TTestStep step(nullptr);
  step.SetInput(&src);
  // No notifier is set on the step, so this marks its item ready without running the step.
  src.Update();
  auto* item = static_cast<TSignalItem*>(step.Inputs()->Items(0));
  EXPECT_TRUE(item->DataReady());
  EXPECT_TRUE(step.InputsReady());
  // Computing uses up the block: the ready mark is cleared, and the same data does not count as
  // new a second time.
  step.Update();
  EXPECT_FALSE(item->DataReady());
  EXPECT_FALSE(step.InputsReady());
}

TEST(Pipeline, PushUpdatesConsumersThroughTheirItems) {
  TTestSource src(nullptr);
  TTestStep a(nullptr), b(nullptr);
  a.SetInput(&src);
  b.SetInput(&a);
  PushInto(a);
  PushInto(b);
  // One call runs the whole chain in nested calls: src notifies a's item, a updates and notifies
  // b's item, and b updates before src.Update returns. The source's first block of four samples
  // arrives at b unchanged.
  src.Update();
  EXPECT_EQ(a.Updates, 1);
  EXPECT_EQ(b.Updates, 1);
  EXPECT_EQ(b.Seen, (std::vector<TSample>{0, 1, 2, 3}));
}

TEST(Pipeline, ErrorsComeOutAsAChainOfNamesProducerFirst) {
  TTestSource src(nullptr);
  src.SetName("Reader");
  TTestStep analyzer(nullptr);
  analyzer.SetName("Analyzer");
  analyzer.SetInput(&src);
  PushInto(analyzer);
  analyzer.Fail = [] { RaiseKalvoError("boom"); };
  // The analyzer runs inside src.Update, so the error passes through both components on its way
  // out and each puts its name in front: "boom", then "Analyzer: boom", then "Reader: Analyzer:
  // boom".
  EXPECT_EQ(MessageOf([&] { src.Update(); }), "Reader: Analyzer: boom");

  // A failing step keeps the state stored before.
  analyzer.SetPipeState(pipeStream);
  EXPECT_THROW(analyzer.Update(), Exception);
  // pipeStream differs from the pipeOK of a normal update, so an overwritten state would show
  // here.
  EXPECT_EQ(analyzer.PipeState(), pipeStream);

  // Exceptions from outside the library pass unchanged.
  analyzer.Fail = [] { throw std::runtime_error("outside"); };
  // The handler for the library's Exception stands first, so a wrapped error is caught there and
  // reported as such, whatever base class Exception has.
  try {
    src.Update();
    FAIL() << "no exception";
  } catch (const Exception&) {
    FAIL() << "wrapped";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "outside");
  }
}

TEST(Pipeline, CombiningInputStates) {
  struct Case {
    std::vector<TPipeState> In;
    TPipeState Out;
  };
  // In these cases pipeEnd wins over the other states and pipeStream over pipeBuffer. pipeBuffer
  // results only when each input reports it: paired with pipeOK it gives pipeOK. No inputs at all
  // also give pipeOK.
  const Case cases[] = {
      {{}, pipeOK},
      {{pipeOK}, pipeOK},
      {{pipeBuffer, pipeBuffer}, pipeBuffer},
      {{pipeBuffer, pipeOK}, pipeOK},
      {{pipeBuffer, pipeStream}, pipeStream},
      {{pipeStream, pipeEnd}, pipeEnd},
      {{pipeOK, pipeEnd, pipeBuffer}, pipeEnd},
  };
  for (const Case& c : cases) EXPECT_EQ(TTestStep::CombineInputStates(c.In), c.Out);
}

TEST(Pipeline, SharedProducerComputesOncePerBlock) {
  TTestSource src(nullptr, 10);
  TTestStep a(nullptr), b(nullptr);
  a.SetInput(&src);
  b.SetInput(&src);
  // In each round a's pull runs the source, which marks the items of both steps ready. b's pull
  // then finds its block waiting and leaves the source alone, so the source's counter equals the
  // round, not twice the round.
  for (int round = 1; round <= 3; ++round) {
    EXPECT_EQ(a.Pull(), pipeOK);
    EXPECT_EQ(b.Pull(), pipeOK);
    EXPECT_EQ(src.Updates, round);
  }
  EXPECT_EQ(a.Seen, b.Seen);
  // Three rounds of four samples.
  EXPECT_EQ(a.Seen.size(), 12u);
}

TEST(Pipeline, InactiveAndNonContinuousPulls) {
  TTestSource src(nullptr);
  TTestStep step(nullptr);
  step.SetInput(&src);
  step.SetPipeState(pipeStream);
  step.SetActive(false);
  // An inactive step answers pipeOK, not its stored pipeStream, and neither computes nor pulls its
  // input.
  EXPECT_EQ(step.Pull(), pipeOK);
  EXPECT_EQ(step.Updates, 0);
  EXPECT_EQ(src.Updates, 0);
  EXPECT_EQ(step.PipeState(), pipeStream);  // left as it was
  EXPECT_EQ(step.Update(), pipeOK);         // a direct update still computes
  EXPECT_EQ(step.Updates, 1);

  // Not continuous: a pull is a plain update of what the input holds.
  step.SetActive(true);
  step.SetContinuous(false);
  step.Pull();
  EXPECT_EQ(step.Updates, 2);
  // The source has still not run once, so this pull did not go upstream.
  EXPECT_EQ(src.Updates, 0);
}

TEST(Pipeline, InputThatNeedsMoreInputLeavesTheConsumerWaiting) {
  TTestSource src(nullptr);
  TTestStep stage(nullptr), step(nullptr);
  stage.SetInput(&src);
  step.SetInput(&stage);
  stage.Script = {pipeStream};
  // The stage computes but delivers nothing, so the step skips its own computation and takes over
  // the pipeStream state. The stage's counter of 1 shows that the pull does not try again by
  // itself.
  EXPECT_EQ(step.Pull(), pipeStream);
  EXPECT_EQ(stage.Updates, 1);
  EXPECT_EQ(step.Updates, 0);
  EXPECT_EQ(step.PipeState(), pipeStream);
}

TEST(Pipeline, BufferedInputsAreDrainedWhileTheStepWantsMore) {
  // The source holds more output for its first 4 blocks; the step wants two more blocks before
  // it has a result, then delivers.
  TTestSource src(nullptr, 10);
  src.BufferedBlocks = 4;
  TTestStep step(nullptr);
  step.SetInput(&src);
  step.Script = {pipeStream, pipeStream, pipeOK};
  // The first two blocks leave the step at pipeStream while the source reports pipeBuffer, so the
  // pull goes round again. The third gives pipeOK and ends the loop. Only 3 of the 4 buffered
  // blocks are used, so the result becomes pipeBuffer.
  EXPECT_EQ(step.Pull(), pipeBuffer);  // delivered while the input still holds more
  EXPECT_EQ(step.Updates, 3);
  EXPECT_EQ(src.Updates, 3);
  EXPECT_EQ(step.Seen.size(), 12u);

  // The input stops reporting pipeBuffer: the loop ends with the step still waiting.
  TTestSource short_src(nullptr, 10);
  short_src.BufferedBlocks = 1;
  TTestStep waiting(nullptr);
  waiting.SetInput(&short_src);
  waiting.Script = {pipeStream, pipeStream, pipeStream};
  // Block one comes with pipeBuffer and leads to a second round; block two comes without it, so
  // the loop stops after two updates and the third script entry is not used.
  EXPECT_EQ(waiting.Pull(), pipeStream);
  EXPECT_EQ(waiting.Updates, 2);
  EXPECT_EQ(short_src.Updates, 2);
}

TEST(Pipeline, PullUntilEndRunsABatchWithNotificationSuspended) {
  TTestSource src(nullptr, 5);
  TTestStep step(nullptr);
  step.SetInput(&src);
  int notified = 0;
  step.OnNotifyUpdate = [&](TObject*) { ++notified; };
  // Five blocks of four samples give 20 values, 0 to 19. The step does not compute for the sixth
  // source update, which only reports the end.
  EXPECT_EQ(step.PullUntilEnd(), pipeEnd);
  EXPECT_EQ(step.Updates, 5);
  EXPECT_EQ(src.Updates, 6);  // the last pull finds the end
  EXPECT_EQ(step.Seen.size(), 20u);
  EXPECT_EQ(step.Seen.back(), 19);
  EXPECT_EQ(notified, 0);
  EXPECT_FALSE(step.SuspendNotifyUpdate());

  // A failing run leaves the flag set.
  TTestSource again(nullptr, 5);
  TTestStep failing(nullptr);
  failing.SetInput(&again);
  failing.Fail = [&] {
    if (failing.Updates == 2) RaiseKalvoError("bad block");
  };
  EXPECT_THROW(failing.PullUntilEnd(), Exception);
  // While the flag is set, updates still deliver data but notify nobody, so a caller that goes on
  // after the exception has to clear it first.
  EXPECT_TRUE(failing.SuspendNotifyUpdate());
}

TEST(Pipeline, AssignRefusesAnotherInputShape) {
  TTestStep single(nullptr), multi(nullptr);
  multi.SetMultipleInputs(true);
  // Only multi has multiple inputs switched on, so the two shapes differ and Assign raises. The
  // next pair agrees in shape, and the inactive setting is copied.
  EXPECT_EQ(MessageOf([&] { single.Assign(&multi); }), "MultiChannel <> TAnalysis(Source).MultiChannel!");
  TTestStep other(nullptr);
  other.SetActive(false);
  single.Assign(&other);
  EXPECT_FALSE(single.Active());
}

TEST(Pipeline, SetInputsCopiesEveryItemsSource) {
  TTestSource a(nullptr), b(nullptr);
  TTestStep from(nullptr), to(nullptr);
  from.Inputs()->SetCount(2);
  static_cast<TSignalItem*>(from.Inputs()->Items(0))->SetInput(&a);
  static_cast<TSignalItem*>(from.Inputs()->Items(1))->SetInput(&b);
  // The target's collection takes on the count of two, and its items point to the same source
  // objects, not to copies of them.
  to.SetInputs(from.Inputs());
  ASSERT_EQ(to.Inputs()->Count(), 2);
  EXPECT_EQ(to.Input(), &a);
  EXPECT_EQ(static_cast<TSignalItem*>(to.Inputs()->Items(1))->GetInput(), &b);
}

}  // namespace
}  // namespace kalvo::test
