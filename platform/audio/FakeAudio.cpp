/*
 * Simulates wave streams and mixers in memory, so that nothing happens until the backend's clock
 * is advanced. Each stream or mixer enters itself in the backend's FStreams or FMixers when
 * constructed and leaves when destroyed; the open calls search these lists to refuse a device
 * already in use. Advance hands the same frame count to every open stream: capture copies from
 * CaptureSource at the cursor kept in the backend, playback appends to Played, and finished
 * buffers go back through the base class as messages. The backend must outlive its devices,
 * because their destructors still write to it.
 */
#include "platform/audio/FakeAudio.h"

#include <algorithm>
#include <cstring>

namespace kalvo {

// ---------------------------------------------------------------------------------------------
// Wave streams

class TFakeWaveDevice : public TWaveDevice {
public:
  TFakeWaveDevice(TFakeAudioBackend& Owner, bool Capture, int Device, const TWaveFormatExtensible& Format,
                  TMessageReceiver* Callback, uintptr_t Tag)
      : TWaveDevice(Callback, Capture ? MM_WIM_DATA : MM_WOM_DONE, Tag),
        FOwner(Owner), FCapture(Capture), FDevice(Device), FBlockAlign(Format.BlockAlign) {
    FOwner.FStreams.push_back(this);
  }
  ~TFakeWaveDevice() override {
    auto& s = FOwner.FStreams;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
  }

  bool Capture() const { return FCapture; }
  int Device() const { return FDevice; }

  int AddBuffer(TWaveHeader* H) override {
    if (FUnplugged) return MMSYSERR_NODEVICE;
    const int r = TWaveDevice::AddBuffer(H);
    // A buffer ends a stretch without buffers: the frames lost meanwhile are reported.
    if (r == MMSYSERR_NOERROR && FUnreported > 0) {
      // Losses over several Advance calls add up to one report: with 40 and then 100 frames lost,
      // the next buffer posts a single overrun of 140. Posting here, before Advance can fill the
      // new buffer, puts the overrun ahead of that buffer's own message.
      ReportOverrun(FUnreported);
      FUnreported = 0;
    }
    return r;
  }
  int Start() override {
    if (FUnplugged) return MMSYSERR_NODEVICE;
    FRunning = true;
    return MMSYSERR_NOERROR;
  }
  int Pause() override {
    if (FUnplugged) return MMSYSERR_NODEVICE;
    FPaused = true;
    return MMSYSERR_NOERROR;
  }
  int Restart() override {
    if (FUnplugged) return MMSYSERR_NODEVICE;
    FPaused = false;
    return MMSYSERR_NOERROR;
  }
  int Reset() override {
    FRunning = false;
    FPosition = 0;
    // Without this, frames lost before the reset would be reported with the first buffer queued
    // after it.
    FUnreported = 0;
    ClearOverruns();
    ReturnAll();
    return MMSYSERR_NOERROR;
  }
  int GetPosition(int64_t& Samples) override {
    if (FUnplugged) return MMSYSERR_NODEVICE;
    Samples = FPosition;
    return MMSYSERR_NOERROR;
  }

  void Advance(int64_t Frames) {
    if (FUnplugged) return;
    if (FCapture) {
      if (!FRunning) return;
      // The position counts all frames that passed, so it includes those lost below.
      FPosition += Frames;
      int64_t bytes = Frames * FBlockAlign;
      while (bytes > 0 && !FQueue.empty()) {
        TWaveHeader* h = FQueue.front();
        // With a block of 4 bytes, 100 frames are 400 bytes: a 256-byte buffer is filled and
        // returned, and the next one takes 144 and stays at the front, where the following Advance
        // continues at its BytesRecorded.
        const int64_t n = std::min<int64_t>(bytes, h->BufferLength - h->BytesRecorded);
        Fill(h->Data + h->BytesRecorded, static_cast<size_t>(n));
        h->BytesRecorded += static_cast<uint32_t>(n);
        bytes -= n;
        if (h->BytesRecorded == h->BufferLength) ReturnFront(h->BufferLength);
      }
      // Frames that find no queued buffer are lost, as on a card whose buffers ran out: their
      // source bytes pass by unread, so the loss shows as a gap in what is delivered.
      if (bytes > 0) {
        const int64_t lost = bytes / FBlockAlign;
        FLostFrames += lost;
        FUnreported += lost;
        FOwner.FCaptureCursor += static_cast<size_t>(bytes);
      }
    } else {
      // Playback needs no Start; only a pause holds it.
      if (FPaused) return;
      int64_t bytes = Frames * FBlockAlign;
      while (!FQueue.empty()) {
        TWaveHeader* h = FQueue.front();
        // Full buffers are returned further down, so this matches only a zero length. It stands
        // before the test for remaining bytes so that empty buffers return even when the frames
        // are used up.
        if (h->BytesRecorded == h->BufferLength) {  // an empty buffer comes straight back
          ReturnFront(h->BufferLength);
          continue;
        }
        if (bytes == 0) break;
        const int64_t n = std::min<int64_t>(bytes, h->BufferLength - h->BytesRecorded);
        FOwner.Played.insert(FOwner.Played.end(), h->Data + h->BytesRecorded, h->Data + h->BytesRecorded + n);
        h->BytesRecorded += static_cast<uint32_t>(n);
        // Only bytes really played move the position. When the queue runs dry, the remaining
        // frames are dropped and the position stands still, unlike in capture.
        FPosition += n / FBlockAlign;
        bytes -= n;
        if (h->BytesRecorded == h->BufferLength) ReturnFront(h->BufferLength);
      }
    }
  }

  // The stream stays in FStreams until it is destroyed, so its device still counts as in use after
  // the removal.
  void Unplug() {
    FUnplugged = true;
    ReturnAll(MMSYSERR_NODEVICE);
  }

private:
  void Fill(uint8_t* Dst, size_t Count) {
    const auto& src = FOwner.CaptureSource;
    size_t& cur = FOwner.FCaptureCursor;
    // Lost frames can push the cursor past the end of the source, and the comparison keeps the
    // unsigned subtraction from wrapping. With 10 source bytes, the cursor at 8 and Count 4, two
    // bytes are copied, two are zeroed and the cursor stops at 10.
    const size_t n = cur < src.size() ? std::min(Count, src.size() - cur) : 0;
    if (n) std::memcpy(Dst, src.data() + cur, n);
    std::memset(Dst + n, 0, Count - n);
    cur += n;
  }

  TFakeAudioBackend& FOwner;
  bool FCapture;
  int FDevice;
  int FBlockAlign;
  bool FRunning = false;
  bool FPaused = false;
  bool FUnplugged = false;
  int64_t FPosition = 0;
  int64_t FUnreported = 0;  // frames lost since the device last had a buffer
};

// ---------------------------------------------------------------------------------------------
// Mixers

class TFakeMixerDevice : public TMixerDevice {
public:
  TFakeMixerDevice(TFakeAudioBackend& Owner, int Index, TMessageReceiver* Callback, uintptr_t Tag)
      : FOwner(Owner), FIndex(Index), FCallback(Callback), FTag(Tag) {
    // The caps are copied before BuildModel, which sets FCaps.Destinations; the other order would
    // overwrite that count with the configured one.
    FCaps = Owner.MixerCaps;
    BuildModel(Owner.Mixers[static_cast<size_t>(Index)]);
    FOwner.FMixers[Index] = this;
  }
  ~TFakeMixerDevice() override { FOwner.FMixers.erase(FIndex); }

  int GetControlValue(uint32_t ControlID, int32_t& Value) override {
    if (!FindControl(ControlID)) return MMSYSERR_INVALPARAM;
    // A control that was never set reads as 0, because the map creates its entry here. The check
    // above keeps unknown identifiers out of the map.
    Value = FValues[ControlID];
    return MMSYSERR_NOERROR;
  }
  int SetControlValue(uint32_t ControlID, int32_t Value) override {
    const TControlRef* c = FindControl(ControlID);
    if (!c) return MMSYSERR_INVALPARAM;
    // Values out of range are clamped and still succeed: 70000 on a volume control is stored as
    // 65535. No message is posted from here; ChangeControl does that.
    FValues[ControlID] = std::clamp(Value, c->Control.Minimum, c->Control.Maximum);
    return MMSYSERR_NOERROR;
  }
  void Notify(uint32_t Msg, uint32_t ID) {
    if (FCallback) FCallback->Post(Msg, FTag, static_cast<intptr_t>(ID));
  }

private:
  TFakeAudioBackend& FOwner;
  int FIndex;
  TMessageReceiver* FCallback;
  uintptr_t FTag;
  std::map<uint32_t, int32_t> FValues;
};

// ---------------------------------------------------------------------------------------------
// The backend

TFakeAudioBackend::TFakeAudioBackend() = default;

TFakeAudioBackend::~TFakeAudioBackend() = default;

std::string TFakeAudioBackend::WaveInDeviceName(int Device) {
  if (Device < 0 || Device >= static_cast<int>(Devices.size())) return "";
  return Devices[static_cast<size_t>(Device)];
}

// Result is assigned only on success. The empty list is tested first, so without devices even -1
// gives MMSYSERR_NODRIVER.
int TFakeAudioBackend::OpenWave(bool Capture, int Device, const TWaveFormatExtensible& Format, TMessageReceiver* Callback,
                                uintptr_t Tag, std::unique_ptr<TWaveDevice>& Result) {
  if (Devices.empty()) return MMSYSERR_NODRIVER;
  // -1 means the first device. It is replaced before the search for open streams, so that -1 and 0
  // count as the same device.
  if (Device == -1) Device = 0;
  if (Device < 0 || Device >= static_cast<int>(Devices.size())) return MMSYSERR_BADDEVICEID;
  // Capture and playback of one device are separate and may be open together.
  for (TFakeWaveDevice* s : FStreams)
    if (s->Capture() == Capture && s->Device() == Device) return MMSYSERR_ALLOCATED;
  // The block must match the other fields exactly: 2 channels of 16 bits need a BlockAlign of 4.
  if (std::find(SupportedBits.begin(), SupportedBits.end(), Format.BitsPerSample) == SupportedBits.end() ||
      Format.Channels == 0 || Format.SamplesPerSec == 0 ||
      Format.BlockAlign != Format.Channels * (Format.BitsPerSample / 8))
    return WAVERR_BADFORMAT;
  Result = std::make_unique<TFakeWaveDevice>(*this, Capture, Device, Format, Callback, Tag);
  return MMSYSERR_NOERROR;
}

void TFakeAudioBackend::Advance(int64_t Frames) {
  // A stream may close itself while its messages are handled later; the list is copied first.
  const std::vector<TFakeWaveDevice*> streams = FStreams;
  // Streams run in the order they were opened. Capture streams share one cursor, so two of them
  // receive successive parts of the source, not the same bytes.
  for (TFakeWaveDevice* s : streams) s->Advance(Frames);
}

// Only streams open now are marked; one opened later works normally.
void TFakeAudioBackend::Unplug() {
  const std::vector<TFakeWaveDevice*> streams = FStreams;
  for (TFakeWaveDevice* s : streams) s->Unplug();
}

int TFakeAudioBackend::OpenMixer(int Index, TMessageReceiver* Callback, uintptr_t Tag,
                                 std::unique_ptr<TMixerDevice>& Result) {
  if (Index < 0 || Index >= static_cast<int>(Mixers.size())) return MMSYSERR_BADDEVICEID;
  if (FMixers.count(Index)) return MMSYSERR_ALLOCATED;
  Result = std::make_unique<TFakeMixerDevice>(*this, Index, Callback, Tag);
  return MMSYSERR_NOERROR;
}

// The message carries the identifier, not the value, so the value is stored first for a receiver
// that reads it back. A closed mixer or an unknown control posts nothing.
void TFakeAudioBackend::ChangeControl(int Mixer, uint32_t ControlID, int32_t Value) {
  auto it = FMixers.find(Mixer);
  if (it == FMixers.end()) return;
  if (it->second->SetControlValue(ControlID, Value) == MMSYSERR_NOERROR) it->second->Notify(MM_MIXM_CONTROL_CHANGE, ControlID);
}

void TFakeAudioBackend::ChangeLine(int Mixer, uint32_t LineID) {
  auto it = FMixers.find(Mixer);
  if (it != FMixers.end()) it->second->Notify(MM_MIXM_LINE_CHANGE, LineID);
}

}  // namespace kalvo
