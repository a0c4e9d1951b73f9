// Circular sample buffer: read and write positions over a caller-owned vector of BufferSize
// samples. The write position is (ReadIndex + Count) mod BufferSize.
#pragma once

#include <cstdint>

#include "numeric/Kalvo.h"

namespace kalvo {

/// Positions and flags of a circular buffer; the samples live in the caller's TVec.
struct TCircularBufferState {
  /// Position of the oldest unread sample.
  int32_t ReadIndex = 0;
  int32_t BufferSize = 0;
  /// Samples held.
  int32_t Count = 0;
  /// A write overtook unread data.
  uint8_t Overrun = 0;
  /// A read ran past the written data.
  uint8_t Underrun = 0;
  /// By how much a growing buffer enlarges itself (1..10).
  TSample GrowthFactor = 0;
};

/// Empty state of Size samples; GrowthFactor clamped to 1..10 (NaN gives 1).
void CircularBufferInit(int32_t Size, TCircularBufferState& State, TSample GrowthFactor = 1);
/// Clears ReadIndex, Count and the flags.
void CircularBufferReset(TCircularBufferState& State);
int32_t CircularBufferCount(const TCircularBufferState& State);
/// New capacity: the unread samples move to the start (the newest are dropped when they do not
/// fit), new places are zero.
void CircularBufferResize(int32_t NewSize, TCircularBufferState& State, TVec& Buffer);
/// Drops SamplesToSkip samples from the read side.
void CircularBufferSkip(int32_t SamplesToSkip, TCircularBufferState& State);
/// Appends Src; Grow enlarges a buffer that cannot hold it, else the oldest data is overwritten.
void CircularBufferWrite(TVec& Buffer, const TVec& Src, TCircularBufferState& State, bool Grow);
/// Copies Dst.Length samples from the read position without moving it; Consume of them count
/// as read.
void CircularBufferCopy(const TVec& Buffer, TVec& Dst, TCircularBufferState& State, int32_t Consume);
/// Copies Dst.Length samples and advances by Count (-1: Dst.Length; limited to 1..Dst.Length),
/// so a smaller Count gives overlapping frames. Returns the number of wraps of the read position.
int32_t CircularBufferRead(const TVec& Buffer, TVec& Dst, TCircularBufferState& State, int32_t Count = -1);
/// Copies the newest Dst.Length samples without consuming them.
void CircularBufferReadNewest(const TVec& Buffer, TVec& Dst, TCircularBufferState& State);

}  // namespace kalvo
