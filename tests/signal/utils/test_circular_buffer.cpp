// Circular sample buffer: positions, wrapping, overrun and underrun, growth and resizing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "signal/SignalUtils.h"
#include "tests/numeric/KalvoTestUtil.h"

namespace kalvo {
namespace {

using testing::MessageOf;

// Consecutive integers make a sample's value tell its place in the stream. They are small enough
// to be exact in single precision, so the tests can compare with equality.
void Ramp(TVec& V, int32_t N, TSample First) {
  V.Size(N, false);
  V.Ramp(First, 1);
}

void ExpectValues(const TVec& V, const std::vector<TSample>& Want) {
  // A wrong length ends this helper at once, which keeps the loop from reading past V; the calling
  // test goes on.
  ASSERT_EQ(V.Length(), static_cast<int32_t>(Want.size()));
  for (size_t i = 0; i < Want.size(); ++i) EXPECT_EQ(V.Values()[i], Want[i]) << "at " << i;
}

TEST(CircularBuffer, InitClampsTheGrowthFactor) {
  TCircularBufferState s;
  const struct {
    TSample Given, Kept;
  } cases[] = {{20, 10}, {0.5f, 1}, {3.5f, 3.5f}, {std::nanf(""), 1}, {-4, 1}};
  for (const auto& c : cases) {
    // The kept factor lies in 1 to 10: 20 becomes 10, 0.5 and -4 become 1, and 3.5 stays. NaN also
    // ends as 1, although it compares false with both bounds.
    CircularBufferInit(8, s, c.Given);
    EXPECT_EQ(s.GrowthFactor, c.Kept) << c.Given;
  }
  EXPECT_EQ(s.BufferSize, 8);
  EXPECT_EQ(MessageOf([&] { CircularBufferInit(-1, s); }), "CircularBufferInit: Size < 0");
}

TEST(CircularBuffer, WritesWrapAndReadsAdvance) {
  TCircularBufferState s;
  CircularBufferInit(8, s);
  TVec buf, src, dst;
  buf.Size(8, false);
  Ramp(src, 6, 1);
  CircularBufferWrite(buf, src, s, false);
  dst.Size(4, false);
  EXPECT_EQ(CircularBufferRead(buf, dst, s), 0);
  ExpectValues(dst, {1, 2, 3, 4});
  EXPECT_EQ(s.ReadIndex, 4);
  // Six samples written less four read leave two; the five written next bring the count to 7.
  EXPECT_EQ(s.Count, 2);
  // 5 more wrap around the end: positions 6, 7, 0, 1, 2.
  Ramp(src, 5, 7);
  CircularBufferWrite(buf, src, s, false);
  EXPECT_FALSE(s.Overrun);
  ExpectValues(buf, {9, 10, 11, 4, 5, 6, 7, 8});
  EXPECT_EQ(CircularBufferCount(s), 7);
  // Overlapping frames: hop of 2 over frames of 4; the second read wraps once.
  EXPECT_EQ(CircularBufferRead(buf, dst, s, 2), 0);
  ExpectValues(dst, {5, 6, 7, 8});
  // The frame starts at position 6 and takes positions 6, 7, 0 and 1. The hop of 2 then moves the
  // read index from 6 to 8, which wraps to 0, and the return value reports the wrap.
  EXPECT_EQ(CircularBufferRead(buf, dst, s, 2), 1);
  ExpectValues(dst, {7, 8, 9, 10});
  EXPECT_EQ(s.ReadIndex, 0);
  EXPECT_EQ(s.Count, 3);
  EXPECT_FALSE(s.Underrun);
  // Count 0 still advances by one; a frame longer than what is held underruns.
  EXPECT_EQ(CircularBufferRead(buf, dst, s, 0), 0);
  EXPECT_EQ(s.ReadIndex, 1);
  EXPECT_EQ(s.Count, 2);
  // Three samples were held for a frame of four, which sets the flag, yet the read index and the
  // count still move by one.
  EXPECT_TRUE(s.Underrun);
}

TEST(CircularBuffer, NewestSamplesAreReadWithoutConsuming) {
  TCircularBufferState s;
  CircularBufferInit(8, s);
  TVec buf, src, dst;
  Ramp(src, 11, 1);
  CircularBufferWrite(buf, src, s, true);  // grows to 11
  EXPECT_EQ(s.BufferSize, 11);
  // Skipping 9 of the 11 leaves two unread, so the five written next make the count 7.
  CircularBufferSkip(9, s);
  Ramp(src, 5, 12);  // 12..16 wrap to positions 0..4 of the 11
  CircularBufferWrite(buf, src, s, false);
  dst.Size(3, false);
  CircularBufferReadNewest(buf, dst, s);
  ExpectValues(dst, {14, 15, 16});
  // The read index and the count are as they were before the read, so a reader of the newest
  // samples does not disturb one that consumes in order.
  EXPECT_EQ(s.ReadIndex, 9);
  EXPECT_EQ(s.Count, 7);
  EXPECT_EQ(MessageOf([&] { CircularBufferSkip(-1, s); }), "SamplesToSkip < 0");
}

TEST(CircularBuffer, OverrunKeepsTheNewestSamples) {
  TCircularBufferState s;
  CircularBufferInit(8, s);
  TVec buf, src;
  buf.Size(8, false);
  Ramp(src, 10, 1);
  CircularBufferWrite(buf, src, s, false);
  // Ten samples do not fit into eight places, so the oldest two are lost and the count stops at
  // the buffer size.
  ExpectValues(buf, {3, 4, 5, 6, 7, 8, 9, 10});
  EXPECT_TRUE(s.Overrun);
  EXPECT_EQ(s.Count, 8);
  // A write past unread data overruns too.
  CircularBufferReset(s);
  Ramp(src, 6, 1);
  CircularBufferWrite(buf, src, s, false);
  EXPECT_FALSE(s.Overrun);
  Ramp(src, 3, 7);
  CircularBufferWrite(buf, src, s, false);
  // Six unread and three new samples make nine, one more than the buffer holds.
  EXPECT_TRUE(s.Overrun);
  EXPECT_EQ(s.Count, 8);
}

TEST(CircularBuffer, GrowthAndResizeKeepTheUnreadOrder) {
  TCircularBufferState s;
  CircularBufferInit(4, s, 2);
  TVec buf, src, dst;
  Ramp(src, 3, 1);
  CircularBufferWrite(buf, src, s, true);
  CircularBufferSkip(2, s);
  Ramp(src, 4, 4);  // 1 + 4 held: grows to ceil(5·2) = 10, unread first
  CircularBufferWrite(buf, src, s, true);
  EXPECT_EQ(s.BufferSize, 10);
  EXPECT_EQ(buf.Length(), 10);
  // Growing lays the unread samples out again from position 0, so a read index kept from before
  // the write would no longer be valid.
  EXPECT_EQ(s.ReadIndex, 0);
  dst.Size(5, false);
  CircularBufferCopy(buf, dst, s, 0);
  ExpectValues(dst, {3, 4, 5, 6, 7});
  // Shrinking below the count keeps the oldest and flags an underrun; complex data follow.
  CircularBufferResize(3, s, buf);
  EXPECT_EQ(s.Count, 3);
  EXPECT_TRUE(s.Underrun);
  // The sample 3 is still there, which also shows that the copy above consumed nothing.
  ExpectValues(buf, {3, 4, 5});
  src.SetIt({TCplx{1, -1}});
  CircularBufferWrite(buf, src, s, true);
  EXPECT_TRUE(buf.Complex());
  EXPECT_EQ(buf.Length(), s.BufferSize);
}

TEST(CircularBuffer, CopyChecksSizes) {
  TCircularBufferState s;
  CircularBufferInit(4, s);
  TVec buf, dst;
  buf.Size(4, false);
  dst.Size(5, false);
  EXPECT_EQ(MessageOf([&] { CircularBufferCopy(buf, dst, s, 0); }), "Dst.Length > State.BufferSize");
  buf.Size(3, false);
  // Two elements fit into the buffer size of 4, so the first check passes and the one on the
  // buffer's own length is reached.
  dst.Size(2, false);
  EXPECT_EQ(MessageOf([&] { CircularBufferCopy(buf, dst, s, 0); }), "Buffer.Length <> BufferSize");
}

}  // namespace
}  // namespace kalvo
