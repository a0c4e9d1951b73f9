// Wave-in and wave-out device layer: a queue of caller-owned buffers per open device. Buffers
// come back in the order they were queued, each as its own message posted to the caller's
// receiver on the main-thread queue, also after a reset (which returns every queued buffer).
// Positions count samples (frames). Two backends: ALSA and a deterministic fake for tests.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/acm/AcmAdapter.h"
#include "platform/rtl/MessageQueue.h"

namespace kalvo {

/// Message posted when a wave-out buffer has been played: WParam the device tag, LParam the header.
constexpr uint32_t MM_WOM_DONE = 0x3BD;
/// Message posted when a wave-in buffer is filled (or returned by a reset).
constexpr uint32_t MM_WIM_DATA = 0x3C0;
/// Message posted when capture resumes after an overrun (the device had no buffer to fill, or
/// its own buffer overflowed): WParam the device tag, LParam the frames lost. It comes before
/// the buffer message of the first frame after the gap.
constexpr uint32_t MM_WIM_OVERRUN = 0x3C4;

/// Front left and front right speakers.
constexpr uint32_t SPEAKER_FRONT_LEFT_RIGHT = 3;

/// Header flag: the buffer is owned by the device (queued).
constexpr uint32_t WHDR_INQUEUE = 0x10;
/// Header flag: the device gave the buffer back.
constexpr uint32_t WHDR_DONE = 0x1;
/// Header flag: the buffer is prepared for the device.
constexpr uint32_t WHDR_PREPARED = 0x2;

/// Result codes of the device calls; 0 is success.
enum TWaveResult : int {
  MMSYSERR_NOERROR = 0,
  MMSYSERR_ERROR = 1,        // unspecified device error
  MMSYSERR_BADDEVICEID = 2,  // no such device
  MMSYSERR_ALLOCATED = 4,    // the device is in use
  MMSYSERR_NODRIVER = 6,     // no sound card
  MMSYSERR_INVALPARAM = 11,  // a bad argument
  MMSYSERR_NODEVICE = 20,    // the device went away (unplugged)
  WAVERR_BADFORMAT = 32,     // the device cannot use the format
  WAVERR_UNPREPARED = 34,    // the header was not prepared
};

/// The device's text for a result code.
std::string WaveErrorText(int Code);

/// Sample format of a device stream: the extensible record, whose extension fields count when
/// FormatTag is WAVE_FORMAT_EXTENSIBLE (more than 16 bits or more than 2 channels).
struct TWaveFormatExtensible {
  uint16_t FormatTag = WAVE_FORMAT_PCM;
  uint16_t Channels = 1;
  uint32_t SamplesPerSec = 22050;
  uint32_t AvgBytesPerSec = 44100;
  uint16_t BlockAlign = 2;
  uint16_t BitsPerSample = 16;
  uint16_t ExtraSize = 0;
  uint16_t ValidBitsPerSample = 0;
  uint32_t ChannelMask = 0;
  bool SubFormatPcm = false;  // the extension's sub-format is integer PCM
};

/// One caller-owned buffer handed to a device.
struct TWaveHeader {
  uint8_t* Data = nullptr;
  uint32_t BufferLength = 0;
  /// Bytes filled (wave-in) or played (wave-out) when the buffer came back.
  uint32_t BytesRecorded = 0;
  uint32_t Flags = 0;
  /// Set when the buffer came back because the device failed (a TWaveResult), else 0.
  int Error = 0;
  /// The caller's slot number.
  int User = 0;
};

/// An open wave-in or wave-out stream. Every call is made on the main thread.
class TWaveDevice {
public:
  TWaveDevice(TMessageReceiver* Callback, uint32_t DoneMsg, uintptr_t Tag);
  virtual ~TWaveDevice() = default;
  TWaveDevice(const TWaveDevice&) = delete;
  TWaveDevice& operator=(const TWaveDevice&) = delete;

  /// Wave-in: queues H to be filled. Wave-out: queues H to be played (its BufferLength bytes).
  virtual int AddBuffer(TWaveHeader* H);
  /// Wave-in: starts capturing into the queued buffers.
  virtual int Start() = 0;
  /// Wave-out: holds the playback; Restart resumes it.
  virtual int Pause() = 0;
  virtual int Restart() = 0;
  /// Stops the stream, gives back every queued buffer (each as its own message, in queue order)
  /// and sets the position to 0.
  virtual int Reset() = 0;
  /// Frames the device captured or played since the start (or the last reset); for capture
  /// this includes the frames lost to overruns.
  virtual int GetPosition(int64_t& Samples) = 0;
  /// Capture: overruns reported since the start (or the last reset), and the frames lost, also
  /// those of an overrun not reported yet.
  int Overruns() const { return FOverruns; }
  int64_t LostFrames() const { return FLostFrames; }
  /// The tag carried in WParam of every message of this device.
  uintptr_t Tag() const { return FTag; }
  /// Number of buffers the device holds.
  int Queued() const { return static_cast<int>(FQueue.size()); }

protected:
  /// Hands the oldest queued buffer back with Bytes used and posts its message.
  void ReturnFront(uint32_t Bytes, int Error = 0);
  /// Hands every queued buffer back, in order, with the bytes used so far.
  void ReturnAll(int Error = 0);
  /// Counts an overrun that lost Frames (already added to FLostFrames) and posts MM_WIM_OVERRUN.
  void ReportOverrun(int64_t Frames);
  /// Clears the overrun counts (a reset).
  void ClearOverruns() {
    FOverruns = 0;
    FLostFrames = 0;
  }

  std::deque<TWaveHeader*> FQueue;
  int FOverruns = 0;
  int64_t FLostFrames = 0;

private:
  TMessageReceiver* FCallback;
  uint32_t FDoneMsg;
  uintptr_t FTag;
};

}  // namespace kalvo
