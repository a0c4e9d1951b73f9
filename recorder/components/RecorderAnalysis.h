// Signal components of the recorder: statistics buffers (one statistic per input block, collected
// into Data; the recorder's "energy" is the RMS of each frame), the saturation watch of one
// channel, and the overview buffer that keeps the whole recording, first as raw samples and then
// as maximum/minimum pairs of coarser and coarser frames.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "signal/tools/Signal.h"
#include "signal/utils/CircularBuffer.h"

namespace kalvo {

class TSignalStoreBuffer;

/// The statistic a TSignalStatsBuffer takes of each block.
KALVO_ENUM(TSignalStatistics, ssRMS, ssPeak, ssStdDev, ssCrest, ssMean, ssKurtosis, ssSkewness, ssMax, ssMin,
           ssSignalCustom)

/// Returns the custom statistic of the block in Value.
using TOnComputeStats = std::function<void(TObject* Sender, TSample& Value)>;

/// Collects one value per input block into Data, whose Length the owner sets; the write position
/// wraps, so Data always holds the newest Length values once it has filled.
class TStatsBuffer : public TSignal {
  KALVO_CLASS(TStatsBuffer, TSignal)

  explicit TStatsBuffer(TComponent* AOwner);
  static void DeclareProperties(TPropertyBuilder<TStatsBuffer>& P);

  /// The inherited reset; the next value goes to index 0.
  void Reset() override;

  int StrideLength() const { return FStrideLength; }
  /// Values of 0 or below are stored as 1.
  void SetStrideLength(int Value) { FStrideLength = Value > 0 ? Value : 1; }
  /// Index in Data where the next value goes.
  int WriteIndex() const { return FWriteIndex; }

  TOnComputeStats OnComputeStats;
  TNotifyEvent OnBufferFilled;

protected:
  int FWriteIndex = 0;

private:
  int FStrideLength = 1;
};

/// One statistic of every input block; the mean and standard deviation may come from other
/// statistics buffers fed by the same input.
class TSignalStatsBuffer : public TStatsBuffer {
  KALVO_CLASS(TSignalStatsBuffer, TStatsBuffer)

  explicit TSignalStatsBuffer(TComponent* AOwner);
  ~TSignalStatsBuffer() override;
  static void DeclareProperties(TPropertyBuilder<TSignalStatsBuffer>& P);

  void ReferenceDestroyed(TComponent* AComponent) override;
  /// Writes the block's value at WriteIndex; pipeOK when the write position has just wrapped.
  TPipeState InternalUpdate() override;
  /// The framework's update, then OnBufferFilled when the buffer has filled.
  TPipeState Update() override;

  TSignalStatsBuffer* Mean() const { return FMean; }
  void SetMean(TSignalStatsBuffer* Value);
  TSignalStatsBuffer* StdDev() const { return FStdDev; }
  void SetStdDev(TSignalStatsBuffer* Value);
  TSignalStatistics Statistics() const { return FStatistics; }
  /// A different statistic resets the buffer.
  void SetStatistics(TSignalStatistics Value);

private:
  void Relink(TSignalStatsBuffer*& Field, TSignalStatsBuffer* Value);
  /// The newest value of Source when it is at least as far as this buffer, else nothing.
  bool TakeFrom(const TSignalStatsBuffer* Source, TSample& Value) const;

  TSignalStatsBuffer* FMean = nullptr;
  TSignalStatsBuffer* FStdDev = nullptr;
  TSignalStatistics FStatistics = ssRMS;
};

/// Watches one channel for samples at or beyond the converter's range.
class TSignalSaturationWarning : public TSignal {
  KALVO_CLASS(TSignalSaturationWarning, TSignal)

  /// 16 bits, signed, a 5 s window.
  explicit TSignalSaturationWarning(TComponent* AOwner);
  static void DeclareProperties(TPropertyBuilder<TSignalSaturationWarning>& P);

  /// The inherited reset; the flags and the window timer are cleared, the limits kept.
  void Reset() override;
  /// Judges the input block; Data is left empty.
  TPipeState InternalUpdate() override;
  /// Signed: 0.99 x 2^(bits-1) and 1 minus that; unsigned: 2^bits and 0.
  void UpdateLimits();

  int PrecisionBits() const { return FPrecisionBits; }
  void SetPrecisionBits(int Value);
  bool Signed() const { return FSigned; }
  void SetSigned(bool Value);
  /// Seconds a clip stays "recent".
  float ShortTermWindow() const { return FShortTermWindow; }
  void SetShortTermWindow(float Value) { FShortTermWindow = Value; }

  /// Some block clipped since the last reset.
  bool Clipped() const { return FClipped; }
  /// A block clipped within the last ShortTermWindow seconds of input.
  bool ClippedRecently() const { return FClippedRecently; }
  /// The newest block clipped.
  bool ClippedNow() const { return FClippedNow; }
  float UpperLimit() const { return FUpperLimit; }
  float LowerLimit() const { return FLowerLimit; }
  float WindowTime() const { return FWindowTime; }

private:
  int FPrecisionBits = 16;
  bool FSigned = true;
  float FShortTermWindow = 5.0f;
  float FWindowTime = 0;
  bool FClipped = false;
  bool FClippedRecently = false;
  bool FClippedNow = false;
  float FUpperLimit = 0;
  float FLowerLimit = 0;
};

/// Overview of everything recorded: raw samples until SpanLimit is passed, then (maximum,
/// minimum) pairs of Increment-sample frames until twice SpanLimit values, then pairs of frames
/// of Increment/2 such frames. Every level covers the recording from its start, and its
/// SamplingFrequency makes one pair step span one frame.
class TSignalBrowseBuffer : public TSignal {
  KALVO_CLASS(TSignalBrowseBuffer, TSignal)

  explicit TSignalBrowseBuffer(TComponent* AOwner);
  ~TSignalBrowseBuffer() override;
  static void DeclareProperties(TPropertyBuilder<TSignalBrowseBuffer>& P);

  /// Back to level 0 with nothing stored.
  void Reset() override;
  /// Takes the input block; pipeOK when the level shown received new values.
  TPipeState InternalUpdate() override;

  int SpanLimit() const { return FSpanLimit; }
  void SetSpanLimit(int Value) { FSpanLimit = Value; }
  int Increment() const { return FIncrement; }
  /// Below 1 becomes 1.
  void SetIncrement(int Value) { FIncrement = Value > 0 ? Value : 1; }
  /// 0 raw samples, 1 pairs of Increment samples, 2 pairs of Increment² samples.
  int Level() const { return FLevel; }
  bool Decimated() const { return FDecimated; }
  /// Data holds (maximum, minimum) pairs. Not the same as Decimated: the block that passes the
  /// span limit sets Decimated but still shows raw samples.
  bool HoldsPairs() const { return FPairsShown; }

  /// Values one framer holds at most.
  static constexpr int BufferSizeLimit = 2000000;

private:
  /// Cuts a stream into frames of a fixed length, without overlap.
  struct TFramer {
    TVec Buffer;
    TCircularBufferState State;
    TSample SamplingFrequency = 0;
    void Reset();
    void Store(const TVec& Src, TSample Fs);
    /// The next Frame.Length values; false while fewer are held.
    bool NextFrame(TVec& Frame);
  };
  /// Appends Frame's maximum and minimum to Pairs, growing it by half (at least 20 values).
  static void AppendPair(std::vector<TSample>& Pairs, const TVec& Frame);

  int FSpanLimit = 32786;
  int FIncrement = 40;
  int FLevel = 0;
  bool FDecimated = false;
  bool FPairsShown = false;
  TFramer FInputFramer;
  TFramer FPairFramer;
  std::unique_ptr<TSignalStoreBuffer> FRawStore;
  std::unique_ptr<TSignalStoreBuffer> FFirstStore;
  std::unique_ptr<TSignal> FFirstPairs;  // the first-level pairs of the current block
  std::vector<TSample> FFirstPairValues;
  std::vector<TSample> FSecondPairs;     // every second-level pair so far
  TSample FSecondFs = 0;
  TVec FFrame;
};

class TSignalStatsBufferList : public TSignalList {
  KALVO_CLASS(TSignalStatsBufferList, TSignalList)
  explicit TSignalStatsBufferList(TComponent* AOwner) : TSignalList(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSignalStatsBufferList>& P) { DeclareListInputs(P); }
  TKalComponent* CreateItem() override { return new TSignalStatsBuffer(nullptr); }
  TSignalStatsBuffer* GetItems(int Index) const { return static_cast<TSignalStatsBuffer*>(Items(Index)); }
};

class TSignalSaturationWarningList : public TSignalList {
  KALVO_CLASS(TSignalSaturationWarningList, TSignalList)
  explicit TSignalSaturationWarningList(TComponent* AOwner) : TSignalList(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSignalSaturationWarningList>& P) { DeclareListInputs(P); }
  TKalComponent* CreateItem() override { return new TSignalSaturationWarning(nullptr); }
  TSignalSaturationWarning* GetItems(int Index) const {
    return static_cast<TSignalSaturationWarning*>(Items(Index));
  }
};

class TSignalBrowseBufferList : public TSignalList {
  KALVO_CLASS(TSignalBrowseBufferList, TSignalList)
  explicit TSignalBrowseBufferList(TComponent* AOwner) : TSignalList(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSignalBrowseBufferList>& P) { DeclareListInputs(P); }
  TKalComponent* CreateItem() override { return new TSignalBrowseBuffer(nullptr); }
  TSignalBrowseBuffer* GetItems(int Index) const { return static_cast<TSignalBrowseBuffer*>(Items(Index)); }
};

}  // namespace kalvo
