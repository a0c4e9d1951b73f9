// The source of wave and mixer devices. The process holds one current backend: ALSA unless a
// test installs another (the fake backend).
#pragma once

#include <memory>
#include <string>

#include "platform/audio/MixerDevice.h"
#include "platform/audio/WaveDevice.h"

namespace kalvo {

/// Opens wave and mixer devices.
class TAudioBackend {
public:
  virtual ~TAudioBackend() = default;
  /// Number of capture devices; device n is the n-th of them.
  virtual int WaveInDeviceCount() = 0;
  virtual std::string WaveInDeviceName(int Device) = 0;
  /// Opens device Device (−1: the default device) for capture or playback in Format; messages go
  /// to Callback with WParam Tag. Returns a TWaveResult; Result is set on success.
  virtual int OpenWave(bool Capture, int Device, const TWaveFormatExtensible& Format, TMessageReceiver* Callback,
                       uintptr_t Tag, std::unique_ptr<TWaveDevice>& Result) = 0;
  /// Number of mixer devices (one per card).
  virtual int MixerCount() = 0;
  /// Opens mixer Index; notifications go to Callback (may be nil) with WParam Tag.
  virtual int OpenMixer(int Index, TMessageReceiver* Callback, uintptr_t Tag, std::unique_ptr<TMixerDevice>& Result) = 0;
};

/// The current backend.
TAudioBackend& AudioBackend();
/// Installs Backend as the current one (nil restores ALSA); returns the previous one. The caller
/// keeps ownership.
TAudioBackend* SetAudioBackend(TAudioBackend* Backend);
/// A new tag for the messages of a device about to be opened (never 0).
uintptr_t NewWaveTag();

}  // namespace kalvo
