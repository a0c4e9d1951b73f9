// Deterministic audio backend for tests: devices run on a clock that only the test advances.
// A capture device fills its queued buffers from a byte source; a playback device appends what
// it plays to a byte sink. Buffers come back through the message queue like those of a card.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace kalvo {

class TFakeWaveDevice;
class TFakeMixerDevice;

/// The fake backend; install it with SetAudioBackend.
class TFakeAudioBackend : public TAudioBackend {
public:
  TFakeAudioBackend();
  ~TFakeAudioBackend() override;

  // ---- configuration ----
  /// Names of the devices (the same list serves capture and playback); empty: no sound card.
  std::vector<std::string> Devices{"Fake audio device"};
  /// Sample sizes the devices accept; any other gives WAVERR_BADFORMAT.
  std::vector<int> SupportedBits{8, 16, 24, 32};
  /// Bytes that capture devices deliver, in order; silence (zeros) after the end. Frames lost
  /// because a device had no buffer queued pass by unread.
  std::vector<uint8_t> CaptureSource;
  /// Bytes played by playback devices, in order.
  std::vector<uint8_t> Played;
  /// Mixers, each a list of elements; MixerCaps describes every one of them.
  std::vector<std::vector<TMixerElement>> Mixers;
  TMixerCaps MixerCaps{2, 7, 0x0100, "Fake mixer", 0};

  // ---- the clock ----
  /// Runs every open stream for Frames frames.
  void Advance(int64_t Frames);
  /// Every open stream fails as if its device had been removed: the buffers it holds come back
  /// with their bytes so far and the error MMSYSERR_NODEVICE; later calls fail the same way.
  void Unplug();
  /// Number of open wave streams.
  int OpenStreams() const { return static_cast<int>(FStreams.size()); }
  /// Capture source bytes passed so far, delivered or lost.
  size_t CaptureCursor() const { return FCaptureCursor; }
  /// Changes a control value of the open mixer Mixer and posts its notification.
  void ChangeControl(int Mixer, uint32_t ControlID, int32_t Value);
  /// Posts a line-change notification for LineID of the open mixer Mixer.
  void ChangeLine(int Mixer, uint32_t LineID);

  int WaveInDeviceCount() override { return static_cast<int>(Devices.size()); }
  std::string WaveInDeviceName(int Device) override;
  int OpenWave(bool Capture, int Device, const TWaveFormatExtensible& Format, TMessageReceiver* Callback, uintptr_t Tag,
               std::unique_ptr<TWaveDevice>& Result) override;
  int MixerCount() override { return static_cast<int>(Mixers.size()); }
  int OpenMixer(int Index, TMessageReceiver* Callback, uintptr_t Tag, std::unique_ptr<TMixerDevice>& Result) override;

private:
  friend class TFakeWaveDevice;
  friend class TFakeMixerDevice;
  std::vector<TFakeWaveDevice*> FStreams;
  std::map<int, TFakeMixerDevice*> FMixers;
  size_t FCaptureCursor = 0;
};

}  // namespace kalvo
