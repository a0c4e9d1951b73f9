// Signal buffers: re-blocking of a sample stream between components that work with different
// block lengths.
#pragma once

#include <memory>

#include "signal/tools/Signal.h"
#include "signal/utils/CircularBuffer.h"

namespace kalvo {

/// How TSignalBuffer treats its input.
KALVO_ENUM(TBufferType,
           bftStreaming,  // cuts the stream into blocks of Length with a hop
           bftScrolling,  // always the newest Length samples
           bftStoring)    // everything received so far

/// Cuts a stream into blocks of its own Length, scrolls it or stores it.
class TSignalBuffer : public TSignal {
  KALVO_CLASS(TSignalBuffer, TSignal)

  explicit TSignalBuffer(TComponent* AOwner);
  ~TSignalBuffer() override;
  static void DeclareProperties(TPropertyBuilder<TSignalBuffer>& P);

  /// Empties the circular buffer (growth factor IncrementStep) and forgets the pending skip.
  void Reset() override;
  TPipeState InternalUpdate() override;
  /// With a block still buffered the input is not pulled; the buffer delivers from what it holds.
  TPipeState InternalPull() override;

  TBufferType BufferType() const { return FBufferType; }
  /// Resets the component when the type changes.
  void SetBufferType(TBufferType Value);
  /// Overlap of consecutive blocks in percent; −1 when the hop comes from StrideLength.
  TSample Overlapping() const { return FOverlapping; }
  void SetOverlapping(TSample Value);
  /// Hop between block starts in samples; −1 when it comes from Overlapping.
  int StrideLength() const { return FStrideLength; }
  void SetStrideLength(int Value);
  int BufferSizeLimit() const { return FBufferSizeLimit; }
  void SetBufferSizeLimit(int Value);
  TSample IncrementStep() const { return FIncrementStep; }
  void SetIncrementStep(TSample Value) { FIncrementStep = Value; }

  /// The hop of the streaming mode in samples.
  int Stride() const;
  /// Samples held in the circular buffer.
  int BufferedCount() const { return FState.Count; }
  /// At the end of a stream: the samples still held (fewer than a block) become one short block
  /// and Length their count; false when the buffer is empty or does not stream.
  bool DeliverRest();

private:
  void StoreInput();
  TPipeState UpdateStreaming();
  TPipeState UpdateSkipping();

  std::unique_ptr<TVec> FBuffer;
  TCircularBufferState FState;
  bool FNeedsInput = true;
  int FSkip = 0;
  TBufferType FBufferType = bftStreaming;
  TSample FOverlapping = 0;
  int FStrideLength = 0;
  int FBufferSizeLimit = 2000000;
  TSample FIncrementStep = 1.5f;
};

/// Concatenates the last Factor input blocks: the output grows block by block, then scrolls.
class TSignalIncBuffer : public TSignal {
  KALVO_CLASS(TSignalIncBuffer, TSignal)

  explicit TSignalIncBuffer(TComponent* AOwner);
  static void DeclareProperties(TPropertyBuilder<TSignalIncBuffer>& P);

  void Reset() override;
  TPipeState InternalUpdate() override;

  int Factor() const { return FFactor; }
  /// Values below 1 give 1.
  void SetFactor(int Value) { FFactor = Value > 0 ? Value : 1; }

private:
  int FFactor = 1;
};

/// Cuts every input block into Factor shorter ones, delivered one per pull in time order.
class TSignalDecBuffer : public TSignal {
  KALVO_CLASS(TSignalDecBuffer, TSignal)

  explicit TSignalDecBuffer(TComponent* AOwner);
  static void DeclareProperties(TPropertyBuilder<TSignalDecBuffer>& P);

  void Reset() override;
  /// Sub-block Counter of the input (a remainder of the input is dropped).
  TPipeState InternalUpdate() override;
  /// A new input block only for sub-block 0; the others come from the block already held.
  TPipeState InternalPull() override;

  int Factor() const { return FFactor; }
  /// Values below 1 give 1.
  void SetFactor(int Value) { FFactor = Value > 0 ? Value : 1; }
  int Counter() const { return FCounter; }

private:
  int FFactor = 1;
  int FCounter = 0;
  bool FUpdated = false;  // set by an update, so that a pull knows whether a block came
};

/// Growing record of the whole input, optionally bounded to the newest MaxBufferLength samples.
/// Data's full length is the capacity; the stored samples are a view of Data from index 0.
class TSignalStoreBuffer : public TSignal {
  KALVO_CLASS(TSignalStoreBuffer, TSignal)

  explicit TSignalStoreBuffer(TComponent* AOwner);
  ~TSignalStoreBuffer() override;
  static void DeclareProperties(TPropertyBuilder<TSignalStoreBuffer>& P);

  void Reset() override;
  TPipeState InternalUpdate() override;
  /// N > 0 puts N zeros before the stored samples; N < 0 drops the |N| oldest.
  void AdjustLength(int N);

  /// At most this many samples are kept; ≤ 0 means unbounded.
  int MaxBufferLength() const { return FMaxBufferLength; }
  void SetMaxBufferLength(int Value) { FMaxBufferLength = Value; }
  int InitialBufferSize() const { return FInitialBufferSize; }
  void SetInitialBufferSize(int Value);
  /// The capacity; set only by the component.
  int ActualBufferSize() const { return FCapacity; }
  void SetActualBufferSize(int) {}
  TSample IncrementStep() const { return FIncrementStep; }
  void SetIncrementStep(TSample Value);

private:
  /// Full storage of Capacity samples; the values are kept unless the complex flag changes.
  void SetCapacity(int Capacity, bool Complex);
  /// Moves Count stored samples from index From to index To (the ranges may overlap).
  void MoveStored(int From, int To, int Count);
  /// Data becomes the view of the first Len stored samples.
  void SetStored(int Len);
  void Append(const TVec& Src);

  int FMaxBufferLength = -1;
  int FInitialBufferSize = 16;
  int FCapacity = 0;
  TSample FIncrementStep = 1.5f;
};

class TSignalBufferList : public TSignalList {
  KALVO_CLASS(TSignalBufferList, TSignalList)
  explicit TSignalBufferList(TComponent* AOwner) : TSignalList(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSignalBufferList>& P);
  TKalComponent* CreateItem() override;
  TSignalBuffer* GetItems(int Index) const { return static_cast<TSignalBuffer*>(Items(Index)); }
};

class TSignalIncBufferList : public TSignalList {
  KALVO_CLASS(TSignalIncBufferList, TSignalList)
  explicit TSignalIncBufferList(TComponent* AOwner) : TSignalList(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSignalIncBufferList>& P);
  TKalComponent* CreateItem() override;
  TSignalIncBuffer* GetItems(int Index) const { return static_cast<TSignalIncBuffer*>(Items(Index)); }
};

class TSignalDecBufferList : public TSignalList {
  KALVO_CLASS(TSignalDecBufferList, TSignalList)
  explicit TSignalDecBufferList(TComponent* AOwner) : TSignalList(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSignalDecBufferList>& P);
  TKalComponent* CreateItem() override;
  TSignalDecBuffer* GetItems(int Index) const { return static_cast<TSignalDecBuffer*>(Items(Index)); }
};

class TSignalStoreBufferList : public TSignalList {
  KALVO_CLASS(TSignalStoreBufferList, TSignalList)
  explicit TSignalStoreBufferList(TComponent* AOwner) : TSignalList(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSignalStoreBufferList>& P);
  TKalComponent* CreateItem() override;
  TSignalStoreBuffer* GetItems(int Index) const { return static_cast<TSignalStoreBuffer*>(Items(Index)); }
};

}  // namespace kalvo
