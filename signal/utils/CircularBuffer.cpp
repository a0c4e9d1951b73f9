// Circular sample buffer.
#include "signal/utils/CircularBuffer.h"

#include <algorithm>
#include <cmath>

namespace kalvo {

namespace {

// Keeps a ring of samples in a vector, with its positions and fill level in a separate state. The
// write position is not stored but derived as ReadIndex + Count modulo BufferSize, so changing
// either one also moves the next write. Initialising sets only the state; a write fits the vector
// to it, while a read demands a matching length.
int32_t WritePosition(const TCircularBufferState& State) {
  if (State.BufferSize <= 0) return -1;
  return static_cast<int32_t>((int64_t{State.ReadIndex} + State.Count) % State.BufferSize);
}

// The buffer vector as the state describes it, with the data's complexity: a vector of another
// length or complexity would be written past its end.
void FitBuffer(TVec& Buffer, const TCircularBufferState& State, bool Complex) {
  if (Buffer.Complex() != Complex) {
    Buffer.Size(State.BufferSize, Complex);
    Buffer.SetZero();
  } else if (Buffer.Length() != State.BufferSize) {
    Buffer.Resize(State.BufferSize, true);
  }
}

// Copies Len samples of Src from SrcIndex into Buffer at Pos, wrapping past the end.
void CopyIn(TVec& Buffer, const TVec& Src, int32_t SrcIndex, int32_t Pos, int32_t Len) {
  // Len must not exceed the buffer length, as only one wrap is made: 5 samples at Pos 6 of 8 go to
  // places 6..7 and 0..2.
  const int32_t first = std::min(Len, Buffer.Length() - Pos);
  Buffer.Copy(Src, SrcIndex, Pos, first);
  if (Len > first) Buffer.Copy(Src, SrcIndex + first, 0, Len - first);
}

}  // namespace

void CircularBufferInit(int32_t Size, TCircularBufferState& State, TSample GrowthFactor) {
  if (Size < 0) RaiseKalvoError("CircularBufferInit: Size < 0");
  State.ReadIndex = 0;
  State.Count = 0;
  State.Overrun = 0;
  State.Underrun = 0;
  State.BufferSize = Size;
  // NaN is tested first because std::clamp would pass it through. A factor of at least 1 keeps a
  // grown buffer large enough for its data.
  State.GrowthFactor = std::isnan(GrowthFactor) ? 1.0f : std::clamp(GrowthFactor, 1.0f, 10.0f);
}

void CircularBufferReset(TCircularBufferState& State) {
  State.ReadIndex = 0;
  State.Count = 0;
  State.Overrun = 0;
  State.Underrun = 0;
}

int32_t CircularBufferCount(const TCircularBufferState& State) { return State.Count; }

void CircularBufferResize(int32_t NewSize, TCircularBufferState& State, TVec& Buffer) {
  if (NewSize < 0) RaiseKalvoError("CircularBufferResize: NewSize < 0");
  if (NewSize == State.BufferSize) return;
  FitBuffer(Buffer, State, Buffer.Complex());
  // Brings the oldest unread sample to place 0, so the resize below cuts or extends behind the
  // data. With size 8, ReadIndex 6 and Count 5, places 6, 7, 0, 1, 2 become 0..4.
  if (State.BufferSize > 0) Buffer.Rotate(-State.ReadIndex);
  const int32_t oldCount = State.Count;
  State.ReadIndex = 0;
  State.Count = std::min(NewSize, State.Count);
  State.BufferSize = NewSize;
  Buffer.Resize(NewSize, true);
  State.Overrun = 0;
  if (oldCount >= NewSize) State.Underrun = 1;
}

void CircularBufferSkip(int32_t SamplesToSkip, TCircularBufferState& State) {
  if (SamplesToSkip < 0) RaiseKalvoError("SamplesToSkip < 0");
  // Skipping past the unread samples still moves ReadIndex the whole way, and the next write
  // starts there: size 8, ReadIndex 6, Count 3, skip 5 gives ReadIndex 3, Count 0.
  if (State.BufferSize > 0)
    State.ReadIndex = static_cast<int32_t>((int64_t{State.ReadIndex} + SamplesToSkip) % State.BufferSize);
  State.Count = std::max(State.Count - SamplesToSkip, 0);
}

void CircularBufferWrite(TVec& Buffer, const TVec& Src, TCircularBufferState& State, bool Grow) {
  const int32_t c = Src.Length();
  FitBuffer(Buffer, State, Src.Complex());
  if (Grow) {
    if (int64_t{State.BufferSize} - State.Count - c < 0) {
      // Count 6 plus 4 new samples at factor 1.5 gives 15 places. The limit is checked on the
      // double, since casting an out-of-range value is undefined.
      const double grown = std::ceil((static_cast<double>(State.Count) + c) * State.GrowthFactor);
      if (grown > INT32_MAX) RaiseKalvoError("CircularBufferWrite: buffer size overflow");
      CircularBufferResize(static_cast<int32_t>(grown), State, Buffer);
    }
    // The write position must be taken after the resize, which moves the data; with c = 0 the
    // buffer may have no places and the position would be -1.
    if (c > 0) CopyIn(Buffer, Src, 0, WritePosition(State), c);
    State.Count += c;
    return;
  }
  if (c > State.BufferSize) {
    // Only the newest BufferSize samples fit; they fill the buffer from its start.
    if (State.BufferSize > 0) Buffer.Copy(Src, c - State.BufferSize, 0, State.BufferSize);
    State.Count = State.BufferSize;
    State.Overrun = 1;
    return;
  }
  if (c == 0) return;
  const int32_t w = WritePosition(State);
  CopyIn(Buffer, Src, 0, w, c);
  State.Count = std::min(State.BufferSize, State.Count + c);
  if (!State.Overrun) {
    const int32_t room = w >= State.ReadIndex ? State.BufferSize - (w - State.ReadIndex) : State.ReadIndex - w;
    if (room < c) State.Overrun = 1;
  }
}

void CircularBufferCopy(const TVec& Buffer, TVec& Dst, TCircularBufferState& State, int32_t Consume) {
  const int32_t n = Dst.Length();
  if (n > State.BufferSize) RaiseKalvoError("Dst.Length > State.BufferSize");
  if (Buffer.Length() != State.BufferSize) RaiseKalvoError("Buffer.Length <> BufferSize");
  if (State.BufferSize < 1) return;
  if (Dst.Complex() != Buffer.Complex()) Dst.Size(n, Buffer.Complex());
  const int32_t r = State.ReadIndex;
  const int32_t first = std::min(n, State.BufferSize - r);
  Dst.Copy(Buffer, r, 0, first);
  if (n > first) Dst.Copy(Buffer, 0, first, n - first);
  // Forward distance from the read to the write position: the unread samples (a full buffer
  // has both positions equal).
  const int32_t unread = State.Count;
  State.Count = std::max(State.Count - Consume, 0);
  // Dst is filled in full even so: beyond the unread samples it holds whatever the buffer had
  // there.
  if (!State.Underrun && unread < n) State.Underrun = 1;
}

int32_t CircularBufferRead(const TVec& Buffer, TVec& Dst, TCircularBufferState& State, int32_t Count) {
  const int32_t n = Dst.Length();
  if (Count == -1) Count = n;
  // A Count below Dst's length makes successive reads overlap: length 4 with Count 1 repeats 3
  // samples. A Count of 0 still advances by 1.
  const int32_t advance = std::clamp(Count, 1, std::max(n, 1));
  CircularBufferCopy(Buffer, Dst, State, advance);
  if (State.BufferSize < 1) return 0;
  const int64_t moved = int64_t{State.ReadIndex} + advance;
  State.ReadIndex = static_cast<int32_t>(moved % State.BufferSize);
  return static_cast<int32_t>(moved / State.BufferSize);
}

void CircularBufferReadNewest(const TVec& Buffer, TVec& Dst, TCircularBufferState& State) {
  // CircularBufferCopy starts at State.ReadIndex, so the index is moved for the call and put back
  // on both paths.
  const int32_t saved = State.ReadIndex;
  if (State.BufferSize > 0) {
    int64_t r = (int64_t{State.ReadIndex} + State.Count - Dst.Length()) % State.BufferSize;
    // The remainder keeps the dividend's sign: ReadIndex 1, Count 2 and Dst length 5 in 8 places
    // give -2, hence 6.
    if (r < 0) r += State.BufferSize;
    State.ReadIndex = static_cast<int32_t>(r);
  }
  try {
    CircularBufferCopy(Buffer, Dst, State, 0);
  } catch (...) {
    State.ReadIndex = saved;
    throw;
  }
  State.ReadIndex = saved;
}

}  // namespace kalvo
