/*
 * Turns signal blocks into statistics, clipping flags and an overview of the whole recording. The
 * components work in InternalUpdate, which reads the block at Input and leaves its result in Data
 * or in flags. Statistics buffers can borrow a mean or standard deviation from one another, which
 * works for the current block when the lender is updated first. The browse buffer reduces frames
 * to their extremes and feeds these to a second framer, so each coarser level is already filled
 * when the finer one grows too long.
 */
#include "recorder/components/RecorderAnalysis.h"

#include <algorithm>
#include <cmath>

#include "signal/processing/Buffers.h"

namespace kalvo {

// ---------------------------------------------------------------------------------------------
// TStatsBuffer

TStatsBuffer::TStatsBuffer(TComponent* AOwner) : TSignal(AOwner) {}

void TStatsBuffer::DeclareProperties(TPropertyBuilder<TStatsBuffer>& P) {
  P.Event("OnComputeStats");
  P.Event("OnBufferFilled");
  P.Int("StrideLength", &TStatsBuffer::StrideLength, &TStatsBuffer::SetStrideLength);
}

void TStatsBuffer::Reset() {
  TSignal::Reset();
  FWriteIndex = 0;
}

// ---------------------------------------------------------------------------------------------
// TSignalStatsBuffer

TSignalStatsBuffer::TSignalStatsBuffer(TComponent* AOwner) : TStatsBuffer(AOwner) {}

TSignalStatsBuffer::~TSignalStatsBuffer() {
  // Clearing through the setter makes the linked buffer drop its reference to this object, which
  // would otherwise outlive it.
  SetMean(nullptr);
  SetStdDev(nullptr);
}

void TSignalStatsBuffer::DeclareProperties(TPropertyBuilder<TSignalStatsBuffer>& P) {
  using T = TSignalStatsBuffer;
  P.Component("Mean", &T::Mean, &T::SetMean);
  P.Component("StdDev", &T::StdDev, &T::SetStdDev);
  P.Enum("Statistics", &T::Statistics, &T::SetStatistics, ssRMS);
  P.Component("Input", &T::Input, &T::SetInput).Stored(&T::IsInputStored);
}

void TSignalStatsBuffer::Relink(TSignalStatsBuffer*& Field, TSignalStatsBuffer* Value) {
  if (Field == Value) return;
  TSignalStatsBuffer* old = Field;
  // Assigned before the test below, which must see the new links: if Mean and StdDev both name A
  // and Mean moves to B, StdDev still names A and the reference stays.
  Field = Value;
  // The old link goes unless the other reference still names the same buffer.
  if (old && old != FMean && old != FStdDev) old->ReferenceList()->RemoveReference(this);
  if (Value) Value->ReferenceList()->AddReference(this);
}

void TSignalStatsBuffer::SetMean(TSignalStatsBuffer* Value) { Relink(FMean, Value); }
void TSignalStatsBuffer::SetStdDev(TSignalStatsBuffer* Value) { Relink(FStdDev, Value); }

void TSignalStatsBuffer::ReferenceDestroyed(TComponent* AComponent) {
  if (AComponent == FMean) FMean = nullptr;
  if (AComponent == FStdDev) FStdDev = nullptr;
  TStatsBuffer::ReferenceDestroyed(AComponent);
}

void TSignalStatsBuffer::SetStatistics(TSignalStatistics Value) {
  if (Value == FStatistics) return;
  Reset();
  FStatistics = Value;
}

bool TSignalStatsBuffer::TakeFrom(const TSignalStatsBuffer* Source, TSample& Value) const {
  // A source updated before this buffer stands one ahead, say at 5 against 4, and its value at
  // index 4 is borrowed. A source that has just wrapped to 0 is refused, and the caller computes
  // the value itself.
  if (!Source || Source->WriteIndex() < FWriteIndex || Source->WriteIndex() <= 0) return false;
  Value = Source->Data()->Values()[Source->WriteIndex() - 1];
  return true;
}

TPipeState TSignalStatsBuffer::InternalUpdate() {
  TSignal* in = Input();
  if (!in) return pipeStream;
  // The stride is settled first because the output rate is divided by it: 44100 Hz at a stride of
  // 441 gives 100 values per second.
  if (auto* buffer = dynamic_cast<TSignalBuffer*>(in)) SetStrideLength(buffer->Stride());
  SetSamplingFrequency(in->SamplingFrequency() / static_cast<TSample>(StrideLength()));

  // Complex blocks are judged by their magnitudes.
  std::optional<TKalvoTemp<TVec>> magnitudes;
  const TVec* block = in->Data();
  if (block->Complex()) {
    magnitudes.emplace();
    (*magnitudes)->Abs(*block);
    block = &**magnitudes;
  }

  const TSignalStatistics s = FStatistics;
  const bool needsMean = s == ssPeak || s == ssStdDev || s == ssCrest || s == ssMean || s == ssKurtosis ||
                         s == ssSkewness;
  const bool needsStdDev = s == ssStdDev || s == ssCrest || s == ssKurtosis || s == ssSkewness;
  TSample mean = 0, stdDev = 0;
  if (needsMean && !TakeFrom(FMean, mean)) mean = block->Mean();
  if (needsStdDev && !TakeFrom(FStdDev, stdDev)) stdDev = block->StdDev(mean);

  auto peak = [&] {
    TSample mx, mn;
    block->MinMax(mx, mn);
    // The larger distance from the mean on either side: a maximum of 5, a minimum of -9 and a mean
    // of -1 give 6 and 8, so 8.
    return std::abs(std::max(mx - mean, mean - mn));
  };
  std::optional<TSample> value;
  switch (s) {
    case ssRMS: value = block->RMS(); break;
    case ssPeak: value = peak(); break;
    case ssStdDev: value = block->StdDev(mean); break;
    // A constant block has no deviation; its crest is 0 instead of a division by zero.
    case ssCrest: value = stdDev == 0 ? TSample(0) : peak() / stdDev; break;
    case ssMean: value = mean; break;
    case ssKurtosis: value = block->Kurtosis(mean, stdDev); break;
    case ssSkewness: value = block->Skewness(mean, stdDev); break;
    case ssMax: value = block->Max(); break;
    case ssMin: value = block->Min(); break;
    case ssSignalCustom:
      // With no handler, value stays empty: the slot keeps what it held, yet the write position
      // still moves on.
      if (OnComputeStats) {
        TSample v = 0;
        OnComputeStats(this, v);
        value = v;
      }
      break;
  }
  // With no slots there is nowhere to write, and the modulo below would divide by zero.
  if (Length() == 0) return pipeStream;
  if (Data()->Complex()) Data()->Size(Length(), false);
  if (value) Data()->Values()[FWriteIndex] = *value;
  // With a Length of 4, the write at index 3 brings the position back to 0, and that fourth block
  // returns pipeOK.
  FWriteIndex = (FWriteIndex + 1) % Length();
  return FWriteIndex == 0 ? pipeOK : pipeStream;
}

TPipeState TSignalStatsBuffer::Update() {
  const TPipeState result = TStatsBuffer::Update();
  if (PipeState() == pipeOK && OnBufferFilled) OnBufferFilled(this);
  return result;
}

// ---------------------------------------------------------------------------------------------
// TSignalSaturationWarning

TSignalSaturationWarning::TSignalSaturationWarning(TComponent* AOwner) : TSignal(AOwner) {
  FPrecisionBits = 16;
  FSigned = true;
  // Needed even for the default settings: with both limits left at 0, every block would count as
  // clipped.
  UpdateLimits();
  FShortTermWindow = 5.0f;
}

void TSignalSaturationWarning::DeclareProperties(TPropertyBuilder<TSignalSaturationWarning>& P) {
  using T = TSignalSaturationWarning;
  P.Int("PrecisionBits", &T::PrecisionBits, &T::SetPrecisionBits, 16);
  P.Bool("Signed", &T::Signed, &T::SetSigned, true);
  P.Single("ShortTermWindow", &T::ShortTermWindow, &T::SetShortTermWindow);
}

void TSignalSaturationWarning::SetPrecisionBits(int Value) {
  if (Value == FPrecisionBits) return;
  FPrecisionBits = Value;
  UpdateLimits();
}

void TSignalSaturationWarning::SetSigned(bool Value) {
  if (Value == FSigned) return;
  FSigned = Value;
  UpdateLimits();
}

void TSignalSaturationWarning::UpdateLimits() {
  if (FSigned) {
    // At 16 bits this is 0.99 x 32768 = 32440.32, and the lower limit becomes -32439.32, so
    // samples just short of full scale already count.
    FUpperLimit = static_cast<float>(0.99 * std::ldexp(1.0, FPrecisionBits - 1));
    // 1 - Upper, not -Upper: the negative full scale reaches one step further.
    FLowerLimit = 1 - FUpperLimit;
  } else {
    FUpperLimit = static_cast<float>(std::ldexp(1.0, FPrecisionBits));
    FLowerLimit = 0;
  }
}

void TSignalSaturationWarning::Reset() {
  TSignal::Reset();
  FWindowTime = 0;
  FClipped = false;
  FClippedRecently = false;
  FClippedNow = false;
}

TPipeState TSignalSaturationWarning::InternalUpdate() {
  FClippedNow = false;
  TSignal* in = Input();
  if (in && in->Length() > 0) {
    TSample mx, mn;
    in->Data()->MinMax(mx, mn);
    FClippedNow = mx >= FUpperLimit || !(mn > FLowerLimit);
    // The window opens with the block that raised the flag, which adds no time itself. With 1 s
    // blocks and a 5 s window the next five reach 5.0, which does not exceed it; the sixth does,
    // and its own clip state becomes the flag.
    if (FClippedRecently) {
      // Dividing by the channel count as well turns values into time: 4410 values in 2 channels at
      // 44100 Hz add 0.05 s. Without a rate the timer stands still and the flag holds.
      if (in->SamplingFrequency() > 0)
        FWindowTime += static_cast<float>(in->Length()) / in->ChannelCount() / in->SamplingFrequency();
      if (FWindowTime > FShortTermWindow) {
        FWindowTime = 0;
        FClippedRecently = FClippedNow;
      }
    } else {
      FClippedRecently = FClippedNow;
      FWindowTime = 0;
    }
    if (FClippedNow) FClipped = true;
  }
  SetLength(0);
  return pipeOK;
}

// ---------------------------------------------------------------------------------------------
// TSignalBrowseBuffer

void TSignalBrowseBuffer::TFramer::Reset() {
  CircularBufferInit(0, State, 1.5f);
  Buffer.Size(0);
  SamplingFrequency = 0;
}

void TSignalBrowseBuffer::TFramer::Store(const TVec& Src, TSample Fs) {
  if (Src.Length() > BufferSizeLimit) RaiseKalvoError("BufferSizeLimit exceeded!");
  SamplingFrequency = Fs;
  if (Src.Length() > 0) CircularBufferWrite(Buffer, Src, State, true);
}

bool TSignalBrowseBuffer::TFramer::NextFrame(TVec& Frame) {
  // A remainder waits for the next block: with frames of 40, a block of 100 gives two frames and
  // leaves 20, and another 100 then gives three.
  if (State.Count < Frame.Length()) return false;
  CircularBufferRead(Buffer, Frame, State, Frame.Length());
  return true;
}

TSignalBrowseBuffer::TSignalBrowseBuffer(TComponent* AOwner)
    : TSignal(AOwner),
      FRawStore(std::make_unique<TSignalStoreBuffer>(nullptr)),
      FFirstStore(std::make_unique<TSignalStoreBuffer>(nullptr)),
      FFirstPairs(std::make_unique<TSignal>(nullptr)) {
  FFirstStore->SetInput(FFirstPairs.get());
  TSignalBrowseBuffer::Reset();
}

TSignalBrowseBuffer::~TSignalBrowseBuffer() {
  // The stores name signals of this component: unlink before anything goes.
  FRawStore->SetInput(nullptr);
  FFirstStore->SetInput(nullptr);
}

void TSignalBrowseBuffer::DeclareProperties(TPropertyBuilder<TSignalBrowseBuffer>& P) {
  using T = TSignalBrowseBuffer;
  P.Component("Input", &T::Input, &T::SetInput).Stored(&T::IsInputStored);
  P.Int("SpanLimit", &T::SpanLimit, &T::SetSpanLimit, 32786);
  P.Int("Increment", &T::Increment, &T::SetIncrement, 40);
}

void TSignalBrowseBuffer::Reset() {
  TSignal::Reset();
  FLevel = 0;
  FDecimated = false;
  FPairsShown = false;
  FInputFramer.Reset();
  FPairFramer.Reset();
  FFirstPairValues.clear();
  FFirstPairValues.shrink_to_fit();
  FSecondPairs.clear();
  FSecondPairs.shrink_to_fit();
  FSecondFs = 0;
  FFirstPairs->SetLength(0);
  FRawStore->Reset();
  FFirstStore->Reset();
  SetLength(0);
}

void TSignalBrowseBuffer::AppendPair(std::vector<TSample>& Pairs, const TVec& Frame) {
  if (Pairs.size() + 2 > Pairs.capacity())
    Pairs.reserve(std::max<size_t>(static_cast<size_t>(std::lround(1.5 * static_cast<double>(Pairs.size()))),
                                   std::max<size_t>(Pairs.size() + 2, 20)));
  TSample mx, mn;
  Frame.MinMax(mx, mn);
  Pairs.push_back(mx);
  Pairs.push_back(mn);
}

TPipeState TSignalBrowseBuffer::InternalUpdate() {
  TSignal* in = Input();
  if (!in) return pipeStream;
  FRawStore->SetInput(in);
  // FIncrement is at least 1, which the loops below rely on: a frame of length 0 would never run
  // out.
  FFrame.Size(FIncrement);

  // First-level pairs of this block.
  FInputFramer.Store(*in->Data(), in->SamplingFrequency());
  FFirstPairValues.clear();
  bool firstNew = false;
  while (FInputFramer.NextFrame(FFrame)) {
    AppendPair(FFirstPairValues, FFrame);
    firstNew = true;
  }
  // A pair signal's rate is its value rate: two values per frame.
  const TSample firstFs = 2 * FInputFramer.SamplingFrequency / static_cast<TSample>(FIncrement);
  // Samples at 44100 Hz with an Increment of 40 give 2205 values, or 1102.5 pairs, per second.
  FFirstPairs->SetSamplingFrequency(firstFs);
  FFirstPairs->Data()->Size(static_cast<int>(FFirstPairValues.size()));
  if (!FFirstPairValues.empty()) std::copy(FFirstPairValues.begin(), FFirstPairValues.end(), FFirstPairs->Data()->Values());
  // Runs at level 0 too, although raw samples are shown then, so that level 1 starts with the
  // pairs of the whole recording.
  if (FLevel < 2) FFirstStore->Update();
  else FFirstStore->Reset();

  // Second-level pairs: frames of Increment first-level values.
  FPairFramer.Store(*FFirstPairs->Data(), firstFs);
  FFirstPairs->SetLength(0);
  bool secondNew = false;
  // Also runs at every level, so level 2 is complete when it is first shown. A frame of 40 values
  // is 20 pairs, or 800 samples; the maximum of the maxima and minimum of the minima remain the
  // true extremes.
  while (FPairFramer.NextFrame(FFrame)) {
    AppendPair(FSecondPairs, FFrame);
    FSecondFs = 2 * FPairFramer.SamplingFrequency / static_cast<TSample>(FIncrement);
    secondNew = true;
  }

  // Raw samples only until the first decimation: after it the level never returns to 0.
  bool rawNew = false;
  if (FDecimated) {
    FRawStore->Reset();
  } else {
    FRawStore->Update();
    rawNew = true;
  }

  FPairsShown = FLevel > 0;
  switch (FLevel) {
    case 0:
      Data()->Copy(*FRawStore->Data());
      SetSamplingFrequency(FRawStore->SamplingFrequency());
      // Tested after the copy, so the change shows from the next block on: with a limit of 1000
      // and blocks of 400, the third block is still shown raw at 1200 samples and the fourth
      // brings pairs.
      if (FRawStore->Length() > FSpanLimit) {
        FLevel = 1;
        FDecimated = true;
        FRawStore->Reset();
      }
      return rawNew ? pipeOK : pipeStream;
    case 1:
      Data()->Copy(*FFirstStore->Data());
      SetSamplingFrequency(FFirstStore->SamplingFrequency());
      // Twice the limit because a pair takes two values, so the limit here counts pairs.
      if (FFirstStore->Length() > 2 * FSpanLimit) {
        FLevel = 2;
        FDecimated = true;
        FFirstStore->Reset();
      }
      return firstNew ? pipeOK : pipeStream;
    default:
      Data()->Size(static_cast<int>(FSecondPairs.size()));
      if (!FSecondPairs.empty()) std::copy(FSecondPairs.begin(), FSecondPairs.end(), Data()->Values());
      SetSamplingFrequency(FSecondFs);
      return secondNew ? pipeOK : pipeStream;
  }
}

namespace {
// Registers the classes during static initialization and removes them at exit; both lists must
// name the same classes.
struct TRecorderAnalysisClasses {
  TRecorderAnalysisClasses() {
    RegisterClasses({&TSignalStatsBuffer::StaticClass(), &TSignalSaturationWarning::StaticClass(),
                     &TSignalBrowseBuffer::StaticClass(), &TSignalStatsBufferList::StaticClass(),
                     &TSignalSaturationWarningList::StaticClass(), &TSignalBrowseBufferList::StaticClass()});
  }
  ~TRecorderAnalysisClasses() {
    UnRegisterClasses({&TSignalStatsBuffer::StaticClass(), &TSignalSaturationWarning::StaticClass(),
                       &TSignalBrowseBuffer::StaticClass(), &TSignalStatsBufferList::StaticClass(),
                       &TSignalSaturationWarningList::StaticClass(), &TSignalBrowseBufferList::StaticClass()});
  }
} RecorderAnalysisClasses;
}  // namespace

}  // namespace kalvo
