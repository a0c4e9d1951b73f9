// Components for the tests of the processing graph: a source that ends after a number of blocks,
// a step whose results are scripted, and helpers to save, load and damage component streams.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "signal/SignalTools.h"
#include "tests/numeric/KalComponentFixtures.h"

namespace kalvo::test {

/// A source of Blocks blocks of Size values each; block b holds b·Size, b·Size + 1, ... It may be
/// told to report pipeBuffer (more output held) for its first BufferedBlocks blocks.
class TTestSource : public TSignal {
  KALVO_CLASS(TTestSource, TSignal)
  explicit TTestSource(TComponent* AOwner, int Blocks = 3, int Size = 4)
      : TSignal(AOwner), FBlocks(Blocks), FSize(Size) {
    SetLength(0);
  }

  TPipeState InternalUpdate() override {
    ++Updates;
    if (Block >= FBlocks) return pipeEnd;
    Data()->Size(FSize);
    for (int i = 0; i < FSize; ++i) Data()->Values()[i] = static_cast<TSample>(Block * FSize + i);
    ++Block;
    return Block <= BufferedBlocks ? pipeBuffer : pipeOK;
  }

  int Block = 0;
  int Updates = 0;
  int BufferedBlocks = 0;

private:
  int FBlocks;
  int FSize;
};

/// A step that needs an input, copies its data and returns the scripted states in turn (then
/// pipeOK); Fail makes its step raise.
class TTestStep : public TSignal {
  KALVO_CLASS(TTestStep, TSignal)
  explicit TTestStep(TComponent* AOwner) : TSignal(AOwner) { SetUsesInputs(true); }

  TPipeState InternalUpdate() override {
    ++Updates;
    if (Fail) Fail();
    if (TSignal* in = Input()) {
      Data()->Copy(*in->Data());
      Seen.insert(Seen.end(), in->Data()->Values(), in->Data()->Values() + in->Data()->Length());
    }
    if (Script.empty()) return pipeOK;
    const TPipeState s = Script.front();
    Script.erase(Script.begin());
    return s;
  }
  void ParametersChanged() override { Log.push_back("ParametersChanged"); }

  using TAnalysis::CombineInputStates;
  using TAnalysis::SetMultipleInputs;

  int Updates = 0;
  std::vector<TPipeState> Script;
  std::vector<TSample> Seen;
  std::vector<std::string> Log;
  std::function<void()> Fail;
};

/// A list of test steps.
class TTestStepList : public TSignalList {
  KALVO_CLASS(TTestStepList, TSignalList)
  explicit TTestStepList(TComponent* AOwner) : TSignalList(AOwner) {}
  TKalComponent* CreateItem() override { return new TTestStep(nullptr); }
  TTestStep* Step(int i) const { return static_cast<TTestStep*>(Items(i)); }
};

/// Every truncation of a saved stream and some hundred random byte changes: each damaged load
/// raises a library exception and leaves the target's own stream as it was. Each target is
/// compared with its own stream: values that Prepare sizes but never writes differ between objects.
template <class T> void ExpectDamageIsRejected(T& Source, const std::function<void(T&)>& Prepare) {
  const auto full = Save(Source);
  T target(nullptr);
  Prepare(target);
  const auto before = Save(target);
  for (size_t len = 0; len < full.size(); ++len) {
    const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(len));
    EXPECT_THROW(Load(target, cut), Exception) << "length " << len;
    ASSERT_EQ(Save(target), before) << "length " << len;
  }
  std::mt19937 rng(7);
  std::uniform_int_distribution<size_t> pos(0, full.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 500; ++round) {
    auto data = full;
    for (int k = 0; k <= round % 3; ++k) data[pos(rng)] = static_cast<uint8_t>(byte(rng));
    T other(nullptr);
    Prepare(other);
    const auto unchanged = Save(other);
    try {
      Load(other, data);
    } catch (const Exception&) {
      ASSERT_EQ(Save(other), unchanged) << "round " << round;
    }
  }
}

}  // namespace kalvo::test
