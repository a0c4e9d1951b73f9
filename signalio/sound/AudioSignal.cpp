/*
 * Runs sound-card recording as a cycle of buffers between a device and the processing chain, on
 * top of shared handling of wave format, aligned blocks, positions and device messages. Start
 * opens the device under a fresh tag and queues the ring. Each buffer given back passes through
 * WndProc and HandleWaveMessage to BufferDone, which has it decoded and offers the samples to
 * Input or OnBufferFilled, and an accepted buffer is queued again. Ring length, quantization and
 * buffer size must be set before Start, because their setters do nothing while Active. Monitor
 * reads the same ring beside the cycle, going by the device position.
 */
#include "signalio/sound/AudioSignal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kalvo {

namespace {

TPrecision PrecisionOf(int Bits) {
  switch (Bits) {
    case 8: return prByte;
    case 16: return prSmallInt;
    case 24: return prInt24;
    // DecodeBuffer lets only sizes accepted by Coded get this far, so for it the default case
    // means 32 bits.
    default: return prInteger;
  }
}

bool Coded(int Bits) { return Bits == 8 || Bits == 16 || Bits == 24 || Bits == 32; }

}  // namespace

std::string WaveInErrorText(int Code) { return WaveErrorText(Code); }

std::string WaveOutErrorText(int Code) { return WaveErrorText(Code); }

void GetWaveInDevices(TStringList& Strings) {
  Strings.Clear();
  TAudioBackend& b = AudioBackend();
  const int n = b.WaveInDeviceCount();
  for (int i = 0; i < n; ++i) Strings.Add(b.WaveInDeviceName(i).substr(0, 31));
}

// ---------------------------------------------------------------------------------------------
// TAudioSignal

TAudioSignal::TAudioSignal(TComponent* AOwner)
    : TSignal(AOwner), FWindow([this](TMessage& M) { WndProc(M); }) {
  // The idle state comes first, because SetQuantization returns without effect while Active.
  SetRunning(false);
  FFormat = TWaveFormatExtensible{};
  SetQuantization(16);
  TAudioSignal::SetSamplingFrequency(22050);
  AllocateBuffers();
}

TAudioSignal::~TAudioSignal() {
  // The derived part is gone here: the device is closed without the derived steps.
  FDevice.reset();
  // Queued headers point into these blocks, so they are freed only after the device is gone.
  FreeBuffers();
}

void TAudioSignal::DeclareProperties(TPropertyBuilder<TAudioSignal>& P) {
  P.Bool("Active", &TAudioSignal::Active, &TAudioSignal::SetActive, false);
  P.Bool("AutoPull", &TAudioSignal::AutoPull, &TAudioSignal::SetAutoPull, true);
  P.Int("NumBuffers", &TAudioSignal::NumBuffers, &TAudioSignal::SetNumBuffers, 4);
  P.Int("Quantization", &TAudioSignal::Quantization, &TAudioSignal::SetQuantization, 16);
  P.Int("WaveDevice", &TAudioSignal::WaveDevice, &TAudioSignal::SetWaveDevice, -1);
  P.Event("OnStart");
  P.Event("OnStop");
  P.Single("Overlapping", &TAudioSignal::Overlapping, [](TAudioSignal&, TSample) {});
  P.Single("MonitorFreq", &TAudioSignal::MonitorFreq, [](TAudioSignal&, TSample) {});
  P.Bool("Paused", &TAudioSignal::Paused, &TAudioSignal::SetPaused, false);
  P.Int("MonitorAggressiveness", &TAudioSignal::MonitorAggressiveness, &TAudioSignal::SetMonitorAggressiveness, -100);
}

TPipeState TAudioSignal::Update() {
  try {
    return TSignal::Update();
  } catch (...) {
    // Stop is virtual, so a recorder resets and closes its device here. The bare throw then hands
    // the original exception on to the caller.
    Stop();
    throw;
  }
}

void TAudioSignal::SetChannelCount(int Value) {
  TSignal::SetChannelCount(Value);
  // Read back instead of using Value, so the format follows the count the base class settled on.
  FFormat.Channels = static_cast<uint16_t>(GetChannelCount());
  UpdateWaveFormat();
}

void TAudioSignal::SetSamplingFrequency(TSample Value) {
  if (Value == SamplingFrequency()) return;
  TSignal::SetSamplingFrequency(Value);
  // The lower bound of 0 keeps a negative rate from wrapping to a huge unsigned number.
  FFormat.SamplesPerSec = static_cast<uint32_t>(std::max(0L, std::lround(Value)));
  UpdateWaveFormat();
}

void TAudioSignal::UpdateWaveFormat() {
  FFormat.BlockAlign = static_cast<uint16_t>((FQuantization / 8) * FFormat.Channels);
  FFormat.AvgBytesPerSec = FFormat.BlockAlign * FFormat.SamplesPerSec;
  // Cuts the request down to whole frames. With 24-bit stereo a frame has 6 bytes, so a request of
  // 8192 gives 8190; the request itself is kept and is rounded afresh when the format changes.
  FBufferSize = FFormat.BlockAlign ? FRequestedBufferSize - FRequestedBufferSize % FFormat.BlockAlign : 0;
  if (FFormat.BitsPerSample > 16 || FFormat.Channels > 2) {
    FFormat.FormatTag = WAVE_FORMAT_EXTENSIBLE;
    // The size in bytes of the fields that the extensible format adds to the plain wave header.
    FFormat.ExtraSize = 22;
    FFormat.SubFormatPcm = true;
    FFormat.ValidBitsPerSample = FFormat.BitsPerSample;
    // Front left and right whatever the channel count, as the devices are told.
    FFormat.ChannelMask = SPEAKER_FRONT_LEFT_RIGHT;
  } else {
    FFormat.FormatTag = WAVE_FORMAT_PCM;
    FFormat.ExtraSize = 0;
  }
}

void TAudioSignal::AllocateBuffers() {
  for (int i = 0; i < FNumBuffers; ++i) {
    // 128 spare bytes: the used start is 16-byte aligned and at least 5 bytes into the block.
    auto& block = FBlocks[static_cast<size_t>(i)];
    block = std::make_unique<uint8_t[]>(static_cast<size_t>(FBufferSize) + 128);
    std::memset(block.get(), 0, static_cast<size_t>(FBufferSize) + 128);
    // Aligning moves the start by at most 20 bytes (5 plus 15), so BufferLength bytes still fit
    // within the 128 spare ones.
    FHeaders[static_cast<size_t>(i)].Data = AlignAddress(block.get() + 5, 16);
    FHeaders[static_cast<size_t>(i)].BufferLength = static_cast<uint32_t>(FBufferSize);
  }
}

void TAudioSignal::FreeBuffers() {
  // Walks every slot, not just FNumBuffers, because SetNumBuffers has already stored the new
  // count: going from 8 to 4 would otherwise leave slots 4 to 7 allocated.
  for (int i = 0; i < MaxAudioBuffers; ++i) {
    FBlocks[static_cast<size_t>(i)].reset();
    FHeaders[static_cast<size_t>(i)] = TWaveHeader{};
  }
}

void TAudioSignal::InitHeaders() {
  UpdateWaveFormat();
  for (int i = 0; i < MaxAudioBuffers; ++i) {
    TWaveHeader& h = FHeaders[static_cast<size_t>(i)];
    h = TWaveHeader{};
    // The slot number travels with the header, and HandleWaveMessage uses it to find the place in
    // the ring. AllocateBuffers does not set it, so this method must run before buffers are
    // queued.
    h.User = i;
    if (i < FNumBuffers && FBlocks[static_cast<size_t>(i)]) {
      h.Data = AlignAddress(FBlocks[static_cast<size_t>(i)].get() + 5, 16);
      h.BufferLength = static_cast<uint32_t>(FBufferSize);
      h.Flags = WHDR_PREPARED;
    }
  }
}

void TAudioSignal::SetNumBuffers(int Value) {
  if (Active()) return;
  FNumBuffers = std::clamp(Value, 2, MaxAudioBuffers);
  FreeBuffers();
  AllocateBuffers();
}

void TAudioSignal::SetQuantization(int Value) {
  if (Active()) return;
  // Integer division rounds down: 20 becomes 16, and anything below 8 becomes 0, which makes the
  // frame and the buffer size 0 as well.
  FQuantization = std::max(0, Value) / 8 * 8;
  FFormat.BitsPerSample = static_cast<uint16_t>(FQuantization);
  UpdateWaveFormat();
}

void TAudioSignal::SetBufferSize(int Value) {
  // Compares with the requested size, not the usable one, which may be smaller after rounding to
  // whole frames.
  if (Active() || Value == FRequestedBufferSize) return;
  FRequestedBufferSize = std::max(512, Value);
  // Must precede AllocateBuffers, which sizes the blocks by the FBufferSize computed here.
  UpdateWaveFormat();
  FreeBuffers();
  AllocateBuffers();
}

void TAudioSignal::SetPaused(bool Value) {
  if (Value == FPaused) return;
  FPaused = Value;
  PausedChanged();
}

void TAudioSignal::SetMonitorAggressiveness(int Value) { FMonitorAggressiveness = std::clamp(Value, -500, 500); }

// Only the pointer is kept, not the samples: InternalUpdate reads straight from the device buffer,
// so the mark holds just until ClearReady.
void TAudioSignal::MarkReady(uint8_t* Buffer, int ByteCount) {
  FBufferReady = true;
  FReadyBuffer = Buffer;
  FReadyBytes = ByteCount;
}

void TAudioSignal::ClearReady() {
  FBufferReady = false;
  FReadyBuffer = nullptr;
  FReadyBytes = 0;
}

void TAudioSignal::RaiseWaveError(int Code, const std::string& Prefix) const {
  RaiseKalvoError(Prefix + WaveErrorText(Code));
}

int TAudioSignal::OpenWave(bool Capture) {
  // A device still holding buffers of an earlier run gives them back. That run's messages still
  // to come end it (its OnStop) without touching the new run, which has a new tag.
  if (FDevice) FDevice->Reset();
  FDevice.reset();
  // Keeps the old run's tag with its number of missing messages. If tag 7 still has 3 buffers out,
  // WndProc counts three messages for tag 7 and then fires that run's OnStop.
  if (FInDevice > 0) FEndedRuns.push_back({FTag, FInDevice});
  FInDevice = 0;
  FTag = NewWaveTag();
  return AudioBackend().OpenWave(Capture, FWaveDevice, FFormat, &FWindow, FTag, FDevice);
}

int TAudioSignal::QueueOnDevice(TWaveHeader& H) {
  const int r = FDevice ? FDevice->AddBuffer(&H) : MMSYSERR_NODEVICE;
  // Only accepted buffers are counted, since a refused one will never send a message.
  if (r == MMSYSERR_NOERROR) ++FInDevice;
  return r;
}

void TAudioSignal::WndProc(TMessage& Message) {
  if (Message.Msg != MM_WIM_DATA && Message.Msg != MM_WOM_DONE && Message.Msg != MM_WIM_OVERRUN) return;
  if (Message.WParam == FTag) {
    if (Message.Msg == MM_WIM_OVERRUN) {
      HandleOverrun(static_cast<int64_t>(Message.LParam));
    } else {
      // Counted off before the handler runs: a Start from inside it moves FInDevice to FEndedRuns,
      // which would then wait for a message that has already come.
      --FInDevice;
      HandleWaveMessage(Message);
    }
    return;
  }
  const auto run = std::find_if(FEndedRuns.begin(), FEndedRuns.end(),
                                [&](const TEndedRun& R) { return R.Tag == Message.WParam; });
  // Messages with an unknown tag are dropped, and so are overruns of an ended run, which must not
  // count against the new one.
  if (run == FEndedRuns.end() || Message.Msg == MM_WIM_OVERRUN) return;
  if (--run->Pending == 0) {
    // The entry goes before OnStop is called, because a handler that starts a new run may add to
    // FEndedRuns and invalidate the iterator.
    FEndedRuns.erase(run);
    if (OnStop) OnStop(this);
  }
}

void TAudioSignal::EndCycle() {
  // Streaming is off and the device closed before OnStop fires, so that the handler can call Start
  // again.
  FStreaming = false;
  CloseDevice();
  if (OnStop) OnStop(this);
}

void TAudioSignal::DecodeBuffer(const uint8_t* Src, TVec& Dst, int SrcIndex, int Index, int Len) {
  // Lets GetMonitorData ask for an empty piece, as it does when the position lies exactly on a
  // buffer boundary.
  if (Len == 0) return;
  const int bytes = FQuantization / 8;
  const int channels = ChannelCount();
  // The limit is counted in frames: 8192 bytes of 16-bit stereo hold 2048, so SrcIndex 2000 with
  // Len 100 raises.
  if (bytes == 0 || FBufferSize / bytes / channels < SrcIndex + Len) RaiseKalvoError("DecodeBuffer: (SrcIndex+Len) > aLen");
  if (int64_t{channels} * (Index + Len) > Dst.Length()) RaiseKalvoError("(Index+Len)*ChannelCount > Dst.Length");
  if (!Coded(FQuantization)) return;
  const int count = channels * Len;
  TSample* dst = Dst.Values() + int64_t{channels} * Index;
  ReadValuesFromBuffer(Src + int64_t{channels} * bytes * SrcIndex, dst, PrecisionOf(FQuantization), false, count);
  // 8-bit samples are unsigned around 128.
  if (FQuantization == 8)
    for (int i = 0; i < count; ++i) dst[i] -= 128;
}

void TAudioSignal::ReadDevice(int64_t& Frames, int64_t& Lost) {
  Frames = 0;
  Lost = 0;
  if (!Active() || !FDevice) return;
  // The loss is read only when the position was, so a failed call leaves both at 0 and their
  // difference never goes negative that way.
  if (FDevice->GetPosition(Frames) != MMSYSERR_NOERROR) Frames = 0;
  else Lost = FDevice->LostFrames();
}

int64_t TAudioSignal::Shifted(int64_t Frames) const {
  // The shift is in milliseconds: -100 at 22050 Hz takes off 2205 frames, so 1000 becomes 0 after
  // the clamp. A count of 0 is not shifted, so a device that has not moved stays at 0.
  if (Frames != 0) Frames += static_cast<int64_t>(std::trunc(FMonitorAggressiveness * SamplingFrequency() / 1000.0));
  return std::max<int64_t>(Frames, 0);
}

int TAudioSignal::GetPosition() {
  int64_t frames, lost;
  ReadDevice(frames, lost);
  return WrapPosition(Shifted(frames));
}

void TAudioSignal::UpdatePosition() {
  int64_t frames, lost;
  ReadDevice(frames, lost);
  // With 10000 frames counted, 500 of them lost and a shift of -2205, the device position is 7795
  // and the ring position 7295.
  FDevicePosition = Shifted(frames);
  // The ring holds only the frames delivered: the monitor's position leaves out the lost ones.
  FRingPosition = Shifted(frames - lost);
}

void TAudioSignal::ResetPositions() {
  FDevicePosition = 0;
  FRingPosition = 0;
  FLastMonitoredPosition = 0;
}

void TAudioSignal::Monitor(TSignal* Signal1, TSignal* Signal2) {
  // Must come first, as GetMonitorData works from the ring position stored here.
  UpdatePosition();
  int n = 0;
  if (Signal1) n = Signal1->Length();
  if (Signal2) n = std::max(n, Signal2->Length());
  TKalvoTemp<TVec> work;
  work->Size(n * ChannelCount());
  GetMonitorData(*work);
  if (Signal1) {
    Signal1->SetSamplingFrequency(SamplingFrequency());
    Signal1->Data()->DownSample(*work, ChannelCount(), 0);
  }
  if (Signal2) {
    Signal2->Data()->DownSample(*work, ChannelCount(), 1);
    Signal2->SetSamplingFrequency(SamplingFrequency());
  }
  if (OnDisplayUpdate && EditorOpen()) OnDisplayUpdate(this);
}

int TAudioSignal::DefaultBufferSize() const {
  // Stereo at 22050 Hz gives 22050 values for half a second, rounded up to 32768.
  return NextPow2(static_cast<int32_t>(std::trunc(ChannelCount() * double(SamplingFrequency()) * 0.5)));
}

// ---------------------------------------------------------------------------------------------
// TSignalIn

TSignalIn::TSignalIn(TComponent* AOwner) : TAudioSignal(AOwner) {
  SetUsesInputs(false);
  // Virtual calls made by the base constructors do not reach this class's SetChannelCount, so the
  // vectors get their first size here.
  SizeChannelState();
}

void TSignalIn::DeclareProperties(TPropertyBuilder<TSignalIn>& P) {
  P.Int("BufferSize", &TSignalIn::BufferSize, &TSignalIn::SetBufferSize, 8192);
  P.Component("Input", &TSignalIn::Input, &TSignalIn::SetInput).Stored(&TSignalIn::IsInputStored);
  P.Bool("UsesInputs", &TSignalIn::GetUsesInputs, &TSignalIn::SetUsesInputs, false);
  P.Event("OnBufferFilled");
  P.Enum("Triggering", &TSignalIn::Triggering, &TSignalIn::SetTriggering, trNone);
  P.Enum("TriggerMode", &TSignalIn::TriggerMode, &TSignalIn::SetTriggerMode, trCrossing);
  P.Enum("TriggerPosition", &TSignalIn::TriggerPosition, &TSignalIn::SetTriggerPosition, tpAfter);
  P.Enum("TriggerChannel", &TSignalIn::TriggerChannel, &TSignalIn::SetTriggerChannel, chLeft);
  P.Single("TriggerAbove", &TSignalIn::TriggerAbove, &TSignalIn::SetTriggerAbove);
  P.Single("TriggerBelow", &TSignalIn::TriggerBelow, &TSignalIn::SetTriggerBelow);
  P.Int("TriggerDelay", &TSignalIn::TriggerDelay, &TSignalIn::SetTriggerDelay, 0);
  P.Int("Overruns", &TSignalIn::Overruns, nullptr);
  P.Int64("LostFrames", &TSignalIn::LostFrames, nullptr);
  P.Event("OnOverrun");
}

// Keeps the four vectors equally long, which is why ResetTrigger can check its index against just
// one of them.
void TSignalIn::SizeChannelState() {
  const size_t n = static_cast<size_t>(ChannelCount());
  FTriggerPositions.resize(n);
  FTriggered.resize(n);
  FTriggerCounts.resize(n);
  FCatchUps.resize(n);
}

void TSignalIn::SetChannelCount(int Value) {
  TAudioSignal::SetChannelCount(Value);
  SizeChannelState();
}

void TSignalIn::ResetTrigger(int Channel) {
  if (Channel < 0 || Channel >= static_cast<int>(FTriggered.size())) return;
  FTriggered[static_cast<size_t>(Channel)] = false;
  FTriggerPositions[static_cast<size_t>(Channel)] = Position();
}

void TSignalIn::ResetTriggers() {
  for (int c = 0; c < static_cast<int>(FTriggered.size()); ++c) ResetTrigger(c);
}

void TSignalIn::ResetCatchUps() { std::fill(FCatchUps.begin(), FCatchUps.end(), 0); }

void TSignalIn::ResetTriggerCounts() { std::fill(FTriggerCounts.begin(), FTriggerCounts.end(), 0); }

bool TSignalIn::Start() {
  if (Active()) return true;
  ResetTriggers();
  ResetCatchUps();
  ResetTriggerCounts();
  ResetPositions();
  OpenDevice();
  // Recording begins.
  if (OnStart) OnStart(this);
  const int r = FDevice->Start();
  if (r != MMSYSERR_NOERROR) {
    CloseDevice();
    RaiseWaveError(r, "Error starting wave record: ");
  }
  SetRunning(true);
  // OpenDevice set the ring index to 0, so the slots are queued in order from 0. GetMonitorData
  // depends on this order when it turns a position into a slot.
  for (int i = 0; i < FNumBuffers; ++i) AddBuffer();
  return true;
}

bool TSignalIn::OpenDevice() {
  if (FDeviceOpen) RaiseKalvoError("Wave Input device is already open");
  FRingIndex = 0;
  try {
    const int r = OpenWave(true);
    if (r != MMSYSERR_NOERROR) RaiseWaveError(r);
    FDeviceOpen = true;
    // Headers are rewritten only after OpenWave has released an earlier device that might still
    // have held them.
    InitHeaders();
  } catch (...) {
    CloseDevice();
    throw;
  }
  FOutstanding = 0;
  FReturned = 0;
  FFilled = 0;
  FDeviceError = 0;
  FDeviceErrorRaised = false;
  FOverruns = 0;
  FLostFrames = 0;
  // BufferDone refuses buffers while this is false, so it must be set before the first one is
  // queued.
  FStreaming = true;
  SetRunning(true);
  return true;
}

int TSignalIn::QueueBuffer() {
  TWaveHeader& h = FHeaders[static_cast<size_t>(FRingIndex)];
  h.Flags = WHDR_PREPARED;
  const int r = QueueOnDevice(h);
  // On refusal neither the ring index nor the outstanding count moves, so both still describe what
  // the device really holds.
  if (r != MMSYSERR_NOERROR) return r;
  FRingIndex = (FRingIndex + 1) % FNumBuffers;
  ++FOutstanding;
  return r;
}

void TSignalIn::AddBuffer() {
  const int r = QueueBuffer();
  if (r != MMSYSERR_NOERROR) {
    // Buffers queued before the refused one are not queued again when they return, so the run
    // drains to its end.
    StopQueuing();
    RaiseWaveError(r);
  }
}

void TSignalIn::CloseDevice() {
  SetRunning(false);
  FPaused = false;
  if (FDevice) {
    // FTag stays as it is, so the buffers handed back by the reset still count as messages of this
    // run.
    FDevice->Reset();
    FDevice.reset();
  }
  FDeviceOpen = false;
}

void TSignalIn::Stop() {
  if (!FDeviceOpen) return;
  SetRunning(false);
  // Buffers returned by the reset are then refused by BufferDone, so their contents are not
  // delivered. OnStop is not fired here but comes from EndCycle once those messages are handled.
  FStreaming = false;
  if (FDevice) FDevice->Reset();
  CloseDevice();
  FPaused = false;
}

void TSignalIn::StopQueuing() {
  if (!FDeviceOpen) return;
  // The device stays open: returning buffers are refused, the outstanding count falls to 0, and
  // HandleWaveMessage then calls EndCycle.
  FStreaming = false;
  FPaused = false;
}

void TSignalIn::HandleWaveMessage(TMessage& Message) {
  if (!IsOwnMessage(Message)) return;
  auto* h = reinterpret_cast<TWaveHeader*>(Message.LParam);
  ++FReturned;
  --FOutstanding;
  SetRunning(FOutstanding > 0);
  // The slot is the one the message names: a buffer that was not queued again must not shift
  // the ring for the buffers after it.
  FRingIndex = h->User;
  try {
    // The bytes the device filled: all of BufferSize but for a buffer cut short by a failure.
    // After a device failure the buffers still out keep their samples but are not queued again.
    const bool hasData = h->Error == 0 || h->BytesRecorded > 0;
    // BufferDone stands before the error test on purpose of order: samples recorded before a
    // failure are still delivered, and only the queuing is skipped.
    if (hasData && BufferDone(h->Data, static_cast<int>(h->BytesRecorded)) && FDeviceError == 0) {
      if (h->Error != 0) FDeviceError = h->Error;
      else if (const int r = QueueBuffer(); r != MMSYSERR_NOERROR) FDeviceError = r;
    } else if (h->Error != 0 && FDeviceError == 0) {
      FDeviceError = h->Error;
    }
  } catch (...) {
    EndCycle();
    throw;
  }
  if (!Active()) EndCycle();
  // Raised last, once the buffer has been dealt with, and only once per run, so the buffers that
  // return after a failure do not each report it again.
  if (FDeviceError != 0 && !FDeviceErrorRaised) {
    FDeviceErrorRaised = true;
    RaiseWaveError(FDeviceError);
  }
}

void TSignalIn::HandleOverrun(int64_t Frames) {
  ++FOverruns;
  FLostFrames += Frames;
  if (OnOverrun) OnOverrun(this);
}

bool TSignalIn::BufferDone(uint8_t* Buffer, int ByteCount) {
  if (!FStreaming) return false;
  bool result = true;
  // The chain and OnBufferFilled are served one after the other, and each gets its own Update from
  // the same bytes. While paused neither is called and the result stays true, so buffers keep
  // circulating and their audio is dropped.
  if (FAutoPull && Input()) {
    MarkReady(Buffer, ByteCount);
    if (!FPaused) {
      Update();
      Input()->Pull();
      result = Input()->PipeState() != pipeEnd;
    }
    ClearReady();
  }
  if (OnBufferFilled) {
    MarkReady(Buffer, ByteCount);
    // With a handler assigned, its answer replaces the chain's, so recording goes on even if Input
    // reported pipeEnd.
    result = true;
    if (!FPaused) {
      Update();
      result = OnBufferFilled(this);
    }
    ClearReady();
  }
  if (result) ++FFilled;
  return result;
}

TPipeState TSignalIn::InternalUpdate() {
  if (!FBufferReady) throw Exception("Buffer not ready!");
  const int bytes = FQuantization / 8;
  // Length counts values over all channels: 4096 bytes of 16-bit stereo give 2048 values, decoded
  // as 1024 frames. It follows the bytes received, so a buffer cut short gives a shorter block.
  SetLength(bytes ? FReadyBytes / bytes : 0);
  DecodeBuffer(FReadyBuffer, *Data(), 0, 0, Length() / ChannelCount());
  return pipeOK;
}

void TSignalIn::GetMonitorData(TVec& Dst) {
  if (FOutstanding < 2) return;
  const int channels = ChannelCount();
  const int bytes = FQuantization / 8;
  if (bytes == 0) return;
  int want = Dst.Length() / channels;
  const int f = FBufferSize / (channels * bytes);
  if (f == 0) return;
  const int64_t position = FRingPosition;
  const int64_t delta = position - FLastMonitoredPosition;
  // Until as many buffers have come back as the ring has, only the frames up to the position have
  // been recorded; after that the whole ring holds samples.
  const int64_t available = FReturned < static_cast<uint32_t>(FNumBuffers) ? position : int64_t{FNumBuffers} * f;
  if (want > available) {
    // The frames that exist go to the start of Dst, and the rest stays zero.
    Dst.SetZero();
    want = static_cast<int>(available);
  }
  if (want > 0) {
    // A window of 1000 frames that moved on by 250 overlaps by 75 percent. A move longer than the
    // window gives a negative value, which tells of frames skipped between two calls.
    FOverlapping = (1 - TSample(delta) / TSample(want)) * 100;
    if (FOverlapping != 0 && delta != 0) FMonitorFreq = SamplingFrequency() / TSample(delta);
  }
  // With 2048 frames per buffer and 4 buffers, position 10000 falls in slot 0 at offset 1808. A
  // request for 3000 frames puts those 1808 at the end of Dst, and the 1192 before them come from
  // slot 3.
  int slot = static_cast<int>(position / f % FNumBuffers);
  const int offset = static_cast<int>(position % f);
  if (want <= offset) {
    DecodeBuffer(SlotData(slot), Dst, offset - want, 0, want);
  } else {
    DecodeBuffer(SlotData(slot), Dst, 0, want - offset, offset);
    int rest = want - offset;
    while (rest > 0) {
      // Steps back through the ring, filling Dst from its end towards its start. The oldest piece
      // is the tail of its buffer: 1192 frames out of 2048 start at frame 856.
      slot = slot == 0 ? FNumBuffers - 1 : slot - 1;
      if (rest >= f) {
        DecodeBuffer(SlotData(slot), Dst, 0, rest - f, f);
        rest -= f;
      } else {
        DecodeBuffer(SlotData(slot), Dst, f - rest, 0, rest);
        rest = 0;
      }
    }
  }
  FLastMonitoredPosition = position;
}

namespace {

// The sound-card classes can be named by component streams from start-up on.
struct TAudioSignalClasses {
  TAudioSignalClasses() {
    RegisterClasses({&TSignalIn::StaticClass(), &TSignalOut::StaticClass(), &TSignalInList::StaticClass(),
                     &TSignalOutList::StaticClass()});
  }
  ~TAudioSignalClasses() {
    // Must name the same classes as the constructor, so a class added there belongs here too.
    UnRegisterClasses({&TSignalIn::StaticClass(), &TSignalOut::StaticClass(), &TSignalInList::StaticClass(),
                       &TSignalOutList::StaticClass()});
  }
} AudioSignalClasses;

}  // namespace

}  // namespace kalvo
