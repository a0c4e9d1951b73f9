/*
 * Plays sound through a ring of buffers on a wave output device, filled from the connected input
 * or by the OnBufferFill handler. Start pulls a first block to learn the format, OpenDevice fills
 * every slot, and BeginPlayback queues them. From then on each buffer the device returns arrives
 * in HandleWaveMessage, which refills it with BufferDone and queues it again with WriteBuffer.
 * FFilled and FReturned count both directions, and their difference, FOutstanding, drives the
 * running state and the monitor.
 */
#include <algorithm>

#include "signalio/sound/AudioSignal.h"

namespace kalvo {

namespace {

// Only these two states count as data worth queuing; with any other state BufferDone reports the
// slot as unfilled.
bool Delivered(TPipeState S) { return S == pipeOK || S == pipeBuffer; }

}  // namespace

TSignalOut::TSignalOut(TComponent* AOwner) : TAudioSignal(AOwner) {
  SetUsesInputs(true);
  FScaleFactor = 1;
}

void TSignalOut::DeclareProperties(TPropertyBuilder<TSignalOut>& P) {
  P.Int("BufferSize", &TSignalOut::BufferSize, &TSignalOut::SetBufferSize, 8192);
  P.Component("Input", &TSignalOut::Input, &TSignalOut::SetInput).Stored(&TSignalOut::IsInputStored);
  P.Event("OnBufferFill");
  P.Single("ScaleFactor", &TSignalOut::ScaleFactor, &TSignalOut::SetScaleFactor);
  // The rounding enumeration has no published names: it streams as its ordinal.
  P.Int("Rounding", [](const TSignalOut& O) { return int(O.Rounding()); },
        [](TSignalOut& O, int V) { O.SetRounding(V == rnRound ? rnRound : rnTrunc); }, rnTrunc);
}

// Pulls again for as long as the input answers pipeStream, and returns the first other state for
// BufferDone to judge later.
TPipeState TSignalOut::PrefetchInput() {
  TPipeState s;
  do {
    s = Input()->Pull();
  } while (s == pipeStream);
  return s;
}

bool TSignalOut::Start() {
  if (Active()) return true;
  FOverlapping = 0;
  ResetPositions();
  if (Input() && FAutoPull) {
    FPrefetchState = PrefetchInput();
    SetChannelCount(Input()->ChannelCount());
    // Length counts the samples of all channels together: 4096 samples at 16 bits give 8192 bytes.
    SetBufferSize(Input()->Length() * (FQuantization / 8));
    SetSamplingFrequency(Input()->SamplingFrequency());
    // Makes the first BufferDone use the block already pulled; another pull would skip it.
    FFirstBuffer = true;
  }
  OpenDevice();
  return BeginPlayback();
}

bool TSignalOut::OpenDevice() {
  if (FDeviceOpen) RaiseKalvoError("Wave output device already open.");
  FRingIndex = 0;
  try {
    const int r = OpenWave(false);
    if (r != MMSYSERR_NOERROR) RaiseWaveError(r);
    FDeviceOpen = true;
    InitHeaders();
    FFilled = 0;
    FReturned = 0;
    FOutstanding = 0;
    // BufferDone returns false at once unless this is set, so it comes before the first fill.
    FStreaming = true;
    SetRunning(true);
    // Slot 0 must hold data, or opening fails and the catch block closes the device again.
    if (!BufferDone(0, FBufferSize)) RaiseKalvoError("Unable to obtain playback data!");
    for (int i = 1; i < FNumBuffers; ++i)
      // A slot the input could not fill is written empty: the device gives it straight back.
      if (!BufferDone(i, FBufferSize)) FHeaders[static_cast<size_t>(i)].BufferLength = 0;
  } catch (...) {
    CloseDevice();
    throw;
  }
  return true;
}

bool TSignalOut::BeginPlayback() {
  // Filling the slots may have cleared the running state when the input ended early, so it is set
  // again.
  SetRunning(true);
  // Pausing before the first buffer is queued keeps a paused output from starting to sound.
  if (FPaused && FDevice) FDevice->Pause();
  WriteBuffer();
  if (OnStart) OnStart(this);
  for (int i = 1; i < FNumBuffers; ++i) WriteBuffer();
  return true;
}

bool TSignalOut::WriteBuffer() {
  TWaveHeader& h = FHeaders[static_cast<size_t>(FRingIndex)];
  // Overwrites the flags left from the slot's previous round.
  h.Flags = WHDR_PREPARED;
  const int r = QueueOnDevice(h);
  if (r != MMSYSERR_NOERROR) {
    // Ends streaming before raising, so buffers that still come back are not refilled.
    StopQueuing();
    RaiseWaveError(r);
  }
  // Wraps around the ring: with 4 buffers, slot 3 is followed by slot 0.
  FRingIndex = (FRingIndex + 1) % FNumBuffers;
  return true;
}

void TSignalOut::HandleWaveMessage(TMessage& Message) {
  if (!IsOwnMessage(Message)) return;
  auto* h = reinterpret_cast<TWaveHeader*>(Message.LParam);
  ++FReturned;
  FOutstanding = static_cast<int32_t>(FFilled - FReturned);
  SetRunning(FOutstanding > 0);
  try {
    // The device failed: reported once, by the first buffer that comes back with the error.
    if (h->Error != 0 && FStreaming) {
      FStreaming = false;
      RaiseWaveError(h->Error);
    }
    // Buffers come back in the order they were queued, so the next slot to write is also the
    // oldest one, which has just been returned.
    if (BufferDone(FRingIndex, FBufferSize)) WriteBuffer();
  } catch (...) {
    EndCycle();
    throw;
  }
  if (!Active()) EndCycle();
  // A device closed while it still played keeps running until its last buffer is back.
  if (!FDeviceOpen && FDevice && FDevice->Queued() == 0) FDevice.reset();
}

// Fills one slot and tells whether it may be queued. The slot is marked ready only while it is
// being filled, and each catch block clears the mark before passing the exception on.
bool TSignalOut::BufferDone(int Slot, int ByteCount) {
  if (!FStreaming) return false;
  bool result = false;
  TWaveHeader& h = FHeaders[static_cast<size_t>(Slot)];
  const int channels = FFormat.Channels;
  const int bytes = FFormat.BitsPerSample / 8;
  if (FAutoPull && Input()) {
    MarkReady(h.Data, ByteCount);
    try {
      if (FFirstBuffer) {
        if (Delivered(FPrefetchState)) Update();
        result = Delivered(PipeState());
        FFirstBuffer = false;
      } else {
        do {
          Pull();
        } while (PipeState() == pipeStream);
        result = Delivered(PipeState());
      }
    } catch (...) {
      ClearReady();
      throw;
    }
    SetRunning(result);
    // Rounds down to whole frames: 2048 samples in 2 channels are 1024 frames, or 4096 bytes at 16
    // bits.
    const int frames = channels ? Input()->Length() / channels : 0;
    ClearReady();
    h.BufferLength = static_cast<uint32_t>(result ? channels * bytes * frames : 0);
  }
  // Runs after the input branch, so with both present the handler's result and length replace
  // those of the input.
  if (OnBufferFill) {
    MarkReady(h.Data, ByteCount);
    // The handler gets and returns a length in frames: 8192 bytes of 16-bit stereo offer 2048.
    int length = channels && bytes ? ByteCount / channels / bytes : 0;
    try {
      result = OnBufferFill(this, length);
    } catch (...) {
      ClearReady();
      throw;
    }
    ClearReady();
    h.BufferLength = static_cast<uint32_t>(channels * bytes * std::max(0, length));
  }
  if (result) ++FFilled;
  FOutstanding = static_cast<int32_t>(FFilled - FReturned);
  return result;
}

TPipeState TSignalOut::InternalUpdate() {
  if (!FBufferReady) throw Exception("Buffer not ready!");
  TSignal* in = Input();
  if (!in) return pipeOK;
  const int bytes = FQuantization / 8;
  // The limit is in samples over all channels: 8192 bytes at 16 bits take 4096.
  if (bytes == 0 || in->Length() > FReadyBytes / bytes) RaiseKalvoError("BufferSize < Input.Length!");
  const int n = in->Length();
  if (n == 0) return pipeOK;
  TVec& v = *in->Data();
  // Scales the input's own vector in place, not a copy, which is why the factor is divided out
  // again after writing.
  v.Mul(FScaleFactor);
  switch (FQuantization) {
    case 8:
      // 8-bit samples are unsigned around 128.
      v.Add(TSample(128));
      WriteValuesToBuffer(FReadyBuffer, v.Values(), prByte, false, n, FRounding);
      v.Add(TSample(-128));
      break;
    case 16: WriteValuesToBuffer(FReadyBuffer, v.Values(), prSmallInt, false, n, FRounding); break;
    case 24: WriteValuesToBuffer(FReadyBuffer, v.Values(), prInt24, false, n, FRounding); break;
    case 32: WriteValuesToBuffer(FReadyBuffer, v.Values(), prInteger, false, n, FRounding); break;
    default: break;
  }
  v.Mul(1 / FScaleFactor);
  return pipeOK;
}

void TSignalOut::PausedChanged() {
  // Without active playback only the flag changes, and BeginPlayback applies it later.
  if (!Active() || !FDevice) return;
  if (FPaused) FDevice->Pause();
  else FDevice->Restart();
}

void TSignalOut::Stop() {
  if (!FDeviceOpen) return;
  SetRunning(false);
  // Cleared before Reset, which hands the queued buffers back; their messages would otherwise
  // refill them.
  FStreaming = false;
  if (FDevice) FDevice->Reset();
  CloseDevice();
}

// Unlike Stop, this leaves the device open and lets the queued buffers play out.
void TSignalOut::StopQueuing() {
  if (!FDeviceOpen) return;
  FStreaming = false;
}

void TSignalOut::CloseDevice() {
  SetRunning(false);
  FPaused = false;
  FDeviceOpen = false;
  // A device that still holds buffers is kept; HandleWaveMessage releases it once the last one is
  // back.
  if (FDevice && FDevice->Queued() == 0) FDevice.reset();
}

void TSignalOut::GetMonitorData(TVec& Dst) {
  if (FOutstanding < 2) return;
  const int channels = ChannelCount();
  const int bytes = FQuantization / 8;
  if (bytes == 0) return;
  const int f = FBufferSize / (channels * bytes);
  if (f == 0) return;
  int want = Dst.Length() / channels;
  // The oldest slot is partly played, so one slot less is counted: 3 outstanding slots of 2048
  // frames give 4096.
  const int available = (FOutstanding - 1) * f;
  const int64_t position = FRingPosition;
  const int64_t delta = position - FLastMonitoredPosition;
  if (want > 0) {
    // Share of the window already seen last time, in percent: 250 new frames in a window of 1000
    // give 75.
    FOverlapping = (1 - TSample(delta) / TSample(want)) * 100;
    if (FOverlapping != 0 && delta != 0) FMonitorFreq = SamplingFrequency() / TSample(delta);
  }
  if (available < want) {
    // Zeroed first, so the part beyond the available frames stays silent.
    Dst.SetZero();
    want = available;
  }
  // Finds the oldest outstanding slot. The remainder can be negative, hence the added FNumBuffers:
  // index 1 with 3 outstanding of 4 gives -2, then slot 2.
  int slot = ((FRingIndex - FOutstanding) % FNumBuffers + FNumBuffers) % FNumBuffers;
  const int offset = static_cast<int>(position % f);
  if (f - offset >= want) {
    DecodeBuffer(SlotData(slot), Dst, offset, 0, want);
  } else {
    // The window crosses into later slots: with 2048 frames per slot, offset 1500 and 1000 wanted,
    // 548 come from here and 452 from the next.
    DecodeBuffer(SlotData(slot), Dst, offset, 0, f - offset);
    int rest = want - (f - offset);
    while (rest > 0) {
      slot = (slot + 1) % FNumBuffers;
      const int n = std::min(rest, f);
      DecodeBuffer(SlotData(slot), Dst, 0, want - rest, n);
      rest -= n;
    }
  }
  // Takes the playback scaling out, so the monitor shows the input's level.
  Dst.Mul(1 / FScaleFactor);
  FLastMonitoredPosition = position;
}

}  // namespace kalvo
