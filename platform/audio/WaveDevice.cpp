/*
 * Keeps the buffer queue shared by the wave backends and selects the backend in use. A header
 * enters through AddBuffer and leaves from the front through ReturnFront, which posts its address
 * to the receiver. The queue stores bare pointers, so a header must live until its message has
 * been handled.
 */
#include "platform/audio/WaveDevice.h"

#include <atomic>

#include "platform/audio/AlsaAudio.h"
#include "platform/audio/AudioBackend.h"

namespace kalvo {

std::string WaveErrorText(int Code) {
  switch (Code) {
    case MMSYSERR_NOERROR: return "The command was carried out.";
    case MMSYSERR_BADDEVICEID: return "The specified device identifier is out of range.";
    case MMSYSERR_ALLOCATED: return "The specified device is already in use.";
    case MMSYSERR_NODRIVER: return "There is no sound card installed.";
    case MMSYSERR_INVALPARAM: return "An invalid parameter was passed to a device function.";
    case MMSYSERR_NODEVICE: return "The sound device was removed while it was in use.";
    case WAVERR_BADFORMAT: return "The sound device does not support the requested wave format.";
    case WAVERR_UNPREPARED: return "The buffer was not prepared for the sound device.";
    default: return "Undefined external error.";
  }
}

TWaveDevice::TWaveDevice(TMessageReceiver* Callback, uint32_t DoneMsg, uintptr_t Tag)
    : FCallback(Callback), FDoneMsg(DoneMsg), FTag(Tag) {}

// A refused header is neither changed nor queued.
int TWaveDevice::AddBuffer(TWaveHeader* H) {
  if (!H || !H->Data) return MMSYSERR_INVALPARAM;
  if (!(H->Flags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
  H->Flags = (H->Flags & ~WHDR_DONE) | WHDR_INQUEUE;
  H->BytesRecorded = 0;
  H->Error = 0;
  FQueue.push_back(H);
  return MMSYSERR_NOERROR;
}

// The queue must not be empty. The header is complete before the post, so the receiver finds its
// final bytes, error and flags.
void TWaveDevice::ReturnFront(uint32_t Bytes, int Error) {
  TWaveHeader* h = FQueue.front();
  FQueue.pop_front();
  h->BytesRecorded = Bytes;
  h->Error = Error;
  h->Flags = (h->Flags & ~WHDR_INQUEUE) | WHDR_DONE;
  if (FCallback) FCallback->Post(FDoneMsg, FTag, reinterpret_cast<intptr_t>(h));
}

// Partly used buffers keep their byte count.
void TWaveDevice::ReturnAll(int Error) {
  while (!FQueue.empty()) ReturnFront(FQueue.front()->BytesRecorded, Error);
}

void TWaveDevice::ReportOverrun(int64_t Frames) {
  ++FOverruns;
  if (FCallback) FCallback->Post(MM_WIM_OVERRUN, FTag, static_cast<intptr_t>(Frames));
}

namespace {

std::atomic<TAudioBackend*> CurrentBackend{nullptr};

}  // namespace

// With no backend installed, ALSA is used.
TAudioBackend& AudioBackend() {
  TAudioBackend* b = CurrentBackend.load();
  return b ? *b : AlsaBackend();
}

// Returns the previous backend so that a caller can restore it; null selects ALSA again.
TAudioBackend* SetAudioBackend(TAudioBackend* Backend) { return CurrentBackend.exchange(Backend); }

// Tags start at 1 and count up, so a closed stream's late messages differ from its successor's.
uintptr_t NewWaveTag() {
  static std::atomic<uintptr_t> next{1};
  return next++;
}

}  // namespace kalvo
