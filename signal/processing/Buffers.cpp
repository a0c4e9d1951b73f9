/*
 * Re-blocks sample streams between pipeline signals: one type cuts an input into blocks of its own
 * length, one joins the latest inputs into a sliding window, one splits an input into equal parts,
 * and one accumulates what arrives. Each keeps its state between pulls, and Reset returns that
 * state to empty. InternalUpdate does the work on Data(), while two types also override
 * InternalPull to deliver several blocks from one input. In two types Data() may be a narrowed
 * view, so code widens it with SetFullRange before writing and narrows it again afterwards. The
 * list classes at the end create one such signal per item.
 */
#include "signal/processing/Buffers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "signal/processing/Demux.h"

namespace kalvo {

namespace {

// Sums compared with this cap are formed in int64_t or double first, so an oversized request is
// detected before it is narrowed to int.
constexpr int MaxBufferSize = 536870911;

TSignalConnectItem* FirstItem(TAnalysisConnectorsCollection* Inputs) {
  return Inputs->Count() > 0 ? static_cast<TSignalConnectItem*>(Inputs->Items(0)) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TSignalBuffer

TSignalBuffer::TSignalBuffer(TComponent* AOwner) : TSignal(AOwner), FBuffer(std::make_unique<TVec>()) {
  SetUsesInputs(true);
  TSignalBuffer::Reset();
}

// Storing mode leaves Data() as a view into FBuffer. FBuffer is destroyed before the base class
// part, so the view has to be dropped first.
TSignalBuffer::~TSignalBuffer() { Data()->SetFullRange(); }

void TSignalBuffer::DeclareProperties(TPropertyBuilder<TSignalBuffer>& P) {
  P.Component("Input", &TSignalBuffer::Input, &TSignalBuffer::SetInput).Stored(&TSignalBuffer::IsInputStored);
  P.Enum("BufferType", &TSignalBuffer::BufferType, &TSignalBuffer::SetBufferType, bftStreaming);
  P.Single("Overlapping", &TSignalBuffer::Overlapping, &TSignalBuffer::SetOverlapping);
  P.Int("StrideLength", &TSignalBuffer::StrideLength, &TSignalBuffer::SetStrideLength, 0);
  P.Int("BufferSizeLimit", &TSignalBuffer::BufferSizeLimit, &TSignalBuffer::SetBufferSizeLimit, 2000000);
  P.Single("IncrementStep", &TSignalBuffer::IncrementStep, &TSignalBuffer::SetIncrementStep);
}

void TSignalBuffer::Reset() {
  TSignal::Reset();
  Data()->SetFullRange();
  CircularBufferInit(0, FState, FIncrementStep);
  FBuffer->Size(0);
  FNeedsInput = true;
  FSkip = 0;
}

void TSignalBuffer::SetBufferType(TBufferType Value) {
  if (Value == FBufferType) return;
  FBufferType = Value;
  Reset();
}

// Overlapping and StrideLength exclude each other: a positive value here disables the stride, and
// the stride setter does the reverse. NaN counts as "not set" (-1), while a zero or negative value
// leaves the stride alone.
void TSignalBuffer::SetOverlapping(TSample Value) {
  FOverlapping = std::isnan(Value) ? -1.0f : std::clamp(Value, -1.0f, 100.0f);
  if (FOverlapping > 0) FStrideLength = -1;
}

void TSignalBuffer::SetStrideLength(int Value) {
  FStrideLength = std::max(Value, -1);
  if (FStrideLength > 0) FOverlapping = -1;
}

void TSignalBuffer::SetBufferSizeLimit(int Value) { FBufferSizeLimit = std::clamp(Value, 0, MaxBufferSize); }

// Distance between the starts of successive blocks. With Length 1000 and 75 % overlap it is 250;
// 100 % would give 0 and is raised to 1 so that reading still advances. With neither property
// positive, blocks are adjacent.
int TSignalBuffer::Stride() const {
  if (FOverlapping > 0)
    return std::max(1, static_cast<int>(std::lround((1.0 - FOverlapping / 100.0) * Length())));
  if (FStrideLength > 0) return FStrideLength;
  return Length();
}

void TSignalBuffer::StoreInput() {
  TSignal* in = Input();
  if (!in) return;
  SetSamplingFrequency(in->SamplingFrequency());
  CircularBufferWrite(*FBuffer, *in->Data(), FState, true);
}

TPipeState TSignalBuffer::InternalUpdate() {
  // Tested before the write, so the update that takes the buffer to the limit still completes and
  // the following one raises.
  if (FBufferType == bftStoring && FState.BufferSize >= FBufferSizeLimit)
    RaiseKalvoError("BufferSizeLimit exceeded!");
  Data()->SetFullRange();
  switch (FBufferType) {
    case bftScrolling: {
      TSignal* in = Input();
      const int n = in ? in->Length() : 0;
      // Room for two output blocks, or for one whole input if that is longer: Length 1024 with
      // inputs of 256 gives 2048.
      CircularBufferResize(std::max(n, 2 * Length()), FState, *FBuffer);
      if (in) CircularBufferWrite(*FBuffer, *in->Data(), FState, false);
      CircularBufferReadNewest(*FBuffer, *Data(), FState);
      // Retires as many samples as came in. The block itself was taken from the newest end, so it
      // may overlap the previous one.
      CircularBufferSkip(n, FState);
      FNeedsInput = true;
      return pipeOK;
    }
    case bftStoring:
      StoreInput();
      // The stored samples start at index 0: the buffer is never read in this mode.
      Data()->SetSubRange(*FBuffer, 0, FState.Count);
      FNeedsInput = true;
      return pipeOK;
    case bftStreaming:
      break;
  }
  // A stride up to Length consumes buffered samples directly; a longer one leaves a gap that has
  // to be tracked in FSkip.
  return Stride() <= Length() ? UpdateStreaming() : UpdateSkipping();
}

// Overlapping or adjacent blocks.
TPipeState TSignalBuffer::UpdateStreaming() {
  const int len = Length();
  if (FNeedsInput) {
    if (FState.Count >= len) {
      // A block that is already waiting goes out before the input is written, so the samples it
      // consumes are released first.
      CircularBufferRead(*FBuffer, *Data(), FState, Stride());
      StoreInput();
    } else {
      StoreInput();
      if (FState.Count < len) return pipeStream;
      CircularBufferRead(*FBuffer, *Data(), FState, Stride());
    }
  } else {
    if (FState.Count < len) {
      FNeedsInput = true;
      return pipeStream;
    }
    CircularBufferRead(*FBuffer, *Data(), FState, Stride());
  }
  FNeedsInput = FState.Count < len;
  return FNeedsInput ? pipeOK : pipeBuffer;
}

// Hands out the samples left over when they no longer fill a block. Length shrinks to the leftover
// count, so the block is short rather than padded. It sets the pipe state and marks consumers
// itself instead of returning a state as the update methods do. Returns false when nothing is left
// or the mode is not streaming.
bool TSignalBuffer::DeliverRest() {
  if (FBufferType != bftStreaming || FState.Count <= 0) return false;
  SetLength(FState.Count);
  Data()->SetFullRange();
  CircularBufferRead(*FBuffer, *Data(), FState);
  FNeedsInput = true;
  SetPipeState(pipeOK);
  MarkConsumersReady();
  return true;
}

// Blocks with gaps between them: the samples between two blocks are skipped, across inputs when
// needed.
TPipeState TSignalBuffer::UpdateSkipping() {
  const int len = Length();
  if (FNeedsInput) StoreInput();
  if (FSkip > 0) {
    if (FSkip > FState.Count) {
      // The gap reaches past the buffered samples: discard them and carry the remainder over to
      // the next input.
      FSkip -= FState.Count;
      CircularBufferReset(FState);
      FNeedsInput = true;
    } else {
      CircularBufferSkip(FSkip, FState);
      FNeedsInput = FState.Count < len;
      FSkip = 0;
    }
    return pipeStream;
  }
  if (FState.Count < len) {
    FNeedsInput = true;
    return pipeStream;
  }
  CircularBufferRead(*FBuffer, *Data(), FState, len);
  FSkip = Stride() - len;
  const TPipeState result = FNeedsInput ? pipeOK : pipeBuffer;
  // Another call can do without input only if the buffer covers both the gap and the block behind
  // it.
  FNeedsInput = FState.Count < FSkip + len;
  return result;
}

// While buffered samples suffice, the input is presented as ready for the duration of the base
// pull, so that the update works from the buffer. The real flag is put back afterwards, on an
// exception too; otherwise the input would keep a false state. When input was needed, the flag is
// cleared so the data just stored is not taken for new.
TPipeState TSignalBuffer::InternalPull() {
  TSignalConnectItem* item = FirstItem(Inputs());
  if (!item) return TSignal::InternalPull();
  if (FNeedsInput) {
    const TPipeState result = TSignal::InternalPull();
    item->SetDataReady(false);
    return result;
  }
  const bool ready = item->DataReady();
  item->SetDataReady(true);
  try {
    const TPipeState result = TSignal::InternalPull();
    item->SetDataReady(ready);
    return result;
  } catch (...) {
    item->SetDataReady(ready);
    throw;
  }
}

// ---------------------------------------------------------------------------------------------
// TSignalIncBuffer

TSignalIncBuffer::TSignalIncBuffer(TComponent* AOwner) : TSignal(AOwner) {
  SetUsesInputs(true);
  TSignalIncBuffer::Reset();
}

void TSignalIncBuffer::DeclareProperties(TPropertyBuilder<TSignalIncBuffer>& P) {
  P.Component("Input", &TSignalIncBuffer::Input, &TSignalIncBuffer::SetInput)
      .Stored(&TSignalIncBuffer::IsInputStored);
  P.Int("Factor", &TSignalIncBuffer::Factor, &TSignalIncBuffer::SetFactor, 1);
}

void TSignalIncBuffer::Reset() {
  TSignal::Reset();
  SetLength(0);
}

// Holds the last FFactor input blocks, oldest first. With inputs of 100 and a factor of 4 the
// length grows 100, 200, 300, 400; from then on each update rotates by -100 and overwrites the
// last 100, which are the oldest samples wrapped round.
TPipeState TSignalIncBuffer::InternalUpdate() {
  TSignal* in = Input();
  if (!in) return pipeOK;
  const TVec& src = *in->Data();
  const int n = src.Length();
  const int64_t target = int64_t{n} * FFactor;
  if (Data()->Complex() != src.Complex()) Data()->Size(0, src.Complex());
  // After a smaller factor or shorter input the window is longer than its target, so collection
  // starts again from empty.
  if (Length() > target) SetLength(0);
  if (Length() < target) Data()->Resize(Length() + n);
  else Data()->Rotate(-n);
  if (n > 0) Data()->Copy(src, 0, Length() - n, n);
  return pipeOK;
}

// ---------------------------------------------------------------------------------------------
// TSignalDecBuffer

TSignalDecBuffer::TSignalDecBuffer(TComponent* AOwner) : TSignal(AOwner) { SetUsesInputs(true); }

void TSignalDecBuffer::DeclareProperties(TPropertyBuilder<TSignalDecBuffer>& P) {
  P.Component("Input", &TSignalDecBuffer::Input, &TSignalDecBuffer::SetInput)
      .Stored(&TSignalDecBuffer::IsInputStored);
  P.Int("Factor", &TSignalDecBuffer::Factor, &TSignalDecBuffer::SetFactor, 1);
}

void TSignalDecBuffer::Reset() {
  TSignal::Reset();
  FCounter = 0;
}

// Copies part number FCounter of the input: 1000 samples with a factor of 4 give parts of 250, and
// part 2 starts at 500. A remainder is not delivered, so 10 samples yield four parts of 2. The
// factor must be at least 1.
TPipeState TSignalDecBuffer::InternalUpdate() {
  FUpdated = true;
  TSignal* in = Input();
  if (!in) return pipeOK;
  const TVec& src = *in->Data();
  const int len = src.Length() / FFactor;
  Data()->Size(len, src.Complex());
  // The counter is capped because the factor may have been lowered since it was last advanced.
  if (len > 0) Data()->Copy(src, std::min(FCounter, FFactor - 1) * len, 0, len);
  return pipeOK;
}

TPipeState TSignalDecBuffer::InternalPull() {
  // A pull that brought no block (input not ready, or at its end) leaves the counter where it is.
  FUpdated = false;
  TPipeState result;
  // A new input is fetched only for part 0; the later parts call Update directly and read the same
  // input data again.
  if (FCounter == 0) result = TSignal::InternalPull();
  else result = Update();
  if (FUpdated) FCounter = (FCounter + 1) % FFactor;
  return result;
}

// ---------------------------------------------------------------------------------------------
// TSignalStoreBuffer

TSignalStoreBuffer::TSignalStoreBuffer(TComponent* AOwner) : TSignal(AOwner) {
  SetUsesInputs(true);
  TSignalStoreBuffer::Reset();
}

TSignalStoreBuffer::~TSignalStoreBuffer() { Data()->SetFullRange(); }

void TSignalStoreBuffer::DeclareProperties(TPropertyBuilder<TSignalStoreBuffer>& P) {
  P.Component("Input", &TSignalStoreBuffer::Input, &TSignalStoreBuffer::SetInput)
      .Stored(&TSignalStoreBuffer::IsInputStored);
  P.Int("MaxBufferLength", &TSignalStoreBuffer::MaxBufferLength, &TSignalStoreBuffer::SetMaxBufferLength, -1);
  P.Int("InitialBufferSize", &TSignalStoreBuffer::InitialBufferSize, &TSignalStoreBuffer::SetInitialBufferSize, 16);
  P.Int("ActualBufferSize", &TSignalStoreBuffer::ActualBufferSize, &TSignalStoreBuffer::SetActualBufferSize, 0);
  P.Single("IncrementStep", &TSignalStoreBuffer::IncrementStep, &TSignalStoreBuffer::SetIncrementStep);
}

void TSignalStoreBuffer::SetInitialBufferSize(int Value) { FInitialBufferSize = std::clamp(Value, 0, MaxBufferSize); }

void TSignalStoreBuffer::SetIncrementStep(TSample Value) {
  // A factor below 1 would make the grown capacity smaller than the samples about to be stored.
  FIncrementStep = std::isnan(Value) ? 1.0f : std::clamp(Value, 1.0f, 100.0f);
}

// SetStored leaves sub-ranging disabled, so it must be enabled before the range is widened and the
// storage emptied.
void TSignalStoreBuffer::Reset() {
  TSignal::Reset();
  Data()->EnableSubRange();
  Data()->SetFullRange();
  Data()->Size(0, Data()->Complex());
  FCapacity = 0;
  SetStored(0);
}

// Leaves Data() at full range, where Length() is the capacity and not the stored count. Callers
// therefore read the count beforehand and call SetStored afterwards.
void TSignalStoreBuffer::SetCapacity(int Capacity, bool Complex) {
  TVec* d = Data();
  d->SetFullRange();
  if (d->Complex() != Complex) d->Size(Capacity, Complex);
  else d->Resize(Capacity);
  FCapacity = Capacity;
}

void TSignalStoreBuffer::MoveStored(int From, int To, int Count) {
  if (Count <= 0) return;
  TVec* d = Data();
  const size_t width = d->Complex() ? sizeof(TCplx) : sizeof(TSample);
  auto* base = d->Complex() ? reinterpret_cast<uint8_t*>(d->CplxPtr(0)) : reinterpret_cast<uint8_t*>(d->RealPtr(0));
  // Source and target may overlap when samples shift within the same storage, which memmove
  // permits and memcpy does not.
  std::memmove(base + To * width, base + From * width, Count * width);
}

void TSignalStoreBuffer::SetStored(int Len) {
  TVec* d = Data();
  d->EnableSubRange();
  d->SetFullRange();
  d->SetSubRange(0, Len);
  // Consumers must not re-range the stored view.
  d->DisableSubRange();
}

// A switch between real and complex discards the stored samples and starts over; the recursion
// ends at once because the types then match. Growth is geometric: 1000 stored plus 200 new with a
// step of 1.5 reserves 1800, and at least 64.
void TSignalStoreBuffer::Append(const TVec& Src) {
  const int stored = Length();
  const int n = Src.Length();
  const bool complex = Src.Complex();
  if (Data()->Complex() != complex) {
    SetCapacity(FCapacity, complex);
    SetStored(0);
    return Append(Src);
  }
  if (int64_t{FCapacity} < int64_t{stored} + n) {
    const double grown = std::max(64.0, (static_cast<double>(stored) + n) * FIncrementStep);
    if (grown > MaxBufferSize) RaiseKalvoError("Buffer size overflow");
    SetCapacity(static_cast<int>(grown), complex);
  } else {
    Data()->SetFullRange();
  }
  if (n > 0) Data()->Copy(Src, 0, stored, n);
  SetStored(stored + n);
}

// A positive N inserts N zeros in front of the stored samples; a negative N drops the oldest -N.
// With 5 stored and N = -2, the 3 samples from index 2 move to index 0; dropping more than is
// stored leaves 0.
void TSignalStoreBuffer::AdjustLength(int N) {
  const int stored = Length();
  if (N > 0) {
    const int64_t len = int64_t{stored} + N;
    if (len > MaxBufferSize) RaiseKalvoError("Buffer size overflow");
    if (FCapacity < len) SetCapacity(static_cast<int>(std::min<double>(len * FIncrementStep, MaxBufferSize)), Data()->Complex());
    else Data()->SetFullRange();
    // Must precede SetZero, which overwrites the front where the samples still lie.
    MoveStored(0, N, stored);
    Data()->SetZero(0, N);
    SetStored(static_cast<int>(len));
  } else if (N < 0) {
    const int keep = std::max(stored + N, 0);
    Data()->SetFullRange();
    MoveStored(-N, 0, keep);
    SetStored(keep);
  }
}

TPipeState TSignalStoreBuffer::InternalUpdate() {
  TSignal* in = Input();
  if (!in) return pipeOK;
  const TVec& src = *in->Data();
  if (FMaxBufferLength <= 0) {
    Append(src);
  } else if (src.Length() < FMaxBufferLength) {
    Append(src);
    // With a maximum of 1000, 900 stored and 300 arriving, the length reaches 1200 and the oldest
    // 200 are then removed.
    AdjustLength(-std::max(Length() - FMaxBufferLength, 0));
  } else {
    // The input alone fills the maximum, so its newest samples replace everything stored.
    const int keep = FMaxBufferLength;
    if (FCapacity < keep || Data()->Complex() != src.Complex()) SetCapacity(std::max(FCapacity, keep), src.Complex());
    else Data()->SetFullRange();
    Data()->Copy(src, src.Length() - keep, 0, keep);
    SetStored(keep);
  }
  return pipeOK;
}

// ---------------------------------------------------------------------------------------------
// Lists

void TSignalBufferList::DeclareProperties(TPropertyBuilder<TSignalBufferList>& P) {
  P.Component("Inputs", &TSignalBufferList::Inputs, &TSignalBufferList::SetInputs)
      .Stored(&TSignalBufferList::IsOutputsStored);
}
TKalComponent* TSignalBufferList::CreateItem() { return new TSignalBuffer(nullptr); }

void TSignalIncBufferList::DeclareProperties(TPropertyBuilder<TSignalIncBufferList>& P) {
  P.Component("Inputs", &TSignalIncBufferList::Inputs, &TSignalIncBufferList::SetInputs)
      .Stored(&TSignalIncBufferList::IsOutputsStored);
}
TKalComponent* TSignalIncBufferList::CreateItem() { return new TSignalIncBuffer(nullptr); }

void TSignalDecBufferList::DeclareProperties(TPropertyBuilder<TSignalDecBufferList>& P) {
  P.Component("Inputs", &TSignalDecBufferList::Inputs, &TSignalDecBufferList::SetInputs)
      .Stored(&TSignalDecBufferList::IsOutputsStored);
}
TKalComponent* TSignalDecBufferList::CreateItem() { return new TSignalDecBuffer(nullptr); }

void TSignalStoreBufferList::DeclareProperties(TPropertyBuilder<TSignalStoreBufferList>& P) {
  P.Component("Inputs", &TSignalStoreBufferList::Inputs, &TSignalStoreBufferList::SetInputs)
      .Stored(&TSignalStoreBufferList::IsOutputsStored);
}
TKalComponent* TSignalStoreBufferList::CreateItem() { return new TSignalStoreBuffer(nullptr); }

namespace {
// The initialiser runs LinkProcessingClasses during static initialisation; the comma operator
// merely supplies a value for the constant.
[[maybe_unused]] const bool kLinksProcessingClasses = (LinkProcessingClasses(), true);
}  // namespace

}  // namespace kalvo
