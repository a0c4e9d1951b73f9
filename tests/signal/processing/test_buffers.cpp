// Signal buffers: streaming with overlap and stride, scrolling, storing, and the block-length
// multiplying and dividing buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "signal/SignalProcessing.h"
#include "tests/numeric/KalvoTestUtil.h"
#include "tests/signal/tools/GraphFixtures.h"

namespace kalvo::test {
namespace {

using testing::MessageOf;

/// Data holds the consecutive ramp values First, First + 1, ...
void ExpectRamp(const TSignal& s, int First, int Len) {
  // ASSERT leaves only this helper, so on a wrong length no values are read past the end, but the
  // calling test carries on.
  ASSERT_EQ(s.Length(), Len);
  for (int i = 0; i < Len; ++i) ASSERT_EQ(s.Data()->Values()[i], First + i) << "at " << i;
}

/// One push step: the source makes its next block, the consumer updates on it.
void Feed(TSignal& Src, TSignal& Dst) {
  // The source has to go first: the consumer works on the block the source currently holds. Tests
  // that call Pull instead leave this step to the pipe.
  Src.Update();
  Dst.Update();
}

// pipeBuffer counts as well, since a frame taken from samples already held is as real as one from
// a fresh input; testing for pipeOK alone would miss frames when one input yields several.
bool Delivered(TPipeState s) { return s == pipeOK || s == pipeBuffer; }

TEST(SignalBuffer, FramesLikeWelchWithHalfOverlap) {
  TTestSource src(nullptr, 10, 512);
  TSignalBuffer buf(nullptr);
  buf.SetName("Buffer");
  buf.SetInput(&src);
  buf.SetLength(1024);
  buf.SetOverlapping(50);
  EXPECT_EQ(buf.Stride(), 512);
  // The first 512 samples cannot fill a frame of 1024, so this pull only reports pipeStream. The
  // second block completes the frame, and the third supplies the 512 new samples of the next one,
  // hence three source blocks for two frames.
  EXPECT_EQ(buf.Pull(), pipeStream);
  EXPECT_EQ(buf.Pull(), pipeOK);
  ExpectRamp(buf, 0, 1024);
  EXPECT_EQ(buf.Pull(), pipeOK);
  ExpectRamp(buf, 512, 1024);
  EXPECT_EQ(src.Block, 3);
}

// Overlapping (percent) and StrideLength (samples) are the settings; Stride is the hop expected
// from them, e.g. length 100 with 75 % overlap gives 25.
struct StreamCase {
  int Length, Block, Blocks;
  float Overlapping;
  int StrideLength;
  int Stride;
};

TEST(SignalBuffer, StreamsEveryFrameOnceInOrder) {
  const StreamCase cases[] = {
      {100, 30, 40, 0, 0, 100},    // adjacent blocks from shorter inputs
      {100, 350, 4, 75, 0, 25},    // several frames out of each long input (pipeBuffer)
      {64, 64, 10, 0, 16, 16},     // stride from StrideLength
      {1000, 700, 20, 0, 3000, 3000},  // gaps longer than an input: skipped across inputs
      {50, 400, 6, 0, 120, 120},   // gaps shorter than an input
      {10, 7, 30, 150, 0, 1},      // 100 % overlap: the hop is at least 1
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Length " << c.Length << " block " << c.Block << " stride " << c.Stride);
    TTestSource src(nullptr, c.Blocks, c.Block);
    TSignalBuffer buf(nullptr);
    buf.SetInput(&src);
    buf.SetLength(c.Length);
    buf.SetOverlapping(c.Overlapping);
    // A StrideLength of 0 must leave the overlap set just before in force: the second case still
    // expects a hop of 25 after this call.
    buf.SetStrideLength(c.StrideLength);
    ASSERT_EQ(buf.Stride(), c.Stride);
    int frames = 0;
    bool sawStream = false;
    // The bound keeps a source that never reaches pipeEnd from hanging the test.
    for (int pulls = 0; pulls < 10000; ++pulls) {
      const TPipeState s = buf.Pull();
      if (s == pipeEnd) break;
      if (s == pipeStream) sawStream = true;
      if (!Delivered(s)) continue;
      // Frame k must start at sample k * Stride, so a lost, repeated or misplaced frame shows up
      // at once.
      ExpectRamp(buf, frames * c.Stride, c.Length);
      ++frames;
    }
    // Only whole frames count, and the integer division drops an incomplete last one: 4 blocks of
    // 350 are 1400 samples, giving (1400 - 100) / 25 + 1 = 53 frames.
    const int total = c.Blocks * c.Block;
    EXPECT_EQ(frames, (total - c.Length) / c.Stride + 1);
    if (c.Stride > c.Length) EXPECT_TRUE(sawStream);
  }
}

// A value of -1 marks the hop setting that is not in use. An overlap above 100 is clamped, and NaN
// or a negative stride turns its setting off; with both off the hop is the whole length, here 100.
TEST(SignalBuffer, HopSettersExcludeEachOther) {
  TSignalBuffer buf(nullptr);
  buf.SetLength(100);
  buf.SetOverlapping(25);
  EXPECT_EQ(buf.StrideLength(), -1);
  EXPECT_EQ(buf.Stride(), 75);
  buf.SetStrideLength(10);
  EXPECT_EQ(buf.Overlapping(), -1);
  EXPECT_EQ(buf.Stride(), 10);
  buf.SetOverlapping(150);
  EXPECT_EQ(buf.Overlapping(), 100);
  EXPECT_EQ(buf.Stride(), 1);
  buf.SetOverlapping(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(buf.Overlapping(), -1);
  buf.SetStrideLength(-7);
  EXPECT_EQ(buf.StrideLength(), -1);
  EXPECT_EQ(buf.Stride(), 100);
  buf.SetBufferSizeLimit(-3);
  EXPECT_EQ(buf.BufferSizeLimit(), 0);
  buf.SetBufferSizeLimit(1 << 30);
  EXPECT_EQ(buf.BufferSizeLimit(), 536870911);
}

TEST(SignalBuffer, ScrollingShowsTheNewestSamples) {
  TTestSource src(nullptr, 10, 3);
  TSignalBuffer buf(nullptr);
  buf.SetInput(&src);
  buf.SetBufferType(bftScrolling);
  buf.SetLength(8);
  for (int u = 1; u <= 6; ++u) {
    Feed(src, buf);
    ASSERT_EQ(buf.PipeState(), pipeOK);
    ASSERT_EQ(buf.Length(), 8);
    for (int j = 0; j < 8; ++j) {
      // After update u the newest sample is 3u - 1 and sits at the end. Update 1 gives -5 at j =
      // 0, before the stream began, so zeros are expected until the third update has filled all 8
      // places.
      const int sample = 3 * u - 8 + j;
      EXPECT_EQ(buf.Data()->Values()[j], sample >= 0 ? sample : 0) << "update " << u << " at " << j;
    }
  }
}

TEST(SignalBuffer, StoringKeepsEverythingUpToItsLimit) {
  TTestSource src(nullptr, 10, 100);
  TSignalBuffer buf(nullptr);
  // The name is needed because the error message checked below begins with it.
  buf.SetName("Buffer");
  buf.SetInput(&src);
  buf.SetBufferType(bftStoring);
  buf.SetBufferSizeLimit(250);
  Feed(src, buf);
  ExpectRamp(buf, 0, 100);
  Feed(src, buf);
  ExpectRamp(buf, 0, 200);
  // Capacity 300 (grown by 1.5) reached the limit: the next block is refused, nothing is lost.
  EXPECT_EQ(MessageOf([&] { Feed(src, buf); }), "Buffer: BufferSizeLimit exceeded!");
  ExpectRamp(buf, 0, 200);
  buf.Reset();
  EXPECT_EQ(buf.BufferedCount(), 0);
}

// The output grows by one input block up to Factor blocks, then drops the oldest: at b = 4 it
// holds samples 200 to 499. A Factor below 1 becomes 1.
TEST(SignalIncBuffer, GrowsThenScrolls) {
  TTestSource src(nullptr, 10, 100);
  TSignalIncBuffer inc(nullptr);
  inc.SetInput(&src);
  inc.SetFactor(3);
  const int lengths[] = {100, 200, 300, 300, 300};
  for (int b = 0; b < 5; ++b) {
    Feed(src, inc);
    ExpectRamp(inc, std::max(0, b - 2) * 100, lengths[b]);
  }
  inc.SetFactor(0);
  EXPECT_EQ(inc.Factor(), 1);
}

TEST(SignalDecBuffer, CutsEachInputIntoFactorPulls) {
  TTestSource src(nullptr, 2, 1002);
  TSignalDecBuffer dec(nullptr);
  dec.SetInput(&src);
  dec.SetFactor(4);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(dec.Pull(), pipeOK);
    // Each output has 1002 / 4 = 250 samples and the 2 left over are dropped, so pull k = 4 starts
    // at 1002, not 1000. A new source block is fetched only on every fourth pull.
    ExpectRamp(dec, (k / 4) * 1002 + (k % 4) * 250, 250);
    EXPECT_EQ(src.Block, k / 4 + 1);
  }
  // An input shorter than Factor gives empty outputs.
  TTestSource tiny(nullptr, 1, 3);
  dec.SetInput(&tiny);
  Feed(tiny, dec);
  EXPECT_EQ(dec.Length(), 0);
}

TEST(SignalDecBuffer, APullWithoutANewInputBlockKeepsItsPlace) {
  // The buffer before it needs two source blocks per frame, so every other fetch brings nothing:
  // the sub-blocks still come out once each, in time order.
  TTestSource src(nullptr, 20, 512);
  TSignalBuffer buf(nullptr);
  buf.SetInput(&src);
  buf.SetLength(1024);
  TSignalDecBuffer dec(nullptr);
  dec.SetInput(&buf);
  dec.SetFactor(2);
  int next = 0;
  // The pulls repeat in threes: one that brings nothing, then the two halves of a frame. Twelve
  // pulls therefore deliver 8 sub-blocks.
  for (int k = 0; k < 12; ++k) {
    if (!Delivered(dec.Pull())) continue;
    ExpectRamp(dec, next, 512);
    next += 512;
  }
  EXPECT_EQ(next, 8 * 512);
}

TEST(SignalStoreBuffer, KeepsTheNewestWithinItsBound) {
  TTestSource src(nullptr, 10, 200);
  TSignalStoreBuffer store(nullptr);
  store.SetInput(&src);
  store.SetMaxBufferLength(500);
  const int lengths[] = {200, 400, 500, 500, 500};
  for (int b = 0; b < 5; ++b) {
    Feed(src, store);
    // The start is the samples fed so far minus those kept: at b = 2, 600 - 500 = 100, so the
    // oldest 100 are gone.
    ExpectRamp(store, (b + 1) * 200 - lengths[b], lengths[b]);
    EXPECT_GE(store.ActualBufferSize(), store.Length());
  }
  // Consumers cannot re-range the stored view.
  EXPECT_EQ(MessageOf([&] { store.Data()->SetSubRange(0, 10); }), "Subrange is blocked!");

  // One input longer than the bound: its last MaxBufferLength samples.
  TTestSource big(nullptr, 1, 700);
  store.SetInput(&big);
  Feed(big, store);
  ExpectRamp(store, 200, 500);
}

TEST(SignalStoreBuffer, AppendsUnboundedAndAdjustsItsLength) {
  TTestSource src(nullptr, 10, 30);
  TSignalStoreBuffer store(nullptr);
  store.SetInput(&src);
  Feed(src, store);
  ExpectRamp(store, 0, 30);
  EXPECT_EQ(store.ActualBufferSize(), 64);
  // The second append, 60 samples, still fits the 64 allocated; the third needs 90 and
  // reallocates; the fourth, 120, fits in 135.
  for (int b = 1; b < 4; ++b) Feed(src, store);
  ExpectRamp(store, 0, 120);
  EXPECT_EQ(store.ActualBufferSize(), 135);  // Trunc(90 · 1.5) on the third append

  // AdjustLength works at the old end: a negative count removes the oldest samples, a positive one
  // puts zeros in front, so index 5 then holds sample 20. Removing more than is stored leaves an
  // empty buffer.
  store.AdjustLength(-20);
  ExpectRamp(store, 20, 100);
  store.AdjustLength(5);
  ASSERT_EQ(store.Length(), 105);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(store.Data()->Values()[i], 0);
  for (int i = 5; i < 105; ++i) ASSERT_EQ(store.Data()->Values()[i], 15 + i);
  store.AdjustLength(-1000);
  EXPECT_EQ(store.Length(), 0);

  store.SetIncrementStep(0.5f);
  EXPECT_EQ(store.IncrementStep(), 1);
  store.SetIncrementStep(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(store.IncrementStep(), 1);
  store.Reset();
  EXPECT_EQ(store.Length(), 0);
  EXPECT_EQ(store.ActualBufferSize(), 0);
}

TEST(SignalBufferLists, CreateTheirItemClassAndAreRegistered) {
  TSignalBufferList a(nullptr);
  TSignalIncBufferList b(nullptr);
  TSignalDecBufferList c(nullptr);
  TSignalStoreBufferList d(nullptr);
  a.SetCount(1);
  b.SetCount(1);
  c.SetCount(1);
  d.SetCount(1);
  // The cast gives null if a list creates items of some other class than its own.
  EXPECT_NE(dynamic_cast<TSignalBuffer*>(a.GetItems(0)), nullptr);
  EXPECT_NE(dynamic_cast<TSignalIncBuffer*>(b.GetItems(0)), nullptr);
  EXPECT_NE(dynamic_cast<TSignalDecBuffer*>(c.GetItems(0)), nullptr);
  EXPECT_NE(dynamic_cast<TSignalStoreBuffer*>(d.GetItems(0)), nullptr);
  for (const char* name : {"TSignalBuffer", "TSignalStoreBuffer", "TSignalIncBufferList", "TSignalDecBuffer"})
    EXPECT_NE(GetClass(name), nullptr) << name;
}

}  // namespace
}  // namespace kalvo::test
